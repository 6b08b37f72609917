// Doors, floor areas and push-walls moved by calling them frame by frame.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "child.h"
#include "hv_act1.h"
#include "hv_game.h"
#include "hv_main.h"
#include "hv_play.h"
#include "map_fixture.h"
#include "qd_ca.h"
#include "sound_watch.h"
#include "test_clock.h"

namespace {

constexpr uint16_t kTag = 0xABCD;

// West of column 20 area 1 (108), east of it area 3 (110). Door 0 at
// (20, 10) and door 1 at (20, 14, lock 1) join them; door 2 at (20, 30)
// joins them too. A push-wall block at (10, 40) with floor east of it up
// to the wall at (13, 40); a second block at (10, 50) faces a wall two
// tiles on; a third at (62, 45) faces the border; a fourth at (10, 20) has
// floor east of it up to the wall at column 20.
fixture::Level DoorLevel()
{
    fixture::Level l;
    l.Box(1, 108);
    for (int y = 1; y < 63; y++) {
        l.At0(20, y) = 2;
        for (int x = 21; x < 63; x++)
            l.At0(x, y) = 110;
    }
    l.At0(20, 10) = 90;
    l.At0(20, 14) = 92;
    l.At0(20, 30) = 90;
    l.At0(10, 40) = 5;
    l.At1(10, 40) = 98;
    l.At0(13, 40) = 4;
    l.At0(10, 50) = 5;
    l.At1(10, 50) = 98;
    l.At0(12, 50) = 4;
    l.At0(62, 45) = 5;
    l.At1(62, 45) = 98;
    l.At0(10, 20) = 5;   // a fourth block with open floor far beyond
    l.At1(10, 20) = 98;
    l.At1(5, 10) = 20; // player, facing east
    return l;
}

class Doors : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override
    {
        dir = MakeTempDir("doors");
        strcpy(extension, "tst");
        strcpy(audioext, "tst");
        fixture::WriteSilentAudioFiles(dir, "tst", NUMSNDCHUNKS, ADLIBHEADERSIZE);
        memset(&gamestate, 0, sizeof(gamestate));
        loadedgame = false;
        std::vector<fixture::StoredMap> maps(1);
        maps[0] = fixture::Store(DoorLevel(), kTag);
        fixture::WriteMapFiles(dir, "tst", maps, kTag, QD_SECOND_GAME);
        ScopedCwd cwd(dir);
        CAL_SetupMapFile();
        CAL_SetupAudioFile();
        SetupGameLevel();
        tics = 10;
    }
    void TearDown() override { CA_Shutdown(); }

    void Frames(int n, int frametics = 10)
    {
        tics = frametics;
        for (int i = 0; i < n; i++) {
            MoveDoors();
            MovePWalls();
        }
    }
    static int Phase(int door) { return doorobjlist[door].phase; }
    static void PlacePlayer(int32_t x, int32_t y)
    {
        player->x = x;
        player->y = y;
        player->cellx = (uint16_t)(x >> 16);
        player->celly = (uint16_t)(y >> 16);
    }
};

TEST_F(Doors, OpenStayOpenCloseAndTheAreasFollow)
{
    ASSERT_EQ(player->area, 1);
    EXPECT_FALSE(AreaConnected(3));

    OperateDoor(0);
    EXPECT_EQ(Phase(0), dr_opening);
    Frames(1);
    // The areas join at the first step of opening.
    EXPECT_EQ(areaconnect[1][3], 1);
    EXPECT_EQ(areaconnect[3][1], 1);
    EXPECT_TRUE(AreaConnected(3));
    EXPECT_EQ(doorposition[0], 10240);
    EXPECT_EQ(actorat[20][10], 0x80u); // still solid while opening

    Frames(5);
    EXPECT_EQ(Phase(0), dr_opening);
    Frames(1); // 70 tics: fully open
    EXPECT_EQ(Phase(0), dr_open);
    EXPECT_EQ(doorposition[0], 65535);
    EXPECT_EQ(actorat[20][10], 0u);
    EXPECT_EQ(+doorobjlist[0].ticsopen, 0);

    Frames(29); // 290 tics open
    EXPECT_EQ(Phase(0), dr_open);
    Frames(1);
    EXPECT_EQ(Phase(0), dr_closing);
    EXPECT_EQ(actorat[20][10], 0x80u);
    EXPECT_TRUE(AreaConnected(3)); // connected until fully shut

    Frames(6);
    EXPECT_EQ(Phase(0), dr_closing);
    EXPECT_EQ(doorposition[0], 65535 - 6 * 10240);
    Frames(1);
    EXPECT_EQ(Phase(0), dr_closed);
    EXPECT_EQ(doorposition[0], 0);
    EXPECT_EQ(areaconnect[1][3], 0);
    EXPECT_FALSE(AreaConnected(3));
    EXPECT_TRUE(AreaConnected(1));
}

