#!/usr/bin/env bash
# The command line of the real program, case by case: no argument, a file, a file
# after "--", a missing file, a bad file, a format nobody reads, the import's options,
# --help, --version, unknown options (Qt's own among them) and two files. The program runs from a prefix of its own whose start-up
# figure is a square left of the middle; the files given are a square right of it.
#
#   command_line_test.sh PROGRAM [wm]
set -u
here=$(dirname "$(readlink -f "$0")")
source "$here/xserver.sh"
RunOnOwnXServer "${2:-}" "$0" "$@"
source "$here/viewer.sh"
program=$(readlink -f "$1")
failures=0

Fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

tmp=$(mktemp -d)
trap 'StopProgram; rm -rf "$tmp"' EXIT
MakeViewerPrefix "$program"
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
Answer 0 "^Usage: korveldwarf \[OPTION\]... \[FILE\]" "" --help
Answer 0 "^Usage: korveldwarf" "" -h
Answer 0 "^korveldwarf [0-9]" "" --version
Answer 2 "" "unknown option '--bogus'" --bogus
Answer 2 "" "^Usage: korveldwarf" --bogus
Answer 2 "" "unknown option '-qwindowtitle'" -qwindowtitle Title
Answer 2 "" "unknown option '-reverse'" right.gms -reverse
Answer 2 "" "only one file can be given" right.gms bad.gms
Answer 2 "" "^korveldwarf: --up: expected +x, -x, +y, -y, +z or -z, not \"q\"" --up q right.gms
Answer 2 "" "option '--fps' needs a value" right.gms --fps
Answer 2 "" "^korveldwarf: --fps: expected frames a second" --fps=0 right.gms
Answer 0 "--animation NAME|INDEX" "" --help
Answer 0 "--read-anywhere  " "" --help
Answer 2 "" "option '--read-anywhere' takes no value" --read-anywhere=yes right.gms

# On the X server: what the window shows.

# A case with no error: the window shows SQUARES and no error box is there.
Shows() { # NAME SQUARES ARGS...
  local name=$1 squares=$2
  shift 2
  Start "$@"
  if WaitForPicture "$name"; then
    [ "$(Squares)" = "$squares" ] || Fail "$name: shows $(Squares), not $squares"
    WaitForWindow korveldwarf 1 >/dev/null && Fail "$name: an error box"
  fi
  Stop "$name"
}

# A case whose file fails: an error box over the window, and the line on standard error
# that names the file; once the box is closed the window shows no figure and the program
# runs on.
FailsWithBox() { # NAME STDERR-PATTERN ARGS...
  local name=$1 err=$2 box
  shift 2
  Start "$@"
  if box=$(WaitForWindow korveldwarf); then
    WaitForWindow OpenGL 1 >/dev/null || Fail "$name: the box came before the window"
    grep -q -- "$err" "$tmp/log" || Fail "$name: no '$err' on stderr: $(cat "$tmp/log")"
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
FailsWithBox "a missing file" "^korveldwarf: missing.gms: File not found (current folder: " \
  missing.gms
FailsWithBox "a bad file" "^korveldwarf: bad.gms:3:3: Invalid numeric input: \"two\"" bad.gms
printf 'v 0 0 0\nv 1 0 0\nv 0 0 1\nf 1 2 3\n' >"$work/triangle.obj"
FailsWithBox "an animation the model lacks" "triangle.obj: the file holds no animation" \
  --animation walk triangle.obj
printf 'ZYM\0not read by anyone' >"$work/figure.zym"
FailsWithBox "a format nobody reads" \
  "figure.zym: no reader for \".zym\" files: they are neither GMS nor any format assimp reads" \
  figure.zym

[ "$failures" -eq 0 ] && echo "all cases passed"
[ "$failures" -eq 0 ]
