// Stepping one actor's state machine (DoActor) and the play loop's walk over
// the actor list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hv_game.h"
#include "qd_in.h"
#include "render_fixture.h"
#include "test_clock.h"

using namespace render_fixture;

// Packed record fields are compared through a copy (+field): the test
// macros would bind a reference to them.
namespace {

std::vector<std::string> happened;

void ActA(objstruct *) { happened.push_back("A"); }
void ActB(objstruct *) { happened.push_back("B"); }
void ThinkC(objstruct *) { happened.push_back("tC"); }
void ThinkA(objstruct *) { happened.push_back("tA"); }
void ActRemove(objstruct *ob)
{
    happened.push_back("gone");
    ob->state = NULL;
}
void ThinkRemove(objstruct *ob) { ob->state = NULL; }

// A: 5 tics, then B: 3 tics, then C: no duration.
statestruct s_c = {0, 0, 0, ThinkC, NULL, NULL};
statestruct s_b = {0, 0, 3, NULL, ActB, &s_c};
statestruct s_a = {0, 0, 5, ThinkA, ActA, &s_b};
statestruct s_end = {0, 0, 2, NULL, ActB, NULL};         // leads nowhere
statestruct s_removing = {0, 0, 1, NULL, ActRemove, &s_a};
statestruct s_thinkremove = {0, 0, 0, ThinkRemove, NULL, NULL};

// An action that switches the actor to X (as NewState does): the actor goes
// on in X's successor with X's duration added to its own.
statestruct s_xnext = {0, 0, 6, NULL, NULL, &s_c};
statestruct s_x = {0, 0, 4, NULL, ActB, &s_xnext};
void ActSwitch(objstruct *ob)
{
    happened.push_back("switch");
    ob->state = &s_x;
    ob->ticsleft = s_x.tictime;
}
statestruct s_switching = {0, 0, 1, NULL, ActSwitch, &s_b};

// Walking: the think routine moves the actor one tile east.
void ThinkStep(objstruct *ob) { ob->cellx = (uint16_t)(ob->cellx + 1); }
statestruct s_walk = {0, 0, 0, ThinkStep, NULL, NULL};
statestruct s_still = {0, 0, 0, NULL, NULL, NULL};

class DoActorTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        memset(actorat, 0, sizeof(actorat));
        memset(areabyplayer, 0, sizeof(areabyplayer));
        InitActorList();
        player->state = &s_still;
        player->flags = AF_NOMARK;
        happened.clear();
        tics = 1;
    }

    objstruct *Spawn(statestruct *state, int x, int y, int area = 0)
    {
        objstruct *ob = GetNewActor();
        ob->state = state;
        ob->ticsleft = state->tictime;
        ob->cellx = (uint16_t)x;
        ob->celly = (uint16_t)y;
        ob->area = (uint8_t)area;
        ob->activity = ac_yes;
        return ob;
    }
};

TEST_F(DoActorTest, CountsTicsThenRunsTheActionAndMovesOn)
{
    objstruct *ob = Spawn(&s_a, 5, 5);
    tics = 2;
    DoActor(ob);
    EXPECT_EQ(+ob->ticsleft, 3);
    EXPECT_EQ(+ob->state, &s_a);
    EXPECT_EQ(happened, (std::vector<std::string>{"tA"}));

    happened.clear();
    tics = 3; // exactly used up: the action runs, B starts with its whole time
    DoActor(ob);
    EXPECT_EQ(+ob->state, &s_b);
    EXPECT_EQ(+ob->ticsleft, 3);
    EXPECT_EQ(happened, (std::vector<std::string>{"A"}));
}

TEST_F(DoActorTest, ALongFramePassesThroughSeveralStatesRunningEachAction)
{
    objstruct *ob = Spawn(&s_a, 5, 5);
    tics = 10; // 5 - 10 = -5, + 3 = -2: through A and B into C
    DoActor(ob);
    EXPECT_EQ(+ob->state, &s_c);
    EXPECT_EQ(+ob->ticsleft, 0);
    EXPECT_EQ(happened, (std::vector<std::string>{"A", "B", "tC"}));

    // A state without duration is never left by time.
    happened.clear();
    tics = 10;
    DoActor(ob);
    DoActor(ob);
    EXPECT_EQ(+ob->state, &s_c);
    EXPECT_EQ(happened, (std::vector<std::string>{"tC", "tC"}));
}

