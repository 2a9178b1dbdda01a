#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The plugin demo scene, headless on a 480x960 screen: taps on the panel's buttons reach the Java side, the
# answers come back as the panel's log lines, the plugin start path crosses the bridge in order, and the
# token never shows in the trace or the log.
set -euo pipefail
bin=$1
src=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Buttons are 80 x 160 pixels, column c from x = 80c, row r from y = 160r - 80; these are their centres.
cat >"$tmp/input.txt" <<'SCRIPT'
1.0 tap 40,160        # Rate
1.5 tap 40,320        # Site
2.0 tap 360,160       # toast
2.5 answer popup 1
3.0 tap 360,320       # popups_1 -> Yes
4.0 answer popup -99
4.5 tap 360,480       # popups_2 -> Cancel
5.5 answer popup 0
6.0 tap 360,640       # popups _3 -> Latter
7.0 answer popup -1
7.5 tap 360,640       # popups _3 -> Esc
8.0 tap 280,160       # r_Show
16.0 tap 280,320      # r_ig_Show
22.0 tap 120,320      # b_Hide
22.5 tap 120,160      # b_Show
23.0 tap 200,160      # i_Show
27.0 answer quit 0
27.5 tap 440,640      # TryQuit -> Continue
29.0 tap 440,800      # Quit
32.0 quit
SCRIPT

cd "$src"
set +e
"$bin" --data-dir "$tmp/data" --headless --scene assets/scenes/plugin_demo.json --size 480x960 --input "$tmp/input.txt" --trace - \
    >"$tmp/trace.jsonl" 2>"$tmp/stderr.txt"
code=$?
set -e
if [ "$code" -ne 0 ]; then
    echo "mobgates exited with $code"
    cat "$tmp/stderr.txt"
    exit 1
fi

python3 - "$tmp/trace.jsonl" "$tmp/stderr.txt" <<'PY'
import json, sys

lines = open(sys.argv[1]).read().splitlines()
events = [json.loads(l) for l in lines if l.strip()]
failures = []

def crossing(e):
    args = ", ".join(f"{a['type']} {a['value'] if not isinstance(a['value'], bool) else str(a['value']).lower()}"
                     for a in e["args"])
    return f"{e['op']} {e['class']}.{e['method']}({args})"

java = [crossing(e) for e in events if e["kind"] == "java"]
logs = [(e["level"], e["text"]) for e in events if e["kind"] == "log"]

def in_order(seq, wanted, what):
    i = 0
    for s in seq:
        if i < len(wanted) and s == wanted[i]:
            i += 1
    if i < len(wanted):
        failures.append(f"{what}: missing (in order) {wanted[i]!r}")

sdk = "com.qiroads.qiroplugin.QiroSDK"
notifiers = "com.qiroads.qiroplugin.NotifierAdUnitType"
support = "com.qiroplugin.support.Support"
in_order(java, [
    f"static {sdk}.Init(Object android.app.Activity, Object com.qiroads.qiroplugin.IOnNuvexSDK, "
    "String qiro-demo-account, String [redacted], String com.qiro.mobgates, boolean false, boolean true)",
    "proxy-call com.qiroads.qiroplugin.IOnNuvexSDK.OnGetInstance()",
    f"static {notifiers}.AddNotifier_BANNER(Object com.qiroads.qiroplugin.IOnNotifier)",
    f"static {notifiers}.AddNotifier_INTERSTITIAL(Object com.qiroads.qiroplugin.IOnNotifier)",
    f"static {notifiers}.AddNotifier_REWARD(Object com.qiroads.qiroplugin.IOnNotifier)",
    f"call {sdk}.ScenarioInit()",
    f"call {sdk}.SetNetworksParams(boolean true, boolean false, boolean false, boolean false, boolean false, "
    "boolean true)",
    f"call {sdk}.AddNetworkAdmobData(String ca-app-pub-3940256099942544~3347511713, String demo-admob-banner-low, "
    "String demo-admob-banner-medium, String demo-admob-banner-high, String demo-admob-inter-low, "
    "String demo-admob-inter-medium, String demo-admob-inter-high, String demo-admob-reward-low)",
    f"call {sdk}.AddNetworkFacebookData(String fb-demo-app, String demo-fb-banner-low, String demo-fb-banner-medium, "
    "String demo-fb-banner-high, String demo-fb-inter-low, String demo-fb-inter-medium, String demo-fb-inter-high, "
    "String demo-fb-reward-low)",
    f"call {sdk}.AddNetworkNuvexAdsData(String demo-nuvex-game)",
    f"call {sdk}.CreateBannerXml(boolean true, int 5, boolean true, String #33E5FE)",
    f"call {sdk}.Start()",
], "plugin start path")

