// A clock for tests that behaves like SDL's: it counts whole milliseconds,
// a sleep lasts what was asked plus an overshoot, and a wait for input
// moves time on until the script's next key (or 5 ms when there is none).
// Keys are scripted on it: each scripted press or release is pushed into
// the SDL event queue the moment the clock passes its time, so nothing a
// test types depends on how busy the machine is.
#ifndef TEST_TEST_CLOCK_H
#define TEST_TEST_CLOCK_H

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <SDL.h>

#include "qd_clock.h"
#include "qd_in.h"

namespace test_clock {

struct KeyEvent {
    uint64_t us;
    SDLKey key;
    bool down;
};

inline uint64_t nowUs;
inline uint32_t overshootUs; // every sleep lasts this much longer than asked
inline uint32_t readUs;      // every reading takes this long (a busy wait's step)
inline std::vector<KeyEvent> script;
inline size_t nextEvent;
// Once the script has run out: this key is pressed and released every
// repeatMs for as long as pressWhile (if set) allows, like someone leaning
// on it. SDLK_UNKNOWN presses nothing.
inline SDLKey repeatKey = SDLK_UNKNOWN;
inline uint32_t repeatMs = 30;
inline bool (*pressWhile)(void);
inline uint64_t nextRepeatUs;
// Called every time the clock moves on, after the keys due then; onSleep
// after that with the length of every sleep asked for.
inline void (*onTime)(void);
inline void (*onSleep)(Uint32 ms);
// Called at every wait for an event, before the queue is looked at.
inline void (*onWaitEvent)(void);
// A run that passes this keeps a loop going that it should have ended.
inline uint64_t limitUs = UINT64_MAX;
inline long sleeps;
inline uint64_t sleptUs;

inline void PushKey(SDLKey key, bool down)
{
    SDL_Event e = {};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.type = e.type;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
}

inline bool Repeating() { return repeatKey != SDLK_UNKNOWN && nextEvent == script.size(); }

inline void Pump()
{
    while (nextEvent < script.size() && script[nextEvent].us <= nowUs) {
        PushKey(script[nextEvent].key, script[nextEvent].down);
        nextEvent++;
    }
    if (Repeating() && nowUs >= nextRepeatUs) {
        nextRepeatUs = nowUs + (uint64_t)repeatMs * 1000;
        if (!pressWhile || pressWhile()) {
            PushKey(repeatKey, true);
            PushKey(repeatKey, false);
        }
    }
    if (onTime)
        onTime();
    if (nowUs > limitUs) {
        fprintf(stderr, "test clock: the run went past %llu ms, %zu of %zu scripted keys pushed\n",
                (unsigned long long)(limitUs / 1000), nextEvent, script.size());
        abort();
    }
}

// Moves the clock on by us (work done between readings); keys fall due.
inline void Advance(uint64_t us)
{
    nowUs += us;
    Pump();
}

inline Uint32 Ms(void)
{
    const Uint32 ms = (Uint32)(nowUs / 1000);
    if (readUs)
        Advance(readUs);
    return ms;
}

inline void Sleep(Uint32 ms)
{
    sleeps++;
    sleptUs += (uint64_t)ms * 1000 + overshootUs;
    Advance((uint64_t)ms * 1000 + overshootUs);
    if (onSleep)
        onSleep(ms);
}

// Like SDL_WaitEvent, without the wait's wall-clock time: with nothing
// queued, a wait moves time on 5 ms (less when a key falls due sooner) and
// takes what came then, or reports none; the callers wait again, and a loop
// that waits for a key nobody types ends at the limit, not never.
inline int WaitEvent(SDL_Event *event)
{
    if (onWaitEvent)
        onWaitEvent();
    if (SDL_PollEvent(event))
        return 1;
    uint64_t to = nowUs + 5000;
    if (nextEvent < script.size() && script[nextEvent].us > nowUs)
        to = std::min(to, script[nextEvent].us);
    if (Repeating() && nextRepeatUs > nowUs)
        to = std::min(to, nextRepeatUs);
    Advance(to - nowUs);
    return SDL_PollEvent(event);
}

inline constexpr CLK_ClockRec record = {Ms, Sleep, WaitEvent};

// Starts the clock at startMs with no keys, no overshoot and no hooks, and
// makes it the engine's clock; leftover events and key state are dropped.
inline void Use(uint32_t startMs = 0)
{
    nowUs = (uint64_t)startMs * 1000;
    overshootUs = 0;
    readUs = 0;
    script.clear();
    nextEvent = 0;
    repeatKey = SDLK_UNKNOWN;
    repeatMs = 30;
    pressWhile = nullptr;
    nextRepeatUs = 0;
    onTime = nullptr;
    onSleep = nullptr;
    onWaitEvent = nullptr;
    limitUs = UINT64_MAX;
    sleeps = 0;
    sleptUs = 0;
    CLK_Clock = record;
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
    }
    IN_ClearKeysDown();
}

inline void Restore() { CLK_Clock = CLK_SDLClock; }

// One key pressed at ms and released held ms later (0: never released).
struct Tap {
    uint32_t ms;
    SDLKey key;
    uint32_t held;
};

// Replaces the script; times count from the clock's present reading.
inline void Script(const std::vector<Tap> &taps)
{
    script.clear();
    for (const Tap &t : taps) {
        script.push_back({nowUs + (uint64_t)t.ms * 1000, t.key, true});
        if (t.held)
            script.push_back({nowUs + (uint64_t)(t.ms + t.held) * 1000, t.key, false});
    }
    std::stable_sort(script.begin(), script.end(), [](const KeyEvent &a, const KeyEvent &b) { return a.us < b.us; });
    nextEvent = 0;
    nextRepeatUs = 0;
}

// Keys typed one after another from firstMs on, each held 15 ms with 15 ms
// between them; then `then` pressed every 30 ms (SDLK_UNKNOWN: nothing).
inline void Type(const std::vector<SDLKey> &keys, SDLKey then = SDLK_RETURN, uint32_t firstMs = 60)
{
    std::vector<Tap> taps;
    uint32_t t = firstMs;
    for (SDLKey k : keys) {
        taps.push_back({t, k, 15});
        t += 30;
    }
    Script(taps);
    repeatKey = then;
    repeatMs = 30;
}

// The keys of a typed text, Return after it.
inline std::vector<SDLKey> Typed(const char *s)
{
    std::vector<SDLKey> k;
    for (; *s; s++)
        k.push_back((SDLKey)*s);
    k.push_back(SDLK_RETURN);
    return k;
}

} // namespace test_clock

#endif
