#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The ad layer over a long session, each scenario over the built-in model of the Java side and over the real
# JVM (the two traces must be the same, line for line) and judged by its trace:
# - banner_restart: the top tier fills on its own refresh while a restart waits; 120 s later a banner is on
#   screen;
# - banner_hidden: a banner the game hid stays hidden when a higher tier fills by itself, across a scene
#   switch, and the game's next BannerShow shows the new one;
# - reward_presses: over a network with 2 s of latency a player pressing every second gets a video;
# - plugin_screen: the plugin's full-screen ads take the app's screen (paused, one at a time with the main
#   layer's), and the plugin's script commands reach its facade.
. "$(dirname "$0")/helpers/common.bash"
. "$(dirname "$0")/helpers/ads_assets.bash"

run --headless --frames 1 --java jvm
JVM=yes
if [ "$RC" -eq 2 ] && grep -q "no JVM backend" "$TMP/err"; then
    echo "note: no JVM backend in this build; the scenarios run over the model only"
    JVM=no
fi

# The shipped templates are in test mode (no medium and high units); these scenarios need all three tiers.
full_tier_assets "$TMP/assets"
HIGH=ca-app-pub-5519270372948811/1100000003
MED=ca-app-pub-5519270372948811/1100000002
LOW=ca-app-pub-5519270372948811/1100000001

cat >"$TMP/restart.json" <<JSON
{"units": {"$HIGH": {"answers": ["No Fill", "fill"], "latency": 0.5, "refresh": 6},
           "$MED": {"fail": "Network Error"}, "$LOW": {"fail": "No Fill"}}}
JSON
cat >"$TMP/hidden.json" <<JSON
{"units": {"$HIGH": {"answers": ["No Fill", "fill"], "latency": 0.5, "refresh": 8}}}
JSON
cat >"$TMP/hidden.txt" <<'TXT'
3.0 ads BannerHide
3.5 tap @goLev_3
12.0 key back
16.0 ads BannerShow
TXT
printf '{"units": {"*": {"latency": 2.0}}}\n' >"$TMP/slow.json"
for i in $(seq 1 20); do echo "$i.0 ads RewardShow coins $i"; done >"$TMP/presses.txt"
cat >"$TMP/plugin.txt" <<'TXT'
1.0 ads Plugin.RewardShow gold 1
3.0 ads Plugin.RewardShow gold 7
3.5 ads InterstitialShow
4.0 ads Plugin.InterstitialShow
12.0 ads Plugin.InterstitialShow
12.5 ads RewardShow coins 2
TXT

# scenario NAME ASSETS FLAGS...: the run over each backend, the traces compared.
scenario() {
    local name=$1 assets=$2
    shift 2
    local backends=model
    [ "$JVM" = yes ] && backends="model jvm"
    for backend in $backends; do
        "$BIN" --data-dir "$TMP/data.$name.$backend" --assets "$assets" --headless --seed 7 --java "$backend" \
            --trace "$TMP/$name.$backend.jsonl" "$@" >"$TMP/out" 2>"$TMP/err"
        RC=$?
        [ "$RC" -eq 0 ] || { fail "$name over the $backend: exit $RC"; return 1; }
    done
    [ "$JVM" = yes ] || return 0
    cmp -s "$TMP/$name.model.jsonl" "$TMP/$name.jvm.jsonl" && return 0
    fail "$name: the traces over the model and over the JVM differ"
    diff "$TMP/$name.model.jsonl" "$TMP/$name.jvm.jsonl" | head -6
}

