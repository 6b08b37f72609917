// Think and action routines of the enemies, bosses and projectiles, driven
// directly on a hand-built level with a controlled random sequence.
#include <gtest/gtest.h>

#include <functional>

#include "child.h"
#include "hv_act1.h"
#include "hv_act2.h"
#include "hv_agent.h"
#include "hv_game.h"
#include "hv_main.h"
#include "hv_play.h"
#include "hv_state.h"
#include "qd_ca.h"
#include "qd_us_1.h"
#include "test_clock.h"

namespace {

// One tile in 16.16 fixed point: the high 16 bits of a coordinate are the tile number, the low 16
// the place within it. C(30) is 0x1E8000, so shifting it right by 16 gives 30 again.
constexpr int32_t T = 0x10000;
constexpr int32_t C(int tile) { return tile * T + T / 2; }   // a tile's centre

// Records 256 draws from a fixed restart. Because US_InitRndT(false) starts the same sequence each
// time, an index into this list tells a test what the game will draw.
std::vector<int> RandomSequence()
{
    std::vector<int> seq(256);
    US_InitRndT(false);
    for (int &v : seq)
        v = US_RndT();
    return seq;
}
const std::vector<int> &Seq()
{
    // Filled on the first call, which itself restarts and uses up the generator. SetUp calls Seq()
    // early for that reason; filling it in the middle of a test would move the position the test
    // had set.
    static const std::vector<int> seq = RandomSequence();
    return seq;
}

// The next US_RndT() returns Seq()[i].
void RandomAt(int i)
{
    // There is no way used here to set the position directly, so it restarts and throws away i
    // draws.
    US_InitRndT(false);
    for (int j = 0; j < i; j++)
        US_RndT();
}

// The first draw index whose value passes, with room for the draws after it.
int FindDraw(const std::function<bool(int)> &pass)
{
    // Stopping at 250 leaves at least six recorded values after the index found, for the damage
    // draw and DrawsSince. If nothing passes, the test is marked as failed but goes on with index
    // 0.
    for (int i = 0; i < 250; i++)
        if (pass(Seq()[i]))
            return i;
    ADD_FAILURE() << "no such random value";
    return 0;
}

// A draw that passes, followed by a damage draw big enough (16 or more) for
// every damage shift to give a different, nonzero result.
int HitWithDamage(const std::function<bool(int)> &pass)
{
    // With the smallest damage draw, 16, the shifts 2, 3 and 4 give 4, 2 and 1, so a wrong shift
    // shows in the player's health.
    for (int i = 0; i < 250; i++)
        if (pass(Seq()[i]) && Seq()[i + 1] >= 16)
            return i;
    ADD_FAILURE() << "no such random pair";
    return 0;
}

// Where the random sequence stands: the index of the next draw.
int DrawsSince(int start)
{
    // Looking costs a draw: call it last, or use RandomAt before going on. The answer is the
    // distance from start to the first recorded value equal to this draw, 0 if nothing was drawn,
    // or -1 if no value matches.
    int v = US_RndT();
    for (int i = start; i < 256; i++)
        if (Seq()[i] == v)
            return i - start;
    return -1;
}

// Fixture with a 64 by 64 level: solid border, open floor, the player at the centre of tile (30,
// 30). The game keeps its state in globals, so SetUp resets those the tests depend on and TearDown
// gives the map planes back. Tests then add walls, doors and actors and call one think or action
// routine directly.
class Arena : public ::testing::Test {
protected:
    // Both map planes are stored row by row, so tile (x, y) is at y * 64 + x, while tilemap and
    // actorat are indexed [x][y].
    word plane[2][MAPAREA];
    word *savedplanes[2];

