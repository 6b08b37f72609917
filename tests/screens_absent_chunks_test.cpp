// A graphics header that marks a chunk absent (one 3-byte edit of the
// built-in set): every screen that draws the chunk ends naming the file and
// the chunk instead of drawing from an empty slot.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>

#include "child.h"
#include "hv_game.h"
#include "hv_inter.h"
#include "hv_main.h"
#include "hv_menu.h"
#include "qd_ca.h"
#include "qd_in.h"
#include "qd_us_1.h"
#include "qd_vh.h"
#include "screen_fixture.h"
#include "test_clock.h"

namespace {

#if QD_SECOND_GAME
const char *kSet = "kvd";
#else
const char *kSet = "hv6";
#endif

// The built-in set seen through links, with its own header in which chunk
// is absent.
std::string SetWithAbsentChunk(int chunk)
{
    const std::string from = SetDir(kSet);
    const std::string dir = MakeTempDir("absent" + std::to_string(chunk));
    DIR *d = opendir(from.c_str());
    if (!d)
        return dir;
    while (struct dirent *e = readdir(d)) {
        std::string name = e->d_name;
        if (name[0] != '.' && name != std::string("vgahead.") + kSet) {
            EXPECT_EQ(symlink((from + "/" + name).c_str(), (dir + "/" + name).c_str()), 0) << name;
        }
    }
    closedir(d);
    std::string head = ReadFileBytes(from + "/vgahead." + kSet);
    for (int i = 0; i < 3; i++)
        head.at(chunk * 3 + i) = (char)0xFF;
    WriteFileBytes(dir + "/vgahead." + kSet, head);
    return dir;
}

// Everything the screens need, with every present chunk cached so that
// only the absent one can be refused.
void StartIn(const std::string &dir)
{
    test_clock::Use(0);
    screen_fixture::StartInFolder(dir, kSet);
    for (int c = 0; c < NUMCHUNKS; c++)
        CA_CacheGrChunk(c);
}

struct AbsentCase {
    const char *screen;
    int chunk;
    std::function<void()> draw;
};

// The video mode may report itself first: what matters is how it ends.
bool EndsWith(const std::string &s, const std::string &end)
{
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

void PrintTo(const AbsentCase &c, std::ostream *os) { *os << c.screen << " without chunk " << c.chunk; }

void MenuFont() { fontnumber = 1; }

void PlayScreen()
{
    LoadLatchMem();
    DrawPlayScreen();
}

const AbsentCase kCases[] = {
#if QD_SECOND_GAME
    {"MainMenu", STARTFONT + 1, [] { MenuFont(); DrawMainMenu(); }},
    {"MainMenu", 4, [] { MenuFont(); DrawMainMenu(); }},
    {"MainMenu", 16, [] { MenuFont(); DrawMainMenu(); }},
    {"NewGameDiff", 21, [] { DrawNewGameDiff(0); }},
    {"NewGameDiff", 24, [] { DrawNewGameDiff(3); }},
    {"Title", TITLE1PIC, [] { VWB_DrawPic(0, 0, TITLE1PIC); }},
    {"Title", TITLE2PIC, [] { VWB_DrawPic(0, 80, TITLE2PIC); }},
#else
    {"Signon", STARTFONT, [] { param_nowait = true; FinishSignon(); }},
    {"MainMenu", STARTFONT + 1, [] { MenuFont(); DrawMainMenu(); }},
    {"MainMenu", 21, [] { MenuFont(); DrawMainMenu(); }},
    {"MainMenu", 29, [] { MenuFont(); DrawMainMenu(); }},
    {"SoundMenu", 24, [] { MenuFont(); DrawSoundMenu(); }},
    {"SoundMenu", 28, [] { MenuFont(); DrawSoundMenu(); }},
    {"NewEpisode", 41, [] { MenuFont(); DrawNewEpisode(); }},
    {"NewEpisode", 46, [] { MenuFont(); DrawNewEpisode(); }},
    {"NewGameDiff", 32, [] { DrawNewGameDiff(2); }},
#endif
    {"PlayScreen", STATUSBARPIC, PlayScreen},
    {"RatingNotice", PG13PIC, PG13},
};

class AbsentChunk : public ::testing::TestWithParam<AbsentCase> {};

TEST_P(AbsentChunk, ScreenEndsNamingTheFileAndChunk)
{
    if (!screen_fixture::HaveGraphics(kSet))
        FAIL() << "no built-in data set (the build writes it: build the dataset target)";
    const AbsentCase &c = GetParam();
    const std::string dir = SetWithAbsentChunk(c.chunk);
    ChildResult r = RunChild([&] {
        StartIn(dir);
        c.draw();
        printf("[drawn]");
    });
    EXPECT_TRUE(r.exited) << "signal " << r.signal;
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(EndsWith(r.out, std::string("vgagraph.") + kSet + ": chunk " + std::to_string(c.chunk) +
                                    " is missing!\n"))
        << r.out;
}

INSTANTIATE_TEST_SUITE_P(Screens, AbsentChunk, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<AbsentCase> &i) {
                             return std::string(i.param.screen) + "Chunk" + std::to_string(i.param.chunk);
                         });

// The same screens on the whole set draw and return.
TEST(AbsentChunk, EveryScreenDrawsOnTheWholeSet)
{
    if (!screen_fixture::HaveGraphics(kSet))
        FAIL() << "no built-in data set (the build writes it: build the dataset target)";
    ChildResult r = RunChild([] {
        StartIn(SetDir(kSet));
        for (const AbsentCase &c : kCases)
            if (strcmp(c.screen, "RatingNotice") != 0) // it waits for a key
                c.draw();
        printf("[drawn]");
    });
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(EndsWith(r.out, "[drawn]")) << r.out;
}

} // namespace
