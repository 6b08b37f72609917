#!/bin/bash
# Remakes the kept traces (the built-in demos and the salted games checked by
# demo_trace_test) from a build's data sets into OUTDIR, not over the kept
# ones, and lists the traces that changed: read what each of those games now
# does, and copy a trace into tests/golden/traces only when the change is
# meant.
#   tests/golden/traces/remake.sh BUILDDIR OUTDIR
set -e
G=$(cd "$(dirname "$0")" && pwd)
"$G/../../../scripts/traces" "$1" "$2"
changed=0
for f in "$2"/*.txt; do
  name=$(basename "$f")
  if ! cmp -s "$f" "$G/$name"; then
    changed=1
    if [ -f "$G/$name" ]; then
      line=$(cmp "$f" "$G/$name" 2>/dev/null | sed -n 's/.* line \([0-9]*\).*/\1/p')
      echo "changed: $name (from line ${line:-?}): diff $G/$name $f"
    else
      echo "new: $name"
    fi
  fi
done
for f in "$G"/*.txt; do
  name=$(basename "$f")
  [ -f "$2/$name" ] || { changed=1; echo "no longer written: $name"; }
done
[ "$changed" = 0 ] && echo "every trace is the same as the kept one"
exit 0
