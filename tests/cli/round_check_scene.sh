#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# mobgates --check-scene with the game's checks: the shipped scene is clean (exit 0); a scene whose data the
# round cannot use gives one line per finding with the object's path (exit 1).
#   round_check_scene.sh MOBGATES_BINARY SOURCE_DIR
set -euo pipefail
bin="$1"
src="$2"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

rc=0
out="$("$bin" --check-scene 2>"$tmp/err")" || rc=$?
[ "$rc" -eq 0 ] || fail "the shipped scene: exit $rc: $out $(cat "$tmp/err")"
grep -q ': ok$' <<<"$out" || fail "no ok line: $out"

# Two faults: a leg without a direction, and a gate that lost its path from the last start point.
python3 - "$src/assets/scenes/main.json" "$tmp/bad.json" <<'PY'
import json, sys
scene = json.load(open(sys.argv[1]))
def at(path):
    objs, o = scene, None
    for name in path.split("/"):
        o = next(x for x in objs if x["name"] == name)
        objs = o.get("children", [])
    return o
def gate(path):
    return next(c for c in at(path)["components"] if c["type"] == "C_PointEnd")
gate("Game/Levels/4/gate_2")["mm_path"][0]["mm_pathPoint"][-1]["m_forward"] = 7
gate("Game/Levels/3/gate_0")["mm_path"].pop()
json.dump(scene, open(sys.argv[2], "w"))
PY
rc=0
out="$("$bin" --check-scene "$tmp/bad.json" 2>"$tmp/err")" || rc=$?
[ "$rc" -eq 1 ] || fail "a damaged scene: exit $rc: $out $(cat "$tmp/err")"
grep -q '^Game/Levels/4/gate_2: path 0 leg [0-9]*: direction code 7 is outside 0 ... 3$' <<<"$out" ||
  fail "no finding for the direction code: $out"
grep -q '^Game/Levels/3/gate_0: no path for start point 2 of level Game/Levels/3$' <<<"$out" ||
  fail "no finding for the missing path: $out"
[ "$(wc -l <<<"$out")" -eq 2 ] || fail "expected two findings: $out"
echo "ok"
