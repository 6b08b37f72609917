// Drives the control panel in tests: the test clock with a script of key
// presses delivered as SDL events when the clock passes them, and a
// working folder that sees the built-in data set (so saved games and the
// configuration land in a folder of the test's own).
#ifndef TEST_MENU_FIXTURE_H
#define TEST_MENU_FIXTURE_H

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>

#include "child.h"
#include "hv_main.h"
#include "hv_menu.h"
#include "qd_ca.h"
#include "qd_in.h"
#include "qd_pm.h"
#include "qd_sd.h"
#include "qd_us_1.h"
#include "qd_vh.h"
#include "qd_vl.h"
#include "test_clock.h"

namespace menu_fixture {

using test_clock::PushKey;
using test_clock::Tap;

// Every string drawn, in order (the drawing itself still happens).
inline std::vector<std::string> drawn;

// The time on the test clock.
inline uint32_t NowMs() { return test_clock::Ms(); }

inline void RecordDraw(const char *s)
{
    drawn.push_back(s);
    VWB_DrawPropString(s);
}

// Called at every wait for an event whatever the script (an Acker).
inline void (*standingWait)(void);

// The clock restarts at 0 with a script of (time, key, held ms) taps;
// pressed keys stay down for held. A script that leaves a loop running past
// limit ms is a failure and ends the run loudly.
inline void SetScript(const std::vector<Tap> &taps, uint32_t limit = 600000)
{
    test_clock::Use(0);
    test_clock::onWaitEvent = standingWait;
    test_clock::Script(taps);
    test_clock::limitUs = (uint64_t)limit * 1000;
    drawn.clear();
}

inline const char *SetName()
{
#if QD_SECOND_GAME
    return "kvd";
#else
    return "hv1";
#endif
}

// A fresh folder with links to every file of the built-in data set.
inline std::string LinkDataSet(const std::string &name)
{
    std::string dir = MakeTempDir(name);
    std::string src = SetDir(SetName());
    DIR *d = opendir(src.c_str());
    if (!d)
        return dir;
    while (dirent *ent = readdir(d)) {
        if (ent->d_name[0] == '.')
            continue;
        std::string from = src + "/" + ent->d_name, to = dir + "/" + ent->d_name;
        if (symlink(from.c_str(), to.c_str()) != 0)
            perror("symlink");
    }
    closedir(d);
    return dir;
}

inline std::unique_ptr<ScopedCwd> cwd;

// Video, cache and menu font in a folder of their own; no sound device.
inline void StartPanel(const std::string &name, bool withSound)
{
    cwd.reset(new ScopedCwd(LinkDataSet(name)));
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    test_clock::Use(0);
    fullscreen = false;
    screenWidth = 320;
    screenHeight = 200;
    screenBits = 8;
    VL_SetVGAPlaneMode();
    if (!withSound) {
        SoundMode = fx_Off;
        DigiMode = digi_Off;
        MusicMode = music_Off;
    }
    StartupQd(SU_EPISODES | SU_INPUT | (withSound ? SU_PAGES | SU_SOUND | SU_DIGIMAP : 0) | SU_CACHE | SU_USER,
              NULL);
    CA_CacheGrChunk(STARTFONT);
    CA_CacheGrChunk(STARTFONT + 1);
    USL_DrawString = RecordDraw;
    SetupControlPanel();
}

inline bool Drew(const std::string &s)
{
    for (const std::string &d : drawn)
        if (d == s)
            return true;
    return false;
}

} // namespace menu_fixture

#endif
