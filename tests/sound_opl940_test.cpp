// The first-game build's chip interface: shared-memory layout, the message
// protocol, the sample rings and the second core's start and stop, against
// the stand-in core.
#include <gtest/gtest.h>

#include <sched.h>
#include <time.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "child.h"
#include "hv_main.h"
#include "fmopl_synth.h"
#include "qd_sd.h"

#if !QD_SECOND_GAME

#include "fmopl.h"
#include "opl_clock.h"
#include "plat_940.h"
#include "test_clock.h"

namespace {

constexpr int CLOCK = 3579545;
constexpr int RATE = 11025;

int64_t MonotonicMicros();

class Opl940 : public ::testing::Test {
protected:
    void SetUp() override
    {
        PLAT_940Reset();
        plat940Record.programPresent = false; // the core stays held: nothing consumes the ring
        UseCountedPauses();
    }
    void TearDown() override
    {
        fflush(stdout);
        YM3812Shutdown();
        OPL940_Clock = OPL940_DefaultClock;
        PLAT_940Reset();
    }

    uint8_t *Shared() { return (uint8_t *)PLAT_940Window(OPL940_SHARED_PHYS); }
    uint16_t Reg(uint32_t offset) { return ((uint16_t *)PLAT_940Window(OPL940_REGS_PHYS))[offset / 2]; }
    int32_t &I32(uint32_t offset) { return *(int32_t *)(Shared() + offset); }
    int32_t Submitted() { return __atomic_load_n(&I32(OPL940_SUBMITTED), __ATOMIC_ACQUIRE); }
    int32_t Executed() { return __atomic_load_n(&I32(OPL940_EXECUTED), __ATOMIC_ACQUIRE); }
    OPL940Message Msg(int32_t index)
    {
        OPL940Message m;
        memcpy(&m, Shared() + OPL940_MESSAGES + 16 * ((uint32_t)index & 4095), 16);
        return m;
    }
    void ExpectMsg(int32_t index, int type, int chip, int a, int b)
    {
        OPL940Message m = Msg(index);
        EXPECT_EQ(m.type, type) << "message " << index;
        EXPECT_EQ(m.chip, chip) << "message " << index;
        EXPECT_EQ(m.a, a) << "message " << index;
        EXPECT_EQ(m.b, b) << "message " << index;
    }
    int16_t *Ring(int chip) { return (int16_t *)(Shared() + OPL940_RING + 512 * chip); }
    int32_t &WritePos(int chip) { return I32(OPL940_WRITEPOS + 4 * chip); }
    int32_t &ReadPos(int chip) { return I32(OPL940_READPOS + 4 * chip); }

