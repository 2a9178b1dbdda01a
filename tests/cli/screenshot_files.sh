#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A screenshot is written whole or not at all: a full disk is an error (exit 1, a message, the old file as it
# was, nothing left behind), a link, pipe or device at the target is refused and left alone, and no name
# beside the target is followed.
. "$(dirname "$0")/helpers/common.bash"

shot() {  # FILE
    run --headless --frames 2 --screenshot "$1"
}
is_png() { head -c 4 "$1" 2>/dev/null | od -An -c | grep -q "P   N   G"; }

# A regular file is replaced; the old ".part" name of a screenshot, a link here, is not followed.
printf 'old picture' >"$TMP/a.png"
printf 'victim' >"$TMP/victim"
ln -s "$TMP/victim" "$TMP/a.png.part"
shot "$TMP/a.png"
[ "$RC" -eq 0 ] && is_png "$TMP/a.png" || fail "a regular file: exit $RC, not replaced by a PNG"
[ "$(cat "$TMP/victim")" = victim ] || fail "a link beside the target was followed"

# Whatever is not a regular file at the target is refused and stays what it was.
ln -s "$TMP/victim" "$TMP/link.png"
mkfifo "$TMP/pipe.png"
mkdir "$TMP/folder.png"
for target in link.png pipe.png folder.png; do
    shot "$TMP/$target"
    [ "$RC" -eq 1 ] || fail "$target: exit $RC, expected 1"
    grep -q "$target: is a" "$TMP/err" || fail "$target: the message does not say what is there"
done
[ -L "$TMP/link.png" ] && [ "$(cat "$TMP/victim")" = victim ] || fail "the link or its target was replaced"
[ -p "$TMP/pipe.png" ] || fail "the pipe was replaced"
[ -z "$(find "$TMP" -name '.*.png.*')" ] || fail "a temporary file was left: $(find "$TMP" -name '.*.png.*')"

# A full disk: exit 1 with the reason, the earlier picture as it was. Needs a small file system of its own.
mnt="$TMP/small"
mkdir "$mnt"
if mount -t tmpfs -o size=64k tmpfs "$mnt" 2>/dev/null; then
    trap 'umount "$mnt" 2>/dev/null; rm -rf "$TMP"' EXIT
    printf 'old picture' >"$mnt/full.png"
    dd if=/dev/zero of="$mnt/fill" bs=4k 2>/dev/null || true
    shot "$mnt/full.png"
    [ "$RC" -eq 1 ] || fail "full disk: exit $RC, expected 1"
    grep -qi "no space left" "$TMP/err" || fail "full disk: the reason is not given"
    [ "$(cat "$mnt/full.png")" = "old picture" ] || fail "full disk: the earlier file changed"
    [ "$(ls -A "$mnt")" = "$(printf 'fill\nfull.png')" ] || fail "full disk: left behind: $(ls -A "$mnt")"
    umount "$mnt"
else
    echo "note: no small file system could be mounted; the full-disk case is skipped"
fi
finish
