# SPDX-License-Identifier: MIT
# What the command prints or reads when the other side fails: standard output that cannot take the summary or
# the findings fails the run, a file too large (or endless) is refused with a message, and names from a scene
# reach the terminal escaped.
. "$(dirname "$0")/helpers/common.bash"

# Standard output on a full device: exit 1 and a message, not a quiet 0.
if [ -w /dev/full ]; then
    while IFS= read -r args; do
        [ -z "$args" ] && continue
        # shellcheck disable=SC2086
        "$BIN" --data-dir "$TMP/data" --assets "$SRC/assets" $args >/dev/full 2>"$TMP/err"
        RC=$?
        [ "$RC" -eq 1 ] || fail "$args >/dev/full: exit $RC, expected 1"
        grep -q "standard output: cannot write: No space left on device" "$TMP/err" ||
            fail "$args >/dev/full: $(cat "$TMP/err")"
    done <<'CASES'
--check-scene
--headless --autoplay --level 0 --seed 1
CASES
fi

# An input script or a scene that never ends (a device) or is too large is refused, not read until memory
# runs out.
for flag in --input --scene --ads-sim; do
    run --headless --frames 1 "$flag" /dev/zero
    [ "$RC" -eq 2 ] || fail "$flag /dev/zero: exit $RC, expected 2"
    grep -q "/dev/zero.*larger than 64 MiB" "$TMP/err" || fail "$flag /dev/zero: $(cat "$TMP/err")"
done

# A finding that quotes a name with control bytes in it shows them escaped.
python3 - "$SRC/assets/scenes/main.json" "$TMP/escape.json" <<'PY'
import json, sys
doc = json.load(open(sys.argv[1]))
def add(node):
    if node.get("name") == "Levels":
        node.setdefault("children", []).append({"name": "\x1b[2J", "tag": "l"})
        return True
    return any(add(c) for c in node.get("children", []))
assert any(add(r) for r in (doc if isinstance(doc, list) else [doc]))
json.dump(doc, open(sys.argv[2], "w"))
PY
run --check-scene "$TMP/escape.json"
[ "$RC" -eq 1 ] || fail "a level with control bytes in its name: exit $RC, expected 1"
grep -q '\\x1b\[2J' "$TMP/out" || fail "the finding does not show the name escaped"
! grep -q $'\x1b' "$TMP/out" "$TMP/err" || fail "a raw control byte reached the terminal"
finish
