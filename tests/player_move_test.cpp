// The player's think routine on a hand-made level: movement from the
// controls, clipping against walls, push-walls, actors and the map's edge,
// use of doors, switches and push-walls, and the victory walk.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "child.h"
#include "hv_act1.h"
#include "hv_agent.h"
#include "hv_draw.h"
#include "hv_game.h"
#include "hv_main.h"
#include "hv_play.h"
#include "map_fixture.h"
#include "qd_ca.h"

namespace {

// Packed fields are copied before a check takes them by reference.
template <typename T> static T Get(T v) { return v; }

constexpr uint16_t kTag = 0xABCD;
constexpr int32_t T = 1 << 16; // one tile

// Area 1 inside a wall border. The player starts at (10, 10) facing east.
// A wall at (14, 10); doors at (10, 20) (plain) and (10, 24) (lock 1);
// elevator switches at (30, 10) and (30, 14), the second beside the secret
// floor code at (29, 14); a push-wall block at (40, 10); the victory tile at
// (50, 30).
fixture::Level PlayerLevel()
{
    fixture::Level l;
    l.Box(1, 108);
    l.At1(10, 10) = 20;
    l.At0(14, 10) = 1;
    l.At0(10, 20) = 90;
    l.At0(10, 24) = 92;
    l.At0(30, 10) = 21;
    l.At0(30, 14) = 21;
    l.At0(29, 14) = 107;
    l.At0(40, 10) = 5;
    l.At1(40, 10) = 98;
    l.At1(50, 30) = 99;
    return l;
}

class PlayerMove : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override
    {
        dir = MakeTempDir("player_move");
        strcpy(extension, "tst");
        strcpy(audioext, "tst");
        fixture::WriteSilentAudioFiles(dir, "tst", NUMSNDCHUNKS, ADLIBHEADERSIZE);
        memset(&gamestate, 0, sizeof(gamestate));
        gamestate.difficulty = 2;
        loadedgame = demoplayback = demorecord = false;
        noclip = false;
        playstate = ex_stillplaying;
        std::vector<fixture::StoredMap> maps(1);
        maps[0] = fixture::Store(PlayerLevel(), kTag);
        fixture::WriteMapFiles(dir, "tst", maps, kTag, QD_SECOND_GAME);
        ScopedCwd cwd(dir);
        CAL_SetupMapFile();
        CAL_SetupAudioFile();
        BuildTables();
        SetupGameLevel();
        memset(buttonstate, 0, sizeof(buttonstate));
        memset(buttonheld, 0, sizeof(buttonheld));
        // No status bar here: the full-screen view draws none.
        viewsize = 21;
        ingame = true;
        controlx = controly = 0;
        anglefrac = 0;
        tics = 1;
    }
    void TearDown() override
    {
        noclip = false;
        demoplayback = false;
        CA_Shutdown();
    }

    // One frame of the play loop as the player sees it.
    static void Frame(std::initializer_list<int> buttons, int32_t cx = 0, int32_t cy = 0, int frametics = 1)
    {
        memcpy(buttonheld, buttonstate, sizeof(buttonstate));
        memset(buttonstate, 0, sizeof(buttonstate));
        for (int b : buttons)
            buttonstate[b] = 1;
        controlx = cx;
        controly = cy;
        tics = frametics;
        player->state->think(player);
    }
    static void Place(int32_t x, int32_t y, int angle)
    {
        player->x = x;
        player->y = y;
        player->cellx = (uint16_t)(x >> 16);
        player->celly = (uint16_t)(y >> 16);
        player->angle = (int16_t)angle;
    }
    static int32_t X() { return player->x; }
    static int32_t Y() { return player->y; }
};

