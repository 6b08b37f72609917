// Enemy spawns from their plane-1 codes, on hand-made maps and on the
// built-in data sets, at every difficulty.
#include <gtest/gtest.h>

#include <map>
#include <sys/stat.h>

#include "child.h"
#include "hv_act1.h"
#include "hv_act2.h"
#include "hv_agent.h"
#include "hv_game.h"
#include "hv_main.h"
#include "hv_play.h"
#include "map_fixture.h"
#include "qd_ca.h"
#include "qd_sd.h"
#include "test_clock.h"

namespace {

// Given both to the stored map and to the map files around it; the two must agree for the level to
// unpack.
constexpr uint16_t kTag = 0xABCD;

// What a code should give, worked out apart from the level set-up's own
// classification.
struct Expect {
    bool spawns = false;
    int32_t cls = 0;
    const statestruct *first = nullptr;
    // An index into the second dimension of starthitpoints; -1 skips the hit-point check.
    int kind = -1;          // hit-point column, -1 for none
    bool patrol = false;
    int dir = 0;            // quarter turns, 0 east
    bool counts = true;     // raises the kill total
};

// Expects a code already brought down to its easiest form. Each group covers four codes in a row,
// one for each facing: 114 lies in the group from 112, so it is a patrolling guard with dir 2,
// west.
Expect Common(int base)
{
    struct G { int first; bool patrol; int kind; const statestruct *st; int32_t cls; };
    const G groups[] = {
        {108, false, enemy_guard, &s_grdstand, guardobj}, {112, true, enemy_guard, &s_grdpath1, guardobj},
        {116, false, enemy_officer, &s_ofcstand, officerobj}, {120, true, enemy_officer, &s_ofcpath1, officerobj},
        {126, false, enemy_elite, &s_elitestand, eliteobj}, {130, true, enemy_elite, &s_elitepath1, eliteobj},
        {134, false, enemy_dog, nullptr, dogobj}, {138, true, enemy_dog, &s_dogpath1, dogobj},
        {216, false, enemy_mutant, &s_mutstand, mutantobj}, {220, true, enemy_mutant, &s_mutpath1, mutantobj},
    };
    Expect e;
    for (const G &g : groups) {
        if (base >= g.first && base < g.first + 4) {
            e.spawns = g.st != nullptr;   // a standing dog gives nothing
            e.cls = g.cls;
            e.first = g.st;
            e.kind = g.kind;
            e.patrol = g.patrol;
            e.dir = base - g.first;
            return e;
        }
    }
    // The dead guard is an actor without a hit-point column, and it must not raise the kill total.
    if (base == 124) {
        e.spawns = true;
        e.cls = inertobj;
        e.first = &s_grddie4;
        e.counts = false;
    }
    return e;
}

// Bosses and ghosts are matched by their exact code and appear at every difficulty. The other
// enemies are first moved down to their base code, with the lowest difficulty that shows them kept
// in need.
Expect ExpectedFor(int code, int difficulty)
{
    Expect e;
#if QD_SECOND_GAME
    const int bosses[] = {106, 107, 125, 142, 143, 161};
    const int32_t classes[] = {revenantobj, finalbossobj, gunnerbossobj, brutebossobj, rocketbossobj, twinbossobj};
    // The kind is counted up from enemy_revenant, so the enemy_ constants must stand in the same
    // order as these codes: 125 is entry 2 and takes enemy_revenant + 2. The first state stays
    // null here, which leaves it unchecked.
    for (int i = 0; i < 6; i++) {
        if (code == bosses[i]) {
            e.spawns = true;
            e.cls = classes[i];
            e.kind = enemy_revenant + i;
            return e;
        }
    }
#else
    struct B { int code; int32_t cls; const statestruct *st; int kind; };
    const B bosses[] = {
        {160, fakeobj, &s_fakestand, enemy_fake}, {178, vorlagobj, &s_armourstand, enemy_vorlag},
        {179, fatobj, &s_fatstand, enemy_fat}, {196, rodevidobj, &s_rodevidstand, enemy_rodevid},
        {197, zirudoobj, &s_zirudostand, enemy_zirudo}, {214, bossobj, &s_bossstand, enemy_boss},
        {215, dedeobj, &s_dedestand, enemy_dede},
    };
    for (const B &b : bosses) {
        if (code == b.code) {
            e.spawns = true;
            e.cls = b.cls;
            e.first = b.st;
            e.kind = b.kind;
            return e;
        }
    }
    // Ghosts keep kind at -1, so their hit points go unchecked, but they still count towards the
    // kill total.
    const statestruct *ghosts[] = {&s_ghost1chase1, &s_ghost2chase1, &s_ghost3chase1, &s_ghost4chase1};
    if (code >= 224 && code <= 227) {
        e.spawns = true;
        e.cls = ghostobj;
        e.first = ghosts[code - 224];
        return e;
    }
#endif
    // Harder copies lie 36 codes apart for most enemies and 18 apart for the mutants. Code 181
    // becomes 109 with need 3, a standing guard facing north; 235 becomes 217 with need 2, a
    // mutant.
    int base = code, need = 0;
    if ((code >= 144 && code <= 159) || (code >= 162 && code <= 177)) {
        base = code - 36;
        need = 2;
    } else if ((code >= 180 && code <= 195) || (code >= 198 && code <= 213)) {
        base = code - 72;
        need = 3;
    } else if (code >= 234 && code <= 241) {
        base = code - 18;
        need = 2;
    } else if (code >= 252 && code <= 259) {
        base = code - 36;
        need = 3;
    } else if (!((code >= 108 && code <= 124) || (code >= 126 && code <= 141) || (code >= 216 && code <= 223))) {
        return e;
    }
    // A need of 2 lets the enemy appear at difficulties 2 and 3, a need of 3 at 3 alone.
    if (difficulty < need)
        return e;
    return Common(base);
}

// Each test builds a level, passes it to Use, sets gamestate and then calls SetupGameLevel. SetUp
// must come first because Use reads the audio files it writes, and TearDown releases what the
// cache loaded.
class Spawns : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override
    {
        test_clock::Use(0);
        dir = MakeTempDir("actors_spawn");
        strcpy(extension, "tst");
        strcpy(audioext, "tst");
        fixture::WriteSilentAudioFiles(dir, "tst", NUMSNDCHUNKS, ADLIBHEADERSIZE);
        // These globals outlive a test, so each one starts by clearing what an earlier test may
        // have left.
        memset(&gamestate, 0, sizeof(gamestate));
        loadedgame = false;
        demoplayback = demorecord = false;
    }
    void TearDown() override
    {
        loadedgame = false;
        CA_Shutdown();
    }
    void Use(const fixture::Level &level)
    {
        std::vector<fixture::StoredMap> maps(1);
        maps[0] = fixture::Store(level, kTag);
        fixture::WriteMapFiles(dir, "tst", maps, kTag, QD_SECOND_GAME);
        // The set-up calls find their files through the working directory, so it is changed to the
        // test's own one while they run.
        ScopedCwd cwd(dir);
        CAL_SetupMapFile();
        CAL_SetupAudioFile();
    }
    static objstruct *ActorFrom(int x, int y)
    {
        // Searches by exact position instead of cellx and celly, because a patrol has already
        // moved those on to its next tile. The walk starts behind the player, who heads the list.
        for (objstruct *ob = player->next; ob; ob = ob->next)
            if ((ob->x >> 16) == x && (ob->y >> 16) == y)
                return ob;
        return nullptr;
    }
};

