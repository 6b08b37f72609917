// The video layer: mode and scale factor, drawing primitives and their
// bounds at scale factors 1 to 3, the planar layout, latch copies, the
// palette and the fades.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "child.h"
#include "huff_fixture.h"
#include "hv_main.h"
#include "qd_vh.h"
#include "qd_vl.h"
#include "screen_fixture.h"
#include "test_clock.h"

namespace {

// Double buffering is requested before the screen opens, on each call, so every test here starts
// from the same setting. The depth is the display's; the drawing buffer is expected to stay 8-bit.
void StartVideo(unsigned w, unsigned h, int bits = 8)
{
    usedoublebuffering = true;
    screen_fixture::OpenScreen(w, h, bits);
}

// Reads the palette index straight from the buffer, not from the screen. There is no bounds check,
// so x and y must lie inside the buffer.
byte Pixel(int x, int y) { return ((const byte *)screenBuffer->pixels)[y * bufferPitch + x]; }

// Counts the buffer's pixels of one colour inside and outside a rectangle.
struct Coverage {
    long inside = 0, outside = 0;
};
// The rectangle is half open: x + w and y + h are already outside. The loop counters are cast to
// int so that a negative x or y compares correctly. With an empty rectangle, every pixel of the
// colour counts as outside.
Coverage CountColor(byte color, int x, int y, int w, int h)
{
    Coverage c;
    for (unsigned row = 0; row < screenHeight; row++)
        for (unsigned col = 0; col < screenWidth; col++)
            if (Pixel(col, row) == color) {
                bool in = (int)col >= x && (int)col < x + w && (int)row >= y && (int)row < y + h;
                (in ? c.inside : c.outside)++;
            }
    return c;
}

void Clear(byte color = 0) { SDL_FillRect(screenBuffer, NULL, color); }

// Tests open 320 * s by 240 * s for each of these, which gives a scale factor of s and leaves 40 *
// s rows below the 320 x 200 picture.
const unsigned kScales[] = {1, 2, 3};

} // namespace

TEST(VideoMode, ScaleFactorIsTheSmallerWholeQuotient)
{
    // The factor is the smaller of w / 320 and h / 200, remainders dropped: 700 x 460 gives 2 and
    // 2, and 1024 x 600 gives 3 and 3.
    const struct {
        unsigned w, h, s;
    } cases[] = {{320, 240, 1}, {320, 200, 1}, {640, 400, 2}, {640, 480, 2}, {700, 460, 2}, {1024, 600, 3}, {960, 600, 3}};
    for (const auto &c : cases) {
        StartVideo(c.w, c.h);
        EXPECT_EQ(scaleFactor, c.s) << c.w << "x" << c.h;
        // Drawing goes to the buffer by default, so curPitch must be the buffer's pitch; the
        // screen's is kept separately because the two surfaces may differ.
        EXPECT_EQ(curSurface, screenBuffer);
        EXPECT_EQ(screenBuffer->format->BitsPerPixel, 8);
        EXPECT_EQ((unsigned)screenBuffer->w, c.w);
        EXPECT_EQ(bufferPitch, (unsigned)screenBuffer->pitch);
        EXPECT_EQ(curPitch, bufferPitch);
        EXPECT_EQ(screenPitch, (unsigned)screen->pitch);
        EXPECT_NE(pixelangle, nullptr);
        EXPECT_NE(wallheight, nullptr);
    }
    // The buffer starts with the built-in palette, and so does curpal.
    EXPECT_EQ(memcmp(curpal, gamepal, sizeof(curpal)), 0);
    EXPECT_EQ(screenBuffer->format->palette->colors[127].g, gamepal[127].g);
}

