#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A disk that fails to sync what was written (EIO from fsync or fdatasync, made by strace's fault injection):
# what the sync would have made durable is reported as not kept, never as kept, and the store keeps its
# last committed best.
#   sync_faults.sh MOBGATES_BINARY SOURCE_DIR
source "$(dirname "$0")/helpers/common.bash"
need_tools strace sqlite3
strace -f -o /dev/null -e trace=none true 2>/dev/null || { echo "skipped: strace cannot trace here"; exit 77; }

# Level 1 with this seed scores 10, above the stored 3.
round=(--headless --autoplay --level 1 --seed 4)
stored() { sqlite3 "$1/prefs.sqlite" "SELECT value FROM prefs WHERE key = 'res'"; }

# call   which  the summary       stderr names                            the store's best after
cases="
fsync      1    best=10           analytics:_cannot_write                 10
fdatasync  1    best_saved=no     cannot_write_'res'                      3
"
while read -r call n summary said best; do
  [ -n "$call" ] || continue
  data="$TMP/$call"
  mkdir -p "$data"
  sqlite3 "$data/prefs.sqlite" "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value);
    INSERT INTO prefs VALUES ('res', 0, 3)"
  # The leak checker cannot work under a tracer; the sanitizer build still checks memory errors here.
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    strace -f -o /dev/null -e "inject=$call:error=EIO:when=$n" "$BIN" "${round[@]}" --data-dir "$data" \
      >"$TMP/out" 2>"$TMP/err" || fail "$call: exit $?"
  grep -qF -- "$summary" "$TMP/out" || fail "$call: the summary lacks '$summary'"
  grep -qF -- "${said//_/ }" "$TMP/err" || fail "$call: stderr does not say '${said//_/ }'"
  [ "$(stored "$data")" = "$best" ] || fail "$call: the store holds $(stored "$data"), expected $best"
  "$BIN" "${round[@]}" --data-dir "$data" >"$TMP/out" 2>"$TMP/err" || fail "$call: the next run: exit $?"
  grep -q 'best=10 ' "$TMP/out" && ! grep -q 'best_saved=no' "$TMP/out" || fail "$call: the next run"
done <<<"$cases"
finish
