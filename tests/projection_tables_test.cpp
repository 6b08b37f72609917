// View windows, projection factors and the fixed tables.
#include <gtest/gtest.h>

#include "render_fixture.h"

using namespace render_fixture;

namespace {

// One screen and view size with the window it must yield. Below size 20 the window is centred
// across the screen and in the 200 rows (at 320 x 240) above the status bar: size 10 gives x =
// (320 - 160) / 2 = 80 and y = (200 - 96) / 2 = 52.
struct WindowCase {
    unsigned screenw, screenh;
    int size;
    int32_t width, height, x, y;
};

class ViewWindow : public ::testing::TestWithParam<WindowCase> {};

TEST_P(ViewWindow, NewViewSizePlacesTheWindow)
{
    const WindowCase &c = GetParam();
    SetupView(c.screenw, c.screenh, c.size);
    EXPECT_EQ(viewsize, c.size);
    EXPECT_EQ(viewwidth, c.width);
    EXPECT_EQ(viewheight, c.height);
    EXPECT_EQ(viewscreenx, c.x);
    EXPECT_EQ(viewscreeny, c.y);
    // Offset of the window's top left pixel, counting rows of the screen's width: size 19 at 320 x
    // 240 gives 9 * 320 + 8 = 2888.
    EXPECT_EQ(screenofs, c.y * (int32_t)c.screenw + c.x);
    // An even width has no middle column, so the left one of the middle pair counts: 151 of 304.
    EXPECT_EQ(centerx, c.width / 2 - 1);
    EXPECT_EQ(shootdelta, c.width / 10);
    EXPECT_EQ(focallength, 0x5700);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ViewWindow,
                         ::testing::Values(WindowCase{320, 240, 4, 64, 38, 128, 81},
                                           WindowCase{320, 240, 10, 160, 96, 80, 52},
                                           WindowCase{320, 240, 19, 304, 182, 8, 9},
                                           WindowCase{320, 240, 20, 320, 200, 0, 0},
                                           WindowCase{320, 240, 21, 320, 240, 0, 0},
                                           WindowCase{640, 480, 20, 640, 400, 0, 0},
                                           WindowCase{640, 480, 21, 640, 480, 0, 0},
                                           // Odd sizes from the command line: the full view
                                           // keeps to the screen's top.
                                           WindowCase{330, 241, 21, 320, 240, 5, 0},
                                           WindowCase{330, 241, 20, 320, 200, 5, 0}));

TEST(Projection, SizeNineteenOnTheDefaultScreen)
{
    SetupView(320, 240, 19);
    EXPECT_EQ(scale, 207);
    // The scale times a tile's 65536 units, over 64: 207 * 65536 / 64.
    EXPECT_EQ(heightnumerator, 211968);
}

TEST(Projection, SetViewSizeRoundsWidthToSixteenAndHeightToTwo)
{
    SetupView(320, 240, 19);
    EXPECT_TRUE(SetViewSize(310, 183));
    EXPECT_EQ(viewwidth, 304);
    EXPECT_EQ(viewheight, 182);
}

TEST(Projection, PixelAngleIsSymmetricAroundTheCentre)
{
    SetupView(320, 240, 19); // 304 columns
    // Both middle columns look straight ahead. Angles are tenths of a degree, positive to the
    // left; one column out is about 2.76, cut to 2.
    EXPECT_EQ(pixelangle[151], 0);
    EXPECT_EQ(pixelangle[152], 0);
    EXPECT_EQ(pixelangle[150], 2);
    EXPECT_EQ(pixelangle[153], -2);
    // The edge ray: atan((151 * 65536 / 304) / 44800) in fine angles.
    EXPECT_EQ(pixelangle[0], 360);
    EXPECT_EQ(pixelangle[303], -360);
    // Each pair mirrors around the gap between columns 151 and 152, and angles must not shrink
    // towards the left edge.
    for (int i = 0; i < 152; i++) {
        EXPECT_EQ(pixelangle[151 - i], -pixelangle[152 + i]) << i;
        if (i) {
            EXPECT_GE(pixelangle[151 - i], pixelangle[152 - i]) << i;
        }
    }
}

TEST(Tables, SineTableSpotValues)
{
    BuildTables();
    EXPECT_EQ(sintable[0], 0);
    EXPECT_EQ(sintable[180], 0);
    EXPECT_EQ(sintable[360], 0);
    EXPECT_EQ(sintable[90], 65536);
    EXPECT_EQ(sintable[270], -65536);
    // The table runs past a full turn, so that a cosine can be read as the sine 90 degrees further
    // on without wrapping.
    EXPECT_EQ(sintable[449], sintable[89]);
    // Fractions are dropped, not rounded: 65536 * sin(1 degree) is about 1143.8.
    EXPECT_EQ(sintable[1], 1143);
    EXPECT_EQ(sintable[45], 46340);
    // The angle is summed in single precision, so 30 degrees falls just short.
    EXPECT_EQ(sintable[30], 32767);
    EXPECT_EQ(sintable[150], 32767);
    EXPECT_EQ(sintable[210], -32767);
    EXPECT_EQ(costable[0], 65536);
    EXPECT_EQ(costable[60], sintable[150]);
    EXPECT_EQ(costable[180], -65536);
}

TEST(Tables, FineTangentSpotValues)
{
    BuildTables();
    // Entries sit at the middle of each tenth of a degree: entry 0 is tan(0.05) * 65536, and the
    // last, at 89.95 degrees, stays finite.
    EXPECT_EQ(finetangent[0], 57);
    EXPECT_EQ(finetangent[449], 65421);
    EXPECT_EQ(finetangent[450], 65650);
    EXPECT_EQ(finetangent[899], 75098708);
}

TEST(Tables, WallPagesByCode)
{
    SetupWalls();
    // Code 0 maps to page 0 like code 1. From 1 on, code n takes the page pair 2 * (n - 1) and the
    // one after: 63 gives 124 and 125.
    EXPECT_EQ(horizwall[0], 0);
    EXPECT_EQ(vertwall[0], 0);
    EXPECT_EQ(horizwall[1], 0);
    EXPECT_EQ(vertwall[1], 1);
    EXPECT_EQ(horizwall[2], 2);
    EXPECT_EQ(vertwall[2], 3);
    EXPECT_EQ(horizwall[63], 124);
    EXPECT_EQ(vertwall[63], 125);
}

} // namespace
