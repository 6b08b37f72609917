// Start-up order, the command line, the data-set choice, Quit and ShutdownQd.
#include "hv_main.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "gp2x.h"
#include "hv_game.h"
#include "hv_inter.h"
#include "hv_menu.h"
#include "hv_play.h"
#include "qd_ca.h"
#include "qd_in.h"
#include "qd_pm.h"
#include "qd_sd.h"
#include "qd_us_1.h"
#include "qd_vh.h"
#include "qd_vl.h"
#include "signon.h"

bool param_debugmode = false;
int32_t param_difficulty = 1;
int32_t param_velklevel = -1;
bool param_nowait = false;
int32_t param_joystickindex = 0;
int32_t param_joystickhat = -1;
int32_t param_samplerate = DEFAULT_SAMPLERATE;
int32_t param_audiobuffer = 128;
bool param_ignorenumchunks = false;

bool fullscreen = true;
uint32_t screenWidth = 320, screenHeight = 240;
int32_t screenBits = 8;
bool usedoublebuffering = true;
int32_t extravbls = 0;

char configname[13] = "config.";
char SaveName[13] = "savegam?.";
char demoname[13] = "DEMO?.";
int32_t EpisodeSelect[6] = {1, 0, 0, 0, 0, 0};

void (*QuitDelay)(Uint32 ms) = SDL_Delay;
jmp_buf *quitjump = NULL;
char quitmessage[256];

/*
=============================================================================

                             COMMAND LINE

=============================================================================
*/

static void PrintUsage(void)
{
    printf("Korvath v1.7 ($Revision: 248 $)\n"
           "A handheld engine by the Korvath developers\n"
           "Plays Halvorsk 3-D from its own data files\n"
           "\n"
           "Usage: Korvath [options]\n"
           "Options:\n"
           " --help                 This help page\n"
           " --velklevel <level>     Starts the game in the given level\n"
           " --baby                 Sets the difficulty to baby for velklevel\n"
           " --easy                 Sets the difficulty to easy for velklevel\n"
           " --normal               Sets the difficulty to normal for velklevel\n"
           " --hard                 Sets the difficulty to hard for velklevel\n"
           " --nowait               Skips intro screens\n"
           " --windowed             Starts the game in a window\n"
           " --res <width> <height> Sets the screen resolution\n"
           "                        (must be multiple of 320x200 or 320x240)\n"
           " --resf <w> <h>         Sets any screen resolution >= 320x200\n"
           "                        (which may result in graphic errors)\n"
           " --bits <b>             Sets the screen color depth\n"
           "                        (use this when you have palette/fading problems\n"
           "                        allowed: 8, 16, 24, 32, default: \"best\" depth)\n"
           " --nodblbuf             Don't use SDL's double buffering\n"
           " --extravbls <vbls>     Sets a delay after each frame, which may help to\n"
           "                        reduce flickering (unit is currently 8 ms, default: 0)\n"
           " --joystick <index>     Use the index-th joystick if available\n"
           "                        (-1 to disable joystick, default: 0)\n"
           " --joystickhat <index>  Enables movement with the given coolie hat\n"
           " --samplerate <rate>    Sets the sound sample rate (given in Hz, default: %i)\n"
           " --audiobuffer <size>   Sets the size of the audio buffer (-> sound latency)\n"
           "                        (given in bytes, default: 2048 / (44100 / samplerate))\n"
           " --ignorenumchunks      Ignores the number of chunks in VGAHEAD.*\n"
           "                        (may be useful for some broken mods)\n"
           "\n",
           DEFAULT_SAMPLERATE);
}

static int32_t ReadNumber(const char *arg)
{
    return (int32_t)strtol(arg, NULL, 10);
}

// Lowest and highest mixer rates: below 700 Hz a music tick lasts no frame at
// all, and the second core's sample ring holds at most 255 frames per tick.
constexpr int32_t MINSAMPLERATE = 700;
#if !QD_SECOND_GAME
constexpr int32_t MAXSAMPLERATE = 256 * 700 - 1;
#endif

void CheckParameters(int argc, char **argv)
{
    bool hasError = false, showHelp = false;
    bool sampleRateGiven = false, audioBufferGiven = false;

    if (argc < 2)
        return;

    for (int i = 1; i < argc; i++) {
        const char *arg = argv[i];
        if (!strcmp(arg, "--flarnip"))
            param_debugmode = true;
        else if (!strcmp(arg, "--baby"))
            param_difficulty = 0;
        else if (!strcmp(arg, "--easy"))
            param_difficulty = 1;
        else if (!strcmp(arg, "--normal"))
            param_difficulty = 2;
        else if (!strcmp(arg, "--hard"))
            param_difficulty = 3;
        else if (!strcmp(arg, "--nowait"))
            param_nowait = true;
        else if (!strcmp(arg, "--velklevel")) {
            if (++i >= argc) {
                printf("The velklevel option is missing the level argument!\n");
                hasError = true;
            } else {
                param_velklevel = ReadNumber(argv[i]);
                // The level indexes per-map tables: only real map numbers may
                // pass, and -1, which names none.
                if (param_velklevel != -1 && (param_velklevel < 0 || param_velklevel > MAXSTARTLEVEL)) {
                    printf("The level must be between 0 and %i!\n", MAXSTARTLEVEL);
                    hasError = true;
                }
            }
        } else if (!strcmp(arg, "--windowed"))
            fullscreen = false;
        else if (!strcmp(arg, "--res")) {
            if (i + 2 >= argc) {
                printf("The res option needs the width and/or the height argument!\n");
                hasError = true;
            } else {
                screenWidth = (uint32_t)ReadNumber(argv[++i]);
                screenHeight = (uint32_t)ReadNumber(argv[++i]);
                uint32_t factor = screenWidth / 320;
                if (screenWidth % 320 || (screenHeight != 200 * factor && screenHeight != 240 * factor)) {
                    printf("Screen size must be a multiple of 320x200 or 320x240!\n");
                    hasError = true;
                } else if (screenWidth < 320) {
                    // 0 x 0 passes the multiple test but leaves no scale factor.
                    printf("Screen width must be at least 320!\n");
                    hasError = true;
                }
            }
        } else if (!strcmp(arg, "--resf")) {
            if (i + 2 >= argc) {
                printf("The resf option needs the width and/or the height argument!\n");
                hasError = true;
            } else {
                screenWidth = (uint32_t)ReadNumber(argv[++i]);
                screenHeight = (uint32_t)ReadNumber(argv[++i]);
                if (screenWidth < 320) {
                    printf("Screen width must be at least 320!\n");
                    hasError = true;
                }
                if (screenHeight < 200) {
                    printf("Screen height must be at least 200!\n");
                    hasError = true;
                }
            }
        } else if (!strcmp(arg, "--bits")) {
            if (++i >= argc) {
                printf("The bits option is missing the color depth argument!\n");
                hasError = true;
            } else {
                screenBits = ReadNumber(argv[i]);
                switch (screenBits) {
                case 8: case 16: case 24: case 32:
                    break;
                default:
                    printf("Screen color depth must be 8, 16, 24, or 32!\n");
                    hasError = true;
                    break;
                }
            }
        } else if (!strcmp(arg, "--nodblbuf"))
            usedoublebuffering = false;
        else if (!strcmp(arg, "--extravbls")) {
            if (++i >= argc) {
                printf("The extravbls option is missing the vbls argument!\n");
                hasError = true;
            } else {
                extravbls = ReadNumber(argv[i]);
                if (extravbls < 0) {
                    printf("Extravbls must be positive!\n");
                    hasError = true;
                }
            }
        } else if (!strcmp(arg, "--joystick")) {
            if (++i >= argc) {
                printf("The joystick option is missing the index argument!\n");
                hasError = true;
            } else
                param_joystickindex = ReadNumber(argv[i]);
        } else if (!strcmp(arg, "--joystickhat")) {
            if (++i >= argc) {
                printf("The joystickhat option is missing the index argument!\n");
                hasError = true;
            } else
                param_joystickhat = ReadNumber(argv[i]);
        } else if (!strcmp(arg, "--samplerate")) {
            if (++i >= argc) {
                printf("The samplerate option is missing the rate argument!\n");
                hasError = true;
            } else {
                param_samplerate = ReadNumber(argv[i]);
                sampleRateGiven = true;
                if (param_samplerate < MINSAMPLERATE) {
                    printf("The sample rate must be at least %i!\n", MINSAMPLERATE);
                    hasError = true;
                }
#if !QD_SECOND_GAME
                else if (param_samplerate > MAXSAMPLERATE) {
                    printf("The sample rate must not be above %i!\n", MAXSAMPLERATE);
                    hasError = true;
                }
#endif
            }
        } else if (!strcmp(arg, "--audiobuffer")) {
            if (++i >= argc) {
                printf("The audiobuffer option is missing the size argument!\n");
                hasError = true;
            } else {
                param_audiobuffer = ReadNumber(argv[i]);
                audioBufferGiven = true;
                if (param_audiobuffer <= 0) {
                    printf("The audio buffer size must be positive!\n");
                    hasError = true;
                }
            }
        } else if (!strcmp(arg, "--mission")) {
            if (++i >= argc) {
                printf("The mission option is missing the mission argument!\n");
                hasError = true;
            }
        } else if (!strcmp(arg, "--ignorenumchunks"))
            param_ignorenumchunks = true;
        else if (!strcmp(arg, "--help"))
            showHelp = true;
        else
            hasError = true;
    }

    if (hasError) {
        printf("\n");
        PrintUsage();
        exit(1);
    }
    if (showHelp) {
        PrintUsage();
        exit(1);
    }
    if (sampleRateGiven && !audioBufferGiven) {
        int32_t divisor = 44100 / param_samplerate;
        // Above 44100 Hz the divisor is 0: grow the buffer with the rate instead.
        param_audiobuffer = divisor ? 2048 / divisor : 2048 * (param_samplerate / 44100);
    }
}

