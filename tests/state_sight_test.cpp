// Actor sight, hearing, damage and death on small hand-made maps.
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

// Fixture for the tests below. SetUp gives each test a fresh map, and the table-driven tests call
// Reset again inside their loops so that score, statics and random draws from one row do not leak
// into the next.
struct SightWorld : ::testing::Test {
    void SetUp() override { Reset(); }

    void TearDown() override { ingame = false; }

    // Hides actor_world::Reset and builds on it. The pistol has to be set afterwards, because the
    // inner Reset clears the whole gamestate.
    static void Reset()
    {
        actor_world::Reset(2);
        gamestate.bestweapon = wp_pistol;
    }

    // Puts the player at an exact position, keeping its tile and its 1/256
    // position in step as the player's think routine does.
    static void PlaceAt(objstruct *ob, int32_t x, int32_t y)
    {
        ob->x = x;
        ob->y = y;
        ob->cellx = (uint16_t)(x >> TILESHIFT);
        ob->celly = (uint16_t)(y >> TILESHIFT);
        // Only the player has the extra 1/256 copy, which CheckLine works from. Centre(20) is
        // 1343488, and shifted right by 8 it gives 5248, or 20.5 tiles.
        if (ob == player) {
            plux = (uint16_t)(x >> 8);
            pluy = (uint16_t)(y >> 8);
        }
    }

    // Spawns an actor that can be hit and has not noticed the player. SpawnNewObj hands its result
    // back through the global newobj, so the fields must be filled in before another spawn. Every
    // class starts in s_grdstand unless told otherwise, which lets a test see that a class without
    // a state of its own was left alone.
    static objstruct *Enemy(int x, int y, int32_t cls, int32_t dir, statestruct *state = &s_grdstand)
    {
        SpawnNewObj((unsigned)x, (unsigned)y, state);
        newobj->actorclass = cls;
        newobj->flags |= AF_HITTABLE;
        newobj->dir = dir;
        newobj->speed = 512;
        newobj->hitpoints = 25;
        return newobj;
    }
};

// The limit is 1.5 tiles of 65536 units: 91750 units is inside it and 98304 is exactly on it,
// which already counts as far.
TEST_F(SightWorld, CloseRangeBeatsFacing)
{
    objstruct *guard = Enemy(10, 10, guardobj, east);
    PlaceAt(player, guard->x - 91750, guard->y); // 1.4 tiles behind its back
    EXPECT_TRUE(CheckSight(guard));
    PlaceAt(player, guard->x - 98304, guard->y); // 1.5 tiles is no longer close
    EXPECT_FALSE(CheckSight(guard));
    // The same guard sees a player five tiles in front, so the refusal just before came from its
    // facing.
    PlaceAt(player, Centre(15), Centre(10));
    EXPECT_TRUE(CheckSight(guard));
}

// The player is five tiles away on at least one axis, well past the close range, so the result
// depends on the facing alone. Rows grow southwards: a guard at row 20 facing north sees row 15
// and not row 25.
TEST_F(SightWorld, FacingDecidesBeyondCloseRange)
{
    struct Case {
        int32_t dir;
        int px, py;     // player tile, guard at (20, 20)
        bool seen;
    } cases[] = {
        {north, 20, 15, true}, {north, 20, 25, false}, {south, 20, 25, true}, {south, 20, 15, false},
        {east, 25, 20, true},  {east, 15, 20, false},  {west, 15, 20, true},  {west, 25, 20, false},
        // Exactly abreast is in front for every straight facing.
        {north, 25, 20, true}, {south, 15, 20, true}, {east, 20, 25, true}, {west, 20, 15, true},
        {northeast, 25, 15, true}, {northeast, 15, 25, false},
        {northwest, 15, 15, true}, {northwest, 25, 25, false},
        {southwest, 15, 25, true}, {southwest, 25, 15, false},
        {southeast, 25, 25, true}, {southeast, 15, 15, false},
        {nodir, 15, 25, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "dir " << c.dir << " player " << c.px << "," << c.py);
        // Removes the guard of the previous row, so that each case has one guard on an empty map.
        Reset();
        objstruct *guard = Enemy(20, 20, guardobj, c.dir);
        PlaceAt(player, Centre(c.px), Centre(c.py));
        EXPECT_EQ(CheckSight(guard), V(c.seen));
    }
}

