// The second game's bosses, their projectiles and the respawning ghost.
#include <gtest/gtest.h>

#include "hv_def.h"

#if QD_SECOND_GAME

#include "actor_world.h"
#include "child.h"
#include "hv_act1.h"
#include "hv_act2.h"
#include "hv_agent.h"
#include "hv_main.h"
#include "hv_play.h"
#include "hv_state.h"
#include "sound_watch.h"
#include "qd_sd.h"
#include "qd_us_1.h"

#include <stdlib.h>
#include <string.h>

namespace {

// Packed record fields are compared by value, never bound to a reference.
template <class T> T V(T value) { return value; }

using namespace actor_world;

// Gives each test a fresh actor world with the random draws at a known start; expectations such as
// 8 and then 109 rest on that. A spawn leaves its record in newobj, and the tests hand that record
// to one think or action routine at a time and read back what changed.
struct BossWorld : ::testing::Test {
    void SetUp() override { Reset(); }
    void TearDown() override { ingame = false; }

    // Called again between table rows as well, since spawned actors, kill counts and used-up draws
    // would otherwise carry over.
    static void Reset()
    {
        actor_world::Reset(1);
        loadedgame = false;
        playstate = ex_stillplaying;
        thrustspeed = 0;
    }

    static int CountClass(int32_t cls)
    {
        int n = 0;
        for (objstruct *ob = player; ob; ob = ob->next)
            if (ob->actorclass == cls)
                n++;
        return n;
    }
};

typedef void (*spawnfunc)(int, int);

struct SpawnCase {
    const char *name;
    spawnfunc spawn;
    statestruct *first;
    int32_t cls;
    // Indexed by difficulty 0 to 3: the gunner on difficulty 2 starts with 1050.
    int16_t hitpoints[4];
    uint32_t flags;
};

const SpawnCase spawncases[] = {
    {"revenant", SpawnRevenant, &s_revenantwait1, revenantobj, {5, 10, 15, 25}, 0x43},
    {"final boss", SpawnFinalBoss, &s_finalbossstand, finalbossobj, {1450, 1550, 1650, 2000}, 0x41},
    {"gunner", SpawnGunnerBoss, &s_gunnerstand, gunnerbossobj, {850, 950, 1050, 1200}, 0x41},
    {"brute", SpawnBruteBoss, &s_brutestand, brutebossobj, {1050, 1150, 1250, 1400}, 0x41},
    {"rocket boss", SpawnRocketBoss, &s_rocketbossstand, rocketbossobj, {950, 1050, 1150, 1300}, 0x41},
    {"twin rocket boss", SpawnTwinRocketBoss, &s_twinbossstand, twinbossobj, {1250, 1350, 1450, 1600}, 0x41},
};

TEST_F(BossWorld, SpawnsByClass)
{
    for (const SpawnCase &c : spawncases) {
        for (int difficulty = 0; difficulty < 4; difficulty++) {
            SCOPED_TRACE(testing::Message() << c.name << " difficulty " << difficulty);
            Reset();
            gamestate.difficulty = (int16_t)difficulty;
            c.spawn(12, 9);
            // Spawn functions return nothing, so the record is picked up here before another spawn
            // replaces newobj.
            objstruct *ob = newobj;
            EXPECT_EQ(V(ob->actorclass), V(c.cls));
            EXPECT_EQ(V(ob->state), V(c.first));
            EXPECT_EQ(V(ob->hitpoints), c.hitpoints[difficulty]);
            EXPECT_EQ(V(ob->flags), V(c.flags));
            EXPECT_EQ(V(ob->speed), 0);
            EXPECT_EQ(V(ob->dir), nodir);
            EXPECT_EQ(V(ob->activity), ac_no);
            EXPECT_EQ(V(ob->x), Centre(12));
            EXPECT_EQ(V(ob->y), Centre(9));
            // The tile holds the actor's address as a number, which marks it as occupied.
            EXPECT_EQ(actorat[12][9], (uintptr_t)ob);
            EXPECT_EQ(V(gamestate.killtotal), 1);
        }
    }
    // Loading a saved game sets up the level without counting again.
    Reset();
    loadedgame = true;
    for (const SpawnCase &c : spawncases)
        c.spawn(5, 5);
    EXPECT_EQ(V(gamestate.killtotal), 0);
    loadedgame = false;
}

TEST_F(BossWorld, ASpawnWithABadDifficultyEndsTheProgram)
{
    ChildResult r = RunChild([] {
        // Past the last of the four difficulties. The spawn must stop with status 1 and name the
        // value instead of reading hit points beyond its table.
        gamestate.difficulty = 7;
        SpawnGunnerBoss(3, 4);
    });
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(V(r.status), 1);
    EXPECT_NE(r.out.find("Bad difficulty 7"), std::string::npos) << r.out;
}

TEST_F(BossWorld, DeathScreamHoldFollowsDigitizedSound)
{
    // Spawning writes tictime into these shared state records, so the values are saved here and
    // put back at the end. Otherwise later tests would run with the longer holds.
    statestruct *held[] = {&s_gunnerdie2, &s_twinbossdie2, &s_finalbossdie2, &s_brutedie2, &s_rocketbossdie2};
    int16_t saved[5];
    for (int i = 0; i < 5; i++)
        saved[i] = held[i]->tictime;
    bool savedpresent = SoundBlasterPresent;
    SDSMode savedmode = DigiMode;

    // Stays true in both halves, so DigiMode alone makes the difference.
    SoundBlasterPresent = true;
    DigiMode = digi_Off;
    for (const SpawnCase &c : spawncases)
        c.spawn(5, 5);
    EXPECT_EQ(V(s_gunnerdie2.tictime), 1);
    EXPECT_EQ(V(s_twinbossdie2.tictime), 10);
    EXPECT_EQ(V(s_finalbossdie2.tictime), 1);
    EXPECT_EQ(V(s_brutedie2.tictime), 1);
    EXPECT_EQ(V(s_rocketbossdie2.tictime), 10);

    DigiMode = digi_SoundBlaster;
    for (const SpawnCase &c : spawncases)
        c.spawn(6, 6);
    // With digitized sound the spawn stretches the hold to 105 tics, or to 70 for the brute and
    // the rocket boss. Without it the records kept their 1 or 10.
    EXPECT_EQ(V(s_gunnerdie2.tictime), 105);
    EXPECT_EQ(V(s_twinbossdie2.tictime), 105);
    EXPECT_EQ(V(s_finalbossdie2.tictime), 105);
    EXPECT_EQ(V(s_brutedie2.tictime), 70);
    EXPECT_EQ(V(s_rocketbossdie2.tictime), 70);

    // Turning digitized sound off later keeps the longer hold.
    DigiMode = digi_Off;
    SpawnGunnerBoss(7, 7);
    EXPECT_EQ(V(s_gunnerdie2.tictime), 105);

    SoundBlasterPresent = savedpresent;
    DigiMode = savedmode;
    for (int i = 0; i < 5; i++)
        held[i]->tictime = saved[i];
}

TEST_F(BossWorld, LaunchersFireTheirOwnProjectiles)
{
    struct Case {
        spawnfunc spawn;
        int32_t cls;
        statestruct *state;
        int sound;   // the launch, from the projectile's place
    } cases[] = {
        {SpawnRocketBoss, rocketobj, &s_rocket, 8},
        {SpawnFinalBoss, sparkobj, &s_spark1, 69},
        {SpawnTwinRocketBoss, rocket2obj, &s_rocket2, 78},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cls);
        Reset();
        PlacePlayer(20, 10);
        c.spawn(10, 10);
        objstruct *boss = newobj;
        // Off the tile's centre, so a shot that started from the centre instead of the boss's
        // exact place would be noticed.
        boss->x += 1000;
        // All three launchers are put into this state, but it matters only to the twin rocket
        // boss, whose shot it turns by 4 degrees. The others still fire at 0.
        NewState(boss, &s_twinbossshoot4);
        sound_watch::Start();
        T_FireMissile(boss);
        const std::vector<sound_watch::Played> heard = sound_watch::Take();
        sound_watch::Stop();
        // The launch has replaced newobj with the projectile, which is why the boss was kept in
        // its own pointer.
        objstruct *shot = newobj;
        ASSERT_NE(shot, boss);
        ASSERT_FALSE(heard.empty());
        EXPECT_EQ(heard.back(), sound_watch::At(c.sound, shot->x, shot->y));
        EXPECT_EQ(V(shot->actorclass), V(c.cls));
        EXPECT_EQ(V(shot->state), V(c.state));
        EXPECT_EQ(V(shot->ticsleft), 1);
        EXPECT_EQ(V(shot->x), V(boss->x));
        EXPECT_EQ(V(shot->y), V(boss->y));
        EXPECT_EQ(V(shot->cellx), 10);
        EXPECT_EQ(V(shot->celly), 10);
        EXPECT_EQ(V(shot->speed), 0x2000);
        EXPECT_EQ(V(shot->dir), nodir);
        EXPECT_EQ(V(shot->activity), ac_yes);
        EXPECT_EQ(V(shot->flags), AF_NOMARK);
        EXPECT_EQ(V(shot->angle), V(c.cls) == rocket2obj ? 4 : 0);
        EXPECT_EQ(actorat[10][10], (uintptr_t)boss) << "projectiles are never marked";
    }
}

