// The 3-D view's cost against the same picture drawn the simplest way, at
// four screen sizes in one run, for the build that includes this with
// RENDER_BENCH_SET naming its data set. The frame is the renderer's
// (ceiling and floor, walls, statics, actors and the weapon) on the set's
// first map. The reference draws that frame's own work plainly: ceiling and
// floor by one memset a row, the frame's wall spans (the same columns,
// heights and texture columns, read back from the frame) by a plain scaled
// loop, and its sprites, far to near, as plain scaled copies of their
// decoded shapes; both round texels as the frame does, so they draw the
// same picture ("same" is the share of equal pixels).
//
// Scenes: "plain" places spread over the map as it starts; "heavy" places
// on the same map with every door half open, a push-wall on the move and
// statics and guards added on the free floor, picked for the most sprites
// in view, and views of that door and that push-wall. Both are also timed
// with the frame presented (8-bit buffer to a 32-bit screen surface, not
// timed) between frames, so that the drawing starts from the caches play
// leaves it, and on a wall filling every column. Presenting alone is timed
// on an 8, 16 and 32-bit screen.
//
// The ratio benchmarks time frame and reference alternately, place by
// place, so that a machine shared with other work slows both alike; run
// with --benchmark_repetitions and read the medians. The target is a frame
// at most 1.5 times its reference at every size.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <vector>

#include "hv_act1.h"
#include "hv_act2.h"
#include "qd_clock.h"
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

// What one frame drew, for the reference to draw again; sprites far to near.
struct Scene {
    Place place;
    byte ceiling;
    std::vector<Span> spans;
    std::vector<int32_t> heights;   // wallheight of every column
    std::vector<Sprite> sprites;
};

enum Kind { PLAIN, HEAVY };

std::vector<Scene> scenes;
Scene worst;
std::vector<byte> buffer;
unsigned pitch;
std::map<int, Shape> shapes;
double sameShare, spriteMean;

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

// The frame's sprites, by the rules the sprite pass collects and orders
// them by: statics, then actors, at most the list's 249, drawn from the
// lowest height up with ties in that order; the weapon last.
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
    if (sc.sprites.size() > MAXVISABLE - 1)
        sc.sprites.resize(MAXVISABLE - 1);
    std::stable_sort(sc.sprites.begin(), sc.sprites.end(),
                     [](const Sprite &a, const Sprite &b) { return a.clip < b.clip; });
    if (gamestate.weapon >= 0)
        sc.sprites.push_back({viewwidth / 2, (viewheight + 1) >> 1, -1,
                              Decode(weaponscale[gamestate.weapon] + gamestate.weaponframe)});
}

// a / b in 24.40 fixed point, rounded up. Summed n times from a rounded-up
// start it stays above the exact value by less than n / 2^40, so its whole
// part is exact while n times the divisor stays below 2^40.
inline uint64_t Frac40(uint64_t a, uint64_t b)
{
    return ((a << 40) + b - 1) / b;
}