// The player stands south-west of a guard that faces north-east, directly behind it. During demo
// playback the two builds differ: one lets a diagonal facing see him all the same, the other does
// not.
TEST_F(SightWorld, DiagonalFacingDuringDemos)
{
    objstruct *guard = Enemy(20, 20, guardobj, northeast);
    PlaceAt(player, Centre(15), Centre(25));
    demoplayback = true;
#if QD_SECOND_GAME
    EXPECT_FALSE(CheckSight(guard));
#else
    EXPECT_TRUE(CheckSight(guard));
#endif
    // A straight facing is still checked during playback in both builds: the player is to the
    // west, behind a guard that faces east.
    guard->dir = east;
    EXPECT_FALSE(CheckSight(guard));
}

TEST_F(SightWorld, NoSightIntoAnUnconnectedArea)
{
    objstruct *guard = Enemy(10, 10, guardobj, east);
    // One tile ahead is both in front and inside the close range, so only the area can make the
    // sight fail. Reset connects area 0 alone.
    PlaceAt(player, guard->x + 65536, guard->y);
    guard->area = 3;
    EXPECT_FALSE(CheckSight(guard));
    // Codes beyond the area table count as unconnected too.
    guard->area = 200;
    EXPECT_FALSE(CheckSight(guard));
}

// Each part first shows the line clear or uses a plain open row, then puts one obstacle in its
// way. The obstacles are written straight into the tile map, in the forms the map can hold.
TEST_F(SightWorld, WallsAndCornersBlockTheLine)
{
    objstruct *guard = Enemy(10, 10, guardobj, southeast);
    PlaceAt(player, Centre(20), Centre(20));
    EXPECT_TRUE(CheckLine(guard));
    // The line between the centres of (10, 10) and (20, 20) is an exact diagonal, so it passes
    // through the middle of this tile.
    Wall(15, 15);
    EXPECT_FALSE(CheckLine(guard)) << "found by the column crossing";

    // A line that leaves a wall's column alone but crosses its row.
    Reset();
    guard = Enemy(10, 10, guardobj, south);
    PlaceAt(player, Centre(11), Centre(20));
    EXPECT_TRUE(CheckLine(guard));
    // The line runs from (10.5, 10.5) to (11.5, 20.5). It enters column 11 at row 15, which is
    // free, and reaches row 18 at x = 11.25, inside this wall. Checking only the column crossings
    // would miss it.
    Wall(11, 18);
    EXPECT_FALSE(CheckLine(guard)) << "found by the row crossing";

    // The push-wall's marker is solid as well.
    Reset();
    guard = Enemy(10, 10, guardobj, east);
    PlaceAt(player, Centre(14), Centre(10));
    tilemap[12][10] = PWALLTILE_MARK;
    EXPECT_FALSE(CheckLine(guard));
    // So is a wall beside a door, with its frame mark.
    tilemap[12][10] = 2 | BIT_WALL;
    EXPECT_FALSE(CheckLine(guard));
}

TEST_F(SightWorld, DoorsLetTheLineThroughOnceOpenFarEnough)
{
    // The crossing point's map coordinate (20.5 tiles = 5248) against the
    // slide position, not its place inside the tile.
    struct Case {
        uint16_t position;
        bool clear;
    } cases[] = {{0, false}, {1024, false}, {5247, false}, {5248, true}, {32768, true}, {65535, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.position);
        Reset();
        SpawnDoor(12, 20, true, 0);
        // Index 0 is the door just spawned, since Reset emptied the door list. The line runs along
        // y = 20.5, so it crosses the door at 5248: position 5247 still blocks and 5248 lets it
        // through.
        doorposition[0] = c.position;
        objstruct *guard = Enemy(10, 20, guardobj, east);
        PlaceAt(player, Centre(15), Centre(20));
        EXPECT_EQ(CheckLine(guard), V(c.clear));
        // The same door seen across rows.
        Reset();
        SpawnDoor(30, 12, false, 0);
        doorposition[0] = c.position;
        guard = Enemy(30, 10, guardobj, south);
        PlaceAt(player, Centre(30), Centre(15));
        // Here the line crosses at x = 30.5, which is 7808. Position 5248, enough for the other
        // door, still blocks this one, and 32768 clears it.
        EXPECT_EQ(CheckLine(guard), V(c.position) >= 30 * 256 + 128);
    }
}

