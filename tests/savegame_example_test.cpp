// A saved game laid out by hand, block by block from the file's layout, of a
// small level of our own: a player, a standing guard, a clip on the floor
// and a closed door between two rooms. Every field is known, the checksum is
// worked out here by its rule, and the engine must load the file, hold what
// it says, and save it back byte for byte.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "bytes.h"
#include "child.h"
#include "map_fixture.h"
#include "hv_def.h"
#include "hv_act1.h"
#include "hv_act2.h"
#include "hv_agent.h"
#include "hv_game.h"
#include "hv_inter.h"
#include "hv_main.h"
#include "hv_play.h"
#include "qd_ca.h"
#include "qd_sd.h"

namespace {

constexpr uint16_t kTag = 0xABCD;

// Record sizes of each build: the second pads every record to a multiple of
// four bytes and keeps twenty level results.
#if QD_SECOND_GAME
constexpr int kGameStateSize = 72, kRatios = 20, kActorSize = 76, kStaticSize = 16, kDoorSize = 12;
constexpr int32_t kChaseNumber = 20 * (16 - 28);   // s_grdchase1: position 28, base at 16, downwards
#else
constexpr int kGameStateSize = 71, kRatios = 8, kActorSize = 73, kStaticSize = 13, kDoorSize = 10;
constexpr int32_t kChaseNumber = 17 * (20 - 8);    // s_grdchase1: position 20, base at 8
#endif

// Plane-0 codes: walls 1 and 2, the rooms west (area 1) and east (area 2)
// of the wall at x = 10, a vertical door at (10, 5).
constexpr int kWallX = 10, kDoorY = 5;
constexpr uint16_t kWestRoom = 108, kEastRoom = 109;

fixture::Level ExampleLevel()
{
    fixture::Level l;
    l.Box(1, kWestRoom);
    for (int y = 1; y < 63; y++) {
        l.At0(kWallX, y) = 2;
        for (int x = kWallX + 1; x < 63; x++)
            l.At0(x, y) = kEastRoom;
    }
    l.At0(kWallX, kDoorY) = 90;
    l.At1(5, 5) = 19;   // the player's start, facing north
    return l;
}

void PutAt16(Bytes &b, size_t at, uint32_t v)
{
    b[at] = (uint8_t)v;
    b[at + 1] = (uint8_t)(v >> 8);
}
void PutAt32(Bytes &b, size_t at, uint32_t v)
{
    PutAt16(b, at, v & 0xFFFF);
    PutAt16(b, at + 2, v >> 16);
}

// The checksum's rule: within each block by itself, the sum of the XOR of
// every byte with the one before it.
uint32_t Sum(const Bytes &b, size_t from, size_t length, uint32_t sum)
{
    for (size_t i = 1; i < length; i++)
        sum += (uint32_t)(b[from + i - 1] ^ b[from + i]);
    return sum;
}

struct ExampleActor {
    int32_t activity, actorclass, state;
    int16_t ticsleft;
    uint32_t flags;
    int32_t distleft, dir, x, y;
    uint16_t cellx, celly;
    uint8_t area;
    int16_t angle, hitpoints;
    int32_t speed;
    int16_t scratch1, scratch2;
};

// The player at the middle of tile (5, 5) looking north; a guard chasing at
// (20, 20), on its way west with half a tile to go, hurt.
const ExampleActor kPlayer = {1, 1, 0, 0, AF_NOMARK, 0, 0, 0x58000, 0x58000, 5, 5, 1, 90, 0, 0, 0, 0};
const ExampleActor kGuard = {1, 3, kChaseNumber, 7, AF_HITTABLE | AF_ATTACKMODE, 0x8000, 4,
                             0x148000, 0x148000, 20, 20, 2, 0, 17, 1536, 0, 3};

void PutActor(Bytes &b, size_t at, const ExampleActor &a)
{
    PutAt32(b, at + 0, (uint32_t)a.activity);
    PutAt16(b, at + 4, (uint16_t)a.ticsleft);
    PutAt32(b, at + 6, (uint32_t)a.actorclass);
    PutAt32(b, at + 10, (uint32_t)a.state);
    PutAt32(b, at + 14, a.flags);
    PutAt32(b, at + 18, (uint32_t)a.distleft);
    PutAt32(b, at + 22, (uint32_t)a.dir);
    PutAt32(b, at + 26, (uint32_t)a.x);
    PutAt32(b, at + 30, (uint32_t)a.y);
    PutAt16(b, at + 34, a.cellx);
    PutAt16(b, at + 36, a.celly);
    b[at + 38] = a.area;
    // 39..50: what the renderer last worked out, nothing yet.
    PutAt16(b, at + 51, (uint16_t)a.angle);
    PutAt16(b, at + 53, (uint16_t)a.hitpoints);
    PutAt32(b, at + 55, (uint32_t)a.speed);
    PutAt16(b, at + 59, (uint16_t)a.scratch1);
    PutAt16(b, at + 61, (uint16_t)a.scratch2);
    // 63: in sight; 65 and 69: the list links, no meaning in a file.
}

struct Example {
    Bytes file;
    uint32_t checksum;
};

Example ExampleSave()
{
    const int actors = 1;
    const size_t size = 32 + kGameStateSize + 16 * kRatios + 4096 + 8192 + 37 * 37 + 37 +
                        kActorSize * (actors + 2) + 2 + 400 * kStaticSize + 128 + 64 * kDoorSize + 10 + 8;
    Example ex;
    Bytes &b = ex.file;
    b.assign(size, 0);
    memcpy(&b[0], "worked example", 14);   // the slot's name, the rest zero
    uint32_t sum = 0;
    size_t at = 32;

    // The game state.
    PutAt16(b, at + 0, 2);          // difficulty
    PutAt16(b, at + 2, 0);          // map
    PutAt32(b, at + 4, 1000);       // score at level start
    PutAt32(b, at + 8, 12345);      // score
    PutAt32(b, at + 12, 40000);     // next extra life
    PutAt16(b, at + 16, 2);         // lives
    PutAt16(b, at + 18, 77);        // health
    PutAt16(b, at + 20, 31);        // ammunition
    PutAt16(b, at + 22, 1);         // keys
    PutAt32(b, at + 24, 2);         // best weapon: machine gun
    PutAt32(b, at + 28, 2);         // weapon
    PutAt32(b, at + 32, 2);         // chosen weapon
    PutAt16(b, at + 36, 1);         // face frame
    PutAt16(b, at + 44, 0);         // episode
    PutAt16(b, at + 48, 1);         // treasure found
    PutAt16(b, at + 50, 2);         // kills
    PutAt16(b, at + 54, 3);         // treasure total
    PutAt16(b, at + 56, 5);         // kill total
    PutAt32(b, at + 58, 4321);      // level time
    sum = Sum(b, at, kGameStateSize, sum);
    at += kGameStateSize;

    // The level results: kills, secrets, treasure (%) and seconds.
    for (int i = 0; i < kRatios; i++) {
        PutAt32(b, at + 16 * i + 0, (uint32_t)(10 * i + 5));
        PutAt32(b, at + 16 * i + 4, (uint32_t)(100 - i));
        PutAt32(b, at + 16 * i + 8, (uint32_t)(3 * i));
        PutAt32(b, at + 16 * i + 12, (uint32_t)(60 + 7 * i));
    }
    sum = Sum(b, at, 16 * kRatios, sum);
    at += 16 * kRatios;

    // The tile map, [x][y]: the border, the dividing wall with the door's
    // frame marked north and south of it, the door as 128 + its number.
    const size_t tiles = at;
    for (int x = 0; x < 64; x++)
        for (int y = 0; y < 64; y++) {
            uint8_t t = (x == 0 || y == 0 || x == 63 || y == 63) ? 1 : x == kWallX ? 2 : 0;
            if (x == kWallX && (y == kDoorY - 1 || y == kDoorY + 1))
                t = 2 | 0x40;
            if (x == kWallX && y == kDoorY)
                t = 0x80;
            b[tiles + x * 64 + y] = t;
        }
    sum = Sum(b, at, 4096, sum);
    at += 4096;

    // The occupancy map as words: walls by their codes (without the frame's
    // mark), the closed door's code, the guard as 0x8000 + its place in
    // the actor list (the player is first).
    for (int i = 0; i < 4096; i++) {
        uint16_t w = b[tiles + i] & ~0x40;
        if (i == 20 * 64 + 20)
            w = 0x8001;
        PutAt16(b, at + 2 * i, w);
        sum = Sum(b, at + 2 * i, 2, sum);
    }
    at += 8192;

    // No door open: no rooms joined; the player's room is 1.
    at += 37 * 37;
    b[at + 1] = 1;
    at += 37;

    PutActor(b, at, kPlayer);
    at += kActorSize;
    PutActor(b, at, kGuard);
    at += kActorSize;
    PutAt32(b, at, 0xFFFFFFFF);   // the end record
    at += kActorSize;

    // One static: a clip (picture 28, a pick-up of kind 13) at (7, 7), its
    // spot the tile's place in the [x][y] visibility grid. The other 399
    // records are free and zero.
    PutAt16(b, at, 1);
    sum = Sum(b, at, 2, sum);
    at += 2;
    b[at + 0] = 7;
    b[at + 1] = 7;
    PutAt16(b, at + 2, 28);
    PutAt32(b, at + 4, 7 * 64 + 7);
    PutAt32(b, at + 8, 0x02);
    b[at + 12] = 13;
    for (int i = 0; i < 400; i++)
        sum = Sum(b, at + i * kStaticSize, kStaticSize, sum);
    at += 400 * kStaticSize;

    // The door fully closed, after it stood open for 301 tics.
    sum = Sum(b, at, 128, sum);
    at += 128;
    b[at + 0] = kWallX;
    b[at + 1] = kDoorY;
    b[at + 2] = 1;                 // vertical
    b[at + 3] = 0;                 // no lock
    PutAt32(b, at + 4, 1);         // closed
    PutAt16(b, at + 8, 301);       // tics open: kept from its last opening
    sum = Sum(b, at, 64 * kDoorSize, sum);
    at += 64 * kDoorSize;

    // No push-wall moving: six fields of 2, 1, 2, 2, 1 and 2 bytes.
    for (int n : {2, 1, 2, 2, 1, 2}) {
        sum = Sum(b, at, (size_t)n, sum);
        at += (size_t)n;
    }
    PutAt32(b, at, sum);
    at += 4;
    PutAt32(b, at, 1234);          // the song's position
    at += 4;
    EXPECT_EQ(at, size);
    ex.checksum = sum;
    return ex;
}

class SaveGameExample : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override
    {
        dir = MakeTempDir("savegame_example");
        strcpy(extension, "tst");
        strcpy(audioext, "tst");
        fixture::WriteSilentAudioFiles(dir, "tst", NUMSNDCHUNKS, ADLIBHEADERSIZE);
        std::vector<fixture::StoredMap> maps(1);
        maps[0] = fixture::Store(ExampleLevel(), kTag);
        fixture::WriteMapFiles(dir, "tst", maps, kTag, QD_SECOND_GAME);
        ScopedCwd cwd(dir);
        CAL_SetupMapFile();
        CAL_SetupAudioFile();
        MusicMode = music_Off;
        memset(&gamestate, 0, sizeof(gamestate));
        loadedgame = false;
        SetupGameLevel();
    }
    void TearDown() override { CA_Shutdown(); }
};

