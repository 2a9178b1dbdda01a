# SPDX-License-Identifier: MIT
# A scene that cannot be loaded gives one error line naming the file (and the JSON path), exit code 2,
# both for a run and for --check-scene.
. "$(dirname "$0")/helpers/common.bash"

check() {  # FILE EXPECTED_PART
    for mode in "--headless --frames 1 --scene" "--check-scene"; do
        # shellcheck disable=SC2086
        run $mode "$1"
        [ "$RC" -eq 2 ] || fail "$mode $1: exit $RC, expected 2"
        lines=$(grep -c -F "$1" "$TMP/err")
        [ "$lines" -eq 1 ] || fail "$mode $1: $lines error lines naming the file, expected 1"
        tail -1 "$TMP/err" | grep -q -F -- "$2" || fail "$mode $1: last line lacks '$2'"
    done
}

check "$FIX/bad_malformed.json" "malformed JSON at line 3"
check "$FIX/bad_unknown_type.json" "at /0/children/0/components/0: unknown component type \"NoSuchComponent\""
check "$FIX/bad_unknown_field.json" "at /0/components/0/zoom: unknown field"
check "$FIX/bad_wrong_type.json" "at /0/components/0/size: expected [x, y] or [x, y, z], got a string"
check "$FIX/bad_duplicate.json" "at /0/children/1: duplicate name \"B\""
check "$FIX/bad_missing_sprite.json" "missing sprite \"UI/no_such_sprite\""
check "$TMP/none.json" "mobgates: $TMP/none.json: cannot open the file: No such file or directory"
check "$FIX" "mobgates: $FIX: cannot open the file: it is a folder"
# Kinds that need the game's components.
check "$FIX/bad_enum.json" "at /0/children/0/components/0/me_button: unknown Button value \"goNowhere\""
check "$FIX/bad_dangling.json" "at /0/components/0/mh_objMenu: dangling reference \"Menu\""
check "$FIX/bad_missing_component.json" "at /0/components/0/mc_game: object \"Game\" has no C_Game"
finish