TEST_F(SightWorld, CheckLineNeverLeavesTheGrid)
{
    // A saved game can hold a player tile that disagrees with his position:
    // no division by an empty span, no reads outside the map. Every tile of
    // the map is floor and everything past its edge reads as wall: the first
    // line stays on the grid and is clear, the second runs far steeper than
    // the tiles say and is stopped at the edge.
    objstruct *guard = Enemy(0, 0, guardobj, east);
    // Player and guard share one exact position while the tiles lie five columns and seven rows
    // apart, so the span the slope is divided by is zero.
    player->x = guard->x;
    player->y = guard->y;
    plux = (uint16_t)(guard->x >> 8);
    pluy = (uint16_t)(guard->y >> 8);
    player->cellx = 5;
    player->celly = 7;
    EXPECT_TRUE(CheckLine(guard));
    player->cellx = 63;
    player->celly = 63;
    // The position says column 0 while the tile says column 63. From the guard at (128, 128) the
    // line covers 16255 units down for 128 across, about 127 rows for each column, so following it
    // for 63 columns would leave the 64-row map at once.
    plux = 0;
    pluy = 16383;
    EXPECT_FALSE(CheckLine(guard));
}

// Follows one actor from the first glimpse to the chase. The first call only stores the delay in
// scratch2, later calls subtract tics from it, and the call that brings it to zero starts the
// chase and returns true.
TEST_F(SightWorld, SightPlayerCountsDownTheReaction)
{
    objstruct *guard = Enemy(10, 10, guardobj, east);
    PlaceAt(player, Centre(15), Centre(10));
    guard->distleft = -3; // waiting for a door
    // First draw 8: 1 + 8 / 4 = 3 tics.
    EXPECT_FALSE(SightPlayer(guard));
    EXPECT_EQ(V(guard->scratch2), 3);
    EXPECT_EQ(V(guard->state), &s_grdstand);
    // With tics at 1 these two calls take the count from 3 to 2 and then to 1, so the fourth call
    // is the one that succeeds.
    EXPECT_FALSE(SightPlayer(guard));
    EXPECT_FALSE(SightPlayer(guard));
    EXPECT_TRUE(SightPlayer(guard));
    EXPECT_EQ(V(guard->scratch2), 0);
    EXPECT_EQ(V(guard->state), &s_grdchase1);
    EXPECT_EQ(V(guard->ticsleft), V(s_grdchase1.tictime));
    EXPECT_EQ(V(guard->speed), 512 * 3);
    // A negative distance means waiting for a door, and the chase must not inherit that wait.
    // FirstSightingByClass shows that a positive distance is kept.
    EXPECT_EQ(V(guard->distleft), 0);
    EXPECT_EQ(V(guard->flags) & (AF_ATTACKMODE | AF_FIRSTDODGE), AF_ATTACKMODE | AF_FIRSTDODGE);

    // Large frames end the countdown at once.
    objstruct *officer = Enemy(12, 12, officerobj, east);
    // A count already running is preset here; 2 less 5 tics goes past zero, which must end the
    // wait just as reaching zero does.
    officer->scratch2 = 2;
    tics = 5;
    EXPECT_TRUE(SightPlayer(officer));
    EXPECT_EQ(V(officer->state), &s_ofcchase1);
    EXPECT_EQ(V(officer->speed), 512 * 5);
}

