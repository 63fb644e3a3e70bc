#!/usr/bin/env bash
# Installs the Debian 12 packages the program, its tests and benchmarks need.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libqt6printsupport6 qt6-multimedia-dev libgl-dev qt6-translations-l10n
  libsqlite3-dev libxml2-dev libxml2-utils libgtest-dev libgmock-dev libbenchmark-dev libkainjow-mustache-dev
  clang libclang-rt-14-dev
  python3 python3-dbfread python3-dbf libdbd-xbase-perl pgdbf poppler-utils
  xvfb xauth fonts-dejavu-core
  sqlite3 tar gzip zstd
  libssl-dev qtkeychain-qt6-dev
  libqrencode-dev zbar-tools xdg-utils
  dpkg-dev fakeroot file lintian desktop-file-utils appstream librsvg2-bin
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update
$sudo apt-get install -y --no-install-recommends "${missing[@]}"
