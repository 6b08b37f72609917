// The paged articles: the built-in help text's layout, paging, and the
// mark-up that would reach outside the page.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "child.h"
#include "screen_fixture.h"
#include "hv_main.h"
#include "hv_text.h"
#include "qd_ca.h"
#include "qd_in.h"
#include "qd_us_1.h"
#include "qd_vh.h"
#include "qd_vl.h"

#if !QD_SECOND_GAME

namespace {

bool started = false;

class Article : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!screen_fixture::HaveGraphics("hv6"))
            FAIL() << "no built-in data set (the build writes it: build the dataset target)";
        if (!started) {
            started = true;
            screen_fixture::StartOnSet("hv6");
            CA_CacheGrChunk(STARTFONT);
        }
        test_clock::Use(0);
        fontnumber = 0;
    }

    std::string HelpChunk()
    {
        CA_CacheGrChunk(helpextern);
        std::string s((const char *)grsegs[helpextern], CA_GrChunkSize(helpextern));
        return s;
    }

    // Lays a text out; the buffer stays alive for the layout's pointers.
    // As a chunk the article ends after its bytes, as the pager reads the
    // help and end texts; otherwise at its first zero byte.
    void Start(const std::string &s, bool chunk = false)
    {
        buf.assign(s.begin(), s.end());
        buf.push_back(0);
        text = buf.data();
        textend = chunk ? buf.data() + s.size() : nullptr;
        CacheLayoutGraphics();
    }
    void TearDown() override { textend = nullptr; }
    std::string Rest() const { return std::string(text); }

    std::vector<char> buf;
};

size_t CountPages(const std::string &s)
{
    size_t n = 0;
    for (size_t i = 0; i + 1 < s.size(); i++)
        if (s[i] == '^' && (s[i + 1] == 'P' || s[i + 1] == 'p'))
            n++;
        else if (s[i] == '^' && (s[i + 1] == 'E' || s[i + 1] == 'e'))
            break;
    return n;
}

TEST_F(Article, BuiltInHelpLaysOutEveryPage)
{
    const std::string help = HelpChunk();
    Start(help);
    EXPECT_EQ((size_t)numpages, CountPages(help));
    ASSERT_GE(numpages, 2);

    // Page 1 opens with a picture at x 232: the right margin of the rows it
    // covers (0 .. 4) moves in to its left.
    PageLayout(true);
    EXPECT_EQ(pagenum, 1);
    for (int r = 0; r < 5; r++)
        EXPECT_EQ(rightmargin[r], 232 - 8) << r;
    EXPECT_EQ(rightmargin[5], 304);
    EXPECT_EQ(leftmargin[0], 16);
    EXPECT_EQ(Rest().compare(0, 2, "^P"), 0);

    // Page 2: two pictures on the left, rows 0 .. 4 and 6 .. 10.
    PageLayout(true);
    for (int r : {0, 4, 6, 10})
        EXPECT_EQ(leftmargin[r], 16 + 64 + 8) << r;
    EXPECT_EQ(leftmargin[5], 16);
    EXPECT_EQ(leftmargin[11], 16);

    while (pagenum < numpages)
        PageLayout(true);
    EXPECT_EQ(Rest().compare(0, 2, "^E"), 0);
}

TEST_F(Article, EveryEndTextLaysOut)
{
    for (int e = 0; e < 6; e++) {
        CA_CacheGrChunk(endextern + e);
        const int32_t size = CA_GrChunkSize(endextern + e);
        ASSERT_GT(size, 0) << e;
        Start(std::string((const char *)grsegs[endextern + e], size));
        ASSERT_GE(numpages, 1) << e;
        while (pagenum < numpages)
            PageLayout(true);
        EXPECT_EQ(Rest().compare(0, 2, "^E"), 0) << e;
    }
}

