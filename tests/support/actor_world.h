// An empty one-area level with only the player, for tests of actors on
// small hand-made maps.
#ifndef TEST_ACTOR_WORLD_H
#define TEST_ACTOR_WORLD_H

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "hv_act1.h"
#include "hv_agent.h"
#include "hv_def.h"
#include "hv_main.h"
#include "hv_play.h"
#include "qd_ca.h"
#include "qd_us_1.h"

namespace actor_world {

inline int32_t Centre(int tile) { return tile * 65536 + 32768; }

// Keeps the player's tile and its 1/256 position in step, as its think
// routine does.
inline void PlacePlayer(int tx, int ty)
{
    player->x = (tx << TILESHIFT) + HALFTILE;
    player->y = (ty << TILESHIFT) + HALFTILE;
    player->cellx = (uint16_t)tx;
    player->celly = (uint16_t)ty;
    player->area = 0;
    plux = (uint16_t)(player->x >> 8);
    pluy = (uint16_t)(player->y >> 8);
}

inline void Wall(int x, int y)
{
    tilemap[x][y] = 1;
    actorat[x][y] = 1;
}

// Every tile floor of area 0, no doors or statics, a fresh game at the given
// difficulty, the player alone at the centre of tile (30, 30), in play.
inline void Reset(int difficulty)
{
    // Planes the map cache owns (and frees at shut-down), as if loaded.
    for (int p = 0; p < 2; p++) {
        if (!mapsegs[p])
            mapsegs[p] = (word *)malloc(MAPAREA * sizeof(word));
        for (int i = 0; i < MAPAREA; i++)
            mapsegs[p][i] = p ? 0 : AREATILE;
    }
    memset(tilemap, 0, sizeof(tilemap));
    memset(actorat, 0, sizeof(actorat));
    memset(doorposition, 0, sizeof(doorposition));
    InitDoorList();
    InitStaticList();
    memset(&gamestate, 0, sizeof(gamestate));
    gamestate.difficulty = difficulty;
    gamestate.health = 100;
    gamestate.nextextra = 1 << 30;
    demorecord = demoplayback = false;
    viewsize = 21;
    ingame = true;
    tics = 1;
    madenoise = 0;
    InitActorList();
    PlacePlayer(30, 30);
    areabyplayer[0] = 1;
    US_InitRndT(false);
}

} // namespace actor_world

#endif
