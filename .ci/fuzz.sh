#!/usr/bin/env bash
# CI: every fuzz target for a short while (./dev fuzz builds them with clang into build-fuzz/); the corpus
# grows across runs in ~/.cache/mobgates-fuzz. A crash, a hang or running out of memory fails the step.
set -euo pipefail
cd "$(dirname "$0")/.."
./dev fuzz all "${MOBGATES_FUZZ_SECONDS:-30}"