TEST_F(SaveGameExample, LoadsWhatEachFieldSaysAndSavesItBackByteForByte)
{
    const Example ex = ExampleSave();
    WriteFileBytes(dir + "/example.sav", std::string(ex.file.begin(), ex.file.end()));

    FILE *in = fopen((dir + "/example.sav").c_str(), "rb");
    ASSERT_TRUE(in);
    fseek(in, 32, SEEK_SET);
    loadedgame = true;
    ASSERT_TRUE(LoadTheGame(in, 0, 0)) << (loaderror ? loaderror : "");
    fclose(in);

    // The game state: a clean checksum keeps the equipment. (Fields of the
    // packed records are compared as values: '+'.)
    EXPECT_EQ(+gamestate.difficulty, 2);
    EXPECT_EQ(+gamestate.oldscore, 1000);
    EXPECT_EQ(+gamestate.score, 12345);
    EXPECT_EQ(+gamestate.nextextra, 40000);
    EXPECT_EQ(+gamestate.lives, 2);
    EXPECT_EQ(+gamestate.health, 77);
    EXPECT_EQ(+gamestate.ammo, 31);
    EXPECT_EQ(+gamestate.keys, 1);
    EXPECT_EQ(+gamestate.bestweapon, wp_machinegun);
    EXPECT_EQ(+gamestate.weapon, wp_machinegun);
    EXPECT_EQ(+gamestate.faceframe, 1);
    EXPECT_EQ(+gamestate.treasurecount, 1);
    EXPECT_EQ(+gamestate.killcount, 2);
    EXPECT_EQ(+gamestate.treasuretotal, 3);
    EXPECT_EQ(+gamestate.killtotal, 5);
    EXPECT_EQ(+gamestate.TimeCount, 4321);
    EXPECT_EQ(+LevelRatios[3].kill, 35);
    EXPECT_EQ(+LevelRatios[3].secret, 97);
    EXPECT_EQ(+LevelRatios[3].treasure, 9);
    EXPECT_EQ(+LevelRatios[3].time, 81);

    // The level.
    EXPECT_EQ(+tilemap[kWallX][kDoorY], 0x80);
    EXPECT_EQ(+tilemap[kWallX][kDoorY - 1], 0x42);
    EXPECT_EQ(+actorat[kWallX][kDoorY], 0x80u);
    EXPECT_EQ(+doorobjlist[0].phase, dr_closed);
    EXPECT_EQ(+doorobjlist[0].vertical, 1);
    EXPECT_EQ(+doorobjlist[0].ticsopen, 301);
    EXPECT_EQ(+areabyplayer[1], 1);
    EXPECT_EQ(+areabyplayer[2], 0);
    EXPECT_EQ(laststatobj - statobjlist, 1);
    EXPECT_EQ(+statobjlist[0].shape, 28);
    EXPECT_EQ(+statobjlist[0].itemkind, bo_clip);
    EXPECT_EQ(+statobjlist[0].spot, &spotvis[7][7]);
    EXPECT_EQ(lastgamemusicoffset, 1234);

    // The actors.
    EXPECT_EQ(+player->x, 0x58000);
    EXPECT_EQ(+player->angle, 90);
    EXPECT_EQ(+player->area, 1);
    EXPECT_EQ(+player->state, &s_player);
    objstruct *guard = player->next;
    ASSERT_TRUE(guard);
    EXPECT_EQ(+guard->next, nullptr);
    EXPECT_EQ(+guard->state, &s_grdchase1);
    EXPECT_EQ(+guard->actorclass, guardobj);
    EXPECT_EQ(+guard->hitpoints, 17);
    EXPECT_EQ(+guard->speed, 1536);
    EXPECT_EQ(+guard->dir, west);
    EXPECT_EQ(+guard->distleft, 0x8000);
    EXPECT_EQ(+guard->ticsleft, 7);
    EXPECT_EQ(+guard->scratch2, 3);
    EXPECT_EQ(+actorat[20][20], (uintptr_t)guard);

    // Saved again: the same bytes, name and checksum included.
    FILE *out = fopen((dir + "/again.sav").c_str(), "wb");
    ASSERT_TRUE(out);
    fwrite(&ex.file[0], 1, 32, out);
    ASSERT_TRUE(SaveTheGame(out, 0, 0));
    fclose(out);
    const std::string again = ReadFileBytes(dir + "/again.sav");
    ASSERT_EQ(again.size(), ex.file.size());
    int differences = 0;
    for (size_t i = 0; i < again.size() && differences < 20; i++)
        if ((uint8_t)again[i] != ex.file[i]) {
            ADD_FAILURE() << "offset " << i << ": " << (int)(uint8_t)again[i] << ", not " << (int)ex.file[i];
            differences++;
        }
}

} // namespace
