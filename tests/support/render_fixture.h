// A small page file and view set-up for renderer tests and tools: wall
// textures whose texels tell which page and column they come from, solid
// sprites, and a blank level to draw hand-made maps into. Header-only, so
// that only the programs that use it link the renderer.
#ifndef TEST_RENDER_FIXTURE_H
#define TEST_RENDER_FIXTURE_H

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "bytes.h"
#include "child.h"
#include "hv_act1.h"
#include "hv_def.h"
#include "hv_draw.h"
#include "hv_main.h"
#include "hv_play.h"
#include "qd_ca.h"
#include "qd_pm.h"
#include "qd_vl.h"
#include "screen_fixture.h"

namespace render_fixture {

using ::Bytes;
using screen_fixture::OpenScreen;

// Wall pages of the fixture: texel (column c, row r) is c in the upper half
// (r < 32) and PageMark(page) in the lower half.
constexpr int kWallPages = 16;
static inline uint8_t PageMark(int page) { return (uint8_t)(64 + page); }

// A buffer for the view window, filled by DrawView (walls, sprites, weapon;
// nothing is presented) or DrawWalls.
struct ViewBuffer {
    std::vector<uint8_t> pixels;
    unsigned pitch = 0;
    uint8_t At(int x, int y) const { return pixels[(size_t)y * pitch + x]; }
};

// Summary of the helpers below:
//   CodedWall(page)              a wall page coded as above
//   SpritePage(colours, mask)    a sprite page from a 64 x 64 cell, row by row
//   SolidSprite(colour, l, r, t, b)  one colour over a rectangle of the cell
//   PageFile(walls, sprites)     a page file (an empty entry is an absent page)
//   StandardPageFile(n, extra)   kWallPages coded walls, sprites 0..n-1 solid
//                                colour 128 + (n & 63) unless given in extra
//   LoadPageFile(file)           writes vswap.tst to a fresh folder, PM_Startup
//   OpenScreen(w, h)             the real 8-bit window
//   StartPagesAndScreen()        StandardPageFile(8) and a 320 x 240 window
//   StopPagesAndScreen()         shuts both down
//   SetupView(w, h, size)        screen size, tables, per-column tables, view
//   ClearLevel(x, y, angle)      an empty level with only the player


inline Bytes CodedWall(int page)
{
    Bytes w(4096);
    for (int c = 0; c < 64; c++)
        for (int r = 0; r < 64; r++)
            w[c * 64 + r] = r < 32 ? (uint8_t)c : PageMark(page);
    return w;
}

inline Bytes SpritePage(const uint8_t *colours, const uint8_t *mask)
{
    int first = -1, last = -1;
    for (int c = 0; c < 64; c++)
        for (int r = 0; r < 64; r++)
            if (mask[r * 64 + c]) {
                if (first < 0)
                    first = c;
                last = c;
            }
    if (first < 0) // nothing opaque: one empty column
        first = last = 0;

    // Header and column table, then every column's post list, then pixels.
    const int ncols = last - first + 1;
    std::vector<Bytes> lists(ncols);
    std::vector<std::vector<std::pair<int, int>>> runs(ncols);
    for (int c = first; c <= last; c++)
        for (int r = 0; r < 64;) {
            if (!mask[r * 64 + c]) {
                r++;
                continue;
            }
            int s = r;
            while (r < 64 && mask[r * 64 + c])
                r++;
            runs[c - first].push_back({s, r});
        }
    size_t pos = 4 + 2 * ncols;
    std::vector<size_t> listpos(ncols);
    for (int i = 0; i < ncols; i++) {
        listpos[i] = pos;
        pos += 6 * runs[i].size() + 2;
    }
    Bytes page;
    Put16(page, (uint16_t)first);
    Put16(page, (uint16_t)last);
    for (int i = 0; i < ncols; i++)
        Put16(page, (uint16_t)listpos[i]);
    size_t pixelpos = pos;
    Bytes pixels;
    for (int i = 0; i < ncols; i++) {
        for (auto &run : runs[i]) {
            size_t base = pixelpos + pixels.size() - run.first;
            Put16(page, (uint16_t)(run.second * 2));
            Put16(page, (uint16_t)(int16_t)base);
            Put16(page, (uint16_t)(run.first * 2));
            for (int r = run.first; r < run.second; r++)
                pixels.push_back(colours[r * 64 + first + i]);
        }
        Put16(page, 0);
    }
    page.insert(page.end(), pixels.begin(), pixels.end());
    return page;
}

inline Bytes SolidSprite(uint8_t colour, int left = 0, int right = 63, int top = 0, int bottom = 63)
{
    std::vector<uint8_t> colours(4096, colour), mask(4096, 0);
    for (int r = top; r <= bottom; r++)
        for (int c = left; c <= right; c++)
            mask[r * 64 + c] = 1;
    return SpritePage(colours.data(), mask.data());
}

inline Bytes PageFile(const std::vector<Bytes> &walls, const std::vector<Bytes> &sprites)
{
    std::vector<const Bytes *> pages;
    for (auto &w : walls)
        pages.push_back(&w);
    for (auto &s : sprites)
        pages.push_back(&s);
    const Bytes sound(100, 128);
    Bytes info;
    Put16(info, 0);
    Put16(info, (uint16_t)sound.size());
    pages.push_back(&sound);
    pages.push_back(&info);

    const uint32_t n = (uint32_t)pages.size();
    Bytes file;
    Put16(file, (uint16_t)n);
    Put16(file, (uint16_t)walls.size());
    Put16(file, (uint16_t)(walls.size() + sprites.size()));
    uint32_t offset = 6 + 6 * n;
    for (uint32_t i = 0; i < n; i++) {
        Put32(file, pages[i]->empty() ? 0 : offset);
        offset += (uint32_t)pages[i]->size();
    }
    for (uint32_t i = 0; i < n; i++)
        Put16(file, (uint16_t)pages[i]->size());
    for (uint32_t i = 0; i < n; i++)
        file.insert(file.end(), pages[i]->begin(), pages[i]->end());
    return file;
}

inline Bytes StandardPageFile(int spritecount, const std::vector<std::pair<int, Bytes>> &sprites = {})
{
    std::vector<Bytes> walls;
    for (int i = 0; i < kWallPages; i++)
        walls.push_back(CodedWall(i));
    std::vector<Bytes> sprs(spritecount);
    for (int i = 0; i < spritecount; i++)
        sprs[i] = SolidSprite((uint8_t)(128 + (i & 63)));
    for (auto &s : sprites)
        sprs[s.first] = s.second;
    return PageFile(walls, sprs);
}

inline void LoadPageFile(const Bytes &file)
{
    std::string dir = MakeTempDir("render_pages");
    WriteFileBytes(dir + "/vswap.tst", std::string(file.begin(), file.end()));
    snprintf(extension, sizeof extension, "tst");
    ScopedCwd cwd(dir);
    if (PMPages)
        PM_Shutdown();
    StartupQd(SU_PAGES, NULL);
}

// A suite's standard page file (eight sprites) and a 320 x 240 window;
// false (SDL_GetError says why) when video fails.
inline bool StartPagesAndScreen()
{
    LoadPageFile(StandardPageFile(8));
    return OpenScreen(320, 240);
}

inline void StopPagesAndScreen()
{
    PM_Shutdown();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

inline void SetupView(unsigned width, unsigned height, int size)
{
    screenWidth = width;
    screenHeight = height;
    scaleFactor = width / 320 < height / 200 ? width / 320 : height / 200;
    free(pixelangle);
    free(wallheight);
    pixelangle = (int16_t *)calloc(width, sizeof(int16_t));
    wallheight = (int32_t *)calloc(width, sizeof(int32_t));
    viewsize = size;
    StartupQd(SU_VIEW, NULL);
}

inline void ClearLevel(double x, double y, int angle)
{
    memset(tilemap, 0, sizeof(tilemap));
    memset(actorat, 0, sizeof(actorat));
    memset(spotvis, 0, sizeof(spotvis));
    memset(doorposition, 0, sizeof(doorposition));
    memset(doorobjlist, 0, sizeof(doorobjlist));
    pwallstate = pwallpos = pwallx = pwally = 0;
    pwalldir = pwalltile = 0;
    InitActorList();
    InitDoorList();
    InitStaticList();
    player->x = (int32_t)(x * 65536);
    player->y = (int32_t)(y * 65536);
    player->cellx = (uint16_t)(player->x >> 16);
    player->celly = (uint16_t)(player->y >> 16);
    player->angle = (int16_t)angle;
    gamestate.episode = 0;
    mapon = 0;
    gamestate.weapon = -1;
    gamestate.victoryflag = 0;
    demorecord = demoplayback = false;
}

inline void BindBuffer(ViewBuffer &buf)
{
    buf.pitch = (unsigned)viewwidth + 7; // a pitch wider than the view catches row mix-ups
    buf.pixels.assign((size_t)buf.pitch * viewheight, 0);
    vbuf = buf.pixels.data();
    vbufPitch = buf.pitch;
}

inline void DrawWalls(ViewBuffer &buf)
{
    BindBuffer(buf);
    memset(spotvis, 0, sizeof(spotvis));
    spotvis[player->cellx][player->celly] = 1;
    CalcViewVariables();
    VGAClearScreen();
    WallRefresh();
}

inline void DrawView(ViewBuffer &buf)
{
    DrawWalls(buf);
    DrawScaleds();
    DrawPlayerWeapon();
}

} // namespace render_fixture

#endif
