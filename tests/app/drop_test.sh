#!/usr/bin/env bash
# Drags onto the real window from another program, as from a file manager: a GMS file
# is taken and becomes the figure; another file, two files and text are refused, and
# the figure stays.
#
#   drop_test.sh PROGRAM DRAG-SOURCE [wm]
set -u
here=$(dirname "$(readlink -f "$0")")
source "$here/xserver.sh"
source "$here/viewer.sh"
program=$(readlink -f "$1") source=$(readlink -f "$2")
failures=0

Fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

tmp=$(mktemp -d)
trap 'StopXServer; rm -rf "$tmp"' EXIT
MakeViewerPrefix "$program"
WriteSquare "$work/right.gms" -1 -0.2 2
cp "$work/right.gms" "$work/right.txt"
StartXServer "${3:-}"

# Drags what the drag source is given from its window to the middle of the picture,
# in small steps as a hand does, and drops it there.
DragsOn() { # NAME ANSWER SQUARES SOURCE-ARGS...
  local name=$1 answer=$2 squares=$3
  shift 3
  Start
  WaitForPicture "$name" || { Stop "$name"; return; }
  "$source" "$@" >"$tmp/answer" 2>"$tmp/source.log" &
  local sourcePid=$! sourceWindow WINDOW X Y WIDTH HEIGHT SCREEN
  if sourceWindow=$(WaitForWindow "drag source"); then
    eval "$(xdotool getwindowgeometry --shell "$sourceWindow")"
    local x0=$((X + WIDTH / 2)) y0=$((Y + HEIGHT / 2))
    local x1=$CENTRE y1=$ROW
    xdotool mousemove "$x0" "$y0" mousedown 1
    for i in $(seq 1 20); do
      xdotool mousemove $((x0 + (x1 - x0) * i / 20)) $((y0 + (y1 - y0) * i / 20))
      sleep 0.05
    done
    xdotool mousemove $((x1 + 3)) "$y1"
    sleep 0.3
    xdotool mouseup 1
    for _ in $(seq 50); do [ -s "$tmp/answer" ] && break; sleep 0.1; done
    [ "$(cat "$tmp/answer")" = "$answer" ] || Fail "$name: the drop was '$(cat "$tmp/answer")', not $answer"
    for _ in $(seq 20); do [ "$(Squares)" = "$squares" ] && break; sleep 0.1; done
    [ "$(Squares)" = "$squares" ] || Fail "$name: shows $(Squares), not $squares"
  else
    Fail "$name: no drag source window ($(cat "$tmp/source.log"))"
  fi
  kill "$sourcePid" 2>/dev/null
  wait "$sourcePid" 2>/dev/null
  Stop "$name"
}

DragsOn "a GMS file" taken right "$work/right.gms"
DragsOn "another file" refused left "$work/right.txt"
DragsOn "two GMS files" refused left "$work/right.gms" "$work/right.gms"
DragsOn "text" refused left --text right.gms

[ "$failures" -eq 0 ] && echo "all drops passed"
[ "$failures" -eq 0 ]
