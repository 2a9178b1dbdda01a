#!/usr/bin/env bash
# The game's window against bare SDL2 (bare_sdl_window: the same window, renderer, textures and sprites,
# nothing else), both under one Xvfb with the software renderer, run after each other RUNS times:
#   - start-up: launch to the first presented frame          game within 1.5x of bare
#   - CPU per frame while a round is played at 60 Hz           game within 1.3x of bare
#   - peak resident memory                                     game within 2x of bare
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
start_xvfb 1080x1400x24 "$tmp" || exit 1
export MOBGATES_BENCH_EXIT_AFTER_FRAMES="$frames" MOBGATES_BENCH_WARMUP_FRAMES="$warmup"

field() { sed -n "s/.*[[:space:]]$1=\([0-9.]*\).*/\1/p" "$2" | tail -1; }
median() { sort -n | awk '{a[NR]=$1} END {if (NR % 2) print a[(NR+1)/2]; else print (a[NR/2]+a[NR/2+1])/2}'; }

: >"$tmp/game.txt"
: >"$tmp/bare.txt"
# Run 0 warms the file cache and makes the prefs database, as a player's second start finds them; not counted.
for i in $(seq 0 "$runs"); do
  MOBGATES_BENCH_DUMP="$tmp/sprites.txt" MOBGATES_BENCH_T0_NS="$(date +%s%N)" \
    "$game" --autoplay --level 2 --seed "$i" --data-dir "$tmp/data" >/dev/null 2>"$tmp/game.err" || true
  grep -q '^bench who=game' "$tmp/game.err" || { echo "compare: the game gave no figures:" >&2; cat "$tmp/game.err" >&2; exit 1; }
  [ "$i" -gt 0 ] && echo "$(field first_present_ms "$tmp/game.err") $(field cpu_ms_per_frame "$tmp/game.err") $(field maxrss_kb "$tmp/game.err")" >>"$tmp/game.txt"
  MOBGATES_BENCH_T0_NS="$(date +%s%N)" "$bare" "$tmp/sprites.txt" 720x1280 2>"$tmp/bare.err" || true
  grep -q '^bench who=bare' "$tmp/bare.err" || { echo "compare: the bare program gave no figures:" >&2; cat "$tmp/bare.err" >&2; exit 1; }
  [ "$i" -gt 0 ] && echo "$(field first_present_ms "$tmp/bare.err") $(field cpu_ms_per_frame "$tmp/bare.err") $(field maxrss_kb "$tmp/bare.err")" >>"$tmp/bare.txt"
done
sprites="$(wc -l <"$tmp/sprites.txt")"

fail=0
report() {  # name column unit limit
  local g b r
  g="$(awk -v c="$2" '{print $c}' "$tmp/game.txt" | median)"
  b="$(awk -v c="$2" '{print $c}' "$tmp/bare.txt" | median)"
  r="$(awk -v g="$g" -v b="$b" 'BEGIN {printf "%.2f", (b > 0 ? g / b : 0)}')"
  local verdict=ok
  awk -v r="$r" -v l="$4" 'BEGIN {exit !(r > l)}' && { verdict="OVER"; fail=1; }
  printf '%-28s game %10s %-3s  bare %10s %-3s  ratio %5sx  (limit %sx) %s\n' "$1" "$g" "$3" "$b" "$3" "$r" "$4" "$verdict"
}
echo "median of $runs runs, $frames frames each (CPU counted over the last $((frames - warmup))), $sprites sprites a frame"
report "start-up to first present" 1 ms 1.5
report "CPU per frame (60 Hz)" 2 ms 1.3
report "peak RSS" 3 KB 2.0
exit "$fail"
