// The player: spawning, movement and use.
#include "hv_agent.h"
#include "hv_act1.h"

// The think routines (player control and firing) are filled in with the
// player's movement and weapons.
statestruct s_player = {0, 0, 0, NULL, NULL, NULL};
statestruct s_attack = {0, 0, 0, NULL, NULL, NULL};

// Stands in for Thrust(0, 0) until player movement exists: the tile and the
// floor area under the player, from its position.
static void SetPlayerTileAndArea(objstruct *ob)
{
    ob->cellx = (uint16_t)(ob->x >> TILESHIFT);
    ob->celly = (uint16_t)(ob->y >> TILESHIFT);
    ob->area = (uint8_t)((GetMapPlane(0, ob->cellx, ob->celly) & 0xFF) - AREATILE);
}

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
    if (angle < 0)
        angle += 360;
    player->angle = (int16_t)angle;
    player->flags = AF_NOMARK;
    SetPlayerTileAndArea(player);
    InitAreas();
}
