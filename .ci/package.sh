#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CI: the Debian package as ./dev package makes it (hardened, the program in /usr/games), checked by lintian.
# Every error, warning, info and pedantic tag fails, except those packaging/lintian-overrides gives a reason for.
set -euo pipefail
cd "$(dirname "$0")/.."
deb=$(./dev package | tail -1)
# An override that no longer matches (the compiler laid the text out otherwise) is not a fault of the package.
lintian --pedantic --display-info --suppress-tags unused-override --fail-on error,warning,info,pedantic "$deb"
echo "ci: $deb is clean under lintian --pedantic"