TEST_F(Article, TimedPictureWaitsItsDelay)
{
    Start("^P\n^T 16 16 3 70\n^T 16 100 3 0\n^E");
    const Uint32 before = test_clock::Ms();
    PageLayout(false);
    EXPECT_EQ(test_clock::Ms() - before, 1000u);
    // Timed pictures leave the margins alone.
    EXPECT_EQ(leftmargin[0], 16);
}

TEST_F(Article, PicturesShapeTheMarginsOfTheirRows)
{
    struct Case {
        const char *markup;
        int first, last;   // rows
        bool right;
        int margin;
    } cases[] = {
        {"^G 36 200 3", 2, 6, true, 192},   // middle 232: right half
        {"^G 36 128 3", 2, 6, false, 200},  // middle exactly 160: left
        {"^G 0 16 3", 0, 3, false, 88},     // rows before the first are clamped
        {"^G 150 16 3", 13, 14, false, 88}, // and after the last
    };
    for (const Case &c : cases) {
        Start(std::string("^P\n") + c.markup + "\nword\n^E");
        PageLayout(false);
        for (int r = 0; r < TEXTROWS; r++) {
            const bool in = r >= c.first && r <= c.last;
            if (c.right) {
                EXPECT_EQ(rightmargin[r], in ? c.margin : 304) << c.markup << " row " << r;
                EXPECT_EQ(leftmargin[r], 16);
            } else {
                EXPECT_EQ(leftmargin[r], in ? c.margin : 16) << c.markup << " row " << r;
                EXPECT_EQ(rightmargin[r], 304);
            }
        }
    }
}

TEST_F(Article, TextAlreadyPastTheMarginStays)
{
    // The picture's margin (88) is right of the text: px moves to it.
    Start("^P\nabc ^G 16 16 3\n^E");
    PageLayout(false);
    EXPECT_EQ(px, 88);

    // Text already right of the margin stays where it is.
    Start("^P\n^L 16 200\nab ^G 16 16 3\n^E");
    PageLayout(false);
    word w, h;
    VW_MeasurePropString("ab", &w, &h);
    EXPECT_EQ(px, 200 + w + 7);
}

TEST_F(Article, OverflowIsDroppedUpToTheNextPage)
{
    std::string s = "^P\n";
    for (int i = 0; i < 20; i++)
        s += "line\n";
    s += "^P\nsecond\n^E";
    Start(s);
    EXPECT_EQ(numpages, 2);
    PageLayout(false);
    EXPECT_EQ(Rest().compare(0, 9, "^P\nsecond"), 0);
    PageLayout(false);
    EXPECT_EQ(pagenum, 2);
    EXPECT_EQ(Rest(), "^E");
}

TEST_F(Article, TabMovesToTheNextMultipleOfEight)
{
    const struct {
        int from, to;
    } cases[] = {{16, 24}, {23, 24}, {24, 32}, {247, 248}, {248, 256}, {250, 256}, {300, 304}};
    for (const auto &c : cases) {
        Start("^P\n^L 16 " + std::to_string(c.from) + "\n\t^E");
        PageLayout(false);
        EXPECT_EQ(px, c.to) << "from " << c.from;
    }
}

