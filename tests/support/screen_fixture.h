// The real screen, caches and user manager started on a built-in data set,
// for tests that draw the game's own screens.
#ifndef TEST_SCREEN_FIXTURE_H
#define TEST_SCREEN_FIXTURE_H

#include <cstring>
#include <string>

#include <SDL.h>

#include "child.h"
#include "hv_main.h"
#include "qd_ca.h"
#include "qd_in.h"
#include "qd_us_1.h"
#include "qd_vh.h"
#include "qd_vl.h"
#include "test_clock.h"

namespace screen_fixture {

// The folder the build wrote a data set into ("hv1", "hv6", "kvd").

// A real window, not full-screen; false (SDL_GetError says why) when video
// fails.
inline bool OpenScreen(unsigned width, unsigned height, int bits = 8)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    screenWidth = width;
    screenHeight = height;
    screenBits = bits;
    fullscreen = false;
    VL_SetVGAPlaneMode();
    return true;
}

// The set has its graphics (the data-set builder may not have run).
inline bool HaveGraphics(const char *set) { return FileExists(SetDir(set) + "/vgahead." + set); }

// A 320 x 200 window at 8 bits, input, the caches on the files of extension
// ext in dir and the user manager, on the test clock (so Quit's pause takes
// no real time).
inline void StartInFolder(const std::string &dir, const char *ext)
{
    test_clock::Use(0);
    OpenScreen(320, 200);
    ScopedCwd cwd(dir);
    strcpy(extension, ext);
    strcpy(graphext, ext);
    strcpy(audioext, ext);
    StartupQd(SU_INPUT | SU_CACHE | SU_USER, NULL);
}

// StartInFolder on a built-in set.
inline void StartOnSet(const char *set) { StartInFolder(SetDir(set), set); }

// StartOnSet once per program, with the latches and both fonts cached;
// false when the build wrote no such data set (the caller skips).
inline bool StartScreensOnce(const char *set)
{
    static bool started = false;
    if (!HaveGraphics(set))
        return false;
    if (!started) {
        started = true;
        StartOnSet(set);
        LoadLatchMem();
        CA_CacheGrChunk(STARTFONT);
        CA_CacheGrChunk(STARTFONT + 1);
    }
    return true;
}

} // namespace screen_fixture

#endif
