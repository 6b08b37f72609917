// The debug keys: each function's effect, with its prompts answered by keys
// typed on the test clock (Return answers every acknowledge).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "child.h"
#include "screen_fixture.h"
#include "typist.h"
#include "hv_agent.h"
#include "hv_debug.h"
#include "hv_draw.h"
#include "hv_game.h"
#include "hv_inter.h"
#include "hv_main.h"
#include "hv_play.h"
#include "qd_ca.h"
#include "qd_in.h"
#include "qd_us_1.h"
#include "qd_vh.h"
#include "qd_vl.h"

namespace {

#if QD_SECOND_GAME
const char *kSet = "kvd";
#else
const char *kSet = "hv6";
#endif

// Shared by the tests of one process: the level is set up once, and whatever a test changes in it
// stays for the next one. That is why tests put back or preset the globals they touch.
bool started = false;

class Debug : public ::testing::Test {
protected:
    // A fatal failure here returns at once, and googletest then skips the test body, so no test
    // runs without graphics.
    void SetUp() override
    {
        if (!screen_fixture::StartScreensOnce(kSet))
            FAIL() << "no built-in data set (the build writes it: build the dataset target)";
        if (!started) {
            started = true;
            NewViewSize(15);
            // Zeroing leaves episode and mapon at 0, so the level set up below is the first map of
            // the first episode.
            memset(&gamestate, 0, sizeof(gamestate));
            gamestate.difficulty = 1;
            gamestate.health = 100;
            gamestate.lives = 3;
            SetupGameLevel();
        }
        ClearSplitVWB();
        fontnumber = 0;
        // The end-level and warp tests leave another playstate behind, so it is reset for every
        // test.
        playstate = ex_stillplaying;
    }

