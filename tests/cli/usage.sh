# SPDX-License-Identifier: MIT
# Bad flags and values are usage errors: a message on stderr, nothing on stdout, exit code 2.
. "$(dirname "$0")/helpers/common.bash"

while IFS= read -r args; do
    [ -z "$args" ] && continue
    # shellcheck disable=SC2086
    run --headless --scene "$FIX/tiny.json" $args
    [ "$RC" -eq 2 ] || fail "$args: exit $RC, expected 2"
    [ -s "$TMP/err" ] || fail "$args: no message on stderr"
    [ -s "$TMP/out" ] && fail "$args: wrote to stdout"
done <<'CASES'
--bogus
--seconds abc
--seconds -1
--frames many
--frames -3
--seed -1
--dt 0
--dt -0.1
--size 720
--size 0x100
--size 720x0
--size 720x1280x3
--input /nonexistent/script.txt
--ads-sim /nonexistent/ads.json
--at 1
--trace
--autoplay-delay -1
--level -2
--level 6
--level 1.5
--log loud
--input tests/cli/fixtures/bad_script.txt
--trace /nonexistent/dir/trace.jsonl
--frames 18446744073709551616
--frames 1000000001
--seed 99999999999999999999
--dt 1e-300
--dt 0.0000009
--seconds 1e300
--dt 0.000001 --seconds 1001
--size 16384x16384
--size 8193x100
--screenshot x.png --at 1e12
--dt 1.5
--dt 1e300
--seconds 0x10
--at 0x1 --screenshot x.png
--dt 1e-2x
--autoplay --rounds 100001
--autoplay --rounds 18446744073709551615
--autoplay-delay 60.5
--autoplay-delay 1e308
CASES

# Values at the limits are taken.
run --headless --scene "$FIX/tiny.json" --frames 1 --dt 0.000001 --seconds 1000 --size 8192x16
[ "$RC" -eq 0 ] || fail "values at the limits: exit $RC: $(cat "$TMP/err")"
run --headless --autoplay --frames 1 --dt 1 --seconds 1e9 --rounds 100000 --autoplay-delay 60
[ "$RC" -eq 0 ] || fail "values at the upper limits: exit $RC: $(cat "$TMP/err")"

# A trace that cannot be written fails the run and says why, whatever the rest of the run did.
if [ -w /dev/full ]; then
    run --headless --seconds 0.5 --trace /dev/full
    [ "$RC" -eq 1 ] || fail "--trace /dev/full: exit $RC, expected 1"
    grep -q "/dev/full: cannot write the trace: No space left on device" "$TMP/err" ||
        fail "--trace /dev/full: $(cat "$TMP/err")"
fi

# A usage error leaves an existing trace file byte for byte as it was, and makes none where there was none,
# whether it is found while reading the flags or the files they name.
printf '{"units": {"*": {"latancy": 1}}}' >"$TMP/bad_sim.json"
while IFS= read -r args; do
    [ -z "$args" ] && continue
    printf 'an earlier trace\n' >"$TMP/kept.jsonl"
    before=$(sha256sum <"$TMP/kept.jsonl")
    # shellcheck disable=SC2086
    run --headless --frames 5 --trace "$TMP/kept.jsonl" $args
    [ "$RC" -eq 2 ] || fail "trace kept, $args: exit $RC, expected 2"
    [ "$(sha256sum <"$TMP/kept.jsonl")" = "$before" ] || fail "trace kept, $args: the file changed"
    rm -f "$TMP/new.jsonl"
    # shellcheck disable=SC2086
    run --headless --frames 5 --trace "$TMP/new.jsonl" $args
    [ ! -e "$TMP/new.jsonl" ] || fail "trace kept, $args: a trace file was made"