void DrawReference(const Scene &sc)
{
    const int w = viewwidth, h = viewheight, half = h / 2;
    byte *buf = buffer.data();
    for (int y = 0; y < h; y++)
        memset(buf + (size_t)y * pitch, y < half ? sc.ceiling : FLOORCOLOUR, (size_t)w);

    // Row r of a post 2h tall shows texel (32r + 31) / h: the frame's 63 -
    // 32k / h counted from the bottom row.
    for (const Span &s : sc.spans) {
        const int top = half - s.h;
        const int y0 = top < 0 ? 0 : top, y1 = half + s.h < h ? half + s.h : h;
        const uint64_t step = Frac40(32, (uint64_t)s.h);
        uint64_t frac = Frac40(32 * (uint64_t)(y0 - top) + 31, (uint64_t)s.h);
        byte *dest = buf + (size_t)y0 * pitch + s.x;
        for (int y = y0; y < y1; y++, dest += pitch, frac += step)
            *dest = s.src[frac >> 40];
    }

    // A sprite 2s pixels across shows, d pixels from its edge, texel
    // (64d + 63) / 2s, across and down alike.
    for (const Sprite &sp : sc.sprites) {
        if (sp.scale <= 0)
            continue;
        const int size = 2 * sp.scale, x0 = sp.xcenter - sp.scale, top = half - sp.scale;
        const uint64_t step = Frac40(64, (uint64_t)size);
        const int xa = x0 < 0 ? 0 : x0, xb = x0 + size < w ? x0 + size : w;
        uint64_t colfrac = Frac40(64 * (uint64_t)(xa - x0) + 63, (uint64_t)size);
        for (int x = xa; x < xb; x++, colfrac += step) {
            if (sp.clip >= 0 && sc.heights[x] > sp.clip)
                continue;
            const int i = (int)(colfrac >> 40);
            const byte *tex = sp.shape->tex[i];
            for (const auto &run : sp.shape->runs[i]) {
                // The rows whose texel falls in the run, clipped to the view.
                int y = top + ((run.first * size) >> 6), end = top + ((run.second * size) >> 6);
                if (y < 0)
                    y = 0;
                if (end > h)
                    end = h;
                if (y >= end)
                    continue;
                uint64_t frac = Frac40(64 * (uint64_t)(y - top) + 63, (uint64_t)size);
                for (byte *dest = buf + (size_t)y * pitch + x; y < end; y++, dest += pitch, frac += step)
                    *dest = tex[frac >> 40];
            }
        }
    }
}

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

bool Free(int x, int y)
{
    return x > 0 && y > 0 && x < MAPSIZE - 1 && y < MAPSIZE - 1 && !tilemap[x][y] && !actorat[x][y];
}

int16_t Degrees(int dir)
{
    return (int16_t)(dir == 0 ? 90 : dir == 1 ? 0 : dir == 2 ? 270 : 180);
}

// The heavy places' level: looking at the pushed block from the tile its
// pusher stood on, and at the first door that has free floor two tiles
// before it.
std::vector<Place> heavyViews;

void MakeHeavy(void)
{
    heavyViews.clear();
    for (int i = 0; i < doornum; i++)
        doorposition[i] = 0x8000;
    for (int i = 0; i < doornum && heavyViews.empty(); i++) {
        const doorobjstruct &d = doorobjlist[i];
        for (int side = -2; side <= 2 && heavyViews.empty(); side += 4) {
            const int x = d.cellx + (d.vertical ? side : 0), y = d.celly + (d.vertical ? 0 : side);
            if (Free(x, y))
                heavyViews.push_back({(x << 16) + 0x8000, (y << 16) + 0x6000,
                                      (int16_t)(d.vertical ? (side < 0 ? 0 : 180) : (side < 0 ? 270 : 90))});
        }
    }
    bool pushed = false;
    for (int x = 1; x < MAPSIZE - 1 && !pushed; x++)
        for (int y = 1; y < MAPSIZE - 1 && !pushed; y++) {
            if (GetMapPlane(1, x, y) != PUSHABLETILE || !tilemap[x][y])
                continue;
            for (int d = 0; d < 4 && !pushed; d++) {
                const int bx = x - dirs[d][0], by = y - dirs[d][1];
                if (!actorat[x + dirs[d][0]][y + dirs[d][1]] && Free(bx, by)) {
                    PushWall(x, y, d);
                    tics = 64;   // half way into the next tile
                    MovePWalls();
                    tics = 1;
                    heavyViews.push_back({(bx << 16) + 0x7000, (by << 16) + 0x9000, Degrees(d)});
                    pushed = true;
                }
            }
        }
    if (!pushed || heavyViews.size() != 2)
        Quit("bench: the map has no push-wall or no door to look at");

    // Statics of every kind and guards in every direction on the free floor
    // (leaving the tiles before the door and the block free), until the lists
    // are nearly full.
    int kind = 0, guards = 0;
    for (int x = 1; x < MAPSIZE - 1; x++)
        for (int y = 1; y < MAPSIZE - 1; y++) {
            if (!Free(x, y) || (x == player->cellx && y == player->celly))
                continue;
            bool view = false;
            for (const Place &p : heavyViews)
                view = view || (abs((p.x >> 16) - x) <= 1 && abs((p.y >> 16) - y) <= 1);
            if (view)
                continue;
            if ((x + 2 * y) % 3 == 0 && laststatobj < &statobjlist[MAXSTATS - 8]) {
                SpawnStatic(x, y, kind++ % NUMSTATINFO);
            } else if ((3 * x + y) % 4 == 0 && guards < MAXACTORS - 20) {
                SpawnStand(enemy_guard, x, y, (x + y) % 4);
                guards++;
            }
        }
}

