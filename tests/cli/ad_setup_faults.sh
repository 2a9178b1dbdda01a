# An ad template the game cannot use is a start-up error (exit 1, one line saying why), not a log line in a
# run that then plays on without ads; the start-up analytics still go out, as they do not depend on it.
. "$(dirname "$0")/helpers/common.bash"

# name | what is done to _QiroSDKOnlyAdmob.json | what the error says
while IFS='|' read -r name edit said; do
    [ -z "$name" ] && continue
    assets="$TMP/assets_$name"
    cp -r "$SRC/assets" "$assets"
    python3 -c "
import json, sys
d = json.load(open(sys.argv[1]))
$edit
json.dump(d, open(sys.argv[2], 'w'))" "$SRC/assets/_QiroSDKOnlyAdmob.json" "$assets/_QiroSDKOnlyAdmob.json"
    "$BIN" --data-dir "$TMP/data_$name" --assets "$assets" --headless --autoplay --level 0 --seed 1 \
        --trace "$TMP/$name.jsonl" >"$TMP/out" 2>"$TMP/err"
    RC=$?
    [ "$RC" -eq 1 ] || fail "$name: exit $RC, expected 1"
    grep -q "the ad layer cannot start: .*$said" "$TMP/err" || fail "$name: stderr does not say '$said'"
    [ "$(grep -c '"kind":"analytics"' "$TMP/$name.jsonl")" -eq 5 ] || fail "$name: the start-up analytics were dropped"
done <<'CASES'
bad_value|d['components'][0]['m_showInterPeriod'] = 'soon'|cannot be loaded
no_android_ids|d['components'] = [c for c in d['components'] if c['type'] != 'AdmobIdAndroid']|no AdmobIdAndroid
CASES
finish
