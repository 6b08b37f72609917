// The player: spawning, movement and use, weapons and attacks, the status
// bar, the inventory and pick-ups.
#include "hv_agent.h"

#include <stdio.h>
#include <string.h>

#include "hv_act1.h"
#include "hv_act2.h"
#include "hv_draw.h"
#include "hv_game.h"
#include "hv_main.h"
#include "hv_play.h"
#include "hv_state.h"
#include "qd_sd.h"
#include "qd_us_1.h"
#include "qd_vh.h"
#include "qd_vl.h"

// Drives the player through two think routines that trade places: T_Player handles use, weapon
// choice and the start of an attack, and T_Attack steps through attackinfo until an end record
// hands control back. Both send input through ControlMovement to Thrust and ClipMove, and both
// give way to VictorySpin once gamestate.victoryflag is set. Pick-ups and damage arrive through
// GetBonus and TakeDamage, which change gamestate and redraw the affected status bar fields at
// once. The bar fields are drawn from gamestate, so a change has to be stored before its Draw
// call.
statestruct s_player = {0, 0, 0, T_Player, NULL, NULL};
statestruct s_attack = {0, 0, 0, T_Attack, NULL, NULL};

// The viewsize at which the bar fields are not drawn during play. Code that calls StatusDrawFace
// directly has to test for it itself.
constexpr int FULLSCREENVIEW = 21;
constexpr byte THROWNSWITCHTILE = 22;
constexpr word SECRETELEVATORFLOOR = AREATILE; // plane 0 under the player: the switch leads to the secret level

/*
=============================================================================

                          MOVEMENT AND USE

=============================================================================
*/

int32_t thrustspeed;
uint16_t anglefrac;
uint16_t plux, pluy;
bool noclip;

// Corrects by one turn at most, so the input must lie between -ANGLES and 2 * ANGLES - 1.
static inline int FoldAngle(int angle)
{
    if (angle >= ANGLES)
        angle -= ANGLES;
    else if (angle < 0)
        angle += ANGLES;
    return angle;
}

// Multiplies magnitudes and puts the sign back afterwards, so results round towards zero for both
// signs. An arithmetic shift of a negative product would round down instead.
int32_t FixedByFracOrig(int32_t a, int32_t f)
{
    const bool negative = (a < 0) != (f < 0);
    // Widening before the negation keeps the most negative 32-bit value from overflowing.
    uint64_t ua = a < 0 ? (uint64_t)(-(int64_t)a) : (uint64_t)a;
    uint64_t uf = f < 0 ? (uint64_t)(-(int64_t)f) : (uint64_t)f;
    // A factor of exactly 1.0 is cut to 0xFFFF, so full speed loses a little: 5250 * 65535 >> 16
    // gives 5249, not 5250. Demo playback depends on this loss.
    if (uf == 0x10000)
        uf = 0xFFFF;
    uint32_t r = (uint32_t)((ua * uf) >> 16);
    return negative ? -(int32_t)r : (int32_t)r;
}

// The block of a moving push-wall fills only part of the tile it is leaving.
static bool PushWallTileFree(int32_t xl, int32_t xh, int32_t yl, int32_t yh)
{
    // pwallpos counts in 64ths of a tile, hence the shift by 10: 64 * 1024 is one tile of 0x10000
    // units.
    const int32_t tx = (int32_t)pwallx << TILESHIFT, ty = (int32_t)pwally << TILESHIFT;
    switch (pwalldir) {
    // The free strip lies behind the block, so the box edge facing the block is tested. Moving
    // east with pwallpos 32, the player's high x edge must stay below tx + 32768, the middle of
    // the tile.
    case di_north: return yl > ty + ((63 - (int32_t)pwallpos) << 10);
    case di_east: return xh < tx + ((int32_t)pwallpos << 10);
    case di_south: return yh < ty + ((int32_t)pwallpos << 10);
    case di_west: return xl > tx + ((63 - (int32_t)pwallpos) << 10);
    }
    return false;
}

