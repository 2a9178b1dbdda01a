#!/usr/bin/env bash
# The WebAssembly build: the libraries (once, cached), then the game for node (build-web/mobgates, the same
# command line as the native one) and the page (build-web/site, for any static web server).
#   web/build.sh [cmake --build flags]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${MOBGATES_WEB_BUILD_DIR:-$here/build-web}"
cache="${MOBGATES_WEB_CACHE:-$HOME/.cache/mobgates-web}"
# Debian's emscripten runs its JavaScript tools with node and finds their modules only here.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
export EM_CACHE="${EM_CACHE:-}"
[ -z "$EM_CACHE" ] && unset EM_CACHE

"$here/web/libs.sh" "$cache"
sysroot="$cache/sysroot"
# Only the WebAssembly libraries: pkg-config must not offer the machine's own.
export PKG_CONFIG_LIBDIR="$sysroot/lib/pkgconfig"
export PKG_CONFIG_PATH=""
if [ ! -f "$out/CMakeCache.txt" ]; then
  emcmake cmake -S "$here" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_FIND_ROOT_PATH="$sysroot" -DCMAKE_PREFIX_PATH="$sysroot" \
    -DCMAKE_CXX_FLAGS="-fexceptions -Wno-deprecated-experimental-coroutine" -DMOBGATES_BENCH=OFF -DMOBGATES_SDL_MODULE=OFF -DMOBGATES_WERROR="${MOBGATES_WERROR:-OFF}" \
    "-DCMAKE_CROSSCOMPILING_EMULATOR=$(command -v node);--no-experimental-fetch" >/dev/null
fi
cmake --build "$out" -j "$(nproc)" "$@"
# The node build runs like the native command.
cat >"$out/mobgates-node" <<SH
#!/bin/sh
exec node --no-experimental-fetch "$out/mobgates.js" "\$@"
SH
chmod +x "$out/mobgates-node"
