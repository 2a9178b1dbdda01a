#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What a player hears, from the samples SDL's disk audio driver writes (SDL_AUDIODRIVER=disk: the mixed output
# at 22050 Hz, 16-bit stereo, one 512-frame buffer after another, in real time from the moment the device
# opens). A scripted round in a real window under Xvfb: silence until the music starts 0.55 s in, the music
# rising from a whisper; a burst of sound at the frame of each click, select and dispatch sound in the trace
# (within an audio buffer); then the pause panel's SOUND button turns sound off and the rest is silent.
. "$(dirname "$0")/helpers/common.bash"
for tool in Xvfb /usr/bin/python3; do
    if ! command -v "$tool" >/dev/null; then
        echo "skipped: $tool is not installed (./dev installs it)"
        exit 77
    fi
done
/usr/bin/python3 -c "import numpy" 2>/dev/null || { echo "skipped: no python3-numpy"; exit 77; }

# With seed 2 the first wave of level 3 brings mob 0, and gate_0 shows its icon.
cat >"$TMP/round.txt" <<'SCRIPT'
2.0 tap @goLev_3
4.0 down @m:0
4.3 move @Game/Levels/3/gate_0
4.6 up @Game/Levels/3/gate_0
5.5 tap @goPause
6.5 tap @goSound
8.5 quit
SCRIPT

xvfb_pid=""
trap '[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; rm -rf "$TMP"' EXIT
# shellcheck source=tools/xvfb.bash
. "$SRC/tools/xvfb.bash"
start_xvfb 900x1400x24 "$TMP" || exit 1
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$TMP/audio.raw" run --seed 2 --input "$TMP/round.txt" --trace "$TMP/t.jsonl"
[ "$RC" -eq 0 ] || fail "window run: exit $RC"
[ -s "$TMP/audio.raw" ] || fail "the disk audio driver wrote nothing"

/usr/bin/python3 - "$TMP/audio.raw" "$TMP/t.jsonl" "$SRC/assets/Audio/0_but.wav" <<'PY' || fail "the sound heard is not what the trace says was played"
import json, sys, wave
import numpy as np

RATE, BUF = 22050, 512 / 22050
mono = np.fromfile(sys.argv[1], dtype="<i2").reshape(-1, 2).astype(float).mean(axis=1) / 32768
events = [json.loads(line) for line in open(sys.argv[2])]
problems = []

def peak(t0, t1):
    s = mono[max(0, int(t0 * RATE)):max(0, int(t1 * RATE))]
    return float(np.abs(s).max()) if len(s) else 0.0

def rms(t0, t1):
    s = mono[max(0, int(t0 * RATE)):max(0, int(t1 * RATE))]
    return float(np.sqrt((s ** 2).mean())) if len(s) else 0.0

# Silence until the music: the file starts when the device opens, a moment before the first frame.
music = next(e for e in events if e["kind"] == "sound" and e["clip"] == "Audio/music")
first = int(np.argmax(np.abs(mono) > 0)) / RATE
# The device opens before the first frame (how long before depends on the machine's load), so nothing may be
# heard in the file's first 0.55 s, and the first thing heard is the music (checked below: it is faint).
if first < 0.55 - BUF:
    problems.append("a sound is heard at %.3f s, before the music starts at 0.55 s" % first)
if any(e["kind"] == "sound" and e["t"] < music["t"] for e in events):
    problems.append("the trace plays a sound before the music")

# The driver writes a buffer, then sleeps a buffer's time: the file runs a little slower than the game's clock.
# Two anchors map one onto the other: the music's start, and the last sample heard, which is the end of the
# click the SOUND button played just before it turned sound off.
off = next((e for e in events if e["kind"] == "prefs" and e["key"] == "sound" and e["value"] == 0), None)
if off is None:
    print("the SOUND button did not turn sound off")
    sys.exit(1)
with wave.open(sys.argv[3]) as w:
    click = w.getnframes() / w.getframerate()
last_click = max(e["t"] for e in events if e["kind"] == "sound" and e.get("clip") == "Audio/0_but" and e["t"] <= off["t"])
heard_to = (len(mono) - int(np.argmax(np.abs(mono[::-1]) > 0))) / RATE
scale = (heard_to - click - first) / (last_click - music["t"])
def heard_at(t):
    return first + (t - music["t"]) * scale

# A frame longer than the engine's 0.1 s cap (a starved machine) loses game time against the device's clock:
# the bursts are then looked for within a few frames instead of within a buffer.
times = [e["t"] for e in events]
steps = [b - a for a, b in zip(times, times[1:]) if b > a]
slack = BUF if max(steps, default=0) < 0.099 else 0.15
if slack > BUF:
    print("a frame reached the 0.1 s cap: bursts are looked for within %.2f s" % slack)
elif not 0.95 < scale < 1.05:
    problems.append("the file and the game's clock drift apart by %.1f %%" % ((scale - 1) * 100))

# The fade-in: it starts at about 1 % of full scale and rises for about a second.
if np.abs(mono[int(first * RATE):int((first + BUF) * RATE)]).max() > 0.03:
    problems.append("the music starts loud, not faded in")
# The fade follows game time: on a starved machine game time lags the device, so the fade is stretched over
# the device's second and only its rise is asked for, not how far it gets.
quarters = [rms(first + q * 0.25, first + (q + 1) * 0.25) for q in range(4)]
far_enough = quarters[0] * 3 < quarters[3] or slack > BUF
if not (quarters[0] < quarters[2] and quarters[1] < quarters[3] and far_enough):
    problems.append("the music does not rise over its first second: %s" % quarters)

# A burst at every one-shot the trace plays, within an audio buffer of its frame: its peaks stand well above
# the music's of the moment before.
shots = [e for e in events if e["kind"] == "sound" and e.get("oneshot")]
for clip in ("Audio/1_goGame", "Audio/2_sel", "Audio/a_0", "Audio/0_but"):
    if not any(e["clip"] == clip for e in shots):
        problems.append("the trace plays no %s" % clip)
for e in shots:
    t = heard_at(e["t"])
    before = peak(t - slack - 0.25, t - slack)
    burst = peak(t - slack, t + slack + BUF)
    print("%s at %.3f s: peak %.4f against %.4f before" % (e["clip"], t, burst, before))
    if burst < 1.5 * before or burst < 0.2:
        problems.append("%s at %.3f s: %.4f against %.4f before" % (e["clip"], t, burst, before))

# Sound off from the pause panel: the click that turned it off dies away, then nothing is heard.
rest = mono[int((heard_at(off["t"]) + click + BUF) * RATE):]
if len(rest) < RATE:
    problems.append("under a second of samples after sound off")
if np.abs(rest).max() > 0:
    problems.append("sound off, yet %.4f is heard" % np.abs(rest).max())
for p in problems:
    print(p)
sys.exit(1 if problems else 0)
PY
finish