TEST_F(DoActorTest, AnActionThatSwitchesStatesContinuesInTheNewStatesSuccessor)
{
    objstruct *ob = Spawn(&s_switching, 5, 5);
    tics = 3; // 1 - 3 = -2 is lost; X's 4 + its successor's 6
    DoActor(ob);
    EXPECT_EQ(+ob->state, &s_xnext);
    EXPECT_EQ(+ob->ticsleft, 10);
    EXPECT_EQ(happened, (std::vector<std::string>{"switch"}));
}

TEST_F(DoActorTest, NullStateRemovesTheActorAndTheListStaysLinked)
{
    objstruct *a = Spawn(&s_removing, 1, 1);
    objstruct *b = Spawn(&s_end, 2, 2);
    objstruct *c = Spawn(&s_thinkremove, 3, 3);
    objstruct *d = Spawn(&s_still, 4, 4);

    DoActor(a); // its action clears the state
    EXPECT_EQ(objfreelist, a);
    EXPECT_EQ(+a->next, b); // kept, so the walk goes on
    EXPECT_EQ(+player->next, b);

    tics = 2;
    DoActor(b); // the next state is null
    EXPECT_EQ(objfreelist, b);
    EXPECT_EQ(+b->prev, a);

    DoActor(c); // the think routine clears it
    EXPECT_EQ(objfreelist, c);
    EXPECT_EQ(+player->next, d);
    EXPECT_EQ(+d->prev, player);
    EXPECT_EQ(lastobj, d);
    // Removed actors leave no mark behind.
    EXPECT_EQ(actorat[1][1], 0u);
    EXPECT_EQ(actorat[3][3], 0u);

    // Records come back last freed first.
    EXPECT_EQ(GetNewActor(), c);
    EXPECT_EQ(GetNewActor(), b);
}

TEST_F(DoActorTest, MarksItsTileByItsFlags)
{
    objstruct *walker = Spawn(&s_walk, 10, 10);
    actorat[10][10] = (uintptr_t)walker;
    DoActor(walker);
    EXPECT_EQ(actorat[10][10], 0u);
    EXPECT_EQ(actorat[11][10], (uintptr_t)walker);

    objstruct *nomark = Spawn(&s_walk, 20, 20);
    nomark->flags = AF_NOMARK;
    actorat[20][20] = 7; // not its to clear
    DoActor(nomark);
    EXPECT_EQ(actorat[20][20], 7u);
    EXPECT_EQ(actorat[21][20], 0u);

    // A body enters itself only where nothing stands.
    objstruct *body = Spawn(&s_still, 30, 30);
    body->flags = AF_SOFTMARK;
    objstruct *other = Spawn(&s_still, 30, 30);
    actorat[30][30] = (uintptr_t)other;
    DoActor(body);
    EXPECT_EQ(actorat[30][30], (uintptr_t)other);
    actorat[30][30] = 0;
    DoActor(body);
    EXPECT_EQ(actorat[30][30], (uintptr_t)body);
}

TEST_F(DoActorTest, ASleepingActorInAnUnconnectedAreaIsLeftAlone)
{
    struct Case {
        int32_t activity;
        int area;
        bool connected;
        bool runs;
    };
    const Case cases[] = {
        {ac_no, 3, false, false},
        {ac_no, 3, true, true},
        {ac_yes, 3, false, true},
        {ac_no, 200, false, false}, // an area code outside the table counts as unconnected
    };
    for (const Case &c : cases) {
        SetUp();
        objstruct *ob = Spawn(&s_a, 8, 8, c.area);
        ob->activity = c.activity;
        if (c.connected)
            areabyplayer[c.area] = 1;
        actorat[8][8] = (uintptr_t)ob;
        tics = 2;
        DoActor(ob);
        EXPECT_EQ(+ob->ticsleft, c.runs ? 3 : 5) << c.activity << " " << c.area;
        EXPECT_EQ(happened.size(), c.runs ? 1u : 0u);
        EXPECT_EQ(actorat[8][8], (uintptr_t)ob);
    }
}

// --- the play loop ------------------------------------------------------------

int frame;
int stopframe;
int32_t stopstate;
std::vector<int32_t> framtics;
std::vector<std::string> order;

