#!/bin/bash
# Remakes the traces of the built-in demos checked by demo_trace_test from a
# build's data sets into OUTDIR (not over the checked-in ones): read what
# each demo now does, and copy a trace into tests/golden/traces only when
# the change is meant.
#   tests/golden/traces/remake.sh BUILDDIR OUTDIR
set -e
B=$(cd "$1" && pwd)
mkdir -p "$2"
O=$(cd "$2" && pwd)
T=$B/tools/trace
for set in hv1 hv6; do
  for d in 0 1 2 3; do
    "$T/korvath-trace" "$B/data/$set" demo $d > "$O/${set}_demo$d.txt"
  done
done
"$T/korvath-trace-kvd" "$B/data/kvd" demo 0 > "$O/kvd_demo0.txt"
