#include "plat_940.h"

#include <linux/futex.h>
#include <pthread.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <climits>

#if !QD_SECOND_GAME

Plat940Record plat940Record;

void PLAT_940Reset(void)
{
    plat940Record.memPresent = true;
    plat940Record.mapWorks = true;
    plat940Record.programPresent = true;
    plat940Record.coreExecutes = true;
    plat940Record.memOpens = plat940Record.memCloses = plat940Record.maps = 0;
    plat940Record.programOpens = 0;
    plat940Record.coreStarts = 0;
    plat940Record.coreStops = 0;
    plat940Record.executed = 0;
    plat940Record.wakes = 0;
    PLAT_940Notify();
}

static struct Plat940Init {
    Plat940Init() { PLAT_940Reset(); }
} plat940Init;

/*
=============================================================================

                            PHYSICAL MEMORY

=============================================================================
*/

// The core thread looks windows up while the main thread adds them: a
// window's memory is published after its address and size.
struct PhysWindow {
    uint32_t phys, size;
    std::atomic<void *> mem;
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
    for (PhysWindow &w : windows) {
        void *mem = w.mem.load(std::memory_order_acquire);
        if (mem && w.phys == physaddr)
            return mem;
    }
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
            if (w.mem.load(std::memory_order_relaxed))
                continue;
            mem = calloc(1, size);
            if (!mem)
                return NULL;
            w.phys = physaddr;
            w.size = size;
            w.mem.store(mem, std::memory_order_release);
            break;
        }
    } else {
        for (PhysWindow &w : windows)
            if (w.mem.load(std::memory_order_relaxed) == mem && w.size < size)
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
static const Plat940Synth *synth;

void PLAT_940SetSynth(const Plat940Synth *s)
{
    __atomic_store_n(&synth, s, __ATOMIC_RELEASE);
    PLAT_940Notify();
}

static int latch[OPL940_MAX_CHIPS];

// Rung by the main core after each of its writes; the core thread sleeps on
// it when it has nothing to do. The ring is counted, so a write between the
// core's last look and its sleep ends the sleep at once.
static std::atomic<uint32_t> doorbell{0};
static std::atomic<bool> coreAsleep{false};
static std::atomic<uint32_t> dozingOn{0};

static long Futex(std::atomic<uint32_t> *word, int op, uint32_t value)
{
    return syscall(SYS_futex, (uint32_t *)word, op, value, NULL, NULL, 0);
}

void PLAT_940Notify(void)
{
    doorbell.fetch_add(1);
    if (coreAsleep.load())
        Futex(&doorbell, FUTEX_WAKE_PRIVATE, INT_MAX);
}

// Rung by the core each time it lies down; main-core threads sleep on it
// while they wait for the core (they take turns, under the audio lock, but
// a test may wait beside them).
static std::atomic<uint32_t> answerBell{0};
static std::atomic<int> mainWaiting{0};

uint32_t PLAT_940CoreSignal(void)
{
    return answerBell.load();
}

void PLAT_940AwaitCore(uint32_t seen, int us)
{
    if (us <= 0)
        return;
    mainWaiting.fetch_add(1);
    if (answerBell.load() == seen) {
        timespec timeout = {us / 1000000, (long)(us % 1000000) * 1000};
        syscall(SYS_futex, (uint32_t *)&answerBell, FUTEX_WAIT_PRIVATE, seen, &timeout, NULL, 0);
    }
    mainWaiting.fetch_sub(1);
}

static void Answer(void)
{
    answerBell.fetch_add(1);
    if (mainWaiting.load())
        Futex(&answerBell, FUTEX_WAKE_PRIVATE, INT_MAX);
}

// Sleeps unless the doorbell rang since it read seen. Whoever waits for the
// core is told first: it has done what it can.
static void Doze(uint32_t seen)
{
    Answer();
    dozingOn.store(seen);
    coreAsleep.store(true);
    if (doorbell.load() == seen) {
        Futex(&doorbell, FUTEX_WAIT_PRIVATE, seen);
        plat940Record.wakes++;
    }
    coreAsleep.store(false);
}

// Set while the core looks for room in a sample ring and sleeps for it. It
// is set before the core looks and the main core stores its read position
// before it reads it: either the core sees the room or the main core rings.
static std::atomic<bool> roomWanted{false};

void PLAT_940NotifyRoom(void)
{
    if (roomWanted.load())
        PLAT_940Notify();
}

bool PLAT_940CoreWaits(void)
{
    if (corePid != getpid())
        return true;
    // Woken but not yet given a processor, the core still shows asleep: only
    // a sleep that began after the last ring is a wait for the main core.
    return coreAsleep.load() && dozingOn.load() == doorbell.load();
}

static inline int32_t LoadAcquire(const void *p)
{
    return __atomic_load_n((const int32_t *)p, __ATOMIC_ACQUIRE);
}

static inline void StoreRelease(void *p, int32_t v)
{
    __atomic_store_n((int32_t *)p, v, __ATOMIC_RELEASE);
}

static uint16_t RegAcquire(const uint16_t *regs, uint32_t offset)
{
    return __atomic_load_n(&regs[offset / 2], __ATOMIC_ACQUIRE);
}

// What the main core wrote before releasing the core is seen by it from here.
static bool CoreReleased(void)
{
    const uint16_t *regs = (const uint16_t *)PLAT_940Window(OPL940_REGS_PHYS);
    return regs && RegAcquire(regs, OPL940_REG_RESET) == 0x03 && (RegAcquire(regs, OPL940_REG_PAUSE) & 1);
}

// The ring holds the output sum of each frame; the synthesizer hands it over
// already multiplied by four and clipped, which the main core's gain undoes
// exactly: an output that clipped high is stored one step above 8191 so that
// it clips again there.
// A request larger than the room in the ring is finished as the main core
// reads: an unread sample is never overwritten. A core held in the middle
// of a request gives up the rest of it.
static void Render(const Plat940Synth *core, uint8_t *shared, int chip, int frames)
{
    uint8_t *buff = shared + OPL940_BUFF;
    int32_t *writepos = (int32_t *)(buff + 0x10008 + 4 * chip);
    const int32_t *readpos = (const int32_t *)(buff + 0x10010 + 4 * chip);
    int16_t *ring = (int16_t *)(buff + 0x10018 + 512 * chip);
    int16_t tmp[2 * 64];
    while (frames > 0) {
        int m = frames < 64 ? frames : 64;
        core->update(chip, tmp, m);
        for (int i = 0; i < m; i++) {
            int32_t wp = LoadAcquire(writepos) & (OPL940_RING_SAMPLES - 1);
            int32_t next = (wp + 1) & (OPL940_RING_SAMPLES - 1);
            while (next == (LoadAcquire(readpos) & (OPL940_RING_SAMPLES - 1))) {
                roomWanted.store(true);
                uint32_t seen = doorbell.load();
                const bool full = next == (__atomic_load_n(readpos, __ATOMIC_SEQ_CST) & (OPL940_RING_SAMPLES - 1));
                if (full && !CoreReleased()) {
                    roomWanted.store(false);
                    return;
                }
                if (full)
                    Doze(seen);
                roomWanted.store(false);
            }
            int s = tmp[2 * i];
            ring[wp] = (int16_t)(s == 32767 ? 8192 : s / 4);
            StoreRelease(writepos, next);
        }
        frames -= m;
    }
}

static void Execute(const Plat940Synth *core, uint8_t *shared, const OPL940Message &msg)
{
    const bool chipok = msg.chip >= 0 && msg.chip < OPL940_MAX_CHIPS;
    switch (msg.type) {
    case OPLMSG_INIT:
        core->shutdown();
        core->init(msg.chip, msg.a, msg.b);
        break;
    case OPLMSG_READ:
        if (chipok)
            core->read(msg.chip, msg.a);
        break;
    case OPLMSG_WRITE:
        if (!chipok)
            break;
        if (msg.a == 0)
            latch[msg.chip] = msg.b;
        else
            core->write(msg.chip, latch[msg.chip], msg.b);
        break;
    case OPLMSG_RENDER:
        if (chipok)
            Render(core, shared, msg.chip, msg.a);
        break;
    case OPLMSG_TIMEROVER:
        if (chipok)
            core->timerover(msg.chip, msg.a);
        break;
    case OPLMSG_RESET:
        if (chipok)
            core->reset(msg.chip);
        break;
    case OPLMSG_SHUTDOWN:
        core->shutdown();
        break;
    }
}

static void *CoreThread(void *)
{
    bool running = false;
    for (;;) {
        // Read before looking, so that a write after the look ends the sleep.
        uint32_t seen = doorbell.load();
        uint8_t *shared = (uint8_t *)PLAT_940Window(OPL940_SHARED_PHYS);
        bool run = shared && CoreReleased();
        if (run != running) {
            running = run;
            plat940Record.coreRunning = run;
            if (run)
                plat940Record.coreStarts++;
            else
                plat940Record.coreStops++;
        }
        const Plat940Synth *core = __atomic_load_n(&synth, __ATOMIC_ACQUIRE);
        if (!run || !plat940Record.coreExecutes || !core) {
            Doze(seen);
            continue;
        }
        uint8_t *buff = shared + OPL940_BUFF;
        int32_t submitted = LoadAcquire(buff + 0);
        int32_t executed = LoadAcquire(buff + 4);
        if (submitted == executed) {
            Doze(seen);
            continue;
        }
        uint32_t slot = ((uint32_t)executed + 1) & (OPL940_NUM_MESSAGES - 1);
        OPL940Message msg;
        memcpy(&msg, buff + 8 + 16 * slot, sizeof(msg));
        Execute(core, shared, msg);
        StoreRelease(buff + 4, (int32_t)((uint32_t)executed + 1));
        plat940Record.executed++;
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
    if (pthread_create(&thread, NULL, CoreThread, NULL) == 0) {
        pthread_setname_np(thread, "korvath-940");
        pthread_detach(thread);
    }
}

static int64_t MonotonicMs(void)
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (int64_t)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

bool PLAT_940WaitIdle(int ms)
{
    uint8_t *shared = (uint8_t *)PLAT_940Window(OPL940_SHARED_PHYS);
    if (!shared)
        return true;
    // A test that lets a stalled core go on says so here.
    PLAT_940Notify();
    const int64_t deadline = MonotonicMs() + ms;
    for (;;) {
        if (LoadAcquire(shared + OPL940_BUFF) == LoadAcquire(shared + OPL940_BUFF + 4))
            return true;
        if (MonotonicMs() >= deadline)
            return false;
        usleep(1000);
    }
}

#endif
