// Keys typed from a thread into the SDL event queue, for screens that block
// in an acknowledge or line input: its keys 30 ms apart, then one key
// pressed over and over until it is destroyed.
#ifndef TEST_TYPIST_H
#define TEST_TYPIST_H

#include <cstring>
#include <vector>

#include <SDL.h>

#include "qd_in.h"

struct Typist {
    std::vector<SDLKey> keys;
    SDLKey repeatKey;
    volatile bool stop = false;
    SDL_Thread *thread = nullptr;

    static void Push(SDLKey k, bool down)
    {
        SDL_Event ev;
        memset(&ev, 0, sizeof(ev));
        ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        ev.key.keysym.sym = k;
        SDL_PushEvent(&ev);
    }
    static int Run(void *p)
    {
        Typist *t = (Typist *)p;
        SDL_Delay(60);
        for (SDLKey k : t->keys) {
            Push(k, true);
            SDL_Delay(15);
            Push(k, false);
            SDL_Delay(15);
        }
        while (!t->stop) {
            Push(t->repeatKey, true);
            SDL_Delay(15);
            Push(t->repeatKey, false);
            SDL_Delay(15);
        }
        return 0;
    }
    explicit Typist(std::vector<SDLKey> k = {}, SDLKey repeat = SDLK_RETURN) : keys(std::move(k)), repeatKey(repeat)
    {
        thread = SDL_CreateThread(Run, this);
    }
    ~Typist()
    {
        stop = true;
        SDL_WaitThread(thread, NULL);
        SDL_Event ev;
        while (SDL_PollEvent(&ev))
            ;
        IN_ClearKeysDown();
    }
};

// The keys of a typed text, Return after it.
inline std::vector<SDLKey> Typed(const char *s)
{
    std::vector<SDLKey> k;
    for (; *s; s++)
        k.push_back((SDLKey)*s);
    k.push_back(SDLK_RETURN);
    return k;
}

// Line input typed from the menus' pause rather than from a clock: one key a
// pause, so that no key can arrive before the input starts (and be cleared
// with what came before it) or two within one of its polls, however busy
// the machine. A test points MenuDelay at a routine that calls OnPause.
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
};

#endif
