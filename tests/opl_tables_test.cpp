// OPL2 synthesizer: lookup tables and the rate-dependent constants.
#include <gtest/gtest.h>

#include <math.h>

#include "fmopl_synth.h"

namespace {

// Compares the generated sine and attenuation tables, the constant tables and the step sizes
// derived from the sample rate with fixed numbers and with relations inside the tables. Tests
// built on this fixture must call Create first, because it initialises one chip at the wanted rate
// and sets the chip pointer that the checks read. TearDown shuts the chip down again. The
// OplTables tests read constant tables and need no chip.
struct OplChipAt : ::testing::Test {
    void Create(int rate)
    {
        ASSERT_EQ(0, opl::YM3812Init(1, 3579545, rate));
        chip = opl::OPL_Chip(0);
        ASSERT_NE(nullptr, chip);
    }
    void TearDown() override { opl::YM3812Shutdown(); }
    opl::fm_opl_f *chip = nullptr;
};

TEST_F(OplChipAt, AttenuationTableSpotValues)
{
    Create(11025);
    // Entries come in pairs, a value at the even index and its negative at the next odd one, with
    // 512 entries to an octave. Index 5632 is 11 * 512, so it holds 4084 >> 11, which is 1.
    struct { int index; int value; } cases[] = {
        {0, 4084}, {1, -4084}, {2, 4074}, {100, 3568}, {101, -3568},
        {510, 2048}, {511, -2048},          // smallest first-octave value
        {512, 2042}, {1000, 1055},          // second octave: halved
        {5632, 1}, {5633, -1}, {6142, 1},   // last octave
    };
    for (auto &c : cases)
        EXPECT_EQ(c.value, opl::tl_tab[c.index]) << "tl_tab[" << c.index << "]";
    // Every octave is the one before shifted right by one.
    for (int i = 512; i < opl::OPL_TL_TAB_LEN; i += 2)
        ASSERT_EQ(opl::tl_tab[i - 512] >> 1, opl::tl_tab[i]) << i;
}

TEST_F(OplChipAt, WaveformTableSpotValuesAndShapes)
{
    Create(11025);
    // Bit 0 carries the sign and the bits above it an attenuation, so the value is 0 at the peak
    // (255 and 256) and largest beside the zero crossings.
    struct { int index; uint32_t value; } cases[] = {
        {0, 4274}, {1, 3462}, {10, 2026}, {100, 404}, {255, 0}, {256, 0},
        {300, 28}, {511, 4274}, {512, 4275}, {700, 67}, {1023, 4275},
    };
    for (auto &c : cases)
        EXPECT_EQ(c.value, opl::sin_tab[c.index]) << "sin_tab[" << c.index << "]";

    for (int i = 0; i < 1024; i++) {
        // The second half of the sine is the first with the sign bit set.
        if (i >= 512) {
            ASSERT_EQ(opl::sin_tab[i - 512] | 1, opl::sin_tab[i]) << i;
        }
        // 6144 is 12 * 512, one past the twelfth octave of the attenuation table; the whole flat
        // half of this wave holds it.
        ASSERT_EQ((i & 0x200) ? 6144u : opl::sin_tab[i], opl::sin_tab[1024 + i]) << "half sine " << i;
        ASSERT_EQ(opl::sin_tab[i & 0x1FF], opl::sin_tab[2048 + i]) << "absolute sine " << i;
        // Bit 8 is set in the second and fourth quarters, which are flat, while the other two
        // repeat the first. At i = 600 the bit is clear and the entry equals sin_tab[88].
        ASSERT_EQ((i & 0x100) ? 6144u : opl::sin_tab[i & 0xFF], opl::sin_tab[3072 + i]) << "quarter sine " << i;
    }
}

TEST_F(OplChipAt, BuilderFillsCallerTables)
{
    Create(11025);
    static int32_t tl[opl::OPL_TL_TAB_LEN];
    static uint32_t sn[4 * opl::OPL_SIN_LEN];
    opl::OPL_BuildTables(tl, sn);
    EXPECT_EQ(0, memcmp(tl, opl::tl_tab, sizeof tl));
    EXPECT_EQ(0, memcmp(sn, opl::sin_tab, sizeof sn));
}

// Each step is freqbase times a constant, with the fraction cut off last: at 11025, 4.5093789 *
// 65536 is about 295526.7 and step is 295526. fn_244 is not a multiple of the cut fn_1, since 580
// * 18470 would give 10712600 instead of 10712841.
struct RateCase {
    int rate;
    uint32_t am_inc, pm_inc, step, fn_244, fn_1;
};

TEST_F(OplChipAt, RateDependentSteps)
{
    const RateCase cases[] = {
        {11025, 1182106, 73881, 295526, 10712841, 18470},
        {22050, 591053, 36940, 147763, 5356420, 9235},
        {44100, 295526, 18470, 73881, 2678210, 4617},
    };
    for (const RateCase &c : cases) {
        SCOPED_TRACE(c.rate);
        Create(c.rate);
        EXPECT_NEAR(3579545.0 / 72.0 / c.rate, chip->freqbase, 1e-12);
        EXPECT_EQ(c.am_inc, chip->am_inc);
        EXPECT_EQ(c.pm_inc, chip->pm_inc);
        EXPECT_EQ(c.step, chip->noise_f);
        EXPECT_EQ(c.step, chip->eg_timer_add);
        EXPECT_EQ(65536u, chip->eg_timer_overflow);
        EXPECT_EQ(0u, chip->fn_tab[0]);
        EXPECT_EQ(c.fn_1, chip->fn_tab[1]);
        EXPECT_EQ(c.fn_244, chip->fn_tab[0x244]);
        EXPECT_DOUBLE_EQ(72.0 / 3579545.0, chip->TimerBase);
        EXPECT_EQ(3579545, chip->clock);
        EXPECT_EQ(c.rate, chip->rate);
        EXPECT_EQ(1, chip->type);
        // Ends this rate's chip before the next pass creates another, so no values carry over
        // between rates.
        opl::YM3812Shutdown();
    }
    Create(11025);   // for TearDown
    EXPECT_NEAR(4.5093789, chip->freqbase, 1e-7);
}

TEST_F(OplChipAt, ZeroRateGivesZeroFreqbase)
{
    // Init must accept a rate of 0 and leave freqbase at 0 instead of dividing by it; the steps
    // scaled from freqbase then become 0 too.
    Create(0);
    EXPECT_EQ(0.0, chip->freqbase);
    EXPECT_EQ(0u, chip->fn_tab[1023]);
    EXPECT_EQ(0u, chip->eg_timer_add);
}

TEST(OplTables, TremoloTable)
{
    const uint8_t *t = opl::lfo_am_table;
    for (int i = 0; i < 7; i++)
        EXPECT_EQ(0, t[i]);
    // One counter for each level from 0 to 26. The 210 entries are 7 zeros, 25 levels of 8 entries
    // and 3 entries of 26.
    int count[27] = {};
    for (int i = 0; i < 210; i++)
        count[t[i]]++;
    for (int v = 1; v <= 25; v++)
        EXPECT_EQ(8, count[v]) << v;   // four on the way up, four down
    EXPECT_EQ(3, count[26]);
    EXPECT_EQ(1, t[7]);
    EXPECT_EQ(25, t[103]);
    EXPECT_EQ(26, t[107]);
    EXPECT_EQ(26, t[109]);
    EXPECT_EQ(25, t[110]);
    EXPECT_EQ(1, t[209]);
    for (int i = 8; i < 108; i++)
        EXPECT_GE(t[i], t[i - 1]);
    for (int i = 111; i < 210; i++)
        EXPECT_LE(t[i], t[i - 1]);
}

TEST(OplTables, VibratoTableRows)
{
    // Each row is two runs of eight, the first being the second halved towards zero: in the last
    // row 7, 3, 0, -3 becomes 3, 1, 0, -1.
    const int8_t rows[8][16] = {
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, -1, 0, 0, 0},
        {1, 0, 0, 0, -1, 0, 0, 0, 2, 1, 0, -1, -2, -1, 0, 1},
        {1, 0, 0, 0, -1, 0, 0, 0, 3, 1, 0, -1, -3, -1, 0, 1},
        {2, 1, 0, -1, -2, -1, 0, 1, 4, 2, 0, -2, -4, -2, 0, 2},
        {2, 1, 0, -1, -2, -1, 0, 1, 5, 2, 0, -2, -5, -2, 0, 2},
        {3, 1, 0, -1, -3, -1, 0, 1, 6, 3, 0, -3, -6, -3, 0, 3},
        {3, 1, 0, -1, -3, -1, 0, 1, 7, 3, 0, -3, -7, -3, 0, 3},
    };
    EXPECT_EQ(0, memcmp(rows, opl::lfo_pm_table, sizeof rows));
}

