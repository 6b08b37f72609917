// The actor pool and the play loop.
#ifndef HV_PLAY_H
#define HV_PLAY_H

#include "hv_def.h"
#include "hv_numbers.h"

#include <SDL.h>

// Game buttons, the indices of buttonstate and of the bindings.
enum {
    bt_nobutton = -1,
    bt_attack = 0, bt_strafe, bt_run, bt_use,
    bt_readyknife, bt_readypistol, bt_readymachinegun, bt_readychaingun,
    bt_nextweapon, bt_prevweapon, bt_esc, bt_pause,
    bt_strafeleft, bt_straferight, bt_moveforward, bt_movebackward, bt_turnleft, bt_turnright,
    NUMBUTTONS
};
enum { di_north, di_east, di_south, di_west };

// Control bindings, kept in the configuration file.
extern boolean mouseenabled, joystickenabled;
extern int32_t dirscan[4];
extern int32_t buttonscan[NUMBUTTONS];
extern int32_t buttonmouse[4];
extern int32_t buttonjoy[32];
extern int32_t mouseadjustment;

// Palette flashes.
constexpr int NUMREDSHIFTS = 6;
constexpr int NUMWHITESHIFTS = 3;
extern SDL_Color redshifts[NUMREDSHIFTS][256];
extern SDL_Color whiteshifts[NUMWHITESHIFTS][256];
void InitRedShifts(void);

void ClearPaletteShifts(void);
void StartBonusFlash(void);
void StartDamageFlash(int damage);
void UpdatePaletteShifts(void);
void FinishPaletteShifts(void);
extern int32_t damagecount, bonuscount;
extern byte palshifted;

/*
=============================================================================

                             ACTOR POOL, PLAY LOOP

=============================================================================
*/

void InitActorList(void);
objstruct *GetNewActor(void);
void RemoveObj(objstruct *gone);
void DoActor(objstruct *ob);
void PlayLoop(void);

extern byte madenoise;        // the player made a noise this frame
extern int32_t singlestep;    // slow motion: extra wait per frame, 8 ms units
extern int32_t funnyticount;  // second-game build: tics since the idle face

/*
=============================================================================

                             CONTROL POLLING

=============================================================================
*/

extern byte buttonstate[NUMBUTTONS];
extern byte buttonheld[NUMBUTTONS];
extern int32_t controlx, controly;  // whole-frame deltas; +x right, +y backward

void PollControls(void);
void PollKeyboardButtons(void);
void PollKeyboardMove(void);
void PollMouseButtons(void);
void PollMouseMove(void);
void PollJoystickButtons(void);
void PollJoystickMove(void);

/*
=============================================================================

                           IN-PLAY KEYS AND MUSIC

=============================================================================
*/

extern int32_t DebugOk;
extern int32_t lastmusicchunk;
int32_t LevelSong(void);   // the song of gamestate's level
extern int32_t lastgamemusicoffset; // where the game music resumes after the menu

void CheckKeys(void);
void CenterWindow(int w, int h);
void StartMusic(void);
void ContinueMusic(int offset);
int StopMusic(void);

/*
=============================================================================

                             POSITIONAL SOUND

=============================================================================
*/

extern int32_t leftchannel, rightchannel;
extern const uint8_t righttable[15][30];
extern const uint8_t lefttable[15][30];

void SetSoundLoc(int32_t gx, int32_t gy);
void PlaySoundLocGlobal(soundnames sound, int32_t gx, int32_t gy);
// Tests see where each positioned sound comes from, just before it is asked
// for; null in play.
extern void (*PlaySoundLocWatch)(soundnames sound, int32_t gx, int32_t gy);
void UpdateSoundLoc(void);

// A door's or wall's sound comes from its tile's centre.
static inline void PlaySoundLocTile(soundnames sound, int tx, int ty)
{
    PlaySoundLocGlobal(sound, ((int32_t)tx << TILESHIFT) + HALFTILE, ((int32_t)ty << TILESHIFT) + HALFTILE);
}

static inline void PlaySoundLocActor(soundnames sound, const objstruct *ob)
{
    int32_t x = ob->x, y = ob->y;
    PlaySoundLocGlobal(sound, x, y);
}

#endif