    std::string Init(int chips = 1)
    {
        testing::internal::CaptureStdout();
        EXPECT_EQ(YM3812Init(chips, CLOCK, RATE), 0);
        fflush(stdout);
        return testing::internal::GetCapturedStdout();
    }
    std::vector<int16_t> Update(int frames)
    {
        std::vector<int16_t> buf(2 * frames, 0x5555);
        YM3812UpdateOne(0, buf.data(), frames);
        return buf;
    }
    // A running core that has carried out everything and lies asleep: the
    // count of its wakes so far.
    int SleepingCore()
    {
        plat940Record.programPresent = true;
        Init();
        EXPECT_TRUE(PLAT_940WaitIdle(2000));
        SDL_Delay(20);
        return plat940Record.wakes;
    }
    // A render, and the microseconds until the core has carried out every
    // message posted (a second at most).
    int64_t UpdateUntilCarriedOut(int frames)
    {
        const int64_t start = MonotonicMicros();
        Update(frames);
        while (Executed() != Submitted() && MonotonicMicros() - start < 1000000)
            sched_yield();
        return MonotonicMicros() - start;
    }
};

TEST_F(Opl940, InitLaysOutTheWindowAndPostsInitAndReset)
{
    std::string out = Init(2);
    EXPECT_NE(out.find("OPL2 reports\nOPL2 mem: 84 184 1748 2048\n"), std::string::npos) << out;
    EXPECT_NE(out.find("no 940 core found\n"), std::string::npos) << out;
    EXPECT_EQ(plat940Record.programOpens, 1);

    // Message 0, then one reset per chip.
    EXPECT_EQ(Submitted(), 2);
    EXPECT_EQ(Executed(), -1);
    ExpectMsg(0, OPLMSG_INIT, 2, CLOCK, RATE);
    ExpectMsg(1, OPLMSG_RESET, 0, 0, 0);
    ExpectMsg(2, OPLMSG_RESET, 1, 0, 0);
    EXPECT_EQ(I32(OPL940_DATA), 2);

    // Tables as the synthesizer builds them.
    std::vector<int32_t> tl(opl::OPL_TL_TAB_LEN);
    std::vector<uint32_t> sn(4 * opl::OPL_SIN_LEN);
    opl::OPL_BuildTables(tl.data(), sn.data());
    EXPECT_EQ(memcmp(Shared() + OPL940_TL_TAB, tl.data(), tl.size() * 4), 0);
    EXPECT_EQ(memcmp(Shared() + OPL940_SIN_TAB, sn.data(), sn.size() * 4), 0);

    // Per-chip constants.
    const double freqbase = (CLOCK / 72.0) / RATE;
    for (int j = 0; j < 2; j++) {
        const uint32_t *fn = (const uint32_t *)(Shared() + OPL940_FN_TAB + 4096 * j);
        for (int i : {0, 1, 511, 1023})
            EXPECT_EQ(fn[i], (uint32_t)(i * 64 * freqbase * 64)) << i;
        const uint8_t *slot = Shared() + OPL940_DATA + 4 + 2048 * j;
        auto field = [&](int off) { return *(const uint32_t *)(slot + off); };
        EXPECT_EQ(field(1664), (uint32_t)(65536 * freqbase));
        EXPECT_EQ(field(1668), 65536u);
        EXPECT_EQ(field(1688), (uint32_t)(262144 * freqbase));
        EXPECT_EQ(field(1696), (uint32_t)(16384 * freqbase));
        EXPECT_EQ(field(1708), (uint32_t)(65536 * freqbase));
        EXPECT_EQ(WritePos(j), 0);
        EXPECT_EQ(ReadPos(j), 0);
    }

    // Without its program the core stays held and paused.
    EXPECT_EQ(Reg(OPL940_REG_RESET), 0x83);
    EXPECT_EQ(Reg(OPL940_REG_PAUSE) & 1, 0);
    EXPECT_EQ(Reg(0x3B40), 0);
    EXPECT_EQ(Reg(0x3B44), 0xFFFF);
    EXPECT_EQ(Reg(0x3B46), 0xFFFF);

    EXPECT_EQ(YM3812Init(1, CLOCK, RATE), -1);
}

TEST_F(Opl940, WritesAreAddressThenDataAndTheShadowAnswersStatus)
{
    Init();
    int32_t base = Submitted();
    EXPECT_EQ(YM3812Write(0, 0x20, 0x31), 0);
    EXPECT_EQ(Submitted(), base + 2);
    ExpectMsg(base + 1, OPLMSG_WRITE, 0, 0, 0x20);
    ExpectMsg(base + 2, OPLMSG_WRITE, 0, 1, 0x31);

    // Timer 0 enabled and unmasked: its overflow raises the IRQ bit, which
    // every write then reports until the flags are lowered.
    YM3812Write(0, 0x02, 0xF0);
    YM3812Write(0, 0x04, 0x01);
    EXPECT_EQ(YM3812Read(0, 0) & 0xE0, 0);
    EXPECT_EQ(YM3812TimerOver(0, 0), 1);
    ExpectMsg(Submitted(), OPLMSG_TIMEROVER, 0, 0, 0);
    EXPECT_EQ(YM3812Read(0, 0), 0x80 | 0x40 | 0x06);
    ExpectMsg(Submitted(), OPLMSG_READ, 0, 0, 0);
    EXPECT_EQ(YM3812Read(0, 1), 0xFF);
    EXPECT_EQ(YM3812Write(0, 0x20, 0), 1);
    EXPECT_EQ(YM3812Write(0, 0x04, 0x80), 0);
    EXPECT_EQ(YM3812Read(0, 0), 0x06);

    // Masked timer flags do not reach the IRQ bit.
    YM3812Write(0, 0x04, 0x40 | 0x01);
    EXPECT_EQ(YM3812TimerOver(0, 0), 0);
}

TEST_F(Opl940, RenderCopiesTheRingWithGainAndRepeatsTheLastSample)
{
    Init();
    // The first render finds the ring empty: silence, and a request for as
    // many frames as were wanted.
    std::vector<int16_t> buf = Update(15);
    for (int16_t s : buf)
        EXPECT_EQ(s, 0);
    ExpectMsg(Submitted(), OPLMSG_RENDER, 0, 15, 0);

    // Five samples ready, eight wanted.
    const int16_t ready[] = {100, -200, 3000, 9000, -9000};
    for (int i = 0; i < 5; i++)
        Ring(0)[i] = ready[i];
    WritePos(0) = 5;
    buf = Update(8);
    const int16_t expect[] = {400, -800, 12000, 32767, -32768, -32768, -32768, -32768};
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(buf[2 * i], expect[i]) << i;
        EXPECT_EQ(buf[2 * i + 1], expect[i]) << i;
    }
    EXPECT_EQ(ReadPos(0), 5);
    ExpectMsg(Submitted(), OPLMSG_RENDER, 0, 8, 0);

