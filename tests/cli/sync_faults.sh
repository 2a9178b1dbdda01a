#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A disk that fails to sync what was written (EIO from fsync or fdatasync, made by strace's fault injection):
# what the sync would have made durable is reported as not kept, never as kept, and the store keeps its
# last committed best.
#   sync_faults.sh MOBGATES_BINARY SOURCE_DIR
set -euo pipefail
bin="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
command -v strace >/dev/null || { echo "skipped: no strace command"; exit 77; }
command -v sqlite3 >/dev/null || { echo "skipped: no sqlite3 command"; exit 77; }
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
  data="$tmp/$call"
  mkdir -p "$data"
  sqlite3 "$data/prefs.sqlite" "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value);
    INSERT INTO prefs VALUES ('res', 0, 3)"
  line="$(strace -f -o /dev/null -e "inject=$call:error=EIO:when=$n" "$bin" "${round[@]}" --data-dir "$data" 2>"$tmp/err")" ||
    fail "$call: exit $?: $(cat "$tmp/err")"
  grep -qF -- "$summary" <<<"$line" || fail "$call: the summary lacks '$summary': $line"
  grep -qF -- "${said//_/ }" "$tmp/err" || fail "$call: stderr does not say '${said//_/ }': $(cat "$tmp/err")"
  [ "$(stored "$data")" = "$best" ] || fail "$call: the store holds $(stored "$data"), expected $best"
  next="$("$bin" "${round[@]}" --data-dir "$data" 2>&1)"
  grep -q 'best=10 ' <<<"$next" && ! grep -q 'best_saved=no' <<<"$next" || fail "$call: the next run: $next"
  echo "ok: $call: $line"
done <<<"$cases"
