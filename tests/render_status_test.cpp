// The status bar over the full-screen view while Tab is held, on the
// built-in data set's first level.
// This program opens the (dummy) audio device, so it never forks.
#include <gtest/gtest.h>

#include <vector>

#include "hv_agent.h"
#include "hv_def.h"
#include "hv_draw.h"
#include "hv_game.h"
#include "hv_play.h"
#include "menu_fixture.h"

using namespace menu_fixture;

namespace {

class TabStatus : public ::testing::Test {
  protected:
    static void SetUpTestSuite()
    {
        StartPanel("render_status", true);
        CA_CacheGrChunk(STATUSBARPIC);
        LoadLatchMem();
    }
    void SetUp() override
    {
        memset(&gamestate, 0, sizeof(gamestate));
        gamestate.difficulty = 1;
        gamestate.health = 100;
        gamestate.ammo = 8;
        gamestate.lives = 3;
        gamestate.weapon = gamestate.chosenweapon = gamestate.bestweapon = 1;
        loadedgame = false;
        SetupGameLevel();
        ingame = true;
        fizzlein = false;
        fpscounter = false;
    }
    void TearDown() override
    {
        ingame = false;
        Keyboard[SDLK_TAB] = 0;
    }
    std::vector<byte> Frame(bool tab)
    {
        Keyboard[SDLK_TAB] = tab;
        ThreeDRefresh();
        Keyboard[SDLK_TAB] = 0;
        const byte *p = (const byte *)screenBuffer->pixels;
        return std::vector<byte>(p, p + bufferPitch * screenHeight);
    }
};

TEST_F(TabStatus, TabDrawsTheBarOverTheFullScreenViewOnly)
{
    NewViewSize(21);
    const std::vector<byte> plain = Frame(false);
    const std::vector<byte> withBar = Frame(true);

    // The picture without its 9-pixel sides, 4 rows at the top and 3 at
    // the bottom, its lower edge 3 rows above the screen's.
    const int w = pictable[STATUSBARPIC - STARTPICS].width, h = pictable[STATUSBARPIC - STARTPICS].height;
    const int left = 9, top = (int)screenHeight - (h - 4), right = 9 + w - 18, bottom = top + h - 7;
    int changedOutside = 0, changedInside = 0;
    for (int y = 0; y < (int)screenHeight; y++)
        for (int x = 0; x < (int)screenWidth; x++) {
            const bool inside = x >= left && x < right && y >= top && y < bottom;
            const bool changed = plain[y * bufferPitch + x] != withBar[y * bufferPitch + x];
            (inside ? changedInside : changedOutside) += changed;
        }
    EXPECT_EQ(changedOutside, 0);
    EXPECT_GT(changedInside, (right - left) * (bottom - top) / 4);

    // Its top row, left of the face, is the picture's row 4 from column 9.
    const byte *pic = grsegs[STATUSBARPIC];
    const int plane = w * h / 4;
    int wrong = 0;
    for (int x = left; x < 100; x++) {
        const int px = x, py = 4;
        wrong += withBar[top * bufferPitch + x] != pic[(px % 4) * plane + py * (w / 4) + px / 4];
    }
    EXPECT_EQ(wrong, 0);

    // Without a weapon (as after the death camera) no bar is drawn.
    gamestate.weapon = -1;
    EXPECT_TRUE(Frame(true) == Frame(false));
    gamestate.weapon = 1;

    // Inside, numbers and face included, it is the bar a windowed view has.
    NewViewSize(20);
    DrawPlayScreen();
    const std::vector<byte> windowed = Frame(false);
    int differ = 0;
    for (int y = top; y < bottom; y++)
        for (int x = left; x < right; x++)
            differ += windowed[y * bufferPitch + x] != withBar[y * bufferPitch + x];
    EXPECT_EQ(differ, 0);

    // Around a smaller view Tab changes nothing.
    EXPECT_TRUE(Frame(true) == windowed);
}

} // namespace
