// Recording a demo from the level prompt to the file on disk, with scripted
// keys on a fake clock that the play loop's demo pacing shares.
// This program opens the (dummy) audio device, so it never forks.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "hv_agent.h"
#include "hv_def.h"
#include "hv_draw.h"
#include "hv_game.h"
#include "hv_play.h"
#include "menu_fixture.h"

using namespace menu_fixture;

namespace {

std::string DemoFile(char digit)
{
    std::string name = demoname;
    name[4] = digit;
    return name;
}

class DemoRecord : public ::testing::Test {
  protected:
    static void SetUpTestSuite()
    {
        StartPanel("demo_record", true);
        CA_CacheGrChunk(STATUSBARPIC);
        LoadLatchMem();
    }
    void SetUp() override
    {
        for (char d = '0'; d <= '9'; d++)
            unlink(DemoFile(d).c_str());
        godmode = 1;   // nothing in the level may end the recording early
        ingame = false;
        demorecord = demoplayback = false;
        NewViewSize(15);
    }
    void TearDown() override { godmode = 0; }
};

int DemoFilesWritten()
{
    int n = 0;
    for (char d = '0'; d <= '9'; d++)
        n += access(DemoFile(d).c_str(), F_OK) == 0;
    return n;
}

TEST_F(DemoRecord, AFullRecordingIsWrittenByteForByte)
{
    // Level 3; Up held from 2 s to 3 s of play, Ctrl from 4 s to 4.5 s; the
    // buffer fills after 2727 frames of 4 tics (about 156 s); demo number 7.
    const uint32_t play = 1000;   // the prompt is answered by then
    SetScript({{100, SDLK_3, 50},
               {300, SDLK_RETURN, 50},
               {play + 2000, SDLK_UP, 1000},
               {play + 4000, SDLK_LCTRL, 500},
               {play + 170000, SDLK_7, 50},
               {play + 170300, SDLK_RETURN, 50}},
              400000);
    RecordDemo();
    EXPECT_FALSE(demorecord);
    EXPECT_EQ(+gamestate.difficulty, 3);
    EXPECT_EQ(+gamestate.episode, 0);
    EXPECT_EQ(+gamestate.mapon, 2);
    EXPECT_TRUE(Drew("  Demo which level(1-" + std::string(QD_SECOND_GAME ? "21" : "60") + "): "));
    EXPECT_TRUE(Drew(" Demo number (0-9): "));

    const std::string file = ReadFileBytes(DemoFile('7'));
    ASSERT_EQ(file.size(), 8185u);
    EXPECT_EQ(DemoFilesWritten(), 1);
    const byte *d = (const byte *)file.data();
    EXPECT_EQ(d[0], 2);
    EXPECT_EQ(d[1] | d[2] << 8, 8185);
    EXPECT_EQ(d[3], 0);

    // Every frame is nothing, forward at 35 a tic (-35 as a byte), or fire.
    int forward = 0, fire = 0, firstForward = -1, lastForward = -1, firstFire = -1;
    for (int f = 0; f < 2727; f++) {
        const byte *r = d + 4 + 3 * f;
        const bool still = r[0] == 0 && r[1] == 0 && r[2] == 0;
        const bool fwd = r[0] == 0 && r[1] == 0 && r[2] == 0xDD;
        const bool shoot = r[0] == 1 && r[1] == 0 && r[2] == 0;
        ASSERT_TRUE(still || fwd || shoot) << "frame " << f << ": " << +r[0] << " " << +r[1] << " " << +r[2];
        if (fwd) {
            if (firstForward < 0)
                firstForward = f;
            lastForward = f;
            forward++;
        }
        if (shoot && firstFire < 0)
            firstFire = f;
        fire += shoot;
    }
    // One second is 70 tics, 17.5 frames; the runs are unbroken.
    EXPECT_NEAR(forward, 17.5, 1);
    EXPECT_EQ(lastForward - firstForward + 1, forward);
    EXPECT_NEAR(fire, 8.75, 1);
    // Fire came two seconds, 35 frames, after forward.
    EXPECT_NEAR(firstFire - firstForward, 35, 1);
}

TEST_F(DemoRecord, RefusedLevelsAndNumbersWriteNothing)
{
    struct Case {
        const char *name;
        std::vector<Tap> taps;
        bool played;
    };
    const uint32_t end = 170000;   // after the buffer has filled
    // The prompt fades in first (248 ms): keys typed during the fade would
    // reach the line input together, and only the last of them counts.
    const Case cases[] = {
        {"level 0", {{400, SDLK_0, 50}, {600, SDLK_RETURN, 50}}, false},
#if QD_SECOND_GAME
        {"level 22", {{400, SDLK_2, 50}, {500, SDLK_2, 50}, {600, SDLK_RETURN, 50}}, false},
        {"level 21, the last, plays",
         {{400, SDLK_2, 50}, {500, SDLK_1, 50}, {600, SDLK_RETURN, 50}, {end, SDLK_ESCAPE, 50}}, true},
#else
        {"level 61", {{400, SDLK_6, 50}, {500, SDLK_1, 50}, {600, SDLK_RETURN, 50}}, false},
#endif
        {"escape at the level", {{400, SDLK_ESCAPE, 50}}, false},
        {"escape at the number",
         {{400, SDLK_1, 50}, {600, SDLK_RETURN, 50}, {end, SDLK_ESCAPE, 50}}, true},
        {"a letter for the number",
         {{400, SDLK_1, 50}, {600, SDLK_RETURN, 50}, {end, SDLK_x, 50}, {end + 300, SDLK_RETURN, 50}}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        memset(&gamestate, 0, sizeof(gamestate));
        SetScript(c.taps, 400000);
        RecordDemo();
        EXPECT_EQ(DemoFilesWritten(), 0);
        EXPECT_EQ(Drew(" Demo number (0-9): "), c.played);
        EXPECT_EQ(gamestate.difficulty, c.played ? 3 : 0);
        EXPECT_FALSE(demorecord);
    }
}

} // namespace
