// Printing into the text window, centring, and the random table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "child.h"
#include "hv_main.h"
#include "qd_us_1.h"
#include "qd_vh.h"
#include "test_clock.h"

namespace {

// Every glyph is 6 wide and 10 high; drawn strings are recorded with their place.
struct Drawn {
    std::string text;
    int x, y;
};
// Filled by FakeDraw through the drawing hook and emptied in SetUp; a test that prints in two
// stages clears it in between.
std::vector<Drawn> drawn;

void FakeMeasure(const char *s, word *w, word *h)
{
    *w = (word)(6 * strlen(s));
    *h = 10;
}
// The string's place is read from px and py at the moment of the call, so the print routine must
// have set both before it draws.
void FakeDraw(const char *s) { drawn.push_back({s, px, py}); }

// Puts the fake text routines behind the engine's hooks and sets a known window, so that expected
// positions are plain arithmetic on 6 x 10 glyphs.
class Printing : public ::testing::Test {
  protected:
    void SetUp() override
    {
        USL_MeasureString = FakeMeasure;
        USL_DrawString = FakeDraw;
        drawn.clear();
        // The window spans x 16 to 136 and y 40 to 90. Printing starts at x 30, away from the left
        // edge, so a line break that returned to the starting x would not pass for one that
        // returns to the window's edge.
        WindowX = 16;
        WindowY = 40;
        WindowW = 120;
        WindowH = 50;
        PrintX = 30;
        PrintY = 44;
        test_clock::Use(0);
    }
    void TearDown() override
    {
        // The hooks are globals that outlive the fixture, so the real routines go back for
        // whatever test runs next.
        USL_MeasureString = VW_MeasurePropString;
        USL_DrawString = VWB_DrawPropString;
    }
};

TEST_F(Printing, PrintBreaksLinesAtTheWindowsLeftEdge)
{
    US_Print("ab\ncd");
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].text, "ab");
    EXPECT_EQ(drawn[0].x, 30);
    EXPECT_EQ(drawn[0].y, 44);
    EXPECT_EQ(drawn[1].text, "cd");
    EXPECT_EQ(drawn[1].x, 16);
    EXPECT_EQ(drawn[1].y, 54);
    EXPECT_EQ(PrintX, 16 + 12);
    EXPECT_EQ(PrintY, 54);
}

TEST_F(Printing, TextEndingInABreakLeavesThePositionAtTheNextLine)
{
    US_Print("abc\n");
    EXPECT_EQ(drawn.size(), 1u);
    EXPECT_EQ(PrintX, 16);
    EXPECT_EQ(PrintY, 54);
    drawn.clear();
    US_Print("");
    EXPECT_TRUE(drawn.empty());
}

TEST_F(Printing, NumbersPrintInDecimal)
{
    // 4000000000 does not fit a signed 32-bit integer, so a conversion through one would show up
    // as a negative number.
    US_PrintUnsigned(4000000000ul);
    US_PrintSigned(-12);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].text, "4000000000");
    EXPECT_EQ(drawn[1].text, "-12");
    // Ten digits of 6 pixels each move the second number 60 to the right.
    EXPECT_EQ(drawn[1].x, 30 + 60);
}

TEST_F(Printing, CentredLinesGoDownTheWindow)
{
    US_CPrint("abcd\nab\n");
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].x, 16 + (120 - 24) / 2);
    EXPECT_EQ(drawn[0].y, 44);
    EXPECT_EQ(drawn[1].x, 16 + (120 - 12) / 2);
    EXPECT_EQ(drawn[1].y, 54);
    EXPECT_EQ(PrintY, 64);
}

TEST_F(Printing, CentredLineWiderThanTheWindowEndsTheProgram)
{
    // 21 glyphs take 126 pixels of a window 120 wide, while the 20 tried below take exactly 120
    // and must pass.
    ChildResult r = RunChild([] { US_CPrintLine(std::string(21, 'x').c_str()); });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "US_CPrintLine() - String exceeds width\n");
    EXPECT_EQ(RunChild([] { US_CPrintLine(std::string(20, 'x').c_str()); }).status, 0);
}

TEST_F(Printing, PrintInCenterCentresBothWays)
{
    US_PrintCentered("abc");
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].x, 16 + (120 - 18) / 2);
    EXPECT_EQ(drawn[0].y, 40 + (50 - 10) / 2);

    // A text wider than the rectangle: the difference wraps as an unsigned 16-bit value.
    drawn.clear();
    Rect r = {0, 0, 10, 10};
    USL_PrintInCenter("abc", r);
    // 10 - 18 is -8, which as a word is 65528, and half of that is 32764. The cast applies before
    // the division.
    EXPECT_EQ(drawn[0].x, (word)(10 - 18) / 2);
}

TEST(Random, TableStepsFromItsStart)
{
    US_InitRndT(false);
    EXPECT_EQ(US_RndT(), 8);
    EXPECT_EQ(US_RndT(), 109);
    EXPECT_EQ(US_RndT(), 220);
    // With the three values above, this makes 255 calls, so the next one wraps round to entry 0.
    for (int i = 3; i < 255; i++)
        US_RndT();
    EXPECT_EQ(US_RndT(), 0) << "entry 0 comes after the last";
    EXPECT_EQ(US_RndT(), 8) << "and the table repeats";
}

TEST(HighScores, BuiltInTable)
{
    EXPECT_STREQ(Scores[0].name, "qd software-'92");
    EXPECT_STREQ(Scores[6].name, "Jessa Pruett");
    for (const highscorestruct &s : Scores) {
        // Packed fields are copied out: a reference to one may be misaligned.
        int32_t score = s.score;
        int completed = s.completed, episode = s.episode;
        EXPECT_EQ(score, 10000);
        EXPECT_EQ(completed, 1);
        EXPECT_EQ(episode, 0);
    }
}

} // namespace
