// The game loop from level to level on a built-in data set: where each way
// out of a level leads, what a death takes back and how the game ends. A
// frame hook decides how each level ends, at its first frame; a helper at
// the keys gets past the screens between the levels.
#include <gtest/gtest.h>

#include "child.h"
#include "key_presser.h"
#include "screen_fixture.h"
#include "trace/trace.h"

namespace {

struct Entry {
    int map;
    int32_t score, oldscore;
    bool fizzle;
    int lives;
};
std::vector<Entry> entries;

// How each entry into a level ends.
struct Ending {
    int32_t playstate;
    int32_t scored;    // points made in the level first
    bool lastlife;
};
#if QD_SECOND_GAME
const int kFirstMap = 3;
#else
const int kFirstMap = 0;
#endif
const Ending kEndings[] = {
    {ex_secretlevel, 500, false}, // the secret exit
    {ex_completed, 0, false},     // the secret level, then back
    {ex_died, 1000, false},       // a death with lives left: the same level again
    {ex_died, 0, true},           // the last life
};

Uint32 FlowTicks(void)
{
    // The play loop sets the play state to 0 before its first clock reading.
    if (ingame && playstate == ex_stillplaying) {
        entries.push_back(
            {gamestate.mapon, gamestate.score, gamestate.oldscore, fizzlein, gamestate.lives});
        if (entries.size() > 4) {
            // The game should be over: end a loop that goes on regardless.
            gamestate.lives = -100;
            playstate = ex_died;
            return trace::FakeTicks();
        }
        const Ending &e = kEndings[entries.size() - 1];
        gamestate.score += e.scored;
        if (e.lastlife)
            gamestate.lives = 0;
        playstate = e.playstate;
    }
    return trace::FakeTicks();
}

TEST(GameLoopFlow, SecretLevelAndBackThenADeathARetryAndTheEnd)
{
#if QD_SECOND_GAME
    const char *set = "kvd";
#else
    const char *set = "hv1";
#endif
    ChildResult r = RunChild([set] {
        trace::Start(SetDir(set).c_str());
        CLK_Clock.ms = FlowTicks;
        StartPressingBetweenLevels();
        NewGame(1, 0);
        gamestate.mapon = kFirstMap;
        playstate = ex_completed; // not yet in the play loop
        GameLoop();
        StopPressing();
        for (const Entry &e : entries)
            printf("[map %d score %d start %d fizzle %d lives %d]\n", e.map, (int)e.score, (int)e.oldscore, e.fizzle,
                   e.lives);
        printf("[end lives %d]\n", gamestate.lives);
        exit(0);
    });
    ASSERT_EQ(r.status, 0) << r.out;
    std::vector<Entry> seen;
    for (size_t at = r.out.find("[map "); at != std::string::npos; at = r.out.find("[map ", at + 1)) {
        Entry e;
        int fizzle;
        ASSERT_EQ(sscanf(r.out.c_str() + at, "[map %d score %d start %d fizzle %d lives %d]", &e.map, &e.score,
                         &e.oldscore, &fizzle, &e.lives),
                  5);
        e.fizzle = fizzle;
        seen.push_back(e);
    }
    ASSERT_EQ(seen.size(), 4u) << r.out;
#if QD_SECOND_GAME
    // The secret exit of map 3 leads to map 18, and completing it to map 4.
    const int maps[4] = {3, 18, 4, 4};
#else
    // The secret exit leads to map 9, and completing it to the map the
    // episode's table names (map 1 for the first episode).
    const int maps[4] = {0, 9, 1, 1};
#endif
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(seen[i].map, maps[i]) << "entry " << i + 1;
    // The score a level was entered with is kept at the level change ...
    EXPECT_GE(seen[1].score, 500);
    EXPECT_EQ(seen[1].oldscore, seen[1].score);
    // ... and after a death the retry starts from it again.
    EXPECT_EQ(seen[3].score, seen[2].score);
    EXPECT_EQ(seen[3].oldscore, seen[2].score);
    // Only the retry fizzles in; a life is gone; the last death ends it all.
    for (int i = 0; i < 3; i++)
        EXPECT_FALSE(seen[i].fizzle) << "entry " << i + 1;
    EXPECT_TRUE(seen[3].fizzle);
    EXPECT_EQ(seen[3].lives, seen[2].lives - 1);
    EXPECT_NE(r.out.find("[end lives -1]"), std::string::npos) << r.out;
}

} // namespace
