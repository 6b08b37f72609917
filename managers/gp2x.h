// Handheld glue: start-up and shut-down hooks and the output volume.
#ifndef GP2X_H
#define GP2X_H

#include "qd_types.h"

// Joystick button numbers of the handheld's driver; the second build's driver
// swaps L with R and X with Y.
enum {
    GP2X_BUTTON_UP, GP2X_BUTTON_UPLEFT, GP2X_BUTTON_LEFT, GP2X_BUTTON_DOWNLEFT,
    GP2X_BUTTON_DOWN, GP2X_BUTTON_DOWNRIGHT, GP2X_BUTTON_RIGHT, GP2X_BUTTON_UPRIGHT,
    GP2X_BUTTON_START = 8, GP2X_BUTTON_SELECT = 9,
#if QD_SECOND_GAME
    GP2X_BUTTON_R = 10, GP2X_BUTTON_L = 11,
    GP2X_BUTTON_A = 12, GP2X_BUTTON_B = 13, GP2X_BUTTON_Y = 14, GP2X_BUTTON_X = 15,
#else
    GP2X_BUTTON_L = 10, GP2X_BUTTON_R = 11,
    GP2X_BUTTON_A = 12, GP2X_BUTTON_B = 13, GP2X_BUTTON_X = 14, GP2X_BUTTON_Y = 15,
#endif
    GP2X_BUTTON_VOLUP = 16, GP2X_BUTTON_VOLDOWN = 17, GP2X_BUTTON_CLICK = 18
};

extern int intUp, intUpLeft, intLeft, intDownLeft, intDown, intDownRight, intRight, intUpRight;
extern int intButtonSrt, intButtonSel, intButtonL, intButtonR, intButtonA, intButtonB;
extern int intButtonX, intButtonY, intButtonStick;
extern int screenshot_count;
extern int volume;
#if !QD_SECOND_GAME
extern bool volume_init;
#endif

void GP2X_MemoryInit(void);
void GP2X_Shutdown(void);
void GP2X_AdjustVolume(int mode);
void GP2X_ButtonDown(int button);
void GP2X_ButtonUp(int button);
void Screenshot(void);
#if QD_SECOND_GAME
void GP2X_LoadMMUHack(void);
#endif

#endif
