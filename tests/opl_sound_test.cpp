// OPL2 synthesizer: what the rendered samples sound like, measured from the
// samples themselves (zero crossings, window peaks, single DFT bins).
#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>
#include <vector>

#include "fmopl_synth.h"

namespace {

const int kClock = 3579545;

// There is no SetUp: each test picks its own rate and calls Create before it touches the chip.
// TearDown then frees the chip so that the next Create is not refused.
struct OplSound : ::testing::Test {
    void Create(int r)
    {
        rate = r;
        ASSERT_EQ(0, opl::YM3812Init(1, kClock, rate));
        chip = opl::OPL_Chip(0);
    }
    void TearDown() override { opl::YM3812Shutdown(); }
    // A fresh chip: unlike a reset, this also restarts the LFOs and the noise.
    void Recreate()
    {
        opl::YM3812Shutdown();
        Create(rate);
    }
    void W(int r, int v) { opl::YM3812Write(0, r, v); }

    // Renders n frames and returns the left samples; both sides must agree.
    std::vector<int> Render(int n)
    {
        std::vector<int16_t> buf((size_t)n * 2);
        opl::YM3812UpdateOne(0, buf.data(), n);
        std::vector<int> out((size_t)n);
        for (int i = 0; i < n; i++) {
            EXPECT_EQ(buf[2 * i], buf[2 * i + 1]) << "frame " << i;
            out[i] = buf[2 * i];
        }
        return out;
    }
    int Seconds(double s) const { return (int)(s * rate); }

    // Channel ch as one sounding operator: the carrier, with a modulator
    // that never leaves silence (attack rate 0).
    void SingleOperator(int ch, int car20 = 0x21, int ar = 15, int rr = 15)
    {
        // Register offset of each channel's modulator; the carrier sits 3 above it, so channel 3
        // uses 8 and 11.
        static const int off[9] = {0, 1, 2, 8, 9, 10, 16, 17, 18};
        int m = off[ch], c = m + 3;
        W(0x20 + m, 0x01);
        W(0x40 + m, 0x3F);
        W(0x60 + m, 0x00);
        W(0x80 + m, 0x0F);
        W(0x20 + c, car20);
        W(0x40 + c, 0x00);
        W(0x60 + c, ar << 4);
        // The sustain level nibble is 0, which is full level, and the decay rate above is 0 too,
        // so a sustained note holds at its peak and only rr shapes the fade.
        W(0x80 + c, rr);
        W(0xC0 + ch, 0x00);
    }
    // The low byte goes first, so the pitch is complete when the key goes on. For 0x244 in block 4
    // the writes are 0x44 and then 0x20 | 0x10 | 0x02 = 0x32.
    void KeyOn(int ch, int fnum, int block) { W(0xA0 + ch, fnum & 0xFF); W(0xB0 + ch, 0x20 | (block << 2) | (fnum >> 8)); }
    void KeyOff(int ch, int fnum, int block) { W(0xB0 + ch, (block << 2) | (fnum >> 8)); }

