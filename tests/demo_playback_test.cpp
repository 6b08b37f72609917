// Demo playback on the built-in data sets: what makes a demo replay the
// game it was recorded from. Everything that starts the engine runs in a
// child.
#include <gtest/gtest.h>

#include "child.h"
#include "screen_fixture.h"
#include "trace/trace.h"

namespace {

#if QD_SECOND_GAME
const char *const kSet = "kvd";
#else
const char *const kSet = "hv1";
#endif

// A demo level starts the random table from its start, however late it is
// set up; otherwise the enemies' first decisions would depend on the clock.
TEST(DemoPlayback, ALevelSetUpForADemoStartsTheRandomTableAtItsStart)
{
    ChildResult r = RunChild([] {
        trace::Start(SetDir(kSet).c_str());
        for (int recording = 0; recording < 2; recording++) {
            int index[2];
            for (int pass = 0; pass < 2; pass++) {
                NewGame(3, 0);
                demorecord = recording;
                demoplayback = !recording;
                SetupGameLevel();
                index[pass] = trace::RndIndex();
                // Far enough on the clock for a table started from it to
                // start elsewhere.
                CLK_Sleep(40);
            }
            demorecord = demoplayback = false;
            printf("[%s: %d %d]\n", recording ? "recording" : "playback", index[0], index[1]);
        }
        exit(0);
    });
    ASSERT_EQ(r.status, 0) << r.out;
    int a, b, c, d;
    size_t at = r.out.find("[playback: ");
    ASSERT_NE(at, std::string::npos) << r.out;
    ASSERT_EQ(sscanf(r.out.c_str() + at, "[playback: %d %d]\n[recording: %d %d]", &a, &b, &c, &d), 4) << r.out;
    EXPECT_EQ(a, b);
    EXPECT_EQ(c, d);
    // The spawn routines draw the same numbers in both.
    EXPECT_EQ(a, c);
}

// Only a key pressed once the demo runs ends it: one pressed on the title
// screen before it does not.
TEST(DemoPlayback, AKeyPressedBeforeTheDemoDoesNotEndIt)
{
    ChildResult r = RunChild([] {
        trace::Start(SetDir(kSet).c_str());
        CA_CacheGrChunk(T_DEMO0);
        const byte *data = grsegs[T_DEMO0];
        const int records = ((data[1] | data[2] << 8) - 4) / 3;
        LastScan = SDLK_SPACE;
        PlayDemo(0);
        printf("[playstate %d time %d of %d]\n", (int)playstate, (int)gamestate.TimeCount, 4 * records);
        exit(0);
    });
    ASSERT_EQ(r.status, 0) << r.out;
    int state = -1, time = -1, full = -2;
    size_t at = r.out.find("[playstate ");
    ASSERT_NE(at, std::string::npos) << r.out;
    ASSERT_EQ(sscanf(r.out.c_str() + at, "[playstate %d time %d of %d]", &state, &time, &full), 3);
    EXPECT_EQ(state, ex_completed);
    EXPECT_EQ(time, full);
}

#if QD_SECOND_GAME
// The idle face: a player who has not moved for more than 2100 tics gets
// it, and the count starts again.
int32_t lastcount, resetat;
Uint32 WatchIdleCount(void)
{
    if (demoplayback && !playstate) {
        if (!funnyticount && lastcount && !resetat)
            resetat = gamestate.TimeCount;
        lastcount = funnyticount;
    }
    return trace::FakeTicks();
}

TEST(DemoPlayback, TheIdleFaceComesAfter2100TicsWithoutMoving)
{
    ChildResult r = RunChild([] {
        trace::Start(SetDir(kSet).c_str());
        CLK_Clock.ms = WatchIdleCount;
        std::vector<uint8_t> idle(4 + 3 * 560, 0);
        idle[1] = (uint8_t)(idle.size() & 0xFF);
        idle[2] = (uint8_t)(idle.size() >> 8);
        trace::PlayStream(idle, false, "idle");
        printf("[reset at %d]\n", (int)resetat);
        exit(0);
    });
    ASSERT_EQ(r.status, 0) << r.out;
    // Frames of 4 tics: the first sum above 2100.
    EXPECT_NE(r.out.find("[reset at 2104]"), std::string::npos) << r.out;
}
#endif

} // namespace
