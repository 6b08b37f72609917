// The actor pool: a fixed array chained into a play list and a free list.
#include "hv_play.h"

#include "qd_vl.h"

/*
=============================================================================

                             CONTROL BINDINGS

=============================================================================
*/

boolean mouseenabled, joystickenabled;
int32_t dirscan[4] = {SDLK_UP, SDLK_RIGHT, SDLK_DOWN, SDLK_LEFT};
int32_t buttonscan[NUMBUTTONS] = {SDLK_LCTRL, SDLK_LALT, SDLK_LSHIFT, SDLK_SPACE, SDLK_1, SDLK_2, SDLK_3, SDLK_4};
int32_t buttonmouse[4] = {bt_attack, bt_strafe, bt_use, bt_nobutton};
int32_t buttonjoy[32] = {
    bt_attack, bt_strafe, bt_use, bt_run, bt_strafeleft, bt_straferight, bt_esc, bt_pause,
    bt_prevweapon, bt_nextweapon, bt_nobutton, bt_nobutton, bt_nobutton, bt_nobutton, bt_nobutton, bt_nobutton,
    bt_nobutton, bt_nobutton, bt_nobutton, bt_nobutton, bt_nobutton, bt_nobutton, bt_nobutton, bt_nobutton,
    bt_nobutton, bt_nobutton, bt_nobutton, bt_nobutton, bt_nobutton, bt_nobutton, bt_nobutton, bt_nobutton,
};
int32_t mouseadjustment;

/*
=============================================================================

                             PALETTE FLASHES

=============================================================================
*/

SDL_Color redshifts[NUMREDSHIFTS][256];
SDL_Color whiteshifts[NUMWHITESHIFTS][256];

void InitRedShifts(void)
{
    for (int i = 1; i <= NUMREDSHIFTS; i++) {
        for (int c = 0; c < 256; c++) {
            int r = gamepal[c].r, g = gamepal[c].g, b = gamepal[c].b;
            SDL_Color &out = redshifts[i - 1][c];
            out.r = (Uint8)(r + i * (256 - r) / 8);
            out.g = (Uint8)(g + i * (0 - g) / 8);
            out.b = (Uint8)(b + i * (0 - b) / 8);
            out.unused = 0;
        }
    }
    for (int j = 1; j <= NUMWHITESHIFTS; j++) {
        for (int c = 0; c < 256; c++) {
            int r = gamepal[c].r, g = gamepal[c].g, b = gamepal[c].b;
            SDL_Color &out = whiteshifts[j - 1][c];
            out.r = (Uint8)(r + j * (256 - r) / 20);
            out.g = (Uint8)(g + j * (248 - g) / 20);
            out.b = (Uint8)(b + j * (0 - b) / 20);
            out.unused = 0;
        }
    }
}

objstruct objlist[MAXACTORS];
objstruct *player, *lastobj, *objfreelist, *newobj;
int32_t playstate;

void InitActorList(void)
{
    for (int i = 0; i < MAXACTORS; i++) {
        objlist[i].prev = i + 1 < MAXACTORS ? &objlist[i + 1] : NULL;
        objlist[i].next = NULL;
    }
    objfreelist = &objlist[0];
    lastobj = NULL;
    // The player is always the first actor of the play list.
    player = GetNewActor();
}

objstruct *GetNewActor(void)
{
    if (!objfreelist)
        Quit("GetNewActor: No free spots in objlist!");
    newobj = objfreelist;
    objfreelist = newobj->prev;
    memset(newobj, 0, sizeof(*newobj));
    if (lastobj)
        lastobj->next = newobj;
    newobj->prev = lastobj;
    newobj->activity = ac_no;
    lastobj = newobj;
    return newobj;
}

// The record keeps its next link, so the play loop's walk can step past an
// actor removed in its own turn.
void RemoveObj(objstruct *gone)
{
    if (gone == player)
        Quit("RemoveObj: Tried to remove the player!");
    gone->state = NULL;
    if (gone == lastobj)
        lastobj = gone->prev;
    else
        gone->next->prev = gone->prev;
    gone->prev->next = gone->next;
    gone->prev = objfreelist;
    objfreelist = gone;
}
