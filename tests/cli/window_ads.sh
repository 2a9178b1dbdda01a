#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A full-screen ad in a real window under Xvfb: the input script asks for an interstitial over the menu, a real
# mouse click lands on it where a level button is behind it, and the Escape key (Back) closes it. The click
# must never reach the game (nothing of the game in the trace between the ad's opening and its close, and no
# level started), Back must close the ad, and the game's screenshot of the ad must show it opaque.
#   window_ads.sh MOBGATES_BINARY SOURCE_DIR
# shellcheck source=tests/cli/helpers/window.bash
. "$(dirname "$0")/helpers/window.bash" "$1" "$2" xdotool python3

has() {  # has OP FORMAT: the trace has an ad line with that op and format
  python3 - "$tmp/trace.jsonl" "$1" "$2" <<'PY'
import json, sys
for line in open(sys.argv[1]):
    try:
        e = json.loads(line)
    except ValueError:
        continue
    if e["kind"] == "ad" and e.get("op") == sys.argv[2] and e.get("format") == sys.argv[3]:
        sys.exit(0)
sys.exit(1)
PY
}
wait_for() {  # seconds, then a command that succeeds when the wait is over
  local limit="$1"; shift
  for _ in $(seq $((limit * 10))); do "$@" && return 0; sleep 0.1; done
  return 1
}

echo '{"units": {"*": {"latency": 0.2}}}' >"$tmp/sim.json"
printf '1.0 ads InterstitialShow\n' >"$tmp/input.txt"
"$bin" --trace "$tmp/trace.jsonl" --data-dir "$tmp/data" --seed 7 --ads-sim "$tmp/sim.json" \
  --input "$tmp/input.txt" --screenshot "$tmp/shot.png" --at 1.5 >"$tmp/game.out" 2>&1 &
game_pid=$!
wid="$(timeout 20 xdotool search --sync --onlyvisible --name '^Mob Gates$' | head -1)" || fail "no window appeared"
eval "$(xdotool getwindowgeometry --shell "$wid")"  # X Y WIDTH HEIGHT
wait_for 30 has opening interstitial || fail "the interstitial did not open"

# Where the first level button of the menu is, behind the ad (the camera shows 12.8 units of height).
read -r bx by <<<"$(python3 - "$src/assets/scenes/main.json" "$X" "$Y" "$WIDTH" "$HEIGHT" <<'PY'
import json, sys
roots = json.load(open(sys.argv[1]))
X, Y, W, H = map(int, sys.argv[2:6])
x = y = 0.0
sx = sy = 1.0
level = roots
for name in ["Menu", "goLev_0"]:
    o = next(o for o in level if o["name"] == name)
    p = o.get("position", [0, 0, 0])
    x += sx * p[0]
    y += sy * p[1]
    s = o.get("scale", [1, 1, 1])
    sx *= s[0]
    sy *= s[1]
    level = o.get("children", [])
k = H / 12.8
print(int(X + W / 2 + x * k), int(Y + H / 2 - y * k))
PY
)"
xdotool mousemove --sync "$bx" "$by"
xdotool mousedown 1
sleep 0.15
xdotool mouseup 1
sleep 1
has closed interstitial && fail "a click on the interstitial closed it"
xdotool key Escape
wait_for 10 has closed interstitial || fail "Back did not close the interstitial"
sleep 1  # the game runs again: anything the click did would show now
for _ in $(seq 100); do [ -s "$tmp/shot.png" ] && break; sleep 0.1; done
kill -TERM "$game_pid"
wait "$game_pid" || fail "the game did not end cleanly on SIGTERM"
game_pid=""

python3 - "$tmp/trace.jsonl" <<'PY' || fail "the click reached the game"
import json, sys
ev = [json.loads(l) for l in open(sys.argv[1])]
game_kinds = {"active", "scale", "sprite", "color", "enabled", "sound", "prefs"}
ad = [e for e in ev if e["kind"] == "ad" and e.get("format") == "interstitial"]
opening = next(e for e in ad if e["op"] == "opening")
closed = next(e for e in ad if e["op"] == "closed")
between = [e for e in ev if opening["frame"] <= e["frame"] <= closed["frame"] and e["kind"] in game_kinds]
assert not between, between[:3]
assert not any(e["kind"] == "sound" and e["clip"] == "Audio/1_goGame" for e in ev), "a level was started"
assert [e["paused"] for e in ev if e["kind"] == "pause"] == [True, False]
PY

# The screenshot of the ad: a plain PNG decoder, enough for the game's own files (8-bit RGB or RGBA).
python3 - "$tmp/shot.png" <<'PY' || fail "the ad is not opaque in the screenshot"
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
pos, idat, w, h, kind = 8, b"", 0, 0, 0
while pos < len(data):
    n, tag = struct.unpack(">I4s", data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + n]
    if tag == b"IHDR":
        w, h, depth, kind = struct.unpack(">IIBB", body[:10])
        assert depth == 8 and kind in (2, 6), (depth, kind)
    elif tag == b"IDAT":
        idat += body
    pos += 12 + n
bpp = 3 if kind == 2 else 4
raw = zlib.decompress(idat)
rows, prev, i = [], bytearray(w * bpp), 0
for _ in range(h):
    f, line = raw[i], bytearray(raw[i + 1:i + 1 + w * bpp])
    i += 1 + w * bpp
    for x in range(len(line)):
        a = line[x - bpp] if x >= bpp else 0
        b = prev[x]
        c = prev[x - bpp] if x >= bpp else 0
        if f == 1: line[x] = (line[x] + a) & 255
        elif f == 2: line[x] = (line[x] + b) & 255
        elif f == 3: line[x] = (line[x] + (a + b) // 2) & 255
        elif f == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    rows.append(line)
    prev = line
# The ad's own background colour, exactly, over most of the screen: nothing of the menu shows through.
bg = (20, 22, 34)
same = sum(1 for y in range(0, h, 8) for x in range(0, w, 8) if tuple(rows[y][x * bpp:x * bpp + 3]) == bg)
total = len(range(0, h, 8)) * len(range(0, w, 8))
assert same > total * 0.8, (same, total)
PY
echo "ok: a click on the interstitial stayed with the ad, Back closed it, the ad is opaque"
