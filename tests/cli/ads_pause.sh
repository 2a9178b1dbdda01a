# SPDX-License-Identifier: MIT
# A full-screen ad pauses the game: an interstitial up from 4 s to 9 s of run time, with taps on mobs and a
# gate meanwhile, leaves the round exactly where it was. The game's part of the trace, read by game time,
# is the same as in a run without the ad; nothing of the game happens between the ad's opening and its
# close; the script's own times go on meanwhile.
. "$(dirname "$0")/helpers/common.bash"
. "$(dirname "$0")/helpers/ads_assets.bash"

cat >"$TMP/sim.json" <<'JSON'
{"units": {"*": {"latency": 1.0, "show_time": 5.0}}}
JSON
printf '0.5 tap @goLev_3\n' >"$TMP/plain.txt"
cat >"$TMP/ad.txt" <<'TXT'
0.5 tap @goLev_3
4.0 ads InterstitialShow
5.0 tap @m:0
5.5 tap @m:1
6.0 tap @Game/Levels/3/gate_0
7.0 down @m:2
7.5 up @Game/Levels/3/gate_1
TXT
run --headless --seed 3 --seconds 12 --ads-sim "$TMP/sim.json" --input "$TMP/plain.txt" --trace "$TMP/plain.jsonl"
[ "$RC" -eq 0 ] || fail "run without the ad: exit $RC"
run --headless --seed 3 --seconds 17 --ads-sim "$TMP/sim.json" --input "$TMP/ad.txt" --trace "$TMP/ad.jsonl"
[ "$RC" -eq 0 ] || fail "run with the ad: exit $RC"

python3 - "$TMP/plain.jsonl" "$TMP/ad.jsonl" <<'PY' || fail "the ad paused the game"
import json, sys
plain = [json.loads(l) for l in open(sys.argv[1])]
ad = [json.loads(l) for l in open(sys.argv[2])]
game_kinds = {"active", "scale", "sprite", "color", "enabled", "sound", "volume", "prefs"}
def run_t(e):
    return e.get("run_t", e["t"])

pauses = [(e["paused"], round(run_t(e), 3)) for e in ad if e["kind"] == "pause"]
assert pauses == [(True, 4.0), (False, 9.0)], pauses
opening = next(e for e in ad if e["kind"] == "ad" and e["op"] == "opening" and e["format"] == "interstitial")
closed = next(e for e in ad if e["kind"] == "ad" and e["op"] == "closed" and e["format"] == "interstitial")
assert abs(run_t(closed) - 9.0) < 0.02, closed
# While the ad is up nothing of the game moves, whatever the taps; game time stands still.
between = [e for e in ad if opening["frame"] <= e["frame"] <= closed["frame"] and e["kind"] in game_kinds]
assert not between, between[:3]
assert closed["t"] == opening["t"] and "run_t" in closed, (opening, closed)
assert any(e["kind"] == "ads" and e["op"] == "InterstitialShow" and e["shown"] for e in ad)

# Read by game time, the game's events are those of the run without the ad: the round is where it was
# (the mobs walk the same paths at the same game times) and no tap reached it.
# The idle hint is the one part that reacts to the pause on purpose: it starts its wait again after the ad.
def game(events, until):
    return [(round(e["t"], 6), e["kind"], json.dumps({k: v for k, v in e.items() if k not in ("frame", "t", "run_t")}))
            for e in events if e["kind"] in game_kinds and e["t"] < until
            and not e.get("object", "").startswith("Game/Finger")]
a, b = game(ad, 11.9), game(plain, 11.9)
assert len(b) > 100, len(b)
first = next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), None)
assert a == b, (len(a), len(b), first, a[first] if first is not None else None, b[first] if first is not None else None)
PY

# The script closes an ad early, and a rewarded request while the interstitial is up hears false at once.
cat >"$TMP/close.txt" <<'TXT'
0.5 tap @goLev_3
4.0 ads InterstitialShow
4.5 ads RewardShow coins 5
5.0 ad close
6.0 ads RewardShowIgnore coins 6
TXT
run --headless --seed 3 --seconds 13 --ads-sim "$TMP/sim.json" --input "$TMP/close.txt" --trace "$TMP/close.jsonl"
[ "$RC" -eq 0 ] || fail "ad close: exit $RC"
python3 - "$TMP/close.jsonl" <<'PY' || fail "ad close and the refused request"
import json, sys
ev = [json.loads(l) for l in open(sys.argv[1])]
def run_t(e):
    return e.get("run_t", e["t"])