TEST_F(Doors, LockedDoorNeedsItsKey)
{
    ASSERT_EQ(+doorobjlist[1].lock, 1);
    OperateDoor(1);
    EXPECT_EQ(Phase(1), dr_closed);
    gamestate.keys = 2; // the other key
    OperateDoor(1);
    EXPECT_EQ(Phase(1), dr_closed);
    gamestate.keys = 1;
    OperateDoor(1);
    EXPECT_EQ(Phase(1), dr_opening);
    // Lock 5 (the elevator doors' own look) asks for no key.
    doorobjlist[2].lock = 5;
    gamestate.keys = 0;
    OperateDoor(2);
    EXPECT_EQ(Phase(2), dr_opening);
    // Door numbers that name no door are ignored.
    OperateDoor(3);
    OperateDoor(0x7F);
    OperateDoor(-1);
}

TEST_F(Doors, UseWhileOpeningOrClosing)
{
    OperateDoor(0);
    Frames(2);
    OperateDoor(0); // still opening: refused
    EXPECT_EQ(Phase(0), dr_opening);
    Frames(5);
    ASSERT_EQ(Phase(0), dr_open);
    OperateDoor(0); // open: closes at once
    EXPECT_EQ(Phase(0), dr_closing);
    Frames(3);
    uint16_t at = doorposition[0];
    OperateDoor(0); // closing: opens again from where it is
    EXPECT_EQ(Phase(0), dr_opening);
    Frames(1);
    EXPECT_EQ(doorposition[0], at + 10240);
    EXPECT_EQ(areaconnect[1][3], 1); // not counted twice
    // Reopened from the same steps it closed by, it lands on 65535 itself:
    // open in that very frame.
    Frames(2);
    EXPECT_EQ(doorposition[0], 65535);
    EXPECT_EQ(Phase(0), dr_open);
}

TEST_F(Doors, NothingClosesOnABody)
{
    OperateDoor(0);
    Frames(7);
    ASSERT_EQ(Phase(0), dr_open);

    // The player in the doorway, then with the box's edge over it from
    // either side.
    const int32_t positions[][2] = {
        {(20 << 16) + 0x8000, (10 << 16) + 0x8000},
        {(19 << 16) + 0x10000 - 0x5800, (10 << 16) + 0x8000},
        {(21 << 16) + 0x5800 - 1, (10 << 16) + 0x8000},
    };
    for (const auto &p : positions) {
        PlacePlayer(p[0], p[1]);
        CloseDoor(0);
        EXPECT_EQ(Phase(0), dr_open) << p[0];
    }
    // Just clear of the doorway.
    PlacePlayer((19 << 16) + 0x10000 - 0x5801, (10 << 16) + 0x8000);

    // An actor west of the door whose box reaches into the doorway.
    objstruct *guard = GetNewActor();
    guard->x = (19 << 16) + 0xA800;
    guard->y = (10 << 16) + 0x8000;
    actorat[19][10] = (uintptr_t)guard;
    CloseDoor(0);
    EXPECT_EQ(Phase(0), dr_open);
    guard->x = (19 << 16) + 0x8000;
    CloseDoor(0);
    EXPECT_EQ(Phase(0), dr_closing);

    // Something stepping into a closing doorway opens it again.
    actorat[19][10] = 0;
    actorat[20][10] = (uintptr_t)guard;
    Frames(1);
    EXPECT_EQ(Phase(0), dr_opening);
}

TEST_F(Doors, TwoDoorsBetweenTheSameAreas)
{
    OperateDoor(0);
    OperateDoor(2);
    Frames(7);
    EXPECT_EQ(areaconnect[1][3], 2);
    OperateDoor(2);
    Frames(7);
    EXPECT_EQ(Phase(2), dr_closed);
    EXPECT_EQ(areaconnect[1][3], 1);
    EXPECT_TRUE(AreaConnected(3));
}

