// One whole frame through ThreeDRefresh: into the screen buffer at the view
// window, presented, with the frame-rate count and the fizzle-in.
#include <gtest/gtest.h>

#include "render_fixture.h"

#include "hv_game.h"

using namespace render_fixture;

namespace {

class RenderFrame : public ::testing::Test {
  protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(StartPagesAndScreen()) << SDL_GetError();
    }
    static void TearDownTestSuite() { StopPagesAndScreen(); }
    void SetUp() override
    {
        BuildTables();
        SetupWalls();
        NewViewSize(19); // 304 x 182 at (8, 9)
        ClearLevel(10.5, 10.5, 0);
        for (int y = 0; y < 64; y++)
            tilemap[14][y] = 2;
        fizzlein = false;
        fpscounter = false;
        test_clock::Use(100000);
    }
    void TearDown() override { test_clock::Restore(); }

    static byte BufferAt(int x, int y)
    {
        return ((byte *)screenBuffer->pixels)[y * screenBuffer->pitch + x];
    }
};

TEST_F(RenderFrame, DrawsTheViewIntoItsWindowAndPresentsIt)
{
    SDL_FillRect(screenBuffer, NULL, 0xee);
    spotvis[40][40] = 1; // left from an earlier frame
    ThreeDRefresh();
    EXPECT_EQ(vbuf, nullptr);
    EXPECT_EQ(spotvis[40][40], 0);
    EXPECT_EQ(spotvis[10][10], 1);

    // The same frame drawn by its stages into a buffer of its own.
    ViewBuffer expect;
    DrawView(expect);
    int differ = 0;
    for (int y = 0; y < viewheight; y++)
        for (int x = 0; x < viewwidth; x++)
            differ += BufferAt(viewscreenx + x, viewscreeny + y) != expect.At(x, y);
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(BufferAt(viewscreenx - 1, viewscreeny), 0xee);
    EXPECT_EQ(BufferAt(viewscreenx, viewscreeny + viewheight), 0xee);

    if (screen->format->BitsPerPixel == 8) {
        SDL_LockSurface(screen);
        byte shown = ((byte *)screen->pixels)[(viewscreeny + 91) * screen->pitch + viewscreenx + 151];
        SDL_UnlockSurface(screen);
        EXPECT_EQ(shown, BufferAt(viewscreenx + 151, viewscreeny + 91));
    }
}

TEST_F(RenderFrame, FrameRateCountsFramesPerHalfSecond)
{
    // A font without glyphs: the figure's bar is drawn, its text is empty.
    static byte emptyfont[1024];
    emptyfont[0] = 8;
    byte *oldfont = grsegs[STARTFONT];
    grsegs[STARTFONT] = emptyfont;
    bordercol = 3;
    SDL_FillRect(screenBuffer, NULL, 0xee);
    fpscounter = true;
    fps = fps_frames = fps_time = 0;
    tics = 20;
    ThreeDRefresh();
    EXPECT_EQ(fps_frames, 1);
    EXPECT_EQ(fps_time, 20);
    ThreeDRefresh(); // 40 tics: more than 35
    EXPECT_EQ(fps, 4);
    EXPECT_EQ(fps_frames, 0);
    EXPECT_EQ(fps_time, 5);
    fpscounter = false;
    // The bar (0, 0, 50, 10) of the 320 x 200 layout in the border colour.
    EXPECT_EQ(BufferAt(2, 2), 3);
    EXPECT_EQ(BufferAt(49, 9), 3);
    EXPECT_EQ(BufferAt(50, 2), 0xee);
    grsegs[STARTFONT] = oldfont;
    bordercol = 127;
}

TEST_F(RenderFrame, ShowViewSizeDrawsTheBorderOfASizeAndKeepsTheView)
{
    SDL_FillRect(screenBuffer, NULL, 0xee);
    ShowViewSize(10); // a 160 x 96 window at (80, 52)
    EXPECT_EQ(viewwidth, 304);
    EXPECT_EQ(viewheight, 182);
    EXPECT_EQ(viewsize, 19);
    EXPECT_EQ(BufferAt(2, 2), bordercol);
    EXPECT_EQ(BufferAt(100, 60), 0);
    EXPECT_EQ(BufferAt(60, 60), bordercol);

    ShowViewSize(21); // the whole screen cleared
    EXPECT_EQ(BufferAt(2, 2), 0);
    EXPECT_EQ(BufferAt(319, 239), 0);
    EXPECT_EQ(viewwidth, 304);
}

TEST_F(RenderFrame, AFizzledFrameDoesNotCountAsPlayTime)
{
    fizzlein = true;
    lasttimecount = 5;
    ThreeDRefresh();
    EXPECT_FALSE(fizzlein);
    EXPECT_EQ(lasttimecount, DrawTimeCount());
}

} // namespace
