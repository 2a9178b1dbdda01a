#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CI: the whole test suite in a ThreadSanitizer build (build-tsan/), which must end with no report. Libraries
# that are not built with the sanitizer are suppressed by name: tests/cli/tsan.supp (SDL, X11, Ogg) and
# tests/sdk/jvm_tsan.supp (the JVM). cli.tsan_ads, the ordinary suite's own small ThreadSanitizer build, is left
# out here. Warnings are the ordinary build's to fail on.
set -euo pipefail
cd "$(dirname "$0")/.."
src="$PWD"
build="${MOBGATES_TSAN_BUILD_DIR:-$src/build-tsan}"
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOBGATES_TSAN=ON -DMOBGATES_BENCH=OFF \
        -DMOBGATES_WERROR=OFF >/dev/null
fi
cmake --build "$build" -j "${MOBGATES_JOBS:-$(nproc)}"
supp="$build/tsan.supp"
cat tests/cli/tsan.supp tests/sdk/jvm_tsan.supp >"$supp"
export TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1 suppressions=$supp"
cd "$build"
ctest --output-on-failure -j "${MOBGATES_JOBS:-$(nproc)}" -E '^cli\.tsan_ads$'
