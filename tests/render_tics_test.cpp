// Frame timing on a clock that behaves like the real one: whole
// milliseconds, sleeps that last what was asked plus an overshoot, and a
// cost for every frame. The game clock must keep 70 tics a second whatever
// the machine's speed, and a demo its fixed 4-tic frames at 17.5 a second.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "child.h"
#include "hv_draw.h"
#include "hv_game.h"
#include "hv_play.h"
#include "screen_fixture.h"
#include "test_clock.h"
#include "trace/trace.h"

namespace {

class CalcTicsTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        test_clock::Use(0);
#if QD_SECOND_GAME
        test_clock::readUs = 1; // the busy wait's readings take time
#endif
    }
    void TearDown() override { test_clock::Restore(); }
};

void At(Uint32 ms) { test_clock::nowUs = (uint64_t)ms * 1000; }

TEST_F(CalcTicsTest, TicsCountTheTimeSinceTheLastFrameUpToTen)
{
    At(1043); // tic 73
    lasttimecount = 70;
    CalcTics();
    EXPECT_EQ(tics, 3);
    EXPECT_EQ(lasttimecount, 73);

    // A long stall covers ten tics; the rest of it is dropped.
    At(5000); // tic 350
    lasttimecount = 70;
    CalcTics();
    EXPECT_EQ(tics, 10);
    EXPECT_EQ(lasttimecount, 350);
    At(5015);
    CalcTics();
    EXPECT_EQ(tics, 1);
    EXPECT_EQ(test_clock::sleeps, 0);
}

TEST_F(CalcTicsTest, AFrameInTheSameTicWaitsForTheFirstMillisecondOfTheNext)
{
    // Tic 71 begins at 1014.29 ms: 1014 still lies in tic 70, 1015 is the
    // first whole millisecond of tic 71. Each start in tic 70 is tried.
    for (Uint32 ms = 1000; ms <= 1014; ms++) {
        SCOPED_TRACE(ms);
        At(ms);
        lasttimecount = 70;
        CalcTics();
        EXPECT_EQ(tics, 1);
        EXPECT_EQ(lasttimecount, 71);
        EXPECT_EQ(test_clock::Ms(), 1015u) << "woke before tic 71, or later than its start";
        EXPECT_EQ(CLK_Tics(), 71u);
    }
}

TEST_F(CalcTicsTest, AClockThatWentBackRestartsFromTheCurrentTic)
{
    At(1000); // tic 70
    lasttimecount = 500;
    CalcTics();
    EXPECT_EQ(tics, 1);
    EXPECT_EQ(lasttimecount, 71);
    EXPECT_EQ(test_clock::Ms(), 1015u);
}

#if !QD_SECOND_GAME
TEST_F(CalcTicsTest, TheSleepStaysWithinOneTicWhenTheCountWraps)
{
    // 7 x ms has passed 2^32: the tic count restarts near 0 and the next
    // tic is still found on the same count.
    At(0x30000000);
    lasttimecount = DrawTimeCount();
    CalcTics();
    EXPECT_EQ(tics, 1);
    EXPECT_LE(test_clock::sleptUs, 15000u);
    EXPECT_EQ(DrawTimeCount(), lasttimecount);
}
#endif

// The table: frame costs by sleep overshoots.
constexpr uint32_t kFrameCostsUs[] = {0, 50, 300, 900, 5000, 14000, 30000, 200000};
constexpr uint32_t kOvershootsUs[] = {0, 50, 1000, 3000};
constexpr uint64_t kRunUs = 10000000; // 10 simulated seconds

struct Timed {
    long frames = 0;
    long tics = 0;
    int fewest = 99, most = -99;
};

// Frames until 10 s have passed (or far more frames than 10 s can hold,
// which only a clock that counts tics twice without time passing reaches).
template <typename Frame>
Timed Play(uint32_t costUs, Frame frame)
{
    Timed r;
    const uint64_t start = test_clock::nowUs;
    while (test_clock::nowUs - start < kRunUs && r.frames < 100000) {
        frame();
        r.frames++;
        r.tics += tics;
        r.fewest = std::min(r.fewest, (int)tics);
        r.most = std::max(r.most, (int)tics);
        test_clock::Advance(costUs);
    }
    return r;
}

