#!/usr/bin/env bash
# What a model's own colours cost, on a textured torus of 100,000 triangles of our own
# (textured_torus.py: an OBJ with its .mtl and PNG, and the same as a .glb with the PNG
# inside):
#
# - the viewer's frame rate with the model in its colours against the same model drawn
#   --plain (goal: at least 0.8), in turns (plain, textured, plain ...) on one private
#   Xvfb, each turn counting the frames of SECONDS (default 3) from 2 s after the first
#   frame, once the model has loaded; ROUNDS turns each (default 5), the median of each
#   textured turn against the plain one before it;
# - its thumbnail at 256 pixels (the .glb: a thumbnailer reads the model file alone) by
#   gms against f3d's --output of the same file at the same size, side by side in one
#   hyperfine run (goal: gms at least 3 times as fast).
#
#   colours_bench.sh KORVELDWARF SWAP_COUNTER GMS ON-PRIVATE-X [SECONDS] [ROUNDS]
#
# Mesa's vblank_mode=0 lets the frames go as fast as they are drawn.
set -eu
# --help: this file's opening comment.
case ${1-} in -h | --help) sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0"; exit 0 ;; esac
[ $# -ge 4 ] || { sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0" >&2; exit 2; }
program=$(readlink -f "$1") counter=$(readlink -f "$2") gms=$(readlink -f "$3") onx=$4
seconds=${5:-3} rounds=${6:-5}
for tool in hyperfine f3d python3; do
  command -v "$tool" >/dev/null || { echo "colours_bench: needs $tool (apt-get install $tool)" >&2; exit 2; }
done
export vblank_mode=0
work=$(mktemp -d -t colours-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
"$(dirname "$(readlink -f "$0")")/textured_torus.py" "$work"

# One viewer turn with the torus (and the program's options before it): its frame rate.
viewer_turn() {
  KORVELDWARF_FRAME_RATE_AFTER=2 KORVELDWARF_FRAME_RATE_SECONDS=$seconds \
    KORVELDWARF_FRAME_RATE_OUT=$work/count LD_PRELOAD=$counter \
    "$program" "$@" "$work/torus.obj" >"$work/log" 2>&1 || true
  awk '{ printf "%.1f", $1 / $2 }' "$work/count"
}
export -f viewer_turn
export program counter seconds work

"$onx" bash -c '
  plain=() own=() ratios=()
  for _ in $(seq '"$rounds"'); do
    p=$(viewer_turn --plain); o=$(viewer_turn)
    plain+=("$p"); own+=("$o")
    ratios+=("$(awk -v o="$o" -v p="$p" "BEGIN { printf \"%.3f\", o / p }")")
  done
  median=$(printf "%s\n" "${ratios[@]}" | sort -g | awk "{ r[NR] = \$1 } END { print NR % 2 ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2 }")
  echo "viewer, 100,000 textured triangles: median of the turns'"'"' ratios, own colours / plain, $median (goal: at least 0.8)"
  echo "    plain turns (fps):       ${plain[*]}"
  echo "    own colours turns (fps): ${own[*]}"
'

"$onx" hyperfine -N --warmup 3 --runs 20 --export-csv "$work/times.csv" \
  -n "gms thumbnail" "$gms thumbnail -s 256 $work/torus.glb $work/gms.png" \
  -n "f3d --output" "f3d --output=$work/f3d.png --resolution=256,256 $work/torus.glb" >&2
mean() { awk -F, -v c="$1" '$1 == c { print $2 * 1000 }' "$work/times.csv"; }
ours=$(mean "gms thumbnail") theirs=$(mean "f3d --output")
awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "thumbnail of the textured torus.glb: gms %.1f ms, f3d %.1f ms, f3d/gms %.2f (goal: at least 3)\n", a, b, b / a }'
