// Start-up order, the command line, the data-set choice, Quit and ShutdownQd.
#include "hv_main.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "gp2x.h"
#include "qd_ca.h"
#include "qd_pm.h"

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
                // The level indexes per-map tables: only real map numbers may pass.
                if (param_velklevel < 0 || param_velklevel > MAXSTARTLEVEL) {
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
    strcat(configname, extension);
    strcat(SaveName, extension);
    strcat(demoname, extension);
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
        for (int ep = 1; ep < 6; ep++)
            EpisodeSelect[ep] = 1;
    } else if (FileExists("vswap.hv3")) {
        SetExtension("hv3");
        numEpisodesMissing = 3;
        EpisodeSelect[1] = EpisodeSelect[2] = 1;
    } else if (FileExists("vswap.hv1")) {
        SetExtension("hv1");
        numEpisodesMissing = 5;
    } else
        Quit("NO HALVORSK 3-D DATA FILES to be found!");
#endif
}

/*
=============================================================================

                             SHUT-DOWN

=============================================================================
*/

void ShutdownQd(void)
{
    PM_Shutdown();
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

    if (CA_GraphicsHeaderLoaded()) {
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
#endif

int QdMain(int argc, char **argv)
{
#if QD_SECOND_GAME
    GP2X_MemoryInit();
    CheckForEpisodes();
    StartSDL();
    CheckJoystickIndex();
#else
    CheckParameters(argc, argv);
    CheckForEpisodes();
    CheckStartLevelEpisode();
    StartSDL();
    CheckJoystickIndex();
    GP2X_MemoryInit();
#endif
    Quit("Start-up ends here: the video manager is not built yet.");
}