void ThinkClock(objstruct *)
{
    frame++;
    framtics.push_back(tics);
    order.push_back("clock");
    if (frame == 1)
        StartDamageFlash(30);
    if (frame == stopframe)
        playstate = stopstate;
}
void ThinkSpawner(objstruct *ob)
{
    order.push_back("spawner");
    if (frame == 1) {
        // A launch in the middle of the walk runs in the same frame.
        extern statestruct s_late;
        objstruct *late = GetNewActor();
        late->state = &s_late;
        late->activity = ac_yes;
        late->flags = AF_NOMARK;
        late->cellx = ob->cellx;
        late->celly = ob->celly;
        ob->state = NULL; // and the spawner leaves play in its own turn
    }
}
void ThinkLate(objstruct *) { order.push_back("late"); }
void ThinkLast(objstruct *) { order.push_back("last"); }

statestruct s_clock = {0, 0, 0, ThinkClock, NULL, NULL};
statestruct s_spawner = {0, 0, 0, ThinkSpawner, NULL, NULL};
statestruct s_late = {0, 0, 0, ThinkLate, NULL, NULL};
statestruct s_last = {0, 0, 0, ThinkLast, NULL, NULL};

class PlayLoopTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(StartPagesAndScreen()) << SDL_GetError();
        for (int i = 0; i < 256; i++)
            gamepal[i] = SDL_Color{(Uint8)i, (Uint8)(255 - i), (Uint8)(i / 2), 0};
        InitRedShifts();
        VL_SetPalette(gamepal, true);
    }
    static void TearDownTestSuite() { StopPagesAndScreen(); }
    void SetUp() override
    {
        BuildTables();
        SetupWalls();
        NewViewSize(19);
        ClearLevel(10.5, 10.5, 90);
        for (int i = 0; i < 64; i++)
            tilemap[i][0] = tilemap[i][63] = tilemap[0][i] = tilemap[63][i] = 1;
        player->state = &s_clock;
        player->flags = AF_NOMARK;
        player->activity = ac_yes;
        fizzlein = false;
        screenfaded = false;
        startgame = loadedgame = false;
        test_clock::Use(500000);
        test_clock::readUs = 1; // time runs while the second game's busy wait reads it
        frame = 0;
        framtics.clear();
        order.clear();
        gamestate.TimeCount = 0;
        LastScan = 0;
    }
    void TearDown() override { test_clock::Restore(); }

    objstruct *Spawn(statestruct *state)
    {
        objstruct *ob = GetNewActor();
        ob->state = state;
        ob->activity = ac_yes;
        ob->flags = AF_NOMARK;
        ob->cellx = ob->celly = 20;
        return ob;
    }
};

TEST_F(PlayLoopTest, WalksEveryActorInListOrderAndCountsTheLevelTime)
{
    Spawn(&s_spawner);
    Spawn(&s_last);
    stopframe = 3;
    stopstate = ex_completed;
    PlayLoop();

    EXPECT_EQ(playstate, ex_completed);
    EXPECT_EQ(frame, 3);
    // Frame 1: the spawner is removed in its turn and the walk goes on to the
    // next actor and then to the new one at the end of the list.
    const std::vector<std::string> expect = {"clock", "spawner", "last", "late", "clock", "last", "late",
                                             "clock", "last", "late"};
    EXPECT_EQ(order, expect);
    int32_t sum = 0;
    for (int32_t t : framtics) {
        EXPECT_GE(t, 1);
        EXPECT_LE(t, 10);
        sum += t;
    }
    EXPECT_EQ(+gamestate.TimeCount, sum);
}

TEST_F(PlayLoopTest, EveryExitButDeathRestoresTheGamePalette)
{
    stopframe = 2;
    stopstate = ex_completed;
    PlayLoop();
    EXPECT_EQ(palshifted, 0);
    EXPECT_EQ(memcmp(curpal, gamepal, sizeof(gamepal)), 0);

    // After a death the red stays for the death sequence.
    SetUp();
    stopframe = 2;
    stopstate = ex_died;
    PlayLoop();
    EXPECT_EQ(playstate, ex_died);
    EXPECT_EQ(palshifted, 1);
    ASSERT_EQ(framtics.size(), 2u);
    const int left = 30 - framtics[0];
    const int level = left / 10 + 1;
    EXPECT_EQ(memcmp(curpal, redshifts[level - 1], sizeof(gamepal)), 0) << left;
    FinishPaletteShifts();
}

