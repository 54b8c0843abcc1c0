# Shell helpers for tests that run the real viewer from a prefix of their own, whose
# start-up figure is a square left of the middle of the picture and whose other scene
# objects draw nothing; files of a square right of the middle tell a loaded file from
# the start-up figure. Sourced after xserver.sh, with $tmp a private folder and Fail()
# counting failures.

# A GMS file of FRAMES frames of a square facing the viewer, from x = X0 to X1 and
# z = -0.4 to 0.4 (the viewer turns it so that it stands upright, mirrored in x).
WriteSquare() {
  local file=$1 x0=$2 x1=$3 frames=$4
  mkdir -p "$(dirname "$file")"
  : >"$file"
  for ((f = 0; f < frames; ++f)); do
    printf '%s\n' "New object" "square $f" "numverts numfaces" "4 2" "Mesh vertices:" \
      "$x0 0 -0.4" "$x1 0 -0.4" "$x1 0 0.4" "$x0 0 0.4" "" "Faces:" "1 2 3" "1 3 4" \
      "" "Face normals:" "0 -1 0" "0 -1 0" "" "Vertex normals:" \
      "0 -1 0" "0 -1 0" "0 -1 0" "0 -1 0" >>"$file"
  done
}

# Makes $prefix with a copy of PROGRAM and the scene above, and $work, an empty folder
# to run in.
MakeViewerPrefix() { # PROGRAM
  prefix=$tmp/prefix work=$tmp/work
  mkdir -p "$prefix/bin" "$work"
  cp "$1" "$prefix/bin/korveldwarf"
  # The model import's child, found from the program as in an installed tree.
  mkdir -p "$prefix/libexec/korveldwarf"
  cp "$(dirname "$1")/../libexec/korveldwarf/korveldwarf-import" "$prefix/libexec/korveldwarf/"
  local scene=$prefix/share/korveldwarf/scene file
  WriteSquare "$scene/3/1.gms" 0.2 1 1
  for file in tree/bereza.gms tree/dub.gms tree/elka.gms 12.gms; do
    mkdir -p "$(dirname "$scene/$file")"
    echo "no mesh here" >"$scene/$file"
  done
}

# Starts the program with ARGS in the work folder.
Start() {
  (cd "$work" && exec "$prefix/bin/korveldwarf" "$@") >"$tmp/log" 2>&1 &
  PROGRAM_PID=$!
}

# Where the two squares would stand in the main window as it is now: LEFT, RIGHT, ROW;
# CENTRE is the middle of the picture.
Locate() {
  local WINDOW X Y WIDTH HEIGHT SCREEN
  eval "$(xdotool getwindowgeometry --shell "$VIEWER" 2>/dev/null)"
  LEFT=$((X + WIDTH / 2 - WIDTH / 8)) RIGHT=$((X + WIDTH / 2 + WIDTH / 8))
  CENTRE=$((X + WIDTH / 2)) ROW=$((Y + HEIGHT / 2 + 10))
}

# Waits for the main window, for its place (a window manager frames it and the program
# then places it again) and for its first frames.
WaitForPicture() {
  VIEWER=$(WaitForWindow OpenGL) || { Fail "$1: no main window"; return 1; }
  local place=
  for _ in $(seq 100); do
    Locate
    [ "$place" = "$LEFT $ROW" ] && IsPink "$CENTRE" "$ROW" && break
    place="$LEFT $ROW"
    sleep 0.3
  done
  sleep 0.3
}

# Which squares show: "left", "right", "none" or "both".
Squares() {
  Locate
  local left=0 right=0
  IsPink "$LEFT" "$ROW" || left=1
  IsPink "$RIGHT" "$ROW" || right=1
  case $left$right in 10) echo left ;; 01) echo right ;; 00) echo none ;; *) echo both ;; esac
}

Stop() {
  kill -0 "$PROGRAM_PID" 2>/dev/null || Fail "$1: the program ended by itself ($(cat "$tmp/log"))"
  kill "$PROGRAM_PID" 2>/dev/null
  wait "$PROGRAM_PID" 2>/dev/null
  PROGRAM_PID=
}

# The middle of the picture (half its width and height) as an image in FILE.
GrabMiddle() { # FILE
  local WINDOW X Y WIDTH HEIGHT SCREEN
  eval "$(xdotool getwindowgeometry --shell "$VIEWER" 2>/dev/null)"
  import -window root -crop "$((WIDTH / 2))x$((HEIGHT / 2))+$((X + WIDTH / 4))+$((Y + HEIGHT / 4))" "$1"
}

# Whether FILE holds anything but the pink background.
DrawsSomething() { # FILE
  local pink
  pink=$(convert "$1" -fuzz 3% -fill white -opaque '#ff8080' -fill black +opaque white -format '%[fx:mean]' info:)
  awk -v pink="$pink" 'BEGIN { exit !(pink < 0.999) }'
}

# Drags what the drag source PROGRAM is given from its window to X Y, in small steps as a
# hand does, drops it there and sets DROP_ANSWER to its answer ("taken" or "refused").
# The drag source runs on, as a file manager does, until EndDrag. Status 1 when it shows
# no window.
DragFromSource() { # PROGRAM X Y SOURCE-ARGS...
  local program=$1 x1=$2 y1=$3
  shift 3
  "$program" "$@" >"$tmp/answer" 2>"$tmp/source.log" &
  SOURCE_PID=$!
  DROP_ANSWER=
  local sourceWindow WINDOW X Y WIDTH HEIGHT SCREEN
  sourceWindow=$(WaitForWindow "drag source") || return 1
  eval "$(xdotool getwindowgeometry --shell "$sourceWindow")"
  local x0=$((X + WIDTH / 2)) y0=$((Y + HEIGHT / 2))
  xdotool mousemove "$x0" "$y0" mousedown 1
  for i in $(seq 1 20); do
    xdotool mousemove $((x0 + (x1 - x0) * i / 20)) $((y0 + (y1 - y0) * i / 20))
    sleep 0.05
  done
  xdotool mousemove $((x1 + 3)) "$y1"
  sleep 0.3
  xdotool mouseup 1
  for _ in $(seq 50); do [ -s "$tmp/answer" ] && break; sleep 0.1; done
  DROP_ANSWER=$(cat "$tmp/answer")
}

EndDrag() {
  kill "$SOURCE_PID" 2>/dev/null
  wait "$SOURCE_PID" 2>/dev/null
}
