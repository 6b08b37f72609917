#include "plat_940.h"

#include <pthread.h>
#include <sched.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#if !QD_SECOND_GAME

#include "fmopl.h"
#include "fmopl_synth.h"

Plat940Record plat940Record;

void PLAT_940Reset(void)
{
    plat940Record.memPresent = true;
    plat940Record.mapWorks = true;
    plat940Record.programPresent = true;
    plat940Record.coreExecutes = true;
    plat940Record.memOpens = plat940Record.memCloses = plat940Record.maps = 0;
    plat940Record.programOpens = 0;
    plat940Record.coreStarts = plat940Record.coreStops = 0;
    plat940Record.executed = 0;
}

static struct Plat940Init {
    Plat940Init() { PLAT_940Reset(); }
} plat940Init;

/*
=============================================================================

                            PHYSICAL MEMORY

=============================================================================
*/

struct PhysWindow {
    uint32_t phys, size;
    void *mem;
};
static PhysWindow windows[4];
static int nextHandle = 3;

int PLAT_OpenPhysMem(void)
{
    plat940Record.memOpens++;
    return plat940Record.memPresent ? nextHandle++ : -1;
}

void PLAT_ClosePhysMem(int handle)
{
    if (handle != -1)
        plat940Record.memCloses++;
}

void *PLAT_940Window(uint32_t physaddr)
{
    for (PhysWindow &w : windows)
        if (w.mem && w.phys == physaddr)
            return w.mem;
    return NULL;
}

static void StartCore(void);

void *PLAT_MapPhysMem(int handle, uint32_t physaddr, uint32_t size)
{
    plat940Record.maps++;
    if (handle == -1 || !plat940Record.mapWorks)
        return NULL;
    void *mem = PLAT_940Window(physaddr);
    if (!mem) {
        for (PhysWindow &w : windows) {
            if (w.mem)
                continue;
            w.mem = calloc(1, size);
            if (!w.mem)
                return NULL;
            w.phys = physaddr;
            w.size = size;
            mem = w.mem;
            break;
        }
    } else {
        for (PhysWindow &w : windows)
            if (w.mem == mem && w.size < size)
                return NULL;
    }
    // The second core is part of the hardware: it is there once its
    // registers can be reached.
    if (mem && physaddr == OPL940_REGS_PHYS)
        StartCore();
    return mem;
}

FILE *PLAT_Open940Program(const char *name)
{
    plat940Record.programOpens++;
    if (!plat940Record.programPresent)
        return NULL;
    FILE *fp = fopen(name, "rb");
    if (fp)
        return fp;
    static const char image[] = "stand-in second core: synthesis runs in a host thread\n";
    return fmemopen((void *)image, sizeof(image) - 1, "rb");
}

/*
=============================================================================

                              SECOND CORE

=============================================================================
*/

static pid_t corePid = 0;
static int latch[OPL940_MAX_CHIPS];

static inline int32_t LoadAcquire(const void *p)
{
    return __atomic_load_n((const int32_t *)p, __ATOMIC_ACQUIRE);
}

static inline void StoreRelease(void *p, int32_t v)
{
    __atomic_store_n((int32_t *)p, v, __ATOMIC_RELEASE);
}

static bool CoreReleased(void)
{
    const volatile uint16_t *regs = (const volatile uint16_t *)PLAT_940Window(OPL940_REGS_PHYS);
    return regs && regs[OPL940_REG_RESET / 2] == 0x03 && (regs[OPL940_REG_PAUSE / 2] & 1);
}

