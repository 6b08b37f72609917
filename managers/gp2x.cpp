/*
 * Turns the handheld's button events into the keyboard state the game reads, and holds the output
 * volume, screenshots and the start-up and shut-down hooks. A press or release first updates a
 * held flag, then works out the keys from the whole set of flags, because several buttons share
 * keys or mean something else as a chord. Press handling sets keys and settles conflicts between
 * them; release handling clears keys whose buttons are up and restores those that a shoulder
 * button still holds.
 */
#include "gp2x.h"

#include <stdio.h>

#include "fmopl.h"
#include "platform.h"
#include "qd_in.h"
#include "qd_vl.h"

int intUp, intUpLeft, intLeft, intDownLeft, intDown, intDownRight, intRight, intUpRight;
int intButtonSrt, intButtonSel, intButtonL, intButtonR, intButtonA, intButtonB;
int intButtonX, intButtonY, intButtonStick;
// Number in the next screenshot's name; it starts at zero in each run.
int screenshot_count;

#if QD_SECOND_GAME
int volume = 30;
#else
int volume = 70;
bool volume_init = false;
#endif

// Mode 1 lowers and mode 2 raises; another mode, such as 0, just writes the current level to the
// mixer. The step is 1 up to level 10 and 2 above it, so 10 rises to 11 and then to 13, while 11
// falls to 9.
void GP2X_AdjustVolume(int mode)
{
    int step = volume <= 10 ? 1 : 2;
    if (mode == 1)
        volume -= step;
    else if (mode == 2)
        volume += step;
    if (volume < 0)
        volume = 0;
    if (volume > 100)
        volume = 100;
    printf("Volume Change: %i\n", volume);
    // The same level goes into the low and the high byte: 70 becomes 70 + 17920 = 17990.
    PLAT_MixerWriteVolume(volume + volume * 256);
}

/*
=============================================================================

                             BUTTON MAPPER

=============================================================================
*/

static void SetKeyboard(int key, bool pressed)
{
    // A release leaves LastScan alone. A press event sets the keys of other held buttons again
    // too, so LastScan ends as the last key set in code order, not necessarily that of the new
    // button.
    Keyboard[key] = pressed;
    if (pressed)
        LastScan = key;
}

// Gives the address of the flag so that press and release share one mapping; callers must test for
// NULL.
static int *HeldFlag(int button)
{
    switch (button) {
    case GP2X_BUTTON_UP: return &intUp;
    case GP2X_BUTTON_UPLEFT: return &intUpLeft;
    case GP2X_BUTTON_LEFT: return &intLeft;
    case GP2X_BUTTON_DOWNLEFT: return &intDownLeft;
    case GP2X_BUTTON_DOWN: return &intDown;
    case GP2X_BUTTON_DOWNRIGHT: return &intDownRight;
    case GP2X_BUTTON_RIGHT: return &intRight;
    case GP2X_BUTTON_UPRIGHT: return &intUpRight;
    case GP2X_BUTTON_START: return &intButtonSrt;
    case GP2X_BUTTON_SELECT: return &intButtonSel;
    case GP2X_BUTTON_L: return &intButtonL;
    case GP2X_BUTTON_R: return &intButtonR;
    case GP2X_BUTTON_A: return &intButtonA;
    case GP2X_BUTTON_B: return &intButtonB;
    case GP2X_BUTTON_X: return &intButtonX;
    case GP2X_BUTTON_Y: return &intButtonY;
    case GP2X_BUTTON_CLICK: return &intButtonStick;
    default: return NULL; // the volume buttons and unknown numbers hold nothing
    }
}

// A diagonal counts for both of its directions: up-left alone makes AnyLeft and AnyUp true.
static bool AnyLeft(void) { return intLeft || intUpLeft || intDownLeft; }
static bool AnyRight(void) { return intRight || intUpRight || intDownRight; }
static bool AnyUp(void) { return intUp || intUpLeft || intUpRight; }
static bool AnyDown(void) { return intDown || intDownLeft || intDownRight; }

