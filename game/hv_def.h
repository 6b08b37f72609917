// The game's shared records, constants and grids.
//
// Where each global lives: hv_game (tilemap, actorat, gamestate, loadedgame,
// killerobj, demo flags), hv_play (objlist and the actor pool, playstate),
// hv_act1 (statics, doors, areas, push-wall), hv_agent (s_player, s_attack),
// hv_draw (tics, spotvis).
#ifndef HV_DEF_H
#define HV_DEF_H

#include "qd_types.h"
#include "qd_ca.h"

/*
=============================================================================

                               CONSTANTS

=============================================================================
*/

constexpr int MAPSIZE = 64;         // tiles along each side of a level
constexpr int MAPSHIFT = 6;         // log2 of MAPSIZE
constexpr int MAPAREA = MAPSIZE * MAPSIZE;

constexpr int TILESHIFT = 16;       // 16.16 map coordinates: tile in the upper half
constexpr int32_t TILEGLOBAL = 1 << TILESHIFT;
constexpr int32_t HALFTILE = TILEGLOBAL / 2;
constexpr int32_t PLAYERSIZE = 0x5800; // half-width of every body's box
constexpr int32_t MAXMOVE = 2 * PLAYERSIZE - 1;

constexpr int MAXACTORS = 150;
constexpr int MAXSTATS = 400;
constexpr int MAXDOORS = 64;
constexpr int NUMAREAS = 37;

// Plane-0 codes.
constexpr int AMBUSHTILE = 106;
constexpr int AREATILE = 107;       // first floor-area code (area 0)
constexpr int LASTAREATILE = AREATILE + NUMAREAS - 1;
constexpr int FIRSTDOORTILE = 90;
constexpr int LASTDOORTILE = 101;
constexpr int ELEVATORTILE = 21;
// Plane-1 codes.
constexpr int PUSHABLETILE = 98;
constexpr int EXITTILE = 99;

// tilemap marks.
constexpr byte BIT_DOOR = 0x80;     // 0x80 + door number
constexpr byte BIT_WALL = 0x40;     // a wall framing a door
constexpr byte PWALLTILE_MARK = 64; // both tiles of a moving push-wall

// actorat values below this are codes, above it actors.
constexpr uintptr_t ACTORAT_FIRSTACTOR = 0x10000;
constexpr uintptr_t BLOCKINGSTATIC = 64;
// What a read outside the grid answers: a plain wall code.
constexpr byte SOLIDTILE = 1;

/*
=============================================================================

                               ENUMERATIONS

=============================================================================
*/

enum dir_t : int32_t {
    east,
    northeast,
    north,
    northwest,
    west,
    southwest,
    south,
    southeast,
    nodir
};

enum activity_t : int32_t {
    ac_badobject = -1, // end of the actor list in saved games
    ac_no = 0,
    ac_yes = 1
};

enum actorclass_t : int32_t {
    nothing,
    playerobj,
    inertobj,
    guardobj,
    officerobj,
    eliteobj,
    dogobj,
    bossobj,
    rodevidobj,
    fakeobj,
    vorlagobj,
    mutantobj,
    needleobj,
    fireobj,
    heroobj,
    ghostobj,
    realvorlagobj,
    zirudoobj,
    dedeobj,
    fatobj,
    rocketobj,
    // second-game build only
    revenantobj,
    finalbossobj,
    gunnerbossobj,
    brutebossobj,
    rocketbossobj,
    twinbossobj,
    rocket2obj,
    sparkobj
};

// Actor flag bits.
constexpr uint32_t AF_HITTABLE = 0x01;
constexpr uint32_t AF_BOUNTY = 0x02;
constexpr uint32_t AF_NOMARK = 0x04;
constexpr uint32_t AF_VISIBLE = 0x08;
constexpr uint32_t AF_ATTACKMODE = 0x10;
constexpr uint32_t AF_FIRSTDODGE = 0x20;
constexpr uint32_t AF_AMBUSH = 0x40;
constexpr uint32_t AF_SOFTMARK = 0x80;

enum playstate_t : int32_t {
    ex_stillplaying = 0,
    ex_completed = 1,
    ex_died = 2,
    ex_warped = 3,
    ex_victorious = 6,
    ex_abort = 7,
    ex_secretlevel = 9
};

enum doorphase_t : int32_t {
    dr_open = 0,
    dr_closed = 1,
    dr_opening = 2,
    dr_closing = 3
};

