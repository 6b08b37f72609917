// The sound path as the program starts it, on the built-in data set of the
// build, for tests that run the mixer's own thread in a child process.
#ifndef TEST_SOUND_PATH_H
#define TEST_SOUND_PATH_H

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "child.h"
#include "hv_main.h"
#include "qd_ca.h"
#include "qd_pm.h"
#include "qd_sd.h"
#include "opl_clock.h"
#include "test_clock.h"

#if QD_SECOND_GAME
constexpr const char *kBuiltInSet = "kvd";
#else
constexpr const char *kBuiltInSet = "hv1";
#endif

// Opens the mixer on SDL's disk driver, which writes the output to outFile
// as fast as it can, and starts the sound manager with the given chip in
// the working directory of the built-in set. Waits of the second-core
// interface count only its own pauses, so that a loaded machine does not
// cut the core off.
inline void StartSoundOnDiskDriver(const std::string &outFile, int rate, int buffer, const SDChip &chip)
{
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", outFile.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    test_clock::Use(0);
    snprintf(extension, sizeof(extension), "%s", kBuiltInSet);
    snprintf(audioext, sizeof(audioext), "%s", kBuiltInSet);
    if (chdir(SetDir(kBuiltInSet).c_str()) != 0)
        _exit(9);
    PM_Startup();
    CAL_SetupAudioFile();
    param_samplerate = rate;
    param_audiobuffer = buffer;
    SD_Chip = chip;
#if !QD_SECOND_GAME
    UseCountedPauses();
#endif
    SD_Startup();
}

#endif
