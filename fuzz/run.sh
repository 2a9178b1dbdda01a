#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the fuzz targets with clang (libFuzzer, ASan, UBSan) and runs them.
#   fuzz/run.sh [TARGET] [SECONDS]   every target (or one) for SECONDS each (default 30)
# MOBGATES_FUZZ_FLAGS adds libFuzzer flags, e.g. "-fork=2" for two worker processes.
# The growing corpus of each target is kept in ~/.cache/mobgates-fuzz/TARGET; an input that crashes, hangs or
# runs out of memory is written to build-fuzz/crashes/ and the run fails. Keep such an input, once fixed, in
# fuzz/regressions/TARGET/: the ordinary tests run it.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${MOBGATES_FUZZ_BUILD_DIR:-$here/build-fuzz}"
corpus_root="${MOBGATES_FUZZ_CORPUS:-$HOME/.cache/mobgates-fuzz}"
targets=(scene_load scene_play input_script ads_sim prefs_file)
only="${1:-all}"
seconds="${2:-30}"
if [ "$only" != all ] && [[ ! " ${targets[*]} " =~ " $only " ]]; then
  echo "fuzz: unknown target '$only' (targets: ${targets[*]})" >&2
  exit 2
fi
[[ "$seconds" =~ ^[0-9]+$ ]] || { echo "fuzz: SECONDS must be a whole number, got '$seconds'" >&2; exit 2; }

if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMOBGATES_FUZZ=ON -DMOBGATES_TESTS=OFF -DMOBGATES_BENCH=OFF >/dev/null
fi
cmake --build "$build" -j "$(nproc)" --target $(printf 'fuzz_%s ' "${targets[@]}")

# The shipped templates sit among the artwork: copied out, so the artwork does not become seeds.
templates="$build/template-seeds"
mkdir -p "$templates"
cp "$here"/assets/*.json "$templates/"

# Seeds: the shipped files and the test fixtures of each input kind, besides fuzz/seeds/TARGET.
seeds() {
  case "$1" in
    scene_load) echo "$here/assets/scenes $here/tests/cli/fixtures $here/tests/ads/plugin/fixtures" \
                     "$here/tests/engine/headless/fixtures $templates" ;;
    scene_play) echo "$here/assets/scenes" ;;
    input_script) echo "$here/tests/cli/fixtures" ;;
    *) echo "" ;;
  esac
}

mkdir -p "$build/crashes"
status=0
for t in "${targets[@]}"; do
  [ "$only" = all ] || [ "$only" = "$t" ] || continue
  corpus="$corpus_root/$t"
  mkdir -p "$corpus"
  extra=()
  [ "$t" = scene_load ] && extra+=("-dict=$here/fuzz/scene.dict")
  # shellcheck disable=SC2206
  extra+=(${MOBGATES_FUZZ_FLAGS:-})
  echo "fuzz: $t for ${seconds}s (corpus $corpus)"
  dirs=()
  for d in "$here/fuzz/seeds/$t" "$here/fuzz/regressions/$t" $(seeds "$t"); do [ -d "$d" ] && dirs+=("$d"); done
  if ! "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$build/crashes/$t-" "${extra[@]}" "$corpus" "${dirs[@]}" 2>"$build/fuzz-$t.log"; then
    status=1
    echo "fuzz: $t FAILED; the input is in $build/crashes/ (see $build/fuzz-$t.log)" >&2
    tail -n 40 "$build/fuzz-$t.log" >&2
  fi
  grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb)|^#[0-9]+.*DONE' "$build/fuzz-$t.log" || true
done
exit "$status"
