// Enemies, bosses, projectiles, ghosts, the victory run and the death
// camera.
//
// The order of the random draws in these routines is what recorded demos
// replay against: keep it.
#include "hv_act2.h"
#include "hv_act1.h"
#include "hv_agent.h"
#include "hv_draw.h"
#include "hv_game.h"
#include "hv_main.h"
#include "hv_menu.h"
#include "hv_numbers.h"
#include "hv_inter.h"
#include "hv_play.h"
#include "hv_state.h"
#include "qd_clock.h"
#include "qd_in.h"
#include "qd_sd.h"
#include "qd_us_1.h"
#include "qd_vh.h"
#include "qd_vl.h"
#if QD_SECOND_GAME
#endif

#include <math.h>
#include <stdlib.h>

/*
=============================================================================

                             STATE TABLES

=============================================================================
*/

#if QD_SECOND_GAME
#define KV_ROUTINE(fn) fn
#else
// In the first game each entry wrapped in KV_ROUTINE becomes NULL and its argument is discarded,
// so the routine it names need not exist in that build.
#define KV_ROUTINE(fn) NULL
#endif

// A negative position means there is no next state. The index is clamped to 0 a second time so
// that the untaken branch never forms a negative subscript out of a constant.
#define HV_LINK(pos) ((pos) < 0 ? (statestruct *)NULL : &statetable[(pos) < 0 ? 0 : (pos)])