TEST_F(PlayerMove, SpawnsAtTheTileCentreFacingTheMapDirection)
{
    EXPECT_EQ(X(), 10 * T + T / 2);
    EXPECT_EQ(Y(), 10 * T + T / 2);
    EXPECT_EQ(Get(player->angle), 0);
    EXPECT_EQ(Get(player->state), &s_player);
    EXPECT_EQ(Get(s_player.think), &T_Player);
    EXPECT_EQ(Get(s_attack.think), &T_Attack);
    EXPECT_EQ(Get(player->flags), AF_NOMARK);
    EXPECT_EQ(Get(player->area), 1);
    EXPECT_TRUE(AreaConnected(1));
    EXPECT_FALSE(AreaConnected(0));

    const int angles[4] = {90, 0, 270, 180};
    for (int d = 0; d < 4; d++) {
        SpawnPlayer(29, 14, d);
        EXPECT_EQ(Get(player->angle), angles[d]) << d;
        EXPECT_EQ(Get(player->cellx), 29);
        EXPECT_EQ(Get(player->celly), 14);
        EXPECT_EQ(Get(player->area), 0); // plane-0 code 107
        EXPECT_TRUE(AreaConnected(0));
        EXPECT_FALSE(AreaConnected(1));
    }
}

TEST_F(PlayerMove, ControlsMoveAndTurnAtTheirRates)
{
    Place(20 * T + T / 2, 40 * T + T / 2, 0);
    int32_t x = X(), y = Y();
    Frame({}, 0, -35);
    EXPECT_EQ(X(), x + 5250);
    EXPECT_EQ(thrustspeed, 5250);
    EXPECT_EQ(plux, (uint16_t)(X() >> 8));
    Frame({}, 0, 35); // backward at two thirds
    EXPECT_EQ(X(), x + 5250 - 3500);
    EXPECT_EQ(Y(), y);

    x = X();
    Frame({bt_strafeleft}, 0, 0, 2);
    EXPECT_EQ(Y(), y - 10500);
    Frame({bt_straferight, bt_run}, 0, 0, 2);
    EXPECT_EQ(Y(), y - 10500 + 21000);
    EXPECT_EQ(X(), x);

    // Strafing turns the sideways delta into a sideways move.
    y = Y();
    Frame({bt_strafe}, 35, 0);
    EXPECT_EQ(Y(), y + 5250);
    EXPECT_EQ(Get(player->angle), 0);
    Frame({bt_strafe}, -70, 0);
    EXPECT_EQ(Y(), y + 5250 - 10500);
}

TEST_F(PlayerMove, ALevelSetUpForgetsTheAttackerAndTheGrin)
{
    LastAttacker = player;
    facetimes = 12;
    {
        ScopedCwd cwd(dir);
        SetupGameLevel();
    }
    EXPECT_EQ(LastAttacker, nullptr);
    EXPECT_EQ(facetimes, 0);
}

TEST_F(PlayerMove, AnAngleBeyondOneTurnMovesAsItsRemainder)
{
    Place(20 * T + T / 2, 40 * T + T / 2, 725);
    const int32_t x = X(), y = Y();
    Frame({}, 0, -35);
    EXPECT_EQ(X(), x + FixedMul(5250, costable[5]));
    EXPECT_EQ(Y(), y - FixedMul(5250, sintable[5]));
}

#if QD_SECOND_GAME
TEST_F(PlayerMove, MovingResetsTheIdleFaceCounter)
{
    funnyticount = 100;
    Thrust(0, 0);
    EXPECT_EQ(funnyticount, 100);
    Thrust(90, 10);
    EXPECT_EQ(funnyticount, 0);
}
#endif

TEST_F(PlayerMove, AStepIsCappedButTheSpeedAskedForCounts)
{
    Place(20 * T + T / 2, 40 * T + T / 2, 0);
    const int32_t x = X();
    thrustspeed = 0;
    Thrust(0, 0x20000);
    EXPECT_EQ(X(), x + MAXMOVE);
    EXPECT_EQ(thrustspeed, 0x20000);
    Frame({}, 0, -700, 10); // 105000 asked for
    EXPECT_EQ(X(), x + 2 * MAXMOVE);
    EXPECT_EQ(thrustspeed, 105000);
}

