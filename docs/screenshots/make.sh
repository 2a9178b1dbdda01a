#!/usr/bin/env bash
# Rewrites the screenshots in this folder from a build: the menu and a round with a highlighted gate at 9:16
# and 3:4 (headless), the finish panel after a bot's round (in a window under Xvfb: a headless bot run ends
# when its round does).
#   docs/screenshots/make.sh [BUILD_DIR]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
game="$(cd "${1:-$root/build}" && pwd)/mobgates"
tmp="$(mktemp -d)"
xvfb_pid=""
trap '[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; rm -rf "$tmp"' EXIT

# Level 5; with seed 3 the ghost (mob 3) waits in the wave: pressing it lights its gate.
printf '0.8 tap @goLev_4\n3.5 down @m:3\n4.0 move 420,700\n' >"$tmp/round.txt"
for size in 720x1280 1080x1440; do
  suffix=""
  [ "$size" = 1080x1440 ] && suffix="_3x4"
  "$game" --headless --size "$size" --data-dir "$tmp/data" --screenshot "$here/menu$suffix.png" --at 1 2>/dev/null
  "$game" --headless --size "$size" --seed 3 --input "$tmp/round.txt" --data-dir "$tmp/data" \
    --screenshot "$here/round$suffix.png" --at 4.4 2>/dev/null
done

# shellcheck source=tools/xvfb.bash
. "$root/tools/xvfb.bash"
start_xvfb 900x1400x24 "$tmp"
"$game" --seed 3 --autoplay --level 1 --seconds 38 --data-dir "$tmp/data2" \
  --screenshot "$here/finish.png" --at 37.6 2>/dev/null
ls -l "$here"/*.png
