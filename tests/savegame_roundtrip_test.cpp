// Saved games: the round trip, the file layout, the checksum and every way a
// damaged file is refused.
#include <gtest/gtest.h>

#include <stdio.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "child.h"
#include "hv_act1.h"
#include "hv_act2.h"
#include "hv_agent.h"
#include "hv_game.h"
#include "hv_inter.h"
#include "hv_main.h"
#include "hv_play.h"
#include "qd_ca.h"
#include "qd_in.h"
#include "qd_us_1.h"
#include "qd_vh.h"
#include "qd_vl.h"

namespace {

#if QD_SECOND_GAME
const char *kSet = "kvd";
constexpr int kFixed = 32 + 72 + 320 + 4096 + 8192 + 1369 + 37 + 76 + 76 + 2 + 6400 + 128 + 768 + 10 + 8;
#else
const char *kSet = "hv6";
constexpr int kFixed = 20059;
#endif
// Offsets in the file (the slot name included).
constexpr int kGameState = 32;
constexpr int kRatios = kGameState + GAMESTATE_FILESIZE;
constexpr int kTilemap = kRatios + LRpack * 16;
constexpr int kActorat = kTilemap + 4096;
constexpr int kAreaConnect = kActorat + 8192;
constexpr int kPlayer = kAreaConnect + 1369 + 37;

std::string DataDir() { return std::string(KORVATH_DATA_DIR) + "/" + kSet; }

bool HaveData()
{
    struct stat st;
    return stat((DataDir() + "/maphead." + kSet).c_str(), &st) == 0;
}

// A key press every few milliseconds answers every acknowledge wait.
int AckPusher(void *stop)
{
    while (!*(volatile bool *)stop) {
        SDL_Event ev;
        memset(&ev, 0, sizeof(ev));
        ev.type = SDL_KEYDOWN;
        ev.key.keysym.sym = SDLK_SPACE;
        SDL_PushEvent(&ev);
        SDL_Delay(10);
        ev.type = SDL_KEYUP;
        SDL_PushEvent(&ev);
        SDL_Delay(10);
    }
    return 0;
}

class SaveGame : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!HaveData())
            GTEST_SKIP() << "no built-in data set";
        QuitDelay = [](Uint32) {};
        cwd = new ScopedCwd(DataDir());
        strcpy(extension, kSet);
        strcpy(graphext, kSet);
        strcpy(audioext, kSet);
        if (!mapheaderseg[0]) {
            CAL_SetupMapFile();
            CAL_SetupAudioFile();
        }
        memset(&gamestate, 0, sizeof(gamestate));
        gamestate.difficulty = 2;
        gamestate.health = 100;
        gamestate.ammo = 8;
        gamestate.lives = 3;
        gamestate.weapon = gamestate.bestweapon = gamestate.chosenweapon = wp_pistol;
        loadedgame = false;
        SetupGameLevel();
        dir = MakeTempDir(std::string("savegame_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override { delete cwd; }

    // A level in progress with a bit of everything changed.
    void MakeProgress()
    {
        gamestate.score = 12345;
        gamestate.oldscore = 1000;
        gamestate.ammo = 42;
        gamestate.lives = 4;
        gamestate.keys = 3;
        gamestate.weapon = gamestate.bestweapon = gamestate.chosenweapon = wp_chaingun;
        gamestate.killcount = 3;
        gamestate.secretcount = 0;
        gamestate.TimeCount = 4321;
        for (int i = 0; i < LRpack; i++)
            LevelRatios[i] = {i, 2 * i, 3 * i, 100 + i};

        objstruct *a = GetNewActor();
        a->state = &statetable[STATE_BASEPOS + 3];
        a->actorclass = guardobj;
        a->x = player->x + TILEGLOBAL;
        a->y = player->y;
        a->cellx = (uint16_t)(a->x >> TILESHIFT);
        a->celly = (uint16_t)(a->y >> TILESHIFT);
        a->dir = west;
        a->hitpoints = 17;
        a->flags = AF_HITTABLE | AF_ATTACKMODE;
        a->speed = 512;
        a->ticsleft = 7;
        a->angle = 180;
        SetActorat(a->cellx, a->celly, (uintptr_t)a);

        objstruct *r = GetNewActor();
        r->state = &statetable[0];  // before the base record: a negative number
        r->actorclass = rocketobj;
        r->x = player->x;
        r->y = player->y + TILEGLOBAL;
        r->cellx = (uint16_t)(r->x >> TILESHIFT);
        r->celly = (uint16_t)(r->y >> TILESHIFT);
        r->angle = 270;
        r->dir = nodir;

        player->angle = 123;
        player->x += 0x1234;
        player->state = &s_attack;
        tilemap[5][6] = 0;
        areaconnect[1][2] = 7;
        areabyplayer[3] = 1;
        if (doornum > 0) {
            doorobjlist[0].phase = dr_opening;
            doorposition[0] = 0x7000;
        }
        pwallstate = 20;
        pwallx = 10;
        pwally = 11;
        pwalldir = 2;
        pwallpos = 33;
        pwalltile = 9;
        lastgamemusicoffset = 0;
    }

    std::string Save()
    {
        std::string path = dir + "/savegam0." + kSet;
        FILE *f = fopen(path.c_str(), "wb");
        char name[32] = "test slot";
        fwrite(name, 1, 32, f);
        EXPECT_TRUE(SaveTheGame(f, 0, 0));
        fclose(f);
        return ReadFileBytes(path);
    }

    void Load(const std::string &bytes)
    {
        std::string path = dir + "/load." + kSet;
        WriteFileBytes(path, bytes);
        FILE *f = fopen(path.c_str(), "rb");
        fseek(f, 32, SEEK_SET);
        loadedgame = true;
        EXPECT_TRUE(LoadTheGame(f, 0, 0));
        fclose(f);
    }

    // Loads in a child with key presses answering the message; prints the
    // equipment after it.
    ChildResult LoadInChild(const std::string &bytes)
    {
        return RunChild([&] {
            SDL_InitSubSystem(SDL_INIT_VIDEO);
            screenWidth = 320;
            screenHeight = 200;
            fullscreen = false;
            VL_SetVGAPlaneMode();
            CA_Startup();
            US_Startup();
            LoadLatchMem();
            CA_CacheGrChunk(STARTFONT);
            ClearSplitVWB();   // the window the play screen leaves
            bool stop = false;
            SDL_Thread *t = SDL_CreateThread(AckPusher, &stop);
            Load(bytes);
            stop = true;
            SDL_WaitThread(t, NULL);
            printf("score %d lives %d ammo %d weapon %d best %d chosen %d music %d\n", (int)gamestate.score,
                   (int)gamestate.lives, (int)gamestate.ammo, (int)gamestate.weapon, (int)gamestate.bestweapon,
                   (int)gamestate.chosenweapon, (int)lastgamemusicoffset);
            fflush(stdout);
            exit(0);
        });
    }

    ScopedCwd *cwd = nullptr;
    std::string dir;
};

std::string Patch(std::string bytes, size_t at, int delta)
{
    bytes[at] = (char)(bytes[at] + delta);
    return bytes;
}

void PutS32(std::string &b, size_t at, int32_t v)
{
    for (int i = 0; i < 4; i++)
        b[at + i] = (char)((uint32_t)v >> (8 * i));
}

TEST_F(SaveGame, RoundTripRestoresTheLevel)
{
    MakeProgress();
    int actors = 0;
    for (objstruct *ob = player->next; ob; ob = ob->next)
        actors++;
    const std::string bytes = Save();
    EXPECT_EQ((int)bytes.size(), kFixed + OBJSTRUCT_FILESIZE * actors);

    // What the load must give back.
    const gamestatestruct gs = gamestate;
    std::vector<levelratiostruct> lr(LevelRatios, LevelRatios + LRpack);
    std::vector<byte> tm(&tilemap[0][0], &tilemap[0][0] + MAPAREA);
    std::vector<uintptr_t> at(&actorat[0][0], &actorat[0][0] + MAPAREA);
    std::vector<byte> ac(&areaconnect[0][0], &areaconnect[0][0] + NUMAREAS * NUMAREAS);
    std::vector<byte> ab(areabyplayer, areabyplayer + NUMAREAS);
    std::vector<objstruct> obs;
    for (objstruct *ob = player; ob; ob = ob->next)
        obs.push_back(*ob);
    const int statcount = (int)(laststatobj - statobjlist);
    std::vector<statstruct> st(statobjlist, statobjlist + MAXSTATS);
    std::vector<doorobjstruct> dr(doorobjlist, doorobjlist + MAXDOORS);
    std::vector<uint16_t> dp(doorposition, doorposition + MAXDOORS);

    // Clear everything, then load.
    memset(LevelRatios, 0, sizeof(LevelRatios));
    memset(&gamestate, 0, sizeof(gamestate));
    gamestate.health = 100;
    SetupGameLevel();
    pwallstate = pwallx = pwally = pwallpos = 0;
    Load(bytes);

    EXPECT_EQ(memcmp(&gs, &gamestate, sizeof(gs)), 0);
    for (int i = 0; i < LRpack; i++) {
        EXPECT_EQ(+(LevelRatios[i].kill), +(lr[i].kill));
        EXPECT_EQ(+(LevelRatios[i].time), +(lr[i].time));
    }
    EXPECT_EQ(memcmp(tm.data(), tilemap, MAPAREA), 0);
    EXPECT_EQ(memcmp(at.data(), actorat, sizeof(actorat)), 0);
    EXPECT_EQ(memcmp(ac.data(), areaconnect, sizeof(areaconnect)), 0);
    EXPECT_EQ(memcmp(ab.data(), areabyplayer, sizeof(areabyplayer)), 0);
    size_t n = 0;
    for (objstruct *ob = player; ob; ob = ob->next, n++) {
        ASSERT_LT(n, obs.size());
        const objstruct &w = obs[n];
        EXPECT_EQ(+(ob->state), +(w.state)) << n;
        EXPECT_EQ(+(ob->actorclass), +(w.actorclass)) << n;
        EXPECT_EQ(+(ob->x), +(w.x)) << n;
        EXPECT_EQ(+(ob->y), +(w.y)) << n;
        EXPECT_EQ(+(ob->cellx), +(w.cellx)) << n;
        EXPECT_EQ(+(ob->dir), +(w.dir)) << n;
        EXPECT_EQ(+(ob->angle), +(w.angle)) << n;
        EXPECT_EQ(+(ob->hitpoints), +(w.hitpoints)) << n;
        EXPECT_EQ(+(ob->flags), +(w.flags)) << n;
        EXPECT_EQ(+(ob->speed), +(w.speed)) << n;
        EXPECT_EQ(+(ob->ticsleft), +(w.ticsleft)) << n;
    }
    EXPECT_EQ(n, obs.size());
    EXPECT_EQ(laststatobj - statobjlist, statcount);
    for (int i = 0; i < statcount; i++) {
        EXPECT_EQ(+(statobjlist[i].shape), +(st[i].shape)) << i;
        EXPECT_EQ(+(statobjlist[i].spot), +(st[i].spot)) << i;
        EXPECT_EQ(+(statobjlist[i].itemkind), +(st[i].itemkind)) << i;
    }
    for (int i = 0; i < MAXDOORS; i++) {
        EXPECT_EQ(doorposition[i], dp[i]) << i;
        int32_t a = doorobjlist[i].phase, b = dr[i].phase;
        EXPECT_EQ(a, b) << i;
    }
    EXPECT_EQ(pwallstate, 20);
    EXPECT_EQ(pwallx, 10);
    EXPECT_EQ(pwally, 11);
    EXPECT_EQ(pwalldir, 2);
    EXPECT_EQ(pwallpos, 33);
    EXPECT_EQ(pwalltile, 9);

    // Saving the loaded game gives the same file.
    EXPECT_EQ(Save(), bytes);
}

TEST_F(SaveGame, OnlyThePlayerGivesTheSmallestFile)
{
    while (player->next)
        RemoveObj(player->next);
    EXPECT_EQ((int)Save().size(), kFixed);
}

TEST(SaveGameChecksum, PairsOfBytesWithinABlock)
{
    const byte one[1] = {0xff};
    EXPECT_EQ(DoChecksum(one, 1, 5), 5);
    const byte b[4] = {1, 2, 4, 8};
    EXPECT_EQ(DoChecksum(b, 4, 0), (1 ^ 2) + (2 ^ 4) + (4 ^ 8));
    std::vector<byte> big(1000, 0);
    for (size_t i = 0; i < big.size(); i += 2)
        big[i] = 0xff;
    EXPECT_EQ(DoChecksum(big.data(), (unsigned)big.size(), INT32_MAX), (int32_t)((uint32_t)INT32_MAX + 999u * 255u));
}

TEST_F(SaveGame, DamageTheChecksumSeesLoadsWithReducedEquipment)
{
    MakeProgress();
    const std::string bytes = Save();
    ChildResult r = LoadInChild(Patch(bytes, kTilemap + 100, 1));
    ASSERT_TRUE(r.exited) << r.signal << " " << r.out;
    EXPECT_NE(r.out.find("score 0 lives 1 ammo 8 weapon 1 best 1 chosen 1"), std::string::npos) << r.out;
}

TEST_F(SaveGame, DamageOutsideTheChecksumGoesUnnoticed)
{
    MakeProgress();
    std::string bytes = Save();
    // An area count, and an actorat word whose two bytes keep their XOR.
    bytes = Patch(bytes, kAreaConnect + 40, 1);
    int w = kActorat + 2 * (10 * 64 + 10);
    bytes[w] = (char)(bytes[w] ^ 0x01);
    bytes[w + 1] = (char)(bytes[w + 1] ^ 0x01);
    // A negative music position reads as the start.
    PutS32(bytes, bytes.size() - 4, -5);
    ChildResult r = LoadInChild(bytes);
    ASSERT_TRUE(r.exited) << r.signal << " " << r.out;
    EXPECT_NE(r.out.find("score 12345 lives 4 ammo 42 weapon 3 best 3 chosen 3 music 0"), std::string::npos)
        << r.out;
}

struct BadCase {
    const char *name;
    std::function<void(std::string &, int actors)> damage;
    const char *message;
};

TEST_F(SaveGame, ImpossibleValuesEndThroughQuit)
{
    MakeProgress();
    int actors = 0;
    for (objstruct *ob = player->next; ob; ob = ob->next)
        actors++;
    const std::string good = Save();
    const int end = kPlayer + OBJSTRUCT_FILESIZE * (actors + 1);   // the end record
    const int statcount = end + OBJSTRUCT_FILESIZE;
    const int statics = statcount + 2;
    const int doors = statics + MAXSTATS * STATSTRUCT_FILESIZE + 128;
    const int pwall = doors + MAXDOORS * DOOROBJSTRUCT_FILESIZE;
    const int guard = kPlayer + OBJSTRUCT_FILESIZE;

    const BadCase cases[] = {
        {"map number", [](std::string &b, int) { b[kGameState + 2] = 60; }, "map number"},
        {"episode", [](std::string &b, int) { b[kGameState + 44] = 9; }, "map number"},
        {"difficulty", [](std::string &b, int) { b[kGameState] = 4; }, "difficulty"},
        {"weapon", [](std::string &b, int) { PutS32(b, kGameState + 28, 7); }, "weapon"},
        {"no weapon", [](std::string &b, int) { PutS32(b, kGameState + 28, -1); }, "weapon"},
        {"health", [](std::string &b, int) { b[kGameState + 18] = (char)101; }, "player status"},
        {"kill position", [](std::string &b, int) { PutS32(b, kGameState + 62, 64 << 16); }, "kill position"},
        {"actor reference", [](std::string &b, int) { b[kActorat + 1] = (char)0x80; b[kActorat] = (char)149; },
         "actor reference"},
        {"player state", [](std::string &b, int) { PutS32(b, kPlayer + 10, 5); }, "actor state"},
        {"actor state", [guard](std::string &b, int) { PutS32(b, guard + 10, 1 << 20); }, "actor state"},
        {"actor state off the grid", [guard](std::string &b, int) { PutS32(b, guard + 10, 3); }, "actor state"},
        {"actor tile", [guard](std::string &b, int) { b[guard + 34] = 64; }, "actor position"},
        {"actor position", [guard](std::string &b, int) { PutS32(b, guard + 26, -1); }, "actor position"},
        {"actor direction", [guard](std::string &b, int) { PutS32(b, guard + 22, 9); }, "actor direction"},
        {"actor class", [guard](std::string &b, int) { PutS32(b, guard + 6, 99); }, "actor class"},
        {"static count", [statcount](std::string &b, int) { b[statcount] = (char)0x91; b[statcount + 1] = 1; },
         "static object count"},
        {"static spot", [statics](std::string &b, int) { PutS32(b, statics + 4, 4096); }, "static object"},
        {"door lock", [doors](std::string &b, int) { b[doors + 3] = 6; }, "door"},
        {"door phase", [doors](std::string &b, int) { PutS32(b, doors + 4, 4); }, "door"},
        {"push-wall direction", [pwall](std::string &b, int) { b[pwall + 7] = 4; }, "push-wall"},
        {"push-wall tile", [pwall](std::string &b, int) { b[pwall + 3] = 64; }, "push-wall"},
        {"cut short", [](std::string &b, int) { b.resize(b.size() - 5); }, "cut short"},
        {"no end record", [end](std::string &b, int) { b.resize(end + 10); }, "cut short"},
    };
    for (const BadCase &c : cases) {
        std::string bytes = good;
        c.damage(bytes, actors);
        ChildResult r = RunChild([&] { Load(bytes); exit(0); });
        EXPECT_TRUE(r.exited) << c.name << " signal " << r.signal;
        EXPECT_EQ(r.status, 1) << c.name << ": " << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.name << ": " << r.out;
    }
}

TEST_F(SaveGame, EndlessActorsAreRefused)
{
    // Every record is an actor and none ends the list.
    std::string bytes = Save().substr(0, kPlayer + OBJSTRUCT_FILESIZE);
    std::string rec = bytes.substr(kPlayer, OBJSTRUCT_FILESIZE);
    PutS32(rec, 10, 0);
    for (int i = 0; i < MAXACTORS + 5; i++)
        bytes += rec;
    ChildResult r = RunChild([&] { Load(bytes); exit(0); });
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("too many actors"), std::string::npos) << r.out;
}

