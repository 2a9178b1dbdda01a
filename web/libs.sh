#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the C libraries the game needs for WebAssembly from Debian's source packages, once, into a cache
# outside the clone: SDL2, SDL2_image (PNG through its bundled decoder), SDL2_mixer (WAV, OGG through its
# bundled decoder), freetype, SDL2_ttf and SQLite. A finished build leaves a stamp; later runs return at once.
#   web/libs.sh [CACHE_DIR]      (default ~/.cache/mobgates-web)
set -euo pipefail
cache="${1:-${MOBGATES_WEB_CACHE:-$HOME/.cache/mobgates-web}}"
prefix="$cache/sysroot"
stamp="$prefix/.built-v2"
[ -f "$stamp" ] && exit 0

packages=(libsdl2 libsdl2-image libsdl2-mixer libsdl2-ttf freetype sqlite3 nlohmann-json3 cli11 googletest)
jobs="$(nproc)"
# Debian's emscripten runs its JavaScript tools with node and finds their modules only here.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
mkdir -p "$cache/apt/lists/partial" "$cache/apt/cache/archives/partial" "$cache/src" "$prefix"
log="$cache/libs.log"
: >"$log"
step() { echo "web libs: $*" >&2; }
fail() {
  echo "web libs: failed; the last lines of $log:" >&2
  tail -n 30 "$log" >&2
  exit 1
}
trap fail ERR

# A private sources list: the machine's own apt configuration stays as it is.
echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main" \
  >"$cache/apt/sources.list"
apt_opts=(-o "Dir::Etc::SourceList=$cache/apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
  -o "Dir::State::Lists=$cache/apt/lists" -o "Dir::Cache=$cache/apt/cache")
[ "$(id -u)" -eq 0 ] && apt_opts+=(-o APT::Sandbox::User=root)

cd "$cache/src"
missing=()
for p in "${packages[@]}"; do
  compgen -G "$p-[0-9]*" >/dev/null || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  step "fetching the sources of ${missing[*]}"
  apt-get "${apt_opts[@]}" update >>"$log" 2>&1
  apt-get "${apt_opts[@]}" source "${missing[@]}" >>"$log" 2>&1
fi
dir_of() { find "$cache/src" -maxdepth 1 -type d -name "$1-[0-9]*" | head -n 1; }

flags="-O2"
cm() {  # name source-dir cmake-args...
  local name="$1" src="$2"
  shift 2
  step "building $name"
  rm -rf "$cache/build/$name"
  emcmake cmake -S "$src" -B "$cache/build/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags -fexceptions" -DBUILD_SHARED_LIBS=OFF "$@" >>"$log" 2>&1
  cmake --build "$cache/build/$name" -j "$jobs" >>"$log" 2>&1
  cmake --install "$cache/build/$name" >>"$log" 2>&1
}

cm sdl2 "$(dir_of libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF
cm freetype "$(dir_of freetype)" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
cm sdl2_image "$(dir_of libsdl2-image)" -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
  -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF \
  -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_VENDORED=OFF
cm sdl2_mixer "$(dir_of libsdl2-mixer)" -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
  -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF \
  -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_WAVPACK=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_VENDORED=OFF
cm sdl2_ttf "$(dir_of libsdl2-ttf)" -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_VENDORED=OFF \
  -DSDL2TTF_FREETYPE=ON

# Their build installs no pkg-config files; the game finds the libraries through them.
for lib in SDL2_image SDL2_mixer SDL2_ttf; do
  requires="sdl2"
  [ "$lib" = SDL2_ttf ] && requires="sdl2 freetype2"
  printf 'prefix=%s\nName: %s\nDescription: %s\nVersion: 2\nRequires: %s\nLibs: -L${prefix}/lib -l%s\nCflags: -I${prefix}/include/SDL2\n' \
    "$prefix" "$lib" "$lib" "$requires" "$lib" >"$prefix/lib/pkgconfig/$lib.pc"
done

# Header-only JSON and command-line libraries and the test framework, as the native build has them.
cm nlohmann_json "$(dir_of nlohmann-json3)" -DJSON_BuildTests=OFF -DJSON_Install=ON
cm cli11 "$(dir_of cli11)" -DCLI11_BUILD_TESTS=OFF -DCLI11_BUILD_EXAMPLES=OFF -DCLI11_BUILD_DOCS=OFF
cm googletest "$(dir_of googletest)" -Dgtest_disable_pthreads=ON -DBUILD_GMOCK=ON

# SQLite: the single-file form made from the source tree, built without threads (the page has one).
step "building sqlite"
sq="$(dir_of sqlite3)"
mkdir -p "$cache/build/sqlite"
if [ ! -f "$cache/build/sqlite/sqlite3.c" ]; then
  (cd "$cache/build/sqlite" && "$sq/configure" --disable-tcl >>"$log" 2>&1 && make sqlite3.c >>"$log" 2>&1)
fi
emcc $flags -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -c "$cache/build/sqlite/sqlite3.c" \
  -o "$cache/build/sqlite/sqlite3.o" >>"$log" 2>&1
emar rcs "$prefix/lib/libsqlite3.a" "$cache/build/sqlite/sqlite3.o"
cp "$cache/build/sqlite/sqlite3.h" "$prefix/include/"

touch "$stamp"
step "done in $prefix"
