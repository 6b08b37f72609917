#include "harness.h"

#include <sanitizer/allocator_interface.h>
#include <sanitizer/lsan_interface.h>
#include <errno.h>
#include <ftw.h>
#include <stdlib.h>
#include <string.h>
#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <map>

#include <SDL.h>

#include "gp2x.h"
#include "hv_draw.h"
#include "hv_game.h"
#include "hv_inter.h"
#include "hv_main.h"
#include "hv_menu.h"
#include "hv_play.h"
#include "hv_text.h"
#include "mkdata/mkdata.h"
#include "qd_ca.h"
#include "qd_clock.h"
#include "qd_in.h"
#include "qd_pm.h"
#include "qd_sd.h"
#include "qd_us_1.h"
#include "qd_vh.h"
#include "qd_vl.h"

namespace fz {

std::atomic<Uint32> fakems{100000};
Uint32 FakeTicks(void) { return fakems++; }
void FakeDelay(Uint32 ms) { fakems += ms; }

void RunMixHook(int frames)
{
    static int16_t buffer[2 * 512];
    while (frames > 0) {
        int n = frames < 512 ? frames : 512;
        SDL_QMFMusicPlayer(NULL, (Uint8 *)buffer, n * 4);
        frames -= n;
    }
}

namespace {

std::string workdir;
std::map<std::string, std::vector<uint8_t>> builtin;

// Live heap blocks, counted so that the leak scan runs only when an input
// left some behind; and the blocks allocated during the current input, so
// that what a refused input leaves behind can be excused (below).
bool leakchecks = true;
bool verbose;
std::atomic<long> liveblocks{0};
constexpr size_t kTracked = 1 << 18;
const void *tracked[kTracked];
const void *const kGone = &tracked; // a freed slot
bool tracking, overflow;
std::atomic_flag trackinglock = ATOMIC_FLAG_INIT;

size_t Slot(const volatile void *p) { return ((uintptr_t)p >> 4) * 0x9E3779B97F4A7C15ull >> 46; }

void MallocHook(const volatile void *p, size_t)
{
    liveblocks++;
    if (!tracking || !p)
        return;
    while (trackinglock.test_and_set(std::memory_order_acquire)) {
    }
    size_t i = Slot(p), n = 0;
    while (tracked[i] && tracked[i] != kGone && n < kTracked) {
        i = (i + 1) & (kTracked - 1);
        n++;
    }
    if (n < kTracked)
        tracked[i] = (const void *)p;
    else
        overflow = true;
    trackinglock.clear(std::memory_order_release);
}

void FreeHook(const volatile void *p)
{
    liveblocks--;
    if (!tracking || !p)
        return;
    while (trackinglock.test_and_set(std::memory_order_acquire)) {
    }
    for (size_t i = Slot(p), n = 0; tracked[i] && n < kTracked; i = (i + 1) & (kTracked - 1), n++)
        if (tracked[i] == (const void *)p) {
            tracked[i] = kGone;
            break;
        }
    trackinglock.clear(std::memory_order_release);
}

// Quit ends the game, so a load it aborts never frees its temporaries:
// whatever a refused input allocated and still holds is excused from the
// leak scan. An accepted input gets no such pass.
void ExcuseRefusedBlocks()
{
    tracking = false;
    for (const void *&p : tracked) {
        if (p && p != kGone)
            __lsan_ignore_object(p);
        p = NULL;
    }
    if (overflow) {
        fprintf(stderr, "too many blocks to excuse; leak checks off from here\n");
        leakchecks = false;
    }
}

void ForgetTracked()
{
    tracking = false;
    memset(tracked, 0, sizeof tracked);
}

// Settings the configuration file overwrites: put back before each input,
// so that one input's file cannot change how the next one is read.
struct Settings {
    int32_t dirscan[4], buttonscan[NUMBUTTONS], buttonmouse[4], buttonjoy[32];
    int32_t viewsize, mouseadjustment;
    boolean mouseenabled, joystickenabled;
    highscorestruct scores[MaxScores];
} defaults;

void SaveSettings(Settings &s)
{
    memcpy(s.dirscan, dirscan, sizeof dirscan);
    memcpy(s.buttonscan, buttonscan, sizeof buttonscan);
    memcpy(s.buttonmouse, buttonmouse, sizeof buttonmouse);
    memcpy(s.buttonjoy, buttonjoy, sizeof buttonjoy);
    s.viewsize = viewsize;
    s.mouseadjustment = mouseadjustment;
    s.mouseenabled = mouseenabled;
    s.joystickenabled = joystickenabled;
    memcpy(s.scores, Scores, sizeof Scores);
}

void LoadSettings(const Settings &s)
{
    memcpy(dirscan, s.dirscan, sizeof dirscan);
    memcpy(buttonscan, s.buttonscan, sizeof buttonscan);
    memcpy(buttonmouse, s.buttonmouse, sizeof buttonmouse);
    memcpy(buttonjoy, s.buttonjoy, sizeof buttonjoy);
    viewsize = s.viewsize;
    mouseadjustment = s.mouseadjustment;
    mouseenabled = s.mouseenabled;
    joystickenabled = s.joystickenabled;
    memcpy(Scores, s.scores, sizeof Scores);
}

long startblocks;

} // namespace

static void StartEngine();

static int RemoveEntry(const char *path, const struct stat *, int, struct FTW *) { return remove(path); }

// The folder holds only the built-in set and what the inputs wrote over it;
// a run that crashes leaves it for a look.
static void RemoveWorkdir(void)
{
    if (!workdir.empty())
        nftw(workdir.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

void Init()
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const char *tmp = getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/korvath-fuzz-XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back(0);
    if (!mkdtemp(buf.data())) {
        perror("mkdtemp");
        exit(1);
    }
    workdir = buf.data();
    atexit(RemoveWorkdir);
    mk::SetId id = QD_SECOND_GAME ? mk::SetId::KVD : mk::SetId::HV6;
    if (!mk::WriteSet(workdir, id)) {
        fprintf(stderr, "cannot write the built-in set into %s\n", workdir.c_str());
        exit(1);
    }
    if (chdir(workdir.c_str()) != 0) {
        perror("chdir");
        exit(1);
    }
    // The originals, to put back whatever an input replaced.
    for (const char *base : {"vswap", "maphead", "gamemaps", "vgadict", "vgahead", "vgagraph", "audiohed",
                             "audiot"}) {
        std::string name = SetFile(base);
        mk::ReadFile(name, &builtin[name]);
    }

    // Sleeps go through this file's SDL_Delay, which also plays on an effect
    // that the game waits to end (the mixing thread is paused for good).
    CLK_Clock = {FakeTicks, SDL_Delay, SDL_WaitEvent};
    fullscreen = false;
    param_nowait = true;
    // The engine prints a line or two on every start; the fuzzer's own
    // output stays readable without them.
    verbose = getenv("FUZZ_VERBOSE") != NULL;
    if (!verbose && !freopen("/dev/null", "w", stdout))
        exit(1);

    StartupQd(SU_EPISODES | SU_SDL | SU_SIGNON, NULL);
    SaveSettings(defaults);
    StartEngine();
    __sanitizer_install_malloc_and_free_hooks(MallocHook, FreeHook);
}

std::string SetFile(const char *base) { return std::string(base) + "." + kSet; }

void WriteFile(const std::string &name, const uint8_t *data, size_t size)
{
    FILE *f = fopen(name.c_str(), "wb");
    if (!f || (size && fwrite(data, 1, size, f) != size)) {
        perror(name.c_str());
        exit(1);
    }
    fclose(f);
}

void RestoreFile(const std::string &name)
{
    const std::vector<uint8_t> &b = builtin.at(name);
    WriteFile(name, b.data(), b.size());
}

std::vector<Slice> Split(const uint8_t *data, size_t size, const std::vector<size_t> &sizes)
{
    std::vector<Slice> parts;
    size_t at = 0;
    for (size_t i = 0; i <= sizes.size(); i++) {
        size_t n = i < sizes.size() ? std::min(sizes[i], size - at) : size - at;
        parts.push_back({data + at, n});
        at += n;
    }
    return parts;
}

static SDMode defaultsound;
static SMMode defaultmusic;
static SDSMode defaultdigi;

static void StartEngine()
{
    StartupQd(SU_INPUT | SU_PAGES | SU_SOUND, NULL);
    // The mixer's own thread would run the music hook at times of its
    // choosing; targets run it themselves.
    SDL_PauseAudio(1);
    StartupQd(SU_CACHE | SU_USER | SU_DIGIMAP | SU_CONFIG | SU_GRAPHICS | SU_VIEW, NULL);
    defaultsound = SoundMode;
    defaultmusic = MusicMode;
    defaultdigi = DigiMode;
}

void ResetEngine()
{
    LoadSettings(defaults);
    NewViewSize(viewsize);
    // A page file refused last time leaves the sound manager stopped until
    // the next one loads.
    if (SD_Started) {
        SD_MusicOff();
        SD_StopSound();
        SD_StopDigitized();
        SD_SetMusicMode(defaultmusic);
        SD_SetSoundMode(defaultsound);
        SD_SetDigiDevice(defaultdigi);
    }
    demoplayback = demorecord = false;
    demoptr = lastdemoptr = NULL;
    playstate = ex_stillplaying;
    startgame = false;
    loadedgame = false;
    fontnumber = 0;
    for (int i = 0; i < NUMCHUNKS; i++)
        if (i != STARTFONT && i != STATUSBARPIC)
            CA_UncacheGrChunk(i);
    if (CA_GraphicsHeaderLoaded()) {
        CA_CacheGrChunk(STARTFONT);
        CA_CacheGrChunk(STATUSBARPIC);
    }
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
    }
}

// Runs fn with Quit leading back; what a refused fn leaves allocated is
// excused from the leak scan.
bool Protected(void (*fn)(void))
{
    static jmp_buf jump;
    if (setjmp(jump)) {
        quitjump = NULL;
        ExcuseRefusedBlocks();
        if (verbose)
            fprintf(stderr, "refused: %s\n", quitmessage);
        return false;
    }
    quitjump = &jump;
    ForgetTracked();
    tracking = true;
    fn();
    tracking = false;
    quitjump = NULL;
    return true;
}

bool Run(void (*body)(void))
{
    startblocks = liveblocks;
    return Protected(body);
}

void ReloadPages()
{
    SDL_LockAudio();
    SD_Shutdown();
    SDL_UnlockAudio();
    Mix_CloseAudio();
    PM_Shutdown();
    PM_Startup();
    SD_Startup();
    SDL_PauseAudio(1);
    InitDigiMap();
    SD_SetMusicMode(defaultmusic);
    SD_SetSoundMode(defaultsound);
    SD_SetDigiDevice(defaultdigi);
}

void ReloadMaps()
{
    CAL_ShutdownMapFile();
    CAL_SetupMapFile();
    mapon = -1;
}

void ReloadGraphics()
{
    CAL_ShutdownGrFile();
    for (SDL_Surface *&s : latchpics) {
        if (s)
            SDL_FreeSurface(s);
        s = NULL;
    }
    CAL_SetupGrFile();
    CA_CacheGrChunk(STARTFONT);
    CA_CacheGrChunk(STATUSBARPIC);
    LoadLatchMem();
}

void ReloadAudio()
{
    CAL_ShutdownAudioFile();
    CAL_SetupAudioFile();
    CA_LoadAllSounds();
}

std::vector<uint8_t> ReadFile(const std::string &name)
{
    std::vector<uint8_t> bytes;
    mk::ReadFile(name, &bytes);
    return bytes;
}

void SetLevel(int mapnum, int difficulty)
{
    NewGame(difficulty, 0);
#if QD_SECOND_GAME
    gamestate.mapon = (int16_t)mapnum;
#else
    gamestate.episode = (int16_t)(mapnum / 10);
    gamestate.mapon = (int16_t)(mapnum % 10);
#endif
}

static int chunkwanted;
static std::vector<uint8_t> chunkbytes;

std::vector<uint8_t> ChunkBytes(int chunk)
{
    chunkwanted = chunk;
    chunkbytes.clear();
    Run([] {
        CA_CacheGrChunk(chunkwanted);
        if (grsegs[chunkwanted])
            chunkbytes.assign(grsegs[chunkwanted], grsegs[chunkwanted] + CA_GrChunkSize(chunkwanted));
        CA_UncacheGrChunk(chunkwanted);
    });
    return chunkbytes;
}

void PutChunk(int chunk, const uint8_t *data, size_t size)
{
    CA_UncacheGrChunk(chunk);
    byte *copy = (byte *)malloc(size ? size : 1);
    CHECKMALLOCRESULT(copy);
    if (size)
        memcpy(copy, data, size);
    CA_SetGrChunk(chunk, copy, (int32_t)size);
}

// What the game draws from the graphics file, beyond what the start-up caches:
// every chunk cached (or only the one named), both fonts print every
// character, every picture and tile drawn, then the sign-on's last line,
// the status bar, the full screens and the rating notice.
void UseGraphics(int only)
{
    auto wanted = [only](int chunk) { return only < 0 || chunk == only; };
    for (int chunk = 0; chunk < NUMCHUNKS; chunk++)
        if (wanted(chunk))
            CA_CacheGrChunk(chunk);

    char all[256];
    for (int c = 1; c < 256; c++)
        all[c - 1] = (char)(c == '\n' ? ' ' : c);
    all[255] = 0;
    for (int f = 0; f < NUMFONT; f++) {
        if (!grsegs[STARTFONT + f])
            continue;
        fontnumber = f;
        WindowX = PrintX = 0;
        WindowW = 320;
        PrintY = 0;
        US_Print(all);
        US_CPrint("Press a key\nWorking...");
    }
    fontnumber = 0;

    for (int chunk = STARTPICS; chunk < STARTPICS + NUMPICS; chunk++)
        if (grsegs[chunk])
            VWB_DrawPic(0, 0, chunk);
    for (int pic = LATCHPICS_LUMP_START; pic <= LATCHPICS_LUMP_END; pic++)
        LatchDrawPic(0, 0, pic);
    for (int tile = 0; tile < NUMTILE8; tile++)
        VWB_DrawTile8(8 * (tile & 7), 8 * (tile >> 3), tile);
    VH_UpdateScreen();

    FinishSignon();
    NewGame(1, 0);
    DrawPlayScreen();
#if QD_SECOND_GAME
    if (wanted(TITLE1PIC) || wanted(TITLE2PIC)) {
        CA_CacheGrChunk(TITLE1PIC);
        VWB_DrawPic(0, 0, TITLE1PIC);
        CA_CacheGrChunk(TITLE2PIC);
        VWB_DrawPic(0, 80, TITLE2PIC);
    }
#else
    if (wanted(TITLEPIC))
        CA_CacheScreen(TITLEPIC);
#endif
    if (wanted(CREDITSPIC))
        CA_CacheScreen(CREDITSPIC);
    VH_UpdateScreen();
    PG13();
}

// What the game does with the map file: every map set up at each
// difficulty, then the first played for a few hundred frames.
void UseMaps()
{
    int first = -1;
    for (int mapnum = 0; mapnum < NUMMAPS; mapnum++) {
        if (!mapheaderseg[mapnum])
            continue;
        if (first < 0)
            first = mapnum;
        for (int difficulty = 0; difficulty < 4; difficulty++) {
            SetLevel(mapnum, difficulty);
            // Demo-style set-up: the random table starts at its beginning.
            demoplayback = true;
            SetupGameLevel();
            demoplayback = false;
        }
    }
    if (first < 0)
        return;
    SetLevel(first, 3);
    demoplayback = true;
    DrawPlayScreen();
    SetupGameLevel();
    PlayFrames(300, 1);
}

void PlayFrames(int frames, uint32_t salt)
{
    std::vector<byte> stream((size_t)frames * 3);
    uint32_t r = salt;
    for (int i = 0; i < frames; i++) {
        // Runs of the same control, as a player holds keys: mostly forward
        // and turning, now and then fire, use (doors, push-walls) and a
        // weapon change.
        if (i % 8 == 0)
            r = r * 1103515245u + 12345u;
        uint32_t v = r >> 8;
        byte buttons = 0;
        if ((v & 7) == 0)
            buttons |= 1 << bt_attack;
        if ((v & 3) == 1)
            buttons |= 1 << bt_use;
        if ((v & 31) == 2)
            buttons |= 1 << (bt_readyknife + ((v >> 5) & 3));
        stream[i * 3] = buttons;
        stream[i * 3 + 1] = (byte)(int8_t)(((v >> 8) % 3 - 1) * 40);
        stream[i * 3 + 2] = (byte)(int8_t)(((v >> 12) & 3) ? -100 : 40);
    }
    // The smallest view: every path of the renderer at a fifth of the
    // cost, so that a run plays more frames.
    NewViewSize(4);
    demoptr = stream.data();
    lastdemoptr = stream.data() + stream.size();
    demoplayback = true;
    startgame = false;
    PlayLoop();
    demoplayback = false;
    demoptr = lastdemoptr = NULL;
}

void CheckLeaks(bool accepted)
{
    if (!accepted || !leakchecks)
        return;
    // Back to what the start-up holds, so that only blocks the input left
    // behind are counted.
    Protected(ResetEngine);
    if (liveblocks <= startblocks)
        return;
    if (__lsan_do_recoverable_leak_check()) {
        fprintf(stderr, "a leak after an accepted input\n");
        abort();
    }
}

const std::vector<uint8_t> &Builtin(const std::string &name) { return builtin.at(name); }

void WriteStart(const std::string &dir, const std::string &name, const std::vector<uint8_t> &bytes)
{
    mk::MakeDirs(dir);
    WriteFile(dir + "/" + name, bytes.data(), bytes.size());
}

} // namespace fz

