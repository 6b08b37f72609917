// In-process YM3812 (OPL2) FM synthesizer: tables, register file, timers and
// sample generation.
#include "fmopl_synth.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#if defined(__GNUC__)
// GCC-compatible compilers are forced to inline the per-sample helpers; elsewhere this is a plain
// inline, which affects speed but not results.
#define OPL_INLINE inline __attribute__((always_inline))
#else
#define OPL_INLINE inline
#endif

namespace opl {

// ---------------------------------------------------------------------------
// Constant tables

namespace {

// For a rate index, select is the offset of a row of eight in eg_inc, and shift says how many low
// counter bits must be zero before a step is due. The index is RateIndex of a four-bit rate plus
// ksr, at most 76 + 15 = 91, so 96 entries cover it.
struct RateTables {
    uint8_t select[96];
    uint8_t shift[96];
};

constexpr RateTables MakeRateTables()
{
    RateTables t{};
    for (int i = 0; i < 96; i++) {
        int row = 0, shift = 0;
        // Sixteen entries share the zero row so that a rate of 0 stays frozen even after ksr,
        // which can reach 15, has been added to it.
        if (i < 16) {
            row = 14;                // rate 0: no change
            shift = 0;
        } else if (i < 64) {
            // Four neighbouring indexes share one shift and differ in row: index 16 gives row 0
            // with shift 12, index 63 gives row 3 with shift 1. One shift less makes steps due
            // twice as often.
            row = (i - 16) & 3;
            shift = 12 - (i - 16) / 4;
        } else if (i < 76) {
            row = i - 64;            // 64..67 rows 0..3, 68..71 rows 4..7, 72..75 rows 8..11
            shift = 0;
        } else {
            row = 12;
            shift = 0;
        }
        t.select[i] = (uint8_t)(row * 8);
        t.shift[i] = (uint8_t)shift;
    }
    return t;
}

constexpr RateTables kRates = MakeRateTables();

} // namespace

// One tremolo period, indexed by the top eight bits of am_cnt. The entry count must match the 210
// << 24 wrap in YM3812UpdateOne. Values are attenuation units, of which 32 halve the amplitude.
const uint8_t lfo_am_table[210] = {
#define A4(x) x, x, x, x
    0, 0, 0, 0, 0, 0, 0,
    A4(1), A4(2), A4(3), A4(4), A4(5), A4(6), A4(7), A4(8), A4(9), A4(10),
    A4(11), A4(12), A4(13), A4(14), A4(15), A4(16), A4(17), A4(18), A4(19), A4(20),
    A4(21), A4(22), A4(23), A4(24), A4(25),
    26, 26, 26,
    A4(25), A4(24), A4(23), A4(22), A4(21), A4(20), A4(19), A4(18), A4(17), A4(16),
    A4(15), A4(14), A4(13), A4(12), A4(11), A4(10), A4(9), A4(8), A4(7), A4(6),
    A4(5), A4(4), A4(3), A4(2), A4(1),
#undef A4
};

// Vibrato offsets added to the frequency number. The top three bits of that number choose a group
// of 16: eight steps of shallow vibrato, then eight of deep. For number 580 the group is 4, so
// step 0 gives +2 when shallow and, at index 64 + 8, +4 when deep.
const int8_t lfo_pm_table[128] = {
    0, 0, 0, 0, 0, 0, 0, 0,      0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,      1, 0, 0, 0, -1, 0, 0, 0,
    1, 0, 0, 0, -1, 0, 0, 0,     2, 1, 0, -1, -2, -1, 0, 1,
    1, 0, 0, 0, -1, 0, 0, 0,     3, 1, 0, -1, -3, -1, 0, 1,
    2, 1, 0, -1, -2, -1, 0, 1,   4, 2, 0, -2, -4, -2, 0, 2,
    2, 1, 0, -1, -2, -1, 0, 1,   5, 2, 0, -2, -5, -2, 0, 2,
    3, 1, 0, -1, -3, -1, 0, 1,   6, 3, 0, -3, -6, -3, 0, 3,
    3, 1, 0, -1, -3, -1, 0, 1,   7, 3, 0, -3, -7, -3, 0, 3,
};

// Fifteen rows of eight envelope increments, from which the counter picks one column per due step.
// Row 13, all eights, finishes an attack in one step, and row 14, all zeros, holds the level.
const uint8_t eg_inc[15 * 8] = {
    0, 1, 0, 1, 0, 1, 0, 1,
    0, 1, 0, 1, 1, 1, 0, 1,
    0, 1, 1, 1, 0, 1, 1, 1,
    0, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 2, 1, 1, 1, 2,
    1, 2, 1, 2, 1, 2, 1, 2,
    1, 2, 2, 2, 1, 2, 2, 2,
    2, 2, 2, 2, 2, 2, 2, 2,
    2, 2, 2, 4, 2, 2, 2, 4,
    2, 4, 2, 4, 2, 4, 2, 4,
    2, 4, 4, 4, 2, 4, 4, 4,
    4, 4, 4, 4, 4, 4, 4, 4,
    8, 8, 8, 8, 8, 8, 8, 8,
    0, 0, 0, 0, 0, 0, 0, 0,
};

// The two members of kRates are spelled out entry by entry because a C++ array cannot be
// initialised from another array.
const uint8_t eg_rate_select[96] = {
#define R(i) kRates.select[i]
#define R8(i) R(i), R(i + 1), R(i + 2), R(i + 3), R(i + 4), R(i + 5), R(i + 6), R(i + 7)
    R8(0), R8(8), R8(16), R8(24), R8(32), R8(40), R8(48), R8(56), R8(64), R8(72), R8(80), R8(88),
#undef R8
#undef R
};

const uint8_t eg_rate_shift[96] = {
#define R(i) kRates.shift[i]
#define R8(i) R(i), R(i + 1), R(i + 2), R(i + 3), R(i + 4), R(i + 5), R(i + 6), R(i + 7)
    R8(0), R8(8), R8(16), R8(24), R8(32), R8(40), R8(48), R8(56), R8(64), R8(72), R8(80), R8(88),
#undef R8
#undef R
};

// Key scaling attenuation: eight rows for the block, sixteen columns for the top four bits of the
// frequency number. The index is the 13-bit block_fnum >> 6, so it cannot pass 127.
const uint8_t ksl_tab[128] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 8, 12, 16, 20, 24, 28, 32,
    0, 0, 0, 0, 0, 12, 20, 28, 32, 40, 44, 48, 52, 56, 60, 64,
    0, 0, 0, 20, 32, 44, 52, 60, 64, 72, 76, 80, 84, 88, 92, 96,
    0, 0, 32, 52, 64, 76, 84, 92, 96, 104, 108, 112, 116, 120, 124, 128,
    0, 32, 64, 84, 96, 108, 116, 124, 128, 136, 140, 144, 148, 152, 156, 160,
    0, 64, 96, 116, 128, 140, 148, 156, 160, 168, 172, 176, 180, 184, 188, 192,
    0, 96, 128, 148, 160, 172, 180, 188, 192, 200, 204, 208, 212, 216, 220, 224,
};

