// OPL2 chip interface of the first-game build: the synthesis runs on the
// handheld's second core, reached through shared physical memory.
#ifndef FMOPL_H
#define FMOPL_H

#include "qd_types.h"
#include "plat_940.h"

#if !QD_SECOND_GAME

typedef void (*OPL_TIMERHANDLER)(int param, double period);
typedef void (*OPL_IRQHANDLER)(int param, int irq);
typedef void (*OPL_UPDATEHANDLER)(int param, int min_interval_us);

// Host-side shadow of a chip's timers and status.
struct fm_opl_lite {
    int32_t T[2];          // timer periods
    int32_t TC[2];         // timer countdowns
    uint8_t st[2];         // timer enables
    uint32_t *fn_tab;      // the chip's F-number table in the window
    OPL_TIMERHANDLER TimerHandler;
    int TimerParam;
    OPL_IRQHANDLER IRQHandler;
    int IRQParam;
    OPL_UPDATEHANDLER UpdateHandler;
    int UpdateParam;
    uint8_t type;
    uint8_t status;
    uint8_t statusmask;
    uint8_t mode;
    int32_t clock;
    int32_t rate;
    double freqbase;
    double TimerBase;
};
// 80 bytes on the handheld, where references take four.
static_assert(sizeof(void *) != 4 || sizeof(fm_opl_lite) == 80, "fm_opl_lite size");

int YM3812Init(int num, int clock, int rate);
void YM3812Shutdown(void);
void YM3812ResetChip(int which);
int YM3812Write(int which, int r, int v);
unsigned char YM3812Read(int which, int port);
int YM3812TimerOver(int which, int c);
void YM3812UpdateOne(int which, int16_t *buffer, int length);
// Around the renders of one mix buffer: the updates between the two may be
// filled only by the end, so that the second core is asked once for all
// the buffer's pieces and waited for once, instead of once a piece. What
// each piece holds is the same either way.
void YM3812BeginUpdates(int which);
void YM3812EndUpdates(int which);
void YM3812SetTimerHandler(int which, OPL_TIMERHANDLER handler, int param);
void YM3812SetIRQHandler(int which, OPL_IRQHANDLER handler, int param);
void YM3812SetUpdateHandler(int which, OPL_UPDATEHANDLER handler, int param);

// How long the shut-down waits for the second core to take its last message.
constexpr int OPL940_SHUTDOWN_WAIT_MS = 200;
// How long a full ring waits for a running second core before new messages
// are given up, rather than rewriting a slot it may be reading.
constexpr int OPL940_FULL_WAIT_US = 100000;
// How long a render waits for the frames it asked the second core for,
// without seeing it make progress.
constexpr int OPL940_RENDER_WAIT_US = 50000;
// The longest pause of each wait between two looks at the second core; a
// core that answers ends it sooner.
constexpr int OPL940_RENDER_PAUSE_US = 1000;
constexpr int OPL940_FULL_PAUSE_US = 100;
constexpr int OPL940_SHUTDOWN_PAUSE_US = 1000;
// Pieces of one mix buffer that wait to be filled together.
constexpr int OPL940_MAX_PENDING = 64;

// What the waits above are measured by: a monotonic clock in microseconds,
// and the pause between two looks at the second core, which lasts until the
// core has moved on from seen (PLAT_940CoreSignal, read before the look) or
// about us microseconds have passed, and may last longer than asked. Tests drive both.
struct OPL940Clock {
    int64_t (*now)(void);
    void (*pause)(uint32_t seen, int us);
};
extern OPL940Clock OPL940_Clock;
extern const OPL940Clock OPL940_DefaultClock;

// Messages given up because the ring stayed full while a running second core
// fell behind (a register write counts its two).
extern int32_t OPL940DroppedMessages;

#endif

#endif
