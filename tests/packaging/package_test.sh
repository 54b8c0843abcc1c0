#!/usr/bin/env bash
# The Debian package, made by CPack from the build: its name, its control fields,
# lintian's verdict, every file under /usr and nothing else, and its programs run from
# the unpacked tree: both programs' versions, gms info on the scene, the thumbnailer,
# the viewer's scene.
#
#   package_test.sh BUILD-DIR VERSION
set -u
here=$(dirname "$(readlink -f "$0")")
source "$here/../app/xserver.sh"
RunOnOwnXServer "" "$0" "$@"
source "$here/layout.sh"
failures=0
Fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

tmp=$(mktemp -d)
trap 'StopProgram; rm -rf "$tmp"' EXIT
build=$(readlink -f "$1") version=$2
(cd "$tmp" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/out") >"$tmp/cpack.log" 2>&1 ||
  { cat "$tmp/cpack.log"; exit 1; }
deb=$tmp/out/korveldwarf_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { echo "FAIL: no $(basename "$deb"), only: $(ls "$tmp/out")"; exit 1; }

Field() { dpkg-deb -f "$deb" "$1"; }
[ "$(Field Package)" = korveldwarf ] || Fail "Package: $(Field Package)"
[ "$(Field Version)" = "$version" ] || Fail "Version: $(Field Version)"
# Dependencies from the binaries, and Qt's platform plugins, which no binary names.
for package in libqt6widgets6 libqt6gui6 libglu1-mesa libassimp5 libseccomp2 libavcodec59 libavfilter8 qt6-qpa-plugins; do
  Field Depends | grep -q "\b$package\b" || Fail "Depends lacks $package: $(Field Depends)"
done
[ "$(Field Recommends)" = qt6-wayland ] || Fail "Recommends: $(Field Recommends)"

# Debian's checks of a package: no error and no warning.
lintian --fail-on error,warning "$deb" >"$tmp/lintian" 2>&1 || Fail "lintian: $(grep -v '^running with root' "$tmp/lintian")"

# Only /usr, owned by root.
dpkg-deb -c "$deb" | awk '{ print $2, $6 }' | grep -v ' \./usr/' | grep -v ' \./$' >"$tmp/outside" &&
  Fail "outside /usr: $(cat "$tmp/outside")"
dpkg-deb -c "$deb" | awk '$2 != "root/root"' | grep . >"$tmp/owners" && Fail "not root's: $(cat "$tmp/owners")"

dpkg-deb -x "$deb" "$tmp/root"
prefix=$tmp/root/usr
CheckFiles "$prefix"
CheckDesktopEntry "$prefix" /usr
[ "$("$prefix/bin/korveldwarf" --version)" = "korveldwarf $version" ] || Fail "korveldwarf --version"
[ "$("$prefix/bin/gms" --version)" = "gms $version" ] || Fail "gms --version"
scene=$(cd "$prefix/share/korveldwarf/scene" && find . -name '*.gms' | sort)
(cd "$prefix/share/korveldwarf/scene" && "$prefix/bin/gms" info $scene) >"$tmp/info" 2>&1 ||
  Fail "gms info on the packaged scene: $(cat "$tmp/info")"
[ "$(grep -c '^  frames ' "$tmp/info")" -eq "$(echo "$scene" | wc -l)" ] ||
  Fail "gms info tells of $(grep -c '^  frames ' "$tmp/info") of the scene's $(echo "$scene" | wc -l) files"
CheckThumbnails "$prefix"
CheckVideo "$prefix"
CheckSceneFound "$prefix/bin/korveldwarf"

[ "$failures" -eq 0 ] && echo "the package is complete"
[ "$failures" -eq 0 ]
