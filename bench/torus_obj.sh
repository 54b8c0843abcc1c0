#!/usr/bin/env bash
# A torus of U x V quads, each two triangles wound outwards, as an OBJ on standard output:
# the large model of our own that the benchmarks draw (2 U V triangles).
#
#   torus_obj.sh U V >torus.obj
set -eu
awk -v U="$1" -v V="$2" 'BEGIN {
  pi = atan2(0, -1)
  for (i = 0; i < U; i++) for (j = 0; j < V; j++) {
    a = 2 * pi * i / U; b = 2 * pi * j / V
    printf "v %.6f %.6f %.6f\n", (1 + 0.35 * cos(b)) * cos(a), 0.35 * sin(b), (1 + 0.35 * cos(b)) * sin(a)
  }
  for (i = 0; i < U; i++) for (j = 0; j < V; j++) {
    p = i * V + j + 1; q = ((i + 1) % U) * V + j + 1
    pn = i * V + (j + 1) % V + 1; qn = ((i + 1) % U) * V + (j + 1) % V + 1
    printf "f %d %d %d\nf %d %d %d\n", p, qn, q, p, pn, qn
  }
}'
