# SPDX-License-Identifier: MIT
# Headless runs: length by frames or game time, the trace to a file or stdout, quitting from the script,
# and the screenshot time check.
. "$(dirname "$0")/helpers/common.bash"

run --headless --scene "$FIX/tiny.json" --frames 5 --trace -
[ "$RC" -eq 0 ] || fail "--frames 5: exit $RC"

# The script quits in frame 7 (0.1 s at 1/60): the run ends there although --seconds allows more.
run --headless --scene "$FIX/tiny.json" --seconds 10 --input "$FIX/quit_at_0.1.txt" --trace "$TMP/trace.jsonl"
[ "$RC" -eq 0 ] || fail "quit script: exit $RC"
grep -q '"kind":"quit"' "$TMP/trace.jsonl" || fail "no quit in the trace"
grep '"kind":"quit"' "$TMP/trace.jsonl" | grep -q '"frame":7' || fail "quit not in frame 7"
tail -1 "$TMP/trace.jsonl" | grep -q '"frame":7' || fail "the run went on after quitting"

# Same with the trace on stdout.
run --headless --scene "$FIX/tiny.json" --seconds 10 --input "$FIX/quit_at_0.1.txt" --trace -
grep -q '"kind":"quit"' "$TMP/out" || fail "no quit in the trace on stdout"

# A screenshot time the run never reaches is an error.
run --headless --scene "$FIX/tiny.json" --frames 3 --screenshot "$TMP/shot.png" --at 5
[ "$RC" -eq 1 ] || fail "--at after the end: exit $RC, expected 1"
grep -q "before run time 5" "$TMP/err" || fail "--at after the end: message"
# The screenshot frame is written as PNG.
run --headless --scene "$FIX/tiny.json" --frames 20 --screenshot "$TMP/shot.png" --at 0.1
[ "$RC" -eq 0 ] || fail "--screenshot: exit $RC"
head -c 4 "$TMP/shot.png" 2>/dev/null | od -An -c | grep -q "P   N   G" || fail "--screenshot: no PNG written"

# Without a display the window falls back to a headless autoplay round.
env -u DISPLAY -u WAYLAND_DISPLAY "$BIN" --data-dir "$TMP/data" --assets "$SRC/assets" --scene "$FIX/tiny.json" \
    >"$TMP/out" 2>"$TMP/err"
RC=$?
[ "$RC" -eq 0 ] || fail "no display: exit $RC"
grep -q "no display: running a headless autoplay round instead" "$TMP/err" || fail "no display: message"
# ... played until the finish panel opens, as --autoplay does: on a fresh data directory the best result is
# this round's result.
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$BIN" --data-dir "$TMP/fresh" --assets "$SRC/assets" \
    --level 3 --seed 5 >"$TMP/out" 2>"$TMP/err"
RC=$?
[ "$RC" -eq 0 ] || fail "no display, level 3: exit $RC"
grep -Eq '^level=3 result=([0-9]+) best=\1 ' "$TMP/out" || fail "no display, level 3: the round ended early"
# ... and the bot's round leaves the player's data folder alone, and says how to get a window.
[ ! -e "$TMP/fresh" ] || fail "no display: the bot's round wrote the data folder: $(ls "$TMP/fresh")"
grep -q "xvfb-run -a" "$TMP/err" || fail "no display: the message does not say how to get a window: $(cat "$TMP/err")"
[ "$(wc -l <"$TMP/err")" -eq 1 ] || fail "no display: more than the one fallback line on stderr"
# A normal start says nothing on standard error; --log warning shows the start-up's warning lines, which the
# trace has either way.
run --headless --frames 3 --trace "$TMP/start.jsonl"
[ "$RC" -eq 0 ] && [ ! -s "$TMP/err" ] || fail "a normal start: exit $RC or lines on stderr"
grep -q '"level":"warning","text":"Create _QiroManager ..."' "$TMP/start.jsonl" || fail "the trace lacks a warning"
run --headless --frames 3 --log warning
grep -qx '\[warning\] Create _QiroManager ...' "$TMP/err" || fail "--log warning: the start-up warning is not shown"
run --headless --frames 3 --log none --scene "$TMP/missing.json"
[ "$RC" -eq 2 ] && grep -q "missing.json" "$TMP/err" || fail "--log none hides the command's own errors"
# The window follows the input script too.
if command -v xvfb-run >/dev/null; then
    SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 timeout 30 xvfb-run -a "$BIN" --data-dir "$TMP/data" \
        --assets "$SRC/assets" --scene "$FIX/tiny.json" --input "$FIX/quit_at_0.1.txt" --trace "$TMP/window.jsonl" \
        >"$TMP/out" 2>"$TMP/err"
    RC=$?
    [ "$RC" -eq 0 ] || fail "window with a script: exit $RC"
    grep -q '"kind":"quit"' "$TMP/window.jsonl" || fail "window with a script: no quit"
fi
finish
