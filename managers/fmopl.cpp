#include "fmopl.h"

#if !QD_SECOND_GAME

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <SDL.h>

#include "fmopl_synth.h"
#include "plat_940.h"

static uint16_t *g_pusRegs = NULL;
static uint8_t *g_pSharedMemory = NULL;
static uint8_t *SharedData_ptr = NULL;
static uint8_t *SharedBuff_ptr = NULL;
static int g_hMemory = -1;
static int Status940 = 0;
static int warn = 1;
// Whether the second core was loaded and let run: only then may a full
// message ring wait for it.
static bool core940Running = false;

static fm_opl_lite *OPLlite_YM3812[OPL940_MAX_CHIPS];
static uint8_t *OPL_YM3812[OPL940_MAX_CHIPS];
static int32_t *BufReadPos[OPL940_MAX_CHIPS];
static int32_t *BufWritePos[OPL940_MAX_CHIPS];
static int16_t *SharedBuffer[OPL940_MAX_CHIPS];
static int32_t *YM3812NumChips = NULL;
static OPL940Message *MessageBuffer = NULL;
static int32_t *NSubmittedMessages = NULL;
static int32_t *NExecutedMessages = NULL;
static int32_t *tl_tab = NULL;
static uint32_t *sin_tab = NULL;

// Record sizes of the chip model as the second core lays it out.
constexpr int OPL940_OPERATOR_SIZE = 84;
constexpr int OPL940_CHANNEL_SIZE = 184;
constexpr int OPL940_CHIP_SIZE = 1748;

static int64_t MonotonicMicros(void)
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (int64_t)ts.tv_sec * 1000000 + ts.tv_nsec / 1000;
}

static void PauseMicros(uint32_t seen, int us)
{
    PLAT_940AwaitCore(seen, us);
}

const OPL940Clock OPL940_DefaultClock = {MonotonicMicros, PauseMicros};
OPL940Clock OPL940_Clock = OPL940_DefaultClock;

int32_t OPL940DroppedMessages = 0;

// A core that let a wait run out is not waited for again until it carries
// out another message: a stalled core costs one wait, not one per call.
static int32_t stuckExecuted;
static bool stuck = false;

// Frames asked of the second core and not yet taken from the ring, and how
// many of those were already given out as repeats of the last sample (they
// are thrown away when they arrive, so a late core does not add delay).
static int32_t framesAhead[OPL940_MAX_CHIPS];
static int32_t framesLost[OPL940_MAX_CHIPS];

// The pieces of the mix buffer being rendered that are still to be filled,
// in order, each with the frames it takes from the ring (the rest repeat
// the last sample); framesAssigned adds those up.
struct PendingPiece {
    int16_t *buffer;
    int32_t length, want;
};
static PendingPiece pendingPieces[OPL940_MAX_CHIPS][OPL940_MAX_PENDING];
static int numPending[OPL940_MAX_CHIPS];
static int32_t framesAssigned[OPL940_MAX_CHIPS];
// Between YM3812BeginUpdates and YM3812EndUpdates messages do not ring the
// core's doorbell (unrung says one was held back): it is rung once, when
// the main core is about to wait for the core.
static bool batching = false;
static bool unrung = false;

static inline int32_t LoadAcquire(const int32_t *p)
{
    return __atomic_load_n(p, __ATOMIC_ACQUIRE);
}

// Room in a sample ring, for a core that may wait for it.
static inline void StoreReadPos(int which, int32_t v)
{
    __atomic_store_n(BufReadPos[which], v, __ATOMIC_SEQ_CST);
    PLAT_940NotifyRoom();
}

// What was held back goes out.
static void RingHeldBack(void)
{
    if (unrung) {
        unrung = false;
        PLAT_940Notify();
    }
}

static int32_t PendingMessages(void)
{
    return (int32_t)((uint32_t)*NSubmittedMessages - (uint32_t)LoadAcquire(NExecutedMessages));
}

static bool CoreStuck(void)
{
    if (stuck && LoadAcquire(NExecutedMessages) != stuckExecuted)
        stuck = false;
    return stuck;
}

static void MarkStuck(void)
{
    stuck = true;
    stuckExecuted = LoadAcquire(NExecutedMessages);
}

