// The ray caster on hand-made maps: wall heights, texture columns and pages.
#include <gtest/gtest.h>

#include <cmath>

#include "render_fixture.h"

using namespace render_fixture;

namespace {

constexpr int kSprites = 8; // first sprite page 16: door pages 8 .. 15

class RenderWalls : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { LoadPageFile(StandardPageFile(kSprites)); }
    static void TearDownTestSuite() { PM_Shutdown(); }
    void SetUp() override { SetupView(320, 240, 19); } // 304 x 182

    ViewBuffer buf;
    // The texel rows just above and below the horizon carry the texture
    // column and the page (see CodedWall).
    int TexColumn(int x) const { return buf.At(x, viewheight / 2 - 1); }
    int Page(int x) const { return buf.At(x, viewheight / 2) - PageMark(0); }
    static int32_t Fixed(double tiles) { return (int32_t)(tiles * 65536); }
    // The height the wall pass gives a hit at this depth along the view.
    static int HeightAt(int32_t depth) { return heightnumerator / (depth >> 8); }

    // The fine angle of a column's ray and its direction in map units
    // (y grows southwards).
    static double RayAngle(int x)
    {
        int a = (int16_t)(midangle + pixelangle[x]);
        if (a < 0)
            a += 3600;
        if (a >= 3600)
            a -= 3600;
        return (a + 0.5) / 10.0 * M_PI / 180.0;
    }
    static double ViewX() { return viewx / 65536.0; }
    static double ViewY() { return viewy / 65536.0; }
    static double Depth(double hx, double hy)
    {
        return (hx - ViewX()) * (viewcos / 65536.0) - (hy - ViewY()) * (viewsin / 65536.0);
    }
    static int ExpectedHeight(double hx, double hy) { return HeightAt((int32_t)(Depth(hx, hy) * 65536)); }

    static void WallColumn(int x, byte code)
    {
        for (int y = 0; y < 64; y++)
            tilemap[x][y] = code;
    }
};

// A reference ray march in doubles: the first tile from (px, py) along
// (dx, dy) whose code stops the ray, the distance to it and whether the ray
// crossed a north-south line there.
struct GridHit {
    int tx, ty;
    double t;
    bool vert;
};

template <class Stops> GridHit MarchGrid(double px, double py, double dx, double dy, Stops stops)
{
    GridHit h;
    h.tx = (int)floor(px);
    h.ty = (int)floor(py);
    const int sx = dx > 0 ? 1 : -1, sy = dy > 0 ? 1 : -1;
    const double ddx = fabs(1 / dx), ddy = fabs(1 / dy);
    double tmx = (dx > 0 ? h.tx + 1 - px : px - h.tx) * ddx;
    double tmy = (dy > 0 ? h.ty + 1 - py : py - h.ty) * ddy;
    for (;;) {
        if (tmx < tmy) {
            h.tx += sx;
            h.t = tmx;
            tmx += ddx;
            h.vert = true;
        } else {
            h.ty += sy;
            h.t = tmy;
            tmy += ddy;
            h.vert = false;
        }
        if (stops(tilemap[h.tx][h.ty]))
            return h;
    }
}

TEST_F(RenderWalls, StraightOnAWallFourTilesAhead)
{
    ClearLevel(10.5, 10.5, 0);
    WallColumn(14, 2);
    DrawWalls(buf);

    // The focal point sits focallength behind the player; the two centre
    // columns look along fine angle 0, 0.05 degrees north of east.
    const int height = HeightAt(Fixed(14) - (Fixed(10.5) - 0x5700));
    EXPECT_EQ(height, 215);
    for (int x : {151, 152}) {
        EXPECT_EQ(wallheight[x], height) << x;
        EXPECT_EQ(TexColumn(x), 31) << x; // met just north of the face's middle
        EXPECT_EQ(Page(x), vertwall[2]) << x;
    }
    // The post is 2 * (height >> 3) rows, centred on the horizon.
    const int h = height >> 3;
    EXPECT_EQ(buf.At(151, viewheight / 2 - h - 1), vgaCeiling[0]);
    EXPECT_NE(buf.At(151, viewheight / 2 - h), vgaCeiling[0]);
    EXPECT_NE(buf.At(151, viewheight / 2 + h - 1), FLOORCOLOUR);
    EXPECT_EQ(buf.At(151, viewheight / 2 + h), FLOORCOLOUR);

    // Rays mark the tiles they pass, not the tile they hit.
    for (int x = 10; x <= 13; x++)
        EXPECT_EQ(spotvis[x][10], 1) << x;
    EXPECT_EQ(spotvis[14][10], 0);
}

