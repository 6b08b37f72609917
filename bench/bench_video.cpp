// Presenting the buffer and drawing a full-screen picture, beside a plain
// copy of the same number of bytes, at three screen sizes.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <string.h>

#include <vector>

#include "hv_main.h"
#include "qd_vh.h"
#include "qd_vl.h"

namespace {

// Headless: the dummy driver, set before SDL is first touched.
const bool kHeadless = [] {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    return true;
}();

void SetMode(unsigned w, unsigned h)
{
    (void)kHeadless;
    static unsigned curw, curh;
    if (curw == w && curh == h)
        return;
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    screenWidth = w;
    screenHeight = h;
    fullscreen = false;
    VL_SetVGAPlaneMode();
    curw = w;
    curh = h;
}

const int kSizes[][2] = {{320, 240}, {640, 480}, {1280, 960}};

void Sizes(benchmark::internal::Benchmark *b)
{
    for (const auto &s : kSizes)
        b->Args({s[0], s[1]});
}

void BM_UpdateScreen(benchmark::State &state)
{
    SetMode((unsigned)state.range(0), (unsigned)state.range(1));
    SDL_FillRect(screenBuffer, NULL, 31);
    for (auto _ : state)
        VH_UpdateScreen();
    state.SetBytesProcessed(state.iterations() * (int64_t)screenWidth * screenHeight);
}
BENCHMARK(BM_UpdateScreen)->Apply(Sizes);

void BM_FullScreenPicture(benchmark::State &state)
{
    SetMode((unsigned)state.range(0), (unsigned)state.range(1));
    std::vector<byte> pic(320 * 200);
    for (size_t i = 0; i < pic.size(); i++)
        pic[i] = (byte)(i * 13 + i / 320);
    for (auto _ : state) {
        VL_MemToScreenScaledCoord(pic.data(), 320, 200, 0, 0);
        benchmark::ClobberMemory();
    }
    // Bytes written: the picture enlarged.
    state.SetBytesProcessed(state.iterations() * 320 * 200 * (int64_t)scaleFactor * scaleFactor);
}
BENCHMARK(BM_FullScreenPicture)->Apply(Sizes);

// The same number of bytes as the whole buffer, copied with memcpy.
void BM_PlainCopy(benchmark::State &state)
{
    size_t n = (size_t)state.range(0) * state.range(1);
    // The destination starts 64 bytes into its block: two page-aligned
    // blocks would make the copy pay for 4K aliasing, which the buffer and
    // the display never do.
    std::vector<byte> a(n, 1), b(n + 64, 0);
    for (auto _ : state) {
        memcpy(b.data() + 64, a.data(), n);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)n);
}
BENCHMARK(BM_PlainCopy)->Apply(Sizes);

} // namespace
