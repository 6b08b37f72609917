// Compiled as a manager's file: what the managers include from their own
// folder and those below it builds.
#include "fmopl_synth.h"
#include "plat_940.h"
#include "qd_ca.h"
#include "qd_game.h"