// With clipping off the player can stand closer to a face than the view's
// nearest distance, even past it: the wall is drawn as if at that distance.
TEST_F(RenderWalls, AWallNearerThanTheNearestDistanceIsDrawnAtIt)
{
    struct Case {
        const char *where;
        int32_t depth; // of the face from the focal point
    } cases[] = {
        {"0x80 short of the face", MINDIST - 0x80},
        {"inside the wall", 0x2000},
    };
    ASSERT_EQ(heightnumerator / (MINDIST >> 8), 2408);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.where);
        ClearLevel((Fixed(14) - c.depth + 0x5700) / 65536.0, 10.5, 0);
        WallColumn(14, 2);
        DrawWalls(buf);
        for (int x : {151, 152})
            EXPECT_EQ(wallheight[x], 2408) << x;
    }
}

// In the smallest view a wall across the map is under a row tall and draws
// nothing: the horizon row shows whose it is, and it is the floor's.
TEST_F(RenderWalls, AFarWallInTheSmallestViewLeavesTheHorizonRowToTheFloor)
{
    SetupView(320, 240, 4);
    ASSERT_EQ(viewwidth, 64);
    ASSERT_EQ(viewheight, 38);
    ClearLevel(1.5, 31.5, 0);
    for (int i = 0; i < 64; i++)
        tilemap[i][0] = tilemap[i][63] = tilemap[0][i] = tilemap[63][i] = 1;
    DrawWalls(buf);

    const int height = HeightAt(Fixed(63) - (Fixed(1.5) - 0x5700));
    EXPECT_EQ(height, 2);
    for (int x : {31, 32}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(wallheight[x], height);
        EXPECT_EQ(buf.At(x, 18), vgaCeiling[0]);
        EXPECT_EQ(buf.At(x, 19), FLOORCOLOUR);
    }
}

// Every column of an angled view of a walled room, against a floating-point
// ray march of the same room.
TEST_F(RenderWalls, AnglesMatchAFloatingPointRayMarch)
{
    struct View {
        double x, y;
        int angle;
    };
    for (View v : {View{12.3, 17.8, 37}, View{20.6, 9.2, 200}, View{8.9, 9.7, 300}, View{15.5, 15.5, 135}}) {
        ClearLevel(v.x, v.y, v.angle);
        for (int i = 5; i <= 25; i++) {
            tilemap[i][5] = tilemap[i][25] = 1;
            tilemap[5][i] = tilemap[25][i] = 1;
        }
        tilemap[15][12] = tilemap[16][12] = tilemap[16][13] = 3; // a pillar
        DrawWalls(buf);

        int checked = 0;
        for (int col = 0; col < viewwidth; col++) {
            const double phi = RayAngle(col);
            const double dx = cos(phi), dy = -sin(phi);
            const double px = ViewX(), py = ViewY();
            const GridHit hit = MarchGrid(px, py, dx, dy, [](byte code) { return code != 0; });
            const int tx = hit.tx, ty = hit.ty;
            const bool vert = hit.vert;
            const double t = hit.t;
            double hx = px + dx * t, hy = py + dy * t;
            const double along = vert ? hy - floor(hy) : hx - floor(hx);
            if (along < 0.002 || along > 0.998)
                continue; // a corner: either face is right
            const int code = tilemap[tx][ty];
            const int c = (int)(along * 64);
            int expcol, exppage;
            if (vert) { // crossed a north-south line
                expcol = dx > 0 ? c : 63 - c;
                exppage = vertwall[code];
            } else {
                expcol = dy < 0 ? c : 63 - c;
                exppage = horizwall[code];
            }
            const int expheight = ExpectedHeight(hx, hy);
            const double colfrac = along * 64 - c;
            SCOPED_TRACE(::testing::Message() << "view " << v.x << "," << v.y << " angle " << v.angle
                                              << " column " << col);
            EXPECT_EQ(Page(col), exppage);
            if (colfrac > 0.05 && colfrac < 0.95) {
                EXPECT_EQ(TexColumn(col), expcol);
            }
            EXPECT_NEAR(wallheight[col], expheight, std::max(2.0, expheight * 0.02));
            checked++;
        }
        EXPECT_GT(checked, viewwidth * 9 / 10);
    }
}