TEST_F(Doors, VictoryFreezesThem)
{
    OperateDoor(0);
    Frames(2);
    gamestate.victoryflag = 1;
    Frames(20);
    EXPECT_EQ(doorposition[0], 20480);
    EXPECT_EQ(Phase(0), dr_opening);
}

TEST_F(Doors, PushWallMovesTwoTiles)
{
    PlacePlayer((9 << 16) + 0x8000, (40 << 16) + 0x8000);
    player->area = 1;
    PushWall(10, 40, 1);
    EXPECT_EQ(pwallstate, 1);
    EXPECT_EQ(+gamestate.secretcount, 1);
    EXPECT_EQ(tilemap[10][40], 64);
    EXPECT_EQ(tilemap[11][40], 64);
    EXPECT_EQ(actorat[11][40], 5u);
    EXPECT_EQ(actorat[10][40], 5u); // cleared only once the block has left
    EXPECT_EQ(mapsegs[1][40 * 64 + 10], 0);
    EXPECT_EQ(mapsegs[0][40 * 64 + 10], 108);
    PushWall(10, 50, 1); // one block at a time
    EXPECT_EQ(tilemap[10][50], 5);

    Frames(1, 4);
    EXPECT_EQ(pwallpos, 2); // (5 / 2) & 63
    Frames(30, 4);          // state 125
    EXPECT_EQ(pwallx, 10);
    EXPECT_EQ(pwallpos, 62);
    Frames(2, 4);           // 133: into the next tile
    EXPECT_EQ(pwallx, 11);
    EXPECT_EQ(pwallpos, 2);
    EXPECT_EQ(tilemap[10][40], 0);
    EXPECT_EQ(actorat[10][40], 0u);
    EXPECT_EQ(tilemap[12][40], 64);
    EXPECT_EQ(actorat[12][40], 5u);
    Frames(32, 4);          // 261: two tiles, it stops
    EXPECT_EQ(pwallstate, 0);
    EXPECT_EQ(tilemap[11][40], 0);
    EXPECT_EQ(actorat[11][40], 0u);
    EXPECT_EQ(tilemap[12][40], 5);
    EXPECT_EQ(actorat[12][40], 5u);
    EXPECT_EQ(mapsegs[0][40 * 64 + 11], 108);

    // With floor far beyond, it still stops after two tiles.
    PushWall(10, 20, 1);
    Frames(70, 4);
    EXPECT_EQ(pwallstate, 0);
    EXPECT_EQ(tilemap[12][20], 5);
    EXPECT_EQ(tilemap[13][20], 0);
    EXPECT_EQ(actorat[13][20], 0u);
}

TEST_F(Doors, PushWallBlockedStopsEarlyOrNeverStarts)
{
    PlacePlayer((9 << 16) + 0x8000, (50 << 16) + 0x8000);
    player->area = 1;
    // The second tile is a wall: one tile only.
    PushWall(10, 50, 1);
    Frames(13, 10);
    EXPECT_EQ(pwallstate, 0);
    EXPECT_EQ(tilemap[11][50], 5);
    EXPECT_EQ(actorat[11][50], 5u);
    EXPECT_EQ(tilemap[10][50], 0);

    // Towards an occupied tile: nothing moves and no secret counts.
    objstruct *guard = GetNewActor();
    actorat[11][40] = (uintptr_t)guard;
    PushWall(10, 40, 1);
    EXPECT_EQ(pwallstate, 0);
    EXPECT_EQ(tilemap[10][40], 5);
    EXPECT_EQ(+gamestate.secretcount, 1);
    actorat[11][40] = 0;

    // The player's body on the second tile stops it after one.
    PlacePlayer((12 << 16) + 0x8000, (40 << 16) + 0x8000);
    PushWall(10, 40, 1);
    Frames(13, 10);
    EXPECT_EQ(pwallstate, 0);
    EXPECT_EQ(tilemap[11][40], 5);
    EXPECT_EQ(tilemap[12][40], 0);

    // The body's edge alone is enough: the player beside the second tile,
    // north, south or east of it, with 0x5800 of the body over its edge.
    const struct { const char *side; int32_t x, y; } edges[] = {
        {"north", (12 << 16) + 0x8000, (19 << 16) + 0xC000},
        {"south", (12 << 16) + 0x8000, (21 << 16) + 0x4000},
        {"east", (13 << 16) + 0x4000, (20 << 16) + 0x8000},
    };
    for (const auto &e : edges) {
        SCOPED_TRACE(e.side);
        TearDown();
        SetUp();
        PlacePlayer(e.x, e.y);
        player->area = 1;
        PushWall(10, 20, 1);
        Frames(30, 10);
        EXPECT_EQ(pwallstate, 0);
        EXPECT_EQ(tilemap[11][20], 5);
        EXPECT_EQ(tilemap[12][20], 0);
    }

    // Against the border and off the grid: refused, nothing written outside.
    PushWall(62, 45, 1);
    EXPECT_EQ(pwallstate, 0);
    tilemap[63][45] = 5;
    actorat[63][45] = 0;
    PushWall(63, 45, 1);
    EXPECT_EQ(pwallstate, 0);
    PushWall(0, 0, 0);
    EXPECT_EQ(pwallstate, 0);
}

