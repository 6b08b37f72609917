// The full-screen moments checked by what they draw: each screen is drawn
// into the 8-bit buffer on the built-in data set and compared with a picture
// that was looked at and found right (tests/golden). A screen is taken at
// the moment it waits for the player: the intermission screens on their
// first pause of a given length, the others when they return.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "child.h"
#include "golden.h"
#include "screen_fixture.h"
#include "typist.h"
#include "hv_agent.h"
#include "hv_debug.h"
#include "hv_def.h"
#include "hv_draw.h"
#include "hv_game.h"
#include "hv_inter.h"
#include "hv_main.h"
#include "hv_menu.h"
#include "hv_play.h"
#include "hv_text.h"
#include "qd_ca.h"
#include "qd_in.h"
#include "qd_pm.h"
#include "qd_us_1.h"
#include "qd_vh.h"
#include "qd_vl.h"

namespace {

#if QD_SECOND_GAME
const char *kSet = "kvd";
const std::string kPrefix = "kvd_";
#else
const char *kSet = "hv6";
const std::string kPrefix = "hv6_";
#endif

// On the test clock, a pause of `grabMs` copies the screen (the last such
// copy is kept, or the first with grabFirst) and, with ackOnGrab, brings a
// key press that the next acknowledge check sees.
Uint32 grabMs = 0;
bool grabFirst = false, ackOnGrab = false, grabbed = false;
std::vector<byte> grab;

std::vector<byte> ScreenCopy()
{
    const byte *p = (const byte *)screenBuffer->pixels;
    return std::vector<byte>(p, p + (size_t)bufferPitch * screenHeight);
}

// Line input is typed from the 5 ms pauses of its polls (LineTyper).
void OnPause(Uint32 ms)
{
    LineTyper::OnSleep(ms);
    if (!grabMs || ms != grabMs || (grabFirst && grabbed))
        return;
    grab = ScreenCopy();
    grabbed = true;
    if (ackOnGrab) {
        Typist::Push(SDLK_SPACE, true);
        Typist::Push(SDLK_SPACE, false);
    }
}

void TypeLine(const char *s) { LineTyper::Type(s); }

void GrabOn(Uint32 ms, bool first, bool ack)
{
    grabMs = ms;
    grabFirst = first;
    ackOnGrab = ack;
    grabbed = false;
    grab.clear();
}

bool started = false;

class Screen : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!screen_fixture::StartScreensOnce(kSet))
            FAIL() << "no built-in data set (the build writes it: build the dataset target)";
        if (!started) {
            started = true;
            CA_CacheGrChunk(STATUSBARPIC);
            {
                ScopedCwd cwd(SetDir(kSet));
                StartupQd(SU_PAGES, NULL);
            }
            viewsize = 15;
            StartupQd(SU_VIEW, NULL);
        }
        test_clock::Use(1000000);
        test_clock::onSleep = OnPause;
        LineTyper::Clear();
        grabMs = 0;
        // Keys typed ahead of a screen that ended earlier are not this
        // screen's.
        SDL_Event ev;
        while (SDL_PollEvent(&ev))
            ;
        IN_ClearKeysDown();
        ClearSplitVWB();
        bordercol = 127;
        fontnumber = 0;
        memset(screenBuffer->pixels, 0, (size_t)bufferPitch * screenHeight);
    }
    void TearDown() override { grabMs = 0; }

    // A game in progress on the play screen, as the game loop leaves it
    // before an intermission.
    static void NewGame(int difficulty, int episode, int map, int32_t score, int health, int ammo)
    {
        memset(&gamestate, 0, sizeof(gamestate));
        gamestate.difficulty = (int16_t)difficulty;
        gamestate.episode = (int16_t)episode;
        gamestate.mapon = (int16_t)map;
        mapon = map;
        gamestate.score = score;
        gamestate.nextextra = 40000;
        gamestate.lives = 3;
        gamestate.health = (int16_t)health;
        gamestate.ammo = (int16_t)ammo;
        gamestate.weapon = gamestate.bestweapon = gamestate.chosenweapon = wp_pistol;
    }
    static void PlayScreen(int episode, int map)
    {
        NewGame(2, episode, map, 31400, 76, 23);
        DrawPlayScreen();
    }

    static void ExpectScreen(const std::string &name, const std::vector<byte> &pixels)
    {
        ASSERT_EQ(pixels.size(), (size_t)bufferPitch * screenHeight) << name << ": the screen was never taken";
        EXPECT_GOLDEN(name.c_str(), pixels.data(), (int)screenWidth, (int)screenHeight, (int)bufferPitch, gamepal);
    }
};

// The face changes only when 35 tics have passed since it was last drawn;
// the screens below take less than that until they wait.
void FaceStill() { lastBreathTime = (int32_t)(test_clock::Ms() * 7 / 100); }

