// Digitized sounds that end the program, the sound list, and shut-down.
// Every case runs in a child process that starts the sound manager itself:
// this program never opens the audio device, so no child inherits the
// mixing thread's locks.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "bytes.h"
#include "child.h"
#include "hv_main.h"
#include "qd_ca.h"
#include "qd_pm.h"
#include "qd_sd.h"
#include "test_clock.h"

namespace {





void LoadPages(const Bytes &file)
{
    std::string dir = MakeTempDir("sound_digichild_pages");
    WriteFileBytes(dir + "/vswap.tst", std::string(file.begin(), file.end()));
    ScopedCwd cwd(dir);
    PM_Startup();
}


// Four sounds of 7042, 100, 70 and 4000 bytes, each converted.
void StartSound(int rate = 11025)
{
    test_clock::Use(0);
    snprintf(extension, sizeof(extension), "tst");
    std::vector<Bytes> pages = {Bytes(7042, 200), Bytes(100, 100), Bytes(70, 50), Bytes(4000, 255)};
    Bytes info;
    for (int i = 0; i < 4; i++)
        AddSoundInfo(info, i, (uint32_t)pages[i].size());
    LoadPages(SoundPageFile(pages, info));
    param_samplerate = rate;
    param_audiobuffer = 128;
    SD_Startup();
    for (int i = 0; i < 4; i++)
        SD_PrepareSound(i);
}

struct FatalCase {
    const char *name;
    std::function<void()> body;
    const char *message;
};

TEST(SoundDigiChild, FatalCasesEndWithTheirMessage)
{
    const FatalCase cases[] = {
        {"position 15 15", [] { SD_SetPosition(3, 15, 15); }, "SD_SetPosition: Illegal position"},
        {"position -1", [] { SD_SetPosition(3, -1, 0); }, "SD_SetPosition: Illegal position"},
        {"position 16", [] { SD_SetPosition(3, 0, 16); }, "SD_SetPosition: Illegal position"},
        {"pending position 15 15",
         [] {
             SD_SetDigiDevice(digi_SoundBlaster);
             DigiMap[5] = 1;
             SD_PositionSound(15, 15);
             SD_PlaySound(soundnames(5));
         },
         "SD_SetPosition: Illegal position"},
        {"bad digitized number",
         [] {
             SD_SetDigiDevice(digi_SoundBlaster);
             SD_PlayDigitized(4, 0, 0);
         },
         "SD_PlayDigitized: bad sound number 4"},
        {"prepare past the list", [] { SD_PrepareSound(4); },
         "SD_PrepareSound(4): the page file has no such sound!"},
        {"sound past the pages",
         [] {
             DigiList[3].length = 5000; // the info page follows with 16 bytes
             SD_PrepareSound(3);
         },
         "SD_PrepareSound(3): Sound reaches out of page file!"},
        {"list never built",
         [] {
             SD_Shutdown();
             SD_PrepareSound(0);
         },
#if QD_SECOND_GAME
         "SD_PrepageSound(0): DigiList not initialized!"},
#else
         "SD_PrepareSound(0): DigiList not initialized!"},
#endif
    };
    for (const FatalCase &c : cases) {
        ChildResult r = RunChild([&] {
            StartSound();
            c.body();
            printf("went on\n");
        });
        EXPECT_EQ(r.status, 1) << c.name << ": " << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.name << ": " << r.out;
    }
}

// A sound whose converted form would not fit the wave's 32-bit sizes (45 MB
// at the highest rate is over a thousand million samples) is refused as one
// that cannot be allocated, before the count is converted.
TEST(SoundDigiChild, ASoundTooLongToConvertIsRefused)
{
    ChildResult r = RunChild([] {
        snprintf(extension, sizeof(extension), "tst");
        Bytes info;
        std::vector<Bytes> pages = {Bytes(45000000, 128)};
        AddSoundInfo(info, 0, (uint32_t)pages[0].size());
        LoadPages(SoundPageFile(pages, info));
        SDL_SetupDigi();
        param_samplerate = 179199;
        SD_PrepareSound(0);
        printf("converted");
    });
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("Unable to allocate wave buffer for sound 0!\n"), std::string::npos) << r.out;
}

