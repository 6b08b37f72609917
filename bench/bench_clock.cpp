// The game clock against the real one: the real play loop, headless, on
// SDL's own clock, for a few seconds at 320 x 240 and at 1920 x 1080. It
// reports game tics per real second (70 on any machine) and how long every
// door of the level, opened at the start, took from opening to closed again
// in real seconds and in game tics. Each size runs in a process of its own,
// since the video mode is set once a program.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include "qd_clock.h"
#include "trace/trace.h"

namespace {

constexpr Uint32 kPlayMs = 7000; // long enough for a door to open and close

struct Result {
    double ticsPerSecond;
    double doorSeconds; // the quickest door's open-to-closed time; 0: none closed
    int doorTics;
};

Uint32 startMs;
int32_t startTics;
bool doorWasOpen[MAXDOORS];
Result result;

// Every reading of the clock inside the play loop: notes each door that has
// closed again since it was opened, and ends the loop after kPlayMs.
Uint32 PlayClock(void)
{
    const Uint32 now = SDL_GetTicks();
    if (playstate != ex_stillplaying)
        return now;
    for (int d = 0; d < doornum; d++) {
        if (doorobjlist[d].phase != dr_closed) {
            doorWasOpen[d] = true;
        } else if (doorWasOpen[d]) {
            doorWasOpen[d] = false;
            const double s = (now - startMs) / 1000.0;
            if (result.doorSeconds == 0 || s < result.doorSeconds) {
                result.doorSeconds = s;
                result.doorTics = gamestate.TimeCount - startTics;
            }
        }
    }
    if (now - startMs >= kPlayMs)
        playstate = ex_completed;
    return now;
}

void PlayAndReport(unsigned width, unsigned height, int out)
{
    screenWidth = width;
    screenHeight = height;
    trace::Start(KORVATH_DATA_DIR "/hv1");
    CLK_Clock = {PlayClock, SDL_Delay, SDL_WaitEvent};
    NewGame(1, 0);
    godmode = 1; // the player only stands there
    startgame = loadedgame = false;
    SetupGameLevel();
    DrawPlayScreen();
    ingame = true;
    for (int d = 0; d < doornum; d++)
        OpenDoor(d);
    result = {};
    startMs = SDL_GetTicks();
    startTics = gamestate.TimeCount;
    PlayLoop();
    const Uint32 took = SDL_GetTicks() - startMs;
    result.ticsPerSecond = (gamestate.TimeCount - startTics) * 1000.0 / took;
    if (write(out, &result, sizeof result) != (ssize_t)sizeof result)
        _exit(2);
    _exit(0);
}

bool RunSize(unsigned width, unsigned height, Result *r)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        if (!freopen("/dev/null", "w", stdout))
            _exit(3);
        PlayAndReport(width, height, fds[1]);
    }
    close(fds[1]);
    bool ok = read(fds[0], r, sizeof *r) == (ssize_t)sizeof *r;
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_GameTicsPerRealSecond(benchmark::State &state)
{
    const unsigned w = (unsigned)state.range(0), h = (unsigned)state.range(1);
    Result r = {};
    for (auto _ : state) {
        if (!RunSize(w, h, &r)) {
            state.SkipWithError("the play loop did not run (is the built-in data set there?)");
            return;
        }
        state.SetIterationTime(kPlayMs / 1000.0);
    }
    state.counters["tics_per_s"] = r.ticsPerSecond;
    state.counters["door_open_to_closed_s"] = r.doorSeconds;
    state.counters["door_open_to_closed_tics"] = r.doorTics;
}

} // namespace

BENCHMARK(BM_GameTicsPerRealSecond)
    ->Args({320, 240})
    ->Args({1920, 1080})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
