#!/usr/bin/env bash
# Starts the real program again and again on the current X display and checks where
# each start puts the main window, as the X server sees it: 1058 x 799 with the frame
# a window manager reports (_NET_FRAME_EXTENTS), centred on the 1920 x 1080 screen.
#
#   placement_test.sh PROGRAM SCENE_FOLDER [STARTS]
set -eu
source "$(dirname "$(readlink -f "$0")")/../app/xserver.sh" # WaitForWindow
program=$1 scene=$2 starts=${3:-3}
want_x=$(((1920 - 1058) / 2)) want_y=$(((1080 - 799) / 2))
failures=0

# The client's corner on the screen and its size, then the frame's margins (none
# without a window manager): "x y width height left right top bottom".
geometry() {
  local info extents
  info=$(xwininfo -id "$1")
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ',')
  echo "$(awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
               /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}' <<<"$info") ${extents:-0 0 0 0}"
}

for start in $(seq "$starts"); do
  (cd "$scene" && exec "$program") >/dev/null 2>&1 &
  pid=$!
  window=$(WaitForWindow OpenGL 10) || true
  # Placed once the geometry holds still for a second (or after ten).
  last="" same=0
  for _ in $(seq 100); do
    now=$(geometry "$window" 2>/dev/null || true)
    if [ -n "$now" ] && [ "$now" = "$last" ]; then same=$((same + 1)); else same=0; fi
    last=$now
    [ "$same" -ge 10 ] && break
    sleep 0.1
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  read -r x y w h left right top bottom <<<"$last"
  outer_w=$((w + left + right)) outer_h=$((h + top + bottom))
  frame_x=$((x - left)) frame_y=$((y - top))
  if [ "$outer_w $outer_h $frame_x $frame_y" != "1058 799 $want_x $want_y" ]; then
    echo "start $start: outer ${outer_w} x ${outer_h} at $frame_x, $frame_y (frame $left $right $top $bottom)"
    failures=$((failures + 1))
  fi
done
echo "$failures of $starts starts misplaced"
[ "$failures" -eq 0 ]
