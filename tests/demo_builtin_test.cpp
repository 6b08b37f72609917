// The built-in demos played on the built-in data sets, the game loop driven
// by a demo stream, the start-level path of main, and demos whose header
// does not fit the data. Everything that starts the engine runs in a child:
// the parent never opens the audio device.
#include <gtest/gtest.h>

#include <atomic>

#include "child.h"
#include "key_presser.h"
#include "trace/trace.h"
#include "gp2x.h"
#include "hv_draw.h"
#include "hv_game.h"
#include "hv_main.h"
#include "hv_menu.h"
#include "hv_play.h"
#include "mkdata/mkdata.h"
#include "qd_ca.h"
#include "qd_in.h"
#include "qd_pm.h"
#include "qd_sd.h"
#include "qd_us_1.h"
#include "qd_vh.h"
#include "qd_vl.h"
#include "test_clock.h"

namespace {

#if QD_SECOND_GAME
const mk::SetId kSet = mk::SetId::KVD;
#else
const mk::SetId kSet = mk::SetId::HV1;
#endif

// The start-up of main up to the title loop, in the current folder, on a
// clock that only moves when asked, so the fixed demo frames never wait.
void StartEngine(void)
{
    char dir[4096];
    if (!getcwd(dir, sizeof dir))
        exit(4);
    trace::Start(dir);
}

std::string WriteSetDir(const std::string &name, const mk::SetData *data = nullptr)
{
    std::string dir = MakeTempDir(name);
    bool ok = data ? mk::WriteSetData(dir, *data) : mk::WriteSet(dir, kSet);
    EXPECT_TRUE(ok) << dir;
    return dir;
}

int Records(int demo)
{
    const int chunk = T_DEMO0 + demo;
    CA_CacheGrChunk(chunk);
    const byte *d = grsegs[chunk];
    return ((d[1] | (d[2] << 8)) - 4) / 3;
}

TEST(BuiltinDemos, EveryDemoRunsToItsEnd)
{
    std::string dir = WriteSetDir("demo_builtin");
    ChildResult r = RunChild([&] {
        ScopedCwd cwd(dir);
        StartEngine();
        for (int d = 0; d < NUMDEMOS; d++) {
            const int records = Records(d);
            PlayDemo(d);
            printf("demo %d: playstate %d time %d of %d records level %d\n", d, (int)playstate,
                   (int)gamestate.TimeCount, records, gamestate.mapon);
            // The stream plays out; the first game's demo 1 is scripted to
            // end in the player's death a few frames before its end.
            const bool death = !QD_SECOND_GAME && d == 1;
            bool played = playstate == ex_completed && gamestate.TimeCount == 4 * records;
            bool died = playstate == ex_died && gamestate.TimeCount < 4 * records &&
                        gamestate.TimeCount > 4 * records - 70;
            if ((death ? !died : !played) || demoplayback)
                exit(2);
        }
        exit(0);
    });
    EXPECT_TRUE(r.exited) << r.signal << "\n" << r.out;
    EXPECT_EQ(r.status, 0) << r.out;
    for (int d = 0; d < NUMDEMOS; d++)
        EXPECT_NE(r.out.find("demo " + std::to_string(d) + ": playstate "), std::string::npos) << r.out;
    ::testing::Test::RecordProperty("demos", r.out);
    printf("%s", r.out.c_str());
}

// The fixed 4-tic frames and the random table from its start make a demo
// come out the same every time it plays, however late on the clock: the
// whole state trace, enemies and all, is the same twice.
TEST(BuiltinDemos, APlayedDemoEndsTheSameWayTwice)
{
    std::string dir = WriteSetDir("demo_twice");
    ChildResult r = RunChild([&] {
        ScopedCwd cwd(dir);
        StartEngine();
        std::string trace[2];
        for (int pass = 0; pass < 2; pass++) {
            trace::PlayBuiltin(0);
            trace[pass] = trace::Out();
            CLK_Sleep(40);
        }
        printf("%s", trace[0].c_str());
        exit(trace[0] == trace[1] && trace[0].find("kills 1") != std::string::npos ? 0 : 2);
    });
    EXPECT_EQ(r.status, 0) << r.out;
}

// Clock hook: once the play loop runs on map 1, the player dies there with
// no lives left (the first game; the second ends its demo game on map 1).
bool killonmap1;
Uint32 KillingTicks(void)
{
    if (killonmap1 && gamestate.mapon == 1 && demoplayback && playstate == ex_stillplaying) {
        demoplayback = false;
        gamestate.lives = 0;
        playstate = ex_died;
    }
    return trace::FakeTicks();
}

TEST(GameLoopRun, ADemoStreamPlaysLevelAfterLevelUntilTheGameEnds)
{
    std::string dir = WriteSetDir("gameloop");
    ChildResult r = RunChild([&] {
        ScopedCwd cwd(dir);
        StartEngine();
        CA_CacheGrChunk(T_DEMO0);
        byte *data = grsegs[T_DEMO0];
        NewGame(1, 0);
        gamestate.score = gamestate.oldscore = 1234;
        demoptr = data + 4;
        lastdemoptr = data + (data[1] | (data[2] << 8));
        demoplayback = true;
        killonmap1 = !QD_SECOND_GAME;
        CLK_Clock.ms = KillingTicks;
        StartPressingBetweenLevels();
        GameLoop();
        StopPressing();
        printf("map %d lives %d playstate %d score %d ingame %d startgame %d\n", gamestate.mapon,
               gamestate.lives, (int)playstate, (int)gamestate.score, ingame, startgame);
        exit(0);
    });
    EXPECT_EQ(r.status, 0) << r.out;
    int map = -9, lives = -9, state = -9, score = -9, in = -9, start = -9;
    size_t at = r.out.find("map ");
    ASSERT_NE(at, std::string::npos) << r.out;
    ASSERT_EQ(sscanf(r.out.c_str() + at, "map %d lives %d playstate %d score %d ingame %d startgame %d", &map, &lives,
                     &state, &score, &in, &start),
              6);
    EXPECT_EQ(map, 1);
    // The score carries over from level to level (kills and the intermission
    // bonus only add to it).
    EXPECT_GE(score, 1234);
    EXPECT_EQ(in, 0);
    EXPECT_EQ(start, 0);
#if QD_SECOND_GAME
    // Map 0's demo completes it; completing map 1 ends the demo game.
    EXPECT_EQ(state, ex_completed);
    EXPECT_GE(lives, 3);
#else
    // Dying with no lives left is game over.
    EXPECT_EQ(state, ex_died);
    EXPECT_EQ(lives, -1);
#endif
}

#if !QD_SECOND_GAME
// main with a start level: the game starts there, and leaving it ends the
// program cleanly (here through the window's close event, with the
// configuration written).
std::atomic<bool> quitsent;
void ReportAtExit(void)
{
    printf("[at exit: episode %d map %d difficulty %d health %d quit sent %d]\n", gamestate.episode,
           gamestate.mapon, gamestate.difficulty, gamestate.health, quitsent.load());
    fflush(stdout);
}

TEST(StartLevel, MainStartsTheGivenLevelAndQuitsCleanly)
{
    std::string dir = WriteSetDir("startlevel");
    ChildResult r = RunChild([&] {
        ScopedCwd cwd(dir);
        // 300 ms into the level the window is closed.
        test_clock::Use(0);
        test_clock::onTime = [] {
            static uint64_t playing;
            if (ingame && !playing)
                playing = test_clock::nowUs;
            if (playing && !quitsent && test_clock::nowUs >= playing + 300000) {
                SDL_Event ev = {};
                ev.type = SDL_QUIT;
                quitsent = SDL_PushEvent(&ev) == 0;
            }
        };
        atexit(ReportAtExit);
        const char *args[] = {"korvath", "--velklevel", "3", "--hard", "--nowait", "--windowed"};
        QdMain(6, (char **)args);
        exit(5);
    });
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("[at exit: episode 0 map 3 difficulty 3 health 100 quit sent 1]"), std::string::npos)
        << r.out;
    EXPECT_FALSE(ReadFileBytes(dir + "/config.hv1").empty());
}
#endif

