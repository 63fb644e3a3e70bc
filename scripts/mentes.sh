#!/bin/sh
# Backup of the program's data.
#
#   sh ./mentes.sh NAME
#
# Run in the program's working directory. Writes mentes/NAME.tar.zst holding a consistent
# copy of the database, made by SQLite's own backup while the program may have the file
# open and checked with an integrity check, a note of that check, and the report templates.
# An existing backup of the same name (also an older NAME.tar.gz) is never overwritten. The
# name comes as one argument (several words are joined with one blank); the words ">" and
# "hiba.txt" that the program adds at the end are ignored.
# The work is done in mentes/.mentes-felkesz.PID.XXXXXX; each run first removes such folders
# whose run has ended without removing its own (a killed run). A database another process
# is writing is waited for (MENTES_VARAKOZAS seconds, 10 by default, at each of three tries).
# Messages go to hiba.txt; the exit status is 0 only when the backup is complete.

DB=szamla_fp_4_1_0_2016_utf8.db
LOG=hiba.txt
DIR=mentes
# Packed beside the copy: the copy's checksum. An archive is only published after the copy
# passed the integrity check, so a restore that finds this note and the same checksum knows
# the database it unpacked is byte for byte the one that was checked.
CHECKED="$DB.ellenorizve"
WORK_PREFIX=.mentes-felkesz
WAIT=${MENTES_VARAKOZAS:-10}
TRIES=3

say() { printf '%s\n' "$*" >>"$LOG" 2>/dev/null || printf '%s\n' "$*" >&2; }
fail() { say "$*"; exit 1; }
sql() { sqlite3 -init /dev/null -batch -bail "$@"; }
running() { if [ -d /proc ]; then [ -d "/proc/$1" ]; else kill -0 "$1" 2>/dev/null; fi; }
# Work folders of this kind whose run has ended; the earlier name (".mentes.XXXXXX") once
# it is an hour old. Nothing else is touched.
remove_leftovers() {
    for old in "$DIR/$WORK_PREFIX".*; do
        [ -d "$old" ] && [ ! -L "$old" ] || continue
        pid=${old#"$DIR/$WORK_PREFIX."}
        pid=${pid%%.*}
        case "$pid" in '' | *[!0-9]*) continue ;; esac
        running "$pid" || rm -rf -- "$old"
    done
    find "$DIR/" -maxdepth 1 -type d -name '.mentes.??????' -mmin +60 -exec rm -rf {} + 2>/dev/null
}
# True when the disk of the folder has (next to) no free space left.
disk_full() {
    free=$(df -Pk -- "$1" 2>/dev/null | awk 'NR == 2 { print $4 }')
    [ -n "$free" ] && [ "$free" -lt 64 ]
}
FULL="Betelt a lemez: a mentések könyvtárában ($DIR) nincs elég szabad hely. Szabadítson fel helyet, majd próbálja újra. Az adatmentés nem készült el."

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

mkdir -p "$DIR" 2>/dev/null || fail "A mentések könyvtárába ($DIR) nem lehet írni. Az adatmentés nem készült el."
remove_leftovers
work=$(mktemp -d "$DIR/$WORK_PREFIX.$$.XXXXXX" 2>/dev/null) || {
    disk_full "$DIR" && fail "$FULL"
    fail "A mentések könyvtárába ($DIR) nem lehet írni. Az adatmentés nem készült el."
}
checking=""
trap '[ -n "$checking" ] && kill "$checking" 2>/dev/null; rm -rf "$work"' EXIT
trap 'exit 1' HUP INT TERM
mkdir "$work/adat" || { disk_full "$DIR" && fail "$FULL"; fail "A mentések könyvtárába ($DIR) nem lehet írni. Az adatmentés nem készült el."; }

# SQLite's own copy, waiting for a commit of the program (or a second backup) to end.
copy="$work/adat/$DB"
try=1
while ! error=$(sql -cmd ".timeout $((WAIT * 1000))" "$DB" ".backup '$copy'" 2>&1); do
    case "$error" in
        *locked* | *busy*)
            if [ "$try" -ge "$TRIES" ]; then
                fail "Az adatbázist egy másik folyamat zárolva tartja (a program éppen ír bele, vagy egy másik mentés fut), és $TRIES próbálkozás alatt sem engedte el. Próbálja újra később. Az adatmentés nem készült el."
            fi
            try=$((try + 1))
            rm -f -- "$copy"
            sleep 1
            ;;
        *"disk is full"* | *"No space"* | *"quota"*) fail "$FULL" ;;
        *)
            disk_full "$DIR" && fail "$FULL"
            fail "Az adatbázis nem másolható (sérült vagy nem olvasható): $error Az adatmentés nem készült el."
            ;;
    esac
done

# The check reads the copy on one core while the packing reads it on the other; the
# archive is published only once the check has said "ok". The copy is private to this
# script, so SQLite may map it into memory for the check (fewer system calls).
sqlite3 -init /dev/null -batch -bail -mmap 4294967296 "$copy" "PRAGMA integrity_check;" >"$work/check" 2>&1 &
checking=$!

(cd "$work/adat" && cksum "$DB" >"$CHECKED") ||
    { disk_full "$DIR" && fail "$FULL"; fail "A mentések könyvtárába ($DIR) nem lehet írni. Az adatmentés nem készült el."; }
for template in *.lrf; do
    [ -f "$template" ] && { cp -p -- "$template" "$work/adat/" ||
        { disk_full "$DIR" && fail "$FULL"; fail "A(z) $template sablon nem másolható."; }; }
done
if ! error=$( (cd "$work/adat" && tar -I "zstd -1 -q" -cf ../mentes.tar.zst -- *) 2>&1) ||
    ! sync "$work/mentes.tar.zst"; then
    case "$error" in *"No space"* | *"quota"*) fail "$FULL" ;; esac
    disk_full "$DIR" && fail "$FULL"
    fail "A mentés nem írható ki: $error Az adatmentés nem készült el."
fi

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