// Turns the low five bits of an operator register into channel * 2 + operator, with -1 for
// addresses that have no operator. Offset 3 gives slot 1, the second operator of channel 0; offset
// 8 gives slot 6, the first of channel 3. Callers must test for a negative result before indexing.
const int8_t slot_map[32] = {
    0, 2, 4, 1, 3, 5, -1, -1,
    6, 8, 10, 7, 9, 11, -1, -1,
    12, 14, 16, 13, 15, 17, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1,
};

// Multipliers are stored doubled so that setting 0, half of setting 1, is still a whole number.
const uint8_t mul_tab[16] = {1, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 20, 24, 24, 30, 30};

// Levels at which decay hands over to sustain, 16 units (a factor of about 0.7 in amplitude)
// apart. The last setting breaks the pattern and jumps to 496, close to silence.
const uint32_t sl_tab[16] = {0, 16, 32, 48, 64, 80, 96, 112, 128, 144, 160, 176, 192, 208, 224, 496};

// ---------------------------------------------------------------------------
// Module state

int32_t tl_tab[OPL_TL_TAB_LEN];
uint32_t sin_tab[4 * OPL_SIN_LEN];

namespace {

// Narrow copies of tl_tab and sin_tab for the render loop: together they fit
// the first-level cache where the 32-bit tables do not. tl_mirror runs on in
// silence past the table up to the largest index an audible operator can
// form (attenuation below 384, times 16, plus the waveforms' 6144), so the
// lookup needs no range check.
enum { OPL_TL_MIRROR_LEN = (OPL_QUIET - 1) * 16 + OPL_TL_TAB_LEN + 1 };
int16_t tl_mirror[OPL_TL_MIRROR_LEN];
uint16_t sin_mirror[4 * OPL_SIN_LEN];

// Slots below num_chips are what ChipFor hands out. table_users counts the chips sharing the
// lookup tables, so the first one builds them.
fm_opl_f *chips[OPL_MAX_CHIPS];
int num_chips;
int table_users;

// Rhythm operators of the chip rendered last, so the percussion code does
// not recompute their addresses every frame.
fm_opl_f *rhythm_chip;
opl_operator *rhy_ch7_mod, *rhy_ch7_car, *rhy_ch8_mod, *rhy_ch8_car;

// The two sums a modulator can feed; its record points at one of them. The
// render keeps both in registers and goes by the connection bit, which makes
// the same choice.
int32_t output_sum;
int32_t phase_mod_in;

OPL_INLINE fm_opl_f *ChipFor(int which)
{
    if (which < 0 || which >= num_chips)
        return NULL;
    return chips[which];
}

} // namespace

fm_opl_f *OPL_Chip(int which) { return ChipFor(which); }

// ---------------------------------------------------------------------------
// Tables

void OPL_BuildTables(int32_t *tl, uint32_t *sin)
{
    // Turns a logarithmic index back into a linear sample. The low bit is the sign, the next eight
    // bits are steps of 1/256 octave, and each further 512 halves the value. Since attenuation is
    // multiplied by 16 before the lookup, 32 units of it halve the amplitude.
    for (int x = 0; x < 256; x++) {
        // For x = 0, m is 65358, which rounds to n = 2042 and is doubled to 4084, the loudest
        // sample. It fits the 16-bit mirror.
        int m = (int)floor(65536.0 / pow(2.0, (x + 1) / 256.0));
        int n = (m >> 5) + ((m >> 4) & 1);
        n *= 2;
        tl[2 * x] = n;
        tl[2 * x + 1] = -n;
        for (int i = 1; i < 12; i++) {
            tl[2 * x + 512 * i] = n >> i;
            tl[2 * x + 512 * i + 1] = -(n >> i);
        }
    }

    for (int i = 0; i < OPL_SIN_LEN; i++) {
        // The parameter named sin hides the library function, hence the leading ::. The half-step
        // offset keeps s away from zero, where the logarithm below would blow up.
        double s = ::sin((2 * i + 1) * M_PI / OPL_SIN_LEN);
        // Scaled to 512 per octave like the other table, so adding a sine entry to an envelope
        // multiplies the two amplitudes. Entry 256, the positive peak, is 0 and looks up 4084;
        // entry 768 is 1 and looks up -4084.
        int n = (int)(8.0 * log(1.0 / fabs(s)) / log(2.0) * 64.0);
        n = (n >> 1) + (n & 1);
        sin[i] = (uint32_t)(2 * n + (s < 0.0 ? 1 : 0));
    }
    for (int i = 0; i < OPL_SIN_LEN; i++) {
        // The other three waveforms are cut from the sine: its positive half followed by silence,
        // its positive half repeated, and its rising quarter alternating with silence.
        // OPL_TL_TAB_LEN serves as the silent entry because tl_mirror is zero from there on,
        // whatever attenuation is added.
        sin[1 * OPL_SIN_LEN + i] = (i & 0x200) ? (uint32_t)OPL_TL_TAB_LEN : sin[i];
        sin[2 * OPL_SIN_LEN + i] = sin[i & 0x1FF];
        sin[3 * OPL_SIN_LEN + i] = (i & 0x100) ? (uint32_t)OPL_TL_TAB_LEN : sin[i & 0xFF];
    }
}

// ---------------------------------------------------------------------------
// Status and IRQ