TEST_F(SaveGame, MovedPushWallLeavesAFloorThatCannotBePushedAgain)
{
    int px = -1, py = -1;
    for (int y = 0; y < MAPSIZE && px < 0; y++)
        for (int x = 0; x < MAPSIZE && px < 0; x++)
            if (GetMapPlane(1, x, y) == PUSHABLETILE)
                px = x, py = y;
    if (px < 0)
        GTEST_SKIP() << "map 1 has no push-wall";
    const word wallcode = GetMapPlane(0, px, py);
    ASSERT_TRUE(wallcode < AREATILE || wallcode > 166);
    // The block has moved away before the save.
    tilemap[px][py] = 0;

    for (int secrets : {0, 1}) {
        gamestate.secretcount = (int16_t)secrets;
        const std::string bytes = Save();
        Load(bytes);
        if (!secrets) {
            EXPECT_EQ(GetMapPlane(1, px, py), PUSHABLETILE);
            EXPECT_EQ(GetMapPlane(0, px, py), wallcode);
            continue;
        }
        EXPECT_EQ(GetMapPlane(1, px, py), 0);
        word expect = wallcode, n;
        if ((n = GetMapPlane(0, px - 1, py)) > AMBUSHTILE)
            expect = n;
        else if ((n = GetMapPlane(0, px, py + 1)) > AMBUSHTILE)
            expect = n;
        else if ((n = GetMapPlane(0, px, py - 1)) > AMBUSHTILE)
            expect = n;
        else if ((n = GetMapPlane(0, px + 1, py)) > AMBUSHTILE)
            expect = n;
        EXPECT_EQ(GetMapPlane(0, px, py), expect);
        EXPECT_GT(GetMapPlane(0, px, py), AMBUSHTILE);
    }
}

} // namespace