    // The read position wraps from 255 to 0 within a copy.
    for (int i = 0; i < 256; i++)
        Ring(0)[i] = (int16_t)(i - 128);
    ReadPos(0) = 250;
    WritePos(0) = 3;
    buf = Update(9);
    for (int i = 0; i < 9; i++)
        EXPECT_EQ(buf[2 * i], 4 * (((250 + i) & 255) - 128)) << i;
    EXPECT_EQ(ReadPos(0), 3);

    // Nothing ready at position 0: the entry before it is entry 255.
    ReadPos(0) = WritePos(0) = 0;
    buf = Update(4);
    for (int16_t s : buf)
        EXPECT_EQ(s, 4 * 127);
}

TEST_F(Opl940, FullRingWarnsOnceAndShutdownEndsAfterItsWait)
{
    Init();
    for (int i = 0; i < 2100; i++)
        YM3812Write(0, 0xA0, i & 0xFF);
    EXPECT_GT(Submitted() - Executed(), 4096);

    testing::internal::CaptureStdout();
    Update(15);
    Update(15);
    fflush(stdout);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "OPL2: buffer running full\n");

    testing::internal::CaptureStdout();
    uint32_t start = SDL_GetTicks();
    YM3812Shutdown();
    uint32_t took = SDL_GetTicks() - start;
    fflush(stdout);
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "OPL2 ...\nOPL2 end\nCore shutdown\n");
    EXPECT_GE(took, (uint32_t)OPL940_SHUTDOWN_WAIT_MS - 10);
    EXPECT_EQ(I32(OPL940_DATA), 0);
    EXPECT_EQ(plat940Record.memCloses, 1);

    // The hook may still render: it repeats the last sample.
    std::vector<int16_t> buf = Update(3);
    EXPECT_EQ(buf[0], buf[5]);
    // A second shut-down does nothing.
    testing::internal::CaptureStdout();
    YM3812Shutdown();
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(Opl940, ShutdownWithoutInitDoesNothing)
{
    ChildResult r = RunChild([] {
        YM3812Shutdown();
        printf("%d %d\n", YM3812Write(0, 0x20, 1), plat940Record.memOpens);
        int16_t buf[8] = {1, 1, 1, 1, 1, 1, 1, 1};
        YM3812UpdateOne(0, buf, 4);
        for (int16_t s : buf)
            printf("%d", s);
    });
    EXPECT_EQ(r.status, 0);
    // Any earlier test's windows stay mapped; only the output is fixed.
    EXPECT_EQ(r.out.substr(0, 4), "0 0\n") << r.out;
}

TEST_F(Opl940, UnmappableMemoryMakesInitFail)
{
    for (int which = 0; which < 2; which++) {
        PLAT_940Reset();
        if (which)
            plat940Record.mapWorks = false;
        else
            plat940Record.memPresent = false;
        testing::internal::CaptureStdout();
        EXPECT_EQ(YM3812Init(1, CLOCK, RATE), -1);
        EXPECT_EQ(YM3812Write(0, 0x20, 1), 0);
        Update(4);
        YM3812Shutdown();
        fflush(stdout);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.find("OPL2 reports"), std::string::npos) << out;
        EXPECT_EQ(out.find("Core shutdown"), std::string::npos) << out;
    }
    // The sound manager reports it and goes on.
    ChildResult r = RunChild([] {
        plat940Record.mapWorks = false;
        test_clock::Use(0);
        SD_Startup();
    });
    EXPECT_NE(r.out.find("Unable to create virtual OPL!!"), std::string::npos) << r.out;
}