// A delay is stored on the first call, and that call returns false whatever the class. Classes
// with 0 get no delay at all, so their count stays empty.
TEST_F(SightWorld, ReactionDelaysByClass)
{
    struct Case {
        int32_t cls;
        int first;   // with the first draw 8
    } cases[] = {
        {guardobj, 3}, {officerobj, 2}, {eliteobj, 2}, {dogobj, 2}, {mutantobj, 2},
#if QD_SECOND_GAME
        {revenantobj, 1}, {finalbossobj, 1}, {gunnerbossobj, 1}, {brutebossobj, 1},
        {rocketbossobj, 1}, {twinbossobj, 1},
#else
        {bossobj, 1}, {rodevidobj, 1}, {fakeobj, 1}, {vorlagobj, 1}, {realvorlagobj, 1},
        {zirudoobj, 1}, {dedeobj, 1}, {fatobj, 1}, {ghostobj, 0},
#endif
        {needleobj, 0}, {heroobj, 0}, {rocketobj, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cls);
        // Also restarts the random table, so every row sees the same first draw and the delays do
        // not depend on the order of the rows.
        Reset();
        objstruct *ob = Enemy(10, 10, c.cls, east);
        PlaceAt(player, Centre(15), Centre(10));
        EXPECT_FALSE(SightPlayer(ob));
        EXPECT_EQ(V(ob->scratch2), V(c.first));
    }
}

// The guards face west with the player to the east, so CheckSight fails for them and only
// madenoise can start a reaction. A scratch2 above zero is the sign that one has started.
TEST_F(SightWorld, HearingAndAmbush)
{
    // Behind the guard's back and far away: only a noise wakes it.
    objstruct *guard = Enemy(10, 10, guardobj, west);
    PlaceAt(player, Centre(20), Centre(10));
    EXPECT_FALSE(SightPlayer(guard));
    EXPECT_EQ(V(guard->scratch2), 0);
    // Stays set for the rest of the test, so the later actors are tried with the noise still
    // sounding.
    madenoise = 1;
    EXPECT_FALSE(SightPlayer(guard));
    EXPECT_GT(V(guard->scratch2), 0);

    // The noise carries only into connected areas.
    objstruct *far = Enemy(12, 12, guardobj, west);
    far->area = 2;
    EXPECT_FALSE(SightPlayer(far));
    EXPECT_EQ(V(far->scratch2), 0);
    // Connecting area 2 is the only change between the two calls, so it alone accounts for the
    // reaction.
    areabyplayer[2] = 1;
    EXPECT_FALSE(SightPlayer(far));
    EXPECT_GT(V(far->scratch2), 0);

    // An ambusher ignores the noise until it sees the player.
    objstruct *ambusher = Enemy(14, 10, guardobj, west);
    ambusher->flags |= AF_AMBUSH;
    EXPECT_FALSE(SightPlayer(ambusher));
    EXPECT_EQ(V(ambusher->scratch2), 0);
    EXPECT_TRUE(ambusher->flags & AF_AMBUSH);
    // Turned towards the player, the ambusher sees him. That starts its reaction and also clears
    // AF_AMBUSH, so it no longer needs a sighting.
    ambusher->dir = east;
    EXPECT_FALSE(SightPlayer(ambusher));
    EXPECT_GT(V(ambusher->scratch2), 0);
    EXPECT_FALSE(ambusher->flags & AF_AMBUSH);
}

// The error ends the program, so it has to happen in a forked child. If SightPlayer returned
// instead, RunChild would end the child with status 0 and the check for 1 would fail.
TEST_F(SightWorld, SightPlayerInAttackModeIsAnError)
{
    ChildResult r = RunChild([] {
        objstruct *guard = Enemy(10, 10, guardobj, east);
        guard->flags |= AF_ATTACKMODE;
        SightPlayer(guard);
    });
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(V(r.status), 1);
    EXPECT_NE(r.out.find("An actor in ATTACKMODE called SightPlayer!"), std::string::npos) << r.out;
}

