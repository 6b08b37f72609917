// A moving push-wall's faces where each hit rule puts them, worked out
// from the block's offset; the wall height of every column of a slanted
// wall; and views of a moving block and of half-open doors on the built-in
// maps against looked-at frames (tests/golden).
#include <gtest/gtest.h>

#include <string>

#include "golden.h"
#include "render_fixture.h"
#include "hv_act1.h"
#include "viewshot/viewshot.h"
#include "test_clock.h"

using namespace render_fixture;

namespace {

constexpr int kSprites = 8;

// The block: tile (14, 10) and the tile ahead, wall code 2, a quarter of
// the way (pos 16: P = 1/4, Q = 3/4 of a tile) unless the case says so.
constexpr int kBlockX = 14, kBlockY = 10, kCode = 2;

struct FaceCase {
    const char *name;
    double px, py;      // player, tiles
    int angle;          // degrees
    int dir, pos;       // block motion (0 north .. 3 west) and offset
    bool across;        // face met on a north-south line (vertical check)
    double face;        // the face's line: x when across, else y
    int column;         // texture column drawn
};

// The centre columns (151 and 152 of the 304 of the view) look straight
// along the view; the player's other
// coordinate sits in the middle of a texture column, so that the slight
// slant of fine angle 0 (0.05 degrees) stays inside it.
constexpr double kMidY = 10 + 32.5 / 64, kMidX = 14 + 32.5 / 64;

const FaceCase kFaces[] = {
    // A vertical check meets a block moving east or west: its face across
    // the ray, pos/64 (or 1 - pos/64) into the tile.
    {"east_current", 10.5, kMidY, 0, 1, 16, true, 14.25, 32},
    {"east_ahead", 18.5, kMidY, 180, 1, 16, true, 15.25, 31},
    {"west_current", 18.5, kMidY, 180, 3, 16, true, 14.75, 31},
    {"west_ahead", 10.5, kMidY, 0, 3, 16, true, 13.75, 32},
    // A horizontal check meets a block moving north or south.
    {"north_current", kMidX, 14.5, 90, 0, 16, false, 10.75, 32},
    {"north_ahead", kMidX, 6.5, 270, 0, 16, false, 9.75, 31},
    {"south_current", kMidX, 6.5, 270, 2, 16, false, 10.25, 31},
    {"south_ahead", kMidX, 14.5, 90, 2, 16, false, 11.25, 32},
    // Side faces: the block slides along the line the ray crosses, its
    // texture shifted with it (kMidY - 3/4 is 9 + 48.5/64, and so on).
    {"north_side_current", 10.5, kMidY, 0, 0, 16, true, 14, 48},
    {"north_side_ahead", 10.5, 9 + 56.5 / 64, 0, 0, 16, true, 14, 8},
    {"south_side_current", 10.5, kMidY, 0, 2, 16, true, 14, 16},
    {"south_side_ahead", 10.5, 11 + 8.5 / 64, 0, 2, 16, true, 14, 56},
    {"east_side_current", kMidX, 14.5, 90, 1, 16, false, 11, 16},
    {"east_side_ahead", 15 + 8.5 / 64, 14.5, 90, 1, 16, false, 11, 56},
    {"west_side_current", kMidX, 14.5, 90, 3, 16, false, 11, 48},
    {"west_side_ahead", 13 + 56.5 / 64, 14.5, 90, 3, 16, false, 11, 8},
    // From inside the tile the block is leaving: its back face.
    {"east_start", 14.45, kMidY, 0, 1, 32, true, 14.5, 32},
    {"west_start", 14.55, kMidY, 180, 3, 32, true, 14.5, 31},
    {"south_start", kMidX, 10.45, 270, 2, 32, false, 10.5, 31},
    {"north_start", kMidX, 10.55, 90, 0, 32, false, 10.5, 32},
};

void PrintTo(const FaceCase &c, std::ostream *os) { *os << c.name; }

class PushWallRoom : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { LoadPageFile(StandardPageFile(kSprites)); }
    static void TearDownTestSuite() { PM_Shutdown(); }
    void SetUp() override { SetupView(320, 240, 19); } // 304 x 182