void GP2X_ButtonDown(int button)
{
#if !QD_SECOND_GAME
    // The first press of any button applies the start volume.
    if (!volume_init) {
        // Mode 0 keeps the level and just sends it to the mixer.
        GP2X_AdjustVolume(0);
        volume_init = true;
    }
#endif

    // Set before the tests below, so that a chord is seen on the press that completes it.
    if (int *held = HeldFlag(button))
        *held = 1;
    switch (button) {
    case GP2X_BUTTON_A: LastASCII = 'a'; break;
    case GP2X_BUTTON_B: LastASCII = 'b'; break;
    case GP2X_BUTTON_X: LastASCII = 'x'; break;
    case GP2X_BUTTON_Y: LastASCII = 'y'; break;
    case GP2X_BUTTON_VOLUP: GP2X_AdjustVolume(2); break;
    case GP2X_BUTTON_VOLDOWN: GP2X_AdjustVolume(1); break;
    default: break;
    }

    // Both shoulders together replace the strafing keys, which the first shoulder pressed has
    // already set, so these are released here.
    if (intButtonL && intButtonR) {
        SetKeyboard(SDLK_TAB, true);
        SetKeyboard(SDLK_m, true);
        SetKeyboard(SDLK_LALT, false);
        SetKeyboard(SDLK_LEFT, false);
        SetKeyboard(SDLK_RIGHT, false);
    } else if (intButtonL) {
        SetKeyboard(SDLK_LALT, true);
        SetKeyboard(SDLK_LEFT, true);
    } else if (intButtonR) {
        SetKeyboard(SDLK_LALT, true);
        SetKeyboard(SDLK_RIGHT, true);
    }

    // The stick turns even while a shoulder button strafes.
    if (AnyLeft()) {
        SetKeyboard(SDLK_LALT, false);
        SetKeyboard(SDLK_RIGHT, false);
        SetKeyboard(SDLK_LEFT, true);
    }
    // Tested after left, so right wins if both are held.
    if (AnyRight()) {
        SetKeyboard(SDLK_LALT, false);
        SetKeyboard(SDLK_LEFT, false);
        SetKeyboard(SDLK_RIGHT, true);
    }
    if (AnyUp())
        SetKeyboard(SDLK_UP, true);
    if (AnyDown())
        SetKeyboard(SDLK_DOWN, true);

#if QD_SECOND_GAME
    if (intButtonSrt && intButtonSel)
        SetKeyboard(SDLK_PAUSE, true);
    else if (intButtonSel && intButtonStick)
        fpscounter = !fpscounter;
    else if (intButtonSrt && intButtonStick)
        Screenshot();
#else
    // Chords are tested before the single buttons, so completing one sets neither Escape nor
    // Return. Here L takes the part that the stick click has in the other build.
    if (intButtonSrt && intButtonSel)
        SetKeyboard(SDLK_PAUSE, true);
    else if (intButtonL && intButtonSel)
        fpscounter = !fpscounter;
    else if (intButtonL && intButtonSrt)
        Screenshot();
#endif
    else if (intButtonSel)
        SetKeyboard(SDLK_ESCAPE, true);
    else if (intButtonSrt)
        SetKeyboard(SDLK_RETURN, true);

    if (intButtonX)
        SetKeyboard(SDLK_LCTRL, true);
    if (intButtonY) {
        // Weapon n is on number key n + 1: with weapon 1 chosen and 3 the best, SDLK_2 + 1 sets
        // key 3.
        SetKeyboard(SDLK_y, true);
        // The key of the next weapon, wrapping to the knife after the best one.
        if (ChosenWeapon() == BestWeapon())
            SetKeyboard(SDLK_1, true);
        else
            SetKeyboard(SDLK_2 + ChosenWeapon(), true);
    }
    if (intButtonA)
        SetKeyboard(SDLK_SPACE, true);
    if (intButtonB) {
        SetKeyboard(SDLK_n, true);
        SetKeyboard(SDLK_LSHIFT, true);
    }
}