// Tests the position already stored in ob, so callers write the candidate x and y first and undo
// them on failure. The first pass looks for solid tiles under the player's box, the second for
// actors nearby.
bool TryMove(objstruct *ob)
{
    const int32_t obx = ob->x, oby = ob->y;
    const int32_t xl = obx - PLAYERSIZE, xh = obx + PLAYERSIZE;
    const int32_t yl = oby - PLAYERSIZE, yh = oby + PLAYERSIZE;
    int tx1 = xl >> TILESHIFT, tx2 = xh >> TILESHIFT;
    int ty1 = yl >> TILESHIFT, ty2 = yh >> TILESHIFT;

    for (int y = ty1; y <= ty2; y++) {
        for (int x = tx1; x <= tx2; x++) {
            uintptr_t check = GetActorat(x, y);
            if (!check || IsActorEntry(check))
                continue;
            // The tile a push-wall is leaving still has an entry, so without this exception the
            // player could not follow the block until it had left the tile completely.
            if (x == pwallx && y == pwally && GetTilemap(x, y) == PWALLTILE_MARK &&
                PushWallTileFree(xl, xh, yl, yh))
                continue;
            return false;
        }
    }

    // An actor is entered in one tile but can block from the next, so the search grows by one tile
    // on each side, held inside the map.
    if (tx1 > 0)
        tx1--;
    if (tx2 < MAPSIZE - 1)
        tx2++;
    if (ty1 > 0)
        ty1--;
    if (ty2 < MAPSIZE - 1)
        ty2++;
    for (int y = ty1; y <= ty2; y++) {
        for (int x = tx1; x <= tx2; x++) {
            uintptr_t check = GetActorat(x, y);
            if (!IsActorEntry(check))
                continue;
            objstruct *other = (objstruct *)check;
            if (other == player || !(other->flags & AF_HITTABLE))
                continue;
            // Actors block as a square: the move fails when both distances are at most one tile,
            // the exact distance included.
            const int32_t dx = obx - other->x, dy = oby - other->y;
            if (dx < -TILEGLOBAL || dx > TILEGLOBAL || dy < -TILEGLOBAL || dy > TILEGLOBAL)
                continue;
            return false;
        }
    }
    return true;
}

// Tries the full move, then x alone, then y alone, which makes the player slide along a wall
// instead of sticking to it. If all three fail, the old position is restored.
void ClipMove(objstruct *ob, int32_t xmove, int32_t ymove)
{
    const int32_t basex = ob->x, basey = ob->y;

    ob->x = basex + xmove;
    ob->y = basey + ymove;
    if (TryMove(ob))
        return;

    // With noclip a blocked move stands, but not near the map edge, where the tile lookups around
    // the player would leave the map.
    if (noclip && ob->x > 2 * TILEGLOBAL && ob->y > 2 * TILEGLOBAL && ob->x < (MAPSIZE - 1) * TILEGLOBAL &&
        ob->y < (MAPSIZE - 1) * TILEGLOBAL)
        return;

    // The bump is heard even when one of the slides below succeeds. It waits for silence so that
    // it does not cut off another sound.
    if (!SD_SoundPlaying())
        SD_PlaySound(SND_WALLBUMP);

    ob->x = basex + xmove;
    ob->y = basey;
    if (TryMove(ob))
        return;

    ob->x = basex;
    ob->y = basey + ymove;
    if (TryMove(ob))
        return;

    ob->x = basex;
    ob->y = basey;
}

// Moves the player along an angle, then brings the cell, area and exit check up to date. It may be
// called several times in one frame, and the MAXMOVE cap applies to each call separately.
void Thrust(int angle, int32_t speed)
{
#if QD_SECOND_GAME
    if (speed)
        funnyticount = 0;
#endif
    // Summed before the cap, so thrustspeed holds the speed asked for and not the distance moved.
    thrustspeed += speed;
    if (speed > MAXMOVE)
        speed = MAXMOVE;
    // A saved game may hold any angle; the tables hold one turn.
    angle = ((angle % ANGLES) + ANGLES) % ANGLES;

    int32_t xmove, ymove;
#if !QD_SECOND_GAME
    // Recorded demos replay only with the multiply they were made with.
    if (demorecord || demoplayback) {
        xmove = FixedByFracOrig(speed, costable[angle]);
        ymove = -FixedByFracOrig(speed, sintable[angle]);
    } else
#endif
    {
        xmove = FixedMul(speed, costable[angle]);
        ymove = -FixedMul(speed, sintable[angle]);
    }

    ClipMove(player, xmove, ymove);

    // Read back from the player because ClipMove may have shortened or refused the move.
    const int32_t px_ = player->x, py_ = player->y;
    player->cellx = (uint16_t)(px_ >> TILESHIFT);
    player->celly = (uint16_t)(py_ >> TILESHIFT);
    const int cx = player->cellx, cy = player->celly;
    // Plane 0 numbers floor areas upwards from AREATILE, so the subtraction gives an area index
    // starting at 0.
    player->area = (uint8_t)((GetMapPlane(0, cx, cy) & 0xFF) - AREATILE);

    if (GetMapPlane(1, cx, cy) == EXITTILE)
        VictoryTile();
}