    int rate = 0;
    opl::fm_opl_f *chip = nullptr;
};

// Times (in samples) of the rising zero crossings, linearly interpolated.
std::vector<double> RisingCrossings(const std::vector<int> &s, size_t from = 0)
{
    std::vector<double> t;
    // Starts at 1 at the earliest because the loop looks one sample back. A step from -30 to 10
    // crosses at i - 1 + 30 / 40, three quarters of the way; the strict test on the earlier sample
    // keeps the divisor above zero.
    for (size_t i = std::max<size_t>(from, 1); i < s.size(); i++)
        if (s[i - 1] < 0 && s[i] >= 0)
            t.push_back((double)(i - 1) + (double)-s[i - 1] / (double)(s[i] - s[i - 1]));
    return t;
}

double MeasuredFrequency(const std::vector<int> &s, int rate, size_t from = 0)
{
    std::vector<double> t = RisingCrossings(s, from);
    if (t.size() < 2)
        return 0.0;
    // The first and last crossing enclose one cycle fewer than there are crossings: 441 crossings
    // span 440 cycles. With fewer than two there is no period to measure, hence the 0.
    return (double)(t.size() - 1) / (t.back() - t.front()) * rate;
}

// Largest magnitude in each window of w samples.
std::vector<double> WindowPeaks(const std::vector<int> &s, size_t w, size_t from = 0)
{
    std::vector<double> p;
    // Windows do not overlap, and a shorter remainder is dropped. At 44100 Hz a 440 Hz cycle takes
    // about 100 samples, so a window of 100 covers almost a whole cycle and its peak follows the
    // envelope, not the waveform.
    for (size_t i = from; i + w <= s.size(); i += w) {
        int m = 0;
        for (size_t k = i; k < i + w; k++)
            m = std::max(m, std::abs(s[k]));
        p.push_back(m);
    }
    return p;
}

// Magnitude of one frequency over the samples, Hann-windowed.
double Magnitude(const std::vector<int> &s, double freq, int rate)
{
    double re = 0, im = 0;
    const size_t n = s.size();
    for (size_t i = 0; i < n; i++) {
        // The window fades both ends to zero, so a neighbouring tone leaks little into the
        // measured frequency. A steady sine of amplitude A comes out near A / 4, about 4084 for a
        // full operator at 16336.
        double w = 0.5 - 0.5 * cos(2 * M_PI * i / (n - 1));
        double a = 2 * M_PI * freq * i / rate;
        re += w * s[i] * cos(a);
        im += w * s[i] * sin(a);
    }
    return sqrt(re * re + im * im) / n;
}

double Db(double ratio) { return 20.0 * log10(ratio); }

TEST_F(OplSound, FNumber244Block4Multiple1Is440Hz)
{
    for (int r : {11025, 22050, 44100}) {
        SCOPED_TRACE(r);
        Create(r);
        SingleOperator(0);
        KeyOn(0, 0x244, 4);
        std::vector<int> s = Render(Seconds(1.0));
        // 0x244 is 580, and 580 * 49716 / 2^(20 - 4) is 440 Hz, where 49716 Hz is the chip clock
        // divided by 72. The pitch must not depend on the output rate.
        EXPECT_NEAR(440.0, MeasuredFrequency(s, rate), 4.4);
        EXPECT_GT(*std::max_element(s.begin(), s.end()), 16000);   // full level: 4084 * 4
        opl::YM3812Shutdown();
    }
    Create(44100);
}

TEST_F(OplSound, EachBlockDoublesTheFrequency)
{
    Create(44100);
    double last = 0;
    for (int block = 0; block < 8; block++) {
        SCOPED_TRACE(block);
        opl::YM3812ResetChip(0);
        SingleOperator(0);
        KeyOn(0, 0x244, block);
        double f = MeasuredFrequency(Render(Seconds(1.0)), rate);
        EXPECT_NEAR(440.0 * pow(2.0, block - 4), f, 0.01 * 440.0 * pow(2.0, block - 4));
        if (block > 0) {
            EXPECT_NEAR(2.0, f / last, 0.02);
        }
        last = f;
    }
}

TEST_F(OplSound, MultipleScalesTheFrequency)
{
    Create(44100);
    // Field 0 means one half and field 11 sounds as 10, so the field is not simply the factor. In
    // block 2 even 15 times 110 Hz is only 1650 Hz, far below half the sample rate.
    struct { int field; double multiple; } cases[] = {{0, 0.5}, {2, 2}, {5, 5}, {10, 10}, {11, 10}, {15, 15}};
    for (auto &c : cases) {
        opl::YM3812ResetChip(0);
        SingleOperator(0, 0x20 | c.field);
        KeyOn(0, 0x244, 2);   // 110 Hz
        EXPECT_NEAR(110.0 * c.multiple, MeasuredFrequency(Render(Seconds(0.5)), rate), 0.01 * 110.0 * c.multiple)
            << "multiple field " << c.field;
    }
}

// Samples from key on until the window peaks first reach 90 % of the level
// the note settles at.
double AttackTime(OplSound &t, int ar)
{
    opl::YM3812ResetChip(0);
    t.SingleOperator(0, 0x21, ar);
    t.KeyOn(0, 0x244, 4);
    std::vector<double> p = WindowPeaks(t.Render(t.Seconds(1.5)), 100);
    // The last window stands for the settled level, so the attack has to end within the 1.5
    // seconds rendered. The result is the start of a window and therefore a multiple of 100
    // samples.
    double final_level = p.back();
    for (size_t i = 0; i < p.size(); i++)
        if (p[i] >= 0.9 * final_level)
            return (double)i * 100;
    // The level was not reached; the huge value fails the caller's upper bound instead of passing
    // as a measured time.
    return 1e9;
}

TEST_F(OplSound, AttackTimeDoublesAsTheRateFalls)
{
    Create(44100);
    double last = 0;
    // Runs from fast to slow, so each time is compared with the one before it, and lowering the
    // rate by one should double it. The margin of 0.3 leaves room for the 100-sample grid.
    for (int ar = 8; ar >= 4; ar--) {
        double t = AttackTime(*this, ar);
        SCOPED_TRACE(testing::Message() << "AR " << ar << ": " << t / rate * 1000 << " ms");
        EXPECT_LT(t, Seconds(1.0));
        if (ar < 8) {
            EXPECT_NEAR(2.0, t / last, 0.3);
        }
        last = t;
    }
    EXPECT_LT(AttackTime(*this, 15), 100);   // at once
}

// Samples from key off until the window peaks fall below 1/16 (-24 dB).
double ReleaseTime(OplSound &t, int rr)
{
    opl::YM3812ResetChip(0);
    t.SingleOperator(0, 0x21, 15, rr);
    t.KeyOn(0, 0x244, 4);
    // Measured before key off, so the threshold follows the note's real level rather than a
    // constant. A full level of 16336 puts it at 1021.
    double held = WindowPeaks(t.Render(t.Seconds(0.1)), 100).back();
    t.KeyOff(0, 0x244, 4);
    std::vector<double> p = WindowPeaks(t.Render(t.Seconds(2.0)), 100);
    for (size_t i = 0; i < p.size(); i++)
        if (p[i] < held / 16)
            return (double)i * 100;
    return 1e9;
}

TEST_F(OplSound, ReleaseTimeDoublesAsTheRateFalls)
{
    Create(44100);
    double last = 0;
    for (int rr = 8; rr >= 4; rr--) {
        double t = ReleaseTime(*this, rr);
        SCOPED_TRACE(testing::Message() << "RR " << rr << ": " << t / rate * 1000 << " ms");
        EXPECT_LT(t, Seconds(2.0));
        if (rr < 8) {
            EXPECT_NEAR(2.0, t / last, 0.3);
        }
        last = t;
    }
    // Release rate 0 never fades.
    opl::YM3812ResetChip(0);
    SingleOperator(0, 0x21, 15, 0);
    KeyOn(0, 0x244, 4);
    Render(Seconds(0.1));
    KeyOff(0, 0x244, 4);
    std::vector<double> p = WindowPeaks(Render(Seconds(1.0)), 100);
    EXPECT_GT(p.back(), 16000);
}

TEST_F(OplSound, PercussiveEnvelopeFadesWhileHeldSustainedHolds)
{
    Create(44100);
    SingleOperator(0, 0x01, 15, 6);   // percussive
    KeyOn(0, 0x244, 4);
    std::vector<double> p = WindowPeaks(Render(Seconds(1.0)), 100);
    EXPECT_LT(p.back(), p.front() / 16);
    // Without the sustain bit the level fades at the release rate while the state remains EG_SUS
    // and the key is still on.
    EXPECT_EQ(opl::EG_SUS, chip->ch[0].op[1].state);

    opl::YM3812ResetChip(0);
    SingleOperator(0, 0x21, 15, 6);   // sustained
    KeyOn(0, 0x244, 4);
    p = WindowPeaks(Render(Seconds(1.0)), 100);
    EXPECT_EQ(p.front(), p.back());
}

// Window peaks over a second of a held note: the spread in dB.
double LevelSpreadDb(OplSound &t, int car20, int bd)
{
    opl::YM3812ResetChip(0);
    t.W(0xBD, bd);
    t.SingleOperator(0, car20);
    t.KeyOn(0, 0x244, 4);
    // Skips the first 0.1 seconds so that the attack does not count as spread; the remaining 1.1
    // seconds cover several tremolo cycles.
    std::vector<double> p = WindowPeaks(t.Render(t.Seconds(1.2)), 100, t.Seconds(0.1));
    return Db(*std::max_element(p.begin(), p.end()) / *std::min_element(p.begin(), p.end()));
}

TEST_F(OplSound, TremoloDepth)
{
    Create(44100);
    // Baseline without tremolo. In 0xA1 the bit 0x80 turns tremolo on for the operator, while 0x80
    // in register 0xBD only picks its depth.
    EXPECT_LT(LevelSpreadDb(*this, 0x21, 0x00), 0.1);
    // 26 and 6 steps of 1/32 of a halving: 4.9 dB deep, 1.1 dB shallow.
    EXPECT_NEAR(26 * Db(2.0) / 32, LevelSpreadDb(*this, 0xA1, 0x80), 0.3);
    EXPECT_NEAR(6 * Db(2.0) / 32, LevelSpreadDb(*this, 0xA1, 0x00), 0.2);
}

// Largest deviation of the frequency, measured over four cycles at a time,
// from the mean frequency, as a fraction.
double VibratoDepth(OplSound &t, int car20, int bd)
{
    opl::YM3812ResetChip(0);
    t.W(0xBD, bd);
    t.SingleOperator(0, car20);
    t.KeyOn(0, 0x244, 4);
    std::vector<double> x = RisingCrossings(t.Render(t.Seconds(1.5)));
    double mean = (double)(x.size() - 1) / (x.back() - x.front());
    double worst = 0;
    // Taking four cycles at once evens out the error of the single interpolated crossings. 4 /
    // (x[i + 4] - x[i]) is a frequency in cycles per sample, the same unit as the mean, so the
    // sample rate is not needed.
    for (size_t i = 0; i + 4 < x.size(); i++)
        worst = std::max(worst, fabs(4.0 / (x[i + 4] - x[i]) / mean - 1.0));
    return worst;
}

TEST_F(OplSound, VibratoDepth)
{
    Create(44100);
    // Deep vibrato is selected, but the operator's own vibrato bit is clear, so the pitch must
    // hold still; 0x61 sets that bit.
    EXPECT_LT(VibratoDepth(*this, 0x21, 0x40), 0.0003);
    // F-number 0x244 swings by 4 (deep) or 2 (shallow) of its 580.
    EXPECT_NEAR(4.0 / 580, VibratoDepth(*this, 0x61, 0x40), 0.001);
    EXPECT_NEAR(2.0 / 580, VibratoDepth(*this, 0x61, 0x00), 0.0007);
}

TEST_F(OplSound, FeedbackZeroModulatorIsAPlainSine)
{
    Create(44100);
    // The modulator alone, heard through the additive connection.
    W(0x20, 0x21);
    W(0x40, 0x00);
    W(0x60, 0xF0);
    W(0x63, 0x00);   // carrier silent
    for (int fb : {0, 7}) {
        W(0xC0, (fb << 1) | 1);
        W(0xB0, 0);
        Render(10);
        KeyOn(0, 0x244, 4);
        std::vector<int> s = Render(Seconds(1.0));
        double f0 = Magnitude(s, 440, rate);
        double h2 = Magnitude(s, 880, rate), h3 = Magnitude(s, 1320, rate);
        if (fb == 0) {
            EXPECT_LT(h2, 0.01 * f0);
            EXPECT_LT(h3, 0.01 * f0);
        } else {
            EXPECT_GT(h2 + h3, 0.1 * f0);
        }
    }
}

TEST_F(OplSound, AdditiveConnectionSoundsBothOperators)
{
    Create(44100);
    // Multiples 1 and 2 put the operators at 440 and 880 Hz, so each can be measured by itself,
    // and at full level both should come out equally strong.
    W(0x20, 0x21);   // modulator multiple 1
    W(0x23, 0x22);   // carrier multiple 2
    W(0x40, 0x00);
    W(0x43, 0x00);
    W(0x60, 0xF0);
    W(0x63, 0xF0);
    W(0xC0, 0x01);
    KeyOn(0, 0x244, 4);
    std::vector<int> s = Render(Seconds(1.0));
    double a440 = Magnitude(s, 440, rate), a880 = Magnitude(s, 880, rate);
    EXPECT_GT(a440, 1000);
    EXPECT_NEAR(1.0, a880 / a440, 0.05);

    // Frequency modulation instead: the modulator itself is not heard.
    W(0xC0, 0x00);
    s = Render(Seconds(1.0));
    // The bound is not zero: modulating 880 Hz by 440 Hz creates sidebands, and the lower one
    // falls on 440 Hz too.
    EXPECT_LT(Magnitude(s, 440, rate), 0.5 * a440);
}

TEST_F(OplSound, WaveformShapes)
{
    Create(44100);
    struct { int wave; bool negative; double silent_share; } cases[] = {
        {0, true, 0.0},    // sine
        {1, false, 0.5},   // half sine: silent in the second half
        {2, false, 0.0},   // absolute sine
        {3, false, 0.5},   // quarter sine: rising quarters only
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.wave);
        opl::YM3812ResetChip(0);
        W(0x01, 0x20);
        SingleOperator(0);
        W(0xE3, c.wave);
        KeyOn(0, 0x244, 4);
        std::vector<int> s = Render(Seconds(0.5));
        int lowest = *std::min_element(s.begin(), s.end());
        if (c.negative) {
            EXPECT_LT(lowest, -16000);
        } else {
            EXPECT_EQ(0, lowest);
        }
        EXPECT_GT(*std::max_element(s.begin(), s.end()), 16000);
        // The first 10 samples are left out so that the start of the note does not count as
        // silence. The margin of 0.03 leaves room for the zero samples at the crossings.
        double silent = (double)std::count(s.begin() + 10, s.end(), 0) / (double)(s.size() - 10);
        EXPECT_NEAR(c.silent_share, silent, 0.03);
    }
}