static void StatusSet(fm_opl_f *chip, int flag)
{
    // Bit 7 is the interrupt line, derived from the flags that status_mask lets through. The
    // handler runs on the change from low to high, so further flags raised while the line is up do
    // not call it again.
    chip->status |= (uint8_t)flag;
    if (!(chip->status & 0x80) && (chip->status & chip->status_mask)) {
        chip->status |= 0x80;
        if (chip->irq_handler)
            chip->irq_handler(chip->irq_param, 1);
    }
}

// Counterpart of StatusSet: the line drops once no unmasked flag is left, and the handler hears of
// it one time with 0.
static void StatusReset(fm_opl_f *chip, int flag)
{
    chip->status &= (uint8_t)~flag;
    if ((chip->status & 0x80) && !(chip->status & chip->status_mask)) {
        chip->status &= 0x7F;
        if (chip->irq_handler)
            chip->irq_handler(chip->irq_param, 0);
    }
}

static void StatusMaskSet(fm_opl_f *chip, int mask)
{
    chip->status_mask = (uint8_t)mask;
    // Passing no flag makes both functions re-evaluate the line against the new mask. Their
    // conditions exclude each other, so at most one of them calls the handler.
    StatusSet(chip, 0);
    StatusReset(chip, 0);
}

// ---------------------------------------------------------------------------
// Operators

static OPL_INLINE void KeyOn(opl_operator *op, uint32_t bit)
{
    // key is a set of sources holding the note: 1 for the channel's key bit, 2 for rhythm, 4 for
    // the timer. Phase and attack restart when the first source arrives; a second one joins a note
    // already sounding. Volume is left alone, so the attack starts from the current level.
    if (!op->key) {
        op->phase = 0;
        op->state = EG_ATT;
    }
    op->key |= bit;
}

// Release begins when the last source lets go. The state test keeps an operator that is already
// releasing or off from being started again.
static OPL_INLINE void KeyOff(opl_operator *op, uint32_t bit)
{
    if (op->key) {
        op->key &= ~bit;
        if (!op->key && op->state > EG_REL)
            op->state = EG_REL;
    }
}

static void LoadAttack(opl_operator *op)
{
    uint32_t idx = op->ar + op->ksr;
    // From index 78 on, for example rate 15 (76) with ksr 2, the attack uses the row of eights
    // instead of the table. EnvelopeStep then adds ~volume, which takes any level to -1, and
    // clamps it to 0.
    if (idx <= 77) {
        op->ar_shift = eg_rate_shift[idx];
        op->ar_sel = eg_rate_select[idx];
    } else {
        op->ar_shift = 0;
        op->ar_sel = 13 * 8;          // attack completes at once
    }
}

static void LoadDecay(opl_operator *op)
{
    op->dr_shift = eg_rate_shift[op->dr + op->ksr];
    op->dr_sel = eg_rate_select[op->dr + op->ksr];
}

static void LoadRelease(opl_operator *op)
{
    op->rr_shift = eg_rate_shift[op->rr + op->ksr];
    op->rr_sel = eg_rate_select[op->rr + op->ksr];
}

// Recomputes what depends on both the channel's pitch and the operator's settings. The rate tables
// are consulted again when ksr really changes; callers that alter ar, dr or rr must load those
// rates themselves.
static void RefreshOperator(opl_channel *ch, opl_operator *op)
{
    op->incr = ch->fc * op->mul;
    uint8_t k = (uint8_t)(ch->kcode >> op->ksr_shift);
    if (op->ksr != k) {
        op->ksr = k;
        LoadAttack(op);
        LoadDecay(op);
        LoadRelease(op);
    }
}

// Spreads the four-bit rate over the table index, leaving 0 in the frozen group: 1 becomes 20 and
// 15 becomes 76. The gaps of four leave room for ksr.
static OPL_INLINE uint32_t RateIndex(int nibble) { return nibble ? 16u + ((uint32_t)nibble << 2) : 0u; }

static void WriteMulEtc(fm_opl_f *chip, int slot, int v)
{
    opl_channel *ch = &chip->ch[slot / 2];
    opl_operator *op = &ch->op[slot & 1];
    op->mul = mul_tab[v & 0x0F];
    // With the bit set the whole key code, up to 15, speeds up the envelope; otherwise a quarter
    // of it does, so 13 counts as 3.
    op->ksr_shift = (v & 0x10) ? 0 : 2;
    op->eg_type = (uint8_t)(v & 0x20);
    op->vib = (uint8_t)(v & 0x40);
    // A full or empty mask lets Attenuation apply tremolo with an AND instead of a branch.
    op->am_mask = (v & 0x80) ? ~0u : 0u;
    RefreshOperator(ch, op);
}

static void WriteKslTl(fm_opl_f *chip, int slot, int v)
{
    opl_channel *ch = &chip->ch[slot / 2];
    opl_operator *op = &ch->op[slot & 1];
    int ksl = v >> 6;
    // Settings 1, 2 and 3 shift the base by 2, 1 and 0, so a base of 224 adds 56, 112 or 224.
    // Setting 0 shifts by 31, which clears any base in the table.
    op->ksl_shift = ksl ? (uint8_t)(3 - ksl) : 31;
    op->tl = (uint32_t)(v & 0x3F) << 2;
    // Level and key scaling are summed ahead of time for the render. WriteFrequency has to repeat
    // this sum whenever the base moves.
    op->tll = (int32_t)(op->tl + (ch->ksl_base >> op->ksl_shift));
}

static void WriteArDr(fm_opl_f *chip, int slot, int v)
{
    opl_operator *op = &chip->ch[slot / 2].op[slot & 1];
    op->ar = RateIndex(v >> 4);
    LoadAttack(op);
    op->dr = RateIndex(v & 0x0F);
    LoadDecay(op);
}

static void WriteSlRr(fm_opl_f *chip, int slot, int v)
{
    opl_operator *op = &chip->ch[slot / 2].op[slot & 1];
    op->sl = sl_tab[v >> 4];
    op->rr = RateIndex(v & 0x0F);
    LoadRelease(op);
}

