// Rendering speed of the in-process OPL2 synthesizer: 60 s of audio per
// iteration, rendered in music-tick pieces as the mixer hook does, with each
// channel's note struck again every half second so attacks, decays and
// releases keep the envelopes busy.
#include <benchmark/benchmark.h>

#include <vector>

#include "fmopl_synth.h"

namespace {

const int kSeconds = 60;

void Reg(int r, int v) { opl::YM3812Write(0, r, v); }

const int op_offset[9] = {0, 1, 2, 8, 9, 10, 16, 17, 18};
const int fnums[9] = {0x244, 0x287, 0x2D6, 0x302, 0x363, 0x3CB, 0x1B1, 0x201, 0x2A1};

// One channel's two operators with tremolo and vibrato: a held modulator
// and a carrier that keeps fading while the note is held.
void SetupChannel(int ch, int fnum, int block)
{
    int m = op_offset[ch], c = m + 3;
    Reg(0x20 + m, 0xE1);   // AM, vibrato, sustained, multiple 1
    Reg(0x20 + c, 0xC2);   // AM, vibrato, percussive, multiple 2
    Reg(0x40 + m, 0x10);
    Reg(0x40 + c, 0x00);
    Reg(0x60 + m, 0xF4);
    Reg(0x60 + c, 0xF4);
    Reg(0x80 + m, 0x22);
    Reg(0x80 + c, 0x24);
    Reg(0xE0 + m, ch & 3);
    Reg(0xE0 + c, 0);
    Reg(0xC0 + ch, 0x06);  // frequency modulation with feedback
    Reg(0xA0 + ch, fnum & 0xFF);
    Reg(0xB0 + ch, 0x20 | (block << 2) | (fnum >> 8));
}

void Setup(bool rhythm, int rate)
{
    opl::YM3812Init(1, 3579545, rate);
    Reg(0x01, 0x20);
    int channels = rhythm ? 6 : 9;
    for (int ch = 0; ch < channels; ch++)
        SetupChannel(ch, fnums[ch], 3 + (ch % 3));
    if (rhythm) {
        // Percussion voices: frequencies and instruments, no note key.
        for (int ch = 6; ch < 9; ch++) {
            SetupChannel(ch, fnums[ch], 2 + ch - 6);
            Reg(0xB0 + ch, (2 << 2) | (fnums[ch] >> 8));
        }
        Reg(0xBD, 0xC0 | 0x20 | 0x1F);   // deep LFOs, rhythm mode, all five voices
    } else {
        Reg(0xBD, 0xC0);
    }
}

void BM_Render(benchmark::State &state)
{
    const int rate = (int)state.range(0);
    const bool rhythm = state.range(1) != 0;
    const int tick = rate / 700;
    const long frames = (long)rate * kSeconds;
    std::vector<int16_t> buf((size_t)tick * 2);

    Setup(rhythm, rate);
    const int channels = rhythm ? 6 : 9;
    for (auto _ : state) {
        long left = frames;
        for (long t = 0; left > 0; t++) {
            // 350 ticks a half second; channel ch is struck at tick 35 * ch.
            int phase = (int)(t % 350);
            if (phase % 35 == 0 && phase / 35 < channels) {
                int ch = phase / 35, block = 3 + ch % 3;
                Reg(0xB0 + ch, (block << 2) | (fnums[ch] >> 8));
                Reg(0xB0 + ch, 0x20 | (block << 2) | (fnums[ch] >> 8));
            }
            if (rhythm && phase == 175) {
                Reg(0xBD, 0xC0 | 0x20);
                Reg(0xBD, 0xC0 | 0x20 | 0x1F);
            }
            int n = left < tick ? (int)left : tick;
            opl::YM3812UpdateOne(0, buf.data(), n);
            left -= n;
        }
        benchmark::DoNotOptimize(buf.data());
        benchmark::ClobberMemory();
    }
    opl::YM3812Shutdown();

    state.counters["frames_per_s"] =
        benchmark::Counter((double)frames * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["x_realtime"] =
        benchmark::Counter((double)kSeconds * state.iterations(), benchmark::Counter::kIsRate);
    state.SetLabel(rhythm ? "rhythm" : "melodic");
}

} // namespace

BENCHMARK(BM_Render)
    ->ArgNames({"rate", "rhythm"})
    ->ArgsProduct({{11025, 22050, 44100}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