/*
=============================================================================

                             DATA SET

=============================================================================
*/

static bool FileExists(const char *name)
{
    struct stat st;
    return stat(name, &st) == 0;
}

static void SetExtension(const char *ext)
{
    snprintf(extension, sizeof(extension), "%s", ext);
    snprintf(graphext, sizeof(graphext), "%s", ext);
    snprintf(audioext, sizeof(audioext), "%s", ext);
    // Built from the bases each time, so a second call cannot run past the names.
    snprintf(configname, sizeof(configname), "config.%.3s", extension);
    snprintf(SaveName, sizeof(SaveName), "savegam?.%.3s", extension);
    snprintf(demoname, sizeof(demoname), "DEMO?.%.3s", extension);
}

void CheckForEpisodes(void)
{
#if QD_SECOND_GAME
    if (!FileExists("vswap.kvd"))
        Quit("NO KELVANE DEMO DATA FILES TO BE FOUND!");
    SetExtension("kvd");
#else
    if (FileExists("vswap.hv6")) {
        SetExtension("hv6");
        numEpisodesMissing = 0;
        for (int ep = 1; ep < 6; ep++) {
            EpisodeSelect[ep] = 1;
            NewEmenu[ep * 2].active = 1;
        }
    } else if (FileExists("vswap.hv3")) {
        SetExtension("hv3");
        numEpisodesMissing = 3;
        EpisodeSelect[1] = EpisodeSelect[2] = 1;
        NewEmenu[2].active = NewEmenu[4].active = 1;
    } else if (FileExists("vswap.hv1")) {
        SetExtension("hv1");
        numEpisodesMissing = 5;
    } else
        Quit("NO HALVORSK 3-D DATA FILES to be found!");
#endif
}

/*
=============================================================================

                             CONFIGURATION FILE

=============================================================================
*/

constexpr uint16_t CONFIGSIGNATURE = 0xFEFA;

static bool ReadBytes(FILE *file, void *dest, size_t n) { return fread(dest, 1, n, file) == n; }

static bool ReadInt32(FILE *file, int32_t *value)
{
    uint8_t b[4];
    if (!ReadBytes(file, b, 4))
        return false;
    *value = QD_ReadS32(b);
    return true;
}

static bool ReadInt32s(FILE *file, int32_t *values, int count)
{
    for (int i = 0; i < count; i++)
        if (!ReadInt32(file, &values[i]))
            return false;
    return true;
}

static void WriteInt32(FILE *file, int32_t value)
{
    uint8_t b[4] = {(uint8_t)value, (uint8_t)(value >> 8), (uint8_t)(value >> 16), (uint8_t)(value >> 24)};
    fwrite(b, 1, 4, file);
}

static void WriteInt32s(FILE *file, const int32_t *values, int count)
{
    for (int i = 0; i < count; i++)
        WriteInt32(file, values[i]);
}

// One high-score entry as stored: the record's own bytes, field by field.
static bool ReadScore(FILE *file, highscorestruct *entry)
{
    uint8_t b[sizeof(highscorestruct)];
    if (!ReadBytes(file, b, sizeof b))
        return false;
    memcpy(entry->name, b, sizeof entry->name);
    entry->name[MaxHighName] = 0; // the table prints names as strings
    entry->score = QD_ReadS32(b + 58);
    entry->completed = QD_ReadU16(b + 62);
    entry->episode = QD_ReadU16(b + 64);
    return true;
}

static void WriteScore(FILE *file, const highscorestruct *entry)
{
    uint8_t b[sizeof(highscorestruct)] = {};
    memcpy(b, entry->name, sizeof entry->name);
    int32_t score = entry->score;
    word completed = entry->completed, episode = entry->episode;
    for (int i = 0; i < 4; i++)
        b[58 + i] = (uint8_t)(score >> (8 * i));
    b[62] = (uint8_t)completed;
    b[63] = (uint8_t)(completed >> 8);
    b[64] = (uint8_t)episode;
    b[65] = (uint8_t)(episode >> 8);
    fwrite(b, 1, sizeof b, file);
}

// Bindings index the key-state array and the button tables: a value from the
// file outside them is refused rather than followed.
static void CheckBindings(void)
{
    for (int i = 0; i < 4; i++)
        if (dirscan[i] < 0 || dirscan[i] >= NUMKEYS)
            Quit("%s: movement key %i is out of range (%i)!", configname, i, dirscan[i]);
    for (int i = 0; i < NUMBUTTONS; i++)
        if (buttonscan[i] < 0 || buttonscan[i] >= NUMKEYS)
            Quit("%s: key of button %i is out of range (%i)!", configname, i, buttonscan[i]);
    for (int i = 0; i < 4; i++)
        if (buttonmouse[i] < bt_nobutton || buttonmouse[i] >= NUMBUTTONS)
            Quit("%s: mouse button %i names no game button (%i)!", configname, i, buttonmouse[i]);
    for (int i = 0; i < 32; i++)
        if (buttonjoy[i] < bt_nobutton || buttonjoy[i] >= NUMBUTTONS)
            Quit("%s: joystick button %i names no game button (%i)!", configname, i, buttonjoy[i]);
}

static void DefaultSoundModes(SDMode *sd, SMMode *sm, SDSMode *sds)
{
    if (SoundBlasterPresent || AdLibPresent) {
        *sd = fx_AdLib;
        *sm = music_AdLib;
    } else {
        *sd = fx_PC;
        *sm = music_Off;
    }
    *sds = SoundBlasterPresent ? digi_SoundBlaster : digi_Off;
}

