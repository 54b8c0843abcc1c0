#!/usr/bin/env bash
# The viewer's frame rate against its floor, and the picture's longest gap when a
# dance key loads its dance.
#
#   frame_rate.sh PROGRAM SWAP_COUNTER GLX_FLOOR SCENE_FOLDER [SECONDS] [ROUNDS]
#
# The floor is glx_floor: the same frame pass of the viewer's look from a plain Xlib and
# GLX program, in a window of the size the viewer draws (read from a first, short viewer
# turn). Both run in one private Xvfb,
# in turns (floor, viewer, floor, viewer ...), once on every core and once on two
# (taskset -c 2,3); each rate is the best of ROUNDS turns (default 5), so that other
# work on the machine costs as little as it can. The dance-key run presses W once a
# second in the viewer and keeps the longest gap between two shown frames.
#
# Every turn runs with Mesa's vblank_mode=0, which also turns off the viewer's own wait
# for the display's refresh, so that rates and gaps show the frame's cost; one more run
# without it shows the pace a user sees (goal: 59 to 61 redraws a second under Xvfb).
set -eu
# --help: this file's opening comment.
case ${1-} in -h | --help) sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0"; exit 0 ;; esac
export vblank_mode=0

source "$(dirname "$(readlink -f "$0")")/../../tests/app/xserver.sh"
RunOnOwnXServer "" "$0" "$@"

program=$(readlink -f "$1")
counter=$(readlink -f "$2")
floor=$(readlink -f "$3")
scene=$4
seconds=${5:-3}
rounds=${6:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The viewer in the scene folder with the frame counter preloaded for TURN_SECONDS
# (default SECONDS); prints "fps longest-gap-ms width height". Any further arguments run
# before the viewer (taskset).
viewer_turn() {
    (cd "$scene" && KORVELDWARF_FRAME_RATE_SECONDS=${TURN_SECONDS:-$seconds} \
        KORVELDWARF_FRAME_RATE_OUT=$work/count LD_PRELOAD=$counter "$@" "$program" >"$work/log" 2>&1)
    awk '{ printf "%.1f %.1f %d %d", $1 / $2, $3, $4, $5 }' "$work/count"
}

# The size the viewer draws at, which depends on its menu bar's height.
size=$(TURN_SECONDS=1 viewer_turn | cut -d' ' -f3-)

floor_turn() {
    # shellcheck disable=SC2086 # the size is two words
    (cd "$scene" && "$@" "$floor" "$seconds" $size 2>"$work/floor.log") | awk '{ printf "%.1f", $1 / $2 }'
}

best() { printf '%s\n' "$@" | sort -g | tail -n 1; }
least() { printf '%s\n' "$@" | sort -g | head -n 1; }
# The middle value, or the mean of the two middle ones.
median() {
    printf '%s\n' "$@" | sort -g |
        awk '{ r[NR] = $1 } END { print NR % 2 ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2 }'
}

# One line per core set: both best rates, every turn, and the ratio.
compare() {
    local label=$1
    shift
    local floor_rates=() viewer_rates=()
    for _ in $(seq "$rounds"); do
        floor_rates+=("$(floor_turn "$@")")
        viewer_rates+=("$(viewer_turn "$@" | cut -d' ' -f1)")
    done
    # Each viewer turn against the floor turn just before it, which saw much the same
    # load from the rest of the machine: the median of these ratios drifts less than the
    # ratio of the best turns while the machine settles.
    local pairs=() f v
    for i in "${!floor_rates[@]}"; do
        pairs+=("$(awk -v v="${viewer_rates[$i]}" -v f="${floor_rates[$i]}" 'BEGIN { printf "%.3f", v / f }')")
    done
    f=$(best "${floor_rates[@]}")
    v=$(best "${viewer_rates[@]}")
    echo "$label: floor $f fps, viewer $v fps, ratio of the best $(awk -v v="$v" -v f="$f" 'BEGIN { printf "%.3f", v / f }'), median of the turns' ratios $(median "${pairs[@]}") (goal: at least 0.9)"
    echo "    floor turns:  ${floor_rates[*]}"
    echo "    viewer turns: ${viewer_rates[*]}"
    echo "    turn by turn: ${pairs[*]}"
}

echo "client size $size"
compare "all $(nproc) cores"
compare "2 cores (taskset -c 2,3)" taskset -c 2,3

# The dance key: W pressed once a second while the viewer runs; the longest gap
# between two shown frames covers the load. The plain run beside it shows the
# longest gap of the same viewer without a key.
press_w() {
    local window=""
    for _ in $(seq 50); do
        window=$(xdotool search --name '^OpenGL$' 2>/dev/null | head -n 1) && [ -n "$window" ] && break
        sleep 0.1
    done
    sleep 1
    for _ in $(seq $((seconds - 1))); do
        xdotool windowfocus --sync "$window" key w 2>/dev/null || true
        sleep 1
    done
}
dance_gaps=() plain_gaps=()
for _ in $(seq "$rounds"); do
    press_w &
    presser=$!
    dance_gaps+=("$(viewer_turn | cut -d' ' -f2)")
    wait "$presser" || true
    plain_gaps+=("$(viewer_turn | cut -d' ' -f2)")
done
echo "dance key W: longest gap $(least "${dance_gaps[@]}") ms (goal: at most 17 ms); without a key $(least "${plain_gaps[@]}") ms"
echo "    turns with W:    ${dance_gaps[*]}"
echo "    turns without:   ${plain_gaps[*]}"

# The pace a user sees: the viewer's wait for the refresh on (the screen's rate, 60 under
# Xvfb), every turn's rate and their median.
paced=()
for _ in $(seq "$rounds"); do
    paced+=("$(viewer_turn env -u vblank_mode | cut -d' ' -f1)")
done
echo "paced to the display: median $(median "${paced[@]}") redraws a second (goal: 59 to 61)"
echo "    turns:           ${paced[*]}"
