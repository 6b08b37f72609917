// The help and end texts run whole: paged through with scripted keys, then
// left, with the chunks and the music they used let go.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hv_game.h"
#include "hv_menu.h"
#include "hv_text.h"
#include "menu_fixture.h"
#include "qd_sd.h"
#include "screen_fixture.h"

#if !QD_SECOND_GAME
namespace {

using namespace menu_fixture;

// The pages an article holds: its "^P" commands before "^E".
int Pages(int chunk)
{
    CA_CacheGrChunk(chunk);
    std::string s((const char *)grsegs[chunk], CA_GrChunkSize(chunk));
    CA_UncacheGrChunk(chunk);
    int n = 0;
    for (size_t i = 0; i + 1 < s.size(); i++) {
        if (s[i] == '^' && (s[i + 1] == 'E' || s[i + 1] == 'e'))
            break;
        n += s[i] == '^' && (s[i + 1] == 'P' || s[i + 1] == 'p');
    }
    return n;
}

class Articles : public ::testing::Test {
  protected:
    void SetUp() override
    {
        if (!screen_fixture::StartScreensOnce("hv6"))
            FAIL() << "no built-in data set (the build writes it: build the dataset target)";
        test_clock::Use(0);
        MusicMode = music_Off;
    }

    // Page Down until the last page, one more that does nothing, Escape.
    void PageThrough(int pages)
    {
        std::vector<Tap> taps;
        for (int p = 0; p < pages; p++)
            taps.push_back({(uint32_t)(500 + 600 * p), SDLK_PAGEDOWN, 50});
        taps.push_back({(uint32_t)(500 + 600 * pages), SDLK_ESCAPE, 50});
        SetScript(taps, 120000);
    }
};

TEST_F(Articles, HelpPagesForwardToItsLastPageAndLetsItsChunksGo)
{
    const int pages = Pages(helpextern);
    ASSERT_GE(pages, 2);
    // The song the menus left cached is let go as well.
    lastmusic = 14;
    CA_CacheAudioChunk(STARTMUSIC + lastmusic);
    PageThrough(pages);
    HelpScreens();
    EXPECT_EQ(numpages, pages);
    EXPECT_EQ(pagenum, pages) << "one page on for each Page Down, none past the last";
    EXPECT_EQ(grsegs[helpextern], nullptr);
    EXPECT_EQ(audiosegs[STARTMUSIC + lastmusic], nullptr);
    EXPECT_TRUE(screenfaded);
    EXPECT_GE(NowMs(), 500u + 600u * pages) << "left by Escape";
}

TEST_F(Articles, EndTextIsTheEpisodesOwnAndLeavesColoursAndKeysSet)
{
    std::vector<std::vector<byte>> shown;
    for (int episode : {0, 5, 9}) {
        SCOPED_TRACE(episode);
        gamestate.episode = (int16_t)episode;
        const int chunk = endextern + (episode > 5 ? 0 : episode);
        ASSERT_GE(Pages(chunk), 2);
        PageThrough(0);
        fontcolor = backcolor = 3;
        EndText();
        // Escape at once: the first page stays in the buffer.
        shown.emplace_back((byte *)screenBuffer->pixels, (byte *)screenBuffer->pixels + bufferPitch * screenHeight);
        EXPECT_EQ(pagenum, 1);
        EXPECT_EQ(grsegs[chunk], nullptr);
        EXPECT_EQ(fontcolor, 0);
        EXPECT_EQ(backcolor, 15);
        EXPECT_EQ(LastScan, 0);
        EXPECT_TRUE(screenfaded);
    }
    EXPECT_NE(shown[0], shown[1]) << "each episode has its own text";
    EXPECT_EQ(shown[0], shown[2]) << "an episode out of range shows the first";
}

} // namespace
#endif
