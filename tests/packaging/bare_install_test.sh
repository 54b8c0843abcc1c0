#!/usr/bin/env bash
# The Debian package on a bare Debian 12 that has none of the build's packages: apt
# installs it with what it depends on, and nothing more; both programs run, gms reads
# the installed scene and makes thumbnails, the viewer started as the menu entry starts
# it shows its scene and W finds its dance; a purge leaves no file of it behind.
# Runs as root on a system of its own (CI's second chroot): it installs and purges.
#
#   bare_install_test.sh PACKAGE.deb
set -u
here=$(dirname "$(readlink -f "$0")")
source "$here/../app/xserver.sh"
source "$here/layout.sh"
failures=0
Fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
deb=$(readlink -f "$1")
version=$(dpkg-deb -f "$deb" Version)
tmp=$(mktemp -d)
trap 'StopProgram; rm -rf "$tmp"' EXIT
export DEBIAN_FRONTEND=noninteractive
Apt() { apt-get -qq -o Dpkg::Use-Pty=0 "$@" >>"$tmp/apt.log" 2>&1 || { cat "$tmp/apt.log"; exit 1; }; }

# What the checks look with (an X server, its window tool, pictures), not what the
# programs need.
Apt update
Apt install -y --no-install-recommends xvfb xauth xdotool x11-utils imagemagick
# The whole test runs again on a virtual X server of its own, where the tools above are
# there; this pass's folder goes first, as exec runs no exit trap.
[ -n "${KORVELDWARF_OWN_X_SERVER:-}" ] || rm -rf "$tmp"
RunOnOwnXServer "" "$0" "$@"

# The system's files, but for apt's and dpkg's own records, caches and logs.
SystemFiles() {
  find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /tmp -o -path /root -o -path /check \
    -o -path /var/lib/dpkg -o -path /var/lib/apt -o -path /var/cache -o -path /var/log \) -prune \
    -o -print | grep -vx /etc/ld.so.cache | sort
}
Packages() { dpkg-query -W -f '${db:Status-Abbrev} ${Package}\n' | awk '$1 == "ii" { print $2 }' | sort; }
SystemFiles >"$tmp/before"
Packages >"$tmp/packages-before"

Apt install -y --no-install-recommends "$deb"
dpkg -L korveldwarf | sort >"$tmp/owned"
[ "$(korveldwarf --version)" = "korveldwarf $version" ] || Fail "korveldwarf --version: $(korveldwarf --version 2>&1)"
[ "$(gms --version)" = "gms $version" ] || Fail "gms --version: $(gms --version 2>&1)"
scene=$(cd /usr/share/korveldwarf/scene && find . -name '*.gms' | sort)
(cd /usr/share/korveldwarf/scene && gms info $scene) >"$tmp/info" 2>&1 || Fail "gms info on the scene: $(cat "$tmp/info")"
[ "$(grep -c '^  frames ' "$tmp/info")" -eq "$(echo "$scene" | wc -l)" ] ||
  Fail "gms info tells of $(grep -c '^  frames ' "$tmp/info") of the scene's $(echo "$scene" | wc -l) files"
prefix=/usr
CheckThumbnails /usr
CheckSceneFound /usr/bin/korveldwarf
CheckDesktopLaunch /usr /usr/share/korveldwarf/scene/1/l.gms
StopProgram

# As piuparts does: after the purge, and the purge of every package that came with it,
# the system's files are those from before the install.
Apt purge -y korveldwarf
Apt purge -y $(Packages | comm -13 "$tmp/packages-before" -)
left=$(while read -r path; do [ -e "$path" ] && [ ! -d "$path" ] && echo "$path"; done <"$tmp/owned")
[ -n "$left" ] && Fail "files of the package left after the purge: $left"
SystemFiles >"$tmp/after"
diff "$tmp/before" "$tmp/after" >"$tmp/changed" || Fail "the purge leaves the system changed (< gone, > new): $(head -n 40 "$tmp/changed")"

[ "$failures" -eq 0 ] && echo "the package installs, runs and purges on a bare system"
[ "$failures" -eq 0 ]
