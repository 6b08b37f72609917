// What the whole first-game program costs the machine while it shows a still
// title screen with its song playing, and while a level plays: the share of
// one core taken by all its threads ("cpu_pct") and by the stand-in second
// core's thread alone ("core_pct"), beside the cost of synthesising the same
// audio in the simplest way, the hook driving the synthesizer in process
// ("synth_pct"). Everything above the synthesis is the price of the threads
// waiting on each other.
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "fmopl_synth.h"
#include "hv_def.h"
#include "hv_main.h"
#include "qd_ca.h"
#include "qd_sd.h"

namespace {

constexpr int RATE = 11025;
constexpr int WINDOW_MS = 5000;

// Nanoseconds each thread of this process has run, and the stand-in core's.
void ThreadTimes(int64_t *all, int64_t *core)
{
    *all = *core = 0;
    DIR *dir = opendir("/proc/self/task");
    if (!dir)
        return;
    while (dirent *e = readdir(dir)) {
        if (e->d_name[0] == '.')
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
        *all += ns;
        if (!strncmp(name, "korvath-940", 11))
            *core += ns;
    }
    closedir(dir);
}

int64_t NowNs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (int64_t)ts.tv_sec * 1000000000 + ts.tv_nsec;
}

struct Share {
    double cpu, core;
    bool ok;
};

// Runs the program in a child on the built-in data with SDL's dummy drivers
// and measures it from a thread of its own once the wanted screen is up.
Share MeasureProgram(bool play)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {0, 0, false};
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        if (chdir(KORVATH_DATA_DIR "/hv1") != 0)
            _exit(2);
        if (!freopen("/dev/null", "w", stdout))
            _exit(2);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        const int out = fds[1];
        std::thread([play, out] {
            // The level starts with the program; the player stands still.
            for (int i = 0; play && i < 200 && !ingame; i++)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (play && !ingame)
                _exit(3);
            std::this_thread::sleep_for(std::chrono::milliseconds(2000));
            int64_t all0, core0, all1, core1;
            ThreadTimes(&all0, &core0);
            const int64_t t0 = NowNs();
            std::this_thread::sleep_for(std::chrono::milliseconds(WINDOW_MS));
            ThreadTimes(&all1, &core1);
            const double wall = (double)(NowNs() - t0);
            Share s = {100.0 * (all1 - all0) / wall, 100.0 * (core1 - core0) / wall, true};
            if (write(out, &s, sizeof s) != (ssize_t)sizeof s)
                _exit(4);
            _exit(0);
        }).detach();
        std::vector<std::string> args = {"korvath", "--windowed", "--res", "640", "480"};
        if (play) {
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
    Share s = {0, 0, false};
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
    SD_Chip = {opl::YM3812Init, opl::YM3812Write, opl::YM3812UpdateOne};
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
    const bool play = state.range(0) != 0;
    Share s = {0, 0, false};
    for (auto _ : state)
        s = MeasureProgram(play);
    if (!s.ok) {
        state.SkipWithError(play ? "the game did not start" : "the program did not run");
        return;
    }
    state.SetLabel(play ? "in play" : "still title screen");
    state.counters["cpu_pct"] = s.cpu;
    state.counters["core_pct"] = s.core;
    state.counters["synth_pct"] = SynthesisShare();
}
BENCHMARK(BM_ProgramCpuShare)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
