// Static objects, doors, push-walls and floor areas.
#include "hv_act1.h"
#include "hv_play.h"
#include "qd_sd.h"

/*
=============================================================================

                             STATIC OBJECTS

=============================================================================
*/

statstruct statobjlist[MAXSTATS];
// Points one past the last record in use. Records before it may also be free, marked by shape -1,
// and PlaceItemType fills those first.
statstruct *laststatobj;

// Entry i is spawned by map code 23 + i.
const statinfostruct statinfo[NUMSTATINFO + 1] = {
    {2, none_stat, 0},         // 23
    {3, block_stat, 0},        // 24
    {4, block_stat, 0},        // 25
    {5, block_stat, 0x100},    // 26
    {6, none_stat, 0x100},     // 27
    {7, block_stat, 0},        // 28
    {8, bo_dogfood, 0},        // 29
    {9, block_stat, 0},        // 30
    {10, block_stat, 0},       // 31
    {11, none_stat, 0},        // 32
    {12, block_stat, 0},       // 33
    {13, block_stat, 0},       // 34
    {14, block_stat, 0},       // 35
    {15, block_stat, 0},       // 36
    {16, none_stat, 0x100},    // 37
#if QD_SECOND_GAME
    {17, block_stat, 0},       // 38
#else
    {17, none_stat, 0},        // 38
#endif
    {18, block_stat, 0},       // 39
    {19, block_stat, 0},       // 40
    {20, block_stat, 0},       // 41
    {21, none_stat, 0},        // 42
    {22, bo_key1, 0},          // 43
    {23, bo_key2, 0},          // 44
    {24, block_stat, 0},       // 45
    {25, none_stat, 0},        // 46
    {26, bo_food, 0},          // 47
    {27, bo_firstaid, 0},      // 48
    {28, bo_clip, 0},          // 49
    {29, bo_machinegun, 0},    // 50
    {30, bo_chaingun, 0},      // 51
    {31, bo_treasure1, 0},     // 52
    {32, bo_treasure2, 0},     // 53
    {33, bo_treasure3, 0},     // 54
    {34, bo_treasure4, 0},     // 55
    {35, bo_fullheal, 0x100},  // 56
    {36, bo_scraps, 0},        // 57
    {37, block_stat, 0},       // 58
    {38, block_stat, 0},       // 59
    {39, block_stat, 0},       // 60
    {40, bo_scraps, 0},        // 61
    {41, block_stat, 0},       // 62
#if QD_SECOND_GAME
    {42, none_stat, 0},        // 63
#else
    {42, block_stat, 0},       // 63
#endif
    {43, none_stat, 0},        // 64
    {44, none_stat, 0},        // 65
    {45, none_stat, 0},        // 66
#if QD_SECOND_GAME
    {46, block_stat, 0},       // 67
#else
    {46, none_stat, 0},        // 67
#endif
    {47, block_stat, 0},       // 68
    {48, block_stat, 0},       // 69
    {49, none_stat, 0},        // 70
#if QD_SECOND_GAME
    {50, block_stat, 0},       // 71
    {51, bo_ammobox, 0},       // 72
    {52, block_stat, 0},       // 73
    {53, bo_specialitem, 0},   // 74
    {28, bo_clip2, 0},         // dropped by enemies only
#else
    {28, bo_clip2, 0},         // 71
#endif
    {-1, none_stat, 0}         // terminator
};

// Rewinding the pointer is enough to empty the list: old records keep their contents, but the
// loops here stop at laststatobj.
void InitStaticList(void)
{
    laststatobj = &statobjlist[0];
}

// Appends one record for entry type of statinfo, which is the map code minus 23: code 47 gives
// entry 24, picture 26, bo_food. The tile must lie inside the map, since it indexes spotvis
// unchecked.
void SpawnStatic(int tilex, int tiley, int type)
{
    const statinfostruct *info = &statinfo[type];
    laststatobj->shape = info->picture;
    laststatobj->cellx = (uint8_t)tilex;
    laststatobj->celly = (uint8_t)tiley;
    laststatobj->spot = &spotvis[tilex][tiley];

    // Blocking scenery also claims the tile in the actor map. itemkind is written for pick-ups
    // alone, so it means something only when FL_BONUS is set.
    switch (info->kind) {
    case block_stat:
        SetActorat(tilex, tiley, BLOCKINGSTATIC);
        laststatobj->flags = 0;
        break;
    case none_stat:
        laststatobj->flags = 0;
        break;
    case bo_treasure1:
    case bo_treasure2:
    case bo_treasure3:
    case bo_treasure4:
    case bo_fullheal:
        // A loaded game brings its own counts.
        if (!loadedgame)
            gamestate.treasuretotal++;
        // fall through
    default:
        laststatobj->flags = FL_BONUS;
        laststatobj->itemkind = (uint8_t)info->kind;
        break;
    }
    laststatobj->flags |= (uint32_t)info->extraflags;

    laststatobj++;
    // Tested after the advance, so filling the last record already ends the game. A level can
    // therefore spawn at most MAXSTATS - 1 statics.
    if (laststatobj == &statobjlist[MAXSTATS])
        Quit("Too many static objects!\n");
}