// A note on channel 0.
const int kNote[][2] = {{0x01, 0x20}, {0x20, 0x21}, {0x23, 0x21}, {0x40, 0x10}, {0x43, 0x00},
                        {0x60, 0xF4}, {0x63, 0xF4}, {0x80, 0x44}, {0x83, 0x44}, {0xC0, 0x06},
                        {0xA0, 0x98}, {0xB0, 0x31}};

// The note through the synthesizer in process, as the second core runs it.
std::vector<int16_t> NoteInProcess(size_t frames)
{
    EXPECT_EQ(opl::YM3812Init(1, CLOCK, RATE), 0);
    opl::YM3812ResetChip(0);
    for (auto &w : kNote)
        opl::YM3812Write(0, w[0], w[1]);
    std::vector<int16_t> ref(2 * frames);
    opl::YM3812UpdateOne(0, ref.data(), (int)frames);
    opl::YM3812Shutdown();
    return ref;
}

// Requests of any size, back to back as the mixer thread makes them: each
// call gets exactly what the one before asked for, even where that is more
// than the ring holds.
TEST_F(Opl940, RunningCoreDeliversEveryRequestedFrameOneRequestLate)
{
    for (int size : {1, 15, 255, 256, 1024}) {
        SCOPED_TRACE(size);
        plat940Record.programPresent = true;
        std::string out = Init();
        EXPECT_NE(out.find("940 core found\n"), std::string::npos) << out;
        EXPECT_EQ(Reg(OPL940_REG_RESET), 0x03);
        EXPECT_EQ(Reg(OPL940_REG_PAUSE) & 1, 1);
        for (auto &w : kNote)
            YM3812Write(0, w[0], w[1]);

        std::vector<int16_t> got;
        const int calls = 3 + 600 / size;
        for (int call = 0; call < calls; call++) {
            std::vector<int16_t> buf = Update(size);
            got.insert(got.end(), buf.begin(), buf.end());
        }
        EXPECT_TRUE(plat940Record.coreRunning);
        EXPECT_EQ(plat940Record.coreStarts, 1);

        testing::internal::CaptureStdout();
        YM3812Shutdown();
        fflush(stdout);
        out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, "OPL2 ...\nOPL2 end\nCore shutdown\n");
        EXPECT_EQ(Executed(), Submitted());
        EXPECT_EQ(Reg(OPL940_REG_RESET), 0x83);
        for (int t = 0; t < 200 && plat940Record.coreRunning; t++)
            SDL_Delay(5);
        EXPECT_FALSE(plat940Record.coreRunning);
        EXPECT_EQ(OPL940DroppedMessages, 0);

        std::vector<int16_t> ref = NoteInProcess(got.size() / 2);
        size_t mismatches = 0, sounding = 0;
        for (size_t i = 0; i < got.size() / 2; i++) {
            int16_t expect = i < (size_t)size ? 0 : ref[2 * (i - size)];
            mismatches += got[2 * i] != expect || got[2 * i + 1] != expect;
            sounding += expect != 0;
        }
        EXPECT_EQ(mismatches, 0u);
        EXPECT_GT(sounding, got.size() / 8);
        PLAT_940Reset();
    }
}

// The stand-in core has no synthesizer of its own: it carries out the
// messages with the table it was last handed.
std::vector<std::vector<int>> handedWrites;
int handedFrames;