// Register 0xBD voices, in their keying order: bit, channel, operators.
static void WriteRhythm(fm_opl_f *chip, int v)
{
    // These two depths apply to the whole chip. Without the first, the render divides tremolo by
    // four; the second adds 8 to the vibrato index to reach the deep half of each group.
    chip->am_depth = (uint8_t)(v & 0x80);
    chip->pm_depth = (v & 0x40) ? 8 : 0;
    chip->rhythm = (uint8_t)(v & 0x3F);

    opl_channel *c6 = &chip->ch[6], *c7 = &chip->ch[7], *c8 = &chip->ch[8];
    // Rhythm notes use key source 2, so they neither cancel nor get cancelled by the channels' own
    // key bits. Leaving rhythm mode releases that source on all six operators.
    if (chip->rhythm & 0x20) {
        if (v & 0x10) {
            KeyOn(&c6->op[0], 2);
            KeyOn(&c6->op[1], 2);
        } else {
            KeyOff(&c6->op[0], 2);
            KeyOff(&c6->op[1], 2);
        }
        if (v & 0x01) KeyOn(&c7->op[0], 2); else KeyOff(&c7->op[0], 2);
        if (v & 0x08) KeyOn(&c7->op[1], 2); else KeyOff(&c7->op[1], 2);
        if (v & 0x04) KeyOn(&c8->op[0], 2); else KeyOff(&c8->op[0], 2);
        if (v & 0x02) KeyOn(&c8->op[1], 2); else KeyOff(&c8->op[1], 2);
    } else {
        KeyOff(&c6->op[0], 2);
        KeyOff(&c6->op[1], 2);
        KeyOff(&c7->op[0], 2);
        KeyOff(&c7->op[1], 2);
        KeyOff(&c8->op[0], 2);
        KeyOff(&c8->op[1], 2);
    }
}

static void WriteFrequency(fm_opl_f *chip, int r, int v)
{
    int c = r & 0x0F;
    if (c > 8)
        return;
    opl_channel *ch = &chip->ch[c];
    uint32_t bf;
    // block_fnum is 13 bits, three of block above ten of frequency number, written in two halves.
    // Each half keeps the other's bits; the upper one also carries the key bit.
    if (!(r & 0x10)) {
        bf = (ch->block_fnum & 0x1F00) | (uint32_t)v;
    } else {
        bf = ((uint32_t)(v & 0x1F) << 8) | (ch->block_fnum & 0xFF);
        if (v & 0x20) {
            KeyOn(&ch->op[0], 1);
            KeyOn(&ch->op[1], 1);
        } else {
            KeyOff(&ch->op[0], 1);
            KeyOff(&ch->op[1], 1);
        }
    }
    // This test must come after the keying above, or a note repeated at the same pitch would not
    // sound.
    if (ch->block_fnum == bf)
        return;

    uint32_t block = bf >> 10;
    ch->ksl_base = ksl_tab[bf >> 6];
    ch->block_fnum = bf;
    // Each block up doubles the step. For bf = 0x1244 the block is 4 and the number 580, so the
    // step is fn_tab[580] >> 3, ksl_base is 104, and the key code is 9, or 8 when mode bit 0x40
    // selects the lower bit.
    ch->fc = chip->fn_tab[bf & 0x3FF] >> (7 - block);
    ch->kcode = (uint8_t)(block << 1);
    if (chip->mode & 0x40)
        ch->kcode |= (bf >> 8) & 1;
    else
        ch->kcode |= (bf >> 9) & 1;
    for (int i = 0; i < 2; i++) {
        opl_operator *op = &ch->op[i];
        op->tll = (int32_t)(op->tl + (ch->ksl_base >> op->ksl_shift));
        RefreshOperator(ch, op);
    }
}

static void WriteFeedbackConnection(fm_opl_f *chip, int r, int v)
{
    int c = r & 0x0F;
    if (c > 8)
        return;
    opl_operator *mod = &chip->ch[c].op[0];
    int fb = (v >> 1) & 7;
    // Feedback 1 to 7 becomes a shift of 8 to 14, and 0 means none. The shift acts on the sum of
    // two samples in 16.16 phase: at 7 a peak sum of 8168 moves the phase by 2042 steps, about two
    // periods of 1024.
    mod->fb_shift = fb ? (uint8_t)(fb + 7) : 0;
    mod->con = (uint8_t)(v & 1);
    mod->target = mod->con ? &output_sum : &phase_mod_in;
}

static void WriteTimerControl(fm_opl_f *chip, int v)
{
    // With the top bit set the write clears flags and its other bits are ignored: timers and mask
    // stay as they are.
    if (v & 0x80) {
        StatusReset(chip, 0x7F - 0x08);
        return;
    }
    StatusReset(chip, v & 0x70);
    // Set bits in the register block a flag, so the mask is their inverse. Writing 0x21 clears
    // flag 0x20, leaves it masked, lets flag 0x40 through and starts timer 0.
    StatusMaskSet(chip, (~v) & 0x78);

    uint8_t st1 = (uint8_t)((v >> 1) & 1);
    // The handler hears of changes in the run bits, not of repeated writes, so rewriting the same
    // value does not restart a timer. An interval of 0.0 means stop.
    if (chip->st[1] != st1) {
        chip->st[1] = st1;
        if (chip->timer_handler)
            chip->timer_handler(chip->timer_param + 1, st1 ? chip->T[1] * chip->TimerBase : 0.0);
    }
    uint8_t st0 = (uint8_t)(v & 1);
    if (chip->st[0] != st0) {
        chip->st[0] = st0;
        if (chip->timer_handler)
            chip->timer_handler(chip->timer_param, st0 ? chip->T[0] * chip->TimerBase : 0.0);
    }
}