// FirstSighting is called directly, without sight or delay. Speeds start from the 512 given by
// Enemy: a guard's is tripled to 1536, an officer's becomes 2560. The needle class keeps its state
// and speed but still receives both flags.
TEST_F(SightWorld, FirstSightingByClass)
{
    struct Case {
        int32_t cls;
        statestruct *chase;
        int32_t speed;   // from 512
    } cases[] = {
        {guardobj, &s_grdchase1, 1536}, {officerobj, &s_ofcchase1, 2560}, {eliteobj, &s_elitechase1, 2048},
        {dogobj, &s_dogchase1, 1024}, {mutantobj, &s_mutchase1, 1536},
#if QD_SECOND_GAME
        {revenantobj, &s_revenantchase1, 800}, {finalbossobj, &s_finalbosschase1, 1536},
        {gunnerbossobj, &s_gunnerchase1, 1536}, {brutebossobj, &s_brutechase1, 3000},
        {rocketbossobj, &s_rocketbosschase1, 2048}, {twinbossobj, &s_twinbosschase1, 2048},
#else
        {bossobj, &s_bosschase1, 1536}, {rodevidobj, &s_rodevidchase1, 1536}, {fakeobj, &s_fakechase1, 1536},
        {vorlagobj, &s_armourchase1, 1536}, {ghostobj, &s_ghost1chase1, 1024},
        {realvorlagobj, &s_vorlagchase1, 2560}, {zirudoobj, &s_zirudochase1, 1536},
        {dedeobj, &s_dedechase1, 1536}, {fatobj, &s_fatchase1, 1536},
#endif
        {needleobj, &s_grdstand, 512},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cls);
        Reset();
        objstruct *ob = Enemy(10, 10, c.cls, east);
        // A positive distance to the next tile must survive, or the actor would lose track of a
        // step it is in the middle of.
        ob->distleft = 20000;
        FirstSighting(ob);
        EXPECT_EQ(V(ob->state), V(c.chase));
        EXPECT_EQ(V(ob->speed), V(c.speed));
        EXPECT_EQ(V(ob->distleft), 20000);
        EXPECT_TRUE(ob->flags & AF_ATTACKMODE);
        EXPECT_TRUE(ob->flags & AF_FIRSTDODGE);
    }
}

// The first hit finds the guard unaware, so 10 counts as 20 and leaves 5 of 25. It also makes the
// guard notice, so the next hit of 1 counts once and leaves 4.
TEST_F(SightWorld, DamageBeforeNoticingCountsTwice)
{
    objstruct *guard = Enemy(10, 10, guardobj, east);
    DamageActor(guard, 10);
    EXPECT_EQ(madenoise, 1);
    EXPECT_EQ(V(guard->hitpoints), 5);
    EXPECT_TRUE(guard->flags & AF_ATTACKMODE);
    EXPECT_EQ(V(guard->speed), 1536);
    EXPECT_EQ(V(guard->state), &s_grdpain); // 5 left: odd
    DamageActor(guard, 1);
    EXPECT_EQ(V(guard->hitpoints), 4);
    EXPECT_EQ(V(guard->state), &s_grdpain1);
    // Noticing a second time would triple the speed again, to 4608.
    EXPECT_EQ(V(guard->speed), 1536) << "noticed once only";
}

// Attack mode is set beforehand so that hits are not doubled: 50 less 3 is 47, odd, and 3 more
// leaves 44, even. The dog has no pain state and keeps running at 47.
TEST_F(SightWorld, PainStatesByParity)
{
    struct Case {
        int32_t cls;
        statestruct *odd, *even;
    } cases[] = {
        {guardobj, &s_grdpain, &s_grdpain1},
        {officerobj, &s_ofcpain, &s_ofcpain1},
        {eliteobj, &s_elitepain, &s_elitepain1},
        {mutantobj, &s_mutpain, &s_mutpain1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cls);
        objstruct *ob = Enemy(10, 10, c.cls, east);
        ob->flags |= AF_ATTACKMODE;
        ob->hitpoints = 50;
        DamageActor(ob, 3);
        EXPECT_EQ(V(ob->state), V(c.odd));
        DamageActor(ob, 3);
        EXPECT_EQ(V(ob->state), V(c.even));
    }
    objstruct *dog = Enemy(12, 10, dogobj, east, &s_dogchase1);
    dog->flags |= AF_ATTACKMODE;
    dog->hitpoints = 50;
    DamageActor(dog, 3);
    EXPECT_EQ(V(dog->state), &s_dogchase1);
}

