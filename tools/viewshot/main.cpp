// viewshot: writes one 3-D view of a data set's map as a BMP file.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "qd_clock.h"
#include "viewshot.h"

// Does not return: exit(1) ends the run, so the checks in main need no else.
static void Usage(void)
{
    printf("Usage: viewshot DATADIR MAP X Y ANGLE VIEWSIZE OUT.bmp [WIDTH HEIGHT]\n"
           "  MAP      episode * 10 + map (second game: the map's index)\n"
           "  X Y      position in tiles, or \"start\" \"start\" for the map's start\n"
           "  ANGLE    degrees, 0 east, 90 north (ignored at the start)\n"
           "  VIEWSIZE 4 .. 21\n"
           "  WIDTH HEIGHT  screen size, default 320 240\n");
    exit(1);
}

int main(int argc, char **argv)
{
    // argc counts the program name too, so 8 means seven arguments and 10 adds both sizes; a width
    // without a height is refused.
    if (argc != 8 && argc != 10)
        Usage();
    viewshot::Shot shot;
    shot.map = atoi(argv[2]);
    // Even with "start", Y and ANGLE must be present, since the later arguments are read by
    // position.
    shot.atstart = !strcmp(argv[3], "start");
    if (!shot.atstart) {
        shot.x = atof(argv[3]);
        shot.y = atof(argv[4]);
        shot.angle = atoi(argv[5]);
    }
    shot.viewsize = atoi(argv[6]);
    if (argc == 10) {
        // A negative size wraps to a huge unsigned value, which the 4096 limit then refuses.
        shot.width = (unsigned)atoi(argv[8]);
        shot.height = (unsigned)atoi(argv[9]);
    }
    // The minimum size keeps Render's scaleFactor at 1 or more: 640 x 400 gives 2, 640 x 200 gives
    // 1.
    if (shot.viewsize < 4 || shot.viewsize > 21 || shot.width < 320 || shot.height < 200 ||
        shot.width > 4096 || shot.height > 4096 || shot.map < 0 || shot.map >= NUMMAPS)
        Usage();
    if (!shot.atstart && (shot.x < 0 || shot.x >= 64 || shot.y < 0 || shot.y >= 64))
        Usage();

    // The output is written relative to where the tool was started.
    char out[4096];
    if (argv[7][0] == '/')
        snprintf(out, sizeof out, "%s", argv[7]);
    else {
        char cwd[2048];
        // Must run before OpenDataSet, whose chdir would change the answer.
        if (!getcwd(cwd, sizeof cwd))
            return 1;
        snprintf(out, sizeof out, "%s/%s", cwd, argv[7]);
    }

    // A shot sleeps for nothing, Quit's pause included.
    CLK_Clock.sleep = [](Uint32) {};
    viewshot::OpenDataSet(argv[1]);
    SDL_Surface *view = viewshot::Render(shot);
    // Read back after Render, so a "start" shot reports the map's own position; 163840 prints as
    // 2.500.
    printf("map %d: player at %.3f, %.3f facing %d, view %d x %d\n", shot.map, player->x / 65536.0,
           player->y / 65536.0, player->angle, viewwidth, viewheight);
    if (SDL_SaveBMP(view, out) != 0) {
        fprintf(stderr, "viewshot: cannot write %s: %s\n", out, SDL_GetError());
        return 1;
    }
    SDL_FreeSurface(view);
    return 0;
}
