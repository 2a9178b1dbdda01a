# SPDX-License-Identifier: MIT
# Shared set-up of the tests that drive the game in a real window under Xvfb: the tools they need, a
# temporary folder, the game and the X server stopped at the end, and a failure that shows the game's output
# and the end of its trace.
#   . window.bash MOBGATES_BINARY SOURCE_DIR TOOL...
# Sets bin, src and tmp; the caller puts the game's pid in game_pid and its output in $tmp/game.out.
set -euo pipefail
bin="$1"
src="$2"
shift 2
for tool in Xvfb "$@"; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (./dev installs it)"
    exit 77
  fi
done

tmp="$(mktemp -d)"
xvfb_pid=""
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  echo "--- game output" >&2
  tail -n 30 "$tmp/game.out" >&2 || true
  echo "--- trace (last lines)" >&2
  tail -n 20 "$tmp/trace.jsonl" >&2 || true
  exit 1
}

# shellcheck source=tools/xvfb.bash
. "$src/tools/xvfb.bash"
start_xvfb 900x1400x24 "$tmp" || exit 1
