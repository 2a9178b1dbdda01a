#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What a round does with the data folder under each storage fault, over real files on a small memory file
# system of its own: the summary's best= and best_saved=, the store on disk afterwards, and the next run's
# best once the fault is gone. The best that was readable before a run is never lower after it.
#   storage_faults.sh MOBGATES_BINARY SOURCE_DIR
set -euo pipefail
bin="$1"
tmp="$(mktemp -d)"
chmod 755 "$tmp"  # an unprivileged case goes through it
mounts=()
holder=""
cleanup() {
  [ -z "$holder" ] || kill "$holder" 2>/dev/null || true
  for m in "${mounts[@]}"; do umount "$m" 2>/dev/null || umount -l "$m" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
if ! mkdir "$tmp/probe" || ! mount -t tmpfs -o size=64k tmpfs "$tmp/probe" 2>/dev/null; then
  echo "skipped: this machine does not let the test mount a small file system (run as root outside a locked-down container)"
  exit 77
fi
umount "$tmp/probe"
command -v sqlite3 >/dev/null || { echo "skipped: no sqlite3 command"; exit 77; }

# Level 1 with this seed scores 10: above a best of 3 (the round must be written), below 16 (it must not be).
round=(--headless --autoplay --level 1 --seed 4)
nobody=65534

field() { sed -n "s/.*\b$1=\([0-9a-z]*\).*/\1/p" <<<"$2"; }
stored() { sqlite3 "$1" "SELECT value FROM prefs WHERE key = 'res' AND kind = 0 ORDER BY value DESC LIMIT 1" 2>/dev/null || true; }
hash() { sha256sum "$1" | cut -d' ' -f1; }
launch() {  # the game with the case's environment, as an unprivileged user where the case asks
  local drop=()
  [ -z "$runner" ] || [ "$(id -u)" -ne 0 ] || drop=(setpriv --reuid=$nobody --regid=$nobody --clear-groups)
  env -u XDG_DATA_HOME $env "${drop[@]}" "$bin" "$@"
}

make_store() {  # FILE BEST [SCHEMA]
  local schema="${3:-CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)}"
  sqlite3 "$1" "$schema; INSERT INTO prefs VALUES ('res', 0, $2); INSERT INTO prefs VALUES ('name', 2, 'ann')"
}
fill_up() { dd if=/dev/zero of="$1/fill" bs=4k 2>/dev/null || true; }

# Each case makes $mnt/data (the data folder) and may set $dir (what --data-dir gets, default the data folder),
# $env (extra environment) and $runner (nobody: run unprivileged). heal undoes the fault before the next run.
case_full_disk_at_open() { fill_up "$mnt"; }  # no store yet, and no room to make one
heal_full_disk_at_open() { rm -f "$mnt/fill"; }
case_full_disk_at_write() { make_store "$mnt/data/prefs.sqlite" 3; "$bin" "${round[@]}" --data-dir "$mnt/data" --frames 1 >/dev/null; sqlite3 "$mnt/data/prefs.sqlite" "UPDATE prefs SET value = 3 WHERE key = 'res'"; fill_up "$mnt"; }
heal_full_disk_at_write() { rm -f "$mnt/fill"; }
case_read_only_file() { make_store "$mnt/data/prefs.sqlite" 3; chown -R $nobody "$mnt/data"; chmod 444 "$mnt/data/prefs.sqlite"; runner=nobody; }
heal_read_only_file() { chmod 644 "$mnt/data/prefs.sqlite"; }
case_read_only_folder() { make_store "$mnt/data/prefs.sqlite" 3; mount -o remount,ro "$mnt"; }
heal_read_only_folder() { mount -o remount,rw "$mnt"; }
case_read_only_higher() {  # nothing to write: the best and the level's best are higher already
  make_store "$mnt/data/prefs.sqlite" 16
  sqlite3 "$mnt/data/prefs.sqlite" "INSERT INTO prefs VALUES ('res_1', 0, 16)"
  mount -o remount,ro "$mnt"
}
heal_read_only_higher() { mount -o remount,rw "$mnt"; }
case_unwritable_home() { mkdir -p "$mnt/home"; mount -o remount,ro "$mnt"; dir=""; env="HOME=$mnt/home"; }
heal_unwritable_home() { mount -o remount,rw "$mnt"; }
case_lost_primary_key() { make_store "$mnt/data/prefs.sqlite" 16 "CREATE TABLE prefs (key TEXT NOT NULL, kind INTEGER NOT NULL, value)"; }
case_format_byte_3() { make_store "$mnt/data/prefs.sqlite" 16; printf '\003' | dd of="$mnt/data/prefs.sqlite" bs=1 seek=18 conv=notrunc status=none; }
case_aborting_trigger() { make_store "$mnt/data/prefs.sqlite" 16; sqlite3 "$mnt/data/prefs.sqlite" "CREATE TRIGGER t BEFORE UPDATE ON prefs BEGIN SELECT RAISE(ABORT, 'no'); END"; }
case_truncated_file() {
  make_store "$mnt/data/prefs.sqlite" 16
  sqlite3 "$mnt/data/prefs.sqlite" "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) INSERT INTO prefs SELECT 'pad' || i, 2, printf('%.200c', 'x') FROM n"
  truncate -s 8192 "$mnt/data/prefs.sqlite"
}
case_hot_journal_read_only() {  # a crash mid-write left its journal, then the folder went read-only
  make_store "$mnt/data/prefs.sqlite" 16
  sqlite3 "$mnt/data/prefs.sqlite" "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) INSERT INTO prefs SELECT 'pad' || i, 2, printf('%.200c', 'x') FROM n"
  python3 - "$mnt/data/prefs.sqlite" <<'PY'
import os, sqlite3, sys
db = sqlite3.connect(sys.argv[1], isolation_level=None)
db.execute("PRAGMA cache_size = 2")  # small, so the uncommitted change reaches the file
db.execute("BEGIN")
db.execute("UPDATE prefs SET value = 1 WHERE key = 'res'")
db.execute("UPDATE prefs SET value = printf('%.300c', 'y') WHERE kind = 2")
os._exit(0)
PY
  [ -s "$mnt/data/prefs.sqlite-journal" ] || fail "hot_journal_read_only: no journal was left"
  mount -o remount,ro "$mnt"
}
heal_hot_journal_read_only() { mount -o remount,rw "$mnt"; }
case_wal_read_only() {  # a store another program left in write-ahead mode, then the folder went read-only
  make_store "$mnt/data/prefs.sqlite" 16
  sqlite3 "$mnt/data/prefs.sqlite" "PRAGMA journal_mode = WAL" >/dev/null
  mount -o remount,ro "$mnt"
}
heal_wal_read_only() { mount -o remount,rw "$mnt"; }
case_held_by_another() {  # another program holds the store in a write transaction for the whole run
  make_store "$mnt/data/prefs.sqlite" 3
  mkfifo "$mnt/hold"
  sqlite3 "$mnt/data/prefs.sqlite" <"$mnt/hold" >/dev/null &
  holder=$!
  exec 7>"$mnt/hold"
  echo "BEGIN EXCLUSIVE; UPDATE prefs SET value = value;" >&7
  sleep 0.5
}
heal_held_by_another() { exec 7>&-; wait "$holder" || true; holder=""; }
case_garbage_header() { make_store "$mnt/data/prefs.sqlite" 16; printf 'not a store at all' | dd of="$mnt/data/prefs.sqlite" conv=notrunc status=none; }
case_symlinked_folder() { mkdir -p "$mnt/real"; make_store "$mnt/real/prefs.sqlite" 16; rmdir "$mnt/data"; ln -s real "$mnt/data"; }

# name               old  best=  saved  level  the store afterwards   next run's best  what stderr names
cases="
full_disk_at_open       -   10     no     no     absent-or-empty        10   no_space_left
full_disk_at_write      3   10     no     no     unchanged              10   no_space_left
read_only_file          3   10     no     no     unchanged              10   permission_denied
read_only_folder        3   10     no     no     unchanged              10   read-only_file_system
read_only_higher       16   16     yes    yes    unchanged              16   read-only_file_system
unwritable_home         -   10     no     no     absent-or-empty        10   read-only_file_system
lost_primary_key       16   16     yes    yes    set-aside              16   lost_its_primary_key
format_byte_3          16   16     yes    yes    set-aside              16   refuses_writes
aborting_trigger       16   16     yes    yes    set-aside              16   refuses_writes
truncated_file          ?   any    yes    yes    set-aside              any  damaged
hot_journal_read_only  16   16     yes    no     unchanged              16   values_are_read
wal_read_only          16   16     yes    no     unchanged              16   values_are_read
held_by_another         3   10     no     no     unchanged              10   held_by_another_process
garbage_header          -   10     yes    yes    set-aside              10   damaged
symlinked_folder       16   16     yes    yes    kept                   16   -
"
n=0
while read -r name old want_best want_saved want_level want_file want_next said; do
  [ -n "$name" ] || continue
  n=$((n + 1))
  mnt="$tmp/m$n"
  mkdir -p "$mnt"
  mount -t tmpfs -o size=1m tmpfs "$mnt"
  mounts+=("$mnt")
  mkdir -p "$mnt/data"
  dir="$mnt/data" env="" runner=""
  "case_$name"
  store="$mnt/data/prefs.sqlite"
  [ "$name" != unwritable_home ] || store="$mnt/home/.local/share/mobgates/prefs.sqlite"
  before="$( [ -f "$store" ] && hash "$store" || echo none)"

  args=("${round[@]}")
  [ -z "$dir" ] || args+=(--data-dir "$dir")
  status=0
  line="$(launch "${args[@]}" 2>"$tmp/$name.err")" || status=$?
  err="$(cat "$tmp/$name.err")"
  [ "$status" -eq 0 ] || fail "$name: exit $status: $err"
  result="$(field result "$line")"
  best="$(field best "$line")"
  saved="$(grep -q 'best_saved=no' <<<"$line" && echo no || echo yes)"
  [ "$want_best" = any ] || [ "$best" = "$want_best" ] || fail "$name: best=$best, expected $want_best: $line"
  [ "$best" -ge "$result" ] || fail "$name: best $best below the round's $result"
  [ "$saved" = "$want_saved" ] || fail "$name: saved=$saved, expected $want_saved: $line ($err)"
  level_saved="$(grep -q ' level_saved=no' <<<"$line" && echo no || echo yes)"
  [ "$level_saved" = "$want_level" ] || fail "$name: the level's best saved=$level_saved, expected $want_level: $line"
  if [ "$said" = - ]; then
    [ -z "$err" ] || fail "$name: a sound store, yet: $err"
  else
    grep -qi -- "${said//_/ }" <<<"$err" || fail "$name: stderr does not say '${said//_/ }': $err"
  fi
  if [ "$want_saved" = no ]; then
    ! grep -q -- '--data-dir' <<<"$err" || fail "$name: the message blames a flag not given: $err"
  fi
  aside="$(ls "$mnt/data/" 2>/dev/null | grep -c 'prefs\.sqlite\.damaged-' || true)"
  case "$want_file" in
    unchanged) [ "$(hash "$store")" = "$before" ] || fail "$name: the store was changed" ;;
    absent-or-empty) [ ! -s "$store" ] || [ -z "$(stored "$store")" ] || fail "$name: a store holding $(stored "$store")" ;;
    set-aside) [ "$aside" -eq 1 ] || fail "$name: $aside files set aside: $(ls "$mnt/data")"
               [ "$old" != 16 ] || [ "$(stored "$store")" = 16 ] || fail "$name: the fresh store holds '$(stored "$store")', not the old 16" ;;
    kept) [ "$(stored "$store")" = "$want_best" ] || fail "$name: the store holds '$(stored "$store")'" ;;
  esac
  [ "$want_file" = set-aside ] || [ "$aside" -eq 0 ] || fail "$name: a sound store was set aside: $(ls "$mnt/data")"
  [ "$name" != symlinked_folder ] || [ -L "$mnt/data" ] || fail "$name: the link to the data folder was replaced"

  if declare -F "heal_$name" >/dev/null; then "heal_$name"; fi
  line2="$(launch "${args[@]}" 2>"$tmp/$name.err2")" || fail "$name: the next run failed"
  next="$(field best "$line2")"
  [ "$want_next" = any ] || [ "$next" = "$want_next" ] || fail "$name: the next run's best=$next, expected $want_next"
  [ "$next" -ge "$best" ] || [ "$want_saved" = no ] || fail "$name: the next run's best $next is below $best"
  ! grep -q 'best_saved=no\|level_saved=no' <<<"$line2" || fail "$name: once the fault is gone the result is still not kept: $line2 ($(cat "$tmp/$name.err2"))"
  echo "ok: $name: best=$best best_saved=$saved, store $want_file, next best=$next"
  umount "$mnt"
done <<<"$cases"
