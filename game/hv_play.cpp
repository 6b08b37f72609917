// The actor pool: a fixed array chained into a play list and a free list.
#include "hv_play.h"

#include "hv_act1.h"
#include "hv_agent.h"
#include "hv_debug.h"
#include "hv_draw.h"
#include "hv_game.h"
#include "hv_inter.h"
#include "hv_main.h"
#include "hv_menu.h"
#include "qd_clock.h"
#include "qd_in.h"
#include "qd_sd.h"
#include "qd_us_1.h"
#include "qd_vh.h"
#include "qd_vl.h"

/*
=============================================================================

                             CONTROL BINDINGS

=============================================================================
*/

boolean mouseenabled, joystickenabled;
// Clockwise from up. PollKeyboardMove reads it by the di_ direction names, so the order has to
// match theirs.
int32_t dirscan[4] = {SDLK_UP, SDLK_RIGHT, SDLK_DOWN, SDLK_LEFT};
// Indexed by button and holding a key, so a button has one key. The mouse and joystick tables go
// the other way, from device button to game button, and several entries there may name the same
// action.
int32_t buttonscan[NUMBUTTONS] = {SDLK_LCTRL, SDLK_LALT, SDLK_LSHIFT, SDLK_SPACE, SDLK_1, SDLK_2, SDLK_3, SDLK_4};
int32_t buttonmouse[4] = {bt_attack, bt_strafe, bt_use, bt_nobutton};
// The 32 entries match the bits of the joystick button mask, and PollJoystickButtons stops at 32
// however many buttons the device reports.
int32_t buttonjoy[32] = {
    bt_attack, bt_strafe, bt_use, bt_run, bt_strafeleft, bt_straferight, bt_esc, bt_pause,
    bt_prevweapon, bt_nextweapon, bt_nobutton, bt_nobutton, bt_nobutton, bt_nobutton, bt_nobutton, bt_nobutton,
    bt_nobutton, bt_nobutton, bt_nobutton, bt_nobutton, bt_nobutton, bt_nobutton, bt_nobutton, bt_nobutton,
    bt_nobutton, bt_nobutton, bt_nobutton, bt_nobutton, bt_nobutton, bt_nobutton, bt_nobutton, bt_nobutton,
};
// Must stay below 13, since PollMouseMove divides by 13 minus this value. A higher value gives a
// smaller divisor and so a faster mouse.
int32_t mouseadjustment;

/*
=============================================================================

                             PALETTE FLASHES

=============================================================================
*/

SDL_Color redshifts[NUMREDSHIFTS][256];
SDL_Color whiteshifts[NUMWHITESHIFTS][256];

// Shift i (from 1) moves every palette colour i / steps of the way to the
// target colour.
static void BuildShifts(SDL_Color (*shifts)[256], int count, int tr, int tg, int tb, int steps)
{
    // The product is formed before the division, as i / steps alone would be zero in integers. For
    // red shift 3 of 8, a red of 0 becomes 0 + 3 * 256 / 8 = 96 and a green of 200 becomes 200 -
    // 75 = 125. Keep count below steps: a full step towards 256 would wrap to 0 in a byte.
    for (int i = 1; i <= count; i++) {
        for (int c = 0; c < 256; c++) {
            int r = gamepal[c].r, g = gamepal[c].g, b = gamepal[c].b;
            SDL_Color &out = shifts[i - 1][c];
            out.r = (Uint8)(r + i * (tr - r) / steps);
            out.g = (Uint8)(g + i * (tg - g) / steps);
            out.b = (Uint8)(b + i * (tb - b) / steps);
            out.unused = 0;
        }
    }
}

void InitRedShifts(void)
{
    // The shifted palettes are computed from gamepal as it stands now, so this has to run again if
    // gamepal changes.
    BuildShifts(redshifts, NUMREDSHIFTS, 256, 0, 0, 8);
    BuildShifts(whiteshifts, NUMWHITESHIFTS, 256, 248, 0, 20);
}

// Both are time left in tics, and through TakeShift also the strength of the flash.
int32_t damagecount, bonuscount;
byte palshifted;

void ClearPaletteShifts(void)
{
    bonuscount = damagecount = 0;
    palshifted = 0;
}

void StartBonusFlash(void)
{
    // Set, not added to, so several pickups in a row restart the flash instead of lengthening it.
    // Six tics per step matches the divisor UpdatePaletteShifts passes for white.
    bonuscount = NUMWHITESHIFTS * 6;
}

