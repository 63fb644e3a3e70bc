#!/usr/bin/env bash
# Installs what is missing, builds, prepares the working directory and starts the program.
# The working directory is munka/ beside this repository's files unless one is given.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
work="${1:-$root/munka}"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
mkdir -p "$work"
# Installed defaults (templates, scripts) are copied only where the file is missing.
for f in "$root"/reports/*.lrf "$root"/scripts/mentes.sh "$root"/scripts/betoltes.sh; do
  [ -e "$f" ] || continue
  [ -e "$work/$(basename "$f")" ] || cp "$f" "$work/"
done
cd "$work"
exec "$root/build/app/szamla"
