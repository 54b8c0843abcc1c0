#!/usr/bin/env bash
# A large model into the viewer: from the program's start to its first frame with a
# 250,000-triangle glTF on the command line, against `gms import` of the same file plus
# the viewer's own start to its first frame without it (goal: at most 1.5 times that).
#
#   model_open.sh PROGRAM GMS SWAP_COUNTER [ROUNDS]
#
# The viewer runs in a private Xvfb with the frame-rate benchmark's swap counter
# preloaded, which ends it at its first swap; each time is the best of ROUNDS turns
# (default 5).
set -eu
# --help: this file's opening comment.
case ${1-} in -h | --help) sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0"; exit 0 ;; esac

source "$(dirname "$(readlink -f "$0")")/../../tests/app/xserver.sh"
RunOnOwnXServer "" "$0" "$@"

program=$(readlink -f "$1")
gms=$(readlink -f "$2")
counter=$(readlink -f "$3")
rounds=${4:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A wavy sheet standing up in glTF's axes: 250 x 500 quads, two triangles each, written
# as OBJ and made a binary glTF by gms itself.
awk 'BEGIN {
    columns = 250; rows = 500
    for (r = 0; r <= rows; ++r)
        for (c = 0; c <= columns; ++c)
            printf "v %.5f %.5f %.5f\n", c / columns * 2 - 1, r / rows * 4, 0.05 * sin(c * 0.3) * cos(r * 0.2)
    for (r = 0; r < rows; ++r)
        for (c = 0; c < columns; ++c) {
            a = r * (columns + 1) + c + 1; b = a + 1; d = a + columns + 1; e = d + 1
            printf "f %d %d %d\nf %d %d %d\n", a, b, e, a, e, d
        }
}' >"$work/sheet.obj"
"$gms" import -o "$work/sheet.gms" "$work/sheet.obj" >/dev/null 2>&1
"$gms" export -o "$work/sheet.glb" "$work/sheet.gms" >/dev/null 2>&1
triangles=$("$gms" info "$work/sheet.glb" 2>/dev/null | sed -n 's/^ *triangles *\([0-9]*\).*/\1/p' | head -n 1)

seconds() { # COMMAND...: the wall time of the command, in seconds
    local start end
    start=$(date +%s%N)
    "$@" >"$work/log" 2>&1 || { echo "failed: $* ($(cat "$work/log"))" >&2; exit 1; }
    end=$(date +%s%N)
    awk -v ns=$((end - start)) 'BEGIN { printf "%.3f", ns / 1e9 }'
}
first_frame() { # [FILE]
    KORVELDWARF_FRAME_RATE_SECONDS=0 KORVELDWARF_FRAME_RATE_OUT=$work/count LD_PRELOAD=$counter \
        "$program" "$@"
}
least() { printf '%s\n' "$@" | sort -g | head -n 1; }

imports=() starts=() opens=()
for _ in $(seq "$rounds"); do
    imports+=("$(seconds "$gms" import -o "$work/out.gms" "$work/sheet.glb")")
    starts+=("$(seconds first_frame)")
    opens+=("$(seconds first_frame "$work/sheet.glb")")
done
i=$(least "${imports[@]}") s=$(least "${starts[@]}") o=$(least "${opens[@]}")
echo "a glTF of ${triangles:-250000} triangles, $(du -k "$work/sheet.glb" | cut -f1) KiB:"
echo "  gms import:                        $i s   (turns: ${imports[*]})"
echo "  viewer start to first frame:       $s s   (turns: ${starts[*]})"
echo "  viewer with the model, first frame: $o s   (turns: ${opens[*]})"
echo "  ratio to import + start: $(awk -v o="$o" -v i="$i" -v s="$s" 'BEGIN { printf "%.2f", o / (i + s) }') (goal: at most 1.5)"
