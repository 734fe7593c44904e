#!/usr/bin/env bash
# Builds the Debian package from the package preset (the Release viewer alone, hardened), installs
# the same build into a temporary prefix and checks the install as a desktop would use it: the
# files in their places, the launcher and the metainfo valid, the installed binary's version, and
# the installed binary run headless on a sample (its data found beside it, under share/folian).
# Then checks the package: its dependencies printed, its binary, and lintian with no error, no
# warning and no hardening tag.
#   scripts/check_install.sh            (after scripts/setup.sh --tests)
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --workflow --preset package >/dev/null

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install build/package --prefix "$prefix" --strip >/dev/null

expected=(
  bin/folian
  share/folian/folian.htm
  share/folian/folian-icon.png
  share/applications/folian.desktop
  share/metainfo/org.folianmobile.folian.metainfo.xml
  share/icons/hicolor/scalable/apps/folian.svg
  share/man/man1/folian.1.gz
  share/doc/folian/copyright
  share/doc/folian/changelog.gz
)
for size in 16 22 24 32 48 64 128 256; do expected+=("share/icons/hicolor/${size}x${size}/apps/folian.png"); done
status=0
for file in "${expected[@]}"; do
  [ -s "$prefix/$file" ] || { echo "check_install: $file is not installed" >&2; status=1; }
done
for size in 16 256; do
  file "$prefix/share/icons/hicolor/${size}x${size}/apps/folian.png" | grep -q "$size x $size, 8-bit/color RGBA" ||
    { echo "check_install: the ${size} px icon is not a ${size} px PNG with transparency" >&2; status=1; }
done

desktop-file-validate "$prefix/share/applications/folian.desktop"
appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/org.folianmobile.folian.metainfo.xml" >/dev/null
gzip -dc "$prefix/share/man/man1/folian.1.gz" | groff -man -Tutf8 -ww -z

version=$(sed -n 's/^project(FolianMobile VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ "$("$prefix/bin/folian" --version)" = "folian $version" ] ||
  { echo "check_install: folian --version does not print $version" >&2; status=1; }
grep -q "<release version=\"$version\"" "$prefix/share/metainfo/org.folianmobile.folian.metainfo.xml" ||
  { echo "check_install: the metainfo does not name version $version" >&2; status=1; }

# The installed viewer, away from the build tree, with folders of its own.
run=$(mktemp -d)
trap 'rm -rf "$prefix" "$run"' EXIT
mkdir -m 700 "$run/runtime"
cp samples/the-rain-almanac.txt "$run/"
(
  cd "$run"
  env -u FOLIAN_DATA_DIR XDG_RUNTIME_DIR="$run/runtime" FOLIAN_CONFIG_DIR="$run/config" XDG_CACHE_HOME="$run/cache" \
    "$prefix/bin/folian" --headless --keys "wait=pagination,Right" --screenshot shot.png the-rain-almanac.txt
)
file "$run/shot.png" | grep -q "PNG image data, 240 x 320" ||
  { echo "check_install: the installed viewer did not show the document" >&2; status=1; }

package=build/package/folian_${version}_amd64.deb
dpkg-deb --field "$package" Depends | sed 's/^/check_install: Depends: /'
dpkg-deb --contents "$package" | grep "./usr/bin/folian$" >/dev/null ||
  { echo "check_install: the package holds no /usr/bin/folian" >&2; status=1; }
# Lintian's hardening tags are informational; the package must have none of them either.
lintian_output=$(lintian --display-info --fail-on error,warning "$package") || status=1
echo "$lintian_output"
if grep -q "hardening-" <<<"$lintian_output"; then
  echo "check_install: the packaged binary lacks a hardening feature" >&2
  status=1
fi
exit "$status"