TEST(VideoMode, BuiltInPaletteConvertsSixBitValues)
{
    // A six-bit value v becomes v * 255 / 63, rounded down: 42 gives 170, 21 gives 85 and 63 gives
    // 255.
    EXPECT_EQ(gamepal[1].b, 170);
    EXPECT_EQ(gamepal[6].g, 85);
    EXPECT_EQ(gamepal[15].r, 255);
    EXPECT_EQ(gamepal[127].r, 0);
    EXPECT_EQ(gamepal[127].g, 16 * 255 / 63);
    EXPECT_EQ(gamepal[255].b, 34 * 255 / 63);
#if QD_SECOND_GAME
    // Entries 166 and 167 differ between the two builds. Here 14 * 255 / 63 is 56 and 10 * 255 /
    // 63 is 40.
    EXPECT_EQ(gamepal[166].r, 0);
    EXPECT_EQ(gamepal[166].g, 56);
    EXPECT_EQ(gamepal[167].g, 40);
    EXPECT_EQ(gamepal[167].b, 0);
#else
    EXPECT_EQ(gamepal[166].r, 182);
    EXPECT_EQ(gamepal[166].b, 255);
    EXPECT_EQ(gamepal[167].r, 170);
    EXPECT_EQ(gamepal[167].g, 0);
#endif
    EXPECT_EQ(gamepal[168].r, 38 * 255 / 63);
}

#if !QD_SECOND_GAME
TEST(VideoMode, PrintsTheBufferFlags)
{
    // The whole output is compared, so opening the screen must print this one line and nothing
    // else. VideoBounds relies on that when it strips the line.
    ChildResult r = RunChild([] { StartVideo(320, 240); });
    EXPECT_EQ(r.out, "screenBuffer flags: 0x0\n");
}
#endif

TEST(VideoPrimitives, BarsLinesAndPixelsAtEveryScale)
{
    for (unsigned s : kScales) {
        StartVideo(320 * s, 240 * s);
        const int w = (int)screenWidth, h = (int)screenHeight;

        Clear();
        VL_BarScaledCoord(w - 7, h - 5, 7, 5, 9); // ends exactly at the corner
        Coverage c = CountColor(9, w - 7, h - 5, 7, 5);
        EXPECT_EQ(c.inside, 35);
        EXPECT_EQ(c.outside, 0);
        // A bar of no height and a line of no length are valid and draw nothing. The empty
        // rectangle given to CountColor turns a stray pixel anywhere into an outside count.
        VL_BarScaledCoord(3, 3, 10, 0, 10);
        VL_Hlin(3, 3, 0, 10);
        EXPECT_EQ(CountColor(10, 0, 0, 0, 0).outside, 0);

        VL_Hlin(w - 4, 2, 4, 11);
        EXPECT_EQ(CountColor(11, w - 4, 2, 4, 1).inside, 4);
        // Covers rows h - 6 to h - 1, so the line ends on the last row, which VL_GetPixel reads
        // back below.
        VL_Vlin(5, h - 6, 6, 12);
        c = CountColor(12, 5, h - 6, 1, 6);
        EXPECT_EQ(c.inside, 6);
        EXPECT_EQ(c.outside, 0);
        EXPECT_EQ(VL_GetPixel(5, h - 1), 12);
        EXPECT_EQ(VL_GetPixel(0, 0), 0);

        // 320 x 200 routines: one unit is an s x s block.
        Clear();
        // Both end coordinates are inclusive, so 10 to 10 is one unit. At scale 3 that is columns
        // 30 to 32 and rows 12 to 14, 9 pixels.
        VWB_Hlin(10, 10, 4, 13);
        c = CountColor(13, 10 * s, 4 * s, s, s);
        EXPECT_EQ(c.inside, (long)(s * s));
        EXPECT_EQ(c.outside, 0);
        // The arguments are first row, last row, column. Rows 20 to 22 make three units, 12 pixels
        // at scale 2.
        VWB_Vlin(20, 22, 7, 14);
        c = CountColor(14, 7 * s, 20 * s, s, 3 * s);
        EXPECT_EQ(c.inside, (long)(3 * s * s));
        EXPECT_EQ(c.outside, 0);
        // Unlike the two lines, the bar takes a width and height; it ends exactly at the corner,
        // 320 by 200 units.
        VWB_Bar(300, 190, 20, 10, 15);
        c = CountColor(15, 300 * s, 190 * s, 20 * s, 10 * s);
        EXPECT_EQ(c.inside, (long)(200 * s * s));
        EXPECT_EQ(c.outside, 0);
        // 320 x 200 content leaves the rows below 200 units untouched.
        EXPECT_EQ(CountColor(0, 0, 200 * s, w, h - 200 * (int)s).inside, (long)w * (h - 200 * (int)s));
    }
}