// SDL's clock, replaced for the whole program: the engine's own waits
// (IN_UserInput, fades, the sign-on's pause) would otherwise sleep real
// seconds per input. SDL's threads (the mixer's) still sleep for real.
static pthread_t mainthread = pthread_self();

extern "C" Uint32 SDL_GetTicks(void) { return fz::FakeTicks(); }

extern "C" void SDL_Delay(Uint32 ms)
{
    if (pthread_equal(pthread_self(), mainthread)) {
        fz::FakeDelay(ms);
        // The mixing thread is paused for good: a wait for an effect to end
        // (SD_WaitSoundDone) plays it on here instead of waiting for ever.
        if (SD_SoundPlaying())
            fz::RunMixHook((int)((int64_t)param_samplerate * (ms ? ms : 1) / 1000) + 1);
        return;
    }
    struct timespec t = {(time_t)(ms / 1000), (long)(ms % 1000) * 1000000L};
    nanosleep(&t, NULL);
}

// A wait for input that no script answers (an acknowledgement, a window
// that wants a key) gets Return pressed and released, instead of blocking
// the run for good.
extern "C" int SDL_WaitEvent(SDL_Event *event)
{
    static bool released = true;
    if (SDL_PollEvent(event))
        return 1;
    if (!event)
        return 1;
    memset(event, 0, sizeof *event);
    event->type = released ? SDL_KEYDOWN : SDL_KEYUP;
    event->key.state = released ? SDL_PRESSED : SDL_RELEASED;
    event->key.keysym.sym = SDLK_RETURN;
    released = !released;
    return 1;
}

