#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What the JVM prints (its own messages, its JNI checker's warnings) goes to standard error: with --trace -,
# standard output holds the trace lines and nothing else.
. "$(dirname "$0")/helpers/common.bash"

run --headless --frames 1 --java jvm
if [ "$RC" -eq 2 ] && grep -q "no JVM backend" "$TMP/err"; then
    echo "skipped: $(head -1 "$TMP/err")"
    exit 77
fi

# -XX:+PrintCommandLineFlags makes the JVM print a line of its own as it starts.
JAVA_TOOL_OPTIONS=-XX:+PrintCommandLineFlags run --headless --frames 30 --java jvm --trace -
[ "$RC" -eq 0 ] || fail "exit $RC"
grep -q -- "-XX:+PrintCommandLineFlags" "$TMP/err" || fail "the JVM's own line is not on standard error"
grep -q '"kind":"java"' "$TMP/out" || fail "no Java call in the trace"
python3 -c '
import json, sys
for n, line in enumerate(open(sys.argv[1]), 1):
    json.loads(line)
' "$TMP/out" || fail "standard output holds more than the trace"
finish
