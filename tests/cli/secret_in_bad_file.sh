# SPDX-License-Identifier: MIT
# An ad token in a file that does not parse never reaches standard error or the trace: neither the facade's
# template damaged next to its token nor a scene that holds one, loaded or checked.
. "$(dirname "$0")/helpers/common.bash"

# The shipped template with a control character cut into its token: the parser stops inside the token.
cp -r "$SRC/assets" "$TMP/assets"
token=$(sed -n 's/.*"m_qiroAdsToken": "\([^"]*\)".*/\1/p' "$SRC/assets/_QiroManager.json")
[ -n "$token" ] || fail "no token in the shipped template"
sed -i "s/\"m_qiroAdsToken\": \"$token\"/\"m_qiroAdsToken\": \"$token\x01/" "$TMP/assets/_QiroManager.json"
"$BIN" --headless --frames 3 --data-dir "$TMP/data" --assets "$TMP/assets" --trace "$TMP/trace.jsonl" \
    >"$TMP/out" 2>"$TMP/err"
grep -q "_QiroManager.json" "$TMP/err" || fail "the damaged template is not reported"
grep -qF "$token" "$TMP/err" "$TMP/trace.jsonl" && fail "the template's token leaked"
grep -qF "[redacted]" "$TMP/err" || fail "no redaction marker where the parser quoted the token"

# The same with the key spelled with an escape and a TAB inside the token: the parser reads the same key.
cp "$SRC/assets/_QiroManager.json" "$TMP/assets/_QiroManager.json"
sed -i "s/\"m_qiroAdsToken\": \"$token\"/\"m_qiro\\\\u0041dsToken\": \"$token\tx\"/" "$TMP/assets/_QiroManager.json"
grep -qF 'm_qiro\u0041dsToken' "$TMP/assets/_QiroManager.json" || fail "the template was not changed"
"$BIN" --headless --frames 3 --data-dir "$TMP/data" --assets "$TMP/assets" --trace "$TMP/trace2.jsonl" \
    >"$TMP/out" 2>"$TMP/err"
grep -q "_QiroManager.json" "$TMP/err" || fail "escaped key: the damaged template is not reported"
grep -qF "$token" "$TMP/err" "$TMP/trace2.jsonl" && fail "escaped key: the template's token leaked"

# A scene holding the demo token, broken right after it.
demo=$(sed -n 's/.*"m_qiroAdsToken": "\([^"]*\)".*/\1/p' "$SRC/assets/scenes/plugin_demo.json")
[ -n "$demo" ] || fail "no token in the demo scene"
sed "s/\"m_qiroAdsToken\": \"$demo\"/\"m_qiroAdsToken\": \"$demo\\\\q/" "$SRC/assets/scenes/plugin_demo.json" \
    >"$TMP/demo.json"
# and one with the key escaped and a TAB cut into the token.
sed "s/\"m_qiroAdsToken\": \"$demo\"/\"m_qiroAds\\\\u0054oken\": \"$demo\tx\"/" \
    "$SRC/assets/scenes/plugin_demo.json" >"$TMP/demo-escaped.json"
grep -qF 'm_qiroAds\u0054oken' "$TMP/demo-escaped.json" || fail "the demo scene was not changed"
for scene in demo demo-escaped; do
    for mode in "--check-scene" "--headless --frames 1 --trace $TMP/$scene.jsonl --scene"; do
        # shellcheck disable=SC2086
        run $mode "$TMP/$scene.json"
        [ "$RC" -eq 2 ] || fail "$scene $mode: exit $RC, expected 2"
        grep -qF "$demo" "$TMP/err" "$TMP/out" && fail "$scene $mode: the scene's token leaked"
        [ -f "$TMP/$scene.jsonl" ] && grep -qF "$demo" "$TMP/$scene.jsonl" && fail "$scene $mode: token in the trace"
    done
done
finish