    // Runs the function of key k and returns DebugKeys' result.
    int Press(std::initializer_list<int> held, const std::string &typed = "")
    {
        // Typed text goes to line input through its pause; without one,
        // Return is pressed for the windows that wait for a key.
        std::unique_ptr<Typist> t;
        if (typed.empty()) {
            t.reset(new Typist());
        } else {
            LineTyper::Type(typed.c_str());
            test_clock::onSleep = LineTyper::OnSleep;
        }
        // Must come before the held keys are set, as it would wipe them; a key left down from
        // earlier could start a second function.
        IN_ClearKeysDown();
        for (int k : held)
            Keyboard[k] = 1;
        int r = DebugKeys();
        for (int k : held)
            Keyboard[k] = 0;
        test_clock::onSleep = nullptr;
        // Drops text that no prompt took, so it can't answer the next one.
        LineTyper::Clear();
        return r;
    }
};

// The position window reads an actor's flags only from a real actor entry:
// codes up to 0xFFFF are no addresses.
TEST_F(Debug, PositionWindowTakesOnlyActorsForActors)
{
    // The player's own cell is overwritten for the test and restored after it, since later tests
    // use the same level.
    const uintptr_t keep = actorat[player->cellx][player->celly];
    for (uintptr_t cell : {(uintptr_t)0x100, (uintptr_t)0x7FFF, (uintptr_t)0xFFFF, (uintptr_t)&objlist[1]}) {
        actorat[player->cellx][player->celly] = cell;
        EXPECT_EQ(Press({SDLK_f}), 1);
    }
    actorat[player->cellx][player->celly] = keep;
    SUCCEED();
}

// The accepted numbers step by 4: 29 gives 127 + 116 = 243, 30 starts again at 19, and 56 gives 19
// + 104 = 123. Both 57 and 99 give 127. Input without a number, or Escape, keeps the colour and
// returns 1 instead of 0.
TEST_F(Debug, BorderColourFromTheTypedNumber)
{
    const struct {
        const char *typed;
        int colour;   // -1: unchanged
    } cases[] = {
        {"0", 127}, {"29", 243}, {"30", 19}, {"56", 123}, {"57", 127}, {"99", 127},
        {"-", -1}, {"\x1b", -1},
    };
    for (const auto &c : cases) {
        // No row expects 77, so an unchanged colour can't be mistaken for a set one.
        bordercol = 77;
        int r = Press({SDLK_b}, c.typed);
        if (c.colour < 0) {
            EXPECT_EQ(bordercol, 77) << c.typed;
            EXPECT_EQ(r, 1) << c.typed;
        } else {
            EXPECT_EQ(bordercol, c.colour) << c.typed;
            EXPECT_EQ(r, 0) << c.typed;
        }
    }
    bordercol = 127;
}

// With both keys held, the level ends and god mode still advances; the result 1 comes from the god
// mode window, as the end key alone returns 0. God mode cycles 0, 1, 2, 0.
TEST_F(Debug, EndLevelCombinesWithGodMode)
{
    godmode = 0;
    EXPECT_EQ(Press({SDLK_e, SDLK_g}), 1);
    EXPECT_EQ(playstate, ex_completed);
    EXPECT_EQ(godmode, 1);
    Press({SDLK_g});
    EXPECT_EQ(godmode, 2);
    Press({SDLK_g});
    EXPECT_EQ(godmode, 0);
    // The end-level key alone, and no function key at all.
    playstate = ex_stillplaying;
    EXPECT_EQ(Press({SDLK_e}), 0);
    EXPECT_EQ(playstate, ex_completed);
    EXPECT_EQ(Press({}), 0);
}

// Ammo grows by 50 up to 99: 80 stops at 99, 20 becomes 70. A pistol turns into a machine gun,
// while a chaingun is kept.
TEST_F(Debug, FreeItems)
{
    const struct {
        int ammo, best;
        int ammoAfter, bestAfter;
    } cases[] = {{80, wp_pistol, 99, wp_machinegun}, {20, wp_chaingun, 70, wp_chaingun}, {0, wp_chaingun, 50, wp_chaingun}};
    for (const auto &c : cases) {
        gamestate.ammo = (int16_t)c.ammo;
        gamestate.bestweapon = gamestate.weapon = gamestate.chosenweapon = c.best;
        gamestate.health = 10;
        // The score carries over from row to row, so each gain is measured from here.
        const int32_t score = gamestate.score;
        Press({SDLK_i});
        EXPECT_EQ(+(gamestate.ammo), c.ammoAfter);
        int32_t best = gamestate.bestweapon;
        EXPECT_EQ(best, c.bestAfter);
        EXPECT_EQ(+(gamestate.health), 100);
        int32_t now = gamestate.score;
        EXPECT_EQ(now, score + 100000);
    }
}

// Each prompt gets a refused number before an accepted one. Levels are typed from 1 but stored
// from 0, so 10 becomes 9; key 3 sets bit 2, value 4.
TEST_F(Debug, TypedNumbersInRangeOnly)
{
    gamestate.mapon = 2;
    Press({SDLK_w}, "0");
    Press({SDLK_w}, "11");
    EXPECT_EQ(+(gamestate.mapon), 2);
    EXPECT_EQ(playstate, ex_stillplaying);
    Press({SDLK_w}, "10");
    EXPECT_EQ(+(gamestate.mapon), 9);
    EXPECT_EQ(playstate, ex_warped);

    gamestate.keys = 0;
    Press({SDLK_k}, "5");
    EXPECT_EQ(+(gamestate.keys), 0);
    Press({SDLK_k}, "3");
    EXPECT_EQ(+(gamestate.keys), 4);

    singlestep = 0;
    Press({SDLK_s}, "51");
    EXPECT_EQ(singlestep, 0);
    Press({SDLK_s}, "14");
    EXPECT_EQ(singlestep, 14);
    singlestep = 0;

    extravbls = 0;
    Press({SDLK_v}, "9");
    EXPECT_EQ(extravbls, 0);
    Press({SDLK_v}, "8");
    EXPECT_EQ(extravbls, 8);
    extravbls = 0;
}

TEST_F(Debug, SwitchesToggle)
{
    noclip = false;
    Press({SDLK_n});
    EXPECT_TRUE(noclip);
    Press({SDLK_n});
    EXPECT_FALSE(noclip);
    const bool fps = fpscounter;
    Press({SDLK_d});
    EXPECT_NE(fpscounter, fps);
    fpscounter = fps;
    // The windows that only show something come back for a border redraw.
    EXPECT_EQ(Press({SDLK_c}), 1);
    EXPECT_EQ(Press({SDLK_l}), 1);
    EXPECT_EQ(Press({SDLK_f}), 1);
    EXPECT_EQ(Press({SDLK_o}), 1);
    EXPECT_EQ(Press({SDLK_t}), 1);
    EXPECT_EQ(Press({SDLK_x}), 1);
}

TEST_F(Debug, ScreenshotTakesTheFirstFreeNumber)
{
    // The picture goes to the current folder, so the test moves into an empty one. Numbers 0, 1
    // and 3 are taken, so 2 must be filled and 3 left untouched.
    std::string dir = MakeTempDir("debug_shots");
    ScopedCwd cwd(dir);
    for (const char *n : {"HSHOT000.BMP", "HSHOT001.BMP", "HSHOT003.BMP"})
        WriteFileBytes(dir + "/" + n, "x");
    Press({SDLK_p});
    struct stat st;
    ASSERT_EQ(stat((dir + "/HSHOT002.BMP").c_str(), &st), 0);
    EXPECT_GT(st.st_size, 1000);
    EXPECT_EQ(ReadFileBytes(dir + "/HSHOT003.BMP"), "x");
}

TEST_F(Debug, QuitKeyIsACleanExit)
{
    // Quitting ends the process, hence the child. Status 3 would mean that DebugKeys returned.
    ChildResult r = RunChild([&] {
        Keyboard[SDLK_q] = 1;
        DebugKeys();
        exit(3);
    });
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0) << r.out;
}

} // namespace
