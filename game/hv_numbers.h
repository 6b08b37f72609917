// The sound, song and picture numbers of the game being built: each game
// numbers its data in its own way, so code shared by both builds names them
// and the header of the game picks the number.
#ifndef HV_NUMBERS_H
#define HV_NUMBERS_H

#if QD_SECOND_GAME
#include "hv_numbers_kvd.h"
#else
#include "hv_numbers_hv.h"
#endif

#endif
