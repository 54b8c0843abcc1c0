# Shell helpers for tests that run the real program: a private virtual X server (with a
# window manager when asked), its windows and the colours of its screen. Sourced.
# Needs xvfb, xdotool, imagemagick and, for a window manager, openbox.

# Starts Xvfb and exports DISPLAY; with "wm" as argument, openbox as well. The
# caller's exit trap calls StopXServer. The display number is drawn at random from a
# range that other test runs on this machine keep clear of (they count up from 0 or
# from 99).
StartXServer() {
  local display ready
  for _ in $(seq 20); do
    display=$((300 + RANDOM % 600))
    [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ] && continue
    # -noreset: the server stays up between one program's end and the next's start
    # (by default it resets when its last client goes, and a client that connects
    # meanwhile is refused).
    Xvfb ":$display" -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 &
    XSERVER_PID=$! ready=0
    for _ in $(seq 100); do
      kill -0 "$XSERVER_PID" 2>/dev/null || break
      DISPLAY=:$display xdotool getdisplaygeometry >/dev/null 2>&1 && { ready=1; break; }
      sleep 0.1
    done
    sleep 0.2
    [ "$ready" = 1 ] && kill -0 "$XSERVER_PID" 2>/dev/null && break
    kill "$XSERVER_PID" 2>/dev/null
    wait "$XSERVER_PID" 2>/dev/null
    XSERVER_PID=
  done
  [ -n "${XSERVER_PID:-}" ] || { echo "FAIL: no X server would start"; exit 1; }
  export DISPLAY=:$display
  if [ "${1:-}" = wm ]; then
    openbox --sm-disable >/dev/null 2>&1 &
    WM_PID=$!
    for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done
  fi
}

StopXServer() {
  [ -n "${PROGRAM_PID:-}" ] && kill "$PROGRAM_PID" 2>/dev/null
  [ -n "${WM_PID:-}" ] && kill "$WM_PID" 2>/dev/null
  [ -n "${XSERVER_PID:-}" ] && kill "$XSERVER_PID" 2>/dev/null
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
