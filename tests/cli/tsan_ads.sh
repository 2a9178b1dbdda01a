#!/usr/bin/env bash
# The simulated ad network, the Java bridge and the frame loop under ThreadSanitizer: a small separate build
# of tests/sdk/tsan_stress.cpp with the sources it needs, then a run that must end with no report.
#   tsan_ads.sh MOBGATES_BINARY SOURCE_DIR
set -euo pipefail
bin="$1"
src="$2"
out="$(dirname "$bin")/tsan_ads"
mkdir -p "$out"
cxx="${CXX:-c++}"
command -v ccache >/dev/null && cxx="ccache $cxx"
flags="-std=c++20 -O1 -g -fsanitize=thread -DMOBGATES_TSAN_STRESS -I$src"
srcs=("$src/tests/sdk/tsan_stress.cpp" "$src"/sdk/mobile_ads/*.cpp "$src/sdk/java/bridge.cpp" "$src/sdk/java/jvm/jvm.cpp" "$src"/engine/core/*.cpp
      "$src/engine/app/screen.cpp")
objs=()
for s in "${srcs[@]}"; do objs+=("$out/$(echo "${s#"$src"/}" | tr / _).o"); done
printf '%s\n' "${srcs[@]}" | nice -n 15 xargs -P 3 -I{} sh -c \
  'o="'"$out"'/$(echo "${1#'"$src"'/}" | tr / _).o"; '"$cxx $flags"' -c "$1" -o "$o"' _ {}
$cxx -fsanitize=thread -pthread "${objs[@]}" -o "$out/stress"
TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1" "$out/stress"
