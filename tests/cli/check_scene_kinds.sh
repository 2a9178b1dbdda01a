# --check-scene holds each scene to the checks meant for it: the plugin demo to the plugin's, the game's
# scenes to the game's, and a scene neither is for only to its load.
. "$(dirname "$0")/helpers/common.bash"

python3 - "$SRC/assets/scenes/plugin_demo.json" "$TMP" <<'PY'
import json, sys
demo = json.load(open(sys.argv[1]))
start = next(o for o in demo["children"] if o["name"] == "QPluginStart")
start["components"] = [c for c in start["components"] if c["type"] != "AdUnitsAndroid"]
json.dump(demo, open(sys.argv[2] + "/demo_no_units.json", "w"))
json.dump({"name": "Bare", "children": [{"name": "Camera", "components": [{"type": "Camera"}]}]},
          open(sys.argv[2] + "/bare.json", "w"))
PY

# scene | exit code | a line the output must have | a text it must not have
while IFS='|' read -r scene code want unwanted; do
    run --check-scene "$scene"
    [ "$RC" -eq "$code" ] || fail "$scene: exit $RC, expected $code"
    grep -qE -- "$want" "$TMP/out" || fail "$scene: no line like '$want'"
    [ -n "$unwanted" ] && grep -qF -- "$unwanted" "$TMP/out" && fail "$scene: has '$unwanted'"
done <<CASES
$SRC/assets/scenes/plugin_demo.json|0|plugin_demo.json: ok$|C_View
$TMP/demo_no_units.json|1|^PluginDemo/QPluginStart: QPluginStart has no AdUnitsAndroid beside it|C_View
$TMP/bare.json|0|none of the data checks \(game, plugin\) is for this scene|
$FIX/tiny.json|1|^scene: no C_View, needs exactly one|
CASES
finish