    // Tests with several cases also call this from their loops to start afresh, so it has to work
    // on a level that is already in use.
    void SetUp() override
    {
        test_clock::Use(0);
        Seq();
        BuildTables();
        // A test may start over with SetUp: keep the cache's buffers then.
        if (mapsegs[0] != plane[0]) {
            savedplanes[0] = mapsegs[0];
            savedplanes[1] = mapsegs[1];
        }
        mapsegs[0] = plane[0];
        mapsegs[1] = plane[1];
        // Both grids have to be cleared before the loop below, whose Wall calls write the border
        // into them.
        memset(tilemap, 0, sizeof(tilemap));
        memset(actorat, 0, sizeof(actorat));
        for (int x = 0; x < 64; x++) {
            for (int y = 0; y < 64; y++) {
                bool edge = x == 0 || y == 0 || x == 63 || y == 63;
                plane[0][y * 64 + x] = edge ? 1 : 108;
                plane[1][y * 64 + x] = 0;
                if (edge)
                    Wall(x, y);
            }
        }
        // Zeroing first means that fields not set below, such as victoryflag, are off at the start
        // of a test.
        memset(&gamestate, 0, sizeof(gamestate));
        gamestate.health = 100;
        // Results depend on the difficulty: MorphKeepsPlaceAndHeading expects 700 hit points, the
        // value for 1.
        gamestate.difficulty = 1;
        demoplayback = demorecord = false;
        loadedgame = false;
        viewsize = 21;
        ingame = true;
        // The player counts as standing still. T_Shoot is harder to hit with when this is high, as
        // ShotHitChanceFallsWithDistance shows with 6000.
        thrustspeed = 0;
        playstate = ex_stillplaying;
        tics = 1;
        InitActorList();
        InitDoorList();
        memset(areabyplayer, 0, sizeof(areabyplayer));
        // Only area 1 is connected to the player. Tests put an enemy in area 5 to cut it off.
        areabyplayer[1] = 1;
        PlacePlayer(C(30), C(30));
        player->state = &s_player;
        player->actorclass = playerobj;
        player->flags = AF_NOMARK;
        player->area = 1;
        // Restarted last, so that draws made by the calls above cannot shift the sequence a test
        // begins with.
        US_InitRndT(false);
    }
    void TearDown() override
    {
        RestorePlanes();
        ingame = false;
    }
    // The cache owns the plane buffers and frees them on the way out.
    void RestorePlanes()
    {
        // Tests that expect the program to quit also call this inside RunChild first, because the
        // shutdown would otherwise try to free the fixture's own arrays.
        mapsegs[0] = savedplanes[0];
        mapsegs[1] = savedplanes[1];
    }
    void Wall(int x, int y)
    {
        // A wall is entered in both grids, so a test that takes one away again has to clear both.
        tilemap[x][y] = 1;
        actorat[x][y] = 1;
    }
    // Sets the position together with the values derived from it, which must not drift apart. For
    // x = C(30), 0x1E8000, cellx is 30 and plux, which keeps 8 bits of fraction, is 0x1E80.
    void PlacePlayer(int32_t x, int32_t y)
    {
        player->x = x;
        player->y = y;
        player->cellx = (uint16_t)(x >> 16);
        player->celly = (uint16_t)(y >> 16);
        plux = (uint16_t)(x >> 8);
        pluy = (uint16_t)(y >> 8);
    }
    // Spawns in the tile that holds x and y, then replaces the position with the exact one, which
    // may be off the centre. The enemy is already hunting and moves 1536 a tic. dir and distleft
    // are left to the test. newobj is overwritten by the next spawn, so keep the returned pointer.
    objstruct *Enemy(int32_t cls, statestruct *st, int32_t x, int32_t y)
    {
        SpawnNewObj((unsigned)(x >> 16), (unsigned)(y >> 16), st);
        newobj->actorclass = cls;
        newobj->x = x;
        newobj->y = y;
        newobj->speed = 512 * 3;
        newobj->hitpoints = 25;
        newobj->flags = AF_HITTABLE | AF_ATTACKMODE;
        return newobj;
    }
};

/*
=============================================================================
                                 CHASE
=============================================================================
*/

TEST_F(Arena, ChaseAttacksForCertainOnThePlayersTile)
{
    objstruct *g = Enemy(guardobj, &s_grdchase1, C(30) + 0x1000, C(30));
    // Runs with the first draw and with 255, the highest value and so the least likely to pass a
    // chance. Attacking on both shows that the draw does not matter at this range.
    for (int start : {0, FindDraw([](int v) { return v == 255; })}) {
        RandomAt(start);
        NewState(g, &s_grdchase1);
        T_Chase(g);
        statestruct *st = g->state;
        EXPECT_EQ(st, &s_grdshoot1);
    }
}

TEST_F(Arena, ChaseChanceOneTileAway)
{
    struct Case { int32_t dx, dy; bool demo; int32_t distleft; bool certain; };
    // Outside demos the attack is certain when both offsets are below 0x14000, a tile and a
    // quarter; one offset at that limit is enough to lose it. In a demo distleft decides instead:
    // 0x3FFF is certain even at the larger offsets, 0x4000 is not even at half a tile.
    const Case cases[] = {
        {0x13FFF, 0x13FFF, false, 0x10000, true},
        {0x14000, 0x13FFF, false, 0x10000, false},
        {0x13FFF, -0x14000, false, 0x10000, false},
        {0x14000, 0x14000, true, 0x3FFF, true},
        {0x8000, 0, true, 0x4000, false},
    };
    // A draw of 16 or more misses a chance of tics * 16 with tics 1.
    int miss = FindDraw([](int v) { return v >= 16; });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dx + c.dy * 3 + c.demo * 7);
        SetUp();
        objstruct *g = Enemy(officerobj, &s_ofcchase1, C(30) + c.dx, C(30) + c.dy);
        g->distleft = c.distleft;
        g->dir = nodir;
        demoplayback = c.demo;
        ASSERT_EQ(std::max(abs(+g->cellx - 30), abs(+g->celly - 30)), 1);
        // The draw is chosen to miss, so an attack can only come from the rule that needs no luck.
        RandomAt(miss);
        T_Chase(g);
        statestruct *st = g->state;
        // Without the demo rule the offsets decide, which turns both demo rows round: the one at
        // 0x14000 is no longer certain, the one at 0x8000 is.
        bool certain = c.certain;
        // The second build has no demo rule.
        if (QD_SECOND_GAME && c.demo)
            certain = abs(c.dx) <= 0x13FFF && abs(c.dy) <= 0x13FFF;
        if (certain)
            EXPECT_EQ(st, &s_ofcshoot1);
        else
            EXPECT_EQ(st, &s_ofcchase1);
        demoplayback = false;
    }
}

TEST_F(Arena, ChaseStandsStillAfterVictory)
{
    objstruct *g = Enemy(guardobj, &s_grdchase1, C(34), C(30));
    g->dir = west;
    g->distleft = T;
    gamestate.victoryflag = 1;
    tics = 5;
    RandomAt(0);
    T_Chase(g);
    EXPECT_EQ(+g->x, C(34));
    EXPECT_EQ(+g->state, &s_grdchase1);
    // No draw was used and the enemy did not move in 5 tics, so the victory check comes before
    // both the attack roll and the walk.
    EXPECT_EQ(DrawsSince(0), 0);
}