TEST(OplTables, EnvelopeRateRows)
{
    struct { int index; int row; int shift; } cases[] = {
        {0, 14, 0}, {15, 14, 0},                         // rate 0: no change
        {16, 0, 12}, {17, 1, 12}, {18, 2, 12}, {19, 3, 12},
        {20, 0, 11}, {59, 3, 2}, {60, 0, 1}, {63, 3, 1},
        {64, 0, 0}, {67, 3, 0}, {68, 4, 0}, {71, 7, 0},
        {72, 8, 0}, {75, 11, 0}, {76, 12, 0}, {95, 12, 0},
    };
    for (auto &c : cases) {
        // The select table stores an offset into eg_inc, whose rows are 8 entries long, so row 14
        // is stored as 112.
        EXPECT_EQ(8 * c.row, opl::eg_rate_select[c.index]) << c.index;
        EXPECT_EQ(c.shift, opl::eg_rate_shift[c.index]) << c.index;
    }
    const uint8_t row5[8] = {1, 1, 1, 2, 1, 1, 1, 2}, row13[8] = {8, 8, 8, 8, 8, 8, 8, 8};
    EXPECT_EQ(0, memcmp(row5, opl::eg_inc + 5 * 8, 8));
    EXPECT_EQ(0, memcmp(row13, opl::eg_inc + 13 * 8, 8));
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(0, opl::eg_inc[14 * 8 + i]);
}

