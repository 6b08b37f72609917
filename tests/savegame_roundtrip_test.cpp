// Saved games: the round trip, the file layout, the checksum and every way a
// damaged file is refused.
#include <gtest/gtest.h>

#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "child.h"
#include "hv_def.h"
#include "hv_act1.h"
#include "hv_act2.h"
#include "hv_agent.h"
#include "hv_game.h"
#include "hv_inter.h"
#include "hv_main.h"
#include "hv_play.h"
#include "qd_ca.h"
#include "qd_in.h"
#include "qd_sd.h"
#include "qd_us_1.h"
#include "qd_vh.h"
#include "qd_vl.h"
#include "test_clock.h"

namespace {

#if QD_SECOND_GAME
// The set's name serves as the directory name, as the extension of the data files and as the
// extension of the save files these tests write.
const char *kSet = "kvd";
// Blocks in file order: slot name, game state, level results, tile map, actor map, area
// connections, areas by player, player record, end record, static count, statics, door positions,
// doors, push-wall, then eight closing bytes whose last four are the music position. The player
// and end records are counted, so a file is longer than this by OBJSTRUCT_FILESIZE for each
// further actor.
constexpr int kFixed = 32 + 72 + 320 + 4096 + 8192 + 1369 + 37 + 76 + 76 + 2 + 6400 + 128 + 768 + 10 + 8;
#else
const char *kSet = "hv6";
// Size of a save whose only object is the player, with the slot name and the end record included.
constexpr int kFixed = 20059;
#endif
// Offsets in the file (the slot name included).
constexpr int kGameState = 32;
// The blocks up to the player's record have fixed sizes, so their offsets can be constants.
// Whatever follows the actors moves with their number and is worked out inside the tests.
constexpr int kRatios = kGameState + GAMESTATE_FILESIZE;
// A level result takes 16 bytes in the file, with the kill ratio at 0, the treasure ratio at 8 and
// the time at 12. Entry 1's time is therefore at kRatios + 28.
constexpr int kTilemap = kRatios + LRpack * 16;
// One byte for each of the 64 x 64 cells, x being the major index: tilemap[5][6] is at kTilemap +
// 5 * 64 + 6 = kTilemap + 326.
constexpr int kActorat = kTilemap + 4096;
// Two bytes a cell in the same order, so 8192 in all. In memory a cell holds a whole uintptr_t,
// which may be a pointer; the file holds a 16-bit code instead.
constexpr int kAreaConnect = kActorat + 8192;
// Skips the 37 x 37 area connection counts (1369 bytes) and the 37 areabyplayer bytes.
constexpr int kPlayer = kAreaConnect + 1369 + 37;

std::string DataDir() { return SetDir(kSet); }

// One file stands for the whole set: when maphead is there, the others are taken to be there too.
bool HaveData()
{
    struct stat st;
    return stat((DataDir() + "/maphead." + kSet).c_str(), &st) == 0;
}


// Gives each test a freshly set up level and a directory of its own, with helpers that write a
// save and read it back. The game keeps its state in globals, so SetUp has to put those back
// before every test.
class SaveGame : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes the test framework skip the test body but still call
        // TearDown, which then deletes a null cwd without harm.
        if (!HaveData())
            FAIL() << "no built-in data set (the build writes it: build the dataset target)";
        test_clock::Use(0);
        cwd = new ScopedCwd(DataDir());
        strcpy(extension, kSet);
        strcpy(graphext, kSet);
        strcpy(audioext, kSet);
        // The headers are globals that outlive a test, so only the first test of the process sets
        // them up.
        if (!mapheaderseg[0]) {
            CAL_SetupMapFile();
            CAL_SetupAudioFile();
        }
        // The game state is filled in before SetupGameLevel runs, so the level is built for these
        // values and not for what the previous test left behind.
        memset(&gamestate, 0, sizeof(gamestate));
        gamestate.difficulty = 2;
        gamestate.health = 100;
        gamestate.ammo = 8;
        gamestate.lives = 3;
        gamestate.weapon = gamestate.bestweapon = gamestate.chosenweapon = wp_pistol;
        loadedgame = false;
        SetupGameLevel();
        // Named after the running test, so files of different tests do not get mixed.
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
        // Every field of every entry gets a value tied to its index, so entries or fields that
        // change places show up. Entry 3 becomes 3, 6, 9, 103.
        for (int i = 0; i < LRpack; i++)
            LevelRatios[i] = {i, 2 * i, 3 * i, 100 + i};

        // The new actor stands one tile along x from the player. Its cell is derived from its
        // position by the shift, because the loader refuses an actor whose position and cell do
        // not fit the map.
        objstruct *a = GetNewActor();
        a->state = &s_grdchase1;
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
        // The actor map holds the actor's address here. In the file this becomes 0x8000 plus its
        // place in the list, so this cell tests the conversion both ways.
        SetActorat(a->cellx, a->celly, (uintptr_t)a);

