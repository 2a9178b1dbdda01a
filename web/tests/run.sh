#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The web build's tests: the engine's unit tests under node, a seeded autoplay round of every level under node
# whose trace must equal the native one, the page played in headless Chromium, and two tabs of it on one
# browser profile.
#   web/tests/run.sh NATIVE_BUILD_DIR WEB_BUILD_DIR
# Each part says so and is skipped when what it needs is missing (node, Chromium, a build).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
native="$1"
web="$2"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
failed=0
skip() { echo "web tests: SKIPPED $*" >&2; }

if ! command -v node >/dev/null; then
  skip "all: node is not installed (./dev web installs it)"
  exit 0
fi
node_run=(node --no-experimental-fetch)

# The unit tests that do not need threads, a sound device or the process's own stderr.
if [ -f "$web/tests/test_engine.js" ]; then
  echo "web tests: engine unit tests under node" >&2
  exclude="SdlMixerAudio.*:*Concurrent*:*OtherThreads*:Log.Console*:Log.ControlCharacters*:LoaderTest.SecondCloneUsesTheParsedTemplate:Context.UseNestsAndOnlyItsThreadOrTheThreadsWithoutOneSeeIt"
  (cd "$here" && "${node_run[@]}" "$web/tests/test_engine.js" --gtest_filter="-$exclude" --gtest_brief=1) || failed=1
else
  skip "unit tests: $web/tests/test_engine.js is not built"
fi

# The same seeded round natively and under node: byte for byte the same trace, for every level.
if [ -x "$native/mobgates" ] && [ -f "$web/mobgates.js" ]; then
  for level in 0 1 2 3 4 5; do
    for side in native node; do
      cmd=("$native/mobgates")
      [ "$side" = node ] && cmd=("${node_run[@]}" "$web/mobgates.js")
      "${cmd[@]}" --headless --autoplay --level "$level" --seed 11 --assets "$here/assets" \
        --data-dir "$tmp/$side-$level" --trace "$tmp/$side-$level.jsonl" >"$tmp/$side-$level.out" 2>/dev/null
    done
    if cmp -s "$tmp/native-$level.jsonl" "$tmp/node-$level.jsonl" && [ -s "$tmp/node-$level.jsonl" ]; then
      echo "web tests: level $level: node trace equals the native one ($(wc -l <"$tmp/node-$level.jsonl") lines; $(cut -d' ' -f1-3 "$tmp/node-$level.out"))" >&2
    else
      echo "web tests: FAILED level $level: the node trace differs from the native one:" >&2
      diff "$tmp/native-$level.jsonl" "$tmp/node-$level.jsonl" | head -n 10 >&2 || true
      failed=1
    fi
  done
else
  skip "trace comparison: needs $native/mobgates and $web/mobgates.js"
fi

# The page in a real browser; node's WebSocket client is behind a flag before node 22.
chromium="$(command -v chromium || command -v chromium-browser || true)"
ws_flag=()
node --experimental-websocket -e 1 2>/dev/null && ws_flag=(--experimental-websocket)
if [ -z "$chromium" ]; then
  skip "browser play: Chromium is not installed (./dev web installs it)"
elif ! NODE_PATH="${NODE_PATH:-/usr/share/nodejs}" node "${ws_flag[@]}" -e \
  'if (typeof WebSocket !== "function") require("ws")' 2>/dev/null; then
  skip "browser play: this node has no WebSocket client (node 20.10 or newer, or Debian's node-ws)"
elif [ ! -f "$web/site/game.wasm" ]; then
  skip "browser play: the page is not built ($web/site)"
else
  echo "web tests: the page in headless Chromium (about a minute)" >&2
  if figures="$(NODE_PATH="${NODE_PATH:-/usr/share/nodejs}" node "${ws_flag[@]}" "$here/web/tests/browser_play.mjs" "$web/site" "$web/screenshots" "$chromium")"; then
    echo "web tests: browser play passed: $figures" >&2
  else
    echo "web tests: FAILED browser play" >&2
    failed=1
  fi
  echo "web tests: two tabs on one browser profile (about a minute)" >&2
  if figures="$(NODE_PATH="${NODE_PATH:-/usr/share/nodejs}" node "${ws_flag[@]}" "$here/web/tests/two_pages.mjs" "$web/site" "$chromium")"; then
    echo "web tests: two tabs passed: $figures" >&2
  else
    echo "web tests: FAILED two tabs" >&2
    failed=1
  fi
fi
exit "$failed"
