// The 3-D view's cost against the same picture drawn the simplest way, at
// four screen sizes in one run. The frame is the renderer's (ceiling and
// floor, walls, statics, actors and the weapon; not presented) on the first
// built-in map from several places. The reference draws that frame's own
// work plainly: ceiling and floor by one memset a row, the frame's wall
// spans (the same columns, heights and texture columns, read back from the
// frame) by a plain scaled loop, and its sprites as plain scaled copies of
// their decoded shapes. Both are also timed on a wall filling every column,
// and presenting the 8-bit buffer on an 8, 16 and 32-bit screen is timed on
// its own.
//
// The ratio benchmarks time frame and reference alternately, place by
// place, so that a machine shared with other work slows both alike; run
// with --benchmark_repetitions and read the medians. The target is a frame
// at most 1.5 times its reference at every size; "same" is the share of
// pixels the reference draws as the frame does (texel rounding differs).
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <vector>

#include "viewshot/viewshot.h"

namespace {

struct Place {
    int32_t x, y;
    int16_t angle;
};

// One column of wall: half its height in pixels and its 64 texels.
struct Span {
    int x, h;
    int page, column;
    const byte *src;
};

// A shape decoded to 64 x 64 texels, column by column, with the runs of
// opaque texels of each column.
struct Shape {
    byte tex[64][64];
    std::vector<std::pair<int, int>> runs[64];   // texel rows [first, end)
};

struct Sprite {
    int xcenter, scale;
    int clip;   // the projected height walls must not exceed, or -1
    const Shape *shape;
};

// What one frame drew, for the reference to draw again.
struct Scene {
    Place place;
    byte ceiling;
    std::vector<Span> spans;
    std::vector<int32_t> heights;   // wallheight of every column
    std::vector<Sprite> sprites;
};

std::vector<Scene> scenes;
Scene worst;
std::vector<byte> buffer;
unsigned pitch;
std::map<int, Shape> shapes;

void Place_(const Place &p)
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
}

void DrawFrame(const Place &p)
{
    Place_(p);
    VGAClearScreen();
    WallRefresh();
    DrawScaleds();
    DrawPlayerWeapon();
}

const Shape *Decode(int shapenum)
{
    auto it = shapes.find(shapenum);
    if (it != shapes.end())
        return &it->second;
    Shape &s = shapes[shapenum];
    const byte *page = PM_GetSpritePage(shapenum);
    const int first = QD_ReadU16(page), last = QD_ReadU16(page + 2);
    for (int i = first; i <= last && i < 64; i++)
        for (const byte *post = page + QD_ReadU16(page + 4 + 2 * (i - first)); QD_ReadU16(post); post += 6) {
            const byte *src = page + QD_ReadS16(post + 2);
            const int first = QD_ReadU16(post + 4) >> 1, end = QD_ReadU16(post) >> 1;
            for (int j = first; j < end && j < 64; j++)
                s.tex[i][j] = src[j];
            s.runs[i].push_back({first, end < 64 ? end : 64});
        }
    return &s;
}

// The frame's wall spans: drawn once with every wall page replaced by one
// whose texels name their column (upper half) and page (lower half), read
// back at the two rows beside the horizon.
void HarvestWalls(Scene &sc)
{
    const int npages = (int)PMSpriteStart;
    if (npages > 256)
        Quit("bench: %d wall pages do not fit a byte", npages);
    std::vector<std::vector<byte>> saved(npages);
    for (int p = 0; p < npages; p++) {
        byte *page = PM_GetTexture(p);
        saved[p].assign(page, page + 4096);
    }
    for (int p = 0; p < npages; p++) {
        byte *page = PM_GetTexture(p);
        for (int c = 0; c < 64; c++)
            for (int r = 0; r < 64; r++)
                page[c * 64 + r] = r < 32 ? (byte)c : (byte)p;
    }
    Place_(sc.place);
    VGAClearScreen();
    WallRefresh();
    const int half = viewheight / 2;
    sc.ceiling = vgaCeiling[gamestate.episode * 10 + mapon];
    sc.heights.assign(wallheight, wallheight + viewwidth);
    for (int x = 0; x < viewwidth; x++) {
        const int h = wallheight[x] >> 3;
        if (h <= 0)
            continue;
        const int column = buffer[(size_t)(half - 1) * pitch + x];
        const int page = buffer[(size_t)half * pitch + x];
        sc.spans.push_back({x, h, page, column, nullptr});
    }
    // Backwards, so that pages sharing bytes get their first owner's back.
    for (int p = npages - 1; p >= 0; p--)
        memcpy(PM_GetTexture(p), saved[p].data(), 4096);
    for (Span &s : sc.spans)
        s.src = PM_GetTexture(s.page) + s.column * 64;
}

