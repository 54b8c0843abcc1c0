#!/usr/bin/env bash
# Many small models in one command: `gms thumbnail` of a folder of COUNT small models
# (default 1,000 OBJ files of 320 triangles each) on every core, against the rate of one
# process, measured as FILES thumbnails one after another, one process each (goal: the
# folder at no less than 0.8 of the cores times that rate), and the memory of the whole run
# (the program and every child at once, sampled every 10 ms) against one file's (goal: no
# more than the cores times it). The two ways run in turns, ROUNDS times (default 3); each
# figure is the best of its turns.
#
#   batch_bench.sh GMS [COUNT] [ROUNDS]
set -eu
# --help: this file's opening comment.
case ${1-} in -h | --help) sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0"; exit 0 ;; esac
gms=$(readlink -f "$1") count=${2:-1000} rounds=${3:-3}
work=$(mktemp -d -t batch-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
cores=$(nproc)

# A small torus of 16 x 10 quads, each file moved a little so no two are alike.
mkdir "$work/models"
for ((i = 0; i < count; i++)); do
  awk -v shift="$i" 'BEGIN {
    pi = atan2(0, -1); U = 16; V = 10
    for (i = 0; i < U; i++) for (j = 0; j < V; j++) {
      a = 2 * pi * i / U; b = 2 * pi * j / V
      printf "v %.5f %.5f %.5f\n", (1 + 0.35 * cos(b)) * cos(a) + shift / 1000, 0.35 * sin(b), (1 + 0.35 * cos(b)) * sin(a)
    }
    for (i = 0; i < U; i++) for (j = 0; j < V; j++) {
      p = i * V + j + 1; q = ((i + 1) % U) * V + j + 1
      pn = i * V + (j + 1) % V + 1; qn = ((i + 1) % U) * V + (j + 1) % V + 1
      printf "f %d %d %d\nf %d %d %d\n", p, qn, q, p, pn, qn
    }
  }' >"$work/models/m$i.obj"
done

now() { date +%s.%N; }
# The resident memory of the process and all its descendants, in KiB, at its largest.
peak_tree() {
  local pid=$1 peak=0 total
  while kill -0 "$pid" 2>/dev/null; do
    total=$(ps -o rss= -g "$(ps -o pgid= -p "$pid" | tr -d ' ')" 2>/dev/null | awk '{ s += $1 } END { print s + 0 }')
    [ "$total" -gt "$peak" ] && peak=$total
    sleep 0.01
  done
  echo "$peak"
}

single=100 best_one=1e9 best_all=1e9 one_memory=0 all_memory=0
for ((r = 0; r < rounds; r++)); do
  start=$(now)
  for ((i = 0; i < single; i++)); do
    "$gms" thumbnail -s 128 "$work/models/m$i.obj" "$work/one.png"
  done
  one=$(awk -v a="$start" -v b="$(now)" -v n="$single" 'BEGIN { print (b - a) / n }')
  memory=$( /usr/bin/time -f %M "$gms" thumbnail -s 128 "$work/models/m0.obj" "$work/one.png" 2>&1 >/dev/null | tail -1)

  rm -rf "$work/thumbs"
  start=$(now)
  setsid "$gms" thumbnail -s 128 "$work/models" -o "$work/thumbs/{stem}.png" 2>"$work/err" &
  peak=$(peak_tree $!)
  wait $! || { cat "$work/err" >&2; exit 1; }
  all=$(awk -v a="$start" -v b="$(now)" 'BEGIN { print b - a }')
  [ "$(ls "$work/thumbs" | wc -l)" -eq "$count" ] || { echo "batch_bench: thumbnails missing" >&2; exit 1; }

  best_one=$(awk -v a="$one" -v b="$best_one" 'BEGIN { print a < b ? a : b }')
  best_all=$(awk -v a="$all" -v b="$best_all" 'BEGIN { print a < b ? a : b }')
  [ "$memory" -gt "$one_memory" ] && one_memory=$memory
  [ "$peak" -gt "$all_memory" ] && all_memory=$peak
done

echo "thumbnails of $count small OBJ files on $cores cores (best of $rounds turns):"
awk -v one="$best_one" -v all="$best_all" -v n="$count" -v c="$cores" -v m1="$one_memory" -v m="$all_memory" 'BEGIN {
  printf "  one process a file, one after another  %6.1f files/s (%.1f ms each)\n", 1 / one, one * 1000
  printf "  gms thumbnail FOLDER -o PATTERN         %6.1f files/s (%.2f s): %.2f of %d cores times one (goal 0.8)\n", n / all, all, (n / all) * one / c, c
  printf "  memory: one file %d MB, the folder %d MB at most at once: %.2f of %d times one (goal 1)\n", m1 / 1024, m / 1024, m / m1 / c, c
}'
