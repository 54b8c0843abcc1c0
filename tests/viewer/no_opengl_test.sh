#!/usr/bin/env bash
# The real program on an X server that offers no OpenGL at all: no picture, but the
# program runs on: it takes keys, opens a drop-down of its menu, and Escape ends it
# normally.
#
#   no_opengl_test.sh PROGRAM SCENE_FOLDER
set -eu
source "$(dirname "$(readlink -f "$0")")/../app/xserver.sh"
RunOnOwnXServer "" "$0" "$@"

program=$(readlink -f "$1")
scene=$2
work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; cat "$work/log"; exit 1; }

(cd "$scene" && QT_XCB_GL_INTEGRATION=none exec "$program") >"$work/log" 2>&1 &
pid=$!

window=""
for _ in $(seq 100); do
    window=$(xdotool search --name '^OpenGL$' 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || fail "the program ended before its window appeared"
    sleep 0.1
done
[ -n "$window" ] || fail "no window"

# A pixel of the screen, in the window's coordinates, as "r,g,b".
pixel() {
    local x y
    eval "$(xdotool getwindowgeometry --shell "$window")"
    import -window root -crop "1x1+$((X + $1))+$((Y + $2))" "$work/pixel.png"
    convert "$work/pixel.png" -format '%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]' info:
}

# Waits until the pixel at X Y is COLOUR, or with "!" until it is not; status 1 when
# five seconds pass first.
wait_for_pixel() { # X Y [!] COLOUR
    local x=$1 y=$2 not="" colour
    [ "$3" = "!" ] && { not=1; shift; }
    colour=$3
    for _ in $(seq 50); do
        if [ "$(pixel "$x" "$y")" = "$colour" ]; then [ -z "$not" ] && return 0
        else [ -n "$not" ] && return 0; fi
        sleep 0.1
    done
    return 1
}

xdotool windowfocus --sync "$window" key w Up Left Right space

# "вид", the last title of the menu bar; its drop-down covers the black client area.
wait_for_pixel 440 45 "0,0,0" || fail "the client area is not black without OpenGL: $(pixel 440 45)"
kill -0 "$pid" 2>/dev/null || fail "the program ended on a key"
# The drop-down is a window of its own; without OpenGL nothing paints over the place it
# leaves, so its closing shows in the windows on the screen, not in a pixel.
visible_windows() { xdotool search --onlyvisible --name '' 2>/dev/null | wc -l; }
windows=$(visible_windows)
xdotool mousemove --window "$window" 404 10 click 1
wait_for_pixel 440 45 ! "0,0,0" || fail "the drop-down did not open"
xdotool mousemove --window "$window" 500 500 click 1 # closes it
for _ in $(seq 50); do
    [ "$(visible_windows)" -le "$windows" ] && break
    sleep 0.1
done
[ "$(visible_windows)" -le "$windows" ] || fail "the drop-down did not close"

xdotool key Escape
for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "Escape did not end the program"
status=0
wait "$pid" || status=$?
pid=""
[ "$status" -eq 0 ] || fail "the program ended with status $status"
echo "PASS: no OpenGL, no picture, and the program runs on"
