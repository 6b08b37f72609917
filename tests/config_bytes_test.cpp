// The configuration file as written, byte for byte from its layout, over an
// older file whose every byte was set.
#include <gtest/gtest.h>

#include <string>

#include "bytes.h"
#include "child.h"
#include "hv_main.h"
#include "hv_play.h"
#include "qd_sd.h"
#include "qd_us_1.h"

namespace {

#if QD_SECOND_GAME
constexpr size_t kScoreSize = 68;
#else
constexpr size_t kScoreSize = 66;
#endif
// With 66-byte entries the scores take 462 bytes and the file 724; with 68-byte entries they take
// 476 and 738.
constexpr size_t kScores = 7 * kScoreSize;
constexpr size_t kSize = 2 + kScores + 12 + 8 + 16 + 72 + 16 + 128 + 8;

// Appends the low byte first. The unsigned cast makes a negative value come out as its two's
// complement bytes, so -1 gives four FF bytes.
void Put32(std::string &b, int32_t v)
{
    for (int i = 0; i < 4; i++)
        b += (char)((uint32_t)v >> (8 * i));
}

TEST(ConfigBytes, EveryFieldInLayoutOrderAndTheReservedBytesZero)
{
    std::string dir = MakeTempDir("config_bytes");
    snprintf(configname, sizeof configname, "config.tst");
    // The old file is 10 bytes longer than the layout and all FF, so a byte that the writer skips
    // shows up as FF instead of zero.
    WriteFileBytes(dir + "/config.tst", std::string(kSize + 10, '\xff'));
    ScopedCwd cwd(dir);
    ChildResult r = RunChild([] {
        memset(Scores, 0, sizeof(Scores));
        for (int i = 0; i < 7; i++) {
            snprintf(Scores[i].name, sizeof Scores[i].name, "N%d", i);
            // The sum fills all four bytes: entry 0 is 0x01021E58, stored as 58 1E 02 01, so
            // swapped bytes would show.
            Scores[i].score = 1000 * (7 - i) + 0x01020300;
            Scores[i].completed = (word)(i + 1);
            Scores[i].episode = (word)(i % 6);
        }
        SoundMode = fx_PC;
        MusicMode = music_AdLib;
        DigiMode = digi_SoundBlaster;
        mouseenabled = 1;
        joystickenabled = 1;
        for (int i = 0; i < 4; i++)
            dirscan[i] = 300 + i;
        for (int i = 0; i < 18; i++)
            buttonscan[i] = 0x100 + i;
        for (int i = 0; i < 4; i++)
            buttonmouse[i] = i - 1;
        // Values run from -1 to 17: button 0 gives -1 and button 4 gives 20 % 19 - 1 = 0.
        for (int i = 0; i < 32; i++)
            buttonjoy[i] = (i * 5) % 19 - 1;
        viewsize = 14;
        mouseadjustment = 7;
        WriteConfig();
    });
    ASSERT_EQ(r.status, 0) << r.out;

    std::string want = "\xfa\xfe";
    for (int i = 0; i < 7; i++) {
        // The name starts at 0, the score at 58, the floor at 62 and the episode at 64. The last
        // two are small, so their high bytes stay zero, as does any padding after byte 66.
        std::string e(kScoreSize, '\0');
        e[0] = 'N';
        e[1] = (char)('0' + i);
        std::string score;
        Put32(score, 1000 * (7 - i) + 0x01020300);
        e.replace(58, 4, score);
        e[62] = (char)(i + 1);
        e[64] = (char)(i % 6);
        want += e;
    }
    Put32(want, 1);   // effects: PC speaker
    Put32(want, 1);   // music: AdLib
    Put32(want, 2);   // digitized: Sound Blaster
    want += '\1';
    want += '\1';
    want += std::string(6, '\0');   // the reserved bytes and int32
    for (int i = 0; i < 4; i++)
        Put32(want, 300 + i);
    for (int i = 0; i < 18; i++)
        Put32(want, 0x100 + i);
    for (int i = 0; i < 4; i++)
        Put32(want, i - 1);
    for (int i = 0; i < 32; i++)
        Put32(want, (i * 5) % 19 - 1);
    Put32(want, 14);
    Put32(want, 7);
    // Guards the expected bytes themselves: a field left out above fails here, before any
    // comparison.
    ASSERT_EQ(want.size(), kSize);

    const std::string got = ReadFileBytes(dir + "/config.tst");
    ASSERT_GE(got.size(), kSize);
    for (size_t i = 0; i < kSize; i++)
        EXPECT_EQ((uint8_t)got[i], (uint8_t)want[i]) << "offset " << i;
}

} // namespace