// Side steps use the heading from before the turn, while forward and backward motion uses the new
// one. Both can happen in the same frame.
void ControlMovement(objstruct *ob)
{
    thrustspeed = 0;
    int angle = ob->angle;

    if (buttonstate[bt_strafeleft])
        Thrust(FoldAngle(angle + ANGLES / 4), buttonstate[bt_run] ? tics * 10500 : tics * 5250);
    if (buttonstate[bt_straferight])
        Thrust(FoldAngle(angle - ANGLES / 4), buttonstate[bt_run] ? tics * 10500 : tics * 5250);

    if (buttonstate[bt_strafe]) {
        if (controlx > 0)
            Thrust(FoldAngle(angle - ANGLES / 4), controlx * 150);
        else if (controlx < 0)
            Thrust(FoldAngle(angle + ANGLES / 4), -controlx * 150);
    } else {
        // The cast to a signed 16-bit value recovers a negative remainder from the unsigned
        // anglefrac. With anglefrac 15 and controlx 30, f is 45: the angle drops by 2 degrees and
        // 5 is kept. Without the remainder, slow turning would be lost.
        const int16_t f = (int16_t)(anglefrac + controlx);
        const int turn = f / 20;
        anglefrac = (uint16_t)(f - turn * 20);
        angle = FoldAngle(ob->angle - turn);
        ob->angle = (int16_t)angle;
    }

    angle = ob->angle;
    // Negative controly means forward. Backing up uses a factor of 100 against 150, so it is
    // slower for the same input.
    if (controly < 0)
        Thrust(angle, -controly * 150);
    else if (controly > 0)
        Thrust(FoldAngle(angle + ANGLES / 2), controly * 100);
}

// The sight tests and the renderer read these between think routines.
static void RefreshPlayerSpot(objstruct *ob)
{
    const int32_t x = ob->x, y = ob->y;
    plux = (uint16_t)(x >> 8);
    pluy = (uint16_t)(y >> 8);
    ob->cellx = (uint16_t)(x >> TILESHIFT);
    ob->celly = (uint16_t)(y >> TILESHIFT);
}

void T_Player(objstruct *ob)
{
    if (gamestate.victoryflag) {
        VictorySpin();
        return;
    }

    UpdateFace();
    CheckWeaponChange();

    // Called for as long as the button is down. Cmd_Use itself checks buttonheld for doors and
    // switches, while a push-wall also responds to a held button.
    if (buttonstate[bt_use])
        Cmd_Use();
    if (buttonstate[bt_attack] && !buttonheld[bt_attack])
        Cmd_Fire();

    // Movement still runs in the call that started an attack. It can also step on the exit tile,
    // which is why the flag is tested again before the position is refreshed.
    ControlMovement(ob);
    if (gamestate.victoryflag)
        return;
    RefreshPlayerSpot(ob);
}

// Acts on the one tile in front of the player, with the angle rounded to a compass direction.
// Elevator switches work only when facing east or west.
void Cmd_Use(void)
{
    int checkx = player->cellx, checky = player->celly;
    int dir;
    bool elevatorok;
    const int angle = player->angle;

    if (angle >= 45 && angle < 135) {
        checky--;
        dir = di_north;
        elevatorok = false;
    } else if (angle >= 135 && angle < 225) {
        checkx--;
        dir = di_west;
        elevatorok = true;
    } else if (angle >= 225 && angle < 316) {
        checky++;
        dir = di_south;
        elevatorok = false;
    } else {
        checkx++;
        dir = di_east;
        elevatorok = true;
    }

    const byte tile = GetTilemap(checkx, checky);
    // A marker under a door is ignored: the door is used as a door.
    if (GetMapPlane(1, checkx, checky) == PUSHABLETILE && !(tile & BIT_DOOR)) {
        // buttonheld is left alone here, so a held button calls PushWall again on later frames.
        PushWall(checkx, checky, dir);
        return;
    }

    if (!buttonheld[bt_use] && tile == ELEVATORTILE && elevatorok) {
        // Changing the tile shows the thrown switch and also stops it from matching ELEVATORTILE
        // again.
        SetTilemap(checkx, checky, THROWNSWITCHTILE);
        buttonheld[bt_use] = 1;
        if (GetMapPlane(0, player->cellx, player->celly) == SECRETELEVATORFLOOR)
            playstate = ex_secretlevel;
        else
            playstate = ex_completed;
        SD_PlaySound(SND_LEVELDONE);
        SD_WaitSoundDone();
    } else if (!buttonheld[bt_use] && (tile & BIT_DOOR)) {
        buttonheld[bt_use] = 1;
        // With BIT_DOOR removed, the rest of the tile value is the door number.
        OperateDoor(tile & ~BIT_DOOR);
    } else {
        SD_PlaySound(SND_NOTHINGTOUSE);
    }
}

