#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CI: the WebAssembly build and its tests (node traces against the native ones, the page in headless Chromium).
# The libraries built from Debian's sources stay in ~/.cache/mobgates-web between runs.
set -euo pipefail
cd "$(dirname "$0")/.."
export MOBGATES_WEB_CACHE="${MOBGATES_WEB_CACHE:-$HOME/.cache/mobgates-web}"
./dev web --test
