#!/usr/bin/env bash
# The main window as the desktop sees it under X11: its icon (the PNGs the program
# installs, from its own prefix or else from the icon theme), its class (the desktop
# entry's name) and its caption, which stays the program's own. Runs the real program
# from a prefix of its own.
#
#   window_identity_test.sh PROGRAM ICON_THEME_FOLDER [wm]
set -u
here=$(dirname "$(readlink -f "$0")")
source "$here/xserver.sh"
RunOnOwnXServer "${3:-}" "$0" "$@"
source "$here/viewer.sh"
program=$(readlink -f "$1") icons=$(readlink -f "$2")
failures=0

Fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

tmp=$(mktemp -d)
trap 'StopProgram; rm -rf "$tmp"' EXIT
MakeViewerPrefix "$program"

# Starts the program with ENV, checks its main window's class and caption and that its
# icon comes in the usual sizes (ICON yes) or not at all (no), and ends it.
Check() { # CASE ICON [ENV...]
  local case=$1 icon=$2 window props size
  shift 2
  (cd "$work" && exec env "$@" "$prefix/bin/korveldwarf") >"$tmp/log" 2>&1 &
  PROGRAM_PID=$!
  window=$(WaitForWindow OpenGL) || { Fail "$case: no main window"; Stop "$case"; return; }
  props=$(xprop -id "$window" WM_CLASS WM_NAME _NET_WM_ICON)
  grep -q '^WM_CLASS(STRING) = "korveldwarf", "korveldwarf"$' <<<"$props" ||
    Fail "$case: class $(grep WM_CLASS <<<"$props")"
  grep -q '^WM_NAME(STRING) = "OpenGL"$' <<<"$props" || Fail "$case: caption $(grep WM_NAME <<<"$props")"
  if [ "$icon" = yes ]; then
    for size in 16 32 48; do
      grep -q "Icon ($size x $size):" <<<"$props" || Fail "$case: no $size x $size icon"
    done
  elif grep -q "Icon (16 x 16):" <<<"$props"; then
    # (A window manager may give a window without one its own, openbox a 48 x 48.)
    Fail "$case: an icon of the program's from somewhere"
  fi
  Stop "$case"
}

# No icon anywhere: the window has none, and the program runs as ever.
Check "no icon installed" no XDG_DATA_DIRS="$tmp/nothing" XDG_DATA_HOME="$tmp/nothing"

# The icon in the program's own prefix, as an install lays it out.
mkdir -p "$prefix/share/icons"
cp -r "$icons/hicolor" "$prefix/share/icons/"
Check "icon in the prefix" yes XDG_DATA_DIRS="$tmp/nothing" XDG_DATA_HOME="$tmp/nothing"

# The icon theme's, where the prefix has none (a program copied elsewhere); the theme's
# folders are those its index names.
mkdir -p "$tmp/data/icons"
mv "$prefix/share/icons/hicolor" "$tmp/data/icons/"
printf '%s\n' "[Icon Theme]" "Name=Hicolor" "Directories=16x16/apps,32x32/apps,48x48/apps" \
  "[16x16/apps]" "Size=16" "[32x32/apps]" "Size=32" "[48x48/apps]" "Size=48" \
  >"$tmp/data/icons/hicolor/index.theme"
Check "icon of the theme" yes XDG_DATA_DIRS="$tmp/data" XDG_DATA_HOME="$tmp/nothing"

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "window identity: icon, class and caption as installed"