// Decodes one register write, cutting register and value to eight bits. Any write marks the render
// cache stale, because envelope states, rates and phase steps can change here without the buckets
// or steps being updated.
void OPLWriteReg(fm_opl_f *chip, int r, int v)
{
    r &= 0xFF;
    v &= 0xFF;
    int slot;
    chip->cache_stale = 1;

    switch (r & 0xE0) {
    case 0x00:
        switch (r & 0x1F) {
        case 0x01:
            if (chip->type & 1)
                chip->wavesel = (uint8_t)(v & 0x20);
            break;
        case 0x02:
            // The timer counts up from v to 256, so a smaller v takes longer: 0 gives 1024 units
            // of TimerBase and 255 gives 4. The second timer is four times as coarse.
            chip->T[0] = (uint32_t)(256 - v) * 4;
            break;
        case 0x03:
            chip->T[1] = (uint32_t)(256 - v) * 16;
            break;
        case 0x04:
            WriteTimerControl(chip, v);
            break;
        case 0x08:
            chip->mode = (uint8_t)v;
            break;
        default:
            break;
        }
        break;
    case 0x20:
        if ((slot = slot_map[r & 0x1F]) >= 0)
            WriteMulEtc(chip, slot, v);
        break;
    case 0x40:
        if ((slot = slot_map[r & 0x1F]) >= 0)
            WriteKslTl(chip, slot, v);
        break;
    case 0x60:
        if ((slot = slot_map[r & 0x1F]) >= 0)
            WriteArDr(chip, slot, v);
        break;
    case 0x80:
        if ((slot = slot_map[r & 0x1F]) >= 0)
            WriteSlRr(chip, slot, v);
        break;
    case 0xA0:
        if (r == 0xBD)
            WriteRhythm(chip, v);
        else
            WriteFrequency(chip, r, v);
        break;
    case 0xC0:
        WriteFeedbackConnection(chip, r, v);
        break;
    case 0xE0:
        // Waveform writes are dropped until register 1 has enabled them.
        if (!chip->wavesel)
            break;
        if ((slot = slot_map[r & 0x1F]) >= 0)
            chip->ch[slot / 2].op[slot & 1].wave = (uint32_t)(v & 3) * OPL_SIN_LEN;
        break;
    }
}

void OPLChipReset(fm_opl_f *chip)
{
    // The noise register must not be zero: the feedback would then add nothing and it would stay
    // zero for good.
    chip->noise_rng = 1;
    chip->mode = 0;
    chip->eg_timer = 0;
    chip->eg_cnt = 0;
    StatusReset(chip, 0x7F);

    OPLWriteReg(chip, 0x01, 0);
    OPLWriteReg(chip, 0x02, 0);
    OPLWriteReg(chip, 0x03, 0);
    OPLWriteReg(chip, 0x04, 0);
    // Register 1 was cleared first, so the waveform writes in this sweep are ignored; that is why
    // the loop below clears wave itself. It also forces the state and volume, since releasing the
    // keys would leave a sounding note to fade.
    for (int r = 0xFF; r >= 0x20; r--)
        OPLWriteReg(chip, r, 0);

    for (int c = 0; c < 9; c++) {
        for (int i = 0; i < 2; i++) {
            opl_operator *op = &chip->ch[c].op[i];
            op->wave = 0;
            op->state = EG_OFF;
            op->volume = OPL_MAX_ATT;
        }
    }
}

// ---------------------------------------------------------------------------
// Creation and the public register interface

static void InitChip(fm_opl_f *chip, int clock, int rate)
{
    chip->type = 1;
    chip->clock = clock;
    chip->rate = rate;
    // The number of native chip samples, one per 72 clocks, for each output sample. A rate of 0
    // gives zero steps, so nothing advances, and avoids the division.
    chip->freqbase = rate ? ((double)clock * (1.0 / 72.0)) * (1.0 / (double)rate) : 0.0;
    chip->TimerBase = (1.0 / (double)clock) * 72.0;

    for (int i = 0; i < 1024; i++)
        chip->fn_tab[i] = (uint32_t)((double)i * chip->freqbase * 4096.0);

    // Fixed-point steps, shown for freqbase = 1: tremolo has 24 fraction bits and stays 64 samples
    // on an entry, vibrato stays 1024 samples on a step, and noise and envelope tick once per
    // sample with 16 fraction bits.
    chip->am_inc = (uint32_t)(chip->freqbase * 262144.0);
    chip->pm_inc = (uint32_t)(chip->freqbase * 16384.0);
    chip->noise_f = (uint32_t)(chip->freqbase * 65536.0);
    chip->eg_timer_add = (uint32_t)(chip->freqbase * 65536.0);
    chip->eg_timer_overflow = 65536;
}

int YM3812Init(int num, int clock, int rate)
{
    // A second call fails until YM3812Shutdown has run; chips cannot be added to a running set.
    if (num_chips)
        return -1;
    // The chip table has room for two; more would run past it.
    if (num < 0 || num > OPL_MAX_CHIPS)
        return -1;
    num_chips = num;

    for (int i = 0; i < num; i++) {
        if (++table_users == 1) {
            rhythm_chip = NULL;
            OPL_BuildTables(tl_tab, sin_tab);
            for (int k = 0; k < OPL_TL_MIRROR_LEN; k++)
                tl_mirror[k] = k < OPL_TL_TAB_LEN ? (int16_t)tl_tab[k] : 0;
            for (int k = 0; k < 4 * OPL_SIN_LEN; k++)
                sin_mirror[k] = (uint16_t)sin_tab[k];
        }
        // Zeroed memory matters: the reset below may call handlers if they are set, and it leaves
        // phases, LFO counters, feedback history and mute flags untouched.
        fm_opl_f *chip = (fm_opl_f *)calloc(1, sizeof(fm_opl_f));
        if (!chip) {
            // Give back what this call took so a later attempt starts clean.
            table_users--;
            for (int j = 0; j < i; j++) {
                free(chips[j]);
                chips[j] = NULL;
                table_users--;
            }
            rhythm_chip = NULL;
            num_chips = 0;
            return -1;
        }
        InitChip(chip, clock, rate);
        chips[i] = chip;
        OPLChipReset(chip);
    }
    return 0;
}

void YM3812Shutdown(void)
{
    for (int i = 0; i < num_chips; i++) {
        if (table_users)
            table_users--;
        if (!table_users)
            rhythm_chip = NULL;
        free(chips[i]);
        chips[i] = NULL;
    }
    num_chips = 0;
}

void YM3812ResetChip(int which)
{
    if (fm_opl_f *chip = ChipFor(which))
        OPLChipReset(chip);
}

// Returns the interrupt line as 0 or 1 after the write; a chip that does not exist gives 0.
int YM3812Write(int which, int r, int v)
{
    fm_opl_f *chip = ChipFor(which);
    if (!chip)
        return 0;
    OPLWriteReg(chip, r, v);
    return chip->status >> 7;
}

