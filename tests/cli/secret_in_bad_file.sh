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

# A scene holding the demo token, broken right after it.
demo=$(sed -n 's/.*"m_qiroAdsToken": "\([^"]*\)".*/\1/p' "$SRC/assets/scenes/plugin_demo.json")
[ -n "$demo" ] || fail "no token in the demo scene"
sed "s/\"m_qiroAdsToken\": \"$demo\"/\"m_qiroAdsToken\": \"$demo\\\\q/" "$SRC/assets/scenes/plugin_demo.json" \
    >"$TMP/demo.json"
for mode in "--check-scene" "--headless --frames 1 --trace $TMP/demo.jsonl --scene"; do
    # shellcheck disable=SC2086
    run $mode "$TMP/demo.json"
    [ "$RC" -eq 2 ] || fail "$mode: exit $RC, expected 2"
    grep -qF "$demo" "$TMP/err" "$TMP/out" && fail "$mode: the scene's token leaked"
    [ -f "$TMP/demo.jsonl" ] && grep -qF "$demo" "$TMP/demo.jsonl" && fail "$mode: the token is in the trace"
done
finish
