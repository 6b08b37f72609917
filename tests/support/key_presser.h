// Someone at the keys between the levels of a game (the intermission, the
// death, the high scores), never while a level plays: Return, pressed and
// released every 40 ms of the engine's clock, whichever clock that is. It
// goes round the clock the caller installed, so a wait for a key moves that
// clock on to the next press instead of blocking.
#ifndef TEST_KEY_PRESSER_H
#define TEST_KEY_PRESSER_H

#include <SDL.h>

#include "hv_def.h"
#include "qd_clock.h"
#include "test_clock.h"

namespace key_presser {

inline CLK_ClockRec under;
inline Uint32 lastPress;

inline void PressWhenDue(void)
{
    const Uint32 now = under.ms();
    if ((Uint32)(now - lastPress) < 40)
        return;
    lastPress = now;
    if (ingame)
        return;
    test_clock::PushKey(SDLK_RETURN, true);
    test_clock::PushKey(SDLK_RETURN, false);
}

inline void Sleep(Uint32 ms)
{
    under.sleep(ms);
    PressWhenDue();
}

inline int WaitEvent(SDL_Event *event)
{
    if (SDL_PollEvent(event))
        return 1;
    const Uint32 since = under.ms() - lastPress;
    under.sleep(since < 40 ? 40 - since : 0);
    PressWhenDue();
    return SDL_PollEvent(event);
}

} // namespace key_presser

inline void StartPressingBetweenLevels(void)
{
    key_presser::under = CLK_Clock;
    key_presser::lastPress = CLK_Clock.ms();
    CLK_Clock.sleep = key_presser::Sleep;
    CLK_Clock.waitevent = key_presser::WaitEvent;
}

// Puts the clock the presser went round back.
inline void StopPressing(void)
{
    if (CLK_Clock.sleep != key_presser::Sleep)
        return;
    CLK_Clock.sleep = key_presser::under.sleep;
    CLK_Clock.waitevent = key_presser::under.waitevent;
}

#endif
