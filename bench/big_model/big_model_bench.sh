#!/usr/bin/env bash
# A PNG of a large model: `gms render` of a torus OBJ of 1,000,000 triangles against
# f3d's --output of the same file at the same size (goal: twice as fast, with no more
# memory), and a PNG of one frame of an MD2 against its thumbnail, which reads the first
# keyframe alone (goal: about as fast). The programs run in turns (gms, f3d, gms, f3d ...),
# ROUNDS times (default 7), so that the load of the machine falls on both alike; each
# figure is the median of its turns, the memory the largest resident size.
#
#   big_model_bench.sh GMS ON-PRIVATE-X [ROUNDS]
set -eu
# --help: this file's opening comment.
case ${1-} in -h | --help) sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0"; exit 0 ;; esac
gms=$1 onx=$2 rounds=${3:-7}
command -v f3d >/dev/null || { echo "big_model_bench: needs f3d (apt-get install f3d)" >&2; exit 2; }
work=$(mktemp -d -t big-model-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

# A torus of 1000 x 500 quads, 1,000,000 triangles.
"$(dirname "$0")/../torus_obj.sh" 1000 500 >"$work/torus.obj"

# "SECONDS KIB" of one run of the command (with --x, on a private X server, timed inside
# it: f3d draws through GLX); the benchmark stops when it fails.
measure() {
  local on=()
  if [ "$1" = --x ]; then on=("$onx"); shift; fi
  "${on[@]}" /usr/bin/time -f '%e %M' -o "$work/time" "$@" >/dev/null 2>"$work/err" ||
    { cat "$work/err" >&2; echo "big_model_bench: $* failed" >&2; exit 1; }
  cat "$work/time"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

: >"$work/gms" && : >"$work/f3d"
for ((i = 0; i < rounds; i++)); do
  measure "$gms" render "$work/torus.obj" -o "$work/gms.png" >>"$work/gms"
  measure --x f3d --output="$work/f3d.png" --resolution=800,600 "$work/torus.obj" >>"$work/f3d"
done
ours=$(cut -d' ' -f1 "$work/gms" | median) theirs=$(cut -d' ' -f1 "$work/f3d" | median)
ourMemory=$(cut -d' ' -f2 "$work/gms" | sort -n | tail -1)
theirMemory=$(cut -d' ' -f2 "$work/f3d" | sort -n | tail -1)
echo "PNG of a 1,000,000-triangle OBJ at 800x600, median of $rounds turns each:"
awk -v a="$ours" -v b="$theirs" -v m="$ourMemory" -v n="$theirMemory" 'BEGIN {
  printf "  gms render  %.3f s  %4d MB\n  f3d         %.3f s  %4d MB\n", a, m / 1024, b, n / 1024
  printf "  time f3d / gms %.2f (goal: at least 2), memory gms / f3d %.2f (goal: at most 1)\n", b / a, m / n }'

md2=/usr/share/assimp/models/MD2/faerie.md2
if [ -f "$md2" ]; then
  : >"$work/frame" && : >"$work/thumb"
  for ((i = 0; i < rounds; i++)); do
    measure "$gms" render "$md2" -o "$work/frame.png" --frame 100 >>"$work/frame"
    measure "$gms" thumbnail -s 800 "$md2" "$work/thumb.png" >>"$work/thumb"
  done
  frame=$(cut -d' ' -f1 "$work/frame" | median) thumb=$(cut -d' ' -f1 "$work/thumb" | median)
  echo "frame 100 of faerie.md2's 198 keyframes (assimp-testmodels), median of $rounds turns each:"
  awk -v a="$frame" -v b="$thumb" 'BEGIN {
    printf "  gms render --frame 100   %.3f s\n  gms thumbnail (frame 0)  %.3f s   (%.2f times)\n", a, b, a / b }'
fi
