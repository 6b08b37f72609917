// The game loop, level set-up and the game's persistent state.
#ifndef HV_GAME_H
#define HV_GAME_H

#include "hv_def.h"

void SetupGameLevel(void);

/*
=============================================================================

                        GAME LOOP, PLAY SCREEN, DEATH

=============================================================================
*/

extern const int32_t ElevatorBackTo[6];
extern byte bordercol;       // colour around the view window
#if QD_SECOND_GAME
// Where the level-ending special item was taken; play goes on there.
extern bool specialitemflag;
extern int32_t specialitemx, specialitemy, specialitemangle;
#endif

void NewGame(int difficulty, int episode);
void GameLoop(void);
void Died(void);
void DrawPlayScreen(void);
void DrawPlayBorder(void);
void DrawPlayBorderSides(void);
void DrawStatusBorder(byte color);
void ShowActStatus(void);

/*
=============================================================================

                                 DEMOS

=============================================================================
*/

constexpr int MAXDEMOSIZE = 8192;
constexpr int NUMDEMOS = QD_SECOND_GAME ? 1 : 4;

extern byte *demobuffer;
extern byte *demoptr, *lastdemoptr;

void PlayDemo(int demonumber);
void RecordDemo(void);
void StartDemoRecord(int levelnumber);
void FinishDemoRecord(void);

// What a plane-1 code stands for at a difficulty; the level set-up acts on
// it. Enemies are by enemy kind (guard 0, officer 1, elite 2, dog 3,
// mutant 8; ghosts 9..12) and direction (0 east, 1 north, 2 west, 3 south;
// the player's start 0 north, 1 east, 2 south, 3 west).
enum mapspawn_t : int32_t {
    ms_nothing,
    ms_player,
    ms_static,     // arg: statinfo index
    ms_pushwall,   // counts a secret
    ms_stand,
    ms_patrol,
    ms_deadguard,
    ms_fakevorlag,
    ms_vorlag,
    ms_fat,
    ms_rodevid,
    ms_zirudo,
    ms_boss,
    ms_dede,
    ms_ghost,
    // second-game build
    ms_revenant,
    ms_finalboss,
    ms_gunnerboss,
    ms_bruteboss,
    ms_rocketboss,
    ms_twinrocketboss
};

struct mapobject_t {
    mapspawn_t spawn;
    int32_t arg;    // enemy kind or statinfo index
    int32_t dir;
};

mapobject_t ClassifyMapObject(int code, int difficulty);

#endif
