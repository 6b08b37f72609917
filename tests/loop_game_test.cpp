// A new game's state, the play border around the view window, and the
// death sequence's turn towards the killer.
#include <gtest/gtest.h>

#include <vector>

#include "hv_game.h"
#include "qd_sd.h"
#include "qd_vh.h"
#include "render_fixture.h"

using namespace render_fixture;

// Packed record fields are compared through a copy (+field): the test
// macros would bind a reference to them.
namespace {

TEST(NewGame, ResetsTheWholeStateForAFreshGame)
{
    memset(&gamestate, 0x5a, sizeof(gamestate));
    startgame = false;
    NewGame(2, 1);
    EXPECT_TRUE(startgame);
    EXPECT_EQ(+gamestate.difficulty, 2);
    EXPECT_EQ(+gamestate.episode, 1);
    EXPECT_EQ(+gamestate.mapon, 0);
    EXPECT_EQ(+gamestate.nextextra, 40000);
    EXPECT_EQ(+gamestate.health, 100);
    EXPECT_EQ(+gamestate.ammo, 8);
    EXPECT_EQ(+gamestate.lives, 3);
    EXPECT_EQ(+gamestate.bestweapon, 1);
    EXPECT_EQ(+gamestate.weapon, 1);
    EXPECT_EQ(+gamestate.chosenweapon, 1);
    EXPECT_EQ(+gamestate.score, 0);
    EXPECT_EQ(+gamestate.oldscore, 0);
    EXPECT_EQ(+gamestate.keys, 0);
    EXPECT_EQ(+gamestate.TimeCount, 0);
    EXPECT_EQ(+gamestate.victoryflag, 0);
    // Every byte of the record, the second build's fill included.
    const byte *raw = (const byte *)&gamestate;
    EXPECT_EQ(raw[sizeof(gamestate) - 1], 0);
    startgame = false;
}

TEST(ElevatorBackTo, SecretLevelsLeadBackIntoTheirEpisode)
{
    const int32_t expect[6] = {1, 1, 7, 3, 5, 3};
    for (int e = 0; e < 6; e++)
        EXPECT_EQ(ElevatorBackTo[e], expect[e]);
}

Uint32 fakems = 200000;
std::vector<int> angles;
Uint32 TurningTicks(void)
{
    if (angles.empty() || angles.back() != player->angle)
        angles.push_back(player->angle);
    fakems += 150; // every frame of the turn is a long one: 10 tics
    return fakems;
}
void NoDelay(Uint32) {}
// Every reading of the turn's clock is a frame.
constexpr CLK_ClockRec kTurningClock = {TurningTicks, NoDelay, SDL_WaitEvent};

class PlayScreen : public ::testing::Test {
  protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(StartPagesAndScreen()) << SDL_GetError();
        InitRedShifts();
    }
    static void TearDownTestSuite() { StopPagesAndScreen(); }
    void SetUp() override
    {
        BuildTables();
        SetupWalls();
        bordercol = 127;
        SDL_FillRect(screenBuffer, NULL, 0xee);
    }
    void TearDown() override
    {
        bordercol = 127;
        CLK_Clock = CLK_SDLClock;
    }
    static byte At(int x, int y) { return ((byte *)screenBuffer->pixels)[y * screenBuffer->pitch + x]; }
};

TEST_F(PlayScreen, BorderAndFrameAroundAWindowedView)
{
    NewViewSize(19); // 304 x 182: x 8, y 9 above the 40-row status bar
    const int x = 8, y = 9, H = 240, L = 40;
    DrawPlayBorder();
    EXPECT_EQ(At(0, 0), 127);
    EXPECT_EQ(At(319, H - L - 1), 127);
    EXPECT_EQ(At(x + 100, y + 50), 0);                 // the view window is cleared
    EXPECT_EQ(At(x + 100, y - 1), 0);                  // top of the frame
    EXPECT_EQ(At(x - 1, y + 50), 0);                   // left
    EXPECT_EQ(At(x + 100, y + 182), 125);              // bottom, lit
    EXPECT_EQ(At(x + 304, y + 50), 125);               // right, lit
    EXPECT_EQ(At(x - 1, y + 182), 124);                // bottom-left corner
    EXPECT_EQ(At(0, H - 1), 127);                      // beside the status bar
    EXPECT_EQ(At(7, H - L), 127);
    EXPECT_EQ(At(8, H - L), 0xee);                     // the bar itself is left alone
    EXPECT_EQ(At(312, H - 1), 127);
    EXPECT_EQ(At(311, H - 1), 0xee);

    // The sides alone: the same border without the window's inside.
    SDL_FillRect(screenBuffer, NULL, 0xee);
    DrawPlayBorderSides();
    EXPECT_EQ(At(0, 0), 127);
    EXPECT_EQ(At(x + 100, y + 50), 0xee);
    EXPECT_EQ(At(x + 100, y + 182), 125);
    EXPECT_EQ(At(x - 1, y + 182), 124);
    EXPECT_EQ(At(0, H - 1), 0xee);
}

