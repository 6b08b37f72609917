// Frame timing with a controlled clock.
#include <gtest/gtest.h>

#include "hv_draw.h"

namespace {

Uint32 fakems;
Uint32 readstep; // ms the clock moves on at each reading
Uint32 slept;

Uint32 FakeTicks(void)
{
    Uint32 now = fakems;
    fakems += readstep;
    return now;
}

void FakeDelay(Uint32 ms)
{
    slept += ms;
    fakems += ms;
}

class CalcTicsTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        DrawGetTicks = FakeTicks;
        DrawDelay = FakeDelay;
        readstep = 0;
        slept = 0;
    }
    void TearDown() override
    {
        DrawGetTicks = SDL_GetTicks;
        DrawDelay = SDL_Delay;
    }
};

TEST_F(CalcTicsTest, TicsCountTheTimeSinceTheLastFrame)
{
    fakems = 1043; // tic 73
    lasttimecount = 70;
    CalcTics();
    EXPECT_EQ(tics, 3);
    EXPECT_EQ(lasttimecount, 73);
    EXPECT_EQ(slept, 0u);
}

TEST_F(CalcTicsTest, ALongStallCoversTenTicsAndTheRestIsDropped)
{
    fakems = 5000; // tic 350
    lasttimecount = 70;
    CalcTics();
    EXPECT_EQ(tics, 10);
    EXPECT_EQ(lasttimecount, 350);
    fakems = 5015;
    CalcTics();
    EXPECT_EQ(tics, 1);
}

#if QD_SECOND_GAME
TEST_F(CalcTicsTest, AFrameInTheSameTicWaitsForTheNext)
{
    readstep = 1; // the clock runs while it is read
    fakems = 1000; // tic 70
    lasttimecount = 70;
    CalcTics();
    EXPECT_EQ(tics, 1);
    EXPECT_EQ(lasttimecount, 71);
    EXPECT_EQ(slept, 0u);
    EXPECT_GE(fakems, 1015u); // 71 * 100 / 7 rounded up
}

TEST_F(CalcTicsTest, AClockThatWentBackRestartsFromTheCurrentTic)
{
    readstep = 1;
    fakems = 1000;
    lasttimecount = 500;
    CalcTics();
    EXPECT_EQ(tics, 1);
    EXPECT_EQ(lasttimecount, 71);
}
#else
TEST_F(CalcTicsTest, AFrameInTheSameTicSleepsUntilTheNext)
{
    fakems = 1000; // tic 70
    lasttimecount = 70;
    CalcTics();
    EXPECT_EQ(tics, 1);
    EXPECT_EQ(lasttimecount, 71);
    EXPECT_EQ(slept, 14u); // (70 * 100 + 100) / 7 - 1000
}

TEST_F(CalcTicsTest, AClockThatWentBackRestartsFromTheCurrentTic)
{
    fakems = 1000;
    lasttimecount = 500;
    CalcTics();
    EXPECT_EQ(tics, 1);
    EXPECT_EQ(lasttimecount, 71);
    EXPECT_EQ(slept, 14u);
}

TEST_F(CalcTicsTest, TheSleepStaysWithinOneTicWhenTheCountWraps)
{
    // 7 x ms has passed 2^32: the tic count restarts near 0.
    fakems = 0x30000000;
    lasttimecount = DrawTimeCount();
    CalcTics();
    EXPECT_EQ(tics, 1);
    EXPECT_LE(slept, 15u);
}
#endif

} // namespace