// Every code from 106 to 259 on a tile of its own, four tiles apart.
fixture::Level EveryCode(std::vector<int> *codes)
{
    fixture::Level l;
    l.Box(1, 108);
    int i = 0;
    for (int code = 106; code <= 259; code++, i++) {
        // Fifteen codes to a row: code 106 stands at 2,2, code 121 is the sixteenth and starts the
        // next row at 2,6. The gap of four keeps a patrol's claimed tile clear of its neighbours.
        int x = 2 + (i % 15) * 4, y = 2 + (i / 15) * 4;
        l.At1(x, y) = (uint16_t)code;
        codes->push_back(code);
    }
    l.At1(61, 61) = 19;
    return l;
}

TEST_F(Spawns, EveryCodeAtEveryDifficulty)
{
    std::vector<int> codes;
    Use(EveryCode(&codes));
    for (int difficulty = 0; difficulty < 4; difficulty++) {
        SCOPED_TRACE(difficulty);
        // Clears the kill counts of the previous round; SetupGameLevel then builds the same map
        // anew for this difficulty.
        memset(&gamestate, 0, sizeof(gamestate));
        gamestate.difficulty = (int16_t)difficulty;
        SetupGameLevel();

        int actors = 0, counted = 0, ghosts = 0;
        for (size_t i = 0; i < codes.size(); i++) {
            int code = codes[i];
            // Must use the same grid as EveryCode, or the actors are looked for on the wrong
            // tiles.
            int x = 2 + (int)(i % 15) * 4, y = 2 + (int)(i / 15) * 4;
            SCOPED_TRACE(code);
            Expect e = ExpectedFor(code, difficulty);
            objstruct *ob = ActorFrom(x, y);
            if (!e.spawns) {
                EXPECT_EQ(ob, nullptr);
                // A code that gives nothing, or nothing at this difficulty, must leave no mark on
                // its tile either.
                EXPECT_EQ(actorat[x][y], 0u);
                continue;
            }
            ASSERT_NE(ob, nullptr);
            actors++;
            if (e.counts)
                counted++;
            // The unary plus passes the macro a plain value instead of a reference to the field
            // itself.
            EXPECT_EQ(+ob->actorclass, e.cls);
            if (e.first) {
                statestruct *st = ob->state;
                EXPECT_EQ(st, e.first) << StateName(st);
            }
            if (e.kind >= 0 && e.cls != ghostobj) {
                EXPECT_EQ(+ob->hitpoints, starthitpoints[difficulty][e.kind]);
            }
            EXPECT_EQ(+ob->x, (x << 16) + 0x8000);
            EXPECT_EQ(+ob->y, (y << 16) + 0x8000);
            uint32_t flags = ob->flags;
            if (e.cls == inertobj) {
                EXPECT_EQ(flags, AF_SOFTMARK);
                EXPECT_EQ(+ob->hitpoints, 0);
                continue;
            }
#if !QD_SECOND_GAME
            if (e.cls == ghostobj) {
                ghosts++;
                EXPECT_EQ(flags, AF_AMBUSH);
                EXPECT_EQ(+ob->speed, 1500);
                EXPECT_EQ(+ob->dir, east);
                continue;
            }
#endif
            EXPECT_TRUE(flags & AF_HITTABLE);
            // The ordinary enemies are the classes from guardobj to dogobj, plus mutantobj. Dead
            // guards and ghosts have left the loop by now, so the other branch sees bosses only.
            if (e.cls >= guardobj && e.cls <= dogobj ? true : e.cls == mutantobj) {
                // The actor's dir counts in eighths of a turn and the expected one in quarters:
                // north is 1 here and 2 there.
                EXPECT_EQ(+ob->dir, e.dir * 2);
                EXPECT_EQ(+ob->speed, e.cls == dogobj ? 1500 : 512);
                if (e.patrol) {
                    // Column and row steps for east, north, west and south; rows grow downward, so
                    // north is -1. A patrol claims the tile ahead at once: from 10,10 facing west
                    // it marks 9,10 and frees 10,10, while x and y stay at the start with a whole
                    // tile left to walk.
                    const int step[4][2] = {{1, 0}, {0, -1}, {-1, 0}, {0, 1}};
                    int cx = x + step[e.dir][0], cy = y + step[e.dir][1];
                    EXPECT_EQ(+ob->cellx, cx);
                    EXPECT_EQ(+ob->celly, cy);
                    EXPECT_EQ(actorat[cx][cy], (uintptr_t)ob);
                    EXPECT_EQ(actorat[x][y], 0u);
                    EXPECT_EQ(+ob->distleft, 0x10000);
                    EXPECT_EQ(+ob->activity, ac_yes);
                } else {
                    EXPECT_EQ(actorat[x][y], (uintptr_t)ob);
                    EXPECT_EQ(+ob->activity, ac_no);
                    EXPECT_EQ(flags, AF_HITTABLE);
                }
            } else {
                // The bosses wait in ambush, without a direction.
                EXPECT_EQ(flags & (AF_HITTABLE | AF_AMBUSH), AF_HITTABLE | AF_AMBUSH);
                EXPECT_EQ(+ob->dir, nodir);
                EXPECT_EQ(+ob->activity, ac_no);
#if !QD_SECOND_GAME
                EXPECT_EQ(+ob->speed, 512);
#endif
            }
        }
        // The loop above looks only at the tiles of the grid; comparing the length of the list
        // also catches an actor that appeared anywhere else.
        int inlist = 0;
        for (objstruct *ob = player->next; ob; ob = ob->next)
            inlist++;
        EXPECT_EQ(inlist, actors);
        EXPECT_EQ(gamestate.killtotal, counted);
        // Ghosts raise the kill count as soon as they spawn, besides their share in the total, so
        // a level can still reach its full count.
        EXPECT_EQ(gamestate.killcount, ghosts);
    }
}