    // A room from (4, 2) to (24, 18) with the block in it.
    static void Room(double px, double py, int angle, int dir, int pos)
    {
        ClearLevel(px, py, angle);
        for (int i = 4; i <= 24; i++)
            tilemap[i][2] = tilemap[i][18] = 1;
        for (int i = 2; i <= 18; i++)
            tilemap[4][i] = tilemap[24][i] = 1;
        static const int step[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
        tilemap[kBlockX][kBlockY] = PWALLTILE_MARK;
        tilemap[kBlockX + step[dir][0]][kBlockY + step[dir][1]] = PWALLTILE_MARK;
        pwallx = kBlockX;
        pwally = kBlockY;
        pwalldir = (uint8_t)dir;
        pwallpos = (uint16_t)pos;
        pwalltile = kCode;
        pwallstate = (uint16_t)(2 * pos + 1);
    }

    ViewBuffer buf;
    int TexColumn(int x) const { return buf.At(x, viewheight / 2 - 1); }
    int Page(int x) const { return buf.At(x, viewheight / 2) - PageMark(0); }
};

class PushWallFace : public PushWallRoom, public ::testing::WithParamInterface<FaceCase> {};

TEST_P(PushWallFace, StandsWhereItsRulePutsIt)
{
    const FaceCase &c = GetParam();
    Room(c.px, c.py, c.angle, c.dir, c.pos);
    DrawWalls(buf);

    // Along the axes the depth is the distance from the focal point to the
    // face's line (the view's sine or cosine is exactly +-1, the other 0).
    const int32_t line = (int32_t)(c.face * 65536);
    int32_t depth;
    switch (c.angle) {
    case 0: depth = line - viewx; break;
    case 180: depth = viewx - line; break;
    case 90: depth = viewy - line; break;
    default: depth = line - viewy; break;
    }
    ASSERT_GE(depth, MINDIST);
    const int height = heightnumerator / (depth >> 8);
    // Column 152 also takes its own height: every fourth column is
    // measured again even on the same texture column.
    EXPECT_EQ(wallheight[152], height);
    EXPECT_EQ(TexColumn(152), c.column);
    EXPECT_EQ(Page(152), c.across ? vertwall[kCode] : horizwall[kCode]);
}

INSTANTIATE_TEST_SUITE_P(Rules, PushWallFace, ::testing::ValuesIn(kFaces),
                         [](const ::testing::TestParamInfo<FaceCase> &info) { return std::string(info.param.name); });

// The free part of a tile: a slanted ray enters the block's tile where the
// block is not and meets its leading or trailing face inside the tile. The
// ray's crossings of the grid lines follow from the view and the tangent
// table (the start values and steps of the ray caster); the face's line
// and the stretch back from the next crossing to it come from the block's
// offset.
struct FreeCase {
    const char *name;
    double px, py;
    int angle;           // 45, 135 or 315 degrees
    int dir, pos;
    bool across;         // face met on a north-south line
    double face;         // its line
    double crossing;     // the grid line the ray crosses next (y, or x when across)
    int back;            // 64ths of a tile from that line back to the face
};

const FreeCase kFree[] = {
    // Vertical checks of blocks moving north or south (rays entering across
    // x = 14): the face met is a horizontal one.
    {"north_current", 12.74, 12.16, 45, 0, 16, false, 10.75, 10, 48},
    {"north_ahead", 12.74, 7.84, 315, 0, 48, false, 9.25, 10, 48},
    {"south_current", 12.74, 8.94, 315, 2, 48, false, 10.75, 11, 16},
    {"south_ahead", 12.74, 13.16, 45, 2, 16, false, 11.25, 11, 16},
    // Horizontal checks of blocks moving east or west (rays entering across
    // y = 11): the face met is a vertical one.
    {"east_current", 12.84, 12.26, 45, 1, 48, true, 14.75, 15, 16},
    {"east_ahead", 17.16, 12.26, 135, 1, 16, true, 15.25, 15, 16},
    {"west_current", 16.16, 12.26, 135, 3, 48, true, 14.25, 14, 16},
    {"west_ahead", 11.84, 12.26, 45, 3, 16, true, 13.75, 14, 16},
};

void PrintTo(const FreeCase &c, std::ostream *os) { *os << c.name; }

class PushWallFreePart : public PushWallRoom, public ::testing::WithParamInterface<FreeCase> {};

int32_t FixedMulRef(int32_t a, int32_t b) { return (int32_t)(((int64_t)a * b + 0x8000) >> 16); }

// The ray of a view column by the ray caster's quadrant table: its steps
// and where it crosses a given grid line.
struct Ray {
    int xdir, ydir;
    int32_t xstep, ystep, xpartial, ypartial;

