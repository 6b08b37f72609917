// Level set-up from the map planes, on a small hand-made map.
#include <gtest/gtest.h>

#include "child.h"
#include "hv_act1.h"
#include "hv_agent.h"
#include "hv_game.h"
#include "hv_main.h"
#include "hv_play.h"
#include "map_fixture.h"
#include "qd_ca.h"
#include "test_clock.h"

namespace {

constexpr uint16_t kTag = 0xABCD;

// Left part area 1 (code 108), right part area 3 (110), a strip along the
// top right area 4 (111). Doors of every code in the walls between them.
fixture::Level TestLevel()
{
    fixture::Level l;
    l.Box(1, 108);
    for (int y = 1; y < 63; y++)
        l.At0(20, y) = 2;
    for (int y = 1; y < 63; y++)
        for (int x = 21; x < 63; x++)
            l.At0(x, y) = y < 5 ? 111 : y == 5 ? 3 : 110;
    // Horizontal doors (odd codes) in row 5, vertical ones (even) in column 20.
    const int hx[] = {30, 35, 40, 45, 50, 55};
    for (int i = 0; i < 6; i++)
        l.At0(hx[i], 5) = (uint16_t)(91 + 2 * i);
    const int vy[] = {10, 20, 30, 40, 50, 58};
    for (int i = 0; i < 6; i++)
        l.At0(20, vy[i]) = (uint16_t)(90 + 2 * i);
    // Two vertical doors one above the other, walls above and below.
    l.At0(40, 19) = 6;
    l.At0(40, 20) = 90;
    l.At0(40, 21) = 90;
    l.At0(40, 22) = 6;

    // Push-wall markers on two walls.
    l.At0(10, 10) = 5;
    l.At1(10, 10) = 98;
    l.At0(12, 12) = 5;
    l.At1(12, 12) = 98;

    // Ambush tiles.
    l.At0(5, 30) = 106;  // west 110, south 112: takes the west one
    l.At0(4, 30) = 110;
    l.At0(5, 31) = 112;
    l.At0(2, 40) = 106;  // only the east neighbour has an area
    l.At0(1, 40) = 4;
    l.At0(2, 39) = 4;
    l.At0(2, 41) = 4;
    l.At0(3, 40) = 113;
    l.At0(2, 45) = 106;  // walled in: keeps 106
    l.At0(1, 45) = 4;
    l.At0(3, 45) = 4;
    l.At0(2, 44) = 4;
    l.At0(2, 46) = 4;
    l.At0(5, 20) = 115;  // two in a row: the eastern takes the western's
    l.At0(6, 20) = 106;
    l.At0(7, 20) = 106;
    l.At0(0, 25) = 106;  // on the border: outside counts as no area
    l.At0(1, 25) = 109;

    // Statics along row 60.
    const int codes[] = {23, 24, 29, 52, 56, 71, 72};
    for (int i = 0; i < 7; i++)
        l.At1(2 + i, 60) = (uint16_t)codes[i];

    l.At1(30, 30) = 19; // player start, facing north
    return l;
}

class Level : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override
    {
        test_clock::Use(0);
        dir = MakeTempDir("level");
        strcpy(extension, "tst");
        strcpy(audioext, "tst");
        fixture::WriteSilentAudioFiles(dir, "tst", NUMSNDCHUNKS, ADLIBHEADERSIZE);
        memset(&gamestate, 0, sizeof(gamestate));
        loadedgame = false;
    }
    void TearDown() override { CA_Shutdown(); }

    // Writes the level as map number mapnum and opens the map file.
    void Use(const fixture::Level &level, int mapnum = 0)
    {
        std::vector<fixture::StoredMap> maps(mapnum + 1);
        maps[mapnum] = fixture::Store(level, kTag);
        fixture::WriteMapFiles(dir, "tst", maps, kTag, QD_SECOND_GAME);
        ScopedCwd cwd(dir);
        CAL_SetupMapFile();
        CAL_SetupAudioFile();
        gamestate.episode = (int16_t)(mapnum / 10);
        gamestate.mapon = (int16_t)(mapnum % 10);
    }
    static word Plane0(int x, int y) { return mapsegs[0][y * 64 + x]; }
};

