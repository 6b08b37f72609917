// The whole FM path, as the player hears it: the mixer thread calls the
// music hook buffer after buffer, the hook drives the chip (in the first-game
// build through the chip interface and the second core's sample ring), and
// the mixer's output is written by SDL's disk driver. The output must be the
// in-process synthesizer's for the same register traffic, sample for sample,
// late by exactly the first request (one tick's frames) in the first-game
// build and not late at all in the second.
#include <gtest/gtest.h>

#include <stdint.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "child.h"
#include "fmopl_synth.h"
#include "hv_main.h"
#include "qd_ca.h"
#include "qd_pm.h"
#include "qd_sd.h"
#include "sound_path.h"
#if !QD_SECOND_GAME
#include "fmopl.h"
#endif

namespace {

const char *const kSet = kBuiltInSet;

constexpr int CLOCK = 3579545;

// What the hook asked of the chip, in order: a write (reg << 8 | value) or a
// render of n frames (as -n).
std::vector<int32_t> traffic;
long framesAsked;

int RecWrite(int chip, int reg, int val)
{
    traffic.push_back((reg & 0xFF) << 8 | (val & 0xFF));
    return SD_DefaultChip.write(chip, reg, val);
}

void RecUpdate(int chip, int16_t *buf, int n)
{
    traffic.push_back(-n);
    framesAsked += n;
    SD_DefaultChip.update(chip, buf, n);
}

// The same traffic through the synthesizer in this process, rendered in
// the same pieces (whose sizes go to requests); the second core starts its
// chip the same way.
std::vector<int16_t> Replay(const std::vector<int32_t> &log, int rate, std::vector<int> *requests)
{
    std::vector<int16_t> ref;
    EXPECT_EQ(opl::YM3812Init(1, CLOCK, rate), 0);
    opl::YM3812ResetChip(0);
    for (int32_t e : log) {
        if (e >= 0) {
            opl::YM3812Write(0, e >> 8, e & 0xFF);
            continue;
        }
        size_t at = ref.size();
        ref.resize(at - 2 * (size_t)e);
        opl::YM3812UpdateOne(0, ref.data() + at, -e);
        if (requests)
            requests->push_back(-e);
    }
    opl::YM3812Shutdown();
    return ref;
}

struct PathCase {
    int rate, buffer;
    bool effect; // an AdLib effect, else a song
};

std::ostream &operator<<(std::ostream &os, const PathCase &c)
{
    return os << c.rate << " Hz, " << c.buffer << " frames, " << (c.effect ? "effect" : "song");
}

class FmPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(FmPath, MixerOutputIsTheSynthesizerLateByOneRequest)
{
    const PathCase c = GetParam();
    const std::string dir = MakeTempDir("sound_fmpath");
    const std::string outFile = dir + "/out.raw", logFile = dir + "/traffic.bin";
    // Several buffers, and enough time for the effect to play out.
    const long want = std::max<long>(5L * c.buffer, c.rate * 6L / 10);

    ChildResult r = RunChild([&] {
        StartSoundOnDiskDriver(outFile, c.rate, c.buffer, {SD_DefaultChip.init, RecWrite, RecUpdate, SD_DefaultChip.begin, SD_DefaultChip.end});
        int freq = 0, channels = 0;
        Uint16 format = 0;
        Mix_QuerySpec(&freq, &format, &channels);
        printf("format %d %d %d\n", freq, format, channels);
        if (c.effect) {
            SD_SetSoundMode(fx_AdLib);
            CA_LoadAllSounds();
            SD_PlaySound(soundnames(3));
        } else {
            SD_SetMusicMode(music_AdLib);
            SD_StartMusic(STARTMUSIC);
        }
        for (;;) {
            SDL_LockAudio();
            long asked = framesAsked;
            SDL_UnlockAudio();
            if (asked >= want + c.buffer)
                break;
            SDL_Delay(2);
        }
        SDL_LockAudio();
        std::vector<int32_t> log = traffic;
        SDL_UnlockAudio();
        WriteFileBytes(logFile, std::string((const char *)log.data(), log.size() * 4));
        // Closing the device flushes the driver's file.
        Mix_CloseAudio();
        fflush(stdout);
        _exit(0);
    });
    ASSERT_EQ(r.status, 0) << r.out;
    ASSERT_NE(r.out.find("format " + std::to_string(c.rate) + " " + std::to_string(AUDIO_S16) + " 2"),
              std::string::npos)
        << r.out;

    std::string raw = ReadFileBytes(logFile);
    std::vector<int32_t> log(raw.size() / 4);
    memcpy(log.data(), raw.data(), log.size() * 4);
    raw = ReadFileBytes(outFile);
    std::vector<int16_t> out(raw.size() / 2);
    memcpy(out.data(), raw.data(), out.size() * 2);