void ReadConfig(void)
{
    SDMode sd;
    SMMode sm;
    SDSMode sds;
    bool loaded = false;

    FILE *file = fopen(configname, "rb");
    uint8_t signature[2];
    if (file && ReadBytes(file, signature, 2) && QD_ReadU16(signature) == CONFIGSIGNATURE) {
        loaded = true;
        for (int i = 0; i < MaxScores; i++)
            if (!ReadScore(file, &Scores[i]))
                break;
        int32_t modes[3];
        // A file cut before its modes gets the modes of a missing file.
        if (ReadInt32s(file, modes, 3)) {
            sd = (SDMode)modes[0];
            sm = (SMMode)modes[1];
            sds = (SDSMode)modes[2];
        } else
            DefaultSoundModes(&sd, &sm, &sds);
        uint8_t flags[4];
        int32_t reserved;
        if (ReadBytes(file, flags, 4)) {
            mouseenabled = flags[0];
            joystickenabled = flags[1];
        }
        if (ReadInt32(file, &reserved) && ReadInt32s(file, dirscan, 4) && ReadInt32s(file, buttonscan, NUMBUTTONS) &&
            ReadInt32s(file, buttonmouse, 4) && ReadInt32s(file, buttonjoy, 32) && ReadInt32(file, &viewsize))
            ReadInt32(file, &mouseadjustment);
    }
    if (file)
        fclose(file);

    if (loaded) {
        CheckBindings();
        if ((sd == fx_AdLib || sm == music_AdLib) && !AdLibPresent && !SoundBlasterPresent) {
            sd = fx_PC;
            sm = music_Off;
        }
        if (sds == digi_SoundBlaster && !SoundBlasterPresent)
            sds = digi_Off;
        if (mouseenabled)
            mouseenabled = 1;
        if (joystickenabled)
            joystickenabled = 1;
        if (!MousePresent)
            mouseenabled = 0;
        if (!IN_JoyPresent())
            joystickenabled = 0;
        if (mouseadjustment < 0)
            mouseadjustment = 0;
        else if (mouseadjustment > 9)
            mouseadjustment = 9;
        if (viewsize < 4)
            viewsize = 4;
        else if (viewsize > 21)
            viewsize = 21;
        // Someone who has played before needs no "Read This!" highlight.
#if !QD_SECOND_GAME
        MainMenu[mi_readthis].active = 1;
#endif
        MainItems.curpos = 0;
    } else {
        DefaultSoundModes(&sd, &sm, &sds);
        if (MousePresent)
            mouseenabled = 1;
        if (IN_JoyPresent())
            joystickenabled = 1;
        viewsize = 19;
        mouseadjustment = 5;
    }

    SD_SetMusicMode(sm);
    SD_SetSoundMode(sd);
    SD_SetDigiDevice(sds);
}

void WriteConfig(void)
{
    // Not truncated: the layout always has the same size.
    int handle = open(configname, O_CREAT | O_WRONLY, 0644);
    if (handle == -1)
        return;
    FILE *file = fdopen(handle, "wb");
    if (!file) {
        close(handle);
        return;
    }
    uint8_t signature[2] = {(uint8_t)CONFIGSIGNATURE, (uint8_t)(CONFIGSIGNATURE >> 8)};
    fwrite(signature, 1, 2, file);
    for (int i = 0; i < MaxScores; i++)
        WriteScore(file, &Scores[i]);
    WriteInt32(file, SoundMode);
    WriteInt32(file, MusicMode);
    WriteInt32(file, DigiMode);
    uint8_t flags[4] = {mouseenabled, joystickenabled, 0, 0};
    fwrite(flags, 1, 4, file);
    WriteInt32(file, 0);
    WriteInt32s(file, dirscan, 4);
    WriteInt32s(file, buttonscan, NUMBUTTONS);
    WriteInt32s(file, buttonmouse, 4);
    WriteInt32s(file, buttonjoy, 32);
    WriteInt32(file, viewsize);
    WriteInt32(file, mouseadjustment);
    fclose(file);
}

/*
=============================================================================

                             SHUT-DOWN

=============================================================================
*/

void ShutdownQd(void)
{
    US_Shutdown();
    SD_Shutdown();
    PM_Shutdown();
    IN_Shutdown();
    VL_Shutdown();
    CA_Shutdown();
    GP2X_Shutdown();
}

void Quit(const char *format, ...)
{
    char message[256];
    message[0] = 0;
    if (format) {
        va_list args;
        va_start(args, format);
        vsnprintf(message, sizeof(message), format, args);
        va_end(args);
    }
    if (quitjump) {
        memcpy(quitmessage, message, sizeof quitmessage);
        longjmp(*quitjump, 1);
    }

    if (CA_GraphicsHeaderLoaded()) {
        if (!*message)
            WriteConfig();
        ShutdownQd();
        if (!*message)
            exit(0);
        puts(message);
        fflush(stdout);
        QuitDelay(1600);
        exit(1);
    }

    ShutdownQd();
    if (*message) {
        puts(message);
        fflush(stdout);
        QuitDelay(800);
    }
    exit(1);
}

const char *QD_ModuleName(const char *path, char *buf, size_t bufsize)
{
    const char *base = strrchr(path, '/');
    base = base ? base + 1 : path;
    snprintf(buf, bufsize, "%s", base);
    char *dot = strrchr(buf, '.');
    if (dot)
        *dot = 0;
    return buf;
}

void QD_OutOfMemory(const char *path, int line)
{
    char module[64];
    Quit("Out of memory at %s:%i", QD_ModuleName(path, module, sizeof module), line);
}

/*
=============================================================================

                          DIGITIZED-SOUND MAP

=============================================================================
*/

// {effect, digitized sound, mixer channel (-1: any of the group)}, ended by
// the number of effects.
static const int32_t halvdigimap[][3] = {
#if QD_SECOND_GAME
    {21, 0, -1}, {19, 2, -1}, {18, 3, -1}, {26, 4, 0}, {24, 5, 0}, {11, 6, 0},
    {51, 7, -1}, {59, 8, 1}, {60, 9, -1}, {29, 10, -1}, {22, 11, -1}, {16, 12, -1},
    {46, 13, -1}, {52, 15, -1}, {56, 16, -1}, {58, 17, -1}, {61, 18, -1}, {40, 22, -1},
    {50, 23, -1}, {25, 23, -1}, {53, 24, -1}, {57, 25, -1}, {54, 26, -1}, {55, 27, -1},
    {63, 28, -1}, {38, 38, -1},
#else
    {21, 0, -1}, {41, 1, -1}, {19, 2, -1}, {18, 3, -1}, {26, 4, 0}, {24, 5, 0},
    {11, 6, 0}, {51, 7, -1}, {55, 8, -1}, {50, 9, -1}, {59, 10, 1}, {60, 11, -1},
    {29, 12, -1}, {22, 13, -1}, {25, 13, -1}, {16, 14, -1}, {46, 15, -1}, {56, 20, -1},
    {58, 21, -1}, {61, 22, -1}, {72, 32, -1}, {10, 16, -1}, {52, 17, -1}, {53, 18, -1},
    {54, 19, -1}, {62, 23, -1}, {63, 24, -1}, {64, 25, -1}, {65, 26, -1}, {66, 27, -1},
    {67, 28, -1}, {68, 29, -1}, {40, 30, -1}, {70, 31, -1}, {57, 33, -1}, {73, 34, -1},
    {74, 35, -1}, {79, 36, -1}, {80, 37, -1}, {81, 38, -1}, {75, 39, -1}, {76, 40, -1},
    {77, 41, -1}, {78, 42, -1}, {82, 43, -1}, {83, 44, -1}, {84, 45, -1},
#endif
    {NUMSOUNDS, 0, 0},
};

