# The Debian package of this build, unpacked into a scratch root: the program runs a headless round from
# there and finds its assets in share/mobgates without --assets, away from the source tree; the desktop
# entry and its icon are in the package, and the package names the libraries it needs.
. "$(dirname "$0")/helpers/common.bash"
build=$(dirname "$BIN")
for tool in cpack dpkg-deb; do
    command -v "$tool" >/dev/null || { echo "skipped: no $tool"; exit 0; }
done
[ -f "$build/CPackConfig.cmake" ] || { echo "skipped: $build has no CPack configuration"; exit 0; }

(cd "$TMP" && cpack -G DEB -B "$TMP/pkg" --config "$build/CPackConfig.cmake") >"$TMP/cpack.log" 2>&1 ||
    { cat "$TMP/cpack.log"; fail "cpack failed"; finish; }
deb=$(ls "$TMP"/pkg/mobgates_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || { fail "no .deb made"; finish; }

dpkg-deb -f "$deb" Depends | grep -q "libsdl2-2.0-0" || fail "the package does not depend on SDL2"
root="$TMP/root"
dpkg-deb -x "$deb" "$root"
for f in usr/bin/mobgates usr/lib/mobgates/libmobgates_sdl.so usr/share/mobgates/scenes/main.json usr/share/applications/mobgates.desktop \
    usr/share/pixmaps/mobgates.png; do
    [ -e "$root/$f" ] || fail "not in the package: $f"
done
grep -q '^Exec=mobgates$' "$root/usr/share/applications/mobgates.desktop" || fail "desktop entry: no Exec"
grep -q '^Icon=mobgates$' "$root/usr/share/applications/mobgates.desktop" || fail "desktop entry: no Icon"

# On the PATH, started from an unrelated folder.
(cd "$TMP" && env -u DISPLAY -u WAYLAND_DISPLAY PATH="$root/usr/bin:$PATH" \
    mobgates --headless --autoplay --level 2 --seed 1 --data-dir "$TMP/data" --trace "$TMP/trace.jsonl") \
    >"$TMP/out" 2>"$TMP/err"
RC=$?
[ "$RC" -eq 0 ] || fail "the installed program: exit $RC"
grep -Eq '^level=2 result=[0-9]+ best=[0-9]+ frames=[0-9]+' "$TMP/out" || fail "the installed program: no summary"
grep -q '"active":true' "$TMP/trace.jsonl" || fail "the installed program: an empty trace"
finish
