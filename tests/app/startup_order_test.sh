#!/usr/bin/env bash
# Starts the real program with the start-up trace loaded into it, ends it with Escape
# as a user would, and checks the order of its start and end: the floating-point word
# set before the application object, the main window made before the score window,
# the score window destroyed first, and the main window's teardown leaving no GL
# context current before it deletes the GL surface with its context, before the window
# itself goes.
#
#   startup_order_test.sh PROGRAM TRACE_LIBRARY SCENE_FOLDER
set -eu
source "$(dirname "$(readlink -f "$0")")/xserver.sh" # WaitForWindow
program=$1 trace=$2 scene=$3
log=$(mktemp -t startup-order.XXXXXX)
trap 'rm -f "$log"' EXIT

(cd "$scene" && LD_PRELOAD=$trace exec "$program") 2>"$log" &
pid=$!
window=$(WaitForWindow OpenGL 10) || true
[ -n "$window" ] || { echo "no window"; kill "$pid"; exit 1; }
sleep 0.5
# The key goes to the window that has the focus, as a user's key does.
xdotool windowactivate --sync "$window" >/dev/null 2>&1 ||
  xdotool windowfocus --sync "$window" >/dev/null 2>&1 || true
xdotool key Escape
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then echo "Escape did not end the program"; kill "$pid"; exit 1; fi
wait "$pid" || { echo "the program failed"; cat "$log"; exit 1; }

expected="trace: application fpu=0x133f
trace: named frmGL
trace: named Form1
trace: deleted Form1
trace: unbound
trace: GL area deleted
trace: deleted frmGL"
actual=$(grep '^trace:' "$log")
if [ "$actual" != "$expected" ]; then
  echo "start and end in this order:"; echo "$actual"
  echo "expected:"; echo "$expected"
  exit 1
fi
