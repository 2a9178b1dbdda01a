#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The same scripted runs over the built-in model of the Java side and over the real JVM must leave the same
# trace, line for line: the main game's start-up, quit dialog answers and store links; the plugin demo's whole
# start path, pop-ups, rewards and full-screen ads, with the default network and with a busy one.
. "$(dirname "$0")/helpers/common.bash"

run --headless --frames 1 --java python
[ "$RC" -eq 2 ] && grep -q -- "--java" "$TMP/err" || fail "--java python: exit $RC, not a usage error naming --java"

run --headless --frames 1 --java jvm
if [ "$RC" -eq 2 ] && grep -q "no JVM backend" "$TMP/err"; then
    echo "skipped: $(cat "$TMP/err" | head -1)"
    exit 77
fi

cat >"$TMP/main.txt" <<'SCRIPT'
0.5 tap @goGoogle
1.0 tap @goQiro
1.5 answer quit 0
2.0 tap @goQuit
2.5 tap @goLev_1
6.0 key back
8.0 answer quit -1
8.5 tap @goQuit
9.0 answer quit 1
9.5 tap @goQuit
SCRIPT

# Buttons of the demo panel on a 480x960 screen (80 x 160 pixels each): their centres.
cat >"$TMP/demo.txt" <<'SCRIPT'
1.0 tap 40,160
1.5 tap 40,320
1.8 tap 40,480
2.0 tap 360,160
2.5 answer popup 1
3.0 tap 360,320
4.0 answer popup -99
4.5 tap 360,480
5.5 answer popup 0
6.0 tap 360,640
7.0 answer popup -1
7.5 tap 360,640
8.0 tap 280,160
16.0 tap 280,320
22.0 tap 120,320
22.5 tap 120,160
23.0 tap 200,160
27.0 answer quit 0
27.5 tap 440,640
28.0 tap 280,160
28.2 tap 280,160
40.0 tap 200,160
45.0 tap 440,800
SCRIPT

cp "$SRC/tests/cli/fixtures/busy_ads_sim.json" "$TMP/busy.json"

compare() {
    local name=$1
    shift
    for backend in model jvm; do
        run --headless --seed 7 --trace "$TMP/$name.$backend.jsonl" --java "$backend" "$@"
        [ "$RC" -eq 0 ] || { fail "$name over the $backend: exit $RC"; return; }
    done
    python3 - "$TMP/$name.model.jsonl" "$TMP/$name.jvm.jsonl" "$name" <<'PY' || fail "$name: the traces differ"
import json, sys
model, jvm = ([json.loads(l) for l in open(p)] for p in sys.argv[1:3])
name = sys.argv[3]
java = lambda t: [e for e in t if e["kind"] == "java"]
rest = lambda t: [e for e in t if e["kind"] != "java"]
ok = True
for what, a, b in (("java lines", java(model), java(jvm)), ("game trace", rest(model), rest(jvm))):
    if a == b:
        continue
    ok = False
    i = next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))
    print(f"{name}: {what} differ at entry {i} ({len(a)} over the model, {len(b)} over the JVM)")
    print("  model:", json.dumps(a[i]) if i < len(a) else "(end)")
    print("  jvm:  ", json.dumps(b[i]) if i < len(b) else "(end)")
# The runs must cross the bridge at all, and the JVM one must answer from Java.
calls = [e for e in java(jvm) if e["op"] == "proxy-call"]
if len(java(jvm)) < 5 or len(calls) < 3:
    ok = False
    print(f"{name}: too little crossed the bridge ({len(java(jvm))} lines, {len(calls)} answers)")
sys.exit(0 if ok else 1)
PY
}

compare main --seconds 12 --input "$TMP/main.txt"
compare demo --seconds 50 --scene "$SRC/assets/scenes/plugin_demo.json" --size 480x960 --input "$TMP/demo.txt"
compare demo_busy --seconds 50 --scene "$SRC/assets/scenes/plugin_demo.json" --size 480x960 \
    --input "$TMP/demo.txt" --ads-sim "$TMP/busy.json"
finish