TEST_F(PlayerMove, TurningKeepsTheRemainderOfADegree)
{
    struct Case { int start; int32_t perframe; int frames; int angle; uint16_t frac; };
    const Case cases[] = {
        {100, 7, 2, 100, 14},       // not yet a degree
        {100, 7, 3, 99, 1},         // 21/20: one degree clockwise
        {100, -7, 2, 100, (uint16_t)-14},
        {100, -7, 3, 101, (uint16_t)-1}, // the remainder stays negative
        {0, 20, 1, 359, 0},
        {359, -40, 1, 1, 0},
        {10, 1000, 1, 320, 0},      // 50 degrees in one frame
    };
    for (const Case &c : cases) {
        Place(20 * T + T / 2, 40 * T + T / 2, c.start);
        anglefrac = 0;
        for (int i = 0; i < c.frames; i++)
            Frame({}, c.perframe);
        EXPECT_EQ(Get(player->angle), c.angle) << c.start << " " << c.perframe;
        EXPECT_EQ(anglefrac, c.frac) << c.start << " " << c.perframe;
    }
}

TEST_F(PlayerMove, WallsStopTheBoxAndDiagonalMovesSlide)
{
    Place(12 * T + T / 2, 10 * T + T / 2, 0);
    int32_t last = X();
    bool blocked = false;
    for (int i = 0; i < 10; i++) {
        Frame({}, 0, -700, 10);
        ASSERT_LT(X() + PLAYERSIZE, 14 * T);
        if (X() == last)
            blocked = true;
        last = X();
    }
    EXPECT_TRUE(blocked);
    EXPECT_EQ(Y(), 10 * T + T / 2); // a blocked move ends exactly where it began

    // North-east into the wall's west face: only the northward part remains.
    const int32_t x = X(), y = Y();
    Place(x, y, 45);
    Frame({}, 0, -700, 10);
    EXPECT_EQ(X(), x);
    EXPECT_EQ(Y(), y - FixedMul(MAXMOVE, sintable[45]));

    // North-east past the pillar's south-west corner: either part alone is
    // free, the whole move is not; the east-west part is tried first.
    const int32_t cx = 14 * T - PLAYERSIZE - 655, cy = 11 * T + PLAYERSIZE + 655;
    Place(cx, cy, 45);
    Frame({}, 0, -700, 10);
    EXPECT_EQ(X(), cx + FixedMul(MAXMOVE, costable[45]));
    EXPECT_EQ(Y(), cy);
}

TEST_F(PlayerMove, TheMapEdgeHoldsEvenWithoutABorderWall)
{
    for (int i = 0; i < 64; i++) {
        actorat[0][i] = actorat[63][i] = 0;
        actorat[i][0] = actorat[i][63] = 0;
    }
    const struct { int angle; int32_t x, y; } runs[] = {
        {180, T / 2, 30 * T}, {0, 63 * T + T / 2, 30 * T}, {90, 30 * T, T / 2}, {270, 30 * T, 63 * T + T / 2}};
    for (const auto &r : runs) {
        Place(r.x, r.y, r.angle);
        for (int i = 0; i < 8; i++) {
            Frame({}, 0, -700, 10);
            ASSERT_GE(X() - PLAYERSIZE, 0) << r.angle;
            ASSERT_GE(Y() - PLAYERSIZE, 0) << r.angle;
            ASSERT_LT(X() + PLAYERSIZE, 64 * T) << r.angle;
            ASSERT_LT(Y() + PLAYERSIZE, 64 * T) << r.angle;
        }
        EXPECT_LT(Get(player->cellx), 64);
        EXPECT_LT(Get(player->celly), 64);
    }
}

TEST_F(PlayerMove, HittableActorsBlockWithinATileAndBodiesDoNot)
{
    objstruct *guard = GetNewActor();
    guard->x = 20 * T + T / 2;
    guard->y = 40 * T + T / 2;
    guard->flags = AF_HITTABLE;
    actorat[20][40] = (uintptr_t)guard;

    Place(17 * T + T / 2, 40 * T + T / 2, 0);
    for (int i = 0; i < 30; i++)
        Frame({}, 0, -70, 2);
    EXPECT_LT(X(), guard->x - T);
    EXPECT_GT(X(), guard->x - T - 21000);

    // More than a tile aside: no block.
    guard->y = 41 * T + T / 2 + 1;
    Frame({}, 0, -70, 2);
    EXPECT_GT(X(), guard->x - T);

    guard->y = 40 * T + T / 2;
    guard->flags = 0;
    Place(17 * T + T / 2, 40 * T + T / 2, 0);
    for (int i = 0; i < 30; i++)
        Frame({}, 0, -70, 2);
    EXPECT_GT(X(), 22 * T);
}