TEST_F(RenderWalls, DoorsDrawFromTheirSlidePosition)
{
    for (uint16_t position : {0, 0x8000}) {
        SCOPED_TRACE(position);
        ClearLevel(10.5, 10.5, 0);
        WallColumn(14, 1);
        WallColumn(16, 2);
        tilemap[14][10] = BIT_DOOR | 0;
        doorobjlist[0].lock = 0;
        doorposition[0] = position;
        DrawWalls(buf);

        const int doorheight = HeightAt(Fixed(14.5) - (Fixed(10.5) - 0x5700));
        const int doorpage = (int)PMSpriteStart - 7; // ordinary door, north-south face
        if (position == 0) {
            // Closed: solid across the tile's middle line.
            EXPECT_EQ(wallheight[151], doorheight);
            EXPECT_EQ(Page(151), doorpage);
            EXPECT_EQ(TexColumn(151), 31);
        } else {
            // Half open: the centre ray meets the middle line in the opened
            // half and goes on to the wall behind.
            EXPECT_EQ(wallheight[151], HeightAt(Fixed(16) - (Fixed(10.5) - 0x5700)));
            EXPECT_EQ(Page(151), vertwall[2]);
        }

        // Rays meeting the middle line in the closed half show the leaf,
        // its texture slid by the position.
        int seen = 0;
        for (int col = 152; col < viewwidth; col++) {
            const double phi = RayAngle(col);
            const double y = ViewY() - tan(phi) * (14.5 - ViewX());
            if (y < 10.5 + 0.01 || y > 10.99)
                continue;
            const double leaf = y - 10 - position / 65536.0;
            SCOPED_TRACE(col);
            EXPECT_EQ(wallheight[col], doorheight);
            EXPECT_EQ(Page(col), doorpage);
            const double c = leaf * 64;
            if (c - floor(c) > 0.05 && c - floor(c) < 0.95) {
                EXPECT_EQ(TexColumn(col), (int)c);
            }
            seen++;
        }
        EXPECT_GT(seen, 10);
    }
}

TEST_F(RenderWalls, LockedDoorsAndDoorFramesHaveTheirOwnPages)
{
    struct Case {
        int lock;
        int page;
    };
    for (Case c : {Case{1, -1}, Case{4, -1}, Case{5, -3}, Case{0, -7}}) {
        ClearLevel(10.5, 10.5, 0);
        WallColumn(14, 1);
        tilemap[14][10] = BIT_DOOR | 3;
        doorobjlist[3].lock = (uint8_t)c.lock;
        DrawWalls(buf);
        EXPECT_EQ(Page(151), (int)PMSpriteStart + c.page) << c.lock;
    }

    // A door tile that also took the framing mark of a neighbouring door
    // is still its own door: its slide position and lock, no other table.
    ClearLevel(10.5, 10.5, 0);
    WallColumn(14, 1);
    WallColumn(16, 2);
    tilemap[14][10] = BIT_DOOR | BIT_WALL | 3;
    doorobjlist[3].lock = 5;
    doorposition[3] = 0x8000;
    DrawWalls(buf);
    EXPECT_EQ(Page(151), vertwall[2]); // through the open half
    EXPECT_EQ(Page(160), (int)PMSpriteStart - 3); // the closed half

    // A wall framing a door shows the door-side page only towards the door.
    ClearLevel(12.5, 10.5, 90);
    tilemap[12][10] = BIT_DOOR | 0;
    doorposition[0] = 0xffff;
    tilemap[12][9] = tilemap[12][11] = BIT_WALL | 2;
    DrawWalls(buf);
    EXPECT_EQ(Page(151), (int)PMSpriteStart - 6);

    ClearLevel(12.5, 7.5, 270);
    tilemap[12][10] = BIT_DOOR | 0;
    tilemap[12][9] = BIT_WALL | 2;
    DrawWalls(buf);
    EXPECT_EQ(Page(151), horizwall[2]);
}