// Clears the flag, then drops the keys that no held button needs.
void GP2X_ButtonUp(int button)
{
    if (int *held = HeldFlag(button))
        *held = 0;

    if (!(intButtonL && intButtonR)) {
        SetKeyboard(SDLK_TAB, false);
        SetKeyboard(SDLK_m, false);
        SetKeyboard(SDLK_LALT, false);
    }
    if (!AnyLeft()) {
        // LEFT and RIGHT each have two sources, the stick and a shoulder. If R is let go while L
        // stays down and the stick is centred, Alt is dropped above and set again below with LEFT,
        // so strafing left goes on.
        if (!intButtonL) {
            SetKeyboard(SDLK_LALT, false);
            SetKeyboard(SDLK_LEFT, false);
        }
        if (intButtonR) {
            SetKeyboard(SDLK_LALT, true);
            SetKeyboard(SDLK_RIGHT, true);
        }
    }
    if (!AnyRight()) {
        if (!intButtonR) {
            SetKeyboard(SDLK_LALT, false);
            SetKeyboard(SDLK_RIGHT, false);
        }
        if (intButtonL) {
            SetKeyboard(SDLK_LALT, true);
            SetKeyboard(SDLK_LEFT, true);
        }
    }
    if (!AnyUp())
        SetKeyboard(SDLK_UP, false);
    if (!AnyDown())
        SetKeyboard(SDLK_DOWN, false);

    // Pause lasts until both buttons are up, while Escape and Return follow their own button.
    if (!intButtonSrt && !intButtonSel)
        SetKeyboard(SDLK_PAUSE, false);
    if (!intButtonSel)
        SetKeyboard(SDLK_ESCAPE, false);
    if (!intButtonSrt)
        SetKeyboard(SDLK_RETURN, false);

    if (!intButtonX)
        SetKeyboard(SDLK_LCTRL, false);
    // The chosen weapon may have changed since the press, so the four number keys are cleared
    // whichever was set.
    if (!intButtonY) {
        SetKeyboard(SDLK_y, false);
        SetKeyboard(SDLK_1, false);
        SetKeyboard(SDLK_2, false);
        SetKeyboard(SDLK_3, false);
        SetKeyboard(SDLK_4, false);
    }
    if (!intButtonA)
        SetKeyboard(SDLK_SPACE, false);
    if (!intButtonB) {
        SetKeyboard(SDLK_n, false);
        SetKeyboard(SDLK_LSHIFT, false);
    }
}

void Screenshot(void)
{
    char name[32];
    snprintf(name, sizeof name, "Screenshot_%i.bmp", screenshot_count);
    if (FILE *file = fopen(name, "wb")) {
        // Without a screen surface the file is still created, but stays empty.
        if (screen) {
            // The zero arguments leave closing to this function: SDL_FreeRW drops just the
            // wrapper, and fclose ends the file.
            SDL_RWops *out = SDL_RWFromFP(file, 0);
            SDL_SaveBMP_RW(screen, out, 0);
            SDL_FreeRW(out);
        }
        fclose(file);
    }
    // Counts up even when the file could not be opened.
    screenshot_count++;
}

/*
=============================================================================

                             START-UP AND SHUT-DOWN HOOKS

=============================================================================
*/

#if QD_SECOND_GAME

void GP2X_LoadMMUHack(void)
{
    // A module left loaded by an earlier run goes first; neither result matters.
    PLAT_RunCommand("/sbin/rmmod mmuhack");
    // Must come before the device is opened; the outcome of that picks the message and does not
    // stop the start-up.
    PLAT_RunCommand("/sbin/insmod mmuhack.o");
    if (PLAT_OpenMMUDevice())
        puts("MMU hack loaded");
    else
        puts("MMU hack failed");
}

void GP2X_MemoryInit(void)
{
    GP2X_LoadMMUHack();
    // This build applies its start volume here rather than on the first press.
    GP2X_AdjustVolume(0);
}

void GP2X_Shutdown(void)
{
    PLAT_RunCommand("/sbin/rmmod mmuhack");
}

#else

void GP2X_MemoryInit(void)
{
    PLAT_AllowGfxMemory(NULL, 0);
}

void GP2X_Shutdown(void)
{
    YM3812Shutdown();
}

#endif
