# SPDX-License-Identifier: MIT
# A full-screen ad the script shows while the finish panel is up: the bot waits for it to close, then presses
# Replay, and the run plays all its rounds.
. "$(dirname "$0")/helpers/common.bash"

args=(--headless --autoplay --rounds 2 --level 1 --seed 5)
run "${args[@]}" --trace "$TMP/plain.jsonl"
[ "$RC" -eq 0 ] || fail "plain run: exit $RC"
# When the panel opens (run time), in the run without the ad.
opened=$(python3 -c '
import json, sys
for line in open(sys.argv[1]):
    e = json.loads(line)
    if e["kind"] == "active" and e["object"].endswith("Finish/Panel") and e["active"]:
        print(e.get("run_t", e["t"])); break
' "$TMP/plain.jsonl")
[ -n "$opened" ] || fail "the finish panel never opened"

for delay in 0.2 1.0 1.45; do
    at=$(python3 -c "print(round($opened + $delay, 3))")
    echo "$at ads InterstitialShow" >"$TMP/ad.txt"
    run "${args[@]}" --input "$TMP/ad.txt" --trace "$TMP/ad.jsonl"
    [ "$RC" -eq 0 ] || fail "ad $delay s after the panel: exit $RC"
    grep -q "^rounds=2 " "$TMP/out" || fail "ad $delay s after the panel: the run did not play 2 rounds"
    grep -q "Replay did not start" "$TMP/err" && fail "ad $delay s after the panel: Replay gave up"
    # The ad was really up over the panel.
    python3 -c '
import json, sys
panel = shown = False
for line in open(sys.argv[1]):
    e = json.loads(line)
    if e["kind"] == "active" and e["object"].endswith("Finish/Panel"):
        panel = e["active"]
    if e["kind"] == "ad" and e["op"] == "show" and e["format"] == "interstitial" and panel:
        shown = True
sys.exit(0 if shown else 1)
' "$TMP/ad.jsonl" || fail "ad $delay s after the panel: no interstitial shown over the panel"
done
finish
