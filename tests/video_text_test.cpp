// Fonts, pictures, tiles and latched pictures in 320 x 200 units.
#include <gtest/gtest.h>

#include <stdlib.h>

#include "child.h"
#include "huff_fixture.h"
#include "hv_main.h"
#include "qd_ca.h"
#include "qd_vh.h"
#include "qd_vl.h"
#include "screen_fixture.h"
#include "test_clock.h"

namespace {

void StartVideo(unsigned w, unsigned h)
{
    screen_fixture::OpenScreen(w, h);
    SDL_FillRect(screenBuffer, NULL, 0);
}

byte Pixel(int x, int y) { return ((const byte *)screenBuffer->pixels)[y * bufferPitch + x]; }

long CountColor(byte color)
{
    long n = 0;
    for (unsigned y = 0; y < screenHeight; y++)
        for (unsigned x = 0; x < screenWidth; x++)
            n += Pixel(x, y) == color;
    return n;
}

byte *Copy(const hf::Bytes &b)
{
    byte *p = (byte *)malloc(b.size());
    memcpy(p, b.data(), b.size());
    return p;
}

// Height 3: 'A' is two columns with a hole, 'B' three solid columns, ' ' four
// empty ones, 'Z' has no width, 'W' is the widest a glyph may be, and the
// control character 1 is one solid column.
void LoadTestFont()
{
    std::vector<hf::FontGlyph> g(256);
    g['A'] = {2, {1, 0, 1, 1, 0, 1}};
    g['B'] = {3, hf::Bytes(9, 1)};
    g[' '] = {4, hf::Bytes(12, 0)};
    g['Z'] = {0, {}};
    g['W'] = {127, hf::Bytes(3 * 127, 1)};
    g[1] = {1, {1, 1, 1}};
    free(grsegs[STARTFONT]);
    grsegs[STARTFONT] = Copy(hf::FontChunk(3, g));
    fontnumber = 0;
}

// The test font is the program's cached font 0 only while a font test runs: a
// later test finds the chunk as the file left it.
struct VideoFont : ::testing::Test {
    void TearDown() override { UNCACHEGRCHUNK(STARTFONT); }
};

} // namespace

TEST_F(VideoFont, MeasuresTheSumOfTheWidths)
{
    LoadTestFont();
    word w = 99, h = 99;
    VW_MeasurePropString("", &w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 3);
    VW_MeasurePropString("AB", &w, &h);
    EXPECT_EQ(w, 5);
    VW_MeasurePropString("A Z\x01", &w, &h);
    EXPECT_EQ(w, 7);
    // The sum is kept in 16 bits.
    std::string wide(600, 'W');
    VWL_MeasureString(wide.c_str(), &w, &h, (const fontstruct *)grsegs[STARTFONT]);
    EXPECT_EQ(w, (word)(600 * 127));
}

TEST_F(VideoFont, DrawsInkOnlyAndAdvancesPx)
{
    LoadTestFont();
    for (unsigned s : {1u, 2u, 3u}) {
        StartVideo(320 * s, 240 * s);
        SDL_FillRect(screenBuffer, NULL, 7);
        px = 10;
        py = 20;
        fontcolor = 14;
        VWB_DrawPropString("AZB");
        EXPECT_EQ(px, 15);
        // 'A': column 0 rows 0 and 1, column 1 rows 1 and 2; then 'B' solid.
        const int ink[3][5] = {{1, 0, 1, 1, 1}, {1, 1, 1, 1, 1}, {0, 1, 1, 1, 1}};
        for (int r = 0; r < 3; r++)
            for (int c = 0; c < 5; c++)
                for (unsigned dy = 0; dy < s; dy++)
                    for (unsigned dx = 0; dx < s; dx++)
                        EXPECT_EQ(Pixel((10 + c) * s + dx, (20 + r) * s + dy), ink[r][c] ? 14 : 7)
                            << "scale " << s << " row " << r << " col " << c;
        EXPECT_EQ(CountColor(14), 13L * s * s);

        // Nothing to draw: px stays.
        px = 40;
        VWB_DrawPropString("");
        VWB_DrawPropString("Z");
        EXPECT_EQ(px, 40);
        // A control character is just another glyph.
        VWB_DrawPropString("\x01");
        EXPECT_EQ(px, 41);
        EXPECT_EQ(Pixel(40 * s, 20 * s), 14);
    }
}