TEST_F(Arena, ChaseWalksAndCountsOffTheStep)
{
    Wall(32, 30);   // no line of sight
    objstruct *g = Enemy(guardobj, &s_grdchase1, C(34), C(30));
    g->dir = west;
    g->distleft = T;
    tics = 4;
    T_Chase(g);
    EXPECT_EQ(+g->outofsight, 1);
    // Four tics at 1536 make 6144, taken off the position and off distleft alike. If the two
    // disagreed, the enemy would end its step away from the tile's centre.
    EXPECT_EQ(+g->x, C(34) - 1536 * 4);
    EXPECT_EQ(+g->distleft, T - 1536 * 4);
}

TEST_F(Arena, ChaserWaitsForItsDoorToOpen)
{
    // Walls on both sides make a doorway, leaving the door tile as the only way west.
    Wall(32, 29);
    Wall(32, 31);
    SpawnDoor(32, 30, true, 0);
    objstruct *g = Enemy(guardobj, &s_grdchase1, C(33), C(30));
    g->dir = west;
    // A negative distleft is no distance but a door number, stored as -(number + 1), so that door
    // 0 differs from a finished step.
    g->distleft = -1;   // waiting for door 0
    tics = 3;
    T_Chase(g);
    int32_t phase = doorobjlist[0].phase;
    // The first call only sets the door moving: the guard stays put and keeps its waiting mark.
    EXPECT_EQ(phase, dr_opening);
    EXPECT_EQ(+g->x, C(33));
    EXPECT_EQ(+g->distleft, -1);

    // Finishes the opening by hand. The phase, the position and the door's entry in actorat change
    // together, as a door that is open but still in actorat would block the step.
    doorobjlist[0].phase = dr_open;
    doorposition[0] = 0xFFFF;
    actorat[32][30] = 0;
    RandomAt(FindDraw([](int v) { return v >= 16; }));
    T_Chase(g);
    // The step claims its target tile at once: cellx is 32 although x, 4608 west of the centre of
    // tile 33, is still in tile 33.
    EXPECT_EQ(+g->cellx, 32);
    EXPECT_EQ(+g->x, C(33) - 1536 * 3);
    EXPECT_EQ(+g->distleft, T - 1536 * 3);
}

#if !QD_SECOND_GAME
// While a demo plays, the first game's walkers step into the door tile at
// once and, when the door is open, walk on without trying the step again:
// a second TryWalk would take them a tile further than the recorded game.
TEST_F(Arena, DuringDemosAWalkerAtADoorGoesOnWithoutASecondStep)
{
    struct Case {
        const char *name;
        statestruct *state;
        uint32_t flags;
        void (*think)(objstruct *);
    };
    const Case cases[] = {{"chase", &s_grdchase1, AF_HITTABLE | AF_ATTACKMODE, T_Chase},
                          {"patrol", &s_grdpath1, AF_HITTABLE, T_Path}};
    for (const Case &c : cases) {
        SetUp();
        // The player far to the east, behind the walker's back and out of
        // shooting range (tics * 16 / 20 is 0).
        PlacePlayer(C(53), C(30));
        Wall(32, 29);
        Wall(32, 31);
        SpawnDoor(32, 30, true, 0);
        objstruct *g = Enemy(guardobj, c.state, C(33), C(30));
        // Enemy() sets AF_ATTACKMODE, which a patrolling guard must not have, so the flags are
        // replaced by the case's own.
        g->flags = c.flags;
        g->dir = west;
        demoplayback = true;
        // The guard now owns the door tile, with cellx 32, but distleft is -1 because it waits for
        // door 0.
        ASSERT_TRUE(TryWalk(g)) << c.name;
        EXPECT_EQ(+g->cellx, 32) << c.name;
        EXPECT_EQ(+g->distleft, -1) << c.name;
        int32_t phase = doorobjlist[0].phase;
        EXPECT_EQ(phase, dr_opening) << c.name;

        doorobjlist[0].phase = dr_open;
        doorposition[0] = 0xFFFF;
        actorat[32][30] = 0;
        tics = 1;
        c.think(g);
        // Still 32: a second TryWalk would have made it 31. Only distleft was refilled to a full
        // tile before the one tic of 1536 was walked.
        EXPECT_EQ(+g->cellx, 32) << c.name;
        EXPECT_EQ(+g->x, C(33) - 1536) << c.name;
        EXPECT_EQ(+g->distleft, T - 1536) << c.name;
        demoplayback = false;
    }
}
#endif

// A saved game can make an actor wait for a door that cannot exist.
TEST_F(Arena, WaitForAMissingDoorEndsCleanly)
{
    objstruct *g = Enemy(guardobj, &s_grdchase1, C(33), C(30));
    Wall(32, 30);
    g->dir = west;
    // Stands for door number MAXDOORS, one past the last valid index, which the message reports as
    // door 64.
    g->distleft = -(MAXDOORS + 1);
    // The routine is expected to end the program, so it runs in a child process and the test looks
    // at its exit status and output.
    ChildResult r = RunChild([&] {
        RestorePlanes();
        T_Chase(g);
    });
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("door 64"), std::string::npos) << r.out;
}

/*
=============================================================================
                              SHOTS AND BITES
=============================================================================
*/

TEST_F(Arena, ShotFromAnUnconnectedAreaDoesNothing)
{
    objstruct *g = Enemy(guardobj, &s_grdshoot2, C(31), C(30));
    // areabyplayer[5] is 0, and the shot has to give up before it makes a draw.
    g->area = 5;
    RandomAt(0);
    T_Shoot(g);
    EXPECT_EQ(gamestate.health, 100);
    EXPECT_EQ(DrawsSince(0), 0);
}