namespace {

struct BoundsCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char *what;
    // Gets the screen size in pixels and the scale factor, so that one entry can aim just past an
    // edge at every scale.
    std::function<void(int w, int h, int s)> call;
    std::string message; // at scale 1
    // The VWB lines go through VL_Hlin and VL_Vlin at scale 1 but are drawn as bars at larger
    // scales, so the routine that reports the error changes.
    std::string scaledMessage = ""; // at larger scales ("" = the same)
};

// The size is the case's own choice, so a latch can be wider than the screen or too small for the
// picture copied into it.
SDL_Surface *Latch(int w, int h)
{
    SDL_Surface *surf = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 8, 0, 0, 0, 0);
    SDL_FillRect(surf, NULL, 3);
    return surf;
}

// Large enough for the 16 x 16 case. The pixel values do not matter, since each call has to end
// before its picture counts.
byte kPic[16 * 16];

// HlinWrappingWidth adds 8 and 0xFFFFFFFF, which wraps to 7 in 32 bits, so a check of the sum
// alone would accept it. VWBHlin ends at unit 320, one past the last column, 319. MemToLatch puts
// 8 pixels at w - 7, ending at w + 1: that fits its latch of w + 8 but passes the screen's width,
// and is refused all the same.
const BoundsCase kBounds[] = {
    {"GetPixelRight", [](int w, int h, int) { VL_GetPixel(w, 0); }, "VL_GetPixel: Pixel out of bounds!"},
    {"GetPixelNegative", [](int w, int h, int) { VL_GetPixel(0, -1); }, "VL_GetPixel: Pixel out of bounds!"},
    {"HlinOnePastTheEdge", [](int w, int h, int) { VL_Hlin(w - 4, 0, 5, 1); }, "VL_Hlin: Destination rectangle out of bounds!"},
    {"HlinWrappingWidth", [](int w, int h, int) { VL_Hlin(8, 0, 0xFFFFFFFFu, 1); }, "VL_Hlin: Destination rectangle out of bounds!"},
    {"HlinBelow", [](int w, int h, int) { VL_Hlin(0, h, 1, 1); }, "VL_Hlin: Destination rectangle out of bounds!"},
    {"VlinOnePastTheBottom", [](int w, int h, int) { VL_Vlin(0, h - 4, 5, 1); }, "VL_Vlin: Destination rectangle out of bounds!"},
    {"VlinNegativeHeight", [](int w, int h, int) { VL_Vlin(0, 4, -2, 1); }, "VL_Vlin: Destination rectangle out of bounds!"},
    {"BarOnePastTheRight", [](int w, int h, int) { VL_BarScaledCoord(w - 4, 0, 5, 1, 1); }, "VL_BarScaledCoord: Destination rectangle out of bounds!"},
    {"BarNegativeWidth", [](int w, int h, int) { VL_BarScaledCoord(10, 0, -5, 1, 1); }, "VL_BarScaledCoord: Destination rectangle out of bounds!"},
    {"BarAbove", [](int w, int h, int) { VL_BarScaledCoord(0, -1, 1, 1, 1); }, "VL_BarScaledCoord: Destination rectangle out of bounds!"},
    {"VWBBar", [](int w, int h, int) { VWB_Bar(0, 0, 321, 1, 1); }, "VL_BarScaledCoord: Destination rectangle out of bounds!"},
    {"VWBHlin", [](int w, int h, int s) { VWB_Hlin(300, w / s, 0, 1); }, "VL_Hlin: Destination rectangle out of bounds!",
     "VL_BarScaledCoord: Destination rectangle out of bounds!"},
    {"VWBVlin", [](int w, int h, int s) { VWB_Vlin(100, h / s, 0, 1); }, "VL_Vlin: Destination rectangle out of bounds!",
     "VL_BarScaledCoord: Destination rectangle out of bounds!"},
    {"MemToScreen", [](int w, int h, int s) { VL_MemToScreenScaledCoord(kPic, 8, 2, w - 8 * s + 1, 0); },
     "VL_MemToScreenScaledCoord: Destination rectangle out of bounds!"},
    {"MemToScreenPart", [](int w, int h, int s) { VL_MemToScreenScaledCoord(kPic, 16, 16, 0, 0, 0, h - 4 * s + 1, 4, 4); },
     "VL_MemToScreenScaledCoord: Destination rectangle out of bounds!"},
    {"MemToLatch", [](int w, int h, int) { VL_MemToLatch(kPic, 8, 2, Latch(w + 8, 8), w - 7, 0); },
     "VL_MemToLatch: Destination rectangle out of bounds!"},
    {"MemToLatchPastTheSurface", [](int w, int h, int) { VL_MemToLatch(kPic, 8, 2, Latch(8, 2), 4, 0); },
     "VL_MemToLatch: Destination rectangle out of bounds!"},
    {"LatchToScreen", [](int w, int h, int s) { VL_LatchToScreenScaledCoord(Latch(8, 8), 0, 0, 8, 8, 0, h - 8 * s + 1); },
     "VL_LatchToScreenScaledCoord: Destination rectangle out of bounds!"},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BoundsCase. Failures then show the case's name instead of its raw bytes.
void PrintTo(const BoundsCase &c, std::ostream *os) { *os << c.what; }

} // namespace