TEST_F(VideoFont, TextPastTheEdgesIsClipped)
{
    LoadTestFont();
    for (unsigned s : {1u, 2u}) {
        StartVideo(320 * s, 200 * s);
        const unsigned w = screenWidth, h = screenHeight;
        fontcolor = 9;
        // Right edge: only the first column of 'B' fits; the rest must not wrap
        // into the start of the following rows.
        px = 319;
        py = 50;
        VWB_DrawPropString("B");
        EXPECT_EQ(px, 322);
        EXPECT_EQ(Pixel(w - 1, 50 * s), 9);
        EXPECT_EQ(CountColor(9), 3L * s * s);

        // Bottom edge, far past the right and with a glyph of width 127.
        SDL_FillRect(screenBuffer, NULL, 0);
        px = 250;
        py = 199;
        VWB_DrawPropString("WWWW");
        EXPECT_EQ(px, 250 + 4 * 127);
        EXPECT_EQ(Pixel(w - 1, h - 1), 9);
        EXPECT_EQ(CountColor(9), 70L * s * s);
        // Left of the screen.
        SDL_FillRect(screenBuffer, NULL, 0);
        px = -2;
        py = 0;
        VWB_DrawPropString("B");
        EXPECT_EQ(CountColor(9), 3L * s * s);
    }
}

namespace {

// An 8 x 2 picture, pixel (x, y) = 10 * y + x + 1, in planes.
hf::Bytes kRows = [] {
    hf::Bytes r;
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 8; x++)
            r.push_back((uint8_t)(10 * y + x + 1));
    return r;
}();

} // namespace

TEST(VideoPictures, DrawPicAlignsXToEightUnits)
{
    picsizestruct sizes[NUMPICS] = {};
    sizes[0] = {8, 2};
    pictable = sizes;
    free(grsegs[STARTPICS]);
    grsegs[STARTPICS] = Copy(hf::Planar(kRows, 8, 2));
    for (unsigned s : {1u, 2u, 3u}) {
        StartVideo(320 * s, 240 * s);
        VWB_DrawPic(13, 5, STARTPICS);
        EXPECT_EQ(Pixel(8 * s, 5 * s), 1);
        EXPECT_EQ(Pixel(15 * s + s - 1, 6 * s + s - 1), 18);
        EXPECT_EQ(Pixel(8 * s - 1, 5 * s), 0);

        SDL_FillRect(screenBuffer, NULL, 0);
        VWB_DrawPicScaledCoord(13, 5, STARTPICS);
        EXPECT_EQ(Pixel(13, 5), 1);
        EXPECT_EQ(Pixel(12, 5), 0);
        EXPECT_EQ(Pixel(13 + 8 * s - 1, 5 + 2 * s - 1), 18);
    }
    pictable = NULL;
    UNCACHEGRCHUNK(STARTPICS);
}

