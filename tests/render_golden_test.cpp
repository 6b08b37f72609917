// Views of the built-in data sets against checked-in frames (tests/golden),
// each looked at and found right when it was made. After a deliberate change
// to the renderer, the built-in art or the maps, remake them with
// tests/golden/remake.sh (which runs this test with the shots listed below),
// look at each, and check in those that are right. The same frames come
// from the viewshot tool with the same arguments.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <unistd.h>

#include "child.h"
#include "golden.h"
#include "viewshot/viewshot.h"
#include "test_clock.h"

namespace {

struct GoldenShot {
    const char *name;
    const char *set;
    int map;
    bool atstart;
    double x, y;
    int angle;
    int viewsize;
};

void PrintTo(const GoldenShot &shot, std::ostream *os) { *os << shot.name; }

#if QD_SECOND_GAME
const GoldenShot kShots[] = {
    {"kvd_map0_room_20", "kvd", 0, false, 40.5, 39.5, 20, 20},
    {"kvd_map3_start_21", "kvd", 3, true, 0, 0, 0, 21},
};
#else
const GoldenShot kShots[] = {
    {"hv1_start_19", "hv1", 0, true, 0, 0, 0, 19},
    {"hv1_door_21", "hv1", 0, false, 27.5, 38.5, 60, 21},
    {"hv1_guard_21", "hv1", 0, false, 27.5, 21.5, 10, 21},
    {"hv6_map14_start_20", "hv6", 14, true, 0, 0, 0, 20},
    {"hv6_map14_hall_21", "hv6", 14, false, 22.5, 25.5, 135, 21},
};
#endif

class GoldenFrame : public ::testing::TestWithParam<GoldenShot> {
  protected:
    void SetUp() override { test_clock::Use(0); }
    void TearDown() override
    {
        PM_Shutdown();
        CA_Shutdown();
    }
};

TEST_P(GoldenFrame, MatchesTheCheckedInImage)
{
    const GoldenShot &g = GetParam();
    viewshot::Shot shot;
    shot.map = g.map;
    shot.atstart = g.atstart;
    shot.x = g.x;
    shot.y = g.y;
    shot.angle = g.angle;
    shot.viewsize = g.viewsize;
    SDL_Surface *view;
    {
        ScopedCwd keep(".");
        viewshot::OpenDataSet(SetDir(g.set).c_str());
        view = viewshot::Render(shot);
    }

    ASSERT_TRUE(view);
    ASSERT_EQ(view->format->BitsPerPixel, 8);
    EXPECT_GOLDEN(g.name, (const uint8_t *)view->pixels, view->w, view->h, view->pitch,
                  view->format->palette->colors);
    SDL_FreeSurface(view);
}

INSTANTIATE_TEST_SUITE_P(BuiltInSets, GoldenFrame, ::testing::ValuesIn(kShots),
                         [](const ::testing::TestParamInfo<GoldenShot> &info) { return std::string(info.param.name); });

} // namespace