// Puts a pick-up on the map during play, looked up by its kind rather than its table index. Unlike
// SpawnStatic it leaves treasuretotal alone, and a full list is no error.
void PlaceItemType(int itemtype, int tilex, int tiley)
{
    // The record's spot points into spotvis, which the renderer reads.
    if (!InMap(tilex, tiley))
        Quit("PlaceItemType: tile %d,%d is outside the map!", tilex, tiley);

    const statinfostruct *info = statinfo;
    // The first entry of a kind wins: bo_scraps is listed twice, and a drop of it gets picture 36,
    // not 40. Picture -1 marks the terminator and ends the search for an unlisted kind.
    while (info->kind != itemtype) {
        if (info->picture == -1)
            Quit("PlaceItemType: couldn't find type!");
        info++;
    }
    if (info->picture == -1)
        Quit("PlaceItemType: couldn't find type!");

    statstruct *spot;
    for (spot = &statobjlist[0]; spot != laststatobj; spot++)
        if (spot->shape == -1)
            break;
    // No free record was found, so the list grows by one. Here the last slot may be used, as the
    // test comes before the advance.
    if (spot == laststatobj) {
        if (laststatobj >= &statobjlist[MAXSTATS])
            return; // no room: the drop is lost
        laststatobj++;
    }

    spot->shape = info->picture;
    spot->cellx = (uint8_t)tilex;
    spot->celly = (uint8_t)tiley;
    spot->spot = &spotvis[tilex][tiley];
    // Assigned, not or-ed, so a reused record keeps no flags of its former item.
    spot->flags = FL_BONUS | (uint32_t)info->extraflags;
    spot->itemkind = (uint8_t)info->kind;
}

/*
=============================================================================

                                  SOUNDS

=============================================================================
*/

// Door sounds come from the door tile's centre.
static void PlayDoorSound(soundnames sound, int door)
{
    PlaySoundLocTile(sound, doorobjlist[door].cellx, doorobjlist[door].celly);
}

static void PlayWallSound(soundnames sound)
{
    SD_PlaySound(sound);
}

/*
=============================================================================

                               FLOOR AREAS

=============================================================================
*/

uint8_t areaconnect[NUMAREAS][NUMAREAS];
// Holds 1 for an area joined to the player's through doors that are not shut. It is derived from
// areaconnect, which counts such doors between two areas, so a change there needs ConnectAreas to
// follow.
uint8_t areabyplayer[NUMAREAS];

// Flood fill over areaconnect. An area is marked before the recursion enters it, so loops of rooms
// end and the depth stays within NUMAREAS.
static void RecursiveConnect(int areanumber)
{
    for (int i = 0; i < NUMAREAS; i++) {
        if (areaconnect[areanumber][i] && !areabyplayer[i]) {
            areabyplayer[i] = 1;
            RecursiveConnect(i);
        }
    }
}

// Rebuilds areabyplayer from nothing, because closing a door can cut off areas that were marked
// before. With the player in no valid area, all marks stay clear.
void ConnectAreas(void)
{
    memset(areabyplayer, 0, sizeof(areabyplayer));
    if (player->area >= NUMAREAS)
        return;
    areabyplayer[player->area] = 1;
    RecursiveConnect(player->area);
}

// Marks the player's own area without following any links, which suits a level whose doors are all
// still shut.
void InitAreas(void)
{
    memset(areabyplayer, 0, sizeof(areabyplayer));
    if (player->area < NUMAREAS)
        areabyplayer[player->area] = 1;
}

// The area number of a plane-0 code, or -1 for a code that is no area.
static int AreaOfCode(word code)
{
    return code >= AREATILE && code <= LASTAREATILE ? code - AREATILE : -1;
}

/*
=============================================================================

                                  DOORS

=============================================================================
*/

doorobjstruct doorobjlist[MAXDOORS];
doorobjstruct *lastdoorobj;
int16_t doornum;
// How far each door is open, by door number: 0 is shut, 0xFFFF fully open.
uint16_t doorposition[MAXDOORS];