// Room for count more messages. Without a running core the ring is simply
// written on (nothing reads it); a running one is waited for, boundedly.
static bool RoomFor(int count)
{
    if (!core940Running)
        return true;
    if (PendingMessages() <= OPL940_NUM_MESSAGES - count)
        return true;
    if (CoreStuck())
        return false;
    const int64_t deadline = OPL940_Clock.now() + OPL940_FULL_WAIT_US;
    for (;;) {
        const uint32_t seen = PLAT_940CoreSignal();
        if (PendingMessages() <= OPL940_NUM_MESSAGES - count)
            return true;
        if (OPL940_Clock.now() >= deadline) {
            MarkStuck();
            return false;
        }
        RingHeldBack();
        OPL940_Clock.pause(seen, OPL940_FULL_PAUSE_US);
    }
}

// A register write does not ring the doorbell by itself: the core need not
// carry it out before the next request that waits for the core (a render,
// a read, a shut-down), which rings for it; so an effect's dozen writes
// from the game thread wake the core once, not a dozen times.
static void Post(int type, int chip, int a, int b)
{
    uint32_t next = (uint32_t)*NSubmittedMessages + 1;
    OPL940Message *msg = &MessageBuffer[next & (OPL940_NUM_MESSAGES - 1)];
    msg->type = type;
    msg->chip = chip;
    msg->a = a;
    msg->b = b;
    __atomic_store_n(NSubmittedMessages, (int32_t)next, __ATOMIC_RELEASE);
    unrung = true;
    if (!batching && type != OPLMSG_WRITE)
        RingHeldBack();
}

static bool PostMessage(int type, int chip, int a, int b)
{
    if (!RoomFor(1)) {
        OPL940DroppedMessages++;
        return false;
    }
    Post(type, chip, a, b);
    return true;
}

/*
=============================================================================

                              SECOND CORE

=============================================================================
*/

// The second core reads the window only after it sees itself released
// here: everything written into the window before is then in its view.
static inline void SetReg(uint32_t offset, uint16_t value)
{
    __atomic_store_n(&g_pusRegs[offset >> 1], value, __ATOMIC_RELEASE);
    PLAT_940Notify();
}

static void Reset940(bool hold)
{
    SetReg(OPL940_REG_RESET, hold ? 0x83 : 0x03);
}

static void Pause940(bool pause)
{
    uint16_t v = g_pusRegs[OPL940_REG_PAUSE >> 1];
    SetReg(OPL940_REG_PAUSE, pause ? (uint16_t)(v & ~1) : (uint16_t)(v | 1));
}

static void Shutdown940(void)
{
    Reset940(true);
    Pause940(true);
    core940Running = false;
}

static void Startup940(void)
{
    Reset940(true);
    Pause940(true);
    SetReg(0x3B40, 0);
    SetReg(0x3B42, 0);
    SetReg(0x3B44, 0xFFFF);
    SetReg(0x3B46, 0xFFFF);

    FILE *fp = PLAT_Open940Program("code940.bin");
    if (!fp) {
        printf("no 940 core found\n");
        return;
    }
    printf("940 core found\n");
    uint8_t block[1000];
    size_t total = 0, got;
    while ((got = fread(block, 1, sizeof(block), fp)) > 0) {
        // The program must end below the data area it works on.
        if (total + got > OPL940_DATA) {
            fclose(fp);
            printf("code940.bin is too large for the 940 core\n");
            return;
        }
        memcpy(g_pSharedMemory + total, block, got);
        total += got;
    }
    fclose(fp);
    Reset940(false);
    Pause940(false);
    core940Running = true;
    usleep(10000);
}

static void UpdateThreadEntry(void)
{
    if (++Status940 == 1)
        Startup940();
}

static void CleanUp(void)
{
    Status940--;
    g_pSharedMemory = NULL;
    Shutdown940();
    PLAT_ClosePhysMem(g_hMemory);
    g_hMemory = -1;
    printf("Core shutdown\n");
}

// The handheld's second core runs the synthesis from its own program; the
// stand-in for it here runs ours.
static const Plat940Synth synth940 = {opl::YM3812Init,  opl::YM3812Shutdown,  opl::YM3812ResetChip,
                                      opl::YM3812Write, opl::YM3812Read,      opl::YM3812TimerOver,
                                      opl::YM3812UpdateOne};

