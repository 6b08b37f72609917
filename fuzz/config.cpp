// The configuration file, read by the start-up's ReadConfig and then used:
// the view size, the high-score table, the controls, the control panel's
// screen of bindings and the write at exit.
#include "harness.h"

#include "hv_game.h"
#include "hv_inter.h"
#include "hv_main.h"
#include "hv_menu.h"
#include "hv_play.h"
#include "qd_vh.h"

namespace fz {

namespace {

void Body()
{
    ReadConfig();
    DrawHighScores();
    VH_UpdateScreen();
    // The controls through the bindings just read.
    NewGame(1, 0);
    for (int i = 0; i < 4; i++)
        PollControls();
    // The control panel's screen that names every binding.
    SetupControlPanel();
#if QD_SECOND_GAME
    CacheLump(9, 15); // the controls menu's own pictures in this build
#endif
    DrawCustomScreen();
    CleanupControlPanel();
    WriteConfig();
}

} // namespace

void TestOne(const uint8_t *data, size_t size)
{
    const std::string name = std::string("config.") + kSet;
    WriteFile(name, data, size);
    bool accepted = Run(Body);
    CheckLeaks(accepted);
}

// The file the game writes with its built-in settings.
void MakeStarts(const std::string &dir)
{
    const std::string name = std::string("config.") + kSet;
    remove(name.c_str());
    Run([] { WriteConfig(); });
    WriteStart(dir, "defaults", ReadFile(name));
    remove(name.c_str());
}

} // namespace fz
