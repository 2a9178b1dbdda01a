#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CI: the Debian packages as ./dev package makes them (hardened, the program in /usr/games), checked by lintian.
# Every error, warning, info and pedantic tag fails, except those packaging/lintian-overrides gives a reason for.
set -euo pipefail
cd "$(dirname "$0")/.."
# The build prints its progress first; the packages are the lines that name a .deb.
mapfile -t debs < <(./dev package | grep "\.deb$")
[ ${#debs[@]} -gt 0 ] || { echo "ci: ./dev package made no package" >&2; exit 1; }
# An override that no longer matches (the compiler laid the text out otherwise) is not a fault of the package.
for deb in "${debs[@]}"; do
    lintian --pedantic --display-info --suppress-tags unused-override --fail-on error,warning,info,pedantic "$deb"
    echo "ci: $deb is clean under lintian --pedantic"
done