TEST_F(Arena, ShotHitChanceFallsWithDistance)
{
    // Ten tiles: drawn and a fast player never hit; undrawn hits below 80.
    objstruct *g = Enemy(guardobj, &s_grdshoot2, C(40), C(30));
    g->flags |= AF_VISIBLE;
    thrustspeed = 6000;
    // 0 is the lowest draw there is, so a miss with it means the chance has sunk to nothing.
    RandomAt(FindDraw([](int v) { return v == 0; }));
    T_Shoot(g);
    EXPECT_EQ(gamestate.health, 100);

    g->flags &= ~AF_VISIBLE;
    int hit = FindDraw([](int v) { return v == 79; });
    int miss = FindDraw([](int v) { return v == 80; });
    RandomAt(miss);
    T_Shoot(g);
    EXPECT_EQ(gamestate.health, 100);
    RandomAt(hit);
    T_Shoot(g);
    EXPECT_EQ(gamestate.health, 100 - (Seq()[hit + 1] >> 4));
}

TEST_F(Arena, EliteCountsTwoThirdsOfTheDistance)
{
    // The distances where two thirds of it changes the damage: 2 counts as
    // 1 (>> 2, not >> 3), 4 and 5 as 2 and 3 (>> 3, not >> 4).
    struct Case { int tiles; int shift; };
    // Two thirds in whole numbers: 2 becomes 1, 4 becomes 2, 5 becomes 3 and 6 becomes 4. Below 2
    // the damage draw is shifted by 2, below 4 by 3, and from 4 on by 4.
    for (Case c : {Case{2, 2}, Case{4, 3}, Case{5, 3}, Case{6, 4}}) {
        SCOPED_TRACE(c.tiles);
        SetUp();
        objstruct *e = Enemy(eliteobj, &s_eliteshoot2, C(30 + c.tiles), C(30));
        int i = HitWithDamage([](int v) { return v < 100; });
        RandomAt(i);
        T_Shoot(e);
        EXPECT_EQ(gamestate.health, 100 - (Seq()[i + 1] >> c.shift));
    }

    // And the hit chance: nine tiles count as six, 256 - 8 * 6 = 208 unseen
    // and 256 - 16 * 6 = 160 seen, where nine tiles would give 184 and 112:
    // a draw between the two hits, one at the chance misses.
    // Eight tiles count as five (216), not six (208) as three quarters would.
    struct Chance { int tiles; bool seen; int without, below; };
    for (Chance c : {Chance{9, false, 184, 208}, Chance{9, true, 112, 160}, Chance{8, false, 208, 216}}) {
        SCOPED_TRACE(testing::Message() << c.tiles << (c.seen ? " seen" : ""));
        for (bool hit : {true, false}) {
            SetUp();
            objstruct *e = Enemy(eliteobj, &s_eliteshoot2, C(30 + c.tiles), C(30));
            if (c.seen)
                e->flags |= AF_VISIBLE;
            // The hit uses a draw that only the shortened distance lets through; the miss uses one
            // at or above the chance. Together they fix the chance from both sides.
            int i = hit ? HitWithDamage([c](int v) { return v >= c.without && v < c.below; })
                        : FindDraw([c](int v) { return v >= c.below; });
            RandomAt(i);
            T_Shoot(e);
            EXPECT_EQ(gamestate.health, hit ? 100 - (Seq()[i + 1] >> 4) : 100) << Seq()[i];
        }
    }
}

TEST_F(Arena, DogBitesWithinTwoTiles)
{
    // Exactly two tiles from the player, which is still within reach; one unit more, further down,
    // is not.
    objstruct *d = Enemy(dogobj, &s_dogjump2, C(32), C(30));
    int bite = FindDraw([](int v) { return v < 180; });
    RandomAt(bite);
    T_Bite(d);
    EXPECT_EQ(gamestate.health, 100 - (Seq()[bite + 1] >> 4));

    gamestate.health = 100;
    d->x = C(32) + 1;   // just over two tiles
    RandomAt(bite);
    T_Bite(d);
    EXPECT_EQ(gamestate.health, 100);
    // The reach is tested before the roll, so a dog too far away leaves the random sequence alone.
    EXPECT_EQ(DrawsSince(bite), 0);
}

TEST_F(Arena, DogJumpsWhenClose)
{
    objstruct *d = Enemy(dogobj, &s_dogchase1, C(32), C(30));
    d->dir = west;
    d->distleft = T;
    d->speed = 3000;
    tics = 1;
    T_DogChase(d);
    statestruct *st = d->state;
    EXPECT_EQ(st, &s_dogchase1);   // 2 tiles less 3000 is still beyond one tile
    // From exactly one tile, the distance less this tic's 3000 falls below a tile and the jump
    // starts.
    d->x = C(31);
    T_DogChase(d);
    st = d->state;
    EXPECT_EQ(st, &s_dogjump1);
}

TEST_F(Arena, DeathScreamDrawsTheSpecialRollOnlyOnTheTenthMap)
{
    objstruct *g = Enemy(guardobj, &s_grddie1, C(32), C(30));
    gamestate.mapon = 3;
    RandomAt(0);
    A_DeathScream(g);
    EXPECT_EQ(DrawsSince(0), 1);
    gamestate.mapon = QD_SECOND_GAME ? 18 : 9;
    // A first draw other than 0 loses the special roll, and the ordinary draw for the sound
    // follows, which makes two.
    int nonzero = FindDraw([](int v) { return v != 0; });
    RandomAt(nonzero);
    A_DeathScream(g);
    EXPECT_EQ(DrawsSince(nonzero), 2);
}

/*
=============================================================================
                              PROJECTILES
=============================================================================
*/