void InitDigiMap(void)
{
    for (const int32_t *map = halvdigimap[0]; map[0] != NUMSOUNDS; map += 3) {
        DigiMap[map[0]] = map[1];
        DigiChannel[map[1]] = map[2];
        // A sound standing for two effects is converted once.
        if (!SoundBuffers[map[1]])
            SD_PrepareSound(map[1]);
    }
}

/*
=============================================================================

                             SIGN-ON

=============================================================================
*/

void SignonScreen(void)
{
    VL_SetVGAPlaneMode();
    VL_MungePic(signon, SIGNONWIDTH, SIGNONHEIGHT);
    VL_MemToScreenScaledCoord(signon, SIGNONWIDTH, SIGNONHEIGHT, 0, 0);
}

// The hardware bars over the sign-on picture. No mouse is ever detected.
void IntroScreen(void)
{
#if QD_SECOND_GAME
    const int firstcolor = 79;
#else
    const int firstcolor = 108;
#endif
    for (int k = 0; k < 10; k++) {
        VWB_Bar(49, 163 - 8 * k, 6, 5, firstcolor - k);
        VWB_Bar(89, 163 - 8 * k, 6, 5, firstcolor - k);
        VWB_Bar(129, 163 - 8 * k, 6, 5, firstcolor - k);
    }
    if (MousePresent)
        VWB_Bar(164, 82, 12, 2, 14);
    if (IN_JoyPresent())
        VWB_Bar(164, 105, 12, 2, 14);
    if (AdLibPresent && !SoundBlasterPresent)
        VWB_Bar(164, 128, 12, 2, 14);
    if (SoundBlasterPresent)
        VWB_Bar(164, 151, 12, 2, 14);
}

void FinishSignon(void)
{
#if QD_SECOND_GAME
    VH_UpdateScreen();
    if (!param_nowait)
        SDL_Delay(1680);
#else
    const int s = (int)scaleFactor;
    VL_BarScaledCoord(0, 189 * s, 300 * s, 11 * s, VL_GetPixel(0, 0));
    WindowX = 0;
    WindowW = 320;
    PrintY = 190;
    fontcolor = 14;
    backcolor = 4;
    US_CPrint("Press a key");
    VH_UpdateScreen();

    if (!param_nowait)
        IN_Ack();

    VL_BarScaledCoord(0, 189 * s, 300 * s, 11 * s, VL_GetPixel(0, 0));
    PrintY = 190;
    fontcolor = 10;
    backcolor = 4;
    US_CPrint("Working...");
    VH_UpdateScreen();

    fontcolor = 0;
    backcolor = 15;
#endif
}

/*
=============================================================================

                               JUKEBOX

=============================================================================
*/

#if !QD_SECOND_GAME
// Held at the end of start-up, this key shows the jukebox instead of the intro.
constexpr int JUKEBOXKEY = SDLK_m;

constexpr int NUMJUKEBOXSONGS = 18;
static CP_iteminfo MusicItems = {24, 86, 6, 0, 32};
static CP_itemtype MusicMenu[NUMJUKEBOXSONGS] = {
    {1, "Get Them!", NULL},          {1, "Searching", NULL},
    {1, "P.O.W.", NULL},             {1, "Suspense", NULL},
    {1, "War March", NULL},          {1, "Around The Corner!", NULL},
    {1, "Iron Anthem", NULL},        {1, "Lurking...", NULL},
    {1, "Going After Vorlag", NULL}, {1, "Pounding Headache", NULL},
    {1, "Into the Dungeons", NULL},  {1, "Ultimate Conquest", NULL},
    {1, "Kill the S.O.B.", NULL},    {1, "The Iron Rap", NULL},
    {1, "Twelfth Hour", NULL},       {1, "Zero Hour", NULL},
    {1, "Ultimate Conquest", NULL},  {1, "Halvpack", NULL},
};
static const int JukeboxSongs[NUMJUKEBOXSONGS] = {3, 11, 9, 12, 2, 0, 8, 18, 17, 4, 1, 19, 6, 20, 22, 21, 19, 26};

void DoJukebox(void)
{
    IN_ClearKeysDown();
    if (!AdLibPresent && !SoundBlasterPresent)
        return;

    VL_FadeOut(0, 255, 43, 0, 0, 10);

    const int start = (int)((MenuGetTicks() / 10) % 3) * 6;
    CP_itemtype *page = MusicMenu + start;

    CA_CacheGrChunk(STARTFONT + 1);
    CacheLump(21, 51);
    CA_LoadAllSounds();

    fontnumber = 1;
    ClearMScreen();
    VWB_DrawPic(112, 184, 29);
    DrawStripes(10);
    fontcolor = 23;
    backcolor = 45;
    DrawWindow(MusicItems.x - 2, MusicItems.y - 6, 280, 91, 45);
    DrawMenu(&MusicItems, page);

    fontcolor = 71;
    PrintY = 15;
    WindowX = 0;
    WindowW = 320;
    US_CPrint("Corvin's Jukebox");
    fontcolor = 23;
    backcolor = 45;
    VH_UpdateScreen();
    VL_FadeIn(0, 255, gamepal, 10);

    int lastsong = -1;
    for (;;) {
        const int which = HandleMenu(&MusicItems, page, NULL);
        if (which < 0)
            break;
        if (lastsong >= 0)
            page[lastsong].active = 1;
        StartCPMusic(JukeboxSongs[start + which]);
        page[which].active = 2;
        DrawMenu(&MusicItems, page);
        VH_UpdateScreen();
        lastsong = which;
    }

    VL_FadeOut(0, 255, 43, 0, 0, 10);
    IN_ClearKeysDown();
    UnCacheLump(21, 51);
}
#endif

/*
=============================================================================

                             START-UP

=============================================================================
*/

// The joystick index is checked before anything opens a joystick.
static void CheckJoystickIndex(void)
{
    int numJoysticks = SDL_NumJoysticks();
    if (param_joystickindex && (param_joystickindex < -1 || param_joystickindex >= numJoysticks)) {
        if (!numJoysticks)
            printf("No joysticks are available to SDL!\n");
        else
            printf("The joystick index must be between -1 and %i!\n", numJoysticks - 1);
        exit(1);
    }
}

static void StartSDL(void)
{
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_JOYSTICK) < 0) {
        printf("Unable to init SDL: %s\n", SDL_GetError());
        exit(1);
    }
    atexit(SDL_Quit);
}

#if !QD_SECOND_GAME
// A start level names an episode; the data set must have it.
static void CheckStartLevelEpisode(void)
{
    if (param_velklevel != -1 && param_velklevel / 10 >= 6 - numEpisodesMissing)
        Quit("Level %i is not part of this data set (episodes 1 to %i)!", param_velklevel,
             6 - numEpisodesMissing);
}

// Once the map header is read: the start level's map must be in it.
static void CheckStartLevelMap(void)
{
    if (param_velklevel != -1 && !mapheaderseg[param_velklevel])
        Quit("Level %i is not part of this data set (no such map)!", param_velklevel);
}
#endif