// FUZZ_MAKE_STARTS=<folder> makes the target write its starting corpus there
// and end, instead of fuzzing.
// The engine runs in a folder of its own; file names on the command line
// (corpus folders, inputs, -dict= and the like) still mean where the target
// was started, and findings land there too.
static void AbsoluteArguments(int *argc, char ***argv)
{
    char *cwd = getcwd(NULL, 0);
    std::string here = cwd ? cwd : ".";
    free(cwd);
    static std::vector<std::string> args;
    static std::vector<char *> ptrs;
    bool prefix = false;
    for (int i = 0; i < *argc; i++) {
        std::string a = (*argv)[i];
        size_t eq = a.find('=');
        if (i > 0 && a[0] != '-' && a[0] != '/')
            a = here + "/" + a;
        else if (a[0] == '-' && eq != std::string::npos && eq + 1 < a.size() && a[eq + 1] != '/' &&
                 (a.rfind("-dict=", 0) == 0 || a.rfind("-artifact_prefix=", 0) == 0 ||
                  a.rfind("-exact_artifact_path=", 0) == 0))
            a = a.substr(0, eq + 1) + here + "/" + a.substr(eq + 1);
        prefix = prefix || a.rfind("-artifact_prefix=", 0) == 0;
        args.push_back(a);
    }
    if (!prefix)
        args.push_back("-artifact_prefix=" + here + "/");
    // libFuzzer's own leak check would count a refused input's aborted load;
    // CheckLeaks does the check instead.
    args.push_back("-detect_leaks=0");
    for (std::string &a : args)
        ptrs.push_back(&a[0]);
    ptrs.push_back(NULL);
    *argc = (int)args.size();
    *argv = ptrs.data();
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    AbsoluteArguments(argc, argv);
    // The engine runs in a folder of its own: the starting folder is named
    // from where the target was started.
    std::string starts;
    if (const char *dir = getenv("FUZZ_MAKE_STARTS")) {
        char *full = realpath(dir, NULL);
        starts = full ? full : dir;
        free(full);
    }
    fz::Init();
    // Fork and merge modes start the program again by the name it was given
    // (libFuzzer keeps argv[0] as it is): a relative one must lead to it from
    // the engine's folder too.
    const char *program = (*argv)[0];
    if (program[0] != '/' && strchr(program, '/')) {
        std::string link = program;
        mk::MakeDirs(link.substr(0, link.rfind('/')));
        char *self = realpath("/proc/self/exe", NULL);
        if (self && symlink(self, program) != 0 && errno != EEXIST)
            perror(program);
        free(self);
    }
    if (!starts.empty()) {
        fz::MakeStarts(starts);
        exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Before the target writes its files: the reset may cache chunks from
    // the graphics file still loaded.
    fz::Protected(fz::ResetEngine);
    fz::TestOne(data, size);
    return 0;
}