TEST_F(Screen, LevelCompletedWithCounts)
{
    // Map 1, par 1:30, finished in 0:58.5: the whole seconds count, 32 s
    // left, 16000 points; kills
    // 7 of 9 (77 %), one secret of 3 (33 %), every treasure (100 %, 10000).
    PlayScreen(0, 0);
    gamestate.TimeCount = 58 * 70 + 35;
    gamestate.killcount = 7;
    gamestate.killtotal = 9;
    gamestate.secretcount = 1;
    gamestate.secrettotal = 3;
    gamestate.treasurecount = 6;
    gamestate.treasuretotal = 6;
    FaceStill();
    GrabOn(5, false, true);
    LevelCompleted();
    EXPECT_EQ(+(gamestate.score), 31400 + 16000 + 10000);
    ExpectScreen(kPrefix + "level_completed", grab);
}

TEST_F(Screen, LevelCompletedBonusOnly)
{
#if QD_SECOND_GAME
    PlayScreen(0, 4);
#else
    PlayScreen(0, 8);
#endif
    gamestate.TimeCount = 1000;
    FaceStill();
    GrabOn(5, false, true);
    LevelCompleted();
    EXPECT_EQ(+(gamestate.score), 31400 + 15000);
    ExpectScreen(kPrefix + "level_bonus_only", grab);
}

TEST_F(Screen, HighScoreTableWithANewEntry)
{
    // Digits of every value, levels 1 .. 10, episodes 1 .. 6; the new score
    // goes in at place 3 and the last entry drops out. The second game shows
    // a picture for level 21.
    const struct {
        const char *name;
        int32_t score;
        word level, episode;
    } table[MaxScores] = {
        {"Ilse Varn", 987650, 10, 5}, {"Odo Brack", 123456, 9, 4}, {"Peri Lund", 40320, QD_SECOND_GAME ? 21 : 8, 3},
        {"Quill", 7890, 2, 2},        {"Rhea Moss", 1234, 1, 1},   {"Sten", 560, 3, 0},
        {"Tam", 9, 4, 0},
    };
    for (int i = 0; i < MaxScores; i++) {
        memset(&Scores[i], 0, sizeof(Scores[i]));
        strcpy(Scores[i].name, table[i].name);
        Scores[i].score = table[i].score;
        Scores[i].completed = table[i].level;
        Scores[i].episode = table[i].episode;
    }
    memset(&gamestate, 0, sizeof(gamestate));
    gamestate.episode = 2;
    TypeLine("ada k");
    CheckHighScore(24680, 7);
    EXPECT_STREQ(Scores[3].name, "ada k");
    ExpectScreen(kPrefix + "high_scores_new_entry", ScreenCopy());
}

#if !QD_SECOND_GAME

struct VictoryCase {
    const char *name;
    int difficulty;
    int32_t times[LRpack];   // seconds of the eight maps
};

class VictoryScreen : public Screen, public ::testing::WithParamInterface<VictoryCase> {};

TEST_P(VictoryScreen, ShowsTotalsAveragesAndCode)
{
    const VictoryCase &c = GetParam();
    // The sums 527, 405, 655 give averages 65, 50, 81, rounded down (to the
    // nearest they would be 66, 51, 82).
    const int32_t kill[LRpack] = {100, 90, 80, 70, 60, 50, 40, 37};
    const int32_t secret[LRpack] = {0, 100, 50, 33, 66, 25, 31, 100};
    const int32_t treasure[LRpack] = {100, 100, 100, 100, 100, 50, 50, 55};
    for (int i = 0; i < LRpack; i++)
        LevelRatios[i] = {kill[i], secret[i], treasure[i], c.times[i]};
    PlayScreen(0, 8);
    gamestate.difficulty = (int16_t)c.difficulty;
    GrabOn(8, true, false);
    {
        // Acknowledges the screen, then leaves the end text.
        Typist typist({}, SDLK_ESCAPE);
        Victory();
    }
    ExpectScreen(std::string("hv6_") + c.name, grab);
}

const VictoryCase kVictories[] = {
    // 20:34 in all; no check code below the two highest difficulties.
    {"victory_20_34", 1, {75, 80, 95, 200, 301, 120, 183, 180}},
    {"victory_20_34_code", 3, {75, 80, 95, 200, 301, 120, 183, 180}},
    // 99 minutes 59 seconds still shows the time; 100 minutes is 99:99.
    {"victory_99_59", 2, {750, 750, 750, 750, 750, 750, 750, 749}},
    {"victory_99_99", 3, {750, 750, 750, 750, 750, 750, 750, 750}},
};

INSTANTIATE_TEST_SUITE_P(Totals, VictoryScreen, ::testing::ValuesIn(kVictories),
                         [](const ::testing::TestParamInfo<VictoryCase> &info) { return std::string(info.param.name); });

TEST_F(Screen, HelpPageWithEveryCommand)
{
    // Comment, colour (both cases of hex digits), pictures on either side,
    // the middle, a bar over a picture, a located line, tabs, a timed
    // picture, a caret before a letter that is no command, and the number
    // of the page out of two.
    static char article[] =
        "^P first page\n"
        "^; this line must not show\n"
        "^G16,232,13\n"
        "^C4aPages ^C00are laid out word by word; a long line wraps at the "
        "margins and flows around the pictures.\n"
        "Left ^>Middle\n"
        "\tone\ttab\t\ttwo tabs\n"
        "^G66,16,9\n"
        "^B76,24,32,12\n"
        "^C9bBeside ^C00the picture the rows keep their new left margin "
        "until the picture ends, and ^Xnot a command is text.\n"
        "^L146,96\n"
        "^CE7Located ^C00at 146, 96.\n"
        "^T110,232,5,0\n"
        "^P\n"
        "The second page.\n"
        "^E\n";
    text = article;
    CacheLayoutGraphics();
    ASSERT_EQ(numpages, 2);
    fontnumber = 0;
    PageLayout(true);
    ExpectScreen("hv6_help_page", ScreenCopy());
}

