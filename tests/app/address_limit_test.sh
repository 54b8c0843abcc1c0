#!/usr/bin/env bash
# The viewer started under a caller's limit on address space (ulimit -v) of 1 and 2 GB
# shows its scene, with no error box, where the software renderer's thread per core used
# to take the room: the scene failed with "Out of memory" at 1 GB and the program crashed
# at 2 GB. Under too little room it says so and exits 1.
#
#   address_limit_test.sh PROGRAM [wm]
set -u
here=$(dirname "$(readlink -f "$0")")
source "$here/xserver.sh"
RunOnOwnXServer "${2:-}" "$0" "$@"
source "$here/viewer.sh"
program=$(readlink -f "$1")
failures=0

Fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

tmp=$(mktemp -d)
trap 'StopProgram; rm -rf "$tmp"' EXIT
MakeViewerPrefix "$program"

for limit in 1000000 2000000; do
  for run in 1 2 3; do
    name="ulimit -v $limit, run $run"
    (ulimit -v "$limit" && cd "$work" && exec "$prefix/bin/korveldwarf") >"$tmp/log" 2>&1 &
    PROGRAM_PID=$!
    if WaitForPicture "$name"; then
      [ "$(Squares)" = left ] || Fail "$name: shows $(Squares), not the start-up square"
      WaitForWindow korveldwarf 1 >/dev/null && Fail "$name: an error box"
    fi
    Stop "$name"
  done
done

said=$( (ulimit -v 200000 && cd "$work" && exec "$prefix/bin/korveldwarf") 2>&1)
status=$?
[ "$status" -eq 1 ] || Fail "ulimit -v 200000: exit $status, not 1"
case $said in
  "korveldwarf: the limit on address space (ulimit -v) of 195 MiB leaves "*) ;;
  *) Fail "ulimit -v 200000 said: $said" ;;
esac
[ "$failures" -eq 0 ]
