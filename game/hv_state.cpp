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

// Indexed by direction in the order east, northeast, north, round to southeast at 7, then nodir at
// 8. nodir maps to itself, so an actor without a heading has no turnaround to exclude.
const int32_t opposite[9] = {west, southwest, south, southeast, east, northeast, north, northwest, nodir};

// Joins two directions on different axes into the diagonal between them. The table is symmetric:
// [north][east] and [east][north] both give northeast. Pairs on one axis, and pairs holding a
// diagonal or nodir, give nodir.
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

// The area number is the low byte of plane 0 less AREATILE, kept in eight bits, so a value below
// AREATILE wraps round instead of going negative.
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

// Leaves the new actor in the global newobj, where the caller can go on to set class, flags and
// hitpoints. The spawn tile must lie on the map, since it is written into the actor grid and read
// for the area.
void SpawnNewObj(unsigned tilex, unsigned tiley, statestruct *state)
{
    GetNewActor();
    newobj->state = state;
    if (state->tictime) {
        // The random start keeps actors spawned in the same state from animating in step. With a
        // tictime of 20 the remainder is 0 to 19; outside demo rules it is shifted to 1 to 20, so
        // a timed state does not begin with no tics left.
        int16_t start = (int16_t)(US_RndT() % state->tictime);
        if (!DemoRules())
            start++;
        newobj->ticsleft = start;
    } else {
        // An untimed state skips the random draw altogether, which also spares the modulo a zero
        // divisor.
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

// Tile step {x, y} for each direction, in the order of opposite. y grows southward, so north is
// {0, -1}; nodir stays put.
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
    // An entry is zero for a free tile, an actor pointer, or a small number for a wall or door.
    // Actors without AF_HITTABLE, such as the dead, do not block.
    uintptr_t entry = GetActorat(x, y);
    if (!entry)
        return false;
    if (!IsActorEntry(entry))
        return true;
    return HittableActor(entry);
}

// Classes that do not open doors: TryWalk sends them through StrictBlocked, where a door counts as
// a wall.
static bool DoorShy(int32_t cls)
{
    return cls == dogobj || cls == fakeobj || cls == ghostobj || cls == revenantobj;
}

// Tries to start a step from the actor's tile in ob->dir. On success cellx and celly normally name
// the tile being entered while x and y still lie in the old one, and distleft holds the distance
// to cover. On false the position fields are untouched, but ob->dir keeps the direction that
// failed.
bool TryWalk(objstruct *ob)
{
    int32_t dir = ob->dir;
    // The unsigned comparison catches negative directions as well, before dir indexes dirstep.
    if ((uint32_t)dir > nodir)
        Quit("Walk: Bad dir");

    int cx = ob->cellx, cy = ob->celly;
    int dx = dirstep[dir][0], dy = dirstep[dir][1];

    // An inertobj steps without any look at the grid. nodir passes here too: the step is {0, 0},
    // yet distleft is still set to a full tile.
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
            // Neither free nor an actor: a wall or a door. Door entries are BIT_DOOR plus the door
            // number, so a lower value is a wall and refuses the step.
            if (entry && !IsActorEntry(entry)) {
                int door = (int)entry - BIT_DOOR;
                // Only entries naming a door of this level open anything.
                if (entry < BIT_DOOR || door >= doornum)
                    return false;
                // Under demo rules the actor claims the door's tile at once; otherwise it stays on
                // its own tile while the door opens.
                if (DemoRules()) {
                    ob->cellx = (uint16_t)tx;
                    ob->celly = (uint16_t)ty;
                }
                OpenDoor(door);
                // A negative distleft marks a wait for a door and names it. The extra one keeps
                // door 0 apart from a distleft of zero: door 0 gives -1, door 3 gives -4. The
                // early return leaves area as it was.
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
    // One whole tile to go; MoveObj counts it down.
    ob->distleft = TILEGLOBAL;
    return true;
}

// Moves the actor by move along its direction and takes the same amount off distleft. A diagonal
// applies the full move to both axes. The caller must keep move within distleft if the actor is to
// stop at the tile's centre, as nothing here clamps it.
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
        // The differences are taken in 64 bits so that distant positions cannot overflow the
        // subtraction.
        int64_t deltax = (int64_t)ob->x - player->x;
        int64_t deltay = (int64_t)ob->y - player->y;
        // Within one tile of the player on both axes the step is taken back, so the actor does not
        // walk into the player. distleft is left alone, and the same stretch is tried again on a
        // later call.
        if (deltax >= -TILEGLOBAL && deltax <= TILEGLOBAL && deltay >= -TILEGLOBAL && deltay <= TILEGLOBAL) {
            // These two classes hurt by touch. The damage grows with the tics passed, so the frame
            // rate does not change the harm per second: 4 tics pass 8 to TakeDamage.
            if (ob->actorclass == ghostobj || ob->actorclass == revenantobj)
                TakeDamage(tics * 2, ob);
            ob->x -= mx;
            ob->y -= my;
            return;
        }
    }

    ob->distleft -= move;
}

