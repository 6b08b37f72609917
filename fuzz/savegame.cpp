// A saved game, loaded as the control panel loads a slot (past its 32-byte
// name, through LoadTheGame) and then played on for a while.
#include "harness.h"

#include <cstdio>

#include "hv_def.h"
#include "hv_game.h"
#include "hv_main.h"
#include "hv_play.h"
#include "hv_agent.h"
#include "qd_us_1.h"

namespace fz {

namespace {

const std::string SlotName() { return std::string("savegam0.") + kSet; }

// Kept outside Body: a refusal through Quit jumps past its fclose, and the
// next input must not run out of file descriptors.
FILE *slot;

void Body()
{
    FILE *file = slot = fopen(SlotName().c_str(), "rb");
    if (!file)
        return;
    fseek(file, 32, SEEK_SET);
    // The control panel's whole-screen window, which the loader's messages
    // are centred in; the play of the previous input may have left another.
    WindowX = 0;
    WindowY = 0;
    WindowW = 320;
    WindowH = 200;
    loadedgame = true;
    // Demo-style: the level's random table starts at its beginning.
    demoplayback = true;
    bool loaded = LoadTheGame(file, 0, 0);
    demoplayback = false;
    loadedgame = false;
    fclose(file);
    slot = NULL;
    if (!loaded)
        return;
    DrawPlayScreen();
    DrawStatusBarNumbers();
    PlayFrames(100, 7);
}

// Starting inputs: games saved on a few levels after some play.
int startmap;
void SaveBody()
{
    SetLevel(startmap, 2);
    demoplayback = true;
    SetupGameLevel();
    PlayFrames(60, 3 + startmap);
    FILE *file = fopen(SlotName().c_str(), "wb");
    char name[32] = "fuzz start";
    fwrite(name, 1, 32, file);
    SaveTheGame(file, 0, 0);
    fclose(file);
}

} // namespace

void TestOne(const uint8_t *data, size_t size)
{
    // The name comes first in a slot file, so every input gets a name and
    // the body is the input.
    std::vector<uint8_t> file(32, 'a');
    file.insert(file.end(), data, data + size);
    WriteFile(SlotName(), file.data(), file.size());
    bool accepted = Run(Body);
    if (slot) {
        fclose(slot);
        slot = NULL;
    }
    CheckLeaks(accepted);
}

void MakeStarts(const std::string &dir)
{
    for (int m : {0, 1, 5}) {
        startmap = m;
        bool ok = Run(SaveBody);
            if (!ok)
            continue;
        std::vector<uint8_t> bytes = ReadFile(SlotName());
        if (bytes.size() > 32)
            WriteStart(dir, "level" + std::to_string(m), std::vector<uint8_t>(bytes.begin() + 32, bytes.end()));
    }
    remove(SlotName().c_str());
}

} // namespace fz
