#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# An input script in a real window under Xvfb plays as it does headless: a scripted drag of a mob onto its gate
# is held from its down to its up, so the round selects the mob, shows the ghost under the finger and
# dispatches the mob, the same game events in the same order as the headless run of the same script.
. "$(dirname "$0")/helpers/common.bash"
need_tools Xvfb python3

# With seed 2 the first wave of level 3 brings mob 0, and gate_0 shows its icon. The press is held for a
# while before it moves and after, so every frame in between must see it held.
cat >"$TMP/drag.txt" <<'SCRIPT'
0.5 tap @goLev_3
3.0 down @m:0
3.3 move @Game/Levels/3/gate_0
3.6 up @Game/Levels/3/gate_0
5.0 quit
SCRIPT

run --headless --seed 2 --input "$TMP/drag.txt" --trace "$TMP/headless.jsonl"
[ "$RC" -eq 0 ] || fail "headless run: exit $RC"

xvfb_pid=""
trap '[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; rm -rf "$TMP"' EXIT
# shellcheck source=tools/xvfb.bash
. "$SRC/tools/xvfb.bash"
start_xvfb 900x1400x24 "$TMP" || exit 1
run --seed 2 --input "$TMP/drag.txt" --trace "$TMP/window.jsonl"
[ "$RC" -eq 0 ] || fail "window run: exit $RC"

python3 - "$TMP/headless.jsonl" "$TMP/window.jsonl" <<'PY' || fail "the window played the drag differently"
import json, sys
def moves(path):
    out = []
    for line in open(path):
        e = json.loads(line)
        if e["kind"] == "sound" and e["clip"] in ("Audio/2_sel", "Audio/3_miss", "Audio/a_0", "Audio/4_mobFin"):
            out.append(e["clip"])
        elif e["kind"] == "active" and e["object"] in ("Cues/mark", "Cues/ghost"):
            out.append("%s %s" % (e["object"], e["active"]))
    return out
headless, window = moves(sys.argv[1]), moves(sys.argv[2])
for clip in ("Audio/2_sel", "Cues/ghost True", "Audio/a_0"):
    assert clip in headless, "headless: no %s in %s" % (clip, headless)
assert window == headless, "window %s\nheadless %s" % (window, headless)
PY
finish
