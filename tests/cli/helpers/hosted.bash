# SPDX-License-Identifier: MIT
# Sourced after common.bash by the tests of the game hosted by Java: sets BUILD and HOSTED (mobgates-java), or
# skips (77) when this build has no launcher or a game library no JVM can load.
BUILD=$(dirname "$BIN")
HOSTED="$BUILD/mobgates-java"
if [ ! -x "$HOSTED" ]; then
    echo "skipped: no $HOSTED (this build found no JDK)"
    exit 77
fi
if sanitized_library "$BUILD/libmobgates_game.so"; then
    echo "skipped: the game library is built with a sanitizer, which a JVM cannot load"
    exit 77
fi
