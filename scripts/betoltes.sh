#!/bin/sh
# Restore of a backup made by mentes.sh.
#
#   sh ./betoltes.sh NAME          a backup in mentes/ (NAME or NAME.tar.gz)
#   sh ./betoltes.sh /path/NAME.tar.gz
#   sh ./betoltes.sh mentes/betoltes_elotti_....db   the copy kept by an earlier restore
#
# Run in the program's working directory, while the program has closed its database. The
# backup is unpacked into a temporary directory and its database is checked (integrity
# check, the program's tables present); a damaged or foreign file is refused and nothing
# changes. Otherwise a copy of the current database is kept under mentes/ and the
# database is replaced in one rename. A name with blanks may arrive as several words; the
# words ">" and "hiba.txt" that the program adds at the end are ignored.
# Messages go to hiba.txt; the exit status is 0 only when the data were restored.

DB=szamla_fp_4_1_0_2016_utf8.db
LOG=hiba.txt
DIR=mentes
TABLES="'system','ptabla','szinek','hang','cikktorzs','ugyfelek','varosok','itjsztj','naptar1',\
'mszkifej','mktet','mszkifej_deviza','mktet_deviza'"
TABLE_COUNT=13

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
[ -n "$name" ] || fail "Nincs megadva a betöltendő mentés. Az adatok nem változtak."
case "$name" in
    */*) archive=$name ;;
    *.tar.gz | *.db) archive="$DIR/$name" ;;
    *) archive="$DIR/$name.tar.gz" ;;
esac
[ -f "$archive" ] || fail "Nem található a mentés: $archive. Az adatok nem változtak."

# The new file is made beside the database, so that the final rename stays on one disk.
work=$(mktemp -d ./.betoltes.XXXXXX 2>/dev/null) ||
    fail "A munkakönyvtárba nem lehet írni. Az adatok nem változtak."
trap 'rm -rf "$work"' EXIT
trap 'exit 1' HUP INT TERM

new="$work/$DB"
if [ "$(head -c 15 -- "$archive" 2>/dev/null)" = "SQLite format 3" ]; then
    cp -- "$archive" "$new" # a database copy kept by an earlier restore
else
    tar -xzf "$archive" -C "$work" -- "$DB" >>"$LOG" 2>&1
fi && [ -f "$new" ] && [ ! -L "$new" ] ||
    fail "A(z) $archive fájl nem adatmentés, vagy sérült. Az adatok nem változtak."
check=$(sql "$new" "PRAGMA integrity_check;" 2>&1)
[ "$check" = "ok" ] ||
    fail "A mentett adatbázis sérült, nem tölthető be: $check. Az adatok nem változtak."
found=$(sql "$new" "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND lower(name) IN ($TABLES);" 2>&1)
[ "$found" = "$TABLE_COUNT" ] ||
    fail "A(z) $archive nem a program adatmentése (hiányoznak a program táblái). Az adatok nem változtak."

if [ -e "$DB" ]; then
    mkdir -p "$DIR" 2>/dev/null
    stamp="$DIR/betoltes_elotti_$(date +%y%m%d_%H%M%S)"
    safety="$stamp.db"
    n=1
    while [ -e "$safety" ]; do n=$((n + 1)); safety="${stamp}_$n.db"; done
    # SQLite's own copy also recovers a database left half-written by a crash; a file
    # that is no database at all is kept as it is.
    sql "$DB" ".backup '$safety'" >>"$LOG" 2>&1 || cp -p -- "$DB" "$safety" ||
        fail "A jelenlegi adatbázisról nem készíthető biztonsági másolat ($safety). Az adatok nem változtak."
    # A journal beside the database belongs to the current file; it must not meet the new one.
    for leftover in "$DB-journal" "$DB-wal"; do
        [ -e "$leftover" ] &&
            fail "Az adatbázist egy másik program is használja ($leftover). Zárja be, majd próbálja újra. Az adatok nem változtak."
    done
fi

sync "$new" && mv -f -- "$new" "$DB" ||
    fail "Az adatbázis nem cserélhető le. Az adatok nem változtak."
say "Az adatok betöltése megtörtént: $archive"
[ -n "${safety:-}" ] && say "A betöltés előtti adatok másolata: $safety"
exit 0
