// Positional sound: the left and right levels of a sound by its place
// relative to the view.
#include <gtest/gtest.h>

#include "hv_draw.h"
#include "hv_play.h"
#include "qd_sd.h"

namespace {

constexpr int32_t T = 65536;

void SetView(double x, double y, int angle)
{
    viewx = (int32_t)(x * T);
    viewy = (int32_t)(y * T);
    const int32_t sines[4] = {0, T, 0, -T};
    const int32_t cosines[4] = {T, 0, -T, 0};
    viewsin = sines[angle / 90];
    viewcos = cosines[angle / 90];
}

struct LocCase {
    int angle;
    double dx, dy;  // tiles from the view point, map axes (y grows south)
    int left, right;
};

void PrintTo(const LocCase &c, std::ostream *os)
{
    *os << "angle " << c.angle << " at (" << c.dx << ", " << c.dy << ")";
}

class SoundLoc : public ::testing::TestWithParam<LocCase> {};

TEST_P(SoundLoc, LevelsByPlaceAndViewDirection)
{
    const LocCase &c = GetParam();
    SetView(20.5, 30.5, c.angle);
    SetSoundLoc(viewx + (int32_t)(c.dx * T), viewy + (int32_t)(c.dy * T));
    EXPECT_EQ(leftchannel, c.left);
    EXPECT_EQ(rightchannel, c.right);
}

INSTANTIATE_TEST_SUITE_P(
    Places, SoundLoc,
    ::testing::Values(LocCase{90, 0, 0, 0, 0},      // at the view point: full on both sides
                      LocCase{90, 0, -5, 4, 4},     // 5 ahead
                      LocCase{90, 0, -20, 8, 8},    // far ahead: the last row
                      LocCase{90, 0, 20, 8, 8},     // far behind
                      LocCase{90, 20, 0, 8, 8},     // far aside: an end column
                      LocCase{90, 1, 0, 6, 0},      // one to the right (east, facing north)
                      LocCase{90, -1, 0, 0, 0},     // one to the left: still the centre columns
                      LocCase{90, -2, 0, 0, 6},     // two to the left
                      LocCase{90, 0, 3, 2, 1},      // 3 behind: row 3, column 15
                      LocCase{90, 0, 1.5, 1, 0},    // 1.5 behind rounds down to row 2
                      LocCase{0, 0, 1, 6, 0},       // facing east, south is to the right
                      LocCase{0, 5, 0, 4, 4},       // facing east, 5 ahead
                      LocCase{180, 0, 2, 0, 6},     // facing west, south is to the left
                      LocCase{270, 2, -2, 0, 4}));  // facing south: east is left, north behind

TEST(SoundLocTables, LeftIsTheMirrorOfRight)
{
    for (int r = 0; r < 15; r++)
        for (int c = 0; c < 30; c++)
            EXPECT_EQ(lefttable[r][c], righttable[r][29 - c]) << r << " " << c;
    for (int r = 8; r < 15; r++)
        for (int c = 0; c < 30; c++)
            EXPECT_EQ(righttable[r][c], 8);
}

TEST(SoundLocTables, AFarOffPositionLandsInAnEndRow)
{
    SetView(1, 1, 90);
    SetSoundLoc(INT32_MAX, INT32_MIN);
    EXPECT_LE(leftchannel, 8);
    EXPECT_LE(rightchannel, 8);
}

TEST(SoundLocUpdate, RepansOnlyTheChannelsWithAPosition)
{
    // Without digitized sound the panning itself does nothing; the levels
    // are still computed from each valid entry.
    memset(channelSoundPos, 0, sizeof(channelSoundPos));
    SetView(10.5, 10.5, 90);
    channelSoundPos[5] = {1, (int32_t)(11.5 * T), (int32_t)(10.5 * T)};
    leftchannel = rightchannel = -1;
    UpdateSoundLoc();
    EXPECT_EQ(leftchannel, 6);
    EXPECT_EQ(rightchannel, 0);

    memset(channelSoundPos, 0, sizeof(channelSoundPos));
    leftchannel = rightchannel = -1;
    UpdateSoundLoc();
    EXPECT_EQ(leftchannel, -1);
}

} // namespace