TEST_F(PlayerMove, NoClipPassesWallsButKeepsOffTheEdges)
{
    noclip = true;
    Place(12 * T + T / 2, 10 * T + T / 2, 0);
    for (int i = 0; i < 4; i++)
        Frame({}, 0, -700, 10);
    EXPECT_GT(X(), 14 * T + T / 2);

    // Solid ground near the north and east edges.
    for (int a = 1; a < 63; a++)
        for (int b = 1; b < 5; b++) {
            actorat[a][b] = 1;
            actorat[63 - b][a] = 1;
        }
    Place(30 * T + T / 2, 8 * T + T / 2, 90);
    for (int i = 0; i < 20; i++) {
        Frame({}, 0, -700, 10);
        ASSERT_GT(Y(), 2 * T);
    }
    EXPECT_LT(Y(), 3 * T);
    Place(55 * T + T / 2, 33 * T + T / 2, 0);
    for (int i = 0; i < 20; i++) {
        Frame({}, 0, -700, 10);
        ASSERT_LT(X(), 63 * T);
    }
    EXPECT_GT(X(), 62 * T);
}

TEST_F(PlayerMove, AMovingPushWallBlocksOnlyUpToItsFace)
{
    // The block leaves (40, 10), a quarter of the way into the next tile.
    struct Case { uint8_t dir; int nx, ny; int32_t x, y; bool freeat; };
    const int32_t bx = 40 * T, by = 10 * T, mid = T / 2;
    const int pos = 16;
    const Case cases[] = {
        {0, 40, 9, bx + mid, by + ((63 - pos) << 10) + PLAYERSIZE, false},
        {0, 40, 9, bx + mid, by + ((63 - pos) << 10) + PLAYERSIZE + 1, true},
        {1, 41, 10, bx + (pos << 10) - PLAYERSIZE - 1, by + mid, true},
        {1, 41, 10, bx + (pos << 10) - PLAYERSIZE, by + mid, false},
        {2, 40, 11, bx + mid, by + (pos << 10) - PLAYERSIZE - 1, true},
        {2, 40, 11, bx + mid, by + (pos << 10) - PLAYERSIZE, false},
        {3, 39, 10, bx + ((63 - pos) << 10) + PLAYERSIZE, by + mid, false},
        {3, 39, 10, bx + ((63 - pos) << 10) + PLAYERSIZE + 1, by + mid, true},
    };
    for (const Case &c : cases) {
        for (int a = 37; a <= 43; a++)
            for (int b = 7; b <= 13; b++)
                actorat[a][b] = 0, tilemap[a][b] = 0;
        tilemap[40][10] = tilemap[c.nx][c.ny] = PWALLTILE_MARK;
        actorat[40][10] = actorat[c.nx][c.ny] = 5;
        pwallx = 40;
        pwally = 10;
        pwalldir = c.dir;
        pwallpos = pos;
        pwallstate = 1;
        Place(c.x, c.y, 0);
        EXPECT_EQ(TryMove(player), c.freeat) << (int)c.dir << " " << c.x << " " << c.y;
        // The tile the block is entering is solid whatever the position.
        pwallx = (uint16_t)c.nx;
        pwally = (uint16_t)c.ny;
        EXPECT_FALSE(TryMove(player)) << (int)c.dir;
    }
}

TEST_F(PlayerMove, UsePushesTheWallAhead)
{
    Place(39 * T + T / 2, 10 * T + T / 2, 90); // facing north: nothing there
    Frame({bt_use});
    EXPECT_EQ(pwallstate, 0);
    Place(39 * T + T / 2, 10 * T + T / 2, 10);
    Frame({}); // released
    Frame({bt_use});
    EXPECT_NE(pwallstate, 0);
    EXPECT_EQ(pwallx, 40);
    EXPECT_EQ(pwally, 10);
    EXPECT_EQ(pwalldir, di_east);
    EXPECT_EQ(tilemap[41][10], PWALLTILE_MARK);
}

