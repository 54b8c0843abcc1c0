#!/usr/bin/env bash
# An imported figure in the viewer against the plainest buffered drawing of the same
# triangles: the viewer opening the OBJ of a torus (bench/torus_obj.sh) of 100,000 and of
# 1,000,000 triangles, and glx_floor given the GMS import of the same OBJ, which draws the
# scene with that frame in the figure's place from one buffer object, one glDrawArrays a
# frame (goal: the viewer at least 0.95 of the floor in every start, at both sizes).
#
#   figure_floor.sh PROGRAM SWAP_COUNTER GLX_FLOOR GMS SCENE_FOLDER [SECONDS] [ROUNDS]
#
# Each program starts afresh ROUNDS times (default 10) at each size, in turns (floor,
# viewer, floor, viewer ... floor) on one private Xvfb, so that each viewer turn sees much
# the same load from the rest of the machine as the floor turns on either side of it; a
# turn counts the frames of SECONDS (default 3), the viewer's from 2 s after its first
# frame, once the model has loaded. It prints every turn's rate, each viewer turn's ratio to
# the mean of the floor turns around it, the lowest ratio and the median, and how far the
# floor's own turns spread (the lowest against the highest): the noise the machine's load
# puts on a start. Mesa's vblank_mode=0 lets the frames go as fast as they are drawn.
set -eu
# --help: this file's opening comment.
case ${1-} in -h | --help) sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0"; exit 0 ;; esac
[ $# -ge 5 ] || { sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0" >&2; exit 2; }
export vblank_mode=0

source "$(dirname "$(readlink -f "$0")")/../../tests/app/xserver.sh"
RunOnOwnXServer "" "$0" "$@"

program=$(readlink -f "$1") counter=$(readlink -f "$2") floor=$(readlink -f "$3")
gms=$(readlink -f "$4") scene=$5 seconds=${6:-3} rounds=${7:-10}
for file in "$program" "$counter" "$floor" "$gms"; do
    [ -f "$file" ] || { echo "figure_floor: no $file" >&2; exit 2; }
done
work=$(mktemp -d -t figure-floor.XXXXXX)
trap 'rm -rf "$work"' EXIT

# The viewer in the scene folder with the frame counter preloaded, the model given; prints
# "fps width height" of the frames counted from AFTER seconds (default 2) after the first.
viewer_turn() {
    (cd "$scene" && KORVELDWARF_FRAME_RATE_AFTER=${AFTER:-2} KORVELDWARF_FRAME_RATE_SECONDS=$seconds \
        KORVELDWARF_FRAME_RATE_OUT=$work/count LD_PRELOAD=$counter \
        timeout 120 "$program" "$@" >"$work/log" 2>&1) ||
        true
    awk '{ printf "%.2f %d %d", $1 / $2, $4, $5 }' "$work/count"
}

# The floor with the GMS file in the figure's place, at the viewer's size; prints its fps.
floor_turn() {
    # shellcheck disable=SC2086 # the size is two words
    (cd "$scene" && "$floor" "$seconds" $size "$1" 2>"$work/floor.log") |
        awk '{ printf "%.2f", $1 / $2 }'
}

median() {
    printf '%s\n' "$@" | sort -g |
        awk '{ r[NR] = $1 } END { print NR % 2 ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2 }'
}

# The size the viewer draws at, which depends on its menu bar's height.
size=$(AFTER=0 viewer_turn | cut -d' ' -f2-)
echo "client size $size, $rounds paired starts of $seconds s at each size"

for quads in "250 200" "1000 500"; do
    # shellcheck disable=SC2086 # two numbers
    "$(dirname "$(readlink -f "$0")")/../torus_obj.sh" $quads >"$work/torus.obj"
    "$gms" import "$work/torus.obj" -o "$work/torus.gms" >/dev/null 2>&1
    triangles=$(awk -v q="$quads" 'BEGIN { split(q, n, " "); printf "%d", 2 * n[1] * n[2] }')
    floors=("$(floor_turn "$work/torus.gms")") viewers=() ratios=()
    for i in $(seq "$rounds"); do
        v=$(viewer_turn "$work/torus.obj" | cut -d' ' -f1)
        floors+=("$(floor_turn "$work/torus.gms")") viewers+=("$v")
        ratios+=("$(awk -v v="$v" -v a="${floors[$((i - 1))]}" -v b="${floors[$i]}" \
            'BEGIN { printf "%.3f", 2 * v / (a + b) }')")
    done
    lowest=$(printf '%s\n' "${ratios[@]}" | sort -g | head -n 1)
    spread=$(printf '%s\n' "${floors[@]}" | sort -g | awk '{ f[NR] = $1 } END { printf "%.3f", f[1] / f[NR] }')
    echo "$triangles triangles: viewer / floor lowest $lowest, median $(median "${ratios[@]}") (goal: at least 0.95 in every start); the floor's lowest turn / its highest $spread"
    echo "    floor turns (fps):  ${floors[*]}"
    echo "    viewer turns (fps): ${viewers[*]}"
    echo "    turn by turn:       ${ratios[*]}"
done