class VideoBounds : public ::testing::TestWithParam<BoundsCase> {};

// Each call ends the program, so every case runs in a child process at each scale, and the parent
// judges its exit status and output.
TEST_P(VideoBounds, EndsWithTheRoutinesMessageAndTouchesNothing)
{
    const BoundsCase &c = GetParam();
    for (unsigned s : kScales) {
        ChildResult r = RunChild([&] {
            // With the test clock in place, a pause taken through the engine's clock costs no real
            // time.
            test_clock::Use(0);
            StartVideo(320 * s, 240 * s);
            fflush(stdout);
            // This empty line separates what opening the screen printed from the message under
            // test; the parent cuts the output up to it.
            printf("\n");
            Clear(0);
            c.call((int)screenWidth, (int)screenHeight, (int)s);
            // Appears in the output only if the routine came back, which makes the comparison
            // below fail.
            printf("returned\n");
        });
        ASSERT_TRUE(r.exited) << c.what << " at scale " << s;
        EXPECT_EQ(r.status, 1);
        std::string expect = (s > 1 && !c.scaledMessage.empty()) ? c.scaledMessage : c.message;
        // The first cut removes the empty line, or, in the first build, the buffer flags line.
        // That build then needs a second cut for the empty line itself.
        std::string out = r.out.substr(r.out.find('\n') + 1);
#if !QD_SECOND_GAME
        out = out.substr(out.find('\n') + 1);
#endif
        EXPECT_EQ(out, expect + "\n") << c.what << " at scale " << s;
    }
}

// The generator replaces the default numeric suffixes, so a single case can be picked by its name.
INSTANTIATE_TEST_SUITE_P(Primitives, VideoBounds, ::testing::ValuesIn(kBounds),
                         [](const ::testing::TestParamInfo<BoundsCase> &i) { return std::string(i.param.what); });