static bool InitSharedMemory(void)
{
    if (g_hMemory != -1)
        return true;
    PLAT_940SetSynth(&synth940);
    printf("Once?\n");
    g_hMemory = PLAT_OpenPhysMem();
    if (g_hMemory == -1) {
        printf("OPL2: cannot open the memory device\n");
        return false;
    }
    g_pusRegs = (uint16_t *)PLAT_MapPhysMem(g_hMemory, OPL940_REGS_PHYS, OPL940_REGS_SIZE);
    g_pSharedMemory = (uint8_t *)PLAT_MapPhysMem(g_hMemory, OPL940_SHARED_PHYS, OPL940_SHARED_SIZE);
    if (!g_pusRegs || !g_pSharedMemory) {
        printf("OPL2: cannot map the shared memory\n");
        PLAT_ClosePhysMem(g_hMemory);
        g_hMemory = -1;
        g_pusRegs = NULL;
        g_pSharedMemory = NULL;
        return false;
    }
    memset(g_pSharedMemory, 0, OPL940_SHARED_ZEROED);
    return true;
}

/*
=============================================================================

                            SHADOW REGISTERS

=============================================================================
*/

static void OPL_StatusSet(fm_opl_lite *OPL, int flag)
{
    OPL->status |= flag;
    if (!(OPL->status & 0x80) && (OPL->status & OPL->statusmask)) {
        OPL->status |= 0x80;
        if (OPL->IRQHandler)
            OPL->IRQHandler(OPL->IRQParam, 1);
    }
}

static void OPL_StatusReset(fm_opl_lite *OPL, int flag)
{
    OPL->status &= ~flag;
    if ((OPL->status & 0x80) && !(OPL->status & OPL->statusmask)) {
        OPL->status &= 0x7F;
        if (OPL->IRQHandler)
            OPL->IRQHandler(OPL->IRQParam, 0);
    }
}

static void OPL_StatusMaskSet(fm_opl_lite *OPL, int flag)
{
    OPL->statusmask = (uint8_t)flag;
    OPL_StatusSet(OPL, 0);
    OPL_StatusReset(OPL, 0);
}

static void OPLWriteReg(fm_opl_lite *OPL, int r, int v)
{
    r &= 0xFF;
    v &= 0xFF;
    if (r & 0xE0)
        return;
    switch (r) {
    case 0x02:
        OPL->T[0] = (256 - v) * 4;
        break;
    case 0x03:
        OPL->T[1] = (256 - v) * 16;
        break;
    case 0x04:
        if (v & 0x80) {
            OPL_StatusReset(OPL, 0x7F);
        } else {
            OPL_StatusReset(OPL, v & 0x78);
            OPL->st[0] = v & 1;
            OPL->st[1] = (v >> 1) & 1;
            OPL_StatusMaskSet(OPL, (~v) & 0x78);
            for (int c = 0; c < 2; c++) {
                if (!OPL->st[c])
                    continue;
                OPL->TC[c] = OPL->T[c] * 20;
                if (OPL->TimerHandler)
                    OPL->TimerHandler(OPL->TimerParam + c, OPL->T[c] * OPL->TimerBase);
            }
        }
        break;
    case 0x08:
        OPL->mode = (uint8_t)v;
        break;
    default:
        break;
    }
}

static void OPLCreate(int j, int clock, int rate)
{
    fm_opl_lite *OPL = OPLlite_YM3812[j];
    OPL->type = 1;
    OPL->clock = clock;
    OPL->rate = rate;
    OPL->freqbase = rate ? ((double)clock / 72.0) / rate : 0;
    OPL->TimerBase = 1.0 / ((double)clock / 72.0);
    for (int i = 0; i < 1024; i++)
        OPL->fn_tab[i] = (uint32_t)((double)i * 64 * OPL->freqbase * (1 << 6));

    uint8_t *slot = OPL_YM3812[j];
    const uint32_t fields[][2] = {
        {1664, (uint32_t)(65536.0 * OPL->freqbase)},
        {1668, 65536},
        {1688, (uint32_t)(262144.0 * OPL->freqbase)},
        {1696, (uint32_t)(16384.0 * OPL->freqbase)},
        {1708, (uint32_t)(65536.0 * OPL->freqbase)},
    };
    for (const auto &f : fields)
        memcpy(slot + f[0], &f[1], 4);
}

/*
=============================================================================

                               INTERFACE

=============================================================================
*/

static fm_opl_lite *Shadow(int which)
{
    if (which < 0 || which >= OPL940_MAX_CHIPS)
        return NULL;
    return OPLlite_YM3812[which];
}