TEST_F(PlayScreen, AnotherBorderColourPaintsAroundTheStatusBarToo)
{
    NewViewSize(19);
    bordercol = 100;
    DrawPlayBorder();
    const int H = 240;
    EXPECT_EQ(At(0, 0), 100);
    EXPECT_EQ(At(100, H - 1), 100);     // below the bar
    EXPECT_EQ(At(20, H - 3), 99);       // the bevel's three shades
    EXPECT_EQ(At(200, H - 3), 98);
    EXPECT_EQ(At(300, H - 3), 97);
    EXPECT_EQ(At(311, H - 30), 98);
    EXPECT_EQ(At(311, H - 10), 97);
    EXPECT_EQ(At(100, H - 20), 0xee);   // inside the bar
}

TEST_F(PlayScreen, AFullScreenViewGetsOnlyTheStatusBarSurroundings)
{
    NewViewSize(21);
    DrawPlayBorder();
    EXPECT_EQ(At(100, 100), 0xee);
    EXPECT_EQ(At(0, 239), 127);
    SDL_FillRect(screenBuffer, NULL, 0xee);
    DrawPlayBorderSides();
    for (int y = 0; y < 240; y += 7)
        for (int x = 0; x < 320; x += 5)
            ASSERT_EQ(At(x, y), 0xee) << x << "," << y;
    NewViewSize(19);
}

struct DeathCase {
    int angle;            // the player's
    double kx, ky;        // the killer's place, or no killer when kx < 0
    int target;
    bool clockwise;
};

void PrintTo(const DeathCase &c, std::ostream *os) { *os << c.angle << " to " << c.target; }

class DeathTurn : public PlayScreen, public ::testing::WithParamInterface<DeathCase> {};

TEST_P(DeathTurn, TurnsTheShorterWayAndTakesALife)
{
    const DeathCase &c = GetParam();
    NewViewSize(21); // no status-bar redraws
    ClearLevel(20.5, 20.5, c.angle);
    for (int i = 0; i < 64; i++)
        tilemap[i][0] = tilemap[i][63] = tilemap[0][i] = tilemap[63][i] = 1;
    objstruct *killer = NULL;
    if (c.kx >= 0) {
        static statestruct s_killer = {0, 0, 0, NULL, NULL, NULL};
        killer = GetNewActor();
        killer->state = &s_killer;
        killer->activity = ac_yes;
        killer->x = (int32_t)(c.kx * 65536);
        killer->y = (int32_t)(c.ky * 65536);
    }
    killerobj = killer;
    NewGame(1, 0);
    gamestate.lives = 2;
    gamestate.health = 0;
    gamestate.keys = 3;
    gamestate.ammo = 40;
    gamestate.bestweapon = 3;
    startgame = false;
    screenfaded = false;
    tics = 10;
    angles.clear();
    CLK_Clock = kTurningClock;

    Died();

    EXPECT_EQ(+player->angle, c.target);
    ASSERT_GE(angles.size(), 2u);
    for (size_t i = 1; i < angles.size(); i++) {
        int step = angles[i] - angles[i - 1];
        if (step > 180)
            step -= 360;
        else if (step < -180)
            step += 360;
        EXPECT_LE(abs(step), 20) << i;
        EXPECT_NE(step, 0);
        EXPECT_EQ(step < 0, c.clockwise) << "step " << i << " of " << step;
    }
    EXPECT_EQ(+gamestate.lives, 1);
    EXPECT_EQ(+gamestate.health, 100);
    EXPECT_EQ(+gamestate.weapon, 1);
    EXPECT_EQ(+gamestate.bestweapon, 1);
    EXPECT_EQ(+gamestate.ammo, 8);
    EXPECT_EQ(+gamestate.keys, 0);
    killerobj = NULL;
    NewViewSize(19);
}

INSTANTIATE_TEST_SUITE_P(
    Killers, DeathTurn,
    ::testing::Values(DeathCase{90, -1, 0, 270, true},        // no killer: straight back, clockwise
                      DeathCase{90, 20.5, 25.5, 270, true},   // exactly behind: clockwise as well
                      DeathCase{0, 20.5, 10.5, 90, false},    // north of an east-facing player: left
                      DeathCase{10, 30.5, 30.5, 314, true},   // south-east: right, across 0 (315 truncated)
                      DeathCase{350, 10.5, 19.5, 174, true},  // west, a little north: 176 right beats 184 left
                      DeathCase{300, 20.5, 10.5, 90, false}), // north: left, across 0
    [](const ::testing::TestParamInfo<DeathCase> &i) {
        return "From" + std::to_string(i.param.angle) + "To" + std::to_string(i.param.target) +
               (i.param.kx < 0 ? "NoKiller" : "");
    });

TEST_F(PlayScreen, TheLastDeathEndsTheGame)
{
    NewViewSize(21);
    ClearLevel(20.5, 20.5, 0);
    for (int i = 0; i < 64; i++)
        tilemap[i][0] = tilemap[i][63] = tilemap[0][i] = tilemap[63][i] = 1;
    killerobj = NULL;
    NewGame(1, 0);
    gamestate.lives = 0;
    gamestate.keys = 1;
    startgame = false;
    tics = 10;
    CLK_Clock = kTurningClock;
    Died();
    EXPECT_EQ(+gamestate.lives, -1);
    EXPECT_EQ(+gamestate.weapon, -1);  // nothing is handed out again
    EXPECT_EQ(+gamestate.keys, 1);
    NewViewSize(19);
}

} // namespace
