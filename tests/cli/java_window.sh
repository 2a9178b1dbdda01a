#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The game hosted by Java in a real window under Xvfb, its frames handed over one at a time from the launcher's
# thread: a seeded round (each frame counting as --dt) leaves the trace and the screenshot of the same round in
# the command's own window, byte for byte. Sent to the background by the launcher mid-round, it leaves that
# trace but for one pause line each way, and what is heard (SDL's disk audio driver writes the mixed output,
# 22050 Hz 16-bit stereo, in real time) falls silent for the time away and goes on after, not faded in again.
. "$(dirname "$0")/helpers/common.bash"
. "$(dirname "$0")/helpers/hosted.bash"
need_tools Xvfb python3
xvfb_pid=""
trap '[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; rm -rf "$TMP"' EXIT
# shellcheck source=tools/xvfb.bash
. "$SRC/tools/xvfb.bash"
start_xvfb 900x1400x24 "$TMP" || exit 1

# 8 s of game time at 40 frames a second, the screenshot in the middle of the round.
round=(--seed 11 --autoplay --dt 0.025 --frames 320)
same() {
    local name=$1
    shift
    "$BIN" --java jvm --assets "$SRC/assets" --data-dir "$TMP/$name.n" --trace "$TMP/$name.n.jsonl" \
        --screenshot "$TMP/$name.n.png" --at 6 "${round[@]}" "$@" >"$TMP/out" 2>"$TMP/err" ||
        { fail "$name: exit $? natively"; return; }
    "$HOSTED" --data-dir "$TMP/$name.h" --trace "$TMP/$name.h.jsonl" --screenshot "$TMP/$name.h.png" --at 6 \
        "${round[@]}" "$@" >"$TMP/out" 2>"$TMP/err" || { fail "$name: exit $? hosted"; return; }
    [ "$(grep -c '"kind":"java"' "$TMP/$name.h.jsonl")" -ge 2 ] || fail "$name: nothing crossed to Java"
    cmp -s "$TMP/$name.n.jsonl" "$TMP/$name.h.jsonl" ||
        fail "$name: the traces differ: $(diff "$TMP/$name.n.jsonl" "$TMP/$name.h.jsonl" | head -6)"
    cmp -s "$TMP/$name.n.png" "$TMP/$name.h.png" || fail "$name: the screenshots differ"
}
same level1 --level 1
same level4 --level 4

# Away for 2 s after frame 160 (game time 4 s), as when the player switches apps; the music has played for
# over 3 s of game time by then.
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$TMP/audio.raw" MOBGATES_JAVA_OPTIONS="-Dmobgates.away=160:2000" \
    "$HOSTED" --data-dir "$TMP/away" --trace "$TMP/away.jsonl" "${round[@]}" --level 1 >"$TMP/out" 2>"$TMP/err" ||
    fail "away and back: exit $?"
[ "$(grep -c '"reason":"app"' "$TMP/away.jsonl")" -eq 2 ] || fail "away and back: not one app pause line each way"
grep -v '"reason":"app"' "$TMP/away.jsonl" | cmp -s - "$TMP/level1.h.jsonl" ||
    fail "away and back changed the round: $(grep -v '"reason":"app"' "$TMP/away.jsonl" | diff - "$TMP/level1.h.jsonl" | head -4)"
python3 - "$TMP/audio.raw" <<'PY' || fail "the sound while away is not what a player would hear"
import array, sys

RATE = 22050
raw = array.array("h")
with open(sys.argv[1], "rb") as f:
    raw.frombytes(f.read())
if sys.byteorder != "little":
    raw.byteswap()
frames = [abs(raw[i]) + abs(raw[i + 1]) for i in range(0, len(raw) - 1, 2)]
first = next((i for i, v in enumerate(frames) if v), None)
if first is None:
    print("nothing was heard at all")
    sys.exit(1)
# Stretches of exact silence after the first sound: (start, length) in frames.
runs, start = [], None
for i in range(first, len(frames)):
    if frames[i] == 0 and start is None:
        start = i
    elif frames[i] and start is not None:
        runs.append((start, i - start))
        start = None
runs.sort(key=lambda r: -r[1])
if not runs or runs[0][1] < RATE:
    print("no silence of a second or more: the sound went on while away (longest %.3f s)" % (runs[0][1] / RATE if runs else 0))
    sys.exit(1)
(at, length), rest = runs[0], runs[1:]
problems = []
# The driver writes a buffer, then sleeps a buffer's time: on a busy machine the file runs short of the real
# time, so the 2 s away may be heard shorter.
if length > 3.5 * RATE:
    problems.append("silent for %.2f s, for 2 s away" % (length / RATE))
if rest and rest[0][1] > 0.2 * RATE:
    problems.append("silent for %.2f s at %.2f s as well" % (rest[0][1] / RATE, rest[0][0] / RATE))
if (at - first) < RATE:
    problems.append("only %.2f s of sound before going away" % ((at - first) / RATE))
after = at + length
if len(frames) - after < RATE:
    problems.append("under a second of sound after coming back")
def peak(a, b):
    return max(frames[a:b], default=0) / 65536
# Back in front the music goes on where it was, at once as loud as before: not started again from the whisper
# its fade-in begins with (about 1 % of full scale in its first audio buffer).
before, back = peak(at - RATE // 2, at), peak(after, after + 1024)
if back < 0.03 or back < 0.1 * before:
    problems.append("back at %.4f in the first buffer after %.4f before going away" % (back, before))
print("silent %.3f s from %.3f s; peak %.4f before, %.4f after" % (length / RATE, at / RATE, before, back))
for p in problems:
    print(p)
sys.exit(1 if problems else 0)
PY
finish