int YM3812Init(int num, int clock, int rate)
{
    if (YM3812NumChips && *YM3812NumChips)
        return -1;
    if (num < 0 || num > OPL940_MAX_CHIPS)
        return -1;
    if (!InitSharedMemory())
        return -1;

    SharedData_ptr = g_pSharedMemory + OPL940_DATA;
    SharedBuff_ptr = g_pSharedMemory + OPL940_BUFF;
    memset(SharedBuff_ptr, 0, OPL940_BUFF_SIZE);
    memset(SharedData_ptr, 0, OPL940_DATA_SIZE);
    printf("OPL2 reports\n");
    printf("OPL2 mem: %d %d %d %d\n", OPL940_OPERATOR_SIZE, OPL940_CHANNEL_SIZE, OPL940_CHIP_SIZE,
           (int)OPL940_CHIP_SLOT);

    YM3812NumChips = (int32_t *)SharedData_ptr;
    *YM3812NumChips = num;
    NSubmittedMessages = (int32_t *)(g_pSharedMemory + OPL940_SUBMITTED);
    NExecutedMessages = (int32_t *)(g_pSharedMemory + OPL940_EXECUTED);
    MessageBuffer = (OPL940Message *)(g_pSharedMemory + OPL940_MESSAGES);
    *NSubmittedMessages = -1;
    *NExecutedMessages = -1;

    tl_tab = (int32_t *)(g_pSharedMemory + OPL940_TL_TAB);
    sin_tab = (uint32_t *)(g_pSharedMemory + OPL940_SIN_TAB);
    opl::OPL_BuildTables(tl_tab, sin_tab);

    stuck = false;
    batching = unrung = false;
    for (int j = 0; j < num; j++) {
        framesAhead[j] = framesLost[j] = 0;
        numPending[j] = framesAssigned[j] = 0;
        BufWritePos[j] = (int32_t *)(g_pSharedMemory + OPL940_WRITEPOS + 4 * j);
        BufReadPos[j] = (int32_t *)(g_pSharedMemory + OPL940_READPOS + 4 * j);
        SharedBuffer[j] = (int16_t *)(g_pSharedMemory + OPL940_RING + 512 * j);
        *BufWritePos[j] = 0;
        *BufReadPos[j] = 0;
        OPLlite_YM3812[j] = (fm_opl_lite *)calloc(1, sizeof(fm_opl_lite));
        CHECKMALLOCRESULT(OPLlite_YM3812[j]);
        OPLlite_YM3812[j]->fn_tab = (uint32_t *)(g_pSharedMemory + OPL940_FN_TAB + 4096 * j);
        OPL_YM3812[j] = SharedData_ptr + 4 + OPL940_CHIP_SLOT * j;
        OPLCreate(j, clock, rate);
    }

    UpdateThreadEntry();
    PostMessage(OPLMSG_INIT, num, clock, rate);
    for (int j = 0; j < num; j++)
        YM3812ResetChip(j);
    return 0;
}

void YM3812Shutdown(void)
{
    if (!YM3812NumChips || !*YM3812NumChips)
        return;
    // The music hook goes on posting render requests while the handheld
    // glue shuts down; both must not post at once.
    SDL_LockAudio();
    printf("OPL2 ...\n");
    PostMessage(OPLMSG_SHUTDOWN, 0, 0, 0);
    const int64_t deadline = OPL940_Clock.now() + (int64_t)OPL940_SHUTDOWN_WAIT_MS * 1000;
    for (;;) {
        const uint32_t seen = PLAT_940CoreSignal();
        if (LoadAcquire(NExecutedMessages) == *NSubmittedMessages || OPL940_Clock.now() >= deadline)
            break;
        // Nobody reads the rings any more: a core in the middle of a
        // request must not wait for room.
        for (int j = 0; j < *YM3812NumChips; j++)
            if (*BufReadPos[j] != LoadAcquire(BufWritePos[j]))
                StoreReadPos(j, LoadAcquire(BufWritePos[j]));
        OPL940_Clock.pause(seen, OPL940_SHUTDOWN_PAUSE_US);
    }
    printf("OPL2 end\n");
    for (int j = 0; j < OPL940_MAX_CHIPS; j++) {
        free(OPLlite_YM3812[j]);
        OPLlite_YM3812[j] = NULL;
        OPL_YM3812[j] = NULL;
    }
    *YM3812NumChips = 0;
    CleanUp();
    SDL_UnlockAudio();
}