// The frame's sprites, by the rules the sprite pass draws them by.
void HarvestSprites(Scene &sc)
{
    DrawFrame(sc.place);
    for (statstruct *st = statobjlist; st != laststatobj; st++) {
        if (st->shape == -1 || !*st->spot)
            continue;
        int16_t vx, vh;
        TransformTile(st->cellx, st->celly, &vx, &vh);
        if (vh)
            sc.sprites.push_back({vx, vh >> 3, vh, Decode(st->shape)});
    }
    for (objstruct *ob = player->next; ob; ob = ob->next) {
        if (!(ob->flags & AF_VISIBLE) || !ob->projheight || !ob->state->shape)
            continue;
        int shape = ob->state->shape == -1 ? ob->scratch1 : ob->state->shape;
        if (ob->state->rotate)
            shape += CalcRotate(ob);
        sc.sprites.push_back({ob->projx, (int)ob->projheight >> 3, (int)ob->projheight, Decode(shape)});
    }
    if (gamestate.weapon >= 0)
        sc.sprites.push_back({viewwidth / 2, (viewheight + 1) >> 1, -1,
                              Decode(weaponscale[gamestate.weapon] + gamestate.weaponframe)});
}

void DrawReference(const Scene &sc)
{
    const int w = viewwidth, h = viewheight, half = h / 2;
    byte *buf = buffer.data();
    for (int y = 0; y < h; y++)
        memset(buf + (size_t)y * pitch, y < half ? sc.ceiling : FLOORCOLOUR, (size_t)w);

    for (const Span &s : sc.spans) {
        const int top = half - s.h;
        const int y0 = top < 0 ? 0 : top, y1 = half + s.h < h ? half + s.h : h;
        const uint32_t step = (32u << 16) / (uint32_t)s.h;
        uint32_t frac = (uint32_t)(y0 - top) * step;
        byte *dest = buf + (size_t)y0 * pitch + s.x;
        for (int y = y0; y < y1; y++, dest += pitch, frac += step)
            *dest = s.src[frac >> 16];
    }

    for (const Sprite &sp : sc.sprites) {
        if (sp.scale <= 0)
            continue;
        const int size = 2 * sp.scale, x0 = sp.xcenter - sp.scale, top = half - sp.scale;
        const uint32_t step = (64u << 16) / (uint32_t)size;
        const int xa = x0 < 0 ? 0 : x0, xb = x0 + size < w ? x0 + size : w;
        const int ya = top < 0 ? 0 : top, yb = top + size < h ? top + size : h;
        for (int x = xa; x < xb; x++) {
            if (sp.clip >= 0 && sc.heights[x] > sp.clip)
                continue;
            const int i = (int)(((uint32_t)(x - x0) * step) >> 16);
            const byte *tex = sp.shape->tex[i];
            for (const auto &run : sp.shape->runs[i]) {
                // The rows whose texel falls in the run, clipped to the view.
                int y = top + (run.first * size + 63) / 64, end = top + (run.second * size + 63) / 64;
                if (y < ya)
                    y = ya;
                if (end > yb)
                    end = yb;
                uint32_t frac = (uint32_t)(y - top) * step;
                for (byte *dest = buf + (size_t)y * pitch + x; y < end; y++, dest += pitch, frac += step)
                    *dest = tex[frac >> 16];
            }
        }
    }
}

// The share of view pixels the reference draws as the frame does.
double sameShare;

Scene Harvest(const Place &p)
{
    Scene sc;
    sc.place = p;
    HarvestWalls(sc);
    HarvestSprites(sc);
    return sc;
}

double SameAsFrame(const Scene &sc)
{
    DrawFrame(sc.place);
    const std::vector<byte> frame = buffer;
    DrawReference(sc);
    size_t same = 0;
    for (size_t i = 0; i < buffer.size(); i++)
        same += frame[i] == buffer[i];
    return (double)same / (double)buffer.size();
}

// Sets up the level and a full-screen view of the given size, picks the
// places (the start and empty tiles spread over the map) and a spot close
// before a long wall, and reads back what each frame draws.
void Prepare(unsigned width, unsigned height)
{
    static unsigned curw, curh;
    if (curw == width && curh == height)
        return;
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
    pitch = (unsigned)viewwidth;
    buffer.assign((size_t)pitch * viewheight, 0);

    std::vector<Place> places;
    places.push_back({player->x, player->y, player->angle});
    int n = 0;
    for (int x = 4; x < 60; x += 7)
        for (int y = 5; y < 60; y += 9)
            if (!tilemap[x][y] && !actorat[x][y]) {
                places.push_back({(x << 16) + 0x8000, (y << 16) + 0x8000, (int16_t)((n * 53) % 360)});
                n++;
            }
    scenes.clear();
    shapes.clear();
    sameShare = 0;
    for (const Place &p : places) {
        scenes.push_back(Harvest(p));
        sameShare += SameAsFrame(scenes.back()) / (double)places.size();
    }

    // A fifth of a tile before the middle of seven walls in a row.
    bool found = false;
    for (int x = 1; x < 62 && !found; x++)
        for (int y = 4; y < 60 && !found; y++) {
            if (tilemap[x][y] || actorat[x][y])
                continue;
            bool wall = true;
            for (int dy = -3; dy <= 3; dy++)
                wall = wall && tilemap[x + 1][y + dy] && !(tilemap[x + 1][y + dy] & 0x80) && !tilemap[x][y + dy];
            if (wall) {
                worst = Harvest({(x << 16) + 0xc000, (y << 16) + 0x8000, 0});
                found = true;
            }
        }
    if (!found || (int)worst.spans.size() != viewwidth)
        Quit("bench: no wall fills the view");
    curw = width;
    curh = height;
}