TEST_F(BossWorld, MissilesAimAtThePlayer)
{
    // Angles run anticlockwise from east while map rows grow southward, so a player at 10,2 is due
    // north at 90. At 11,16 the player is 1 east and 6 south, about 279.46 degrees, cut to 279.
    struct Case {
        int px, py;
        int angle;
    } cases[] = {
        {20, 10, 0}, {10, 2, 90}, {2, 10, 180}, {10, 18, 270}, {15, 5, 45}, {11, 16, 279},
        // Single precision lands a hair below 225 degrees, and truncation
        // keeps 224.
        {5, 15, 224},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.px << "," << c.py);
        Reset();
        PlacePlayer(c.px, c.py);
        SpawnRocketBoss(10, 10);
        T_FireMissile(newobj);
        EXPECT_EQ(V(newobj->angle), V(c.angle));
    }
}

TEST_F(BossWorld, TwinBossAimsItsRocketsEitherSideOfThePlayer)
{
    PlacePlayer(20, 10);
    SpawnTwinRocketBoss(10, 10);
    objstruct *boss = newobj;
    // This state aims 4 degrees clockwise of the player and s_twinbossshoot4 as much
    // anticlockwise. The player is due east at 0, so 0 - 4 wraps to 356.
    NewState(boss, &s_twinbossshoot2);
    T_FireMissile(boss);
    EXPECT_EQ(V(newobj->angle), 356);
    NewState(boss, &s_twinbossshoot4);
    T_FireMissile(boss);
    EXPECT_EQ(V(newobj->angle), 4);
    EXPECT_EQ(CountClass(rocket2obj), 2);

    // Aiming due north-ish: 4 degrees either side without wrapping.
    Reset();
    PlacePlayer(10, 2);
    SpawnTwinRocketBoss(10, 10);
    boss = newobj;
    NewState(boss, &s_twinbossshoot2);
    T_FireMissile(boss);
    EXPECT_EQ(V(newobj->angle), 86);
}