void YM3812ResetChip(int which)
{
    fm_opl_lite *OPL = Shadow(which);
    if (!OPL)
        return;
    PostMessage(OPLMSG_RESET, which, 0, 0);
    OPL->mode = 0;
    OPL_StatusReset(OPL, 0x7F);
    OPLWriteReg(OPL, 0x01, 0);
    OPLWriteReg(OPL, 0x02, 0);
    OPLWriteReg(OPL, 0x03, 0);
    OPLWriteReg(OPL, 0x04, 0);
    for (int i = 0xFF; i >= 0x20; i--)
        OPLWriteReg(OPL, i, 0);
}

int YM3812Write(int which, int r, int v)
{
    fm_opl_lite *OPL = Shadow(which);
    if (!OPL)
        return 0;
    // Both halves or neither: a data byte alone would land on whatever
    // register was latched last.
    if (RoomFor(2)) {
        Post(OPLMSG_WRITE, which, 0, r);
        Post(OPLMSG_WRITE, which, 1, v);
    } else
        OPL940DroppedMessages += 2;
    OPLWriteReg(OPL, r, v);
    return OPL->status >> 7;
}

unsigned char YM3812Read(int which, int port)
{
    fm_opl_lite *OPL = Shadow(which);
    if (!OPL)
        return 0xFF;
    PostMessage(OPLMSG_READ, which, port, 0);
    if (port & 1)
        return 0xFF;
    for (int c = 0; c < 2; c++) {
        if (!OPL->st[c])
            continue;
        if (OPL->TC[c])
            OPL->TC[c]--;
        else {
            OPL->TC[c] = OPL->T[c] * 20;
            OPL_StatusSet(OPL, c ? 0x20 : 0x40);
        }
    }
    return (unsigned char)((OPL->status & (OPL->statusmask | 0x80)) | 0x06);
}

int YM3812TimerOver(int which, int c)
{
    fm_opl_lite *OPL = Shadow(which);
    if (!OPL)
        return 0;
    PostMessage(OPLMSG_TIMEROVER, which, c, 0);
    if (c)
        OPL_StatusSet(OPL, 0x20);
    else {
        OPL_StatusSet(OPL, 0x40);
        if ((OPL->mode & 0x80) && OPL->UpdateHandler)
            OPL->UpdateHandler(OPL->UpdateParam, 0);
    }
    return OPL->status >> 7;
}

static inline int16_t Amp(int x)
{
    x *= 4;
    if (x > 32767)
        return 32767;
    if (x < -32768)
        return -32768;
    return (int16_t)x;
}

static int RingAvailable(int which)
{
    int available = (LoadAcquire(BufWritePos[which]) & (OPL940_RING_SAMPLES - 1)) -
                    (*BufReadPos[which] & (OPL940_RING_SAMPLES - 1));
    return available < 0 ? available + OPL940_RING_SAMPLES : available;
}

// Copies up to length samples that are in the ring now, with the gain, into
// stereo frames; skip samples are passed over first.
static int CopyRing(int which, int16_t *buffer, int length, int skip)
{
    const int16_t *ring = SharedBuffer[which];
    int32_t rp = *BufReadPos[which] & (OPL940_RING_SAMPLES - 1);
    int available = RingAvailable(which);
    int k = available < skip + length ? available - skip : length;
    if (k < 0)
        k = 0;
    rp = (rp + (available < skip ? available : skip)) & (OPL940_RING_SAMPLES - 1);
    for (int i = 0; i < k; i++) {
        int16_t s = Amp(ring[rp]);
        rp = (rp + 1) & (OPL940_RING_SAMPLES - 1);
        buffer[2 * i] = buffer[2 * i + 1] = s;
    }
    // A look that takes nothing makes no room.
    if (rp != (*BufReadPos[which] & (OPL940_RING_SAMPLES - 1)))
        StoreReadPos(which, rp);
    return k;
}

// No core to wait for: whatever is ready.
static int TakeReady(int which, int16_t *buffer, int length)
{
    return CopyRing(which, buffer, length, 0);
}