unsigned char YM3812Read(int which, int port)
{
    fm_opl_f *chip = ChipFor(which);
    if (!chip || (port & 1))
        return 0xFF;
    // Masked timer flags are hidden from the reader while the line in bit 7 passes through. Bits 1
    // and 2 read as set.
    return (unsigned char)((chip->status & (chip->status_mask | 0x80)) | 0x06);
}

int YM3812TimerOver(int which, int c)
{
    fm_opl_f *chip = ChipFor(which);
    if (!chip)
        return 0;
    // Any nonzero c means the second timer, so the value can be used as an index and added to
    // timer_param.
    c = c ? 1 : 0;
    if (c) {
        StatusSet(chip, 0x20);
    } else {
        StatusSet(chip, 0x40);
        if (chip->mode & 0x80) {
            chip->cache_stale = 1;
            if (chip->update_handler)
                chip->update_handler(chip->update_param, 0);
            // Key source 4 is pressed and let go at once: an idle operator restarts its phase and
            // goes straight to release, while one held by another source plays on.
            for (int ch = 0; ch < 9; ch++) {
                KeyOn(&chip->ch[ch].op[0], 4);
                KeyOn(&chip->ch[ch].op[1], 4);
                KeyOff(&chip->ch[ch].op[0], 4);
                KeyOff(&chip->ch[ch].op[1], 4);
            }
        }
    }
    // The next period is requested at each overflow, so the handler is given single intervals. T
    // is read afresh, and a period written meanwhile takes effect here.
    if (chip->timer_handler)
        chip->timer_handler(chip->timer_param + c, chip->T[c] * chip->TimerBase);
    return chip->status >> 7;
}

// The handler receives param for the first timer and param + 1 for the second, so both values must
// be free for this chip.
void YM3812SetTimerHandler(int which, OPL_TIMERHANDLER handler, int param)
{
    if (fm_opl_f *chip = ChipFor(which)) {
        chip->timer_handler = handler;
        chip->timer_param = param;
    }
}

void YM3812SetIRQHandler(int which, OPL_IRQHANDLER handler, int param)
{
    if (fm_opl_f *chip = ChipFor(which)) {
        chip->irq_handler = handler;
        chip->irq_param = param;
    }
}

void YM3812SetUpdateHandler(int which, OPL_UPDATEHANDLER handler, int param)
{
    if (fm_opl_f *chip = ChipFor(which)) {
        chip->update_handler = handler;
        chip->update_param = param;
    }
}

void YM3812SetChannelMute(int which, int channel, int flag)
{
    fm_opl_f *chip = ChipFor(which);
    if (chip && channel >= 0 && channel <= 8)
        chip->ch[channel].muted = flag;
}

// ---------------------------------------------------------------------------
// Sample generation