        // This second actor is not entered in the actor map, so the list and the map do not match
        // one to one and the save has to take the actor from the list.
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
        // Door 0 is caught halfway, with a phase and a position that are both neither open nor
        // closed. Its cell must stay marked in the actor map while it opens, or the loader refuses
        // the file.
        if (doornum > 0) {
            doorobjlist[0].phase = dr_opening;
            doorposition[0] = 0x7000;
        }
        // A state other than 0 means a push-wall is moving, and only then does the loader check
        // the other push-wall fields. The damage cases for them rely on this.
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
        // The same path is used by each call within a test, so a second Save replaces the first
        // file; callers keep the returned bytes instead.
        std::string path = dir + "/savegam0." + kSet;
        FILE *f = fopen(path.c_str(), "wb");
        // The rest of the array is zero, so two saves of the same state are equal byte for byte.
        // The name goes in first because SaveTheGame writes on from where the file stands.
        char name[32] = "test slot";
        fwrite(name, 1, 32, f);
        EXPECT_TRUE(SaveTheGame(f, 0, 0));
        fclose(f);
        return ReadFileBytes(path);
    }

    // For files that must be accepted; on a refusal the loader's reason is printed with the
    // failure.
    void Load(const std::string &bytes)
    {
        loadedgame = true;
        EXPECT_TRUE(TryLoad(bytes)) << loaderror;
    }

    // Reports the loader's verdict without judging it, so that tests of refusals can go on to look
    // at loaderror. It works on this process's own globals, so an accepted file replaces the level
    // in play.
    bool TryLoad(const std::string &bytes)
    {
        std::string path = dir + "/load." + kSet;
        WriteFileBytes(path, bytes);
        FILE *f = fopen(path.c_str(), "rb");
        // Steps over the 32 bytes of the slot name, matching the point where SaveTheGame began to
        // write.
        fseek(f, 32, SEEK_SET);
        bool ok = LoadTheGame(f, 0, 0);
        fclose(f);
        return ok;
    }

    // Loads in a child with key presses answering the message; prints the
    // equipment after it.
    ChildResult LoadInChild(const std::string &bytes)
    {
        // What the load does to the globals stays in the child. The parent's level is untouched,
        // so a test can run many loads from the same starting point.
        return RunChild([&] {
            SDL_InitSubSystem(SDL_INIT_VIDEO);
            // A key press every 20 ms on the test clock answers every
            // acknowledge wait.
            test_clock::Use(0);
            // The corrupted-file message waits for a key. Without the repeating key a load that
            // shows it would never come back.
            test_clock::repeatKey = SDLK_SPACE;
            test_clock::repeatMs = 20;
            screenWidth = 320;
            screenHeight = 200;
            fullscreen = false;
            VL_SetVGAPlaneMode();
            StartupQd(SU_CACHE | SU_USER | SU_GRAPHICS, NULL);
            ClearSplitVWB();   // the window the play screen leaves
            Load(bytes);
            // Callers search the child's output for this text, so its wording and the order of the
            // values must match the strings they expect.
            printf("score %d lives %d ammo %d weapon %d best %d chosen %d music %d\n", (int)gamestate.score,
                   (int)gamestate.lives, (int)gamestate.ammo, (int)gamestate.weapon, (int)gamestate.bestweapon,
                   (int)gamestate.chosenweapon, (int)lastgamemusicoffset);
            // _exit does not flush stdio, so without this the line above could be lost.
            fflush(stdout);
            // The managers started again over the parent's: what they
            // replaced is no leak worth a report.
            _exit(0);
        });
    }

    ScopedCwd *cwd = nullptr;
    std::string dir;
};

// Takes the string by value, so the caller's good file stays as it was. The sum is cut to a byte:
// 0xff with a delta of 1 becomes 0.
std::string Patch(std::string bytes, size_t at, int delta)
{
    bytes[at] = (char)(bytes[at] + delta);
    return bytes;
}

// Writes low byte first, as the file does: -5 is stored as FB FF FF FF.
void PutS32(std::string &b, size_t at, int32_t v)
{
    for (int i = 0; i < 4; i++)
        b[at + i] = (char)((uint32_t)v >> (8 * i));
}