TEST_F(RenderWalls, PushWallMidSlide)
{
    // A block moving east, half way into the next tile: its west face
    // stands half a tile into the tile it is leaving.
    ClearLevel(10.5, 10.5, 0);
    WallColumn(14, 1);
    WallColumn(20, 1);
    tilemap[14][10] = tilemap[15][10] = PWALLTILE_MARK;
    pwallx = 14;
    pwally = 10;
    pwalldir = 1;
    pwallpos = 32;
    pwalltile = 2;
    DrawWalls(buf);
    EXPECT_EQ(wallheight[151], HeightAt(Fixed(14.5) - (Fixed(10.5) - 0x5700)));
    EXPECT_EQ(Page(151), vertwall[2]);
    EXPECT_EQ(TexColumn(151), 31);

    // A block moving south, a quarter of the way: its west side face slides
    // past the line the ray crosses, its texture shifted with it.
    ClearLevel(10.5, 10.5, 0);
    WallColumn(14, 1);
    WallColumn(20, 1);
    tilemap[14][10] = tilemap[14][11] = PWALLTILE_MARK;
    pwallx = 14;
    pwally = 10;
    pwalldir = 2;
    pwallpos = 16;
    pwalltile = 2;
    DrawWalls(buf);
    EXPECT_EQ(wallheight[151], HeightAt(Fixed(14) - (Fixed(10.5) - 0x5700)));
    EXPECT_EQ(Page(151), vertwall[2]);
    EXPECT_EQ(TexColumn(151), 15); // 31 shifted by a quarter of the texture
}

TEST_F(RenderWalls, PushWallTrailingFaceSeenThroughTheGapItLeft)
{
    // The block moving south a quarter tile leaves a gap at the top of its
    // tile; rays entering the gap from the west meet its north face.
    ClearLevel(11.5, 8.5, 315);
    for (int i = 0; i < 64; i++)
        tilemap[i][20] = tilemap[30][i] = 1;
    tilemap[14][10] = tilemap[14][11] = PWALLTILE_MARK;
    pwallx = 14;
    pwally = 10;
    pwalldir = 2;
    pwallpos = 16;
    pwalltile = 2;
    DrawWalls(buf);

    int seen = 0;
    for (int col = 0; col < viewwidth; col++) {
        const double phi = RayAngle(col);
        const double dx = cos(phi), dy = -sin(phi);
        const double t14 = (14 - ViewX()) / dx;
        const double y14 = ViewY() + dy * t14;
        if (y14 < 10.02 || y14 > 10.23)
            continue;
        const double t = (10.25 - ViewY()) / dy;
        const double x = ViewX() + dx * t;
        if (x > 14.98)
            continue;
        SCOPED_TRACE(col);
        EXPECT_EQ(Page(col), horizwall[2]);
        EXPECT_NEAR(wallheight[col], ExpectedHeight(x, 10.25), 2);
        const double c = (x - 14) * 64;
        if (c - floor(c) > 0.05 && c - floor(c) < 0.95) {
            EXPECT_EQ(TexColumn(col), 63 - (int)c); // seen from the north: mirrored
        }
        seen++;
    }
    EXPECT_GT(seen, 3);
}

