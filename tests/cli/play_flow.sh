# SPDX-License-Identifier: MIT
# A play through the real command, read back from its trace: the menu button and the fade into the level,
# a selection, a miss and a dispatch, then a whole round by the bot followed by a replay and the Back key.
. "$(dirname "$0")/helpers/common.bash"

# The level, its first wave and where each mob waits depend only on the seed.
cat >"$TMP/enter.txt" <<'EOF'
0.5 tap @goLev_3
EOF
run --headless --seed 5 --seconds 2.5 --input "$TMP/enter.txt" --trace "$TMP/enter.jsonl"
[ "$RC" -eq 0 ] || fail "entering level 3: exit $RC"

# Select the first mob of the wave, miss with a gate of another id, then send it to its own gate.
python3 - "$TMP/enter.jsonl" "$TMP/moves.txt" <<'PY' || fail "entering level 3"
import json, sys
ev = [json.loads(l) for l in open(sys.argv[1])]
def at(kind, **kw):
    return [e for e in ev if e["kind"] == kind and all(e.get(k) == v for k, v in kw.items())]
press = at("scale", object="Menu/goLev_3")
assert [p["frame"] for p in press] == [31, 39], press  # 0.13 s of 1/60 frames
assert press[0]["scale"][0] == 0.95 and press[1]["scale"] == [1.0, 1.0, 1.0]
click = [e for e in ev if e["frame"] == 39 and e["kind"] in ("sound", "active")]
assert [(e["kind"], e.get("clip", e.get("object"))) for e in click] == [
    ("sound", "Audio/1_goGame"), ("active", "Fader")], click
# 18 covering frames from the first fader step in frame 40: the switch shows the level and the wave.
switch = at("active", object="Menu", active=False)
assert [e["frame"] for e in switch] == [57], switch
assert at("active", object="Game/Levels/3", active=True)[0]["frame"] == 57
mobs = [e["object"] for e in at("active", active=True) if e["object"].startswith("Game/Mobs/")]
assert mobs and all(e["frame"] == 57 for e in at("active", active=True) if e["object"] in mobs)
assert at("active", object="Fader", active=False)[-1]["frame"] == 75
# Walking in with the collider off; waiting with it on.
for m in mobs:
    flags = [(e["frame"], e["enabled"]) for e in at("enabled", object=m)]
    assert flags[0] == (57, False) and flags[1][1] is True and flags[1][0] > 57, (m, flags)
# Music 0.55 s in, 61 steps to about 0.628.
vols = at("volume", source="Music")
assert at("sound", source="Music")[0]["frame"] == 34 and len(vols) == 61, len(vols)
assert abs(vols[-1]["volume"] - 0.628) < 0.001, vols[-1]
icons = {e["object"].split("/")[3]: e["sprite"].split("/")[1]
         for e in at("sprite") if e["object"].endswith("/icon") and e["object"].startswith("Game/Levels/3/")}
mob = mobs[0].split("/")[2]
own = [g for g, i in icons.items() if i == mob][-1]
other = [g for g, i in icons.items() if i != mob][0]
open(sys.argv[2], "w").write(f"""0.5 tap @goLev_3
2.2 tap @m:{mob}
2.4 tap "@pe:{other}"
2.6 tap @Game/Levels/3/{own}
# {mob} {own}
""")
PY
run --headless --seed 5 --seconds 3 --input "$TMP/moves.txt" --trace "$TMP/moves.jsonl"
[ "$RC" -eq 0 ] || fail "moves: exit $RC"
python3 - "$TMP/moves.jsonl" "$TMP/moves.txt" <<'PY' || fail "select, miss and dispatch"
import json, sys
ev = [json.loads(l) for l in open(sys.argv[1])]
mob, gate = open(sys.argv[2]).read().split("# ")[1].split()
sounds = [(e["frame"], e["clip"]) for e in ev if e["kind"] == "sound" and e["source"] == "au_sound"]
# Each tap is down in one frame, up in the next: the select on the down, the gate on the up.
assert sounds[1:] == [(133, "Audio/2_sel"), (146, "Audio/3_miss"), (158, "Audio/a_" + mob)], sounds
glow = [e for e in ev if e.get("object", "").endswith(gate + "/glow")]
alphas = [e["color"][3] for e in glow if e["kind"] == "color"]
# The glow rests at 0.34 (a set to that is no change): the first traced alpha is one step of the pulse above it.
assert 0.34 < alphas[0] < 0.36 and alphas[1] > alphas[0], alphas[:3]
assert [(e["frame"], e["enabled"]) for e in glow if e["kind"] == "enabled"] == [(133, True), (158, False)]
PY

# A whole round by the bot, then the replay button and, in the new round, the Back key.
run --headless --autoplay --level 0 --seed 1 --trace "$TMP/round.jsonl"
[ "$RC" -eq 0 ] || fail "bot round: exit $RC"
panel=$(python3 -c '
import json, sys
print(min(e["t"] for e in map(json.loads, open(sys.argv[1]))
          if e["kind"] == "active" and e["object"] == "Game/Finish/Panel" and e["active"]))' "$TMP/round.jsonl")
# The replay shows an interstitial for 2 s, which pauses the game; Back comes once it has closed.
python3 -c "import sys; p = float(sys.argv[1]); print(f'{p + 2:.3f} tap @goRePlay\n{p + 5:.3f} key back')" \
    "$panel" >"$TMP/after.txt"
end=$(python3 -c "import sys; print(float(sys.argv[1]) + 6)" "$panel")
run --headless --autoplay --level 0 --seed 1 --seconds "$end" --input "$TMP/after.txt" --trace "$TMP/after.jsonl"
[ "$RC" -eq 0 ] || fail "after the round: exit $RC"
python3 - "$TMP/after.jsonl" "$panel" <<'PY' || fail "replay and Back key"
import json, sys
ev = [json.loads(l) for l in open(sys.argv[1])]
panel = float(sys.argv[2])
# Script times are on the run clock; the interstitial the replay asks for pauses game time meanwhile.
def run_t(e):
    return e.get("run_t", e["t"])
late = [e for e in ev if run_t(e) > panel + 1.9]
assert late, "the run ended with the bot"
def first(pred):
    return next(e for e in late if pred(e))
replay = first(lambda e: e["kind"] == "sound" and e["clip"] == "Audio/0_but")
switch = first(lambda e: e["kind"] == "active" and e["object"] == "Game/Finish/Panel" and not e["active"])
assert abs(switch["t"] - replay["t"] - 18 / 60) < 0.002, (replay, switch)  # 18 frames of game time
same = [e for e in late if e["frame"] == switch["frame"] and e["kind"] == "active"]
# The level is not hidden first; the new wave comes in the switching frame.
assert not any(e["object"] == "Game/Levels/0" for e in same), same
assert any(e["object"].startswith("Game/Mobs/") and e["active"] for e in same), same
back = first(lambda e: e["kind"] == "sound" and run_t(e) > panel + 4.9)
assert back["clip"] == "Audio/0_but"
menu = first(lambda e: e["kind"] == "active" and e["object"] == "Menu" and e["active"])
assert abs(menu["t"] - back["t"] - 18 / 60) < 0.002, (back, menu)
hidden = [e["object"] for e in late if e["frame"] == menu["frame"] and e["kind"] == "active" and not e["active"]]
assert "Game/Levels/0" in hidden and any(o.startswith("Game/Mobs/") for o in hidden), hidden
PY
finish
