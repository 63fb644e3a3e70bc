#!/bin/sh
# Restore of a backup made by mentes.sh.
#
#   sh ./betoltes.sh NAME          a backup in mentes/ (NAME, NAME.tar.zst, or NAME.tar.gz of
#                                  the earlier backups)
#   sh ./betoltes.sh /path/NAME.tar.zst
#   sh ./betoltes.sh mentes/betoltes_elotti_....db   the copy kept by an earlier restore
#
# Run in the program's working directory, while the program has closed its database. The
# backup is unpacked into a temporary directory and its database is checked: SQLite's
# integrity check, the program's tables, and, when the program started the script, the
# program's own opening check ("$SZAMLA_ELLENORZO --adatbazis-ellenorzes FILE": every table
# and column it reads). A damaged or foreign file is refused and nothing changes. Otherwise
# the file gets the mode the program gives a new database, the current database is kept
# under mentes/ and the database is replaced in one rename. The name comes as one argument
# (several words are joined with one blank); the words ">" and "hiba.txt" that the program
# adds at the end are ignored.
# The work is done in .betoltes-felkesz.PID.XXXXXX; each run first removes such folders whose
# run has ended without removing its own (a killed run).
# Messages go to hiba.txt; the exit status is 0 only when the data were restored.

DB=szamla_fp_4_1_0_2016_utf8.db
LOG=hiba.txt
DIR=mentes
# mentes.sh packs a note of its check beside the database. Anyone who writes an archive can
# write such a note, so it is never taken as proof: the integrity check always runs.
WORK_PREFIX=.betoltes-felkesz
TABLES="'system','ptabla','szinek','hang','cikktorzs','ugyfelek','varosok','itjsztj','naptar1',\
'mszkifej','mktet','mszkifej_deviza','mktet_deviza'"
TABLE_COUNT=13

say() { printf '%s\n' "$*" >>"$LOG" 2>/dev/null || printf '%s\n' "$*" >&2; }
fail() { say "$*"; exit 1; }
sql() { sqlite3 -init /dev/null -batch -bail "$@"; }
running() { if [ -d /proc ]; then [ -d "/proc/$1" ]; else kill -0 "$1" 2>/dev/null; fi; }
# Work folders of this kind whose run has ended; the earlier name (".betoltes.XXXXXX") once
# it is an hour old. Nothing else is touched.
remove_leftovers() {
    for old in ./"$WORK_PREFIX".*; do
        [ -d "$old" ] && [ ! -L "$old" ] || continue
        pid=${old#"./$WORK_PREFIX."}
        pid=${pid%%.*}
        case "$pid" in '' | *[!0-9]*) continue ;; esac
        running "$pid" || rm -rf -- "$old"
    done
    find . -maxdepth 1 -type d -name '.betoltes.??????' -mmin +60 -exec rm -rf {} + 2>/dev/null
}
# True when the disk of the folder has (next to) no free space left.
disk_full() {
    free=$(df -Pk -- "$1" 2>/dev/null | awk 'NR == 2 { print $4 }')
    [ -n "$free" ] && [ "$free" -lt 64 ]
}
FULL="Betelt a lemez: a munkakönyvtárban nincs elég szabad hely a mentés kibontásához. Szabadítson fel helyet, majd próbálja újra. Az adatok nem változtak."

: >"$LOG" 2>/dev/null
need() {
    command -v "$1" >/dev/null 2>&1 || fail "A(z) $1 program nincs telepítve, pedig a mentéshez és a betöltéshez kell."
}
need sqlite3
need tar