// The want frames of a piece are taken as the core delivers them, after
// the frames given out as repeats earlier, which are passed over. The ring
// holds at most 255 of them, so a large request is read as it is written.
// A core that makes no progress for a while is given up on: the frames
// it still owes the piece are then counted lost.
static int TakeRendered(int which, int16_t *buffer, int want)
{
    int32_t &ahead = framesAhead[which];
    int32_t &lost = framesLost[which];
    int got = 0;
    int64_t deadline = OPL940_Clock.now() + OPL940_RENDER_WAIT_US;
    for (;;) {
        const uint32_t seen = PLAT_940CoreSignal();
        int available = RingAvailable(which);
        int skip = available < lost ? available : lost;
        int k = CopyRing(which, buffer + 2 * got, want - got, skip);
        lost -= skip;
        ahead -= skip + k;
        got += k;
        if (got >= want)
            break;
        if (skip || k) {
            deadline = OPL940_Clock.now() + OPL940_RENDER_WAIT_US;
            continue;
        }
        if (CoreStuck())
            break;
        if (OPL940_Clock.now() >= deadline) {
            MarkStuck();
            break;
        }
        RingHeldBack(); // only a wait needs the core to hear of what was held back
        OPL940_Clock.pause(seen, OPL940_RENDER_PAUSE_US);
    }
    lost += want - got;
    return got;
}

// The frames after got repeat the last sample read.
static void RepeatLast(int which, int16_t *buffer, int got, int length)
{
    if (got >= length)
        return;
    int16_t s = Amp(SharedBuffer[which][(*BufReadPos[which] - 1) & (OPL940_RING_SAMPLES - 1)]);
    for (int i = got; i < length; i++)
        buffer[2 * i] = buffer[2 * i + 1] = s;
}

// Fills the pieces gathered so far, in order, once the core has them.
static void FillPending(int which)
{
    if (!numPending[which])
        return;
    for (int i = 0; i < numPending[which]; i++) {
        const PendingPiece &p = pendingPieces[which][i];
        RepeatLast(which, p.buffer, TakeRendered(which, p.buffer, p.want), p.length);
    }
    numPending[which] = 0;
    framesAssigned[which] = 0;
}

void YM3812BeginUpdates(int which)
{
    if (which >= 0 && which < OPL940_MAX_CHIPS && SharedBuffer[which] && core940Running)
        batching = true;
}

void YM3812EndUpdates(int which)
{
    if (which >= 0 && which < OPL940_MAX_CHIPS && SharedBuffer[which])
        FillPending(which);
    batching = false;
    RingHeldBack(); // the request for the next buffer
}

void YM3812UpdateOne(int which, int16_t *buffer, int length)
{
    if (length <= 0)
        return;
    if (which < 0 || which >= OPL940_MAX_CHIPS || !SharedBuffer[which]) {
        memset(buffer, 0, (size_t)length * 2 * sizeof(int16_t));
        return;
    }

    int32_t pending = PendingMessages();
    if (warn && pending > OPL940_NUM_MESSAGES) {
        printf("OPL2: buffer running full\n");
        warn = 0;
    } else if (pending < OPL940_NUM_MESSAGES)
        warn = 1;

    if (!core940Running) {
        RepeatLast(which, buffer, TakeReady(which, buffer, length), length);
    } else {
        // A piece may wait to be filled while the core can render all that
        // is asked of it without the ring filling up, since no one reads
        // the ring until the end; otherwise what waits is filled first.
        auto canDefer = [&] {
            return batching && numPending[which] < OPL940_MAX_PENDING &&
                   framesAhead[which] + length < OPL940_RING_SAMPLES;
        };
        if (!canDefer())
            FillPending(which);
        // The frames asked for by earlier calls and not yet given to a piece.
        int32_t owed = framesAhead[which] - framesLost[which] - framesAssigned[which];
        int want = owed < length ? owed : length;
        if (want < 0)
            want = 0;
        if (canDefer()) {
            pendingPieces[which][numPending[which]++] = {buffer, length, want};
            framesAssigned[which] += want;
        } else
            RepeatLast(which, buffer, TakeRendered(which, buffer, want), length);
    }

    if (PostMessage(OPLMSG_RENDER, which, length, 0) && core940Running)
        framesAhead[which] += length;
}

void YM3812SetTimerHandler(int which, OPL_TIMERHANDLER handler, int param)
{
    if (fm_opl_lite *OPL = Shadow(which)) {
        OPL->TimerHandler = handler;
        OPL->TimerParam = param;
    }
}

void YM3812SetIRQHandler(int which, OPL_IRQHANDLER handler, int param)
{
    if (fm_opl_lite *OPL = Shadow(which)) {
        OPL->IRQHandler = handler;
        OPL->IRQParam = param;
    }
}

void YM3812SetUpdateHandler(int which, OPL_UPDATEHANDLER handler, int param)
{
    if (fm_opl_lite *OPL = Shadow(which)) {
        OPL->UpdateHandler = handler;
        OPL->UpdateParam = param;
    }
}

#endif