TEST_F(Arena, AimAngles)
{
    // Angles are whole degrees, 0 to the east and growing towards the north. y grows southwards,
    // so a target with a smaller y is at 90.
    EXPECT_EQ(ProjectileAngle(C(10), C(10), C(20), C(10)), 0);
    EXPECT_EQ(ProjectileAngle(C(10), C(10), C(10), C(5)), 90);
    EXPECT_EQ(ProjectileAngle(C(10), C(10), C(2), C(10)), 180);
    EXPECT_EQ(ProjectileAngle(C(10), C(10), C(10), C(40)), 270);
    EXPECT_EQ(ProjectileAngle(C(10), C(10), C(20), C(0)), 45);
    // One unit south of due east is just under a full circle. Rounding must not give 360, since
    // valid angles end at 359.
    int a = ProjectileAngle(C(10), C(10), C(20), C(10) + 1);
    EXPECT_GE(a, 0);
    EXPECT_LT(a, 360);
}

// Takes a bare record with GetNewActor instead of SpawnNewObj, so it fills in the tile and
// activity itself. The angle is stored unchecked, which BadAngleFromASavedGameEndsCleanly relies
// on to pass 400.
objstruct *Projectile(int32_t cls, statestruct *st, int32_t x, int32_t y, int angle, int32_t speed)
{
    GetNewActor();
    newobj->state = st;
    newobj->actorclass = cls;
    newobj->x = x;
    newobj->y = y;
    newobj->cellx = (uint16_t)(x >> 16);
    newobj->celly = (uint16_t)(y >> 16);
    newobj->angle = (int16_t)angle;
    newobj->speed = speed;
    newobj->flags = AF_NOMARK;
    newobj->activity = ac_yes;
    return newobj;
}

TEST_F(Arena, RocketStepIsLimitedEastButNotWest)
{
    // Ten tics at 0x2000 ask for 0x14000, a tile and a quarter. Eastwards the step is cut to
    // 0x10000, westwards the full amount is kept.
    tics = 10;
    objstruct *east = Projectile(rocketobj, &s_rocket, C(20), C(10), 0, 0x2000);
    objstruct *west = Projectile(rocketobj, &s_rocket, C(40), C(12), 180, 0x2000);
    T_Projectile(east);
    T_Projectile(west);
    EXPECT_EQ(+east->x, C(20) + 0x10000);
    EXPECT_EQ(+east->y, C(10));
    EXPECT_EQ(+west->x, C(40) - 0x14000);
    EXPECT_EQ(+west->y, C(12));
    EXPECT_EQ(+east->cellx, 21);
    EXPECT_EQ(+west->cellx, 39);
    EXPECT_EQ(+east->state, &s_rocket);
}

TEST_F(Arena, RocketAtAWallExplodesBeforeItCanHurt)
{
    Wall(33, 30);
    // Ends 0x9000 short of the player, with its front inside the wall.
    const int32_t end = (33 << 16) - 0x1000;
    objstruct *r = Projectile(rocketobj, &s_rocket, end - 0x10000, C(30), 0, 0x2000);
    PlacePlayer(end - 0x8000, C(30));
    // Eight tics at 0x2000 make exactly the one tile between the start and end.
    tics = 8;
    T_Projectile(r);
    statestruct *st = r->state;
    EXPECT_EQ(st, &s_boom1);
    // The rocket ends 0x8000 from the player, a distance that does hurt in
    // ProjectileDamageOnContact, so unharmed health shows that the wall is tested first.
    EXPECT_EQ(gamestate.health, 100);

#if QD_SECOND_GAME
    objstruct *n = Projectile(sparkobj, &s_spark1, C(20), C(20), 0, 0x2000);
#else
    objstruct *n = Projectile(needleobj, &s_needle1, C(20), C(20), 0, 0x2000);
#endif
    Wall(21, 20);
    tics = 4;
    T_Projectile(n);
    // A null state marks the actor for removal. Unlike the rocket, this projectile goes without an
    // explosion.
    EXPECT_EQ(+n->state, nullptr);
}

TEST_F(Arena, ProjectileDamageOnContact)
{
    // The damage is the random draw shifted right by shift, plus add. A rocket thus does 30 to 61
    // points, which the player's 100 survive.
    struct Case { int32_t cls; statestruct *st; int add; int shift; };
#if QD_SECOND_GAME
    const Case cases[] = {{rocketobj, &s_rocket, 30, 3}, {rocket2obj, &s_rocket2, 30, 3}, {sparkobj, &s_spark1, 30, 3}};
#else
    const Case cases[] = {{needleobj, &s_needle1, 20, 3}, {fireobj, &s_fire1, 0, 3}, {rocketobj, &s_rocket, 30, 3}};
#endif
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cls);
        SetUp();
        objstruct *p = Projectile(c.cls, c.st, C(29), C(30), 0, 0x2000);
        tics = 4;   // ends 0x8000 short of the player
        RandomAt(10);
        T_Projectile(p);
        EXPECT_EQ(+p->state, nullptr);
        EXPECT_EQ(gamestate.health, 100 - ((Seq()[10] >> c.shift) + c.add));
    }
}

#if !QD_SECOND_GAME
// The fire moves only when its record runs out; the rocket every frame and
// leaves a puff each time its record ends.
TEST_F(Arena, FireFliesByRecordRocketByFrame)
{
    objstruct *f = Projectile(fireobj, &s_fire1, C(10), C(40), 0, 0x1200);
    // With 1 tic left and 2 passing, the record ends during this call and its action moves the
    // fire by 2 * 0x1200.
    f->ticsleft = 1;
    tics = 2;
    DoActor(f);
    EXPECT_EQ(+f->x, C(10) + 0x2400);
    EXPECT_EQ(+f->state, &s_fire2);
    // The tic that ran over is taken from the next record: 1 - 2 + 6 = 5. The next call leaves 3,
    // so no record ends and the fire stays where it is.
    EXPECT_EQ(+f->ticsleft, 5);
    DoActor(f);
    EXPECT_EQ(+f->x, C(10) + 0x2400);

    objstruct *r = Projectile(rocketobj, &s_rocket, C(10), C(50), 0, 0x2000);
    r->ticsleft = 1;
    tics = 1;
    objstruct *last = lastobj;
    DoActor(r);
    EXPECT_EQ(+r->x, C(10) + 0x2000);
    EXPECT_NE(lastobj, last);   // the puff
    EXPECT_EQ(+lastobj->state, &s_smoke1);
    DoActor(r);
    EXPECT_EQ(+r->x, C(10) + 0x4000);
}
#endif

