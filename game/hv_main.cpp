// Start-up order, the command line, the data-set choice, Quit and ShutdownQd.
#include "hv_main.h"

#include <limits.h>
#include <signal.h>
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
#include "hv_numbers.h"
#include "hv_play.h"
#include "qd_ca.h"
#include "qd_clock.h"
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

int32_t extravbls = 0;

char configname[13] = "config.";
char SaveName[13] = "savegam?.";
char demoname[13] = "DEMO?.";
int32_t EpisodeSelect[6] = {1, 0, 0, 0, 0, 0};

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

static uint8_t *PutInt32(uint8_t *p, int32_t value)
{
    for (int i = 0; i < 4; i++)
        *p++ = (uint8_t)((uint32_t)value >> (8 * i));
    return p;
}

// One high-score entry as stored: the record's own bytes, field by field.
static void GetScore(const uint8_t *b, highscorestruct *entry)
{
    memcpy(entry->name, b, sizeof entry->name);
    entry->name[MaxHighName] = 0; // the table prints names as strings
    entry->score = QD_ReadS32(b + 58);
    entry->completed = QD_ReadU16(b + 62);
    entry->episode = QD_ReadU16(b + 64);
}

static uint8_t *PutScore(uint8_t *p, const highscorestruct *entry)
{
    memset(p, 0, sizeof(highscorestruct));
    memcpy(p, entry->name, sizeof entry->name);
    int32_t score = entry->score;
    word completed = entry->completed, episode = entry->episode;
    PutInt32(p + 58, score);
    p[62] = (uint8_t)completed;
    p[63] = (uint8_t)(completed >> 8);
    p[64] = (uint8_t)episode;
    p[65] = (uint8_t)(episode >> 8);
    return p + sizeof(highscorestruct);
}

constexpr size_t CONFIGMODES = 2 + MaxScores * sizeof(highscorestruct);
constexpr size_t CONFIGBINDINGS = CONFIGMODES + 12 + 4 + 4;
constexpr int NUMBINDINGS = 4 + NUMBUTTONS + 4 + 32;
constexpr size_t CONFIGVIEWSIZE = CONFIGBINDINGS + NUMBINDINGS * 4;
constexpr size_t CONFIGSIZE = CONFIGVIEWSIZE + 8;
static_assert(CONFIGSIZE == (QD_SECOND_GAME ? 738 : 724), "configuration file layout");

