#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Under ThreadSanitizer, in a small separate build: the simulated ad network, the Java bridge and the frame loop
# (tests/sdk/tsan_stress.cpp), and the painter's image threads (tests/engine/backend_sdl/tsan_painter.cpp).
# Each run must end with no report. SDL is not built for ThreadSanitizer: tests/cli/tsan.supp.
#   tsan_ads.sh MOBGATES_BINARY SOURCE_DIR
set -euo pipefail
bin="$1"
src="$2"
out="$(dirname "$bin")/tsan_ads"
mkdir -p "$out"
cxx="${CXX:-c++}"
command -v ccache >/dev/null && cxx="ccache $cxx"
# shellcheck disable=SC2207
sdl=($(pkg-config --cflags sdl2 SDL2_image SDL2_ttf))
# shellcheck disable=SC2207
sdl_libs=($(pkg-config --libs sdl2 SDL2_image SDL2_ttf))
flags="-std=c++20 -O1 -g -fsanitize=thread -DMOBGATES_TSAN_STRESS -I$src ${sdl[*]}"
core=("$src"/engine/core/*.cpp)
ads=("$src/tests/sdk/tsan_stress.cpp" "$src"/sdk/mobile_ads/*.cpp "$src/sdk/java/bridge.cpp" "$src/sdk/java/jvm/jvm.cpp"
     "$src/engine/scene_io/json_text.cpp" "$src"/engine/files/*.cpp
     "$src/engine/input/input_layers.cpp" "$src/engine/input/input.cpp")
painter=("$src/tests/engine/backend_sdl/tsan_painter.cpp" "$src/engine/backend/sdl/painter.cpp"
         "$src/engine/backend/sdl/offscreen.cpp" "$src"/engine/files/*.cpp "$src/engine/app/whole_file.cpp")
obj() { echo "$out/$(echo "${1#"$src"/}" | tr / _).o"; }
# Compiled at a low priority, three at a time: the test runs beside the others.
printf '%s\n' "${core[@]}" "${ads[@]}" "${painter[@]}" | sort -u | nice -n 15 xargs -P 3 -I{} sh -c \
  'o="'"$out"'/$(echo "${1#'"$src"'/}" | tr / _).o"; '"$cxx $flags"' -c "$1" -o "$o"' _ {}
objs() { for s in "$@"; do obj "$s"; done; }
# shellcheck disable=SC2046
$cxx -fsanitize=thread -pthread $(objs "${ads[@]}" "${core[@]}") -o "$out/stress"
# shellcheck disable=SC2046
$cxx -fsanitize=thread -pthread $(objs "${painter[@]}" "${core[@]}") "${sdl_libs[@]}" -o "$out/painter"
export TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1 suppressions=$src/tests/cli/tsan.supp"
"$out/stress"
"$out/painter" "$src" "$out"
