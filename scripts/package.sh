#!/usr/bin/env bash
# Installs what is missing, builds, and makes the Debian package build/szamla_<version>_amd64.deb.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
cd "$root/build"
rm -f szamla_*.deb
cpack -G DEB
ls "$root"/build/szamla_*.deb
