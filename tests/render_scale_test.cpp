// Wall posts and sprites of every size pick the texels the counting rules
// give: a post's texels counted up from its bottom row by 32 against its
// half height, a sprite's texel columns and rows each covering the screen
// columns and rows their own edges give. Drawn at every height a view of the
// game's sizes produces, clipped at the window's edges, against those rules
// worked pixel by pixel.
#include <gtest/gtest.h>

#include "render_fixture.h"

using namespace render_fixture;

namespace {

constexpr int kByColumn = 0; // texel (c, r) is 64 + c
constexpr int kByRow = 1;    // texel (c, r) is 64 + r
constexpr uint8_t kBackground = 7;

Bytes Coded(bool bycolumn)
{
    std::vector<uint8_t> colours(4096), mask(4096, 1);
    for (int r = 0; r < 64; r++)
        for (int c = 0; c < 64; c++)
            colours[r * 64 + c] = (uint8_t)(64 + (bycolumn ? c : r));
    return SpritePage(colours.data(), mask.data());
}

class RenderScale : public ::testing::TestWithParam<std::pair<int, int>> {
  protected:
    static void SetUpTestSuite()
    {
        LoadPageFile(StandardPageFile(2, {{kByColumn, Coded(true)}, {kByRow, Coded(false)}}));
    }
    static void TearDownTestSuite() { PM_Shutdown(); }
    void SetUp() override
    {
        SetupView((unsigned)GetParam().first, (unsigned)GetParam().second, 21);
        for (int x = 0; x < viewwidth; x++)
            wallheight[x] = 0;
    }
    static void Clear(ViewBuffer &buf)
    {
        BindBuffer(buf);
        memset(buf.pixels.data(), kBackground, buf.pixels.size());
    }
};

// The post of half height h in column x as the counting rule draws it:
// from the bottom row up, texel 63 first, the counter taking 32 a row and
// giving back h a texel.
std::vector<int> CountedPost(int h, int height)
{
    std::vector<int> col(height, -1);
    const int half = height / 2;
    int bottom = half + h - 1, top = half - h < 0 ? 0 : half - h, texel = 63, counter = h;
    while (bottom >= height) {
        counter -= 32;
        while (counter <= 0) {
            counter += h;
            texel--;
        }
        bottom--;
    }
    if (texel < 0)
        return col;
    for (int y = bottom; y >= top; y--) {
        col[y] = texel;
        counter -= 32;
        if (counter <= 0) {
            while (counter <= 0) {
                counter += h;
                texel--;
            }
            if (texel < 0)
                break;
        }
    }
    return col;
}

TEST_P(RenderScale, PostsOfEveryHeightCountTheirTexelsFromTheBottom)
{
    // One column whose texels name themselves.
    uint8_t texels[64];
    for (int t = 0; t < 64; t++)
        texels[t] = (uint8_t)(100 + t);
    ViewBuffer buf;
    Clear(buf);
    // Every half height up to well past the nearest wall the view draws
    // (heightnumerator / 88, an eighth of it in pixels).
    const int tallest = heightnumerator / 88 / 8 + 8;
    int wrong = 0;
    for (int h = 1; h <= tallest; h++) {
        postx = h % viewwidth;
        wallheight[postx] = (h << 3) | (h & 7); // the low three bits are not the height
        postsource = texels;
        for (int y = 0; y < viewheight; y++)
            buf.pixels[(size_t)y * buf.pitch + postx] = kBackground;
        ScalePost();
        const std::vector<int> want = CountedPost(h, viewheight);
        for (int y = 0; y < viewheight; y++) {
            const int got = buf.At(postx, y);
            const int expected = want[y] < 0 ? kBackground : 100 + want[y];
            if (got != expected && wrong++ < 5)
                ADD_FAILURE() << "h " << h << " row " << y << ": texel " << got - 100 << ", want " << want[y];
        }
    }
    EXPECT_EQ(wrong, 0);
}

// Sprites at the two smaller screens: the largest adds only sizes to the
// comparison's time, the counts are the same.
class RenderScaleSprites : public RenderScale {};

TEST_P(RenderScaleSprites, SpritesOfEverySizeCoverTheirTexelsEdgeToEdge)
{
    const int tallest = heightnumerator / 88 / 8 + 8; // nearer than anything the game projects
    ViewBuffer buf;
    int wrong = 0, sizes = 0;
    // Every size up to 80, then sizes a quarter apart up to the nearest.
    for (int scale = 1; scale <= tallest; scale += scale < 80 ? 1 : scale / 4) {
        // Centred, and half off the left and the right edge.
        for (int centre : {viewwidth / 2, 0, viewwidth - 1 - scale / 3}) {
            for (int shape : {kByColumn, kByRow}) {
                Clear(buf);
                ScaleShape(centre, shape, (unsigned)(scale << 3), 0);
                const int size = 2 * scale, left = centre - scale, top = viewheight / 2 - scale;
                std::vector<int> want((size_t)viewwidth * viewheight, -1);
                for (int i = 0; i < 64; i++)
                    for (int x = left + ((i * size) >> 6); x < left + (((i + 1) * size) >> 6); x++)
                        for (int j = 0; j < 64; j++)
                            for (int y = top + ((j * size) >> 6); y < top + (((j + 1) * size) >> 6); y++)
                                if (x >= 0 && x < viewwidth && y >= 0 && y < viewheight)
                                    want[(size_t)y * viewwidth + x] = shape == kByColumn ? i : j;
                for (int y = 0; y < viewheight; y++)
                    for (int x = 0; x < viewwidth; x++) {
                        const int w = want[(size_t)y * viewwidth + x];
                        const int expected = w < 0 ? kBackground : 64 + w;
                        if (buf.At(x, y) != expected && wrong++ < 5)
                            ADD_FAILURE() << "scale " << scale << " centre " << centre << " shape " << shape
                                          << " at " << x << "," << y << ": " << (int)buf.At(x, y) << ", want "
                                          << expected;
                    }
                sizes++;
            }
        }
    }
    EXPECT_EQ(wrong, 0) << "of " << sizes << " sprites";
}

std::string ScreenName(const ::testing::TestParamInfo<std::pair<int, int>> &info)
{
    return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
}

INSTANTIATE_TEST_SUITE_P(Screens, RenderScale,
                         ::testing::Values(std::make_pair(320, 240), std::make_pair(640, 480),
                                           std::make_pair(1920, 1080)),
                         ScreenName);
INSTANTIATE_TEST_SUITE_P(Screens, RenderScaleSprites,
                         ::testing::Values(std::make_pair(320, 240), std::make_pair(640, 480)), ScreenName);

} // namespace
