#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The best result survives the process being killed right after the finish panel opens (every prefs write
# commits at once), and a damaged prefs file is reported, set aside and replaced while the game goes on.
#   round_persist.sh MOBGATES_BINARY SOURCE_DIR
set -euo pipefail
bin="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
summary_field() {  # KEY LINE
  sed -n "s/.*\b$1=\([0-9]*\).*/\1/p" <<<"$2"
}

# 1. Killed at the panel. A tiny frame time keeps the run going long after the panel opens (its growth is
# traced every frame), so the trace pipe is full and the game is still inside the round's end when the
# reader sees the panel open and kills it.
data="$tmp/killed"
mkfifo "$tmp/trace.fifo"
"$bin" --headless --autoplay --level 2 --dt 0.0001 --seed 3 --data-dir "$data" --trace "$tmp/trace.fifo" \
  >"$tmp/killed.out" 2>"$tmp/killed.err" &
game=$!
recorded="$(perl -ne '
  $r = $1 if /"kind":"prefs","key":"res","value":(\d+)/;
  if (/"object":"Game\/Finish\/Panel","active":true/) { kill "KILL", '"$game"'; print $r // ""; exit }
' <"$tmp/trace.fifo")"
status=0
wait "$game" || status=$?
[ "$status" -eq 137 ] || fail "the game was not killed mid-run (exit $status); the test proves nothing"
[ -n "$recorded" ] || fail "no prefs write of res before the panel opened"
[ ! -s "$tmp/killed.out" ] || fail "a killed run printed a summary: $(cat "$tmp/killed.out")"
stored="$(sqlite3 "$data/prefs.sqlite" .dump | grep -c "'res'" || true)"
[ "$stored" -ge 1 ] || fail "res is not in the store after the kill"

line="$("$bin" --headless --autoplay --level 4 --seed 8 --data-dir "$data")"
result="$(summary_field result "$line")"
best="$(summary_field best "$line")"
expected=$((recorded > result ? recorded : result))
[ "$best" -eq "$expected" ] || fail "after the kill: recorded $recorded, this round $result, best $best"

# 2. A damaged store: reported, moved aside, replaced by a fresh one; the round is played and recorded.
data="$tmp/damaged"
mkdir -p "$data"
head -c 4096 /dev/urandom >"$data/prefs.sqlite"
printf 'SQLite format 3\0garbage' | dd of="$data/prefs.sqlite" conv=notrunc status=none
line="$("$bin" --headless --autoplay --level 1 --seed 4 --data-dir "$data" 2>"$tmp/damaged.err")" ||
  fail "the game did not go on with a damaged store: $(cat "$tmp/damaged.err")"
grep -qi "prefs" "$tmp/damaged.err" || fail "the damaged store was not reported: $(cat "$tmp/damaged.err")"
[ "$(ls "$data" | grep -vc '^prefs\.sqlite$')" -ge 1 ] || fail "the damaged file was not set aside: $(ls "$data")"
result="$(summary_field result "$line")"
best="$(summary_field best "$line")"
[ "$result" -ge 1 ] && [ "$best" -eq "$result" ] || fail "fresh store after the damage: $line"
line2="$("$bin" --headless --autoplay --level 1 --seed 5 --data-dir "$data" 2>/dev/null)"
best2="$(summary_field best "$line2")"
[ "$best2" -ge "$best" ] || fail "the replaced store lost the best: $line then $line2"
echo "ok: recorded $recorded survived the kill; damaged store set aside, best $best2"
