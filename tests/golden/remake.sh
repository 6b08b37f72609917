#!/bin/bash
# Remakes the golden pictures (the frames and screens the render_golden,
# screens_golden and render_pushwall tests compare) from a build's data
# sets into OUTDIR (not over the checked-in ones): look
# at every image, and copy it into tests/golden only when it is right.
#   tests/golden/remake.sh BUILDDIR OUTDIR
set -e
B=$(cd "$1" && pwd)
mkdir -p "$2"
O=$(cd "$2" && pwd)
cd "$O"
# Each test writes every picture it compares into OUTDIR. A picture that
# differs from the checked-in one fails its test (status 1), which is what a
# remake is for; a test program that is missing or ends any other way ends
# the remake.
for t in render_golden_test screens_golden_test render_pushwall_test; do
  for f in hv kvd; do
    prog="$B/tests/${t}_$f"
    status=0
    KORVATH_GOLDEN_OUT="$O" "$prog" > "$O/${t}_$f.log" 2>&1 || status=$?
    if [ "$status" -gt 1 ]; then
      echo "$prog ended with status $status (see $O/${t}_$f.log)" >&2
      exit 1
    fi
    [ "$status" = 0 ] || echo "${t}_$f: some pictures differ from tests/golden (see $O/${t}_$f.log)"
  done
done