// The debug windows over the view of the first map, each answered by keys
// typed from a thread.
struct DebugCase {
    const char *name;
    SDLKey key;
    const char *typed;   // line input, or NULL
};

class DebugWindow : public Screen, public ::testing::WithParamInterface<DebugCase> {
protected:
    void SetUp() override
    {
        Screen::SetUp();
        if (IsSkipped())
            return;
        godmode = 0;
        noclip = false;
        fpscounter = false;
        NewGame(1, 0, 0, 5000, 100, 8);
        SetupGameLevel();
        DrawPlayScreen();
        ThreeDRefresh();
        const levelratiostruct results[LRpack] = {
            {100, 100, 100, 125}, {75, 0, 33, 9},  {50, 66, 0, 60},     {0, 0, 0, 0},
            {99, 1, 98, 3599},    {12, 34, 56, 61}, {100, 50, 25, 600}, {7, 8, 9, 5940},
        };
        memcpy(LevelRatios, results, sizeof(results));
    }
};

TEST_P(DebugWindow, ShowsItsContents)
{
    const DebugCase &c = GetParam();
    std::string dir = MakeTempDir("golden_debug");
    ScopedCwd cwd(dir);   // the screenshot's file
    IN_ClearKeysDown();
    fontcolor = 0;
    backcolor = 15;
    Keyboard[c.key] = 1;
    if (c.typed) {
        // A prompt: no acknowledge follows the line input.
        TypeLine(c.typed);
        DebugKeys();
    } else {
        Typist typist;
        DebugKeys();
    }
    Keyboard[c.key] = 0;
    std::vector<byte> shown = ScreenCopy();
    if (c.key == SDLK_c) {
        // The end marker's address changes from run to run: its line is
        // checked against the printed address and then blanked.
        CenterWindow(17, 7);
        US_Print("\n");
        const int top = PrintY, left = WindowX, width = WindowW;
        std::vector<byte> line(shown.begin() + (size_t)top * bufferPitch,
                               shown.begin() + (size_t)(top + 10) * bufferPitch);
        VWB_Bar(left, top, width, 10, 15);
        char str[40];
        snprintf(str, sizeof(str), "laststatobj=%.8X", (unsigned)(uintptr_t)laststatobj);
        PrintX = (word)left;
        PrintY = (word)top;
        US_Print(str);
        const std::vector<byte> drawn = ScreenCopy();
        EXPECT_TRUE(std::equal(line.begin(), line.end(), drawn.begin() + (size_t)top * bufferPitch))
            << "the second line is not " << str;
        for (int y = top; y < top + 10; y++)
            memset(shown.data() + (size_t)y * bufferPitch + left, 0, (size_t)width);
    }
    if (c.key == SDLK_o) {
        // The right half shows actors by the low byte of their address,
        // which moves with the build: each is checked, then blanked.
        for (int x = 0; x < MAPSIZE; x++)
            for (int y = 0; y < MAPSIZE; y++)
                if (IsActorEntry(actorat[x][y])) {
                    byte *at = shown.data() + (size_t)(16 + 2 * y) * bufferPitch + 160 + 2 * x;
                    EXPECT_EQ(at[0], (byte)(actorat[x][y] & 0xff)) << x << ", " << y;
                    at[0] = at[1] = at[bufferPitch] = at[bufferPitch + 1] = 0;
                }
    }
    ExpectScreen(std::string("hv6_debug_") + c.name, shown);
}

const DebugCase kDebugWindows[] = {
    {"border_colour", SDLK_b, "42"},   // the border redrawn, the view cleared
    {"border_prompt", SDLK_b, "4\x1b"},
    {"object_counts", SDLK_c, NULL},
    {"fps_counter", SDLK_d, NULL},
    {"position", SDLK_f, NULL},
    {"god_mode", SDLK_g, NULL},
    {"free_items", SDLK_i, NULL},
    {"give_key", SDLK_k, "2"},
    {"level_results", SDLK_l, NULL},
    {"no_clipping", SDLK_n, NULL},
    {"overhead_map", SDLK_o, NULL},
    {"screenshot", SDLK_p, NULL},
    {"slow_motion", SDLK_s, "14"},
    {"extra_vbls", SDLK_v, "3"},
    {"warp", SDLK_w, "7"},
    {"extra_stuff", SDLK_x, NULL},
};

INSTANTIATE_TEST_SUITE_P(Functions, DebugWindow, ::testing::ValuesIn(kDebugWindows),
                         [](const ::testing::TestParamInfo<DebugCase> &info) { return std::string(info.param.name); });

#endif

} // namespace