// Without a start level main goes round the title loop (with "--nowait"
// straight into the control panel) until the window is closed, which ends
// the program cleanly.
std::atomic<int> titlestep;
void ReportTitleAtExit(void)
{
    printf("[at exit: step %d ingame %d demoplayback %d]\n", titlestep.load(), ingame, demoplayback);
    fflush(stdout);
}

void PushKey(int type, SDLKey sym)
{
    SDL_Event ev = {};
    ev.type = (Uint8)type;
    ev.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    ev.key.keysym.sym = sym;
    SDL_PushEvent(&ev);
}

TEST(TitleLoop, GoesRoundUntilTheWindowIsClosed)
{
    std::string dir = WriteSetDir("titleloop");
    ChildResult r = RunChild([&] {
        ScopedCwd cwd(dir);
        // Past the title screens at 1.5 s (the first build skips them here),
        // and the window closed a second later.
        test_clock::Use(0);
        test_clock::onTime = [] {
            if (titlestep == 0 && test_clock::nowUs >= 1500000) {
                PushKey(SDL_KEYDOWN, SDLK_RETURN);
                PushKey(SDL_KEYUP, SDLK_RETURN);
                titlestep = 1;
            } else if (titlestep == 1 && test_clock::nowUs >= 2500000) {
                SDL_Event ev = {};
                ev.type = SDL_QUIT;
                SDL_PushEvent(&ev);
                titlestep = 2;
            }
        };
        atexit(ReportTitleAtExit);
        const char *args[] = {"korvath", "--nowait", "--windowed"};
        QdMain(3, (char **)args);
        exit(5);
    });
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("[at exit: step 2 ingame 0 demoplayback 0]"), std::string::npos) << r.out;
    EXPECT_FALSE(ReadFileBytes(dir + "/config." + mk::SetExt(kSet)).empty());
}

