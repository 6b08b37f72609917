// Plays a demo, or a game driven by a salted random input stream, headless
// and on a clock that moves only when asked, and prints one line of the
// game's state every 35 tics and at the end. The lines of the same input
// must come out the same on every build: a difference is a change in what
// the game does. Shared by the trace tool and the tests.
#ifndef TRACE_H
#define TRACE_H

#include <SDL.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <math.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "gp2x.h"
#include "hv_act1.h"
#include "hv_act2.h"
#include "hv_agent.h"
#include "hv_def.h"
#include "hv_draw.h"
#include "hv_game.h"
#include "hv_main.h"
#include "hv_menu.h"
#include "hv_play.h"
#include "qd_ca.h"
#include "qd_clock.h"
#include "qd_in.h"
#include "qd_pm.h"
#include "qd_sd.h"
#include "qd_us_1.h"
#include "qd_vh.h"
#include "qd_vl.h"

namespace trace {

// --- the clock -------------------------------------------------------------

// Every reading moves the clock a little, so waits for time always end;
// a delay moves it at once.
inline Uint32 &FakeMs(void)
{
    static Uint32 ms = 100000;
    return ms;
}
inline Uint32 FakeTicks(void) { return FakeMs()++; }
inline void FakeDelay(Uint32 ms) { FakeMs() += ms; }
inline void NoDelay(Uint32) {}

// --- what a line holds ----------------------------------------------------

// The random table read back: 256 draws come round to the same index, and
// the values drawn tell where it stood. The table is learnt once, from its
// start (it repeats values, but no rotation of it equals another).
inline int RndIndex(void)
{
    static int table[256];
    static bool known;
    int drawn[256];
    for (int i = 0; i < 256; i++)
        drawn[i] = US_RndT();
    if (!known) {
        // Only before anything has drawn from it: the first call comes from
        // Start, right after the table was set to its start.
        for (int i = 0; i < 256; i++)
            table[(i + 1) & 0xFF] = drawn[i];
        known = true;
        return 0;
    }
    for (int at = 0; at < 256; at++) {
        bool same = true;
        for (int i = 0; i < 256 && same; i++)
            same = drawn[i] == table[(at + 1 + i) & 0xFF];
        if (same)
            return at;
    }
    return -1;
}

struct Hash {
    uint64_t h = 1469598103934665603ull;
    void Add(int64_t v)
    {
        for (int i = 0; i < 8; i++, v >>= 8) {
            h ^= (uint8_t)v;
            h *= 1099511628211ull;
        }
    }
};

// An actor as its place in the actor list, which is the order actors run
// in: addresses differ from build to build, and which slot of the actor
// table a record takes decides nothing. A record no longer in the list (a
// mark left behind) counts by its slot, after every place in the list.
struct ActorPlaces {
    int64_t place[MAXACTORS];
    ActorPlaces()
    {
        for (int i = 0; i < MAXACTORS; i++)
            place[i] = MAXACTORS + i;
        int64_t n = 0;
        for (objstruct *ob = player; ob; ob = ob->next)
            place[ob - objlist] = n++;
    }
    int64_t Of(const objstruct *ob) const { return ob ? place[ob - objlist] : -1; }
};

// Everything the frames to come read and nothing they do not: the game's
// record, every actor, door and static in list order, the push-wall, the
// grids and the area links. Left out: what the renderer leaves behind for
// the next frame to show (the visible flag, projections), the face, the
// palette flashes and the sound, none of which changes a later frame's play;
// where one feeds back (a hit on what was drawn), the hit itself shows.
// A life's first line comes from the play loop's first reading of the
// clock, before it clears the turning remainder and the buttons: there they
// are the last life's and decide nothing (so is the idle count of the
// second game's face).
inline uint64_t WorldHash(bool lifestart)
{
    Hash h;
    const ActorPlaces places;
    const gamestatestruct &g = gamestate;
    for (int64_t v : {(int64_t)g.difficulty, (int64_t)g.mapon, (int64_t)g.episode, (int64_t)g.oldscore,
                      (int64_t)g.score, (int64_t)g.nextextra, (int64_t)g.lives, (int64_t)g.health,
                      (int64_t)g.ammo, (int64_t)g.keys, (int64_t)g.bestweapon, (int64_t)g.weapon,
                      (int64_t)g.chosenweapon, (int64_t)g.attackframe, (int64_t)g.attackcount,
                      (int64_t)g.weaponframe, (int64_t)g.secretcount, (int64_t)g.treasurecount,
                      (int64_t)g.killcount, (int64_t)g.secrettotal, (int64_t)g.treasuretotal,
                      (int64_t)g.killtotal, (int64_t)g.TimeCount, (int64_t)g.killx, (int64_t)g.killy,
                      (int64_t)g.victoryflag})
        h.Add(v);
    h.Add(lifestart ? 0 : anglefrac);
    h.Add(godmode | noclip << 8);
    h.Add(places.Of(LastAttacker));
    h.Add(places.Of(killerobj));
    h.Add(lifestart ? 0 : funnyticount);
#if QD_SECOND_GAME
    h.Add(specialitemflag);
    if (specialitemflag) {
        h.Add(specialitemx);
        h.Add(specialitemy);
        h.Add(specialitemangle);
    }
#endif
    // The last frame's buttons tell this frame's presses from holds.
    for (int b = 0; b < NUMBUTTONS; b++)
        h.Add(lifestart ? 0 : buttonstate[b]);

    for (objstruct *ob = player; ob; ob = ob->next) {
        h.Add(ob->actorclass);
        h.Add(ob->activity);
        h.Add(ob->state ? StateToSaveNumber(ob->state, ob == player) : -1);
        h.Add(ob->ticsleft);
        h.Add(ob->flags & ~AF_VISIBLE);
        h.Add(ob->distleft);
        h.Add(ob->dir);
        h.Add(ob->x);
        h.Add(ob->y);
        h.Add(ob->cellx | ob->celly << 16);
        h.Add(ob->area);
        h.Add(ob->angle);
        h.Add(ob->hitpoints);
        h.Add(ob->speed);
        h.Add(ob->scratch1);
        h.Add(ob->scratch2);
        h.Add(ob->outofsight);
    }
    for (int d = 0; d < doornum; d++) {
        const doorobjstruct &door = doorobjlist[d];
        h.Add(door.cellx | door.celly << 8 | door.vertical << 16 | door.lock << 24);
        h.Add(door.phase);
        // The count is left over from the last time a door was open (a new
        // level's doors keep the old level's) and read only while it is.
        h.Add(door.phase == dr_open ? door.ticsopen : 0);
        h.Add(doorposition[d]);
    }
    for (statstruct *st = statobjlist; st != laststatobj; st++) {
        // A free record is only a place for the next drop, and a
        // decoration's kind is what the record held before.
        h.Add(st->shape);
        if (st->shape == -1)
            continue;
        h.Add(st->cellx | st->celly << 8);
        h.Add(st->flags);
        h.Add(st->flags & FL_BONUS ? st->itemkind : -1);
    }
    h.Add(pwallstate);
    h.Add(pwallpos);
    h.Add(pwallx | pwally << 8 | pwalldir << 16 | pwalltile << 24);

    for (int x = 0; x < MAPSIZE; x++)
        for (int y = 0; y < MAPSIZE; y++) {
            const uintptr_t at = actorat[x][y];
            h.Add(tilemap[x][y]);
            h.Add(IsActorEntry(at) ? ACTORAT_FIRSTACTOR + places.Of((objstruct *)at) : (int64_t)at);
        }
    // The planes change in play too: a push-wall's mark and the area codes
    // of the tiles it clears.
    for (int plane = 0; plane < 2; plane++)
        for (int i = 0; i < MAPSIZE * MAPSIZE; i++)
            h.Add(mapsegs[plane] ? mapsegs[plane][i] : -1);
    for (int a = 0; a < NUMAREAS; a++) {
        h.Add(areabyplayer[a]);
        for (int b = 0; b < NUMAREAS; b++)
            h.Add(areaconnect[a][b]);
    }
    return h.h;
}

// What a run adds up to, for the summary line, and its lines so far.
struct Run {
    int frames = 0;
    int kills = 0;       // made in lives already over
    int startkills = 0;  // the kill count a life started with (ghosts count as killed at once)
    int deaths = 0;
    int32_t lastline = -1000;  // the tic of the last line
    std::string out;
};

inline Run &Current(void)
{
    static Run r;
    return r;
}

inline std::string &Out(void) { return Current().out; }

inline void Line(const char *tag, bool lifestart = false)
{
    char buf[256];
    snprintf(buf, sizeof buf,
             "%s tic %d state %d map %d x %d y %d angle %d health %d ammo %d score %d lives %d kills %d "
             "rnd %d hash %016llx\n",
             tag, (int)gamestate.TimeCount, (int)playstate, gamestate.episode * 10 + gamestate.mapon, player->x,
             player->y, player->angle, gamestate.health, gamestate.ammo, (int)gamestate.score, gamestate.lives,
             gamestate.killcount, RndIndex(), (unsigned long long)WorldHash(lifestart));
    Out() += buf;
}

// The input of a salted game: runs of walking, turning, strafing, shooting,
// using and standing drawn from the salt, and, while an enemy is in view,
// mostly turning on it and firing. It is made a frame at a time, just
// before the frame reads it, so it can look at the game; once made, the
// stream is a demo like any other.
struct RandomInput {
    uint64_t s;
    int left = 0;  // frames left of the current run
    uint8_t buttons = 0;
    int8_t x = 0, y = 0;
    bool burst = false;
    const byte *made = NULL;

    explicit RandomInput(uint64_t salt) : s(salt * 0x9E3779B97F4A7C15ull + 1) {}

    int Next(int n)
    {
        s ^= s >> 12;
        s ^= s << 25;
        s ^= s >> 27;
        return (int)((s * 2685821657736338717ull >> 33) % (uint64_t)n);
    }

    enum : uint8_t { attack = 1, strafe = 2, run = 4, use = 8 };

    void Run(int n, uint8_t b, int dx, int dy)
    {
        left = n;
        buttons = b;
        x = (int8_t)dx;
        y = (int8_t)dy;
        burst = false;
    }

    // Each draw is a statement of its own: draws passed as the arguments of
    // one call, or as the operands of one operator, come in whatever order
    // the compiler likes, and the same salt would play another game.
    int Sign(void) { return Next(2) ? 1 : -1; }

    void NewRun(void)
    {
        int what = Next(100);
        if (what < 35) {
            bool running = Next(4) == 0;
            int dx = Next(3) ? 0 : Next(31) - 15;
            int n = 4 + Next(13);
            Run(n, running ? run : 0, dx, running ? -70 : -35);
        } else if (what < 55) {
            int sign = Sign();
            int dx = sign * (20 + Next(41));
            int n = 2 + Next(9);
            Run(n, 0, dx, 0);
        } else if (what < 70) {
            Run(4 + Next(12), 0, 0, 0);
            burst = true;
        } else if (what < 82) {
            int dy = Next(2) ? -35 : 0;
            int n = 1 + Next(8);
            Run(n, use, 0, dy);
        } else if (what < 92) {
            int dy = Next(2) ? -35 : 0;
            int dx = Sign() * 35;
            int n = 3 + Next(8);
            Run(n, strafe, dx, dy);
        } else {
            int dy = Next(3) ? 0 : 35;
            uint8_t weapon = (uint8_t)(Next(2) ? 16 << Next(4) : 0);
            int n = 5 + Next(16);
            Run(n, weapon, 0, dy);
        }
    }

