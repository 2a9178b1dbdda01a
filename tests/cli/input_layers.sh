# SPDX-License-Identifier: MIT
# What covers the game takes the input first, top layer first (the dialogs, a full-screen ad, the banner),
# and a layer that takes a press or the Back key takes it whole for that frame. Each case is a run of the
# command whose trace shows one Back press, tap or click doing one thing.
. "$(dirname "$0")/helpers/common.bash"

# The interstitial loads quickly and the simulated viewer closes it after 1 s (2 s in the banner case).
echo '{"units": {"*": {"latency": 0.2, "show_time": 1.0}}}' >"$TMP/quick.json"
echo '{"units": {"*": {"latency": 0.2, "show_time": 2.0}, "ca-app-pub-3940256099942544/6300978111": {"click": true}}}' \
    >"$TMP/click.json"
# A rewarded video of 10 s whose close button shows after 2.
echo '{"units": {"*": {"latency": 0.2, "duration": 10, "skip_after": 2}}}' >"$TMP/video.json"
# The quit dialog's Exit button on a 720x1280 screen.
exit_button=502,736

# check NAME SIM SCRIPT SECONDS EXPECTATION [FLAGS...]
check() {
    local name=$1 sim=$2 script=$3 seconds=$4 expect=$5
    shift 5
    printf '%b' "$script" >"$TMP/$name.txt"
    run --headless --seed 3 --seconds "$seconds" --ads-sim "$TMP/$sim" --input "$TMP/$name.txt" \
        --trace "$TMP/$name.jsonl" "$@"
    [ "$RC" -eq 0 ] || { fail "$name: exit $RC"; return; }
    python3 - "$TMP/$name.jsonl" "$expect" <<'PY' || fail "$name"
import json, sys
ev = [json.loads(l) for l in open(sys.argv[1])]
def run_t(e):
    return round(e.get("run_t", e["t"]), 2)
def ad(op, fmt):
    return [e for e in ev if e["kind"] == "ad" and e["op"] == op and e["format"] == fmt]
expect = sys.argv[2]
if expect in ("back-opens-the-ad", "back-on-the-finish-panel-opens-the-ad"):
    # One Back press in a level or on the finish panel: it opens the interstitial, and the same press does
    # not close it; the viewer does, a second later.
    shown, closed = ad("show", "interstitial"), ad("closed", "interstitial")
    assert shown and closed, (shown, closed)
    assert closed[0]["frame"] == shown[0]["frame"] + 60, (shown[0], closed[0])
    assert run_t(closed[0]) == round(run_t(shown[0]) + 1.0, 2), (shown[0], closed[0])
    if expect == "back-on-the-finish-panel-opens-the-ad":
        panel = [e for e in ev if e["kind"] == "active" and e["object"] == "Game/Finish/Panel"]
        assert panel and panel[0]["active"] and panel[0]["frame"] < shown[0]["frame"], \
            ("the finish panel was not open when Back was pressed", panel, shown[0])
elif expect == "exit-quits":
    # The tap on Exit in the frame the interstitial closes answers the dialog: the app quits.
    closed = ad("closed", "interstitial")
    quits = [e for e in ev if e["kind"] == "quit"]
    assert closed and run_t(closed[0]) == 2.0, closed
    assert quits and run_t(quits[0]) < 2.1, quits
elif expect == "banner-covered":
    # The viewer cannot click the banner under the interstitial, nor is a click counted after it.
    shown, closed = ad("show", "interstitial"), ad("closed", "interstitial")
    assert shown and closed, (shown, closed)
    clicks = ad("opening", "banner") + ad("leaving", "banner")
    counted = [e for e in ev if e["kind"] == "analytics" and e["name"] == "BannerClick"]
    assert not [e for e in clicks if run_t(shown[0]) <= run_t(e) <= run_t(closed[0])], clicks
    assert not counted, counted
elif expect == "back-answers-the-dialog":
    # Escape over the dialog that is over the interstitial answers the dialog as Back; the ad stays until
    # the viewer closes it.
    answers = [e for e in ev if e["kind"] == "java" and e["method"] == "OnAppTryQuit"]
    closed = ad("closed", "interstitial")
    assert answers and answers[0]["args"][0]["value"] == -1, answers
    assert closed and run_t(closed[0]) == 2.0, closed
    assert not [e for e in ev if e["kind"] == "quit"]
elif expect == "back-closes-the-video-once-it-may":
    # Back before the video's close button shows does nothing; the next Back closes it without a reward; the
    # game sees neither: the round is still on, and no click sound or fade came from them.
    closed = ad("closed", "rewarded")
    answers = [e for e in ev if e["kind"] == "ads" and e["op"] == "RewardShow"]
    assert closed and run_t(closed[0]) == 5.0, closed
    assert answers and answers[0]["rewarded"] is False, answers
    assert not [e for e in ev if e["kind"] == "sound" and e["clip"] == "Audio/0_but"]
    assert not [e for e in ev if e["kind"] == "active" and e["object"] == "Fader" and e["active"] and run_t(e) > 1]
else:
    raise SystemExit("unknown expectation " + expect)
PY
}

check back_in_level quick.json '0.5 tap @goLev_1\n4.0 key back\n' 8 back-opens-the-ad
# The bot plays level 1 to its end (the finish panel opens at 35.6 s); Back then, on the panel.
check back_on_finish_panel quick.json '37.0 key back\n' 40 back-on-the-finish-panel-opens-the-ad \
    --autoplay --level 1
check exit_as_the_ad_closes quick.json "0.5 tap @goQuit\n1.0 ads InterstitialShow\n2.0 tap $exit_button\n" 4 exit-quits
check banner_under_the_ad click.json '1.5 ads InterstitialShow\n' 6 banner-covered
check back_on_a_video video.json '0.5 tap @goLev_1\n3.0 ads RewardShow k v\n4.0 key back\n5.0 key back\n' 7 \
    back-closes-the-video-once-it-may
check back_over_dialog_and_ad quick.json '0.5 tap @goQuit\n1.0 ads InterstitialShow\n1.5 key back\n' 4 \
    back-answers-the-dialog
finish
