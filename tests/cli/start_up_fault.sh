# SPDX-License-Identifier: MIT
# A scene that loads but whose levels the game cannot read stops the run at the start-up error (exit 1, the
# error on standard error and in the trace) instead of playing on half started: played through the menu, the
# level buttons and Back, or by the bot, it never crashes; so does one without the level the run asks for.
. "$(dirname "$0")/helpers/common.bash"

# main.json with one fault in its levels: EDIT is python code run on each level object `o` named NAME.
variant() {  # OUT NAME EDIT
    python3 - "$SRC/assets/scenes/main.json" "$1" "$2" "$3" <<'PY'
import json, sys
src, out, name, edit = sys.argv[1:]
scene = json.load(open(src))
def walk(o):
    if o.get("tag") == "l" and o.get("name") == name:
        exec(edit)
    for c in o.get("children", []):
        walk(c)
for r in scene:
    walk(r)
json.dump(scene, open(out, "w"), indent=1)
PY
}
variant "$TMP/no_loca.json" 3 'o["components"] = [c for c in o["components"] if c["type"] != "C_Loca"]'
# Level 2 untagged: five levels, and level 5 is numbered outside 0..4.
variant "$TMP/out_of_range.json" 2 'del o["tag"]'

cat >"$TMP/menu.txt" <<'S'
0.5 tap @goLev_4
3.0 key back
4.5 tap @goLev_0
7.0 key back
S
for scene in no_loca out_of_range; do
    for mode in "--input $TMP/menu.txt --seconds 9" "--autoplay"; do
        # shellcheck disable=SC2086
        run --headless --scene "$TMP/$scene.json" --trace "$TMP/$scene.jsonl" $mode
        [ "$RC" -eq 1 ] || fail "$scene $mode: exit $RC, expected 1"
        grep -q "Game/Levels/" "$TMP/err" || fail "$scene $mode: the faulty level is not named"
        grep -q '"kind":"log".*Game/Levels/' "$TMP/$scene.jsonl" || fail "$scene $mode: the error is not traced"
        # The run ends in the frame of the fault, before any tap.
        grep -q '"kind":"quit"' "$TMP/$scene.jsonl" || fail "$scene $mode: the run did not stop"
        grep -q '"frame":2,' "$TMP/$scene.jsonl" && fail "$scene $mode: the run went on past its first frame"
    done
done
# A scene without the level the run asks for: its button would only refuse, and the bot would wait for a round
# that never comes; the run stops at start-up, naming the flag and the levels there are.
python3 - "$SRC/assets/scenes/main.json" "$TMP/five_levels.json" <<'PY'
import json, sys
scene = json.load(open(sys.argv[1]))
levels = next(c for c in next(o for o in scene if o["name"] == "Game")["children"] if c["name"] == "Levels")
levels["children"] = [l for l in levels["children"] if l["name"] != "5"]
json.dump(scene, open(sys.argv[2], "w"), indent=1)
PY
for mode in "--autoplay --level 5" "--level 5 --seconds 2"; do
    # shellcheck disable=SC2086
    run --headless --scene "$TMP/five_levels.json" $mode
    [ "$RC" -eq 1 ] || fail "five levels, $mode: exit $RC, expected 1"
    grep -q -- "--level 5: the scene has no level 5; its levels are 0 ... 4" "$TMP/err" ||
        fail "five levels, $mode: the error does not say which level is missing"
done
run --headless --scene "$TMP/five_levels.json" --autoplay --level 4
[ "$RC" -eq 0 ] || fail "five levels, --autoplay --level 4: exit $RC, expected 0"

# The shipped scene starts and plays as before.
run --headless --scene "$SRC/assets/scenes/main.json" --input "$TMP/menu.txt" --seconds 9
[ "$RC" -eq 0 ] || fail "main.json: exit $RC, expected 0"
finish
