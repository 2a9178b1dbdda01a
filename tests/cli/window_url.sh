#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# RATE and SITE in a real window hand their addresses to the desktop's opener, each as one argument, and whatever
# the opener prints stays off the game's terminal. A stand-in xdg-open first on the PATH records what it was
# given and talks on both of its outputs, as the real one does for an address it cannot open.
#   window_url.sh MOBGATES_BINARY SOURCE_DIR
# shellcheck source=tests/cli/helpers/window.bash
. "$(dirname "$0")/helpers/window.bash" "$1" "$2"

mkdir -p "$tmp/path"
cat >"$tmp/path/xdg-open" <<SH
#!/bin/sh
printf '%s\n' "\$#:\$1" >>"$tmp/opened"
echo "xdg-open: no method available for opening '\$1'"
echo "gio: \$1: Operation not supported" >&2
SH
chmod +x "$tmp/path/xdg-open"
printf '1.0 tap @goGoogle\n1.6 tap @goQiro\n' >"$tmp/input.txt"
PATH="$tmp/path:$PATH" "$bin" --data-dir "$tmp/data" --assets "$src/assets" --input "$tmp/input.txt" \
  --seconds 3 --trace "$tmp/trace.jsonl" >"$tmp/game.out" 2>&1 || fail "the game failed"
for _ in $(seq 50); do [ "$(wc -l <"$tmp/opened" 2>/dev/null || echo 0)" -ge 2 ] && break; sleep 0.1; done
grep -q '^1:market://' "$tmp/opened" || fail "RATE did not hand a store address to the opener: $(cat "$tmp/opened")"
grep -q '^1:https://' "$tmp/opened" || fail "SITE did not hand the site's address to the opener: $(cat "$tmp/opened")"
if grep -q -e 'xdg-open' -e 'gio:' "$tmp/game.out"; then fail "the opener's messages reached the game's output"; fi
echo ok