// Raising victoryflag makes both think routines hand over to VictorySpin and makes TakeDamage
// ignore further hits.
void VictoryTile(void)
{
#if !QD_SECOND_GAME
    SpawnHeroVictory();
#endif
    gamestate.victoryflag = 1;
}

// Turns the player towards 270 degrees by 3 degrees per tic and slides him north. Both motions are
// clamped, so a long frame cannot overshoot.
void VictorySpin(void)
{
    int angle = player->angle;
    if (angle > 270) {
        angle -= tics * 3;
        if (angle < 270)
            angle = 270;
    } else if (angle < 270) {
        angle += tics * 3;
        if (angle > 270)
            angle = 270;
    }
    player->angle = (int16_t)angle;

    // The goal is 0x53000 units, a little over 5 tiles, north of the top of the player's cell. It
    // is measured from celly, which is not updated here; refreshing it during the slide would move
    // the goal away.
    const int32_t desty = ((int32_t)player->celly << TILESHIFT) - 0x53000;
    int32_t y = player->y;
    if (y > desty) {
        y -= tics * 4096;
        if (y < desty)
            y = desty;
        player->y = y;
    }
}

// Places the player in the middle of a tile. Other player fields, such as area, are derived from
// that position by Thrust.
void SpawnPlayer(int tilex, int tiley, int dir)
{
    player->actorclass = playerobj;
    player->activity = ac_yes;
    player->cellx = (uint16_t)tilex;
    player->celly = (uint16_t)tiley;
    player->x = ((int32_t)tilex << TILESHIFT) + HALFTILE;
    player->y = ((int32_t)tiley << TILESHIFT) + HALFTILE;
    player->state = &s_player;
    // Map directions run clockwise from north, angles anticlockwise from east.
    int angle = (1 - dir) * 90;
    // Directions 0 to 3 give 90, 0, -90 and -180, and the last two become 270 and 180.
    if (angle < 0)
        angle += 360;
    player->angle = (int16_t)angle;
    player->flags = AF_NOMARK;
    // A zero-speed thrust moves nothing but sets player->area from the start tile, so x and y must
    // be set before it. The area is then known when InitAreas runs.
    Thrust(0, 0);
    InitAreas();
}

/*
=============================================================================

                          WEAPONS AND ATTACKS

=============================================================================
*/

const attackstep_t attackinfo[NUMWEAPONS][ATTACKSTEPS] = {
    {{6, 0, 1}, {6, 2, 2}, {6, 0, 3}, {6, -1, 4}},
    {{6, 0, 1}, {6, 1, 2}, {6, 0, 3}, {6, -1, 4}},
    {{6, 0, 1}, {6, 1, 2}, {6, 3, 3}, {6, -1, 4}},
    {{6, 0, 1}, {6, 1, 2}, {6, 4, 3}, {6, -1, 4}},
};

static bool Pressed(int button)
{
    return buttonstate[button] && !buttonheld[button];
}

// Does nothing without ammunition, because the player is then held to the knife. A choice is also
// stored in chosenweapon, so it can be restored after the knife was forced.
void CheckWeaponChange(void)
{
    if (!gamestate.ammo)
        return;

    const int32_t best = gamestate.bestweapon;
    int32_t newweapon = wp_none;

    // Both directions wrap within the owned range. With the machine gun as best weapon, next goes
    // from 2 to 3, which is too high, and so to the knife at 0.
    if (Pressed(bt_nextweapon)) {
        newweapon = gamestate.weapon + 1;
        if (newweapon > best)
            newweapon = wp_knife;
    } else if (Pressed(bt_prevweapon)) {
        newweapon = gamestate.weapon - 1;
        if (newweapon < wp_knife)
            newweapon = best;
    } else {
        // The ready buttons must be numbered in weapon order. If several are down, the lowest
        // weapon wins.
        for (int i = wp_knife; i <= best && i < NUMWEAPONS; i++) {
            if (buttonstate[bt_readyknife + i]) {
                newweapon = i;
                break;
            }
        }
    }

    if (newweapon != wp_none) {
        gamestate.weapon = gamestate.chosenweapon = newweapon;
        DrawWeapon();
    }
}

