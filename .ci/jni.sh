#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CI: the JVM backend under the JVM's own JNI checker (-Xcheck:jni): the JVM tests, one main round and 60 s of
# the busy plugin demo, in the build ./dev test made. Any warning the checker prints fails the step, and the
# trace on standard output (--trace -) must hold only trace lines: what the JVM prints goes to standard error.
# -XX:+AllowUserSignalHandlers turns off only the checker's look at the JVM's signal handlers: at process exit
# (the JVM is never destroyed) libjvm frees its table of them while its watcher thread still compares against
# it, which printed "SIGSEGV handler modified!" with garbage as the expected handler; the program sets none.
set -euo pipefail
cd "$(dirname "$0")/.."
src="$PWD"
build="${MOBGATES_BUILD_DIR:-$src/build}"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export JAVA_TOOL_OPTIONS="-Xcheck:jni -XX:+AllowUserSignalHandlers"
log="$build/jni-check.log"
: >"$log"
status=0

echo "jni: the JVM tests"
if ! (cd "$build" && ctest --output-on-failure -V -j "${MOBGATES_JOBS:-$(nproc)}" -R 'Jvm|^cli\.java_') >>"$log" 2>&1; then
    echo "jni: a JVM test failed under -Xcheck:jni (see $log)" >&2
    status=1
fi

echo "jni: a main round"
"$build/mobgates" --data-dir "$tmp/data" --assets "$src/assets" --headless --autoplay --java jvm --trace - \
    >"$tmp/main.out" 2>>"$log" || { echo "jni: the main round failed" >&2; status=1; }
grep -q '"kind":"java"' "$tmp/main.out" || { echo "jni: the main round made no Java call" >&2; status=1; }
if ! python3 - "$tmp/main.out" <<'PY'; then
import json, sys
for n, line in enumerate(open(sys.argv[1]), 1):
    if line.startswith("level="):
        continue  # the round's summary line
    try:
        json.loads(line)
    except ValueError:
        sys.exit(f"jni: line {n} of the trace is not a trace line: {line[:120]!r}")
PY
    status=1
fi

echo "jni: 60 s of the busy plugin demo"
"$src/tools/busy_plugin_demo.sh" "$tmp" 60
"$build/mobgates" --data-dir "$tmp/data" --assets "$src/assets" --headless --java jvm --seconds 60 \
    --scene "$src/assets/scenes/plugin_demo.json" --size 480x960 --input "$tmp/input.txt" \
    --ads-sim "$tmp/sim.json" --trace "$tmp/demo.jsonl" >>"$log" 2>&1 ||
    { echo "jni: the plugin demo run failed" >&2; status=1; }
crossings=$(grep -c '"kind":"java"' "$tmp/demo.jsonl" || true)
echo "jni: $crossings crossings in the demo run"
[ "$crossings" -gt 50 ] || { echo "jni: the demo run was not busy" >&2; status=1; }

warnings=$(grep -c -i "warning" "$log" || true)
if [ "$warnings" -ne 0 ]; then
    echo "jni: $warnings warning lines of the JVM (in $log):" >&2
    grep -i "warning" "$log" | sort | uniq -c | sort -rn | head -20 >&2
    status=1
fi
exit "$status"
