#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The game against its floors, side by side in one run:
#   - the window against bare SDL2 (bare_sdl_window: the same window and sprites, the whole window redrawn
#     every frame, nothing else), under Xvfb at 720x1280 and 1080x2400, the programs taking turns RUNS times:
#       start-up: launch to the first presented frame            game within 1.5x of bare
#       CPU per frame while a round is played at 60 Hz,
#         the process and Xvfb together                          game within 0.35x of bare
#       CPU per frame on the menu, where nothing moves           game within 0.05x of bare's round frame
#       peak resident memory                                     game within 1.5x of bare
#     The game runs at its default settings (it picks its renderer itself).
#   - headless start-up, `--headless --frames 1`, against a program that only reads main.json and opens the
#     prefs (bench/startup/compare.py)                           game within 2x
#   - with a BASELINE_BUILD (another build of the game): `--headless --autoplay --rounds 200`, CPU per round for
#     each level, against the baseline's, taking turns           game within 1.05x (the rest is noise)
# Prints the medians and their ratios; exits 1 when a ratio is over its limit.
#
#   bench/sdl/compare.sh [BUILD_DIR] [RUNS] [BASELINE_BUILD]    (default: build, 3 runs, no baseline)
#   MOBGATES_BENCH_FRAMES=N   frames per window run (default 720, 12 s); the first 240 (menu, fade) are not counted
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
runs="${2:-3}"
baseline="${3:-}"
[ -n "$baseline" ] && baseline="$(cd "$baseline" && pwd)"
game="$build/mobgates"
bare="$build/bench/sdl/bare_sdl_window"
frames="${MOBGATES_BENCH_FRAMES:-720}"
warmup=240
for b in "$game" "$bare" ${baseline:+"$baseline/mobgates"}; do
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

field() { sed -n "s/.*[[:space:]]$1=\([0-9.]*\).*/\1/p" "$2" | tail -1; }
median() { sort -n | awk '{a[NR]=$1} END {if (NR % 2) print a[(NR+1)/2]; else print (a[NR/2]+a[NR/2+1])/2}'; }
col() { awk -v c="$2" '{print $c}' "$1" | median; }

fail=0
verdict() {  # what game bare unit ratio limit
  local v=ok
  awk -v r="$5" -v l="$6" 'BEGIN {exit !(r > l)}' && { v="OVER"; fail=1; }
  printf '%-46s game %10s %-3s  floor %10s %-3s  ratio %5sx  (limit %sx) %s\n' "$1" "$2" "$4" "$3" "$4" "$5" "$6" "$v"
}
ratio() { awk -v g="$1" -v b="$2" 'BEGIN {printf "%.2f", (b > 0 ? g / b : 0)}'; }

# One line a run: first_present_ms cpu_ms_per_frame maxrss_kb xvfb_ms_per_frame audio_ms_per_frame
figures() {
  echo "$(field first_present_ms "$1") $(field cpu_ms_per_frame "$1") $(field maxrss_kb "$1")" \
    "$(field xvfb_ms_per_frame "$1") $(field audio_ms_per_frame "$1")"
}

screens="720x1280 1080x2400"
for size in $screens; do
  w="${size%x*}" h="${size#*x}"
  # Room around the window, so that it opens at its size and is not scaled down to fit.
  start_xvfb "$((w + 200))x$((h + 200))x24" "$tmp" || exit 1
  export MOBGATES_BENCH_XVFB_PID="$xvfb_pid"
  : >"$tmp/round-$size.txt"
  : >"$tmp/bare-$size.txt"
  : >"$tmp/menu-$size.txt"
  dump="$tmp/sprites-$size.txt"
  # Run 0 warms the file cache and makes the prefs database, as a player's second start finds them; not counted.
  for i in $(seq 0 "$runs"); do
    env -u SDL_RENDER_DRIVER -u SDL_FRAMEBUFFER_ACCELERATION MOBGATES_BENCH_EXIT_AFTER_FRAMES="$frames" \
      MOBGATES_BENCH_WARMUP_FRAMES="$warmup" MOBGATES_BENCH_DUMP="$dump" MOBGATES_BENCH_T0_NS="$(date +%s%N)" \
      "$game" --log info --autoplay --level 2 --seed "$i" --size "$size" --data-dir "$tmp/data" >/dev/null 2>"$tmp/game.err" || true
    grep -q '^bench who=game' "$tmp/game.err" || { echo "compare: the game gave no figures:" >&2; cat "$tmp/game.err" >&2; exit 1; }
    [ "$i" -gt 0 ] && figures "$tmp/game.err" >>"$tmp/round-$size.txt"
    MOBGATES_BENCH_EXIT_AFTER_FRAMES="$frames" MOBGATES_BENCH_WARMUP_FRAMES="$warmup" \
      MOBGATES_BENCH_T0_NS="$(date +%s%N)" "$bare" "$dump" "$size" 2>"$tmp/bare.err" || true
    grep -q '^bench who=bare' "$tmp/bare.err" || { echo "compare: the bare program gave no figures:" >&2; cat "$tmp/bare.err" >&2; exit 1; }
    [ "$i" -gt 0 ] && figures "$tmp/bare.err" >>"$tmp/bare-$size.txt"
    # The menu left alone: after its first second nothing on it moves.
    env -u SDL_RENDER_DRIVER -u SDL_FRAMEBUFFER_ACCELERATION MOBGATES_BENCH_EXIT_AFTER_FRAMES=420 \
      MOBGATES_BENCH_WARMUP_FRAMES=120 "$game" --size "$size" --data-dir "$tmp/data" >/dev/null 2>"$tmp/menu.err" || true
    grep -q '^bench who=game' "$tmp/menu.err" || { echo "compare: the menu gave no figures:" >&2; cat "$tmp/menu.err" >&2; exit 1; }
    [ "$i" -gt 0 ] && figures "$tmp/menu.err" >>"$tmp/menu-$size.txt"
  done
  grep -h '^\[info\] renderer:' "$tmp/game.err" | sed "s/^/$size game: /" || true
  unset MOBGATES_BENCH_XVFB_PID
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
done