pauses = [(e["paused"], round(run_t(e), 2)) for e in ev if e["kind"] == "pause"]
assert pauses[:2] == [(True, 4.0), (False, 5.0)], pauses
answers = [(round(run_t(e), 2), e["rewarded"], e["value"]) for e in ev if e["kind"] == "ads" and e["op"] == "RewardShow"]
# Refused at once while the interstitial is up; the ignoring request after it plays the video to its end
# (5 s) and is rewarded.
assert answers[0] == (4.5, False, "5"), answers
assert answers[1][1:] == (True, "6") and len(answers) == 2, answers
PY

# A request in the frame a video closes comes after the game has heard the close: the requester has its
# reward before the interstitial asked for then takes the screen, not once that one has gone too.
cat >"$TMP/same_frame.json" <<'JSON'
{"units": {"*": {"latency": 1.0, "show_time": 2.0, "duration": 2.0, "skip_after": 2.0}}}
JSON
printf '1.5 ads RewardShowIgnore coins 1\n4.0 ads InterstitialShow\n' >"$TMP/same_frame.txt"
full_tier_assets "$TMP/assets"
"$BIN" --data-dir "$TMP/data" --assets "$TMP/assets" --headless --seed 3 --seconds 9 \
    --ads-sim "$TMP/same_frame.json" --input "$TMP/same_frame.txt" --trace "$TMP/same_frame.jsonl" \
    >"$TMP/out" 2>"$TMP/err"
RC=$?
[ "$RC" -eq 0 ] || fail "a request as the video closes: exit $RC"
python3 - "$TMP/same_frame.jsonl" <<'PY' || fail "a request as the video closes: the answer came late"
import json, sys
ev = [json.loads(l) for l in open(sys.argv[1])]
run_t = lambda e: round(e.get("run_t", e["t"]), 2)
i_answer = next(i for i, e in enumerate(ev) if e["kind"] == "ads" and e["op"] == "RewardShow")
i_show = next(i for i, e in enumerate(ev) if e["kind"] == "ad" and e["op"] == "show" and e["format"] == "interstitial")
assert ev[i_answer]["rewarded"] is True and run_t(ev[i_answer]) == 4.0, ev[i_answer]
assert i_answer < i_show and run_t(ev[i_show]) == 4.0, (ev[i_answer], ev[i_show])
PY

# The other facade operations, each with its answer in the trace, and a bad one stops the run before it starts.
cat >"$TMP/ops.txt" <<'TXT'
0.2 ads RewardAddLoadingStatus
1.5 ads RewardAddLoadingStatus
2.0 ads BannerShow
2.0 ads DisableAds
2.1 ads QSupport.RewardShow k gated
2.2 ads EnableAds
2.3 ads RewardShowIgnore k v
2.4 ad close
2.5 ads RewardRemoveLoadingStatus
3.5 ads BannerHide
4.0 quit
TXT
run --headless --seed 3 --seconds 10 --ads-sim "$TMP/sim.json" --input "$TMP/ops.txt" --trace "$TMP/ops.jsonl"
[ "$RC" -eq 0 ] || fail "facade operations: exit $RC"
python3 - "$TMP/ops.jsonl" <<'PY' || fail "facade operations and their answers"
import json, sys
ev = [json.loads(l) for l in open(sys.argv[1])]
got = [{k: v for k, v in e.items() if k not in ("frame", "t", "run_t", "kind")} for e in ev if e["kind"] == "ads"]
height = got[3].get("height", 0)
assert height > 0, got
want = [
    {"op": "RewardAddLoadingStatus", "ready": False},
    {"op": "loading_status", "ready": True},  # the video loaded at 1 s
    {"op": "RewardAddLoadingStatus", "ready": True},
    {"op": "BannerShow", "height": height},
    {"op": "DisableAds", "disabled": True},  # the gated request after it gets no answer at all
    {"op": "EnableAds", "disabled": False},
    {"op": "loading_status", "ready": False},  # the video is gone...
    {"op": "RewardShow", "rewarded": False, "key": "k", "value": "v"},  # ... closed early by the script
    {"op": "RewardRemoveLoadingStatus"},
    {"op": "BannerHide", "height": height},
]
assert got == want, got
assert any(e["kind"] == "quit" for e in ev)
PY
printf '1 ads Jump\n' >"$TMP/bad.txt"
run --headless --seconds 1 --input "$TMP/bad.txt"
[ "$RC" -eq 2 ] || fail "a bad ads operation: exit $RC"
grep -q 'bad.txt:1: unknown operation "Jump" after "ads"' "$TMP/err" || fail "a bad ads operation: message"
printf '1 ad open\n' >"$TMP/bad.txt"
run --headless --seconds 1 --input "$TMP/bad.txt"
grep -q 'bad.txt:1: expected "T ad close"' "$TMP/err" || fail "a bad ad event: message"
finish