// A trial is not free of effects: it overwrites ob->dir, and TryWalk may claim a tile or open a
// door. Callers must stop at the first success.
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

// Heads for the player along the longer axis, then the shorter, then straight on, then in a drawn
// order, and turns back as a last resort. With the actor at (10,10) and the player at (13,5),
// north is tried before east; if it was heading south, north is the turnaround and east comes
// first.
void SelectChaseDir(objstruct *ob)
{
    int32_t olddir = ob->dir;
    CheckDirValue(olddir);
    int32_t turnaround = opposite[olddir];

    int deltax = (int)player->cellx - (int)ob->cellx;
    int deltay = (int)player->celly - (int)ob->celly;

    // Being level with the player on an axis gives nodir, which drops that axis from the attempts.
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
    // The number is drawn when the direct attempts have failed, so a successful one uses up no
    // random number. The draw decides which end of the list comes first; northwest is in the
    // middle either way.
    const int32_t *order = US_RndT() > 128 ? northfirst : westfirst;
    for (int i = 0; i < 3; i++) {
        if (order[i] != turnaround && TryDir(ob, order[i]))
            return;
    }

    if (turnaround != nodir && TryDir(ob, turnaround))
        return;

    // The failed trials left their last direction in ob->dir, so it must be cleared to show that
    // the actor has nowhere to go.
    ob->dir = nodir;
}

// Approaches the player indirectly: first the diagonal towards him, then the two directions
// towards him, then the two away. Unlike SelectChaseDir it draws one random number on every call,
// before any direction is tried.
void SelectDodgeDir(objstruct *ob)
{
    int32_t turnaround;
    // FirstSighting sets this flag so that the first dodge may go any way, even straight back. It
    // is used up here, and later calls hold the turnaround for last.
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
    // Slots 1 and 2 point towards the player, 3 and 4 are their opposites. Zero counts as west or
    // north, so no slot is left at nodir.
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
        // The away pair is swapped along with the near pair, so slot 3 stays opposite slot 1 and
        // slot 4 opposite slot 2.
        t = dirtry[3];
        dirtry[3] = dirtry[4];
        dirtry[4] = t;
    }

    // With the player 5 tiles east and 2 north, slots 1 and 2 hold north and east in some order,
    // and both orders give northeast. The coin toss thus affects the later slots, not this one.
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

// Flees: both axes point away from the player, the longer distance first. With the actor at
// (10,10) and the player at (13,5) it tries south, then west. No turnaround is held back, as
// running may mean reversing at once.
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
    // The sign of along is dropped because the caller steps away from its start in either
    // direction. Moving 512 along and 128 across gives 128 * 256 / 512 = 64 per tile.
    int32_t span = abs(along);
    int32_t step;
    if (span)
        step = (int32_t)(((int64_t)across * 256) / span);
    else
        step = across > 0 ? 32767 : across < 0 ? -32767 : 0;
    // The clamp also keeps the caller's product of step and partial, at most 32767 * 256, inside
    // 32 bits.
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
    // Bits above the door number would index past doorposition; such a tile is treated as closed.
    if (door >= MAXDOORS)
        return true;
    return doorposition[door] < (uint32_t)intercept;
}

