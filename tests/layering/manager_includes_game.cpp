// Compiled as a manager's file: the game's headers are not on its path, so
// this must not build.
#include "hv_main.h"