TEST_F(OplSound, LargeSumsClip)
{
    Create(11025);
    for (int ch = 0; ch < 9; ch++) {
        static const int off[9] = {0, 1, 2, 8, 9, 10, 16, 17, 18};
        // Eighteen operators at 16336, all in step, add up to 294048, far beyond 16 bits, so the
        // sum has to stop at both limits instead of wrapping round.
        for (int o : {off[ch], off[ch] + 3}) {
            W(0x20 + o, 0x21);
            W(0x40 + o, 0x00);
            W(0x60 + o, 0xF0);
        }
        W(0xC0 + ch, 0x01);
        KeyOn(ch, 0x244, 4);
    }
    std::vector<int> s = Render(Seconds(0.5));
    EXPECT_EQ(32767, *std::max_element(s.begin(), s.end()));
    EXPECT_EQ(-32768, *std::min_element(s.begin(), s.end()));
    int between = 0;
    for (int v : s) {
        if (v != 32767 && v != -32768) {
            // Below the limits the samples are multiples of 4, a full operator being 4084 * 4, and
            // 32764 is the largest such value under 32767.
            ASSERT_EQ(0, v % 4) << v;
            ASSERT_LE(std::abs(v), 32764);
            between++;
        }
    }
    EXPECT_GT(between, 0);
}