// Loads the first attack record and switches to T_Attack. Marking the button as held lets T_Attack
// tell this continuing press from a fresh one.
void Cmd_Fire(void)
{
    buttonheld[bt_attack] = 1;
    player->state = &s_attack;
    gamestate.attackframe = 0;
    gamestate.attackcount = attackinfo[gamestate.weapon][0].tics;
    gamestate.weaponframe = attackinfo[gamestate.weapon][0].frame;
}

// The hittable actor drawn last frame nearest to the view's centre line
// of fire, or NULL.
static objstruct *ClosestTarget(objstruct *ob, int32_t *depth)
{
    objstruct *closest = NULL;
    int32_t best = 0x7FFFFFFF;
    // Starting at ob->next leaves out the player himself and anything linked before him.
    for (objstruct *check = ob->next; check; check = check->next) {
        const uint32_t flags = check->flags;
        if (!(flags & AF_HITTABLE) || !(flags & AF_VISIBLE))
            continue;
        int off = check->projx - centerx;
        if (off < 0)
            off = -off;
        if (off >= shootdelta)
            continue;
        const int32_t d = check->viewdepth;
        // The smallest viewdepth wins, not the smallest distance from the centre. On a tie the
        // actor earlier in the list is kept.
        if (d < best) {
            best = d;
            closest = check;
        }
    }
    *depth = best;
    return closest;
}

// Needs a target within a viewdepth of 0x18000. There is no CheckLine test here, unlike in
// GunAttack.
void KnifeAttack(objstruct *ob)
{
    SD_PlaySound(SND_KNIFE);
    int32_t depth;
    objstruct *closest = ClosestTarget(ob, &depth);
    if (!closest || depth > 0x18000)
        return;
    DamageActor(closest, (unsigned)(US_RndT() >> 4));
}

void GunAttack(objstruct *ob)
{
    switch (gamestate.weapon) {
    case wp_pistol: SD_PlaySound(SND_PISTOL); break;
    case wp_machinegun: SD_PlaySound(SND_MACHINEGUN); break;
    case wp_chaingun: SD_PlaySound(SND_CHAINGUN); break;
    default: break;
    }
    // Set before the target search, so a shot makes noise even if it hits nothing.
    madenoise = 1;

    int32_t depth;
    objstruct *closest = ClosestTarget(ob, &depth);
    if (!closest)
        return;
    // If the nearest target is out of line, the shot is lost; no other target behind it is tried.
    if (!CheckLine(closest))
        return;

    int dx = closest->cellx - player->cellx, dy = closest->celly - player->celly;
    if (dx < 0)
        dx = -dx;
    if (dy < 0)
        dy = -dy;
    // Distance is the larger of the two tile offsets, so a diagonal step counts as one.
    const int dist = dx > dy ? dx : dy;

    int damage;
    if (dist < 2) {
        damage = US_RndT() / 4;
    } else if (dist < 4) {
        damage = US_RndT() / 6;
    } else {
        // From 4 tiles on a shot can miss, more often with distance. At 10 tiles random values
        // below 120 miss, since 119 / 12 is 9. Damage then comes from a second draw, independent
        // of the hit roll.
        if (US_RndT() / 12 < dist)
            return;
        damage = US_RndT() / 6;
    }
    DamageActor(closest, (unsigned)damage);
}

void T_Attack(objstruct *ob)
{
    UpdateFace();
    if (gamestate.victoryflag) {
        VictorySpin();
        return;
    }

    // A fresh press during an attack is not taken; a held button is.
    if (Pressed(bt_use))
        buttonstate[bt_use] = 0;
    if (Pressed(bt_attack))
        buttonstate[bt_attack] = 0;

    ControlMovement(ob);
    if (gamestate.victoryflag)
        return;
    RefreshPlayerSpot(ob);

    // The count may go below zero, and the excess is carried into the next record. With 6 left and
    // 10 tics passed it is -4, and the next 6-tic record starts with 2, so attack speed does not
    // depend on frame rate.
    gamestate.attackcount -= (int16_t)tics;
    while (gamestate.attackcount <= 0) {
        // Copied before the switch, because the cases change attackframe while the tics of this
        // record are still needed below.
        const attackstep_t cur = attackinfo[gamestate.weapon][gamestate.attackframe];
        switch (cur.attack) {
        case -1:
            // The attack is over. Without ammunition the knife is forced, but chosenweapon keeps
            // the earlier choice; otherwise a weapon that differs from the choice is put back.
            ob->state = &s_player;
            if (!gamestate.ammo) {
                gamestate.weapon = wp_knife;
                DrawWeapon();
            } else if (gamestate.weapon != gamestate.chosenweapon) {
                gamestate.weapon = gamestate.chosenweapon;
                DrawWeapon();
            }
            gamestate.attackframe = gamestate.weaponframe = 0;
            return;

        case 4:
            if (!gamestate.ammo)
                break;
            // Stepping back 2 and then forward 1 at the end of the loop returns to the previous
            // record. The chain gun goes from record 2 to record 1 and fires in both, once every 6
            // tics.
            if (buttonstate[bt_attack])
                gamestate.attackframe -= 2;
            [[fallthrough]]; // the chain gun fires on its looping record too
        case 1:
            if (!gamestate.ammo) {
                // Together with the increment below this moves on two records, from 1 to 3, where
                // the attack ends.
                gamestate.attackframe++; // the shot frame is skipped
                break;
            }
            GunAttack(ob);
            gamestate.ammo--;
            DrawAmmo();
            break;

        case 2:
            KnifeAttack(ob);
            break;

        case 3:
            // The machine gun also returns from record 2 to record 1, but this record does not
            // fire, so it shoots once every 12 tics.
            if (gamestate.ammo && buttonstate[bt_attack])
                gamestate.attackframe -= 2;
            break;

        default:
            break;
        }

        gamestate.attackcount += cur.tics;
        gamestate.attackframe++;
        gamestate.weaponframe = attackinfo[gamestate.weapon][gamestate.attackframe].frame;
    }
}