TEST_F(Level, WallsFloorsAndDoors)
{
    Use(TestLevel());
    SetupGameLevel();

    EXPECT_EQ(tilemap[0][0], 1);
    EXPECT_EQ(actorat[0][0], 1u);
    EXPECT_EQ(tilemap[10][10], 5);
    EXPECT_EQ(actorat[10][10], 5u);
    EXPECT_EQ(tilemap[5][5], 0);   // floor areas leave both grids empty
    EXPECT_EQ(actorat[5][5], 0u);

    // Doors in row order: row 5 first, then column 20 from the top, the
    // stacked pair at rows 20 and 21 coming between.
    struct Door { int x, y, vertical, lock; };
    const Door expect[] = {
        {30, 5, 0, 0}, {35, 5, 0, 1}, {40, 5, 0, 2}, {45, 5, 0, 3}, {50, 5, 0, 4}, {55, 5, 0, 5},
        {20, 10, 1, 0}, {20, 20, 1, 1}, {40, 20, 1, 0}, {40, 21, 1, 0},
        {20, 30, 1, 2}, {20, 40, 1, 3}, {20, 50, 1, 4}, {20, 58, 1, 5},
    };
    ASSERT_EQ(doornum, 14);
    EXPECT_EQ(lastdoorobj, &doorobjlist[14]);
    for (int n = 0; n < 14; n++) {
        const Door &e = expect[n];
        const doorobjstruct &d = doorobjlist[n];
        SCOPED_TRACE(n);
        EXPECT_EQ(+d.cellx, e.x);
        EXPECT_EQ(+d.celly, e.y);
        EXPECT_EQ(+d.vertical, e.vertical);
        EXPECT_EQ(+d.lock, e.lock);
        EXPECT_EQ(+d.phase, dr_closed);
        EXPECT_EQ(doorposition[n], 0);
        EXPECT_EQ(tilemap[e.x][e.y], 0x80 | n);
        EXPECT_EQ(actorat[e.x][e.y], (uintptr_t)(0x80 | n));
        // The doorway takes the area west of a vertical door, north of a
        // horizontal one.
        EXPECT_EQ(Plane0(e.x, e.y), e.vertical ? Plane0(e.x - 1, e.y) : Plane0(e.x, e.y - 1));
    }
    EXPECT_EQ(Plane0(20, 10), 108);
    EXPECT_EQ(Plane0(30, 5), 111);

    // Framing walls: north and south of a vertical door, west and east of
    // a horizontal one; nothing else.
    EXPECT_EQ(tilemap[20][9], 2 | 0x40);
    EXPECT_EQ(tilemap[20][11], 2 | 0x40);
    EXPECT_EQ(tilemap[19][10], 0);
    EXPECT_EQ(tilemap[29][5], 3 | 0x40);
    EXPECT_EQ(tilemap[31][5], 3 | 0x40);
    EXPECT_EQ(tilemap[30][4], 0);
    EXPECT_EQ(actorat[20][9], 2u); // the grid of solids keeps the plain code
    // A door beside a door keeps its number.
    EXPECT_EQ(tilemap[40][19], 6 | 0x40);
    EXPECT_EQ(tilemap[40][20], 0x80 | 8);
    EXPECT_EQ(tilemap[40][21], 0x80 | 9);
    EXPECT_EQ(tilemap[40][22], 6 | 0x40);
}

TEST_F(Level, AmbushTilesTakeANeighboursArea)
{
    Use(TestLevel());
    SetupGameLevel();
    struct Case { int x, y; word code; };
    const Case cases[] = {
        {5, 30, 110}, {2, 40, 113}, {2, 45, 106}, {6, 20, 115}, {7, 20, 115}, {0, 25, 109},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.x * 100 + c.y);
        EXPECT_EQ(Plane0(c.x, c.y), c.code);
        EXPECT_EQ(tilemap[c.x][c.y], 0);
        EXPECT_EQ(actorat[c.x][c.y], 0u);
    }
    // The walled-in one names no area: it counts as never connected.
    EXPECT_FALSE(AreaConnected(106 - AREATILE));
    EXPECT_FALSE(AreaConnected((uint8_t)(106 - AREATILE)));
}

TEST_F(Level, StaticsOfEachKind)
{
    Use(TestLevel());
    SetupGameLevel();
    ASSERT_EQ(laststatobj, &statobjlist[7]);
    const statstruct *s = statobjlist;
    for (int i = 0; i < 7; i++) {
        EXPECT_EQ(+s[i].cellx, 2 + i);
        EXPECT_EQ(+s[i].celly, 60);
        EXPECT_EQ(+s[i].spot, &spotvis[2 + i][60]);
    }
    // 23 decoration
    EXPECT_EQ(+s[0].shape, 2);
    EXPECT_EQ(+s[0].flags, 0u);
    EXPECT_EQ(actorat[2][60], 0u);
    // 24 blocking: solid for walking
    EXPECT_EQ(+s[1].shape, 3);
    EXPECT_EQ(+s[1].flags, 0u);
    EXPECT_EQ(actorat[3][60], 64u);
    // 29 dog food
    EXPECT_EQ(+s[2].shape, 8);
    EXPECT_EQ(+s[2].flags, FL_BONUS);
    EXPECT_EQ(+s[2].itemkind, bo_dogfood);
    // 52 treasure, 56 extra life with its extra flag
    EXPECT_EQ(+s[3].itemkind, bo_treasure1);
    EXPECT_EQ(+s[4].shape, 35);
    EXPECT_EQ(+s[4].flags, FL_BONUS | 0x100u);
    EXPECT_EQ(+s[4].itemkind, bo_fullheal);
    EXPECT_EQ(+gamestate.treasuretotal, 2);
#if QD_SECOND_GAME
    // 71 blocking, 72 the ammunition box
    EXPECT_EQ(+s[5].shape, 50);
    EXPECT_EQ(actorat[7][60], 64u);
    EXPECT_EQ(+s[6].shape, 51);
    EXPECT_EQ(+s[6].itemkind, bo_ammobox);
    EXPECT_EQ(+s[6].flags, FL_BONUS);
#else
    // 71 the small clip, a pick-up; 72 an empty record
    EXPECT_EQ(+s[5].shape, 28);
    EXPECT_EQ(+s[5].itemkind, bo_clip2);
    EXPECT_EQ(+s[5].flags, FL_BONUS);
    EXPECT_EQ(+s[6].shape, -1);
#endif
}

