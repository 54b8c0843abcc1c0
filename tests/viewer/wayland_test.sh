#!/usr/bin/env bash
# The viewer as a native Wayland client, in a headless weston of its own (a private
# runtime folder and socket, whatever the session has): the real program's picture as
# the compositor shows it (pink, with every object in the lit colour where it stands),
# its app id (the desktop entry's name, by which the compositor finds its icon), then the
# keys, the drag, the menu and the panel in-process.
#
#   wayland_test.sh PROGRAM SCENE_FOLDER WAYLAND_SESSION_TEST
set -eu

program=$(readlink -f "$1")
scene=$(readlink -f "$2")
session_test=$(readlink -f "$3")

work=$(mktemp -d)
chmod 700 "$work"
weston_pid="" program_pid=""
cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
    [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null && wait "$weston_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    echo "--- weston:"; tail -n 20 "$work/weston.log" || true
    echo "--- program:"; cat "$work/program.log" 2>/dev/null || true
    exit 1
}

export XDG_RUNTIME_DIR=$work
export WAYLAND_DISPLAY=korveldwarf-test
export QT_QPA_PLATFORM=wayland
unset DISPLAY

weston --backend=headless-backend.so --use-gl --debug --idle-time=0 --width=1280 --height=1024 \
    --socket="$WAYLAND_DISPLAY" >"$work/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 100); do
    [ -S "$work/$WAYLAND_DISPLAY" ] && break
    kill -0 "$weston_pid" 2>/dev/null || fail "weston did not start"
    sleep 0.1
done
[ -S "$work/$WAYLAND_DISPLAY" ] || fail "no weston socket"

# The protocol's messages are written to the log, for the app id.
(cd "$scene" && WAYLAND_DEBUG=client exec "$program") >"$work/program.log" 2>&1 &
program_pid=$!

# The screen, once the picture covers most of the window and stands still (the same
# pink area in two shots in a row, after the compositor's configure): "W H X Y".
shot=$work/shot.png
pink_area="" last_area=""
for _ in $(seq 40); do
    sleep 0.25
    kill -0 "$program_pid" 2>/dev/null || fail "the program ended"
    rm -f "$work"/shots/*.png
    mkdir -p "$work/shots"
    (cd "$work/shots" && timeout 10 weston-screenshooter >/dev/null 2>&1) || continue
    mv "$work"/shots/*.png "$shot" 2>/dev/null || continue
    # The pink of the window's icon in its title bar is no part of the picture: pink
    # areas smaller than the icon are left out.
    pink_area=$(convert "$shot" -fill black +opaque 'rgb(255,128,128)' \
        -fill white -opaque 'rgb(255,128,128)' -define connected-components:area-threshold=5000 \
        -define connected-components:mean-color=true -connected-components 4 -trim \
        -format '%w %h %X %Y' info: 2>/dev/null || true)
    set -- $pink_area
    [ $# -eq 4 ] && [ "$1" -gt 800 ] && [ "$2" -gt 600 ] && [ "$pink_area" = "$last_area" ] && break
    last_area=$pink_area pink_area=""
done
[ -n "$pink_area" ] || fail "no pink picture on the screen"
set -- $pink_area
width=$1 height=$2 left=${3#+} top=${4#+}

# Whether a box of the screen, centred on a scene point's pixel, shows an object lit
# in the start-up colour (0.4, 0.6, 0.6): green and blue well above red.
lit_near() { # x y (pixels of the picture)
    local x=$(($1 + left - 7)) y=$(($2 + top - 7))
    convert "$shot" -crop "15x15+$x+$y" txt:- |
        awk '/^[0-9]/ { sub(/^[^(]*\(/, ""); split($0, c, /[,)]/)
                        if (c[2] > c[1] + 20 && c[3] > c[1] + 20) found = 1 }
             END { exit found ? 0 : 1 }'
}
# A scene point (x, y, z) through the view (0, 0, -5) and gluPerspective(40, w / h):
# a little above each object's foot, into its body; for the prop, which turns, the top
# of its ring, which stays where it is.
pixel_of() {
    awk -v x="$1" -v y="$2" -v z="$3" -v w="$width" -v h="$height" 'BEGIN {
        f = 1 / (sin(20 * 3.14159265 / 180) / cos(20 * 3.14159265 / 180)); d = 5 - z
        printf "%d %d", w / 2 * (1 + f * h / w * x / d), h / 2 * (1 - f * y / d) }'
}
for object in "figure 0 0.3 0" "birch 2 0.3 0" "oak 2 0.3 -7" "fir -2 0.2 -7" "prop 0 1.62 0"; do
    set -- $object
    lit_near $(pixel_of "$2" "$3" "$4") || fail "the $1 is not where it stands (picture $pink_area)"
done
echo "PASS: the program's picture under weston: pink, every object in place ($pink_area)"
grep -q 'xdg_toplevel@[0-9]*\.set_app_id("korveldwarf")' "$work/program.log" ||
    fail "the window's app id is not the desktop entry's name"
echo "PASS: the window's app id is korveldwarf"
kill "$program_pid"
wait "$program_pid" 2>/dev/null || true
program_pid=""

timeout 120 "$session_test" || fail "the window in-process under Wayland"