echo "window: median of $runs runs, $frames frames each (CPU counted over the last $((frames - warmup))), Xvfb's CPU added"
for size in $screens; do
  g_start="$(col "$tmp/round-$size.txt" 1)" b_start="$(col "$tmp/bare-$size.txt" 1)"
  g_frame="$(awk '{print $2 + $4}' "$tmp/round-$size.txt" | median)"
  b_frame="$(awk '{print $2 + $4}' "$tmp/bare-$size.txt" | median)"
  m_frame="$(awk '{print $2 + $4}' "$tmp/menu-$size.txt" | median)"
  g_rss="$(col "$tmp/round-$size.txt" 3)" b_rss="$(col "$tmp/bare-$size.txt" 3)"
  verdict "$size start-up to first present" "$g_start" "$b_start" ms "$(ratio "$g_start" "$b_start")" 1.5
  verdict "$size round frame (process + Xvfb)" "$g_frame" "$b_frame" ms "$(ratio "$g_frame" "$b_frame")" 0.35
  printf '%-46s game %10s ms  (process %s, Xvfb %s)   bare: process %s, Xvfb %s\n' "" "$g_frame" \
    "$(col "$tmp/round-$size.txt" 2)" "$(col "$tmp/round-$size.txt" 4)" "$(col "$tmp/bare-$size.txt" 2)" "$(col "$tmp/bare-$size.txt" 4)"
  verdict "$size menu frame, nothing moving" "$m_frame" "$b_frame" ms "$(ratio "$m_frame" "$b_frame")" 0.05
  # The music plays on the menu: the audio thread decoding and mixing it, and the rest.
  m_audio="$(col "$tmp/menu-$size.txt" 5)"
  m_rest="$(awk '{print $2 + $4 - $5}' "$tmp/menu-$size.txt" | median)"
  printf '%-46s game %10s ms  (the music: audio thread %s ms; the rest %s ms, %sx of bare)\n' "" "$m_frame" \
    "$m_audio" "$m_rest" "$(ratio "$m_rest" "$b_frame")"
  verdict "$size peak RSS" "$g_rss" "$b_rss" KB "$(ratio "$g_rss" "$b_rss")" 1.5
done

echo "headless start-up (bench/startup/compare.py, 21 runs):"
python3 "$root/bench/startup/compare.py" "$build" 21 >"$tmp/startup.txt" || true
sed 's/^/  /' "$tmp/startup.txt"
s_game="$(sed -n 's/^CPU *game *\([0-9.]*\) ms.*/\1/p' "$tmp/startup.txt")"
s_floor="$(sed -n 's/.*floor *\([0-9.]*\) ms.*/\1/p' "$tmp/startup.txt" | head -1)"
verdict "headless --frames 1 CPU" "$s_game" "$s_floor" ms "$(ratio "$s_game" "$s_floor")" 2

if [ -n "$baseline" ]; then
  # CPU per round of one run, in ms: user + system from the kernel's accounting of the child.
  cpu_of() {
    python3 - "$(mktemp -d -p "$tmp")" "$@" <<'PY'
import os, subprocess, sys
p = subprocess.Popen(sys.argv[2:] + ["--data-dir", sys.argv[1]], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
_, _, ru = os.wait4(p.pid, 0)
print(f"{(ru.ru_utime + ru.ru_stime) * 1000 / 200:.4f}")
PY
  }
  echo "--autoplay --rounds 200, CPU per round (median of $((runs + 2)) runs, taking turns with $baseline):"
  for level in 0 1 2 3 4 5; do
    : >"$tmp/g.txt"
    : >"$tmp/b.txt"
    for i in $(seq 1 $((runs + 2))); do
      cpu_of "$game" --headless --autoplay --rounds 200 --level "$level" --seed "$i" >>"$tmp/g.txt"
      cpu_of "$baseline/mobgates" --headless --autoplay --rounds 200 --level "$level" --seed "$i" >>"$tmp/b.txt"
    done
    g="$(median <"$tmp/g.txt")" b="$(median <"$tmp/b.txt")"
    verdict "level $level, CPU per round" "$g" "$b" ms "$(ratio "$g" "$b")" 1.05
  done
fi
exit "$fail"
