/*
 * Turns SDL events into a key table and last-key values that game code polls, and reads joystick
 * and mouse state on demand. Both event pumps feed IN_HandleEvent, which folds equivalent keys
 * together before it marks them. The acknowledge routines build on this: IN_StartAck clears the
 * keys and records which buttons are already held, and IN_CheckAck then looks for a key or a fresh
 * button press. Call IN_StartAck before polling IN_CheckAck, or old input counts as an answer.
 */
#include "qd_in.h"

#include "gp2x.h"
#include "qd_clock.h"
#include "qd_vl.h"

volatile uint8_t Keyboard[NUMKEYS];
volatile ScanCode LastScan;
volatile char LastASCII;
volatile boolean Paused;
boolean GrabInput = false;
boolean MousePresent = false;
SDL_Joystick *Joystick;
int JoyNumButtons;
int JoyNumHats;
// True for a button that was down at IN_StartAck and has not been seen up since; it cannot
// acknowledge until it is released.
boolean btnstate[18];
boolean IN_Started;
int32_t param_joystickindex = 0;
int32_t param_joystickhat = -1;
IN_FakeDevices *IN_Fake;

// Indexed by key symbol, letters folded to upper case first.
static const byte ASCIINames[128] = {
    0,   0,   0,   0,   0,   0,   0,   0,   8,   9,   0,   0,   0,   13,  0,   0,   // 0
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   // 16
    ' ', 0,   0,   0,   0,   0,   0,   39,  0,   0,   '*', '+', ',', '-', '.', '/', // 32
    '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 0,   ';', 0,   '=', 0,   0,   // 48
    '`', 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', // 64
    'p', 'q', 'r', 's', 't', 'u', 'v', 'w', 'x', 'y', 'z', '[', '\\', ']', 0,  0,   // 80
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   // 96
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   // 112
};
static const byte ShiftNames[128] = {
    0,   0,   0,   0,   0,   0,   0,   0,   8,   9,   0,   0,   0,   13,  0,   0,   // 0
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   // 16
    ' ', 0,   0,   0,   0,   0,   0,   34,  0,   0,   '*', '+', '<', '_', '>', '?', // 32
    ')', '!', '@', '#', '$', '%', '^', '&', '*', '(', 0,   ':', 0,   '+', 0,   0,   // 48
    '~', 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', // 64
    'P', 'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z', '{', '|', '}', 0,   0,   // 80
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   // 96
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   // 112
};

// Row by vertical motion, column by horizontal motion, each from -1 to 1; IN_ReadControl computes
// the index.
static const int DirTable[9] = {dir_NorthWest, dir_North, dir_NorthEast, dir_West, dir_None,
                                dir_East,      dir_SouthWest, dir_South, dir_SouthEast};

// Every read of a device or the clock goes through these, so that a test
// can stand in for SDL (IN_Fake).
static bool JoyOpen(void) { return Joystick != NULL || IN_Fake != NULL; }

// SDL's button, axis and hat getters return the state of the last update, so this runs before a
// poll.
static void JoyUpdate(void)
{
    if (!IN_Fake)
        SDL_JoystickUpdate();
}

static bool JoyButton(int i)
{
    return IN_Fake ? ((IN_Fake->joybuttons >> i) & 1) != 0 : SDL_JoystickGetButton(Joystick, i) != 0;
}

static int JoyAxis(int axis) { return IN_Fake ? IN_Fake->axis[axis] : SDL_JoystickGetAxis(Joystick, axis); }

static Uint8 JoyHat(int hat) { return IN_Fake ? IN_Fake->hat : SDL_JoystickGetHat(Joystick, hat); }


/*
=============================================================================

                             EVENTS

=============================================================================
*/

