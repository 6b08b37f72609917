// Actor movement on the tile grid, direction choice, sight, damage and death.
#ifndef HV_STATE_H
#define HV_STATE_H

#include "hv_def.h"

// Reverse of each dir_t (none stays none).
extern const int32_t opposite[9];
// [first][second]: the diagonal between two orthogonal directions, else nodir.
extern const int32_t diagonal[9][9];

// Recorded demos of the first game were made with the older movement rules.
inline bool DemoRules(void)
{
#if QD_SECOND_GAME
    return false;
#else
    return demorecord || demoplayback;
#endif
}

// Movement.
void NewState(objstruct *ob, statestruct *state);
void SpawnNewObj(unsigned tilex, unsigned tiley, statestruct *state);
bool TryWalk(objstruct *ob);
void MoveObj(objstruct *ob, int32_t move);
void SelectChaseDir(objstruct *ob);
void SelectDodgeDir(objstruct *ob);
void SelectRunDir(objstruct *ob);

// Sight.
bool CheckLine(objstruct *ob);
bool CheckSight(objstruct *ob);
bool SightPlayer(objstruct *ob);
void FirstSighting(objstruct *ob);
// Whether FirstSighting sends an actor of the class into its chase; any
// other stays in its state, attacking, and sighting it again is an error.
bool SightingChases(int32_t actorclass);

// Damage and death.
void DamageActor(objstruct *ob, unsigned damage);
void KillActor(objstruct *ob);

#endif
