// The control panel and its screens.
#ifndef HV_MENU_H
#define HV_MENU_H

#include "qd_types.h"

// Saved-game slots as the load and save screens show them.
constexpr int NUMSAVESLOTS = 10;
extern int SaveGamesAvail[NUMSAVESLOTS];
extern char SaveGameNames[NUMSAVESLOTS][32];

void SetupSaveGames(void);

#endif