# The panel's buttons, through the facade and the support library.
in_order(java, [
    f"call {support}.ToastShow(int 0, String test toats)",
    f"call {support}.PopupsShow(String title, String mess, String ok)",
    f"call {support}.PopupsShow(String title, String mess, String ok, String cancel)",
    f"call {support}.PopupsShow(String title, String mess, String ok, String cancel, String laiter)",
    f"call {support}.PopupsShow(String title, String mess, String ok, String cancel, String laiter)",
], "panel buttons")
for wanted in [f"call {support}.AppTryQuitShow(int 0)", "new com.qiroplugin.support.Quit.<init>()"]:
    if wanted not in java:
        failures.append(f"missing crossing {wanted!r}")

in_order(logs, [
    ("error", 'OnPopupsShow pressed the button "Yes"'),
    ("error", 'OnPopupsShow pressed the button "Cancel"'),
    ("error", 'OnPopupsShow pressed the button "Latter"'),
    ("error", 'OnPopupsShow pressed the button "Esc"'),
    ("info", "REWARDED FINISH -> key=keyTest value=valueTest"),
    ("info", "REWARDED FINISH -> key=keyTest value=valueTest"),
    ("error", 'pressed the button "Continue"'),
], "answers")

# The store links and the banner and interstitial buttons, through the facade and the ad manager.
urls = [e["address"] for e in events if e["kind"] == "url"]
if "market://details?id=com.qiro.mobgates" not in urls:
    failures.append("Rate opened no store page")
if not any(u.endswith("/game/com.qiro.mobgates") for u in urls):
    failures.append("Site opened no page of the app")
ads = [(e["op"], e.get("format")) for e in events if e["kind"] == "ad" and e.get("run_t", e["t"]) >= 22.0]
in_order(ads, [("hide", "banner"), ("show", "banner"), ("show", "interstitial")], "banner and interstitial")
if not any(t.startswith("_NotifierBanner___OnLoaded___") for _, t in logs):
    failures.append("the started plugin's banner notifier heard nothing")
if not any(e["kind"] == "quit" for e in events):
    failures.append("the Quit button did not end the app")

everything = open(sys.argv[1]).read() + open(sys.argv[2]).read()
if "qtok-demo-7f3a9c21e4b85d60" in everything:
    failures.append("the token shows in the output")

for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
PY

# A second starter in the same scene: the plugin has its client already, so that start is refused with the
# facade's error line, and the native side's ready answer runs the start path once.
python3 - "$src/assets/scenes/plugin_demo.json" "$tmp/two.json" <<'PY'
import copy, json, sys
scene = json.load(open(sys.argv[1]))
starter = next(c for c in scene["children"] if c["name"] == "QPluginStart")
second = copy.deepcopy(starter)
second["name"] = "QPluginStart2"
scene["children"].append(second)
json.dump(scene, open(sys.argv[2], "w"))
PY
"$bin" --data-dir "$tmp/data2" --headless --scene "$tmp/two.json" --size 480x960 --seconds 2 --trace - >"$tmp/two.jsonl" 2>/dev/null
python3 - "$tmp/two.jsonl" <<'PY'
import json, sys
events = [json.loads(l) for l in open(sys.argv[1]) if l.strip()]
errors = [e["text"] for e in events if e["kind"] == "log" and e["level"] == "error"]
inits = [e for e in events if e["kind"] == "java" and e["method"] == "Init"]
starts = [e for e in events if e["kind"] == "java" and e["method"] == "Start"]
failures = []
if errors.count("InitPlatform = ERROR") != 1:
    failures.append(f"wanted one refused start, got errors {errors}")
if len(inits) != 1 or len(starts) != 1:
    failures.append(f"wanted one Init and one Start, got {len(inits)} and {len(starts)}")
for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
PY
