// The 3-D view against its plain reference in the second game's build.
#define RENDER_BENCH_SET "kvd"
#include "render_bench.h"
