// What the whole first-game program costs the machine while nothing moves on
// its screen, and while a level plays: the share of one core taken by all
// its threads ("cpu_pct") and by each of them, the main thread ("main_pct"),
// the mixer's thread that runs the music hook ("mixer_pct") and the stand-in
// second core's thread ("core_pct"). Beside it the same audio made the
// simplest way, the hook driving the synthesizer in process: the same
// program so built ("ref_cpu_pct", its mixer's thread "ref_mixer_pct"), and
// the synthesis alone ("synth_pct"); and the machine's load average over
// the last minute ("load1"). What the program takes above its reference is
// the price of the second core and the threads waiting on each other.
// Three screens: the sign-on's "Press a key" (no song), the title picture
// with its song, and a level with the player standing still.
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "fmopl_synth.h"
#include "hv_def.h"
#include "hv_main.h"
#include "qd_ca.h"
#include "qd_clock.h"
#include "qd_sd.h"

namespace {

constexpr int RATE = 11025;
constexpr int WINDOW_MS = 5000;

struct ThreadNs {
    int64_t main, mixer, core;
};

// Nanoseconds each thread of this process has run, but the one measuring.
// The main thread has the process's id, the stand-in core's thread its own
// name; what is left is SDL's audio thread, on which the mixer runs.
ThreadNs ThreadTimes(pid_t self)
{
    ThreadNs t = {0, 0, 0};
    DIR *dir = opendir("/proc/self/task");
    if (!dir)
        return t;
    while (dirent *e = readdir(dir)) {
        if (e->d_name[0] == '.')
            continue;
        const pid_t tid = (pid_t)atoi(e->d_name);
        if (tid == self)
            continue;
        std::string base = std::string("/proc/self/task/") + e->d_name;
        long long ns = 0;
        if (FILE *f = fopen((base + "/schedstat").c_str(), "r")) {
            if (fscanf(f, "%lld", &ns) != 1)
                ns = 0;
            fclose(f);
        }
        char name[64] = "";
        if (FILE *f = fopen((base + "/comm").c_str(), "r")) {
            if (!fgets(name, sizeof name, f))
                name[0] = 0;
            fclose(f);
        }
        if (tid == getpid())
            t.main += ns;
        else if (!strncmp(name, "korvath-940", 11))
            t.core += ns;
        else
            t.mixer += ns;
    }
    closedir(dir);
    return t;
}

int64_t NowNs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (int64_t)ts.tv_sec * 1000000000 + ts.tv_nsec;
}

struct Share {
    double main, mixer, core, load;
    bool ok;
};

enum Screen { SIGNON, TITLE, PLAY };

// Every wait for a key is answered at once, as by someone at the keys: the
// sign-on and the notice go by, and the title song starts.
std::atomic<int> acks{0};
void PushSpace()
{
    SDL_Event e = {};
    e.type = e.key.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = SDLK_SPACE;
    SDL_PushEvent(&e);
    e.type = e.key.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    SDL_PushEvent(&e);
}

int AckAtOnce(SDL_Event *event)
{
    PushSpace();
    acks++;
    return SDL_WaitEvent(event);
}

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Runs the program in a child on the built-in data with SDL's dummy drivers
// and measures it from a thread of its own once the wanted screen is up.
Share MeasureProgram(Screen screen, bool inProcess)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {0, 0, 0, 0, false};
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        if (chdir(KORVATH_DATA_DIR "/hv1") != 0)
            _exit(2);
        if (!freopen("/dev/null", "w", stdout))
            _exit(2);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (screen == TITLE)
            CLK_Clock.waitevent = AckAtOnce;
        if (inProcess)
            SD_Chip = {opl::YM3812Init, opl::YM3812Write, opl::YM3812UpdateOne, NULL, NULL};
        const int out = fds[1];
        std::thread([screen, out] {
            const pid_t self = (pid_t)syscall(SYS_gettid);
            if (screen == PLAY) {
                // The level starts with the program; the player stands still.
                for (int i = 0; i < 200 && !ingame; i++)
                    Sleep(50);
                if (!ingame)
                    _exit(3);
            } else if (screen == TITLE) {
                // The notice is acknowledged and the song starts; the next
                // screen waits seven seconds for a key, which brings up the
                // title picture for fifteen.
                for (int i = 0; i < 200 && acks < 2; i++)
                    Sleep(50);
                if (acks < 2)
                    _exit(3);
                Sleep(2500);
                PushSpace();
            }
            Sleep(2000);
            const ThreadNs t0 = ThreadTimes(self);
            const int64_t w0 = NowNs();
            Sleep(WINDOW_MS);
            const ThreadNs t1 = ThreadTimes(self);
            const double wall = (double)(NowNs() - w0);
            double load = 0;
            getloadavg(&load, 1);
            Share s = {100.0 * (t1.main - t0.main) / wall, 100.0 * (t1.mixer - t0.mixer) / wall,
                       100.0 * (t1.core - t0.core) / wall, load, true};
            if (write(out, &s, sizeof s) != (ssize_t)sizeof s)
                _exit(4);
            _exit(0);
        }).detach();
        std::vector<std::string> args = {"korvath", "--windowed", "--res", "640", "480"};
        if (screen == PLAY) {
            args.push_back("--nowait");
            args.push_back("--velklevel");
            args.push_back("0");
        }
        std::vector<char *> argv;
        for (std::string &a : args)
            argv.push_back(&a[0]);
        argv.push_back(nullptr);
        QdMain((int)args.size(), argv.data());
        _exit(5);
    }
    close(fds[1]);
    Share s = {0, 0, 0, 0, false};
    if (read(fds[0], &s, sizeof s) != (ssize_t)sizeof s)
        s.ok = false;
    close(fds[0]);
    int st = 0;
    if (waitpid(pid, &st, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &st, 0);
    }
    return s;
}