// A record's place comes from its order in HV_STATE_TABLE, so the ST_ numbers have to follow that
// same order. Links between states, the names below and the numbers in saved games all depend on
// it.
#define HV_STATE_RECORD(name, rotate, shape, tics, think, action, next) \
    {rotate, (int16_t)(shape), tics, think, action, HV_LINK(ST_##next)},
// The table is deliberately not const: SpawnBossKind rewrites the tictime of some records while
// the game runs.
statestruct statetable[NUMSTATES] = {
    HV_STATE_TABLE(HV_STATE_RECORD, KV_ROUTINE)
};
#undef HV_STATE_RECORD

// Each state name becomes a reference into statetable, so taking the address of a named state
// gives a pointer that StatePosition can turn back into an index.
#define HV_STATE_REF(name, rotate, shape, tics, think, action, next) statestruct &name = statetable[ST_##name];
HV_STATE_TABLE(HV_STATE_REF, KV_ROUTINE)
#undef HV_STATE_REF

#define HV_STATE_STRING(name, rotate, shape, tics, think, action, next) #name,
static const char *const statenames[NUMSTATES] = {
    HV_STATE_TABLE(HV_STATE_STRING, KV_ROUTINE)
};
#undef HV_STATE_STRING

#if !QD_SECOND_GAME
// Only the address of this record matters here. It lies outside statetable, so StatePosition gives
// -1 for it and the naming and saving routines each need a branch of their own for it.
statestruct s_deathcam;
#endif

// Gives the index of a state in statetable, or -1 for a pointer outside it, such as the one to
// s_deathcam. Callers must test for -1 before using the result as an index.
int StatePosition(const statestruct *state)
{
    if (state < &statetable[0] || state >= &statetable[NUMSTATES])
        return -1;
    return (int)(state - statetable);
}

// Accepts any pointer, NULL included, because StateToSaveNumber calls it to word the message about
// a state it could not place.
const char *StateName(const statestruct *state)
{
    int pos = StatePosition(state);
    if (pos >= 0)
        return statenames[pos];
    if (state == &s_player)
        return "s_player";
    if (state == &s_attack)
        return "s_attack";
#if !QD_SECOND_GAME
    if (state == &s_deathcam)
        return "s_deathcam";
#endif
    return state ? "(unknown)" : "(none)";
}

// The first game's records lie in ascending order from s_grdstand, the
// second game's in descending order; s_attack lies one record after
// s_player in the first game and one before it in the second.
#if QD_SECOND_GAME
constexpr int32_t ATTACKNUMBER = -STATESTRUCT_FILESIZE;
// The record at STATE_BASEPOS gets number 0 and later ones count downwards: two places further on
// gives minus two times STATESTRUCT_FILESIZE, which TablePosition turns back into STATE_BASEPOS +
// 2.
static int32_t TableNumber(int pos) { return (int32_t)STATESTRUCT_FILESIZE * (STATE_BASEPOS - pos); }
static int TablePosition(int32_t number) { return STATE_BASEPOS - number / STATESTRUCT_FILESIZE; }
#else
constexpr int32_t ATTACKNUMBER = STATESTRUCT_FILESIZE;
// The death camera's marker has no place next to s_player; it takes the
// number of the next record along.
constexpr int32_t DEATHCAMNUMBER = 2 * STATESTRUCT_FILESIZE;
static int32_t TableNumber(int pos) { return (int32_t)STATESTRUCT_FILESIZE * (pos - STATE_BASEPOS); }
// This undoes TableNumber for whole multiples of the record size only. Division drops any
// remainder, so the caller has to reject uneven numbers first.
static int TablePosition(int32_t number) { return number / STATESTRUCT_FILESIZE + STATE_BASEPOS; }
#endif

// Player and actor numbers overlap: 0 is s_player for the player but the record at STATE_BASEPOS
// for an actor. The number therefore has a meaning only together with forplayer, and loading must
// pass the same value as saving did.
int32_t StateToSaveNumber(const statestruct *state, bool forplayer)
{
    if (forplayer) {
        if (state == &s_player)
            return 0;
        if (state == &s_attack)
            return ATTACKNUMBER;
#if !QD_SECOND_GAME
        if (state == &s_deathcam)
            return DEATHCAMNUMBER;
#endif
    } else {
        int pos = StatePosition(state);
        if (pos >= 0)
            return TableNumber(pos);
    }
    Quit("StateToSaveNumber: %s is no state a saved %s can hold", StateName(state), forplayer ? "player" : "actor");
    return 0;
}

// The inverse of StateToSaveNumber. It returns NULL for a number that matches no state, so the
// caller must check before using the result.
statestruct *SaveNumberToState(int32_t number, bool forplayer)
{
    if (forplayer) {
        if (number == 0)
            return &s_player;
        if (number == ATTACKNUMBER)
            return &s_attack;
#if !QD_SECOND_GAME
        if (number == DEATHCAMNUMBER)
            return &s_deathcam;
#endif
        return NULL;
    }
    // Without this test an uneven number would be rounded to a neighbouring record and accepted as
    // a valid state.
    if (number % STATESTRUCT_FILESIZE != 0)
        return NULL;
    int pos = TablePosition(number);
    if (pos < 0 || pos >= NUMSTATES)
        return NULL;
    return &statetable[pos];
}

/*
=============================================================================

                               HELPERS

=============================================================================
*/

constexpr int32_t SPDPATROL = 512;
constexpr int32_t SPDDOG = 1500;
constexpr int32_t RUNSPEED = 6000;

// Rows are difficulties 0 to 3 and columns are enemy_ numbers. SpawnStand and SpawnPatrol also add
// that enemy_ number to guardobj to get the class, so reordering the columns means reordering the
// classes with them.
const int16_t starthitpoints[4][NUMENEMIES] = {
    {25, 50, 100, 1, 850, 850, 200, 800, 45, 25, 25, 25, 25, 850, 850, 850, 5, 1450, 850, 1050, 950, 1250},
    {25, 50, 100, 1, 950, 950, 300, 950, 55, 25, 25, 25, 25, 950, 950, 950, 10, 1550, 950, 1150, 1050, 1350},
    {25, 50, 100, 1, 1050, 1550, 400, 1050, 55, 25, 25, 25, 25, 1050, 1050, 1050, 15, 1650, 1050, 1250, 1150, 1450},
    {25, 50, 100, 1, 1200, 2400, 500, 1200, 65, 25, 25, 25, 25, 1200, 1200, 1200, 25, 2000, 1200, 1400, 1300, 1600},
};

// The difficulty indexes the hit-point tables; a saved game can carry any.
static int Difficulty(void)
{
    int d = gamestate.difficulty;
    if (d < 0 || d > 3)
        Quit("Bad difficulty %d!", d);
    return d;
}

static inline int32_t Abs32(int32_t v)
{
    return v < 0 ? -v : v;
}

// The distance is the larger of the two axis distances, not their sum: 3 tiles across and 5 down
// count as 5.
static int TileDistance(const objstruct *ob)
{
    int dx = abs((int)ob->cellx - (int)player->cellx);
    int dy = abs((int)ob->celly - (int)player->celly);
    return dx > dy ? dx : dy;
}

// For a walking actor cellx and celly already name the tile it is heading for, so this puts it
// exactly on its destination and keeps small movement errors from adding up.
static inline void CentreOnTile(objstruct *ob)
{
    ob->x = ((int32_t)ob->cellx << TILESHIFT) + HALFTILE;
    ob->y = ((int32_t)ob->celly << TILESHIFT) + HALFTILE;
}

// An actor waiting at a door: true while it still has to wait. A door
// number comes from the actor's distleft, which a saved game can set.
static bool WaitAtDoor(objstruct *ob, bool retry)
{
    // A negative distleft encodes the door: -1 is door 0 and -3 is door 2. Callers come here only
    // when distleft is below zero, so the result is never negative. The 64-bit type keeps the
    // negation of the lowest 32-bit value from overflowing.
    int64_t door = -(int64_t)ob->distleft - 1;
    if (door >= MAXDOORS)
        Quit("Actor waits at door %lld, which cannot exist!", (long long)door);
    OpenDoor((int)door);
    int32_t phase = doorobjlist[door].phase;
    if (phase != dr_open)
        return true;
    // The door number is replaced by a full tile of walking, so the caller's loop goes on through
    // the doorway in the same frame.
    ob->distleft = TILEGLOBAL;
    if (retry)
        TryWalk(ob);
    return false;
}

/*
=============================================================================

                            COMMON ENEMIES

=============================================================================
*/

void SpawnStand(int which, int tilex, int tiley, int dir)
{
    statestruct *state;
    switch (which) {
    case enemy_guard: state = &s_grdstand; break;
    case enemy_officer: state = &s_ofcstand; break;
    case enemy_elite: state = &s_elitestand; break;
    case enemy_mutant: state = &s_mutstand; break;
    default:
        // No standing dog exists: the code yields nothing at all.
        return;
    }
    SpawnNewObj((unsigned)tilex, (unsigned)tiley, state);
    newobj->speed = SPDPATROL;
    if (!loadedgame)
        gamestate.killtotal++;

    // A standing enemy placed on the ambush marker has no area code of its own, so it borrows one
    // from a neighbour, trying west, south, north and east in that order. The first code above
    // AMBUSHTILE wins. The tilemap entry is cleared so that the marker does not stay behind as
    // something solid.
    if (GetMapPlane(0, tilex, tiley) == AMBUSHTILE) {
        SetTilemap(tilex, tiley, 0);
        word code;
        if ((code = GetMapPlane(0, tilex - 1, tiley)) > AMBUSHTILE)
            ;
        else if ((code = GetMapPlane(0, tilex, tiley + 1)) > AMBUSHTILE)
            ;
        else if ((code = GetMapPlane(0, tilex, tiley - 1)) > AMBUSHTILE)
            ;
        else if ((code = GetMapPlane(0, tilex + 1, tiley)) > AMBUSHTILE)
            ;
        else
            code = AMBUSHTILE;
        // The map itself is changed as well, so later reads of this tile find the borrowed area
        // code and not the marker.
        SetMapPlane(0, tilex, tiley, code);
        // With no area neighbour the area names none and never connects.
        newobj->area = (uint8_t)(code - AREATILE);
        newobj->flags |= AF_AMBUSH;
    }

    newobj->actorclass = guardobj + which;
    newobj->hitpoints = starthitpoints[Difficulty()][which];
    // Spawn directions count quarter turns while actors use eight directions, so 1 (north) becomes
    // 2 and 3 (south) becomes 6.
    newobj->dir = dir * 2;
    newobj->flags |= AF_HITTABLE;
}

void SpawnPatrol(int which, int tilex, int tiley, int dir)
{
    statestruct *state;
    int32_t speed = SPDPATROL;
    switch (which) {
    case enemy_guard: state = &s_grdpath1; break;
    case enemy_officer: state = &s_ofcpath1; break;
    case enemy_elite: state = &s_elitepath1; break;
    case enemy_dog: state = &s_dogpath1; speed = SPDDOG; break;
    case enemy_mutant: state = &s_mutpath1; break;
    default: return;
    }
    SpawnNewObj((unsigned)tilex, (unsigned)tiley, state);
    newobj->speed = speed;
    if (!loadedgame)
        gamestate.killtotal++;

    newobj->actorclass = guardobj + which;
    newobj->dir = dir * 2;
    newobj->hitpoints = starthitpoints[Difficulty()][which];
    // One whole tile lies ahead, which matches the move of cellx and celly to the neighbouring
    // tile further down.
    newobj->distleft = TILEGLOBAL;
    newobj->flags |= AF_HITTABLE;
    newobj->activity = ac_yes;

    // It starts one tile short of the neighbour it heads for.
    int cellx = newobj->cellx, celly = newobj->celly;
    switch (dir) {
    case 0: cellx++; break;
    case 1: celly--; break;
    case 2: cellx--; break;
    case 3: celly++; break;
    }
    // On an open map border that neighbour is off the map, where its first
    // walk would end the program; it ends here, before anything uses the tile.
    if (!InMap(cellx, celly))
        Quit("T_Path hit a wall at %u,%u, dir %u", (unsigned)(uint16_t)cellx, (unsigned)(uint16_t)celly,
             (unsigned)newobj->dir);
    // A walking actor occupies the tile it is going to, not the one it is leaving. The old entry
    // has to be cleared before cellx and celly change, or the start tile would stay occupied.
    SetActorat(newobj->cellx, newobj->celly, 0);
    newobj->cellx = (uint16_t)cellx;
    newobj->celly = (uint16_t)celly;
    SetActorat(newobj->cellx, newobj->celly, (uintptr_t)newobj);
}

void SpawnDeadGuard(int tilex, int tiley)
{
    SpawnNewObj((unsigned)tilex, (unsigned)tiley, &s_grddie4);
    newobj->actorclass = inertobj;
#if QD_SECOND_GAME
    newobj->flags |= AF_SOFTMARK;
#else
    if (!demorecord && !demoplayback)
        newobj->flags |= AF_SOFTMARK;
#endif
}

void T_Stand(objstruct *ob)
{
    SightPlayer(ob);
}

// Codes 90 to 97 in map plane 1 are turning points giving directions 0 to 7, so 94 sets direction
// 4. Any other code keeps the present direction and the actor walks straight on. If TryWalk fails,
// dir becomes nodir and T_Path tries again on its next call.
void SelectPathDir(objstruct *ob)
{
    int spot = GetMapPlane(1, ob->cellx, ob->celly) - 90;
    if (spot >= 0 && spot < 8)
        ob->dir = spot;
    ob->distleft = TILEGLOBAL;
    if (!TryWalk(ob))
        ob->dir = nodir;
}

void T_Path(objstruct *ob)
{
    if (SightPlayer(ob))
        return;
    if (ob->dir == nodir) {
        SelectPathDir(ob);
        if (ob->dir == nodir)
            return;
    }
    // This is the whole distance for the frame, and the loop may spend it over several tiles. With
    // speed 512 and 4 tics it is 2048; if 1000 is left to the tile centre, the actor lands there
    // and the remaining 1048 goes into the next direction.
    int32_t move = ob->speed * tics;
    while (move) {
        if (ob->distleft < 0 && WaitAtDoor(ob, !DemoRules()))
            return;
        if (move < ob->distleft) {
            MoveObj(ob, move);
            return;
        }
        if (ob->cellx >= MAPSIZE || ob->celly >= MAPSIZE)
            Quit("T_Path hit a wall at %u,%u, dir %u", (unsigned)ob->cellx, (unsigned)ob->celly, (unsigned)ob->dir);
        CentreOnTile(ob);
        // This must come before SelectPathDir, which overwrites distleft with the length of the
        // next step.
        move -= ob->distleft;
        SelectPathDir(ob);
        if (ob->dir == nodir)
            return;
    }
}

static void PickChaseDir(objstruct *ob, bool dodge)
{
    if (dodge)
        SelectDodgeDir(ob);
    else
        SelectChaseDir(ob);
}

// This frame's walk of a chasing actor: a new direction at every tile centre,
// away from the player once flee is set. Doors are waited at with retry.
static void ChaseMove(objstruct *ob, bool dodge, bool flee, bool retry)
{
    // The first choice ignores flee. An actor without a direction starts with a normal chase or
    // dodge step and turns away from the player at the next tile centre.
    if (ob->dir == nodir) {
        PickChaseDir(ob, dodge);
        if (ob->dir == nodir)
            return;
    }

    int32_t move = ob->speed * tics;
    while (move) {
        if (ob->distleft < 0 && WaitAtDoor(ob, retry))
            return;
        if (move < ob->distleft) {
            MoveObj(ob, move);
            return;
        }
        CentreOnTile(ob);
        move -= ob->distleft;
        if (flee)
            SelectRunDir(ob);
        else
            PickChaseDir(ob, dodge);
        if (ob->dir == nodir)
            return;
    }
}

// The same for an actor that never waits at doors, choosing its direction
// the one way throughout.
static void OpenWalk(objstruct *ob, void (*select)(objstruct *))
{
    if (ob->dir == nodir) {
        select(ob);
        if (ob->dir == nodir)
            return;
    }
    // The routine passed as select must leave distleft at zero or above. A negative door number
    // would not be recognised here, and subtracting it would lengthen the move.
    int32_t move = ob->speed * tics;
    while (move) {
        if (move < ob->distleft) {
            MoveObj(ob, move);
            return;
        }
        CentreOnTile(ob);
        move -= ob->distleft;
        select(ob);
        if (ob->dir == nodir)
            return;
    }
}

void T_Chase(objstruct *ob)
{
    // A_StartDeathCam sets this flag, so chasing actors stand still while the kill is shown again.
    if (gamestate.victoryflag)
        return;

    bool dodge = false;
    if (CheckLine(ob)) {
        ob->outofsight = 0;
        unsigned dist = (unsigned)TileDistance(ob);
        unsigned chance;
        // The rules differ in when an actor counts as point blank. Under DemoRules an adjacent
        // tile with less than 0x4000 left to walk is enough; otherwise the real positions must lie
        // within 0x13FFF on both axes. Both paths lead to the same single draw below.
        if (DemoRules()) {
            if (!dist || (dist == 1 && ob->distleft < 0x4000))
                chance = 300;
            else
                chance = ((unsigned)tics << 4) / dist;
        } else {
            // Distance zero has to be caught first because the next branch divides by it.
            if (!dist) {
                chance = 300;
            } else {
                // The chance grows with the frame time and falls with distance, so the rate of
                // fire does not hang on the frame rate: 4 tics at 8 tiles give 64 / 8 = 8, at 2
                // tiles 32.
                chance = ((unsigned)tics << 4) / dist;
                if (dist == 1 && Abs32(ob->x - player->x) <= 0x13FFF && Abs32(ob->y - player->y) <= 0x13FFF)
                    chance = 300;
            }
        }
        if ((unsigned)US_RndT() < chance) {
            int32_t attack = ClassInfo(ob->actorclass).attack.shoot;
            // A class with no shooting state keeps its current state but still loses its move for
            // this frame, since the return applies either way.
            if (attack != ST_NONE)
                NewState(ob, ClassState(attack));
            return;
        }
        // An actor that sees the player but did not attack approaches by SelectDodgeDir; without a
        // clear line it uses SelectChaseDir.
        dodge = true;
    } else {
        ob->outofsight = 1;
    }

    ChaseMove(ob, dodge, false, !DemoRules());
}

void T_DogChase(objstruct *ob)
{
    if (ob->dir == nodir) {
        SelectDodgeDir(ob);
        if (ob->dir == nodir)
            return;
    }
    int32_t move = ob->speed * tics;
    while (move) {
        // This frame's movement is taken off before the comparison, so the dog leaps as soon as it
        // could come within a tile of the player on both axes. The test is repeated with the
        // remaining move after each tile centre.
        int32_t dx = Abs32(player->x - ob->x) - move;
        int32_t dy = Abs32(player->y - ob->y) - move;
        if (dx <= TILEGLOBAL && dy <= TILEGLOBAL) {
            NewState(ob, &s_dogjump1);
            return;
        }
        if (move < ob->distleft) {
            MoveObj(ob, move);
            return;
        }
        CentreOnTile(ob);
        move -= ob->distleft;
        SelectDodgeDir(ob);
        if (ob->dir == nodir)
            return;
    }
}

void T_Bite(objstruct *ob)
{
    PlaySoundLocActor(SND_DOGBITE, ob);
    int32_t dx = Abs32(player->x - ob->x);
    int32_t dy = Abs32(player->y - ob->y);
    if (dx <= 2 * TILEGLOBAL && dy <= 2 * TILEGLOBAL) {
        // The second draw is made only when the first one hits. Drawing both numbers up front
        // would shift the random sequence for everything that follows.
        if (US_RndT() < 180)
            TakeDamage(US_RndT() >> 4, ob);
    }
}

void T_Shoot(objstruct *ob)
{
    if (!AreaConnected(ob->area))
        return;

    // A blocked line skips the draws and the damage, but the shot is still heard below. Only an
    // actor in an unconnected area is wholly silent.
    if (CheckLine(ob)) {
        int dist = TileDistance(ob);
        // Sharpshooters fire as if closer: 6 tiles count as 4, and 2 count as 1, which also moves
        // them into the strongest damage band.
        if (ClassInfo(ob->actorclass).attack.sharpshooter)
            dist = dist * 2 / 3;

        int hitchance = thrustspeed >= RUNSPEED ? 160 : 256;
        // At 6 tiles a visible shooter against a running player gets 160 - 96 = 64, while an
        // unseen one against a slow player gets 256 - 48 = 208. Far enough away the chance drops
        // to zero or below and the shot cannot hit.
        hitchance -= (ob->flags & AF_VISIBLE) ? dist * 16 : dist * 8;

        if (US_RndT() < hitchance) {
            int damage;
            if (dist < 2)
                damage = US_RndT() >> 2;
            else if (dist < 4)
                damage = US_RndT() >> 3;
            else
                damage = US_RndT() >> 4;
            TakeDamage(damage, ob);
        }
    }

    PlaySoundLocActor(ClassInfo(ob->actorclass).attack.shot, ob);
}

void A_DeathScream(objstruct *ob)
{
    const classdeath_t &death = ClassInfo(ob->actorclass).death;
#if QD_SECOND_GAME
    const bool raremap = gamestate.mapon == 18 || gamestate.mapon == 19;
#else
    const bool raremap = gamestate.mapon == 9;
#endif
    // The draw comes before the test of death.common, so on these maps it is spent for each dying
    // class whether or not it can give the rare scream. Swapping the two would change the random
    // sequence that demos depend on.
    if (raremap && !US_RndT() && death.common) {
        PlaySoundLocActor(SND_RARESCREAM, ob);
        return;
    }

    static const soundnames guardscreams[8] = {SND_SCREAM1, SND_SCREAM2, SND_SCREAM3, SND_SCREAM4,
                                               SND_SCREAM5, SND_SCREAM6, SND_SCREAM7, SND_SCREAM8};
    soundnames sound = death.anyscream ? guardscreams[US_RndT() % 8] : death.scream;
    if (sound == NOSOUND)
        return;
    if (death.placed)
        PlaySoundLocActor(sound, ob);
    else
        SD_PlaySound(sound);
}

void A_Gurgle(objstruct *ob)
{
    (void)ob;
    SD_PlaySound(SND_GURGLE);
}

/*
=============================================================================

                              PROJECTILES

=============================================================================
*/

int ProjectileAngle(int32_t fromx, int32_t fromy, int32_t tox, int32_t toy)
{
    // Map y grows downwards while angles turn counterclockwise, so y is subtracted the other way
    // round. A target straight above the source gives 90 degrees.
    float deltay = (float)(fromy - toy);
    float deltax = (float)(tox - fromx);
    float angle = (float)atan2((double)deltay, (double)deltax);
    // atan2 answers between minus and plus half a turn. Adding a full turn to negative results
    // turns -90 degrees into 270, so the angle can index the tables.
    if (angle < 0)
        angle = (float)(6.283185314 + angle);
    int iangle = (int)(angle / 6.283185314 * 360.0);
    // A full turn read back from a float is the same as none.
    if (iangle >= ANGLES)
        iangle -= ANGLES;
    return iangle;
}

static bool SquareClear(const objstruct *ob, int32_t size)
{
    int32_t x = ob->x, y = ob->y;
    // These are the tiles touched by a square reaching size to each side of the actor, so a
    // position near a tile edge checks the neighbours too.
    int xl = (x - size) >> TILESHIFT;
    int xh = (x + size) >> TILESHIFT;
    int yl = (y - size) >> TILESHIFT;
    int yh = (y + size) >> TILESHIFT;
    for (int tx = xl; tx <= xh; tx++) {
        for (int ty = yl; ty <= yh; ty++) {
            uintptr_t check = GetActorat(tx, ty);
            // Nonzero values below ACTORAT_FIRSTACTOR block the square. Larger ones are pointers
            // to actors, as SpawnPatrol stores them, and do not count as obstacles, so a
            // projectile flies through other actors.
            if (check && check < ACTORAT_FIRSTACTOR)
                return false;
        }
    }
    return true;
}

bool ProjectileTryMove(objstruct *ob)
{
    return SquareClear(ob, 0x2000);
}

bool CheckPosition(objstruct *ob)
{
    return SquareClear(ob, PLAYERSIZE);
}

void T_Projectile(objstruct *ob)
{
    int angle = ob->angle;
    // A saved game can carry any angle; the tables hold one turn.
    if (angle < 0 || angle >= ANGLES)
        Quit("T_Projectile: bad angle %d!", angle);

    int32_t speed = ob->speed * tics;
    int32_t deltax = FixedMul(speed, costable[angle]);
    // The sign is reversed for the same reason as in ProjectileAngle: a positive sine means moving
    // up the map, towards smaller y.
    int32_t deltay = -FixedMul(speed, sintable[angle]);
    if (deltax > TILEGLOBAL)
        deltax = TILEGLOBAL;
    if (deltay > TILEGLOBAL)
        deltay = TILEGLOBAL;
    ob->x += deltax;
    ob->y += deltay;

    if (!ProjectileTryMove(ob)) {
        int32_t boom = ClassInfo(ob->actorclass).attack.boom;
        if (boom != ST_NONE)
            PlaySoundLocActor(SND_EXPLOSION, ob);
        ob->state = ClassState(boom);
        return;
    }

    if (Abs32(ob->x - player->x) < 0xC000 && Abs32(ob->y - player->y) < 0xC000) {
        const classattack_t &attack = ClassInfo(ob->actorclass).attack;
        // A draw of 200 with a hitbase of 20 gives 25 + 20 = 45. A class without hits makes no
        // draw and calls TakeDamage with 0, yet its projectile is used up all the same.
        int damage = attack.hits ? (US_RndT() >> 3) + attack.hitbase : 0;
        TakeDamage(damage, ob);
        ob->state = NULL;
        return;
    }

    // The tile is updated only after a free flight. A projectile stopped by a wall keeps the last
    // tile it flew through, not the one inside the wall.
    ob->cellx = (uint16_t)(ob->x >> TILESHIFT);
    ob->celly = (uint16_t)(ob->y >> TILESHIFT);
}

void A_Smoke(objstruct *ob)
{
    // GetNewActor leaves the new actor in newobj. Since SpawnNewObj is not used, the state, its
    // remaining time and the position have to be filled in by hand.
    GetNewActor();
#if QD_SECOND_GAME
    newobj->state = ob->actorclass == rocket2obj ? &s_r2smoke1 : &s_smoke1;
#else
    newobj->state = &s_smoke1;
#endif
    newobj->ticsleft = 6;
    newobj->cellx = ob->cellx;
    newobj->celly = ob->celly;
    newobj->x = ob->x;
    newobj->y = ob->y;
    newobj->actorclass = inertobj;
    newobj->activity = ac_yes;
    // The flags are assigned, not added, so AF_NOMARK is the only one set.
    newobj->flags = AF_NOMARK;
}

/*
=============================================================================

                                GHOSTS

=============================================================================
*/

void T_Ghosts(objstruct *ob)
{
    // Ghosts never use the dodging choice and never wait at doors.
    OpenWalk(ob, SelectChaseDir);
}

#if !QD_SECOND_GAME

void SpawnGhosts(int which, int tilex, int tiley)
{
    statestruct *state;
    switch (which) {
    case enemy_ghost1: state = &s_ghost1chase1; break;
    case enemy_ghost2: state = &s_ghost2chase1; break;
    case enemy_ghost3: state = &s_ghost3chase1; break;
    case enemy_ghost4: state = &s_ghost4chase1; break;
    default: return;
    }
    SpawnNewObj((unsigned)tilex, (unsigned)tiley, state);
    newobj->actorclass = ghostobj;
    newobj->speed = 1500;
    newobj->dir = east;
    // Unlike the other living enemies, a ghost is given neither hit points nor AF_HITTABLE here.
    newobj->flags |= AF_AMBUSH;
    // Counted as killed from the start, so they never spoil the ratio.
    if (!loadedgame) {
        gamestate.killtotal++;
        gamestate.killcount++;
    }
}

/*
=============================================================================

                                BOSSES

=============================================================================
*/

static void SpawnBossKind(int tilex, int tiley, statestruct *first, int32_t cls, int kind, statestruct *hold)
{
    // With sampled screams the dying boss holds the frame long enough.
    if (hold)
        hold->tictime = DigiMode != digi_Off ? 140 : 5;
    SpawnNewObj((unsigned)tilex, (unsigned)tiley, first);
    newobj->speed = SPDPATROL;
    newobj->actorclass = cls;
    newobj->hitpoints = starthitpoints[Difficulty()][kind];
    newobj->dir = nodir;
    newobj->flags |= AF_HITTABLE | AF_AMBUSH;
    if (!loadedgame)
        gamestate.killtotal++;
}

void SpawnBoss(int tilex, int tiley)
{
    SpawnBossKind(tilex, tiley, &s_bossstand, bossobj, enemy_boss, NULL);
}

void SpawnZirudo(int tilex, int tiley)
{
    SpawnBossKind(tilex, tiley, &s_zirudostand, zirudoobj, enemy_zirudo, NULL);
}

void SpawnRodevid(int tilex, int tiley)
{
    SpawnBossKind(tilex, tiley, &s_rodevidstand, rodevidobj, enemy_rodevid, &s_rodeviddie2);
}

void SpawnDede(int tilex, int tiley)
{
    SpawnBossKind(tilex, tiley, &s_dedestand, dedeobj, enemy_dede, &s_dededie2);
}

void SpawnFat(int tilex, int tiley)
{
    SpawnBossKind(tilex, tiley, &s_fatstand, fatobj, enemy_fat, &s_fatdie2);
}

void SpawnFakeVorlag(int tilex, int tiley)
{
    SpawnBossKind(tilex, tiley, &s_fakestand, fakeobj, enemy_fake, NULL);
}

void SpawnVorlag(int tilex, int tiley)
{
    SpawnBossKind(tilex, tiley, &s_armourstand, vorlagobj, enemy_vorlag, &s_vorlagdie2);
}

// Rodevid, Dede and Fat keep their distance and throw.
static void ThrowerThink(objstruct *ob, statestruct *attack)
{
    int dist = TileDistance(ob);
    bool dodge = false;
    if (CheckLine(ob)) {
        ob->outofsight = 0;
        // The draw comes before the check for a free actor slot, so it is spent even when nothing
        // could be thrown. The slot is wanted for the projectile. With 4 tics the draw must be
        // below 32, whatever the distance.
        if (US_RndT() < (tics << 3) && objfreelist) {
            NewState(ob, attack);
            return;
        }
        dodge = true;
    } else {
        ob->outofsight = 1;
    }

    // Within 4 tiles the thrower chooses its way by SelectRunDir at each tile centre; from 4 tiles
    // on it closes in again.
    ChaseMove(ob, dodge, dist < 4, true);
}

void T_Rodevid(objstruct *ob)
{
    ThrowerThink(ob, &s_rodevidshoot1);
}

void T_Dede(objstruct *ob)
{
    ThrowerThink(ob, &s_dedeshoot1);
}

void T_Fat(objstruct *ob)
{
    ThrowerThink(ob, &s_fatshoot1);
}

void T_Fake(objstruct *ob)
{
    if (CheckLine(ob)) {
        ob->outofsight = 0;
        // At 4 tics the draw must fall below 8, a quarter of the limit used in ThrowerThink. Here
        // too the draw is made before the slot check.
        if (US_RndT() < (tics << 1) && objfreelist) {
            NewState(ob, &s_fakeshoot1);
            return;
        }
    } else {
        ob->outofsight = 1;
    }

    OpenWalk(ob, SelectDodgeDir);
}

static void Launch(objstruct *ob, statestruct *first, int32_t cls, int32_t speed, soundnames sound)
{
    // The shot is aimed once, at the player's position at this moment. T_Projectile follows the
    // stored angle and does not home in.
    int angle = ProjectileAngle(ob->x, ob->y, player->x, player->y);
    GetNewActor();
    newobj->state = first;
    newobj->ticsleft = 1;
    newobj->cellx = ob->cellx;
    newobj->celly = ob->celly;
    newobj->x = ob->x;
    newobj->y = ob->y;
    newobj->dir = nodir;
    newobj->angle = (int16_t)angle;
    // The class decides what the shot does later: T_Projectile looks up its damage and explosion
    // by it.
    newobj->actorclass = cls;
    newobj->speed = speed;
    newobj->flags = AF_NOMARK;
    newobj->activity = ac_yes;
    // The sound is placed at the new actor, so it must come after the position has been copied.
    PlaySoundLocActor(sound, newobj);
}

void T_RodevidThrow(objstruct *ob)
{
    Launch(ob, &s_needle1, needleobj, 0x2000, SND_NEEDLE);
}

void T_DedeThrow(objstruct *ob)
{
    Launch(ob, &s_rocket, rocketobj, 0x2000, SND_MISSILE);
}

void T_FakeFire(objstruct *ob)
{
    // The slot that T_Fake saw free when the attack began may be taken by now, so it is checked
    // again and the actor goes back to chasing.
    if (!objfreelist) {
        NewState(ob, &s_fakechase1);
        return;
    }
    Launch(ob, &s_fire1, fireobj, 0x1200, SND_FLAME);
}

void A_VorlagMorph(objstruct *ob)
{
    static const int16_t morphhitpoints[4] = {500, 700, 800, 900};

    // The new actor takes over the exact position, remaining distance and direction, so a walk in
    // mid-tile continues without a jump. The flags are carried over too, but AF_HITTABLE is
    // switched on and AF_SOFTMARK off. Nothing is added to killtotal here.
    SpawnNewObj(ob->cellx, ob->celly, &s_vorlagchase1);
    newobj->speed = 2560;
    newobj->x = ob->x;
    newobj->y = ob->y;
    newobj->distleft = ob->distleft;
    newobj->dir = ob->dir;
    newobj->flags = (ob->flags | AF_HITTABLE) & ~AF_SOFTMARK;
    newobj->actorclass = realvorlagobj;
    newobj->hitpoints = morphhitpoints[Difficulty()];
}

void A_ArmourSound(objstruct *ob)
{
    if (AreaConnected(ob->area))
        PlaySoundLocActor(SND_CLANK, ob);
}

/*
=============================================================================

                              VICTORY RUN

=============================================================================
*/

constexpr int32_t HERORUNSPEED = 2048;
constexpr int32_t HEROJUMPSPEED = 680;

void SpawnHeroVictory(void)
{
    // The hero's tile is one south of the player's, although x and y are set to the player's exact
    // position just after.
    SpawnNewObj(player->cellx, player->celly + 1u, &s_herorun1);
    newobj->x = player->x;
    newobj->y = player->y;
    newobj->actorclass = heroobj;
    newobj->dir = north;
    // T_HeroRun counts this down by one at each tile centre it reaches, and starts the jump at the
    // sixth.
    newobj->scratch1 = 6;
}

void T_HeroRun(objstruct *ob)
{
    int32_t move = HERORUNSPEED * tics;
    while (move) {
        if (move < ob->distleft) {
            MoveObj(ob, move);
            return;
        }
        CentreOnTile(ob);
        move -= ob->distleft;
        // The direction is chosen before the count is tested, so the jump begins with a fresh
        // distleft from SelectPathDir.
        SelectPathDir(ob);
        if (!--ob->scratch1) {
            NewState(ob, &s_herojump1);
            return;
        }
    }
}

void T_HeroJump(objstruct *ob)
{
    MoveObj(ob, HEROJUMPSPEED * tics);
}

void T_HeroYell(objstruct *ob)
{
    PlaySoundLocActor(SND_HEROYELL, ob);
}

void T_HeroDone(objstruct *ob)
{
    (void)ob;
    playstate = ex_victorious;
}

/*
=============================================================================

                              DEATH CAMERA

=============================================================================
*/

// The search has no end of its own: a line that leaves the map finds no
// clear spot, and the kill position stays.
void DeathCamBackOff(objstruct *ob, int angle)
{
    int32_t killx = gamestate.killx, killy = gamestate.killy;
    // The camera starts 0x14000 away from the actor and moves back by 0x1000 at a time until the
    // player fits.
    for (int32_t dist = 0x14000;; dist += 0x1000) {
        // Cosine is subtracted and sine added, the reverse of the step in T_Projectile. The camera
        // thus moves against its own line of sight and keeps facing the actor.
        int32_t x = ob->x - FixedMul(dist, costable[angle]);
        int32_t y = ob->y + FixedMul(dist, sintable[angle]);
        if (!InMap(x >> TILESHIFT, y >> TILESHIFT) || x < 0 || y < 0) {
            player->x = killx;
            player->y = killy;
            return;
        }
        // The player is moved before the test because CheckPosition reads the position from the
        // object itself.
        player->x = x;
        player->y = y;
        if (CheckPosition(player))
            return;
    }
}

void A_StartDeathCam(objstruct *ob)
{
    FinishPaletteShifts();
    CLK_Sleep(800);

    // This routine serves both ends of the replay. The first call sets up the camera and raises
    // victoryflag; a call that finds the flag already raised ends the level instead.
    if (gamestate.victoryflag) {
        playstate = ex_victorious;
        return;
    }
    if (usedoublebuffering)
        VH_UpdateScreen();
    gamestate.victoryflag = 1;

    // At view size 21 the whole screen is cleared; at other sizes the status bar at the bottom is
    // left standing.
    unsigned h = viewsize == 21 ? screenHeight : screenHeight - STATUSLINES * scaleFactor;
    VL_BarScaledCoord(0, 0, (int)screenWidth, (int)h, bordercol);
    FizzleFade(screenBuffer, 0, 0, screenWidth, h, 70, false);

    static const char message[] = "Let's see that again!";
    if (bordercol == 127) {
        CacheLump(L_GUYPIC, L_LASTPIC);
        Write(0, 7, message);
    } else {
        // The font chunk must be loaded before fontnumber 1 is printed with and is released right
        // after. The background colour matches the cleared screen, so no box shows around the
        // text.
        CA_CacheGrChunk(STARTFONT + 1);
        fontnumber = 1;
        fontcolor = 15;
        backcolor = bordercol;
        PrintX = 68;
        PrintY = 45;
        US_Print(message);
        UNCACHEGRCHUNK(STARTFONT + 1);
    }
    VH_UpdateScreen();
    if (usedoublebuffering)
        VH_UpdateScreen();

    IN_UserInput(300);

    player->state = &s_deathcam;
    // The player goes back to the kill position first, since the viewing angle is measured from
    // there to the actor and DeathCamBackOff then works along that angle.
    player->x = gamestate.killx;
    player->y = gamestate.killy;

    int angle = ProjectileAngle(player->x, player->y, ob->x, ob->y);
    player->angle = (int16_t)angle;
    DeathCamBackOff(ob, angle);

    // DeathCamBackOff changes only x and y, so the values derived from them are brought up to date
    // here; otherwise they would still describe the old place.
    plux = (uint16_t)(player->x >> 8);
    pluy = (uint16_t)(player->y >> 8);
    player->cellx = (uint16_t)(player->x >> TILESHIFT);
    player->celly = (uint16_t)(player->y >> TILESHIFT);

    DrawPlayBorder();
    fizzlein = true;

    // The replay state is looked up by class. A class without one keeps its current state.
    int32_t replay = ClassInfo(ob->actorclass).death.deathcam;
    if (replay != ST_NONE)
        NewState(ob, ClassState(replay));
}

#endif
