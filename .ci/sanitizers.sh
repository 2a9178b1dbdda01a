#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CI: one clang build with AddressSanitizer and UndefinedBehaviorSanitizer in build-san/ serves twice: the whole
# test suite runs there (the ThreadSanitizer stress is part of the ordinary suite), and its fuzz targets are what
# .ci/fuzz.sh runs. .ci/lsan.supp holds only leaks of system libraries. Warnings are the ordinary build's to fail
# on: the sanitizers make the compiler see false ones.
set -euo pipefail
cd "$(dirname "$0")/.."
./dev install clang libclang-rt-dev
build="${MOBGATES_SAN_BUILD_DIR:-$PWD/build-san}"
if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOBGATES_ASAN=ON \
    -DMOBGATES_FUZZ=ON -DMOBGATES_BENCH=OFF -DMOBGATES_WERROR=OFF >/dev/null
fi
cmake --build "$build" -j "$(nproc)"
export ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1:strict_init_order=1"
export LSAN_OPTIONS="suppressions=$PWD/.ci/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd "$build"
# The JVM's own threads and signals stop LeakSanitizer's tracer: the tests that start one (`--java jvm`) run with
# leak checks off.
jvm='Jvm|^cli\.java_|^cli\.ad_setup_faults$|^cli\.ads_long_session$'
ctest --output-on-failure -j "$(nproc)" -E "^cli\.tsan_ads\$|$jvm"
ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0" ctest --output-on-failure -j "$(nproc)" -R "$jvm"