TEST_F(Level, SecretsAndCountersFreshOrLoaded)
{
    Use(TestLevel());
    gamestate.secretcount = 5;
    gamestate.killcount = 6;
    gamestate.TimeCount = 700;
    pwallstate = 3;
    SetupGameLevel();
    EXPECT_EQ(+gamestate.secrettotal, 2);
    EXPECT_EQ(+gamestate.secretcount, 0);
    EXPECT_EQ(+gamestate.killcount, 0);
    EXPECT_EQ(+gamestate.TimeCount, 0);
    EXPECT_EQ(pwallstate, 0);
    EXPECT_EQ(mapsegs[1][10 * 64 + 10], 98); // the marker stays for the use command

    // A loaded game keeps its counters and adds nothing.
    loadedgame = true;
    gamestate.secretcount = 1;
    pwallstate = 3;
    SetupGameLevel();
    loadedgame = false;
    EXPECT_EQ(+gamestate.secrettotal, 2);
    EXPECT_EQ(+gamestate.treasuretotal, 2);
    EXPECT_EQ(+gamestate.secretcount, 1);
    EXPECT_EQ(pwallstate, 3);
    pwallstate = 0;
}

TEST_F(Level, PlayerStartInEachDirection)
{
    struct Case { uint16_t code; int angle; };
    const Case cases[] = {{19, 90}, {20, 0}, {21, 270}, {22, 180}};
    fixture::Level level = TestLevel();
    level.At1(30, 30) = 0;
    int n = 0;
    for (const Case &c : cases) {
        level.At1(25 + n, 40 + n) = c.code;
        Use(level, 12);
        SetupGameLevel();
        SCOPED_TRACE(c.code);
        EXPECT_EQ(mapon, 2); // the map within its episode
        EXPECT_EQ(player, &objlist[0]);
        EXPECT_EQ(lastobj, player);
        EXPECT_EQ(+player->angle, c.angle);
        EXPECT_EQ(+player->x, ((25 + n) << 16) + 0x8000);
        EXPECT_EQ(+player->y, ((40 + n) << 16) + 0x8000);
        EXPECT_EQ(+player->cellx, 25 + n);
        EXPECT_EQ(+player->celly, 40 + n);
        EXPECT_EQ(+player->actorclass, playerobj);
        EXPECT_EQ(+player->activity, ac_yes);
        EXPECT_EQ(+player->flags, AF_NOMARK);
        EXPECT_EQ(+player->state, &s_player);
        EXPECT_EQ(+player->area, 3);
        for (int a = 0; a < NUMAREAS; a++)
            EXPECT_EQ(areabyplayer[a], a == 3) << a;
        CA_Shutdown();
        level.At1(25 + n, 40 + n) = 0;
        n++;
    }
}