// --- demos that do not fit the data --------------------------------------------

struct BadDemo {
    const char *name;
    std::vector<uint8_t> bytes;
    const char *message;
};

void PrintTo(const BadDemo &c, std::ostream *os) { *os << c.name; }

class DemoHeader : public ::testing::TestWithParam<BadDemo> {};

TEST_P(DemoHeader, IsRefusedBeforeItPlays)
{
    const BadDemo &c = GetParam();
    mk::SetData data = mk::BuildSetData(kSet);
    data.graphics[T_DEMO0].present = true;
    data.graphics[T_DEMO0].data = c.bytes;
    std::string dir = WriteSetDir(std::string("demo_") + c.name, &data);
    ChildResult r = RunChild([&] {
        ScopedCwd cwd(dir);
        StartEngine();
        PlayDemo(0);
        printf("played\n");
        exit(0);
    });
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(
    Broken, DemoHeader,
    ::testing::Values(BadDemo{"short", {0, 4}, "PlayDemo: demo 0 is shorter than its header!"},
                      BadDemo{"long", {0, 0x28, 0x23, 0, 0, 0, 0}, "PlayDemo: demo 0 claims 9000 bytes but holds 7!"},
                      BadDemo{"tiny", {0, 3, 0, 0, 0, 0, 0}, "PlayDemo: demo 0 claims 3 bytes but holds 7!"},
                      BadDemo{"nomap", {45, 7, 0, 0, 0, 0, 0}, "PlayDemo: demo 0 names level 45, which this data set lacks!"},
                      BadDemo{"negative", {0xF0, 7, 0, 0, 0, 0, 0}, "PlayDemo: demo 0 names level -16, which this data set lacks!"}),
    [](const ::testing::TestParamInfo<BadDemo> &i) { return std::string(i.param.name); });

TEST(DemoHeaderOk, AnEmptyDemoEndsAtOnce)
{
    mk::SetData data = mk::BuildSetData(kSet);
    data.graphics[T_DEMO0].present = true;
    data.graphics[T_DEMO0].data = {0, 4, 0, 0};
    std::string dir = WriteSetDir("demo_empty", &data);
    ChildResult r = RunChild([&] {
        ScopedCwd cwd(dir);
        StartEngine();
        PlayDemo(0);
        printf("playstate %d time %d\n", (int)playstate, (int)gamestate.TimeCount);
        exit(0);
    });
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("playstate 1 time 4"), std::string::npos) << r.out;
}

} // namespace
