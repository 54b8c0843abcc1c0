#!/usr/bin/env bash
# The command line of the real program, case by case: no argument, a file, a file
# after "--", a missing file, a bad file, --help, --version, unknown options (Qt's own
# among them) and two files. The program runs from a prefix of its own whose start-up
# figure is a square left of the middle; the files given are a square right of it.
#
#   command_line_test.sh PROGRAM [wm]
set -u
here=$(dirname "$(readlink -f "$0")")
source "$here/xserver.sh"
program=$(readlink -f "$1")
failures=0

Fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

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

tmp=$(mktemp -d)
trap 'StopXServer; rm -rf "$tmp"' EXIT
prefix=$tmp/prefix work=$tmp/work
mkdir -p "$prefix/bin" "$work"
cp "$program" "$prefix/bin/korveldwarf"
scene=$prefix/share/korveldwarf/scene
WriteSquare "$scene/3/1.gms" 0.2 1 1
for file in tree/bereza.gms tree/dub.gms tree/elka.gms 12.gms; do
  mkdir -p "$(dirname "$scene/$file")"
  echo "no mesh here" >"$scene/$file"
done
WriteSquare "$work/right.gms" -1 -0.2 2
WriteSquare "$work/-right.gms" -1 -0.2 1
printf '%s\n' "New object" "numverts numfaces" "4 two" >"$work/bad.gms"

# Without a display: what must not need one.
Answer() { # EXPECTED-STATUS STDOUT-PATTERN STDERR-PATTERN ARGS...
  local status=$1 out=$2 err=$3
  shift 3
  (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/korveldwarf" "$@") \
    >"$tmp/out" 2>"$tmp/err"
  local got=$?
  [ "$got" -eq "$status" ] || Fail "korveldwarf $*: status $got, not $status"
  if [ -n "$out" ]; then grep -q -- "$out" "$tmp/out" || Fail "korveldwarf $*: no '$out' on stdout"
  else [ -s "$tmp/out" ] && Fail "korveldwarf $*: wrote to stdout"; fi
  if [ -n "$err" ]; then grep -q -- "$err" "$tmp/err" || Fail "korveldwarf $*: no '$err' on stderr"
  else [ -s "$tmp/err" ] && Fail "korveldwarf $*: wrote to stderr: $(cat "$tmp/err")"; fi
}
Answer 0 "^Usage: korveldwarf \[OPTION\]... \[FILE.gms\]" "" --help
Answer 0 "^Usage: korveldwarf" "" -h
Answer 0 "^korveldwarf [0-9]" "" --version
Answer 2 "" "unknown option '--bogus'" --bogus
Answer 2 "" "^Usage: korveldwarf" --bogus
Answer 2 "" "unknown option '-qwindowtitle'" -qwindowtitle Title
Answer 2 "" "unknown option '-reverse'" right.gms -reverse
Answer 2 "" "only one file can be given" right.gms bad.gms

# In a private X server: what the window shows.
StartXServer "${2:-}"

# Starts the program with ARGS in the work folder; the main window's id in WINDOW.
Start() {
  (cd "$work" && exec "$prefix/bin/korveldwarf" "$@") >"$tmp/log" 2>&1 &
  PROGRAM_PID=$!
}

# Waits for the main window and its first frames; LEFT, RIGHT, ROW are where the two
# squares would stand.
WaitForPicture() {
  WINDOW=$(WaitForWindow OpenGL) || { Fail "$1: no main window"; return 1; }
  local X Y WIDTH HEIGHT SCREEN
  eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
  LEFT=$((X + WIDTH / 2 - WIDTH / 8)) RIGHT=$((X + WIDTH / 2 + WIDTH / 8))
  ROW=$((Y + HEIGHT / 2 + 10))
  for _ in $(seq 100); do IsPink $((X + WIDTH / 2)) "$ROW" && break; sleep 0.1; done
  sleep 0.5
}

# Which squares show: "left", "right", "none" or "both".
Squares() {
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

# A case with no error: the window shows SQUARES and no error box is there.
Shows() { # NAME SQUARES ARGS...
  local name=$1 squares=$2
  shift 2
  Start "$@"
  if WaitForPicture "$name"; then
    [ "$(Squares)" = "$squares" ] || Fail "$name: shows $(Squares), not $squares"
    WaitForWindow korveldwarf 0.5 >/dev/null && Fail "$name: an error box"
  fi
  Stop "$name"
}

# A case whose file fails: an error box first; once it is closed the window opens
# without a figure and the program runs on.
FailsWithBox() { # NAME ARGS...
  local name=$1 box
  shift
  Start "$@"
  if box=$(WaitForWindow korveldwarf); then
    AnswerBox "$box" || Fail "$name: the error box does not close"
    if WaitForPicture "$name"; then
      [ "$(Squares)" = none ] || Fail "$name: shows $(Squares), not none: the old figure stayed"
    fi
  else
    Fail "$name: no error box"
  fi
  Stop "$name"
}

Shows "no argument" left
Shows "a file" right right.gms
Shows "a file after --" right -- -right.gms
FailsWithBox "a missing file" missing.gms
FailsWithBox "a bad file" bad.gms

[ "$failures" -eq 0 ] && echo "all cases passed"
[ "$failures" -eq 0 ]