TEST(VideoPlanar, PicturesAreDrawnFromFourPlanesEnlarged)
{
    // An 8 x 2 picture whose pixel (x, y) is 10 * y + x + 1.
    hf::Bytes rows;
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 8; x++)
            rows.push_back((uint8_t)(10 * y + x + 1));
    // Each plane holds every fourth pixel, 2 bytes a row and 4 in all, so pixel (x, y) lies at (x
    // % 4) * 4 + y * 2 + x / 4. Pixel (5, 1), value 16, is at 4 + 2 + 1 = 7.
    hf::Bytes planar = hf::Planar(rows, 8, 2);
    EXPECT_EQ(planar[1], 5);  // plane 0, row 0, second group: pixel (4, 0)
    EXPECT_EQ(planar[4], 2);  // plane 1 starts with pixel (1, 0)

    for (unsigned s : kScales) {
        StartVideo(320 * s, 240 * s);
        Clear();
        // The destination is in screen pixels and is not scaled: the corner stays at (5, 7) while
        // the picture grows to 8 * s by 2 * s.
        VL_MemToScreenScaledCoord(planar.data(), 8, 2, 5, 7);
        int wrong = 0;
        // Dividing by s maps each enlarged pixel back to its source: at scale 3, offset 7 belongs
        // to source column 2.
        for (int y = 0; y < 2 * (int)s; y++)
            for (int x = 0; x < 8 * (int)s; x++)
                wrong += Pixel(5 + x, 7 + y) != rows[(y / s) * 8 + x / s];
        EXPECT_EQ(wrong, 0) << "scale " << s;
        // The picture holds no 0, so a 0 on either side proves that the copy did not spill over.
        EXPECT_EQ(Pixel(4, 7), 0);
        EXPECT_EQ(Pixel(5 + 8 * s, 7), 0);

        // The part form takes its pixels from the whole picture's layout.
        Clear();
        // Starting at column 3 takes one pixel from the last plane and three from the next group
        // of the other planes: values 14, 15, 16 and 17. Row s - 1, checked below, is the last one
        // the enlarged source row fills.
        VL_MemToScreenScaledCoord(planar.data(), 8, 2, 3, 1, 0, 0, 4, 1);
        for (int x = 0; x < 4; x++)
            EXPECT_EQ(Pixel(x * s, s - 1), rows[8 + 3 + x]) << x;
        EXPECT_EQ(Pixel(4 * s, 0), 0);
        // A part starting on a whole group of four.
        VL_MemToScreenScaledCoord(planar.data(), 8, 2, 4, 0, 20, 0, 4, 2);
        for (int x = 0; x < 4; x++)
            EXPECT_EQ(Pixel(20 + x * s, 2 * s - 1), rows[8 + 4 + x]) << x;
    }

    // Latches hold the same picture row by row, unscaled.
    SDL_Surface *latch = SDL_CreateRGBSurface(SDL_SWSURFACE, 12, 4, 8, 0, 0, 0, 0);
    SDL_FillRect(latch, NULL, 0);
    // The picture ends exactly at the latch's corner, 4 + 8 = 12 and 2 + 2 = 4, which must be
    // accepted.
    VL_MemToLatch(planar.data(), 8, 2, latch, 4, 2);
    const byte *lp = (const byte *)latch->pixels;
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 8; x++)
            EXPECT_EQ(lp[(2 + y) * latch->pitch + 4 + x], rows[y * 8 + x]);
    EXPECT_EQ(lp[2 * latch->pitch + 3], 0);
    SDL_FreeSurface(latch);
}

TEST(VideoPlanar, MungePicRearrangesARowByRowPicture)
{
    std::vector<byte> pic(320 * 200);
    // Without i / 320 every fourth row would be identical, because 4 * 320 * 7 is a multiple of
    // 256, and swapped rows could go unnoticed.
    for (size_t i = 0; i < pic.size(); i++)
        pic[i] = (byte)(i * 7 + i / 320);
    // The picture is rearranged in place, so the original is copied first for the comparison.
    hf::Bytes rows(pic.begin(), pic.end());
    byte at5 = pic[5];
    VL_MungePic(pic.data(), 320, 200);
    // Pixel 5 belongs to plane 1, group 1. A plane takes 80 * 200 = 16000 bytes, so it moves to
    // index 16001.
    EXPECT_EQ(pic[1 * 80 * 200 + 0 + 1], at5);
    EXPECT_EQ(hf::Bytes(pic.begin(), pic.end()), hf::Planar(rows, 320, 200));

    // A width of 6 cannot be split into four equal planes and ends the program, hence the child.
    ChildResult r = RunChild([] {
        test_clock::Use(0);
        byte small[12];
        VL_MungePic(small, 6, 2);
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "VL_MungePic: Not divisable by 4!\n");
}

TEST(VideoLatch, LatchCopiesAreEnlargedAndKeepTheIndices)
{
    SDL_Surface *latch = SDL_CreateRGBSurface(SDL_SWSURFACE, 16, 8, 8, 0, 0, 0, 0);
    SDL_SetColors(latch, gamepal, 0, 256);
    byte *lp = (byte *)latch->pixels;
    // The values run from 1 to 128 without repeats, so each wrong pixel is visible and none looks
    // like the cleared background.
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 16; x++)
            lp[y * latch->pitch + x] = (byte)(16 * y + x + 1);

    for (unsigned s : kScales) {
        StartVideo(320 * s, 240 * s);
        Clear();
        // Takes 8 x 4 pixels from (4, 2) of the latch, the first being 16 * 2 + 4 + 1 = 37, to
        // screen pixel (10, 20), which is not scaled.
        VL_LatchToScreenScaledCoord(latch, 4, 2, 8, 4, 10, 20);
        int wrong = 0;
        for (int y = 0; y < 4 * (int)s; y++)
            for (int x = 0; x < 8 * (int)s; x++)
                wrong += Pixel(10 + x, 20 + y) != lp[(2 + y / s) * latch->pitch + 4 + x / s];
        EXPECT_EQ(wrong, 0) << "scale " << s;
        // Everything outside the copy must still be 0: at scale 1, 76800 - 32 = 76768 pixels.
        EXPECT_EQ(CountColor(0, 10, 20, 8 * s, 4 * s).outside, (long)(screenWidth * screenHeight - 32 * s * s));
    }

#if !QD_SECOND_GAME
    // At another display depth the buffer's colours follow the fades, and a
    // latch copy must still arrive as the same indices.
    StartVideo(320, 240, 16);
    // With every palette entry black, a copy that matched colours could not tell the entries
    // apart, so only a copy of the indices passes.
    SDL_Color dark[256] = {};
    VL_SetPalette(dark, false);
    Clear();
    VL_LatchToScreenScaledCoord(latch, 0, 0, 16, 8, 0, 0);
    EXPECT_EQ(Pixel(3, 2), lp[2 * latch->pitch + 3]);
    VL_SetPalette(gamepal, false);
#endif
    SDL_FreeSurface(latch);
}