// Sets up the level and a full-screen view of the given size, picks the
// places (plain: the start and free tiles spread over the map; heavy: the
// views above and the places that see the most sprites) and a spot close
// before a long wall, and reads back what each frame draws.
void Prepare(unsigned width, unsigned height, Kind kind)
{
    static unsigned curw, curh;
    static int curkind = -1;
    if (curw == width && curh == height && curkind == (int)kind)
        return;
    static bool opened = false;
    if (!opened) {
        CLK_Clock.sleep = [](Uint32) {};
        viewshot::OpenDataSet(KORVATH_DATA_DIR "/" RENDER_BENCH_SET);
        opened = true;
    }
    viewshot::Shot shot;
    shot.width = width;
    shot.height = height;
    shot.viewsize = 21;
    shot.prepare = kind == HEAVY ? MakeHeavy : nullptr;
    SDL_FreeSurface(viewshot::Render(shot));
    pitch = (unsigned)viewwidth;
    buffer.assign((size_t)pitch * viewheight, 0);

    std::vector<Place> places;
    if (kind == PLAIN) {
        places.push_back({player->x, player->y, player->angle});
        int n = 0;
        for (int x = 4; x < 60; x += 7)
            for (int y = 5; y < 60; y += 9)
                if (!tilemap[x][y] && !actorat[x][y]) {
                    places.push_back({(x << 16) + 0x8000, (y << 16) + 0x8000, (int16_t)((n * 53) % 360)});
                    n++;
                }
    } else {
        // Of the free tiles on a grid, looking eight ways, those that draw
        // the most sprites.
        std::vector<std::pair<int, Place>> seen;
        for (int x = 2; x < 62; x += 3)
            for (int y = 2; y < 62; y += 3)
                if (Free(x, y))
                    for (int a = 0; a < 360; a += 45) {
                        const Place p = {(x << 16) + 0x8000, (y << 16) + 0x8000, (int16_t)a};
                        DrawFrame(p);
                        seen.push_back({(int)(visptr - vislist), p});
                    }
        std::stable_sort(seen.begin(), seen.end(),
                         [](const std::pair<int, Place> &a, const std::pair<int, Place> &b) { return a.first > b.first; });
        places = heavyViews;
        for (size_t i = 0; i < seen.size() && places.size() < 16; i++)
            places.push_back(seen[i].second);
    }
    scenes.clear();
    shapes.clear();
    sameShare = spriteMean = 0;
    for (const Place &p : places) {
        scenes.push_back(Harvest(p));
        sameShare += SameAsFrame(scenes.back()) / (double)places.size();
        spriteMean += (double)(scenes.back().sprites.size() - 1) / (double)places.size();
    }

    curw = width;
    curh = height;
    curkind = (int)kind;
    if (kind == HEAVY)
        return;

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
}

void Counters(benchmark::State &state)
{
    state.counters["places"] = (double)scenes.size();
    state.counters["pixels"] = (double)viewwidth * viewheight;
    state.counters["sprites"] = spriteMean;
}

void BM_Frame(benchmark::State &state)
{
    Prepare((unsigned)state.range(0), (unsigned)state.range(1), PLAIN);
    size_t i = 0;
    for (auto _ : state) {
        DrawFrame(scenes[i++ % scenes.size()].place);
        benchmark::ClobberMemory();
    }
    Counters(state);
}

void BM_Reference(benchmark::State &state)
{
    Prepare((unsigned)state.range(0), (unsigned)state.range(1), PLAIN);
    size_t i = 0;
    for (auto _ : state) {
        DrawReference(scenes[i++ % scenes.size()]);
        benchmark::ClobberMemory();
    }
    Counters(state);
}

// The view buffer as an 8-bit surface and a 32-bit screen of its size.
struct Screen {
    SDL_Surface *src, *dst;
};