TEST(DoorLimits, TooManyDoorsOrStatics)
{
    test_clock::Use(0);
    ChildResult r = RunChild([] {
        // Quit releases the planes.
        mapsegs[0] = (word *)calloc(64 * 64, 2);
        mapsegs[1] = (word *)calloc(64 * 64, 2);
        InitDoorList();
        for (int i = 0; i < 65; i++)
            SpawnDoor(i % 64, 1 + i / 64 * 2, true, 0);
        exit(0);
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("64+ doors on level!"), std::string::npos) << r.out;

    r = RunChild([] {
        InitStaticList();
        for (int i = 0; i < 399; i++)
            SpawnStatic(i % 64, i / 64, 0);
        printf("399 placed\n");
        SpawnStatic(1, 63, 0);
        exit(0);
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("399 placed\nToo many static objects!"), std::string::npos) << r.out;
}

TEST(Statics, DropsReuseFreedRecords)
{
    InitStaticList();
    SpawnStatic(1, 1, 26);  // clip
    SpawnStatic(2, 1, 0);
    SpawnStatic(3, 1, 26);
    statobjlist[0].shape = -1;
    statobjlist[2].shape = -1;
    PlaceItemType(bo_clip2, 5, 5);
    EXPECT_EQ(+statobjlist[0].shape, 28);
    EXPECT_EQ(+statobjlist[0].itemkind, bo_clip2);
    EXPECT_EQ(+statobjlist[0].flags, FL_BONUS);
    PlaceItemType(bo_key1, 6, 6);
    EXPECT_EQ(+statobjlist[2].shape, 22);
    PlaceItemType(bo_fullheal, 7, 7); // no free record: appended, not counted
    EXPECT_EQ(laststatobj, &statobjlist[4]);
    EXPECT_EQ(+statobjlist[3].flags, FL_BONUS | 0x100u);
    EXPECT_EQ(+statobjlist[3].spot, &spotvis[7][7]);

    // A full list drops the item silently.
    laststatobj = &statobjlist[MAXSTATS];
    for (statstruct &s : statobjlist)
        s.shape = 1;
    PlaceItemType(bo_clip2, 5, 5);
    EXPECT_EQ(laststatobj, &statobjlist[MAXSTATS]);

    test_clock::Use(0);
    ChildResult r = RunChild([] { PlaceItemType(999, 1, 1); exit(0); });
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("PlaceItemType: couldn't find type!"), std::string::npos);

    // The record's spot would point outside spotvis, which every frame reads.
    for (auto xy : {std::pair<int, int>{64, 10}, {-1, 10}, {10, 64}, {10, -1}}) {
        InitStaticList();
        r = RunChild([&] { PlaceItemType(bo_clip2, xy.first, xy.second); exit(0); });
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.out.find("PlaceItemType: tile " + std::to_string(xy.first) + "," +
                             std::to_string(xy.second) + " is outside the map!"),
                  std::string::npos)
            << r.out;
    }
    InitStaticList();
}