namespace {

// Follows the fade: every pause records the palette shown at that moment.
std::vector<std::vector<SDL_Color>> shown;

// Runs as the test clock's onSleep and copies curpal at each pause, so shown[n] is the palette
// during pause n.
void RecordDelay(Uint32 ms)
{
    EXPECT_EQ(ms, 8u);
    shown.emplace_back(curpal, curpal + 256);
}

// Multiplies before dividing so that small differences are not lost, and truncates toward zero as
// C++ integer division does.
int Step(int from, int to, int i, int n) { return from + i * (to - from) / n; }

} // namespace

TEST(VideoPalette, FadeOutShowsEachStepThenTheTarget)
{
    StartVideo(320, 240);
    VL_SetPalette(gamepal, true);
    shown.clear();
    test_clock::Use(0);
    // Must follow Use, which clears the hook.
    test_clock::onSleep = RecordDelay;
    screenfaded = 0;
    // The target colour is given in six-bit values, so 63, 0, 0 ends as 255, 0, 0.
    VL_FadeOut(0, 255, 63, 0, 0, 4);
    test_clock::Restore();

    // One pause before the fade starts, one before each of the four steps.
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(memcmp(shown[0].data(), gamepal, sizeof(gamepal)), 0);
    EXPECT_EQ(memcmp(shown[1].data(), gamepal, sizeof(gamepal)), 0);
    EXPECT_EQ(memcmp(shown[2].data(), gamepal, sizeof(gamepal)), 0); // step 0 shows the start
    // The pause before step i + 1 shows step i.
    for (int i = 1; i < 3; i++)
        for (int j : {1, 15, 127, 200}) {
            // shown[3] holds step 1 and shown[4] step 2. Step 3 is replaced by the final palette
            // before another pause, so it is never recorded.
            EXPECT_EQ(shown[i + 2][j].r, Step(gamepal[j].r, 255, i, 4)) << i << " " << j;
            EXPECT_EQ(shown[i + 2][j].g, Step(gamepal[j].g, 0, i, 4)) << i << " " << j;
            EXPECT_EQ(shown[i + 2][j].b, Step(gamepal[j].b, 0, i, 4)) << i << " " << j;
        }
    // Truncation toward zero on the way down: 255 - 255 / 4 is 192, not 191.
    EXPECT_EQ(shown[3][15].g, 192);
    // Halfway down, 255 * 2 / 4 truncates to 127, which leaves 128.
    EXPECT_EQ(shown[4][15].g, 128);
    for (int j = 0; j < 256; j++) {
        EXPECT_EQ(curpal[j].r, 255);
        EXPECT_EQ(curpal[j].g, 0);
    }
    EXPECT_EQ(screenfaded, 1);
}

