# SPDX-License-Identifier: MIT
# The Debian package of this build, installed by dpkg into a scratch root with a dpkg database of its own: the
# program runs a headless round from there and finds its assets in share/mobgates without --assets, away from
# the source tree; the desktop entry, its icons, the man page and the Debian documents are in the package;
# the package names the libraries it needs and its version is the program's. Removing it leaves nothing behind:
# no file, and no "rc" entry in dpkg's database (a maintainer script would keep one). The same for mobgates-java,
# the game hosted by Java, where the build has it.
. "$(dirname "$0")/helpers/common.bash"
build=$(dirname "$BIN")
for tool in cpack dpkg dpkg-deb; do
    command -v "$tool" >/dev/null || { echo "skipped: no $tool"; exit 0; }
done
[ -f "$build/CPackConfig.cmake" ] || { echo "skipped: $build has no CPack configuration"; exit 0; }

(cd "$TMP" && cpack -G DEB -B "$TMP/pkg" --config "$build/CPackConfig.cmake") >"$TMP/cpack.log" 2>&1 ||
    { cat "$TMP/cpack.log"; fail "cpack failed"; finish; }
deb=$(ls "$TMP"/pkg/mobgates_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || { fail "no .deb made"; finish; }

dpkg-deb -f "$deb" Depends | grep -q "libsdl2-2.0-0" || fail "the package does not depend on SDL2"
dpkg-deb -f "$deb" Description | sed -n 2p | grep -q . || fail "the package has no extended description"

root="$TMP/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
: >"$root/var/lib/dpkg/status"
# The libraries it depends on are the host's, not in the scratch database.
dpkg_root() { dpkg --root="$root" --force-depends --force-script-chrootless --force-not-root "$@"; }
dpkg_root -i "$deb" >"$TMP/dpkg.log" 2>&1 || { cat "$TMP/dpkg.log"; fail "dpkg -i failed"; finish; }
bindir=$(dirname "$(dpkg-query --root="$root" -L mobgates | grep '/mobgates$' | grep -E '/(bin|games)/')")
for f in "$bindir/mobgates" usr/lib/mobgates/libmobgates_sdl.so usr/share/mobgates/scenes/main.json \
    usr/share/applications/mobgates.desktop usr/share/icons/hicolor/48x48/apps/mobgates.png \
    usr/share/icons/hicolor/256x256/apps/mobgates.png usr/share/doc/mobgates/copyright \
    usr/share/doc/mobgates/changelog.gz; do
    [ -e "$root/$f" ] || fail "not in the package: $f"
done
desktop="$root/usr/share/applications/mobgates.desktop"
grep -q '^Exec=mobgates$' "$desktop" || fail "desktop entry: no Exec"
grep -q '^Icon=mobgates$' "$desktop" || fail "desktop entry: no Icon"
grep -q '^Name=Mob Gates$' "$desktop" || fail "desktop entry: not named as the title screen"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop" >"$TMP/out" 2>&1 || fail "desktop entry: desktop-file-validate"
fi
if grep -q '^HELP2MAN_PROGRAM:FILEPATH=/' "$build/CMakeCache.txt"; then
    zcat "$root/usr/share/man/man6/mobgates.6.gz" 2>/dev/null | grep -q 'headless' ||
        fail "no man page with the command's flags"
fi

# On the PATH, started from an unrelated folder.
in_root() { (cd "$TMP" && env -u DISPLAY -u WAYLAND_DISPLAY PATH="$root/$bindir:$PATH" "$@") >"$TMP/out" 2>"$TMP/err"; }
in_root mobgates --headless --autoplay --level 2 --seed 1 --data-dir "$TMP/data" --trace "$TMP/trace.jsonl"
RC=$?
[ "$RC" -eq 0 ] || fail "the installed program: exit $RC"
grep -Eq '^level=2 result=[0-9]+ best=[0-9]+ frames=[0-9]+' "$TMP/out" || fail "the installed program: no summary"
grep -q '"active":true' "$TMP/trace.jsonl" || fail "the installed program: an empty trace"
in_root mobgates --version
[ "$(cat "$TMP/out")" = "mobgates $(dpkg-deb -f "$deb" Version)" ] || fail "--version is not the package's version"

# mobgates-java, the package of the game hosted by Java (from a build that found a JDK): the game's package does
# not pull in a Java runtime, this one does; installed beside it, the launcher plays the round with the assets
# from its package jar and the host's Java runtime.
hosted=$(ls "$TMP"/pkg/mobgates-java_*.deb 2>/dev/null | head -1)
if [ -n "$hosted" ]; then
    ! dpkg-deb -f "$deb" Depends | grep -Eq "jre|java" || fail "the game's package depends on Java"
    dpkg-deb -f "$hosted" Depends | grep -q "java17-runtime-headless" || fail "mobgates-java does not depend on Java"
    # Its assets are in a jar, read with the libzip the game opens at run time.
    zip_lib=$(dpkg-deb -f "$deb" Depends | grep -o 'libzip[0-9]*' | head -1)
    [ -z "$zip_lib" ] || dpkg-deb -f "$hosted" Depends | grep -qw "$zip_lib" || fail "mobgates-java does not depend on $zip_lib"
    [ "$(dpkg-deb -f "$hosted" Version)" = "$(dpkg-deb -f "$deb" Version)" ] || fail "the two packages' versions differ"
    dpkg_root -i "$hosted" >"$TMP/dpkg.log" 2>&1 || { cat "$TMP/dpkg.log"; fail "dpkg -i mobgates-java failed"; }
    for f in "$bindir/mobgates-java" usr/lib/mobgates/libmobgates_game.so usr/share/mobgates/java/mobgates-app.jar \
        usr/share/mobgates/java/mobgates-boot.jar usr/share/man/man6/mobgates-java.6.gz \
        usr/share/doc/mobgates-java/copyright usr/share/doc/mobgates-java/changelog.gz; do
        [ -e "$root/$f" ] || fail "not in mobgates-java: $f"
    done
    if command -v java >/dev/null && ! sanitized_library "$build/libmobgates_game.so"; then
        # Away from the assets of the game's package, so they can only come from the jar.
        mv "$root/usr/share/mobgates/scenes" "$root/usr/share/mobgates/scenes.away"
        in_root mobgates-java --headless --autoplay --level 2 --seed 1 --data-dir "$TMP/hosted" \
            --trace "$TMP/hosted.jsonl"
        RC=$?
        mv "$root/usr/share/mobgates/scenes.away" "$root/usr/share/mobgates/scenes"
        [ "$RC" -eq 0 ] || fail "the installed mobgates-java: exit $RC"
        grep -Eq '^level=2 result=[0-9]+ best=[0-9]+ frames=[0-9]+' "$TMP/out" || fail "mobgates-java: no summary"
        grep -q '"kind":"java"' "$TMP/hosted.jsonl" || fail "the installed mobgates-java: nothing crossed to Java"
    fi
    dpkg_root -r mobgates-java >"$TMP/dpkg.log" 2>&1 || { cat "$TMP/dpkg.log"; fail "dpkg -r mobgates-java failed"; }
fi

dpkg_root -r mobgates >"$TMP/dpkg.log" 2>&1 || { cat "$TMP/dpkg.log"; fail "dpkg -r failed"; }
state=$(dpkg-query --root="$root" -W -f='${db:Status-Abbrev}' mobgates 2>/dev/null)
[ -z "$state" ] || fail "after removal dpkg still knows the package (state '$state')"
left=$(cd "$root" && find . -mindepth 1 -not -path './var' -not -path './var/lib' -not -path './var/lib/dpkg*')
[ -z "$left" ] || fail "left behind after removal: $left"
finish
