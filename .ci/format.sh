#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CI: every tracked C++ file as clang-format (.clang-format) would write it. Lists each place that differs and
# fails; `clang-format -i FILE` fixes one, `git ls-files -z '*.cpp' '*.hpp' | xargs -0 clang-format -i` all.
set -euo pipefail
cd "$(dirname "$0")/.."
./dev install clang-format
git ls-files -z '*.cpp' '*.hpp' '*.h' | xargs -0 clang-format --dry-run --Werror
tools/spdx_headers.py --check
echo "ci: the C++ files follow .clang-format, and every source file with a header comment has its SPDX line"
