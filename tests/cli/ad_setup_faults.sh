# SPDX-License-Identifier: MIT
# An ad set-up the game cannot use is a start-up error that says why, not a log line in a run that then plays
# on without ads: an ad template it cannot use stops the run (exit 1, the start-up analytics still go out, as
# they do not depend on it); makers' Java libraries that do not load under --java jvm stop it before it starts
# (exit 2, naming the file or the class).
. "$(dirname "$0")/helpers/common.bash"

JAR="$(cd "$(dirname "$BIN")" && pwd)/java/mobgates.jar"
"$BIN" --data-dir "$TMP/probe" --headless --frames 1 --java jvm >/dev/null 2>"$TMP/probe.err"
if grep -q "no JVM backend" "$TMP/probe.err"; then
    echo "skipped for the --java jvm cases: $(head -1 "$TMP/probe.err")"
    JVM=no
else
    JVM=yes
fi

template() {  # EDIT: python code run on the parsed _QiroSDKOnlyAdmob.json `d`
    python3 -c "
import json, sys
d = json.load(open(sys.argv[1]))
$1
json.dump(d, open(sys.argv[1], 'w'))" _QiroSDKOnlyAdmob.json
}
jar_without() {  # PREFIX: the makers' jar shipped in the assets without the entries under PREFIX
    mkdir -p java
    python3 -c "
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as src, zipfile.ZipFile('java/mobgates.jar', 'w') as dst:
    for i in src.infolist():
        if not i.filename.startswith(sys.argv[2]):
            dst.writestr(i, src.read(i))" "$JAR" "$1"
}

# name | flags | exit | what is done in the assets folder | what the error says
while IFS='|' read -r name flags code edit said; do
    [ -z "$name" ] && continue
    if [ -n "$flags" ] && [ "$JVM" = no ]; then continue; fi
    assets="$TMP/assets_$name"
    cp -r "$SRC/assets" "$assets"
    (cd "$assets" && eval "$edit") || fail "$name: the fixture could not be made"
    # shellcheck disable=SC2086
    "$BIN" --data-dir "$TMP/data_$name" --assets "$assets" --headless --autoplay --level 0 --seed 1 $flags \
        --trace "$TMP/$name.jsonl" >"$TMP/out" 2>"$TMP/err"
    RC=$?
    [ "$RC" -eq "$code" ] || fail "$name: exit $RC, expected $code"
    grep -q -- "$said" "$TMP/err" || fail "$name: stderr does not say '$said'"
    if [ "$code" -eq 1 ]; then
        [ "$(grep -c '"kind":"analytics"' "$TMP/$name.jsonl")" -eq 5 ] || fail "$name: the start-up analytics were dropped"
    fi
done <<'CASES'
bad_value||1|template "d['components'][0]['m_showInterPeriod'] = 'soon'"|the ad layer cannot start: .*cannot be loaded
missing_manager||1|rm _QiroManager.json|the ad layer cannot start: .*assets_missing_manager/_QiroManager.json: the ad template is missing
missing_admob||1|rm _QiroSDKOnlyAdmob.json|the ad layer cannot start: .*assets_missing_admob/_QiroSDKOnlyAdmob.json: the ad template is missing
no_android_ids||1|template "d['components'] = [c for c in d['components'] if c['type'] != 'AdmobIdAndroid']"|the ad layer cannot start: .*no AdmobIdAndroid
jar_not_a_jar|--java jvm|2|mkdir java && printf 'not a jar' >java/mobgates.jar|--java jvm: .*not a jar: .*assets_jar_not_a_jar/java/mobgates.jar
jar_cut_short|--java jvm|2|mkdir java && head -c 3000 "$JAR" >java/mobgates.jar|--java jvm: .*ClassNotFoundException: com/mobgates/engine/.*java/mobgates.jar
jar_without_sdk|--java jvm|2|jar_without com/qiroads/qiroplugin/QiroSDK|--java jvm: .*ClassNotFoundException: com.qiroads.qiroplugin.QiroSDK (class path .*java/mobgates.jar)
jar_without_support|--java jvm|2|jar_without com/qiroplugin/support/IOnSupport|ClassNotFoundException: com.qiroplugin.support.IOnSupport
CASES
# The shipped jar in the assets folder plays.
if [ "$JVM" = yes ]; then
    assets="$TMP/assets_shipped_jar"
    cp -r "$SRC/assets" "$assets" && mkdir "$assets/java" && cp "$JAR" "$assets/java/"
    "$BIN" --data-dir "$TMP/data_shipped" --assets "$assets" --headless --frames 30 --java jvm >"$TMP/out" 2>"$TMP/err"
    RC=$?
    [ "$RC" -eq 0 ] || fail "shipped jar: exit $RC, expected 0"
fi
finish
