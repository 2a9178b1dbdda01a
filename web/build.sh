#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The WebAssembly build: the libraries (once, cached), then the game for node (build-web/mobgates, the same
# command line as the native one) and the page (build-web/site, for any static web server).
#   web/build.sh [cmake --build flags]
# MOBGATES_WEB_BUILD_DIR (default build-web) and MOBGATES_WEB_CACHE (default ~/.cache/mobgates-web) move them.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${MOBGATES_WEB_BUILD_DIR:-$here/build-web}"
cache="${MOBGATES_WEB_CACHE:-$HOME/.cache/mobgates-web}"
# Debian's emscripten runs its JavaScript tools with node and finds their modules only here.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

"$here/web/libs.sh" "$cache"
sysroot="$cache/sysroot"
# Only the WebAssembly libraries: pkg-config must not offer the machine's own.
export PKG_CONFIG_LIBDIR="$sysroot/lib/pkgconfig"
export PKG_CONFIG_PATH=""
if [ ! -f "$out/CMakeCache.txt" ]; then
  # Warnings stay warnings here: clang finds other things than the native compiler, which CI holds to -Werror.
  emcmake cmake -S "$here" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_FIND_ROOT_PATH="$sysroot" -DCMAKE_PREFIX_PATH="$sysroot" \
    -DCMAKE_CXX_FLAGS="-fexceptions -Wno-deprecated-experimental-coroutine" -DMOBGATES_BENCH=OFF -DMOBGATES_SDL_MODULE=OFF -DMOBGATES_WERROR=OFF \
    "-DCMAKE_CROSSCOMPILING_EMULATOR=$(command -v node);--no-experimental-fetch" >/dev/null
fi
# The command and the engine's tests for node, and the page.
cmake --build "$out" -j "$(nproc)" --target mobgates mobgates_page test_engine "$@"
# The node build runs like the native command, from any folder: node hands the program no path of its own to
# find the assets from, so it is given the source tree's unless the command line names others.
cat >"$out/mobgates-node" <<SH
#!/bin/sh
for arg in "\$@"; do
  case "\$arg" in --assets | --assets=*) exec node --no-experimental-fetch "$out/mobgates.js" "\$@" ;; esac
done
exec node --no-experimental-fetch "$out/mobgates.js" --assets "$here/assets" "\$@"
SH
chmod +x "$out/mobgates-node"