// The simplest way to make the same sound: the hook on the title song with
// the synthesizer in process, mix buffer after mix buffer, timed on this
// thread's own clock and given as a share of the audio's length.
double SynthesisShare()
{
    std::string cwd(4096, '\0');
    if (!getcwd(&cwd[0], cwd.size()) || chdir(KORVATH_DATA_DIR "/hv1") != 0)
        return -1;
    snprintf(audioext, sizeof(audioext), "hv1");
    CAL_SetupAudioFile();
    SD_Chip = {opl::YM3812Init, opl::YM3812Write, opl::YM3812UpdateOne, NULL, NULL};
    SDL_StartChip(RATE);
    AdLibPresent = true;
    SD_SetMusicMode(music_AdLib);
    SD_StartMusic(STARTMUSIC + 7);
    const int buffer = 128, buffers = RATE * (WINDOW_MS / 1000) / buffer;
    std::vector<int16_t> buf(2 * buffer);
    timespec a, b;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &a);
    for (int i = 0; i < buffers; i++) {
        SDL_QMFMusicPlayer(NULL, (Uint8 *)buf.data(), buffer * 4);
        benchmark::DoNotOptimize(buf.data());
    }
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &b);
    SD_MusicOff();
    SD_SetMusicMode(music_Off);
    opl::YM3812Shutdown();
    SD_Chip = SD_DefaultChip;
    CA_Shutdown();
    if (chdir(cwd.c_str()) != 0)
        return -1;
    const double cpu = (b.tv_sec - a.tv_sec) * 1e9 + (b.tv_nsec - a.tv_nsec);
    return 100.0 * cpu / ((double)buffers * buffer / RATE * 1e9);
}

void BM_ProgramCpuShare(benchmark::State &state)
{
    const Screen screen = (Screen)state.range(0);
    Share s = {0, 0, 0, 0, false}, ref = s;
    for (auto _ : state) {
        s = MeasureProgram(screen, false);
        ref = MeasureProgram(screen, true);
    }
    if (!s.ok || !ref.ok) {
        state.SkipWithError(screen == PLAY ? "the game did not start" : "the screen did not come up");
        return;
    }
    static const char *const labels[] = {"sign-on prompt", "still title screen", "in play"};
    state.SetLabel(labels[screen]);
    state.counters["cpu_pct"] = s.main + s.mixer + s.core;
    state.counters["main_pct"] = s.main;
    state.counters["mixer_pct"] = s.mixer;
    state.counters["core_pct"] = s.core;
    state.counters["ref_cpu_pct"] = ref.main + ref.mixer + ref.core;
    state.counters["ref_mixer_pct"] = ref.mixer;
    state.counters["load1"] = s.load;
    state.counters["synth_pct"] = SynthesisShare();
}
// Several runs of each, as one run of a few seconds on a shared machine
// says little; the median is the figure.
BENCHMARK(BM_ProgramCpuShare)
    ->Arg(SIGNON)
    ->Arg(TITLE)
    ->Arg(PLAY)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace
