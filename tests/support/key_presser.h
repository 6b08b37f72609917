// Someone at the keys between the levels of a game (the intermission, the
// death, the high scores), never while a level plays: Return, pressed and
// released every 40 ms, until StopPressing. A child that ends its run
// stops the presser first: SDL's event queue goes away with SDL.
#ifndef TEST_KEY_PRESSER_H
#define TEST_KEY_PRESSER_H

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "hv_def.h"

// The game sets the flag on its own thread with no lock to take: a look at
// it only paces the presses, so it is left out of the race detector's view.
__attribute__((no_sanitize("thread"))) inline bool InGameNow(void)
{
    return ingame;
}

inline std::atomic<int> &PresserState(void)
{
    static std::atomic<int> state{0}; // 0 idle, 1 pressing, 2 asked to stop
    return state;
}

inline void StartPressingBetweenLevels(void)
{
    PresserState() = 1;
    std::thread([] {
        while (PresserState() == 1) {
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
            if (PresserState() != 1 || InGameNow())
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
        PresserState() = 0;
    }).detach();
}

inline void StopPressing(void)
{
    int pressing = 1;
    if (!PresserState().compare_exchange_strong(pressing, 2))
        return;
    while (PresserState() != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

#endif
