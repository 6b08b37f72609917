#!/bin/bash
# Remakes the golden pictures (the frames of render_golden_test, and the
# screens and frames the screens_golden and render_pushwall tests write)
# from a build's data sets into OUTDIR (not over the checked-in ones): look
# at every image, and copy it into tests/golden only when it is right.
#   tests/golden/remake.sh BUILDDIR OUTDIR
set -e
B=$(cd "$1" && pwd)
mkdir -p "$2"
O=$(cd "$2" && pwd)
D=$B/data
T=$B/tools/viewshot
cd "$O"
"$T/korvath-viewshot" "$D/hv1" 0 start start 0 19 hv1_start_19.bmp
"$T/korvath-viewshot" "$D/hv1" 0 27.5 38.5 60 21 hv1_door_21.bmp
"$T/korvath-viewshot" "$D/hv1" 0 27.5 21.5 10 21 hv1_guard_21.bmp
"$T/korvath-viewshot" "$D/hv6" 14 start start 0 20 hv6_map14_start_20.bmp
"$T/korvath-viewshot" "$D/hv6" 14 22.5 25.5 135 21 hv6_map14_hall_21.bmp
"$T/korvath-viewshot-kvd" "$D/kvd" 0 40.5 39.5 20 20 kvd_map0_room_20.bmp
"$T/korvath-viewshot-kvd" "$D/kvd" 3 start start 0 21 kvd_map3_start_21.bmp
# The screens of screens_golden_test (and the frames of the push-wall and
# door test) are written by the tests themselves.
for t in screens_golden_test render_pushwall_test; do
    for f in hv kvd; do
        [ -x "$B/tests/${t}_$f" ] && KORVATH_GOLDEN_OUT="$O" "$B/tests/${t}_$f" > /dev/null || true
    done
done
