// The screens between levels: big letters, the high-score rule and its name
// entry, and the level-completed count under a controlled clock.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "child.h"
#include "screen_fixture.h"
#include "hv_agent.h"
#include "hv_def.h"
#include "hv_game.h"
#include "hv_inter.h"
#include "hv_main.h"
#include "hv_menu.h"
#include "qd_ca.h"
#include "qd_in.h"
#include "qd_us_1.h"
#include "qd_vh.h"
#include "qd_vl.h"

namespace {

#if QD_SECOND_GAME
const char *kSet = "kvd";
constexpr int kLetterA = 44, kDigit0 = 33, kColon = 32, kExclaim = 70, kLump0 = 31, kLump1 = 73;
#else
const char *kSet = "hv6";
constexpr int kLetterA = 65, kDigit0 = 54, kColon = 53, kExclaim = 91, kLump0 = 52, kLump1 = 94;
#endif

// Every pause brings a key press with it.
void SpaceOnPause(Uint32)
{
    test_clock::PushKey(SDLK_SPACE, true);
    test_clock::PushKey(SDLK_SPACE, false);
}

// Keys typed on the test clock from firstMs on, one every 60 ms, then
// (optionally) a key pressed every 30 ms, which answers every acknowledge
// wait.
struct KeyFeeder {
    std::vector<SDLKey> keys;
    bool repeat = true;
    SDLKey repeatKey = SDLK_SPACE;
    uint32_t firstMs = 60;

    static void Push(SDLKey k, bool down) { test_clock::PushKey(k, down); }
    void Start()
    {
        std::vector<test_clock::Tap> taps;
        for (size_t i = 0; i < keys.size(); i++)
            taps.push_back({firstMs + 60 * (uint32_t)i, keys[i], 30});
        test_clock::Script(taps);
        test_clock::repeatKey = repeat ? repeatKey : SDLK_UNKNOWN;
        test_clock::repeatMs = 30;
        test_clock::nextRepeatUs = test_clock::nowUs + (uint64_t)(firstMs + 60 * keys.size()) * 1000;
    }
    ~KeyFeeder()
    {
        test_clock::Script({});
        test_clock::repeatKey = SDLK_UNKNOWN;
        SDL_Event ev;
        while (SDL_PollEvent(&ev))
            ;
        IN_ClearKeysDown();
    }
};

std::vector<byte> BufferCopy()
{
    std::vector<byte> v(bufferPitch * screenHeight);
    memcpy(v.data(), screenBuffer->pixels, v.size());
    return v;
}

// The screen as it stood at the first wait for input.
std::vector<byte> ackShot;
void ShotAtWait(void)
{
    if (ackShot.empty())
        ackShot = BufferCopy();
    KeyFeeder::Push(SDLK_ESCAPE, true);
    KeyFeeder::Push(SDLK_ESCAPE, false);
}

#if !QD_SECOND_GAME
// The picture's rectangle of shot (its first rows only, if given) holds
// exactly what VWB_DrawPic puts there.
bool ShowsPic(const std::vector<byte> &shot, int x, int y, int pic, int rows = 1000)
{
    memset(screenBuffer->pixels, 0, bufferPitch * screenHeight);
    VWB_DrawPic(x, y, pic);
    const std::vector<byte> want = BufferCopy();
    const int w = pictable[pic - 3].width, h = std::min<int>(pictable[pic - 3].height, rows);
    x &= ~7;
    for (int r = y; r < y + h; r++)
        for (int col = x; col < x + w; col++)
            if (shot[r * bufferPitch + col] != want[r * bufferPitch + col])
                return false;
    return true;
}
#endif

class Screens : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!screen_fixture::StartScreensOnce(kSet))
            FAIL() << "no built-in data set (the build writes it: build the dataset target)";
        NewViewSize(15);
        test_clock::Use(0);
        ClearSplitVWB();
    }

    std::vector<byte> Screen() { return BufferCopy(); }
    void Clear() { memset(screenBuffer->pixels, 0, bufferPitch * screenHeight); }
};