TEST_F(OplSound, SilentChipRendersZerosWhileItsStateAdvances)
{
    Create(11025);
    W(0xA0, 0x44);
    W(0xB0, 0x12);   // frequency without a note
    // Silence must not let the render skip its work: the LFOs, the noise, the envelope clock and
    // the phases have to run on just as they would under a sounding note.
    uint32_t am = chip->am_cnt, pm = chip->pm_cnt, noise = chip->noise_rng, eg = chip->eg_cnt;
    std::vector<int> s = Render(1000);
    for (int v : s)
        ASSERT_EQ(0, v);
    EXPECT_NE(am, chip->am_cnt);
    EXPECT_NE(pm, chip->pm_cnt);
    EXPECT_NE(noise, chip->noise_rng);
    EXPECT_EQ(eg + 4509, chip->eg_cnt);   // 1000 frames of 4.509 chip samples
    EXPECT_NE(0u, chip->ch[0].op[0].phase);
}

TEST_F(OplSound, ZeroFramesChangeNothing)
{
    Create(11025);
    SingleOperator(0);
    KeyOn(0, 0x244, 4);
    Render(100);
    W(0xBD, 0xE0);   // leaves the render cache stale
    opl::fm_opl_f before = *chip;
    int16_t buf[4] = {7, 7, 7, 7};
    opl::YM3812UpdateOne(0, buf, 0);
    opl::YM3812UpdateOne(0, buf, -3);
    // Compares the whole record, stale flag included: a render of zero or negative length must not
    // even refresh the cache.
    EXPECT_EQ(0, memcmp(&before, chip, sizeof before));
    EXPECT_EQ(7, buf[0]);
}

