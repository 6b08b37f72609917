// Pick-ups handed over by the sprite pass: only a bonus static on a tile the
// rays reached, less than a tile ahead and less than half a tile aside.
#include <gtest/gtest.h>

#include "hv_agent.h"
#include "render_fixture.h"

using namespace render_fixture;

namespace {

template <typename T> static T Get(T v) { return v; }

int StatinfoIndex(int kind)
{
    for (int i = 0; i < NUMSTATINFO; i++)
        if (statinfo[i].kind == kind)
            return i;
    return -1;
}

class PlayerPickup : public ::testing::Test {
protected:
    static int firstaid;
    static void SetUpTestSuite()
    {
        firstaid = StatinfoIndex(bo_firstaid);
        ASSERT_GE(firstaid, 0);
        LoadPageFile(StandardPageFile(statinfo[firstaid].picture + 1));
    }
    static void TearDownTestSuite() { PM_Shutdown(); }
    void SetUp() override
    {
        SetupView(320, 240, 21);
        // The view stands 0x5700 behind the player: this puts the next
        // tile's centre 0xD099 deep.
        ClearLevel(10.9, 10.5, 0);
        ingame = true; // the full-screen view has no status bar to draw
        memset(&gamestate, 0, sizeof(gamestate));
        gamestate.health = 50;
        gamestate.weapon = -1;
        bonuscount = 0;
    }
    statstruct *Item(int tx, int ty)
    {
        statstruct *st = laststatobj;
        SpawnStatic(tx, ty, firstaid);
        return st;
    }
};
int PlayerPickup::firstaid;

TEST_F(PlayerPickup, TakenWithinReachOfTheView)
{
    ViewBuffer buf;
    statstruct *near = Item(11, 10);
    statstruct *far = Item(12, 10);
    DrawView(buf);
    EXPECT_EQ(Get(near->shape), -1);
    EXPECT_NE(Get(far->shape), -1);
    EXPECT_EQ(Get(gamestate.health), 75);
    EXPECT_EQ(bonuscount, 18);

    // Not needed: stays and is drawn.
    gamestate.health = 100;
    statstruct *again = Item(11, 10);
    DrawView(buf);
    EXPECT_NE(Get(again->shape), -1);
    EXPECT_EQ(buf.At(viewwidth / 2, viewheight - 1), 128 + (statinfo[firstaid].picture & 63));
}

TEST_F(PlayerPickup, NotTakenAsideOrOnATileNoRayReached)
{
    // Half a tile aside.
    player->y = 10 * 65536;
    player->celly = 10;
    statstruct *aside = Item(11, 10);
    ViewBuffer buf;
    DrawView(buf);
    EXPECT_NE(Get(aside->shape), -1);

    player->y = 10 * 65536 + 1;
    DrawView(buf);
    EXPECT_EQ(Get(aside->shape), -1);

    // In reach, but its tile unmarked this frame.
    gamestate.health = 50;
    statstruct *unseen = Item(11, 10);
    BindBuffer(buf);
    memset(spotvis, 0, sizeof(spotvis));
    CalcViewVariables();
    DrawScaleds();
    EXPECT_NE(Get(unseen->shape), -1);
    EXPECT_EQ(Get(gamestate.health), 50);
}

} // namespace