TEST_F(BossWorld, BruteHitsHarderAtCloseRange)
{
    // In an area not joined to the player's the shot itself never hurts,
    // which leaves the close-range blow alone.
    struct Case {
        int px, py;
        int health;
    } cases[] = {{11, 10, 90}, {11, 11, 90}, {10, 10, 90}, {9, 9, 90}, {12, 10, 100}, {10, 12, 100}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.px << "," << c.py);
        Reset();
        gamestate.difficulty = 2;
        PlacePlayer(c.px, c.py);
        SpawnBruteBoss(10, 10);
        newobj->area = 5;
        T_CloseShoot(newobj);
        EXPECT_EQ(V(gamestate.health), V(c.health));
    }
}

TEST_F(BossWorld, LauncherChaseAttacksByChanceWhenItSeesThePlayer)
{
    struct Case {
        spawnfunc spawn;
        statestruct *attack;
    } cases[] = {
        {SpawnRocketBoss, &s_rocketbossshoot1},
        {SpawnFinalBoss, &s_finalbossvolley1},
        {SpawnTwinRocketBoss, &s_twinbossshoot1},
    };
    for (const Case &c : cases) {
        // Also restarts the random draws, so each boss gets 8 as its first.
        Reset();
        PlacePlayer(20, 10);
        c.spawn(10, 10);
        objstruct *boss = newobj;
        FirstSighting(boss);
        // The chance is 8 for each tic and the draw must lie below it: 8 is below 16 and attacks,
        // whereas at one tic 8 is not below 8.
        tics = 2; // chance 16: the first draw (8) attacks
        T_LauncherChase(boss);
        EXPECT_EQ(V(boss->state), V(c.attack));
        EXPECT_EQ(V(boss->outofsight), 0);
    }
}

