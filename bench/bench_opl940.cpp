// Cost of one mix buffer of music through the first-game build's whole FM
// path: the music hook, the chip interface and the stand-in second core,
// which renders each tick's frames on request while the hook waits for
// them. The audio time of a buffer is reported beside it ("audio_ms").
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fmopl.h"
#include "hv_main.h"
#include "qd_ca.h"
#include "qd_sd.h"

namespace {

void BM_HookBuffer(benchmark::State &state)
{
    const int rate = (int)state.range(0), buffer = (int)state.range(1);
    std::string cwd(4096, '\0');
    if (!getcwd(&cwd[0], cwd.size()) || chdir(KORVATH_DATA_DIR "/hv1") != 0) {
        state.SkipWithError("no data set");
        return;
    }
    snprintf(audioext, sizeof(audioext), "hv1");
    CAL_SetupAudioFile();
    param_samplerate = rate;
    SD_Chip = SD_DefaultChip;
    SDL_StartChip(rate);
    AdLibPresent = true;
    SD_SetMusicMode(music_AdLib);
    SD_StartMusic(STARTMUSIC);

    std::vector<int16_t> buf(2 * (size_t)buffer);
    for (auto _ : state) {
        SDL_QMFMusicPlayer(NULL, (Uint8 *)buf.data(), buffer * 4);
        benchmark::DoNotOptimize(buf.data());
    }
    state.counters["audio_ms"] = 1000.0 * buffer / rate;

    SD_MusicOff();
    SD_SetMusicMode(music_Off);
    fflush(stdout);
    YM3812Shutdown();
    CA_Shutdown();
    if (chdir(cwd.c_str()) != 0)
        state.SkipWithError("cannot go back");
}
BENCHMARK(BM_HookBuffer)
    ->Args({11025, 128})
    ->Args({22050, 1024})
    ->Args({44100, 2048})
    ->Args({48000, 4096})
    ->Args({179199, 8192})
    ->Args({700, 64})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