// The tiles where the line crosses one axis's tile edges, from tile at1 to
// tile at2 along that axis ("a"; the other is "b", positions in 1/256 tile);
// true when none of them stops it. alongx: a is x.
static bool CrossingsClear(int32_t a1, int32_t b1, int32_t at1, int32_t a2, int32_t b2, int32_t at2, bool alongx)
{
    // No edge is crossed on this axis. The test is also what lets the loop below end, since it
    // runs until a has passed at2.
    if (at1 == at2)
        return true;
    int32_t astep, partial;
    if (at1 < at2) {
        astep = 1;
        // Distance to the first tile edge in the direction of travel. From a1 = 0x540, a quarter
        // into tile 5, it is 192 going up and 64 going down.
        partial = 256 - (a1 & 255);
    } else {
        astep = -1;
        partial = a1 & 255;
    }
    int32_t bstep = CrossingStep(a2 - a1, b2 - b1);
    int32_t bfrac = b1 + ((bstep * partial) >> 8);

    int32_t a = at1 + astep;
    // One past the last tile, so the player's own tile is tested while the starting tile is not.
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
        // bfrac has already moved on to the next edge; half a step back is the line's position
        // midway through this tile. Entering at 1000 with a step of 40, the door is tested at
        // 1020.
        if (DoorBlocksLine(value, bfrac - bstep / 2))
            return false;
    } while (a != aend);
    return true;
}

// True when no wall or closed door lies between actor and player. One pass tests the tiles entered
// across column edges, the other those entered across row edges, and both must be clear.
bool CheckLine(objstruct *ob)
{
    int32_t x1 = ob->x >> 8, y1 = ob->y >> 8;
    // The starting tile comes from x and y, not from cellx and celly, which may already name the
    // next tile during a step.
    int32_t xt1 = ob->x >> 16, yt1 = ob->y >> 16;
    int32_t x2 = (uint16_t)plux, y2 = (uint16_t)pluy;
    int32_t xt2 = player->cellx, yt2 = player->celly;

    return CrossingsClear(x1, y1, xt1, x2, y2, xt2, true) && CrossingsClear(y1, x1, yt1, y2, x2, yt2, false);
}

// One and a half tiles in 16.16 fixed point.
constexpr int32_t MINSIGHT = 0x18000;