namespace {

const int kLatchCount = LATCHPICS_LUMP_END - LATCHPICS_LUMP_START + 1;

int LatchWidth(int k) { return 4 * (1 + k % 3); }
int LatchHeight(int k) { return 1 + k % 5; }
byte LatchPixel(int k, int x, int y) { return (byte)(k * 3 + x * 5 + y * 11 + 1); }

// Graphics files with a size table, the tiles and every latched picture.
std::string WriteLatchFiles(const char *ext)
{
    std::vector<hf::Chunk> chunks(NUMCHUNKS);
    hf::Bytes table(NUMPICS * 4, 0);
    for (int i = 0; i < NUMPICS; i++) {
        hf::PutS16(table, 4 * i, 4);
        hf::PutS16(table, 4 * i + 2, 1);
    }
    for (int k = 0; k < kLatchCount; k++) {
        int n = LATCHPICS_LUMP_START + k;
        hf::PutS16(table, 4 * (n - STARTPICS), LatchWidth(k));
        hf::PutS16(table, 4 * (n - STARTPICS) + 2, LatchHeight(k));
        hf::Bytes rows;
        for (int y = 0; y < LatchHeight(k); y++)
            for (int x = 0; x < LatchWidth(k); x++)
                rows.push_back(LatchPixel(k, x, y));
        chunks[n] = {true, hf::Planar(rows, LatchWidth(k), LatchHeight(k))};
    }
    chunks[STRUCTPIC] = {true, table};
    // Tile t, pixel (x, y) = t + 8 * y + x, each tile in planes.
    hf::Bytes tiles;
    for (int t = 0; t < NUMTILE8; t++) {
        hf::Bytes rows;
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 8; x++)
                rows.push_back((uint8_t)(t + 8 * y + x));
        hf::Bytes p = hf::Planar(rows, 8, 8);
        tiles.insert(tiles.end(), p.begin(), p.end());
    }
    chunks[STARTTILE8] = {true, tiles};
    std::string dir = MakeTempDir("latches");
    hf::WriteGrFiles(dir, ext, hf::BuildGrFiles(chunks, NUMCHUNKS + 1, STARTTILE8));
    return dir;
}

} // namespace

TEST(VideoLatches, LoadLatchMemBuildsTheTileAndPictureSurfaces)
{
    std::string dir = WriteLatchFiles("tst");
    ScopedCwd cwd(dir);
    snprintf(graphext, sizeof(graphext), "tst");
    param_ignorenumchunks = true;
    StartVideo(640, 480);
    CAL_SetupGrFile();
    LoadLatchMem();

    SDL_Surface *tiles = latchpics[0];
    ASSERT_NE(tiles, nullptr);
    EXPECT_EQ(tiles->w, 64);
    EXPECT_EQ(tiles->h, 72);
    const byte *tp = (const byte *)tiles->pixels;
    for (int t : {0, 9, 71})
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 8; x++)
                ASSERT_EQ(tp[((t / 8) * 8 + y) * tiles->pitch + (t % 8) * 8 + x], (byte)(t + 8 * y + x))
                    << "tile " << t;
    EXPECT_EQ(latchpics[1], nullptr);
    for (int k = 0; k < kLatchCount; k++) {
        SDL_Surface *pic = latchpics[2 + k];
        ASSERT_NE(pic, nullptr) << k;
        EXPECT_EQ(pic->w, LatchWidth(k));
        EXPECT_EQ(pic->h, LatchHeight(k));
        EXPECT_EQ(pic->format->BitsPerPixel, 8);
        const byte *pp = (const byte *)pic->pixels;
        EXPECT_EQ(pp[(LatchHeight(k) - 1) * pic->pitch + LatchWidth(k) - 1],
                  LatchPixel(k, LatchWidth(k) - 1, LatchHeight(k) - 1));
        EXPECT_EQ(grsegs[LATCHPICS_LUMP_START + k], nullptr);
    }
    EXPECT_EQ(latchpics[2 + kLatchCount], nullptr);
    EXPECT_EQ(grsegs[STARTTILE8], nullptr);

    // Scale 2: x counts in units of 8.
    const int k = 2; // 12 x 3
    LatchDrawPic(2, 3, LATCHPICS_LUMP_START + k);
    EXPECT_EQ(Pixel(32, 6), LatchPixel(k, 0, 0));
    EXPECT_EQ(Pixel(32 + 2 * 12 - 1, 6 + 2 * 3 - 1), LatchPixel(k, 11, 2));
    EXPECT_EQ(Pixel(31, 6), 0);
    LatchDrawPicScaledCoord(2, 3, LATCHPICS_LUMP_START + k);
    EXPECT_EQ(Pixel(16, 3), LatchPixel(k, 0, 0));
    EXPECT_EQ(Pixel(16 + 23, 3 + 5), LatchPixel(k, 11, 2));

    VWB_DrawTile8(5, 7, 9);
    EXPECT_EQ(Pixel(10, 14), 9);
    EXPECT_EQ(Pixel(10 + 15, 14 + 15), 9 + 8 * 7 + 7);
    EXPECT_EQ(Pixel(9, 14), 0);
    CA_Shutdown();
}

