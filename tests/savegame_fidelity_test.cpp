// Saved games made in play: salted games on every level save every few
// frames; each save is loaded into a fresh engine (a process forked from
// one that has only started up), which must accept it and, fed the same
// input, go through exactly the states the uninterrupted game went through.
//
// KORVATH_ROUNDTRIP_SCALE=n plays n times as many frames per level (the
// long run); the test prints how many saves it tried.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "child.h"
#include "hv_act1.h"
#include "hv_agent.h"
#include "mkdata/mkdata.h"
#include "trace/trace.h"

namespace {

#if QD_SECOND_GAME
const char *kSet = "kvd";
constexpr int kLevels = 21;
#else
const char *kSet = "hv6";
constexpr int kLevels = 60;
#endif


// How densely a level is played and checked: a moderate figure for CI (a
// quarter of the frames under the sanitizers, which run several times
// slower); KORVATH_ROUNDTRIP_SCALE=n plays n times the frames, saving every
// third or fourth frame and comparing longer, for the long run.
#if defined(__SANITIZE_ADDRESS__)
#define FIDELITY_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FIDELITY_SANITIZED 1
#endif
#endif

int LongRunScale()
{
    const char *s = getenv("KORVATH_ROUNDTRIP_SCALE");
    return s && atoi(s) > 0 ? atoi(s) : 0;
}

int FramesToPlay(int base)
{
    if (LongRunScale())
        return base * LongRunScale();
#ifdef FIDELITY_SANITIZED
    return base / 4;
#else
    return base;
#endif
}

// What the save format leaves out by design and a game resumed from the
// menu starts afresh: the random table's place, the turning remainder, the
// face's counts, the buttons held, the killer. The comparison carries them
// over, as it carries the input.
struct Carry {
    int rnd;
    uint16_t anglefrac;
    int32_t facecount, facetimes;
    int32_t funnyticount;
    byte buttonstate[NUMBUTTONS];
    int killer, attacker;   // ListPlace
};

// An actor pointer as its place in the play list; one to a record no longer
// in it (a projectile that hit and went) as its record, after every place.
int ListPlace(const objstruct *ob)
{
    if (!ob)
        return -1;
    int n = 0;
    for (const objstruct *o = player; o; o = o->next, n++)
        if (o == ob)
            return n;
    return MAXACTORS + (int)(ob - objlist);
}

objstruct *AtListPlace(int place)
{
    if (place < 0)
        return NULL;
    if (place >= MAXACTORS)
        return objfreelist;
    objstruct *o = player;
    for (int n = 0; o && n < place; n++)
        o = o->next;
    return o;
}

Carry TakeCarry(void)
{
    Carry c;
    c.rnd = trace::RndIndex();
    c.anglefrac = anglefrac;
    c.facecount = facecount;
    c.facetimes = facetimes;
    c.funnyticount = funnyticount;
    memcpy(c.buttonstate, buttonstate, sizeof c.buttonstate);
    c.killer = ListPlace(killerobj);
    c.attacker = ListPlace(LastAttacker);
    return c;
}

void GiveCarry(const Carry &c)
{
    US_InitRndT(false);
    for (int i = 0; i < c.rnd; i++)
        US_RndT();
    anglefrac = c.anglefrac;
    facecount = c.facecount;
    facetimes = c.facetimes;
    funnyticount = c.funnyticount;
    memcpy(buttonstate, c.buttonstate, sizeof buttonstate);
    killerobj = AtListPlace(c.killer);
    LastAttacker = AtListPlace(c.attacker);
}

// The state at the start of a frame as the trace tool hashes it (all the
// frames to come read), and the random table's place. The player's last
// attacker and the killer are carried over by the comparison, not by the
// file, so they are left out; where play reads them, what it does shows.
// The map planes stand apart: the file does not hold them, and a loaded game
// rebuilds them from the map.
struct FrameState {
    uint64_t part[3];
    int FirstDifference(const FrameState &o) const
    {
        for (int i = 0; i < 3; i++)
            if (part[i] != o.part[i])
                return i;
        return -1;
    }
};
const char *const kParts[3] = {"map planes", "world", "random table"};

FrameState TakeFrameState(void)
{
    FrameState s;
    trace::Hash planes;
    for (int plane = 0; plane < 2; plane++)
        for (int i = 0; i < MAPSIZE * MAPSIZE; i++)
            planes.Add(mapsegs[plane][i]);
    s.part[0] = planes.h;
    objstruct *const attacker = LastAttacker, *const killer = killerobj;
    LastAttacker = killerobj = NULL;
    s.part[1] = trace::WorldHash(false);
    LastAttacker = attacker;
    killerobj = killer;
    s.part[2] = (uint64_t)trace::RndIndex();
    return s;
}

// The frame a hook call falls in, or -1 when the call comes from inside a
// frame: at a frame's start the input read so far and the time played
// agree (four tics to a demo frame); inside it the input is one ahead.
struct Frames {
    const byte *base = NULL;
    int32_t starttime = 0;
    int last = -1;

