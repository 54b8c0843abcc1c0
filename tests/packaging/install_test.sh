#!/usr/bin/env bash
# cmake --install into a fresh prefix: every file where the desktop looks for it, each
# valid, and the installed program finding its installed scene.
#
#   install_test.sh BUILD-DIR MIME-TYPE-OF-PROGRAM
set -u
here=$(dirname "$(readlink -f "$0")")
source "$here/../app/xserver.sh"
RunOnOwnXServer "" "$0" "$@"
source "$here/layout.sh"
failures=0
Fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

tmp=$(mktemp -d)
trap 'StopProgram; rm -rf "$tmp"' EXIT
prefix=$tmp/usr
cmake --install "$1" --prefix "$prefix" >"$tmp/install.log" || { cat "$tmp/install.log"; exit 1; }

CheckFiles "$prefix"
CheckDesktopEntry "$prefix" "$prefix"
CheckIcons "$prefix"
CheckFileType "$prefix" "$2"
CheckThumbnailer "$prefix"
CheckManualPage "$prefix" "$prefix/bin/korveldwarf" korveldwarf
CheckManualPage "$prefix" "$prefix/bin/gms" gms $("$prefix/bin/gms" --help | sed -n '/^Subcommands:/,/^$/s/^  \([a-z]*\) .*/\1/p')
CheckThumbnails "$prefix"
CheckVideo "$prefix"
CheckSceneFound "$prefix/bin/korveldwarf"
CheckDesktopLaunch "$prefix" "$prefix/share/korveldwarf/scene/1/l.gms"

[ "$failures" -eq 0 ] && echo "the installed tree is complete"
[ "$failures" -eq 0 ]
