#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The page's frame against the native window's, side by side in one run: CPU per frame while the bot plays a
# round of level 2 at 60 Hz, at the same size, taking turns RUNS times (medians printed):
#   page:   the game's page, the main thread of headless Chromium (web/bench/page_frame.mjs; the first 4 s of
#           the round not counted, then 6 s); beside it all of the browser's processes (its GPU process
#           composites the canvas, as a display server does the native window)
#   floor:  web/bench/floor.html, the same canvas with the same share of it put on it each frame and no game:
#           what the browser itself costs a page like this one
#   native: the game's process under Xvfb, software renderer (the first 240 frames not counted); the display
#           server's CPU is shown beside it
# Two ratios: the page's main thread over the native process alone, and over the native window's whole cost,
# the process and the display server (Xvfb) together. The page is to stay within 2x of the window's whole cost;
# exits 1 when it is over.
#   web/bench/compare.sh [NATIVE_BUILD] [WEB_BUILD] [RUNS] [WIDTHxHEIGHT...]   (build, build-web, 3, 450x800 720x1280)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
native="$(cd "${1:-$root/build}" && pwd)"
web="$(cd "${2:-$root/build-web}" && pwd)"
runs="${3:-3}"
shift $(($# < 3 ? $# : 3))
sizes="${*:-450x800 720x1280}"
chromium="$(command -v chromium || command -v chromium-browser || true)"
[ -x "$native/mobgates" ] || { echo "compare: $native/mobgates is not built" >&2; exit 2; }
[ -f "$web/site/game.wasm" ] || { echo "compare: the page is not built ($web/site)" >&2; exit 2; }
[ -n "$chromium" ] || { echo "compare: needs Chromium" >&2; exit 2; }
command -v Xvfb >/dev/null || { echo "compare: needs Xvfb" >&2; exit 2; }
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
ws_flag=()
node --experimental-websocket -e 1 2>/dev/null && ws_flag=(--experimental-websocket)

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
# shellcheck source=tools/xvfb.bash
. "$root/tools/xvfb.bash"

field() { sed -n "s/.*[[:space:]]$1=\([0-9.]*\).*/\1/p" "$2" | tail -1; }
median() { sort -n | awk '{a[NR]=$1} END {if (NR % 2) print a[(NR+1)/2]; else print (a[NR/2]+a[NR/2+1])/2}'; }

fail=0
for size in $sizes; do
  w="${size%x*}" h="${size#*x}"
  for f in native xvfb both page script all floor; do : >"$tmp/$f.txt"; done
  for i in $(seq 1 "$runs"); do
    (
      start_xvfb "$((w + 200))x$((h + 200))x24" "$tmp" || exit 1
      trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
      MOBGATES_BENCH_XVFB_PID="$xvfb_pid" MOBGATES_BENCH_EXIT_AFTER_FRAMES=720 MOBGATES_BENCH_WARMUP_FRAMES=240 \
        "$native/mobgates" --autoplay --level 2 --seed "$i" --size "$size" --renderer software \
        --data-dir "$tmp/data" >/dev/null 2>"$tmp/native.err" || true
    )
    grep -q '^bench who=game' "$tmp/native.err" || { echo "compare: the native game gave no figures:" >&2; cat "$tmp/native.err" >&2; exit 1; }
    field cpu_ms_per_frame "$tmp/native.err" >>"$tmp/native.txt"
    field xvfb_ms_per_frame "$tmp/native.err" >>"$tmp/xvfb.txt"
    awk -v n="$(tail -1 "$tmp/native.txt")" -v x="$(tail -1 "$tmp/xvfb.txt")" 'BEGIN {print n + x}' >>"$tmp/both.txt"
    node "${ws_flag[@]}" "$here/page_frame.mjs" game "$web/site" "$chromium" "$size" "$i" 2 6 4 >"$tmp/page.out" 2>"$tmp/page.err" ||
      { echo "compare: the page gave no figures:" >&2; cat "$tmp/page.err" >&2; exit 1; }
    field cpu_ms_per_frame "$tmp/page.out" >>"$tmp/page.txt"
    field script_ms_per_frame "$tmp/page.out" >>"$tmp/script.txt"
    field all_ms_per_frame "$tmp/page.out" >>"$tmp/all.txt"
    # The floor puts what the page put in this run: as many rectangles (at least one), as many pixels.
    rects="$(awk -v r="$(field rects_per_frame "$tmp/page.out")" 'BEGIN {n = int(r + 0.5); print (n < 1 ? 1 : n)}')"
    px="$(awk -v p="$(field px_per_frame "$tmp/page.out")" -v n="$rects" 'BEGIN {print int(p / n)}')"
    node "${ws_flag[@]}" "$here/page_frame.mjs" floor - "$chromium" "$size" "$rects" "$px" 6 2 >"$tmp/floor.out" 2>"$tmp/floor.err" ||
      { echo "compare: the floor page gave no figures:" >&2; cat "$tmp/floor.err" >&2; exit 1; }
    field cpu_ms_per_frame "$tmp/floor.out" >>"$tmp/floor.txt"
    echo "$size run $i: native $(tail -1 "$tmp/native.txt") ms (Xvfb $(tail -1 "$tmp/xvfb.txt")), page $(tail -1 "$tmp/page.txt") ms" \
      "(script $(tail -1 "$tmp/script.txt"), all processes $(tail -1 "$tmp/all.txt"), $(field frames_per_s "$tmp/page.out") frames/s," \
      "$rects x $px px put a frame)," \
      "floor $(tail -1 "$tmp/floor.txt") ms" >&2
  done
  n="$(median <"$tmp/native.txt")" x="$(median <"$tmp/xvfb.txt")" b="$(median <"$tmp/both.txt")"
  p="$(median <"$tmp/page.txt")" s="$(median <"$tmp/script.txt")" a="$(median <"$tmp/all.txt")"
  f="$(median <"$tmp/floor.txt")"
  ratio() { awk -v p="$1" -v n="$2" 'BEGIN {printf "%.2f", (n > 0 ? p / n : 0)}'; }
  r="$(ratio "$p" "$b")"
  v=ok
  awk -v r="$r" 'BEGIN {exit !(r > 2)}' && { v=OVER; fail=1; }
  printf '%-9s round frame: page main thread %6s ms (script %s)  native process %6s ms + Xvfb %s = %s ms\n' \
    "$size" "$p" "$s" "$n" "$x" "$b"
  printf '%-9s page / native process %sx; page / (native process + Xvfb) %sx (limit 2x) %s\n' "" \
    "$(ratio "$p" "$n")" "$r" "$v"
  printf '%-9s all the browser'"'"'s processes %s ms, %sx the native process + Xvfb\n' "" "$a" "$(ratio "$a" "$b")"
  printf '%-9s the browser alone (floor page): %6s ms, %sx native; the page above it: %s ms\n' "" "$f" \
    "$(ratio "$f" "$n")" "$(awk -v p="$p" -v f="$f" 'BEGIN {printf "%.3f", p - f}')"
done
exit "$fail"