namespace {

// i is below OPL_TL_MIRROR_LEN for every operator that is not quiet.
OPL_INLINE int32_t TlLookup(uint32_t i) { return tl_mirror[i]; }

// Phase has 16 fraction bits above which ten bits index the 1024-entry wave. The fraction is
// dropped before m is added. A negative m works through unsigned wraparound, because the mask
// keeps just the ten index bits.
OPL_INLINE int32_t OpOut(uint32_t wave, uint32_t phase, uint32_t env, uint32_t m)
{
    return TlLookup((env << 4) + sin_mirror[wave + ((((phase & ~0xFFFFu) + m) >> 16) & 0x3FF)]);
}

// For percussion, which builds its phase as a plain table index. Nothing is masked here, so the
// phase must stay below 0x400.
OPL_INLINE int32_t OpLookup(uint32_t wave, uint32_t phase, uint32_t env)
{
    return TlLookup((env << 4) + sin_mirror[wave + phase]);
}

// Callers must compare the result with OPL_QUIET before any lookup, since tl_mirror ends at the
// largest index below that limit.
OPL_INLINE uint32_t Attenuation(const opl_operator *op, uint32_t am)
{
    return (uint32_t)op->tll + (uint32_t)op->volume + (op->am_mask & am);
}

// One two-operator channel; the carrier hears the modulator's output of the
// previous frame.
template <int CH>
OPL_INLINE void MelodicChannel(fm_opl_f *chip, const uint32_t *ph, uint32_t am, int32_t &out)
{
    opl_channel *ch = &chip->ch[CH];
    opl_operator *mod = &ch->op[0];
    opl_operator *car = &ch->op[1];

    int32_t pm_in = 0;
    uint32_t env = Attenuation(mod, am);
    // prev_out holds the modulator's last two samples, older first. Their sum is the feedback,
    // taken before the history moves on.
    int32_t fb = mod->prev_out[0] + mod->prev_out[1];
    int32_t last = mod->prev_out[1];
    mod->prev_out[0] = last;
    // With the connection bit set the modulator is heard directly beside the carrier; otherwise it
    // bends the carrier's phase, one sine step per unit of output.
    if (mod->con) {
        if (!ch->muted)
            out += last;
    } else {
        pm_in = last;
    }
    int32_t now = 0;
    if (env < OPL_QUIET)
        now = OpOut(mod->wave, ph[2 * CH], env, mod->fb_shift ? (uint32_t)fb << mod->fb_shift : 0u);
    mod->prev_out[1] = now;

    // Muting takes effect after the modulator has run, so its feedback history goes on and the
    // channel resumes without a break.
    if (ch->muted)
        return;
    env = Attenuation(car, am);
    if (env < OPL_QUIET)
        out += OpOut(car->wave, ph[2 * CH + 1], env, (uint32_t)pm_in << 16);
}

OPL_INLINE void RhythmSection(fm_opl_f *chip, const uint32_t *ph, uint32_t am, int32_t &out)
{
    const uint32_t noise = chip->noise_rng & 1;
    const bool muted = chip->ch[0].muted != 0;
    opl_channel *c6 = &chip->ch[6];
    opl_operator *bd_mod = &c6->op[0];
    opl_operator *bd_car = &c6->op[1];

    int32_t pm_in = 0;
    uint32_t env = Attenuation(bd_mod, am);
    int32_t fb = bd_mod->prev_out[0] + bd_mod->prev_out[1];
    bd_mod->prev_out[0] = bd_mod->prev_out[1];
    // Unlike a melodic channel, this one does not add the modulator to the output when the
    // connection bit is set; the carrier just plays unmodulated. Percussion samples are also
    // doubled.
    if (!bd_mod->con)
        pm_in = bd_mod->prev_out[0];
    bd_mod->prev_out[1] = 0;
    if (env < OPL_QUIET)
        bd_mod->prev_out[1] =
            OpOut(bd_mod->wave, ph[12], env, bd_mod->fb_shift ? (uint32_t)fb << bd_mod->fb_shift : 0u);

    if (muted)
        return;

    env = Attenuation(bd_car, am);
    if (env < OPL_QUIET)
        out += OpOut(bd_car->wave, ph[13], env, (uint32_t)pm_in << 16) * 2;

    opl_operator *hh = rhy_ch7_mod, *sd = rhy_ch7_car, *tt = rhy_ch8_mod, *cy = rhy_ch8_car;
    // ph is ordered channel * 2 + operator, so 14 is hh and 17 is cy. Single bits of these two
    // phases are combined into res1 and res2, which hh and cy share.
    const uint32_t p7 = ph[14] >> 16;
    const uint32_t p8 = ph[17] >> 16;
    const uint32_t res1 = (((p7 >> 2) ^ (p7 >> 7)) | (p7 >> 3)) & 1;
    const uint32_t res2 = ((p8 >> 3) ^ (p8 >> 5)) & 1;

    env = Attenuation(hh, am);
    if (env < OPL_QUIET) {
        // The phase jumps between four fixed positions: 0x234 or 0x2D0 in the second half of the
        // wave, 0xD0 or 0x34 in the first, with the noise bit choosing within the half.
        uint32_t phase = (res1 | res2) ? 0x234 : 0xD0;
        if (phase & 0x200) {
            if (noise)
                phase = 0x2D0;
        } else if (noise) {
            phase = 0x34;
        }
        out += OpLookup(hh->wave, phase, env) * 2;
    }

    env = Attenuation(sd, am);
    if (env < OPL_QUIET) {
        // The half comes from the phase of hh, not from the operator's own. Noise flips 0x200 to
        // 0x300 and 0x100 to 0.
        uint32_t phase = ((p7 >> 8) & 1) ? 0x200 : 0x100;
        if (noise)
            phase ^= 0x100;
        out += OpLookup(sd->wave, phase, env) * 2;
    }

    env = Attenuation(tt, am);
    if (env < OPL_QUIET)
        out += OpOut(tt->wave, ph[16], env, 0) * 2;

    env = Attenuation(cy, am);
    if (env < OPL_QUIET) {
        uint32_t phase = (res1 | res2) ? 0x300 : 0x100;
        out += OpLookup(cy->wave, phase, env) * 2;
    }
}

// True once the envelope can no longer change without a register write.
OPL_INLINE bool EnvelopeIdle(const opl_operator *op)
{
    return op->state == EG_OFF || (op->state == EG_SUS && (op->eg_type || op->volume >= OPL_MAX_ATT));
}

// The shift of the rate an operator's envelope runs at in its state.
OPL_INLINE uint8_t EnvelopeShift(const opl_operator *op)
{
    switch (op->state) {
    case EG_ATT:
        return op->ar_shift;
    case EG_DEC:
        return op->dr_shift;
    default:
        return op->rr_shift;
    }
}

// An envelope step is due when the counter's low `shift` bits are zero, so
// operators are kept in one bucket per shift and each step visits only the
// buckets up to the counter's number of trailing zeros.
OPL_INLINE void Rebucket(fm_opl_f *chip, int k, const opl_operator *op)
{
    // eg_shift[k] names the bucket the operator sits in, so it must be cleared there before the
    // new shift is stored. An idle operator joins no bucket and costs nothing until a register
    // write rebuilds the cache.
    chip->eg_by_shift[chip->eg_shift[k]] &= ~(1u << k);
    if (!EnvelopeIdle(op)) {
        uint8_t sh = EnvelopeShift(op);
        chip->eg_shift[k] = sh;
        chip->eg_by_shift[sh] |= 1u << k;
    }
}

// One envelope step of an operator whose rate is due.
OPL_INLINE void EnvelopeStep(fm_opl_f *chip, int k, opl_operator *op, uint32_t cnt)
{
    switch (op->state) {
    case EG_ATT: {
        int32_t inc = eg_inc[op->ar_sel + ((cnt >> op->ar_shift) & 7)];
        // The step is proportional to the distance from full volume, which gives the attack its
        // curve: at 255 with increment 1, -256 >> 3 takes off 32 and leaves 223.
        op->volume += (~op->volume * inc) >> 3;
        if (op->volume <= 0) {
            op->volume = 0;
            op->state = EG_DEC;
            Rebucket(chip, k, op);
        }
        break;
    }
    case EG_DEC:
        op->volume += eg_inc[op->dr_sel + ((cnt >> op->dr_shift) & 7)];
        if ((uint32_t)op->volume >= op->sl) {
            op->state = EG_SUS;
            Rebucket(chip, k, op);
        }
        break;
    case EG_SUS:
        // Only a percussive envelope gets here; it fades to silence.
        op->volume += eg_inc[op->rr_sel + ((cnt >> op->rr_shift) & 7)];
        if (op->volume >= OPL_MAX_ATT) {
            op->volume = OPL_MAX_ATT;
            Rebucket(chip, k, op);
        }
        break;
    case EG_REL:
        op->volume += eg_inc[op->rr_sel + ((cnt >> op->rr_shift) & 7)];
        if (op->volume >= OPL_MAX_ATT) {
            op->volume = OPL_MAX_ATT;
            op->state = EG_OFF;
            Rebucket(chip, k, op);
        }
        break;
    default:
        break;
    }
}

OPL_INLINE opl_operator *OperatorAt(fm_opl_f *chip, int k) { return &chip->ch[k >> 1].op[k & 1]; }

// The phase step of one operator at vibrato value pm.
uint32_t PhaseStep(const fm_opl_f *chip, const opl_channel *ch, const opl_operator *op, uint32_t pm)
{
    if (op->vib) {
        uint32_t b = ch->block_fnum;
        // Adding the offset to the combined block and number means the step must be worked out
        // anew; a zero offset can reuse the stored one.
        int32_t d = lfo_pm_table[pm + 16 * ((b >> 7) & 7)];
        if (d) {
            b += (uint32_t)d;
            return (chip->fn_tab[b & 0x3FF] >> (7 - ((b >> 10) & 7))) * op->mul;
        }
    }
    return op->incr;
}

// The vibrato value moves every few hundred frames, so the steps are worked
// out once per value instead of once per frame.
void RebuildSteps(fm_opl_f *chip, uint32_t pm)
{
    for (int c = 0; c < 9; c++) {
        const opl_channel *ch = &chip->ch[c];
        chip->steps[2 * c] = PhaseStep(chip, ch, &ch->op[0], pm);
        chip->steps[2 * c + 1] = PhaseStep(chip, ch, &ch->op[1], pm);
    }
    chip->steps_pm = pm;
}

void RebuildCache(fm_opl_f *chip, uint32_t pm)
{
    memset(chip->eg_by_shift, 0, sizeof(chip->eg_by_shift));
    for (int k = 0; k < 18; k++) {
        const opl_operator *op = OperatorAt(chip, k);
        // The shift is stored for idle operators too, so that Rebucket finds a valid bucket index
        // for them.
        chip->eg_shift[k] = EnvelopeShift(op);
        if (!EnvelopeIdle(op))
            chip->eg_by_shift[chip->eg_shift[k]] |= 1u << k;
    }
    RebuildSteps(chip, pm);
    chip->cache_stale = 0;
}

} // namespace