TEST_F(Level, MapWithoutPlayerStartIsRefused)
{
    fixture::Level level = TestLevel();
    level.At1(30, 30) = 0;
    std::vector<fixture::StoredMap> maps(3);
    maps[2] = fixture::Store(level, kTag);
    fixture::WriteMapFiles(dir, "tst", maps, kTag, QD_SECOND_GAME);
    ChildResult r = RunChild([&] {
        ScopedCwd cwd(dir);
        CAL_SetupMapFile();
        gamestate.mapon = 2;
        SetupGameLevel();
        exit(0);
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("Map 2 has no player start!"), std::string::npos) << r.out;
}

TEST_F(Level, OpenBorderStaysInsideTheGrids)
{
    // No walls at all: doors and ambush tiles on the edge, a door in a
    // corner. Their neighbours outside read as solid and take no marks.
    fixture::Level level;
    for (word &c : level.plane0)
        c = 108;
    level.At0(0, 0) = 90;
    level.At0(63, 63) = 91;
    level.At0(0, 32) = 91;
    level.At0(63, 10) = 106;
    level.At0(10, 63) = 106;
    level.At1(32, 32) = 20;
    Use(level);
    SetupGameLevel();
    EXPECT_EQ(doornum, 3);
    EXPECT_EQ(Plane0(0, 0), 1);      // took the "solid" outside its west side
    EXPECT_EQ(Plane0(63, 63), 108);
    EXPECT_EQ(tilemap[0][1], 0x40);  // the framing bit still lands inside
    EXPECT_EQ(Plane0(63, 10), 108);
    EXPECT_EQ(Plane0(10, 63), 108);
    EXPECT_EQ(GetTilemap(-1, 5), SOLIDTILE);
    EXPECT_EQ(GetActorat(64, 5), (uintptr_t)SOLIDTILE);
    EXPECT_EQ(GetMapPlane(0, 5, 64), SOLIDTILE);
    SetTilemap(64, 0, 9);
    SetActorat(0, -1, 9);
    SetMapPlane(1, -1, -1, 9);
}

TEST(LevelObjects, CodesByDifficulty)
{
    struct Case { int code; int mindifficulty; mapspawn_t spawn; int arg, dir; };
    const Case cases[] = {
        {19, 0, ms_player, 0, 0},       {22, 0, ms_player, 0, 3},
        {23, 0, ms_static, 0, 0},       {72, 0, ms_static, 49, 0},
        {98, 0, ms_pushwall, 0, 0},     {99, 4, ms_nothing, 0, 0},
        {108, 0, ms_stand, 0, 0},       {115, 0, ms_patrol, 0, 3},
        {117, 0, ms_stand, 1, 1},       {121, 0, ms_patrol, 1, 1},
        {124, 0, ms_deadguard, 0, 0},
        {128, 0, ms_stand, 2, 2},       {133, 0, ms_patrol, 2, 3},
        {134, 0, ms_stand, 3, 0},       {141, 0, ms_patrol, 3, 3},
        {144, 2, ms_stand, 0, 0},       {159, 2, ms_patrol, 1, 3},
        {162, 2, ms_stand, 2, 0},       {177, 2, ms_patrol, 3, 3},
        {180, 3, ms_stand, 0, 0},       {195, 3, ms_patrol, 1, 3},
        {198, 3, ms_stand, 2, 0},       {213, 3, ms_patrol, 3, 3},
        {216, 0, ms_stand, 8, 0},       {223, 0, ms_patrol, 8, 3},
        {234, 2, ms_stand, 8, 0},       {241, 2, ms_patrol, 8, 3},
        {252, 3, ms_stand, 8, 0},       {259, 3, ms_patrol, 8, 3},
        {142 + 100, 4, ms_nothing, 0, 0}, {260, 4, ms_nothing, 0, 0},
#if QD_SECOND_GAME
        {74, 0, ms_static, 51, 0},      {106, 0, ms_revenant, 0, 0},
        {107, 0, ms_finalboss, 0, 0},   {125, 0, ms_gunnerboss, 0, 0},
        {142, 0, ms_bruteboss, 0, 0},   {143, 0, ms_rocketboss, 0, 0},
        {161, 0, ms_twinrocketboss, 0, 0},
        {160, 4, ms_nothing, 0, 0},     {178, 4, ms_nothing, 0, 0},
        {196, 4, ms_nothing, 0, 0},     {214, 4, ms_nothing, 0, 0},
        {224, 4, ms_nothing, 0, 0},
#else
        {73, 4, ms_nothing, 0, 0},      {106, 4, ms_nothing, 0, 0},
        {125, 4, ms_nothing, 0, 0},     {161, 4, ms_nothing, 0, 0},
        {160, 0, ms_fakevorlag, 0, 0},  {178, 0, ms_vorlag, 0, 0},
        {179, 0, ms_fat, 0, 0},         {196, 0, ms_rodevid, 0, 0},
        {197, 0, ms_zirudo, 0, 0},      {214, 0, ms_boss, 0, 0},
        {215, 0, ms_dede, 0, 0},        {224, 0, ms_ghost, 9, 0},
        {227, 0, ms_ghost, 12, 0},
#endif
    };
    for (const Case &c : cases) {
        for (int difficulty = 0; difficulty < 4; difficulty++) {
            mapobject_t o = ClassifyMapObject(c.code, difficulty);
            SCOPED_TRACE(c.code * 10 + difficulty);
            if (difficulty < c.mindifficulty) {
                EXPECT_EQ(o.spawn, ms_nothing);
            } else {
                EXPECT_EQ(o.spawn, c.spawn);
                EXPECT_EQ(o.arg, c.arg);
                EXPECT_EQ(o.dir, c.dir);
            }
        }
    }
}

}
