#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CI: the Debian package as ./dev package makes it (hardened, the program in /usr/games), checked by lintian.
# Every error, warning, info and pedantic tag fails, except those packaging/lintian-overrides gives a reason for.
set -euo pipefail
cd "$(dirname "$0")/.."
deb=$(./dev package | tail -1)
lintian --pedantic --display-info --fail-on error,warning,info,pedantic "$deb"
echo "ci: $deb is clean under lintian --pedantic"
