# SPDX-License-Identifier: MIT
# The pictures in docs/screenshots are what this build draws: docs/screenshots/make.sh writes them afresh into
# a scratch folder, and each must match its committed twin but for a few pixels (at most 0.5 % of them off by
# more than 24 of 255 in a channel). After a change to the artwork or the drawing, run the script to commit new
# pictures.
. "$(dirname "$0")/helpers/common.bash"
/usr/bin/python3 -c "import numpy, PIL" 2>/dev/null || { echo "skipped: no python3-pil and python3-numpy"; exit 0; }
"$SRC/docs/screenshots/make.sh" "$(dirname "$BIN")" "$TMP/shots" >"$TMP/make.log" 2>&1 ||
    { cat "$TMP/make.log"; fail "docs/screenshots/make.sh failed"; finish; }
count=0
while IFS= read -r shot; do
    name=${shot#"$TMP/shots/"}
    count=$((count + 1))
    [ -f "$SRC/docs/screenshots/$name" ] || { fail "$name is made but not committed"; continue; }
    /usr/bin/python3 "$SRC/tests/cli/helpers/png_diff.py" "$SRC/docs/screenshots/$name" "$shot" 24 0.005 >"$TMP/diff" ||
        fail "docs/screenshots/$name is not what the build draws: $(cat "$TMP/diff") (run docs/screenshots/make.sh)"
done < <(find "$TMP/shots" -name '*.png' | sort)
[ "$count" -gt 0 ] || fail "docs/screenshots/make.sh made no pictures"
finish
