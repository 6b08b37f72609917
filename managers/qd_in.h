// Input manager: SDL events into the key state the game reads, the joystick,
// and the acknowledge routines.
#ifndef QD_IN_H
#define QD_IN_H

#include "qd_types.h"
#include <SDL.h>

typedef int ScanCode;
constexpr int NUMKEYS = SDLK_LAST; // 323 key symbols

enum { motion_Left = -1, motion_Up = -1, motion_None = 0, motion_Right = 1, motion_Down = 1 };
enum {
    dir_North, dir_NorthEast, dir_East, dir_SouthEast, dir_South,
    dir_SouthWest, dir_West, dir_NorthWest, dir_None
};

struct CursorInfo {
    boolean button0, button1, button2, button3;
    int16_t x, y;
    int32_t xaxis, yaxis;
    int32_t dir;
};

extern volatile uint8_t Keyboard[NUMKEYS];
extern volatile ScanCode LastScan;
extern volatile char LastASCII;
extern volatile boolean Paused;
extern boolean GrabInput;
extern boolean MousePresent;
extern SDL_Joystick *Joystick;
extern int JoyNumButtons;
extern int JoyNumHats;
extern boolean btnstate[18];
extern boolean IN_Started;
// From the command line: the joystick to open (-1 none) and the hat that
// moves (-1 none).
extern int32_t param_joystickindex;
extern int32_t param_joystickhat;

void IN_Startup(void);
void IN_Shutdown(void);
void IN_ProcessEvents(void);
void IN_WaitAndProcessEvents(void);
void IN_ClearKeysDown(void);
void IN_ReadControl(int player, CursorInfo *info);
bool IN_JoyPresent(void);
bool IN_IsInputGrabbed(void);
int IN_JoyButtons(void);
void IN_GetJoyDelta(int *dx, int *dy);
int IN_MouseButtons(void);
void IN_CenterMouse(void);
void IN_StartAck(void);
bool IN_CheckAck(void);
void IN_Ack(void);
bool IN_UserInput(longword delay);

// The event handler, for one event (used by the two event pumps).
void IN_HandleEvent(const SDL_Event *event);

// The pointer position and SDL's button bits (SDL_BUTTON(1) left ...).
Uint8 IN_GetMouseState(int *x, int *y);

// Test seam. While IN_Fake points at a record, a joystick counts as open
// and the stick, hat, buttons and pointer come from the record instead of
// SDL (the time comes from the engine's clock, qd_clock.h). The game leaves
// it null.
struct IN_FakeDevices {
    Sint16 axis[2];        // axes 0 and 1 as SDL_JoystickGetAxis reports them
    Uint8 hat;             // SDL_HAT_* bits of the configured hat
    Uint32 joybuttons;     // bit i: joystick button i held
    Uint8 mousebuttons;    // SDL_BUTTON() bits as SDL_GetMouseState reports them
    int mousex, mousey;    // the pointer; IN_CenterMouse moves it
    int centred;           // times IN_CenterMouse ran
};
extern IN_FakeDevices *IN_Fake;

#endif
