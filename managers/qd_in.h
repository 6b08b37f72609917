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

#endif
