#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Rewrites the screenshots in this folder from a build, all headless: for each screen size below, the menu, a
# round with a mob being dragged toward its gate, and the finish panel after a bot's round (with its NEW BEST!
# ribbon: the data folder is fresh), in <W>x<H>/; at 720x1280 and 480x960 also the menu with two levels' bests,
# the pause panel and the hurry hint; and the plugin demo panel. With OUT_DIR they go there instead (tests/cli/screenshots.sh compares them with these).
#   docs/screenshots/make.sh [BUILD_DIR [OUT_DIR]]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
game="$(cd "${1:-$root/build}" && pwd)/mobgates"
here="${2:-$root/docs/screenshots}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# 9:16, 9:20 (two densities), 9:18 at the smallest size, and a 3:4 tablet.
sizes="720x1280 720x1600 1080x2400 480x960 1536x2048"

# A world point in screen pixels on a WxH screen: the camera always shows the 7.2 x 12.8 canvas, and more
# height on a narrower screen (as tools/scene/gen_main.py sets it up).
to_screen() {
  awk -v w="$1" -v h="$2" -v x="$3" -v y="$4" 'BEGIN {
    wh = 12.8; if (7.2 * h / w > wh) wh = 7.2 * h / w
    ppu = h / wh
    printf "%.1f,%.1f", w / 2 + x * ppu, h / 2 - y * ppu }'
}

for size in $sizes; do
  w="${size%x*}"
  h="${size#*x}"
  out="$here/$size"
  mkdir -p "$out"
  data="$tmp/data_$size"
  "$game" --headless --size "$size" --data-dir "$data" --seconds 1.1 \
    --screenshot "$out/menu.png" --at 1 2>/dev/null
  # goLev_4 is the fifth level; with seed 3 its first wave holds the ghost (mob 3) below the middle start
  # point, and the top right gate shows its icon. The finger presses it and drags it half-way there.
  printf '0.8 tap @goLev_4\n3.5 down @m:3\n3.8 move %s\n4.0 move %s\n' \
    "$(to_screen "$w" "$h" 0.6 1.2)" "$(to_screen "$w" "$h" 1.3 2.2)" >"$tmp/round.txt"
  "$game" --headless --size "$size" --seed 3 --input "$tmp/round.txt" --data-dir "$data" --seconds 4.3 \
    --screenshot "$out/round.png" --at 4.2 2>/dev/null
  # The bot plays level 2 (goLev_1); the panel opens when its last mob has left and has grown a second later.
  "$game" --headless --size "$size" --seed 3 --autoplay --level 1 --data-dir "$tmp/bot_$size" --seconds 39 \
    --screenshot "$out/finish.png" --at 38.8 >/dev/null 2>&1
  case "$size" in 720x1280 | 480x960) ;; *) continue ;; esac
  # The menu with a best on two levels: the bot plays LEVEL 3 and LEVEL 5 first into the same data folder.
  for k in 2 4; do
    "$game" --headless --size "$size" --seed 3 --autoplay --level "$k" --data-dir "$tmp/bests_$size" >/dev/null 2>&1
  done
  "$game" --headless --size "$size" --data-dir "$tmp/bests_$size" --seconds 1.1 \
    --screenshot "$out/menu_bests.png" --at 1 2>/dev/null
  # The pause panel over LEVEL 5's first wave.
  printf '0.8 tap @goLev_4\n3.0 tap @goPause\n' >"$tmp/pause.txt"
  "$game" --headless --size "$size" --seed 3 --input "$tmp/pause.txt" --data-dir "$data" --seconds 3.7 \
    --screenshot "$out/pause.png" --at 3.6 2>/dev/null
  # The hurry hint: the ghost is sent to its gate at the top right, and a second after the finger leaves the
  # glass the hint shows a tap on it while it walks.
  printf '0.8 tap @goLev_4\n3.5 down @m:3\n3.9 up %s\n' "$(to_screen "$w" "$h" 2.4 3.9)" >"$tmp/hurry.txt"
  "$game" --headless --size "$size" --seed 3 --input "$tmp/hurry.txt" --data-dir "$data" --seconds 5.9 \
    --screenshot "$out/hurry_hint.png" --at 5.8 2>/dev/null
done

"$game" --headless --scene "$root/assets/scenes/plugin_demo.json" --size 720x1280 --data-dir "$tmp/demo" \
  --seconds 1.1 --screenshot "$here/plugin_demo.png" --at 1 2>/dev/null
[ $# -ge 2 ] || ls -l "$here"/*.png "$here"/*/*.png