TEST_F(OplSound, MutedChannelIsSilent)
{
    Create(11025);
    SingleOperator(0);
    SingleOperator(1);
    KeyOn(0, 0x244, 4);
    KeyOn(1, 0x244, 5);
    opl::YM3812SetChannelMute(0, 0, 1);
    std::vector<int> s = Render(Seconds(0.5));
    EXPECT_NEAR(880.0, MeasuredFrequency(s, rate), 8.8);
    opl::YM3812SetChannelMute(0, 1, 1);
    s = Render(1000);
    for (int v : s)
        ASSERT_EQ(0, v);
}

TEST_F(OplSound, BassDrumAddsTwiceWhatTheMelodicChannelWould)
{
    Create(22050);
    SingleOperator(6);
    KeyOn(6, 0x244, 4);
    std::vector<int> melodic = Render(4000);
    opl::YM3812ResetChip(0);
    SingleOperator(6);
    W(0xA6, 0x44);
    W(0xB6, 0x12);
    // 0x30 is rhythm mode plus the bass drum. The note bit in 0xB6 stays clear, so the drum key
    // alone starts the voice.
    W(0xBD, 0x30);
    std::vector<int> drum = Render(4000);
    ASSERT_NE(0, *std::max_element(melodic.begin(), melodic.end()));
    // Twice the full level is 2 * 16336 = 32672, still below 32767, so clipping cannot spoil the
    // exact factor.
    for (size_t i = 0; i < melodic.size(); i++)
        ASSERT_EQ(2 * melodic[i], drum[i]) << i;
}