TEST_F(SightWorld, KillingPaysDropsAndLeavesABody)
{
    objstruct *guard = Enemy(10, 10, guardobj, east);
    DamageActor(guard, 13); // doubled: 26 > 25
    EXPECT_EQ(V(guard->state), &s_grddie1);
    EXPECT_EQ(V(gamestate.score), 100);
    EXPECT_EQ(V(gamestate.killcount), 1);
    EXPECT_FALSE(guard->flags & AF_HITTABLE);
    EXPECT_TRUE(guard->flags & AF_SOFTMARK);
    EXPECT_FALSE(guard->flags & AF_ATTACKMODE) << "a dead guard never noticed";
    EXPECT_EQ(actorat[10][10], 0u);
    // The difference of the two pointers is the number of statics placed. ASSERT stops the test
    // here if nothing was dropped, before the entry is read.
    ASSERT_EQ(laststatobj - statobjlist, 1);
    EXPECT_EQ(V(statobjlist[0].itemkind), bo_clip2);
    EXPECT_EQ(V(statobjlist[0].cellx), 10);
    EXPECT_EQ(V(statobjlist[0].celly), 10);
}

TEST_F(SightWorld, TheBodyFallsWhereTheActorStands)
{
    // Half-way into its next tile it still stands on the old one.
    objstruct *guard = Enemy(10, 10, guardobj, east);
    // Sets up an actor in mid-step: its tile and map mark are already the next ones, but x is
    // 718128, short of 720896 where column 11 begins. KillActor has to work the tile out again
    // from the position.
    guard->cellx = 11;
    guard->x += 30000;
    actorat[11][10] = (uintptr_t)guard;
    KillActor(guard);
    EXPECT_EQ(V(guard->cellx), 10);
    EXPECT_EQ(V(statobjlist[0].cellx), 10);
    EXPECT_EQ(actorat[11][10], (uintptr_t)guard) << "only the tile it now stands on is cleared";
}

// The door is spawned first and its map mark then cleared, which is how a fully open doorway
// looks. KillActor empties the tile, and the dead guard's own DoActor call puts its mark back, but
// only while the tile is free.
TEST_F(SightWorld, ABodyInADoorwayKeepsTheDoorOpen)
{
    SpawnDoor(10, 10, true, 0);
    actorat[10][10] = 0; // fully open
    objstruct *guard = Enemy(10, 10, guardobj, east);
    KillActor(guard);
    EXPECT_EQ(actorat[10][10], 0u);
    DoActor(guard);
    EXPECT_EQ(actorat[10][10], (uintptr_t)guard) << "the body marks the empty doorway again";
    // A living actor standing there later keeps its own mark.
    objstruct *other = Enemy(20, 20, guardobj, east);
    actorat[10][10] = (uintptr_t)other;
    DoActor(guard);
    EXPECT_EQ(actorat[10][10], (uintptr_t)other);
}