int QdMain(int argc, char **argv)
{
#if QD_SECOND_GAME
    GP2X_MemoryInit();
    CheckForEpisodes();
    StartSDL();
    CheckJoystickIndex();
    IN_ProcessEvents();
    SignonScreen();
#else
    CheckParameters(argc, argv);
    CheckForEpisodes();
    CheckStartLevelEpisode();
    StartSDL();
    CheckJoystickIndex();
    GP2X_MemoryInit();
    SignonScreen();
    VH_Startup();
#endif
    IN_Startup();
    PM_Startup();
    SD_Startup();
    CA_Startup();
#if !QD_SECOND_GAME
    CheckStartLevelMap();
#endif
    US_Startup();
    InitDigiMap();
    ReadConfig();
    SetupSaveGames();
#if QD_SECOND_GAME
    const bool jukeboxran = false;
    IntroScreen();
#else
    // The key state is only known once the waiting events are read.
    IN_ProcessEvents();
    const bool jukeboxran = Keyboard[JUKEBOXKEY] != 0;
    if (jukeboxran)
        DoJukebox();
    else
        IntroScreen();
#endif
    CA_CacheGrChunk(STARTFONT);
    CA_CacheGrChunk(STATUSBARPIC);
    LoadLatchMem();
    BuildTables();
    SetupWalls();
    NewViewSize(viewsize);
    InitRedShifts();
    if (!jukeboxran)
        FinishSignon();

#if !QD_SECOND_GAME
    if (param_velklevel != -1) {
        EnableEndGameMenuItem();
        NewGame(param_difficulty, 0);
        gamestate.episode = (int16_t)(param_velklevel / 10);
        gamestate.mapon = (int16_t)(param_velklevel % 10);
        GameLoop();
        Quit(NULL);
    }
#endif

    // The title loop: title, credits, high scores and a demo, round and
    // round, until a key opens the control panel.
#if QD_SECOND_GAME
    const int titlesong = 23;
#else
    const int titlesong = 7;
    if (!param_nowait)
        NonShareware();
#endif
    StartCPMusic(titlesong);
#if !QD_SECOND_GAME
    if (!param_nowait)
#endif
        PG13();

    for (int demo = 0;; ) {
        bool topanel = param_nowait;
        if (!topanel) {
#if QD_SECOND_GAME
            CA_CacheGrChunk(TITLEPALETTE);
            if (CA_GrChunkSize(TITLEPALETTE) < 768)
                Quit("The title palette (graphics chunk %d) is missing or short!", TITLEPALETTE);
            SDL_Color titlepal[256];
            VL_ConvertPalette(grsegs[TITLEPALETTE], titlepal, 256);
            CA_CacheGrChunk(TITLE1PIC);
            VWB_DrawPic(0, 0, TITLE1PIC);
            CA_UncacheGrChunk(TITLE1PIC);
            CA_CacheGrChunk(TITLE2PIC);
            VWB_DrawPic(0, 80, TITLE2PIC);
            CA_UncacheGrChunk(TITLE2PIC);
            VH_UpdateScreen();
            VL_FadeIn(0, 255, titlepal, 30);
            CA_UncacheGrChunk(TITLEPALETTE);
#else
            CA_CacheScreen(TITLEPIC);
            VH_UpdateScreen();
            VL_FadeIn(0, 255, gamepal, 30);
#endif
            topanel = IN_UserInput(1050);
        }
        if (!topanel) {
            VL_FadeOut(0, 255, 0, 0, 0, 30);
            CA_CacheScreen(CREDITSPIC);
            VH_UpdateScreen();
            VL_FadeIn(0, 255, gamepal, 30);
            topanel = IN_UserInput(700);
        }
        if (!topanel) {
            VL_FadeOut(0, 255, 0, 0, 0, 30);
            DrawHighScores();
            VH_UpdateScreen();
            VL_FadeIn(0, 255, gamepal, 30);
            topanel = IN_UserInput(700);
        }
        if (!topanel) {
            PlayDemo(demo % NUMDEMOS);
            demo++;
            if (playstate == ex_abort) {
                topanel = true;
            } else {
                VL_FadeOut(0, 255, 0, 0, 0, 30);
#if !QD_SECOND_GAME
                if (screenHeight % 200 != 0)
                    VL_BarScaledCoord(0, 0, screenWidth, screenHeight, 0);
#endif
                StartCPMusic(titlesong);
                continue;
            }
        }

        VL_FadeOut(0, 255, 0, 0, 0, 30);
#if !QD_SECOND_GAME
        if (param_debugmode && Keyboard[SDLK_r])
            RecordDemo();
        else
#endif
            US_ControlPanel(0);
        if (startgame || loadedgame) {
            GameLoop();
            if (!param_nowait) {
                VL_FadeOut(0, 255, 0, 0, 0, 30);
                StartCPMusic(titlesong);
            }
        }
    }
}

/*
=============================================================================

                      VIEW SIZE, PROJECTION AND TABLES

=============================================================================
*/

#include <math.h>

#include "qd_vl.h"

int32_t viewsize;
int32_t viewwidth, viewheight;
int32_t viewscreenx, viewscreeny;
int32_t screenofs;
int16_t centerx;
int32_t shootdelta;
int32_t focallength;
int32_t scale;
int32_t heightnumerator;

int32_t finetangent[FINEANGLES / 4];
int32_t sintable[ANGLES + ANGLES / 4];
int32_t *costable = sintable + ANGLES / 4;

uint16_t horizwall[64], vertwall[64];

// The float steps are kept in single precision on purpose: the tables must
// come out bit for bit the same on every machine the game's demos run on.
void BuildTables(void)
{
    for (int i = 0; i < FINEANGLES / 8; i++) {
        double tang = tan((i + 0.5) / (double)radtoint);
        finetangent[i] = (int32_t)(tang * GLOBAL1);
        finetangent[FINEANGLES / 4 - 1 - i] = (int32_t)((1 / tang) * GLOBAL1);
    }

    float angle = 0;
    const float anglestep = 0.017453292f;
    for (int i = 0; i < ANGLES / 4; i++) {
        int32_t value = (int32_t)(sin((double)angle) * GLOBAL1);
        sintable[i] = sintable[i + ANGLES] = sintable[ANGLES / 2 - i] = value;
        sintable[ANGLES - i] = sintable[ANGLES / 2 + i] = -value;
        angle = angle + anglestep;
    }
    sintable[ANGLES / 4] = 65536;
    sintable[3 * ANGLES / 4] = -65536;
}

void CalcProjection(int32_t focal)
{
    focallength = focal;
    const double facedist = focal + MINDIST;
    const int halfview = viewwidth / 2;

    scale = (int32_t)(halfview * facedist / 32768);
    heightnumerator = (int32_t)(((uint32_t)scale * (uint32_t)GLOBAL1) >> 6);

    for (int i = 0; i < halfview; i++) {
        double tang = (double)((int32_t)(i * GLOBAL1) / viewwidth) / facedist;
        float angle = (float)atan(tang);
        int16_t intang = (int16_t)(int32_t)(angle * radtoint);
        pixelangle[halfview - 1 - i] = intang;
        pixelangle[halfview + i] = -intang;
    }
}

bool SetViewSize(unsigned width, unsigned height)
{
    viewwidth = width & ~15;
    viewheight = height & ~1;
    centerx = (int16_t)(viewwidth / 2 - 1);
    shootdelta = viewwidth / 10;
    if ((unsigned)viewheight == screenHeight) {
        viewscreenx = viewscreeny = screenofs = 0;
    } else {
        viewscreenx = (screenWidth - viewwidth) / 2;
        // A full-screen view one row short of an odd screen height does not
        // fit above the status bar: it goes to the top instead of wrapping
        // to an offset far outside the buffer.
        const int32_t room = (int32_t)screenHeight - (int32_t)(scaleFactor * STATUSLINES) - viewheight;
        viewscreeny = room > 0 ? room / 2 : 0;
        screenofs = viewscreeny * screenWidth + viewscreenx;
    }
    CalcProjection(FOCALLENGTH);
    return true;
}

