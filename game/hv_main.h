// Start-up, command line, data-set choice and the single exit path.
#ifndef HV_MAIN_H
#define HV_MAIN_H

#include "qd_types.h"
#include <SDL.h>

// Command-line settings (first-game build); the second-game build keeps the defaults.
extern bool param_debugmode;
extern int32_t param_difficulty;
extern int32_t param_velklevel;
extern bool param_nowait;
extern int32_t param_joystickindex;
extern int32_t param_joystickhat;
extern int32_t param_samplerate;
extern int32_t param_audiobuffer;
extern bool param_ignorenumchunks;
// Video settings the command line writes for the video manager.
extern bool fullscreen;
extern uint32_t screenWidth, screenHeight;
extern int32_t screenBits;
extern bool usedoublebuffering;
extern int32_t extravbls;

// Data set chosen by CheckForEpisodes (the extension strings live in qd_ca).
extern char configname[13], SaveName[13], demoname[13];
extern int32_t EpisodeSelect[6];

// Built-in default sample rate, also printed by the usage text.
constexpr int32_t DEFAULT_SAMPLERATE = 11025;
constexpr int32_t MAXSTARTLEVEL = 59;

void CheckParameters(int argc, char **argv);
void CheckForEpisodes(void);
void ShutdownQd(void);
int QdMain(int argc, char **argv);

// Quit's pauses go through this so tests can observe them without waiting.
extern void (*QuitDelay)(Uint32 ms);

#endif
