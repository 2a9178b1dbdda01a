#!/usr/bin/env bash
# CI: the whole test suite built with AddressSanitizer and UndefinedBehaviorSanitizer, in build-asan/ (the
# ThreadSanitizer stress is part of the ordinary suite). .ci/lsan.supp holds only leaks of system libraries.
# Warnings are the ordinary build's to fail on: the sanitizers make the compiler see false ones.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${MOBGATES_ASAN_BUILD_DIR:-$PWD/build-asan}"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOBGATES_ASAN=ON -DMOBGATES_BENCH=OFF \
    -DMOBGATES_WERROR=OFF >/dev/null
fi
cmake --build "$build" -j "$(nproc)"
export ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1:strict_init_order=1"
export LSAN_OPTIONS="suppressions=$PWD/.ci/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd "$build"
ctest --output-on-failure -j "$(nproc)" -E '^cli\.tsan_ads$'