// Renders length frames of interleaved stereo, the same sample on both sides, so buffer must hold
// 2 * length values. Each frame uses the current phases and envelopes first and advances them
// afterwards.
void YM3812UpdateOne(int which, int16_t *buffer, int length)
{
    fm_opl_f *chip = ChipFor(which);
    if (!chip) {
        // A chip that does not exist is silent.
        if (buffer && length > 0)
            memset(buffer, 0, (size_t)length * 2 * sizeof(int16_t));
        return;
    }

    const uint8_t rhythm = chip->rhythm & 0x20;
    if (chip != rhythm_chip) {
        rhythm_chip = chip;
        rhy_ch7_mod = &chip->ch[7].op[0];
        rhy_ch7_car = &chip->ch[7].op[1];
        rhy_ch8_mod = &chip->ch[8].op[0];
        rhy_ch8_car = &chip->ch[8].op[1];
    }

    // The phase counters live in a flat array while rendering, so that
    // stepping all eighteen is a few vector additions.
    uint32_t ph[18];
    // Copied in here and written back after the loop, because KeyOn resets the operator's own
    // phase between calls.
    for (int k = 0; k < 18; k++)
        ph[k] = OperatorAt(chip, k)->phase;

    for (int i = 0; i < length; i++) {
        int32_t out = 0;

        chip->am_cnt += chip->am_inc;
        if (chip->am_cnt >= 210u << 24)
            chip->am_cnt -= 210u << 24;
        uint32_t am = lfo_am_table[chip->am_cnt >> 24];
        if (!chip->am_depth)
            am >>= 2;
        chip->pm_cnt += chip->pm_inc;
        // The counter wraps by itself at 32 bits; three of its top bits give the step and pm_depth
        // selects the deep half.
        const uint32_t pm = ((chip->pm_cnt >> 24) & 7) | chip->pm_depth;
        // Stale data must be rebuilt before the envelope and phase code below uses it. A rebuild
        // covers the steps as well, so the second check is needed just when nothing was written.
        if (chip->cache_stale)
            RebuildCache(chip, pm);
        else if (pm != chip->steps_pm)
            RebuildSteps(chip, pm);

        MelodicChannel<0>(chip, ph, am, out);
        MelodicChannel<1>(chip, ph, am, out);
        MelodicChannel<2>(chip, ph, am, out);
        MelodicChannel<3>(chip, ph, am, out);
        MelodicChannel<4>(chip, ph, am, out);
        MelodicChannel<5>(chip, ph, am, out);
        if (!rhythm) {
            MelodicChannel<6>(chip, ph, am, out);
            MelodicChannel<7>(chip, ph, am, out);
            MelodicChannel<8>(chip, ph, am, out);
        } else {
            RhythmSection(chip, ph, am, out);
        }

        // One operator at full volume reaches 4084 * 4 = 16336, so two fit and a third would
        // overflow 16 bits; the sum is clipped rather than wrapped.
        int32_t s = out * 4;
        if (s > 32767)
            s = 32767;
        else if (s < -32768)
            s = -32768;
        buffer[2 * i] = (int16_t)s;
        buffer[2 * i + 1] = (int16_t)s;

        chip->eg_timer += chip->eg_timer_add;
        while (chip->eg_timer >= chip->eg_timer_overflow) {
            chip->eg_timer -= chip->eg_timer_overflow;
            const uint32_t cnt = ++chip->eg_cnt;
            // Counting trailing zeros of 0 is undefined, so the counter's wrap is handled apart. A
            // count of 12 has two, making buckets 0 to 2 due; bucket 12 comes round every 4096
            // ticks.
            const int top = cnt ? __builtin_ctz(cnt) : 31;
            uint32_t due = 0;
            for (int sh = 0; sh <= top && sh < 16; sh++)
                due |= chip->eg_by_shift[sh];
            // due is a copy, so an operator that changes bucket during its step is not stepped
            // twice in the same tick.
            for (; due; due &= due - 1) {
                int k = __builtin_ctz(due);
                EnvelopeStep(chip, k, OperatorAt(chip, k), cnt);
            }
        }

        for (int k = 0; k < 18; k++)
            ph[k] += chip->steps[k];

        chip->noise_p += chip->noise_f;
        uint32_t k = chip->noise_p >> 16;
        // The fraction is carried over, so the noise keeps its rate on average even when a frame
        // holds no whole step or several.
        chip->noise_p &= 0xFFFF;
        while (k--) {
            // Branch-free: the feedback bit is random, so a branch mispredicts.
            chip->noise_rng ^= (0u - (chip->noise_rng & 1)) & 0x800302;
            chip->noise_rng >>= 1;
        }
    }

    for (int k = 0; k < 18; k++)
        OperatorAt(chip, k)->phase = ph[k];
}

} // namespace opl
