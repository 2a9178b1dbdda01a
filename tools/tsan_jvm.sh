#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The bridge over the real JVM under ThreadSanitizer: a ThreadSanitizer build of test_sdk (in build-tsan/, or
# the folder given), then the JVM and bridge tests, which must end with no report. Races inside libjvm itself
# (not built with the sanitizer) are suppressed by tests/sdk/jvm_tsan.supp. A few minutes; not part of CI.
#   tools/tsan_jvm.sh [BUILD_DIR]
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$src/build-tsan}"
cmake -S "$src" -B "$out" -G Ninja -DMOBGATES_TSAN=ON -DMOBGATES_BENCH=OFF >/dev/null
cmake --build "$out" -j "$(nproc)" --target test_sdk mobgates_test_jar
TSAN_OPTIONS="halt_on_error=1 exitcode=66 suppressions=$src/tests/sdk/jvm_tsan.supp" \
    "$out/tests/test_sdk" --gtest_filter='JvmBridge.*:JavaBridge*:QiroSdk*'