TEST_F(BossWorld, LauncherChaseNeverAttacksWithoutAFreeRecord)
{
    PlacePlayer(20, 10);
    SpawnRocketBoss(10, 10);
    objstruct *boss = newobj;
    FirstSighting(boss);
    // Uses up the free records, so a launch would find none for its projectile.
    while (objfreelist)
        GetNewActor()->flags = AF_NOMARK;
    // The chance is now 80 out of 256 in each frame. Over 300 frames an attack would be all but
    // certain if the free list were not consulted.
    tics = 10;
    for (int frame = 0; frame < 300; frame++) {
        T_LauncherChase(boss);
        ASSERT_NE(V(boss->state), &s_rocketbossshoot1) << "frame " << frame;
        // Keep it from reaching the player.
        if (boss->cellx > 15) {
            boss->cellx = 10;
            boss->x = Centre(10);
            // Without a direction the chase has to choose a new one from the place the boss was
            // put back to.
            boss->dir = nodir;
        }
    }
}

TEST_F(BossWorld, LauncherChaseBacksOffWhenClose)
{
    // Coming in from the west, 100 units short of its tile's centre.
    struct Case {
        int px;
        int32_t dir;
    } cases[] = {{13, west}, {14, northeast}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.px);
        Reset();
        PlacePlayer(c.px, 10);
        SpawnRocketBoss(10, 10);
        objstruct *boss = newobj;
        FirstSighting(boss);
        boss->flags &= ~AF_FIRSTDODGE;
        boss->dir = east;
        boss->x = Centre(10) - 100;
        // Matches the gap to the centre, so the boss gets there within this step and must choose a
        // new direction on the way.
        boss->distleft = 100;
        // Draws: 8 (no attack at tics 1), then 109 for the dodge.
        T_LauncherChase(boss);
        EXPECT_EQ(V(boss->dir), V(c.dir));
        // One tic moves 2048 units. The first 100 reach the centre and the other 1948 count
        // against the new tile, leaving 63588.
        EXPECT_EQ(V(boss->distleft), 65536 - (2048 - 100));
    }
}

TEST_F(BossWorld, LauncherChaseOutOfSight)
{
    PlacePlayer(20, 10);
    // Blocks the line of sight, so the chase takes its unseen path and makes no attack roll.
    Wall(15, 10);
    SpawnRocketBoss(10, 10);
    objstruct *boss = newobj;
    FirstSighting(boss);
    T_LauncherChase(boss);
    EXPECT_EQ(V(boss->outofsight), 1);
    EXPECT_EQ(V(boss->state), &s_rocketbosschase1);
    EXPECT_EQ(V(boss->dir), east);
    // The cell already names the tile being walked to, while x has moved only one tic's 2048 units
    // from the old centre.
    EXPECT_EQ(V(boss->cellx), 11);
    EXPECT_EQ(V(boss->x), Centre(10) + 2048);
}