void NewViewSize(int size)
{
    viewsize = size;
    if (viewsize == 21)
        SetViewSize(screenWidth, screenHeight);
    else if (viewsize == 20)
        SetViewSize(screenWidth, screenHeight - scaleFactor * STATUSLINES);
    else
        SetViewSize((unsigned)size * 16 * screenWidth / 320,
                    (unsigned)(size * 16 * 0.5 * screenHeight / 200));
}

void ShowViewSize(int size)
{
    const int32_t oldwidth = viewwidth, oldheight = viewheight;
    if (size == 21) {
        viewwidth = screenWidth;
        viewheight = screenHeight;
        VL_BarScaledCoord(0, 0, screenWidth, screenHeight, 0);
    } else {
        if (size == 20) {
            viewwidth = screenWidth;
            viewheight = screenHeight - scaleFactor * STATUSLINES;
        } else {
            viewwidth = size * 16 * screenWidth / 320;
            viewheight = (int32_t)(size * 16 * 0.5 * screenHeight / 200);
        }
        DrawPlayBorder();
    }
    viewwidth = oldwidth;
    viewheight = oldheight;
}

void SetupWalls(void)
{
    horizwall[0] = vertwall[0] = 0;
    for (int i = 1; i < 64; i++) {
        horizwall[i] = (uint16_t)((i - 1) * 2);
        vertwall[i] = (uint16_t)((i - 1) * 2 + 1);
    }
}

/*
=============================================================================

                               SAVED GAMES

A saved game is outside input: every count, index, position and state
number is checked before it is used. Damage the checksum sees still loads,
with reduced equipment; anything that would point outside a table ends
through Quit.

=============================================================================
*/

#include "hv_act1.h"
#include "hv_act2.h"
#include "hv_agent.h"
#include "hv_draw.h"
#include "hv_game.h"
#include "hv_inter.h"

int32_t DoChecksum(const byte *source, unsigned size, int32_t checksum)
{
    uint32_t sum = (uint32_t)checksum;
    for (unsigned i = 1; i < size; i++)
        sum += (uint32_t)(source[i - 1] ^ source[i]);
    return (int32_t)sum;
}

void DiskFlopAnim(int x, int y)
{
    static int which = 0;
    if (!x && !y)
        return;
#if QD_SECOND_GAME
    VWB_DrawPic(x, y, 25 + which);
#else
    VWB_DrawPic(x, y, 35 + which);
#endif
    VH_UpdateScreen();
    which ^= 1;
}

namespace {

constexpr int SAVE_LRSIZE = 16;
constexpr int SAVE_ENDMARK = -1;

void PutU16(byte *p, uint32_t v) { p[0] = (byte)v; p[1] = (byte)(v >> 8); }
void PutU32(byte *p, uint32_t v)
{
    p[0] = (byte)v; p[1] = (byte)(v >> 8); p[2] = (byte)(v >> 16); p[3] = (byte)(v >> 24);
}

[[noreturn]] void BadSave(const char *what)
{
    Quit("LoadTheGame: The saved game is damaged (%s)!", what);
}

void SaveBlock(FILE *file, const byte *data, unsigned size, int32_t *checksum)
{
    fwrite(data, 1, size, file);
    if (checksum)
        *checksum = DoChecksum(data, size, *checksum);
}

void LoadBlock(FILE *file, byte *data, unsigned size, int32_t *checksum)
{
    if (fread(data, 1, size, file) != size)
        BadSave("file cut short");
    if (checksum)
        *checksum = DoChecksum(data, size, *checksum);
}

// States are kept as the state table's save numbers, never as addresses.
int32_t StateToNumber(const statestruct *state, bool isplayer)
{
    return StateToSaveNumber(state, isplayer);
}

statestruct *NumberToState(int32_t number, bool isplayer)
{
    return SaveNumberToState(number, isplayer);
}

void PackActor(const objstruct *ob, byte *p, bool isplayer)
{
    memset(p, 0, OBJSTRUCT_FILESIZE);
    PutU32(p + 0, (uint32_t)ob->activity);
    PutU16(p + 4, (uint16_t)ob->ticsleft);
    PutU32(p + 6, (uint32_t)ob->actorclass);
    PutU32(p + 10, (uint32_t)StateToNumber(ob->state, isplayer));
    PutU32(p + 14, ob->flags);
    PutU32(p + 18, (uint32_t)ob->distleft);
    PutU32(p + 22, (uint32_t)ob->dir);
    PutU32(p + 26, (uint32_t)ob->x);
    PutU32(p + 30, (uint32_t)ob->y);
    PutU16(p + 34, ob->cellx);
    PutU16(p + 36, ob->celly);
    p[38] = ob->area;
    PutU16(p + 39, (uint16_t)ob->projx);
    PutU16(p + 41, ob->projheight);
    PutU32(p + 43, (uint32_t)ob->viewdepth);
    PutU32(p + 47, (uint32_t)ob->viewlateral);
    PutU16(p + 51, (uint16_t)ob->angle);
    PutU16(p + 53, (uint16_t)ob->hitpoints);
    PutU32(p + 55, (uint32_t)ob->speed);
    PutU16(p + 59, (uint16_t)ob->scratch1);
    PutU16(p + 61, (uint16_t)ob->scratch2);
    PutU16(p + 63, (uint16_t)ob->outofsight);
    // The list links (65, 69) mean nothing in the file.
}

#if QD_SECOND_GAME
constexpr int32_t LASTACTORCLASS = sparkobj;
#else
constexpr int32_t LASTACTORCLASS = rocketobj;
#endif

// Everything but the list links, checked before any of it lands.
void UnpackActor(const byte *p, objstruct *ob, bool isplayer)
{
    int32_t actorclass = QD_ReadS32(p + 6);
    if (actorclass < 0 || actorclass > LASTACTORCLASS)
        BadSave("actor class");
    statestruct *state = NumberToState(QD_ReadS32(p + 10), isplayer);
    if (!state)
        BadSave("actor state");
    int32_t dir = QD_ReadS32(p + 22);
    if (dir < east || dir > nodir)
        BadSave("actor direction");
    int32_t x = QD_ReadS32(p + 26), y = QD_ReadS32(p + 30);
    uint16_t cellx = QD_ReadU16(p + 34), celly = QD_ReadU16(p + 36);
    if (x < 0 || y < 0 || (x >> TILESHIFT) >= MAPSIZE || (y >> TILESHIFT) >= MAPSIZE ||
        cellx >= MAPSIZE || celly >= MAPSIZE)
        BadSave("actor position");
    int16_t angle = QD_ReadS16(p + 51);
    if (angle < 0 || angle >= ANGLES)
        BadSave("actor angle");

    ob->activity = QD_ReadS32(p + 0);
    ob->ticsleft = QD_ReadS16(p + 4);
    ob->actorclass = actorclass;
    ob->state = state;
    ob->flags = QD_ReadU32(p + 14);
    ob->distleft = QD_ReadS32(p + 18);
    ob->dir = dir;
    ob->x = x;
    ob->y = y;
    ob->cellx = cellx;
    ob->celly = celly;
    ob->area = p[38];
    ob->projx = QD_ReadS16(p + 39);
    ob->projheight = QD_ReadU16(p + 41);
    ob->viewdepth = QD_ReadS32(p + 43);
    ob->viewlateral = QD_ReadS32(p + 47);
    ob->angle = angle;
    ob->hitpoints = QD_ReadS16(p + 53);
    ob->speed = QD_ReadS32(p + 55);
    ob->scratch1 = QD_ReadS16(p + 59);
    ob->scratch2 = QD_ReadS16(p + 61);
    ob->outofsight = QD_ReadS16(p + 63);
}

void PackStatic(const statstruct *st, byte *p)
{
    memset(p, 0, STATSTRUCT_FILESIZE);
    p[0] = st->cellx;
    p[1] = st->celly;
    PutU16(p + 2, (uint16_t)st->shape);
    const byte *spot = st->spot;
    ptrdiff_t dist = spot ? spot - &spotvis[0][0] : 0;
    // A record never used has no spot yet.
    if (dist < 0 || dist >= MAPAREA)
        dist = 0;
    PutU32(p + 4, (uint32_t)dist);
    PutU32(p + 8, st->flags);
    p[12] = st->itemkind;
}

void UnpackStatic(const byte *p, statstruct *st, bool inuse)
{
    int32_t dist = QD_ReadS32(p + 4);
    if (p[0] >= MAPSIZE || p[1] >= MAPSIZE || dist < 0 || dist >= MAPAREA) {
        if (inuse)
            BadSave("static object");
        dist = 0;   // beyond the count: never walked, but kept harmless
    }
    st->cellx = p[0];
    st->celly = p[1];
    st->shape = QD_ReadS16(p + 2);
    st->spot = &spotvis[0][0] + dist;
    st->flags = QD_ReadU32(p + 8);
    st->itemkind = p[12];
}

void PackDoor(const doorobjstruct *d, byte *p)
{
    memset(p, 0, DOOROBJSTRUCT_FILESIZE);
    p[0] = d->cellx;
    p[1] = d->celly;
    p[2] = d->vertical;
    p[3] = d->lock;
    PutU32(p + 4, (uint32_t)d->phase);
    PutU16(p + 8, (uint16_t)d->ticsopen);
}

void UnpackDoor(const byte *p, doorobjstruct *d)
{
    int32_t phase = QD_ReadS32(p + 4);
    if (p[0] >= MAPSIZE || p[1] >= MAPSIZE || p[2] > 1 || p[3] > 5 || phase < dr_open ||
        phase > dr_closing)
        BadSave("door");
    d->cellx = p[0];
    d->celly = p[1];
    d->vertical = p[2];
    d->lock = p[3];
    d->phase = phase;
    d->ticsopen = QD_ReadS16(p + 8);
}

#if QD_SECOND_GAME
constexpr int LASTSAVEMAP = 20;
#else
constexpr int LASTSAVEMAP = 9;
#endif

// The fields of the game state that pick a map, a table entry or a picture.
void CheckGameState(const gamestatestruct &gs)
{
    int16_t difficulty = gs.difficulty, mapon = gs.mapon, episode = gs.episode;
    int32_t best = gs.bestweapon, weapon = gs.weapon, chosen = gs.chosenweapon;
    int16_t health = gs.health, faceframe = gs.faceframe, attackframe = gs.attackframe;
    int16_t weaponframe = gs.weaponframe;
    if (difficulty < 0 || difficulty > 3)
        BadSave("difficulty");
    if (mapon < 0 || mapon > LASTSAVEMAP || episode < 0 || episode > (QD_SECOND_GAME ? 0 : 5) ||
        episode * 10 + mapon >= NUMMAPS)
        BadSave("map number");
    if (best < wp_knife || best >= NUMWEAPONS || weapon < wp_knife || weapon >= NUMWEAPONS ||
        chosen < wp_knife || chosen >= NUMWEAPONS)
        BadSave("weapon");
    if (health < 0 || health > 100 || faceframe < 0 || faceframe > 2 || attackframe < 0 ||
        attackframe >= (int)(sizeof(attackinfo[0]) / sizeof(attackinfo[0][0])) || weaponframe < 0 || weaponframe > 4)
        BadSave("player status");
    // The death camera puts the player there.
    int32_t killx = gs.killx, killy = gs.killy;
    if (killx < 0 || killy < 0 || (killx >> TILESHIFT) >= MAPSIZE || (killy >> TILESHIFT) >= MAPSIZE)
        BadSave("kill position");
}

void SaveGameState(byte *p)
{
    memset(p, 0, GAMESTATE_FILESIZE);
    memcpy(p, &gamestate, 71);
}

void CorruptedMessage(void)
{
    Message("Your Save Game file is,\nshall we say, \"corrupted\".\n"
            "But I'll let you go on and\nplay anyway....");
}

} // namespace