#if !QD_SECOND_GAME
// The disk of the load and save screens turns between its two pictures,
// the first one first; at (0, 0) it stays away.
TEST_F(Screens, TheDiskTurnsBetweenItsTwoPictures)
{
    CA_CacheGrChunk(35);
    CA_CacheGrChunk(36);
    const int expect[] = {35, 36, 35};
    for (int pic : expect) {
        memset(screenBuffer->pixels, 0, bufferPitch * screenHeight);
        DiskFlopAnim(0, 0);
        DiskFlopAnim(104, 85);
        const std::vector<byte> shot = BufferCopy();
        EXPECT_TRUE(ShowsPic(shot, 104, 85, pic)) << pic;
        EXPECT_FALSE(ShowsPic(shot, 104, 85, pic == 35 ? 36 : 35)) << pic;
    }
}
#endif

TEST_F(Screens, WriteSetsBigLettersOnTheirPlaces)
{
    CacheLump(kLump0, kLump1);
    // Lower case is drawn as capitals; a line break goes 16 pixels down to
    // the starting column; signs are half as wide as letters.
    Clear();
    Write(2, 3, "ab\nC1:!d");
    const std::vector<byte> got = Screen();

    Clear();
    VWB_DrawPic(16, 24, kLetterA);
    VWB_DrawPic(32, 24, kLetterA + 1);
    VWB_DrawPic(16, 40, kLetterA + 2);
    VWB_DrawPic(32, 40, kDigit0 + 1);
    VWB_DrawPic(48, 40, kColon);
    VWB_DrawPic(56, 40, kExclaim);
    VWB_DrawPic(64, 40, kLetterA + 3);
    EXPECT_TRUE(got == Screen());

    // Signs without a big letter and spaces leave a gap only.
    Clear();
    Write(0, 0, "; #a");
    const std::vector<byte> gap = Screen();
    Clear();
    VWB_DrawPic(48, 0, kLetterA);
    EXPECT_TRUE(gap == Screen());
    UnCacheLump(kLump0, kLump1);
}

struct ScoreCase {
    int32_t score;
    word level;
    int place;   // -1: not entered
};

TEST_F(Screens, HighScoresInsertAfterEqualEntries)
{
    const ScoreCase cases[] = {
        {8000, 1, 2},   // below the equal entry
        {8000, 2, 1},   // a higher level reached goes above it
        {9500, 1, 0},
        {3001, 1, 6},   // last place, the old one drops out
        {3000, 1, -1},  // equal to the last entry: not entered
        {100, 9, -1},
    };
    for (const ScoreCase &c : cases) {
        for (int i = 0; i < MaxScores; i++) {
            snprintf(Scores[i].name, sizeof(Scores[i].name), "old%d", i);
            Scores[i].score = 9000 - 1000 * i;
            Scores[i].completed = 1;
            Scores[i].episode = 0;
        }
        gamestate.episode = 0;
        KeyFeeder feed;
        feed.keys = {SDLK_RETURN};
        feed.repeatKey = SDLK_RETURN;
        feed.Start();
        CheckHighScore(c.score, c.level);

        int found = -1;
        for (int i = 0; i < MaxScores; i++) {
            int32_t s = Scores[i].score;
            word l = Scores[i].completed;
            if (s == c.score && l == c.level && strncmp(Scores[i].name, "old", 3) != 0)
                found = i;
        }
        EXPECT_EQ(found, c.place) << c.score << "/" << c.level;
        // The others keep their order.
        int prev = 1 << 30;
        for (int i = 0; i < MaxScores; i++) {
            int32_t s = Scores[i].score;
            EXPECT_LE(s, prev);
            prev = s;
        }
        if (c.place >= 0 && c.place < MaxScores - 1) {
            EXPECT_EQ(+(Scores[MaxScores - 1].score), 9000 - 1000 * (MaxScores - 2));
        }
    }
}

