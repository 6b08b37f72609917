// Sprite projection, scaling, clipping, sorting and the weapon.
#include <gtest/gtest.h>

#include "render_fixture.h"

#include "hv_act1.h"
#include "hv_act2.h"
#include "test_clock.h"

using namespace render_fixture;

namespace {

constexpr int kSprites = 440; // past the last weapon frame of either build
constexpr int kHoled = 5;     // opaque only in columns 16..47, rows 32..63
constexpr int kAbsent = 6;    // an absent page

uint8_t Colour(int sprite) { return (uint8_t)(128 + (sprite & 63)); }

class RenderSprites : public ::testing::Test {
  protected:
    static void SetUpTestSuite()
    {
        LoadPageFile(StandardPageFile(kSprites, {{kHoled, SolidSprite(Colour(kHoled), 16, 47, 32, 63)},
                                                 {kAbsent, Bytes()}}));
    }
    static void TearDownTestSuite() { PM_Shutdown(); }
    void SetUp() override
    {
        SetupView(320, 240, 19); // 304 x 182, centre column 151
        ClearLevel(10.5, 10.5, 0);
        BindBuffer(buf);
        CalcViewVariables();
        for (int x = 0; x < viewwidth; x++)
            wallheight[x] = 0;
    }

    ViewBuffer buf;

    // Columns of row y holding colour c.
    std::vector<int> ColumnsWith(int y, uint8_t c) const
    {
        std::vector<int> cols;
        for (int x = 0; x < viewwidth; x++)
            if (buf.At(x, y) == c)
                cols.push_back(x);
        return cols;
    }
    // Rows of column x holding colour c.
    std::vector<int> RowsWith(int x, uint8_t c) const
    {
        std::vector<int> rows;
        for (int y = 0; y < viewheight; y++)
            if (buf.At(x, y) == c)
                rows.push_back(y);
        return rows;
    }
    static std::vector<int> Range(int from, int to)
    {
        std::vector<int> r;
        for (int i = from; i <= to; i++)
            r.push_back(i);
        return r;
    }
    bool PaddingUntouched() const
    {
        for (int y = 0; y < viewheight; y++)
            for (unsigned x = viewwidth; x < buf.pitch; x++)
                if (buf.At(x, y))
                    return false;
        return true;
    }

