// OPL2 synthesizer: the optimised render (cached phase steps, envelope
// buckets, narrow tables, per-channel code) against a plain frame-by-frame
// model of the chip on random register traffic.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "fmopl_synth.h"

namespace {

using opl::fm_opl_f;
using opl::opl_channel;
using opl::opl_operator;

// Output of an operator at waveform position idx (0 .. 1023).
int32_t Out(const opl_operator *op, uint32_t env, uint32_t idx)
{
    // Attenuations are logarithmic, so adding the envelope to the sine entry scales the wave. One
    // envelope unit is 16 table steps, hence 384 * 16 = 6144: from an envelope of 384 on the
    // output is 0, which is why the callers stop there.
    uint32_t i = env * 16 + opl::sin_tab[op->wave + idx];
    return i < 6144 ? opl::tl_tab[i] : 0;
}

// Phase is 16.16 fixed point. The fraction is dropped before the modulation is added, unsigned
// wrap lets a negative m move the index back, and 0x3FF wraps it at 1024.
uint32_t Idx(uint32_t phase, uint32_t m) { return (((phase & ~0xFFFFu) + m) >> 16) & 0x3FF; }

uint32_t Env(const opl_operator *op, uint32_t am) { return (uint32_t)op->tll + (uint32_t)op->volume + (op->am_mask & am); }

// The modulator works one frame behind: what goes out or bends the carrier is prev_out[0], the
// output of the frame before, while prev_out[1] is computed for the next frame.
void Melodic(opl_channel *ch, uint32_t am, int32_t &out)
{
    opl_operator *mod = &ch->op[0], *car = &ch->op[1];
    int32_t pm_in = 0;
    uint32_t env1 = Env(mod, am);
    // Taken before the history moves on, so feedback uses the two latest outputs.
    int32_t fb = mod->prev_out[0] + mod->prev_out[1];
    mod->prev_out[0] = mod->prev_out[1];
    if (mod->con) {
        if (!ch->muted)
            out += mod->prev_out[0];
    } else {
        pm_in += mod->prev_out[0];
    }
    mod->prev_out[1] = 0;
    // A shift of 0 means no feedback, not feedback at full size.
    if (env1 < 384)
        mod->prev_out[1] = Out(mod, env1, Idx(mod->phase, mod->fb_shift ? (uint32_t)fb << mod->fb_shift : 0));
    // Leaving only here keeps the feedback history moving while muted, so the channel is at the
    // right point when it is heard again.
    if (ch->muted)
        return;
    uint32_t env2 = Env(car, am);
    if (env2 < 384)
        out += Out(car, env2, Idx(car->phase, (uint32_t)pm_in * 65536u));
}

void Rhythm(fm_opl_f *c, uint32_t am, int32_t &out)
{
    uint32_t noise = c->noise_rng & 1;
    opl_operator *bm = &c->ch[6].op[0], *bc = &c->ch[6].op[1];
    int32_t pm_in = 0;
    uint32_t env = Env(bm, am);
    int32_t fb = bm->prev_out[0] + bm->prev_out[1];
    bm->prev_out[0] = bm->prev_out[1];
    // With con set the bass drum's modulator is dropped altogether; a melodic channel would add it
    // to the output.
    if (!bm->con)
        pm_in = bm->prev_out[0];
    bm->prev_out[1] = 0;
    if (env < 384)
        bm->prev_out[1] = Out(bm, env, Idx(bm->phase, bm->fb_shift ? (uint32_t)fb << bm->fb_shift : 0));
    if (c->ch[0].muted)
        return;
    env = Env(bc, am);
    if (env < 384)
        out += 2 * Out(bc, env, Idx(bc->phase, (uint32_t)pm_in * 65536u));

    opl_operator *hh = &c->ch[7].op[0], *sd = &c->ch[7].op[1], *tt = &c->ch[8].op[0], *cy = &c->ch[8].op[1];
    // res1 comes from the hh phase and res2 from the cy phase, and both operators use the two
    // together, so neither sound depends on its own phase alone.
    uint32_t p7 = hh->phase >> 16, p8 = cy->phase >> 16;
    uint32_t bit2 = (p7 >> 2) & 1, bit7 = (p7 >> 7) & 1, bit3 = (p7 >> 3) & 1;
    uint32_t res1 = (bit2 ^ bit7) | bit3;
    uint32_t res2 = ((p8 >> 3) & 1) ^ ((p8 >> 5) & 1);
    env = Env(hh, am);
    if (env < 384) {
        // Noise moves the index within the same half of the wave: 0x234 becomes 0x2D0 and 0xD0
        // becomes 0x34.
        uint32_t phase = (res1 | res2) ? 0x234 : 0xD0;
        if (phase & 0x200) {
            if (noise)
                phase = 0x2D0;
        } else if (noise) {
            phase = 0x34;
        }
        out += 2 * Out(hh, env, phase);
    }
    env = Env(sd, am);
    if (env < 384) {
        // Bit 8 of the hh phase picks the starting point and noise moves it by a quarter of the
        // wave: 0x200 becomes 0x300 and 0x100 becomes 0.
        uint32_t phase = ((p7 >> 8) & 1) ? 0x200 : 0x100;
        if (noise)
            phase ^= 0x100;
        out += 2 * Out(sd, env, phase);
    }
    env = Env(tt, am);
    if (env < 384)
        out += 2 * Out(tt, env, Idx(tt->phase, 0));
    env = Env(cy, am);
    if (env < 384)
        out += 2 * Out(cy, env, (res1 | res2) ? 0x300 : 0x100);
}

// A rate with shift 3 acts on every eighth count, when the low three bits are 0, and the next
// three bits pick one of eight increments: count 40 is due and takes entry 5.
bool Due(uint32_t cnt, uint8_t shift) { return (cnt & ((1u << shift) - 1)) == 0; }
int Inc(uint8_t sel, uint32_t cnt, uint8_t shift) { return opl::eg_inc[sel + ((cnt >> shift) & 7)]; }

void EnvelopeStep(opl_operator *op, uint32_t cnt)
{
    switch (op->state) {
    case opl::EG_ATT:
        if (Due(cnt, op->ar_shift)) {
            // Volume is an attenuation, 0 the loudest and 511 silent. ~volume is -(volume + 1), so
            // the attack takes big steps at first and small ones near the top: from 511 an
            // increment of 4 gives -2048 >> 3 = -256, leaving 255.
            op->volume += (~op->volume * Inc(op->ar_sel, cnt, op->ar_shift)) >> 3;
            if (op->volume <= 0) {
                op->volume = 0;
                op->state = opl::EG_DEC;
            }
        }
        break;
    case opl::EG_DEC:
        if (Due(cnt, op->dr_shift)) {
            op->volume += Inc(op->dr_sel, cnt, op->dr_shift);
            if ((uint32_t)op->volume >= op->sl)
                op->state = opl::EG_SUS;
        }
        break;
    case opl::EG_SUS:
        // With eg_type set the level is held. Otherwise it fades at the release rate but stays in
        // EG_SUS at 511, because only EG_REL leads to EG_OFF.
        if (!op->eg_type && Due(cnt, op->rr_shift)) {
            op->volume += Inc(op->rr_sel, cnt, op->rr_shift);
            if (op->volume >= 511)
                op->volume = 511;
        }
        break;
    case opl::EG_REL:
        if (Due(cnt, op->rr_shift)) {
            op->volume += Inc(op->rr_sel, cnt, op->rr_shift);
            if (op->volume >= 511) {
                op->volume = 511;
                op->state = opl::EG_OFF;
            }
        }
        break;
    }
}

void PhaseStep(const fm_opl_f *c, const opl_channel *ch, opl_operator *op, uint32_t pm)
{
    if (op->vib) {
        uint32_t b = ch->block_fnum;
        // The top three bits of the ten-bit frequency number choose a row of 16 and pm the entry
        // in it. A nonzero offset changes the frequency number itself, so the step is worked out
        // again, halved for each block below 7; with 0 the stored incr is used.
        int d = opl::lfo_pm_table[pm + 16 * ((b >> 7) & 7)];
        if (d) {
            b += d;
            op->phase += (c->fn_tab[b & 0x3FF] >> (7 - ((b >> 10) & 7))) * op->mul;
            return;
        }
    }
    op->phase += op->incr;
}

void ReferenceRender(fm_opl_f *c, int16_t *buf, int n)
{
    uint8_t rhythm = c->rhythm & 0x20;
    for (int i = 0; i < n; i++) {
        int32_t out = 0;
        // The counter has 24 fraction bits and its whole part, 0 to 209, indexes the table.
        // Wrapping by subtraction keeps the fraction.
        c->am_cnt += c->am_inc;
        if (c->am_cnt >= 210u << 24)
            c->am_cnt -= 210u << 24;
        uint32_t am = opl::lfo_am_table[c->am_cnt >> 24];
        if (!c->am_depth)
            am >>= 2;
        c->pm_cnt += c->pm_inc;
        uint32_t pm = ((c->pm_cnt >> 24) & 7) | c->pm_depth;
        for (int ch = 0; ch < 6; ch++)
            Melodic(&c->ch[ch], am, out);
        if (!rhythm)
            for (int ch = 6; ch < 9; ch++)
                Melodic(&c->ch[ch], am, out);
        else
            Rhythm(c, am, out);
        int32_t s = out * 4;
        s = s > 32767 ? 32767 : s < -32768 ? -32768 : s;
        buf[2 * i] = buf[2 * i + 1] = (int16_t)s;
        c->eg_timer += c->eg_timer_add;
        // A frame can hold no envelope step, one or several, depending on the output rate; the
        // remainder stays in the timer.
        while (c->eg_timer >= c->eg_timer_overflow) {
            c->eg_timer -= c->eg_timer_overflow;
            c->eg_cnt++;
            for (int ch = 0; ch < 9; ch++)
                for (int k = 0; k < 2; k++)
                    EnvelopeStep(&c->ch[ch].op[k], c->eg_cnt);
        }
        for (int ch = 0; ch < 9; ch++)
            for (int k = 0; k < 2; k++)
                PhaseStep(c, &c->ch[ch], &c->ch[ch].op[k], pm);
        c->noise_p += c->noise_f;
        uint32_t k = c->noise_p >> 16;
        c->noise_p &= 0xFFFF;
        // noise_p keeps the fraction, and its whole part is the number of shifts due. The top bit
        // of the mask goes in before the shift, so it lands in bit 22 and the register stays 23
        // bits wide.
        while (k--) {
            if (c->noise_rng & 1)
                c->noise_rng ^= 0x800302;
            c->noise_rng >>= 1;
        }
    }
}

// Register traffic shaped like music: instruments, notes, rhythm, LFO depths.
void RandomWrite(std::mt19937 &rng, int &r, int &v)
{
    static const int op_regs[18] = {0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, 16, 17, 18, 19, 20, 21};
    int kind = (int)(rng() % 100);
    v = (int)(rng() & 0xFF);
    if (kind < 40) {
        static const int groups[5] = {0x20, 0x40, 0x60, 0x80, 0xE0};
        r = groups[rng() % 5] + op_regs[rng() % 18];
        if (r >= 0x40 && r < 0x60)
            v &= 0xDF;   // keep most levels audible
    } else if (kind < 70) {
        r = 0xA0 + (int)(rng() % 9);
    } else if (kind < 85) {
        r = 0xB0 + (int)(rng() % 9);
    } else if (kind < 91) {
        r = 0xC0 + (int)(rng() % 9);
    } else if (kind < 96) {
        r = 0xBD;
    } else if (kind < 98) {
        r = 0x01;
        v &= 0x20;
    } else {
        r = 0x08;
        v &= 0xC0;
    }
}

void Compare(int rate, unsigned salt)
{
    ASSERT_EQ(0, opl::YM3812Init(1, 3579545, rate));
    fm_opl_f *chip = opl::OPL_Chip(0);
    // The model is a copy of the fresh chip, so both start from the same state and afterwards see
    // the same writes.
    fm_opl_f *model = new fm_opl_f(*chip);
    std::mt19937 rng(salt);
    std::vector<int16_t> a(2 * 64), b(2 * 64);
    long frames = 0, loud = 0, rhythm_frames = 0;
    int states_seen = 0, csm = 0;
    for (int tick = 0; tick < 6000; tick++) {
        int writes = (int)(rng() % 4);
        for (int w = 0; w < writes; w++) {
            int r, v;
            RandomWrite(rng, r, v);
            opl::YM3812Write(0, r, v);
            opl::OPLWriteReg(model, r, v);
        }
        if (rng() % 50 == 0 && (chip->mode & 0x80)) {
            // CSM: timer 0 keys every operator on and straight off again.
            opl::YM3812TimerOver(0, 0);
            for (int ch = 0; ch < 9; ch++)
                for (int k = 0; k < 2; k++) {
                    opl_operator *op = &model->ch[ch].op[k];
                    // An operator that is already held keeps sounding; a free one restarts from
                    // phase 0 and, with the key bit gone again, drops straight into release.
                    if (!op->key) {
                        op->phase = 0;
                        op->state = opl::EG_ATT;
                    }
                    op->key |= 4u;
                    op->key &= ~4u;
                    if (!op->key && op->state > opl::EG_REL)
                        op->state = opl::EG_REL;
                }
            csm++;
        }
        if (rng() % 500 == 0) {
            int ch = (int)(rng() % 9), flag = (int)(rng() % 2);
            opl::YM3812SetChannelMute(0, ch, flag);
            model->ch[ch].muted = flag;
        }
        int n = 1 + (int)(rng() % 64);
        opl::YM3812UpdateOne(0, a.data(), n);
        ReferenceRender(model, b.data(), n);
        for (int i = 0; i < 2 * n; i++) {
            ASSERT_EQ(b[i], a[i]) << "rate " << rate << " tick " << tick << " frame " << frames + i / 2;
            loud += std::abs(a[i]) > 256;
        }
        if (chip->rhythm & 0x20)
            rhythm_frames += n;
        for (int ch = 0; ch < 9; ch++)
            for (int k = 0; k < 2; k++) {
                // Samples alone would not show a difference in a silent operator, so the state is
                // compared as well after each block.
                const opl_operator &x = chip->ch[ch].op[k], &y = model->ch[ch].op[k];
                ASSERT_EQ(y.volume, x.volume) << "tick " << tick << " op " << ch << "/" << k;
                ASSERT_EQ(y.state, x.state) << "tick " << tick << " op " << ch << "/" << k;
                ASSERT_EQ(y.phase, x.phase) << "tick " << tick << " op " << ch << "/" << k;
                states_seen |= 1 << x.state;
            }
        frames += n;
    }
    // The traffic has to exercise what it checks.
    EXPECT_GT(loud, frames / 2);
    EXPECT_GT(rhythm_frames, frames / 10);
    // Five bits, one for each envelope state.
    EXPECT_EQ(0x1F, states_seen);
    EXPECT_GT(csm, 0);
    EXPECT_EQ(model->noise_rng, chip->noise_rng);
    EXPECT_EQ(model->eg_cnt, chip->eg_cnt);
    delete model;
    opl::YM3812Shutdown();
}

TEST(OplReference, OptimisedRenderMatchesPlainModel)
{
    Compare(11025, 1);
    Compare(22050, 2);
    Compare(44100, 3);
    Compare(49716, 4);   // about the chip's own rate: one envelope step a frame
}

} // namespace
