#!/usr/bin/env bash
# Many small models in one command: `gms thumbnail` of a folder of COUNT small models
# (default 1,000 OBJ files of 320 triangles each) on every core, against two rates of one
# process: 100 thumbnails one after another, one process each (what a shell loop does),
# and the same command given one core (taskset). Goal: the folder at no less than 0.8 of
# the cores times each. The three run in turns, ROUNDS times (default 3); each figure is the
# best of its turns.
#
# Then the memory, in a turn of its own: the program and every child at once, sampled
# every 10 ms, at its largest, both resident (RSS: a library's pages counted once in every
# process that maps it) and proportional (PSS: each page once, shared among the processes
# that map it), against one file's (the largest of ten runs). Goal: the folder at no more
# than the cores times one file.
#
#   batch_bench.sh GMS [COUNT] [ROUNDS]
set -eu
# --help: this file's opening comment.
case ${1-} in -h | --help) sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0"; exit 0 ;; esac
gms=$(readlink -f "$1") count=${2:-1000} rounds=${3:-3}
work=$(mktemp -d -t batch-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
cores=$(nproc)
# The first core this run may use, for the run on one core.
one_core=$(taskset -pc $$ | sed 's/.*: //; s/[,-].*//')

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
least() { awk -v a="$1" -v b="$2" 'BEGIN { print (a < b ? a : b) }'; }
most() { awk -v a="$1" -v b="$2" 'BEGIN { print (a > b ? a : b) }'; }

# The folder's thumbnails, all of them made, in seconds (to `took`); the command before it
# (taskset) given as arguments.
batch() {
  rm -rf "$work/thumbs"
  local start
  start=$(now)
  "$@" "$gms" thumbnail -s 128 "$work/models" -o "$work/thumbs/{stem}.png" 2>"$work/err" ||
    { cat "$work/err" >&2; exit 1; }
  took=$(awk -v a="$start" -v b="$(now)" 'BEGIN { print b - a }')
  [ "$(ls "$work/thumbs" | wc -l)" -eq "$count" ] || { echo "batch_bench: thumbnails missing" >&2; exit 1; }
}

single=100 best_one=1e9 best_all=1e9 best_core=1e9
for ((r = 0; r < rounds; r++)); do
  start=$(now)
  for ((i = 0; i < single; i++)); do
    "$gms" thumbnail -s 128 "$work/models/m$i.obj" "$work/one.png"
  done
  best_one=$(least "$(awk -v a="$start" -v b="$(now)" -v n="$single" 'BEGIN { print (b - a) / n }')" "$best_one")
  batch
  best_all=$(least "$took" "$best_all")
  batch taskset -c "$one_core"
  best_core=$(least "$took" "$best_core")
done

# The resident and the proportional memory, in KiB, of a command and all its children at
# their largest: "RSS PSS".
peak_tree() {
  setsid "$@" 2>/dev/null &
  local pid=$! group rss=0 pss=0 sample
  group=$(ps -o pgid= -p "$pid" | tr -d ' ')
  while kill -0 "$pid" 2>/dev/null; do
    sample=$(awk '/^Rss:/ { r += $2 } /^Pss:/ { p += $2 } END { print r + 0, p + 0 }' \
      $(pgrep -g "$group" | sed 's|.*|/proc/&/smaps_rollup|') /dev/null 2>/dev/null || true)
    rss=$(most "${sample% *}" "$rss") pss=$(most "${sample#* }" "$pss")
    sleep 0.01
  done
  wait "$pid" || true
  echo "$rss $pss"
}
# One file's memory is its process's largest resident set (GNU time's, exact: sampling
# misses the moment of a run of 40 ms), all of it its own when it runs alone.
one_rss=0
for ((i = 0; i < 10; i++)); do
  rss=$(/usr/bin/time -f %M "$gms" thumbnail -s 128 "$work/models/m$i.obj" "$work/one.png" 2>&1 >/dev/null | tail -1)
  one_rss=$(most "$rss" "$one_rss")
done
rm -rf "$work/thumbs"
read -r all_rss all_pss < <(peak_tree "$gms" thumbnail -s 128 "$work/models" -o "$work/thumbs/{stem}.png")

echo "thumbnails of $count small OBJ files on $cores cores (best of $rounds turns):"
awk -v one="$best_one" -v all="$best_all" -v core="$best_core" -v n="$count" -v c="$cores" -v k="$one_core" \
  -v r1="$one_rss" -v r="$all_rss" -v p="$all_pss" 'BEGIN {
  printf "  one process a file, one after another   %7.1f files/s (%.1f ms each)\n", 1 / one, one * 1000
  printf "  the batch on one core (taskset -c %d)    %7.1f files/s (%.2f s)\n", k, n / core, core
  printf "  gms thumbnail FOLDER -o PATTERN          %7.1f files/s (%.2f s):\n", n / all, all
  printf "    %.2f of %d times one process a file (goal 0.8)\n", (n / all) * one / c, c
  printf "    %.2f of %d times the batch on one core (goal 0.8)\n", (n / all) / (n / core) / c, c
  printf "  memory at most at once: one file %d MB; the folder %d MB resident (RSS), %d MB\n", r1 / 1024, r / 1024, p / 1024
  printf "    proportional (PSS, each page once): %.2f and %.2f of %d times one file (goal 1)\n", r / r1 / c, p / r1 / c, c
}'
