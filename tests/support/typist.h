// Keys typed on the test clock, for screens that block in an acknowledge or
// line input: its keys 30 ms apart from 60 ms on, then one key pressed over
// and over until the typist goes. The test clock must be the engine's clock.
#ifndef TEST_TYPIST_H
#define TEST_TYPIST_H

#include <vector>

#include <SDL.h>

#include "qd_in.h"
#include "test_clock.h"

using test_clock::Typed;

struct Typist {
    static void Push(SDLKey k, bool down) { test_clock::PushKey(k, down); }
    explicit Typist(const std::vector<SDLKey> &keys = {}, SDLKey repeat = SDLK_RETURN)
    {
        test_clock::Type(keys, repeat);
    }
    ~Typist()
    {
        test_clock::Script({});
        test_clock::repeatKey = SDLK_UNKNOWN;
        SDL_Event ev;
        while (SDL_PollEvent(&ev))
            ;
        IN_ClearKeysDown();
    }
};

// Line input typed from its own 5 ms pauses rather than at set times: one
// key a pause, so that no key can arrive before the input starts (and be
// cleared with what came before it) or two within one of its polls. A test
// makes OnSleep the test clock's onSleep.
struct LineTyper {
    static inline std::vector<SDLKey> queue;
    static inline size_t next = 0;

    static void Type(const char *s)
    {
        queue = Typed(s);
        next = 0;
    }
    static void Clear()
    {
        queue.clear();
        next = 0;
    }
    static void OnPause()
    {
        if (next < queue.size()) {
            Typist::Push(queue[next], true);
            Typist::Push(queue[next], false);
            next++;
        }
    }
    static void OnSleep(Uint32 ms)
    {
        if (ms == 5)
            OnPause();
    }
};

#endif
