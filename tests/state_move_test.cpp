// Actor movement and direction choice on small hand-made maps.
#include <gtest/gtest.h>

#include "actor_world.h"
#include "child.h"
#include "hv_act1.h"
#include "hv_act2.h"
#include "hv_agent.h"
#include "hv_def.h"
#include "hv_main.h"
#include "hv_play.h"
#include "hv_state.h"
#include "qd_us_1.h"

#include <stdlib.h>
#include <string.h>

namespace {

// Packed record fields are compared by value, never bound to a reference.
template <class T> T V(T value) { return value; }

using namespace actor_world;

// A state the tests own, so that its tictime can be chosen freely.
statestruct s_test = {0, 0, 0, NULL, NULL, NULL};

struct StateWorld : ::testing::Test {
    void SetUp() override { Reset(); }

    static void Reset() { actor_world::Reset(2); }

    void TearDown() override { ingame = false; }

    static void Area(int x, int y, int area) { mapsegs[0][y * MAPSIZE + x] = (word)(AREATILE + area); }

    static objstruct *Actor(int x, int y, int32_t cls, int32_t dir = nodir)
    {
        SpawnNewObj((unsigned)x, (unsigned)y, &s_grdstand);
        newobj->actorclass = cls;
        newobj->flags |= AF_HITTABLE;
        newobj->dir = dir;
        return newobj;
    }

