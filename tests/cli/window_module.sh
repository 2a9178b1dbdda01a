# SPDX-License-Identifier: MIT
# A headless run loads none of the window stack (SDL and its image, mixer and ttf libraries); a screenshot
# loads it on demand and still writes its picture.
. "$(dirname "$0")/helpers/common.bash"

libs() {  # the shared objects the dynamic linker opened for the last run, one a line
    sed -n 's/.*calling init: \(.*\)$/\1/p' "$TMP/err" | xargs -r -n1 basename | sort -u
}

LD_DEBUG=files run --headless --frames 3 --scene "$FIX/tiny.json"
[ "$RC" -eq 0 ] || fail "headless run: exit $RC"
opened="$(libs)"
[ -n "$opened" ] || fail "the dynamic linker said nothing (LD_DEBUG unsupported?)"
if echo "$opened" | grep -qi -e sdl -e mobgates_sdl -e png -e freetype -e pulse -e X11; then
    fail "a headless run loaded window libraries: $(echo "$opened" | tr '\n' ' ')"
fi

LD_DEBUG=files run --headless --frames 3 --scene "$FIX/tiny.json" --screenshot "$TMP/shot.png"
[ "$RC" -eq 0 ] || fail "screenshot run: exit $RC"
[ -s "$TMP/shot.png" ] || fail "no screenshot written"
libs | grep -q libmobgates_sdl.so || fail "the screenshot did not go through the window module"
finish