TEST(ActorList, TakeAppendRemoveAndReuse)
{
    InitActorList();
    EXPECT_EQ(player, &objlist[0]);
    EXPECT_EQ(lastobj, player);
    EXPECT_EQ(+player->prev, nullptr);
    objstruct *a = GetNewActor();
    objstruct *b = GetNewActor();
    objstruct *c = GetNewActor();
    EXPECT_EQ(a, &objlist[1]);
    EXPECT_EQ(newobj, c);
    EXPECT_EQ(+player->next, a);
    EXPECT_EQ(+c->prev, b);
    EXPECT_EQ(+a->activity, ac_no);

    b->state = (statestruct *)player; // anything non-null
    RemoveObj(b);
    EXPECT_EQ(+b->state, nullptr);
    EXPECT_EQ(+a->next, c);
    EXPECT_EQ(+c->prev, a);
    EXPECT_EQ(+b->next, c); // kept, so a walk can step on
    RemoveObj(c);
    EXPECT_EQ(lastobj, a);
    EXPECT_EQ(+a->next, nullptr);
    EXPECT_EQ(+c->next, nullptr);

    // Last freed, first reused; a fresh record is all zero.
    c->hitpoints = 77;
    EXPECT_EQ(GetNewActor(), c);
    EXPECT_EQ(+c->hitpoints, 0);
    EXPECT_EQ(+a->next, c);
    EXPECT_EQ(GetNewActor(), b);

    test_clock::Use(0);
    ChildResult r = RunChild([] { RemoveObj(player); });
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("RemoveObj: Tried to remove the player!"), std::string::npos);
    r = RunChild([] {
        InitActorList();
        for (int i = 1; i < MAXACTORS; i++)
            GetNewActor();
        printf("full\n");
        GetNewActor();
        exit(0);
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("full\nGetNewActor: No free spots in objlist!"), std::string::npos) << r.out;
}

// Which sound each door and push-wall event makes, and from where: opening
// and closing at the door tile's centre, each only while the player can
// hear it (its side connected to the player's area); the refusals and the
// push-wall start without a place.
TEST_F(Doors, SoundsOfDoorsAndPushWalls)
{
    using namespace sound_watch;
    struct Case {
        const char *name;
        std::function<void()> act;
        std::vector<Played> expect;
    };
    auto openDoor0 = [this] {
        OperateDoor(0);
        Frames(7);
    };
    const Case cases[] = {
        {"door starts to open", [this] { OperateDoor(0); Frames(3); }, {AtTile(18, 20, 10)}},
        {"open door closes", [&] { openDoor0(); Take(); OperateDoor(0); Frames(3); }, {AtTile(19, 20, 10)}},
        {"open door closes by itself", [&] { openDoor0(); Take(); Frames(30); }, {AtTile(19, 20, 10)}},
        {"closing door opens again", [&] { openDoor0(); OperateDoor(0); Take(); OperateDoor(0); Frames(1); },
         {}},
        {"locked door without its key", [] { OperateDoor(1); }, {Plain(6)}},
        {"locked door with its key", [this] { gamestate.keys = 1; OperateDoor(1); Frames(1); },
         {AtTile(18, 20, 14)}},
        {"far side out of hearing",
         [this] {
             player->area = NUMAREAS; // nowhere: nothing is connected to it
             memset(areabyplayer, 0, sizeof(areabyplayer));
             OperateDoor(2);
             Frames(1);
         },
         {}},
        // Only the east side counts: a door whose west tile is no area is
        // heard from the east room, and one whose east tile is no area is
        // not heard from the west room.
        {"east side heard, west side no area",
         [this] {
             SetMapPlane(0, 19, 30, 0);
             player->area = 3;
             ConnectAreas();
             OperateDoor(2);
             Frames(1);
         },
         {AtTile(18, 20, 30)}},
        {"west side not heard, east side no area",
         [this] {
             SetMapPlane(0, 21, 30, 0);
             OperateDoor(2);
             Frames(1);
         },
         {}},
        {"closing out of hearing",
         [&] {
             openDoor0();
             Take();
             player->area = NUMAREAS;
             memset(areabyplayer, 0, sizeof(areabyplayer));
             OperateDoor(0);
         },
         {}},
        {"push-wall starts",
         [this] {
             PlacePlayer((9 << 16) + 0x8000, (40 << 16) + 0x8000);
             PushWall(10, 40, 1);
             Frames(40, 10);
         },
         {Plain(46)}},
        {"push-wall against the border", [] { PushWall(62, 45, 1); }, {Plain(6)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Start();
        c.act();
        EXPECT_EQ(Take(), c.expect);
        Stop();
    }
}

} // namespace