bool SaveTheGame(FILE *file, int x, int y)
{
    int32_t checksum = 0;
    byte buf[OBJSTRUCT_FILESIZE > GAMESTATE_FILESIZE ? OBJSTRUCT_FILESIZE : GAMESTATE_FILESIZE];

    DiskFlopAnim(x, y);
    SaveGameState(buf);
    SaveBlock(file, buf, GAMESTATE_FILESIZE, &checksum);

    DiskFlopAnim(x, y);
    {
        byte lr[LRpack * SAVE_LRSIZE];
        for (int i = 0; i < LRpack; i++) {
            PutU32(lr + i * 16 + 0, (uint32_t)LevelRatios[i].kill);
            PutU32(lr + i * 16 + 4, (uint32_t)LevelRatios[i].secret);
            PutU32(lr + i * 16 + 8, (uint32_t)LevelRatios[i].treasure);
            PutU32(lr + i * 16 + 12, (uint32_t)LevelRatios[i].time);
        }
        SaveBlock(file, lr, sizeof(lr), &checksum);
    }

    DiskFlopAnim(x, y);
    SaveBlock(file, &tilemap[0][0], MAPAREA, &checksum);

    DiskFlopAnim(x, y);
    for (int i = 0; i < MAPSIZE; i++) {
        for (int j = 0; j < MAPSIZE; j++) {
            uintptr_t entry = actorat[i][j];
            uint16_t w;
            if (IsActorEntry(entry))
                w = (uint16_t)(0x8000 | (((objstruct *)entry) - objlist));
            else
                w = (uint16_t)entry;
            byte b[2];
            PutU16(b, w);
            SaveBlock(file, b, 2, &checksum);
        }
    }

    SaveBlock(file, &areaconnect[0][0], sizeof(areaconnect), NULL);
    SaveBlock(file, areabyplayer, sizeof(areabyplayer), NULL);

    DiskFlopAnim(x, y);
    PackActor(player, buf, true);
    SaveBlock(file, buf, OBJSTRUCT_FILESIZE, NULL);

    DiskFlopAnim(x, y);
    for (objstruct *ob = player->next; ob; ob = ob->next) {
        PackActor(ob, buf, false);
        SaveBlock(file, buf, OBJSTRUCT_FILESIZE, NULL);
    }

    DiskFlopAnim(x, y);
    memset(buf, 0, OBJSTRUCT_FILESIZE);
    PutU32(buf, (uint32_t)SAVE_ENDMARK);
    SaveBlock(file, buf, OBJSTRUCT_FILESIZE, NULL);

    DiskFlopAnim(x, y);
    {
        byte b[2];
        PutU16(b, (uint16_t)(laststatobj - statobjlist));
        SaveBlock(file, b, 2, &checksum);
    }

    DiskFlopAnim(x, y);
    for (int i = 0; i < MAXSTATS; i++) {
        PackStatic(&statobjlist[i], buf);
        SaveBlock(file, buf, STATSTRUCT_FILESIZE, &checksum);
    }

    DiskFlopAnim(x, y);
    {
        byte dp[MAXDOORS * 2];
        for (int i = 0; i < MAXDOORS; i++)
            PutU16(dp + i * 2, doorposition[i]);
        SaveBlock(file, dp, sizeof(dp), &checksum);
    }

    DiskFlopAnim(x, y);
    {
        byte doors[MAXDOORS * DOOROBJSTRUCT_FILESIZE];
        for (int i = 0; i < MAXDOORS; i++)
            PackDoor(&doorobjlist[i], doors + i * DOOROBJSTRUCT_FILESIZE);
        SaveBlock(file, doors, sizeof(doors), &checksum);
    }

    DiskFlopAnim(x, y);
    {
        byte b[4];
        PutU16(b, pwallstate);
        SaveBlock(file, b, 2, &checksum);
        SaveBlock(file, &pwalltile, 1, &checksum);
        PutU16(b, pwallx);
        SaveBlock(file, b, 2, &checksum);
        PutU16(b, pwally);
        SaveBlock(file, b, 2, &checksum);
        SaveBlock(file, &pwalldir, 1, &checksum);
        PutU16(b, pwallpos);
        SaveBlock(file, b, 2, &checksum);

        PutU32(b, (uint32_t)checksum);
        SaveBlock(file, b, 4, NULL);
        PutU32(b, (uint32_t)lastgamemusicoffset);
        SaveBlock(file, b, 4, NULL);
    }
    return true;
}

