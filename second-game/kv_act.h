// The second game's bosses, their projectiles and the respawning ghost.
// Their state records live in the second build's state table (hv_act2).
#ifndef KV_ACT_H
#define KV_ACT_H

#include "hv_def.h"

#if QD_SECOND_GAME

// Spawns, by tile column and row.
void SpawnRevenant(int tilex, int tiley);
void SpawnFinalBoss(int tilex, int tiley);
void SpawnGunnerBoss(int tilex, int tiley);
void SpawnBruteBoss(int tilex, int tiley);
void SpawnRocketBoss(int tilex, int tiley);
void SpawnTwinRocketBoss(int tilex, int tiley);

// Think routine of the launcher bosses' chase records.
void T_LauncherChase(objstruct *ob);

// Actions.
void T_CloseShoot(objstruct *ob);
void T_FireMissile(objstruct *ob);
void A_VolleyStart(objstruct *ob);
void A_VolleyNext(objstruct *ob);
void A_TiredSound(objstruct *ob);
void A_FinalVictory(objstruct *ob);
void A_RevenantReturn(objstruct *ob);

#endif

#endif