judge() {
    python3 - "$TMP/$1.model.jsonl" "$1" "$HIGH" "$MED" <<'PY' || fail "$1: see above"
import json, sys
trace = [json.loads(l) for l in open(sys.argv[1])]
name, HIGH, MED = sys.argv[2:5]
ad = lambda fmt, layer=None: [e for e in trace if e["kind"] == "ad" and e.get("format") == fmt
                              and e.get("layer") == layer]
ads = lambda op: [e for e in trace if e["kind"] == "ads" and e["op"] == op]
run_t = lambda e: e.get("run_t", e["t"])

def on_screen(events):
    # Per unit: shown and not hidden or destroyed since, and loaded and not loading again since.
    shown, loaded = {}, {}
    for e in events:
        u, op = e["unit"], e["op"]
        if op == "show": shown[u] = True
        if op in ("hide", "destroy"): shown[u] = False
        if op == "loaded": loaded[u] = True
        if op in ("load", "failed", "destroy") and not e.get("joined"): loaded[u] = False
    return [u for u in shown if shown[u] and loaded.get(u)]

def check(ok, what):
    if not ok:
        print(f"{name}: {what}")
        sys.exit(1)

if name == "banner_restart":
    b = ad("banner")
    check(any(e["op"] == "show" and e["unit"] == HIGH and abs(e["t"] - 7.0) < 0.02 for e in b),
          "the top tier is not shown at 7 s")
    check(not any(e["op"] == "destroy" and e["unit"] == HIGH for e in b), "the restart took the banner down")
    check(any(e["t"] > 110 for e in b), "the banner's refreshes stopped")
    check(on_screen(b) == [HIGH], f"at the end the banner on screen is {on_screen(b)}")
elif name == "banner_hidden":
    b = ad("banner")
    # By run time: the interstitial that the Back key opens holds game time back.
    shows = [(round(run_t(e), 2), e["unit"]) for e in b if e["op"] == "show"]
    check(shows[0][1] == MED and shows[-1] == (16.0, HIGH) and len(shows) == 2, f"shows: {shows}")
    filled = [run_t(e) for e in b if e["op"] == "loaded" and e["unit"] == HIGH]
    check(filled and 3.5 < filled[0] < 16, f"the top tier fills at {filled}")
    scenes = [run_t(e) for e in trace if e["kind"] == "active" and e["object"] == "Menu"]
    check(len(scenes) >= 3 and scenes[1] < filled[0] < scenes[2], f"no scene switch around the fill: {scenes}")
    check(on_screen(b) == [HIGH], f"at the end the banner on screen is {on_screen(b)}")
elif name == "reward_presses":
    answers = ads("RewardShow")
    check(len(answers) >= 15, f"{len(answers)} answers to 20 presses")
    got = [a for a in answers if a["rewarded"]]
    check(got, "no press got a video")
    shows = ad("rewarded")
    check(any(e["op"] == "show" for e in shows) and not any(e["op"] == "loaded" and e["t"] > 2.5 and
          not any(s["op"] == "show" for s in shows if s["t"] < e["t"]) for e in shows),
          "the first load in flight was not the one shown")
elif name == "plugin_screen":
    pv, pi = ad("rewarded", "plugin"), ad("interstitial", "plugin")
    pauses = [(e["paused"], e.get("reason"), round(run_t(e), 1)) for e in trace if e["kind"] == "pause"]
    check(pauses[:2] == [(True, "rewarded", 3.0), (False, None, 8.5)], f"pauses: {pauses[:2]}")
    check([e["op"] for e in pv][:1] == ["show"], "the plugin's video is not on the screen")
    first = ads("Plugin.RewardShow")
    check([(a["rewarded"], a["key"], a["value"]) for a in first] == [(False, "gold", "1"), (True, "gold", "7")],
          f"the plugin's reward answers: {first}")
    inters = ads("InterstitialShow")
    check(inters and inters[0]["shown"] is False, "the main layer's interstitial showed over the plugin's video")
    plugin_inter = ads("Plugin.InterstitialShow")
    check([a["shown"] for a in plugin_inter] == [False, True], f"the plugin's interstitials: {plugin_inter}")
    check(any(e["op"] == "show" for e in pi), "the plugin's interstitial is not on the screen")
    main_video = [a for a in ads("RewardShow")]
    check(main_video and main_video[0]["rewarded"] is False, "a main-layer video under the plugin's interstitial")
PY
}

scenario banner_restart "$TMP/assets" --seconds 120 --ads-sim "$TMP/restart.json" && judge banner_restart
scenario banner_hidden "$TMP/assets" --seconds 20 --ads-sim "$TMP/hidden.json" --input "$TMP/hidden.txt" &&
    judge banner_hidden
scenario reward_presses "$SRC/assets" --seconds 30 --ads-sim "$TMP/slow.json" --input "$TMP/presses.txt" &&
    judge reward_presses
scenario plugin_screen "$SRC/assets" --seconds 20 --scene "$SRC/assets/scenes/plugin_demo.json" --size 480x960 \
    --input "$TMP/plugin.txt" && judge plugin_screen
finish