TEST_F(Opl940, StandInCoreRunsTheSynthesizerItIsHanded)
{
    static const Plat940Synth recording = {
        [](int, int, int) { return 0; },
        [] {},
        [](int) {},
        [](int chip, int reg, int value) {
            handedWrites.push_back({chip, reg, value});
            return 0;
        },
        [](int, int) -> unsigned char { return 0; },
        [](int, int) { return 0; },
        [](int, int16_t *buffer, int frames) {
            handedFrames += frames;
            memset(buffer, 0, 4 * frames);
        },
    };
    handedWrites.clear();
    handedFrames = 0;
    plat940Record.programPresent = true;
    Init();
    ASSERT_TRUE(PLAT_940WaitIdle(1000));
    PLAT_940SetSynth(&recording);
    YM3812Write(0, 0x20, 0x21);
    YM3812Write(0, 0xB0, 0x31);
    Update(64);
    Update(64);
    ASSERT_TRUE(PLAT_940WaitIdle(1000));
    EXPECT_EQ(handedWrites, (std::vector<std::vector<int>>{{0, 0x20, 0x21}, {0, 0xB0, 0x31}}));
    EXPECT_GE(handedFrames, 64);
    testing::internal::CaptureStdout();
    YM3812Shutdown();
    testing::internal::GetCapturedStdout();
}

// A core that stops carrying out messages costs one bounded wait; the calls
// meanwhile repeat the last sample, and once it goes on the frames it owes
// for those calls are passed over, so the output is no later than before.
TEST_F(Opl940, StalledCoreRepeatsTheLastSampleAndCatchesUpWithoutDelay)
{
    plat940Record.programPresent = true;
    Init();
    for (auto &w : kNote)
        YM3812Write(0, w[0], w[1]);
    const int n = 15;
    std::vector<int16_t> got;
    auto call = [&] {
        std::vector<int16_t> buf = Update(n);
        got.insert(got.end(), buf.begin(), buf.end());
    };
    for (int i = 0; i < 4; i++)
        call();
    ASSERT_TRUE(PLAT_940WaitIdle(2000));
    plat940Record.coreExecutes = false;
    const size_t stallFrom = got.size() / 2;
    for (int i = 0; i < 5; i++)
        call();
    const size_t stallTo = got.size() / 2;
    plat940Record.coreExecutes = true;
    ASSERT_TRUE(PLAT_940WaitIdle(2000));
    for (int i = 0; i < 8; i++)
        call();
    testing::internal::CaptureStdout();
    YM3812Shutdown();
    fflush(stdout);
    testing::internal::GetCapturedStdout();
    for (int t = 0; t < 200 && plat940Record.coreRunning; t++)
        SDL_Delay(5);

    std::vector<int16_t> ref = NoteInProcess(got.size() / 2);
    for (size_t i = 0; i < got.size() / 2; i++) {
        int16_t expect = i < (size_t)n ? 0 : ref[2 * (i - n)];
        if (i >= stallFrom + n && i < stallTo)
            expect = got[2 * (stallFrom + n - 1)]; // the last sample before the stall
        ASSERT_EQ(got[2 * i], expect) << "frame " << i;
    }
}

// With the message ring full a write waits for room for both of its
// halves; if the core does not make room in time the whole write is given
// up and counted, and no data byte ever lands on another register.
TEST_F(Opl940, FullRingNeverSplitsAWrite)
{
    plat940Record.programPresent = true;
    Init();
    ASSERT_TRUE(PLAT_940WaitIdle(2000));
    plat940Record.coreExecutes = false;
    // Leave exactly one free slot.
    while (Submitted() - Executed() < OPL940_NUM_MESSAGES - 2)
        YM3812Write(0, 0xA0, 0x11);
    YM3812Read(0, 0);
    ASSERT_EQ(Submitted() - Executed(), OPL940_NUM_MESSAGES - 1);
    const int32_t before = Submitted();
    OPL940DroppedMessages = 0;
    YM3812Write(0, 0xB0, 0x22); // no room for both halves: given up
    EXPECT_EQ(Submitted(), before);
    EXPECT_EQ(OPL940DroppedMessages, 2);
    // Another write right after costs no second wait, and is given up too.
    uint32_t start = SDL_GetTicks();
    YM3812Write(0, 0xB0, 0x33);
    EXPECT_LT(SDL_GetTicks() - start, 50u);
    EXPECT_EQ(OPL940DroppedMessages, 4);

    // Once the core goes on, writes are posted whole again.
    plat940Record.coreExecutes = true;
    ASSERT_TRUE(PLAT_940WaitIdle(2000));
    YM3812Write(0, 0xA3, 0x44);
    ExpectMsg(Submitted() - 1, OPLMSG_WRITE, 0, 0, 0xA3);
    ExpectMsg(Submitted(), OPLMSG_WRITE, 0, 1, 0x44);
    ASSERT_TRUE(PLAT_940WaitIdle(2000));
    OPL940DroppedMessages = 0;
    // Every data byte in the ring follows its address.
    for (int32_t k = Submitted() - OPL940_NUM_MESSAGES + 2; k <= Submitted(); k++) {
        if (Msg(k).type == OPLMSG_WRITE && Msg(k).a == 1) {
            ASSERT_EQ(Msg(k - 1).type, OPLMSG_WRITE) << k;
            ASSERT_EQ(Msg(k - 1).a, 0) << k;
        }
    }
}

