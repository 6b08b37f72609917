// korvath-signonshot DATADIR [seconds [width height]]: the sign-on picture, the intro bars
// and the "Press a key" prompt in a window, drawn with the data set's font.
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include "hv_main.h"
#include "qd_ca.h"
#include "qd_vh.h"
#include "qd_vl.h"

int main(int argc, char **argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: %s DATADIR [seconds [width height]]\n", argv[0]);
        return 2;
    }
    int seconds = argc > 2 ? atoi(argv[2]) : 5;
    if (chdir(argv[1]) != 0) {
        perror(argv[1]);
        return 1;
    }
    param_ignorenumchunks = true;
    CheckForEpisodes();
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        printf("Unable to init SDL: %s\n", SDL_GetError());
        return 1;
    }
    atexit(SDL_Quit);
    fullscreen = false;
    if (argc > 4) {
        screenWidth = (uint32_t)atoi(argv[3]);
        screenHeight = (uint32_t)atoi(argv[4]);
    }

    SignonScreen();
    VH_Startup();
    CAL_SetupGrFile();
    IntroScreen();

    // The prompt line as the sign-on's completion draws it.
    CA_CacheGrChunk(STARTFONT);
    fontnumber = 0;
    VL_BarScaledCoord(0, 189 * scaleFactor, 300 * scaleFactor, 11 * scaleFactor, VL_GetPixel(0, 0));
    word w, h;
    VW_MeasurePropString("Press a key", &w, &h);
    px = (320 - w) / 2;
    py = 190;
    fontcolor = 14;
    VWB_DrawPropString("Press a key");
    VH_UpdateScreen();

    for (int i = 0; i < seconds * 10; i++) {
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
        }
        SDL_Delay(100);
    }
    CA_Shutdown();
    return 0;
}
