#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every test program runs whole, two copies of each at once, all sharing one temporary folder: each test makes
# its own folder there, so no run sees another's files, and every test takes its folder away with it. A whole
# program also runs its tests one after another in one process, where ctest gives each its own: a test that
# leans on what an earlier one left fails here.
. "$(dirname "$0")/helpers/common.bash"
BUILD=$(dirname "$BIN")
if grep -Eq '^MOBGATES_(ASAN|TSAN|FUZZ):BOOL=ON' "$BUILD/CMakeCache.txt" 2>/dev/null; then
    echo "skipped: a sanitizer build (its suites run the tests one by one)"
    exit 77
fi
shared="$TMP/shared"
mkdir -p "$shared"
programs=("$BUILD"/tests/test_*)
[ -x "${programs[0]}" ] || { echo "FAIL: no test programs in $BUILD/tests"; exit 1; }
pids=()
names=()
cd "$SRC" || exit 1
for p in "${programs[@]}"; do
    [ -x "$p" ] || continue
    for copy in 1 2; do
        name="$(basename "$p").$copy"
        TEST_TMPDIR="$shared/" TMPDIR="$shared" "$p" --gtest_brief=1 >"$TMP/$name.log" 2>&1 &
        pids+=($!)
        names+=("$name")
    done
done
for i in "${!pids[@]}"; do
    if ! wait "${pids[$i]}"; then
        echo "FAIL: ${names[$i]} (beside its twin)"
        grep -E '^\[  FAILED  \]|Failure' "$TMP/${names[$i]}.log" | head -10
        FAILS=$((FAILS + 1))
    fi
done
left=$(find "$shared" -mindepth 1 -maxdepth 1 | head -5)
[ -z "$left" ] || { echo "FAIL: left behind in the temporary folder:"; echo "$left"; FAILS=$((FAILS + 1)); }
finish
