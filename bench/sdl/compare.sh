#!/usr/bin/env bash
# The game's window against bare SDL2 (bare_sdl_window: the same window, textures and sprites, nothing else).
# The game runs at its default settings (it picks its renderer itself); the bare program draws the sprites
# of the game's design-size frame unscaled on SDL's pure software path. Two Xvfb screens:
#   1080x1400  the window at the design size 720x1280
#   720x1280   the window scaled down to fit the screen
# On each, the two programs run after each other RUNS times:
#   - start-up: launch to the first presented frame          game within 1.5x of bare
#   - CPU per frame while a round is played at 60 Hz           game within 1.2x of bare
#   - peak resident memory                                     game within 1.5x of bare
# Prints the medians and their ratios; exits 1 when a ratio is over its limit.
#
#   bench/sdl/compare.sh [BUILD_DIR] [RUNS]      (default: build, 3 runs)
#   MOBGATES_BENCH_FRAMES=N   frames per run (default 720, 12 s); the first 240 (menu, fade) are not counted
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
runs="${2:-3}"
game="$build/mobgates"
bare="$build/bench/sdl/bare_sdl_window"
frames="${MOBGATES_BENCH_FRAMES:-720}"
warmup=240
for b in "$game" "$bare"; do
  [ -x "$b" ] || { echo "compare: $b is not built" >&2; exit 2; }
done
command -v Xvfb >/dev/null || { echo "compare: needs Xvfb (apt-get install xvfb)" >&2; exit 2; }

tmp="$(mktemp -d)"
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT

# shellcheck source=tools/xvfb.bash
. "$root/tools/xvfb.bash"
export MOBGATES_BENCH_EXIT_AFTER_FRAMES="$frames" MOBGATES_BENCH_WARMUP_FRAMES="$warmup"

field() { sed -n "s/.*[[:space:]]$1=\([0-9.]*\).*/\1/p" "$2" | tail -1; }
median() { sort -n | awk '{a[NR]=$1} END {if (NR % 2) print a[(NR+1)/2]; else print (a[NR/2]+a[NR/2+1])/2}'; }

fail=0
report() {  # screen name column unit limit
  local g b r
  g="$(awk -v c="$3" '{print $c}' "$tmp/game-$1.txt" | median)"
  b="$(awk -v c="$3" '{print $c}' "$tmp/bare-$1.txt" | median)"
  r="$(awk -v g="$g" -v b="$b" 'BEGIN {printf "%.2f", (b > 0 ? g / b : 0)}')"
  local verdict=ok
  awk -v r="$r" -v l="$5" 'BEGIN {exit !(r > l)}' && { verdict="OVER"; fail=1; }
  printf '%-10s %-26s game %10s %-3s  bare %10s %-3s  ratio %5sx  (limit %sx) %s\n' "$1" "$2" "$g" "$4" "$b" "$4" "$r" "$5" "$verdict"
}

# The design-size screen first: its game frames are the sprites the bare program draws on both screens.
for screen in 1080x1400 720x1280; do
  start_xvfb "${screen}x24" "$tmp" || exit 1
  : >"$tmp/game-$screen.txt"
  : >"$tmp/bare-$screen.txt"
  dump="$tmp/sprites-$screen.txt"
  # Run 0 warms the file cache and makes the prefs database, as a player's second start finds them; not counted.
  for i in $(seq 0 "$runs"); do
    env -u SDL_RENDER_DRIVER -u SDL_FRAMEBUFFER_ACCELERATION \
      MOBGATES_BENCH_DUMP="$dump" MOBGATES_BENCH_T0_NS="$(date +%s%N)" \
      "$game" --log info --autoplay --level 2 --seed "$i" --data-dir "$tmp/data" >/dev/null 2>"$tmp/game.err" || true
    grep -q '^bench who=game' "$tmp/game.err" || { echo "compare: the game gave no figures:" >&2; cat "$tmp/game.err" >&2; exit 1; }
    [ "$i" -gt 0 ] && echo "$(field first_present_ms "$tmp/game.err") $(field cpu_ms_per_frame "$tmp/game.err") $(field maxrss_kb "$tmp/game.err")" >>"$tmp/game-$screen.txt"
    MOBGATES_BENCH_T0_NS="$(date +%s%N)" "$bare" "$tmp/sprites-1080x1400.txt" 720x1280 2>"$tmp/bare.err" || true
    grep -q '^bench who=bare' "$tmp/bare.err" || { echo "compare: the bare program gave no figures:" >&2; cat "$tmp/bare.err" >&2; exit 1; }
    [ "$i" -gt 0 ] && echo "$(field first_present_ms "$tmp/bare.err") $(field cpu_ms_per_frame "$tmp/bare.err") $(field maxrss_kb "$tmp/bare.err")" >>"$tmp/bare-$screen.txt"
  done
  grep -h '^\[info\] renderer:' "$tmp/game.err" | sed "s/^/$screen game: /" || true
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
done
sprites="$(wc -l <"$tmp/sprites-1080x1400.txt")"

echo "median of $runs runs, $frames frames each (CPU counted over the last $((frames - warmup))), $sprites sprites a frame"
for screen in 1080x1400 720x1280; do
  report "$screen" "start-up to first present" 1 ms 1.5
  report "$screen" "CPU per frame (60 Hz)" 2 ms 1.2
  report "$screen" "peak RSS" 3 KB 1.5
done
exit "$fail"
