#!/usr/bin/env bash
# Without a graphical session the program says so plainly and fails, rather than
# ending with Qt's advice to reinstall it: no display named, and a display that
# cannot be opened.
#
#   no_display_test.sh PROGRAM
set -u
program=$1
failures=0
check() { # expected message, then the environment to run in
  local want=$1; shift
  local said status
  said=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" "$program" 2>&1)
  status=$?
  if [ "$status" -ne 1 ] || [ "$said" != "$want" ]; then
    echo "exit $status, said: $said"
    failures=$((failures + 1))
  fi
}
check "korveldwarf: no graphical display: DISPLAY and WAYLAND_DISPLAY are not set. Start it in a desktop session."
check "korveldwarf: cannot open the display :4711. Start it in a desktop session." DISPLAY=:4711
[ "$failures" -eq 0 ]