static void HandleKeyDown(SDLKey k)
{
    // The grab toggles return before LastScan is set, so they neither show up as keys nor end an
    // acknowledge wait.
    if (k == SDLK_F12 || k == SDLK_SCROLLOCK) {
        GrabInput = !GrabInput;
        SDL_WM_GrabInput(GrabInput ? SDL_GRAB_ON : SDL_GRAB_OFF);
        return;
    }

    LastScan = k;
    SDLMod mod = SDL_GetModState();
    // Right Alt is stored under SDLK_LALT, so either Alt key works here.
    if (Keyboard[SDLK_LALT] && k == SDLK_F4)
        Quit(NULL);

    // Twin keys share one Keyboard entry, so readers test only the left-hand or main key.
    // HandleKeyUp has to apply the same folding, or a folded key would stay marked as held.
    switch (LastScan) {
    case SDLK_KP_ENTER: LastScan = SDLK_RETURN; break;
    case SDLK_RSHIFT: LastScan = SDLK_LSHIFT; break;
    case SDLK_RALT: LastScan = SDLK_LALT; break;
    case SDLK_RCTRL: LastScan = SDLK_LCTRL; break;
    default:
        // With Num Lock off, the keypad's 2, 4, 6 and 8 act as the arrow keys.
        if (!(mod & KMOD_NUM)) {
            switch (LastScan) {
            case SDLK_KP2: LastScan = SDLK_DOWN; break;
            case SDLK_KP4: LastScan = SDLK_LEFT; break;
            case SDLK_KP6: LastScan = SDLK_RIGHT; break;
            case SDLK_KP8: LastScan = SDLK_UP; break;
            default: break;
            }
        }
        break;
    }

    int c = LastScan;
    // Lower-case symbols move onto the upper-case slots: 'a' is 97, becomes 65, and yields 'a'
    // from ASCIINames or 'A' from ShiftNames.
    if (c >= 'a' && c <= 'z')
        c -= 32;
    if (c <= 127) {
        byte ch = (mod & (KMOD_CAPS | KMOD_LSHIFT | KMOD_RSHIFT)) ? ShiftNames[c] : ASCIINames[c];
        // A key without a character leaves the previous LastASCII in place.
        if (ch)
            LastASCII = (char)ch;
    }

    if (LastScan >= 0 && LastScan < NUMKEYS)
        Keyboard[LastScan] = 1;
    // HandleKeyUp does not lower this flag, so a pause request outlasts the key press.
    if (LastScan == SDLK_PAUSE)
        Paused = 1;
}

static void HandleKeyUp(SDLKey k)
{
    // Mirrors the folding in HandleKeyDown, so that a release clears the entry its press set.
    int key = k;
    switch (k) {
    case SDLK_KP_ENTER: key = SDLK_RETURN; break;
    case SDLK_RSHIFT: key = SDLK_LSHIFT; break;
    case SDLK_RCTRL: key = SDLK_LCTRL; break;
    case SDLK_RALT: key = SDLK_LALT; break;
    default:
        if (!(SDL_GetModState() & KMOD_NUM)) {
            switch (k) {
            case SDLK_KP2: key = SDLK_DOWN; break;
            case SDLK_KP4: key = SDLK_LEFT; break;
            case SDLK_KP6: key = SDLK_RIGHT; break;
            case SDLK_KP8: key = SDLK_UP; break;
            default: break;
            }
        }
        break;
    }
    if (key >= 0 && key < NUMKEYS)
        Keyboard[key] = 0;
}

void IN_HandleEvent(const SDL_Event *event)
{
    switch (event->type) {
    case SDL_QUIT:
        // Quit is declared noreturn, so control cannot fall into the joystick case.
        Quit(NULL);
    case SDL_JOYBUTTONDOWN:
        GP2X_ButtonDown(event->jbutton.button);
        break;
    case SDL_JOYBUTTONUP:
        GP2X_ButtonUp(event->jbutton.button);
        break;
    case SDL_KEYDOWN:
        HandleKeyDown(event->key.keysym.sym);
        break;
    case SDL_KEYUP:
        HandleKeyUp(event->key.keysym.sym);
        break;
    default:
        break;
    }
}

void IN_ProcessEvents(void)
{
    SDL_Event event;
    // Drains the queue and returns at once when it is empty.
    while (SDL_PollEvent(&event))
        IN_HandleEvent(&event);
}

void IN_WaitAndProcessEvents(void)
{
    SDL_Event event;
    // SDL_WaitEvent returns 0 on an error and then there is no event to handle.
    if (!CLK_WaitEvent(&event))
        return;
    // The event already taken is handled first, then whatever else has queued up, without blocking
    // again.
    do
        IN_HandleEvent(&event);
    while (SDL_PollEvent(&event));
}