/*
=============================================================================

                    STATUS BAR, INVENTORY AND PICK-UPS

=============================================================================
*/

int32_t facecount;
int32_t facetimes;
objstruct *LastAttacker;
int32_t godmode;

static bool StatusHidden(void)
{
    return viewsize == FULLSCREENVIEW && ingame;
}

// x counts in steps of 8 unscaled pixels and y in unscaled pixels from the top of the bar. The
// shift by 4 halves the side margin and divides it by 8: a width of 960 at scale 2 leaves 320
// pixels, giving a left offset of 20 steps.
void StatusDrawPic(unsigned x, unsigned y, unsigned picnum)
{
    LatchDrawPicScaledCoord(((screenWidth - scaleFactor * 320) >> 4) + scaleFactor * x,
                            screenHeight - (STATUSLINES - y) * scaleFactor, picnum);
}

void StatusDrawFace(unsigned picnum)
{
    StatusDrawPic(17, 4, picnum);
}

// Draws a number right-aligned in width digits, with blanks in front: 75 in a width of 3 becomes a
// blank, 7 and 5.
void LatchNumber(int x, int y, unsigned width, int32_t number)
{
    char str[20];
    snprintf(str, sizeof str, "%ld", (long)number);
    unsigned length = (unsigned)strlen(str);
    unsigned c = 0;

    while (length < width) {
        StatusDrawPic((unsigned)x, (unsigned)y, BLANKDIGITPIC);
        x++;
        width--;
    }
    // A number that is too long loses its leading digits, so 1234567 in a width of 6 shows 234567.
    if (length > width)
        c = length - width;
    while (c < length) {
        StatusDrawPic((unsigned)x, (unsigned)y, (unsigned)(str[c] + DIGITPICBIAS));
        x++;
        c++;
    }
}

void DrawFace(void)
{
    if (StatusHidden())
        return;

    if (SD_SoundPlaying() == SND_GETCHAINGUN) {
        StatusDrawFace(GRINFACEPIC);
    } else if (gamestate.health > 0) {
#if QD_SECOND_GAME
        if (godmode) {
            StatusDrawFace(GODFACEPIC + gamestate.faceframe);
            return;
        }
#endif
        // Faces come in groups of three frames, one group for each 16 points of lost health. At
        // health 50, 50 / 16 is 3, so the group starts at FIRSTFACEPIC + 9.
        StatusDrawFace(FIRSTFACEPIC + 3 * ((100 - gamestate.health) / 16) + gamestate.faceframe);
    } else {
#if QD_SECOND_GAME
        StatusDrawFace(DEADFACEPIC);
#else
        // LastAttacker can be NULL, so it is tested before its class is read.
        if (LastAttacker && LastAttacker->actorclass == needleobj)
            StatusDrawFace(NEEDLEFACEPIC);
        else
            StatusDrawFace(DEADFACEPIC);
#endif
    }
}

void DrawHealth(void)
{
    if (StatusHidden())
        return;
    LatchNumber(21, 16, 3, gamestate.health);
}

void DrawLives(void)
{
    if (StatusHidden())
        return;
    LatchNumber(14, 16, 1, gamestate.lives);
}

void DrawLevel(void)
{
    if (StatusHidden())
        return;
#if QD_SECOND_GAME
    if (gamestate.mapon == 20) {
        LatchNumber(2, 16, 2, 18);
        return;
    }
#endif
    LatchNumber(2, 16, 2, gamestate.mapon + 1);
}

