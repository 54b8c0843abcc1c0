#!/usr/bin/env bash
# Drags onto the real window from another program, as from a file manager: a GMS file
# (by its name, or by its first line as the file type says) is taken and becomes the
# figure; another file, two GMS files, a GMS file among models and text are refused, and
# the figure stays. (Models, one or several, are
# model_open_test.sh's.)
#
#   drop_test.sh PROGRAM DRAG-SOURCE [wm]
set -u
here=$(dirname "$(readlink -f "$0")")
source "$here/xserver.sh"
RunOnOwnXServer "${3:-}" "$0" "$@"
source "$here/viewer.sh"
program=$(readlink -f "$1") source=$(readlink -f "$2")
failures=0

Fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

tmp=$(mktemp -d)
trap 'StopProgram; rm -rf "$tmp"' EXIT
MakeViewerPrefix "$program"
WriteSquare "$work/right.gms" -1 -0.2 2
cp "$work/right.gms" "$work/right.txt"
printf 'New objects, a list\n' >"$work/list.txt"
printf 'v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n' >"$work/triangle.obj"

# Drags what the drag source is given from its window to the middle of the picture and
# drops it there.
DragsOn() { # NAME ANSWER SQUARES SOURCE-ARGS...
  local name=$1 answer=$2 squares=$3
  shift 3
  Start
  WaitForPicture "$name" || { Stop "$name"; return; }
  if DragFromSource "$source" "$CENTRE" "$ROW" "$@"; then
    [ "$DROP_ANSWER" = "$answer" ] || Fail "$name: the drop was '$DROP_ANSWER', not $answer"
    for _ in $(seq 50); do [ "$(Squares)" = "$squares" ] && break; sleep 0.1; done
    [ "$(Squares)" = "$squares" ] || Fail "$name: shows $(Squares), not $squares"
  else
    Fail "$name: no drag source window ($(cat "$tmp/source.log"))"
  fi
  EndDrag
  Stop "$name"
}

DragsOn "a GMS file" taken right "$work/right.gms"
DragsOn "a GMS file by its first line" taken right "$work/right.txt"
DragsOn "another file" refused left "$work/list.txt"
DragsOn "two GMS files" refused left "$work/right.gms" "$work/right.gms"
DragsOn "a GMS file among models" refused left "$work/triangle.obj" "$work/right.gms"
DragsOn "text" refused left --text right.gms

[ "$failures" -eq 0 ] && echo "all drops passed"
[ "$failures" -eq 0 ]
