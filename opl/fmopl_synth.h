// In-process YM3812 (OPL2) FM synthesizer.
//
// Everything lives in namespace opl: the first-game build's second-core chip
// interface exports the same YM3812* names at global scope, and both end up
// in one binary. The second-game build's sound manager calls opl::YM3812*
// directly; the second-core interface can share the table builder below.
#ifndef FMOPL_SYNTH_H
#define FMOPL_SYNTH_H

#include <stdint.h>

namespace opl {

typedef void (*OPL_TIMERHANDLER)(int param, double period);
typedef void (*OPL_IRQHANDLER)(int param, int irq);
typedef void (*OPL_UPDATEHANDLER)(int param, int min_interval_us);

enum {
    OPL_MAX_CHIPS = 2,
    OPL_TL_TAB_LEN = 6144,   // also the "silent" index of the waveforms
    OPL_SIN_LEN = 1024,
    OPL_QUIET = 384,         // total attenuation at which an operator is inaudible
    OPL_MAX_ATT = 511,
};

// Envelope states.
enum { EG_OFF = 0, EG_REL = 1, EG_SUS = 2, EG_DEC = 3, EG_ATT = 4 };

struct opl_operator {
    uint32_t ar;          // attack rate index: 0, or 16 + 4 * AR
    uint32_t dr;          // decay rate index
    uint32_t rr;          // release rate index
    uint8_t ksr_shift;    // 0 with the KSR bit set, else 2
    uint8_t ksl_shift;    // 31 for KSL 0, else 3 - KSL
    uint8_t ksr;          // channel key code >> ksr_shift
    uint8_t mul;          // twice the frequency multiple
    uint32_t phase;       // 16.16, bits 16..25 index the waveform
    uint32_t incr;        // channel frequency increment * mul
    uint8_t fb_shift;     // 0 (no feedback) or FB + 7
    int32_t *target;      // output sum or phase-modulation input
    int32_t prev_out[2];
    uint8_t con;
    uint8_t eg_type;      // 0x20 sustained, 0 percussive
    uint8_t state;
    uint32_t tl;          // TL * 4
    int32_t tll;          // tl plus key scaling
    int32_t volume;       // envelope attenuation, 0 .. 511
    uint32_t sl;
    uint8_t ar_shift, ar_sel;
    uint8_t dr_shift, dr_sel;
    uint8_t rr_shift, rr_sel;
    uint32_t key;         // bit 0 note, bit 1 rhythm, bit 2 CSM
    uint32_t am_mask;
    uint8_t vib;          // 0x40 or 0
    uint32_t wave;        // 0, 1024, 2048 or 3072
};

struct opl_channel {
    opl_operator op[2];   // modulator, carrier
    uint32_t block_fnum;  // block in bits 10..12, F-number in bits 0..9
    uint32_t fc;          // frequency increment
    uint32_t ksl_base;
    uint8_t kcode;
    int32_t muted;
};

struct fm_opl_f {
    opl_channel ch[9];
    uint32_t eg_cnt;
    uint32_t eg_timer;
    uint32_t eg_timer_add;
    uint32_t eg_timer_overflow;
    uint8_t rhythm;       // register BD & 0x3F
    uint32_t fn_tab[1024];
    uint8_t am_depth;     // BD & 0x80
    uint8_t pm_depth;     // 8 with BD bit 6, else 0
    uint32_t am_cnt, am_inc;
    uint32_t pm_cnt, pm_inc;
    uint32_t noise_rng;
    uint32_t noise_p;
    uint32_t noise_f;
    uint8_t wavesel;      // register 1 & 0x20
    uint32_t T[2];        // timer periods
    uint8_t st[2];        // timer enables
    OPL_TIMERHANDLER timer_handler;
    int timer_param;
    OPL_IRQHANDLER irq_handler;
    int irq_param;
    OPL_UPDATEHANDLER update_handler;
    int update_param;
    uint8_t type;         // bit 0: waveform select present
    uint8_t status;
    uint8_t status_mask;
    uint8_t mode;         // register 8: bit 7 CSM, bit 6 note select
    int32_t clock;
    int32_t rate;
    double freqbase;
    double TimerBase;

    // Render cache, not chip state, rebuilt after any register write: every
    // operator's phase step for the vibrato value steps_pm; and, for the
    // envelopes that can still change, the shift of the rate each one runs
    // at now, with one bit mask of operators (record order) per shift.
    uint32_t steps[18];
    uint32_t steps_pm;
    uint8_t eg_shift[18];
    uint32_t eg_by_shift[16];
    uint8_t cache_stale;
};

// Lookup tables, built when the first chip is created.
extern int32_t tl_tab[OPL_TL_TAB_LEN];
extern uint32_t sin_tab[4 * OPL_SIN_LEN];

// Constant tables.
extern const uint8_t lfo_am_table[210];
extern const int8_t lfo_pm_table[128];
extern const uint8_t eg_inc[15 * 8];
extern const uint8_t eg_rate_select[96];
extern const uint8_t eg_rate_shift[96];
extern const uint8_t ksl_tab[128];
extern const int8_t slot_map[32];
extern const uint8_t mul_tab[16];
extern const uint32_t sl_tab[16];

// Fills a 6144-entry attenuation table and a 4096-entry waveform table.
void OPL_BuildTables(int32_t *tl, uint32_t *sin);

int YM3812Init(int num, int clock, int rate);
void YM3812Shutdown(void);
void YM3812ResetChip(int which);
int YM3812Write(int which, int r, int v);
unsigned char YM3812Read(int which, int port);
int YM3812TimerOver(int which, int c);
void YM3812SetTimerHandler(int which, OPL_TIMERHANDLER handler, int param);
void YM3812SetIRQHandler(int which, OPL_IRQHANDLER handler, int param);
void YM3812SetUpdateHandler(int which, OPL_UPDATEHANDLER handler, int param);
void YM3812SetChannelMute(int which, int channel, int flag);
// Renders frames of two signed 16-bit samples (left, right).
void YM3812UpdateOne(int which, int16_t *buffer, int length);

void OPLWriteReg(fm_opl_f *chip, int r, int v);
void OPLChipReset(fm_opl_f *chip);

// The record of a created chip, or null; for the tests.
fm_opl_f *OPL_Chip(int which);

} // namespace opl

#endif