    explicit Ray(int column)
    {
        int a = (int16_t)(midangle + pixelangle[column]);
        if (a < 0)
            a += 3600;
        if (a > 3599)
            a -= 3600;
        if (a < 900) {
            xdir = 1, ydir = -1;
            xstep = finetangent[899 - a], ystep = -finetangent[a];
            xpartial = xpartialup, ypartial = ypartialdown;
        } else if (a < 1800) {
            xdir = -1, ydir = -1;
            xstep = -finetangent[a - 900], ystep = -finetangent[1799 - a];
            xpartial = xpartialdown, ypartial = ypartialdown;
        } else if (a < 2700) {
            xdir = -1, ydir = 1;
            xstep = -finetangent[2699 - a], ystep = finetangent[a - 1800];
            xpartial = xpartialdown, ypartial = ypartialup;
        } else {
            xdir = 1, ydir = 1;
            xstep = finetangent[a - 2700], ystep = finetangent[3599 - a];
            xpartial = xpartialup, ypartial = ypartialup;
        }
    }
    // y where the ray crosses the north-south line x = line.
    int32_t YAt(int line) const
    {
        const int k = xdir > 0 ? line - (focaltx + 1) : focaltx - line;
        return viewy + FixedMulRef(ystep, xpartial) + k * ystep;
    }
    // x where it crosses the east-west line y = line.
    int32_t XAt(int line) const
    {
        const int k = ydir < 0 ? focalty - line : line - (focalty + 1);
        return viewx + FixedMulRef(xstep, ypartial) + k * xstep;
    }
};

int32_t Depth(int32_t hx, int32_t hy) { return FixedMulRef(hx - viewx, viewcos) - FixedMulRef(hy - viewy, viewsin); }

TEST_P(PushWallFreePart, FaceInsideTheTile)
{
    const FreeCase &c = GetParam();
    Room(c.px, c.py, c.angle, c.dir, c.pos);
    DrawWalls(buf);

    // The ray of the centre columns, fine angle 10 * angle.
    const Ray ray(152);
    const int line = (int)c.crossing;
    int32_t hx, hy;
    if (c.across) {
        // From the crossing of the next line back to the face.
        hx = (int32_t)(c.face * 65536);
        hy = ray.YAt(line) - (int32_t)(((int64_t)c.back * ray.ystep) >> 6);
    } else {
        hy = (int32_t)(c.face * 65536);
        hx = ray.XAt(line) - (int32_t)(((int64_t)c.back * ray.xstep) >> 6);
    }
    const int32_t depth = Depth(hx, hy);
    ASSERT_GE(depth, MINDIST);
    const int height = heightnumerator / (depth >> 8);
    // Faces seen from the south or the west read left to right unmirrored.
    int column = c.across ? (hy >> 10) & 63 : (hx >> 10) & 63;
    if (c.across ? ray.xdir < 0 : ray.ydir > 0)
        column = 63 - column;
    EXPECT_EQ(wallheight[152], height);
    EXPECT_EQ(TexColumn(152), column);
    EXPECT_EQ(Page(152), c.across ? vertwall[kCode] : horizwall[kCode]);
}

INSTANTIATE_TEST_SUITE_P(Rules, PushWallFreePart, ::testing::ValuesIn(kFree),
                         [](const ::testing::TestParamInfo<FreeCase> &info) { return std::string(info.param.name); });

// Columns that continue a face on the same texture column take the height of
// the column before, except every fourth column, which measures its own:
// a wall seen slantwise and close at 640 x 480, column by column.
TEST_F(PushWallRoom, EveryFourthColumnMeasuresItsOwnHeight)
{
    SetupView(640, 480, 19);
    ClearLevel(12.5, 10.5, 30);
    for (int y = 0; y < MAPSIZE; y++)
        tilemap[14][y] = 1;
    DrawWalls(buf);

    int copied = 0, measuredAgain = 0;
    int lastcolumn = -1;
    for (int x = 0; x < viewwidth; x++) {
        const Ray ray(x);
        ASSERT_EQ(ray.xdir, 1);
        const int32_t y = ray.YAt(14);
        int32_t depth = Depth(14 << 16, y);
        if (depth < MINDIST)
            depth = MINDIST;
        const int own = heightnumerator / (depth >> 8);
        const int column = (y >> 10) & 63;
        SCOPED_TRACE(x);
        if (x > 0 && column == lastcolumn && (x & 3)) {
            EXPECT_EQ(wallheight[x], wallheight[x - 1]);
            copied += wallheight[x] != own;
        } else {
            EXPECT_EQ(wallheight[x], own);
            measuredAgain += x > 0 && column == lastcolumn;
        }
        EXPECT_EQ(TexColumn(x), column);
        lastcolumn = column;
    }
    // Both rules show: copies that differ from the column's own height, and
    // fourth columns within one texture column.
    EXPECT_GT(copied, 20);
    EXPECT_GT(measuredAgain, 20);
}


#if !QD_SECOND_GAME

// Views of the first built-in map with its first push-wall on the move
// (the block at (8, 43), pushed north into the room above, then moved on by
// the given tics), or with every door at the same slide position.
struct MovingShot {
    const char *name;
    int pushtics;        // 0: no push
    uint16_t doors;      // slide position of every door
    double x, y;         // player, tiles
    int angle;           // degrees
    int width, height;
};

const MovingShot kMoving[] = {
    {"hv1_pushwall_pos12", 24, 0, 6.5, 40.5, 315, 320, 240},
    {"hv1_pushwall_pos32", 64, 0, 11.0, 41.0, 211, 320, 240},
    {"hv1_pushwall_pos32_behind", 64, 0, 8.5, 46.0, 90, 320, 240},
    {"hv1_pushwall_pos55", 110, 0, 8.5, 39.5, 270, 320, 240},
    {"hv1_pushwall_second_tile", 180, 0, 6.3, 39.3, 304, 640, 480},
    // Door 0 (15, 15) and door 1 (25, 15, lock 5) lead east-west, door 5
    // (10, 19) north-south.
    {"hv1_doors_half_open", 0, 0x8000, 13.0, 16.3, 18, 320, 240},
    {"hv1_doors_quarter_open", 0, 0x4000, 27.8, 14.2, 210, 640, 480},
    {"hv1_doors_three_quarters_open", 0, 0xc000, 11.2, 17.0, 254, 320, 240},
};

void PrintTo(const MovingShot &s, std::ostream *os) { *os << s.name; }

const MovingShot *moving;

void PrepareMoving(void)
{
    for (int i = 0; i < doornum; i++)
        doorposition[i] = moving->doors;
    if (!moving->pushtics)
        return;
    for (int x = 1; x < MAPSIZE - 1; x++)
        for (int y = 1; y < MAPSIZE - 1; y++) {
            if (GetMapPlane(1, x, y) != PUSHABLETILE || !tilemap[x][y])
                continue;
            for (int d = 0; d < 4; d++)
                if (!actorat[x + dirs[d][0]][y + dirs[d][1]] && !tilemap[x - dirs[d][0]][y - dirs[d][1]]) {
                    PushWall(x, y, d);
                    tics = moving->pushtics;
                    MovePWalls();
                    return;
                }
        }
    Quit("no push-wall on the map");
}

class MovingFrame : public ::testing::TestWithParam<MovingShot> {
  protected:
    void SetUp() override { test_clock::Use(0); }
    void TearDown() override
    {
        PM_Shutdown();
        CA_Shutdown();
        pwallstate = 0;
        tics = 1;
    }
};

TEST_P(MovingFrame, MatchesTheCheckedInImage)
{
    const MovingShot &m = GetParam();
    moving = &m;
    viewshot::Shot shot;
    shot.map = 0;
    shot.atstart = false;
    shot.x = m.x;
    shot.y = m.y;
    shot.angle = m.angle;
    shot.viewsize = 20;
    shot.width = (unsigned)m.width;
    shot.height = (unsigned)m.height;
    shot.prepare = PrepareMoving;
    SDL_Surface *view;
    {
        ScopedCwd keep(".");
        viewshot::OpenDataSet(SetDir("hv1").c_str());
        view = viewshot::Render(shot);
    }
    if (m.pushtics) {
        EXPECT_NE(pwallstate, 0) << "the block stopped";
    }
    EXPECT_GOLDEN(m.name, (const uint8_t *)view->pixels, view->w, view->h, view->pitch, gamepal);
    SDL_FreeSurface(view);
}

INSTANTIATE_TEST_SUITE_P(BuiltInMap, MovingFrame, ::testing::ValuesIn(kMoving),
                         [](const ::testing::TestParamInfo<MovingShot> &info) { return std::string(info.param.name); });

#endif

} // namespace
