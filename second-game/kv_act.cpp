// The second game's bosses, their projectiles and the respawning ghost.
// Their state records live in the second build's state table (hv_act2).
#include "hv_act2.h"

#if QD_SECOND_GAME

#include "hv_act1.h"
#include "hv_agent.h"
#include "hv_numbers.h"
#include "hv_play.h"
#include "hv_state.h"
#include "qd_sd.h"
#include "qd_us_1.h"

#include <math.h>
#include <stdlib.h>

/*
=============================================================================

                                 SPAWNS

=============================================================================
*/

// The record after the death scream is held while a sampled scream plays;
// the table's own value stays when digitized sound is off.
static void HoldDeathScream(statestruct *record, int16_t tictime)
{
    if (SoundBlasterPresent && DigiMode != digi_Off)
        record->tictime = tictime;
}

// Common part of the spawns: kind picks the hit-point column for the difficulty, and flags is
// added to the two flags set for each of these actors.
static void SpawnKvActor(int tilex, int tiley, statestruct *first, int32_t cls, int kind, uint32_t flags)
{
    // The difficulty may come from a saved game; it indexes the hit-point table.
    int difficulty = gamestate.difficulty;
    if (difficulty < 0 || difficulty > 3)
        Quit("Bad difficulty %d for an actor at %d,%d", difficulty, tilex, tiley);

    SpawnNewObj((unsigned)tilex, (unsigned)tiley, first);
    newobj->actorclass = cls;
    newobj->hitpoints = starthitpoints[difficulty][kind];
    newobj->flags |= AF_HITTABLE | AF_AMBUSH | flags;
    // A loaded game brings its own kill total; counting again would raise it twice over.
    if (!loadedgame)
        gamestate.killtotal++;
}

void SpawnRevenant(int tilex, int tiley)
{
    SpawnKvActor(tilex, tiley, &s_revenantwait1, revenantobj, enemy_revenant, AF_BOUNTY);
}

void SpawnFinalBoss(int tilex, int tiley)
{
    HoldDeathScream(&s_finalbossdie2, 105);
    SpawnKvActor(tilex, tiley, &s_finalbossstand, finalbossobj, enemy_finalboss, 0);
}

void SpawnGunnerBoss(int tilex, int tiley)
{
    HoldDeathScream(&s_gunnerdie2, 105);
    SpawnKvActor(tilex, tiley, &s_gunnerstand, gunnerbossobj, enemy_gunnerboss, 0);
}

void SpawnBruteBoss(int tilex, int tiley)
{
    HoldDeathScream(&s_brutedie2, 70);
    SpawnKvActor(tilex, tiley, &s_brutestand, brutebossobj, enemy_bruteboss, 0);
}

void SpawnRocketBoss(int tilex, int tiley)
{
    HoldDeathScream(&s_rocketbossdie2, 70);
    SpawnKvActor(tilex, tiley, &s_rocketbossstand, rocketbossobj, enemy_rocketboss, 0);
}

void SpawnTwinRocketBoss(int tilex, int tiley)
{
    HoldDeathScream(&s_twinbossdie2, 105);
    SpawnKvActor(tilex, tiley, &s_twinbossstand, twinbossobj, enemy_twinboss, 0);
}

/*
=============================================================================

                              THINK AND ACT

=============================================================================
*/

static int TileDistance(const objstruct *ob)
{
    // The larger of the two axis distances, so a diagonal neighbour is one tile away: 3 columns
    // and 2 rows apart gives 3.
    int dx = abs((int)ob->cellx - (int)player->cellx);
    int dy = abs((int)ob->celly - (int)player->celly);
    return dx > dy ? dx : dy;
}

void T_CloseShoot(objstruct *ob)
{
    // The ordinary shot comes first; a player within one tile, diagonals included, then gets a
    // further 10 whatever that shot did.
    T_Shoot(ob);
    if (TileDistance(ob) <= 1)
        TakeDamage(10, ob);
}

// Fires at times while the player is in line of sight, otherwise walks from tile centre to tile
// centre. The distance is taken once on entry, so each leg of a long move is steered by the same
// figure.
void T_LauncherChase(objstruct *ob)
{
    int dist = TileDistance(ob);
    bool dodge;

    // The chance to fire grows with the time passed: 2 tics draw against 16, 4 tics against 32. An
    // empty free list bars it, since T_FireMissile needs a new actor.
    if (CheckLine(ob)) {
        ob->outofsight = 0;
        // The draw comes first: demos replay against the random table.
        if (US_RndT() < tics * 8 && objfreelist) {
            // A class that is no launcher of its own shoots as the twins do.
            int32_t shoot = ClassInfo(ob->actorclass).attack.shoot;
            NewState(ob, shoot != ST_NONE ? ClassState(shoot) : &s_twinbossshoot1);
            return;
        }
        dodge = true;
    } else {
        ob->outofsight = 1;
        dodge = false;
    }

    if (ob->dir == nodir) {
        if (dodge)
            SelectDodgeDir(ob);
        else
            SelectChaseDir(ob);
        if (ob->dir == nodir)
            return;
    }

    int32_t move = ob->speed * tics;
    if (!move)
        return;

    for (;;) {
        if (ob->distleft < 0) {
            // A negative distleft holds a door number, shifted by one so that door 0 is negative
            // too: -1 is door 0, -6 is door 5.
            int door = -(ob->distleft + 1);
            // A saved game may name any door here.
            if (door >= doornum)
                Quit("Actor at %u,%u waits for door %d, which does not exist", ob->cellx, ob->celly, door);
            OpenDoor(door);
            if (doorobjlist[door].phase != dr_open)
                return;
            ob->distleft = TILEGLOBAL;
            TryWalk(ob);
        }

        if (move < ob->distleft) {
            MoveObj(ob, move);
            return;
        }

        // The goal tile in cellx and celly is reached: snap to its centre and carry the rest on.
        // Move 0x3000 with distleft 0x1000 leaves 0x2000 for the next leg.
        ob->x = ((int32_t)ob->cellx << TILESHIFT) + HALFTILE;
        ob->y = ((int32_t)ob->celly << TILESHIFT) + HALFTILE;
        move -= ob->distleft;

        if (dist < 4)
            SelectRunDir(ob);
        else if (dodge)
            SelectDodgeDir(ob);
        else
            SelectChaseDir(ob);

        if (ob->dir == nodir)
            return;
        if (!move)
            return;
    }
}