TEST_F(Screens, HighScoreNameIsTyped)
{
    for (int i = 0; i < MaxScores; i++) {
        snprintf(Scores[i].name, sizeof(Scores[i].name), "old%d", i);
        Scores[i].score = 100;
        Scores[i].completed = 1;
    }
    gamestate.episode = 2;
    KeyFeeder feed;
    feed.keys = {SDLK_b, SDLK_o, SDLK_b, SDLK_RETURN};
    feed.repeat = false;
    feed.firstMs = 1000; // once the table has faded in
    feed.Start();
    CheckHighScore(5000, 4);
    EXPECT_STREQ(Scores[0].name, "bob");
    int32_t s = Scores[0].score;
    EXPECT_EQ(s, 5000);
    EXPECT_EQ(+(Scores[0].completed), 4);
    EXPECT_EQ(+(Scores[0].episode), 2);
    EXPECT_STREQ(Scores[1].name, "old0");
}

struct LevelCase {
    const char *name;
    int episode, map;
    int32_t time;            // level tics
    int kills, killtotal, secrets, secrettotal, treasures, treasuretotal;
    int32_t bonus;
    levelratiostruct ratios;
};

TEST_F(Screens, LevelCompletedCountsTheBonusAndRatios)
{
#if QD_SECOND_GAME
    // Level 1: par 1:30 like the first game's first map.
#endif
    const LevelCase cases[] = {
        {"exactly par", 0, 0, 90 * 70, 5, 10, 0, 0, 4, 4, 10000, {50, 0, 100, 90}},
        {"a tic early", 0, 0, 90 * 70 - 1, 1, 3, 1, 2, 0, 5, 500, {33, 50, 0, 89}},
        {"everything, 20 s early", 0, 0, 70 * 70, 2, 2, 3, 3, 7, 7, 40000, {100, 100, 100, 70}},
        {"99 of 100 is no perfect ratio", 0, 0, 90 * 70, 99, 100, 0, 0, 0, 0, 0, {99, 0, 0, 90}},
        {"two hours", 0, 0, 2 * 3600 * 70, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0, 5940}},
        // Only a damaged file holds these; the clock shows 00:00 and 99:00.
        {"negative time", 0, 0, -420000, 0, 0, 0, 0, 0, 0, 45000, {0, 0, 0, 0}},
        {"a year", 0, 0, INT32_MAX, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0, 5940}},
#if QD_SECOND_GAME
        // The third level's own par, 2:45: 65 s left.
        {"third level", 0, 2, 100 * 70, 0, 0, 0, 0, 0, 0, 32500, {0, 0, 0, 100}},
#else
        // The third floor's own par, 2:00: 20 s left.
        {"third floor", 0, 2, 100 * 70, 0, 0, 0, 0, 0, 0, 10000, {0, 0, 0, 100}},
