# SPDX-License-Identifier: MIT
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

# The game's scene and the plugin demo both start the ad layer: assets whose ad templates it cannot use are
# findings of either scene's check.
python3 - "$SRC/assets" "$TMP" <<'PY'
import json, shutil, sys
src, tmp = sys.argv[1:]
def variant(name, template, edit):
    shutil.copytree(src, f"{tmp}/{name}")
    path = f"{tmp}/{name}/{template}.json"
    d = json.load(open(path))
    edit(d)
    json.dump(d, open(path, "w"))
variant("ads_bad_value", "_QiroSDKOnlyAdmob", lambda d: d["components"][0].update(m_showInterPeriod="soon"))
variant("manager_bad_value", "_QiroManager", lambda d: d["components"][0].update(m_isTesting="yes"))
variant("no_android_ids", "_QiroSDKOnlyAdmob",
        lambda d: d.update(components=[c for c in d["components"] if c["type"] != "AdmobIdAndroid"]))
PY

# scene | assets folder | exit code | a line the output must have | a text it must not have
while IFS='|' read -r scene assets code want unwanted; do
    "$BIN" --data-dir "$TMP/data" --assets "${assets:-$SRC/assets}" --check-scene "$scene" >"$TMP/out" 2>"$TMP/err"
    RC=$?
    [ "$RC" -eq "$code" ] || fail "$scene: exit $RC, expected $code"
    grep -qE -- "$want" "$TMP/out" || fail "$scene: no line like '$want'"
    [ -n "$unwanted" ] && grep -qF -- "$unwanted" "$TMP/out" && fail "$scene: has '$unwanted'"
done <<CASES
$SRC/assets/scenes/plugin_demo.json||0|plugin_demo.json: ok$|C_View
$TMP/demo_no_units.json||1|^PluginDemo/QPluginStart: QPluginStart has no AdUnitsAndroid beside it|C_View
$TMP/bare.json||0|none of the data checks \(game, plugin\) is for this scene|
$FIX/tiny.json||1|^scene: no C_View, needs exactly one|
$SRC/assets/scenes/main.json||0|main.json: ok$|
$SRC/assets/scenes/main.json|$TMP/ads_bad_value|1|^.*/_QiroSDKOnlyAdmob.json: at /components/0/m_showInterPeriod: expected a number|: ok
$SRC/assets/scenes/main.json|$TMP/manager_bad_value|1|^.*/_QiroManager.json: at /components/0/m_isTesting: |: ok
$SRC/assets/scenes/main.json|$TMP/no_android_ids|1|^_QiroSDKOnlyAdmob: no AdmobIdAndroid component; the ad layer cannot start$|: ok
$TMP/ads_bad_value/scenes/plugin_demo.json|$TMP/ads_bad_value|1|^.*/_QiroSDKOnlyAdmob.json: at /components/0/m_showInterPeriod: expected a number|: ok
$TMP/manager_bad_value/scenes/plugin_demo.json|$TMP/manager_bad_value|1|^.*/_QiroManager.json: at /components/0/m_isTesting: |: ok
$TMP/no_android_ids/scenes/plugin_demo.json|$TMP/no_android_ids|1|^_QiroSDKOnlyAdmob: no AdmobIdAndroid component; the ad layer cannot start$|: ok
CASES
finish
