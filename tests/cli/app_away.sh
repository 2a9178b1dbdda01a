#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The app sent to the background by the input script ("T app pause" ... "T app resume"): no frame runs while it
# is away, so a seeded round leaves the trace of a round that stayed, but for one pause line each way; a script
# that never brings it back ends the run there; a wrong word is a usage error naming the line.
. "$(dirname "$0")/helpers/common.bash"

run --headless --autoplay --level 2 --seed 11 --trace "$TMP/stay.jsonl"
[ "$RC" -eq 0 ] || fail "the round: exit $RC"
printf '12.0 app pause\n15.0 app resume\n' >"$TMP/away.txt"
rm -rf "$TMP/data"
run --headless --autoplay --level 2 --seed 11 --trace "$TMP/away.jsonl" --input "$TMP/away.txt"
[ "$RC" -eq 0 ] || fail "the round away and back: exit $RC"
[ "$(grep -c '"reason":"app"' "$TMP/away.jsonl")" -eq 2 ] || fail "not one app pause line each way"
grep -v '"reason":"app"' "$TMP/away.jsonl" | cmp -s - "$TMP/stay.jsonl" || fail "away and back changed the round"

# A Back and a tap made while the app is away reach no app: the round is the same, and each is said.
printf '12.0 app pause\n13.0 key back\n14.0 tap 360,900\n15.0 app resume\n' >"$TMP/away_input.txt"
rm -rf "$TMP/data"
run --headless --autoplay --level 2 --seed 11 --trace "$TMP/away_input.jsonl" --input "$TMP/away_input.txt"
[ "$RC" -eq 0 ] || fail "input while away: exit $RC"
grep -v '"reason":"app"' "$TMP/away_input.jsonl" | grep -v 'came while the app was away' | cmp -s - "$TMP/stay.jsonl" ||
  fail "a Back and a tap while away changed the round"
grep -q "away_input.txt:2: 'key back' at 13 s came while the app was away: dropped" "$TMP/err" &&
  grep -q "away_input.txt:3: 'tap' at 14 s came while the app was away: dropped" "$TMP/err" ||
  fail "the dropped input is not said: $(cat "$TMP/err")"

printf '2.0 app pause\n' >"$TMP/gone.txt"
run --headless --seconds 30 --trace "$TMP/gone.jsonl" --input "$TMP/gone.txt"
[ "$RC" -eq 0 ] || fail "sent away for good: exit $RC"
last=$(tail -1 "$TMP/gone.jsonl")
[[ "$last" == *'"paused":true,"reason":"app"'* ]] || fail "sent away for good: the run went on ($last)"

printf '1.0 app sleep\n' >"$TMP/bad.txt"
run --headless --seconds 2 --input "$TMP/bad.txt"
[ "$RC" -eq 2 ] && grep -q "bad.txt:1: .*app pause" "$TMP/err" || fail "app sleep: exit $RC, not the line's error"
finish