TEST_F(OplSound, BassDrumWithAdditiveConnectionSoundsItsCarrierAlone)
{
    Create(22050);
    auto render = [&](bool rhythm, int mod_ar) {
        opl::YM3812ResetChip(0);
        SingleOperator(6);
        // Has to follow SingleOperator, which silences the modulator and selects FM; the writes
        // from here on give it full level, the requested attack rate and the additive connection.
        W(0x70, mod_ar << 4);   // channel 6 modulator
        W(0x50, 0x00);
        W(0xC6, 0x01);
        W(0xA6, 0x44);
        W(0xB6, rhythm ? 0x12 : 0x32);
        if (rhythm)
            W(0xBD, 0x30);
        return Render(4000);
    };
    EXPECT_EQ(render(true, 0), render(true, 15));
    EXPECT_NE(render(false, 0), render(false, 15));   // melodic: the modulator is heard
}

TEST_F(OplSound, TomTomIsItsOwnPlainTone)
{
    Create(44100);
    W(0x32, 0x21);   // channel 8 modulator
    W(0x52, 0x00);
    W(0x72, 0xF0);
    W(0xA8, 0x44);
    W(0xB8, 0x12);
    W(0xBD, 0x24);
    std::vector<int> s = Render(Seconds(1.0));
    EXPECT_NEAR(440.0, MeasuredFrequency(s, rate), 4.4);
    EXPECT_GT(*std::max_element(s.begin(), s.end()), 32000);   // twice a full operator
}