// A push-wall marker under a door (a hand-made map): the door is used as a
// door and never becomes the moving block, whose code the renderer would
// look up in the wall tables.
TEST_F(PlayerMove, APushWallMarkerUnderADoorLeavesItADoor)
{
    SetMapPlane(1, 10, 20, PUSHABLETILE);
    const byte doortile = tilemap[10][20];
    const int door = doortile & ~BIT_DOOR;
    const int secrets = gamestate.secretcount;
    Place(9 * T + T / 2, 20 * T + T / 2, 0);
    Frame({bt_use});
    EXPECT_EQ(pwallstate, 0);
    EXPECT_EQ(Get(doorobjlist[door].phase), dr_opening);

    PushWall(10, 20, di_east);
    EXPECT_EQ(pwallstate, 0);
    EXPECT_EQ(tilemap[10][20], doortile);
    EXPECT_EQ(tilemap[11][20], 0);
    EXPECT_EQ(GetMapPlane(1, 10, 20), PUSHABLETILE);
    EXPECT_EQ(Get(gamestate.secretcount), secrets);
}

TEST_F(PlayerMove, UseOpensADoorOncePerPress)
{
    Place(9 * T + T / 2, 20 * T + T / 2, 0);
    const int door = tilemap[10][20] & ~BIT_DOOR;
    ASSERT_EQ(tilemap[10][20] & BIT_DOOR, BIT_DOOR);
    Frame({bt_use});
    EXPECT_EQ(Get(doorobjlist[door].phase), dr_opening);
    EXPECT_EQ(buttonheld[bt_use], 1);
    tics = 10;
    for (int i = 0; i < 7; i++)
        MoveDoors();
    ASSERT_EQ(Get(doorobjlist[door].phase), dr_open);
    Frame({bt_use}); // held: no second operation
    Frame({bt_use});
    EXPECT_EQ(Get(doorobjlist[door].phase), dr_open);
    Frame({});
    Frame({bt_use});
    EXPECT_EQ(Get(doorobjlist[door].phase), dr_closing);

    // The locked door waits for key 0.
    Place(9 * T + T / 2, 24 * T + T / 2, 0);
    const int locked = tilemap[10][24] & ~BIT_DOOR;
    Frame({});
    Frame({bt_use});
    EXPECT_EQ(Get(doorobjlist[locked].phase), dr_closed);
    GiveKey(1);
    Frame({});
    Frame({bt_use});
    EXPECT_EQ(Get(doorobjlist[locked].phase), dr_closed);
    GiveKey(0);
    Frame({});
    Frame({bt_use});
    EXPECT_EQ(Get(doorobjlist[locked].phase), dr_opening);
}

TEST_F(PlayerMove, TheElevatorSwitchEndsTheLevelFacingEastOrWest)
{
    Place(29 * T + T / 2, 10 * T + T / 2, 0);
    Frame({bt_use});
    EXPECT_EQ(tilemap[30][10], 22);
    EXPECT_EQ(playstate, ex_completed);
    EXPECT_EQ(buttonheld[bt_use], 1);

    playstate = ex_stillplaying;
    Place(29 * T + T / 2, 14 * T + T / 2, 359);
    Frame({});
    Frame({bt_use});
    EXPECT_EQ(tilemap[30][14], 22);
    EXPECT_EQ(playstate, ex_secretlevel);

    // Which neighbour an angle looks at, and whether a switch there throws.
    struct Case { int angle; int dx, dy; bool throws; };
    const Case cases[] = {
        {44, 1, 0, true}, {45, 0, -1, false}, {134, 0, -1, false}, {135, -1, 0, true},
        {224, -1, 0, true}, {225, 0, 1, false}, {315, 0, 1, false}, {316, 1, 0, true},
    };
    for (const Case &c : cases) {
        // Facing north or south, a switch on every side: none may throw,
        // so a look to the east or west at these angles would show.
        for (int d = 0; d < 4; d++)
            tilemap[20 + dirs[d][0]][45 + dirs[d][1]] = c.throws ? 0 : ELEVATORTILE;
        tilemap[20 + c.dx][45 + c.dy] = ELEVATORTILE;
        playstate = ex_stillplaying;
        Place(20 * T + T / 2, 45 * T + T / 2, c.angle);
        memset(buttonheld, 0, sizeof(buttonheld));
        Cmd_Use();
        EXPECT_EQ(tilemap[20 + c.dx][45 + c.dy], c.throws ? 22 : ELEVATORTILE) << c.angle;
        EXPECT_EQ(playstate, c.throws ? ex_completed : ex_stillplaying) << c.angle;
        if (!c.throws) {
            for (int d = 0; d < 4; d++)
                EXPECT_EQ(tilemap[20 + dirs[d][0]][45 + dirs[d][1]], ELEVATORTILE) << c.angle << " side " << d;
        }
    }

    // A press held over from the frame before does not throw it.
    tilemap[21][45] = ELEVATORTILE;
    playstate = ex_stillplaying;
    Place(20 * T + T / 2, 45 * T + T / 2, 90);
    Frame({});
    Frame({bt_use});
    player->angle = 0;
    Frame({bt_use});
    EXPECT_EQ(tilemap[21][45], ELEVATORTILE);
    EXPECT_EQ(playstate, ex_stillplaying);
}

