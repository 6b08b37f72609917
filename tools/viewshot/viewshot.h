// Draws one 3-D view of a data set's map into an 8-bit surface: the level
// is set up from the map file, the player put at the given place, and the
// frame drawn as in play (walls, statics, actors, weapon) without being
// presented. Shared by the viewshot tool and the golden-frame tests.
#ifndef VIEWSHOT_H
#define VIEWSHOT_H

#include <SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "hv_def.h"
#include "hv_draw.h"
#include "hv_game.h"
#include "hv_main.h"
#include "qd_ca.h"
#include "qd_pm.h"
#include "qd_vl.h"

namespace viewshot {

struct Shot {
    int map = 0;          // episode * 10 + map (the second game: its map index)
    bool atstart = true;  // keep the map's player start, else x, y, angle
    double x = 0, y = 0;  // tiles
    int angle = 0;        // degrees, 0 east, 90 north
    int viewsize = 20;
    unsigned width = 320, height = 240;
    int weapon = 1;       // -1: none
    // Runs once the level is set up and the player placed: a door or a
    // push-wall moved, or the player put elsewhere.
    void (*prepare)(void) = nullptr;
};

// Opens the data set in dir (page file, map file, and the audio file, as the
// level set-up caches the sound effects too); the working
// directory stays there. Closes the one opened before.
inline void OpenDataSet(const char *dir)
{
    if (PMPages)
        PM_Shutdown();
    CA_Shutdown();
    if (chdir(dir) != 0)
        Quit("viewshot: cannot enter %s", dir);
    // The set is picked as the start-up does, but without its file-name
    // set-up, which runs once a program.
#if QD_SECOND_GAME
    const char *exts[] = {"kvd"};
#else
    const char *exts[] = {"hv6", "hv3", "hv1"};
#endif
    const char *ext = NULL;
    for (const char *e : exts) {
        char name[16];
        snprintf(name, sizeof name, "vswap.%s", e);
        if (access(name, R_OK) == 0) {
            ext = e;
            break;
        }
    }
    if (!ext)
        Quit("viewshot: no data set in %s", dir);
    snprintf(extension, sizeof extension, "%s", ext);
    snprintf(graphext, sizeof graphext, "%s", ext);
    snprintf(audioext, sizeof audioext, "%s", ext);
    // Only the maps and sounds: a view draws no pictures.
    StartupQd(SU_PAGES, NULL);
    CAL_SetupMapFile();
    CAL_SetupAudioFile();
    mapon = -1;
}

// Sets up the shot's level and view; the returned surface holds the view
// window only and carries the game palette. The caller frees it.
inline SDL_Surface *Render(const Shot &shot)
{
    screenWidth = shot.width;
    screenHeight = shot.height;
    scaleFactor = shot.width / 320 < shot.height / 200 ? shot.width / 320 : shot.height / 200;
    free(pixelangle);
    free(wallheight);
    pixelangle = (int16_t *)calloc(shot.width, sizeof(int16_t));
    wallheight = (int32_t *)calloc(shot.width, sizeof(int32_t));
    viewsize = shot.viewsize;
    StartupQd(SU_VIEW, NULL);

    memset(&gamestate, 0, sizeof(gamestate));
    gamestate.difficulty = 3;
#if QD_SECOND_GAME
    gamestate.episode = 0;
    gamestate.mapon = (int16_t)shot.map;
#else
    gamestate.episode = (int16_t)(shot.map / 10);
    gamestate.mapon = (int16_t)(shot.map % 10);
#endif
    gamestate.weapon = shot.weapon;
    loadedgame = false;
    demoplayback = demorecord = false;
    SetupGameLevel();

    if (!shot.atstart) {
        player->x = (int32_t)(shot.x * TILEGLOBAL);
        player->y = (int32_t)(shot.y * TILEGLOBAL);
        player->cellx = (uint16_t)(player->x >> TILESHIFT);
        player->celly = (uint16_t)(player->y >> TILESHIFT);
        player->angle = (int16_t)(((shot.angle % 360) + 360) % 360);
    }
    if (shot.prepare)
        shot.prepare();

    // A view is only looked at: nothing within reach is picked up (that
    // would also draw into a status bar that is not there).
    for (statstruct *st = statobjlist; st != laststatobj; st++)
        st->flags &= ~(uint32_t)0x02;

    SDL_Surface *view = SDL_CreateRGBSurface(SDL_SWSURFACE, viewwidth, viewheight, 8, 0, 0, 0, 0);
    if (!view)
        Quit("viewshot: no surface: %s", SDL_GetError());
    SDL_SetColors(view, gamepal, 0, 256);

    memset(spotvis, 0, sizeof(spotvis));
    if (InMap(player->cellx, player->celly))
        spotvis[player->cellx][player->celly] = 1;
    SDL_LockSurface(view);
    vbuf = (byte *)view->pixels;
    vbufPitch = view->pitch;
    CalcViewVariables();
    VGAClearScreen();
    WallRefresh();
    DrawScaleds();
    DrawPlayerWeapon();
    vbuf = NULL;
    SDL_UnlockSurface(view);
    return view;
}

} // namespace viewshot

#endif
