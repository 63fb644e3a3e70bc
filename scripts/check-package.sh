#!/usr/bin/env bash
# Makes the Debian package from a built tree and checks it as a user's machine would see it:
# its files (dpkg-deb -c), the desktop entry (desktop-file-validate), the AppStream metainfo
# (appstreamcli validate), its dependencies (from dpkg-shlibdeps) and lintian without errors.
# Usage: check-package.sh BUILD_DIR
set -euo pipefail
build="$(cd "${1:-build}" && pwd)"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
cd "$build"
cpack -G DEB -B "$out/cpack" >"$out/cpack.log" 2>&1 || { cat "$out/cpack.log"; exit 1; }
deb="$(ls "$out"/cpack/szamla_*_amd64.deb)"
echo "package: $(basename "$deb")"

contents="$(dpkg-deb -c "$deb")"
for path in ./usr/bin/szamla ./usr/share/applications/szamla.desktop \
            ./usr/share/icons/hicolor/scalable/apps/szamla.svg \
            ./usr/share/icons/hicolor/48x48/apps/szamla.png ./usr/share/icons/hicolor/256x256/apps/szamla.png \
            ./usr/share/metainfo/hu.szamlazo.szamla.metainfo.xml ./usr/share/man/man1/szamla.1.gz \
            ./usr/share/doc/szamla/copyright ./usr/share/doc/szamla/changelog.gz; do
  grep -q " $path\$" <<<"$contents" || { echo "missing from the package: $path"; echo "$contents"; exit 1; }
done
if grep -v '^d' <<<"$contents" | grep -v ' root/root ' | grep -q .; then
  echo "files not owned by root:"; grep -v ' root/root ' <<<"$contents"; exit 1
fi

depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
for lib in libqt6widgets6 libsqlite3-0 libqrencode4; do
  grep -q "$lib" <<<"$depends" || { echo "dependency $lib not found by dpkg-shlibdeps"; exit 1; }
done

mkdir "$out/root"
dpkg-deb -x "$deb" "$out/root"
desktop-file-validate "$out/root/usr/share/applications/szamla.desktop"
appstreamcli validate --no-net "$out/root/usr/share/metainfo/hu.szamlazo.szamla.metainfo.xml"
lintian --fail-on error "$deb"
echo "package checked"