void StartDamageFlash(int damage)
{
    // Added up, so hits in quick succession give a deeper and longer red. 25 points of damage on a
    // clear screen start at shift 25 / 10 + 1 = 3.
    damagecount += damage;
}

// The strength is taken before the count goes down, so even the shortest
// flash is seen for a frame.
static int TakeShift(int32_t &count, int per, int most)
{
    if (!count)
        return 0;
    int shift = count / per + 1;
    if (shift > most)
        shift = most;
    count -= tics;
    if (count < 0)
        count = 0;
    return shift;
}

void UpdatePaletteShifts(void)
{
    // Both counts run down each frame, even while red hides white, so a bonus flash does not wait
    // for the damage flash to end.
    int white = TakeShift(bonuscount, 6, NUMWHITESHIFTS);
    int red = TakeShift(damagecount, 10, NUMREDSHIFTS);

    if (red) {
        VL_SetPalette(redshifts[red - 1], false);
        palshifted = 1;
    } else if (white) {
        VL_SetPalette(whiteshifts[white - 1], false);
        palshifted = 1;
    } else if (palshifted) {
        // Runs once when the last flash has ended; palshifted keeps the normal palette from being
        // set again on every later frame.
        VL_SetPalette(gamepal, false);
        palshifted = 0;
    }
}

void FinishPaletteShifts(void)
{
    if (palshifted) {
        palshifted = 0;
#if QD_SECOND_GAME
        VL_SetPalette(gamepal);
#else
        VL_SetPalette(gamepal, true);
#endif
    }
}

/*
=============================================================================

                             ACTOR POOL, PLAY LOOP

=============================================================================
*/

objstruct objlist[MAXACTORS];
// The play list is linked both ways from player to lastobj. The free list is linked through prev
// alone, starting at objfreelist, which leaves a removed record's next untouched for the walk in
// PlayLoop.
objstruct *player, *lastobj, *objfreelist, *newobj;
int32_t playstate;