TEST_F(Arena, BadAngleFromASavedGameEndsCleanly)
{
    objstruct *p = Projectile(rocketobj, &s_rocket, C(20), C(20), 400, 0x2000);
    ChildResult r = RunChild([&] {
        RestorePlanes();
        T_Projectile(p);
    });
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("bad angle 400"), std::string::npos) << r.out << " signal " << r.signal;
}

TEST_F(Arena, SmokePuffFollowsTheRocket)
{
    // The odd offsets show that the puff copies the exact position and not the tile's centre.
    objstruct *r = Projectile(rocketobj, &s_rocket, C(20) + 123, C(21) - 77, 0, 0x2000);
    A_Smoke(r);
    objstruct *s = newobj;
    ASSERT_NE(s, r);
    EXPECT_EQ(+s->state, &s_smoke1);
    EXPECT_EQ(+s->ticsleft, 6);
    EXPECT_EQ(+s->x, +r->x);
    EXPECT_EQ(+s->y, +r->y);
    EXPECT_EQ(+s->cellx, 20);
    EXPECT_EQ(+s->actorclass, inertobj);
    EXPECT_EQ(+s->activity, ac_yes);
    uint32_t flags = s->flags;
    EXPECT_EQ(flags, AF_NOMARK);
}

TEST_F(Arena, WallSquareTests)
{
    objstruct *p = Projectile(rocketobj, &s_rocket, C(20), C(20), 0, 0x2000);
    Wall(21, 20);
    EXPECT_TRUE(ProjectileTryMove(p));
    // The larger square of CheckPosition: 0x5800 either side.
    EXPECT_TRUE(CheckPosition(p));
    // The square's east side lies exactly on the edge of tile 21, which already counts as
    // touching; one unit less is clear.
    p->x = (21 << 16) - 0x5800;
    EXPECT_FALSE(CheckPosition(p));
    p->x = (21 << 16) - 0x5801;
    EXPECT_TRUE(CheckPosition(p));
    p->y = (20 << 16) + 0x5800 - 1;   // the row below is clear too
    EXPECT_TRUE(CheckPosition(p));
    Wall(20, 21);
    p->y = (21 << 16) - 0x5800;
    EXPECT_FALSE(CheckPosition(p));
    tilemap[20][21] = 0;
    actorat[20][21] = 0;
    p->y = C(20);
    p->x = (21 << 16) - 0x2000;      // touches the wall's first column
    EXPECT_FALSE(ProjectileTryMove(p));
    p->x = (21 << 16) - 0x2001;
    EXPECT_TRUE(ProjectileTryMove(p));
    // The same spot is free for the projectile's square of 0x2000 either side but not for this one
    // of 0x5800.
    EXPECT_FALSE(CheckPosition(p));
    // Actors never block a projectile.
    actorat[21][20] = (uintptr_t)player;
    // tilemap still holds the wall here. The move succeeds because ProjectileTryMove goes by
    // actorat, where the entry is now an actor's pointer.
    p->x = C(21);
    EXPECT_TRUE(ProjectileTryMove(p));
    // Outside the map counts as solid.
    p->x = 0x1000;
    EXPECT_FALSE(ProjectileTryMove(p));
}

/*
=============================================================================
                                 GHOSTS
=============================================================================
*/

TEST_F(Arena, GhostHurtsByTouchAndKeepsHunting)
{
#if QD_SECOND_GAME
    objstruct *g = Enemy(revenantobj, &s_revenantchase1, C(31), C(30));
#else
    objstruct *g = Enemy(ghostobj, &s_ghost1chase1, C(31), C(30));
#endif
    g->flags = AF_AMBUSH;
    g->speed = 1500;
    g->dir = west;
    g->distleft = T;
    tics = 2;
    T_Ghosts(g);
    // Two tics of contact cost 4 points.
    EXPECT_EQ(gamestate.health, 96);
    // The step west would bring the ghost too close to the player, so it is taken back.
    EXPECT_EQ(+g->x, C(31));
    EXPECT_NE(+g->state, nullptr);
}

#if !QD_SECOND_GAME

/*
=============================================================================
                            BOSSES (FIRST GAME)
=============================================================================
*/

TEST_F(Arena, ThrowerRunsAwayAtCloseRangeEvenUnseen)
{
    Wall(32, 30);
    objstruct *b = Enemy(rodevidobj, &s_rodevidchase1, C(33), C(30));
    b->dir = north;
    // With no distance left the boss has to choose a direction in this call; the player is three
    // tiles to the west, so it turns east.
    b->distleft = 0;
    T_Rodevid(b);
    EXPECT_EQ(+b->outofsight, 1);
    EXPECT_EQ(+b->dir, east);
}