TEST_F(SaveGame, RoundTripRestoresTheLevel)
{
    MakeProgress();
    int actors = 0;
    // Counting starts after the player, whose record is already part of kFixed.
    for (objstruct *ob = player->next; ob; ob = ob->next)
        actors++;
    const std::string bytes = Save();
    EXPECT_EQ((int)bytes.size(), kFixed + OBJSTRUCT_FILESIZE * actors);

    // What the load must give back.
    const gamestatestruct gs = gamestate;
    std::vector<levelratiostruct> lr(LevelRatios, LevelRatios + LRpack);
    std::vector<byte> tm(&tilemap[0][0], &tilemap[0][0] + MAPAREA);
    // These are raw values, pointers included. They can be compared after the load because the
    // objects come back in list order into the same records, and so at the same addresses.
    std::vector<uintptr_t> at(&actorat[0][0], &actorat[0][0] + MAPAREA);
    std::vector<byte> ac(&areaconnect[0][0], &areaconnect[0][0] + NUMAREAS * NUMAREAS);
    std::vector<byte> ab(areabyplayer, areabyplayer + NUMAREAS);
    // Copies of the records with the player first, so the index is the place in the list.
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
    // Rebuilds the level from the map, which undoes what MakeProgress changed. A value that
    // matches after the load must therefore have come from the file.
    SetupGameLevel();
    pwallstate = pwallx = pwally = pwallpos = 0;
    Load(bytes);

    EXPECT_EQ(memcmp(&gs, &gamestate, sizeof(gs)), 0);
    for (int i = 0; i < LRpack; i++) {
        // The unary plus makes a plain value of the field, so the macro binds to a copy and not to
        // the struct's member. It also widens byte fields to int, which prints them as numbers.
        EXPECT_EQ(+(LevelRatios[i].kill), +(lr[i].kill));
        EXPECT_EQ(+(LevelRatios[i].time), +(lr[i].time));
    }
    EXPECT_EQ(memcmp(tm.data(), tilemap, MAPAREA), 0);
    EXPECT_EQ(memcmp(at.data(), actorat, sizeof(actorat)), 0);
    EXPECT_EQ(memcmp(ac.data(), areaconnect, sizeof(areaconnect)), 0);
    EXPECT_EQ(memcmp(ab.data(), areabyplayer, sizeof(areabyplayer)), 0);
    size_t n = 0;
    for (objstruct *ob = player; ob; ob = ob->next, n++) {
        // Stops before obs is read past its end if the load made too many objects. The check of n
        // after the loop catches a list that is too short.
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
    // The cell is cleared before the actor is removed, so that no cell goes on naming an actor
    // that is gone. Each RemoveObj brings the next actor up to player->next, which ends the loop.
    while (player->next) {
        SetActorat(player->next->cellx, player->next->celly, 0);
        RemoveObj(player->next);
    }
    EXPECT_EQ((int)Save().size(), kFixed);
}

// Once an actor is gone, the next one takes its record but joins the list's
// end: the actor map must name it by its place in the list, which is the
// record it gets on loading.
TEST_F(SaveGame, AnActorInAFreedRecordKeepsItsCell)
{
    MakeProgress();
    objstruct *first = player->next;
    ASSERT_NE(first, nullptr);
    SetActorat(first->cellx, first->celly, 0);
    RemoveObj(first);
    objstruct *a = GetNewActor();
    // The test depends on this. The new actor sits in the record of the first one but comes last
    // in the list, so its record number and its list place differ.
    ASSERT_EQ(a, first) << "the freed record is taken again";
    a->state = &s_grdstand;
    a->actorclass = guardobj;
    // A standing guard without AF_ATTACKMODE is a pair the loader accepts; with the flag set the
    // file would be refused.
    a->flags = AF_HITTABLE;
    // The middle of tile 20, which agrees with the cell set below.
    a->x = (20 << TILESHIFT) + TILEGLOBAL / 2;
    a->y = (20 << TILESHIFT) + TILEGLOBAL / 2;
    a->cellx = a->celly = 20;
    a->angle = 90;
    a->hitpoints = 25;
    SetActorat(20, 20, (uintptr_t)a);
    const std::string bytes = Save();
    Load(bytes);
    const uintptr_t cell = actorat[20][20];
    // Checked before the cast, because a cell can also hold a plain code that is no address. The
    // actor is then known by its values and not by its address, as loading gives it another
    // record.
    ASSERT_TRUE(IsActorEntry(cell));
    const objstruct *ob = (const objstruct *)cell;
    EXPECT_EQ(+(ob->hitpoints), 25);
    EXPECT_EQ(+(ob->cellx), 20);
    EXPECT_TRUE(ob->state != nullptr);
}

// A save the loader would refuse is not written: the caller's file gets
// nothing and the reason is told.
TEST_F(SaveGame, ASaveTheLoaderWouldRefuseIsNotWritten)
{
    MakeProgress();
    // A direction outside the valid range, which makes the loader's own rules fail on the state
    // about to be saved.
    player->next->dir = 99;
    const std::string path = dir + "/refused." + kSet;
    FILE *f = fopen(path.c_str(), "wb");
    EXPECT_FALSE(SaveTheGame(f, 0, 0));
    fclose(f);
    EXPECT_STREQ(loaderror, "actor direction");
    // No slot name was written here, so an empty file shows that the state is checked before the
    // first byte goes out.
    EXPECT_EQ(ReadFileBytes(path).size(), 0u);
}

TEST(SaveGameChecksum, PairsOfBytesWithinABlock)
{
    const byte one[1] = {0xff};
    // A single byte forms no pair, so the starting sum of 5 comes back unchanged.
    EXPECT_EQ(DoChecksum(one, 1, 5), 5);
    const byte b[4] = {1, 2, 4, 8};
    // Every neighbouring pair counts, not just every second one: 3 + 6 + 12 = 21.
    EXPECT_EQ(DoChecksum(b, 4, 0), (1 ^ 2) + (2 ^ 4) + (4 ^ 8));
    std::vector<byte> big(1000, 0);
    for (size_t i = 0; i < big.size(); i += 2)
        big[i] = 0xff;
    // 1000 bytes make 999 pairs, each giving 0xff ^ 0 = 255. The sum passes INT32_MAX and has to
    // wrap to -2147228904; the expected value is added up unsigned because signed overflow is
    // undefined.
    EXPECT_EQ(DoChecksum(big.data(), (unsigned)big.size(), INT32_MAX), (int32_t)((uint32_t)INT32_MAX + 999u * 255u));
}

TEST_F(SaveGame, DamageTheChecksumSeesLoadsWithReducedEquipment)
{
    MakeProgress();
    const std::string bytes = Save();
    // The changed tile is still one the loader accepts, so the file passes the range checks and
    // only the checksum objects. The load then succeeds, but with the score gone and one life, 8
    // rounds and the pistol left.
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
    // This is actorat[10][10]. Flipping the same bit in both bytes leaves their XOR alone: 0x05 ^
    // 0x80 and 0x04 ^ 0x81 are both 0x85.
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

// What a refused load must leave as it was.
struct Snapshot {
    std::vector<byte> bytes;
    explicit Snapshot()
    {
        Add(&gamestate, sizeof(gamestate));
        Add(LevelRatios, sizeof(LevelRatios));
        Add(tilemap, sizeof(tilemap));
        Add(actorat, sizeof(actorat));
        Add(areaconnect, sizeof(areaconnect));
        Add(objlist, sizeof(objlist));
        Add(statobjlist, sizeof(statobjlist));
        Add(doorobjlist, sizeof(doorobjlist));
        Add(doorposition, sizeof(doorposition));
        Add(mapsegs[0], MAPPLANEBYTES);
        Add(mapsegs[1], MAPPLANEBYTES);
        // The list ends are kept as addresses, so a list that was relinked shows even when the
        // records hold the same bytes.
        const void *ptrs[] = {player, lastobj, objfreelist, laststatobj};
        Add(ptrs, sizeof(ptrs));
        int32_t small[] = {doornum, pwallstate, pwalltile, pwallx, pwally, pwalldir, pwallpos, mapon,
                           lastgamemusicoffset};
        Add(small, sizeof(small));
    }
    void Add(const void *p, size_t n) { bytes.insert(bytes.end(), (const byte *)p, (const byte *)p + n); }
};

// The number of actors, then file offsets that depend on it. Offsets of the blocks before the
// actors are the constants at the top.
struct Layout {
    int actors, end, statcount, statics, doorpos, doors, pwall, guard;
};

// One row of the table: damage edits a fresh copy of the good file, and refusal is the exact text
// loaderror must then hold.
struct DamageCase {
    const char *name;
    std::function<void(std::string &, const Layout &)> damage;
    const char *refusal;   // NULL: loads
};

// Low byte first like PutS32: 0x7FFF is stored as FF 7F.
void PutS16(std::string &b, size_t at, int16_t v)
{
    b[at] = (char)v;
    b[at + 1] = (char)((uint16_t)v >> 8);
}

// Offsets of the gamestate fields.
constexpr int GS_LIVES = 16, GS_HEALTH = 18, GS_AMMO = 20, GS_WEAPON = 28, GS_ATTACKFRAME = 38,
              GS_WEAPONFRAME = 42, GS_KILLCOUNT = 50, GS_TIMECOUNT = 58;

TEST_F(SaveGame, DamagedFilesAreRefusedWithTheLevelIntact)
{
    MakeProgress();
    Layout l;
    l.actors = 0;
    for (objstruct *ob = player->next; ob; ob = ob->next)
        l.actors++;
    // A door, for the door rows.
    ASSERT_GT(doornum, 1) << "the built-in map 1 has doors";
    const std::string good = Save();
    // With two actors, record 0 is the player, 1 and 2 are the actors and 3 is the end record,
    // hence the count plus one.
    l.end = kPlayer + OBJSTRUCT_FILESIZE * (l.actors + 1);
    l.statcount = l.end + OBJSTRUCT_FILESIZE;
    l.statics = l.statcount + 2;
    l.doorpos = l.statics + MAXSTATS * STATSTRUCT_FILESIZE;
    l.doors = l.doorpos + 128;
    l.pwall = l.doors + MAXDOORS * DOOROBJSTRUCT_FILESIZE;
    // The first record after the player's. Within a record the cases use ticsleft at 4, class at
    // 6, state at 10, flags at 14, distleft at 18, direction at 22, position from 26, angle at 51
    // and speed at 55.
    l.guard = kPlayer + OBJSTRUCT_FILESIZE;
    const int door0x = doorobjlist[0].cellx, door0y = doorobjlist[0].celly;
    // A negative distleft names the door waited for, counted from 1. With 5 doors, -5 is the last
    // one and loads, while -6 names a slot the level does not use and is refused.
    const int unused = doornum;   // the first door slot the level does not use
    // The limits come from the loader's own table, so these cases stay exactly one past the bound
    // when a range is changed.
    auto hi = [](saverange_t r) { return saveranges[r].high; };
    auto lo = [](saverange_t r) { return saveranges[r].low; };

    // Each row breaks one rule and expects that rule's message, so the order of the loader's
    // checks matters: a row must not trip an earlier check first. Rows with a null refusal mark
    // the edge of a rule, where the file still has to load.
    const DamageCase cases[] = {
        {"cut in the game state", [](std::string &b, const Layout &) { b.resize(kGameState + 10); }, "file cut short"},
        {"cut in the actor map", [](std::string &b, const Layout &) { b.resize(kActorat + 999); }, "file cut short"},
        {"cut before the end record", [](std::string &b, const Layout &l) { b.resize(l.end + 10); }, "file cut short"},
        {"cut in the statics", [](std::string &b, const Layout &l) { b.resize(l.statics + 500); }, "file cut short"},
        {"cut before the music", [](std::string &b, const Layout &) { b.resize(b.size() - 5); }, "file cut short"},
        {"difficulty", [&](std::string &b, const Layout &) { PutS16(b, kGameState, (int16_t)(hi(sv_difficulty) + 1)); },
         "difficulty"},
        {"map number", [](std::string &b, const Layout &) { b[kGameState + 2] = 60; }, "map number"},
        {"lives", [&](std::string &b, const Layout &) { PutS16(b, kGameState + GS_LIVES, (int16_t)(hi(sv_lives) + 1)); },
         "player status"},
        {"health below", [&](std::string &b, const Layout &) { PutS16(b, kGameState + GS_HEALTH, (int16_t)(lo(sv_health) - 1)); },
         "player status"},
        {"ammunition", [&](std::string &b, const Layout &) { PutS16(b, kGameState + GS_AMMO, (int16_t)(hi(sv_ammo) + 1)); },
         "player status"},
        {"weapon", [&](std::string &b, const Layout &) { PutS32(b, kGameState + GS_WEAPON, hi(sv_weapon) + 1); }, "weapon"},
        {"attack frame 4", [&](std::string &b, const Layout &) { PutS16(b, kGameState + GS_ATTACKFRAME, (int16_t)(hi(sv_attackframe) + 1)); },
         "attack frame"},
        {"weapon frame", [&](std::string &b, const Layout &) { PutS16(b, kGameState + GS_WEAPONFRAME, 5); }, "attack frame"},
        {"negative kill count", [](std::string &b, const Layout &) { PutS16(b, kGameState + GS_KILLCOUNT, -1); }, "level counters"},
        {"negative time", [](std::string &b, const Layout &) { PutS32(b, kGameState + GS_TIMECOUNT, -420000); }, "level time"},
        {"time past its bound", [](std::string &b, const Layout &) { PutS32(b, kGameState + GS_TIMECOUNT, MAXSAVETIMECOUNT + 1); },
         "level time"},
        {"kill position", [](std::string &b, const Layout &) { PutS32(b, kGameState + 62, 64 << 16); }, "kill position"},
        {"negative level time", [](std::string &b, const Layout &) { PutS32(b, kRatios + 16 + 12, -1); }, "level results"},
        {"huge level time", [&](std::string &b, const Layout &) { PutS32(b, kRatios + 12, hi(sv_ratiotime) + 1); }, "level results"},
        {"negative kill ratio", [](std::string &b, const Layout &) { PutS32(b, kRatios, -46); }, "level results"},
        {"huge treasure ratio", [](std::string &b, const Layout &) { PutS32(b, kRatios + 8, 0x7FFFFFFF); }, "level results"},
        {"tile of a door that does not exist", [](std::string &b, const Layout &) { b[kTilemap + 5 * 64 + 6] = (char)(BIT_DOOR | 63); },
         "door"},
        {"door tile off its door's cell", [&](std::string &b, const Layout &) { b[kTilemap + door0x * 64 + door0y] = (char)(BIT_DOOR | 1); },
         "door"},
        {"push-wall mark while none moves", [](std::string &b, const Layout &l) { PutS16(b, l.pwall, 0); b[kTilemap + 5 * 64 + 6] = 64; },
         "push-wall"},
        {"actor map 0x100", [](std::string &b, const Layout &) { PutS16(b, kActorat + 2 * 100, 0x100); }, "actor reference"},
        {"actor map 0x7FFF", [](std::string &b, const Layout &) { PutS16(b, kActorat + 2 * 100, 0x7FFF); }, "actor reference"},
        {"actor map past the list", [](std::string &b, const Layout &) { PutS16(b, kActorat, (int16_t)(0x8000 | MAXACTORS)); },
         "actor reference"},
        {"actor map naming the player", [](std::string &b, const Layout &) { PutS16(b, kActorat, (int16_t)0x8000); }, "actor reference"},
        {"player state", [](std::string &b, const Layout &) { PutS32(b, kPlayer + 10, 5); }, "actor state"},
        {"player ticsleft", [](std::string &b, const Layout &) { PutS16(b, kPlayer + 4, 3); }, "player state"},
        {"player class", [](std::string &b, const Layout &) { PutS32(b, kPlayer + 6, guardobj); }, "player state"},
        {"actor state", [](std::string &b, const Layout &l) { PutS32(b, l.guard + 10, 1 << 20); }, "actor state"},
        {"actor state off the grid", [](std::string &b, const Layout &l) { PutS32(b, l.guard + 10, 3); }, "actor state"},
        {"actor as a player", [](std::string &b, const Layout &l) { PutS32(b, l.guard + 6, playerobj); }, "actor state"},
        {"actor class", [&](std::string &b, const Layout &l) { PutS32(b, l.guard + 6, hi(sv_actorclass) + 1); }, "actor class"},
        {"actor tile", [](std::string &b, const Layout &l) { b[l.guard + 34] = 64; }, "actor position"},
        {"actor position", [](std::string &b, const Layout &l) { PutS32(b, l.guard + 26, -1); }, "actor position"},
        {"actor direction", [](std::string &b, const Layout &l) { PutS32(b, l.guard + 22, 9); }, "actor direction"},
        {"actor angle", [](std::string &b, const Layout &l) { PutS16(b, l.guard + 51, 360); }, "actor angle"},
        {"actor speed", [](std::string &b, const Layout &l) { PutS32(b, l.guard + 55, 0x7FFFFFFF); }, "actor speed"},
        {"actor speed one past", [&](std::string &b, const Layout &l) { PutS32(b, l.guard + 55, hi(sv_speed) + 1); }, "actor speed"},
        {"actor speed at the bound", [&](std::string &b, const Layout &l) { PutS32(b, l.guard + 55, hi(sv_speed)); }, nullptr},
        {"distleft INT32_MIN", [](std::string &b, const Layout &l) { PutS32(b, l.guard + 18, INT32_MIN); }, "actor distance"},
        {"distleft past a tile", [](std::string &b, const Layout &l) { PutS32(b, l.guard + 18, TILEGLOBAL + 1); }, "actor distance"},
        {"waiting at a door the level lacks", [&](std::string &b, const Layout &l) { PutS32(b, l.guard + 18, -(unused + 1)); },
         "actor distance"},
        {"waiting at the last door", [&](std::string &b, const Layout &l) { PutS32(b, l.guard + 18, -unused); }, nullptr},
        {"attacking while standing", [](std::string &b, const Layout &l) {
             // State and flags are each valid alone, but an actor in a standing state may not be
             // in attack mode.
             PutS32(b, l.guard + 10, StateToSaveNumber(&s_grdstand, false));
             PutS32(b, l.guard + 14, AF_HITTABLE | AF_ATTACKMODE); }, "actor state"},
        {"standing without a sighting", [](std::string &b, const Layout &l) {
             PutS32(b, l.guard + 10, StateToSaveNumber(&s_grdstand, false));
             // The class decides here: the same state and flags load with guardobj in the last
             // case of this group.
             PutS32(b, l.guard + 6, inertobj);
             PutS32(b, l.guard + 14, AF_HITTABLE); }, "actor state"},
        {"attacking on the way to a patrol", [](std::string &b, const Layout &l) {
             // The same conflict as for standing, with a state on the patrol path.
             PutS32(b, l.guard + 10, StateToSaveNumber(&s_grdpath1s, false));
             PutS32(b, l.guard + 6, guardobj);
             PutS32(b, l.guard + 14, AF_HITTABLE | AF_ATTACKMODE); }, "actor state"},
        {"a guard standing", [](std::string &b, const Layout &l) {
             PutS32(b, l.guard + 10, StateToSaveNumber(&s_grdstand, false));
             PutS32(b, l.guard + 6, guardobj);
             PutS32(b, l.guard + 14, AF_HITTABLE); }, nullptr},
        {"actor ticsleft", [](std::string &b, const Layout &l) { PutS16(b, l.guard + 4, 30000); }, "actor state"},
        {"static count", [](std::string &b, const Layout &l) { PutS16(b, l.statcount, MAXSTATS + 1); }, "static object count"},
        {"static without a picture", [](std::string &b, const Layout &l) { PutS16(b, l.statics + 2, 1034); }, "static object"},
        {"static taken", [](std::string &b, const Layout &l) { PutS16(b, l.statics + 2, -1); }, nullptr},
        {"static spot", [](std::string &b, const Layout &l) { PutS32(b, l.statics + 4, 4096); }, "static object"},
        {"static off its tile", [](std::string &b, const Layout &l) { b[l.statics] = (char)(b[l.statics] ^ 1); }, "static object"},
        {"door lock", [](std::string &b, const Layout &l) { b[l.doors + 3] = 6; }, "door"},
        {"door phase", [](std::string &b, const Layout &l) { PutS32(b, l.doors + 4, 4); }, "door"},
        {"door moved", [](std::string &b, const Layout &l) { b[l.doors] = (char)(b[l.doors] + 1); }, "door"},
        {"open door still marked in the actor map", [](std::string &b, const Layout &l) { PutS32(b, l.doors + 4, dr_open); },
         "door"},
        {"door's mark off its cell in the actor map", [](std::string &b, const Layout &) { PutS16(b, kActorat + 2 * (5 * 64 + 6), BIT_DOOR | 0); },
         "door"},
        {"opening door's cell unmarked in the actor map", [&](std::string &b, const Layout &) { PutS16(b, kActorat + 2 * (door0x * 64 + door0y), 0); },
         "door"},
        {"push-wall direction", [](std::string &b, const Layout &l) { b[l.pwall + 7] = 4; }, "push-wall"},
        {"push-wall a door tile", [](std::string &b, const Layout &l) { b[l.pwall + 2] = (char)(BIT_DOOR | 1); }, "push-wall"},
        {"push-wall cell", [](std::string &b, const Layout &l) { b[l.pwall + 3] = 64; }, "push-wall"},
        {"push-wall fields while none moves", [](std::string &b, const Layout &l) {
             // With the state at 0 the other fields mean nothing, so values are let through that
             // would be refused while a wall moves: a door tile, a cell beyond 63 and a direction
             // beyond 3.
             PutS16(b, l.pwall, 0); b[l.pwall + 2] = (char)0xC5; b[l.pwall + 3] = 99; b[l.pwall + 7] = 7; }, nullptr},
        {"damage in an unused door slot", [&](std::string &b, const Layout &l) {
             // The lock and phase are far out of range, but the slot is past the doors in use. In
             // slot 0 a lock of 6 or a phase of 4 is already refused.
             b[l.doors + unused * DOOROBJSTRUCT_FILESIZE + 3] = 99; PutS32(b, l.doors + unused * DOOROBJSTRUCT_FILESIZE + 4, 77); }, nullptr},
        {"damage in a static beyond the count", [](std::string &b, const Layout &l) { PutS32(b, l.statics + (MAXSTATS - 1) * STATSTRUCT_FILESIZE + 4, -9); },
         nullptr},
    };
    for (const DamageCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = good;
        c.damage(bytes, l);
        // Accepted files are loaded in a child, because loading one here would replace the level
        // that the later rows compare against.
        if (!c.refusal) {
            // Loads, the checksum seeing the damage or not.
            ChildResult r = LoadInChild(bytes);
            EXPECT_TRUE(r.exited && r.status == 0) << r.signal << " " << r.out;
            EXPECT_NE(r.out.find("score"), std::string::npos) << r.out;
            continue;
        }
        // Refused files are loaded in this process, so that a load which changed something before
        // it refused is found out.
        const Snapshot before;
        EXPECT_FALSE(TryLoad(bytes));
        EXPECT_STREQ(loaderror, c.refusal);
        // Compared inside EXPECT_TRUE, so that a failure prints this message and not two dumps of
        // the whole level.
        EXPECT_TRUE(Snapshot().bytes == before.bytes) << "the level in play changed";
    }
    // The good file still loads after all that.
    EXPECT_TRUE(TryLoad(good));
    // A load that succeeds clears the reason left by the refusals before it.
    EXPECT_EQ(loaderror, nullptr);
}

// With music on, a resume position the level's song does not reach would
// end the program when the song goes on: it starts the song over, as a
// negative one does. With music off nothing plays it.
TEST_F(SaveGame, MusicPositionPastTheSongStartsItOver)
{
    // MusicMode is a global shared with other tests. It is put back right after each load, before
    // the check.
    const SMMode keep = MusicMode;
    struct { SMMode mode; int32_t stored, loaded; } cases[] = {
        {music_AdLib, 2, 2}, {music_AdLib, 1 << 30, 0}, {music_Off, 1 << 30, 1 << 30},
    };
    for (auto &c : cases) {
        // Set before Save so that the value goes into the file. The 1 << 30 of the second and
        // third case is stored alike, and only the mode at loading time decides whether it becomes
        // 0.
        lastgamemusicoffset = c.stored;
        std::string bytes = Save();
        // A value no case expects, so a load that leaves the position alone cannot pass.
        lastgamemusicoffset = -7;
        MusicMode = c.mode;
        loadedgame = true;
        EXPECT_TRUE(TryLoad(bytes));
        MusicMode = keep;
        EXPECT_EQ(lastgamemusicoffset, c.loaded) << c.stored;
    }
}

TEST_F(SaveGame, EndlessActorsAreRefused)
{
    // Every record is an actor and none ends the list.
    std::string bytes = Save().substr(0, kPlayer + OBJSTRUCT_FILESIZE);
    // The player's record is used again as the repeated actor.
    std::string rec = bytes.substr(kPlayer, OBJSTRUCT_FILESIZE);
    PutS32(rec, 10, 0);
    // Five records more than the limit, so the loader meets the limit while there is still data to
    // read and does not report a file cut short.
    for (int i = 0; i < MAXACTORS + 5; i++)
        bytes += rec;
    EXPECT_FALSE(TryLoad(bytes));
    EXPECT_STREQ(loaderror, "too many actors");
}

// Each block the checksum covers, damaged by one byte, gives the corrupted
// message; the pair of bytes keeps every block's own sum but one.
TEST_F(SaveGame, ChecksumCoversEveryMarkedBlock)
{
    MakeProgress();
    int actors = 0;
    for (objstruct *ob = player->next; ob; ob = ob->next)
        actors++;
    const std::string good = Save();
    // Two records beyond the actors: the player before them and the end record after them.
    const int statcount = kPlayer + OBJSTRUCT_FILESIZE * (actors + 2);
    const int statics = statcount + 2;
    const int doorpos = statics + MAXSTATS * STATSTRUCT_FILESIZE;
    const int doors = doorpos + 128;
    const int pwall = doors + MAXDOORS * DOOROBJSTRUCT_FILESIZE;
    // Bytes whose change no range refuses: a level result, a wall code, a
    // code in the actor map, the static count's high byte left alone, a
    // static's flags, a door position, a used door's open time, the
    // push-wall position.
    struct { const char *block; int at; int delta; } cases[] = {
        {"gamestate", kGameState + 5, 1},                        // oldscore
        {"LevelRatios", kRatios + 0, 1},
        {"tilemap", kTilemap + 0, 1},                            // the border wall
        {"actorat", kActorat + 0, 1},
        {"static count", statcount, -1},
        {"statics", statics + 8, 1},                             // flags
        {"doorposition", doorpos + 1, 1},
        {"doorobjlist", doors + 8, 1},                           // ticsopen
        {"push-wall", pwall + 8, 1},                             // pwallpos
    };
    // The undamaged file must load with its full score first; otherwise the reduced equipment
    // below would prove nothing about the checksum.
    ChildResult control = LoadInChild(good);
    EXPECT_NE(control.out.find("score 12345 lives 4"), std::string::npos) << "undamaged: " << control.out;
    for (auto &c : cases) {
        SCOPED_TRACE(c.block);
        ChildResult r = LoadInChild(Patch(good, c.at, c.delta));
        ASSERT_TRUE(r.exited) << r.signal << " " << r.out;
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_NE(r.out.find("score 0 lives 1 ammo 8 weapon 1 best 1 chosen 1"), std::string::npos) << "[" << r.out << "]";
    }
}

TEST_F(SaveGame, MovedPushWallLeavesAFloorThatCannotBePushedAgain)
{
    // Every block of map 1 has moved away before the save. A block in an
    // east or west wall sits between the room and its closet, two areas:
    // the tile must take the west one.
    struct Block {
        // The block's cell and its wall code from map plane 0, noted before any load can change
        // the plane.
        int x, y;
        word wall;
    };
    std::vector<Block> blocks;
    for (int y = 0; y < MAPSIZE; y++)
        for (int x = 0; x < MAPSIZE; x++)
            if (GetMapPlane(1, x, y) == PUSHABLETILE) {
                blocks.push_back({x, y, GetMapPlane(0, x, y)});
                ASSERT_TRUE(blocks.back().wall < AREATILE || blocks.back().wall > 166);
                // An empty tile where the map still has a push-wall is the sign that the block has
                // moved away.
                tilemap[x][y] = 0;
            }
    if (blocks.empty())
        FAIL() << "map 1 of the built-in set has no push-wall";
    int betweenareas = 0;
    for (const Block &b : blocks) {
        // Codes above AMBUSHTILE are floor areas. Only a block with different areas to its west
        // and east shows which side is asked first, so the test insists on at least one.
        const word w = GetMapPlane(0, b.x - 1, b.y), e = GetMapPlane(0, b.x + 1, b.y);
        if (w > AMBUSHTILE && e > AMBUSHTILE && w != e)
            betweenareas++;
    }
    ASSERT_GT(betweenareas, 0) << "no block of map 1 stands between two areas west and east";

    // The saved tiles are the same in both rounds. With no secret found the map planes must stay
    // as they are; with one found the load turns the emptied cells into floor.
    for (int secrets : {0, 1}) {
        SCOPED_TRACE(secrets);
        gamestate.secretcount = (int16_t)secrets;
        const std::string bytes = Save();
        Load(bytes);
        for (const Block &b : blocks) {
            SCOPED_TRACE(testing::Message() << b.x << "," << b.y);
            if (!secrets) {
                EXPECT_EQ(GetMapPlane(1, b.x, b.y), PUSHABLETILE);
                EXPECT_EQ(GetMapPlane(0, b.x, b.y), b.wall);
                continue;
            }
            EXPECT_EQ(GetMapPlane(1, b.x, b.y), 0);
            // The neighbours are asked west, south, north, east.
            word expect = b.wall, n;
            // The first neighbour that is floor gives its area code. With areas on both the west
            // and the east side, the west one is taken and the east is never looked at.
            if ((n = GetMapPlane(0, b.x - 1, b.y)) > AMBUSHTILE)
                expect = n;
            else if ((n = GetMapPlane(0, b.x, b.y + 1)) > AMBUSHTILE)
                expect = n;
            else if ((n = GetMapPlane(0, b.x, b.y - 1)) > AMBUSHTILE)
                expect = n;
            else if ((n = GetMapPlane(0, b.x + 1, b.y)) > AMBUSHTILE)
                expect = n;
            EXPECT_EQ(GetMapPlane(0, b.x, b.y), expect);
            // Shows that a neighbour was really found: had none been floor, the expected value
            // would have stayed the wall code and the check above could still pass.
            EXPECT_GT(GetMapPlane(0, b.x, b.y), AMBUSHTILE);
        }
    }
}

} // namespace
