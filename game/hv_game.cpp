// The game loop, level set-up and the game's persistent state.
#include "hv_game.h"
#include "hv_act1.h"
#include "hv_agent.h"
#include "hv_play.h"
#include "qd_us_1.h"

byte tilemap[MAPSIZE][MAPSIZE];
uintptr_t actorat[MAPSIZE][MAPSIZE];

gamestatestruct gamestate;
bool loadedgame;
bool startgame;
bool ingame;
bool demoplayback;
bool demorecord;
objstruct *killerobj;

/*
=============================================================================

                               LEVEL SET-UP

=============================================================================
*/

enum { en_guard = 0, en_officer = 1, en_elite = 2, en_dog = 3, en_mutant = 8 };

// The eight groups of four directions for the common enemies.
static bool ClassifyEnemyGroup(int code, mapobject_t *o)
{
    struct group { int first; mapspawn_t spawn; int enemy; };
    static const group groups[] = {
        {108, ms_stand, en_guard},   {112, ms_patrol, en_guard},
        {116, ms_stand, en_officer}, {120, ms_patrol, en_officer},
        {126, ms_stand, en_elite},   {130, ms_patrol, en_elite},
        {134, ms_stand, en_dog},     {138, ms_patrol, en_dog},
        {216, ms_stand, en_mutant},  {220, ms_patrol, en_mutant},
    };
    for (const group &g : groups) {
        if (code >= g.first && code < g.first + 4) {
            o->spawn = g.spawn;
            o->arg = g.enemy;
            o->dir = code - g.first;
            return true;
        }
    }
    return false;
}

mapobject_t ClassifyMapObject(int code, int difficulty)
{
    mapobject_t o = {ms_nothing, 0, 0};

    if (code >= 19 && code <= 22) {
        o.spawn = ms_player;
        o.dir = code - 19;
        return o;
    }
    if (code >= FIRSTSTATICCODE && code <= LASTSTATICCODE) {
        o.spawn = ms_static;
        o.arg = code - FIRSTSTATICCODE;
        return o;
    }

    switch (code) {
    case PUSHABLETILE: o.spawn = ms_pushwall; return o;
    case 124: o.spawn = ms_deadguard; return o;
#if QD_SECOND_GAME
    case 106: o.spawn = ms_revenant; return o;
    case 107: o.spawn = ms_finalboss; return o;
    case 125: o.spawn = ms_gunnerboss; return o;
    case 142: o.spawn = ms_bruteboss; return o;
    case 143: o.spawn = ms_rocketboss; return o;
    case 161: o.spawn = ms_twinrocketboss; return o;
#else
    case 160: o.spawn = ms_fakevorlag; return o;
    case 178: o.spawn = ms_vorlag; return o;
    case 179: o.spawn = ms_fat; return o;
    case 196: o.spawn = ms_rodevid; return o;
    case 197: o.spawn = ms_zirudo; return o;
    case 214: o.spawn = ms_boss; return o;
    case 215: o.spawn = ms_dede; return o;
    case 224: case 225: case 226: case 227:
        o.spawn = ms_ghost;
        o.arg = 9 + code - 224;
        return o;
#endif
    default:
        break;
    }

    // The harder difficulties add groups whose codes mirror the easy ones.
    int base = code;
    if ((code >= 144 && code <= 159) || (code >= 162 && code <= 177)) {
        if (difficulty < 2)
            return o;
        base = code - 36;
    } else if ((code >= 180 && code <= 195) || (code >= 198 && code <= 213)) {
        if (difficulty < 3)
            return o;
        base = code - 72;
    } else if (code >= 234 && code <= 241) {
        if (difficulty < 2)
            return o;
        base = code - 18;
    } else if (code >= 252 && code <= 259) {
        if (difficulty < 3)
            return o;
        base = code - 36;
    } else if (!((code >= 108 && code <= 123) || (code >= 126 && code <= 141)
                 || (code >= 216 && code <= 223))) {
        return o;
    }
    ClassifyEnemyGroup(base, &o);
    return o;
}

static void ScanInfoPlane(void)
{
    for (int y = 0; y < MAPSIZE; y++) {
        for (int x = 0; x < MAPSIZE; x++) {
            mapobject_t o = ClassifyMapObject(mapsegs[1][(y << MAPSHIFT) + x], gamestate.difficulty);
            switch (o.spawn) {
            case ms_player:
                SpawnPlayer(x, y, o.dir);
                break;
            case ms_static:
                SpawnStatic(x, y, o.arg);
                break;
            case ms_pushwall:
                if (!loadedgame)
                    gamestate.secrettotal++;
                break;
            default:
                // The enemies are spawned here once they exist.
                break;
            }
        }
    }
}

// An ambush tile takes the floor area of a neighbour, so the enemy on it
// belongs to an area; the new code counts for the tiles after it.
static void SetAmbushAreas(void)
{
    for (int y = 0; y < MAPSIZE; y++) {
        for (int x = 0; x < MAPSIZE; x++) {
            if (mapsegs[0][(y << MAPSHIFT) + x] != AMBUSHTILE)
                continue;
            tilemap[x][y] = 0;
            if (actorat[x][y] == AMBUSHTILE)
                actorat[x][y] = 0;

            word code;
            if ((code = GetMapPlane(0, x - 1, y)) > AMBUSHTILE)
                ;
            else if ((code = GetMapPlane(0, x, y + 1)) > AMBUSHTILE)
                ;
            else if ((code = GetMapPlane(0, x, y - 1)) > AMBUSHTILE)
                ;
            else if ((code = GetMapPlane(0, x + 1, y)) >= AMBUSHTILE)
                ;
            else
                code = AMBUSHTILE;
            mapsegs[0][(y << MAPSHIFT) + x] = code;
        }
    }
}

void SetupGameLevel(void)
{
    if (!loadedgame) {
        killerobj = NULL;
        // The last attacker and the face counter are reset here too once
        // the status bar and the damage routines exist.
        pwallpos = 0;
        pwallstate = 0;
        gamestate.secretcount = gamestate.treasurecount = gamestate.killcount = 0;
        gamestate.secrettotal = gamestate.treasuretotal = gamestate.killtotal = 0;
        gamestate.TimeCount = 0;
    }

    // Demos start from the beginning of the random table.
    US_InitRndT(!demoplayback && !demorecord);

    int mapnum = gamestate.episode * 10 + gamestate.mapon;
    CA_CacheMap(mapnum);
    mapon -= gamestate.episode * 10;

    memset(tilemap, 0, sizeof(tilemap));
    memset(actorat, 0, sizeof(actorat));
    for (int y = 0; y < MAPSIZE; y++) {
        for (int x = 0; x < MAPSIZE; x++) {
            word code = mapsegs[0][(y << MAPSHIFT) + x];
            if (code <= AMBUSHTILE) {
                tilemap[x][y] = (byte)code;
                actorat[x][y] = code;
            }
        }
    }

    InitActorList();
    InitDoorList();
    InitStaticList();

    for (int y = 0; y < MAPSIZE; y++) {
        for (int x = 0; x < MAPSIZE; x++) {
            word code = mapsegs[0][(y << MAPSHIFT) + x];
            if (code >= FIRSTDOORTILE && code <= LASTDOORTILE) {
                if (code % 2 == 0)
                    SpawnDoor(x, y, true, (code - 90) / 2);
                else
                    SpawnDoor(x, y, false, (code - 91) / 2);
            }
        }
    }

    ScanInfoPlane();
    // Without a start the player has no state to run.
    if (!player->state)
        Quit("Map %d has no player start!\n", mapnum);

    SetAmbushAreas();

    CA_LoadAllSounds();
}