TEST(SoundDigiChild, LegalPositionsPass)
{
    ChildResult r = RunChild([] {
        StartSound();
        SD_SetDigiDevice(digi_SoundBlaster);
        SD_SetPosition(3, 15, 14);
        SD_SetPosition(3, 0, 0);
        SD_SetPosition(0, 14, 15);
        printf("accepted\n");
    });
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("accepted"), std::string::npos) << r.out;
}

TEST(SoundDigiChild, ShutdownFreesTheSoundsOnce)
{
    ChildResult r = RunChild([] {
        StartSound();
        if (!SD_Started || !SoundChunks[0])
            printf("not started\n");
        SD_Shutdown();
        bool clean = !SD_Started && !DigiList && NumDigi == 0;
        for (int i = 0; i < NUMSOUNDS; i++)
            clean = clean && !SoundChunks[i] && !SoundBuffers[i];
        SD_Shutdown();
        printf(clean ? "clean\n" : "left over\n");
    });
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("clean"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("not started"), std::string::npos) << r.out;
}

TEST(SoundDigiChild, UnopenedAudioLeavesTheManagerUnstarted)
{
    ChildResult r = RunChild([] {
        setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
        StartSound(); // its first conversion ends the program
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("Unable to open audio: "), std::string::npos) << r.out;
#if QD_SECOND_GAME
    EXPECT_NE(r.out.find("SD_PrepageSound(0): DigiList not initialized!"), std::string::npos) << r.out;
#else
    EXPECT_NE(r.out.find("SD_PrepareSound(0): DigiList not initialized!"), std::string::npos) << r.out;
#endif
}

TEST(SoundDigiChild, TickLengthFollowsTheRate)
{
    for (int rate : {11025, 22050, 44100, 48000}) {
        ChildResult r = RunChild([&] {
            StartSound(rate);
            printf("tick=%d\n", samplesPerMusicTick);
        });
        EXPECT_NE(r.out.find("tick=" + std::to_string(rate / 700) + "\n"), std::string::npos) << rate << r.out;
    }
}

// The list of sounds comes from the info page and the page spans.
struct ListCase {
    const char *name;
    std::vector<size_t> pagesizes;            // sound pages
    std::vector<std::pair<int, int>> entries; // start page, stored length
    std::vector<int32_t> lengths;             // expected DigiList lengths
};

TEST(SoundDigiChild, ListTakesLengthsFromInfoAndSpans)
{
    const ListCase cases[] = {
        // The last sound ends at the info page: an odd span puts a pad byte
        // in front of it, which does not count.
        {"padded end", {100, 33}, {{0, 100}, {1, 33}}, {100, 33}},
        // Above 64 KiB the upper bits come from the page sum.
        {"long sound", {40000, 30000, 10}, {{0, 70000}, {2, 10}}, {70000, 10}},
        // Padding carried the sum over 65536 while the stored half is high.
        {"carried sum", {65536, 6}, {{0, 65535}, {1, 6}}, {65535, 6}},
        // A next entry of 0 runs the sound up to the info page.
        {"zero next", {50, 60}, {{0, 110}, {0, 0}}, {110, 0}},
        // An entry at or past the info page ends the list.
        {"cut list", {50, 60}, {{0, 50}, {1, 60}, {3, 4}, {0, 50}}, {50, 60}},
    };
    for (const ListCase &c : cases) {
        ChildResult r = RunChild([&] {
            std::vector<Bytes> pages;
            for (size_t n : c.pagesizes)
                pages.push_back(Bytes(n, 128));
            Bytes info;
            for (auto &e : c.entries)
                AddSoundInfo(info, (uint32_t)e.first, (uint32_t)e.second);
            snprintf(extension, sizeof(extension), "tst");
            LoadPages(SoundPageFile(pages, info));
            SDL_SetupDigi();
            printf("n=%d", NumDigi);
            for (int i = 0; i < NumDigi; i++)
                printf(" %d", DigiList[i].length);
            printf(" map=%d,%d\n", DigiMap[0], DigiChannel[NUMSOUNDS - 1]);
        });
        std::string expect = "n=" + std::to_string(c.lengths.size());
        for (int32_t l : c.lengths)
            expect += " " + std::to_string(l);
        expect += " map=-1,-1";
        EXPECT_NE(r.out.find(expect), std::string::npos) << c.name << ": " << r.out;
    }
}

} // namespace

