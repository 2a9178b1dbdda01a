#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The assets read from a zip archive of the assets folder (as from a phone's package) play as from the folder:
# the same seeded round, the same scripted demo, byte for byte in the trace; a damaged archive is refused.
. "$(dirname "$0")/helpers/common.bash"

(cd "$SRC" && python3 -m zipfile -c "$TMP/assets.zip" assets) || fail "cannot make the archive"

cat >"$TMP/demo.txt" <<'SCRIPT'
1.0 tap 40,160
2.0 tap 360,160
2.5 answer popup 1
8.0 tap 280,160
SCRIPT

same() {
    local name=$1
    shift
    rm -rf "$TMP/data"
    run --seed 11 --trace "$TMP/$name.folder.jsonl" "$@"
    [ "$RC" -eq 0 ] || { fail "$name from the folder: exit $RC"; return; }
    rm -rf "$TMP/data"
    "$BIN" --data-dir "$TMP/data" --assets "$TMP/assets.zip" --seed 11 --trace "$TMP/$name.zip.jsonl" \
        "${@//$SRC\/assets/$TMP/assets.zip}" >"$TMP/out" 2>"$TMP/err"
    RC=$?
    [ "$RC" -eq 0 ] || { fail "$name from the archive: exit $RC"; return; }
    [ "$(wc -l <"$TMP/$name.zip.jsonl")" -gt 20 ] || fail "$name: the trace is nearly empty"
    cmp -s "$TMP/$name.folder.jsonl" "$TMP/$name.zip.jsonl" ||
        fail "$name: the traces differ: $(diff "$TMP/$name.folder.jsonl" "$TMP/$name.zip.jsonl" | head -4)"
}

same round --headless --autoplay --level 3
same demo --headless --seconds 12 --size 480x960 --scene "$SRC/assets/scenes/plugin_demo.json" \
    --input "$TMP/demo.txt"

head -c 4000 "$TMP/assets.zip" >"$TMP/cut.zip"
"$BIN" --data-dir "$TMP/data" --assets "$TMP/cut.zip" --headless --frames 1 >"$TMP/out" 2>"$TMP/err"
RC=$?
[ "$RC" -eq 2 ] && grep -q "cut.zip: cannot open the archive" "$TMP/err" ||
    fail "a cut archive: exit $RC, not a usage error naming it"
finish