// Tests area, closeness, facing and line in that order, leaving the costly trace for last.
bool CheckSight(objstruct *ob)
{
    if (!AreaConnected(ob->area))
        return false;

    int32_t deltax = player->x - ob->x;
    int32_t deltay = player->y - ob->y;

    // This close on both axes, the player is noticed whatever way the actor faces and without
    // tracing the line.
    if (deltax > -MINSIGHT && deltax < MINSIGHT && deltay > -MINSIGHT && deltay < MINSIGHT)
        return true;

    // Under demo rules an actor facing diagonally sees all round; otherwise it sees the half of
    // the map before it. Facing northwest, a player at dx -3, dy 1 passes, since 3 is not below 1,
    // while dx 1, dy 1 is behind.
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

// The reaction's draw, when the class has one, is what demos replay against.
static int16_t ReactionDelay(const classsight_t &sight)
{
    // Without a divisor no number is drawn. An officer has a fixed delay of 2; a guard with a draw
    // of 100 gets 1 + 100 / 4 = 26.
    if (!sight.reactdiv)
        return sight.reactbase;
    return (int16_t)(sight.reactbase + US_RndT() / sight.reactdiv);
}

// Called repeatedly until the actor wakes. Noticing the player starts a countdown in scratch2, and
// true is returned on the call that ends it. At 4 tics a call, a delay of 26 runs out on the
// seventh.
bool SightPlayer(objstruct *ob)
{
    if (ob->flags & AF_ATTACKMODE)
        Quit("An actor in ATTACKMODE called SightPlayer!");

    // Once the countdown runs, area and sight are not tested again: a player who ducks away is
    // still pursued.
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

    // An ambusher ignores noise and waits for real sight. Others also wake to noise, provided
    // their area is connected to the player's.
    if (ob->flags & AF_AMBUSH) {
        if (!CheckSight(ob))
            return false;
        ob->flags &= ~AF_AMBUSH;
    } else {
        if (!madenoise && !CheckSight(ob))
            return false;
    }

    ob->scratch2 = ReactionDelay(ClassInfo(ob->actorclass).sight);
    return false;
}

bool SightingChases(int32_t actorclass)
{
    return ClassInfo(actorclass).sight.chase != ST_NONE;
}

// Puts the actor on the attack: alert sound, chase state, chase speed and flags. It must run once
// per actor, because speedtimes multiplies the current speed and a second call would multiply it
// again.
void FirstSighting(objstruct *ob)
{
    const classsight_t &sight = ClassInfo(ob->actorclass).sight;
    if (sight.chase != ST_NONE) {
        if (sight.alert != NOSOUND) {
            if (sight.placed)
                PlaySoundLocActor(sight.alert, ob);
            else
                SD_PlaySound(sight.alert);
        }
        NewState(ob, ClassState(sight.chase));
        if (sight.speedtimes)
            ob->speed *= sight.speedtimes;
        else
            ob->speed = sight.speedset;
    }

    // A negative distleft is a wait for a door; zero gives the wait up so that a new direction can
    // be chosen.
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
    // An actor not yet attacking takes double damage: a hit of 10 costs it 20.
    if (surprised)
        damage <<= 1;

    ob->hitpoints = (int16_t)(ob->hitpoints - damage);
    if (ob->hitpoints <= 0) {
        KillActor(ob);
        return;
    }

    // This must come before the pain state, because FirstSighting sets the chase state and would
    // overwrite it.
    if (surprised)
        FirstSighting(ob);

    // The low bit of the remaining hitpoints picks one of two pain states: a guard left with 18
    // takes ST_s_grdpain1, with 17 ST_s_grdpain. Classes holding ST_NONE keep their current state.
    int32_t pain = ClassInfo(ob->actorclass).pain[ob->hitpoints & 1];
    if (pain != ST_NONE)
        NewState(ob, ClassState(pain));
}

void KillActor(objstruct *ob)
{
    // cellx and celly may already name the next tile, so they are set back to where the body
    // really is before the drop is placed and the grid entry cleared.
    ob->cellx = (uint16_t)(ob->x >> TILESHIFT);
    ob->celly = (uint16_t)(ob->y >> TILESHIFT);

    const classdeath_t &death = ClassInfo(ob->actorclass).death;
#if !QD_SECOND_GAME
    // The death camera replays from where the player stood.
    if (death.deathcam != ST_NONE) {
        gamestate.killx = player->x;
        gamestate.killy = player->y;
    }
#endif
    if (!death.bounty) {
        if (death.points)
            GivePoints(death.points);
    } else if (ob->flags & AF_BOUNTY) {
        GivePoints(death.points);
        ob->flags &= ~AF_BOUNTY;
    }
    if (death.state != ST_NONE)
        NewState(ob, ClassState(death.state));
    int32_t drop = death.drop;
    // The drop is a machine gun while the player's best weapon is no better than the pistol, and
    // ammunition after that.
    if (drop == DROP_BYWEAPON)
        drop = gamestate.bestweapon <= wp_pistol ? bo_machinegun : bo_clip2;
    if (drop != none_stat)
        PlaceItemType(drop, ob->cellx, ob->celly);

    gamestate.killcount++;
    ob->flags &= ~AF_HITTABLE;
    SetActorat(ob->cellx, ob->celly, 0);
    ob->flags |= AF_SOFTMARK;
}

/*
=============================================================================

                          WHAT EACH CLASS DOES

=============================================================================
*/

namespace {

constexpr classsight_t NOSIGHT = {0, 0, NOSOUND, false, ST_NONE, 1, 0};
constexpr classdeath_t NODEATH = {0, false, ST_NONE, none_stat, ST_NONE, NOSOUND, false, false, false};
constexpr classattack_t NOATTACK = {SND_ENEMYSHOT, false, ST_NONE, false, 0, ST_NONE};
// What a class without a row gets: no chase, pain or death state, no points and no drop. The
// callers test for ST_NONE and leave such an actor's state alone.
constexpr classinfo_t NOCLASS = {NOSIGHT, {ST_NONE, ST_NONE}, NODEATH, NOATTACK};

constexpr classattack_t Attack(int32_t shoot, soundnames shot = SND_ENEMYSHOT, bool sharpshooter = false)
{
    return {shot, sharpshooter, shoot, false, 0, ST_NONE};
}

// Projectiles neither see, feel pain nor die as actors do, so the rest of the row is neutral.
// Without a boom argument the entry stays ST_NONE.
constexpr classinfo_t Projectile(int hitbase, int32_t boom = ST_NONE)
{
    return {NOSIGHT, {ST_NONE, ST_NONE}, NODEATH, {SND_ENEMYSHOT, false, ST_NONE, true, (int16_t)hitbase, boom}};
}

// Each row names its class, so the order of classrows is free and a class may be left out.
struct classrow_t {
    int32_t actorclass;
    classinfo_t info;
};

// Each row: sight (reaction base and divisor, alert, positioned, chase,
// speed times, speed set); pain (even, odd); death (points, bounty, state,
// drop, death camera, scream, positioned, drawn, common); attack.
constexpr classrow_t classrows[] = {
    {guardobj,
     {{1, 4, SND_GUARDALERT, true, ST_s_grdchase1, 3, 0},
      {ST_s_grdpain1, ST_s_grdpain},
      {100, false, ST_s_grddie1, bo_clip2, ST_NONE, NOSOUND, true, true, true},
      Attack(ST_s_grdshoot1)}},
    {officerobj,
     {{2, 0, SND_OFFICERALERT, true, ST_s_ofcchase1, 5, 0},
      {ST_s_ofcpain1, ST_s_ofcpain},
      {400, false, ST_s_ofcdie1, bo_clip2, ST_NONE, SND_OFFICERDEATH, true, false, true},
      Attack(ST_s_ofcshoot1)}},
    {eliteobj,
     {{1, 6, SND_ELITEALERT, true, ST_s_elitechase1, 4, 0},
      {ST_s_elitepain1, ST_s_elitepain},
      {500, false, ST_s_elitedie1, DROP_BYWEAPON, ST_NONE, SND_ELITEDEATH, true, false, true},
      Attack(ST_s_eliteshoot1, SND_ELITESHOT, true)}},
    {dogobj,
     {{1, 8, SND_DOGALERT, true, ST_s_dogchase1, 2, 0},
      {ST_NONE, ST_NONE},
      {200, false, ST_s_dogdie1, none_stat, ST_NONE, SND_DOGDEATH, true, false, true},
      NOATTACK}},
    {mutantobj,
     {{1, 6, NOSOUND, false, ST_s_mutchase1, 3, 0},
      {ST_s_mutpain1, ST_s_mutpain},
      {700, false, ST_s_mutdie1, bo_clip2, ST_NONE, SND_MUTANTDEATH, true, false, true},
      Attack(ST_s_mutshoot1)}},
    {rocketobj, Projectile(30, ST_s_boom1)},
#if QD_SECOND_GAME
    {revenantobj,
     {{1, 0, SND_REVENANTALERT, false, ST_s_revenantchase1, 0, 800},
      {ST_NONE, ST_NONE},
      {200, true, ST_s_revenantdie1, none_stat, ST_NONE, SND_REVENANTDEATH, false, false, false},
      NOATTACK}},
    {finalbossobj,
     {{1, 0, SND_FINALBOSSALERT, false, ST_s_finalbosschase1, 0, 1536},
      {ST_NONE, ST_NONE},
      {5000, false, ST_s_finalbossdie1, none_stat, ST_NONE, SND_FINALBOSSDEATH, false, false, false},
      Attack(ST_s_finalbossvolley1)}},
    {gunnerbossobj,
     {{1, 0, SND_GUNNERALERT, false, ST_s_gunnerchase1, 0, 1536},
      {ST_NONE, ST_NONE},
      {5000, false, ST_s_gunnerdie1, bo_key1, ST_NONE, SND_GUNNERDEATH, false, false, false},
      Attack(ST_s_gunnershoot1)}},
    {brutebossobj,
     {{1, 0, NOSOUND, false, ST_s_brutechase1, 0, 3000},
      {ST_NONE, ST_NONE},
      {5000, false, ST_s_brutedie1, bo_key1, ST_NONE, SND_BRUTEDEATH, false, false, false},
      Attack(ST_s_bruteshoot1)}},
    {rocketbossobj,
     {{1, 0, SND_ROCKETBOSSALERT, false, ST_s_rocketbosschase1, 0, 2048},
      {ST_NONE, ST_NONE},
      {5000, false, ST_s_rocketbossdie1, bo_key1, ST_NONE, SND_ROCKETBOSSDEATH, false, false, false},
      Attack(ST_s_rocketbossshoot1)}},
    {twinbossobj,
     {{1, 0, SND_TWINBOSSALERT, false, ST_s_twinbosschase1, 0, 2048},
      {ST_NONE, ST_NONE},
      {5000, false, ST_s_twinbossdie1, bo_key1, ST_NONE, SND_TWINBOSSDEATH, false, false, false},
      Attack(ST_s_twinbossshoot1)}},
    {rocket2obj, Projectile(30, ST_s_r2boom1)},
    {sparkobj, Projectile(30)},
#else
    {bossobj,
     {{1, 0, SND_BOSSALERT, false, ST_s_bosschase1, 0, 1536},
      {ST_NONE, ST_NONE},
      {5000, false, ST_s_bossdie1, bo_key1, ST_NONE, SND_BOSSDEATH, false, false, false},
      Attack(ST_s_bossshoot1, SND_BOSSGUN, true)}},
    {rodevidobj,
     {{1, 0, SND_RODEVIDALERT, false, ST_s_rodevidchase1, 3, 0},
      {ST_NONE, ST_NONE},
      {5000, false, ST_s_rodeviddie1, none_stat, ST_s_rodeviddeathcam, SND_RODEVIDDEATH, false, false, false},
      Attack(ST_NONE, SND_NEEDLE)}},
    {fakeobj,
     {{1, 0, SND_FAKEALERT, false, ST_s_fakechase1, 3, 0},
      {ST_NONE, ST_NONE},
      {2000, false, ST_s_fakedie1, none_stat, ST_NONE, SND_FAKEDEATH, false, false, false},
      Attack(ST_NONE, SND_FLAME)}},
    {vorlagobj,
     {{1, 0, SND_VORLAGALERT, false, ST_s_armourchase1, 3, 0},
      {ST_NONE, ST_NONE},
      {5000, false, ST_s_armourdie1, none_stat, ST_NONE, SND_ARMOURDEATH, false, false, false},
      Attack(ST_s_armourshoot1, SND_BOSSGUN)}},
    {needleobj, Projectile(20)},
    {fireobj, Projectile(0)},
    {ghostobj,
     {{0, 0, NOSOUND, false, ST_s_ghost1chase1, 2, 0}, {ST_NONE, ST_NONE}, NODEATH, NOATTACK}},
    {realvorlagobj,
     {{1, 0, SND_VORLAGALERT, false, ST_s_vorlagchase1, 5, 0},
      {ST_NONE, ST_NONE},
      {5000, false, ST_s_vorlagdie1, none_stat, ST_s_vorlagdeathcam, SND_VORLAGDEATH, false, false, false},
      Attack(ST_s_vorlagshoot1, SND_BOSSGUN)}},
    {zirudoobj,
     {{1, 0, SND_ZIRUDOALERT, false, ST_s_zirudochase1, 3, 0},
      {ST_NONE, ST_NONE},
      {5000, false, ST_s_zirudodie1, bo_key1, ST_NONE, SND_ZIRUDODEATH, false, false, false},
      Attack(ST_s_zirudoshoot1)}},
    {dedeobj,
     {{1, 0, SND_DEDEALERT, false, ST_s_dedechase1, 3, 0},
      {ST_NONE, ST_NONE},
      {5000, false, ST_s_dededie1, none_stat, ST_s_dededeathcam, SND_DEDEDEATH, false, false, false},
      Attack(ST_NONE, SND_MISSILE)}},
    {fatobj,
     {{1, 0, SND_FATALERT, false, ST_s_fatchase1, 3, 0},
      {ST_NONE, ST_NONE},
      {5000, false, ST_s_fatdie1, none_stat, ST_s_fatdeathcam, SND_FATDEATH, false, false, false},
      Attack(ST_NONE, SND_MISSILE)}},
#endif
};

struct classtable_t {
    classinfo_t info[NUMCLASSES];
};

// Runs at compile time, so a row whose class lies outside the table stops the build. Every entry
// is first set to NOCLASS, because a zeroed entry need not mean ST_NONE or NOSOUND.
constexpr classtable_t BuildClassTable()
{
    classtable_t table = {};
    for (classinfo_t &info : table.info)
        info = NOCLASS;
    for (const classrow_t &row : classrows)
        table.info[row.actorclass] = row.info;
    return table;
}

constexpr classtable_t classtable = BuildClassTable();

} // namespace

// Returns a reference to constant data that lasts for the whole program. A class number out of
// range gets the neutral NOCLASS, so callers need no check of their own.
const classinfo_t &ClassInfo(int32_t actorclass)
{
    if (actorclass < 0 || actorclass >= NUMCLASSES)
        return NOCLASS;
    return classtable.info[actorclass];
}

// ST_NONE gives NULL, which NewState would dereference, so callers test for it first. Other
// positions are not checked against the size of statetable.
statestruct *ClassState(int32_t position)
{
    return position == ST_NONE ? NULL : &statetable[position];
}