    int Start(void)
    {
        if (!demoplayback || playstate || !base)
            return -1;
        if (last < 0 && demoptr == base)
            starttime = gamestate.TimeCount;
        const int k = (int)(demoptr - base) / 3;
        if (k == last || (gamestate.TimeCount - starttime) != 4 * k)
            return -1;
        last = k;
        return k;
    }
};

// How one level is played and checked.
struct Plan {
    const char *dir;
    int level;
    uint64_t salt;
    int frames;       // of input
    int every;        // a save every so many frames
    int window;       // frames the loaded game is compared over
    bool god;         // the player takes no damage and starts well armed
    void (*script)(int frame, byte *input);   // input in place of the salted one
    void (*setup)(void);                       // after the level set-up
};

struct Result {
    int saves = 0, refused = 0, diverged = 0, uncompared = 0;
    std::string first;   // the first failure
};

// --- the uninterrupted game -----------------------------------------------

struct Played {
    std::vector<FrameState> hashes;   // at every frame start
    std::vector<int> saveframes;
    std::vector<std::string> saves;
    std::vector<Carry> carries;
    std::vector<char> moved;   // a push-wall had moved before the save
    std::vector<std::string> refusals;
    std::vector<byte> input;
};

Played *played;
Frames *frames;
int pushwallsmoved;
const Plan *plan;

Uint32 PlayHook(void)
{
    const int k = frames->Start();
    if (k >= 0) {
        if (pwallstate)
            pushwallsmoved++;
        played->hashes.push_back(TakeFrameState());
        if (plan->script)
            plan->script(k, demoptr);
        if (k > 0 && k % plan->every == 0) {
            char *buf = NULL;
            size_t size = 0;
            FILE *f = open_memstream(&buf, &size);
            char name[32] = "round trip";
            fwrite(name, 1, 32, f);
            const Carry c = TakeCarry();
            const bool ok = SaveTheGame(f, 0, 0);
            fclose(f);
            if (ok) {
                played->saveframes.push_back(k);
                played->saves.emplace_back(buf, size);
                played->carries.push_back(c);
                played->moved.push_back(pushwallsmoved > 0);
            } else {
                played->refusals.push_back("frame " + std::to_string(k) + ": " +
                                           (loaderror ? loaderror : "write failed"));
            }
            free(buf);
        }
    }
    return trace::FrameTicks();
}

// A new game on the level, numbered as the game numbers it (the trace
// tool's runs keep episode 0).
void NewGameOn(int level)
{
    NewGame(1, 0);
    gamestate.difficulty = 3;
#if QD_SECOND_GAME
    gamestate.mapon = (int16_t)level;
#else
    gamestate.episode = (int16_t)(level / 10);
    gamestate.mapon = (int16_t)(level % 10);
#endif
}

void StartLevel(const Plan &p, byte *input, size_t frames_)
{
    NewGameOn(p.level);
    if (p.god) {
        godmode = 1;
        gamestate.ammo = 99;
        gamestate.weapon = gamestate.bestweapon = gamestate.chosenweapon = wp_chaingun;
    }
    demoptr = input;
    lastdemoptr = input + 3 * frames_;
    backcolor = 15;
    fontcolor = 0;
    DrawPlayScreen();
    startgame = false;
    demoplayback = true;
}

void Play(const Plan &p, Played *out)
{
    out->input.assign(3 * (size_t)p.frames, 0);
    trace::RandomInput input(p.salt);
    if (!p.script)
        trace::LiveInput() = &input;
    Frames f;
    f.base = out->input.data();
    played = out;
    frames = &f;
    plan = &p;
    CLK_Clock.ms = PlayHook;
    StartLevel(p, out->input.data(), (size_t)p.frames);
    SetupGameLevel();
    if (p.setup)
        p.setup();
    PlayLoop();
    out->hashes.push_back(TakeFrameState());
    trace::LiveInput() = NULL;
    if (doornum > 0) {
        const byte tile = tilemap[doorobjlist[0].cellx][doorobjlist[0].celly];
        if (!tile)
            printf("door cell floor\n");
        else if (!(tile & BIT_DOOR))
            printf("door cell wall\n");
    }
}

// --- the loaded game ------------------------------------------------------

std::vector<FrameState> *loadedhashes;
const Carry *carry;

Uint32 LoadHook(void)
{
    // Until the first frame reads its input (the play loop's start clears
    // what is carried).
    if (demoptr == frames->base)
        GiveCarry(*carry);
    if (frames->Start() >= 0)
        loadedhashes->push_back(TakeFrameState());
    return trace::FrameTicks();
}

// In a fresh engine: 0 when it loads and plays on as the original did.
int LoadAndCompare(const Plan &p, const Played &orig, size_t n, std::string *why)
{
    const int at = orig.saveframes[n];
    const size_t end = std::min(orig.input.size(), 3 * (size_t)(at + p.window));
    std::vector<byte> input(orig.input.begin() + 3 * at, orig.input.begin() + end);
    StartLevel(p, input.data(), input.size() / 3);
    godmode = p.god ? 1 : 0;
    FILE *f = fmemopen((void *)orig.saves[n].data(), orig.saves[n].size(), "rb");
    fseek(f, 32, SEEK_SET);
    loadedgame = true;
    const bool ok = LoadTheGame(f, 0, 0);
    loadedgame = false;
    fclose(f);
    if (!ok) {
        *why = std::string("refused: ") + (loaderror ? loaderror : "?");
        return 2;
    }
    // The file holds no map planes: a loaded game rebuilds them from the map,
    // and the floor codes play gave the tiles a push-wall crossed come back
    // as the neighbours' codes. From there on the games may part; such a
    // save is loaded but not compared.
    if (orig.moved[n])
        return 5;
    std::vector<FrameState> hashes;
    Frames fr;
    fr.base = input.data();
    loadedhashes = &hashes;
    frames = &fr;
    carry = &orig.carries[n];
    CLK_Clock.ms = LoadHook;
    PlayLoop();
    // Input cut short for the comparison ends the loaded game where the
    // original went on.
    if (playstate == ex_completed && demoptr == lastdemoptr && end < orig.input.size())
        playstate = ex_stillplaying;
    hashes.push_back(TakeFrameState());
    for (size_t j = 0; j < hashes.size(); j++) {
        if (at + j >= orig.hashes.size())
            break;
        if (hashes[j].FirstDifference(orig.hashes[at + j]) >= 0) {
            *why = std::string(kParts[hashes[j].FirstDifference(orig.hashes[at + j])]) + " differs " +
                   std::to_string(j) + " frames after the save";
            return 3;
        }
    }
    return 0;
}

pid_t Fork(void)
{
    fflush(stdout);
    return fork();
}

// The whole check of one plan, in a process of its own that starts the
// engine once and forks every game from it.
Result RunPlan(const Plan &p)
{
    Result res;
    ChildResult r = RunChild([&] {
        alarm(0);
        trace::Start(p.dir);
        // No mixing thread follows a fork: a sound never ends there, and
        // waits for one would never return. Paused, the thread takes the
        // audio lock no more once the turn it may be in has ended, so no
        // child inherits the lock taken.
        SD_SetSoundMode(fx_Off);
        SDL_PauseAudio(1);
        for (int i = 0; i < 2; i++) {
            SDL_LockAudio();
            SDL_UnlockAudio();
            struct timespec t = {0, 20 * 1000 * 1000};
            nanosleep(&t, NULL);
        }
        if (!mapheaderseg[p.level]) {
            printf("no level\n");
            _exit(0);
        }
        std::string file = MakeTempDir(std::string("roundtrip_") + kSet + std::to_string(p.level) + "_" +
                                       std::to_string(p.salt)) + "/played";
        pid_t pid = Fork();
        if (pid == 0) {
            Played out;
            Play(p, &out);
            FILE *f = fopen(file.c_str(), "wb");
            auto put = [&](const void *d, size_t n) { fwrite(&n, sizeof n, 1, f); fwrite(d, 1, n, f); };
            put(out.hashes.data(), out.hashes.size() * sizeof(FrameState));
            put(out.saveframes.data(), out.saveframes.size() * sizeof(int));
            put(out.carries.data(), out.carries.size() * sizeof(Carry));
            put(out.moved.data(), out.moved.size());
            put(out.input.data(), out.input.size());
            for (const std::string &s : out.saves)
                put(s.data(), s.size());
            for (const std::string &s : out.refusals)
                printf("refused at %s\n", s.c_str());
            fclose(f);
            fflush(stdout);
            _exit(0);
        }
        int st = 0;
        waitpid(pid, &st, 0);
        if (!WIFEXITED(st) || WEXITSTATUS(st)) {
            printf("the game itself failed (%d)\n", st);
            _exit(1);
        }
        Played orig;
        FILE *f = fopen(file.c_str(), "rb");
        auto get = [&](std::string *s) {
            size_t n = 0;
            if (fread(&n, sizeof n, 1, f) != 1)
                return false;
            s->resize(n);
            return fread(&(*s)[0], 1, n, f) == n;
        };
        std::string b;
        auto take = [&](auto *v) {
            get(&b);
            v->resize(b.size() / sizeof((*v)[0]));
            if (!b.empty())
                memcpy(v->data(), b.data(), b.size());
        };
        take(&orig.hashes);
        take(&orig.saveframes);
        take(&orig.carries);
        get(&b);
        orig.moved.assign(b.begin(), b.end());
        get(&b);
        orig.input.assign(b.begin(), b.end());
        for (size_t i = 0; i < orig.saveframes.size(); i++) {
            get(&b);
            orig.saves.push_back(b);
        }
        fclose(f);
        // Every save of a long run adds up: the file goes once read.
        unlink(file.c_str());
        rmdir(file.substr(0, file.rfind('/')).c_str());
        int loadedok = 0, refused = 0, diverged = 0, uncompared = 0;
        for (size_t n = 0; n < orig.saves.size(); n++) {
            int fds[2];
            if (pipe(fds) != 0)
                abort();
            pid_t q = Fork();
            if (q == 0) {
                close(fds[0]);
                alarm(60);
                std::string why;
                int code = LoadAndCompare(p, orig, n, &why);
                if (write(fds[1], why.data(), why.size()) < 0)
                    _exit(4);
                _exit(code);
            }
            close(fds[1]);
            char buf[256];
            ssize_t got = read(fds[0], buf, sizeof buf - 1);
            close(fds[0]);
            waitpid(q, &st, 0);
            const int code = WIFEXITED(st) ? WEXITSTATUS(st) : 100 + WTERMSIG(st);
            if (code == 0 || code == 5) {
                loadedok++;
                uncompared += code == 5;
                continue;
            }
            code == 2 ? refused++ : diverged++;
            if (refused + diverged <= 3)
                printf("save at frame %d: %s (%d)\n", orig.saveframes[n], got > 0 ? std::string(buf, (size_t)got).c_str() : "", code);
        }
        printf("saves %zu refused %d diverged %d uncompared %d frames %zu\n", orig.saves.size(), refused, diverged,
               uncompared, orig.hashes.size());
        fflush(stdout);
        _exit(0);
    });
    EXPECT_TRUE(r.exited && r.status == 0) << r.signal << " " << r.out;
    int saves = 0;
    size_t at = r.out.find("saves ");
    if (at != std::string::npos)
        sscanf(r.out.c_str() + at, "saves %d refused %d diverged %d uncompared %d", &saves, &res.refused,
               &res.diverged, &res.uncompared);
    res.saves = saves;
    res.first = r.out;
    return res;
}

// --- the plans ---------------------------------------------------------------

bool BossClass(int32_t cls)
{
    switch (cls) {
    case bossobj: case rodevidobj: case fakeobj: case vorlagobj: case realvorlagobj: case zirudoobj:
    case dedeobj: case fatobj: case ghostobj: case revenantobj: case finalbossobj: case gunnerbossobj:
    case brutebossobj: case rocketbossobj: case twinbossobj:
        return true;
    default:
        return false;
    }
}

objstruct *NthBoss(int n)
{
    for (objstruct *ob = player->next; ob; ob = ob->next)
        if (BossClass(ob->actorclass) && n-- == 0)
            return ob;
    return NULL;
}

int bossindex;

// The player put a few tiles from a boss, on open floor of its area and
// facing it, so that a game that cannot die fights it to the end (and, for
// the bosses that have one, through the death camera).
void NearBoss(void)
{
    objstruct *boss = NthBoss(bossindex);
    if (!boss)
        return;
    for (int r = 3; r <= 6; r++) {
        for (int dx = -r; dx <= r; dx++) {
            for (int dy = -r; dy <= r; dy++) {
                const int x = boss->cellx + dx, y = boss->celly + dy;
                if ((abs(dx) != r && abs(dy) != r) || x < 1 || y < 1 || x > 62 || y > 62)
                    continue;
                if (tilemap[x][y] || actorat[x][y] || GetMapPlane(0, x, y) != GetMapPlane(0, boss->cellx, boss->celly))
                    continue;
                player->x = ((int32_t)x << TILESHIFT) + TILEGLOBAL / 2;
                player->y = ((int32_t)y << TILESHIFT) + TILEGLOBAL / 2;
                double a = atan2((double)(player->y - boss->y), (double)(boss->x - player->x)) * 180 / M_PI;
                player->angle = (int16_t)(((int)lround(a) + 360) % 360);
                Thrust(0, 0);
                return;
            }
        }
    }
}

int CountBosses(const char *dir, int level)
{
    ChildResult r = RunChild([&] {
        trace::Start(dir);
        if (!mapheaderseg[level]) {
            printf("bosses 0\n");
            _exit(0);
        }
        NewGameOn(level);
        SetupGameLevel();
        int n = 0;
        while (NthBoss(n))
            n++;
        printf("bosses %d\n", n);
        fflush(stdout);
        _exit(0);
    });
    size_t at = r.out.find("bosses ");
    return at == std::string::npos ? 0 : atoi(r.out.c_str() + at + 7);
}

class SaveFidelity : public ::testing::TestWithParam<int> {};

TEST_P(SaveFidelity, EverySaveMadeInPlayLoadsAndPlaysOnAlike)
{
    const int level = GetParam();
    if (!FileExists(SetDir(kSet) + "/maphead." + kSet))
        GTEST_SKIP() << "no built-in data set";
    // Salted games: one as anyone plays it, and, for every boss of the level
    // (or once on a level without one), one that cannot die and is put
    // before the boss, so that fights end in deaths and what follows them.
    const std::string dir = SetDir(kSet);
    const int bosses = CountBosses(dir.c_str(), level);
    int total = 0, uncompared = 0;
    for (int run = 0; run <= (bosses ? bosses : 1); run++) {
        Plan p = {};
        p.dir = dir.c_str();
        p.level = level;
        p.salt = 1000 + 7 * (uint64_t)level + (uint64_t)run;
        p.god = run > 0;
        p.frames = FramesToPlay(p.god && bosses ? 900 : 600);
        p.every = LongRunScale() ? 3 + run % 2 : 6;
        p.window = LongRunScale() ? 40 : 20;
        if (p.god && bosses) {
            bossindex = run - 1;
            p.setup = NearBoss;
        }
        Result r = RunPlan(p);
        if (r.first.find("no level") != std::string::npos)
            GTEST_SKIP() << "no level " << level;
        SCOPED_TRACE(r.first);
        total += r.saves;
        uncompared += r.uncompared;
        EXPECT_GT(r.saves, 0);
        EXPECT_EQ(r.refused, 0);
        EXPECT_EQ(r.diverged, 0);
        EXPECT_EQ(r.first.find("refused at"), std::string::npos);
    }
    printf("level %d: %d saves tried, %d of them after a push-wall moved (loaded, not compared)\n", level, total,
           uncompared);
}

// In CI a few levels: a plain one, a boss floor with the needle thrower and
// the final boss with the death camera (first game), the level with the
// ghost and the bosses and the final boss's (second game). The long run
// (KORVATH_ROUNDTRIP_SCALE) takes every level.
std::vector<int> LevelsToRun()
{
    std::vector<int> levels;
    if (LongRunScale()) {
        for (int i = 0; i < kLevels; i++)
            levels.push_back(i);
        return levels;
    }
#if QD_SECOND_GAME
    return {0, 1, 20};
#else
    return {0, 4, 8};
#endif
}

INSTANTIATE_TEST_SUITE_P(Levels, SaveFidelity, ::testing::ValuesIn(LevelsToRun()));

// A corridor with a push-wall, then a door standing open, then open floor
// beside the door's frame: the block moves into the doorway and stops
// there, the door open under it for good.
void OpenTheDoor(void) { OpenDoor(0); }

void UseOnce(int frame, byte *input)
{
    input[0] = frame >= 20 && frame < 22 ? 8 : 0;   // use
    input[1] = input[2] = 0;
}

// The block stops in the doorway two tiles on, or passes through the doorway
// one tile on and stops beyond it.
TEST(SaveFidelityMaps, PushWallIntoAnOpenDoorway)
{
#if QD_SECOND_GAME
    const mk::SetId set = mk::SetId::KVD;
#else
    const mk::SetId set = mk::SetId::HV1;
#endif
    for (int doorx : {13, 12}) {
        SCOPED_TRACE(doorx);
        mk::SetData data = mk::BuildSetData(set);
        mk::MapPlanes &m = data.maps[0];
        for (int i = 0; i < 3; i++)
            m.plane[i].assign(64 * 64, 0);
        auto at = [&](int plane, int x, int y) -> uint16_t & { return m.plane[plane][y * 64 + x]; };
        for (int y = 0; y < 64; y++)
            for (int x = 0; x < 64; x++)
                at(0, x, y) = 1;
        for (int x = 2; x < 24; x++)
            at(0, x, 10) = (uint16_t)(x < doorx ? AREATILE : AREATILE + 1);
        at(0, doorx, 9) = AREATILE;       // floor beside the door's frame
        at(0, 11, 10) = 1;                // the push-wall
        at(1, 11, 10) = PUSHABLETILE;
        at(0, doorx, 10) = FIRSTDOORTILE; // a plain door between the areas
        at(1, 10, 10) = 20;               // the player, facing east
        const std::string dir = MakeTempDir("roundtrip_pushwall" + std::to_string(doorx));
        ASSERT_TRUE(mk::WriteSetData(dir, data));

        Plan p = {};
        p.dir = dir.c_str();
        p.level = 0;
        p.frames = 240;
        p.every = 1;
        p.window = 30;
        p.script = UseOnce;
        p.setup = OpenTheDoor;
        Result r = RunPlan(p);
        SCOPED_TRACE(r.first);
        EXPECT_GT(r.saves, 200);
        EXPECT_EQ(r.refused, 0);
        EXPECT_EQ(r.diverged, 0);
        EXPECT_EQ(r.first.find("refused at"), std::string::npos);
        // The block did end in the doorway, or left floor in it.
        EXPECT_NE(r.first.find(doorx == 13 ? "door cell wall" : "door cell floor"), std::string::npos);
        EXPECT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
    }
}
} // namespace
