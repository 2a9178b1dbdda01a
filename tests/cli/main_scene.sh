# SPDX-License-Identifier: MIT
# The main scene loads, for a check and for a run; a short headless run of it ends cleanly.
. "$(dirname "$0")/helpers/common.bash"

run --check-scene
[ "$RC" -ne 2 ] && [ "$RC" -le 1 ] || fail "--check-scene of the main scene: exit $RC (a load error or a fault)"

run --headless --seconds 2 --trace "$TMP/trace.jsonl"
[ "$RC" -eq 0 ] || fail "2 s of the main scene: exit $RC"
# Every trace line is one JSON object with frame, t and kind first.
python3 - "$TMP/trace.jsonl" <<'PY' || fail "trace lines"
import json, sys
for n, line in enumerate(open(sys.argv[1]), 1):
    d = json.loads(line)
    assert list(d)[:3] == ["frame", "t", "kind"], (n, line)
    assert d["frame"] >= 1 and d["t"] < 2, (n, line)  # what the load does is in frame 1
PY
finish
