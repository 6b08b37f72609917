// Handheld glue: start-up and shut-down hooks and the output volume.
#ifndef GP2X_H
#define GP2X_H

#include "qd_types.h"

extern int volume;
#if !QD_SECOND_GAME
extern bool volume_init;
#endif

void GP2X_MemoryInit(void);
void GP2X_Shutdown(void);
void GP2X_AdjustVolume(int mode);
#if QD_SECOND_GAME
void GP2X_LoadMMUHack(void);
#endif

#endif
