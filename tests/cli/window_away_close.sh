#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The window as a desktop handles it under Xvfb. Minimised mid-round (the state a window manager sets, by
# xprop) and restored, a seeded round (each frame counting as --dt) leaves the trace of the round left alone
# but for one app pause line each way, stamped with the same frame: nothing moved while nobody could see it.
# Closed by its close button (the window manager's WM_DELETE_WINDOW message, sent with Xlib from Python), the
# game winds down: exit 0, a quit line ends the trace.
#   window_away_close.sh MOBGATES_BINARY SOURCE_DIR
# shellcheck source=tests/cli/helpers/window.bash
. "$(dirname "$0")/helpers/window.bash" "$1" "$2" xdotool xprop python3

round=(--seed 11 --level 1 --dt 0.025 --frames 300)
game() {  # NAME FLAGS...: starts the game in the background, sets game_pid and wid
  local name=$1
  shift
  "$bin" --assets "$src/assets" --data-dir "$tmp/$name.data" --trace "$tmp/$name.jsonl" "$@" >"$tmp/game.out" 2>&1 &
  game_pid=$!
  wid="$(timeout 20 xdotool search --sync --onlyvisible --name '^Mob Gates$' | head -1)" || fail "$name: no window"
}
ended() {  # NAME: waits for the game, fails unless it exits 0
  local rc=0
  timeout 30 tail --pid="$game_pid" -f /dev/null || fail "$1: still running"
  wait "$game_pid" || rc=$?
  game_pid=""
  [ "$rc" -eq 0 ] || fail "$1: exit $rc"
}

game stay "${round[@]}"
ended stay

game away "${round[@]}"
sleep 2
xprop -id "$wid" -f _NET_WM_STATE 32a -set _NET_WM_STATE _NET_WM_STATE_HIDDEN
sleep 1.5
xprop -id "$wid" -f _NET_WM_STATE 32a -set _NET_WM_STATE ''
ended away
grep '"reason":"app"' "$tmp/away.jsonl" >"$tmp/app" || true
[ "$(wc -l <"$tmp/app")" -eq 2 ] || fail "minimised: not one app pause line each way: $(cat "$tmp/app")"
[ "$(cut -d, -f1,2 "$tmp/app" | sort -u | wc -l)" -eq 1 ] || fail "game time went on while minimised: $(cat "$tmp/app")"
grep -v '"reason":"app"' "$tmp/away.jsonl" | cmp -s - "$tmp/stay.jsonl" ||
  fail "minimised changed the round: $(grep -v '"reason":"app"' "$tmp/away.jsonl" | diff - "$tmp/stay.jsonl" | head -4)"

game close --seed 11
sleep 1
python3 - "$wid" <<'PY' || fail "could not send the close message"
import ctypes, ctypes.util, sys

x = ctypes.CDLL(ctypes.util.find_library("X11"))
x.XOpenDisplay.restype = ctypes.c_void_p
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x.XFlush.argtypes = [ctypes.c_void_p]

class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]

d = x.XOpenDisplay(None)
if not d:
    sys.exit(1)
e = ClientMessage(type=33, window=int(sys.argv[1]), format=32)  # 33: ClientMessage
e.message_type = x.XInternAtom(d, b"WM_PROTOCOLS", 0)
e.data[0] = x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
x.XSendEvent(d, int(sys.argv[1]), 0, 0, ctypes.byref(e))
x.XFlush(d)
PY
ended close
[ "$(tail -n 1 "$tmp/close.jsonl" | grep -c '"kind":"quit"')" -eq 1 ] ||
  fail "closed: the trace does not end in a quit line: $(tail -n 1 "$tmp/close.jsonl")"
[ "$(grep -c '"kind":"quit"' "$tmp/close.jsonl")" -eq 1 ] || fail "closed: not one quit line"
echo "ok"
