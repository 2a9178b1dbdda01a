# SPDX-License-Identifier: MIT
# The game's components run in the order the game depends on, whatever their objects' place in the scene
# file: the shipped scene with its objects reordered (also the bar's object ahead of the mobs it counts) plays
# the same round, byte for byte (the mobs and the levels too, numbered wherever they stand); a scene that gives a component an update order the game cannot play with is
# reported by --check-scene.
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
game = scene[[o["name"] for o in scene].index("Game")]
hud = [c["name"] for c in game["children"]].index("Hud")
game["children"].insert(0, game["children"].pop(hud))  # the bar's object before the mobs it counts
save("hud_first", scene)
game["children"].insert(hud, game["children"].pop(0))
mobs = next(c for c in game["children"] if c["name"] == "Mobs")
mobs["children"].reverse()                          # on level 5 their paths cross
save("mobs_reversed", scene)
mobs["children"].reverse()
def reverse_all(o):                                 # every list and every key of the file the other way round
    for key in ("children", "components"):
        o.get(key, []).reverse()
    for c in o.get("children", []):
        reverse_all(c)
    for c in o.get("components", []):
        items = list(c.items())[::-1]; c.clear(); c.update(items)
    items = list(o.items())[::-1]; o.clear(); o.update(items)
    return o
save("all_reversed", [reverse_all(json.loads(json.dumps(o))) for o in reversed(scene)])
for c in cues["components"]:
    if c["type"] == "C_SelectMark":
        c["order"] = 70                               # before the touch handler (80)
save("mark_first", scene)
PY

# Each round starts from no prefs, as the first one did.
run --headless --autoplay --level 1 --seed 11 --trace "$TMP/shipped.jsonl"
[ "$RC" -eq 0 ] || fail "the shipped scene: exit $RC"
grep -q '"object":"Cues/ghost","active":true' "$TMP/shipped.jsonl" || fail "no drag ghost in the shipped round"
grep -q '"object":"Game/Hud/bar/last","active":true' "$TMP/shipped.jsonl" || fail "no LAST MOBS sign in the shipped round"
for name in cues_first reversed hud_first all_reversed; do
    rm -rf "$TMP/data"
    run --headless --autoplay --level 1 --seed 11 --scene "$TMP/$name.json" --trace "$TMP/$name.jsonl"
    [ "$RC" -eq 0 ] || { fail "$name: exit $RC"; continue; }
    cmp -s "$TMP/shipped.jsonl" "$TMP/$name.jsonl" ||
        fail "$name: the round differs from the shipped scene's: $(diff "$TMP/shipped.jsonl" "$TMP/$name.jsonl" | head -3)"
    run --check-scene "$TMP/$name.json"
    [ "$RC" -eq 0 ] || fail "$name: --check-scene exit $RC"
done

# On level 5 the mobs' paths cross: they are registered, hidden and stepped in id order wherever they stand.
rm -rf "$TMP/data"
run --headless --autoplay --level 5 --seed 13 --trace "$TMP/shipped5.jsonl"
for name in mobs_reversed all_reversed; do
    rm -rf "$TMP/data"
    run --headless --autoplay --level 5 --seed 13 --scene "$TMP/$name.json" --trace "$TMP/${name}5.jsonl"
    [ "$RC" -eq 0 ] || { fail "$name on level 5: exit $RC"; continue; }
    cmp -s "$TMP/shipped5.jsonl" "$TMP/${name}5.jsonl" ||
        fail "$name on level 5: the round differs: $(diff "$TMP/shipped5.jsonl" "$TMP/${name}5.jsonl" | head -3)"
done

# A press on a waiting mob and Back in one frame: the touch handler and the Back key, on one object, keep their
# order when its components are reversed.
printf '0.5 tap @goLev_1\n4.0 tap @Game/Levels/1/start_1\n4.0 key back\n' >"$TMP/press_back.txt"
for name in shipped all_reversed; do
    scene="$TMP/$name.json"
    [ "$name" = shipped ] && scene="$SRC/assets/scenes/main.json"
    rm -rf "$TMP/data"
    run --headless --seconds 6 --seed 5 --scene "$scene" --input "$TMP/press_back.txt" --trace "$TMP/${name}_pb.jsonl"
done
grep -q '"clip":"Audio/2_sel"' "$TMP/shipped_pb.jsonl" || fail "press and Back: no mob was selected"
cmp -s "$TMP/shipped_pb.jsonl" "$TMP/all_reversed_pb.jsonl" ||
    fail "press and Back: the lines differ: $(diff "$TMP/shipped_pb.jsonl" "$TMP/all_reversed_pb.jsonl" | head -3)"

# And the same picture: the bar's neighbouring digits overlap by a pixel or two, each drawn at an order of its own.
rm -rf "$TMP/data"
run --headless --autoplay --level 5 --seed 13 --screenshot "$TMP/shipped.png" --at 2.5
rm -rf "$TMP/data"
run --headless --autoplay --level 5 --seed 13 --scene "$TMP/all_reversed.json" --screenshot "$TMP/reversed.png" --at 2.5
cmp -s "$TMP/shipped.png" "$TMP/reversed.png" || fail "all_reversed: the picture at 2.5 s differs from the shipped scene's"

run --check-scene "$TMP/mark_first.json"
[ "$RC" -eq 1 ] || fail "a selection mark before the touch handler: --check-scene exit $RC, not 1"
grep -q "^Cues: C_SelectMark (order 70) runs before C_Touch of System (order 80)" "$TMP/out" ||
    fail "the finding does not name the two objects and their orders"
finish