TEST_F(Arena, ThrowerAttacksOnlyWithAFreeRecord)
{
    objstruct *b = Enemy(dedeobj, &s_dedechase1, C(40), C(30));
    tics = 10;
    int low = FindDraw([](int v) { return v < 80; });
    RandomAt(low);
    T_Dede(b);
    EXPECT_EQ(+b->state, &s_dedeshoot1);
    // With the pool full it only moves.
    while (objfreelist)
        GetNewActor();
    // The successful attack changed the state, so it is put back. With the same low draw the only
    // difference now is the empty pool.
    NewState(b, &s_dedechase1);
    RandomAt(low);
    T_Dede(b);
    EXPECT_EQ(+b->state, &s_dedechase1);
}

// The chance to attack a frame: 8 a tic for the throwers, 2 a tic for the
// fake, out of 256; a draw just under it attacks, one at it does not.
TEST_F(Arena, ThrowersAndTheFakeAttackByTheirChance)
{
    struct Case { const char *who; int lo, hi; bool attacks; };
    // Ten tics give chances of 80 and 20. Each passing range ends just below the chance and each
    // failing one starts at it.
    const Case cases[] = {
        {"thrower", 40, 80, true}, {"thrower", 80, 256, false},
        {"fake", 0, 20, true},     {"fake", 20, 40, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.who << " draw " << c.lo << ".." << c.hi);
        SetUp();
        tics = 10;
        const bool thrower = c.who[0] == 't';
        objstruct *b = thrower ? Enemy(dedeobj, &s_dedechase1, C(40), C(30))
                               : Enemy(fakeobj, &s_fakechase1, C(40), C(30));
        RandomAt(FindDraw([c](int v) { return v >= c.lo && v < c.hi; }));
        if (thrower)
            T_Dede(b);
        else
            T_Fake(b);
        statestruct *attack = thrower ? &s_dedeshoot1 : &s_fakeshoot1;
        EXPECT_EQ(b->state == attack, c.attacks);
    }
}

TEST_F(Arena, LaunchesAimAtThePlayer)
{
    objstruct *b = Enemy(dedeobj, &s_dedeshoot2, C(20), C(30));
    T_DedeThrow(b);
    objstruct *r = newobj;
    EXPECT_EQ(+r->state, &s_rocket);
    EXPECT_EQ(+r->actorclass, rocketobj);
    EXPECT_EQ(+r->angle, 0);
    EXPECT_EQ(+r->speed, 0x2000);
    // One tic left means the first record runs out at the next update and does not stay for its
    // full time.
    EXPECT_EQ(+r->ticsleft, 1);
    EXPECT_EQ(+r->dir, nodir);
    EXPECT_EQ(+r->activity, ac_yes);
    uint32_t flags = r->flags;
    EXPECT_EQ(flags, AF_NOMARK);

    objstruct *rv = Enemy(rodevidobj, &s_rodevidshoot2, C(30), C(40));
    T_RodevidThrow(rv);
    statestruct *st = newobj->state;
    EXPECT_EQ(st, &s_needle1);
    EXPECT_EQ(+newobj->actorclass, needleobj);
    EXPECT_EQ(+newobj->angle, 90);

    // The fake aims anew at every fire.
    objstruct *f = Enemy(fakeobj, &s_fakeshoot1, C(30), C(20));
    T_FakeFire(f);
    EXPECT_EQ(+newobj->state, &s_fire1);
    EXPECT_EQ(+newobj->speed, 0x1200);
    EXPECT_EQ(+newobj->angle, 270);
    // Moving the player between two fires shows that the angle is not kept from the first one.
    PlacePlayer(C(20), C(20));
    T_FakeFire(f);
    EXPECT_EQ(+newobj->angle, 180);
}

TEST_F(Arena, FakeGivesUpFiringWithoutAFreeRecord)
{
    objstruct *f = Enemy(fakeobj, &s_fakeshoot3, C(30), C(20));
    while (objfreelist)
        GetNewActor();
    objstruct *last = lastobj;
    T_FakeFire(f);
    // Going back to the chase ends the burst; lastobj below confirms that nothing was added to the
    // actor list.
    EXPECT_EQ(+f->state, &s_fakechase1);
    EXPECT_EQ(lastobj, last);
}

TEST_F(Arena, MorphKeepsPlaceAndHeading)
{
    objstruct *a = Enemy(vorlagobj, &s_armourdie3, C(25) + 0x3000, C(26));
    a->dir = southeast;
    a->distleft = 0x7000;
    // AF_SOFTMARK is there to be dropped: the new boss keeps the other two flags and gains
    // AF_HITTABLE.
    a->flags = AF_ATTACKMODE | AF_SOFTMARK | AF_AMBUSH;
    gamestate.killtotal = 4;
    A_VorlagMorph(a);
    objstruct *v = newobj;
    ASSERT_NE(v, a);
    EXPECT_EQ(+v->state, &s_vorlagchase1);
    EXPECT_EQ(+v->actorclass, realvorlagobj);
    EXPECT_EQ(+v->x, +a->x);
    EXPECT_EQ(+v->y, +a->y);
    EXPECT_EQ(+v->dir, southeast);
    EXPECT_EQ(+v->distleft, 0x7000);
    EXPECT_EQ(+v->speed, 2560);
    EXPECT_EQ(+v->hitpoints, 700);
    // Its hit points by difficulty.
    const int16_t hitpoints[4] = {500, 700, 800, 900};
    // Each call spawns another boss, so newobj moves on while v still points to the first.
    for (int d = 0; d < 4; d++) {
        gamestate.difficulty = (int16_t)d;
        A_VorlagMorph(a);
        EXPECT_EQ(+newobj->hitpoints, hitpoints[d]) << "difficulty " << d;
    }
    uint32_t flags = v->flags;
    EXPECT_EQ(flags, AF_ATTACKMODE | AF_AMBUSH | AF_HITTABLE);
    // The second form must not count as one more enemy, or the kill ratio could not come out
    // right.
    EXPECT_EQ(gamestate.killtotal, 4);
}