#endif
    };
    Uint32 lastFull = 0;
    for (bool interrupt : {false, true}) {
        for (const LevelCase &c : cases) {
            memset(&gamestate, 0, sizeof(gamestate));
            gamestate.episode = (int16_t)c.episode;
            gamestate.mapon = (int16_t)c.map;
            mapon = c.map;
            gamestate.TimeCount = c.time;
            gamestate.killcount = (int16_t)c.kills;
            gamestate.killtotal = (int16_t)c.killtotal;
            gamestate.secretcount = (int16_t)c.secrets;
            gamestate.secrettotal = (int16_t)c.secrettotal;
            gamestate.treasurecount = (int16_t)c.treasures;
            gamestate.treasuretotal = (int16_t)c.treasuretotal;
            gamestate.score = 1000;
            gamestate.nextextra = 1 << 30;
            gamestate.lives = 3;
            memset(LevelRatios, 0x55, sizeof(LevelRatios));
            // Without interruption the feeder's first key comes long after
            // the counting; with it, the fade before the counting already
            // brings a key.
            KeyFeeder feed;
            feed.firstMs = 20000;
            feed.Start();
            test_clock::onSleep = interrupt ? SpaceOnPause : nullptr;
            const Uint32 before = test_clock::Ms();
            LevelCompleted();
            test_clock::onSleep = nullptr;
            const Uint32 elapsed = test_clock::Ms() - before;
            // Each full or empty ratio waits 240 ms after its count.
            if (c.bonus == 40000) {
                if (interrupt)
                    EXPECT_LT(elapsed + 700, lastFull) << "the count was not cut short";
                else
                    lastFull = elapsed;
            }
            int32_t score = gamestate.score;
            EXPECT_EQ(score, 1000 + c.bonus) << c.name << (interrupt ? " (interrupted)" : "");
            const levelratiostruct lr = LevelRatios[c.map];
            EXPECT_EQ(+(lr.kill), +(c.ratios.kill)) << c.name;
            EXPECT_EQ(+(lr.secret), +(c.ratios.secret)) << c.name;
            EXPECT_EQ(+(lr.treasure), +(c.ratios.treasure)) << c.name;
            EXPECT_EQ(+(lr.time), +(c.ratios.time)) << c.name;
        }
    }
}

TEST_F(Screens, SecretFloorsTakeTheBonusOnlyScreen)
{
#if QD_SECOND_GAME
    const int maps[] = {4, 9, 15, 17};
#else
    const int maps[] = {8, 9};
#endif
    for (int m : maps) {
        memset(&gamestate, 0, sizeof(gamestate));
        gamestate.mapon = (int16_t)m;
        mapon = m;
        gamestate.score = 10;
        gamestate.nextextra = 1 << 30;
        gamestate.TimeCount = 10;
        memset(LevelRatios, 0x55, sizeof(LevelRatios));
        KeyFeeder feed;
        feed.Start();
        LevelCompleted();
        int32_t score = gamestate.score;
        EXPECT_EQ(score, 15010) << m;
        if (m < LRpack) {
            EXPECT_EQ(+(LevelRatios[m].kill), 0x55555555) << m;
        }
    }
}

#if QD_SECOND_GAME
TEST_F(Screens, SecondDemoLevelEndsTheDemoWithAMessage)
{
    memset(&gamestate, 0, sizeof(gamestate));
    gamestate.mapon = 1;
    mapon = 1;
    gamestate.killtotal = 4;
    gamestate.killcount = 1;
    gamestate.TimeCount = 400 * 70;
    gamestate.nextextra = 1 << 30;
    KeyFeeder feed;
    feed.Start();
    LevelCompleted();
    EXPECT_EQ(+(LevelRatios[1].kill), 25);
    EXPECT_EQ(+(gamestate.score), 0);
}
#endif

TEST_F(Screens, BreathingSwitchesTheFaceWhenDue)
{
    CacheLump(kLump0, kLump1);
    test_clock::Use(100000);
    lastBreathTime = (int32_t)(test_clock::Ms() * 7 / 100);
    Clear();
    // 35 tics at most between changes once the face has changed.
    int changes = 0;
    std::vector<byte> last = Screen();
    for (int i = 0; i < 2000; i++) {
        HeroBreathe();
        std::vector<byte> now = Screen();
        if (now != last)
            changes++;
        last = now;
    }
    // 2000 * 5 ms = 10 s = 700 tics: about 700 / 36 changes.
    EXPECT_GE(changes, 18);
    EXPECT_LE(changes, 21);
    UnCacheLump(kLump0, kLump1);
}