TEST_F(PlayLoopTest, AGameChosenInTheMenuEndsTheLoopWithThePlayStateUnchanged)
{
    stopframe = -1;
    struct Starter {
        static void Think(objstruct *)
        {
            frame++;
            if (frame == 4)
                startgame = true;
        }
    };
    statestruct s_starter = {0, 0, 0, Starter::Think, NULL, NULL};
    player->state = &s_starter;
    PlayLoop();
    EXPECT_EQ(frame, 4);
    EXPECT_EQ(playstate, ex_stillplaying);
    startgame = false;
}

TEST_F(PlayLoopTest, AKeyDuringDemoPlaybackAbortsAtTheEndOfThatFrame)
{
    // A demo of 20 idle frames; a key comes in during frame 2.
    std::vector<byte> demo(4 + 3 * 20, 0);
    demoptr = demo.data() + 4;
    lastdemoptr = demo.data() + demo.size();
    demoplayback = true;
    struct Presser {
        static void Think(objstruct *)
        {
            frame++;
            if (frame == 2) {
                SDL_Event ev = {};
                ev.type = SDL_KEYDOWN;
                ev.key.keysym.sym = SDLK_a;
                ev.key.state = SDL_PRESSED;
                SDL_PushEvent(&ev);
            }
        }
    };
    statestruct s_presser = {0, 0, 0, Presser::Think, NULL, NULL};
    player->state = &s_presser;
    PlayLoop();
    demoplayback = false;
    EXPECT_EQ(playstate, ex_abort);
    EXPECT_EQ(frame, 2); // the acknowledge check reads the event in the same frame
    EXPECT_EQ(LastScan, 0);
    EXPECT_EQ(demoptr, demo.data() + 4 + 3 * 2);
}

TEST_F(PlayLoopTest, DemoPlaybackEndsAfterTheLastRecord)
{
    std::vector<byte> demo(4 + 3 * 5, 0);
    demoptr = demo.data() + 4;
    lastdemoptr = demo.data() + demo.size();
    demoplayback = true;
    stopframe = -1;
    PlayLoop();
    demoplayback = false;
    EXPECT_EQ(playstate, ex_completed);
    EXPECT_EQ(frame, 5);
    EXPECT_EQ(+gamestate.TimeCount, 5 * 4);
}

// What the player's think finds in its turn, frame by frame.
std::vector<int> noises;
std::vector<int32_t> doorat;

void ThinkNoter(objstruct *ob)
{
    ThinkClock(ob);
    noises.push_back(madenoise);
    doorat.push_back(doorposition[0]);
    madenoise = 1; // as if it had fired
}
statestruct s_noter = {0, 0, 0, ThinkNoter, NULL, NULL};

// In one frame the noise of the last is forgotten before anyone listens,
// and a door has moved before any actor looks at it.
TEST_F(PlayLoopTest, AFrameClearsTheNoiseAndMovesTheDoorsBeforeTheActors)
{
    noises.clear();
    doorat.clear();
    doornum = 1;
    doorobjlist[0].cellx = doorobjlist[0].celly = 40;
    doorobjlist[0].vertical = 1;
    doorobjlist[0].phase = dr_opening;
    doorposition[0] = 1; // already on its way: no areas to join
    player->state = &s_noter;
    stopframe = 4;
    stopstate = ex_completed;
    PlayLoop();
    ASSERT_EQ(noises.size(), 4u);
    int32_t opened = 1;
    for (size_t f = 0; f < noises.size(); f++) {
        opened += framtics[f] << 10;
        EXPECT_EQ(noises[f], 0) << "frame " << f + 1;
        EXPECT_EQ(doorat[f], opened) << "frame " << f + 1;
    }
    doornum = 0;
}

// After the slow-motion wait the frame clock starts again from now, so the
// wait does not count as time played in the next frame.
TEST_F(PlayLoopTest, SlowMotionDoesNotCountItsWaitAsPlayedTime)
{
    for (int slow : {0, 10}) {
        SetUp();
        singlestep = slow;
        stopframe = 5;
        stopstate = ex_completed;
        PlayLoop();
        singlestep = 0;
        ASSERT_EQ(framtics.size(), 5u);
        for (size_t f = 1; f < framtics.size(); f++)
            EXPECT_EQ(framtics[f], 1) << "wait " << slow * 8 << " ms, frame " << f + 1;
    }
}

} // namespace