// The bindings in file order, each with the table it indexes.
static int32_t *Binding(int i, int32_t *low, int32_t *high)
{
    if (i < 4 + NUMBUTTONS) {
        *low = 0;
        *high = NUMKEYS - 1;
        return i < 4 ? &dirscan[i] : &buttonscan[i - 4];
    }
    *low = bt_nobutton;
    *high = NUMBUTTONS - 1;
    i -= 4 + NUMBUTTONS;
    return i < 4 ? &buttonmouse[i] : &buttonjoy[i - 4];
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
    SDMode sd, defsd;
    SMMode sm, defsm;
    SDSMode sds, defsds;
    DefaultSoundModes(&defsd, &defsm, &defsds);

    uint8_t data[CONFIGSIZE];
    size_t size = 0;
    const int handle = CA_OpenData(configname);
    if (handle != -1) {
        ssize_t got;
        while (size < sizeof data && (got = read(handle, data + size, sizeof data - size)) > 0)
            size += (size_t)got;
        close(handle);
    }
    const bool loaded = size >= 2 && QD_ReadU16(data) == CONFIGSIGNATURE;

    if (loaded) {
        // Of a file cut short, what it holds is taken; every field it lacks
        // gets what a missing file would give.
        for (int i = 0; i < MaxScores && 2 + (i + 1) * sizeof(highscorestruct) <= size; i++)
            GetScore(data + 2 + i * sizeof(highscorestruct), &Scores[i]);
        sd = defsd;
        sm = defsm;
        sds = defsds;
        // A mode the sound manager does not know would end every start-up,
        // and no run that ends so writes the file again: each gets its
        // default alone.
        if (size >= CONFIGMODES + 12) {
            const int32_t fx = QD_ReadS32(data + CONFIGMODES), music = QD_ReadS32(data + CONFIGMODES + 4),
                          digi = QD_ReadS32(data + CONFIGMODES + 8);
            if (fx >= fx_Off && fx <= fx_AdLib)
                sd = (SDMode)fx;
            if (music >= music_Off && music <= music_AdLib)
                sm = (SMMode)music;
            if (digi >= digi_Off && digi <= digi_SoundBlaster)
                sds = (SDSMode)digi;
        }
        if (size >= CONFIGMODES + 16) {
            mouseenabled = data[CONFIGMODES + 12];
            joystickenabled = data[CONFIGMODES + 13];
        } else {
            mouseenabled = MousePresent ? 1 : mouseenabled;
            joystickenabled = IN_JoyPresent() ? 1 : joystickenabled;
        }
        // Bindings index the key-state array and the button tables: one
        // outside them keeps its built-in value, the others are taken.
        const int bindings = size > CONFIGBINDINGS ? (int)((size - CONFIGBINDINGS) / 4) : 0;
        for (int i = 0; i < bindings && i < NUMBINDINGS; i++) {
            int32_t low, high, value = QD_ReadS32(data + CONFIGBINDINGS + 4 * i);
            int32_t *binding = Binding(i, &low, &high);
            if (value >= low && value <= high)
                *binding = value;
        }
        viewsize = size >= CONFIGVIEWSIZE + 4 ? QD_ReadS32(data + CONFIGVIEWSIZE) : 19;
        mouseadjustment = size >= CONFIGVIEWSIZE + 8 ? QD_ReadS32(data + CONFIGVIEWSIZE + 4) : 5;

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
        sd = defsd;
        sm = defsm;
        sds = defsds;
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

FILE *CreateReplacement(const char *name, char *tmpname, size_t size)
{
    // Under a file-size limit the kernel would end the program at the write;
    // ignored, the write fails and the old file stays, as on a full disk.
    signal(SIGXFSZ, SIG_IGN);
    if ((size_t)snprintf(tmpname, size, "%s.tmp", name) >= size)
        return NULL;
    // A file the player may not write, or marked read-only (which root could
    // write all the same), is left as it is. The new file keeps the old
    // one's permissions; a first one gets 0644.
    struct stat st;
    const bool exists = stat(name, &st) == 0;
    if (exists && (access(name, W_OK) != 0 || !(st.st_mode & 0222)))
        return NULL;
    mode_t mode = exists ? (st.st_mode & 07777) : 0644;
    unlink(tmpname);
    int handle = open(tmpname, O_CREAT | O_EXCL | O_WRONLY, mode);
    if (handle == -1)
        return NULL;
    FILE *file = fdopen(handle, "wb");
    if (!file) {
        close(handle);
        unlink(tmpname);
    }
    return file;
}

// The folder's entry for the renamed file reaches the disk too.
static void SyncFolder(const char *name)
{
    char folder[PATH_MAX];
    snprintf(folder, sizeof folder, "%s", name);
    char *slash = strrchr(folder, '/');
    if (slash)
        slash[slash == folder ? 1 : 0] = 0;
    else
        snprintf(folder, sizeof folder, ".");
    int handle = open(folder, O_RDONLY | O_DIRECTORY);
    if (handle != -1) {
        fsync(handle);
        close(handle);
    }
}

bool ReplaceFile(FILE *file, bool written, const char *tmpname, const char *name)
{
    // Buffered writes fail only when flushed, so the close counts too; the
    // data is on the disk before the name points at it, or a power loss
    // could leave the name on an empty file.
    written = fflush(file) == 0 && written && !ferror(file);
    written = fsync(fileno(file)) == 0 && written;
    written = fclose(file) == 0 && written;
    if (written && rename(tmpname, name) == 0) {
        SyncFolder(name);
        return true;
    }
    unlink(tmpname);
    return false;
}

void WriteConfig(void)
{
    uint8_t data[CONFIGSIZE];
    uint8_t *p = data;
    *p++ = (uint8_t)CONFIGSIGNATURE;
    *p++ = (uint8_t)(CONFIGSIGNATURE >> 8);
    for (int i = 0; i < MaxScores; i++)
        p = PutScore(p, &Scores[i]);
    p = PutInt32(p, SoundMode);
    p = PutInt32(p, MusicMode);
    p = PutInt32(p, DigiMode);
    *p++ = mouseenabled;
    *p++ = joystickenabled;
    *p++ = 0;
    *p++ = 0;
    p = PutInt32(p, 0);
    for (int i = 0; i < NUMBINDINGS; i++) {
        int32_t low, high;
        p = PutInt32(p, *Binding(i, &low, &high));
    }
    p = PutInt32(p, viewsize);
    p = PutInt32(p, mouseadjustment);

    // Written beside the old file and renamed over it: a failed write keeps
    // the old settings. Nothing is told to the player either way.
    char tmpname[32];
    FILE *file = CreateReplacement(configname, tmpname, sizeof tmpname);
    if (file)
        ReplaceFile(file, fwrite(data, 1, (size_t)(p - data), file) == (size_t)(p - data), tmpname, configname);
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
        CLK_Sleep(1600);
        exit(1);
    }

    ShutdownQd();
    if (*message) {
        puts(message);
        fflush(stdout);
        CLK_Sleep(800);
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
    {SND_GUARDALERT, 0, -1}, {SND_CLOSEDOOR, 2, -1}, {SND_OPENDOOR, 3, -1}, {SND_MACHINEGUN, 4, 0},
    {SND_PISTOL, 5, 0}, {SND_CHAINGUN, 6, 0}, {SND_ELITEALERT, 7, -1}, {SND_UNUSED59, 8, 1},
    {SND_ELITESHOT, 9, -1}, {SND_SCREAM1, 10, -1}, {SND_SCREAM2, 11, -1}, {SND_UNUSED16, 12, -1},
    {SND_PUSHWALL, 13, -1}, {SND_MUTANTDEATH, 15, -1}, {SND_ELITEDEATH, 16, -1},
    {SND_ENEMYSHOT, 17, -1}, {SND_GURGLE, 18, -1}, {SND_LEVELDONE, 22, -1}, {SND_SCREAM4, 23, -1},
    {SND_SCREAM3, 23, -1}, {SND_SCREAM5, 24, -1}, {SND_RARESCREAM, 25, -1}, {SND_SCREAM6, 26, -1},
    {SND_SCREAM7, 27, -1}, {SND_SCREAM8, 28, -1}, {SND_GETCHAINGUN, 38, -1},
#else
    {SND_GUARDALERT, 0, -1}, {SND_DOGALERT, 1, -1}, {SND_CLOSEDOOR, 2, -1}, {SND_OPENDOOR, 3, -1},
    {SND_MACHINEGUN, 4, 0}, {SND_PISTOL, 5, 0}, {SND_CHAINGUN, 6, 0}, {SND_ELITEALERT, 7, -1},
    {SND_BOSSALERT, 8, -1}, {SND_BOSSDEATH, 9, -1}, {SND_BOSSGUN, 10, 1}, {SND_ELITESHOT, 11, -1},
    {SND_SCREAM1, 12, -1}, {SND_SCREAM2, 13, -1}, {SND_SCREAM3, 13, -1}, {SND_UNUSED16, 14, -1},
    {SND_PUSHWALL, 15, -1}, {SND_ELITEDEATH, 20, -1}, {SND_ENEMYSHOT, 21, -1}, {SND_GURGLE, 22, -1},
    {SND_HEROYELL, 32, -1}, {SND_DOGDEATH, 16, -1}, {SND_MUTANTDEATH, 17, -1},
    {SND_VORLAGALERT, 18, -1}, {SND_VORLAGDEATH, 19, -1}, {SND_FAKEALERT, 23, -1},
    {SND_RODEVIDDEATH, 24, -1}, {SND_RODEVIDALERT, 25, -1}, {SND_FAKEDEATH, 26, -1},
    {SND_OFFICERALERT, 27, -1}, {SND_OFFICERDEATH, 28, -1}, {SND_DOGBITE, 29, -1},
    {SND_LEVELDONE, 30, -1}, {SND_CLANK, 31, -1}, {SND_ARMOURDEATH, 33, -1}, {SND_SCREAM4, 34, -1},
    {SND_SCREAM5, 35, -1}, {SND_DEDEDEATH, 36, -1}, {SND_DEDEALERT, 37, -1}, {SND_FATALERT, 38, -1},
    {SND_RARESCREAM, 39, -1}, {SND_SCREAM6, 40, -1}, {SND_SCREAM7, 41, -1}, {SND_SCREAM8, 42, -1},
    {SND_ZIRUDOALERT, 43, -1}, {SND_ZIRUDODEATH, 44, -1}, {SND_FATDEATH, 45, -1},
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
        CLK_Sleep(1680);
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

    const int start = (int)((CLK_Ms() / 10) % 3) * 6;
    CP_itemtype *page = MusicMenu + start;

    CA_CacheGrChunk(STARTFONT + 1);
    CacheLump(CONTROLS_LUMP_START, CONTROLS_LUMP_END);
    CA_LoadAllSounds();

    fontnumber = 1;
    ClearMScreen();
    VWB_DrawPic(112, 184, C_MOUSELBACKPIC);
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
    UnCacheLump(CONTROLS_LUMP_START, CONTROLS_LUMP_END);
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

static void ChooseDataSet(void)
{
    CheckForEpisodes();
#if !QD_SECOND_GAME
    CheckStartLevelEpisode();
#endif
}

static void StartSDLAndJoystick(void)
{
    StartSDL();
    CheckJoystickIndex();
}

static void StartSignon(void)
{
#if QD_SECOND_GAME
    IN_ProcessEvents();
#else
    GP2X_MemoryInit();
#endif
    SignonScreen();
#if !QD_SECOND_GAME
    VH_Startup();
#endif
}

static void StartCache(void)
{
    CA_Startup();
#if !QD_SECOND_GAME
    CheckStartLevelMap();
#endif
}

static void CacheStartGraphics(void)
{
    CA_CacheGrChunk(STARTFONT);
    CA_CacheGrChunk(STATUSBARPIC);
    LoadLatchMem();
}

static void StartView(void)
{
    BuildTables();
    SetupWalls();
    NewViewSize(viewsize);
    InitRedShifts();
}

// The start-up in its order; the step without a routine is where the
// caller's intro runs.
static const struct {
    unsigned part;
    void (*start)(void);
} startsteps[] = {
#if QD_SECOND_GAME
    {SU_SIGNON, GP2X_MemoryInit},
#endif
    {SU_EPISODES, ChooseDataSet},
    {SU_SDL, StartSDLAndJoystick},
    {SU_SIGNON, StartSignon},
    {SU_INPUT, IN_Startup},
    {SU_PAGES, PM_Startup},
    {SU_SOUND, SD_Startup},
    {SU_CACHE, StartCache},
    {SU_USER, US_Startup},
    {SU_DIGIMAP, InitDigiMap},
    {SU_CONFIG, ReadConfig},
    {SU_SAVES, SetupSaveGames},
    {0, NULL},
    {SU_GRAPHICS, CacheStartGraphics},
    {SU_VIEW, StartView},
};

void StartupQd(unsigned parts, void (*intro)(void))
{
    for (const auto &step : startsteps) {
        if (!step.start) {
            if (intro)
                intro();
        } else if (parts & step.part) {
            step.start();
        }
    }
}

// Whether the jukebox took the sign-on's place.
static bool jukeboxran;

static void IntroOrJukebox(void)
{
#if QD_SECOND_GAME
    IntroScreen();
#else
    // The key state is only known once the waiting events are read.
    IN_ProcessEvents();
    jukeboxran = Keyboard[JUKEBOXKEY] != 0;
    if (jukeboxran)
        DoJukebox();
    else
        IntroScreen();
#endif
}

int QdMain(int argc, char **argv)
{
#if !QD_SECOND_GAME
    CheckParameters(argc, argv);
#endif
    StartupQd(SU_ALL, IntroOrJukebox);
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
#if !QD_SECOND_GAME
    if (!param_nowait)
        NonShareware();
#endif
    StartCPMusic(SONG_INTRO);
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
                StartCPMusic(SONG_INTRO);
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
                StartCPMusic(SONG_INTRO);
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

A saved game is outside input. The whole file is read and every field
checked against what the game itself can produce before the level in play
is touched; a file that fails is refused and the running game goes on.
Damage the checksum sees but no loaded value depends on still loads, with
reduced equipment.

=============================================================================
*/

#include "hv_act1.h"
#include "hv_act2.h"
#include "hv_agent.h"
#include "hv_draw.h"
#include "hv_game.h"
#include "hv_inter.h"
#include "hv_state.h"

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
    VWB_DrawPic(x, y, C_DISKLOADING1PIC + which);
    VH_UpdateScreen();
    which ^= 1;
}

const char *loaderror;

#if QD_SECOND_GAME
constexpr int LASTSAVEMAP = 20;
constexpr int LASTSAVEEPISODE = 0;
constexpr int32_t LASTACTORCLASS = sparkobj;
constexpr int32_t LASTITEMKIND = bo_specialitem;
// The launchers' missiles are the fastest actors.
constexpr int32_t MAXSAVESPEED = 0x2000;
#else
constexpr int LASTSAVEMAP = 9;
constexpr int LASTSAVEEPISODE = 5;
constexpr int32_t LASTACTORCLASS = rocketobj;
constexpr int32_t LASTITEMKIND = bo_fullheal;
// The morphed Vorlag's speed times the largest sighting factor.
constexpr int32_t MAXSAVESPEED = 2560 * 5;
#endif
constexpr int32_t LASTPOSITION = (MAPSIZE << TILESHIFT) - 1;
// LevelCompleted stores at most 99 minutes and a percentage of counters
// that never go below 0 or past their 16 bits.
constexpr int32_t MAXRATIO = INT16_MAX * 100;
constexpr int32_t MAXRATIOTIME = 99 * 60;
// A smoke puff starts with more tics than its state has.
constexpr int16_t SPAWNTICS = 6;

// Each range guards what lies beyond it.
const saverangestruct saveranges[NUMSAVERANGES] = {
    // Hit points, speeds and the level tables are indexed by these.
    {"difficulty", 0, 3},
    {"map number", 0, LASTSAVEMAP},
    {"map number", 0, LASTSAVEEPISODE},
    // The status bar draws a negative number's sign as a digit picture.
    {"score", 0, INT32_MAX},
    // The bar has one digit for lives, and extra lives stop at 9.
    {"player status", 0, 9},
    // The face is picked by 100 - health, a picture for every 16 points.
    {"player status", 0, 100},
    // Two digits in the bar; pick-ups stop at 99.
    {"player status", 0, 99},
    // Weapons index the attack and weapon-picture tables.
    {"weapon", wp_knife, NUMWEAPONS - 1},
    // Frames index the face pictures, the attack steps and the weapon's
    // pictures.
    {"player status", 0, 2},
    {"attack frame", 0, 3},
    {"attack frame", 0, 4},
    // The intermission draws a negative percentage's sign as a digit.
    {"level counters", 0, INT16_MAX},
    // Every tic adds to it: far past its range it overflows.
    {"level time", 0, MAXSAVETIMECOUNT},
    // The death camera turns towards the killer's tile on the map.
    {"kill position", 0, LASTPOSITION},
    // The victory screen adds and averages them: larger ones overflow.
    {"level results", 0, MAXRATIO},
    {"level results", 0, MAXRATIOTIME},
    {"actor class", nothing, LASTACTORCLASS},
    {"actor direction", east, nodir},
    {"actor position", 0, LASTPOSITION},
    {"actor position", 0, MAPSIZE - 1},
    {"actor angle", 0, ANGLES - 1},
    {"actor speed", 0, MAXSAVESPEED},
    // Below 0: waiting at door -(distleft + 1).
    {"actor distance", -MAXDOORS, TILEGLOBAL},
    // The static list's length, its pictures and the bonus a pick-up gives.
    {"static object count", 0, MAXSTATS},
    {"static object", -1, INT16_MAX},
    {"static object", none_stat, LASTITEMKIND},
    // Which sides a door joins; the lock picks its picture and the key it
    // asks for, from the map's six kinds; the phase what it does each tic.
    {"door", 0, 1},
    {"door", 0, 5},
    {"door", dr_open, dr_closing},
    // Past 255 the block would already have stopped: it would go on into a
    // third tile.
    {"push-wall", 0, 255},
    // A wall code, with or without the mark of a door frame: it indexes the
    // wall tables.
    {"push-wall", 0, BIT_WALL | 63},
    {"push-wall", 0, MAPSIZE - 1},
    {"push-wall", 0, 3},
    // Where inside its tile the block is drawn.
    {"push-wall", 0, 63},
};

namespace {

constexpr int SAVE_LRSIZE = 16;
constexpr int SAVE_ENDMARK = -1;
constexpr int SAVE_PWALLSIZE = 10;
constexpr int SAVE_TAILSIZE = 8;
// Everything after the actors.
constexpr int SAVE_RESTSIZE = 2 + MAXSTATS * STATSTRUCT_FILESIZE + MAXDOORS * 2 +
                              MAXDOORS * DOOROBJSTRUCT_FILESIZE + SAVE_PWALLSIZE + SAVE_TAILSIZE;
constexpr int SAVE_HEADSIZE = GAMESTATE_FILESIZE + LRpack * SAVE_LRSIZE + MAPAREA + MAPAREA * 2 +
                              NUMAREAS * NUMAREAS + NUMAREAS;
// The largest file: every actor record in use, the end record after them.
constexpr int SAVE_MAXSIZE = SAVE_HEADSIZE + (MAXACTORS + 1) * OBJSTRUCT_FILESIZE + SAVE_RESTSIZE;

void PutU16(byte *p, uint32_t v) { p[0] = (byte)v; p[1] = (byte)(v >> 8); }
void PutU32(byte *p, uint32_t v)
{
    p[0] = (byte)v; p[1] = (byte)(v >> 8); p[2] = (byte)(v >> 16); p[3] = (byte)(v >> 24);
}

bool InRange(saverange_t range, int32_t value)
{
    if (value >= saveranges[range].low && value <= saveranges[range].high)
        return true;
    if (!loaderror)
        loaderror = saveranges[range].name;
    return false;
}

bool Refuse(const char *what)
{
    if (!loaderror)
        loaderror = what;
    return false;
}

void PackActor(const objstruct *ob, byte *p, bool isplayer)
{
    memset(p, 0, OBJSTRUCT_FILESIZE);
    PutU32(p + 0, (uint32_t)ob->activity);
    PutU16(p + 4, (uint16_t)ob->ticsleft);
    PutU32(p + 6, (uint32_t)ob->actorclass);
    PutU32(p + 10, (uint32_t)StateToSaveNumber(ob->state, isplayer));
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

// Every field but the list links; the state is NULL when the number names none.
void UnpackActor(const byte *p, objstruct *ob, bool isplayer)
{
    ob->activity = QD_ReadS32(p + 0);
    ob->ticsleft = QD_ReadS16(p + 4);
    ob->actorclass = QD_ReadS32(p + 6);
    ob->state = SaveNumberToState(QD_ReadS32(p + 10), isplayer);
    ob->flags = QD_ReadU32(p + 14);
    ob->distleft = QD_ReadS32(p + 18);
    ob->dir = QD_ReadS32(p + 22);
    ob->x = QD_ReadS32(p + 26);
    ob->y = QD_ReadS32(p + 30);
    ob->cellx = QD_ReadU16(p + 34);
    ob->celly = QD_ReadU16(p + 36);
    ob->area = p[38];
    ob->projx = QD_ReadS16(p + 39);
    ob->projheight = QD_ReadU16(p + 41);
    ob->viewdepth = QD_ReadS32(p + 43);
    ob->viewlateral = QD_ReadS32(p + 47);
    ob->angle = QD_ReadS16(p + 51);
    ob->hitpoints = QD_ReadS16(p + 53);
    ob->speed = QD_ReadS32(p + 55);
    ob->scratch1 = QD_ReadS16(p + 59);
    ob->scratch2 = QD_ReadS16(p + 61);
    ob->outofsight = QD_ReadS16(p + 63);
}

// The most DoActor leaves in a count: an action that switched states gives
// its new state's whole time and the one after it adds its own; a smoke
// puff starts with SPAWNTICS.
int16_t MaxTicsLeft(void)
{
    static int16_t most;
    if (!most) {
        int longest = 0;
        for (int i = 0; i < NUMSTATES; i++)
            if (statetable[i].tictime > longest)
                longest = statetable[i].tictime;
        most = (int16_t)(2 * longest > SPAWNTICS ? 2 * longest : SPAWNTICS);
    }
    return most;
}

// ndoors: the doors of the saved game's level.
bool CheckActor(const objstruct *ob, bool isplayer, int ndoors)
{
    if (!ob->state)
        return Refuse("actor state");
    // The player's states have no next one: a count would step the player
    // out of the list. A negative count runs a state's action again and
    // again in one frame; one past any chain of states freezes the actor.
    if (isplayer ? ob->actorclass != playerobj || ob->ticsleft != 0
                 : ob->actorclass == playerobj || ob->ticsleft < 0 || ob->ticsleft > MaxTicsLeft())
        return Refuse(isplayer ? "player state" : "actor state");
    // Class and direction index tables; positions and cells index the map;
    // the angle indexes the sine table; speed times a frame's tics must not
    // overflow; a walk longer than a tile carries the actor past its next
    // cell, and a negative one names the door it waits at.
    if (!InRange(sv_actorclass, ob->actorclass) || !InRange(sv_dir, ob->dir) || !InRange(sv_position, ob->x) ||
        !InRange(sv_position, ob->y) || !InRange(sv_cell, ob->cellx) || !InRange(sv_cell, ob->celly) ||
        !InRange(sv_angle, ob->angle) || !InRange(sv_speed, ob->speed) || !InRange(sv_distleft, ob->distleft))
        return false;
    if (ob->distleft < 0 && -(ob->distleft + 1) >= ndoors)
        return Refuse("actor distance");
    // Standing and patrolling look for the player: an actor already
    // attacking never does, nor one that sighting would leave standing.
    const statestruct *st = ob->state;
    for (int i = 0; st && i < NUMSTATES; i++, st = st->next)
        if ((st->think == T_Stand || st->think == T_Path) &&
            ((ob->flags & AF_ATTACKMODE) || !SightingChases(ob->actorclass)))
            return Refuse("actor state");
    return true;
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

// A static shows a picture of the static table, or none once taken.
bool StaticShapeExists(int16_t shape)
{
    if (shape == -1)
        return true;
    for (int i = 0; i < NUMSTATINFO; i++)
        if (statinfo[i].picture == shape)
            return true;
    return false;
}

// A record in use must lie on its own tile; one beyond the count is never
// walked, and only its spot is kept harmless.
bool UnpackStatic(const byte *p, statstruct *st, bool inuse)
{
    int32_t dist = QD_ReadS32(p + 4);
    st->cellx = p[0];
    st->celly = p[1];
    st->shape = QD_ReadS16(p + 2);
    st->flags = QD_ReadU32(p + 8);
    st->itemkind = p[12];
    bool ok = true;
    if (inuse)
        ok = InRange(sv_statshape, st->shape) && InRange(sv_itemkind, st->itemkind) &&
             (StaticShapeExists(st->shape) ? true : Refuse("static object")) &&
             (st->cellx < MAPSIZE && st->celly < MAPSIZE && dist == st->cellx * MAPSIZE + st->celly
                  ? true
                  : Refuse("static object"));
    if (!ok || dist < 0 || dist >= MAPAREA)
        dist = 0;
    st->spot = &spotvis[0][0] + dist;
    return ok;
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
    d->cellx = p[0];
    d->celly = p[1];
    d->vertical = p[2];
    d->lock = p[3];
    d->phase = QD_ReadS32(p + 4);
    d->ticsopen = QD_ReadS16(p + 8);
}

bool CheckGameState(const gamestatestruct &gs)
{
    if (!InRange(sv_difficulty, gs.difficulty) || !InRange(sv_mapon, gs.mapon) ||
        !InRange(sv_episode, gs.episode))
        return false;
    const int mapnum = gs.episode * 10 + gs.mapon;
    if (mapnum >= NUMMAPS || !mapheaderseg[mapnum])
        return Refuse("map number");
    int32_t oldscore = gs.oldscore, score = gs.score, nextextra = gs.nextextra;
    int32_t best = gs.bestweapon, weapon = gs.weapon, chosen = gs.chosenweapon;
    int32_t timecount = gs.TimeCount, killx = gs.killx, killy = gs.killy;
    return InRange(sv_score, oldscore) && InRange(sv_score, score) && InRange(sv_score, nextextra) &&
           InRange(sv_lives, gs.lives) && InRange(sv_health, gs.health) && InRange(sv_ammo, gs.ammo) &&
           InRange(sv_weapon, best) && InRange(sv_weapon, weapon) &&
           InRange(sv_weapon, chosen) && InRange(sv_faceframe, gs.faceframe) &&
           InRange(sv_attackframe, gs.attackframe) &&
           InRange(sv_weaponframe, gs.weaponframe) && InRange(sv_counter, gs.secretcount) &&
           InRange(sv_counter, gs.treasurecount) && InRange(sv_counter, gs.killcount) &&
           InRange(sv_counter, gs.secrettotal) && InRange(sv_counter, gs.treasuretotal) &&
           InRange(sv_counter, gs.killtotal) && InRange(sv_timecount, timecount) &&
           InRange(sv_killpos, killx) && InRange(sv_killpos, killy);
}

// Whether the level's song reaches a resume position; past its end the
// sound manager would end the program as the music goes on.
bool SongReaches(int32_t offset)
{
    const int chunk = STARTMUSIC + LevelSong();
    const int32_t size = CA_CacheAudioChunk(chunk);
    const byte *data = audiosegs[chunk];
    if (!data || size < 2)
        return false;
    int32_t length = QD_ReadU16(data);
    if (!length || length > size - 2)
        length = size;
#if QD_SECOND_GAME
    length &= 0xFFFF;
#endif
    return (int64_t)offset * 2 < length;
}

void CorruptedMessage(void)
{
    Message("Your Save Game file is,\nshall we say, \"corrupted\".\n"
            "But I'll let you go on and\nplay anyway....");
}

/*
---------------------------------------------------------------------------
The file as read: where each block lies, and the checksum over its blocks.
---------------------------------------------------------------------------
*/

struct savefile_t {
    const byte *gamestate, *ratios, *tiles, *actormap, *areas, *player, *actors, *statcount, *statics,
        *doorpos, *doors, *pwall, *tail;
    int numactors;   // records between the player and the end record
    int32_t checksum;
};

byte savebuffer[SAVE_MAXSIZE];

bool LocateBlocks(const byte *data, size_t size, savefile_t *f)
{
    if (size < (size_t)SAVE_HEADSIZE + OBJSTRUCT_FILESIZE)
        return Refuse("file cut short");
    f->gamestate = data;
    f->ratios = f->gamestate + GAMESTATE_FILESIZE;
    f->tiles = f->ratios + LRpack * SAVE_LRSIZE;
    f->actormap = f->tiles + MAPAREA;
    f->areas = f->actormap + MAPAREA * 2;
    f->player = f->areas + NUMAREAS * NUMAREAS + NUMAREAS;
    f->actors = f->player + OBJSTRUCT_FILESIZE;
    const byte *end = data + size;
    const byte *rec = f->actors;
    f->numactors = 0;
    for (;;) {
        if (end - rec < OBJSTRUCT_FILESIZE)
            return Refuse("file cut short");
        if (QD_ReadS32(rec) == SAVE_ENDMARK)
            break;
        if (++f->numactors >= MAXACTORS)
            return Refuse("too many actors");
        rec += OBJSTRUCT_FILESIZE;
    }
    f->statcount = rec + OBJSTRUCT_FILESIZE;
    if (end - f->statcount < SAVE_RESTSIZE)
        return Refuse("file cut short");
    f->statics = f->statcount + 2;
    f->doorpos = f->statics + MAXSTATS * STATSTRUCT_FILESIZE;
    f->doors = f->doorpos + MAXDOORS * 2;
    f->pwall = f->doors + MAXDOORS * DOOROBJSTRUCT_FILESIZE;
    f->tail = f->pwall + SAVE_PWALLSIZE;

    // Each block by itself, as SaveTheGame adds them.
    int32_t sum = 0;
    sum = DoChecksum(f->gamestate, GAMESTATE_FILESIZE, sum);
    sum = DoChecksum(f->ratios, LRpack * SAVE_LRSIZE, sum);
    sum = DoChecksum(f->tiles, MAPAREA, sum);
    for (int i = 0; i < MAPAREA; i++)
        sum = DoChecksum(f->actormap + 2 * i, 2, sum);
    sum = DoChecksum(f->statcount, 2, sum);
    for (int i = 0; i < MAXSTATS; i++)
        sum = DoChecksum(f->statics + i * STATSTRUCT_FILESIZE, STATSTRUCT_FILESIZE, sum);
    sum = DoChecksum(f->doorpos, MAXDOORS * 2, sum);
    sum = DoChecksum(f->doors, MAXDOORS * DOOROBJSTRUCT_FILESIZE, sum);
    static const int pwallfields[] = {2, 1, 2, 2, 1, 2};
    const byte *p = f->pwall;
    for (int n : pwallfields) {
        sum = DoChecksum(p, (unsigned)n, sum);
        p += n;
    }
    f->checksum = sum;
    return true;
}

struct pwallfile_t {
    uint16_t state;
    byte tile;
    uint16_t x, y;
    byte dir;
    uint16_t pos;
};

pwallfile_t ReadPWall(const byte *p)
{
    pwallfile_t w;
    w.state = QD_ReadU16(p);
    w.tile = p[2];
    w.x = QD_ReadU16(p + 3);
    w.y = QD_ReadU16(p + 5);
    w.dir = p[7];
    w.pos = QD_ReadU16(p + 8);
    return w;
}

// The doors of a level, in the order SetupGameLevel numbers them, from its
// map; the level in play gets its planes back.
int LevelDoors(int mapnum, byte (*cells)[2])
{
    static word keep[MAPPLANES][MAPAREA];
    const int keepmapon = mapon;
    for (int p = 0; p < MAPPLANES; p++)
        memcpy(keep[p], mapsegs[p], MAPPLANEBYTES);
    CA_CacheMap(mapnum);
    int n = 0;
    for (int y = 0; y < MAPSIZE; y++) {
        for (int x = 0; x < MAPSIZE; x++) {
            word code = mapsegs[0][(y << MAPSHIFT) + x];
            if (code < FIRSTDOORTILE || code > LASTDOORTILE)
                continue;
            if (n < MAXDOORS) {
                cells[n][0] = (byte)x;
                cells[n][1] = (byte)y;
            }
            n++;
        }
    }
    for (int p = 0; p < MAPPLANES; p++)
        memcpy(mapsegs[p], keep[p], MAPPLANEBYTES);
    mapon = keepmapon;
    return n;
}

objstruct loadactors[MAXACTORS];

// Everything a loaded value depends on, with nothing of the running game
// changed.
bool CheckSave(const savefile_t &f)
{
    gamestatestruct gs;
    memset(&gs, 0, sizeof(gs));
    memcpy(&gs, f.gamestate, 71);
    if (!CheckGameState(gs))
        return false;

    for (int i = 0; i < LRpack; i++) {
        const byte *r = f.ratios + i * SAVE_LRSIZE;
        if (!InRange(sv_ratio, QD_ReadS32(r)) || !InRange(sv_ratio, QD_ReadS32(r + 4)) ||
            !InRange(sv_ratio, QD_ReadS32(r + 8)) || !InRange(sv_ratiotime, QD_ReadS32(r + 12)))
            return false;
    }

    byte doorcells[MAXDOORS][2];
    const int ndoors = LevelDoors(gs.episode * 10 + gs.mapon, doorcells);
    if (ndoors > MAXDOORS)
        return Refuse("map number");

    // Every door of the level, on its cell; slots beyond them are never used.
    int32_t doorphase[MAXDOORS];
    bool doorvertical[MAXDOORS];
    for (int i = 0; i < ndoors; i++) {
        doorobjstruct d;
        UnpackDoor(f.doors + i * DOOROBJSTRUCT_FILESIZE, &d);
        int32_t phase = doorphase[i] = d.phase;
        doorvertical[i] = d.vertical;
        if (!InRange(sv_doorvertical, d.vertical) || !InRange(sv_doorlock, d.lock) ||
            !InRange(sv_doorphase, phase))
            return false;
        // The map's door code names the record: one elsewhere would mark and
        // clear cells the door is not on.
        if (d.cellx != doorcells[i][0] || d.celly != doorcells[i][1])
            return Refuse("door");
    }

    // The renderer draws the moving block's faces on every marked tile.
    const pwallfile_t pw = ReadPWall(f.pwall);
    bool marks = false;
    for (int i = 0; i < MAPAREA && !marks; i++)
        marks = f.tiles[i] == PWALLTILE_MARK;
    if ((pw.state || marks) && !InRange(sv_pwalltile, pw.tile))
        return Refuse("push-wall");
    int markx[2] = {-1, -1}, marky[2] = {-1, -1};
    if (pw.state) {
        if (!InRange(sv_pwallstate, pw.state) || !InRange(sv_pwallcell, pw.x) || !InRange(sv_pwallcell, pw.y) ||
            !InRange(sv_pwalldir, pw.dir) || !InRange(sv_pwallpos, pw.pos))
            return Refuse("push-wall");
        markx[0] = pw.x;
        marky[0] = pw.y;
        markx[1] = pw.x + dirs[pw.dir][0];
        marky[1] = pw.y + dirs[pw.dir][1];
    }

    // Tiles: wall codes (with or without a door frame's mark), a door on its
    // own cell, the marks of the moving push-wall and of a door frame with
    // open floor (the frame's mark on no wall).
    for (int x = 0; x < MAPSIZE; x++) {
        for (int y = 0; y < MAPSIZE; y++) {
            byte tile = f.tiles[x * MAPSIZE + y];
            if (tile == PWALLTILE_MARK) {
                bool frame = false;
                for (int i = 0; i < ndoors && !frame; i++) {
                    int dx = doorcells[i][0] - x, dy = doorcells[i][1] - y;
                    frame = doorvertical[i] ? dx == 0 && (dy == 1 || dy == -1) : dy == 0 && (dx == 1 || dx == -1);
                }
                // Anywhere else a mark is a wall no map made.
                if (!frame && !((x == markx[0] && y == marky[0]) || (x == markx[1] && y == marky[1])))
                    return Refuse("push-wall");
            } else if (tile & BIT_DOOR) {
                // A door's code anywhere else would draw and open that door
                // from the wrong cell.
                int door = tile & ~BIT_DOOR;
                if (door >= ndoors || doorcells[door][0] != x || doorcells[door][1] != y)
                    return Refuse("door");
            }
        }
    }
    // A door's own cell may hold something else than its code: a push-wall
    // that moved into the open doorway stays there or passes on, leaving
    // floor the door then closes on.

    UnpackActor(f.player, &loadactors[0], true);
    if (!CheckActor(&loadactors[0], true, ndoors))
        return false;
    for (int i = 1; i <= f.numactors; i++) {
        UnpackActor(f.actors + (i - 1) * OBJSTRUCT_FILESIZE, &loadactors[i], false);
        if (!CheckActor(&loadactors[i], false, ndoors))
            return false;
    }

    // Codes below 256, or one of the file's actors (the player is never
    // marked): a pointer to any other record would be read as a body.
    for (int i = 0; i < MAPAREA; i++) {
        uint16_t w = QD_ReadU16(f.actormap + 2 * i);
        if (w & 0x8000 ? (w & 0x7FFF) == 0 || (w & 0x7FFF) > f.numactors : w > 0xFF)
            return Refuse("actor reference");
        // A door's code stands on its own cell exactly while it is not open:
        // an open door still marked there would send an actor walking into
        // it round and round, never getting past.
        if (w < 0x100 && (w & BIT_DOOR)) {
            int door = w & ~BIT_DOOR;
            if (door >= ndoors || doorcells[door][0] * MAPSIZE + doorcells[door][1] != i ||
                doorphase[door] == dr_open)
                return Refuse("door");
        }
    }
    // A door that is not open blocks its cell with its code, or with the
    // body standing in it (one that walked in while it opened); without
    // either, walls of a closed door could be walked through.
    for (int i = 0; i < ndoors; i++) {
        uint16_t w = QD_ReadU16(f.actormap + 2 * (doorcells[i][0] * MAPSIZE + doorcells[i][1]));
        if (doorphase[i] != dr_open && w != (BIT_DOOR | i) && !(w & 0x8000))
            return Refuse("door");
    }

    const uint16_t count = QD_ReadU16(f.statcount);
    if (!InRange(sv_statcount, count))
        return false;
    for (int i = 0; i < count; i++) {
        statstruct st;
        if (!UnpackStatic(f.statics + i * STATSTRUCT_FILESIZE, &st, true))
            return false;
    }
    return true;
}

// The file is made in memory and checked as the loader would check it, so
// a save that could not be loaded again never replaces anything.
struct saveout_t {
    byte *data;
    size_t size;
    int32_t checksum;
};

void Emit(saveout_t *out, const byte *data, unsigned size, bool summed)
{
    if (out->size + size > SAVE_MAXSIZE)
        Quit("SaveTheGame: more than a saved game can hold");
    if (summed)
        out->checksum = DoChecksum(data, size, out->checksum);
    memcpy(out->data + out->size, data, size);
    out->size += size;
}

} // namespace

bool SaveTheGame(FILE *file, int x, int y)
{
    static byte data[SAVE_MAXSIZE];
    saveout_t out = {data, 0, 0};
    byte buf[OBJSTRUCT_FILESIZE > GAMESTATE_FILESIZE ? OBJSTRUCT_FILESIZE : GAMESTATE_FILESIZE];

    DiskFlopAnim(x, y);
    memset(buf, 0, GAMESTATE_FILESIZE);
    memcpy(buf, &gamestate, 71);
    Emit(&out, buf, GAMESTATE_FILESIZE, true);

    DiskFlopAnim(x, y);
    {
        byte lr[LRpack * SAVE_LRSIZE];
        for (int i = 0; i < LRpack; i++) {
            PutU32(lr + i * 16 + 0, (uint32_t)LevelRatios[i].kill);
            PutU32(lr + i * 16 + 4, (uint32_t)LevelRatios[i].secret);
            PutU32(lr + i * 16 + 8, (uint32_t)LevelRatios[i].treasure);
            PutU32(lr + i * 16 + 12, (uint32_t)LevelRatios[i].time);
        }
        Emit(&out, lr, sizeof(lr), true);
    }

    DiskFlopAnim(x, y);
    Emit(&out, &tilemap[0][0], MAPAREA, true);

    // The loader gives the actors the records in play-list order, so an
    // actor is stored by its place in the list, not by the record it has
    // now (which, once others were removed, is another one after loading).
    static int16_t listplace[MAXACTORS];
    for (int i = 0; i < MAXACTORS; i++)
        listplace[i] = -1;
    {
        int16_t n = 0;
        for (objstruct *ob = player; ob; ob = ob->next)
            listplace[ob - objlist] = n++;
    }
    DiskFlopAnim(x, y);
    for (int i = 0; i < MAPSIZE; i++) {
        for (int j = 0; j < MAPSIZE; j++) {
            uintptr_t entry = actorat[i][j];
            uint16_t w;
            if (IsActorEntry(entry))
                w = (uint16_t)(0x8000 | (listplace[((objstruct *)entry) - objlist] & 0x7FFF));
            else
                w = (uint16_t)entry;
            byte b[2];
            PutU16(b, w);
            Emit(&out, b, 2, true);
        }
    }

    Emit(&out, &areaconnect[0][0], sizeof(areaconnect), false);
    Emit(&out, areabyplayer, sizeof(areabyplayer), false);

    DiskFlopAnim(x, y);
    PackActor(player, buf, true);
    Emit(&out, buf, OBJSTRUCT_FILESIZE, false);

    DiskFlopAnim(x, y);
    for (objstruct *ob = player->next; ob; ob = ob->next) {
        PackActor(ob, buf, false);
        Emit(&out, buf, OBJSTRUCT_FILESIZE, false);
    }

    DiskFlopAnim(x, y);
    memset(buf, 0, OBJSTRUCT_FILESIZE);
    PutU32(buf, (uint32_t)SAVE_ENDMARK);
    Emit(&out, buf, OBJSTRUCT_FILESIZE, false);

    DiskFlopAnim(x, y);
    {
        byte b[2];
        PutU16(b, (uint16_t)(laststatobj - statobjlist));
        Emit(&out, b, 2, true);
    }

    DiskFlopAnim(x, y);
    for (int i = 0; i < MAXSTATS; i++) {
        PackStatic(&statobjlist[i], buf);
        Emit(&out, buf, STATSTRUCT_FILESIZE, true);
    }

    DiskFlopAnim(x, y);
    {
        byte dp[MAXDOORS * 2];
        for (int i = 0; i < MAXDOORS; i++)
            PutU16(dp + i * 2, doorposition[i]);
        Emit(&out, dp, sizeof(dp), true);
    }

    DiskFlopAnim(x, y);
    {
        byte doors[MAXDOORS * DOOROBJSTRUCT_FILESIZE];
        for (int i = 0; i < MAXDOORS; i++)
            PackDoor(&doorobjlist[i], doors + i * DOOROBJSTRUCT_FILESIZE);
        Emit(&out, doors, sizeof(doors), true);
    }

    DiskFlopAnim(x, y);
    {
        byte b[4];
        PutU16(b, pwallstate);
        Emit(&out, b, 2, true);
        Emit(&out, &pwalltile, 1, true);
        PutU16(b, pwallx);
        Emit(&out, b, 2, true);
        PutU16(b, pwally);
        Emit(&out, b, 2, true);
        Emit(&out, &pwalldir, 1, true);
        PutU16(b, pwallpos);
        Emit(&out, b, 2, true);

        PutU32(b, (uint32_t)out.checksum);
        Emit(&out, b, 4, false);
        PutU32(b, (uint32_t)lastgamemusicoffset);
        Emit(&out, b, 4, false);
    }

    loaderror = NULL;
    savefile_t f;
    if (!LocateBlocks(out.data, out.size, &f) || !CheckSave(f))
        return false;
    return fwrite(out.data, 1, out.size, file) == out.size && !ferror(file);
}

bool LoadTheGame(FILE *file, int x, int y)
{
    loaderror = NULL;
    size_t size = 0, got;
    while (size < sizeof savebuffer && (got = fread(savebuffer + size, 1, sizeof savebuffer - size, file)) > 0)
        size += got;
    savefile_t f;
    if (!LocateBlocks(savebuffer, size, &f) || !CheckSave(f))
        return false;

    // Checked: from here on the level is replaced.
    DiskFlopAnim(x, y);
    memcpy(&gamestate, f.gamestate, 71);

    DiskFlopAnim(x, y);
    for (int i = 0; i < LRpack; i++) {
        const byte *r = f.ratios + i * SAVE_LRSIZE;
        LevelRatios[i].kill = QD_ReadS32(r);
        LevelRatios[i].secret = QD_ReadS32(r + 4);
        LevelRatios[i].treasure = QD_ReadS32(r + 8);
        LevelRatios[i].time = QD_ReadS32(r + 12);
    }

    DiskFlopAnim(x, y);
    SetupGameLevel();

    DiskFlopAnim(x, y);
    memcpy(&tilemap[0][0], f.tiles, MAPAREA);

    DiskFlopAnim(x, y);
    for (int i = 0; i < MAPSIZE; i++) {
        for (int j = 0; j < MAPSIZE; j++) {
            uint16_t w = QD_ReadU16(f.actormap + 2 * (i * MAPSIZE + j));
            actorat[i][j] = w & 0x8000 ? (uintptr_t)&objlist[w & 0x7FFF] : w;
        }
    }

    memcpy(&areaconnect[0][0], f.areas, NUMAREAS * NUMAREAS);
    memcpy(areabyplayer, f.areas + NUMAREAS * NUMAREAS, NUMAREAS);

    InitActorList();
    DiskFlopAnim(x, y);
    for (int i = 0; i <= f.numactors; i++) {
        if (i)
            DiskFlopAnim(x, y);
        objstruct *ob = i ? GetNewActor() : player;
        objstruct *next = ob->next, *prev = ob->prev;
        *ob = loadactors[i];
        ob->next = next;
        ob->prev = prev;
    }
    DiskFlopAnim(x, y);   // the end record

    DiskFlopAnim(x, y);
    const uint16_t count = QD_ReadU16(f.statcount);
    laststatobj = statobjlist + count;
    DiskFlopAnim(x, y);
    for (int i = 0; i < MAXSTATS; i++)
        UnpackStatic(f.statics + i * STATSTRUCT_FILESIZE, &statobjlist[i], i < count);

    DiskFlopAnim(x, y);
    for (int i = 0; i < MAXDOORS; i++)
        doorposition[i] = QD_ReadU16(f.doorpos + i * 2);

    DiskFlopAnim(x, y);
    for (int i = 0; i < MAXDOORS; i++)
        UnpackDoor(f.doors + i * DOOROBJSTRUCT_FILESIZE, &doorobjlist[i]);

    DiskFlopAnim(x, y);
    const pwallfile_t pw = ReadPWall(f.pwall);
    pwallstate = pw.state;
    pwalltile = pw.tile;
    pwallx = pw.x;
    pwally = pw.y;
    pwalldir = pw.dir;
    pwallpos = pw.pos;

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

    const int32_t oldchecksum = QD_ReadS32(f.tail);
    lastgamemusicoffset = QD_ReadS32(f.tail + 4);
    if (lastgamemusicoffset < 0)
        lastgamemusicoffset = 0;
    // Like a negative one, a position the song does not reach starts it over.
    if (lastgamemusicoffset > 0 && MusicMode == music_AdLib && !SongReaches(lastgamemusicoffset))
        lastgamemusicoffset = 0;

    if (oldchecksum != f.checksum) {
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
