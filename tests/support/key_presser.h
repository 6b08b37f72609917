// Someone at the keys between the levels of a game (the intermission, the
// death, the high scores), never while a level plays: Return, pressed and
// released every 40 ms, for as long as the (child) process lives.
#ifndef TEST_KEY_PRESSER_H
#define TEST_KEY_PRESSER_H

#include <SDL.h>

#include <chrono>
#include <thread>

#include "hv_def.h"

// The game sets the flag on its own thread with no lock to take: a look at
// it only paces the presses, so it is left out of the race detector's view.
__attribute__((no_sanitize("thread"))) inline bool InGameNow(void)
{
    return ingame;
}

inline void StartPressingBetweenLevels(void)
{
    std::thread([] {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
            if (InGameNow())
                continue;
            SDL_Event ev = {};
            ev.type = SDL_KEYDOWN;
            ev.key.state = SDL_PRESSED;
            ev.key.keysym.sym = SDLK_RETURN;
            SDL_PushEvent(&ev);
            ev.type = SDL_KEYUP;
            ev.key.state = SDL_RELEASED;
            SDL_PushEvent(&ev);
        }
    }).detach();
}

#endif