void DrawAmmo(void)
{
    if (StatusHidden())
        return;
    LatchNumber(27, 16, 2, gamestate.ammo);
}

// Shows key bits 0 and 1. GiveKey can also set bits 2 and 3, which have no place on the bar.
void DrawKeys(void)
{
    if (StatusHidden())
        return;
    StatusDrawPic(30, 4, (gamestate.keys & 1) ? KEY0PIC : NOKEYPIC);
    StatusDrawPic(30, 20, (gamestate.keys & 2) ? KEY1PIC : NOKEYPIC);
}

void DrawWeapon(void)
{
    if (StatusHidden())
        return;
    StatusDrawPic(32, 8, (unsigned)(WEAPONPIC + gamestate.weapon));
}

void DrawScore(void)
{
    if (StatusHidden())
        return;
    LatchNumber(6, 16, 6, gamestate.score);
}

void DrawStatusBarNumbers(void)
{
    DrawFace();
    DrawHealth();
    DrawLives();
    DrawLevel();
    DrawAmmo();
    DrawKeys();
    DrawWeapon();
    DrawScore();
}

// Changes the face at random moments, but leaves the grin alone while the chain gun pick-up lasts.
void UpdateFace(void)
{
#if QD_SECOND_GAME
    if (SD_SoundPlaying() == SND_GETCHAINGUN)
        return;
#else
    // In a demo the grin lasts a fixed number of frames, so that playback
    // does not depend on how long the sound takes.
    if (demorecord || demoplayback) {
        if (facetimes > 0) {
            // Returning here also skips the random draws below, so the length of the grin affects
            // the random sequence a demo relies on.
            facetimes--;
            return;
        }
    } else if (SD_SoundPlaying() == SND_GETCHAINGUN) {
        return;
    }
#endif

    facecount += tics;
    // The longer the face has stayed the same, the larger facecount is and the likelier a change
    // becomes.
    if (US_RndT() < facecount) {
        // Frame 3 does not exist and is turned into 1, which makes frame 1 come up more often than
        // 0 or 2.
        int frame = US_RndT() >> 6;
        if (frame == 3)
            frame = 1;
        gamestate.faceframe = (int16_t)frame;
        facecount = 0;
        DrawFace();
    }
}

void GiveKey(int key)
{
    gamestate.keys |= (int16_t)(1 << key);
    DrawKeys();
}

void GiveAmmo(int ammo)
{
    // Out of ammunition the knife was forced: take the chosen weapon back.
    if (!gamestate.ammo && !gamestate.attackframe) {
        // This has to be decided before the ammunition is added. During an attack attackframe is
        // usually not 0, and the end record in T_Attack brings the chosen weapon back instead.
        gamestate.weapon = gamestate.chosenweapon;
        DrawWeapon();
    }
    int total = gamestate.ammo + ammo;
    if (total > 99)
        total = 99;
    gamestate.ammo = (int16_t)total;
    DrawAmmo();
}

// A weapon no better than the best one owned is worth just its ammunition. GiveAmmo runs first, as
// it may restore the old choice, which a better weapon then replaces.
void GiveWeapon(int weapon)
{
    GiveAmmo(6);
    if (gamestate.bestweapon < weapon)
        gamestate.bestweapon = gamestate.weapon = gamestate.chosenweapon = weapon;
    DrawWeapon();
}

int32_t ChosenWeapon(void) { return gamestate.chosenweapon; }
int32_t BestWeapon(void) { return gamestate.bestweapon; }

// Lives stop at 9, which also fits the one-digit field, but the sound plays regardless.
void GiveExtraMan(void)
{
    if (gamestate.lives < 9)
        gamestate.lives++;
    DrawLives();
    SD_PlaySound(SND_EXTRALIFE);
}

void GivePoints(int32_t points)
{
    gamestate.score += points;
    // A loop, so that one large award can pass several limits. From 39500, 1000 points pass a
    // limit of 40000, give one life and set the next limit to 80000.
    while (gamestate.score >= gamestate.nextextra) {
        gamestate.nextextra += 40000;
        GiveExtraMan();
    }
    DrawScore();
}

void HealSelf(int points)
{
    int health = gamestate.health + points;
    if (health > 100)
        health = 100;
    gamestate.health = (int16_t)health;
    DrawHealth();
    DrawFace();
}

static void GiveTreasure(soundnames sound, int32_t points)
{
    SD_PlaySound(sound);
    GivePoints(points);
    gamestate.treasurecount++;
}