// The ring holds the output sum of each frame; the synthesizer hands it over
// already multiplied by four and clipped, which the main core's gain undoes
// exactly: an output that clipped high is stored one step above 8191 so that
// it clips again there.
// A request larger than the room in the ring is finished as the main core
// reads: an unread sample is never overwritten. A core held in the middle
// of a request gives up the rest of it.
static void Render(uint8_t *shared, int chip, int frames)
{
    uint8_t *buff = shared + OPL940_BUFF;
    int32_t *writepos = (int32_t *)(buff + 0x10008 + 4 * chip);
    const int32_t *readpos = (const int32_t *)(buff + 0x10010 + 4 * chip);
    int16_t *ring = (int16_t *)(buff + 0x10018 + 512 * chip);
    int16_t tmp[2 * 64];
    while (frames > 0) {
        int m = frames < 64 ? frames : 64;
        opl::YM3812UpdateOne(chip, tmp, m);
        for (int i = 0; i < m; i++) {
            int32_t wp = LoadAcquire(writepos) & (OPL940_RING_SAMPLES - 1);
            int32_t next = (wp + 1) & (OPL940_RING_SAMPLES - 1);
            for (int spins = 0; next == (LoadAcquire(readpos) & (OPL940_RING_SAMPLES - 1)); spins++) {
                if (!CoreReleased())
                    return;
                if (spins < 1000)
                    sched_yield();
                else
                    usleep(100);
            }
            int s = tmp[2 * i];
            ring[wp] = (int16_t)(s == 32767 ? 8192 : s / 4);
            StoreRelease(writepos, next);
        }
        frames -= m;
    }
}

static void Execute(uint8_t *shared, const OPL940Message &msg)
{
    const bool chipok = msg.chip >= 0 && msg.chip < OPL940_MAX_CHIPS;
    switch (msg.type) {
    case OPLMSG_INIT:
        opl::YM3812Shutdown();
        opl::YM3812Init(msg.chip, msg.a, msg.b);
        break;
    case OPLMSG_READ:
        if (chipok)
            opl::YM3812Read(msg.chip, msg.a);
        break;
    case OPLMSG_WRITE:
        if (!chipok)
            break;
        if (msg.a == 0)
            latch[msg.chip] = msg.b;
        else
            opl::YM3812Write(msg.chip, latch[msg.chip], msg.b);
        break;
    case OPLMSG_RENDER:
        if (chipok)
            Render(shared, msg.chip, msg.a);
        break;
    case OPLMSG_TIMEROVER:
        if (chipok)
            opl::YM3812TimerOver(msg.chip, msg.a);
        break;
    case OPLMSG_RESET:
        if (chipok)
            opl::YM3812ResetChip(msg.chip);
        break;
    case OPLMSG_SHUTDOWN:
        opl::YM3812Shutdown();
        break;
    }
}

static void *CoreThread(void *)
{
    bool running = false;
    int idle = 0;
    for (;;) {
        uint8_t *shared = (uint8_t *)PLAT_940Window(OPL940_SHARED_PHYS);
        bool run = shared && CoreReleased();
        if (run != running) {
            running = run;
            plat940Record.coreRunning = run;
            if (run)
                plat940Record.coreStarts = plat940Record.coreStarts + 1;
            else
                plat940Record.coreStops = plat940Record.coreStops + 1;
        }
        if (!run || !plat940Record.coreExecutes) {
            usleep(500);
            continue;
        }
        uint8_t *buff = shared + OPL940_BUFF;
        int32_t submitted = LoadAcquire(buff + 0);
        int32_t executed = LoadAcquire(buff + 4);
        if (submitted == executed) {
            // The music hook waits for each request in turn: stay awake
            // for a while after the last message.
            if (++idle < 2000)
                sched_yield();
            else
                usleep(200);
            continue;
        }
        idle = 0;
        uint32_t slot = ((uint32_t)executed + 1) & (OPL940_NUM_MESSAGES - 1);
        OPL940Message msg;
        memcpy(&msg, buff + 8 + 16 * slot, sizeof(msg));
        Execute(shared, msg);
        StoreRelease(buff + 4, (int32_t)((uint32_t)executed + 1));
        plat940Record.executed = plat940Record.executed + 1;
    }
    return NULL;
}

// One core per process: a forked test child gets a fresh one.
static void StartCore(void)
{
    if (corePid == getpid())
        return;
    corePid = getpid();
    pthread_t thread;
    if (pthread_create(&thread, NULL, CoreThread, NULL) == 0)
        pthread_detach(thread);
}

bool PLAT_940WaitIdle(int ms)
{
    uint8_t *shared = (uint8_t *)PLAT_940Window(OPL940_SHARED_PHYS);
    if (!shared)
        return true;
    for (int t = 0;; t++) {
        if (LoadAcquire(shared + OPL940_BUFF) == LoadAcquire(shared + OPL940_BUFF + 4))
            return true;
        if (t >= ms)
            return false;
        usleep(1000);
    }
}

#endif