void InitActorList(void)
{
    for (int i = 0; i < MAXACTORS; i++) {
        // Chains each slot to the one above it, so a fresh pool hands out slots in rising order
        // and the player gets slot 0.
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
    // The free list's link lives in the record, so it has to be read before the memset wipes it.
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
    // A null state is the sign of an actor that is gone; DoActor tests for it after each action
    // and think.
    gone->state = NULL;
    if (gone == lastobj)
        lastobj = gone->prev;
    else
        gone->next->prev = gone->prev;
    // There is always an actor before this one: the player heads the list and was refused above.
    // The neighbours must be relinked before prev is reused as the free-list link below.
    gone->prev->next = gone->next;
    gone->prev = objfreelist;
    objfreelist = gone;
}

byte madenoise;
int32_t singlestep;
int32_t funnyticount;

// Runs one actor for one frame: takes its mark off the map, spends the frame's tics on its states,
// calls the think of the state it ends in, and marks the cell where it now stands. Each early
// return through RemoveObj leaves the cell unmarked, so a removed actor does not block it.
void DoActor(objstruct *ob)
{
    if (!ob->activity && !AreaConnected(ob->area))
        return;

    if (!(ob->flags & (AF_NOMARK | AF_SOFTMARK)))
        SetActorat(ob->cellx, ob->celly, 0);

    // A count of zero means an untimed state: it stays until something else changes it, and only
    // its think runs.
    if (ob->ticsleft) {
        ob->ticsleft = (int16_t)(ob->ticsleft - tics);
        // A long frame may pass through several states. With 3 tics left and a frame of 8 the
        // count is -5; a next state of 6 tics brings it to 1 and the loop ends, while one of 4
        // leaves -1, so that state's action runs in this frame too.
        while (ob->ticsleft <= 0) {
            statefunc action = ob->state->action;
            if (action) {
                action(ob);
                if (!ob->state) {
                    RemoveObj(ob);
                    return;
                }
            }
            // An action that switched states continues from the new one.
            ob->state = ob->state->next;
            if (!ob->state) {
                RemoveObj(ob);
                return;
            }
            // The overdue tics are dropped here, since an untimed state has no end to count them
            // towards.
            if (!ob->state->tictime) {
                ob->ticsleft = 0;
                break;
            }
            ob->ticsleft = (int16_t)(ob->ticsleft + ob->state->tictime);
        }
    }

    statefunc think = ob->state->think;
    if (think) {
        think(ob);
        if (!ob->state) {
            RemoveObj(ob);
            return;
        }
    }

    // Read afresh, as the action or think may have changed the flags. An actor with AF_SOFTMARK
    // marks a cell only if it is empty, while an ordinary one overwrites what is there.
    uint32_t flags = ob->flags;
    if (flags & AF_NOMARK)
        return;
    if ((flags & AF_SOFTMARK) && GetActorat(ob->cellx, ob->celly))
        return;
    SetActorat(ob->cellx, ob->celly, (uintptr_t)ob);
}

// Plays frames until playstate becomes nonzero or startgame is set. The test stands at the end, so
// at least one frame runs, and a playstate set in PollControls still lets that frame finish.
void PlayLoop(void)
{
    playstate = ex_stillplaying;
    // Starts the frame clock now, so time spent before play, such as loading, is not counted as
    // tics of the first frame.
    lasttimecount = DrawTimeCount();
    anglefrac = 0;
    facecount = 0;
    memset(buttonstate, 0, sizeof(buttonstate));
    ClearPaletteShifts();
#if QD_SECOND_GAME
    funnyticount = 0;
#endif

    if (MousePresent && IN_IsInputGrabbed())
        IN_CenterMouse();
    // Only a key pressed from now on aborts a demo.
    if (demoplayback)
        IN_StartAck();

    do {
        PollControls();
        // Cleared before the actors run, so noise from an earlier frame does not carry over.
        madenoise = 0;

        MoveDoors();
        MovePWalls();

        // A record removed in its own turn keeps its next link; actors
        // appended during the walk run in this frame too.
        for (objstruct *ob = player; ob; ob = ob->next)
            DoActor(ob);

        // After the actors, so that damage or a bonus from this frame tints this frame's picture.
        UpdatePaletteShifts();
        ThreeDRefresh();

#if QD_SECOND_GAME
        funnyticount += tics;
        // 2100 tics are 30 seconds at 70 tics a second. The face is then one of two pictures, 123
        // or 124, picked at random.
        if (funnyticount > 2100) {
            funnyticount = 0;
            if (viewsize != 21)
                StatusDrawFace(123 + (US_RndT() & 1));
            facecount = 0;
        }
#endif

        gamestate.TimeCount += tics;
        UpdateSoundLoc();

        // The fade-in waits until a frame has been drawn, so the view appears from black already
        // complete.
        if (screenfaded)
            VL_FadeIn(0, 255, gamepal, 30);

        CheckKeys();

        if (singlestep) {
            // The clock is read again after this wait, so stepping slows the game without handing
            // the actors the waiting time as tics.
            CLK_Sleep((Uint32)singlestep * 8);
            lasttimecount = DrawTimeCount();
        }
        if (extravbls)
            CLK_Sleep((Uint32)extravbls * 8);

        if (demoplayback && IN_CheckAck()) {
            IN_ClearKeysDown();
            playstate = ex_abort;
        }
    } while (!playstate && !startgame);

    // After a death the red palette stays for the death sequence.
    if (playstate != ex_died)
        FinishPaletteShifts();
}

/*
=============================================================================

                             CONTROL POLLING

=============================================================================
*/

byte buttonstate[NUMBUTTONS];
// The buttons of the frame before, so code can tell a new press from one held down.
byte buttonheld[NUMBUTTONS];
int32_t controlx, controly;

// Movement per tic: a frame of 4 tics gives 140 walking and 280 running, and PollControls cuts the
// sum of all devices at 400.
constexpr int BASEMOVE = 35;
constexpr int RUNMOVE = 70;
constexpr int MAXCONTROLPERTIC = 100;
constexpr int DEMOTICS = 4;

// A binding from the configuration file may be damaged: anything outside the
// tables counts as nothing bound.
static inline bool KeyHeld(int32_t scan)
{
    return scan >= 0 && scan < NUMKEYS && Keyboard[scan];
}

static inline void PressButton(int32_t button)
{
    if (button >= 0 && button < NUMBUTTONS)
        buttonstate[button] = 1;
}

void PollKeyboardButtons(void)
{
    for (int i = 0; i < NUMBUTTONS; i++)
        if (KeyHeld(buttonscan[i]))
            buttonstate[i] = 1;
}

// Reads bt_run, so it has to come after all the button polls, or a run button on the mouse or
// joystick would be missed. Opposite keys held together cancel out.
void PollKeyboardMove(void)
{
    int32_t step = tics * (buttonstate[bt_run] ? RUNMOVE : BASEMOVE);
    if (KeyHeld(dirscan[di_north]))
        controly -= step;
    if (KeyHeld(dirscan[di_south]))
        controly += step;
    if (KeyHeld(dirscan[di_west]))
        controlx -= step;
    if (KeyHeld(dirscan[di_east]))
        controlx += step;
}

void PollMouseButtons(void)
{
    int buttons = IN_MouseButtons();
    if (buttons & 1)
        PressButton(buttonmouse[0]);
    if (buttons & 2)
        PressButton(buttonmouse[1]);
    if (buttons & 4)
        PressButton(buttonmouse[2]);
}

// The pointer is put back to the middle after each reading, so its distance from the middle is the
// movement since the last poll. That is already a distance, so it is not multiplied by tics.
void PollMouseMove(void)
{
    int mx, my;
    IN_GetMouseState(&mx, &my);
    if (IN_IsInputGrabbed())
        IN_CenterMouse();
    // With an adjustment of 5 the divisor is 8: 16 pixels to the right add 16 * 10 / 8 = 20 to
    // controlx, and 16 pixels down add 40 to controly.
    int32_t divisor = 13 - mouseadjustment;
    controlx += (mx - (int32_t)(screenWidth / 2)) * 10 / divisor;
    controly += (my - (int32_t)(screenHeight / 2)) * 20 / divisor;
}

void PollJoystickButtons(void)
{
    int buttons = IN_JoyButtons();
    for (int i = 0; i < JoyNumButtons && i < 32; i++)
        if (buttons & (1u << i))
            PressButton(buttonjoy[i]);
}

// Readings from -64 to 64 count as the stick at rest. The turn and move buttons are served here
// too, and the stick and a button together still give a single step.
void PollJoystickMove(void)
{
    int jx, jy;
    IN_GetJoyDelta(&jx, &jy);
    int32_t step = tics * (buttonstate[bt_run] ? RUNMOVE : BASEMOVE);
    if (jx > 64 || buttonstate[bt_turnright])
        controlx += step;
    else if (jx < -64 || buttonstate[bt_turnleft])
        controlx -= step;
    if (jy > 64 || buttonstate[bt_movebackward])
        controly += step;
    else if (jy < -64 || buttonstate[bt_moveforward])
        controly -= step;
}

// Demo frames are a fixed four tics, paced against the clock.
static void DemoFrameTime(void)
{
#if QD_SECOND_GAME
    // The wait ends at the first millisecond of the frame's tic: a wait of
    // the tics times 100 / 7 from wherever the clock stands would end in the
    // tic before often enough, and that tic then starts the next frame, four
    // tics of play in three of time.
    int32_t behind = (lasttimecount + DEMOTICS) - DrawTimeCount();
    if (behind > 0) {
        int64_t wait = CLK_MsUntilTic(CLK_Ms(), (int64_t)lasttimecount + DEMOTICS);
        if (wait > 0)
            CLK_Sleep((Uint32)wait);
    }
    lasttimecount = DrawTimeCount();
#else
    // Advances by exactly four tics rather than to the present time, so rounding in one wait does
    // not build up over the demo. A count of 700 becomes 704, due at 704 * 100 / 7 = 10057 ms. The
    // 64-bit product matters, as 32 bits would overflow after some 85 hours.
    lasttimecount += DEMOTICS;
    int64_t due = (int64_t)lasttimecount * 100 / 7;
    int64_t now = CLK_Ms();
    if (due > now)
        CLK_Sleep((Uint32)(due - now));
    else if (now - due > 8)
        lasttimecount = DrawTimeCount(); // too far behind: drop the backlog
#endif
    // The play code sees four tics whatever the wait came to, which keeps a demo independent of
    // the machine's speed.
    tics = DEMOTICS;
}

void PollControls(void)
{
    IN_ProcessEvents();

    if (demoplayback || demorecord)
        DemoFrameTime();
    else
        CalcTics();

    controlx = 0;
    controly = 0;
    // Has to come before the memset, which wipes the state being kept.
    memcpy(buttonheld, buttonstate, sizeof(buttonstate));
    memset(buttonstate, 0, sizeof(buttonstate));

    if (demoplayback) {
        // A stream whose length is not a whole number of records ends at
        // its last whole one rather than read past the data.
        if (lastdemoptr - demoptr < 3) {
            playstate = ex_completed;
            return;
        }
        // A record is three bytes: one bit for each of the first eight buttons, then x and y as
        // signed movement per tic. A y byte of -35 at 4 tics gives -140, a walk forward.
        byte buttonbits = *demoptr++;
        for (int i = 0; i < 8; i++)
            buttonstate[i] = (buttonbits >> i) & 1;
        controlx = (int8_t)*demoptr++ * tics;
        controly = (int8_t)*demoptr++ * tics;
        // Noticed on reading the last record, whose frame is still played before the loop ends.
        if (demoptr == lastdemoptr)
            playstate = ex_completed;
        return;
    }

    PollKeyboardButtons();
    if (mouseenabled && IN_IsInputGrabbed())
        PollMouseButtons();
    if (joystickenabled)
        PollJoystickButtons();
    PollKeyboardMove();
    if (mouseenabled && IN_IsInputGrabbed())
        PollMouseMove();
    if (joystickenabled)
        PollJoystickMove();

    // The limit applies after all devices are added. At 100 per tic, the value a recorded demo
    // stores also fits a signed byte.
    int32_t max = MAXCONTROLPERTIC * tics;
    if (controlx > max)
        controlx = max;
    else if (controlx < -max)
        controlx = -max;
    if (controly > max)
        controly = max;
    else if (controly < -max)
        controly = -max;

    if (demorecord) {
        // The demo keeps whole units per tic, and the frame being recorded is then played with the
        // rounded value too, so playback matches it. 130 over 4 tics is stored as 32 and played as
        // 128.
        controlx /= tics;
        controly /= tics;
        byte buttonbits = 0;
        for (int i = 0; i < 8; i++)
            if (buttonstate[i])
                buttonbits |= (byte)(1 << i);
        *demoptr++ = buttonbits;
        *demoptr++ = (byte)controlx;
        *demoptr++ = (byte)controly;
        // Stops short of the end, so there is always room for the three bytes of the next record.
        if (demoptr >= lastdemoptr - 8) {
            playstate = ex_completed;
        } else {
            controlx *= tics;
            controly *= tics;
        }
    }
}

/*
=============================================================================

                           IN-PLAY KEYS AND MUSIC

=============================================================================
*/

int32_t DebugOk;
// Holds the song number as listed in the table below; STARTMUSIC is added wherever a chunk number
// is needed.
int32_t lastmusicchunk;
int32_t lastgamemusicoffset;

// The song of each level, by episode * 10 + map.
#if QD_SECOND_GAME
static const int32_t songs[] = {
    4, 0, 2, 22, 15, 1, 5, 9, 10, 15, 8, 3, 12, 11, 13, 15, 21, 15, 18, 0, 17,
};
#else
// Ten songs to a row, one row per episode, both counted from 0. Episode 1, map 3 is entry 13, song
// 4.
static const int32_t songs[] = {
    3, 11, 9, 12, 3, 11, 9, 12, 2, 0,
    8, 18, 17, 4, 8, 18, 4, 17, 2, 1,
    6, 20, 22, 21, 6, 20, 22, 21, 19, 26,
    3, 11, 9, 12, 3, 11, 9, 12, 2, 0,
    8, 18, 17, 4, 8, 18, 4, 17, 2, 1,
    6, 20, 22, 21, 6, 20, 22, 21, 19, 15,
};
#endif
constexpr int NUMSONGS = (int)(sizeof(songs) / sizeof(songs[0]));

// The level comes from a saved game or a demo as well as from play.
int32_t LevelSong(void)
{
    int level = gamestate.episode * 10 + gamestate.mapon;
    // StartMusic and ContinueMusic both come through here, so the message names StartMusic in
    // either case.
    if (level < 0 || level >= NUMSONGS)
        Quit("StartMusic: no song for level %d!", level);
    return songs[level];
}

void StartMusic(void)
{
    SD_MusicOff();
    lastmusicchunk = LevelSong();
    SD_StartMusic(STARTMUSIC + lastmusicchunk);
}

// Takes the offset StopMusic returned, so the level's song goes on from where it was cut off.
void ContinueMusic(int offset)
{
    SD_MusicOff();
    lastmusicchunk = LevelSong();
    SD_ContinueMusic(STARTMUSIC + lastmusicchunk, offset);
}

int StopMusic(void)
{
    // The offset has to be kept before the chunk is released; callers that interrupt play pass it
    // to ContinueMusic.
    int offset = SD_MusicOff();
    int chunk = STARTMUSIC + lastmusicchunk;
    if (chunk >= 0 && chunk < NUMSNDCHUNKS && audiosegs[chunk])
        CA_UncacheAudioChunk(chunk);
    return offset;
}

void CenterWindow(int w, int h)
{
    // The text screen is taken as 40 by 20 cells: a window of 20 by 6 gets its corner at 10, 7.
    US_DrawWindow((word)((40 - w) / 2), (word)((20 - h) / 2), (word)w, (word)h);
}

// Three-key combinations of the play screen.
static bool HeldTogether(int a, int b, int c)
{
    return Keyboard[a] && Keyboard[b] && Keyboard[c];
}

constexpr int FREEITEMS_KEYS[3] = {SDLK_f, SDLK_u, SDLK_l};
constexpr int DEBUGENABLE_KEYS[3] = {SDLK_d, SDLK_b, SDLK_g};
constexpr int BRISKLET_KEYS[3] = {SDLK_b, SDLK_r, SDLK_k};
#if QD_SECOND_GAME
constexpr int GODMODE_KEYS[3] = {SDLK_g, SDLK_o, SDLK_d};
#endif
constexpr int DEBUGKEY = SDLK_BACKQUOTE;

// A message box over the play view; the text window is reset and the second
// font cached around it.
static void PlayMessage(const char *text)
{
    // The keys are cleared before the wait for an answer, so the combination that opened the box
    // does not count as still held when play goes on.
    SD_StopDigitized();
    CA_CacheGrChunk(STARTFONT + 1);
    ClearSplitVWB();
    Message(text);
    CA_UncacheGrChunk(STARTFONT + 1);
    IN_ClearKeysDown();
    IN_Ack();
}

// Called after an interruption of play: drops the pointer movement made meanwhile and restarts the
// frame clock, so the next frame does not try to catch up on the lost time.
static void ResyncPlayTimer(void)
{
    if (MousePresent && IN_IsInputGrabbed())
        IN_CenterMouse();
    lasttimecount = DrawTimeCount();
}

// Handles the keys that interrupt play. The free-items, debug and message combinations fall
// through to the tests below them, while god mode, pause and the control panel return at once.
// Nothing is handled during a demo or while the screen is faded out.
void CheckKeys(void)
{
    if (screenfaded || demoplayback)
        return;

    int scan = LastScan;

#if QD_SECOND_GAME
    if (HeldTogether(GODMODE_KEYS[0], GODMODE_KEYS[1], GODMODE_KEYS[2])) {
        WindowH = 160;
        // The message tells the state to come; the flag itself is flipped after the box is
        // answered.
        if (godmode) {
            SD_PlaySound(SND_NOBONUS);
            Message("God mode OFF");
        } else {
            SD_PlaySound(SND_ENDBONUS2);
            Message("God mode ON");
        }
        IN_Ack();
        godmode = !godmode;
        DrawPlayBorderSides();
        IN_ClearKeysDown();
        return;
    }
#endif

    if (HeldTogether(FREEITEMS_KEYS[0], FREEITEMS_KEYS[1], FREEITEMS_KEYS[2])) {
        // The price of the free items: the score is lost and 42000 tics, ten minutes at 70 a
        // second, are added to the level time.
        gamestate.score = 0;
        gamestate.TimeCount += 42000;
        gamestate.health = 100;
        gamestate.ammo = 99;
        gamestate.keys = 3;
        GiveWeapon(wp_chaingun);
        DrawWeapon();
        DrawHealth();
        DrawKeys();
        DrawAmmo();
        DrawScore();
        PlayMessage("You now have 100% Health,\n99 Ammo and both Keys!\n\nNote that you have basically\n"
                    "eliminated your chances of\ngetting a high score!");
        if (viewsize <= 16)
            DrawPlayBorder();
    }

    if (HeldTogether(DEBUGENABLE_KEYS[0], DEBUGENABLE_KEYS[1], DEBUGENABLE_KEYS[2]) && param_debugmode) {
        PlayMessage("Debugging keys are\nnow available!");
        DrawPlayBorderSides();
        DebugOk = 1;
    }

    if (HeldTogether(BRISKLET_KEYS[0], BRISKLET_KEYS[1], BRISKLET_KEYS[2])) {
        PlayMessage("Brisklet is also\navailable from Brennor, but\nthen, you already know\n"
                    "that - right, Cheatmeister?!");
        if (viewsize <= 17)
            DrawPlayBorder();
    }

    if (buttonstate[bt_pause])
        Paused = true;
    if (Paused) {
        int offset = StopMusic();
        LatchDrawPic(16, 64, PAUSEDPIC);
        VH_UpdateScreen();
        IN_Ack();
        Paused = false;
        ContinueMusic(offset);
        ResyncPlayTimer();
        return;
    }

    // The quick keys open the panel over the play view with the music running and no fade. F7 to
    // F9 are also in the range tested below, so this test has to come first and return.
    if (scan >= SDLK_F7 && scan <= SDLK_F10) {
        SD_StopDigitized();
        ClearSplitVWB();
        US_ControlPanel(scan);
        DrawPlayBorderSides();
        fontcolor = 0;
        backcolor = 15;
        IN_ClearKeysDown();
        return;
    }

    if (scan == SDLK_ESCAPE || (scan >= SDLK_F1 && scan <= SDLK_F9) || buttonstate[bt_esc]) {
        int offset = StopMusic();
        SD_StopDigitized();
        VL_FadeOut(0, 255, 0, 0, 0, 30);
        US_ControlPanel(buttonstate[bt_esc] ? SDLK_ESCAPE : scan);
        fontcolor = 0;
        backcolor = 15;
        IN_ClearKeysDown();
        VL_FadeOut(0, 255, 0, 0, 0, 30);
        if (viewsize != 21)
            DrawPlayScreen();
        // A new or loaded game leaves this level, so its song is not resumed. A loaded game also
        // has to end the loop through playstate, which tests startgame but not loadedgame.
        if (!startgame && !loadedgame)
            ContinueMusic(offset);
        if (loadedgame)
            playstate = ex_abort;
        lasttimecount = DrawTimeCount();
        if (MousePresent && IN_IsInputGrabbed())
            IN_CenterMouse();
        return;
    }

    if (Keyboard[DEBUGKEY] && DebugOk) {
        CA_CacheGrChunk(STARTFONT);
        fontnumber = 0;
        fontcolor = 0;
        backcolor = 15;
#if QD_SECOND_GAME
        const int bordersize = 17;
#else
        const int bordersize = 19;
#endif
        if (DebugKeys() && viewsize <= bordersize)
            DrawPlayBorder();
        ResyncPlayTimer();
    }
}

/*
=============================================================================

                             POSITIONAL SOUND

=============================================================================
*/

int32_t leftchannel, rightchannel;

// Rows are the distance in tiles ahead or behind, columns the sideways distance plus 15. Values
// grow to 8 with distance, and from row 8 on both tables hold nothing else.
const uint8_t righttable[15][30] = {
    {8, 8, 8, 8, 8, 8, 8, 7, 7, 7, 7, 7, 7, 6, 0, 0, 0, 0, 0, 1, 3, 5, 8, 8, 8, 8, 8, 8, 8, 8},
    {8, 8, 8, 8, 8, 8, 8, 7, 7, 7, 7, 7, 6, 4, 0, 0, 0, 0, 0, 2, 4, 6, 8, 8, 8, 8, 8, 8, 8, 8},
    {8, 8, 8, 8, 8, 8, 8, 7, 7, 7, 7, 6, 6, 4, 1, 0, 0, 0, 1, 2, 4, 6, 8, 8, 8, 8, 8, 8, 8, 8},
    {8, 8, 8, 8, 8, 8, 8, 7, 7, 7, 7, 6, 5, 4, 2, 1, 0, 1, 2, 3, 5, 7, 8, 8, 8, 8, 8, 8, 8, 8},
    {8, 8, 8, 8, 8, 8, 8, 8, 7, 7, 7, 6, 5, 4, 3, 2, 2, 3, 3, 5, 6, 8, 8, 8, 8, 8, 8, 8, 8, 8},
    {8, 8, 8, 8, 8, 8, 8, 8, 7, 7, 7, 6, 6, 5, 4, 4, 4, 4, 5, 6, 7, 8, 8, 8, 8, 8, 8, 8, 8, 8},
    {8, 8, 8, 8, 8, 8, 8, 8, 8, 7, 7, 7, 6, 6, 5, 5, 5, 6, 6, 7, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8},
    {8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 7, 7, 7, 6, 6, 7, 7, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8},
    {8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8},
    {8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8},
    {8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8},
    {8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8},
    {8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8},
    {8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8},
    {8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8},
};

// The mirror image of righttable: the same sound heard from the other side.
const uint8_t lefttable[15][30] = {
    {8, 8, 8, 8, 8, 8, 8, 8, 5, 3, 1, 0, 0, 0, 0, 0, 6, 7, 7, 7, 7, 7, 7, 8, 8, 8, 8, 8, 8, 8},
    {8, 8, 8, 8, 8, 8, 8, 8, 6, 4, 2, 0, 0, 0, 0, 0, 4, 6, 7, 7, 7, 7, 7, 8, 8, 8, 8, 8, 8, 8},
    {8, 8, 8, 8, 8, 8, 8, 8, 6, 4, 2, 1, 0, 0, 0, 1, 4, 6, 6, 7, 7, 7, 7, 8, 8, 8, 8, 8, 8, 8},
    {8, 8, 8, 8, 8, 8, 8, 8, 7, 5, 3, 2, 1, 0, 1, 2, 4, 5, 6, 7, 7, 7, 7, 8, 8, 8, 8, 8, 8, 8},
    {8, 8, 8, 8, 8, 8, 8, 8, 8, 6, 5, 3, 3, 2, 2, 3, 4, 5, 6, 7, 7, 7, 8, 8, 8, 8, 8, 8, 8, 8},
    {8, 8, 8, 8, 8, 8, 8, 8, 8, 7, 6, 5, 4, 4, 4, 4, 5, 6, 6, 7, 7, 7, 8, 8, 8, 8, 8, 8, 8, 8},
    {8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 7, 6, 6, 5, 5, 5, 6, 6, 7, 7, 7, 8, 8, 8, 8, 8, 8, 8, 8, 8},
    {8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 7, 7, 6, 6, 7, 7, 7, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8},
    {8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8},
    {8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8},
    {8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8},
    {8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8},
    {8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8},
    {8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8},
    {8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8},
};

// Turns a map position into the pair leftchannel and rightchannel, as heard from the current view.
// Both are shared by every caller, so they must be used before the next call.
void SetSoundLoc(int32_t gx, int32_t gy)
{
    // Wrapping differences: a far-off position only lands in an end row.
    gx = (int32_t)((uint32_t)gx - (uint32_t)viewx);
    gy = (int32_t)((uint32_t)gy - (uint32_t)viewy);

    // Rotates the offset into the view: xt is the distance along the line of sight, yt the
    // distance across it. The shift then turns both into whole tiles, rounding down, so yt -1 is
    // the first tile on one side and 0 the first on the other.
    int32_t xt = (int32_t)((uint32_t)FixedMul(gx, viewcos) - (uint32_t)FixedMul(gy, viewsin));
    int32_t yt = (int32_t)((uint32_t)FixedMul(gx, viewsin) + (uint32_t)FixedMul(gy, viewcos));
    xt >>= TILESHIFT;
    yt >>= TILESHIFT;

    // The sign is dropped, so a sound behind the player is as loud as one equally far ahead.
    int32_t r = xt < 0 ? -xt : xt;
    if (r > 14)
        r = 14;
    if (yt < -15)
        yt = -15;
    else if (yt > 14)
        yt = 14;
    // Maps -15 .. 14 to columns 0 .. 29. At r 0 and yt 3 the column is 18, giving 7 on the left
    // and 0 on the right; yt -4 gives column 11 and the reverse, 0 and 7.
    int c = yt + 15;

    leftchannel = lefttable[r][c];
    rightchannel = righttable[r][c];
}

void (*PlaySoundLocWatch)(soundnames sound, int32_t gx, int32_t gy) = NULL;

void PlaySoundLocGlobal(soundnames sound, int32_t gx, int32_t gy)
{
    // The hook, if set, sees each request before it is played, whether or not the sound then gets
    // a channel.
    if (PlaySoundLocWatch)
        PlaySoundLocWatch(sound, gx, gy);
    SetSoundLoc(gx, gy);
    // Set before the sound starts, so it is not first heard from the position of the sound before
    // it.
    SD_PositionSound(leftchannel, rightchannel);

    int channel = SD_PlaySound(sound);
    // Channels are reported from 1, the table counts from 0. Any other result has no entry to
    // fill, and that sound is not followed as the player moves.
    if (channel > 0 && channel <= SD_MIXCHANNELS) {
        // The mixer's channel-finished callback clears the entry.
        SDL_LockAudio();
        channelSoundPos[channel - 1].valid = 1;
        channelSoundPos[channel - 1].x = gx;
        channelSoundPos[channel - 1].y = gy;
        SDL_UnlockAudio();
    }
}

// Called once a frame, so sounds still playing shift as the player turns and walks. The lock is
// held over the whole pass, or the channel-finished callback could clear an entry between the test
// and its use.
void UpdateSoundLoc(void)
{
    SDL_LockAudio();
    for (int i = 0; i < SD_MIXCHANNELS; i++) {
        if (channelSoundPos[i].valid) {
            SetSoundLoc(channelSoundPos[i].x, channelSoundPos[i].y);
            SD_SetPosition(i, leftchannel, rightchannel);
        }
    }
    SDL_UnlockAudio();
}