    // The nearest enemy drawn in the last frame that can still be hit.
    static objstruct *Target(void)
    {
        objstruct *best = NULL;
        int64_t bestd = 0;
        for (objstruct *ob = player->next; ob; ob = ob->next) {
            if ((ob->flags & (AF_VISIBLE | AF_HITTABLE)) != (AF_VISIBLE | AF_HITTABLE))
                continue;
            int64_t dx = ob->x - player->x, dy = ob->y - player->y;
            int64_t d = dx * dx + dy * dy;
            if (!best || d < bestd) {
                best = ob;
                bestd = d;
            }
        }
        return best;
    }

    void Make(byte *record)
    {
        objstruct *target = Target();
        if (target && Next(100) < 80) {
            double a = atan2((double)(player->y - target->y), (double)(target->x - player->x)) * 180 / M_PI;
            int want = ((int)lround(a) + 360) % 360;
            int diff = ((want - player->angle) % 360 + 540) % 360 - 180;  // -180 .. 179
            record[0] = diff > -6 && diff < 6 && Next(2) ? attack : 0;
            int dx = -5 * diff;
            record[1] = (byte)(int8_t)(dx > 60 ? 60 : dx < -60 ? -60 : dx);
            record[2] = (byte)(int8_t)(Next(5) ? 0 : Next(2) ? -35 : 35);
            return;
        }
        if (left <= 0)
            NewRun();
        left--;
        record[0] = burst ? (Next(3) ? 0 : attack) : buttons;
        record[1] = (byte)x;
        record[2] = (byte)y;
    }
};

inline RandomInput *&LiveInput(void)
{
    static RandomInput *input;
    return input;
}

// The play loop reads the clock once at the start of every frame: the
// state then is the one the last frame left. A new life starts at tic 0.
inline Uint32 FrameTicks(void)
{
    int32_t &lastline = Current().lastline;
    RandomInput *input = LiveInput();
    if (input && demoplayback && demoptr != input->made && demoptr + 3 <= lastdemoptr) {
        input->made = demoptr;
        input->Make(demoptr);
    }
    if (player && demoplayback && !playstate) {
        int32_t now = gamestate.TimeCount;
        const bool lifestart = now < lastline || lastline == -1000;
        if (lifestart)
            Current().startkills = gamestate.killcount;
        if (now / 35 != lastline / 35 || now < lastline) {
            lastline = now;
            Line("at", lifestart);
        }
    }
    return FakeTicks();
}

// --- start-up ---------------------------------------------------------------

// The start-up of main up to the title loop, in dir, with the default
// settings (a configuration file there is not read).
inline void Start(const char *dir)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (chdir(dir) != 0) {
        fprintf(stderr, "trace: cannot enter %s\n", dir);
        exit(1);
    }
    CLK_Clock = {FrameTicks, FakeDelay, SDL_WaitEvent};
    fullscreen = false;

