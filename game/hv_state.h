// Actor movement on the tile grid, direction choice, sight, damage and death.
#ifndef HV_STATE_H
#define HV_STATE_H

#include "hv_def.h"
#include "hv_numbers.h"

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

/*
=============================================================================

                          WHAT EACH CLASS DOES

=============================================================================
*/

// States are positions in the state table; ST_NONE is none.
constexpr int32_t ST_NONE = -1;
constexpr int NUMCLASSES = sparkobj + 1;

struct classsight_t {
    // Tics between noticing the player and reacting: reactbase +
    // US_RndT() / reactdiv, with no draw when reactdiv is 0. A class with a
    // reactbase of 0 never wakes by sight or noise.
    int16_t reactbase, reactdiv;
    soundnames alert;
    bool placed;               // the alert comes from the actor's position
    int32_t chase;             // ST_NONE: the sighting changes nothing
    int32_t speedtimes;        // speed after the alert: times this,
    int32_t speedset;          // or, when speedtimes is 0, this
};

// The elite leaves what the player lacks.
constexpr int32_t DROP_BYWEAPON = -1;

struct classdeath_t {
    int32_t points;
    bool bounty;               // the points are paid at the first death only
    int32_t state;
    int32_t drop;              // a static kind, none_stat or DROP_BYWEAPON
    int32_t deathcam;          // where the replay of the death starts; ST_NONE: none
    soundnames scream;
    bool placed;               // the scream comes from the actor's position
    bool anyscream;            // one of the eight guard screams, drawn
    bool common;               // may scream the rare scream on the maps that have it
};

struct classattack_t {
    soundnames shot;
    bool sharpshooter;         // the distance counts two-thirds
    int32_t shoot;             // the first state of an attack from the chase
    // A projectile class: what it takes from the player on contact,
    // (US_RndT() >> 3) + hitbase when it hits at all, and the explosion a
    // wall turns it into (ST_NONE: it vanishes).
    bool hits;
    int16_t hitbase;
    int32_t boom;
};

struct classinfo_t {
    classsight_t sight;
    int32_t pain[2];           // by even and odd hit points left; ST_NONE: none
    classdeath_t death;
    classattack_t attack;
};

// The record of a class; a class the game does not know (one a saved game
// may carry) does nothing of its own.
const classinfo_t &ClassInfo(int32_t actorclass);
statestruct *ClassState(int32_t position);

#endif
