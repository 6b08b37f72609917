// Actor movement on the tile grid, direction choice, sight, damage and death.
//
// The order in which directions are tried and the points where a random
// number is drawn are what recorded demos replay against: keep them.
#include "hv_state.h"
#include "hv_act1.h"
#include "hv_act2.h"
#include "hv_agent.h"
#include "hv_numbers.h"
#include "hv_play.h"
#include "qd_sd.h"
#include "qd_us_1.h"

#include <stdlib.h>

const int32_t opposite[9] = {west, southwest, south, southeast, east, northeast, north, northwest, nodir};

const int32_t diagonal[9][9] = {
    /* east */ {nodir, nodir, northeast, nodir, nodir, nodir, southeast, nodir, nodir},
    /* ne   */ {nodir, nodir, nodir, nodir, nodir, nodir, nodir, nodir, nodir},
    /* north*/ {northeast, nodir, nodir, nodir, northwest, nodir, nodir, nodir, nodir},
    /* nw   */ {nodir, nodir, nodir, nodir, nodir, nodir, nodir, nodir, nodir},
    /* west */ {nodir, nodir, northwest, nodir, nodir, nodir, southwest, nodir, nodir},
    /* sw   */ {nodir, nodir, nodir, nodir, nodir, nodir, nodir, nodir, nodir},
    /* south*/ {southeast, nodir, nodir, nodir, southwest, nodir, nodir, nodir, nodir},
    /* se   */ {nodir, nodir, nodir, nodir, nodir, nodir, nodir, nodir, nodir},
    /* none */ {nodir, nodir, nodir, nodir, nodir, nodir, nodir, nodir, nodir},
};

static inline uint8_t AreaAt(int tilex, int tiley)
{
    return (uint8_t)((GetMapPlane(0, tilex, tiley) & 0xFF) - AREATILE);
}

/*
=============================================================================

                                MOVEMENT

=============================================================================
*/

void NewState(objstruct *ob, statestruct *state)
{
    ob->state = state;
    ob->ticsleft = state->tictime;
}

void SpawnNewObj(unsigned tilex, unsigned tiley, statestruct *state)
{
    GetNewActor();
    newobj->state = state;
    if (state->tictime) {
        int16_t start = (int16_t)(US_RndT() % state->tictime);
        if (!DemoRules())
            start++;
        newobj->ticsleft = start;
    } else {
        newobj->ticsleft = 0;
    }
    newobj->cellx = (uint16_t)tilex;
    newobj->celly = (uint16_t)tiley;
    newobj->x = ((int32_t)tilex << TILESHIFT) + HALFTILE;
    newobj->y = ((int32_t)tiley << TILESHIFT) + HALFTILE;
    newobj->dir = nodir;
    SetActorat((int)tilex, (int)tiley, (uintptr_t)newobj);
    newobj->area = AreaAt((int)tilex, (int)tiley);
}

