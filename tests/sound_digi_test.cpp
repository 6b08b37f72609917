// Digitized sounds: the list from the page file, the conversion for the
// mixer, channel choice, panning levels and the channel-finished callback.
// The sound manager is started once for the whole program on SDL's dummy
// audio driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "bytes.h"
#include "child.h"
#include "hv_main.h"
#include "qd_ca.h"
#include "qd_pm.h"
#include "qd_sd.h"
#include "hv_draw.h"
#include "hv_play.h"
#include "test_clock.h"

namespace {





void WriteBytes(const std::string &path, const Bytes &b)
{
    WriteFileBytes(path, std::string(b.begin(), b.end()));
}

void LoadPages(const Bytes &file)
{
    std::string dir = MakeTempDir("sound_digi_pages");
    WriteBytes(dir + "/vswap.tst", file);
    ScopedCwd cwd(dir);
    PM_Shutdown();
    PM_Startup();
}

Bytes Ramp(size_t n, int salt)
{
    Bytes b(n);
    for (size_t i = 0; i < n; i++)
        b[i] = (uint8_t)(salt + i * 7);
    return b;
}

struct ChipWrite {
    int reg, val;
};
std::vector<ChipWrite> startupWrites;
std::vector<int> startupInit;
int RecInit(int chips, int clock, int rate)
{
    startupInit = {chips, clock, rate};
    return 0;
}
int RecWrite(int, int reg, int val)
{
    startupWrites.push_back({reg, val});
    return 0;
}
void SilentUpdate(int, int16_t *buf, int n) { memset(buf, 0, (size_t)n * 4); }
int SilentWrite(int, int, int) { return 0; }


// An effect table whose entries are all present (their contents unused here).
byte fakeSound[64];
byte *fakeTable[NUMSOUNDS];

// The sounds every test starts from: 0 a ramp of 7042 bytes, 1 long (four
// seconds), 2 short (10 ms), 3 constant full scale.
constexpr int LONGSOUND = 4 * 7042;
constexpr int SHORTSOUND = 70;

class DigiEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        test_clock::Use(0);
        snprintf(extension, sizeof(extension), "tst");
        Bytes info;
        std::vector<Bytes> pages = {Ramp(7042, 3), Ramp(LONGSOUND, 9), Ramp(SHORTSOUND, 1), Bytes(4000, 255)};
        for (int i = 0; i < 4; i++)
            AddSoundInfo(info, i, (uint32_t)pages[i].size());
        LoadPages(SoundPageFile(pages, info));

        param_samplerate = 11025;
        param_audiobuffer = 128;
        SD_Chip = {RecInit, RecWrite, SilentUpdate, NULL, NULL};
        SD_Startup();
        SDL_LockAudio();
        SD_Chip = {RecInit, SilentWrite, SilentUpdate, NULL, NULL};
        SDL_UnlockAudio();
        for (int i = 0; i < 4; i++)
            SD_PrepareSound(i);
    }
};
::testing::Environment *const digiEnv = ::testing::AddGlobalTestEnvironment(new DigiEnvironment);

class SoundDigi : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SD_Started);
        SD_SetDigiDevice(digi_SoundBlaster);
        SD_StopDigitized();
        SoundMode = fx_Off;
        for (byte *&e : fakeTable)
            e = fakeSound;
        SoundTable = fakeTable;
        for (int i = 0; i < NUMSOUNDS; i++)
            DigiChannel[i] = DigiMap[i] = -1;
        for (channelposstruct &c : channelSoundPos)
            c = {0, 0, 0};
    }
    void TearDown() override
    {
        SD_StopDigitized();
        SD_SetDigiDevice(digi_Off);
    }
    int PlayingChannels()
    {
        int n = 0;
        for (int c = 0; c < SD_MIXCHANNELS; c++)
            n += Mix_Playing(c) != 0;
        return n;
    }
};