Screen OpenScreen(void)
{
    Screen s;
    s.src = SDL_CreateRGBSurfaceFrom(buffer.data(), viewwidth, viewheight, 8, (int)pitch, 0, 0, 0, 0);
    s.dst = SDL_CreateRGBSurface(SDL_SWSURFACE, viewwidth, viewheight, 32, 0xff0000, 0xff00, 0xff, 0);
    if (!s.src || !s.dst)
        Quit("bench: no surface: %s", SDL_GetError());
    SDL_SetColors(s.src, gamepal, 0, 256);
    return s;
}

void CloseScreen(Screen &s)
{
    SDL_FreeSurface(s.src);
    SDL_FreeSurface(s.dst);
}

// Frame and reference of the same scene one after the other; the counters
// are the mean times of each and frame / reference, and the same ratio of
// each scene's fastest frame and reference (on a machine shared with other
// work the fastest is the one the others disturbed least). With a screen,
// each drawing is presented (untimed) before the next one starts.
void TimeBoth(benchmark::State &state, const Scene *list, size_t count, Screen *screen)
{
    using clock = std::chrono::steady_clock;
    double frame = 0, reference = 0, present = 0;
    std::vector<double> fastframe(count, 1e30), fastreference(count, 1e30);
    size_t i = 0;
    for (auto _ : state) {
        const size_t n = i++ % count;
        const Scene &sc = list[n];
        auto t0 = clock::now();
        DrawFrame(sc.place);
        benchmark::ClobberMemory();
        auto t1 = clock::now();
        if (screen)
            SDL_BlitSurface(screen->src, NULL, screen->dst, NULL);
        auto t2 = clock::now();
        DrawReference(sc);
        benchmark::ClobberMemory();
        auto t3 = clock::now();
        if (screen)
            SDL_BlitSurface(screen->src, NULL, screen->dst, NULL);
        const double f = std::chrono::duration<double, std::micro>(t1 - t0).count();
        const double r = std::chrono::duration<double, std::micro>(t3 - t2).count();
        frame += f;
        reference += r;
        present += std::chrono::duration<double, std::micro>(t2 - t1).count();
        fastframe[n] = std::min(fastframe[n], f);
        fastreference[n] = std::min(fastreference[n], r);
    }
    const double n = (double)state.iterations();
    state.counters["frame_us"] = frame / n;
    state.counters["reference_us"] = reference / n;
    state.counters["ratio"] = frame / reference;
    double ff = 0, fr = 0;
    for (size_t k = 0; k < count && (benchmark::IterationCount)k < state.iterations(); k++) {
        ff += fastframe[k];
        fr += fastreference[k];
    }
    state.counters["ratio_fastest"] = fr > 0 ? ff / fr : 0;
    if (screen)
        state.counters["present_us"] = present / n;
}

void Ratio(benchmark::State &state, Kind kind, bool present)
{
    Prepare((unsigned)state.range(0), (unsigned)state.range(1), kind);
    Screen screen = OpenScreen();
    TimeBoth(state, scenes.data(), scenes.size(), present ? &screen : nullptr);
    CloseScreen(screen);
    Counters(state);
    state.counters["same"] = sameShare;
}

void BM_Ratio(benchmark::State &state) { Ratio(state, PLAIN, false); }
void BM_RatioPresented(benchmark::State &state) { Ratio(state, PLAIN, true); }
void BM_Heavy(benchmark::State &state) { Ratio(state, HEAVY, false); }
void BM_HeavyPresented(benchmark::State &state) { Ratio(state, HEAVY, true); }

void BM_WorstCase(benchmark::State &state)
{
    Prepare((unsigned)state.range(0), (unsigned)state.range(1), PLAIN);
    TimeBoth(state, &worst, 1, nullptr);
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
BENCHMARK(BM_RatioPresented)->SIZES->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Heavy)->SIZES->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HeavyPresented)->SIZES->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorstCase)->SIZES->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Present)
    ->ArgsProduct({{320}, {240}, {8, 16, 32}})
    ->ArgsProduct({{640}, {480}, {8, 16, 32}})
    ->ArgsProduct({{1280}, {960}, {8, 16, 32}})
    ->ArgsProduct({{1920}, {1080}, {8, 16, 32}})
    ->Unit(benchmark::kMicrosecond);

} // namespace