    std::vector<int> requests;
    std::vector<int16_t> ref = Replay(log, c.rate, &requests);
    ASSERT_FALSE(requests.empty());

#if QD_SECOND_GAME
    size_t late = 0;
#else
    // The first request finds the ring empty; from then on every call is
    // given what the one before it asked for.
    const int tick = c.rate / 700 > 0 ? c.rate / 700 : 1;
    EXPECT_EQ(requests[0], std::min(tick, c.buffer));
    const size_t late = (size_t)requests[0];
#endif
    // The disk driver writes silent buffers until the device is unpaused:
    // the hook's output starts after a whole number of them.
    auto expect = [&](size_t i) -> int16_t { return i < late ? 0 : ref[2 * (i - late)]; };
    const size_t outFrames = out.size() / 2;
    size_t lead = 0;
    while (lead < outFrames && out[2 * lead] == 0 && out[2 * lead + 1] == 0)
        lead++;
    size_t best = 0, bestMismatches = SIZE_MAX, bestFirst = 0, bestFrames = 0;
    for (size_t skip = 0; skip <= lead; skip += (size_t)c.buffer) {
        const size_t frames = std::min(outFrames - skip, ref.size() / 2);
        size_t mismatches = 0, first = 0;
        for (size_t i = 0; i < frames; i++) {
            if (out[2 * (skip + i)] != expect(i) || out[2 * (skip + i) + 1] != expect(i)) {
                if (!mismatches++)
                    first = i;
            }
        }
        if (mismatches < bestMismatches) {
            best = skip;
            bestMismatches = mismatches;
            bestFirst = first;
            bestFrames = frames;
        }
        if (!mismatches)
            break;
    }
    ASSERT_GE(bestFrames, (size_t)want) << "the mixer wrote " << outFrames << " frames";
    EXPECT_EQ(bestMismatches, 0u) << "first at frame " << bestFirst << " of " << bestFrames << ": got "
                                  << out[2 * (best + bestFirst)] << ", want " << expect(bestFirst);
    size_t sounding = 0;
    for (size_t i = 0; i < bestFrames; i++)
        sounding += expect(i) != 0;
    EXPECT_GT(sounding, bestFrames / 8);
}

INSTANTIATE_TEST_SUITE_P(RatesAndBuffers, FmPath,
                         ::testing::Values(PathCase{11025, 128, false}, PathCase{11025, 512, false},
                                           PathCase{22050, 1024, false}, PathCase{44100, 2048, false},
                                           PathCase{48000, 4096, false}, PathCase{700, 64, false},
                                           PathCase{11025, 128, true}, PathCase{11025, 512, true},
                                           PathCase{22050, 1024, true}, PathCase{44100, 2048, true},
                                           PathCase{48000, 4096, true}, PathCase{700, 64, true}),
                         [](const ::testing::TestParamInfo<PathCase> &i) {
                             return std::string(i.param.effect ? "Effect" : "Song") + "_" +
                                    std::to_string(i.param.rate) + "_" + std::to_string(i.param.buffer);
                         });

// The hook called buffer after buffer as the mixer thread calls it, with a
// song and an effect at once, for sample rates from the lowest to the
// highest the command line accepts and buffers from 64 to 8192 frames.
class FmPathSweep : public ::testing::TestWithParam<int> {};

TEST_P(FmPathSweep, HookOutputIsTheSynthesizerLateByOneRequest)
{
    const int rate = GetParam();
    for (int buffer : {64, 128, 255, 256, 1000, 4096, 8192}) {
        SCOPED_TRACE(buffer);
        ChildResult r = RunChild([&] {
            test_clock::Use(0);
            snprintf(audioext, sizeof(audioext), "%s", kSet);
            ScopedCwd cwd(SetDir(kSet));
            CAL_SetupAudioFile();
            // The chip as start-up leaves it, without opening the mixer.
            param_samplerate = rate;
            SD_Chip = {SD_DefaultChip.init, RecWrite, RecUpdate, SD_DefaultChip.begin, SD_DefaultChip.end};
#if !QD_SECOND_GAME
            UseCountedPauses();
#endif
            SDL_StartChip(rate);
            AdLibPresent = true;
            SD_SetMusicMode(music_AdLib);
            SD_StartMusic(STARTMUSIC);
            SD_SetSoundMode(fx_AdLib);
            CA_LoadAllSounds();
            SD_PlaySound(soundnames(3));

            const long want = std::max<long>(2L * buffer, rate / 5);
            std::vector<int16_t> out;
            std::vector<int16_t> buf(2 * (size_t)buffer);
            while ((long)out.size() / 2 < want) {
                SDL_QMFMusicPlayer(NULL, (Uint8 *)buf.data(), buffer * 4);
                out.insert(out.end(), buf.begin(), buf.end());
            }
#if QD_SECOND_GAME
            opl::YM3812Shutdown();
            const size_t late = 0;
#else
            YM3812Shutdown();
            size_t late = 0;
            for (int32_t e : traffic)
                if (e < 0) {
                    late = (size_t)-e;
                    break;
                }
#endif
            std::vector<int16_t> ref = Replay(traffic, rate, NULL);
            size_t mismatches = 0, sounding = 0, frames = out.size() / 2;
            for (size_t i = 0; i < frames; i++) {
                int16_t expect = i >= late ? ref[2 * (i - late)] : 0;
                mismatches += out[2 * i] != expect || out[2 * i + 1] != expect;
                sounding += expect != 0;
            }
            printf("late=%zu mismatches=%zu sounding=%d\n", late, mismatches, sounding > frames / 8);
        });
        ASSERT_EQ(r.status, 0) << r.out;
#if QD_SECOND_GAME
        const int late = 0;
#else
        const int late = std::min(rate / 700 > 0 ? rate / 700 : 1, buffer);
#endif
        EXPECT_NE(r.out.find("late=" + std::to_string(late) + " mismatches=0 sounding=1"), std::string::npos)
            << r.out;
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, FmPathSweep, ::testing::Values(700, 1401, 11025, 22050, 44100, 48000, 96000, 179199));

} // namespace