void T_FireMissile(objstruct *ob)
{
    // Rows grow downward while angles grow counter-clockwise, so the y difference is reversed: a
    // player straight above gives a positive deltay and 90 degrees.
    float deltax = (float)(player->x - ob->x);
    float deltay = (float)(ob->y - player->y);
    float angle = (float)atan2(deltay, deltax);
    // atan2 gives -pi to pi, so a negative angle gains a full turn: -1 radian becomes 5.283, which
    // truncates to 302 degrees.
    if (angle < 0)
        angle = (float)(angle + 6.283185314);
    int iangle = (int)(angle * 57.29577945088761);
    // Single precision can round a hair below a full turn up to it.
    if (iangle >= 360)
        iangle -= 360;

    // The twins also shoot the ordinary way, and their rockets spread 4 degrees to either side.
    // The wrap keeps 0 to 359: 2 - 4 gives 358.
    if (ob->actorclass == twinbossobj) {
        T_Shoot(ob);
        if (ob->state == &s_twinbossshoot2) {
            iangle -= 4;
            if (iangle < 0)
                iangle += 360;
        } else {
            iangle += 4;
            if (iangle >= 360)
                iangle -= 360;
        }
    }

    GetNewActor();
    newobj->state = &s_rocket;
    newobj->ticsleft = 1;
    newobj->cellx = ob->cellx;
    newobj->celly = ob->celly;
    newobj->x = ob->x;
    newobj->y = ob->y;
    newobj->actorclass = rocketobj;
    soundnames sound = SND_ROCKETLAUNCH;
    if (ob->actorclass == finalbossobj) {
        newobj->state = &s_spark1;
        newobj->actorclass = sparkobj;
        sound = SND_SPARK;
    } else if (ob->actorclass == twinbossobj) {
        newobj->state = &s_rocket2;
        newobj->actorclass = rocket2obj;
        sound = SND_ROCKET2LAUNCH;
    }
    PlaySoundLocActor(sound, newobj);

    newobj->angle = (int16_t)iangle;
    newobj->dir = nodir;
    newobj->speed = 0x2000;
    newobj->activity = ac_yes;
    newobj->flags = AF_NOMARK;
}

void A_VolleyStart(objstruct *ob)
{
    ob->scratch1 = 0;
}

void A_VolleyNext(objstruct *ob)
{
    // Counts up from A_VolleyStart's zero. The third call ends in the tired state without a draw;
    // before that an odd draw breaks off into the chase.
    ob->scratch1++;
    if (ob->scratch1 == 3)
        NewState(ob, &s_finalbosstired1);
    else if (US_RndT() & 1)
        NewState(ob, &s_finalbosschase1);
}

void A_TiredSound(objstruct *ob)
{
    SD_PlaySound(SND_TIRED);
}

void A_FinalVictory(objstruct *ob)
{
    playstate = ex_victorious;
}

void A_RevenantReturn(objstruct *ob)
{
    // The ghost stays down while the player is within one tile on both axes, that exact distance
    // included.
    int32_t deltax = ob->x - player->x;
    int32_t deltay = ob->y - player->y;
    if (deltax >= -TILEGLOBAL && deltax <= TILEGLOBAL && deltay >= -TILEGLOBAL && deltay <= TILEGLOBAL)
        return;

    int xl = (ob->x - PLAYERSIZE) >> TILESHIFT;
    int xh = (ob->x + PLAYERSIZE) >> TILESHIFT;
    int yl = (ob->y - PLAYERSIZE) >> TILESHIFT;
    int yh = (ob->y + PLAYERSIZE) >> TILESHIFT;
    // Each tile the body overlaps must have room: an entry that is no actor blocks the return, and
    // an actor blocks it only while hittable.
    for (int x = xl; x <= xh; x++) {
        for (int y = yl; y <= yh; y++) {
            uintptr_t entry = GetActorat(x, y);
            if (!entry)
                continue;
            if (!IsActorEntry(entry))
                return;
            if (((objstruct *)entry)->flags & AF_HITTABLE)
                return;
        }
    }

    ob->flags |= AF_HITTABLE | AF_AMBUSH;
    ob->flags &= ~(AF_ATTACKMODE | AF_SOFTMARK);
    ob->dir = nodir;
    NewState(ob, &s_revenantwait1);
}

#endif
