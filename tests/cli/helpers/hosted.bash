# SPDX-License-Identifier: MIT
# Sourced after common.bash by the tests of the game hosted by Java: sets BUILD and HOSTED (mobgates-java), or
# skips (77) when this build has no launcher or a game library no JVM can load.
BUILD=$(dirname "$BIN")
HOSTED="$BUILD/mobgates-java"
if [ ! -x "$HOSTED" ]; then
    echo "skipped: no $HOSTED (this build found no JDK)"
    exit 77
fi
# A sanitizer's run-time must be the first library of its process, and here the process is the JVM's.
# clang leaves the run-time out of a shared library and leaves its symbols undefined, so both are looked for.
if ldd "$BUILD/libmobgates_game.so" | grep -Eq "lib(asan|tsan|ubsan)" ||
    nm -D --undefined-only "$BUILD/libmobgates_game.so" | grep -Eq " __(asan|tsan|ubsan)_"; then
    echo "skipped: the game library is built with a sanitizer, which a JVM cannot load"
    exit 77
fi
