// The page file: read whole at start-up (with the digitized sounds it holds
// converted), every page fetched, every sprite drawn, the level played a
// little so walls and sprites go through the renderer, every sound played.
#include "harness.h"

#include "hv_def.h"
#include "hv_draw.h"
#include "hv_game.h"
#include "hv_main.h"
#include "hv_play.h"
#include "qd_pm.h"
#include "qd_sd.h"
#include "qd_vl.h"

namespace fz {

namespace {

volatile uint32_t sink;

void Body()
{
    ReloadPages();
    for (uint32_t i = 0; i < ChunksInFile; i++) {
        const uint8_t *page = PM_GetPage((int)i);
        uint32_t size = PM_GetPageSize((int)i);
        // Walls are read whole whatever their size says.
        uint32_t n = i < PMSpriteStart ? 4096 : size;
        uint32_t sum = 0;
        for (uint32_t b = 0; b < n; b++)
            sum += page[b];
        sink = sink + sum;
    }

    byte *pixels = VL_LockSurface(screenBuffer);
    if (pixels) {
        vbuf = pixels + screenofs;
        vbufPitch = bufferPitch;
        for (uint32_t s = 0; s < PMSoundStart - PMSpriteStart; s++) {
            SimpleScaleShape(viewwidth / 2, (int)s, (unsigned)viewheight);
            SimpleScaleShape(viewwidth / 4, (int)s, (unsigned)(viewheight * 3));
        }
        VL_UnlockSurface(screenBuffer);
        vbuf = NULL;
    }

    NewGame(3, 0);
    demoplayback = true;
    SetupGameLevel();
    PlayFrames(40, 5);

    SD_SetDigiDevice(digi_SoundBlaster);
    for (int sound = 0; sound < NUMSOUNDS; sound++)
        SD_PlaySound(soundnames(sound));
    SD_StopDigitized();
}

} // namespace

void TestOne(const uint8_t *data, size_t size)
{
    WriteFile(SetFile("vswap"), data, size);
    bool accepted = Run(Body);
    CheckLeaks(accepted);
}

void MakeStarts(const std::string &dir) { WriteStart(dir, "builtin", Builtin(SetFile("vswap"))); }

} // namespace fz