// Static-object kinds.
enum hv_stat_t : int32_t {
    none_stat,
    block_stat,
    bo_scraps,
    bo_dogfood,
    bo_firstaid,
    bo_key1,
    bo_key2,
    bo_key3,
    bo_key4,
    bo_treasure1,
    bo_treasure2,
    bo_treasure3,
    bo_treasure4,
    bo_clip,
    bo_clip2,
    bo_machinegun,
    bo_chaingun,
    bo_food,
    bo_fullheal,
    // second-game build only
    bo_ammobox,
    bo_specialitem
};

/*
=============================================================================

                                 RECORDS

=============================================================================

Records stored in files are packed in the first-game build and padded to a
multiple of four in the second, with the same field offsets. The sizes
asserted below are those of a 32-bit target; every pointer field adds
(sizeof(void *) - 4) bytes on wider hosts, and saved games write these
records field by field, never whole, so the file layout stays the same.
Fields may sit unaligned: read and write them directly, never through a
pointer to the field.
*/

struct objstruct;
typedef void (*statefunc)(objstruct *ob);

#pragma pack(push, 1)

struct QD_RECORD_ALIGN statestruct {
    byte rotate;     // 0 one view, 1 eight views, 2 eight-view flag but first view drawn
    int16_t shape;   // sprite number; -1 takes the actor's scratch1
    int16_t tictime; // 0: never runs out
    statefunc think;
    statefunc action;
    statestruct *next;
};

struct QD_RECORD_ALIGN objstruct {
    int32_t activity;   // activity_t
    int16_t ticsleft;
    int32_t actorclass; // actorclass_t
    statestruct *state;
    uint32_t flags;
    int32_t distleft;
    int32_t dir;        // dir_t
    int32_t x, y;       // 16.16
    uint16_t cellx, celly;
    uint8_t area;
    int16_t projx;
    uint16_t projheight;
    int32_t viewdepth;
    int32_t viewlateral;
    int16_t angle;
    int16_t hitpoints;
    int32_t speed;
    int16_t scratch1;
    int16_t scratch2;
    int16_t outofsight;
    objstruct *next;
    objstruct *prev;
};

struct QD_RECORD_ALIGN statstruct {
    uint8_t cellx, celly;
    int16_t shape;      // -1: free record
    byte *spot;         // the tile's entry in spotvis
    uint32_t flags;
    uint8_t itemkind;   // hv_stat_t
};

struct QD_RECORD_ALIGN doorobjstruct {
    uint8_t cellx, celly;
    uint8_t vertical;   // 1: leaf runs north-south, passage east-west
    uint8_t lock;       // 0 none, 1..4 key lock - 1, 5 no key (own texture)
    int32_t phase;      // doorphase_t
    int16_t ticsopen;
};

struct QD_RECORD_ALIGN gamestatestruct {
    int16_t difficulty;
    int16_t mapon;         // map within the episode
    int32_t oldscore;      // score at level start
    int32_t score;
    int32_t nextextra;
    int16_t lives;
    int16_t health;
    int16_t ammo;
    int16_t keys;
    int32_t bestweapon;
    int32_t weapon;
    int32_t chosenweapon;
    int16_t faceframe;
    int16_t attackframe;
    int16_t attackcount;
    int16_t weaponframe;
    int16_t episode;
    int16_t secretcount;
    int16_t treasurecount;
    int16_t killcount;
    int16_t secrettotal;
    int16_t treasuretotal;
    int16_t killtotal;
    int32_t TimeCount;     // level time in tics
    int32_t killx;         // where the last boss died, 16.16
    int32_t killy;
    int8_t victoryflag;
};

#pragma pack(pop)

// Size a record has in a build: packed, or rounded up to four.
constexpr size_t QD_RecordSize(size_t packed)
{
    return QD_SECOND_GAME ? (packed + 3) & ~(size_t)3 : packed;
}
constexpr size_t QD_PTRWIDEN = sizeof(void *) - 4;

