// OPL2 synthesizer: creation, reset, register writes, keying, timers, status.
#include <gtest/gtest.h>

#include <vector>

#include "fmopl_synth.h"

namespace {

using opl::fm_opl_f;
using opl::opl_operator;

// Chip records equal in everything but the render cache's stale flag, which
// every register write sets.
bool SameState(fm_opl_f a, const fm_opl_f &b)
{
    // The flag is overwritten only in the by-value copy, so the caller's snapshot stays intact and
    // a difference in any other field still fails the comparison.
    a.cache_stale = b.cache_stale;
    return memcmp(&a, &b, sizeof a) == 0;
}

// Each test gets one chip, number 0, running at 11025 Hz. The Shutdown in TearDown is what lets
// the next SetUp succeed, because Init refuses while chips exist.
struct OplRegs : ::testing::Test {
    void SetUp() override
    {
        ASSERT_EQ(0, opl::YM3812Init(1, 3579545, 11025));
        chip = opl::OPL_Chip(0);
        ASSERT_NE(nullptr, chip);
    }
    void TearDown() override { opl::YM3812Shutdown(); }
    int W(int r, int v) { return opl::YM3812Write(0, r, v); }
    // Index 0 is the modulator and 1 the carrier. The reference points into the live chip record,
    // so it shows later register writes, and it must not be used after Shutdown.
    opl_operator &Op(int ch, int i) { return chip->ch[ch].op[i]; }
    void Render(int n)
    {
        std::vector<int16_t> buf((size_t)n * 2);
        opl::YM3812UpdateOne(0, buf.data(), n);
    }
    fm_opl_f *chip = nullptr;
};

TEST_F(OplRegs, InitRefusesWhileChipsExistAndAfterShutdownWorksAgain)
{
    EXPECT_EQ(-1, opl::YM3812Init(1, 3579545, 22050));
    EXPECT_EQ(chip, opl::OPL_Chip(0));
    EXPECT_EQ(11025, chip->rate);

    opl::YM3812Shutdown();
    EXPECT_EQ(nullptr, opl::OPL_Chip(0));
    ASSERT_EQ(0, opl::YM3812Init(2, 3579545, 44100));
    ASSERT_NE(nullptr, opl::OPL_Chip(1));
    EXPECT_EQ(44100, opl::OPL_Chip(1)->rate);
    EXPECT_EQ(4084, opl::tl_tab[0]);   // the tables stay usable
    chip = opl::OPL_Chip(0);
}

TEST_F(OplRegs, InitRefusesMoreChipsThanTheTableHolds)
{
    // With the fixture's chip still there, Init would refuse for that reason alone, so it goes
    // first. Two chips are accepted in the test above and three are refused here, with nothing
    // left behind to block the final Init.
    opl::YM3812Shutdown();
    EXPECT_EQ(-1, opl::YM3812Init(3, 3579545, 11025));
    EXPECT_EQ(nullptr, opl::OPL_Chip(0));
    EXPECT_EQ(0, opl::YM3812Init(1, 3579545, 11025));
}

TEST_F(OplRegs, ResetChipState)
{
    // Dirties the state before the reset. The waveform enable has to precede the 0xE0 write, which
    // is otherwise ignored, and the render moves the envelope counter and the noise generator on.
    W(0x01, 0x20);
    W(0xE0, 2);
    W(0x20, 0xFF);
    W(0xB0, 0x3F);
    Render(100);
    opl::YM3812ResetChip(0);

    for (int c = 0; c < 9; c++)
        for (int i = 0; i < 2; i++) {
            EXPECT_EQ(opl::EG_OFF, Op(c, i).state);
            EXPECT_EQ(511, Op(c, i).volume);
            EXPECT_EQ(0u, Op(c, i).wave);
            EXPECT_EQ(1, Op(c, i).mul);
        }
    EXPECT_EQ(0, chip->wavesel);
    // A timer register of 0 gives the longest period: (256 - 0) * 4 = 1024 chip samples for the
    // first timer and (256 - 0) * 16 = 4096 for the second.
    EXPECT_EQ(1024u, chip->T[0]);
    EXPECT_EQ(4096u, chip->T[1]);
    EXPECT_EQ(0x78, chip->status_mask);
    EXPECT_EQ(0, chip->status);
    EXPECT_EQ(0, chip->mode);
    EXPECT_EQ(1u, chip->noise_rng);
    EXPECT_EQ(0u, chip->eg_cnt);
    EXPECT_EQ(0u, chip->ch[0].block_fnum);
    EXPECT_EQ(0x06, opl::YM3812Read(0, 0));
    EXPECT_EQ(0xFF, opl::YM3812Read(0, 1));
}

// Register offset to operator: register 0x20 + offset sets that operator's
// multiplier and nothing else.
TEST_F(OplRegs, OperatorRegisterMap)
{
    // Each entry is channel * 2 + operator, or -1 where the offset reaches no operator. Offset 3
    // gives 1, channel 0's carrier; offset 8 gives 6, channel 3's modulator.
    const int expect[32] = {0, 2, 4, 1, 3, 5, -1, -1, 6, 8, 10, 7, 9, 11, -1, -1,
                            12, 14, 16, 13, 15, 17, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    for (int off = 0; off < 32; off++) {
        // The reset puts the multipliers back to 1, so the one operator hit by the write stands
        // out with 15 * 2 = 30, and an offset without an operator shows as no change at all.
        opl::YM3812ResetChip(0);
        W(0x20 + off, 0x0F);
        for (int slot = 0; slot < 18; slot++)
            EXPECT_EQ(slot == expect[off] ? 30 : 1, Op(slot / 2, slot & 1).mul)
                << "offset " << off << " slot " << slot;
    }
}

TEST_F(OplRegs, Register20Fields)
{
    // 0xF5 sets all four flag bits and multiple 5. The multiplier is kept doubled, 5 * 2 = 10, so
    // that field 0, which means one half, can be stored as 1.
    W(0x23, 0xF5);
    opl_operator &op = Op(0, 1);
    EXPECT_EQ(10, op.mul);
    EXPECT_EQ(0, op.ksr_shift);
    EXPECT_EQ(0x20, op.eg_type);
    EXPECT_EQ(0x40, op.vib);
    EXPECT_EQ(0xFFFFFFFFu, op.am_mask);
    W(0x23, 0x00);
    EXPECT_EQ(1, op.mul);
    EXPECT_EQ(2, op.ksr_shift);
    EXPECT_EQ(0, op.eg_type);
    EXPECT_EQ(0, op.vib);
    EXPECT_EQ(0u, op.am_mask);

    // The phase increment follows the multiplier at once.
    W(0xA0, 0x44);
    W(0xB0, 0x12);
    EXPECT_EQ(chip->ch[0].fc * 1, op.incr);
    W(0x23, 0x04);
    EXPECT_EQ(chip->ch[0].fc * 8, op.incr);
}

TEST_F(OplRegs, Register40LevelAndKeyScaling)
{
    W(0xA0, 0xFF);
    W(0xB0, 0x1F);   // block 7, F-number 0x3FF: KSL base 224
    EXPECT_EQ(224u, chip->ch[0].ksl_base);
    // tll is tl plus the channel's ksl_base shifted right by ksl_shift. For 0x41 that is 1 * 4 +
    // (224 >> 2) = 60; a shift of 31 removes the scaling altogether.
    struct { int v; int shift; int tll; } cases[] = {
        {0x00, 31, 0}, {0x3F, 31, 252}, {0x40 | 0x01, 2, 4 + 56},
        {0x80 | 0x02, 1, 8 + 112}, {0xC0 | 0x10, 0, 64 + 224},
    };
    for (auto &c : cases) {
        W(0x40, c.v);
        EXPECT_EQ(c.shift, Op(0, 0).ksl_shift) << c.v;
        EXPECT_EQ((uint32_t)(c.v & 0x3F) * 4, Op(0, 0).tl) << c.v;
        EXPECT_EQ(c.tll, Op(0, 0).tll) << c.v;
    }
    // A new frequency recomputes the scaled level of both operators.
    W(0x43, 0xC0);
    // Block 0 with F-number 0xFF has a KSL base of 0, so both operators drop to their plain
    // levels, 16 * 4 = 64 and 0, without register 0x40 or 0x43 being written again.
    W(0xB0, 0x00);
    EXPECT_EQ(0u, chip->ch[0].ksl_base);
    EXPECT_EQ(64, Op(0, 0).tll);
    EXPECT_EQ(0, Op(0, 1).tll);
}

TEST_F(OplRegs, Registers60And80Rates)
{
    // Non-zero rates are stored as 16 + 4 * rate, which is the index into the rate tables while
    // the key-scale rate is 0: AR 5 gives 36, DR 3 gives 28 and RR 7 gives 44.
    W(0x60, 0x53);   // AR 5, DR 3
    EXPECT_EQ(36u, Op(0, 0).ar);
    EXPECT_EQ(28u, Op(0, 0).dr);
    EXPECT_EQ(opl::eg_rate_shift[36], Op(0, 0).ar_shift);
    EXPECT_EQ(opl::eg_rate_select[36], Op(0, 0).ar_sel);
    EXPECT_EQ(opl::eg_rate_shift[28], Op(0, 0).dr_shift);
    W(0x80, 0xF7);   // SL 15, RR 7
    EXPECT_EQ(496u, Op(0, 0).sl);
    EXPECT_EQ(44u, Op(0, 0).rr);
    EXPECT_EQ(opl::eg_rate_shift[44], Op(0, 0).rr_shift);
    EXPECT_EQ(opl::eg_rate_select[44], Op(0, 0).rr_sel);
    W(0x60, 0x00);
    EXPECT_EQ(0u, Op(0, 0).ar);
    EXPECT_EQ(8 * 14, Op(0, 0).ar_sel);
}

// Attack rate plus key-scale rate of 78 or more attacks at once (row 13);
// just below that the rate tables give row 12.
TEST_F(OplRegs, AttackRateAndKeyScaleCases)
{
    // The sum compared with 78 is 16 + 4 * AR + ksr. AR 15 gives 76 and needs 2 more, AR 14 needs
    // 6, AR 13 needs 10 and AR 12 needs 14, so the cases sit on both sides of the limit. With the
    // KSR bit set, ksr is block * 2 plus F-number bit 9.
    struct { int ar; int block; int fnum; int ksr_bit; int ksr; bool instant; } cases[] = {
        {15, 0, 0x000, 0x10, 0, false},
        {15, 0, 0x200, 0x10, 1, false},
        {15, 1, 0x000, 0x10, 2, true},
        {15, 1, 0x000, 0x00, 0, false},   // KSR off: key code 2 >> 2
        {15, 4, 0x244, 0x00, 2, true},    // KSR off: key code 9 >> 2
        {14, 2, 0x200, 0x10, 5, false},
        {14, 3, 0x000, 0x10, 6, true},
        {13, 4, 0x200, 0x10, 9, false},
        {13, 5, 0x000, 0x10, 10, true},
        {12, 6, 0x200, 0x10, 13, false},
        {12, 7, 0x000, 0x10, 14, true},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "AR " << c.ar << " block " << c.block << " fnum " << c.fnum);
        opl::YM3812ResetChip(0);
        W(0x20, c.ksr_bit | 0x01);
        W(0xA0, c.fnum & 0xFF);
        W(0xB0, (c.block << 2) | (c.fnum >> 8));
        W(0x60, c.ar << 4);
        EXPECT_EQ(c.ksr, Op(0, 0).ksr);
        EXPECT_EQ(0, Op(0, 0).ar_shift);
        EXPECT_EQ(c.instant ? 13 * 8 : 12 * 8, Op(0, 0).ar_sel);
    }

    // The key-scale rate follows a new frequency and reloads every rate.
    opl::YM3812ResetChip(0);
    W(0x20, 0x10);
    W(0x60, 0x11);
    W(0x80, 0x01);
    EXPECT_EQ(11, Op(0, 0).ar_shift);
    W(0xB0, 7 << 2);   // block 7: key-scale rate 14
    EXPECT_EQ(14, Op(0, 0).ksr);
    EXPECT_EQ(opl::eg_rate_shift[20 + 14], Op(0, 0).ar_shift);
    EXPECT_EQ(opl::eg_rate_select[20 + 14], Op(0, 0).dr_sel);
    EXPECT_EQ(opl::eg_rate_shift[20 + 14], Op(0, 0).rr_shift);
}

TEST_F(OplRegs, InstantAttackReachesFullLevelInOneStep)
{
    W(0x20, 0x11);
    W(0xA0, 0x00);
    // The key goes on while the attack rate is still 0, so the operator waits in attack at
    // silence. The later 0x60 write takes effect on the running note, whose rate becomes 76 + 2 =
    // 78.
    W(0xB0, 0x20 | (1 << 2));   // block 1 with KSR: key-scale rate 2
    W(0x60, 0xF0);
    EXPECT_EQ(opl::EG_ATT, Op(0, 0).state);
    Render(1);   // 4.5 envelope steps at 11025 Hz
    EXPECT_EQ(0, Op(0, 0).volume);
    EXPECT_NE(opl::EG_ATT, Op(0, 0).state);
}

TEST_F(OplRegs, AttackRateZeroFromSilenceStaysSilent)
{
    W(0x23, 0x21);
    W(0x63, 0x0F);
    W(0xA0, 0x44);
    W(0xB0, 0x32);
    std::vector<int16_t> buf(2 * 11025);
    opl::YM3812UpdateOne(0, buf.data(), 11025);
    EXPECT_EQ(opl::EG_ATT, Op(0, 1).state);
    EXPECT_EQ(511, Op(0, 1).volume);
    for (int16_t s : buf)
        ASSERT_EQ(0, s);
}

TEST_F(OplRegs, FrequencyRegistersAndKeyCode)
{
    W(0xA3, 0x44);
    EXPECT_EQ(0x044u, chip->ch[3].block_fnum);
    W(0xB3, 0x12);   // block 4, F-number 0x244, no key
    // Block and F-number are packed as block << 10 | fnum: 4 << 10 is 0x1000, plus 0x244. The base
    // increment is the table entry shifted right by 7 - block, here 3.
    EXPECT_EQ(0x1244u, chip->ch[3].block_fnum);
    EXPECT_EQ(chip->fn_tab[0x244] >> 3, chip->ch[3].fc);
    EXPECT_EQ(9, chip->ch[3].kcode);                  // note select 0: F-number bit 9
    EXPECT_EQ(opl::ksl_tab[0x1244 >> 6], chip->ch[3].ksl_base);
    EXPECT_EQ(0u, Op(3, 0).key);

    W(0x08, 0x40);                                     // note select: F-number bit 8
    W(0xB3, 0x11);
    EXPECT_EQ(9, chip->ch[3].kcode);                   // 0x144 has bit 8 set
    W(0xA3, 0x00);
    W(0xA3, 0x44);
    W(0xB3, 0x12);
    EXPECT_EQ(8, chip->ch[3].kcode);                   // 0x244 has bit 8 clear

    // Channels above 8 do not exist.
    Render(10);
    fm_opl_f before = *chip;
    W(0xA9, 0x55);
    W(0xB9, 0x3F);
    W(0xBA, 0x3F);
    W(0xC9, 0x0F);
    EXPECT_TRUE(SameState(before, *chip));
}

TEST_F(OplRegs, KeyOnRestartsPhaseOnlyFromUnkeyed)
{
    W(0xA0, 0x44);
    W(0xB0, 0x32);
    EXPECT_EQ(1u, Op(0, 0).key);
    EXPECT_EQ(opl::EG_ATT, Op(0, 1).state);
    Render(50);
    uint32_t phase = Op(0, 1).phase;
    ASSERT_NE(0u, phase);

    // Same block/F-number with key on: keyed already, nothing restarts.
    uint8_t state = Op(0, 1).state;
    W(0xB0, 0x32);
    EXPECT_EQ(phase, Op(0, 1).phase);
    EXPECT_EQ(state, Op(0, 1).state);

    W(0xB0, 0x12);   // key off
    EXPECT_EQ(0u, Op(0, 1).key);
    EXPECT_EQ(opl::EG_REL, Op(0, 1).state);
    EXPECT_EQ(phase, Op(0, 1).phase);
    W(0xB0, 0x32);
    EXPECT_EQ(0u, Op(0, 1).phase);
    EXPECT_EQ(opl::EG_ATT, Op(0, 1).state);
}

TEST_F(OplRegs, KeyOffOfAnOffOperatorStaysOff)
{
    W(0xB0, 0x00);
    EXPECT_EQ(opl::EG_OFF, Op(0, 0).state);
    W(0xBD, 0x20);
    EXPECT_EQ(opl::EG_OFF, Op(6, 0).state);
}

TEST_F(OplRegs, FeedbackAndConnection)
{
    // The feedback field sits above the connection bit, so 0x0E is field 7. A non-zero field is
    // stored as field + 7, giving 14 here and 8 for field 1, while 0 stays 0 and means no
    // feedback.
    W(0xC2, 0x0E);   // feedback 7, frequency modulation
    EXPECT_EQ(14, Op(2, 0).fb_shift);
    EXPECT_EQ(0, Op(2, 0).con);
    W(0xC2, 0x03);   // feedback 1, additive
    EXPECT_EQ(8, Op(2, 0).fb_shift);
    EXPECT_EQ(1, Op(2, 0).con);
    EXPECT_NE(nullptr, Op(2, 0).target);
    int32_t *additive = Op(2, 0).target;
    W(0xC2, 0x00);
    EXPECT_EQ(0, Op(2, 0).fb_shift);
    // The pointer says where the modulator's output goes. The FM channels compared here share one
    // destination and the additive setting uses another, so the routing can be checked without
    // rendering.
    EXPECT_NE(additive, Op(2, 0).target);
    EXPECT_EQ(Op(0, 0).target, Op(2, 0).target);   // reset left every channel on FM
}

TEST_F(OplRegs, WaveformSelectNeedsEnableAndResetClearsIt)
{
    W(0xE0, 0x03);
    EXPECT_EQ(0u, Op(0, 0).wave);
    W(0x01, 0x20);
    EXPECT_EQ(0x20, chip->wavesel);
    W(0xE0, 0x03);
    // The wave field holds the waveform number times 1024: 3 becomes 3072 and 1 becomes 1024.
    W(0xE3, 0x01);
    W(0xF5, 0x02);   // channel 8 carrier
    W(0xE6, 0x03);   // no operator
    EXPECT_EQ(3072u, Op(0, 0).wave);
    EXPECT_EQ(1024u, Op(0, 1).wave);
    EXPECT_EQ(2048u, Op(8, 1).wave);

    W(0x01, 0x00);
    W(0xE0, 0x01);
    EXPECT_EQ(3072u, Op(0, 0).wave);   // kept
    opl::YM3812ResetChip(0);
    EXPECT_EQ(0, chip->wavesel);
    EXPECT_EQ(0u, Op(0, 0).wave);
    EXPECT_EQ(0u, Op(8, 1).wave);
}

TEST_F(OplRegs, RhythmRegisterKeysAndDepths)
{
    W(0xBD, 0xC0);
    EXPECT_EQ(0x80, chip->am_depth);
    EXPECT_EQ(8, chip->pm_depth);
    EXPECT_EQ(0, chip->rhythm);
    EXPECT_EQ(0u, Op(6, 0).key);

    W(0xBD, 0x20 | 0x10 | 0x01);   // bass drum and hi-hat
    EXPECT_EQ(0x31, chip->rhythm);
    EXPECT_EQ(0, chip->am_depth);
    EXPECT_EQ(0, chip->pm_depth);
    // The key field is a bit set: 1 for the channel's own note, 2 for the rhythm register. The
    // bass drum keys both operators of channel 6, the other four voices one operator each.
    EXPECT_EQ(2u, Op(6, 0).key);
    EXPECT_EQ(2u, Op(6, 1).key);
    EXPECT_EQ(2u, Op(7, 0).key);
    EXPECT_EQ(0u, Op(7, 1).key);
    EXPECT_EQ(0u, Op(8, 0).key);
    EXPECT_EQ(0u, Op(8, 1).key);

    W(0xBD, 0x20 | 0x08 | 0x04 | 0x02);   // snare, tom-tom, cymbal
    EXPECT_EQ(opl::EG_REL, Op(6, 1).state);
    EXPECT_EQ(opl::EG_REL, Op(7, 0).state);
    EXPECT_EQ(2u, Op(7, 1).key);
    EXPECT_EQ(2u, Op(8, 0).key);
    EXPECT_EQ(2u, Op(8, 1).key);

    // A note key and a rhythm key together: releasing one keeps the other.
    W(0xB8, 0x20);
    EXPECT_EQ(3u, Op(8, 0).key);
    // Only the bit of value 2 goes; the note bit still holds the operator, so it stays in attack
    // instead of being released.
    W(0xBD, 0x20);
    EXPECT_EQ(1u, Op(8, 0).key);
    EXPECT_EQ(opl::EG_ATT, Op(8, 0).state);
}

TEST_F(OplRegs, RhythmModeOffReleasesHeldVoicesAndOnKeysThemAgain)
{
    W(0xBD, 0x3F);
    Render(20);
    for (int c = 6; c < 9; c++)
        for (int i = 0; i < 2; i++)
            ASSERT_EQ(2u, Op(c, i).key);
    W(0xBD, 0x1F);   // the voice bits stay, rhythm mode goes
    for (int c = 6; c < 9; c++)
        for (int i = 0; i < 2; i++) {
            EXPECT_EQ(0u, Op(c, i).key);
            EXPECT_EQ(opl::EG_REL, Op(c, i).state);
        }
    W(0xBD, 0x20 | 0x04);   // only the tom-tom
    EXPECT_EQ(2u, Op(8, 0).key);
    EXPECT_EQ(opl::EG_ATT, Op(8, 0).state);
    EXPECT_EQ(0u, Op(8, 0).phase);
    EXPECT_EQ(0u, Op(8, 1).key);
}

struct TimerCall { int param; double period; };
// The handlers are plain functions without access to the fixture, so their calls are collected in
// globals. These outlive a test, which is why OplTimers::SetUp clears them.
std::vector<TimerCall> g_timer_calls;
std::vector<int> g_irq_levels;
std::vector<int> g_updates;
void OnTimer(int param, double period) { g_timer_calls.push_back({param, period}); }
// Packs both arguments into one number: with param 3, 31 means the line was raised and 30 that it
// was lowered.
void OnIrq(int param, int level) { g_irq_levels.push_back(param * 10 + level); }
void OnUpdate(int param, int) { g_updates.push_back(param); }

struct OplTimers : OplRegs {
    void SetUp() override
    {
        OplRegs::SetUp();
        g_timer_calls.clear();
        g_irq_levels.clear();
        g_updates.clear();
        opl::YM3812SetTimerHandler(0, OnTimer, 10);
        opl::YM3812SetIRQHandler(0, OnIrq, 3);
        opl::YM3812SetUpdateHandler(0, OnUpdate, 7);
    }
};

TEST_F(OplTimers, PeriodsAndEnables)
{
    // One chip sample lasts 72 clock cycles. 0xFF in register 0x02 gives (256 - 255) * 4 = 4
    // samples, 0xF0 in 0x03 gives (256 - 240) * 16 = 256. Loading a value does not start a timer.
    const double base = 72.0 / 3579545.0;
    W(0x02, 0xFF);
    W(0x03, 0xF0);
    EXPECT_EQ(4u, chip->T[0]);
    EXPECT_EQ(256u, chip->T[1]);
    EXPECT_TRUE(g_timer_calls.empty());

    W(0x04, 0x03);
    ASSERT_EQ(2u, g_timer_calls.size());
    EXPECT_EQ(11, g_timer_calls[0].param);   // timer 1 first
    EXPECT_DOUBLE_EQ(256 * base, g_timer_calls[0].period);
    EXPECT_EQ(10, g_timer_calls[1].param);
    EXPECT_DOUBLE_EQ(4 * base, g_timer_calls[1].period);
    EXPECT_EQ(1, chip->st[0]);
    EXPECT_EQ(1, chip->st[1]);

    W(0x04, 0x03);   // no change, no call
    EXPECT_EQ(2u, g_timer_calls.size());
    W(0x04, 0x01);
    ASSERT_EQ(3u, g_timer_calls.size());
    EXPECT_EQ(11, g_timer_calls[2].param);
    EXPECT_EQ(0.0, g_timer_calls[2].period);

    // Bit 7 only resets the flags: the enables stay.
    W(0x04, 0x80);
    EXPECT_EQ(3u, g_timer_calls.size());
    EXPECT_EQ(1, chip->st[0]);
}

TEST_F(OplTimers, OverflowFlagsIrqAndStatusRead)
{
    const double base = 72.0 / 3579545.0;
    // Flag 0x40 of timer 0 brings the IRQ bit 0x80 with it, 0xC0 together, which reads back as
    // 0xC6. The overflow re-arms the timer although this test has written no enable bit.
    EXPECT_EQ(1, opl::YM3812TimerOver(0, 0));
    EXPECT_EQ(0xC0, chip->status);
    EXPECT_EQ(0xC6, opl::YM3812Read(0, 0));
    EXPECT_EQ(0xFF, opl::YM3812Read(0, 1));
    ASSERT_EQ(1u, g_irq_levels.size());
    EXPECT_EQ(31, g_irq_levels[0]);
    ASSERT_EQ(1u, g_timer_calls.size());     // re-armed
    EXPECT_EQ(10, g_timer_calls[0].param);
    EXPECT_DOUBLE_EQ(1024 * base, g_timer_calls[0].period);
    EXPECT_EQ(1, W(0x20, 0));                // writes answer with the IRQ bit

    EXPECT_EQ(1, opl::YM3812TimerOver(0, 1));
    EXPECT_EQ(0xE6, opl::YM3812Read(0, 0));
    EXPECT_EQ(1u, g_irq_levels.size());      // already raised
    EXPECT_EQ(11, g_timer_calls[1].param);
    EXPECT_DOUBLE_EQ(4096 * base, g_timer_calls[1].period);

    EXPECT_EQ(0, W(0x04, 0x80));
    EXPECT_EQ(0, chip->status);
    EXPECT_EQ(0x06, opl::YM3812Read(0, 0));
    ASSERT_EQ(2u, g_irq_levels.size());
    EXPECT_EQ(30, g_irq_levels[1]);
}

TEST_F(OplTimers, MaskedFlagRaisesIrqWhenUnmasked)
{
    W(0x04, 0x40);   // mask timer 0
    EXPECT_EQ(0x38, chip->status_mask);
    // The flag is recorded but masked: no IRQ bit, no handler call, and the status read hides it,
    // returning just 0x06.
    EXPECT_EQ(0, opl::YM3812TimerOver(0, 0));
    EXPECT_EQ(0x40, chip->status);
    EXPECT_EQ(0x06, opl::YM3812Read(0, 0));
    EXPECT_TRUE(g_irq_levels.empty());

    EXPECT_EQ(1, W(0x04, 0x00));   // unmasking re-applies the raise rule
    EXPECT_EQ(0xC0, chip->status);
    ASSERT_EQ(1u, g_irq_levels.size());

    W(0x04, 0x40);                 // the mask bit also lowers its flag
    EXPECT_EQ(0x00, chip->status);
    ASSERT_EQ(2u, g_irq_levels.size());
    EXPECT_EQ(30, g_irq_levels[1]);
}

TEST_F(OplTimers, CsmModeKeysEveryChannelOnTimerZero)
{
    W(0xA1, 0x44);
    W(0xB1, 0x32);   // channel 1 is playing a note
    W(0xA2, 0x44);
    W(0xB2, 0x12);   // channel 2 runs its phase without a note
    Render(100);
    uint32_t keyed_phase = Op(1, 0).phase;
    ASSERT_NE(0u, Op(2, 1).phase);
    // Bit 0x80 turns the mode on. Only timer 0's overflow acts on it, calling the update handler
    // and keying the channels on and straight off again.
    W(0x08, 0x80);
    opl::YM3812TimerOver(0, 1);
    EXPECT_TRUE(g_updates.empty());
    opl::YM3812TimerOver(0, 0);
    ASSERT_EQ(1u, g_updates.size());
    EXPECT_EQ(7, g_updates[0]);
    for (int c = 0; c < 9; c++) {
        if (c == 1)
            continue;
        EXPECT_EQ(0u, Op(c, 0).key);
        EXPECT_EQ(opl::EG_REL, Op(c, 0).state) << c;   // restarted, then released
        EXPECT_EQ(0u, Op(c, 1).phase) << c;
    }
    // Channel 1 was already keyed, so the extra key restarts nothing, and taking it away again
    // leaves the note's own key bit.
    EXPECT_EQ(1u, Op(1, 0).key);
    EXPECT_EQ(keyed_phase, Op(1, 0).phase);
}

TEST_F(OplRegs, ChannelMuteIgnoresChannelsAboveEight)
{
    opl::YM3812SetChannelMute(0, 8, 1);
    EXPECT_EQ(1, chip->ch[8].muted);
    fm_opl_f before = *chip;
    opl::YM3812SetChannelMute(0, 9, 1);
    opl::YM3812SetChannelMute(0, -1, 1);
    EXPECT_TRUE(SameState(before, *chip));
}

TEST_F(OplRegs, IgnoredRegisters)
{
    Render(10);
    fm_opl_f before = *chip;
    // The list mixes offsets that reach no operator, such as 0x26 and 0x58, with channel registers
    // above channel 8, such as 0xBE and 0xCF.
    for (int r : {0x00, 0x05, 0x07, 0x09, 0x1F, 0x26, 0x37, 0x58, 0x7E, 0x98, 0xBE, 0xBF, 0xCF, 0xE6, 0xFF})
        W(r, 0xFF);
    EXPECT_TRUE(SameState(before, *chip));
}

// Calls for chips that do not exist are harmless and silent.
TEST(OplMissingChip, SilentAndHarmless)
{
    // Filled with a non-zero pattern so that zeros afterwards prove the call cleared the buffer
    // rather than left it alone.
    std::vector<int16_t> buf(64, 0x5555);
    opl::YM3812UpdateOne(0, buf.data(), 32);
    for (int16_t s : buf)
        ASSERT_EQ(0, s);
    EXPECT_EQ(0, opl::YM3812Write(0, 0xB0, 0x3F));
    EXPECT_EQ(0xFF, opl::YM3812Read(0, 0));
    EXPECT_EQ(0, opl::YM3812TimerOver(0, 0));
    opl::YM3812ResetChip(0);
    opl::YM3812SetChannelMute(0, 0, 1);
    opl::YM3812SetTimerHandler(0, OnTimer, 0);
    opl::YM3812Shutdown();

    ASSERT_EQ(0, opl::YM3812Init(1, 3579545, 11025));
    std::fill(buf.begin(), buf.end(), 0x5555);
    opl::YM3812UpdateOne(1, buf.data(), 32);
    for (int16_t s : buf)
        ASSERT_EQ(0, s);
    opl::YM3812UpdateOne(-1, buf.data(), 0);
    EXPECT_EQ(0, opl::YM3812Write(1, 0xB0, 0x3F));
    EXPECT_EQ(0, opl::YM3812Write(-5, 0xB0, 0x3F));
    EXPECT_EQ(0u, opl::OPL_Chip(0)->ch[0].op[0].key);
    // No fixture cleans up here, and a chip left alive would make the next test's Init fail.
    opl::YM3812Shutdown();
}

} // namespace