void Counters(benchmark::State &state)
{
    state.counters["places"] = (double)scenes.size();
    state.counters["pixels"] = (double)viewwidth * viewheight;
}

void BM_Frame(benchmark::State &state)
{
    Prepare((unsigned)state.range(0), (unsigned)state.range(1));
    size_t i = 0;
    for (auto _ : state) {
        DrawFrame(scenes[i++ % scenes.size()].place);
        benchmark::ClobberMemory();
    }
    Counters(state);
}

void BM_Reference(benchmark::State &state)
{
    Prepare((unsigned)state.range(0), (unsigned)state.range(1));
    size_t i = 0;
    for (auto _ : state) {
        DrawReference(scenes[i++ % scenes.size()]);
        benchmark::ClobberMemory();
    }
    Counters(state);
}

// Frame and reference of the same scene one after the other; the counters
// are the mean times of each and frame / reference.
void TimeBoth(benchmark::State &state, const Scene *list, size_t count)
{
    using clock = std::chrono::steady_clock;
    double frame = 0, reference = 0;
    size_t i = 0;
    for (auto _ : state) {
        const Scene &sc = list[i++ % count];
        auto t0 = clock::now();
        DrawFrame(sc.place);
        benchmark::ClobberMemory();
        auto t1 = clock::now();
        DrawReference(sc);
        benchmark::ClobberMemory();
        auto t2 = clock::now();
        frame += std::chrono::duration<double, std::micro>(t1 - t0).count();
        reference += std::chrono::duration<double, std::micro>(t2 - t1).count();
    }
    const double n = (double)state.iterations();
    state.counters["frame_us"] = frame / n;
    state.counters["reference_us"] = reference / n;
    state.counters["ratio"] = frame / reference;
}

void BM_Ratio(benchmark::State &state)
{
    Prepare((unsigned)state.range(0), (unsigned)state.range(1));
    TimeBoth(state, scenes.data(), scenes.size());
    Counters(state);
    state.counters["same"] = sameShare;
}

void BM_WorstCase(benchmark::State &state)
{
    Prepare((unsigned)state.range(0), (unsigned)state.range(1));
    TimeBoth(state, &worst, 1);
    state.counters["pixels"] = (double)viewwidth * viewheight;
    state.counters["same"] = SameAsFrame(worst);
}

// The whole 8-bit buffer blitted to a screen surface of the given depth.
void BM_Present(benchmark::State &state)
{
    const int w = (int)state.range(0), h = (int)state.range(1), bits = (int)state.range(2);
    SDL_Surface *src = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 8, 0, 0, 0, 0);
    SDL_Surface *dst = bits == 8    ? SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 8, 0, 0, 0, 0)
                       : bits == 16 ? SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0xf800, 0x07e0, 0x001f, 0)
                                    : SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0xff0000, 0xff00, 0xff, 0);
    if (!src || !dst) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    SDL_SetColors(src, gamepal, 0, 256);
    if (bits == 8)
        SDL_SetColors(dst, gamepal, 0, 256);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            ((byte *)src->pixels)[y * src->pitch + x] = (byte)(x ^ y);
    for (auto _ : state) {
        SDL_BlitSurface(src, NULL, dst, NULL);
        benchmark::ClobberMemory();
    }
    state.counters["pixels"] = (double)w * h;
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
}

#define SIZES Args({320, 240})->Args({640, 480})->Args({1280, 960})->Args({1920, 1080})
BENCHMARK(BM_Frame)->SIZES->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Reference)->SIZES->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ratio)->SIZES->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorstCase)->SIZES->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Present)
    ->ArgsProduct({{320}, {240}, {8, 16, 32}})
    ->ArgsProduct({{640}, {480}, {8, 16, 32}})
    ->ArgsProduct({{1280}, {960}, {8, 16, 32}})
    ->ArgsProduct({{1920}, {1080}, {8, 16, 32}})
    ->Unit(benchmark::kMicrosecond);

} // namespace
