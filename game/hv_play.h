// The actor pool and the play loop.
#ifndef HV_PLAY_H
#define HV_PLAY_H

#include "hv_def.h"

#include <SDL.h>

// Game buttons (button_t).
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

void InitActorList(void);
objstruct *GetNewActor(void);
void RemoveObj(objstruct *gone);

#endif