name=""
while [ $# -gt 0 ]; do
    [ $# -eq 2 ] && [ "$1" = ">" ] && [ "$2" = "hiba.txt" ] && break
    name="${name:+$name }$1"
    shift
done
[ -n "$name" ] || fail "Nincs megadva a betöltendő mentés. Az adatok nem változtak."
case "$name" in
    */*) archive=$name ;;
    *.tar.zst | *.tar.gz | *.db) archive="$DIR/$name" ;;
    *)
        archive="$DIR/$name.tar.zst"
        [ ! -e "$archive" ] && [ -e "$DIR/$name.tar.gz" ] && archive="$DIR/$name.tar.gz"
        ;;
esac
[ -f "$archive" ] || fail "Nem található a mentés: $archive. Az adatok nem változtak."

# The new file is made beside the database, so that the final rename stays on one disk.
remove_leftovers
work=$(mktemp -d "./$WORK_PREFIX.$$.XXXXXX" 2>/dev/null) || {
    disk_full . && fail "$FULL"
    fail "A munkakönyvtárba nem lehet írni. Az adatok nem változtak."
}
trap 'rm -rf "$work"' EXIT
trap 'exit 1' HUP INT TERM

new="$work/$DB"
# The packing is known by the file's first bytes, whatever its name (tar adds -d).
case "$(head -c 4 -- "$archive" 2>/dev/null | od -An -tx1 | tr -d ' \n')" in
    28b52ffd) need zstd; unpack="zstd -q" ;;
    1f8b*) need gzip; unpack="gzip" ;;
    *) unpack="" ;;
esac
error=""
if [ "$(head -c 15 -- "$archive" 2>/dev/null)" = "SQLite format 3" ]; then
    error=$(cp -- "$archive" "$new" 2>&1) # a database copy kept by an earlier restore
else
    # The database only; a journal under the database's name never comes along.
    [ -n "$unpack" ] &&
        error=$(tar -I "$unpack" -xf "$archive" -C "$work" --wildcards --exclude="$DB-*" -- "$DB" 2>&1)
fi && [ -f "$new" ] && [ ! -L "$new" ] || {
    case "$error" in *"No space"* | *"quota"*) fail "$FULL" ;; esac
    disk_full . && fail "$FULL"
    [ -n "$error" ] && say "$error"
    fail "A(z) $archive fájl nem adatmentés, vagy sérült. Az adatok nem változtak."
}
# The mode the program gives a new database, whatever the archive member had.
chmod "$(printf '%o' $((0644 & ~0$(umask))))" "$new" ||
    fail "A kibontott adatbázis jogosultságai nem állíthatók be. Az adatok nem változtak."
check=$(sql -mmap 4294967296 "$new" "PRAGMA integrity_check;" 2>&1)
[ "$check" = "ok" ] ||
    fail "A mentett adatbázis sérült, nem tölthető be: $check. Az adatok nem változtak."
found=$(sql "$new" "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND lower(name) IN ($TABLES);" 2>&1)
[ "$found" = "$TABLE_COUNT" ] ||
    fail "A(z) $archive nem a program adatmentése (hiányoznak a program táblái). Az adatok nem változtak."
if [ -n "${SZAMLA_ELLENORZO:-}" ]; then
    verdict=$("$SZAMLA_ELLENORZO" --adatbazis-ellenorzes "$new" 2>&1) ||
        fail "A(z) $archive mentés adatbázisával a program nem indulna el: $verdict Az adatok nem változtak."
fi

linked=""
if [ -e "$DB" ]; then
    mkdir -p "$DIR" 2>/dev/null
    stamp="$DIR/betoltes_elotti_$(date +%y%m%d_%H%M%S)"
    safety="$stamp.db"
    n=1
    while [ -e "$safety" ]; do n=$((n + 1)); safety="${stamp}_$n.db"; done
    # The current file itself is kept: a second name now, its only name after the rename
    # below. A journal beside it (left by a crash) is first played back by SQLite's own
    # copy, which also serves where no second name can be made; a file that is no
    # database at all is copied as it is.
    if [ ! -e "$DB-journal" ] && [ ! -e "$DB-wal" ] && ln -- "$DB" "$safety" 2>/dev/null; then
        linked=yes
    else
        sql "$DB" ".backup '$safety'" >>"$LOG" 2>&1 || cp -p -- "$DB" "$safety" || {
            rm -f -- "$safety"
            disk_full "$DIR" &&
                fail "Betelt a lemez: a jelenlegi adatbázis biztonsági másolatának ($safety) nincs elég hely. Szabadítson fel helyet, majd próbálja újra. Az adatok nem változtak."
            fail "A jelenlegi adatbázisról nem készíthető biztonsági másolat ($safety). Az adatok nem változtak."
        }
    fi
    # A journal beside the database belongs to the current file; it must not meet the new one.
    for leftover in "$DB-journal" "$DB-wal"; do
        [ -e "$leftover" ] &&
            fail "Az adatbázist egy másik program is használja ($leftover). Zárja be, majd próbálja újra. Az adatok nem változtak."
    done
fi

if ! { sync "$new" && mv -f -- "$new" "$DB" && { sync . 2>/dev/null || :; }; }; then
    # a second name of the file in use would not stay a copy of it
    [ -n "$linked" ] && rm -f -- "$safety"
    fail "Az adatbázis nem cserélhető le. Az adatok nem változtak."
fi
say "Az adatok betöltése megtörtént: $archive"
[ -n "${safety:-}" ] && say "A betöltés előtti adatok másolata: $safety"
exit 0
