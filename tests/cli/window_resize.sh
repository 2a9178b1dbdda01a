#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A real window resized mid-round under Xvfb, clicked with a real mouse (xdotool) where the pictures now are:
# turned to landscape, the pause button sits on the new right edge and a click there pauses; made a narrow
# 9:20 portrait, the pause panel's Resume button is where the new scale puts it and a click there resumes.
# Where a button is drawn: the camera shows at least the 7.2 x 12.8 canvas, centred.
#   window_resize.sh MOBGATES_BINARY SOURCE_DIR
# shellcheck source=tests/cli/helpers/window.bash
. "$(dirname "$0")/helpers/window.bash" "$1" "$2" xdotool

"$bin" --assets "$src/assets" --data-dir "$tmp/data" --trace "$tmp/trace.jsonl" --seed 11 --level 1 \
  >"$tmp/game.out" 2>&1 &
game_pid=$!
wid="$(timeout 20 xdotool search --sync --onlyvisible --name '^Mob Gates$' | head -1)" || fail "no window appeared"
wait_line() {  # seconds, then a fixed string the trace must come to hold
  for _ in $(seq $(($1 * 10))); do grep -qF "$2" "$tmp/trace.jsonl" 2>/dev/null && return 0; sleep 0.1; done
  return 1
}
# resize_and_click W H X Y [edge]: resizes the window, then clicks the world point (X, Y) where the window
# now draws it; with "edge", X counts from the right edge (an anchored object)
resize_and_click() {
  local w=$1 h=$2 x=$3 y=$4 edge=${5:-}
  xdotool windowmove "$wid" 0 0 windowsize "$wid" "$w" "$h"  # all of it on the 900x1400 screen
  for _ in $(seq 50); do
    eval "$(xdotool getwindowgeometry --shell "$wid")"  # X Y WIDTH HEIGHT
    [ "$WIDTH" = "$w" ] && [ "$HEIGHT" = "$h" ] && break
    sleep 0.1
  done
  [ "$WIDTH" = "$w" ] && [ "$HEIGHT" = "$h" ] || fail "the window did not take ${w}x$h"
  sleep 0.5  # a few frames at the new size
  read -r px py <<<"$(awk -v W="$w" -v H="$h" -v x="$x" -v y="$y" -v e="$edge" -v X="$X" -v Y="$Y" 'BEGIN {
    k = H / 12.8; if (W / 7.2 < k) k = W / 7.2
    sx = (e == "") ? W / 2 + x * k : W + x * k
    printf "%d %d\n", X + sx, Y + H / 2 - y * k }')"
  xdotool mousemove "$px" "$py" click 1
}

wait_line 20 '"object":"Menu","active":false' || fail "the level did not start"
resize_and_click 880 500 -0.62 5.9 edge
wait_line 5 '"object":"Game/Pause/Panel","active":true' || fail "landscape: the click on the pause button at the right edge missed"
resize_and_click 540 1200 0 1.05
wait_line 5 '"object":"Game/Pause/Panel","active":false' || fail "9:20: the click on Resume missed"
echo "ok"