TEST_F(Arena, PatrolOffTheMapEndsCleanly)
{
    objstruct *g = Enemy(guardobj, &s_grdpath1, C(62), C(10));
    g->flags = AF_HITTABLE;
    g->area = 5;   // unconnected: it sees nothing
    // One column past the last, 63. With distleft 0 the patrol has to choose its next step from
    // there.
    g->cellx = 64;
    g->dir = east;
    g->distleft = 0;
    ChildResult r = RunChild([&] {
        RestorePlanes();
        T_Path(g);
    });
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("T_Path hit a wall at 64,10, dir 0"), std::string::npos) << r.out;
}

TEST_F(Arena, PatrolFollowsTurnMarkers)
{
    plane[1][10 * 64 + 12] = 92;   // turn north at (12, 10)
    objstruct *g = Enemy(guardobj, &s_grdpath1, C(11), C(10));
    g->flags = AF_HITTABLE;
    g->area = 5;
    g->dir = east;
    // The guard is already on its way: it stands at the centre of tile 11 but has claimed tile 12,
    // a full tile ahead.
    g->cellx = 12;
    g->distleft = T;
    g->speed = 512;
    tics = 10;
    // Each call walks 5120, so 13 make 66560. The first 65536 end at the centre of tile 12, where
    // the marker turns the guard, and the other 1024 go north.
    for (int i = 0; i < 13; i++)
        T_Path(g);
    EXPECT_EQ(+g->dir, north);
    EXPECT_EQ(+g->x, C(12));
    EXPECT_EQ(+g->celly, 9);
    EXPECT_EQ(+g->y, C(10) - (13 * 5120 - T));
}

/*
=============================================================================
                       VICTORY RUN AND DEATH CAMERA
=============================================================================
*/

TEST_F(Arena, HeroRunsSixCentresThenJumps)
{
    PlacePlayer(C(30), C(30));
    SpawnHeroVictory();
    objstruct *h = newobj;
    // The hero's tile is the one south of the player, though the position is still the player's
    // own.
    EXPECT_EQ(+h->celly, 31);
    EXPECT_EQ(+h->x, +player->x);
    EXPECT_EQ(+h->y, +player->y);
    EXPECT_EQ(+h->dir, north);
    EXPECT_EQ(+h->scratch1, 6);
    PlacePlayer(C(10), C(50));   // out of the way
    tics = 10;
    int frames = 0;
    // The cap of 40 keeps a hero who never jumps from hanging the test.
    while (h->state != &s_herojump1 && frames < 40) {
        T_HeroRun(h);
        frames++;
    }
    EXPECT_EQ(+h->state, &s_herojump1);
    // The six centres are those of tiles 31 to 26, five tiles apart: 327680 at 20480 a frame makes
    // 16.
    EXPECT_EQ(frames, 16);   // five tiles at 2048 a tic, 10 tics a frame
    EXPECT_EQ(+h->celly, 25);   // its last step had started
    EXPECT_EQ(+h->y, C(26));
    T_HeroJump(h);
    EXPECT_EQ(+h->y, C(26) - 6800);
    T_HeroDone(h);
    EXPECT_EQ(playstate, ex_victorious);
}

TEST_F(Arena, DeathCamBacksOffToAClearSpot)
{
    objstruct *b = Enemy(rodevidobj, &s_rodeviddie6, C(30), C(30));
    // Looking from the west: the player goes back west.
    DeathCamBackOff(b, 0);
    EXPECT_EQ(+player->x, C(30) - 0x14000);
    EXPECT_EQ(+player->y, C(30));
    // A wall right behind that spot pushes it on in sixteenths of a tile,
    // through the wall to the first clear spot beyond.
    Wall(28, 30);
    DeathCamBackOff(b, 0);
    EXPECT_TRUE(CheckPosition(player));
    int32_t d = C(30) - player->x;
    // Tile 28 blocks the first spot. To clear its west edge, the centre has to be more than
    // 0x2D800 from the boss; 25 extra steps give 0x2D000 and 26 give 0x2E000.
    EXPECT_EQ(d, 0x14000 + 26 * 0x1000);
    EXPECT_LT(+player->x + 0x5800, 28 << 16);
    // One step nearer the boss is still blocked, so the search did stop at the first clear spot.
    player->x += 0x1000;
    EXPECT_FALSE(CheckPosition(player));
}

TEST_F(Arena, DeathCamStopsAtTheMapEdge)
{
    // Walls all the way to the edge behind the boss: no clear spot.
    for (int x = 1; x < 29; x++)
        for (int y = 28; y < 33; y++)
            Wall(x, y);
    objstruct *b = Enemy(fatobj, &s_fatdie6, C(30), C(30));
    // With no clear spot the player is put at killx and killy. The offsets 5 and -9 make sure the
    // result can't be a computed position that happens to match.
    gamestate.killx = C(31) + 5;
    gamestate.killy = C(30) - 9;
    DeathCamBackOff(b, 0);
    EXPECT_EQ(+player->x, C(31) + 5);
    EXPECT_EQ(+player->y, C(30) - 9);
}

TEST_F(Arena, DeathCamSecondCallEndsTheLevel)
{
    test_clock::Use(0);
    objstruct *b = Enemy(dedeobj, &s_dededie6, C(30), C(30));
    // With victoryflag already set, the call ends the level at once and leaves the boss's state as
    // it is.
    gamestate.victoryflag = 1;
    A_StartDeathCam(b);
    EXPECT_EQ(playstate, ex_victorious);
    EXPECT_EQ(+b->state, &s_dededie6);
}

#endif

}