// A moving block in every direction and at two offsets, seen from around it
// and from inside the tile it is leaving, against a floating-point ray
// march that treats it as a solid unit square at its offset.
TEST_F(RenderWalls, PushWallBlockMatchesAFloatingPointRayMarch)
{
    struct View {
        double x, y;
        int angle;
    };
    const int bx = 20, by = 20; // the tile the block is leaving
    for (int dir = 0; dir < 4; dir++)
        for (int pos : {8, 40}) {
            const double ox = bx + dirs[dir][0] * pos / 64.0, oy = by + dirs[dir][1] * pos / 64.0;
            // Around the block, and inside its old tile behind it.
            std::vector<View> views = {{16.5, 17.5, 315}, {24.5, 23.5, 135}, {23.7, 16.2, 225}, {16.2, 23.9, 45}};
            // Looking along the motion from just behind the block: the focal
            // point lies in the tile the block is leaving.
            if (pos == 40)
                views.push_back({bx + 0.5 - dirs[dir][0] * 0.1, by + 0.5 - dirs[dir][1] * 0.1,
                                 (90 * (4 - dir) + 90 + 10) % 360});
            for (const View &v : views) {
                ClearLevel(v.x, v.y, v.angle);
                for (int i = 10; i <= 30; i++) {
                    tilemap[i][10] = tilemap[i][30] = 1;
                    tilemap[10][i] = tilemap[30][i] = 1;
                }
                tilemap[bx][by] = tilemap[bx + dirs[dir][0]][by + dirs[dir][1]] = PWALLTILE_MARK;
                pwallx = bx;
                pwally = by;
                pwalldir = (uint8_t)dir;
                pwallpos = (uint16_t)pos;
                pwalltile = 3;
                DrawWalls(buf);
                const bool inside = focaltx == bx && focalty == by;

                int checked = 0, bad = 0, blockhits = 0;
                for (int col = 0; col < viewwidth; col++) {
                    const double phi = RayAngle(col);
                    const double dx = cos(phi), dy = -sin(phi);
                    const double px = ViewX(), py = ViewY();
                    // The block as a box.
                    double tb = 1e9;
                    bool bvert = false;
                    {
                        double t0 = -1e9, t1 = 1e9;
                        bool v0 = false;
                        double txa = (ox - px) / dx, txb = (ox + 1 - px) / dx;
                        if (txa > txb)
                            std::swap(txa, txb);
                        double tya = (oy - py) / dy, tyb = (oy + 1 - py) / dy;
                        if (tya > tyb)
                            std::swap(tya, tyb);
                        t0 = std::max(txa, tya);
                        v0 = txa > tya;
                        t1 = std::min(txb, tyb);
                        if (t0 < t1 && t0 > 0) {
                            tb = t0;
                            bvert = v0;
                        } else if (t0 < t1 && t0 <= 0 && t1 > 0) {
                            tb = -1; // starts inside: not a view we make
                        }
                    }
                    // The room's walls.
                    const GridHit wall = MarchGrid(px, py, dx, dy, [](byte code) { return code == 1; });
                    const double tw = wall.t;
                    const bool wvert = wall.vert;
                    ASSERT_GE(tb, 0);
                    const bool block = tb < tw;
                    const double t = block ? tb : tw;
                    const bool vert = block ? bvert : wvert;
                    const double hx = px + dx * t, hy = py + dy * t;
                    const double along = vert ? hy - (block ? oy : floor(hy)) : hx - (block ? ox : floor(hx));
                    const double frac = along - floor(along);
                    if (frac < 0.02 || frac > 0.98 || fabs(tb - tw) < 0.05)
                        continue; // an edge or a corner
                    const int c = (int)(frac * 64);
                    const int expcol = vert ? (dx > 0 ? c : 63 - c) : (dy < 0 ? c : 63 - c);
                    const int code = block ? 3 : 1;
                    const int exppage = vert ? vertwall[code] : horizwall[code];
                    const int expheight = ExpectedHeight(hx, hy);
                    const double cf = frac * 64 - c;
                    checked++;
                    blockhits += block;
                    if (Page(col) != exppage || abs(wallheight[col] - expheight) > std::max(2.0, expheight * 0.02) ||
                        (cf > 0.1 && cf < 0.9 && TexColumn(col) != expcol)) {
                        bad++;
                        ADD_FAILURE() << "dir " << dir << " pos " << pos << " view " << v.x << "," << v.y << " angle "
                                      << v.angle << " column " << col << (block ? " block" : " wall") << ": page "
                                      << Page(col) << " want " << exppage << ", height " << wallheight[col]
                                      << " want " << expheight << ", texture " << TexColumn(col) << " want "
                                      << expcol;
                        if (bad > 5)
                            return;
                    }
                }
                EXPECT_GT(checked, viewwidth / 2);
                EXPECT_GT(blockhits, inside ? viewwidth / 2 : 20);
                if (v.x == bx + 0.5 - dirs[dir][0] * 0.1 && v.y == by + 0.5 - dirs[dir][1] * 0.1) {
                    EXPECT_TRUE(inside) << dir;
                }
            }
        }
}

