#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The game hosted by Java (mobgates-java: a Java launcher loads the game's library and runs it on a thread Java
# started, with the assets from the package) plays as the command does with the JVM embedded: every level's
# seeded round, the plugin demo's start path and a busy ad network leave the same trace, byte for byte. And a
# native thread reaches the makers' classes through the class loader captured at load, where plain FindClass
# finds nothing, as on a phone.
. "$(dirname "$0")/helpers/common.bash"
. "$(dirname "$0")/helpers/hosted.bash"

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
cp "$SRC/tests/cli/fixtures/busy_ads_sim.json" "$busy"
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

# Away and back (the script's "T app pause" / "T app resume", or the launcher's own): nothing moves meanwhile,
# so the trace is the one of a run that stayed, but for one pause line each way.
. "$(dirname "$0")/helpers/ads_assets.bash"
full_tier_assets "$TMP/tiers"
echo '{"units": {"*": {"latency": 0.3, "show_time": 1.0, "duration": 4.0}}}' >"$TMP/slow_close.json"
printf '10.0 app pause\n12.5 app resume\n' >"$TMP/round_away.txt"
printf '3.0 ads InterstitialShow\n' >"$TMP/inter.txt"
# The interstitial is up from 3.0 until the viewer closes it at run time 4.0: away from 3.5 to 5.5.
printf '3.0 ads InterstitialShow\n3.5 app pause\n5.5 app resume\n' >"$TMP/inter_away.txt"
# away NAME "STAY FLAGS" "AWAY FLAGS" "AWAY JVM OPTIONS" FLAGS...
away() {
    local name=$1 stay=$2 go=$3 go_jvm=$4
    shift 4
    # shellcheck disable=SC2086
    "$HOSTED" --data-dir "$TMP/$name.stay" --trace "$TMP/$name.stay.jsonl" "$@" $stay >/dev/null 2>"$TMP/err" ||
        { fail "$name: exit $? staying"; return; }
    # shellcheck disable=SC2086
    MOBGATES_JAVA_OPTIONS="$go_jvm" "$HOSTED" --data-dir "$TMP/$name.go" --trace "$TMP/$name.go.jsonl" "$@" $go \
        >/dev/null 2>"$TMP/err" || { fail "$name: exit $? going away"; return; }
    python3 - "$TMP/$name.stay.jsonl" "$TMP/$name.go.jsonl" "$name" <<'PY' || fail "$name: away and back changed the run"
import json, sys
stay, go = ([json.loads(l) for l in open(p)] for p in sys.argv[1:3])
app = [e for e in go if e["kind"] == "pause" and e.get("reason") == "app"]
rest = [e for e in go if not (e["kind"] == "pause" and e.get("reason") == "app")]
ok = len(app) >= 2 and [e["paused"] for e in app] == [True, False] * (len(app) // 2)
if not ok:
    print(f"{sys.argv[3]}: app pause lines {app}")
if rest != stay:
    i = next((i for i, (a, b) in enumerate(zip(stay, rest)) if a != b), min(len(stay), len(rest)))
    print(f"{sys.argv[3]}: differs at line {i}: {stay[i] if i < len(stay) else '(end)'} / {rest[i] if i < len(rest) else '(end)'}")
    ok = False
sys.exit(0 if ok else 1)
PY
}
away round_script "" "--input $TMP/round_away.txt" "" --headless --autoplay --level 2 --seed 11
away inter_script "--input $TMP/inter.txt" "--input $TMP/inter_away.txt" "" --headless --autoplay --level 1 \
    --seed 11 --assets "$TMP/tiers" --ads-sim "$TMP/slow_close.json"
away round_launcher "" "" "-Dmobgates.away=300:400,900:200" --headless --autoplay --level 3 --seed 11

# What the bridge holds, sampled a minute of game time (MOBGATES_JAVA_STATS, for bench/jvm_soak.sh): the
# hosted bridge is attached when Java loads the library, before any run, and still samples the run's minutes.
MOBGATES_JAVA_STATS="$TMP/stats.jsonl" "$HOSTED" --data-dir "$TMP/stats" --headless --seconds 130 >/dev/null \
    2>"$TMP/err" || fail "stats: exit $?"
[ "$(grep -c '"global_refs"' "$TMP/stats.jsonl" 2>/dev/null)" = 3 ] ||
    fail "stats: not one sample a minute of a 130 s run: $(cat "$TMP/stats.jsonl" 2>/dev/null)"

# Ended by the system mid-run: the launcher winds the run down, so the bot's summary is printed, the analytics
# log holds whole lines only and the prefs read back.
"$HOSTED" --data-dir "$TMP/ended" --trace "$TMP/ended.jsonl" --headless --autoplay --rounds 1000 --level 0 \
    --dt 0.0005 >"$TMP/out" 2>"$TMP/err" &
pid=$!
sleep 2
kill -TERM "$pid"
wait "$pid"
grep -q "^level=0 " "$TMP/out" || fail "ended by the system: no summary, so the run was not wound down"
python3 - "$TMP/ended" "$TMP/ended.jsonl" <<'PY' || fail "ended by the system: the files are not whole"
import json, sqlite3, sys
for line in open(f"{sys.argv[1]}/analytics.jsonl"):
    json.loads(line)
for line in open(sys.argv[2]):
    json.loads(line)
sqlite3.connect(f"file:{sys.argv[1]}/prefs.sqlite?mode=ro", uri=True).execute("select * from sqlite_master").fetchall()
PY
finish
