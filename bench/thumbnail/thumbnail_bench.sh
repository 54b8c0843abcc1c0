#!/usr/bin/env bash
# Thumbnails at 256 pixels of Debian's assimp test models, ours against f3d's --output of
# the same file at the same size, measured side by side in one hyperfine run on a private
# X server (f3d draws through GLX; gms draws offscreen without one).
#
#   thumbnail_bench.sh GMS ON-PRIVATE-X [RUNS]
set -eu
# --help: this file's opening comment.
case ${1-} in -h | --help) sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0"; exit 0 ;; esac
gms=$1 onx=$2 runs=${3:-20}
for tool in hyperfine f3d; do
  command -v "$tool" >/dev/null || { echo "thumbnail_bench: needs $tool (apt-get install $tool)" >&2; exit 2; }
done
models=/usr/share/assimp/models
[ -d "$models" ] || { echo "thumbnail_bench: needs assimp-testmodels" >&2; exit 2; }
work=$(mktemp -d -t thumbnail-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

# None of the test models is large: a torus of 250 x 200 quads, 100,000 triangles.
"$(dirname "$0")/../torus_obj.sh" 250 200 >"$work/torus.obj"

inputs=(
  "$models/glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb"
  "$models/FBX/animation_with_skeleton.fbx"
  "$models/MD2/faerie.md2"
  "$work/torus.obj"
)
commands=()
for input in "${inputs[@]}"; do
  name=$(basename "$input")
  commands+=(-n "gms $name" "$gms thumbnail -s 256 '$input' '$work/gms-$name.png'")
  commands+=(-n "f3d $name" "f3d --output='$work/f3d-$name.png' --resolution=256,256 '$input'")
done
# f3d 1.3.1 reads no MD2: its run fails, so failures are let through and told apart below.
"$onx" hyperfine -N -i --warmup 3 --runs "$runs" --export-csv "$work/times.csv" "${commands[@]}" >&2

echo
printf '%-28s %10s %10s %8s\n' model "gms (ms)" "f3d (ms)" "f3d/gms"
mean() { awk -F, -v c="$1" '$1 == c { print $2 * 1000 }' "$work/times.csv"; }
for input in "${inputs[@]}"; do
  name=$(basename "$input")
  ours=$(mean "gms $name") theirs=$(mean "f3d $name")
  if [ -s "$work/f3d-$name.png" ]; then
    awk -v n="$name" -v a="$ours" -v b="$theirs" 'BEGIN { printf "%-28s %10.1f %10.1f %8.2f\n", n, a, b, b / a }'
  else
    awk -v n="$name" -v a="$ours" 'BEGIN { printf "%-28s %10.1f %10s %8s\n", n, a, "no picture", "-" }'
  fi
done