// A clock for the waits whose every pause lasts three times what was asked,
// as on a busy machine.
int64_t fakeNow;
int64_t FakeNow() { return fakeNow; }
void OversleepingPause(uint32_t, int us)
{
    fakeNow += 3 * us;
    sched_yield();
}

int64_t MonotonicMicros()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (int64_t)ts.tv_sec * 1000000 + ts.tv_nsec / 1000;
}

// The three waits for a stalled core, each from a running core that has
// just fallen behind, timed by the given clock.
struct StalledWait {
    const char *wait;
    int64_t bound;   // µs
    int64_t longestPause;
};
const StalledWait kStalledWaits[] = {
    {"render", OPL940_RENDER_WAIT_US, OPL940_RENDER_PAUSE_US},
    {"full ring", OPL940_FULL_WAIT_US, OPL940_FULL_PAUSE_US},
    {"shut-down", OPL940_SHUTDOWN_WAIT_MS * 1000, OPL940_SHUTDOWN_PAUSE_US},
};

class Opl940Waits : public Opl940 {
protected:
    // Sets the wait up and returns how long it took by now().
    int64_t TimeWait(const StalledWait &w, int64_t (*now)())
    {
        plat940Record.programPresent = true;
        Init();
        Update(15); // the core renders these while running
        EXPECT_TRUE(PLAT_940WaitIdle(2000));
        plat940Record.coreExecutes = false;
        std::function<void()> wait;
        if (!strcmp(w.wait, "render")) {
            Update(15); // takes the rendered frames and asks for more, which never come
            wait = [&] { Update(15); };
        } else if (!strcmp(w.wait, "full ring")) {
            while (Submitted() - Executed() < OPL940_NUM_MESSAGES - 2)
                YM3812Write(0, 0xA0, 0x11);
            YM3812Read(0, 0);
            EXPECT_EQ(Submitted() - Executed(), OPL940_NUM_MESSAGES - 1);
            wait = [] { YM3812Write(0, 0xB0, 0x22); }; // needs two slots
        } else {
            wait = [] { YM3812Shutdown(); };
        }
        testing::internal::CaptureStdout();
        const int64_t start = now();
        wait();
        const int64_t took = now() - start;
        YM3812Shutdown();
        fflush(stdout);
        testing::internal::GetCapturedStdout();
        PLAT_940Reset();
        return took;
    }
};

// A wait ends when its bound has passed on the clock, however long each
// pause between two looks at the core really lasted.
TEST_F(Opl940Waits, StalledCoreWaitsEndAtTheirBoundByTheClock)
{
    OPL940_Clock = {FakeNow, OversleepingPause};
    for (const StalledWait &w : kStalledWaits) {
        SCOPED_TRACE(w.wait);
        const int64_t took = TimeWait(w, FakeNow);
        EXPECT_GE(took, w.bound);
        EXPECT_LE(took, w.bound + 3 * w.longestPause);
    }
}

// The same on the machine's own clock, with room for a loaded machine: a
// bound that counted its pauses instead lasted about three times as long.
TEST_F(Opl940Waits, StalledCoreAndFullRingWaitsLastTheirBoundInRealTime)
{
    OPL940_Clock = OPL940_DefaultClock;
    for (const StalledWait &w : kStalledWaits) {
        if (!strcmp(w.wait, "shut-down"))
            continue; // timed by FullRingWarnsOnceAndShutdownEndsAfterItsWait
        SCOPED_TRACE(w.wait);
        const int64_t took = TimeWait(w, MonotonicMicros);
        EXPECT_GE(took, w.bound);
        EXPECT_LT(took, 3 * w.bound / 2);
    }
}

