#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CI: every fuzz target for a short while, built by .ci/sanitizers.sh in build-san/ (./dev fuzz builds them
# itself when that step did not run); the corpus grows across runs in ~/.cache/mobgates-fuzz. A crash, a hang
# or running out of memory fails the step.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build-san/CMakeCache.txt ] && export MOBGATES_FUZZ_BUILD_DIR="$PWD/build-san"
./dev fuzz all "${MOBGATES_FUZZ_SECONDS:-30}"