// Has to run before the first SpawnDoor of a level. The area links go too, as they count open
// doors of the old list and would otherwise keep areas joined.
void InitDoorList(void)
{
    memset(areabyplayer, 0, sizeof(areabyplayer));
    memset(areaconnect, 0, sizeof(areaconnect));
    lastdoorobj = &doorobjlist[0];
    doornum = 0;
}

static void MarkDoorFrame(int x, int y)
{
    // A door next to a door is no wall: the frame bit would change its door
    // number and send the use command outside the door list.
    byte tile = GetTilemap(x, y);
    if (InMap(x, y) && !(tile & BIT_DOOR))
        SetTilemap(x, y, tile | BIT_WALL);
}

// The new door's number is its index in doorobjlist and doorposition, so lastdoorobj and doornum
// must advance together.
void SpawnDoor(int tilex, int tiley, bool vertical, int lock)
{
    if (doornum == MAXDOORS)
        Quit("64+ doors on level!");

    doorposition[doornum] = 0;
    lastdoorobj->cellx = (uint8_t)tilex;
    lastdoorobj->celly = (uint8_t)tiley;
    lastdoorobj->vertical = vertical ? 1 : 0;
    lastdoorobj->lock = (uint8_t)lock;
    lastdoorobj->phase = dr_closed;

    // The number goes into both maps with BIT_DOOR. The actor map entry is what blocks the doorway
    // and is cleared once the door is fully open; the tilemap entry stays, so the door can still
    // be found.
    SetActorat(tilex, tiley, BIT_DOOR | doornum);
    SetTilemap(tilex, tiley, (byte)(BIT_DOOR | doornum));

    // The doorway belongs to the area beside it.
    if (vertical) {
        SetMapPlane(0, tilex, tiley, GetMapPlane(0, tilex - 1, tiley));
        MarkDoorFrame(tilex, tiley - 1);
        MarkDoorFrame(tilex, tiley + 1);
    } else {
        SetMapPlane(0, tilex, tiley, GetMapPlane(0, tilex, tiley - 1));
        MarkDoorFrame(tilex - 1, tiley);
        MarkDoorFrame(tilex + 1, tiley);
    }

    doornum++;
    lastdoorobj++;
}

// Sets just the phase; MoveDoors does the moving. A closing door turns round from where it is,
// since doorposition is kept.
void OpenDoor(int door)
{
    if (doorobjlist[door].phase == dr_open)
        doorobjlist[door].ticsopen = 0; // stays open longer
    else
        doorobjlist[door].phase = dr_opening;
}

// Whether a body's box around pos overlaps the door's column or row.
static bool BoxOverDoor(int32_t pos, int32_t delta, int doorcell)
{
    return ((pos + delta) >> TILESHIFT) == doorcell;
}

// Starts closing unless something is in the way, in which case it returns with the door unchanged.
// The doorway itself is tested first, then bodies standing beside it whose box reaches into it.
void CloseDoor(int door)
{
    doorobjstruct *d = &doorobjlist[door];
    int tilex = d->cellx;
    int tiley = d->celly;

    if (GetActorat(tilex, tiley))
        return; // something in the doorway, or not fully open
    if (player->cellx == tilex && player->celly == tiley)
        return;

    if (d->vertical) {
        if (player->celly == tiley) {
            if (BoxOverDoor(player->x, PLAYERSIZE, tilex) || BoxOverDoor(player->x, -PLAYERSIZE, tilex))
                return;
        }
        // A neighbour matters only by the edge facing the door: the east edge of an actor to the
        // west, the west edge of one to the east. The entry may be a tile code instead of a
        // pointer, so IsActorEntry must come before the cast.
        uintptr_t check = GetActorat(tilex - 1, tiley);
        if (IsActorEntry(check) && BoxOverDoor(((objstruct *)check)->x, PLAYERSIZE, tilex))
            return;
        check = GetActorat(tilex + 1, tiley);
        if (IsActorEntry(check) && BoxOverDoor(((objstruct *)check)->x, -PLAYERSIZE, tilex))
            return;
    } else {
        if (player->cellx == tilex) {
            if (BoxOverDoor(player->y, PLAYERSIZE, tiley) || BoxOverDoor(player->y, -PLAYERSIZE, tiley))
                return;
        }
        uintptr_t check = GetActorat(tilex, tiley - 1);
        if (IsActorEntry(check) && BoxOverDoor(((objstruct *)check)->y, PLAYERSIZE, tiley))
            return;
        check = GetActorat(tilex, tiley + 1);
        if (IsActorEntry(check) && BoxOverDoor(((objstruct *)check)->y, -PLAYERSIZE, tiley))
            return;
    }

    if (AreaConnected(AreaOfCode(GetMapPlane(0, tilex, tiley))))
        PlayDoorSound(SND_CLOSEDOOR, door);

    d->phase = dr_closing;
    // The doorway blocks again from the first moment of closing, while the areas stay joined until
    // DoorClosing has shut it.
    SetActorat(tilex, tiley, BIT_DOOR | door);
}

