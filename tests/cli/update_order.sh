# SPDX-License-Identifier: MIT
# The game's components run in the order the game depends on, whatever their objects' place in the scene
# file: the shipped scene with its objects reordered plays the same round, byte for byte; a scene that gives a
# component an update order the game cannot play with is reported by --check-scene.
. "$(dirname "$0")/helpers/common.bash"

python3 - "$SRC/assets/scenes/main.json" "$TMP" <<'PY'
import json, sys
scene = json.load(open(sys.argv[1]))
names = [o["name"] for o in scene]
def save(name, objects):
    json.dump(objects, open(f"{sys.argv[2]}/{name}.json", "w"), indent=1)
cues = scene.pop(names.index("Cues"))
scene.insert(names.index("System"), cues)           # Cues one place earlier, before System
save("cues_first", scene)
save("reversed", list(reversed(scene)))
for c in cues["components"]:
    if c["type"] == "C_SelectMark":
        c["order"] = 70                               # before the touch handler (80)
save("mark_first", scene)
PY

# Each round starts from no prefs, as the first one did.
run --headless --autoplay --level 1 --seed 11 --trace "$TMP/shipped.jsonl"
[ "$RC" -eq 0 ] || fail "the shipped scene: exit $RC"
grep -q '"object":"Cues/ghost","active":true' "$TMP/shipped.jsonl" || fail "no drag ghost in the shipped round"
for name in cues_first reversed; do
    rm -rf "$TMP/data"
    run --headless --autoplay --level 1 --seed 11 --scene "$TMP/$name.json" --trace "$TMP/$name.jsonl"
    [ "$RC" -eq 0 ] || { fail "$name: exit $RC"; continue; }
    cmp -s "$TMP/shipped.jsonl" "$TMP/$name.jsonl" ||
        fail "$name: the round differs from the shipped scene's: $(diff "$TMP/shipped.jsonl" "$TMP/$name.jsonl" | head -3)"
    run --check-scene "$TMP/$name.json"
    [ "$RC" -eq 0 ] || fail "$name: --check-scene exit $RC"
done

run --check-scene "$TMP/mark_first.json"
[ "$RC" -eq 1 ] || fail "a selection mark before the touch handler: --check-scene exit $RC, not 1"
grep -q "^Cues: C_SelectMark (order 70) runs before C_Touch of System (order 80)" "$TMP/out" ||
    fail "the finding does not name the two objects and their orders"
finish
