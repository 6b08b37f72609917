// Drives the control panel in tests: a fake clock for the menus, a script
// of key presses delivered as SDL events when the clock passes them, and a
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

namespace menu_fixture {

struct KeyEvent {
    uint32_t ms;
    SDLKey key;
    bool down;
};

inline std::vector<KeyEvent> script;
inline size_t nextEvent;
inline uint32_t nowMs;
inline uint32_t limitMs;
// Every string drawn, in order (the drawing itself still happens).
inline std::vector<std::string> drawn;

inline void PushKey(SDLKey key, bool down)
{
    SDL_Event e = {};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.type = e.type;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
}

inline void Pump()
{
    while (nextEvent < script.size() && script[nextEvent].ms <= nowMs) {
        PushKey(script[nextEvent].key, script[nextEvent].down);
        nextEvent++;
    }
    // A script that leaves a loop running is a failure: end it loudly.
    if (nowMs > limitMs) {
        fprintf(stderr, "menu script ran out at %u ms\n", nowMs);
        abort();
    }
}

inline Uint32 FakeTicks(void) { return nowMs; }
inline void FakeDelay(Uint32 ms)
{
    nowMs += ms;
    Pump();
}
inline void FakeWait(void) { FakeDelay(5); }
inline void RecordDraw(const char *s)
{
    drawn.push_back(s);
    VWB_DrawPropString(s);
}

// A script from (time, key, held ms) taps; pressed keys stay down for held.
struct Tap {
    uint32_t ms;
    SDLKey key;
    uint32_t held;
};

inline void SetScript(const std::vector<Tap> &taps, uint32_t limit = 600000)
{
    script.clear();
    for (const Tap &t : taps) {
        script.push_back({t.ms, t.key, true});
        if (t.held)
            script.push_back({t.ms + t.held, t.key, false});
    }
    std::stable_sort(script.begin(), script.end(),
                     [](const KeyEvent &a, const KeyEvent &b) { return a.ms < b.ms; });
    nextEvent = 0;
    nowMs = 0;
    limitMs = limit;
    drawn.clear();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    IN_ClearKeysDown();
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
    std::string src = std::string(KORVATH_DATA_DIR) + "/" + SetName();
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
    fullscreen = false;
    screenWidth = 320;
    screenHeight = 200;
    screenBits = 8;
    VL_SetVGAPlaneMode();
    VL_Delay = [](Uint32) {};
    if (!withSound) {
        SoundMode = fx_Off;
        DigiMode = digi_Off;
        MusicMode = music_Off;
    }
    StartupQd(SU_EPISODES | SU_INPUT | (withSound ? SU_PAGES | SU_SOUND | SU_DIGIMAP : 0) | SU_CACHE | SU_USER,
              NULL);
    CA_CacheGrChunk(STARTFONT);
    CA_CacheGrChunk(STARTFONT + 1);
    MenuGetTicks = FakeTicks;
    MenuDelay = FakeDelay;
    MenuWaitEvents = FakeWait;
    USL_DrawString = RecordDraw;
    QuitDelay = [](Uint32) {};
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