TEST_F(CalcTicsTest, SeventyTicsASecondAtEveryFrameCostAndOvershoot)
{
    for (uint32_t cost : kFrameCostsUs)
        for (uint32_t over : kOvershootsUs) {
            SCOPED_TRACE(::testing::Message() << "frame " << cost << " us, overshoot " << over << " us");
            SetUp();
            At(123457); // somewhere inside a tic
            test_clock::overshootUs = over;
            lasttimecount = DrawTimeCount();
            const Timed r = Play(cost, CalcTics);
            EXPECT_GE(r.fewest, 1);
            EXPECT_LE(r.most, 10);
            if (cost * 7 / 100000 >= 10) {
                // Slower than ten tics a frame: each frame after the first
                // (which starts in the tic the count was set to) is cut to
                // ten.
                EXPECT_EQ(r.tics, 1 + 10 * (r.frames - 1));
            } else {
                EXPECT_NEAR(r.tics, 700, 1);
            }
        }
}

TEST_F(CalcTicsTest, ADemoTakesFourTicsAFrameAtSeventeenAndAHalfFramesASecond)
{
    constexpr uint32_t kDemoCostsUs[] = {0, 50, 300, 900, 5000, 14000, 30000, 56000};
    std::vector<byte> demo(4 + 3 * 1000, 0);
    for (uint32_t cost : kDemoCostsUs)
        for (uint32_t over : kOvershootsUs) {
            SCOPED_TRACE(::testing::Message() << "frame " << cost << " us, overshoot " << over << " us");
            SetUp();
            At(123457);
            test_clock::overshootUs = over;
            demoplayback = true;
            demoptr = demo.data() + 4;
            lastdemoptr = demo.data() + demo.size();
            lasttimecount = DrawTimeCount();
            const Timed r = Play(cost, PollControls);
            demoplayback = false;
            EXPECT_EQ(r.fewest, 4);
            EXPECT_EQ(r.most, 4);
            EXPECT_NEAR(r.frames, 175, 1);
        }
}

// The real play loop on the built-in level, on the test clock with frames
// that cost about 0.3 ms and sleeps that overshoot by 50 us: every door,
// opened at the start, closes again 428 tics later, 6.1 s of the clock.
TEST(GameClock, ADoorOfTheBuiltInLevelClosesAfterItsTicsOfRealTime)
{
    ChildResult r = RunChild([] {
#if QD_SECOND_GAME
        trace::Start(SetDir("kvd").c_str());
#else
        trace::Start(SetDir("hv1").c_str());
#endif
        test_clock::Use(100000);
        test_clock::overshootUs = 50;
        test_clock::readUs = 150; // two readings a frame
        NewGame(1, 0);
        godmode = 1;
        startgame = loadedgame = false;
        SetupGameLevel();
        DrawPlayScreen();
        ingame = true;
        if (doornum == 0)
            exit(3);
        for (int d = 0; d < doornum; d++)
            OpenDoor(d);
        static uint64_t startUs, closedUs;
        static int32_t startTics, closedTics;
        startUs = test_clock::nowUs;
        startTics = gamestate.TimeCount;
        test_clock::onTime = [] {
            if (playstate != ex_stillplaying)
                return;
            if (!closedUs && doorobjlist[0].phase == dr_closed) {
                closedUs = test_clock::nowUs;
                closedTics = gamestate.TimeCount;
            }
            if (test_clock::nowUs - startUs > 8000000)
                playstate = ex_completed;
        };
        PlayLoop();
        printf("[door closed after %d ms, %d tics]\n", (int)((closedUs - startUs) / 1000), (int)(closedTics - startTics));
        exit(0);
    });
    ASSERT_EQ(r.status, 0) << r.out;
    int ms = -1, tics = -1;
    size_t at = r.out.find("[door closed after ");
    ASSERT_NE(at, std::string::npos) << r.out;
    ASSERT_EQ(sscanf(r.out.c_str() + at, "[door closed after %d ms, %d tics]", &ms, &tics), 2);
    // 64 tics opening, 300 open, 64 closing; seen at the next frame.
    EXPECT_EQ(tics, 428);
    EXPECT_NEAR(ms, 428 * 1000 / 70, 20);
}

} // namespace
