#!/usr/bin/env bash
# The viewer's frame rate against the floor of its own GL calls: the program runs
# untraced for a few seconds and its shown frames are counted; then it runs once more
# under apitrace, and glretrace -b replays that trace as fast as it can. No program
# that sends these calls can beat the replay on this machine.
#
#   frame_rate.sh PROGRAM SWAP_COUNTER SCENE_FOLDER [SECONDS] [ROUNDS]
#
# Runs in a private Xvfb; each figure is the best of ROUNDS runs (default 3).
set -eu

if [ -z "${KORVELDWARF_FRAME_RATE_XVFB:-}" ]; then
    export KORVELDWARF_FRAME_RATE_XVFB=1
    exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" "$0" "$@"
fi

program=$(readlink -f "$1")
counter=$(readlink -f "$2")
scene=$3
seconds=${4:-5}
rounds=${5:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs the program in the scene folder with the frame counter preloaded; prints the fps.
count_frames() {
    (cd "$scene" && KORVELDWARF_FRAME_RATE_SECONDS=$seconds KORVELDWARF_FRAME_RATE_OUT=$work/count \
        LD_PRELOAD=$counter "$@" >"$work/log" 2>&1)
    awk '{ printf "%.1f", $1 / $2 }' "$work/count"
}

best() { printf '%s\n' "$@" | sort -g | tail -n 1; }

program_rates=() replay_rates=()
for _ in $(seq "$rounds"); do
    program_rates+=("$(count_frames "$program")")
    rm -f "$work/calls.trace"
    count_frames apitrace trace -o "$work/calls.trace" "$program" >/dev/null
    replay_rates+=("$(glretrace -b "$work/calls.trace" 2>&1 |
        sed -n 's/.*average of \([0-9.]*\) fps.*/\1/p')")
done

program_fps=$(best "${program_rates[@]}")
replay_fps=$(best "${replay_rates[@]}")
echo "program: $program_fps fps (runs: ${program_rates[*]})"
echo "replay:  $replay_fps fps (runs: ${replay_rates[*]})"
awk -v p="$program_fps" -v r="$replay_fps" \
    'BEGIN { printf "ratio:   %.3f (goal: at least 0.9)\n", p / r }'