TEST_F(RenderWalls, TheMapEdgeDrawsTheFacesOfCodeZero)
{
    // Leaving across the east edge from a vertical check.
    ClearLevel(60.5, 10.5, 0);
    DrawWalls(buf);
    EXPECT_EQ(wallheight[151], HeightAt(Fixed(64) - (Fixed(60.5) - 0x5700)));
    EXPECT_EQ(Page(151), horizwall[0]);
    EXPECT_EQ(TexColumn(151), 0);

    // Leaving across the north edge from a horizontal check, going west of
    // north: the face is mirrored.
    ClearLevel(10.5, 3.5, 90);
    DrawWalls(buf);
    EXPECT_EQ(wallheight[151], HeightAt(Fixed(3.5) + 0x5700));
    EXPECT_EQ(Page(151), vertwall[0]);
    EXPECT_EQ(TexColumn(151), 63);

    // Every column of an empty map ends at the edge, none reads outside it.
    for (int angle : {0, 45, 90, 135, 180, 225, 270, 315}) {
        ClearLevel(1.5, 62.5, angle);
        DrawWalls(buf);
        for (int col = 0; col < viewwidth; col++)
            EXPECT_GT(wallheight[col], 0) << angle << " " << col;
    }
}

TEST_F(RenderWalls, ColumnAnglesWrapOnceIntoAFullTurn)
{
    // Facing east the right half of the view looks south of east (fine
    // angles just below 3600), the left half north of east.
    ClearLevel(10.5, 10.5, 0);
    WallColumn(14, 2);
    DrawWalls(buf);
    for (int col = 0; col < viewwidth; col++)
        EXPECT_EQ(Page(col), vertwall[2]) << col;
    // The left columns meet the wall further north, so the texture column
    // (read from the north end of the face) falls towards the left.
    EXPECT_LT(TexColumn(140), TexColumn(151));
    EXPECT_GT(TexColumn(165), TexColumn(152));

    // An angle beyond a whole turn (from a damaged saved game) is seen as
    // the same direction.
    std::vector<int32_t> heights(wallheight, wallheight + viewwidth);
    player->angle = 720;
    DrawWalls(buf);
    EXPECT_EQ(std::vector<int32_t>(wallheight, wallheight + viewwidth), heights);
    EXPECT_EQ(midangle, 0);
}

} // namespace

namespace {

// The ceiling colour of every level, episode by episode.
TEST(Ceilings, OneColourPerLevel)
{
#if QD_SECOND_GAME
    const byte expect[] = {111, 79, 29, 222, 223, 46, 127, 158, 174, 127, 29,
                           222, 223, 222, 223, 222, 225, 220, 46, 29, 220};
#else
    const byte expect[] = {
        29, 29, 29, 29, 29, 29, 29, 29, 29, 191,      78, 78, 78, 29, 141, 78, 29, 45, 29, 141,
        29, 29, 29, 29, 29, 45, 221, 29, 29, 152,     29, 157, 45, 221, 221, 157, 45, 77, 29, 221,
        125, 29, 45, 45, 221, 215, 29, 29, 29, 45,    29, 29, 29, 29, 221, 221, 125, 221, 221, 221,
    };
#endif
    for (size_t i = 0; i < sizeof expect; i++)
        EXPECT_EQ(vgaCeiling[i], expect[i]) << "level " << i;
}

} // namespace
