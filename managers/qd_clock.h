// The engine's one clock. Every reading of the time, every sleep and every
// wait for input goes through CLK_Clock, so that a tool or a test swaps time
// in one place; the game keeps SDL's clock in it.
#ifndef QD_CLOCK_H
#define QD_CLOCK_H

#include <SDL.h>
#include <stdint.h>

struct CLK_ClockRec {
    Uint32 (*ms)(void);                 // milliseconds, as SDL_GetTicks counts them
    void (*sleep)(Uint32 ms);           // at least ms milliseconds, as SDL_Delay
    int (*waitevent)(SDL_Event *event); // blocks for one event, as SDL_WaitEvent
};
extern CLK_ClockRec CLK_Clock;

// SDL's own clock, for putting it back.
extern const CLK_ClockRec CLK_SDLClock;

inline Uint32 CLK_Ms(void) { return CLK_Clock.ms(); }
inline void CLK_Sleep(Uint32 ms) { CLK_Clock.sleep(ms); }
inline int CLK_WaitEvent(SDL_Event *event) { return CLK_Clock.waitevent(event); }

// The time in tics of 1/70 s, the product taken in 32 bits as the game has
// always counted it.
inline uint32_t CLK_Tics(void) { return CLK_Ms() * 7u / 100u; }

// Milliseconds from ms to the first whole millisecond of tic n (0 or less
// once it has begun). Rounded up: the millisecond rounded down lies still
// inside tic n - 1 six times in seven, and a wait that ends there comes
// back before its tic. Counted on the same 32-bit product as CLK_Tics, so
// that it holds across that product's wrap too.
inline int64_t CLK_MsUntilTic(Uint32 ms, int64_t tic)
{
    return (tic * 100 - (int64_t)(Uint32)(ms * 7u) + 6) / 7;
}

#endif