// A case that returns refuses the item and leaves it as it is. A case that breaks reaches the end,
// where the flash starts and shape becomes -1.
void GetBonus(statstruct *check)
{
    switch (check->itemkind) {
    case bo_scraps:
        // Taken only when health is 10 or less, unlike the other healing items, which are refused
        // at full health.
        if (gamestate.health > 10)
            return;
        SD_PlaySound(SND_GURGLE);
        HealSelf(1);
        break;
    case bo_dogfood:
        if (gamestate.health >= 100)
            return;
        SD_PlaySound(SND_FOOD);
        HealSelf(4);
        break;
    case bo_firstaid:
        if (gamestate.health >= 100)
            return;
        SD_PlaySound(SND_FIRSTAID);
        HealSelf(25);
        break;
    case bo_food:
        if (gamestate.health >= 100)
            return;
        SD_PlaySound(SND_FOOD);
        HealSelf(10);
        break;

    case bo_key1:
    case bo_key2:
    case bo_key3:
    case bo_key4:
        // The four key kinds must stay consecutive, since their offset from bo_key1 becomes the
        // bit number.
        GiveKey(check->itemkind - bo_key1);
        SD_PlaySound(SND_KEY);
        break;

    case bo_treasure1: GiveTreasure(SND_TREASURE1, 100); break;
    case bo_treasure2: GiveTreasure(SND_TREASURE2, 500); break;
    case bo_treasure3: GiveTreasure(SND_TREASURE3, 1000); break;
    case bo_treasure4: GiveTreasure(SND_TREASURE4, 5000); break;

    case bo_clip:
        if (gamestate.ammo >= 99)
            return;
        SD_PlaySound(SND_AMMO);
        GiveAmmo(8);
        break;
    case bo_clip2:
        if (gamestate.ammo >= 99)
            return;
        SD_PlaySound(SND_AMMO);
        GiveAmmo(4);
        break;

    case bo_machinegun:
        SD_PlaySound(SND_GETMACHINEGUN);
        GiveWeapon(wp_machinegun);
        break;
    case bo_chaingun:
        SD_PlaySound(SND_GETCHAINGUN);
#if !QD_SECOND_GAME
        // During a demo this many UpdateFace calls keep the grin, whatever the sound does.
        facetimes = 38;
#endif
        GiveWeapon(wp_chaingun);
        // Drawn directly because GiveWeapon does not redraw the face, and StatusDrawFace makes no
        // check for a hidden bar.
        if (viewsize != FULLSCREENVIEW)
            StatusDrawFace(GRINFACEPIC);
        facecount = 0;
        break;

    case bo_fullheal:
        // Never refused, even at full health and ammunition, because it also gives a life and
        // counts as treasure.
        SD_PlaySound(SND_EXTRALIFE);
        HealSelf(99);
        GiveAmmo(25);
        GiveExtraMan();
        gamestate.treasurecount++;
        break;

#if QD_SECOND_GAME
    case bo_ammobox:
        if (gamestate.ammo >= 99)
            return;
        SD_PlaySound(SND_AMMOBOX);
        GiveAmmo(25);
        break;
    case bo_specialitem:
        specialitemflag = true;
        specialitemx = player->x;
        specialitemy = player->y;
        specialitemangle = player->angle;
        playstate = ex_completed;
        break;
#endif

    default:
        break;
    }

    StartBonusFlash();
    check->shape = -1;
}

// Records the attacker before anything else, since DrawFace uses it to pick the face of death.
void TakeDamage(int points, objstruct *attacker)
{
    LastAttacker = attacker;
    if (gamestate.victoryflag)
        return;
    // The lowest difficulty takes a quarter of the damage, rounded down: 15 becomes 3, and
    // anything below 4 becomes 0.
    if (gamestate.difficulty == 0)
        points >>= 2;

    if (!godmode)
        gamestate.health = (int16_t)(gamestate.health - points);
    if (gamestate.health <= 0) {
        // Clamped so that the bar shows 0 and not a negative number.
        gamestate.health = 0;
        playstate = ex_died;
        killerobj = attacker;
    }

    if (godmode != 2)
        StartDamageFlash(points);

    DrawHealth();
    DrawFace();

#if QD_SECOND_GAME
    // Comes after DrawFace, which would otherwise paint over it. points is already reduced for
    // difficulty here, and clearing facecount keeps the hurt face up for a while.
    if (points > 30 && gamestate.health != 0 && !godmode && viewsize != FULLSCREENVIEW) {
        StatusDrawFace(HURTFACEPIC);
        facecount = 0;
    }
#endif
}