void OperateDoor(int door)
{
    // Door numbers come from tilemap entries; a damaged one names no door.
    if (door < 0 || door >= doornum)
        return;
    int lock = doorobjlist[door].lock;
    // Locks 1 to 4 need key bit lock - 1: lock 3 tests mask 4. Other values need no key.
    if (lock >= 1 && lock <= 4) {
        if (!(gamestate.keys & (1 << (lock - 1)))) {
            PlayWallSound(SND_NOWAY);
            return;
        }
    }
    switch (doorobjlist[door].phase) {
    case dr_closed:
    case dr_closing:
        OpenDoor(door);
        break;
    case dr_open:
    case dr_opening:
        CloseDoor(door);
        break;
    }
}

// The plane-0 codes of the two tiles a door connects: west and east of a
// vertical door, south and north of a horizontal one.
static void DoorSides(const doorobjstruct *d, word *first, word *second)
{
    if (d->vertical) {
        *first = GetMapPlane(0, d->cellx - 1, d->celly);
        *second = GetMapPlane(0, d->cellx + 1, d->celly);
    } else {
        *first = GetMapPlane(0, d->cellx, d->celly + 1);
        *second = GetMapPlane(0, d->cellx, d->celly - 1);
    }
}

// Adds change to the link count in both directions. A count is needed because two areas may share
// several doors: with two open it is 2, and shutting one leaves 1, still joined. Each +1 on
// opening must be matched by a -1 on shutting.
static void ChangeDoorLink(const doorobjstruct *d, int change)
{
    word first, second;
    DoorSides(d, &first, &second);
    int a = AreaOfCode(first);
    int b = AreaOfCode(second);
    if (a < 0 || b < 0)
        return;
    areaconnect[a][b] = (uint8_t)(areaconnect[a][b] + change);
    areaconnect[b][a] = (uint8_t)(areaconnect[b][a] + change);
    if (player->area < NUMAREAS)
        ConnectAreas();
}

// If CloseDoor refuses, ticsopen stays past the limit, so closing is tried again on the next call.
static void DoorOpen(int door)
{
    doorobjstruct *d = &doorobjlist[door];
    d->ticsopen = (int16_t)(d->ticsopen + tics);
    if (d->ticsopen >= DOOROPENTICS)
        CloseDoor(door);
}

static void DoorOpening(int door)
{
    doorobjstruct *d = &doorobjlist[door];
    int32_t position = doorposition[door];

    // Position 0 means the door starts from shut. One reopened halfway through closing still has
    // its link, so it must not be counted twice.
    if (position == 0) {
        // The areas join as soon as the door starts to open.
        ChangeDoorLink(d, 1);
        word first, second;
        DoorSides(d, &first, &second);
        if (AreaConnected(AreaOfCode(second)))
            PlayDoorSound(SND_OPENDOOR, door);
    }

    // A tic adds 1024, so opening takes 64 tics: 63 give 64512, and the 64th reaches 65536 and is
    // clamped. The sum is held in 32 bits because it would wrap in doorposition's 16.
    position += tics << 10;
    if (position > 0xFFFE) {
        position = 0xFFFF;
        d->ticsopen = 0;
        d->phase = dr_open;
        SetActorat(d->cellx, d->celly, 0);
    }
    doorposition[door] = (uint16_t)position;
}

static void DoorClosing(int door)
{
    doorobjstruct *d = &doorobjlist[door];
    int tilex = d->cellx;
    int tiley = d->celly;

    // CloseDoor put the door's own code here, so a different entry means something has entered the
    // doorway.
    if (GetActorat(tilex, tiley) != (uintptr_t)(BIT_DOOR | door)
        || (player->cellx == tilex && player->celly == tiley)) {
        OpenDoor(door); // something got in the way
        return;
    }

    int32_t position = (int32_t)doorposition[door] - (tics << 10);
    if (position > 0) {
        doorposition[door] = (uint16_t)position;
        return;
    }
    doorposition[door] = 0;
    d->phase = dr_closed;
    // The link goes only now that the door is fully shut, undoing the one made when it began to
    // open.
    ChangeDoorLink(d, -1);
}