// Nothing asked, nothing done: the core thread sleeps. A request wakes it
// in far less than the mix buffer the request is for (128 frames at
// 11025 Hz) so that the frames are there when the hook comes back.
TEST_F(Opl940, CoreSleepsUntilAskedAndWakesWithinAMixBuffer)
{
    const int wakes = SleepingCore();
    SDL_Delay(100);
    EXPECT_LE(plat940Record.wakes - wakes, 1);

    std::vector<int64_t> took;
    for (int i = 0; i < 21; i++) {
        SDL_Delay(2);
        took.push_back(UpdateUntilCarriedOut(15));
    }
    std::sort(took.begin(), took.end());
    EXPECT_LT(took[took.size() / 2], 1000000 * 128 / RATE);
    EXPECT_GE(plat940Record.wakes - wakes, 21);
}

// Register writes from the game thread (an effect's instrument, a dozen of
// them) do not wake the core: they wait in the ring for the next request
// that rings, and are carried out before it.
TEST_F(Opl940, WritesWakeTheCoreOnlyWithTheNextRequest)
{
    const int wakes = SleepingCore();
    for (auto &w : kNote)
        YM3812Write(0, w[0], w[1]);
    SDL_Delay(20);
    EXPECT_EQ(plat940Record.wakes - wakes, 0);
    EXPECT_EQ(Submitted() - Executed(), 2 * (int)(sizeof(kNote) / sizeof(kNote[0])));
    UpdateUntilCarriedOut(15);
    EXPECT_EQ(Executed(), Submitted());
    EXPECT_EQ(plat940Record.wakes - wakes, 1);
}

// The pieces of a mix buffer, cut at ticks of 15 frames as the hook cuts
// them, between YM3812BeginUpdates and YM3812EndUpdates: the core is rung
// once for all of them (once more each time the pieces waiting would fill
// its sample ring) instead of once a piece, and each piece still holds
// exactly what the one before it asked for.
TEST_F(Opl940, MixBufferAsksTheCoreOnceAndEachPieceHoldsItsFrames)
{
    for (int buffer : {128, 512, 4096}) {
        SCOPED_TRACE(buffer);
        const int wakes = SleepingCore();
        for (auto &w : kNote)
            YM3812Write(0, w[0], w[1]);

        const int buffers = 3 + 4000 / buffer;
        std::vector<int16_t> got;
        int tickLeft = 0;
        for (int b = 0; b < buffers; b++) {
            std::vector<int16_t> buf(2 * buffer, 0x5555);
            YM3812BeginUpdates(0);
            for (int at = 0; at < buffer;) {
                if (!tickLeft)
                    tickLeft = 15;
                const int n = std::min(tickLeft, buffer - at);
                YM3812UpdateOne(0, buf.data() + 2 * at, n);
                at += n;
                tickLeft -= n;
            }
            YM3812EndUpdates(0);
            got.insert(got.end(), buf.begin(), buf.end());
            SDL_Delay(1); // the core lies down between two buffers, as it does between two mixes
        }
        // One ring a buffer, and one for each 240 frames past the first.
        EXPECT_LE(plat940Record.wakes - wakes, buffers * (1 + (buffer - 1) / 240) + 2);

        testing::internal::CaptureStdout();
        YM3812Shutdown();
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(OPL940DroppedMessages, 0);
        std::vector<int16_t> ref = NoteInProcess(got.size() / 2);
        size_t mismatches = 0, first = SIZE_MAX;
        for (size_t i = 0; i < got.size() / 2; i++) {
            int16_t expect = i < 15 ? 0 : ref[2 * (i - 15)];
            if (got[2 * i] != expect || got[2 * i + 1] != expect) {
                mismatches++;
                first = std::min(first, i);
            }
        }
        EXPECT_EQ(mismatches, 0u) << "first at frame " << first;
        PLAT_940Reset();
    }
}

} // namespace

#else

TEST(Opl940, SecondGameSynthesizesInProcess)
{
    EXPECT_EQ(SD_DefaultChip.write, opl::YM3812Write);
}

#endif
