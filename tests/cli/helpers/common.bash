# SPDX-License-Identifier: MIT
# Shared helpers of the command tests: run the command, keep its exit code, stdout and stderr.
set -u
BIN=$1
SRC=$2
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
FAILS=0
FIX="$SRC/tests/cli/fixtures"

# Skips the test (77) when one of these programs is not installed.
need_tools() {
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null; then
            echo "skipped: $tool is not installed (./dev installs it)"
            exit 77
        fi
    done
}

run() {
    "$BIN" --data-dir "$TMP/data" --assets "$SRC/assets" "$@" >"$TMP/out" 2>"$TMP/err"
    RC=$?
}

fail() {
    echo "FAIL: $*"
    echo "--- stdout"; head -20 "$TMP/out"
    echo "--- stderr"; head -20 "$TMP/err"
    FAILS=$((FAILS + 1))
}

finish() {
    if [ "$FAILS" -ne 0 ]; then
        echo "$FAILS failure(s)"
        exit 1
    fi
    echo "ok"
}

# True when a shared library carries a sanitizer, which a JVM cannot load: a sanitizer's run-time must be the first
# library of its process. clang leaves the run-time out of a shared library and leaves its symbols undefined, so
# both are looked for.
sanitized_library() {
    ldd "$1" | grep -Eq "lib(asan|tsan|ubsan)" || nm -D --undefined-only "$1" | grep -Eq " __(asan|tsan|ubsan)_"
}
