// The 3-D view against its plain reference in the first game's build.
#define RENDER_BENCH_SET "hv1"
#include "render_bench.h"