// Advances the doors by the tics of one frame. They freeze once victoryflag is set.
void MoveDoors(void)
{
    if (gamestate.victoryflag)
        return;
    for (int door = 0; door < doornum; door++) {
        switch (doorobjlist[door].phase) {
        case dr_open:
            DoorOpen(door);
            break;
        case dr_opening:
            DoorOpening(door);
            break;
        case dr_closing:
            DoorClosing(door);
            break;
        default:
            break;
        }
    }
}

/*
=============================================================================

                                PUSH-WALLS

=============================================================================
*/

uint16_t pwallstate;
uint16_t pwallpos;
uint16_t pwallx, pwally;
uint8_t pwalldir;
uint8_t pwalltile;
// Steps in x and y for north, east, south and west, y growing southwards.
const int32_t dirs[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};

// Starts a block moving; MovePWalls does the rest. Only one can move at a time, and a push during
// that time is ignored.
void PushWall(int checkx, int checky, int dir)
{
    if (pwallstate)
        return;
    byte oldtile = GetTilemap(checkx, checky);
    // A door code would index the wall tables past their end when drawn.
    if (!oldtile || (oldtile & BIT_DOOR))
        return;

    int dx = dirs[dir & 3][0];
    int dy = dirs[dir & 3][1];
    if (GetActorat(checkx + dx, checky + dy)) {
        PlayWallSound(SND_NOWAY);
        return;
    }
    // Reserves the tile ahead so nothing walks into it. The block's own tile keeps its entry until
    // the block has left it.
    SetActorat(checkx + dx, checky + dy, oldtile);

    gamestate.secretcount++;
    pwallx = (uint16_t)checkx;
    pwally = (uint16_t)checky;
    pwalldir = (uint8_t)(dir & 3);
    // Nonzero means a block is moving, so the count starts at 1 rather than 0.
    pwallstate = 1;
    pwallpos = 0;
    pwalltile = oldtile;
    SetTilemap(checkx, checky, PWALLTILE_MARK);
    SetTilemap(checkx + dx, checky + dy, PWALLTILE_MARK);
    // The marker goes, so the block moves only once; the floor it leaves
    // becomes part of the player's area.
    SetMapPlane(1, checkx, checky, 0);
    SetMapPlane(0, checkx, checky, GetMapPlane(0, player->cellx, player->celly));

    PlayWallSound(SND_PUSHWALL);
}

void MovePWalls(void)
{
    if (!pwallstate)
        return;

    // A tile takes 128 units of pwallstate. The quotient is compared before and after, since tics
    // can jump over the exact boundary: 126 plus 4 gives 130, and 0 becomes 1.
    uint16_t oldblock = pwallstate / 128;
    pwallstate = (uint16_t)(pwallstate + tics);

    if (pwallstate / 128 != oldblock) {
        // The block has crossed into the tile ahead.
        int dx = dirs[pwalldir & 3][0];
        int dy = dirs[pwalldir & 3][1];
        SetTilemap(pwallx, pwally, 0);
        SetActorat(pwallx, pwally, 0);
        SetMapPlane(0, pwallx, pwally, (word)(player->area + AREATILE));

        if (pwallstate > 255) {
            // Two tiles moved: it stops.
            SetTilemap(pwallx + dx, pwally + dy, pwalltile);
            // Zero lets another block be pushed. The final tile stays solid through the actor map
            // entry made when it was reserved.
            pwallstate = 0;
            return;
        }

        pwallx = (uint16_t)(pwallx + dx);
        pwally = (uint16_t)(pwally + dy);
        int nextx = pwallx + dx;
        int nexty = pwally + dy;
        // The player is tested by the whole box, not the centre tile, so a block does not move
        // into a player who merely overlaps the next tile.
        bool playerthere = ((player->x - PLAYERSIZE) >> TILESHIFT) <= nextx
                           && ((player->x + PLAYERSIZE) >> TILESHIFT) >= nextx
                           && ((player->y - PLAYERSIZE) >> TILESHIFT) <= nexty
                           && ((player->y + PLAYERSIZE) >> TILESHIFT) >= nexty;
        if (GetActorat(nextx, nexty) || playerthere) {
            // Blocked: it stops one tile short.
            SetTilemap(pwallx, pwally, pwalltile);
            pwallstate = 0;
            return;
        }
        SetActorat(nextx, nexty, pwalltile);
        SetTilemap(nextx, nexty, PWALLTILE_MARK);
    }

    // Offset within the current tile in 64ths: state 64 gives 32, and 130, just past the first
    // tile, gives 1.
    pwallpos = (pwallstate / 2) & 63;
}