static_assert(sizeof(statestruct) == QD_RecordSize(17 + 3 * QD_PTRWIDEN), "statestruct size");
static_assert(sizeof(objstruct) == QD_RecordSize(73 + 3 * QD_PTRWIDEN), "objstruct size");
static_assert(sizeof(statstruct) == QD_RecordSize(13 + QD_PTRWIDEN), "statstruct size");
static_assert(sizeof(doorobjstruct) == QD_RecordSize(10), "doorobjstruct size");
static_assert(sizeof(gamestatestruct) == QD_RecordSize(71), "gamestatestruct size");
static_assert(offsetof(objstruct, area) == 38 + 1 * QD_PTRWIDEN, "objstruct layout");
static_assert(offsetof(gamestatestruct, victoryflag) == 70, "gamestatestruct layout");
static_assert(offsetof(doorobjstruct, ticsopen) == 8, "doorobjstruct layout");

// Record sizes in the files and state-table distances, whatever the host.
constexpr int STATESTRUCT_FILESIZE = (int)QD_RecordSize(17);
constexpr int OBJSTRUCT_FILESIZE = (int)QD_RecordSize(73);
constexpr int STATSTRUCT_FILESIZE = (int)QD_RecordSize(13);
constexpr int DOOROBJSTRUCT_FILESIZE = (int)QD_RecordSize(10);
constexpr int GAMESTATE_FILESIZE = (int)QD_RecordSize(71);

/*
=============================================================================

                          GRIDS, LISTS AND STATE

=============================================================================
*/

// [x][y]: tile (x, y) is entry x * 64 + y.
extern byte tilemap[MAPSIZE][MAPSIZE];
// 0 nothing, 1..127 solid code, 128..191 door, above 65535 an objstruct *.
extern uintptr_t actorat[MAPSIZE][MAPSIZE];
extern byte spotvis[MAPSIZE][MAPSIZE];

extern int32_t tics;

extern objstruct objlist[MAXACTORS];
extern objstruct *player, *lastobj, *objfreelist, *newobj;
extern int32_t playstate;   // playstate_t

extern statstruct statobjlist[MAXSTATS];
extern statstruct *laststatobj;

extern doorobjstruct doorobjlist[MAXDOORS];
extern doorobjstruct *lastdoorobj;
extern int16_t doornum;
extern uint16_t doorposition[MAXDOORS];

extern uint8_t areaconnect[NUMAREAS][NUMAREAS];
extern uint8_t areabyplayer[NUMAREAS];

extern uint16_t pwallstate;
extern uint16_t pwallpos;   // 0..63, in 1/64 tile
extern uint16_t pwallx, pwally;
extern uint8_t pwalldir;    // 0 north, 1 east, 2 south, 3 west
extern uint8_t pwalltile;
extern const int32_t dirs[4][2];

extern gamestatestruct gamestate;
extern bool loadedgame;
extern bool startgame;
extern bool ingame;
extern bool demoplayback;
extern bool demorecord;
extern objstruct *killerobj;

/*
=============================================================================

                     BOUNDS-CHECKED GRID ACCESS

Map content comes from outside: a level whose border is open must not make
anything index the grids at -1 or 64. Reads outside answer "solid", writes
outside are dropped.

=============================================================================
*/

static inline bool InMap(int x, int y)
{
    return (unsigned)x < (unsigned)MAPSIZE && (unsigned)y < (unsigned)MAPSIZE;
}

static inline byte GetTilemap(int x, int y)
{
    return InMap(x, y) ? tilemap[x][y] : SOLIDTILE;
}

static inline void SetTilemap(int x, int y, byte value)
{
    if (InMap(x, y))
        tilemap[x][y] = value;
}

static inline uintptr_t GetActorat(int x, int y)
{
    return InMap(x, y) ? actorat[x][y] : (uintptr_t)SOLIDTILE;
}

static inline void SetActorat(int x, int y, uintptr_t value)
{
    if (InMap(x, y))
        actorat[x][y] = value;
}

static inline bool IsActorEntry(uintptr_t entry)
{
    return entry >= ACTORAT_FIRSTACTOR;
}

// Map planes are [y][x]; outside the map a plain wall code (no area).
static inline word GetMapPlane(int plane, int x, int y)
{
    return InMap(x, y) ? mapsegs[plane][(y << MAPSHIFT) + x] : (word)SOLIDTILE;
}

static inline void SetMapPlane(int plane, int x, int y, word value)
{
    if (InMap(x, y))
        mapsegs[plane][(y << MAPSHIFT) + x] = value;
}

// An area code outside 0..36 (an ambush tile with no area neighbour, a door
// tile that took a wall code) counts as not connected.
static inline bool AreaConnected(int area)
{
    return (unsigned)area < (unsigned)NUMAREAS && areabyplayer[area] != 0;
}

#endif