    statstruct *AddStatic(int x, int y, int shape, uint32_t flags = 0)
    {
        statstruct *s = laststatobj++;
        s->cellx = (uint8_t)x;
        s->celly = (uint8_t)y;
        s->shape = (int16_t)shape;
        s->spot = &spotvis[x][y];
        s->flags = flags;
        return s;
    }
    static statestruct *State(int shape, byte rotate = 0)
    {
        static statestruct states[16];
        static int next;
        statestruct *s = &states[next++ % 16];
        *s = statestruct{};
        s->rotate = rotate;
        s->shape = (int16_t)shape;
        return s;
    }
    objstruct *AddActor(double x, double y, int shape, byte rotate = 0)
    {
        objstruct *ob = GetNewActor();
        ob->x = (int32_t)(x * 65536);
        ob->y = (int32_t)(y * 65536);
        ob->cellx = (uint16_t)(ob->x >> 16);
        ob->celly = (uint16_t)(ob->y >> 16);
        ob->state = State(shape, rotate);
        ob->dir = nodir;
        return ob;
    }
};

TEST_F(RenderSprites, ScaleShapeIsClippedColumnByColumnAgainstTheWalls)
{
    // Height 400: half-size 50, 100 pixels square, columns 102..201, rows 41..140.
    const unsigned H = 400;
    for (int x = 100; x < 130; x++)
        wallheight[x] = H + 1; // one unit nearer: hidden
    for (int x = 130; x < 140; x++)
        wallheight[x] = H; // as near as the sprite: drawn
    ScaleShape(152, 7, H, 0);
    EXPECT_EQ(ColumnsWith(90, Colour(7)), Range(130, 201));
    EXPECT_EQ(RowsWith(150, Colour(7)), Range(41, 140));
    EXPECT_TRUE(PaddingUntouched());
}

TEST_F(RenderSprites, ScaleShapeClipsAtTheWindowEdges)
{
    ScaleShape(10, 7, 400, 0); // reaches past the left edge
    EXPECT_EQ(ColumnsWith(90, Colour(7)), Range(0, 59));
    ScaleShape(300, 8, 400, 0); // past the right edge
    EXPECT_EQ(ColumnsWith(90, Colour(8)), Range(250, 303));
    ScaleShape(152, 9, 1600, 0); // taller than the window
    EXPECT_EQ(RowsWith(152, Colour(9)), Range(0, viewheight - 1));
    EXPECT_TRUE(PaddingUntouched());

    // Too small to cover a pixel: nothing at all.
    ViewBuffer before = buf;
    ScaleShape(152, 10, 7, 0);
    EXPECT_EQ(before.pixels, buf.pixels);
}

TEST_F(RenderSprites, SpriteNumbersOutsideTheSpritePagesEndTheProgram)
{
    test_clock::Use(0);
    const int pages = (int)ChunksInFile, first = (int)PMSpriteStart;
    ChildResult past = RunChild([&] { ScaleShape(152, pages - first, 400, 0); });
    EXPECT_EQ(past.status, 1);
    EXPECT_EQ(past.out, "PM_GetPage: Tried to access illegal page: " + std::to_string(pages) + "\n");
    // A sound page or a wall page is not read as a sprite.
    ChildResult sound = RunChild([&] { SimpleScaleShape(152, kSprites, 100); });
    EXPECT_EQ(sound.status, 1);
    EXPECT_EQ(sound.out, "ScaleShape: sprite " + std::to_string(kSprites) + " is not a sprite page\n");
    ChildResult wall = RunChild([&] { ScaleShape(152, -3, 400, 0); });
    EXPECT_EQ(wall.out, "ScaleShape: sprite -3 is not a sprite page\n");
}

TEST_F(RenderSprites, AbsentSpritePagesDrawNothing)
{
    ViewBuffer before = buf;
    ScaleShape(152, kAbsent, 400, 0);
    EXPECT_EQ(before.pixels, buf.pixels);
}

TEST_F(RenderSprites, TransparencyLiesBetweenThePosts)
{
    ScaleShape(152, kHoled, 400, 0); // texels cover 100/64 pixels each
    EXPECT_EQ(ColumnsWith(130, Colour(kHoled)), Range(102 + 25, 102 + 74));
    EXPECT_EQ(RowsWith(152, Colour(kHoled)), Range(41 + 50, 140));
}

TEST_F(RenderSprites, SimpleScaleShapeTakesPixelsAndIgnoresWalls)
{
    for (int x = 0; x < viewwidth; x++)
        wallheight[x] = 30000;
    SimpleScaleShape(152, 7, 100); // 100 pixels tall
    EXPECT_EQ(ColumnsWith(90, Colour(7)), Range(102, 201));
    EXPECT_EQ(RowsWith(150, Colour(7)), Range(41, 140));
}

struct TileCase {
    double px, py;
    bool reach;
};

TEST_F(RenderSprites, TransformTileReachIsOneTileAheadAndHalfATileAside)
{
    for (TileCase c : {TileCase{10.6, 10.5, false}, TileCase{10.9, 10.5, true}, TileCase{10.9, 10.0, false},
                       TileCase{10.9, 10.05, true}, TileCase{10.9, 10.95, true}, TileCase{11.6, 10.5, true}}) {
        ClearLevel(c.px, c.py, 0);
        CalcViewVariables();
        int16_t col = -1, height = -1;
        EXPECT_EQ(TransformTile(11, 10, &col, &height), c.reach) << c.px << "," << c.py;
    }

    // Straight ahead two tiles: centred, with the height a wall there has.
    ClearLevel(9.5, 10.5, 0);
    CalcViewVariables();
    int16_t col = -1, height = -1;
    EXPECT_FALSE(TransformTile(11, 10, &col, &height));
    EXPECT_EQ(col, centerx);
    const int32_t depth = 2 * 65536 + 0x5700 - 0x2000;
    EXPECT_EQ(height, heightnumerator / (depth >> 8));

    // Nearer than the minimum: height 0, column untouched.
    ClearLevel(11.45, 10.5, 0);
    CalcViewVariables();
    col = 77;
    TransformTile(11, 10, &col, &height);
    EXPECT_EQ(height, 0);
    EXPECT_EQ(col, 77);
}

TEST_F(RenderSprites, NearerObjectsCoverFartherOnesAndTiesKeepCollectionOrder)
{
    // Collected far first, then near first: the near one ends on top.
    for (bool nearfirst : {false, true}) {
        ClearLevel(10.5, 10.5, 0);
        for (int y = 0; y < 64; y++)
            tilemap[20][y] = 1;
        if (nearfirst) {
            AddStatic(13, 10, 20);
            AddStatic(15, 10, 21);
        } else {
            AddStatic(15, 10, 21);
            AddStatic(13, 10, 20);
        }
        DrawView(buf);
        EXPECT_EQ(buf.At(151, viewheight / 2), Colour(20)) << nearfirst;
        EXPECT_EQ(visptr - vislist, 2);
    }

    // Two statics on one tile: drawn in collection order, the later on top.
    ClearLevel(10.5, 10.5, 0);
    for (int y = 0; y < 64; y++)
        tilemap[20][y] = 1;
    AddStatic(13, 10, 22);
    AddStatic(13, 10, 23);
    DrawView(buf);
    EXPECT_EQ(buf.At(151, viewheight / 2), Colour(23));
}

TEST_F(RenderSprites, StaticsNeedAVisibleTileAShapeAndDepth)
{
    for (int y = 0; y < 64; y++)
        tilemap[20][y] = 1;
    for (int y = 11; y < 64; y++)
        tilemap[13][y] = 1;
    AddStatic(13, 10, 20);     // seen
    AddStatic(14, 12, 21);     // behind a wall: no ray reaches its tile
    AddStatic(12, 10, -1);     // a free record
    AddStatic(10, 10, 22);     // the player's own tile: too near
    AddStatic(16, 10, 23, 2);  // a pick-up out of reach is drawn like any static
    DrawView(buf);
    ASSERT_EQ(visptr - vislist, 2);
    EXPECT_EQ(vislist[0].viewx, centerx);
    EXPECT_EQ(vislist[0].viewheight, 32000); // drawn
    EXPECT_EQ(+vislist[1].flags, 2);
}

TEST_F(RenderSprites, PickUpsWithinReachOfAVisibleTileAreHandedOn)
{
    // A full-screen view in play: the status bar draws nothing.
    SetupView(320, 240, 21);
    ingame = true;
    ClearLevel(10.9, 10.5, 0);
    for (int y = 0; y < 64; y++)
        tilemap[20][y] = 1;
    statstruct *underfoot = AddStatic(11, 10, 43 - 21, FL_BONUS); // less than a tile ahead
    underfoot->itemkind = bo_key1;
    statstruct *ahead = AddStatic(13, 10, 43 - 21, FL_BONUS); // out of reach
    ahead->itemkind = bo_key2;
    // Behind the view: as near, but on a tile no ray passes.
    statstruct *unseen = AddStatic(9, 10, 43 - 21, FL_BONUS);
    unseen->itemkind = bo_key3;
    gamestate.keys = 0;
    DrawView(buf);
    EXPECT_EQ(+underfoot->shape, -1);
    EXPECT_EQ(+gamestate.keys, 1);
    EXPECT_EQ(+ahead->shape, 43 - 21);
    EXPECT_EQ(+unseen->shape, 43 - 21);
    ingame = false;
}

TEST_F(RenderSprites, AtMost249ObjectsAreCollected)
{
    for (int y = 0; y < 64; y++)
        tilemap[20][y] = 1;
    for (int i = 0; i < 260; i++)
        AddStatic(12 + i % 5, 10, i % 50 + 100);
    DrawView(buf);
    EXPECT_EQ(visptr - vislist, 249);
}

TEST_F(RenderSprites, ActorsAreSeenOnOrNextToVisibleEmptyTiles)
{
    objstruct *ontile = AddActor(14.5, 10.5, 30);
    objstruct *corner = AddActor(16.5, 12.5, 31);   // its tile unseen, a seen empty neighbour
    objstruct *behindwall = AddActor(14.5, 20.5, 32); // only a wall neighbour is marked
    objstruct *atedge = AddActor(0.5, 0.5, 33);
    objstruct *noshape = AddActor(13.5, 10.5, 0);
    behindwall->flags = AF_VISIBLE;

    memset(spotvis, 0, sizeof(spotvis));
    spotvis[14][10] = 1;
    spotvis[15][11] = 1;
    spotvis[14][19] = 1;
    tilemap[14][19] = 1;
    tilemap[16][12] = 0;
    DrawScaleds();

    EXPECT_TRUE(ontile->flags & AF_VISIBLE);
    EXPECT_EQ(+ontile->activity, ac_yes);
    EXPECT_TRUE(corner->flags & AF_VISIBLE);
    EXPECT_EQ(+corner->activity, ac_yes);
    EXPECT_FALSE(behindwall->flags & AF_VISIBLE);
    EXPECT_EQ(+behindwall->activity, ac_no);
    EXPECT_FALSE(atedge->flags & AF_VISIBLE);
    EXPECT_EQ(+noshape->activity, ac_no);
    EXPECT_EQ(visptr - vislist, 2);

    // Projection of the actor straight ahead: a quarter tile nearer than
    // its centre.
    EXPECT_EQ(+ontile->projx, centerx);
    const int32_t depth = 4 * 65536 + 0x5700 - 0x4000;
    EXPECT_EQ(+ontile->viewdepth, depth);
    EXPECT_EQ(+ontile->viewlateral, 0);
    EXPECT_EQ(+ontile->projheight, heightnumerator / (depth >> 8));
}

TEST_F(RenderSprites, TooNearActorsAreNotDrawnAndKeepTheirFlags)
{
    objstruct *near = AddActor(10.6, 10.5, 30);
    near->projx = 99;
    spotvis[10][10] = 1;
    DrawScaleds();
    EXPECT_EQ(+near->projheight, 0);
    EXPECT_EQ(+near->projx, 99);
    EXPECT_EQ(+near->activity, ac_yes);
    EXPECT_FALSE(near->flags & AF_VISIBLE);
    EXPECT_EQ(visptr - vislist, 0);
}

TEST_F(RenderSprites, ShapeMinusOneDrawsScratch1AndRotationAddsTheView)
{
    objstruct *ob = AddActor(14.5, 10.5, -1);
    ob->scratch1 = 40;
    spotvis[14][10] = 1;
    DrawScaleds();
    EXPECT_EQ(vislist[0].shapenum, 40);

    objstruct *rot = AddActor(14.5, 10.5, 50, 1);
    rot->dir = east; // facing away: the back view
    DrawScaleds();
    EXPECT_EQ(vislist[1].shapenum, 54);
}

struct RotateCase {
    int dir;
    int projoffset; // projx - centerx
    int actorclass;
    int angle;
    byte rotate;
    int frame;
};

TEST_F(RenderSprites, CalcRotatePicksTheViewFromTheAngleBetweenViewerAndActor)
{
    const RotateCase cases[] = {
        {west, 0, guardobj, 0, 1, 0},   // coming towards the viewer: front
        {east, 0, guardobj, 0, 1, 4},   // walking away: back
        {north, 0, guardobj, 0, 1, 2},
        {south, 0, guardobj, 0, 1, 6},
        {nodir, 0, guardobj, 0, 1, 4},  // 360 degrees: as east
        {west, -200, guardobj, 0, 1, 1}, // off to the left: seen a bit from its side
        {west, 177, guardobj, 0, 1, 0},  // -177 / 8 truncates to -22, not -23
        {west, 185, guardobj, 0, 1, 7},
        {east, 0, rocketobj, 180, 1, 0}, // rockets use their flight angle
        {east, 0, guardobj, 0, 2, 0},    // pain states always show the front
    };
    for (const RotateCase &c : cases) {
        objstruct ob{};
        statestruct st{};
        st.rotate = c.rotate;
        ob.state = &st;
        ob.dir = c.dir;
        ob.projx = (int16_t)(centerx + c.projoffset);
        ob.actorclass = c.actorclass;
        ob.angle = (int16_t)c.angle;
        EXPECT_EQ(CalcRotate(&ob), c.frame) << c.dir << " " << c.projoffset << " " << c.actorclass;
    }
}

TEST_F(RenderSprites, WeaponAndDemoMarkerOverTheView)
{
#if QD_SECOND_GAME
    const int pistol = 406;
#else
    const int pistol = 421;
#endif
    gamestate.weapon = 1;
    gamestate.weaponframe = 2;
    DrawPlayerWeapon();
    // Height viewheight + 1 pixels: 182 square, columns 61..242, rows 0..181.
    EXPECT_EQ(ColumnsWith(100, Colour(pistol + 2)), Range(61, 242));
    EXPECT_EQ(RowsWith(100, Colour(pistol + 2)), Range(0, 181));

    demoplayback = true;
    DrawPlayerWeapon();
    EXPECT_EQ(buf.At(100, 100), Colour(0));
    demoplayback = false;

    // Each weapon its own five pictures, in the weapons' order.
    for (int w = 0; w < 4; w++) {
        BindBuffer(buf);
        gamestate.weapon = w;
        DrawPlayerWeapon();
        EXPECT_EQ(ColumnsWith(100, Colour(pistol + 5 * (w - 1) + 2)), Range(61, 242)) << "weapon " << w;
    }

    BindBuffer(buf);
    gamestate.weapon = -1; // dying
    DrawPlayerWeapon();
    gamestate.weapon = 9; // not a weapon
    DrawPlayerWeapon();
    EXPECT_EQ(ColumnsWith(100, 0).size(), (size_t)viewwidth);

#if !QD_SECOND_GAME
    // The victory sequence: no weapon, no demo marker; in the death-camera
    // replay a marker blinks with bit 5 of the tic count.
    gamestate.weapon = 1;
    gamestate.victoryflag = 1;
    demorecord = true;
    DrawPlayerWeapon();
    EXPECT_EQ(ColumnsWith(100, 0).size(), (size_t)viewwidth);

    player->state = &s_deathcam;
    test_clock::Use(31 * 100 / 7 + 1); // tic 31: off
    DrawPlayerWeapon();
    EXPECT_EQ(ColumnsWith(100, 0).size(), (size_t)viewwidth);
    test_clock::Use(32 * 100 / 7 + 1); // tic 32: on
    DrawPlayerWeapon();
    EXPECT_EQ(ColumnsWith(100, Colour(1)), Range(61, 242));
    test_clock::Restore();
    demorecord = false;
#endif
}

} // namespace