TEST(VideoPalette, PartialFadeStillEndsWithEveryEntryAtTheTarget)
{
    StartVideo(320, 240);
    VL_SetPalette(gamepal, true);
    shown.clear();
    test_clock::Use(0);
    test_clock::onSleep = RecordDelay;
    VL_FadeOut(0, 127, 0, 0, 0, 3);
    test_clock::Restore();
    // Three steps plus the pause before the fade, so the last record, shown[3], holds step 1:
    // entry 15 has gone from 255 to 170.
    ASSERT_EQ(shown.size(), 4u);
    // Entries above 127 keep their colour during the steps...
    EXPECT_EQ(shown[3][200].r, gamepal[200].r);
    EXPECT_EQ(shown[3][15].r, Step(255, 0, 1, 3));
    // ...and go to the target at the end all the same.
    for (int j = 0; j < 256; j++)
        EXPECT_EQ(curpal[j].r + curpal[j].g + curpal[j].b, 0) << j;
}

TEST(VideoPalette, FadeInReachesTheTargetAndZeroStepsSetItAtOnce)
{
    StartVideo(320, 240);
    // Starting from black makes each expected value a plain fraction of the target, gamepal[9].b *
    // i / 5 for step i.
    VL_FillPalette(0, 0, 0);
    shown.clear();
    test_clock::Use(0);
    test_clock::onSleep = RecordDelay;
    screenfaded = 1;
    VL_FadeIn(0, 255, gamepal, 5);
    ASSERT_EQ(shown.size(), 6u);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(shown[i + 2][9].b, gamepal[9].b * i / 5) << i;
    EXPECT_EQ(memcmp(curpal, gamepal, sizeof(gamepal)), 0);
    EXPECT_EQ(screenfaded, 0);

    shown.clear();
    // With zero steps only the opening pause remains, and the target is set without a division by
    // the step count.
    VL_FadeOut(0, 255, 63, 63, 63, 0);
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(curpal[0].r, 255);
    EXPECT_EQ(screenfaded, 1);
    shown.clear();
    VL_FadeIn(0, 255, gamepal, 0);
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(screenfaded, 0);
    test_clock::Restore();

    SDL_Color got[256];
    VL_GetPalette(got);
    // memcmp covers the unused byte of each entry too, so VL_GetPalette has to fill whole entries.
    EXPECT_EQ(memcmp(got, gamepal, sizeof(got)), 0);
}

TEST(VideoPalette, ConvertPaletteScalesSixBitTriples)
{
    const byte src[] = {63, 42, 21, 0, 1, 62};
    SDL_Color dest[2];
    // The two entries get different markers, so overwriting the unused byte, or copying one
    // entry's over the other's, is noticed.
    dest[0].unused = 0x5A;
    dest[1].unused = 0x11;
    VL_ConvertPalette(src, dest, 2);
    EXPECT_EQ(dest[0].r, 255);
    EXPECT_EQ(dest[0].g, 170);
    EXPECT_EQ(dest[0].b, 85);
    // Rounding is always down: 1 * 255 / 63 is 4.05 and gives 4, 62 * 255 / 63 is 250.95 and gives
    // 250.
    EXPECT_EQ(dest[1].g, 4);
    EXPECT_EQ(dest[1].b, 250);
    EXPECT_EQ(dest[0].unused, 0x5A);
    EXPECT_EQ(dest[1].unused, 0x11);
}

#if !QD_SECOND_GAME
TEST(VideoPalette, AtAnotherDepthTheBufferIsRecolouredAndShown)
{
    StartVideo(320, 240, 16);
    // The whole buffer holds index 5, so changing that one palette entry must change the top left
    // pixel of the screen.
    Clear(5);
    SDL_Color pal[256];
    memcpy(pal, gamepal, sizeof(pal));
    pal[5].r = 255;
    pal[5].g = pal[5].b = 0;
    VL_SetPalette(pal, true);
    EXPECT_EQ(curpal[5].r, 255);
    // The 16-bit pixel is read with no update call in between, so VL_SetPalette itself must have
    // redrawn the screen.
    Uint16 shownpixel = ((Uint16 *)screen->pixels)[0];
    EXPECT_EQ(shownpixel, (Uint16)SDL_MapRGB(screen->format, 255, 0, 0));
    // Puts the built-in colours back, so the red entry does not remain for later tests.
    VL_SetPalette(gamepal, true);
}
#endif