namespace {

// The levels reach the mixer: a constant full-scale sound on a panned
// channel, written out by SDL's disk audio driver.
TEST(SoundDigiChild, LevelsPanTheChannel)
{
    std::string dir = MakeTempDir("sound_digichild_pan");
    struct {
        SDSMode mode;
        int left, right;
        int expectLeft, expectRight;
    } cases[] = {
        {digi_SoundBlaster, 0, 8, 32512, 32512 * 127 / 255},
        {digi_SoundBlaster, 15, 0, 32512 * 15 / 255, 32512},
        {digi_SoundSource, 3, 12, 32512, 32512}, // no panning in this mode
    };
    for (auto &c : cases) {
        std::string file = dir + "/out.raw";
        remove(file.c_str());
        ChildResult r = RunChild([&] {
            setenv("SDL_AUDIODRIVER", "disk", 1);
            setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
            setenv("SDL_DISKAUDIODELAY", "1", 1);
            StartSound();
            SD_SetDigiDevice(c.mode);
            int ch = SD_PlayDigitized(3, c.left, c.right);
            // The whole sound is mixed before the device closes, however
            // slowly a busy machine runs the mixing thread; the bound only
            // ends a mixer that never gets there.
            for (int waited = 0; Mix_Playing(ch) && waited < 20000; waited += 5)
                SDL_Delay(5);
            // Closing the device flushes the driver's file.
            Mix_CloseAudio();
            printf("channel=%d\n", ch);
        });
        ASSERT_EQ(r.status, 0) << r.out;
        std::string raw = ReadFileBytes(file);
        ASSERT_GT(raw.size(), 4000u) << r.out;
        const int16_t *frames = (const int16_t *)raw.data();
        size_t n = raw.size() / 4;
        int found = 0;
        for (size_t i = 0; i < n && !found; i++) {
            int l = frames[2 * i], rr = frames[2 * i + 1];
            if (l == 0 && rr == 0)
                continue;
            // The first frames of the sound: full scale once the ramp-in is over.
            if (i + 4 < n && frames[2 * (i + 4)] == l && frames[2 * (i + 4) + 1] == rr) {
                EXPECT_NEAR(l, c.expectLeft, 2) << c.left << "," << c.right;
                EXPECT_NEAR(rr, c.expectRight, 2) << c.left << "," << c.right;
                found = 1;
            }
        }
        EXPECT_TRUE(found) << r.out;
    }
}

} // namespace

namespace {

TEST(SoundDigiChild, DigiMapOfABuiltInSetConvertsEveryMappedSound)
{
#if QD_SECOND_GAME
    const char *set = "kvd";
    const int triples = 26;
    const int fixed1 = 8; // the sound on channel 1
#else
    const char *set = "hv1";
    const int triples = 47;
    const int fixed1 = 10;
#endif
    ChildResult r = RunChild([&] {
        test_clock::Use(0);
        snprintf(extension, sizeof(extension), "%s", set);
        ScopedCwd cwd(SetDir(set));
        PM_Startup();
        SD_Startup();
        InitDigiMap();
        int mapped = 0, missing = 0;
        for (int i = 0; i < NUMSOUNDS; i++) {
            if (DigiMap[i] == -1)
                continue;
            mapped++;
            missing += !SoundChunks[DigiMap[i]];
        }
        printf("mapped=%d missing=%d first=%d ch0=%d ch1=%d any=%d\n", mapped, missing, DigiMap[21],
               DigiChannel[4], DigiChannel[fixed1], DigiChannel[0]);
    });
    EXPECT_EQ(r.status, 0) << r.out;
    std::string expect = "mapped=" + std::to_string(triples) + " missing=0 first=0 ch0=0 ch1=1 any=-1";
    EXPECT_NE(r.out.find(expect), std::string::npos) << r.out;
}

} // namespace