void IN_ClearKeysDown(void)
{
    // Zero means no key since the last clear, which is what IN_CheckAck tests. A key still held
    // reads as up until another key-down event arrives for it.
    LastScan = 0;
    LastASCII = 0;
    memset((void *)Keyboard, 0, sizeof(Keyboard));
}

/*
=============================================================================

                             DEVICES

=============================================================================
*/

void IN_ReadControl(int player, CursorInfo *info)
{
    IN_ProcessEvents();

    int mx = motion_None, my = motion_None;
    // The four corner keys set both axes at once. The arrow keys below override them one axis at a
    // time: Home with Right held gives up and right.
    if (Keyboard[SDLK_HOME])
        mx = motion_Left, my = motion_Up;
    else if (Keyboard[SDLK_PAGEUP])
        mx = motion_Right, my = motion_Up;
    else if (Keyboard[SDLK_END])
        mx = motion_Left, my = motion_Down;
    else if (Keyboard[SDLK_PAGEDOWN])
        mx = motion_Right, my = motion_Down;

    int dy;
    if (Keyboard[SDLK_UP])
        my = motion_Up, dy = -127;
    else if (Keyboard[SDLK_DOWN])
        my = motion_Down, dy = 127;
    else
        dy = my * 127;
    int dx;
    if (Keyboard[SDLK_LEFT])
        mx = motion_Left, dx = -127;
    else if (Keyboard[SDLK_RIGHT])
        mx = motion_Right, dx = 127;
    else
        dx = mx * 127;

    info->x = (int16_t)dx;
    info->y = (int16_t)dy;
    info->xaxis = mx;
    info->yaxis = my;
    info->button0 = Keyboard[SDLK_LCTRL] != 0;
    info->button1 = Keyboard[SDLK_LALT] != 0;
    info->button2 = info->button3 = false;
    // Up and left gives -3 - 1 + 4 = 0, no motion gives 4, and down and right gives 8.
    info->dir = DirTable[my * 3 + mx + 4];
}

bool IN_JoyPresent(void) { return JoyOpen(); }
bool IN_IsInputGrabbed(void) { return GrabInput; }

int IN_JoyButtons(void)
{
    if (!JoyOpen())
        return 0;
    JoyUpdate();
    int res = 0;
    // The count comes from JoyNumButtons even with IN_Fake set, so a test has to set that as well.
    for (int i = 0; i < JoyNumButtons && i < 32; i++)
        if (JoyButton(i))
            res |= 1 << i;
    return res;
}

void IN_GetJoyDelta(int *dx, int *dy)
{
    if (!JoyOpen()) {
        *dx = *dy = 0;
        return;
    }
    JoyUpdate();
    // Scales SDL's -32768..32767 to -128..127; 16384 becomes 64.
    int x = JoyAxis(0) >> 8;
    int y = JoyAxis(1) >> 8;
    // The hat adds a full deflection to the stick, and the sum is clamped to the stick's range:
    // 100 + 127 ends as 127.
    if (param_joystickhat != -1) {
        Uint8 hat = JoyHat(param_joystickhat);
        if (hat & SDL_HAT_RIGHT)
            x += 127;
        else if (hat & SDL_HAT_LEFT)
            x -= 127;
        if (hat & SDL_HAT_DOWN)
            y += 127;
        else if (hat & SDL_HAT_UP)
            y -= 127;
        x = x < -128 ? -128 : x > 127 ? 127 : x;
        y = y < -128 ? -128 : y > 127 ? 127 : y;
    }
    *dx = x;
    *dy = y;
}

int IN_MouseButtons(void)
{
    if (!MousePresent)
        return 0;
    Uint8 buttons = IN_GetMouseState(NULL, NULL);
    // SDL numbers the middle button 2 and the right one 3; here right is bit 1 and middle is bit
    // 2. SDL's mask 4, the right button, comes back as 2.
    return ((buttons & SDL_BUTTON(1)) ? 1 : 0) | ((buttons & SDL_BUTTON(3)) ? 2 : 0) |
           ((buttons & SDL_BUTTON(2)) ? 4 : 0);
}

Uint8 IN_GetMouseState(int *x, int *y)
{
    if (!IN_Fake)
        return SDL_GetMouseState(x, y);
    // Either pointer may be null, as IN_MouseButtons passes them.
    if (x)
        *x = IN_Fake->mousex;
    if (y)
        *y = IN_Fake->mousey;
    return IN_Fake->mousebuttons;
}