// KillActor is called directly, so hit points and doubling play no part. Classes without a death
// of their own pay nothing and stay in s_grdstand, yet still add to the kill count.
TEST_F(SightWorld, DeathTable)
{
    struct Case {
        int32_t cls;
        int32_t points;
        statestruct *death;
        int drop;
    } cases[] = {
        {guardobj, 100, &s_grddie1, bo_clip2},
        {officerobj, 400, &s_ofcdie1, bo_clip2},
        {dogobj, 200, &s_dogdie1, none_stat},
        {mutantobj, 700, &s_mutdie1, bo_clip2},
#if QD_SECOND_GAME
        {finalbossobj, 5000, &s_finalbossdie1, none_stat},
        {gunnerbossobj, 5000, &s_gunnerdie1, bo_key1},
        {brutebossobj, 5000, &s_brutedie1, bo_key1},
        {rocketbossobj, 5000, &s_rocketbossdie1, bo_key1},
        {twinbossobj, 5000, &s_twinbossdie1, bo_key1},
#else
        {bossobj, 5000, &s_bossdie1, bo_key1},
        {rodevidobj, 5000, &s_rodeviddie1, none_stat},
        {fakeobj, 2000, &s_fakedie1, none_stat},
        {vorlagobj, 5000, &s_armourdie1, none_stat},
        {realvorlagobj, 5000, &s_vorlagdie1, none_stat},
        {zirudoobj, 5000, &s_zirudodie1, bo_key1},
        {dedeobj, 5000, &s_dededie1, none_stat},
        {fatobj, 5000, &s_fatdie1, none_stat},
        {ghostobj, 0, &s_grdstand, none_stat},
#endif
        {needleobj, 0, &s_grdstand, none_stat},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cls);
        Reset();
        objstruct *ob = Enemy(10, 10, c.cls, east);
        KillActor(ob);
        EXPECT_EQ(V(gamestate.score), V(c.points));
        EXPECT_EQ(V(ob->state), V(c.death));
        EXPECT_EQ(V(gamestate.killcount), 1);
        // Where nothing is dropped the static list must still be empty, which holds only because
        // each row starts with a Reset.
        if (c.drop == none_stat) {
            EXPECT_EQ(laststatobj, statobjlist);
        } else {
            ASSERT_EQ(laststatobj - statobjlist, 1);
            EXPECT_EQ(V(statobjlist[0].itemkind), V(c.drop));
        }
    }
}

TEST_F(SightWorld, EliteDropsTheMachineGunToAPistolHolder)
{
    struct Case {
        int32_t best;
        int drop;
    } cases[] = {{wp_knife, bo_machinegun}, {wp_pistol, bo_machinegun}, {wp_machinegun, bo_clip2}, {wp_chaingun, bo_clip2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.best);
        Reset();
        // Has to follow Reset, which puts the pistol back. Anything below the machine gun earns
        // one; from the machine gun upwards the drop is a clip.
        gamestate.bestweapon = c.best;
        KillActor(Enemy(10, 10, eliteobj, east));
        EXPECT_EQ(V(gamestate.score), 500);
        EXPECT_EQ(V(statobjlist[0].itemkind), V(c.drop));
    }
}

#if !QD_SECOND_GAME
TEST_F(SightWorld, TheDeathCameraStartsWhereThePlayerStood)
{
    for (int32_t cls : {(int32_t)rodevidobj, (int32_t)realvorlagobj, (int32_t)dedeobj, (int32_t)fatobj}) {
        SCOPED_TRACE(cls);
        Reset();
        // The offsets keep the player off the tile centre, so a camera position rounded to the
        // tile, or taken from the dying actor at (10, 10), would not match.
        PlaceAt(player, Centre(20) + 1234, Centre(22) - 99);
        KillActor(Enemy(10, 10, cls, east));
        EXPECT_EQ(V(gamestate.killx), Centre(20) + 1234);
        EXPECT_EQ(V(gamestate.killy), Centre(22) - 99);
    }
    Reset();
    // A class without a death camera leaves the position at the zero Reset gave it.
    KillActor(Enemy(10, 10, bossobj, east));
    EXPECT_EQ(V(gamestate.killx), 0);
}
#else
// The points hang on AF_BOUNTY, which the first kill uses up. The second kill therefore leaves the
// score at 200, while the kill count still rises to 2.
TEST_F(SightWorld, TheRevenantPaysOnce)
{
    objstruct *ghost = Enemy(10, 10, revenantobj, east);
    ghost->flags |= AF_BOUNTY;
    KillActor(ghost);
    EXPECT_EQ(V(gamestate.score), 200);
    EXPECT_EQ(V(ghost->state), &s_revenantdie1);
    EXPECT_FALSE(ghost->flags & AF_BOUNTY);
    ghost->flags |= AF_HITTABLE;
    KillActor(ghost);
    EXPECT_EQ(V(gamestate.score), 200);
    EXPECT_EQ(V(gamestate.killcount), 2);
    EXPECT_EQ(laststatobj, statobjlist);
}
#endif

} // namespace