TEST_F(BossWorld, LauncherChaseWaitsForADoor)
{
    PlacePlayer(20, 10);
    Wall(15, 10); // out of sight, so no attack roll
    SpawnDoor(11, 10, true, 0);
    SpawnRocketBoss(10, 10);
    objstruct *boss = newobj;
    FirstSighting(boss);
    T_LauncherChase(boss);
    // A negative distance means waiting for a door and holds minus the door number less one, so
    // that door 0 is still negative.
    EXPECT_EQ(V(boss->distleft), -1);
    EXPECT_EQ(V(boss->cellx), 10);
    T_LauncherChase(boss);
    EXPECT_EQ(V(boss->x), Centre(10)) << "waits while the door opens";
    doorobjlist[0].phase = dr_open;
    // No door routine runs here, so the test clears the door's tile by hand. The boss can then
    // enter it.
    actorat[11][10] = 0;
    T_LauncherChase(boss);
    EXPECT_EQ(V(boss->cellx), 11);
    EXPECT_EQ(V(boss->x), Centre(10) + 2048);
}

TEST_F(BossWorld, ADoorWaitNamingNoDoorEndsTheProgram)
{
    // A saved game can hold any waiting value.
    ChildResult r = RunChild([] {
        PlacePlayer(20, 10);
        Wall(15, 10);
        SpawnRocketBoss(10, 10);
        objstruct *boss = newobj;
        FirstSighting(boss);
        boss->dir = east;
        // Read as a door wait this is 1000 - 1 = 999. The number has to be checked before it is
        // used to look up a door.
        boss->distleft = -1000;
        T_LauncherChase(boss);
    });
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("waits for door 999, which does not exist"), std::string::npos) << r.out;
}

TEST_F(BossWorld, VolleyCountsItsSparks)
{
    SpawnFinalBoss(10, 10);
    objstruct *boss = newobj;
    NewState(boss, &s_finalbossvolley3);
    A_VolleyStart(boss);
    EXPECT_EQ(V(boss->scratch1), 0);
    A_VolleyNext(boss); // draw 8: even, fire again
    EXPECT_EQ(V(boss->scratch1), 1);
    EXPECT_EQ(V(boss->state), &s_finalbossvolley3);
    A_VolleyNext(boss); // draw 109: odd, back to the chase
    EXPECT_EQ(V(boss->state), &s_finalbosschase1);
    // With two sparks already counted, the next call brings the counter to its limit of 3 and
    // sends the boss to rest instead of firing again.
    boss->scratch1 = 2;
    A_VolleyNext(boss);
    EXPECT_EQ(V(boss->state), &s_finalbosstired1);
    EXPECT_EQ(V(boss->scratch1), 3);
}

TEST_F(BossWorld, AFullVolleyRestsTwoHundredAndEightyTics)
{
    PlacePlayer(20, 10);
    Wall(15, 10); // keeps the chase from attacking again at the end
    SpawnFinalBoss(10, 10);
    objstruct *boss = newobj;
    FirstSighting(boss);
    NewState(boss, &s_finalbossvolley1);
    // Used as they come, the draws 8 and 109 would send the boss back to the chase after its
    // second spark.
    US_RndT();
    US_RndT(); // the volley's draws are now 220 and 222: both even

    // -1 stands for a state not reached yet. The limit of 2000 frames makes a boss that never gets
    // there fail the test instead of hanging it.
    int frame = 0, tired = -1, chase = -1;
    while (frame < 2000 && chase < 0) {
        DoActor(boss);
        frame++;
        if (tired < 0 && boss->state == &s_finalbosstired2)
            tired = frame;
        if (boss->state == &s_finalbosschase1)
            chase = frame;
    }
    EXPECT_EQ(CountClass(sparkobj), 3);
    ASSERT_GT(tired, 0) << "the first tired record is passed over";
    // One frame is one tic here, so frame numbers can be compared with state times. The rest runs
    // from frame 100 to frame 380.
    EXPECT_EQ(chase - tired, 280);
    // 10 + 3 x 20 + 2 x 10 until the third spark is counted.
    EXPECT_EQ(tired, 10 + 3 * 20 + 3 * 10);
}

TEST_F(BossWorld, TheFinalBossWinsTheGame)
{
    SpawnFinalBoss(10, 10);
    A_FinalVictory(newobj);
    EXPECT_EQ(playstate, ex_victorious);
}

