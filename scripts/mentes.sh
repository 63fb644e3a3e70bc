#!/bin/sh
# Backup of the program's data.
#
#   sh ./mentes.sh NAME
#
# Run in the program's working directory. Writes mentes/NAME.tar.zst holding a consistent
# copy of the database, made by SQLite's own backup while the program may have the file
# open and checked with an integrity check, a note of that check, and the report templates.
# An existing backup of the same name (also an older NAME.tar.gz) is never overwritten. A name with blanks may arrive as several words;
# the words ">" and "hiba.txt" that the program adds at the end are ignored.
# Messages go to hiba.txt; the exit status is 0 only when the backup is complete.

DB=szamla_fp_4_1_0_2016_utf8.db
LOG=hiba.txt
DIR=mentes
# Packed beside the copy: the copy's checksum. An archive is only published after the copy
# passed the integrity check, so a restore that finds this note and the same checksum knows
# the database it unpacked is byte for byte the one that was checked.
CHECKED="$DB.ellenorizve"

say() { printf '%s\n' "$*" >>"$LOG" 2>/dev/null || printf '%s\n' "$*" >&2; }
fail() { say "$*"; exit 1; }
sql() { sqlite3 -init /dev/null -batch -bail "$@"; }

: >"$LOG" 2>/dev/null
for tool in sqlite3 tar zstd; do
    command -v "$tool" >/dev/null 2>&1 || fail "A(z) $tool program nincs telepítve, pedig a mentéshez és a betöltéshez kell."
done

name=""
while [ $# -gt 0 ]; do
    [ $# -eq 2 ] && [ "$1" = ">" ] && [ "$2" = "hiba.txt" ] && break
    name="${name:+$name }$1"
    shift
done
[ -n "$name" ] || fail "Nincs megadva a mentés neve."
case "$name" in
    */*) fail "A mentés neve nem tartalmazhat „/” jelet: $name" ;;
esac

[ -f "$DB" ] || fail "Nem található az adatbázis ($DB) a munkakönyvtárban."
archive="$DIR/$name.tar.zst"
for existing in "$archive" "$DIR/$name.tar.gz"; do
    [ -e "$existing" ] && fail "Már van ilyen nevű mentés: $existing. A korábbi mentés megmaradt; adjon meg más mentési azonosítót."
done

mkdir -p "$DIR" 2>/dev/null && work=$(mktemp -d "$DIR/.mentes.XXXXXX" 2>/dev/null) ||
    fail "A mentések könyvtárába ($DIR) nem lehet írni. Az adatmentés nem készült el."
checking=""
trap '[ -n "$checking" ] && kill "$checking" 2>/dev/null; rm -rf "$work"' EXIT
trap 'exit 1' HUP INT TERM
mkdir "$work/adat" || fail "A mentések könyvtárába ($DIR) nem lehet írni. Az adatmentés nem készült el."

sql "$DB" ".backup '$work/adat/$DB'" >>"$LOG" 2>&1 ||
    fail "Az adatbázis nem másolható (sérült vagy nem olvasható, vagy betelt a lemez). Az adatmentés nem készült el."
copy="$work/adat/$DB"

# The check reads the copy on one core while the packing reads it on the other; the
# archive is published only once the check has said "ok". The copy is private to this
# script, so SQLite may map it into memory for the check (fewer system calls).
sqlite3 -init /dev/null -batch -bail -mmap 4294967296 "$copy" "PRAGMA integrity_check;" >"$work/check" 2>&1 &
checking=$!

(cd "$work/adat" && cksum "$DB" >"$CHECKED") ||
    fail "A mentések könyvtárába ($DIR) nem lehet írni. Az adatmentés nem készült el."
for template in *.lrf; do
    [ -f "$template" ] && { cp -p -- "$template" "$work/adat/" || fail "A(z) $template sablon nem másolható."; }
done
(cd "$work/adat" && tar -I "zstd -1 -q" -cf ../mentes.tar.zst -- *) 2>>"$LOG" &&
    sync "$work/mentes.tar.zst" ||
    fail "A mentés nem írható ki (betelt a lemez?). Az adatmentés nem készült el."

wait "$checking"
checking=""
check=$(cat "$work/check")
[ "$check" = "ok" ] ||
    fail "Az adatbázis ellenőrzése hibát talált, az adatmentés nem készült el: $check"

# A hard link never replaces an existing file, not even one made a moment ago.
if ! ln "$work/mentes.tar.zst" "$archive" 2>/dev/null; then
    [ -e "$archive" ] &&
        fail "Már van ilyen nevű mentés: $archive. A korábbi mentés megmaradt; adjon meg más mentési azonosítót."
    fail "A mentés nem írható ki ($archive). Az adatmentés nem készült el."
fi

say "Az adatmentés elkészült: $archive"
