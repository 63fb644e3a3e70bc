#!/bin/sh
# Backup of the program's data.
#
#   sh ./mentes.sh NAME
#
# Run in the program's working directory. Writes mentes/NAME.tar.gz holding a consistent
# copy of the database, made by SQLite's own backup while the program may have the file
# open and checked with an integrity check, and the report templates. An existing backup
# of the same name is never overwritten. A name with blanks may arrive as several words;
# the words ">" and "hiba.txt" that the program adds at the end are ignored.
# Messages go to hiba.txt; the exit status is 0 only when the backup is complete.

DB=szamla_fp_4_1_0_2016_utf8.db
LOG=hiba.txt
DIR=mentes

say() { printf '%s\n' "$*" >>"$LOG" 2>/dev/null || printf '%s\n' "$*" >&2; }
fail() { say "$*"; exit 1; }
sql() { sqlite3 -init /dev/null -batch -bail "$@"; }

: >"$LOG" 2>/dev/null
for tool in sqlite3 tar gzip; do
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
archive="$DIR/$name.tar.gz"
[ -e "$archive" ] && fail "Már van ilyen nevű mentés: $archive. A korábbi mentés megmaradt; adjon meg más mentési azonosítót."

mkdir -p "$DIR" 2>/dev/null && work=$(mktemp -d "$DIR/.mentes.XXXXXX" 2>/dev/null) ||
    fail "A mentések könyvtárába ($DIR) nem lehet írni. Az adatmentés nem készült el."
trap 'rm -rf "$work"' EXIT
trap 'exit 1' HUP INT TERM
mkdir "$work/adat" || fail "A mentések könyvtárába ($DIR) nem lehet írni. Az adatmentés nem készült el."

sql "$DB" ".backup '$work/adat/$DB'" >>"$LOG" 2>&1 ||
    fail "Az adatbázis nem másolható (sérült vagy nem olvasható, vagy betelt a lemez). Az adatmentés nem készült el."
check=$(sql "$work/adat/$DB" "PRAGMA integrity_check;" 2>&1)
[ "$check" = "ok" ] ||
    fail "Az adatbázis ellenőrzése hibát talált, az adatmentés nem készült el: $check"

for template in *.lrf; do
    [ -f "$template" ] && { cp -p -- "$template" "$work/adat/" || fail "A(z) $template sablon nem másolható."; }
done

(cd "$work/adat" && tar -I "gzip -1" -cf ../mentes.tar.gz -- *) 2>>"$LOG" &&
    sync "$work/mentes.tar.gz" ||
    fail "A mentés nem írható ki (betelt a lemez?). Az adatmentés nem készült el."
# A hard link never replaces an existing file, not even one made a moment ago.
if ! ln "$work/mentes.tar.gz" "$archive" 2>/dev/null; then
    [ -e "$archive" ] &&
        fail "Már van ilyen nevű mentés: $archive. A korábbi mentés megmaradt; adjon meg más mentési azonosítót."
    fail "A mentés nem írható ki ($archive). Az adatmentés nem készült el."
fi

say "Az adatmentés elkészült: $archive"