TEST_F(BossWorld, TheRevenantRisesWhenItsSurroundingsAreClear)
{
    struct Case {
        const char *name;
        int px, py;
        int blockx, blocky;  // a wall tile, or -1
        bool living;         // a hittable actor there instead of a wall
        bool rises;
    } cases[] = {
        {"clear", 20, 20, -1, -1, false, true},
        {"player within a tile", 11, 11, -1, -1, false, false},
        {"wall overlapping its box", 20, 20, 11, 10, false, false},
        {"living actor overlapping", 20, 20, 11, 10, true, false},
        {"wall beyond its box", 20, 20, 12, 10, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        PlacePlayer(c.px, c.py);
        if (c.blockx >= 0) {
            if (c.living) {
                SpawnGunnerBoss(c.blockx, c.blocky);
            } else {
                Wall(c.blockx, c.blocky);
            }
        }
        // Spawned after any blocker, so that newobj is the ghost.
        SpawnRevenant(10, 10);
        objstruct *ghost = newobj;
        // A tile is 65536 units wide. From here the ghost's box reaches into column 11 but not
        // column 12, which separates the two wall rows.
        ghost->x += 0x4000; // killed a quarter tile east of its centre
        FirstSighting(ghost);
        ghost->flags &= ~AF_AMBUSH; // seen, as sighting leaves it: rising must set it again
        KillActor(ghost);
        // A late death state that differs from both the first death state and the waiting one, so
        // staying down shows as no change at all.
        NewState(ghost, &s_revenantdie5);
        A_RevenantReturn(ghost);
        if (c.rises) {
            EXPECT_EQ(V(ghost->state), &s_revenantwait1);
            // Rising has to start the waiting state with its full time, as a newly entered state
            // would.
            EXPECT_EQ(V(ghost->ticsleft), 10);
            // The ghost can be hit and lies in wait again, while attack mode and the soft mark
            // from its earlier life must be gone.
            EXPECT_EQ(V(ghost->flags) & (AF_HITTABLE | AF_AMBUSH | AF_ATTACKMODE | AF_SOFTMARK),
                      AF_HITTABLE | AF_AMBUSH);
            EXPECT_EQ(V(ghost->dir), nodir);
        } else {
            EXPECT_EQ(V(ghost->state), &s_revenantdie5);
            EXPECT_FALSE(ghost->flags & AF_HITTABLE);
        }
    }
}

TEST_F(BossWorld, ARisenRevenantDiesFromAnyHitAndPaysNoMore)
{
    PlacePlayer(20, 20);
    SpawnRevenant(10, 10);
    objstruct *ghost = newobj;
    // More than the ghost's highest starting value of 25, so it dies at once.
    DamageActor(ghost, 100);
    EXPECT_EQ(V(gamestate.score), 200);
    EXPECT_EQ(V(gamestate.killcount), 1);
    A_RevenantReturn(ghost);
    ASSERT_EQ(V(ghost->state), &s_revenantwait1);
    // One point is enough because rising does not restore the starting hit points.
    DamageActor(ghost, 1);
    EXPECT_EQ(V(ghost->state), &s_revenantdie1);
    EXPECT_EQ(V(gamestate.score), 200);
    // The second death counts as a kill but pays no score, so the kill count can exceed the total
    // for the level.
    EXPECT_EQ(V(gamestate.killcount), 2);
    EXPECT_EQ(V(gamestate.killtotal), 1);
}

TEST_F(BossWorld, TheRevenantAtTheMapEdgeStaysDown)
{
    PlacePlayer(20, 20);
    SpawnRevenant(0, 0);
    objstruct *ghost = newobj;
    // A quarter tile west of the centre of column 0, so the ghost's box reaches past the edge of
    // the map.
    ghost->x -= 0x4000;
    KillActor(ghost);
    A_RevenantReturn(ghost);
    EXPECT_EQ(V(ghost->state), &s_revenantdie1) << "beyond the map counts as a wall";
}

} // namespace

#endif