void IN_CenterMouse(void)
{
    if (IN_Fake) {
        IN_Fake->mousex = (int)(screenWidth / 2);
        IN_Fake->mousey = (int)(screenHeight / 2);
        IN_Fake->centred++;
        return;
    }
    SDL_WarpMouse((Uint16)(screenWidth / 2), (Uint16)(screenHeight / 2));
}

/*
=============================================================================

                             START-UP AND SHUT-DOWN

=============================================================================
*/

void IN_Startup(void)
{
    if (IN_Started)
        return;

    IN_ClearKeysDown();

    // An index of -1 opens no joystick.
    if (param_joystickindex >= 0 && param_joystickindex < SDL_NumJoysticks()) {
        Joystick = SDL_JoystickOpen(param_joystickindex);
        if (Joystick) {
            JoyNumButtons = SDL_JoystickNumButtons(Joystick);
            // IN_JoyButtons packs the buttons into one 32-bit value.
            if (JoyNumButtons > 32)
                JoyNumButtons = 32;
            JoyNumHats = SDL_JoystickNumHats(Joystick);
            if (param_joystickhat < -1 || param_joystickhat >= JoyNumHats)
                Quit("The joystickhat param must be between 0 and %i!", JoyNumHats - 1);
        }
    }

    // The pointer is polled, not followed by events; ignored motion also cannot wake
    // IN_WaitAndProcessEvents.
    SDL_EventState(SDL_MOUSEMOTION, SDL_IGNORE);

    if (fullscreen) {
        GrabInput = true;
        SDL_WM_GrabInput(SDL_GRAB_ON);
    }

    // While this is false, IN_MouseButtons returns 0 and AckButtons leaves the mouse out.
    MousePresent = false;
    IN_Started = true;
}

void IN_Shutdown(void)
{
    if (!IN_Started)
        return;
    if (Joystick)
        SDL_JoystickClose(Joystick);
    // With the handle cleared, IN_JoyPresent reports none and a later IN_Startup can open one
    // again.
    Joystick = NULL;
    IN_Started = false;
}

/*
=============================================================================

                             ACKNOWLEDGE

=============================================================================
*/

// Mouse buttons in bits 0..3, joystick buttons 0..13 in bits 4..17.
static int AckButtons(void)
{
    // Shifted as unsigned so high buttons drop off without signed overflow. Joystick button 0
    // lands on bit 4; buttons from 14 up land past the 18 bits that are tested.
    int buttons = (int)((unsigned)IN_JoyButtons() << 4);
    if (MousePresent)
        buttons |= IN_MouseButtons();
    return buttons;
}

void IN_StartAck(void)
{
    // Pending events are handled before the clear, so input queued earlier cannot answer the new
    // prompt.
    IN_ProcessEvents();
    IN_ClearKeysDown();
    memset(btnstate, 0, sizeof(btnstate));
    int buttons = AckButtons();
    for (int i = 0; i < 18; i++, buttons >>= 1)
        if (buttons & 1)
            btnstate[i] = true;
}

bool IN_CheckAck(void)
{
    IN_ProcessEvents();
    // A key counts as soon as it is pressed, whereas a button has to be released first.
    if (LastScan)
        return true;

    int buttons = AckButtons();
    for (int i = 0; i < 18; i++) {
        if (buttons & (1 << i)) {
            if (!btnstate[i]) {
                // A new press counts once it is released again.
                do {
                    IN_WaitAndProcessEvents();
                    buttons = AckButtons();
                } while (buttons & (1 << i));
                return true;
            }
        } else
            btnstate[i] = false;
    }
    return false;
}

void IN_Ack(void)
{
    IN_StartAck();
    // Sleeps between checks until an event arrives, instead of polling the clock.
    do
        IN_WaitAndProcessEvents();
    while (!IN_CheckAck());
}

bool IN_UserInput(longword delay)
{
    longword lasttime = CLK_Ms();
    IN_StartAck();
    do {
        IN_ProcessEvents();
        if (IN_CheckAck())
            return true;
        // Gives the processor away between polls.
        CLK_Sleep(5);
    } while ((longword)(CLK_Ms() * 7 / 100 - lasttime * 7 / 100) < delay);
    return false;
}