TEST_F(SoundDigi, StartupOpensTheMixerAndClearsTheChip)
{
    EXPECT_TRUE(AdLibPresent);
    EXPECT_TRUE(SoundBlasterPresent);
    EXPECT_EQ(samplesPerMusicTick, 15);
    EXPECT_EQ(startupInit, std::vector<int>({1, 3579545, 11025}));
    ASSERT_EQ(startupWrites.size(), 246u);
    for (int r = 1; r <= 245; r++) {
        EXPECT_EQ(startupWrites[r - 1].reg, r);
        EXPECT_EQ(startupWrites[r - 1].val, 0);
    }
    EXPECT_EQ(startupWrites[245].reg, 1);
    EXPECT_EQ(startupWrites[245].val, 0x20);
    EXPECT_EQ(Mix_GroupCount(DIGI_GROUP), 6);
    EXPECT_EQ(Mix_GroupCount(-1), SD_MIXCHANNELS);
    int freq, channels;
    Uint16 format;
    ASSERT_TRUE(Mix_QuerySpec(&freq, &format, &channels));
    EXPECT_EQ(freq, 11025);
    EXPECT_EQ(format, AUDIO_S16);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(NumDigi, 4);
}

TEST_F(SoundDigi, ConversionGivesTheRateAndTheInterpolatedSamples)
{
    const byte *src = PM_GetSoundPage(0);
    const byte *wav = SoundBuffers[0];
    ASSERT_NE(wav, nullptr);
    // 7042 bytes at 7042 Hz are a second: 11025 samples.
    const uint32_t n = 11025;
    EXPECT_EQ(memcmp(wav, "RIFF", 4), 0);
    EXPECT_EQ(QD_ReadU32(wav + 4), 2 * n + 36);
    EXPECT_EQ(memcmp(wav + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(QD_ReadU32(wav + 16), 16u);
    EXPECT_EQ(QD_ReadU16(wav + 20), 1);
    EXPECT_EQ(QD_ReadU16(wav + 22), 1);
    EXPECT_EQ(QD_ReadU32(wav + 24), 11025u);
    EXPECT_EQ(QD_ReadU32(wav + 28), 22050u);
    EXPECT_EQ(QD_ReadU16(wav + 32), 2);
    EXPECT_EQ(QD_ReadU16(wav + 34), 16);
    EXPECT_EQ(memcmp(wav + 36, "data", 4), 0);
    EXPECT_EQ(QD_ReadU32(wav + 40), 2 * n);
    EXPECT_EQ(QD_ReadS16(wav + 44), (src[0] - 128) * 256);
    for (uint32_t k : {1u, 777u, 11024u}) {
#if QD_SECOND_GAME
        float x = ((float)7042 * (float)k) * (1.0f / (float)n);
#else
        float x = ((float)7042 * (float)k) / (float)n;
#endif
        EXPECT_EQ(QD_ReadS16(wav + 44 + 2 * k), GetSample(x, src, 7042)) << k;
    }
    ASSERT_NE(SoundChunks[0], nullptr);
    EXPECT_EQ(SoundChunks[0]->alen, 4 * n); // loaded as 16-bit stereo at the mixer's rate
}

TEST_F(SoundDigi, InterpolationSpotValues)
{
    // Samples -100, 50, 20, 127, -128, -128 around the silence of 128.
    const byte s[] = {128 - 100, 128 + 50, 128 + 20, 255, 0, 0};
    struct {
        float x;
        int16_t expect;
    } cases[] = {
        {0.0f, -100 * 256}, // at a sample: the sample itself
        {1.0f, 50 * 256},
        {1.5f, 14720},      // -l/8 + 3c/4 + 3r/8 = 57.5
        {0.5f, -14400},     // no sample before the first: 0 + -75 + 18.75
        {5.5f, -20480},     // nor after the last: 16 - 96 + 0
    };
    for (auto &c : cases)
        EXPECT_EQ(GetSample(c.x, s, 6), c.expect) << c.x;
    const byte high[] = {0, 255, 255}, low[] = {255, 0, 0};
    EXPECT_EQ(GetSample(1.5f, high, 3), 32767);  // 158.875 clipped
    EXPECT_EQ(GetSample(1.5f, low, 3), -32768);  // -159.875 clipped
}

TEST_F(SoundDigi, GroupChannelsAreSharedAndTheOldestIsCutOff)
{
    std::vector<int> got;
    for (int i = 0; i < 6; i++) {
        got.push_back(SD_PlayDigitized(1, 0, 0));
        SDL_Delay(3);
    }
    std::vector<int> sorted = got;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, std::vector<int>({2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(PlayingChannels(), 6);
    EXPECT_FALSE(Mix_Playing(0));
    EXPECT_FALSE(Mix_Playing(1));
    // All six busy: the one started first makes room.
    EXPECT_EQ(SD_PlayDigitized(1, 0, 0), got[0]);
    SDL_Delay(3);
    EXPECT_EQ(SD_PlayDigitized(1, 0, 0), got[1]);
    EXPECT_TRUE(DigiPlaying);

    // A fixed channel is always taken, even while it plays.
    DigiChannel[3] = 1;
    EXPECT_EQ(SD_PlayDigitized(3, 0, 0), 1);
    EXPECT_EQ(SD_PlayDigitized(3, 0, 0), 1);
    EXPECT_EQ(PlayingChannels(), 7);
}

TEST_F(SoundDigi, HaltingClearsThePositionsOfPlayingChannels)
{
    int ch = SD_PlayDigitized(1, 0, 0);
    ASSERT_GE(ch, 2);
    channelSoundPos[ch] = {1, 0x123456, 0x654321};
    channelSoundPos[0] = {1, 5, 6}; // nothing plays there: left alone
    SD_StopDigitized();
    EXPECT_FALSE(DigiPlaying);
    EXPECT_EQ(PlayingChannels(), 0);
    EXPECT_EQ(channelSoundPos[ch].valid, 0);
    EXPECT_EQ(channelSoundPos[ch].x, 0x123456);
    EXPECT_EQ(channelSoundPos[ch].y, 0x654321);
    EXPECT_EQ(channelSoundPos[0].valid, 1);
}

TEST_F(SoundDigi, SoundSourceModeNeverHaltsTheMixer)
{
    SD_SetDigiDevice(digi_SoundSource);
    int ch = SD_PlayDigitized(1, 3, 4);
    ASSERT_GE(ch, 2);
    SoundMode = fx_PC;
    SoundPriority = 9;
    SD_StopDigitized();
    EXPECT_TRUE(Mix_Playing(ch));
    EXPECT_EQ(SoundPriority, 0); // with the PC speaker the effect is cleared instead
    Mix_HaltChannel(-1);
    // And a mapped sound is not played at all beside the PC speaker.
    DigiMap[5] = 1;
    EXPECT_EQ(SD_PlaySound(soundnames(5)), 0);
    EXPECT_EQ(PlayingChannels(), 0);
}

TEST_F(SoundDigi, SoundEndingByItselfClearsItsPosition)
{
    int ch = SD_PlayDigitized(2, 0, 0);
    ASSERT_GE(ch, 2);
    SDL_LockAudio();
    channelSoundPos[ch] = {1, 7, 8};
    SDL_UnlockAudio();
    // 10 ms of sound; the mixing thread reports its end.
    for (int t = 0; t < 2000 && Mix_Playing(ch); t += 5)
        SDL_Delay(5);
    SDL_Delay(20);
    EXPECT_FALSE(Mix_Playing(ch));
    SDL_LockAudio();
    const channelposstruct pos = channelSoundPos[ch];
    SDL_UnlockAudio();
    EXPECT_EQ(pos.valid, 0);
    EXPECT_EQ(pos.x, 7);
}

TEST_F(SoundDigi, PlaySoundTakesTheDigitizedVersion)
{
    // An AdLib effect of high priority sounds...
    SoundMode = fx_AdLib;
    static byte fx[sizeof(adlibsoundstruct) + 4];
    alSound = fx + 23;
    SoundPriority = 60000;
    SoundNumber = 44;

    // ...and the mapped sound plays anyway, leaving it alone.
    DigiMap[6] = 1;
    int8_t r = SD_PlaySound(soundnames(6));
    EXPECT_GE(r, 3);
    EXPECT_TRUE(Mix_Playing(r - 1));
    EXPECT_EQ(SoundPriority, 60000);
    EXPECT_EQ(SoundNumber, 44);
    EXPECT_EQ(alSound, fx + 23);

    // A position applies to one call only.
    SD_PositionSound(4, 9);
    SD_PlaySound(soundnames(6));
    EXPECT_EQ(LeftPosition, 0);
    EXPECT_EQ(RightPosition, 0);

    // A sound whose chunk is missing reports it; the caller gets 1.
    Mix_Chunk *chunk = SoundChunks[2];
    SoundChunks[2] = NULL;
    DigiMap[7] = 2;
    testing::internal::CaptureStdout();
    r = SD_PlaySound(soundnames(7));
    fflush(stdout);
    std::string out = testing::internal::GetCapturedStdout();
    SoundChunks[2] = chunk;
    EXPECT_EQ(r, 1);
    EXPECT_NE(out.find("SoundChunks[2] is NULL!"), std::string::npos) << out;

    alSound = NULL;
    SoundPriority = 0;
    SoundNumber = 0;
    SoundMode = fx_Off;
    // With the digitized device off nothing plays at all.
    SD_SetDigiDevice(digi_Off);
    EXPECT_EQ(SD_PlaySound(soundnames(6)), 0);
}

// A positioned sound that starts on a channel leaves its map position for
// the re-panning; one whose start failed is taken as channel 0's, as the
// sound manager reports it (1); one without a digitized version leaves the
// table alone and uses up its levels.
TEST_F(SoundDigi, PlaySoundLocGlobalRecordsThePositionOfItsChannel)
{
    // The view at (10.5, 10.5) looking east: a sound 3 tiles ahead.
    viewx = viewy = 10 * 65536 + 32768;
    viewcos = 65536;
    viewsin = 0;
    const int32_t x = 13 * 65536 + 32768, y = 10 * 65536 + 32768;

    DigiMap[6] = 1;
    PlaySoundLocGlobal(soundnames(6), x, y);
    int ch = -1;
    for (int c = 0; c < SD_MIXCHANNELS; c++)
        if (Mix_Playing(c))
            ch = c;
    ASSERT_GE(ch, 2);
    for (int c = 0; c < SD_MIXCHANNELS; c++) {
        EXPECT_EQ(channelSoundPos[c].valid, c == ch) << c;
        if (c == ch) {
            EXPECT_EQ(channelSoundPos[c].x, x);
            EXPECT_EQ(channelSoundPos[c].y, y);
        }
    }

    SD_StopDigitized();
    for (channelposstruct &c : channelSoundPos)
        c = {0, 0, 0};
    Mix_Chunk *chunk = SoundChunks[2];
    SoundChunks[2] = NULL;
    DigiMap[7] = 2;
    testing::internal::CaptureStdout();
    PlaySoundLocGlobal(soundnames(7), x + 65536, y - 65536);
    testing::internal::GetCapturedStdout();
    SoundChunks[2] = chunk;
    EXPECT_EQ(channelSoundPos[0].valid, 1);
    EXPECT_EQ(channelSoundPos[0].x, x + 65536);
    EXPECT_EQ(channelSoundPos[0].y, y - 65536);
    for (int c = 1; c < SD_MIXCHANNELS; c++)
        EXPECT_EQ(channelSoundPos[c].valid, 0) << c;

    // No digitized version: nothing is recorded, the levels are used up.
    for (channelposstruct &c : channelSoundPos)
        c = {0, 0, 0};
    SoundMode = fx_AdLib;
    static byte fx[sizeof(adlibsoundstruct) + 4] = {1, 0, 0, 0, 5, 0};
    fx[6 + 6] = fx[6 + 7] = 0x44;
    SoundTable[9] = fx;
    viewx += 8 * 65536; // the sound is behind: nonzero levels
    PlaySoundLocGlobal(soundnames(9), x, y);
    SDL_LockAudio();
    alSound = NULL;
    SDL_UnlockAudio();
    SoundPriority = 0;
    SoundNumber = 0;
    SoundMode = fx_Off;
    SoundTable[9] = fakeSound;
    EXPECT_EQ(LeftPosition, 0);
    EXPECT_EQ(RightPosition, 0);
    for (int c = 0; c < SD_MIXCHANNELS; c++)
        EXPECT_EQ(channelSoundPos[c].valid, 0) << c;
}

} // namespace
