// The 3-D view's cost against the least any renderer must do: a whole frame
// (walls, statics, weapon; not presented) of the first built-in map from
// several places, and a plain fill of the same view pixels by scaled
// texture columns, at four screen sizes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "viewshot/viewshot.h"

namespace {

struct Place {
    int32_t x, y;
    int16_t angle;
};

std::vector<Place> places;
std::vector<byte> buffer;
unsigned pitch;

// Sets up the level and a full-screen view of the given screen size once,
// and picks the places: the start and empty tiles spread over the map.
void Prepare(unsigned width, unsigned height)
{
    static bool opened = false;
    if (!opened) {
        QuitDelay = [](Uint32) {};
        viewshot::OpenDataSet(KORVATH_DATA_DIR "/hv1");
        opened = true;
    }
    viewshot::Shot shot;
    shot.width = width;
    shot.height = height;
    shot.viewsize = 21;
    SDL_FreeSurface(viewshot::Render(shot));

    places.clear();
    places.push_back({player->x, player->y, player->angle});
    int n = 0;
    for (int x = 4; x < 60; x += 7)
        for (int y = 5; y < 60; y += 9)
            if (!tilemap[x][y] && !actorat[x][y]) {
                places.push_back({(x << 16) + 0x8000, (y << 16) + 0x8000, (int16_t)((n * 53) % 360)});
                n++;
            }
    pitch = (unsigned)viewwidth;
    buffer.assign((size_t)pitch * viewheight, 0);
}

void DrawFrame(const Place &p)
{
    player->x = p.x;
    player->y = p.y;
    player->cellx = (uint16_t)(p.x >> 16);
    player->celly = (uint16_t)(p.y >> 16);
    player->angle = p.angle;

    memset(spotvis, 0, sizeof(spotvis));
    spotvis[player->cellx][player->celly] = 1;
    vbuf = buffer.data();
    vbufPitch = pitch;
    CalcViewVariables();
    VGAClearScreen();
    WallRefresh();
    DrawScaleds();
    DrawPlayerWeapon();
}

// Every view pixel written once from a texture column, the column's texels
// stretched over the view's height.
void PlainFill(int frame)
{
    const int w = viewwidth, h = viewheight;
    const uint32_t step = (64u << 16) / (uint32_t)h;
    for (int x = 0; x < w; x++) {
        const byte *src = PM_GetTexture((x + frame) % (int)PMSpriteStart) + ((x & 63) << 6);
        byte *dest = buffer.data() + x;
        uint32_t frac = 0;
        for (int y = 0; y < h; y++) {
            *dest = src[frac >> 16];
            dest += pitch;
            frac += step;
        }
    }
}

void BM_Frame(benchmark::State &state)
{
    Prepare((unsigned)state.range(0), (unsigned)state.range(1));
    size_t i = 0;
    for (auto _ : state) {
        DrawFrame(places[i++ % places.size()]);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.counters["places"] = (double)places.size();
    state.counters["pixels"] = (double)viewwidth * viewheight;

    // The frame against the plain fill, timed side by side here as well:
    // the target is a ratio of at most 2.
    using clock = std::chrono::steady_clock;
    const int rounds = (int)places.size() * 4;
    auto t0 = clock::now();
    for (int r = 0; r < rounds; r++)
        DrawFrame(places[r % places.size()]);
    auto t1 = clock::now();
    for (int r = 0; r < rounds; r++)
        PlainFill(r);
    auto t2 = clock::now();
    benchmark::DoNotOptimize(buffer.data());
    state.counters["ratio"] = std::chrono::duration<double>(t1 - t0).count() /
                              std::chrono::duration<double>(t2 - t1).count();
}

void BM_PlainFill(benchmark::State &state)
{
    Prepare((unsigned)state.range(0), (unsigned)state.range(1));
    int frame = 0;
    for (auto _ : state) {
        PlainFill(frame++);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.counters["pixels"] = (double)viewwidth * viewheight;
}

#define SIZES Args({320, 240})->Args({640, 480})->Args({1280, 960})->Args({1920, 1080})
BENCHMARK(BM_Frame)->SIZES->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainFill)->SIZES->Unit(benchmark::kMicrosecond);

} // namespace