// A standing dog code gives no actor and leaves its tile as it was.
TEST_F(Spawns, StandingDogLeavesNoTrace)
{
    fixture::Level l;
    l.Box(1, 108);
    l.At0(10, 10) = 106;            // even on an ambush tile
    l.At0(9, 10) = 110;
    // Three standing dogs, one in each difficulty form: 134 as it is, 173 from base 137 and 207
    // from base 135. Difficulty 3 admits them all, so nothing but the dog rule can keep them out.
    l.At1(10, 10) = 134;
    l.At1(20, 20) = 137 + 36;
    l.At1(30, 30) = 135 + 72;
    l.At1(61, 61) = 19;
    Use(l);
    gamestate.difficulty = 3;
    SetupGameLevel();
    EXPECT_EQ(+player->next, nullptr);
    EXPECT_EQ(gamestate.killtotal, 0);
    EXPECT_EQ(actorat[20][20], 0u);
    EXPECT_EQ(actorat[10][10], 0u);
    // Only the ambush pass gave the tile its area.
    EXPECT_EQ(mapsegs[0][10 * 64 + 10], 110);

    // Called directly, it writes nothing either.
    objstruct *last = lastobj;
    // An unchanged lastobj shows that no actor was linked into the list.
    SpawnStand(enemy_dog, 30, 30, 1);
    EXPECT_EQ(lastobj, last);
    EXPECT_EQ(actorat[30][30], 0u);
}