TEST_F(PlayerMove, TheVictoryTileStartsTheWalkBack)
{
    Place(49 * T + T / 2, 30 * T + T / 2, 0);
    for (int i = 0; i < 10 && !gamestate.victoryflag; i++)
        Frame({}, 0, -35);
    ASSERT_EQ(Get(gamestate.victoryflag), 1);
    EXPECT_EQ(Get(player->cellx), 50);
    const uint16_t oldplux = plux;
    // 4096 a tic northwards, 3 degrees a tic round.
    const int32_t y0 = Y();
    const int a0 = player->angle;
    Frame({}, 0, 0, 3);
    EXPECT_EQ(Y(), y0 - 3 * 4096);
    EXPECT_EQ(Get(player->angle), a0 + 9);

    // The controls are no longer read: the player turns south and backs
    // away north to 5 3/16 tiles above the tile's top edge.
    const int32_t target = 30 * T - 0x53000;
    int lastangle = player->angle;
    for (int i = 0; i < 200; i++) {
        Frame({bt_attack}, 500, -500, 3);
        ASSERT_GE(Get(player->angle), lastangle);
        ASSERT_LE(Get(player->angle), 270);
        ASSERT_GE(Y(), target);
        lastangle = player->angle;
    }
    EXPECT_EQ(Get(player->angle), 270);
    EXPECT_EQ(Y(), target);
    EXPECT_EQ(Get(player->celly), 30);
    EXPECT_EQ(plux, oldplux);
    EXPECT_EQ(Get(player->state), &s_player);

    player->angle = 300;
    Frame({}, 0, 0, 4);
    EXPECT_EQ(Get(player->angle), 288);
    Frame({}, 0, 0, 10);
    EXPECT_EQ(Get(player->angle), 270);
}

TEST(PlayerFixed, DemoMultiplyTruncatesSignAndMagnitude)
{
    struct Case { int32_t a, f, expect; };
    const Case cases[] = {
        {0x10000, 0x10000, 0xFFFF},     // 1.0 counts as 0xFFFF
        {0x10000, -0x10000, -0xFFFF},
        {-0x10000, -0x10000, 0xFFFF},
        {5250, 0x8000, 2625},
        {7, -0x6000, -2},               // FixedMul rounds this to -3
        {-7, 0x6000, -2},
        {0xAFFF, 0xB505, (int32_t)(((int64_t)0xAFFF * 0xB505) >> 16)},
        {0, -0x10000, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FixedByFracOrig(c.a, c.f), c.expect) << c.a << " " << c.f;
    EXPECT_EQ(FixedMul(7, -0x6000), -3);
}

TEST_F(PlayerMove, DemosMoveWithTheDemoMultiply)
{
    Place(20 * T + T / 2, 40 * T + T / 2, 180);
    int32_t x = X();
    Thrust(180, 7);
    EXPECT_EQ(X(), x - 7);
    demoplayback = true;
    x = X();
    Thrust(180, 7);
#if QD_SECOND_GAME
    EXPECT_EQ(X(), x - 7);
#else
    EXPECT_EQ(X(), x - 6);
#endif
}

} // namespace