TEST(OplTables, SmallConstantTables)
{
    const int8_t map[32] = {0, 2, 4, 1, 3, 5, -1, -1, 6, 8, 10, 7, 9, 11, -1, -1,
                            12, 14, 16, 13, 15, 17, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    EXPECT_EQ(0, memcmp(map, opl::slot_map, sizeof map));
    // Multipliers are stored doubled so that the first, one half, stays an integer.
    const uint8_t mul[16] = {1, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 20, 24, 24, 30, 30};
    EXPECT_EQ(0, memcmp(mul, opl::mul_tab, sizeof mul));
    EXPECT_EQ(0u, opl::sl_tab[0]);
    EXPECT_EQ(224u, opl::sl_tab[14]);
    EXPECT_EQ(496u, opl::sl_tab[15]);
    struct { int block, hi, v; } ksl[] = {
        {0, 15, 0}, {1, 8, 0}, {1, 9, 8}, {1, 15, 32}, {2, 5, 12}, {3, 3, 20},
        {4, 2, 32}, {5, 1, 32}, {6, 1, 64}, {7, 1, 96}, {7, 8, 192}, {7, 15, 224},
    };
    for (auto &k : ksl)
        EXPECT_EQ(k.v, opl::ksl_tab[k.block * 16 + k.hi]) << k.block << "/" << k.hi;
}

} // namespace