TEST_F(Screens, PreloadBarIsFilledInProportion)
{
    ClearSplitVWB();
    WindowX = 48;
    WindowY = 56;
    WindowW = 224;
    WindowH = 48;
    Clear();
    PreloadUpdate(5, 10);
    // Box from x 53, 214 wide, at y 101 .. 102.
    EXPECT_EQ(((byte *)screenBuffer->pixels)[101 * bufferPitch + 53], 50);
    EXPECT_EQ(((byte *)screenBuffer->pixels)[102 * bufferPitch + 53], 55);
    EXPECT_EQ(((byte *)screenBuffer->pixels)[102 * bufferPitch + 53 + 106], 55);
    EXPECT_EQ(((byte *)screenBuffer->pixels)[102 * bufferPitch + 53 + 107], 0);
    PreloadUpdate(0, 10);
    EXPECT_EQ(((byte *)screenBuffer->pixels)[102 * bufferPitch + 53], 0);
}

TEST_F(Screens, EveryScreenDrawsInsideTheScreenAndReturns)
{
    KeyFeeder feed;
    feed.repeatKey = SDLK_ESCAPE;   // also leaves the end text
    feed.Start();
    DrawHighScores();
    PG13();
#if !QD_SECOND_GAME
    NonShareware();
#endif
    PreloadGraphics();

    // The victory screen is judged as it stands at its acknowledge wait.
    struct VictoryCase {
        int difficulty;
        int32_t seconds;   // of each of the eight maps
        int digits[4];
    };
    const VictoryCase cases[] = {
        {1, 60, {0, 8, 0, 0}},      // 8 minutes
        {3, 9000, {9, 9, 9, 9}},    // 1200 minutes: every digit a 9
        {1, -46 * 60, {0, 0, 0, 0}}, // only a damaged file: no time at all
    };
    for (const VictoryCase &c : cases) {
        SCOPED_TRACE(c.difficulty);
        memset(&gamestate, 0, sizeof(gamestate));
        gamestate.difficulty = (int16_t)c.difficulty;
        for (int i = 0; i < LRpack; i++)
            LevelRatios[i] = {100, 50, 25, c.seconds};
        Clear();
        const std::vector<byte> before = Screen();
        test_clock::onWaitEvent = ShotAtWait;
        ackShot.clear();
        Victory();
        test_clock::onWaitEvent = nullptr;
#if QD_SECOND_GAME
        EXPECT_TRUE(ackShot.empty()) << "the second game has no victory screen";
        EXPECT_TRUE(Screen() == before);
#else
        ASSERT_FALSE(ackShot.empty()) << "no acknowledge wait";
        CacheLump(kLump0, kLump1);
        CA_CacheGrChunk(48);
        const int x[4] = {113, 129, 153, 169};
        for (int d = 0; d < 4; d++) {
            EXPECT_TRUE(ShowsPic(ackShot, x[d], 64, kDigit0 + c.digits[d])) << d;
            EXPECT_FALSE(ShowsPic(ackShot, x[d], 64, kDigit0 + (c.digits[d] + 1) % 10)) << d;
        }
        // Averages 100, 50 and 25 ending at column 30.
        const struct { int col, row, digit; } shown[] = {
            {24, 14, 1}, {26, 14, 0}, {28, 14, 0}, {26, 16, 5}, {28, 16, 0}, {26, 18, 2}, {28, 18, 5},
        };
        for (const auto &d : shown)
            EXPECT_TRUE(ShowsPic(ackShot, d.col * 8, d.row * 8, kDigit0 + d.digit)) << d.col << "," << d.row;
        // The check-code frame only on the two highest difficulties (its
        // code is printed from row 72 on).
        EXPECT_EQ(ShowsPic(ackShot, 240, 64, 48, 8), c.difficulty >= 2);
        UNCACHEGRCHUNK(48);
        UnCacheLump(kLump0, kLump1);
#endif
    }
    // Results no level stores (a damaged file): digits that have pictures,
    // sums that do not overflow.
    for (int i = 0; i < LRpack; i++)
        LevelRatios[i] = {i % 2 ? INT32_MAX : -46, INT32_MAX, -1, -46 * 60};
    Victory();
}

} // namespace