TEST_F(Article, ZeroBytesInsideAChunkAreControlCharacters)
{
    const std::string article("^P\nab\0cd\0^P\n\0\0ef\n^E", 19);
    Start(article, true);
    EXPECT_EQ(numpages, 2);
    PageLayout(false);
    // Both words on row 0, the zero bytes after them dropped like spaces
    // that take no room.
    word ab, cd, h;
    VW_MeasurePropString("ab", &ab, &h);
    VW_MeasurePropString("cd", &cd, &h);
    EXPECT_EQ(rowon, 0);
    EXPECT_EQ(px, 16 + ab + cd);
    EXPECT_EQ(Rest(), "^P\n");
    PageLayout(false);
    EXPECT_EQ(pagenum, 2);
    EXPECT_EQ(Rest(), "^E");

    // Nothing is read past the chunk: an ^E only beyond it is no end.
    ChildResult r = RunChild([&] {
        std::string s = "^P\nab\n^E";
        buf.assign(s.begin(), s.end());
        buf.push_back(0);
        text = buf.data();
        textend = buf.data() + 6;
        CacheLayoutGraphics();
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("CacheLayoutGraphics: No ^E to terminate file!"), std::string::npos) << r.out;
}

TEST_F(Article, CaretBeforeAnOtherLetterShowsTheLetter)
{
    Start("^P\n^Xab\n^E");
    PageLayout(false);
    word w, h;
    VW_MeasurePropString("Xab", &w, &h);
    // The word is on row 0, the line feed then went to row 1.
    EXPECT_EQ(rowon, 1);
    Start("^P\n^Xab ^E");
    PageLayout(false);
    EXPECT_EQ(px, 16 + w + 7);
}

TEST_F(Article, LocateIsHeldToTheTextRows)
{
    struct Case {
        const char *markup;
        int row, x;
    } cases[] = {
        {"^L 46 40", 3, 40},
        {"^L 0 20", 0, 20},      // above the first row
        {"^L 500 20", 14, 20},   // below the last: the margin tables end there
        {"^L 56 9999", 4, 319},  // x held to the page
    };
    for (const Case &c : cases) {
        Start(std::string("^P\n") + c.markup + "\n^E");
        PageLayout(false);
        EXPECT_EQ(rowon, c.row) << c.markup;
        EXPECT_EQ(py, 16 + 10 * c.row) << c.markup;
        EXPECT_EQ(px, c.x) << c.markup;
    }
}

TEST_F(Article, BrokenArticlesEndThroughQuit)
{
    const struct {
        std::string text;
        const char *message;
    } cases[] = {
        {"^P\nno end at all\n", "CacheLayoutGraphics: No ^E to terminate file!"},
        {std::string("^P\n") + std::string(30010, 'a') + "^E", "CacheLayoutGraphics: No ^E to terminate file!"},
        {"hello ^P\n^E", "PageLayout: Text not headed with ^P"},
        {"^P\n" + std::string(80, 'w') + "\n^E", "PageLayout: Word limit exceeded"},
        {"^P\n^G 16 16 500\n^E", "Picture 500 in article is not a picture"},
        {"^P\n^G 16 16\n^E", "is not a picture"},   // the number runs into the end
        {"^P\n^L " + std::string(90, '1') + " 5\n^E", "Number too long"},
    };
    for (const auto &c : cases) {
        ChildResult r = RunChild([&] {
            Start(c.text);
            PageLayout(false);
            exit(0);
        });
        EXPECT_EQ(r.status, 1) << c.message << ": " << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    }
    // 79 characters is still a word.
    Start("^P\n" + std::string(79, 'w') + "\n^E");
    PageLayout(false);
}

// Keys far enough apart for the pager's pause: each 350 ms after the last
// was let go, held 30 ms.
void PageKeys(const std::vector<SDLKey> &keys)
{
    std::vector<test_clock::Tap> taps;
    for (size_t i = 0; i < keys.size(); i++)
        taps.push_back({(uint32_t)(350 + 380 * i), keys[i], 30});
    test_clock::Script(taps);
}

TEST_F(Article, PagingStopsAtBothEnds)
{
    const std::string help = HelpChunk();
    std::vector<char> copy(help.begin(), help.end());
    copy.push_back(0);
    const int pages = (int)CountPages(help);
    {
        std::vector<SDLKey> keys(pages + 1, SDLK_PAGEDOWN);
        keys.push_back(SDLK_ESCAPE);
        PageKeys(keys);
        ShowArticle(copy.data());
        EXPECT_EQ(pagenum, pages);
    }
    {
        PageKeys({SDLK_DOWN, SDLK_UP, SDLK_UP, SDLK_ESCAPE});
        ShowArticle(copy.data());
        EXPECT_EQ(pagenum, 1);
    }
}

} // namespace

#endif