done <<CASES
--size 0x0
--ads-sim $TMP/bad_sim.json
--input $FIX/bad_script.txt
--scene $FIX/bad_malformed.json
--scene $FIX/bad_dangling.json
CASES
# A run that starts writes it afresh.
printf 'an earlier trace\n' >"$TMP/kept.jsonl"
run --headless --frames 5 --trace "$TMP/kept.jsonl"
[ "$RC" -eq 0 ] && ! grep -q "an earlier trace" "$TMP/kept.jsonl" && grep -q '"frame":1' "$TMP/kept.jsonl" ||
    fail "a run does not write its trace over the earlier one"

# The message names what was not understood and, when one is close, the flag that was meant; a ./dev verb
# points to ./dev. A line "ARGS|TEXT" wants TEXT in the message; "ARGS|!TEXT" wants it absent.
while IFS='|' read -r args want; do
    # shellcheck disable=SC2086
    run --headless --scene "$FIX/tiny.json" $args
    [ "$RC" -eq 2 ] || fail "$args: exit $RC, expected 2"
    if [ "${want#!}" != "$want" ]; then
        grep -qF -- "${want#!}" "$TMP/err" && fail "$args: message has '${want#!}'"
    else
        grep -qF -- "$want" "$TMP/err" || fail "$args: message lacks '$want'"
    fi
done <<'CASES'
--levle 2|unknown flag --levle; did you mean --level?
--levle=2|unknown flag --levle; did you mean --level?
-level 2|did you mean --level?
--head|did you mean --headless?
--sed 4|did you mean --seed?
--zzzzzz|unknown flag --zzzzzz
--zzzzzz|!did you mean
play|'play' is a ./dev command
package|'package' is a ./dev command
web|'web' is a ./dev command
help|did you mean --help?
headless|unexpected argument 'headless'; mobgates takes flags only (did you mean --headless?)
foo|unexpected argument 'foo'
foo|!did you mean
plya|did you mean ./dev play, in the source folder?
--level|--level needs a value: --level K
--seconds|--seconds needs a value: --seconds S
--seconds 0x10|--seconds: expected a number >= 0 in decimals, got 0x10
--dt 2|--dt: at most 1 second, got 2
--autoplay --rounds 100001|--rounds: at most 100000, got 100001
CASES

# An empty file or folder (an unset variable in a caller's script) is refused, not taken for the default:
# an empty --data-dir would have the run write into the player's own data folder.
for flag in --data-dir --trace --screenshot --ads-report; do
    run --headless --scene "$FIX/tiny.json" --frames 1 "$flag" ''
    [ "$RC" -eq 2 ] || fail "$flag '': exit $RC, expected 2"
    grep -qF -- "$flag needs a value" "$TMP/err" || fail "$flag '': $(cat "$TMP/err")"
done

# A relative XDG_DATA_HOME is ignored, as the XDG rules say: the data goes to ~/.local/share/mobgates.
(cd "$TMP" && HOME="$TMP/home" XDG_DATA_HOME=relative "$BIN" --assets "$SRC/assets" --headless --frames 1) \
    >"$TMP/out" 2>"$TMP/err"
[ -e "$TMP/relative" ] && fail "a relative XDG_DATA_HOME was used"
[ -e "$TMP/home/.local/share/mobgates/prefs.sqlite" ] || fail "a relative XDG_DATA_HOME: no data in ~/.local/share"

# A bad input script names its file and line.
run --headless --scene "$FIX/tiny.json" --input "$FIX/bad_script.txt"
grep -q "bad_script.txt:2: bad target" "$TMP/err" || fail "bad script message"

# --help lists every flag and exits 0.
run --help
[ "$RC" -eq 0 ] || fail "--help: exit $RC"
for flag in --headless --seconds --frames --dt --seed --scene --size --input --trace --data-dir --assets \
    --autoplay --autoplay-delay --level --ads-sim --check-scene --log --screenshot --at --help; do
    grep -q -- "$flag" "$TMP/out" || fail "--help does not list $flag"
done
grep -q "Input script" "$TMP/out" || fail "--help does not describe the input script"
grep -q "Exit codes" "$TMP/out" || fail "--help does not list the exit codes"
finish
