#!/usr/bin/env bash
# The game hosted by Java (mobgates-java: a Java launcher loads the game's library and runs it on a thread Java
# started, with the assets from the package) plays as the command does with the JVM embedded: every level's
# seeded round, the plugin demo's start path and a busy ad network leave the same trace, byte for byte. And a
# native thread reaches the makers' classes through the class loader captured at load, where plain FindClass
# finds nothing, as on a phone.
. "$(dirname "$0")/helpers/common.bash"
BUILD=$(dirname "$BIN")
HOSTED="$BUILD/mobgates-java"
if [ ! -x "$HOSTED" ]; then
    echo "skipped: no $HOSTED (this build found no JDK)"
    exit 77
fi
# A sanitizer's run-time must be the first library of its process, and here the process is the JVM's.
if ldd "$BUILD/libmobgates_game.so" | grep -Eq "lib(asan|tsan)"; then
    echo "skipped: the game library is built with a sanitizer, which a JVM cannot load"
    exit 77
fi

# The probe's own package and library in place of the game's.
MOBGATES_JAVA_OPTIONS="-Dmobgates.activity=com.mobgates.test.hosted.ThreadProbe \
-Dmobgates.package=$BUILD/java/thread-probe.jar:$BUILD/java/mobgates.jar -Djava.library.path=$BUILD/tests" \
    "$HOSTED" >"$TMP/out" 2>"$TMP/err"
RC=$?
[ "$RC" -eq 0 ] || fail "the thread probe: exit $RC"
grep -Eq "^plain FindClass: not found \(java.lang.(NoClassDefFoundError|ClassNotFoundException)\)$" "$TMP/out" ||
    fail "plain FindClass from a native thread did not fail as on a phone"
grep -qx "bridge: finishing false -> true" "$TMP/out" || fail "the bridge did not reach the makers' class from a native thread"

busy="$TMP/busy.json"
cat >"$busy" <<'JSON'
{"units": {"*": {"latency": 0.25, "click": true, "rewarded": "close", "show_time": 1.5, "duration": 3.0},
           "ca-app-pub-3940256099942544/6300978111": {"fail": "Network Error", "latency": 0.5},
           "demo-admob-banner-high": {"fail": "No Fill", "latency": 0.2},
           "demo-admob-banner-low": {"fail": "Network Error", "latency": 0.3},
           "demo-admob-inter-high": {"fail": "No Fill"},
           "demo-admob-banner-medium": {"answers": ["No Fill", "Network Error", "fill", "No Fill"]}},
 "java": {"ready_after": 0.2, "retry_after": 2.0}}
JSON
cat >"$TMP/demo.txt" <<'SCRIPT'
1.0 tap 40,160
1.5 tap 40,320
2.0 tap 360,160
2.5 answer popup 1
8.0 tap 280,160
16.0 tap 280,320
22.0 tap 120,320
22.5 tap 120,160
23.0 tap 200,160
28.0 tap 280,160
40.0 tap 200,160
SCRIPT

# same NAME FLAGS...: the embedded run (assets from the folder), the hosted one (assets from the package), and
# with --assets the hosted one from the folder as well.
same() {
    local name=$1
    shift
    local assets=(--assets "$SRC/assets")
    [[ " $* " == *" --assets "* ]] && assets=()
    "$BIN" --java jvm "${assets[@]}" --data-dir "$TMP/$name.e" --trace "$TMP/$name.e.jsonl" "$@" \
        >"$TMP/$name.e.out" 2>"$TMP/err"
    local rc_e=$?
    "$HOSTED" --data-dir "$TMP/$name.h" --trace "$TMP/$name.h.jsonl" "$@" >"$TMP/$name.h.out" 2>"$TMP/err"
    RC=$?
    [ "$rc_e" -eq 0 ] && [ "$RC" -eq 0 ] || { fail "$name: exit $rc_e embedded, $RC hosted"; return; }
    # Under the JVM's JNI checker (.ci/jni.sh) it must have nothing to say.
    ! grep -i "warning" "$TMP/err" || fail "$name: the JVM warned"
    [ "$(grep -c '"kind":"java"' "$TMP/$name.h.jsonl")" -ge 2 ] || fail "$name: nothing crossed to Java"
    cmp -s "$TMP/$name.e.jsonl" "$TMP/$name.h.jsonl" ||
        fail "$name: the traces differ: $(diff "$TMP/$name.e.jsonl" "$TMP/$name.h.jsonl" | head -6)"
    # The bot's summary, but for its wall time.
    [ "$(sed 's/ wall_ms=.*//' "$TMP/$name.e.out")" = "$(sed 's/ wall_ms=.*//' "$TMP/$name.h.out")" ] ||
        fail "$name: the summaries differ"
}

for level in 0 1 2 3 4 5; do
    same "level$level" --headless --autoplay --level "$level" --seed 11
done
same demo --headless --seconds 45 --seed 11 --scene "$SRC/assets/scenes/plugin_demo.json" --size 480x960 \
    --input "$TMP/demo.txt"
same demo_busy --headless --seconds 45 --seed 11 --scene "$SRC/assets/scenes/plugin_demo.json" --size 480x960 \
    --input "$TMP/demo.txt" --ads-sim "$busy"
same busy_round --headless --autoplay --level 2 --seed 11 --ads-sim "$busy"
same level4_folder --headless --autoplay --level 4 --seed 11 --assets "$SRC/assets"
finish
