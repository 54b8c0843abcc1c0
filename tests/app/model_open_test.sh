#!/usr/bin/env bash
# Models (Debian's assimp test models) opened in the real program by each route a user
# takes: given on the command line, and dragged from another program, one at a time and
# several at once. Each replaces the start-up figure, with no error box; a broken model
# and a model without a mesh give the box. One model of each common format is dropped
# in-process by file_drop_test, which needs no program started for each.
#
#   model_open_test.sh PROGRAM DRAG-SOURCE MODELS-FOLDER [wm]
set -u
here=$(dirname "$(readlink -f "$0")")
source "$here/xserver.sh"
RunOnOwnXServer "${4:-}" "$0" "$@"
source "$here/viewer.sh"
program=$(readlink -f "$1") source=$(readlink -f "$2") models=$3
failures=0

Fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

tmp=$(mktemp -d)
trap 'StopProgram; rm -rf "$tmp"' EXIT
MakeViewerPrefix "$program"
printf 'glTF\2\0\0\0 cut short' >"$work/broken.glb"
printf 'v 0 0 0\nv 1 0 0\nv 0 1 0\n' >"$work/points.obj"

# The start-up figure's picture, for telling a model from it.
Start
WaitForPicture "start-up" && GrabMiddle "$tmp/start-up.png"
Stop "start-up"

# The picture shows a figure that is not the start-up one, within 5 s, and no error box
# is there.
ShowsModel() { # NAME
  for _ in $(seq 20); do
    GrabMiddle "$tmp/model.png"
    DrawsSomething "$tmp/model.png" && ! SamePixels "$tmp/start-up.png" "$tmp/model.png" && break
    sleep 0.25
  done
  DrawsSomething "$tmp/model.png" || Fail "$1: nothing is drawn"
  SamePixels "$tmp/start-up.png" "$tmp/model.png" && Fail "$1: the start-up figure is still there"
  WaitForWindow korveldwarf 1 >/dev/null && Fail "$1: an error box"
}

SamePixels() {
  [ "$(convert "$1" rgb:- | md5sum)" = "$(convert "$2" rgb:- | md5sum)" ]
}

# Waits for the main window and its place, then for the frames after the import; unlike
# WaitForPicture it does not wait for the background in the middle, where a model stands.
WaitForModel() { # NAME
  VIEWER=$(WaitForWindow OpenGL 60) || { Fail "$1: no main window"; return 1; }
  local place=
  for _ in $(seq 100); do
    Locate
    [ "$place" = "$LEFT $ROW" ] && break
    place="$LEFT $ROW"
    sleep 0.3
  done
  sleep 0.5
}

model=MD2/faerie.md2
Start "$models/$model"
WaitForModel "$model" && ShowsModel "korveldwarf $model"
Stop "$model"

# Drags FILES from the drag source's window onto the picture and drops them there.
Drop() { # NAME FILES...
  local name=$1
  shift
  Locate
  if DragFromSource "$source" "$CENTRE" "$ROW" "$@"; then
    [ "$DROP_ANSWER" = taken ] || Fail "$name: the drop was '$DROP_ANSWER', not taken"
    ShowsModel "$name"
  else
    Fail "$name: no drag source window ($(cat "$tmp/source.log"))"
  fi
  EndDrag
}

model=glTF2/BoxTextured-glTF-Binary/BoxTextured.glb
Start
WaitForPicture "drop $model" && Drop "a drop of $model" "$models/$model"
Stop "drop $model"
Start
WaitForPicture "a drop of several" &&
  Drop "a drop of several models" "$models/OBJ/box.obj" "$models/PLY/cube.ply" "$models/FBX/box.fbx"
Stop "a drop of several"

# A file that cannot be imported, and one with no mesh: the box, then no figure.
for bad in broken.glb points.obj; do
  Start "$bad"
  if box=$(WaitForWindow korveldwarf); then
    AnswerBox "$box" || Fail "$bad: the error box does not close"
    WaitForPicture "$bad" && [ "$(Squares)" != none ] && Fail "$bad: shows $(Squares), not none"
  else
    Fail "$bad: no error box"
  fi
  Stop "$bad"
done

[ "$failures" -eq 0 ] && echo "every model opened"
[ "$failures" -eq 0 ]