TEST_F(Spawns, AmbushTileUnderAStandingGuard)
{
    // Three ambush tiles test which neighbour lends its area code. The first has one to the west
    // and one to the south, and west must win; the second has only the east one; the third has
    // none and keeps 106.
    fixture::Level l;
    l.Box(1, 108);
    l.At0(5, 30) = 106;
    l.At0(4, 30) = 110;    // west
    l.At0(5, 31) = 112;    // south
    l.At1(5, 30) = 108;
    l.At0(20, 20) = 106;   // only the east neighbour
    l.At0(19, 20) = 2;
    l.At0(20, 21) = 2;
    l.At0(20, 19) = 2;
    l.At0(21, 20) = 113;
    l.At1(20, 20) = 116;
    l.At0(40, 40) = 106;   // walled in
    l.At0(39, 40) = 2;
    l.At0(40, 41) = 2;
    l.At0(40, 39) = 2;
    l.At0(41, 40) = 2;
    l.At1(40, 40) = 126;
    l.At1(61, 61) = 19;
    Use(l);
    SetupGameLevel();

    struct Case { int x, y; word code; };
    for (Case c : {Case{5, 30, 110}, Case{20, 20, 113}, Case{40, 40, 106}}) {
        SCOPED_TRACE(c.x);
        objstruct *ob = ActorFrom(c.x, c.y);
        ASSERT_NE(ob, nullptr);
        // The map planes are stored row by row, 64 tiles to a row, while tilemap and actorat take
        // the column first.
        EXPECT_EQ(mapsegs[0][c.y * 64 + c.x], c.code);
        EXPECT_EQ(tilemap[c.x][c.y], 0);
        // The cast wraps a code below AREATILE the way the byte-sized area field does.
        EXPECT_EQ(+ob->area, (uint8_t)(c.code - AREATILE));
        uint32_t flags = ob->flags;
        EXPECT_EQ(flags, AF_AMBUSH | AF_HITTABLE);
        EXPECT_EQ(actorat[c.x][c.y], (uintptr_t)ob);
    }
    // With no area around it, the guard never counts as connected.
    EXPECT_FALSE(AreaConnected(ActorFrom(40, 40)->area));
}

