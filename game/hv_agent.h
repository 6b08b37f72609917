// The player: spawning, movement and use.
#ifndef HV_AGENT_H
#define HV_AGENT_H

#include "hv_def.h"

extern statestruct s_player;
extern statestruct s_attack;

void SpawnPlayer(int tilex, int tiley, int dir);

#endif
