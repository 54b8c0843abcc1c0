# Shell helpers for tests that run the real program: a private virtual X server (with a
# window manager when asked), its windows and the colours of its screen. Sourced.
# Needs xvfb, xdotool, imagemagick and, for a window manager, openbox.

# Runs the calling script again on a virtual X server of its own (tools/on-private-x),
# with a window manager when the first argument is "wm", unless this run is that one:
#   RunOnOwnXServer "${N:-}" "$0" "$@"
RunOnOwnXServer() {
  local wm=$1 script
  script=$(readlink -f "$2")
  shift 2
  [ "${KORVELDWARF_OWN_X_SERVER:-}" = "$script" ] && return 0
  export KORVELDWARF_OWN_X_SERVER=$script
  exec "$(dirname "${BASH_SOURCE[0]}")/../../tools/on-private-x" ${wm:+--wm} "$script" "$@"
}

# Ends the program a test started, if it still runs; for the caller's exit trap.
StopProgram() {
  [ -n "${PROGRAM_PID:-}" ] && kill "$PROGRAM_PID" 2>/dev/null
  wait 2>/dev/null
}

# The id of the visible window with exactly this title, waiting up to $2 seconds
# (default 20); nothing and status 1 when none shows. The search is made again and
# again, not with --sync: a window that goes while xdotool walks the tree ends it.
WaitForWindow() {
  local id deadline=$(($(date +%s%N) + ${2:-20} * 1000000000))
  while :; do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    [ "$(date +%s%N)" -ge "$deadline" ] && return 1
    sleep 0.1
  done
}

# Answers the box with this id by Return, again while it is still there: a window
# manager may take a moment before the box can have the focus. Status 1 if it stays.
AnswerBox() {
  for _ in $(seq 20); do
    xdotool windowfocus --sync "$1" key Return 2>/dev/null
    sleep 0.3
    xdotool search --onlyvisible --name '.' 2>/dev/null | grep -qx "$1" || return 0
  done
  return 1
}

# "R G B" of the screen's pixel at X Y.
Pixel() {
  import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null |
    sed -n 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p' | head -n 1
}

# The viewer's pink background, (1.0, 0.5, 0.5).
IsPink() {
  local r g b
  read -r r g b <<<"$(Pixel "$1" "$2")"
  [ -n "$r" ] && [ "$r" -ge 250 ] && [ "$g" -ge 120 ] && [ "$g" -le 136 ] && [ "$b" -ge 120 ] && [ "$b" -le 136 ]
}