TEST_F(Spawns, LoadingASavedGameCountsNothing)
{
    std::vector<int> codes;
    Use(EveryCode(&codes));
    gamestate.difficulty = 3;
    // Non-zero totals that differ from each other, so that a reset, a recount or a mix-up of the
    // two would show.
    gamestate.killtotal = 7;
    gamestate.killcount = 3;
    loadedgame = true;
    SetupGameLevel();
    // Actors must really have spawned, or unchanged totals would prove nothing.
    EXPECT_GT(+player->next != nullptr, 0);
    EXPECT_EQ(gamestate.killtotal, 7);
    EXPECT_EQ(gamestate.killcount, 3);
}

// A map whose border is floor: a patrol on the edge facing outward would
// take a tile off the map, and a body there would drop its item outside
// spotvis. It ends the program as its first walk would.
TEST_F(Spawns, PatrolFacingOffTheMapEndsAtSpawn)
{
    // One case for each edge, with code 112 plus the facing outward. The messages print the tile
    // as an unsigned 16-bit number, so one step past column 0 reads 65535, and dir is doubled into
    // eighths.
    const struct {
        int x, y, code;
        const char *message;
    } cases[] = {
        {63, 10, 112, "T_Path hit a wall at 64,10, dir 0"},
        {10, 0, 113, "T_Path hit a wall at 10,65535, dir 2"},
        {0, 10, 114, "T_Path hit a wall at 65535,10, dir 4"},
        {10, 63, 115, "T_Path hit a wall at 10,64, dir 6"},
    };
    for (const auto &c : cases) {
        fixture::Level l;
        l.Box(1, 108);
        // Opens the border wall at this spot, so that a guard can stand on the very edge of the
        // map.
        l.At0(c.x, c.y) = 108;
        l.At1(c.x, c.y) = (uint16_t)c.code;
        l.At1(30, 30) = 19;
        Use(l);
        // The set-up is expected to end the program, so it runs in a child. The printed mark turns
        // up in the output only if the set-up returned after all.
        ChildResult r = RunChild([] {
            SetupGameLevel();
            printf("[set up]");
        });
        EXPECT_TRUE(r.exited) << c.message;
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
        // Releases this case's map and audio before the next Use loads its own; TearDown does it
        // only once, after the last.
        CA_Shutdown();
    }

    // Facing inward from the same tile it spawns as usual.
    fixture::Level l;
    l.Box(1, 108);
    l.At0(63, 10) = 108;
    // Code 114 faces west, so the claimed tile is 62,10, inside the map.
    l.At1(63, 10) = 114;
    l.At1(30, 30) = 19;
    Use(l);
    SetupGameLevel();
    objstruct *g = ActorFrom(63, 10);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(+g->cellx, 62);
    EXPECT_EQ(actorat[62][10], (uintptr_t)g);
}

// The difficulty of a saved game indexes the hit points.
TEST_F(Spawns, ImpossibleDifficultyEndsCleanly)
{
    std::vector<int> codes;
    Use(EveryCode(&codes));
    // Outside the four rows 0 to 3 of the hit-point table, so the first enemy spawned must stop
    // the program with status 1.
    gamestate.difficulty = 7;
    ChildResult r = RunChild([] { SetupGameLevel(); });
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("Bad difficulty 7"), std::string::npos) << r.out;
}

#if !QD_SECOND_GAME
// The bosses with a death camera hold their scream frame by sound mode.
TEST_F(Spawns, DigitizedScreamHold)
{
    fixture::Level l;
    l.Box(1, 108);
    l.At1(10, 10) = 196;
    l.At1(14, 10) = 215;
    l.At1(18, 10) = 179;
    l.At1(22, 10) = 178;
    l.At1(61, 61) = 19;
    Use(l);
    // The death records of the four bosses placed above. The silent pass runs first, while they
    // still hold the table's 5 tics; the sampled pass must then raise each to 140.
    statestruct *holds[] = {&s_rodeviddie2, &s_dededie2, &s_fatdie2, &s_vorlagdie2};
    SDSMode saved = DigiMode;
    DigiMode = digi_Off;
    SetupGameLevel();
    for (statestruct *st : holds)
        EXPECT_EQ(+st->tictime, 5) << StateName(st);
    DigiMode = digi_SoundBlaster;
    SetupGameLevel();
    for (statestruct *st : holds)
        EXPECT_EQ(+st->tictime, 140) << StateName(st);
    DigiMode = saved;
    // No tile on this map spawns bossobj, so its record must still show the table's value.
    EXPECT_EQ(+s_bossdie2.tictime, 15);
}
#endif

