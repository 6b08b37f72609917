/*
 * Sets SDL's timer and event wait as the default clock.
 */
#include "qd_clock.h"

const CLK_ClockRec CLK_SDLClock = {SDL_GetTicks, SDL_Delay, SDL_WaitEvent};
CLK_ClockRec CLK_Clock = CLK_SDLClock;