// Noise voices: the snare and the hi-hat take their phase from channel 7's
// modulator and channel 8's carrier, never from their own counters.
TEST_F(OplSound, NoiseVoicesFollowOnlyChannel7ModulatorAndChannel8Carrier)
{
    Create(22050);
    auto render = [&](int bd, int ch7_car_mul, int ch7_mod_mul) {
        // A new chip each time gives the noise and the phases the same start, without which the
        // runs could not be compared sample by sample.
        Recreate();
        W(0x35, 0x20 | 3);                  // channel 8 carrier: its phase runs for the hi-hat
        W(0x31, 0x20 | ch7_mod_mul);        // channel 7 modulator: the hi-hat
        W(0x51, 0x00);
        W(0x71, 0xF0);
        W(0x34, 0x20 | ch7_car_mul);        // channel 7 carrier: the snare
        W(0x54, 0x00);
        W(0x74, 0xF0);
        W(0xA7, 0x44);
        W(0xB7, 0x12);
        W(0xA8, 0x60);
        W(0xB8, 0x0E);
        W(0xBD, bd);
        return Render(4000);
    };
    std::vector<int> snare = render(0x28, 1, 1);
    ASSERT_NE(0, *std::max_element(snare.begin(), snare.end()));
    EXPECT_EQ(snare, render(0x28, 7, 1));     // the snare's own multiple does not matter
    EXPECT_NE(snare, render(0x28, 1, 5));     // channel 7's modulator phase does
    std::vector<int> hihat = render(0x21, 1, 1);
    EXPECT_NE(hihat, render(0x21, 1, 5));
    EXPECT_EQ(hihat, render(0x21, 9, 1));
}

TEST_F(OplSound, RhythmVoicesAreMutedByChannelZeroOnly)
{
    Create(22050);
    auto render = [&](int muted) {
        opl::YM3812ResetChip(0);
        if (muted >= 0)
            opl::YM3812SetChannelMute(0, muted, 1);
        SingleOperator(6);
        W(0x72, 0xF0);   // tom-tom
        W(0x52, 0x00);
        W(0xA6, 0x44);
        W(0xB6, 0x12);
        W(0xA8, 0x44);
        W(0xB8, 0x12);
        // 0x34 is rhythm mode with bass drum and tom-tom, which play on the operators of channels
        // 6 and 8. Muting those two channels changes nothing, while muting channel 0 silences both
        // voices.
        W(0xBD, 0x34);
        std::vector<int> s = Render(2000);
        for (int c = 0; c < 9; c++)
            opl::YM3812SetChannelMute(0, c, 0);
        return s;
    };
    std::vector<int> open = render(-1);
    EXPECT_NE(0, *std::max_element(open.begin(), open.end()));
    EXPECT_EQ(open, render(6));
    EXPECT_EQ(open, render(8));
    std::vector<int> muted = render(0);
    EXPECT_EQ(0, *std::max_element(muted.begin(), muted.end()));
}

TEST_F(OplSound, RenderingInPiecesMatchesOneRender)
{
    Create(11025);
    auto setup = [&] {
        Recreate();
        W(0xBD, 0xC0);
        // 0xE1 turns on tremolo and vibrato along with sustain and multiple 1, so level and pitch
        // keep changing during the render, and state lost between two calls would show in the
        // samples.
        SingleOperator(0, 0xE1, 10, 5);
        KeyOn(0, 0x1B1, 5);
    };
    setup();
    std::vector<int> whole = Render(3000);
    setup();
    std::vector<int> parts;
    // The sizes add up to the 3000 frames of the whole render and range from a single frame to
    // 2000.
    for (int n : {1, 15, 15, 128, 7, 2000, 834}) {
        std::vector<int> p = Render(n);
        parts.insert(parts.end(), p.begin(), p.end());
    }
    EXPECT_EQ(whole, parts);
}

} // namespace