bool LoadTheGame(FILE *file, int x, int y)
{
    int32_t checksum = 0;
    byte buf[OBJSTRUCT_FILESIZE > GAMESTATE_FILESIZE ? OBJSTRUCT_FILESIZE : GAMESTATE_FILESIZE];

    DiskFlopAnim(x, y);
    {
        gamestatestruct gs;
        memset(&gs, 0, sizeof(gs));
        LoadBlock(file, buf, GAMESTATE_FILESIZE, &checksum);
        memcpy(&gs, buf, 71);
        CheckGameState(gs);
        gamestate = gs;
    }

    DiskFlopAnim(x, y);
    {
        byte lr[LRpack * SAVE_LRSIZE];
        LoadBlock(file, lr, sizeof(lr), &checksum);
        for (int i = 0; i < LRpack; i++) {
            LevelRatios[i].kill = QD_ReadS32(lr + i * 16 + 0);
            LevelRatios[i].secret = QD_ReadS32(lr + i * 16 + 4);
            LevelRatios[i].treasure = QD_ReadS32(lr + i * 16 + 8);
            LevelRatios[i].time = QD_ReadS32(lr + i * 16 + 12);
        }
    }

    DiskFlopAnim(x, y);
    SetupGameLevel();

    DiskFlopAnim(x, y);
    LoadBlock(file, &tilemap[0][0], MAPAREA, &checksum);

    DiskFlopAnim(x, y);
    for (int i = 0; i < MAPSIZE; i++) {
        for (int j = 0; j < MAPSIZE; j++) {
            byte b[2];
            LoadBlock(file, b, 2, &checksum);
            uint16_t w = QD_ReadU16(b);
            if (w & 0x8000) {
                if ((w & 0x7FFF) >= MAXACTORS)
                    BadSave("actor reference");
                actorat[i][j] = (uintptr_t)&objlist[w & 0x7FFF];
            } else {
                actorat[i][j] = w;
            }
        }
    }

    LoadBlock(file, &areaconnect[0][0], sizeof(areaconnect), NULL);
    LoadBlock(file, areabyplayer, sizeof(areabyplayer), NULL);

    InitActorList();
    DiskFlopAnim(x, y);
    LoadBlock(file, buf, OBJSTRUCT_FILESIZE, NULL);
    UnpackActor(buf, player, true);

    for (;;) {
        DiskFlopAnim(x, y);
        LoadBlock(file, buf, OBJSTRUCT_FILESIZE, NULL);
        if (QD_ReadS32(buf) == SAVE_ENDMARK)
            break;
        if (!objfreelist)
            BadSave("too many actors");
        objstruct *ob = GetNewActor();
        UnpackActor(buf, ob, false);
    }

    // Every actor reference must name an actor that was just loaded.
    for (int i = 0; i < MAPSIZE; i++) {
        for (int j = 0; j < MAPSIZE; j++) {
            uintptr_t entry = actorat[i][j];
            if (IsActorEntry(entry) && (objstruct *)entry > lastobj)
                BadSave("actor reference");
        }
    }

    DiskFlopAnim(x, y);
    {
        byte b[2];
        LoadBlock(file, b, 2, &checksum);
        uint16_t count = QD_ReadU16(b);
        if (count > MAXSTATS)
            BadSave("static object count");
        laststatobj = statobjlist + count;

        DiskFlopAnim(x, y);
        for (int i = 0; i < MAXSTATS; i++) {
            LoadBlock(file, buf, STATSTRUCT_FILESIZE, &checksum);
            UnpackStatic(buf, &statobjlist[i], i < count);
        }
    }

    DiskFlopAnim(x, y);
    {
        byte dp[MAXDOORS * 2];
        LoadBlock(file, dp, sizeof(dp), &checksum);
        for (int i = 0; i < MAXDOORS; i++)
            doorposition[i] = QD_ReadU16(dp + i * 2);
    }

    DiskFlopAnim(x, y);
    {
        byte doors[MAXDOORS * DOOROBJSTRUCT_FILESIZE];
        LoadBlock(file, doors, sizeof(doors), &checksum);
        for (int i = 0; i < MAXDOORS; i++)
            UnpackDoor(doors + i * DOOROBJSTRUCT_FILESIZE, &doorobjlist[i]);
    }

    DiskFlopAnim(x, y);
    {
        byte b[4];
        byte tile, dir;
        LoadBlock(file, b, 2, &checksum);
        uint16_t state = QD_ReadU16(b);
        LoadBlock(file, &tile, 1, &checksum);
        LoadBlock(file, b, 2, &checksum);
        uint16_t px = QD_ReadU16(b);
        LoadBlock(file, b, 2, &checksum);
        uint16_t py = QD_ReadU16(b);
        LoadBlock(file, &dir, 1, &checksum);
        LoadBlock(file, b, 2, &checksum);
        uint16_t pos = QD_ReadU16(b);
        if (px >= MAPSIZE || py >= MAPSIZE || dir > 3 || pos > 63)
            BadSave("push-wall");
        pwallstate = state;
        pwalltile = tile;
        pwallx = px;
        pwally = py;
        pwalldir = dir;
        pwallpos = pos;
    }

    // A push-wall that moved left its plane-1 mark behind; give the tile a
    // neighbour's floor so it cannot be pushed again.
    if (gamestate.secretcount) {
        for (int ty = 0; ty < MAPSIZE; ty++) {
            for (int tx = 0; tx < MAPSIZE; tx++) {
                if (GetMapPlane(1, tx, ty) != PUSHABLETILE || tilemap[tx][ty])
                    continue;
                word code = GetMapPlane(0, tx, ty);
                if (code >= AREATILE && code <= 166)
                    continue;
                word n;
                if ((n = GetMapPlane(0, tx - 1, ty)) > AMBUSHTILE)
                    code = n;
                else if ((n = GetMapPlane(0, tx, ty + 1)) > AMBUSHTILE)
                    code = n;
                else if ((n = GetMapPlane(0, tx, ty - 1)) > AMBUSHTILE)
                    code = n;
                else if ((n = GetMapPlane(0, tx + 1, ty)) > AMBUSHTILE)
                    code = n;
                SetMapPlane(0, tx, ty, code);
                SetMapPlane(1, tx, ty, 0);
            }
        }
    }

    Thrust(0, 0);

    byte tail[8];
    if (fread(tail, 1, 8, file) != 8)
        BadSave("file cut short");
    int32_t oldchecksum = QD_ReadS32(tail);
    lastgamemusicoffset = QD_ReadS32(tail + 4);
    if (lastgamemusicoffset < 0)
        lastgamemusicoffset = 0;

    if (oldchecksum != checksum) {
        CorruptedMessage();
        IN_ClearKeysDown();
        IN_Ack();

        gamestate.oldscore = gamestate.score = 0;
        gamestate.lives = 1;
        gamestate.weapon = gamestate.chosenweapon = gamestate.bestweapon = wp_pistol;
        gamestate.ammo = 8;
    }
    return true;
}
