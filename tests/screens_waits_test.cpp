// How long the notice and high-score screens wait for a key, the second
// game's end-of-demo message, and where the high-score table puts its
// numbers; the waits run on the test clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen_fixture.h"
#include "hv_game.h"
#include "hv_inter.h"
#include "hv_main.h"
#include "hv_menu.h"
#include "qd_ca.h"
#include "qd_in.h"
#include "qd_us_1.h"
#include "qd_vh.h"
#include "qd_vl.h"
#include "test_clock.h"

namespace {

#if QD_SECOND_GAME
const char *kSet = "kvd";
#else
const char *kSet = "hv6";
#endif

struct Drawn {
    std::string s;
    int x, y;
};
std::vector<Drawn> drawn;
void RecordDraw(const char *s)
{
    drawn.push_back({s, (int)px, (int)py});
    VWB_DrawPropString(s);
}
bool DrewText(const std::string &s)
{
    for (const Drawn &d : drawn)
        if (d.s == s)
            return true;
    return false;
}

using test_clock::PushKey;

// The waits for input: a key once the clock reaches keyAtMs, or with every
// pause when keyOnDelay is set.
bool keyOnDelay;
Uint32 keyAtMs;
int acks;
void KeyAtTime(void)
{
    if (test_clock::Ms() >= keyAtMs) {
        PushKey(SDLK_SPACE, true);
        PushKey(SDLK_SPACE, false);
        acks++;
        keyAtMs = ~0u;
    }
}

// The time from the start of the first 5 ms poll of a wait for a key (the
// fades around it pause 8 ms a step) to the end of its last.
Uint32 pollStart, pollEnd;
bool polling;
void OnPause(Uint32 ms)
{
    if (keyOnDelay) {
        PushKey(SDLK_SPACE, true);
        PushKey(SDLK_SPACE, false);
        return;
    }
    if (ms == 5) {
        if (!polling)
            pollStart = test_clock::Ms() - 5;
        polling = true;
        pollEnd = test_clock::Ms();
    }
    KeyAtTime();
}
Uint32 Waited()
{
    polling = false;
    return pollEnd - pollStart;
}
Uint32 Tic(Uint32 ms) { return ms * 7 / 100; }
// The wait ended at the first of its 5 ms steps at which `tics` tics had
// passed, each reading counted in whole tics.
void ExpectWaitedTics(Uint32 tics)
{
    EXPECT_EQ(Tic(pollEnd) - Tic(pollStart), tics);
    EXPECT_EQ(Tic(pollEnd - 5) - Tic(pollStart), tics - 1);
    const Uint32 ms = Waited();
    EXPECT_GE(ms, tics * 100 / 7 - 15);
    EXPECT_LE(ms, tics * 100 / 7 + 15);
}

class Waits : public ::testing::Test {
  protected:
    void SetUp() override
    {
        if (!screen_fixture::StartScreensOnce(kSet))
            FAIL() << "no built-in data set (the build writes it: build the dataset target)";
        NewViewSize(15);
        test_clock::Use(0);
        test_clock::onSleep = OnPause;
        test_clock::onWaitEvent = KeyAtTime;
        USL_DrawString = RecordDraw;
        keyOnDelay = false;
        polling = false;
        drawn.clear();
        keyAtMs = ~0u;
        acks = 0;
        ClearSplitVWB();
    }
    void TearDown() override
    {
        USL_DrawString = VWB_DrawPropString;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        IN_ClearKeysDown();
    }
};

TEST_F(Waits, RatingNoticeWaits490TicsOrUntilAKey)
{
    // 490 tics of 1/70 s are 7000 ms.
    PG13();
    ExpectWaitedTics(490);
    keyAtMs = test_clock::Ms() + 248 + 248 + 1000; // a fade out, a fade in, 1 s
    PG13();
    EXPECT_EQ(acks, 1);
    EXPECT_EQ(Waited(), 1000u);
}

TEST_F(Waits, AScoreThatIsNotEnteredShowsTheTableFor500Tics)
{
    for (int i = 0; i < MaxScores; i++) {
        snprintf(Scores[i].name, sizeof(Scores[i].name), "old%d", i);
        Scores[i].score = 5000;
        Scores[i].completed = 1;
    }
    // 500 tics, about 7143 ms. The key comes 2 s into the second wait, which starts as far into its
    // screen as the first did.
    Uint32 start = test_clock::Ms();
    CheckHighScore(10, 1);
    const Uint32 before = pollStart - start;
    ExpectWaitedTics(500);
    start = test_clock::Ms();
    keyAtMs = start + before + 2000;
    CheckHighScore(10, 1);
    EXPECT_EQ(acks, 1);
    EXPECT_EQ(Waited(), 2000u);
    for (int i = 0; i < MaxScores; i++)
        EXPECT_STREQ(Scores[i].name, ("old" + std::to_string(i)).c_str());
}

TEST_F(Waits, OnlyTheSecondDemoLevelEndsWithTheDemoMessage)
{
    const std::vector<std::string> lines = {"This concludes your demo", "of Kelvane! Now,",
                                            "go to your local software", "store and buy it!"};
    for (int map : {0, 1}) {
        SCOPED_TRACE(map);
        memset(&gamestate, 0, sizeof(gamestate));
        gamestate.mapon = (int16_t)map;
        mapon = map;
        gamestate.TimeCount = 400 * 70;
        gamestate.nextextra = 1 << 30;
        drawn.clear();
        keyOnDelay = true;   // every breath brings a key: no counting
        keyAtMs = 0;
        acks = 0;
        LevelCompleted();
        keyOnDelay = false;
        const bool shown = QD_SECOND_GAME && map == 1;
        for (const std::string &l : lines)
            EXPECT_EQ(DrewText(l), shown) << l;
        EXPECT_EQ(acks, shown ? 1 : 0) << "the message waits for its own key";
    }
}

TEST_F(Waits, HighScoreNumbersEndAtTheirColumns)
{
    struct Entry {
        int32_t score;
        word level, episode;
    };
    const Entry entries[MaxScores] = {
        {123456, 10, 5}, {10000, 1, 0}, {9, 3, 2}, {70, 21, 1}, {5, 2, 0}, {4, 2, 0}, {0, 1, 0},
    };
    for (int i = 0; i < MaxScores; i++) {
        snprintf(Scores[i].name, sizeof(Scores[i].name), "n%d", i);
        Scores[i].score = entries[i].score;
        Scores[i].completed = entries[i].level;
        Scores[i].episode = entries[i].episode;
    }
    DrawHighScores();

#if QD_SECOND_GAME
    const int scoreEnd = 292, levelEnd = 194, shift = 0;
    fontnumber = 1;
#else
    const int scoreEnd = 264, levelEnd = 170, shift = 81;
    fontnumber = 0;
#endif
    auto Shifted = [](long n) {
        std::string s = std::to_string(n);
        for (char &c : s)
            c = (char)(c + shift);
        return s;
    };
    auto Width = [](const std::string &s) {
        word w, h;
        VW_MeasurePropString(s.c_str(), &w, &h);
        return (int)w;
    };
    auto At = [](const std::string &s, int y) {
        for (const Drawn &d : drawn)
            if (d.s == s && d.y == y)
                return d.x;
        return -1000;
    };
    for (int i = 0; i < MaxScores; i++) {
        SCOPED_TRACE(i);
        const int y = 76 + 16 * i;
        const std::string score = Shifted(entries[i].score), level = Shifted(entries[i].level);
        EXPECT_EQ(At(score, y), scoreEnd - Width(score));
#if QD_SECOND_GAME
        EXPECT_EQ(At("n" + std::to_string(i), y), 16);
        if (entries[i].level == 21)
            EXPECT_EQ(At(level, y), -1000) << "a picture in its place";
        else
            EXPECT_EQ(At(level, y), levelEnd - Width(level));
#else
        EXPECT_EQ(At("n" + std::to_string(i), y), 32);
        const std::string ep = "E" + std::to_string(entries[i].episode + 1) + "/L";
        EXPECT_EQ(At(ep, y), levelEnd - Width(level));
        EXPECT_EQ(At(level, y), levelEnd - Width(level) + Width(ep));
#endif
    }
}

} // namespace