TEST(VideoLatches, LatchedPictureMissingFromTheFileEnds)
{
    std::string dir = WriteLatchFiles("tst");
    // Remove the last latched picture's offset: absent.
    std::string head = ReadFileBytes(dir + "/vgahead.tst");
    for (int i = 0; i < 3; i++)
        head[LATCHPICS_LUMP_END * 3 + i] = (char)0xFF;
    WriteFileBytes(dir + "/vgahead.tst", head);
    ScopedCwd cwd(dir);
    ChildResult r = RunChild([] {
        test_clock::Use(0);
        snprintf(graphext, sizeof(graphext), "tst");
        param_ignorenumchunks = true;
        StartVideo(320, 240);
        CAL_SetupGrFile();
        LoadLatchMem();
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("vgagraph.tst: chunk " + std::to_string(LATCHPICS_LUMP_END) + " is missing!\n"),
              std::string::npos)
        << r.out;
}

// Picture numbers may be computed from data and fonts may be absent from the
// file: nothing is drawn from an empty or foreign slot.
TEST(VideoPictures, ChunksThatCannotBeDrawnEndWithAMessage)
{
    std::string dir = WriteLatchFiles("tst"); // no fonts, no pictures below the latched ones
    const std::string first = std::to_string(LATCHPICS_LUMP_START);
    const struct {
        const char *name;
        void (*draw)();
        std::string message;
    } cases[] = {
        {"absent picture", [] { CA_CacheGrChunk(STARTPICS); VWB_DrawPic(0, 0, STARTPICS); },
         "vgagraph.tst: chunk 3 is missing!"},
        {"absent picture, screen units", [] { VWB_DrawPicScaledCoord(0, 0, STARTPICS + 1); },
         "vgagraph.tst: chunk 4 is missing!"},
        {"present but not cached", [] { VWB_DrawPic(0, 0, LATCHPICS_LUMP_START); },
         "VWB_DrawPic: chunk " + first + " is not cached!"},
        {"a font", [] { VWB_DrawPic(0, 0, STARTFONT + 1); }, "VWB_DrawPic: chunk 2 is not a picture!"},
        {"past the pictures", [] { VWB_DrawPicScaledCoord(0, 0, STARTPICS + NUMPICS); },
         "VWB_DrawPicScaledCoord: chunk " + std::to_string(STARTPICS + NUMPICS) + " is not a picture!"},
        {"negative", [] { VWB_DrawPic(0, 0, -1); }, "VWB_DrawPic: chunk -1 is not a picture!"},
        {"absent font measured", [] {
             word w, h;
             CA_CacheGrChunk(STARTFONT);
             VW_MeasurePropString("A", &w, &h);
         }, "vgagraph.tst: chunk 1 is missing!"},
        {"absent font drawn", [] { fontnumber = 1; VWB_DrawPropString("A"); }, "vgagraph.tst: chunk 2 is missing!"},
    };
    ScopedCwd cwd(dir);
    for (const auto &c : cases) {
        ChildResult r = RunChild([&] {
            test_clock::Use(0);
            snprintf(graphext, sizeof(graphext), "tst");
            param_ignorenumchunks = true;
            StartVideo(320, 240);
            CAL_SetupGrFile();
            fontnumber = 0;
            c.draw();
            printf("[drawn]");
        });
        EXPECT_TRUE(r.exited) << c.name << ": signal " << r.signal;
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_NE(r.out.find(c.message + "\n"), std::string::npos) << c.name << ": " << r.out;
    }
}