TEST_F(Spawns, DeadGuardMarksSoftlyOutsideDemos)
{
    fixture::Level l;
    l.Box(1, 108);
    l.At1(10, 10) = 124;
    l.At1(61, 61) = 19;
    Use(l);
    // Demo playback is on only while the level is set up, since that is when the dead guard gets
    // its flags. The second game marks it softly even then; the first leaves its flags empty.
    demoplayback = true;
    SetupGameLevel();
    demoplayback = false;
    objstruct *ob = ActorFrom(10, 10);
    ASSERT_NE(ob, nullptr);
    uint32_t flags = ob->flags;
#if QD_SECOND_GAME
    EXPECT_EQ(flags, AF_SOFTMARK);
#else
    EXPECT_EQ(flags, 0u);
#endif
    EXPECT_EQ(+ob->actorclass, inertobj);
    EXPECT_EQ(+ob->ticsleft, 0);
}

/*
 * The built-in data sets: every map at every difficulty spawns exactly the
 * actors its codes call for.
 */

void CheckBuiltinSet(const char *set)
{
    std::string dir = SetDir(set);
    if (!FileExists(dir + "/maphead." + set))
        FAIL() << "no built-in data set in " << dir << " (the build writes it: build the dataset target)";
    test_clock::Use(0);
    // Runs in a child so that the loaded set and the changed globals never reach the other tests;
    // the result comes back as the exit status and the printed text.
    ChildResult r = RunChild([&] {
        ScopedCwd cwd(dir);
        strcpy(extension, set);
        strcpy(audioext, set);
        CAL_SetupMapFile();
        CAL_SetupAudioFile();
        int bad = 0, enemies = 0;
        std::map<int32_t, int> seen;
        for (int mapnum = 0; mapnum < NUMMAPS; mapnum++) {
            if (!mapheaderseg[mapnum])
                continue;
            for (int difficulty = 0; difficulty < 4; difficulty++) {
                memset(&gamestate, 0, sizeof(gamestate));
#if QD_SECOND_GAME
                gamestate.mapon = (int16_t)mapnum;
#else
                // The first game numbers its maps in episodes of ten: map 23 is episode 2, map 3.
                gamestate.episode = (int16_t)(mapnum / 10);
                gamestate.mapon = (int16_t)(mapnum % 10);
#endif
                gamestate.difficulty = (int16_t)difficulty;
                // The map is cached here as well, so that the expected counts come from its codes
                // before the set-up has run.
                CA_CacheMap(mapnum);
                std::map<int32_t, int> want, got;
                int counted = 0;
                for (int i = 0; i < 64 * 64; i++) {
                    Expect e = ExpectedFor(mapsegs[1][i], difficulty);
                    if (e.spawns) {
                        want[e.cls]++;
                        if (e.counts)
                            counted++;
                    }
                }
                SetupGameLevel();
                // Counts actors by class, not by place. A class found in only one of the two maps
                // makes them differ, so both missing and surplus actors show up.
                for (objstruct *ob = player->next; ob; ob = ob->next) {
                    int32_t cls = ob->actorclass;
                    got[cls]++;
                    seen[cls]++;
                    enemies++;
                }
                if (want != got || gamestate.killtotal != counted) {
                    printf("map %d difficulty %d: actors or kill total differ (%d vs %d)\n", mapnum, difficulty,
                           gamestate.killtotal, counted);
                    bad++;
                }
            }
        }
        printf("%d actors, %d classes\n", enemies, (int)seen.size());
        // A run that met no actors at all fails too, since an empty set would otherwise match its
        // empty expectation.
        exit(bad || !enemies ? 2 : 0);
    });
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0) << r.out;
}

#if QD_SECOND_GAME
TEST(BuiltinSpawns, KvdSet) { CheckBuiltinSet("kvd"); }
#else
TEST(BuiltinSpawns, Hv1Set) { CheckBuiltinSet("hv1"); }
TEST(BuiltinSpawns, Hv6Set) { CheckBuiltinSet("hv6"); }
#endif

}