static const int8_t dirstep[9][2] = {
    {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {0, 0},
};

static inline bool HittableActor(uintptr_t entry)
{
    return IsActorEntry(entry) && (((objstruct *)entry)->flags & AF_HITTABLE);
}

// Any wall or door, open or not, or a living body.
static bool StrictBlocked(int x, int y)
{
    uintptr_t entry = GetActorat(x, y);
    if (!entry)
        return false;
    if (!IsActorEntry(entry))
        return true;
    return HittableActor(entry);
}

static bool DoorShy(int32_t cls)
{
    return cls == dogobj || cls == fakeobj || cls == ghostobj || cls == revenantobj;
}

bool TryWalk(objstruct *ob)
{
    int32_t dir = ob->dir;
    if ((uint32_t)dir > nodir)
        Quit("Walk: Bad dir");

    int cx = ob->cellx, cy = ob->celly;
    int dx = dirstep[dir][0], dy = dirstep[dir][1];

    if (ob->actorclass == inertobj) {
        ob->cellx = (uint16_t)(cx + dx);
        ob->celly = (uint16_t)(cy + dy);
    } else if (dir == nodir) {
        return false;
    } else if (dx && dy) {
        // No class opens doors diagonally, and no corner may be cut.
        if (StrictBlocked(cx + dx, cy + dy) || StrictBlocked(cx + dx, cy) || StrictBlocked(cx, cy + dy))
            return false;
        ob->cellx = (uint16_t)(cx + dx);
        ob->celly = (uint16_t)(cy + dy);
    } else {
        int tx = cx + dx, ty = cy + dy;
        if (DoorShy(ob->actorclass)) {
            if (StrictBlocked(tx, ty))
                return false;
        } else {
            uintptr_t entry = GetActorat(tx, ty);
            if (entry && !IsActorEntry(entry)) {
                int door = (int)entry - BIT_DOOR;
                // Only entries naming a door of this level open anything.
                if (entry < BIT_DOOR || door >= doornum)
                    return false;
                if (DemoRules()) {
                    ob->cellx = (uint16_t)tx;
                    ob->celly = (uint16_t)ty;
                }
                OpenDoor(door);
                ob->distleft = -(door + 1);
                return true;
            }
            if (HittableActor(entry))
                return false;
        }
        ob->cellx = (uint16_t)tx;
        ob->celly = (uint16_t)ty;
    }

    ob->area = AreaAt(ob->cellx, ob->celly);
    ob->distleft = TILEGLOBAL;
    return true;
}

void MoveObj(objstruct *ob, int32_t move)
{
    int32_t dir = ob->dir;
    if ((uint32_t)dir > nodir)
        Quit("MoveObj: bad dir!");
    if (dir == nodir)
        return;

    int32_t mx = dirstep[dir][0] * move;
    int32_t my = dirstep[dir][1] * move;
    ob->x += mx;
    ob->y += my;

    if (AreaConnected(ob->area) && !ob->outofsight) {
        int64_t deltax = (int64_t)ob->x - player->x;
        int64_t deltay = (int64_t)ob->y - player->y;
        if (deltax >= -TILEGLOBAL && deltax <= TILEGLOBAL && deltay >= -TILEGLOBAL && deltay <= TILEGLOBAL) {
            if (ob->actorclass == ghostobj || ob->actorclass == revenantobj)
                TakeDamage(tics * 2, ob);
            ob->x -= mx;
            ob->y -= my;
            return;
        }
    }

    ob->distleft -= move;
}

static inline bool TryDir(objstruct *ob, int32_t dir)
{
    ob->dir = dir;
    return TryWalk(ob);
}

static void CheckDirValue(int32_t dir)
{
    if ((uint32_t)dir > nodir)
        Quit("Walk: Bad dir");
}

void SelectChaseDir(objstruct *ob)
{
    int32_t olddir = ob->dir;
    CheckDirValue(olddir);
    int32_t turnaround = opposite[olddir];

    int deltax = (int)player->cellx - (int)ob->cellx;
    int deltay = (int)player->celly - (int)ob->celly;

    int32_t d1 = deltax > 0 ? east : deltax < 0 ? west : nodir;
    int32_t d2 = deltay > 0 ? south : deltay < 0 ? north : nodir;

    if (abs(deltay) > abs(deltax)) {
        int32_t t = d1;
        d1 = d2;
        d2 = t;
    }
    if (d1 == turnaround)
        d1 = nodir;
    if (d2 == turnaround)
        d2 = nodir;

    if (d1 != nodir && TryDir(ob, d1))
        return;
    if (d2 != nodir && TryDir(ob, d2))
        return;
    if (olddir != nodir && TryDir(ob, olddir))
        return;

    static const int32_t northfirst[3] = {north, northwest, west};
    static const int32_t westfirst[3] = {west, northwest, north};
    const int32_t *order = US_RndT() > 128 ? northfirst : westfirst;
    for (int i = 0; i < 3; i++) {
        if (order[i] != turnaround && TryDir(ob, order[i]))
            return;
    }

    if (turnaround != nodir && TryDir(ob, turnaround))
        return;

    ob->dir = nodir;
}

void SelectDodgeDir(objstruct *ob)
{
    int32_t turnaround;
    if (ob->flags & AF_FIRSTDODGE) {
        turnaround = nodir;
        ob->flags &= ~AF_FIRSTDODGE;
    } else {
        int32_t dir = ob->dir;
        CheckDirValue(dir);
        turnaround = opposite[dir];
    }

    int deltax = (int)player->cellx - (int)ob->cellx;
    int deltay = (int)player->celly - (int)ob->celly;

    int32_t dirtry[5];
    if (deltax > 0) {
        dirtry[1] = east;
        dirtry[3] = west;
    } else {
        dirtry[1] = west;
        dirtry[3] = east;
    }
    if (deltay > 0) {
        dirtry[2] = south;
        dirtry[4] = north;
    } else {
        dirtry[2] = north;
        dirtry[4] = south;
    }

    // The shorter axis first, then a coin toss may swap them back.
    if (abs(deltax) > abs(deltay)) {
        int32_t t = dirtry[1];
        dirtry[1] = dirtry[2];
        dirtry[2] = t;
        t = dirtry[3];
        dirtry[3] = dirtry[4];
        dirtry[4] = t;
    }
    if (US_RndT() < 128) {
        int32_t t = dirtry[1];
        dirtry[1] = dirtry[2];
        dirtry[2] = t;
        t = dirtry[3];
        dirtry[3] = dirtry[4];
        dirtry[4] = t;
    }

    dirtry[0] = diagonal[dirtry[1]][dirtry[2]];

    for (int i = 0; i < 5; i++) {
        if (dirtry[i] == nodir || dirtry[i] == turnaround)
            continue;
        if (TryDir(ob, dirtry[i]))
            return;
    }

    if (turnaround != nodir && TryDir(ob, turnaround))
        return;

    ob->dir = nodir;
}

void SelectRunDir(objstruct *ob)
{
    int deltax = (int)player->cellx - (int)ob->cellx;
    int deltay = (int)player->celly - (int)ob->celly;

    int32_t d1 = deltax < 0 ? east : west;
    int32_t d2 = deltay < 0 ? south : north;

    if (abs(deltay) > abs(deltax)) {
        int32_t t = d1;
        d1 = d2;
        d2 = t;
    }

    if (TryDir(ob, d1))
        return;
    if (TryDir(ob, d2))
        return;

    static const int32_t northfirst[3] = {north, northwest, west};
    static const int32_t westfirst[3] = {west, northwest, north};
    const int32_t *order = US_RndT() > 128 ? northfirst : westfirst;
    for (int i = 0; i < 3; i++) {
        if (TryDir(ob, order[i]))
            return;
    }

    ob->dir = nodir;
}

/*
=============================================================================

                                  SIGHT

=============================================================================
*/

// Step per crossed column or row, in 1/256 tile. The player's tile and its
// 1/256 position are kept separately and may disagree (a saved game holds
// both), so an empty span along the axis must not divide by zero.
static int32_t CrossingStep(int32_t along, int32_t across)
{
    int32_t span = abs(along);
    int32_t step;
    if (span)
        step = (int32_t)(((int64_t)across * 256) / span);
    else
        step = across > 0 ? 32767 : across < 0 ? -32767 : 0;
    if (step > 32767)
        step = 32767;
    else if (step < -32767)
        step = -32767;
    return step;
}

// A door tile lets the line through where its slide position passes the
// crossing point's map coordinate.
static bool DoorBlocksLine(byte value, int32_t intercept)
{
    int door = value - BIT_DOOR;
    if (door >= MAXDOORS)
        return true;
    return doorposition[door] < (uint32_t)intercept;
}

// The tiles where the line crosses one axis's tile edges, from tile at1 to
// tile at2 along that axis ("a"; the other is "b", positions in 1/256 tile);
// true when none of them stops it. alongx: a is x.
static bool CrossingsClear(int32_t a1, int32_t b1, int32_t at1, int32_t a2, int32_t b2, int32_t at2, bool alongx)
{
    if (at1 == at2)
        return true;
    int32_t astep, partial;
    if (at1 < at2) {
        astep = 1;
        partial = 256 - (a1 & 255);
    } else {
        astep = -1;
        partial = a1 & 255;
    }
    int32_t bstep = CrossingStep(a2 - a1, b2 - b1);
    int32_t bfrac = b1 + ((bstep * partial) >> 8);

    int32_t a = at1 + astep;
    int32_t aend = at2 + astep;
    do {
        int32_t b = bfrac >> 8;
        bfrac += bstep;
        byte value = alongx ? GetTilemap(a, b) : GetTilemap(b, a);
        a += astep;
        if (!value)
            continue;
        if (value < BIT_DOOR)
            return false;
        if (DoorBlocksLine(value, bfrac - bstep / 2))
            return false;
    } while (a != aend);
    return true;
}

bool CheckLine(objstruct *ob)
{
    int32_t x1 = ob->x >> 8, y1 = ob->y >> 8;
    int32_t xt1 = ob->x >> 16, yt1 = ob->y >> 16;
    int32_t x2 = (uint16_t)plux, y2 = (uint16_t)pluy;
    int32_t xt2 = player->cellx, yt2 = player->celly;

    return CrossingsClear(x1, y1, xt1, x2, y2, xt2, true) && CrossingsClear(y1, x1, yt1, y2, x2, yt2, false);
}

constexpr int32_t MINSIGHT = 0x18000;

bool CheckSight(objstruct *ob)
{
    if (!AreaConnected(ob->area))
        return false;

    int32_t deltax = player->x - ob->x;
    int32_t deltay = player->y - ob->y;

    if (deltax > -MINSIGHT && deltax < MINSIGHT && deltay > -MINSIGHT && deltay < MINSIGHT)
        return true;

    bool diagonals = !DemoRules();
    switch (ob->dir) {
    case north:
        if (deltay > 0)
            return false;
        break;
    case east:
        if (deltax < 0)
            return false;
        break;
    case south:
        if (deltay < 0)
            return false;
        break;
    case west:
        if (deltax > 0)
            return false;
        break;
    case northwest:
        if (diagonals && -deltax < deltay)
            return false;
        break;
    case northeast:
        if (diagonals && deltax < deltay)
            return false;
        break;
    case southwest:
        if (diagonals && deltax > deltay)
            return false;
        break;
    case southeast:
        if (diagonals && deltay < -deltax)
            return false;
        break;
    default:
        break;
    }

    return CheckLine(ob);
}

// Tics between noticing the player and reacting; 0 for a class that never
// wakes by sight or noise.
static int16_t ReactionDelay(int32_t cls)
{
    switch (cls) {
    case guardobj:
        return (int16_t)(1 + US_RndT() / 4);
    case officerobj:
        return 2;
    case eliteobj:
    case mutantobj:
        return (int16_t)(1 + US_RndT() / 6);
    case dogobj:
        return (int16_t)(1 + US_RndT() / 8);
#if QD_SECOND_GAME
    case revenantobj:
    case finalbossobj:
    case gunnerbossobj:
    case brutebossobj:
    case rocketbossobj:
    case twinbossobj:
        return 1;
#else
    case bossobj:
    case rodevidobj:
    case fakeobj:
    case vorlagobj:
    case realvorlagobj:
    case zirudoobj:
    case dedeobj:
    case fatobj:
        return 1;
#endif
    default:
        return 0;
    }
}

bool SightPlayer(objstruct *ob)
{
    if (ob->flags & AF_ATTACKMODE)
        Quit("An actor in ATTACKMODE called SightPlayer!");

    if (ob->scratch2) {
        ob->scratch2 = (int16_t)(ob->scratch2 - tics);
        if (ob->scratch2 > 0)
            return false;
        ob->scratch2 = 0;
        FirstSighting(ob);
        return true;
    }

    if (!AreaConnected(ob->area))
        return false;

    if (ob->flags & AF_AMBUSH) {
        if (!CheckSight(ob))
            return false;
        ob->flags &= ~AF_AMBUSH;
    } else {
        if (!madenoise && !CheckSight(ob))
            return false;
    }

    ob->scratch2 = ReactionDelay(ob->actorclass);
    return false;
}

static void Alert(objstruct *ob, soundnames sound, bool positioned, statestruct *chase)
{
    if (sound != NOSOUND) {
        if (positioned)
            PlaySoundLocActor(sound, ob);
        else
            SD_PlaySound(sound);
    }
    NewState(ob, chase);
}

bool SightingChases(int32_t actorclass)
{
    switch (actorclass) {
    case guardobj:
    case officerobj:
    case eliteobj:
    case dogobj:
    case mutantobj:
#if QD_SECOND_GAME
    case revenantobj:
    case finalbossobj:
    case gunnerbossobj:
    case brutebossobj:
    case rocketbossobj:
    case twinbossobj:
#else
    case bossobj:
    case rodevidobj:
    case fakeobj:
    case vorlagobj:
    case ghostobj:
    case realvorlagobj:
    case zirudoobj:
    case dedeobj:
    case fatobj:
#endif
        return true;
    default:
        return false;
    }
}

void FirstSighting(objstruct *ob)
{
    switch (ob->actorclass) {
    case guardobj:
        Alert(ob, SND_GUARDALERT, true, &s_grdchase1);
        ob->speed *= 3;
        break;
    case officerobj:
        Alert(ob, SND_OFFICERALERT, true, &s_ofcchase1);
        ob->speed *= 5;
        break;
    case eliteobj:
        Alert(ob, SND_ELITEALERT, true, &s_elitechase1);
        ob->speed *= 4;
        break;
    case dogobj:
        Alert(ob, SND_DOGALERT, true, &s_dogchase1);
        ob->speed *= 2;
        break;
    case mutantobj:
        Alert(ob, NOSOUND, false, &s_mutchase1);
        ob->speed *= 3;
        break;
#if QD_SECOND_GAME
    case revenantobj:
        Alert(ob, SND_REVENANTALERT, false, &s_revenantchase1);
        ob->speed = 800;
        break;
    case finalbossobj:
        Alert(ob, SND_FINALBOSSALERT, false, &s_finalbosschase1);
        ob->speed = 1536;
        break;
    case gunnerbossobj:
        Alert(ob, SND_GUNNERALERT, false, &s_gunnerchase1);
        ob->speed = 1536;
        break;
    case brutebossobj:
        Alert(ob, NOSOUND, false, &s_brutechase1);
        ob->speed = 3000;
        break;
    case rocketbossobj:
        Alert(ob, SND_ROCKETBOSSALERT, false, &s_rocketbosschase1);
        ob->speed = 2048;
        break;
    case twinbossobj:
        Alert(ob, SND_TWINBOSSALERT, false, &s_twinbosschase1);
        ob->speed = 2048;
        break;
#else
    case bossobj:
        Alert(ob, SND_BOSSALERT, false, &s_bosschase1);
        ob->speed = 1536;
        break;
    case rodevidobj:
        Alert(ob, SND_RODEVIDALERT, false, &s_rodevidchase1);
        ob->speed *= 3;
        break;
    case fakeobj:
        Alert(ob, SND_FAKEALERT, false, &s_fakechase1);
        ob->speed *= 3;
        break;
    case vorlagobj:
        Alert(ob, SND_VORLAGALERT, false, &s_armourchase1);
        ob->speed *= 3;
        break;
    case ghostobj:
        Alert(ob, NOSOUND, false, &s_ghost1chase1);
        ob->speed *= 2;
        break;
    case realvorlagobj:
        Alert(ob, SND_VORLAGALERT, false, &s_vorlagchase1);
        ob->speed *= 5;
        break;
    case zirudoobj:
        Alert(ob, SND_ZIRUDOALERT, false, &s_zirudochase1);
        ob->speed *= 3;
        break;
    case dedeobj:
        Alert(ob, SND_DEDEALERT, false, &s_dedechase1);
        ob->speed *= 3;
        break;
    case fatobj:
        Alert(ob, SND_FATALERT, false, &s_fatchase1);
        ob->speed *= 3;
        break;
#endif
    default:
        break;
    }

    if (ob->distleft < 0)
        ob->distleft = 0;

    ob->flags |= AF_ATTACKMODE | AF_FIRSTDODGE;
}

/*
=============================================================================

                             DAMAGE AND DEATH

=============================================================================
*/

void DamageActor(objstruct *ob, unsigned damage)
{
    madenoise = 1;

    bool surprised = !(ob->flags & AF_ATTACKMODE);
    if (surprised)
        damage <<= 1;

    ob->hitpoints = (int16_t)(ob->hitpoints - damage);
    if (ob->hitpoints <= 0) {
        KillActor(ob);
        return;
    }

    if (surprised)
        FirstSighting(ob);

    bool odd = (ob->hitpoints & 1) != 0;
    switch (ob->actorclass) {
    case guardobj:
        NewState(ob, odd ? &s_grdpain : &s_grdpain1);
        break;
    case officerobj:
        NewState(ob, odd ? &s_ofcpain : &s_ofcpain1);
        break;
    case eliteobj:
        NewState(ob, odd ? &s_elitepain : &s_elitepain1);
        break;
    case mutantobj:
        NewState(ob, odd ? &s_mutpain : &s_mutpain1);
        break;
    default:
        break;
    }
}

#if !QD_SECOND_GAME
// The death camera replays from where the player stood.
static void MarkDeathCam(void)
{
    gamestate.killx = player->x;
    gamestate.killy = player->y;
}
#endif

static void Die(objstruct *ob, int32_t points, statestruct *death, int drop)
{
    if (points)
        GivePoints(points);
    NewState(ob, death);
    if (drop != none_stat)
        PlaceItemType(drop, ob->cellx, ob->celly);
}

// How each class dies: its points, its first dying record, what it leaves
// behind, and whether its death is replayed by the death camera.
struct DeathRule {
    int32_t actorclass;
    int32_t points;
    statestruct *death;
    int drop;
    bool deathcam;
};

static const DeathRule deathrules[] = {
    {guardobj, 100, &s_grddie1, bo_clip2, false},
    {officerobj, 400, &s_ofcdie1, bo_clip2, false},
    {dogobj, 200, &s_dogdie1, none_stat, false},
    {mutantobj, 700, &s_mutdie1, bo_clip2, false},
#if QD_SECOND_GAME
    {finalbossobj, 5000, &s_finalbossdie1, none_stat, false},
    {gunnerbossobj, 5000, &s_gunnerdie1, bo_key1, false},
    {brutebossobj, 5000, &s_brutedie1, bo_key1, false},
    {rocketbossobj, 5000, &s_rocketbossdie1, bo_key1, false},
    {twinbossobj, 5000, &s_twinbossdie1, bo_key1, false},
#else
    {bossobj, 5000, &s_bossdie1, bo_key1, false},
    {rodevidobj, 5000, &s_rodeviddie1, none_stat, true},
    {fakeobj, 2000, &s_fakedie1, none_stat, false},
    {vorlagobj, 5000, &s_armourdie1, none_stat, false},
    {realvorlagobj, 5000, &s_vorlagdie1, none_stat, true},
    {zirudoobj, 5000, &s_zirudodie1, bo_key1, false},
    {dedeobj, 5000, &s_dededie1, none_stat, true},
    {fatobj, 5000, &s_fatdie1, none_stat, true},
#endif
};

void KillActor(objstruct *ob)
{
    ob->cellx = (uint16_t)(ob->x >> TILESHIFT);
    ob->celly = (uint16_t)(ob->y >> TILESHIFT);

    switch (ob->actorclass) {
    case eliteobj: {
        int32_t best = gamestate.bestweapon;
        Die(ob, 500, &s_elitedie1, best <= wp_pistol ? bo_machinegun : bo_clip2);
        break;
    }
#if QD_SECOND_GAME
    case revenantobj:
        // Its points are paid at the first death only.
        if (ob->flags & AF_BOUNTY) {
            GivePoints(200);
            ob->flags &= ~AF_BOUNTY;
        }
        NewState(ob, &s_revenantdie1);
        break;
#endif
    default:
        for (const DeathRule &rule : deathrules) {
            if (rule.actorclass != ob->actorclass)
                continue;
#if !QD_SECOND_GAME
            if (rule.deathcam)
                MarkDeathCam();
#endif
            Die(ob, rule.points, rule.death, rule.drop);
            break;
        }
        break;
    }

    gamestate.killcount++;
    ob->flags &= ~AF_HITTABLE;
    SetActorat(ob->cellx, ob->celly, 0);
    ob->flags |= AF_SOFTMARK;
}