    // The next US_RndT() answers draw: a value of the table's first round.
    static void NextRandom(int draw)
    {
        US_InitRndT(false);
        int before = 0;
        while (US_RndT() != draw)
            ASSERT_LT(++before, 256) << draw << " is not in the table";
        US_InitRndT(false);
        for (int i = 0; i < before; i++)
            US_RndT();
    }
};

TEST_F(StateWorld, SpawnNewObjStandsOnTheTileCentre)
{
    Area(12, 7, 5);
    s_test.tictime = 0;
    SpawnNewObj(12, 7, &s_test);
    objstruct *ob = newobj;
    EXPECT_EQ(V(ob->x), 12 * 65536 + 32768);
    EXPECT_EQ(V(ob->y), 7 * 65536 + 32768);
    EXPECT_EQ(V(ob->cellx), 12);
    EXPECT_EQ(V(ob->celly), 7);
    EXPECT_EQ(V(ob->dir), nodir);
    EXPECT_EQ(V(ob->area), 5);
    EXPECT_EQ(V(ob->ticsleft), 0);
    EXPECT_EQ(V(ob->activity), ac_no);
    EXPECT_EQ(actorat[12][7], (uintptr_t)ob);
}

TEST_F(StateWorld, SpawnNewObjStartsAtARandomPointOfTheState)
{
    s_test.tictime = 1;
    SpawnNewObj(3, 3, &s_test);
    EXPECT_EQ(V(newobj->ticsleft), 1);

    // First draw after a reset is 8: 8 mod 10 + 1.
    s_test.tictime = 10;
    US_InitRndT(false);
    SpawnNewObj(4, 3, &s_test);
    EXPECT_EQ(V(newobj->ticsleft), 9);

    demoplayback = true;
    s_test.tictime = 1;
    SpawnNewObj(5, 3, &s_test);
#if QD_SECOND_GAME
    EXPECT_EQ(V(newobj->ticsleft), 1);
#else
    EXPECT_EQ(V(newobj->ticsleft), 0);
#endif
}

TEST_F(StateWorld, NewStateLoadsTheDuration)
{
    objstruct *ob = Actor(5, 5, guardobj);
    ob->ticsleft = 77;
    NewState(ob, &s_grdchase1);
    EXPECT_EQ(V(ob->state), &s_grdchase1);
    EXPECT_EQ(V(ob->ticsleft), 10);
}

TEST_F(StateWorld, TryWalkStepsIntoEachFreeNeighbour)
{
    static const int step[8][2] = {{1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    for (int dir = 0; dir < 8; dir++) {
        SCOPED_TRACE(dir);
        objstruct *ob = Actor(10, 10, guardobj, dir);
        Area(10 + step[dir][0], 10 + step[dir][1], 3);
        ASSERT_TRUE(TryWalk(ob));
        EXPECT_EQ(V(ob->cellx), 10 + step[dir][0]);
        EXPECT_EQ(V(ob->celly), 10 + step[dir][1]);
        EXPECT_EQ(V(ob->distleft), 65536);
        EXPECT_EQ(V(ob->area), 3);
        // The position moves only with MoveObj.
        EXPECT_EQ(V(ob->x), 10 * 65536 + 32768);
        Area(10 + step[dir][0], 10 + step[dir][1], 0);
    }
    objstruct *still = Actor(20, 20, guardobj, nodir);
    EXPECT_FALSE(TryWalk(still));
    EXPECT_EQ(V(still->cellx), 20);
}

TEST_F(StateWorld, DiagonalStepsNeverCutACorner)
{
    struct Case {
        int bx, by;       // the blocked tile, relative to the walker
        bool door;
    } cases[] = {
        {1, -1, false}, {1, 0, false}, {0, -1, false}, // wall on the diagonal or either side
        {1, 0, true},                                  // a door beside the diagonal
        {1, -1, true},                                 // a door on it
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.bx << "," << c.by << (c.door ? " door" : " wall"));
        Reset();
        if (c.door) {
            SpawnDoor(10 + c.bx, 10 + c.by, true, 0);
        } else {
            Wall(10 + c.bx, 10 + c.by);
        }
        objstruct *ob = Actor(10, 10, guardobj, northeast);
        EXPECT_FALSE(TryWalk(ob));
        EXPECT_EQ(V(ob->cellx), 10);
        EXPECT_EQ(V(ob->celly), 10);
    }
}

TEST_F(StateWorld, GuardWaitsAtAClosedDoorAndADogDoesNot)
{
    SpawnDoor(11, 10, true, 0);
    objstruct *guard = Actor(10, 10, guardobj, east);
    guard->distleft = 1234;
    EXPECT_TRUE(TryWalk(guard));
    EXPECT_EQ(V(guard->cellx), 10);
    EXPECT_EQ(V(guard->distleft), -1);
    EXPECT_EQ(V(doorobjlist[0].phase), dr_opening);

    Reset();
    SpawnDoor(11, 10, true, 0);
    objstruct *dog = Actor(10, 10, dogobj, east);
    EXPECT_FALSE(TryWalk(dog));
    EXPECT_EQ(V(doorobjlist[0].phase), dr_closed);

    // The door-shy classes are the same in both builds' rules.
    for (int32_t cls : {(int32_t)fakeobj, (int32_t)ghostobj, (int32_t)revenantobj}) {
        objstruct *shy = Actor(10, 10, cls, east);
        EXPECT_FALSE(TryWalk(shy)) << cls;
    }
}

TEST_F(StateWorld, DoorWaitDuringDemos)
{
    SpawnDoor(11, 10, true, 0);
    SpawnDoor(10, 11, false, 0);
    demoplayback = true;
    objstruct *guard = Actor(10, 10, guardobj, east);
    guard->area = 9;
    EXPECT_TRUE(TryWalk(guard));
    EXPECT_EQ(V(guard->distleft), -1);
#if QD_SECOND_GAME
    EXPECT_EQ(V(guard->cellx), 10);
#else
    // Old rule: it walks into the doorway at once, keeping its area.
    EXPECT_EQ(V(guard->cellx), 11);
    EXPECT_EQ(V(guard->area), 9);
#endif
    guard->cellx = 10;
    guard->dir = south;
    EXPECT_TRUE(TryWalk(guard));
    EXPECT_EQ(V(guard->distleft), -2);
    EXPECT_EQ(V(doorobjlist[1].phase), dr_opening);
}

TEST_F(StateWorld, LivingBodiesBlockAndCorpsesDoNot)
{
    objstruct *a = Actor(10, 10, guardobj, east);
    objstruct *b = Actor(11, 10, guardobj, west);
    EXPECT_FALSE(TryWalk(a));
    EXPECT_FALSE(TryWalk(b));
    a->dir = southeast;
    Actor(11, 11, guardobj)->flags &= ~AF_HITTABLE; // the diagonal holds a corpse
    EXPECT_FALSE(TryWalk(a)) << "a living guard beside the diagonal";

    b->flags &= ~AF_HITTABLE;
    a->dir = east;
    EXPECT_TRUE(TryWalk(a));
    EXPECT_EQ(V(a->cellx), 11);
}

TEST_F(StateWorld, InertActorsMoveWithoutAnyTest)
{
    Wall(11, 10);
    objstruct *ob = Actor(10, 10, inertobj, east);
    EXPECT_TRUE(TryWalk(ob));
    EXPECT_EQ(V(ob->cellx), 11);
    ob->dir = nodir;
    EXPECT_TRUE(TryWalk(ob));
    EXPECT_EQ(V(ob->cellx), 11);
}

TEST_F(StateWorld, TheMapEdgeIsSolid)
{
    // An open border: nothing on the grid stops the walk, the edge must.
    for (int32_t dir : {(int32_t)west, (int32_t)northwest, (int32_t)southwest, (int32_t)north}) {
        objstruct *ob = Actor(0, 0, guardobj, dir);
        EXPECT_FALSE(TryWalk(ob)) << dir;
        EXPECT_EQ(V(ob->cellx), 0);
        EXPECT_EQ(V(ob->celly), 0);
    }
    for (int32_t dir : {(int32_t)east, (int32_t)south, (int32_t)southeast}) {
        objstruct *ob = Actor(63, 63, guardobj, dir);
        EXPECT_FALSE(TryWalk(ob)) << dir;
    }
    // Only the inert class is moved blindly; its area off the map is no area.
    objstruct *puff = Actor(0, 5, inertobj, west);
    EXPECT_TRUE(TryWalk(puff));
    EXPECT_FALSE(AreaConnected(puff->area));
    SelectChaseDir(Actor(0, 0, guardobj, west));
    SelectDodgeDir(Actor(63, 0, guardobj, east));
    SelectRunDir(Actor(0, 63, guardobj, south));
}

TEST_F(StateWorld, BadDirectionsEndTheProgram)
{
    ChildResult walk = RunChild([] {
        objstruct *ob = Actor(10, 10, guardobj, 9);
        TryWalk(ob);
    });
    EXPECT_TRUE(walk.exited) << "signal " << walk.signal;
    EXPECT_EQ(V(walk.status), 1);
    EXPECT_NE(walk.out.find("Walk: Bad dir"), std::string::npos) << walk.out;

    ChildResult move = RunChild([] {
        objstruct *ob = Actor(10, 10, guardobj, -1);
        MoveObj(ob, 100);
    });
    EXPECT_TRUE(move.exited);
    EXPECT_EQ(V(move.status), 1);
    EXPECT_NE(move.out.find("MoveObj: bad dir!"), std::string::npos) << move.out;
}

TEST_F(StateWorld, MoveObjCountsOffTheStep)
{
    objstruct *ob = Actor(10, 10, guardobj, northeast);
    ob->distleft = 65536;
    MoveObj(ob, 1000);
    EXPECT_EQ(V(ob->x), 10 * 65536 + 32768 + 1000);
    EXPECT_EQ(V(ob->y), 10 * 65536 + 32768 - 1000);
    EXPECT_EQ(V(ob->distleft), 64536);

    ob->dir = nodir;
    MoveObj(ob, 1000);
    EXPECT_EQ(V(ob->x), 10 * 65536 + 32768 + 1000);
    EXPECT_EQ(V(ob->distleft), 64536);
}

TEST_F(StateWorld, MoveObjStopsOneTileShortOfThePlayer)
{
    PlacePlayer(12, 10);
    objstruct *ob = Actor(10, 10, guardobj, east);
    ob->distleft = 65536;
    // Ending exactly one tile away is refused (bounds included).
    MoveObj(ob, 65536);
    EXPECT_EQ(V(ob->x), 10 * 65536 + 32768);
    EXPECT_EQ(V(ob->distleft), 65536);
    MoveObj(ob, 65535);
    EXPECT_EQ(V(ob->x), 10 * 65536 + 32768 + 65535);
    EXPECT_EQ(V(ob->distleft), 1);

    // Out of sight, or in an area not joined to the player's, it walks on.
    objstruct *blind = Actor(10, 10, guardobj, east);
    blind->outofsight = 1;
    blind->distleft = 65536;
    MoveObj(blind, 65536);
    EXPECT_EQ(V(blind->distleft), 0);
    objstruct *far = Actor(10, 10, guardobj, east);
    far->area = 4;
    far->distleft = 65536;
    MoveObj(far, 65536);
    EXPECT_EQ(V(far->distleft), 0);
    EXPECT_EQ(V(gamestate.health), 100);
}

TEST_F(StateWorld, GhostsHurtThePlayerWhenTheyBumpIntoHim)
{
    PlacePlayer(11, 10);
    tics = 3;
    for (int32_t cls : {(int32_t)ghostobj, (int32_t)revenantobj}) {
        gamestate.health = 100;
        objstruct *ghost = Actor(10, 10, cls, east);
        ghost->distleft = 65536;
        MoveObj(ghost, 100);
        EXPECT_EQ(V(ghost->x), 10 * 65536 + 32768);
        EXPECT_EQ(V(gamestate.health), 94) << cls;
    }
}

// An actor heading east with the player due east behind a wall.
struct ChaseCase {
    const char *name;
    int draw;           // the random draw; above 128 counts as high
    int open[4][2];     // tiles left free around (10,10); the rest are walls
    int32_t expect;
};

TEST_F(StateWorld, SelectChaseDirTriesDirectionsInOrder)
{
    const ChaseCase cases[] = {
        {"north first on a high draw", 220, {{10, 9}, {9, 9}, {9, 10}, {-1, -1}}, north},
        {"north-west first on a low draw", 8, {{10, 9}, {9, 9}, {9, 10}, {-1, -1}}, northwest},
        {"128 is a low draw", 128, {{10, 9}, {9, 9}, {9, 10}, {-1, -1}}, northwest},
        {"129 is a high draw", 129, {{10, 9}, {9, 9}, {9, 10}, {-1, -1}}, north},
        {"north when north-west is shut", 8, {{10, 9}, {-1, -1}, {-1, -1}, {-1, -1}}, north},
        {"turning back only at the end", 220, {{9, 10}, {-1, -1}, {-1, -1}, {-1, -1}}, west},
        {"no way out", 8, {{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}}, nodir},
        {"south is never searched", 220, {{10, 11}, {-1, -1}, {-1, -1}, {-1, -1}}, nodir},
    };
    for (const ChaseCase &c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        PlacePlayer(15, 10);
        for (int x = 9; x <= 11; x++)
            for (int y = 9; y <= 11; y++)
                if (x != 10 || y != 10)
                    Wall(x, y);
        for (const auto &t : c.open)
            if (t[0] >= 0) {
                tilemap[t[0]][t[1]] = 0;
                actorat[t[0]][t[1]] = 0;
            }
        objstruct *ob = Actor(10, 10, guardobj, east);
        NextRandom(c.draw);
        SelectChaseDir(ob);
        EXPECT_EQ(V(ob->dir), V(c.expect));
        if (c.expect != nodir) {
            EXPECT_EQ(V(ob->distleft), 65536);
        }
    }
}

TEST_F(StateWorld, SelectChaseDirTakesTheLongerAxisFirst)
{
    PlacePlayer(12, 15);
    objstruct *ob = Actor(10, 10, guardobj, nodir);
    SelectChaseDir(ob);
    EXPECT_EQ(V(ob->dir), south);
    EXPECT_EQ(V(ob->celly), 11);

    // A tie goes to the horizontal axis; a blocked first choice to the second.
    PlacePlayer(15, 15);
    objstruct *tie = Actor(20, 20, guardobj, nodir);
    SelectChaseDir(tie);
    EXPECT_EQ(V(tie->dir), west);
    Wall(29, 30);
    objstruct *second = Actor(30, 30, guardobj, nodir);
    PlacePlayer(25, 25);
    SelectChaseDir(second);
    EXPECT_EQ(V(second->dir), north);
}

TEST_F(StateWorld, SelectDodgeDirGoesDiagonallyTowardsThePlayerFirst)
{
    PlacePlayer(15, 12);
    objstruct *ob = Actor(10, 10, guardobj, west);
    ob->flags |= AF_FIRSTDODGE;
    SelectDodgeDir(ob);
    EXPECT_EQ(V(ob->dir), southeast);
    EXPECT_FALSE(ob->flags & AF_FIRSTDODGE);
}

TEST_F(StateWorld, SelectDodgeDirOrder)
{
    // Player far east and a little south: the shorter axis (south) comes
    // first unless the draw is low, which swaps the axes back.
    struct Case {
        int draw;
        int32_t expect;
    } cases[] = {{220, south}, {8, east}, {128, south}, {125, east}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.draw);
        Reset();
        PlacePlayer(20, 12);
        Wall(11, 11); // the diagonal is shut
        objstruct *ob = Actor(10, 10, guardobj, east);
        NextRandom(c.draw);
        SelectDodgeDir(ob);
        EXPECT_EQ(V(ob->dir), V(c.expect));
    }

    // Turning back comes last, and right after noticing the player it is
    // no different from any other direction.
    Reset();
    PlacePlayer(20, 12);
    for (int x = 9; x <= 11; x++)
        for (int y = 9; y <= 11; y++)
            if (!(x == 10 && y == 10) && !(x == 9 && y == 10))
                Wall(x, y);
    objstruct *ob = Actor(10, 10, guardobj, east);
    SelectDodgeDir(ob);
    EXPECT_EQ(V(ob->dir), west);
    ob = Actor(10, 10, guardobj, east);
    ob->flags |= AF_FIRSTDODGE;
    SelectDodgeDir(ob);
    EXPECT_EQ(V(ob->dir), west);
}

TEST_F(StateWorld, SelectRunDirGoesAwayFromThePlayer)
{
    PlacePlayer(15, 11);
    objstruct *ob = Actor(10, 10, guardobj, nodir);
    SelectRunDir(ob);
    EXPECT_EQ(V(ob->dir), west);

    Wall(9, 10);
    ob = Actor(10, 10, guardobj, nodir);
    SelectRunDir(ob);
    EXPECT_EQ(V(ob->dir), north);

    // In the player's own column or row, away is west or north.
    const struct { int px, py; int wallx, wally; int32_t expect; } lined[] = {
        {10, 5, 10, 11, west},   // same column, south shut
        {5, 10, 11, 10, north},  // same row, east shut
    };
    for (const auto &c : lined) {
        Reset();
        PlacePlayer(c.px, c.py);
        Wall(c.wallx, c.wally);
        ob = Actor(10, 10, guardobj, nodir);
        SelectRunDir(ob);
        EXPECT_EQ(V(ob->dir), V(c.expect)) << c.px << "," << c.py;
    }
    Reset();
    PlacePlayer(15, 11);

    // Both away directions shut: then north, north-west and west in an order
    // set by the draw.
    struct Case {
        int draw;
        int32_t expect;
    } cases[] = {{220, north}, {8, west}, {128, west}, {129, north}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.draw);
        Reset();
        PlacePlayer(5, 5);
        Wall(11, 10);
        Wall(10, 11);
        objstruct *runner = Actor(10, 10, guardobj, nodir);
        NextRandom(c.draw);
        SelectRunDir(runner);
        EXPECT_EQ(V(runner->dir), V(c.expect));
    }
    Reset();
    PlacePlayer(5, 5);
    Wall(11, 10);
    Wall(10, 11);
    Wall(9, 10);
    Wall(10, 9);
    objstruct *boxed = Actor(10, 10, guardobj, nodir);
    SelectRunDir(boxed);
    EXPECT_EQ(V(boxed->dir), nodir);
}

} // namespace