    // The game's start-up without the configuration file or the saved
    // games, which would make a trace depend on what the folder holds.
    viewsize = 19;
    StartupQd(SU_ALL & ~(SU_CONFIG | SU_SAVES), NULL);
    US_InitRndT(false);
    RndIndex();
}

// --- the runs ----------------------------------------------------------------

inline void Summary(const char *what)
{
    char buf[160];
    snprintf(buf, sizeof buf, "# %s: %d frames, %d kills, %d deaths\n", what, Current().frames,
             Current().kills + gamestate.killcount - Current().startkills, Current().deaths);
    Out() += buf;
}

// A built-in demo, as the title loop plays it.
inline void PlayBuiltin(int demo)
{
    Current() = Run();
    PlayDemo(demo);
    Current().frames += gamestate.TimeCount / 4;
    Current().deaths += playstate == ex_died;
    Line("end");
    char what[32];
    snprintf(what, sizeof what, "demo %d", demo);
    Summary(what);
}

// Demo data from elsewhere (a file, a generated stream), played the way
// the built-in ones are. With lives, a death is followed by the death
// sequence and the level again from its start, as in a game, and the
// stream goes on; the run ends with the stream, the game or the level.
inline void PlayStream(std::vector<uint8_t> data, bool lives, const char *what)
{
    if (data.size() < 4 || (size_t)(data[1] | data[2] << 8) != data.size()) {
        fprintf(stderr, "trace: %s: the header does not give the length of the data\n", what);
        exit(1);
    }
    const int level = (int8_t)data[0];
    const int maxlevel = QD_SECOND_GAME ? 20 : 59;
    if (level < 0 || level > maxlevel || !mapheaderseg[level]) {
        fprintf(stderr, "trace: %s: no level %d in this data set\n", what, level);
        exit(1);
    }
    Current() = Run();
    NewGame(1, 0);
    gamestate.difficulty = 3;
    gamestate.mapon = (int16_t)level;
    demoptr = data.data() + 4;
    lastdemoptr = data.data() + data.size();
    backcolor = 15;
    fontcolor = 0;
    DrawPlayScreen();
    startgame = false;
    demoplayback = true;
    for (;;) {
        gamestate.score = gamestate.oldscore;
        SetupGameLevel();
        StartMusic();
        PlayLoop();
        StopMusic();
        Current().frames += gamestate.TimeCount / 4;
        if (playstate != ex_died)
            break;
        Current().deaths++;
        Line("died");
        if (!lives)
            break;
        Current().kills += gamestate.killcount - Current().startkills;
        Died();
        if (gamestate.lives < 0)
            break;
        fizzlein = true;
    }
    Line("end");
    demoplayback = false;
    demoptr = lastdemoptr = NULL;
    SD_StopDigitized();
    Summary(what);
}

// A salted game on a level: its input is made as it is played.
inline void PlayRandom(uint64_t salt, int level, int frames, const char *what)
{
    std::vector<uint8_t> data(4 + 3 * (size_t)frames, 0);
    data[0] = (uint8_t)level;
    data[1] = (uint8_t)(data.size() & 0xFF);
    data[2] = (uint8_t)(data.size() >> 8);
    RandomInput input(salt);
    LiveInput() = &input;
    PlayStream(data, true, what);
    LiveInput() = NULL;
}

} // namespace trace

#endif
