// Digitized effects, synthesised at 7042 Hz from noise, oscillators and
// resonant filters: shots, doors, grinding stone, shouts, screams, barks.
#include "art_common.h"

namespace mk {

namespace {

const float kRate = 7042.0f;
const float kTau = 6.2831853f;

// The buffer starts silent and the generators add to it, so several can be layered in one sound.
// The length is cut to whole samples: 0.35 s gives 2464.
struct Synth {
    std::vector<float> s;
    explicit Synth(float seconds) : s((size_t)(seconds * kRate), 0.0f) {}
    size_t N() const { return s.size(); }
};

// Two-pole resonator (band-pass) for formants and tone colour.
struct Reso {
    // y1 and y2 hold the last two outputs. Set leaves them alone, so a filter can be retuned on
    // every sample without a jump in the sound.
    float b1 = 0, b2 = 0, y1 = 0, y2 = 0, g = 1;
    void Set(float freq, float bw)
    {
        // A positive bandwidth keeps r below 1, so the ringing dies out; a wider band decays
        // faster. For 90 Hz r is about 0.96 and g about 0.04, which offsets the gain near the
        // resonance.
        float r = std::exp(-3.14159265f * bw / kRate);
        b1 = 2 * r * std::cos(kTau * freq / kRate);
        b2 = -r * r;
        g = (1 - r);
    }
    float Run(float x)
    {
        float y = g * x + b1 * y1 + b2 * y2;
        // The older value moves first; in the other order both would hold the new output.
        y2 = y1;
        y1 = y;
        return y;
    }
};

// A generator that relies on 32-bit wraparound, so a salt always yields the same noise. Next takes
// 16 bits above the lowest nine and maps them to -1 up to just below 1.
struct Noise {
    uint32_t st;
    explicit Noise(uint32_t salt) : st(salt * 747796405u + 2891336453u) {}
    float Next() { st = st * 1664525u + 1013904223u; return ((st >> 9) & 0xFFFF) / 32768.0f - 1.0f; }
};

// A gunshot: a noise crack through a falling low-pass, and a low thump.
void Shot(Synth &o, float len, float bright, float thump, uint32_t salt)
{
    Noise n(salt);
    float lp = 0, lp2 = 0, ph = 0;
    for (size_t i = 0; i < o.N(); i++) {
        float t = i / kRate;
        // len sets the decay only and may be shorter than the buffer, as in DogBite with 0.08 in a
        // 0.18 s buffer.
        float env = std::exp(-t / (len * 0.25f));
        // Opens the low-pass at the start and closes it as the shot fades. A bright above 1 holds
        // it fully open for a while: 1.4 lasts about 19 ms. The cap keeps the filter factor at
        // 0.95 or less.
        float a = std::min(1.0f, bright * std::exp(-t * 18));
        lp += (n.Next() - lp) * (0.15f + 0.8f * a);
        lp2 += (lp - lp2) * 0.5f;
        float f = 90 * thump * std::exp(-t * 8) + 40;
        // The pitch changes with each sample, so phase is summed step by step; the sine of f * t
        // would give the wrong pitch during the fall. With thump 0.7 it drops from 103 Hz towards
        // 40.
        ph += kTau * f / kRate;
        o.s[i] += 1.2f * lp2 * env + 0.8f * thump * std::sin(ph) * std::exp(-t / (len * 0.3f));
    }
}

// A voice-like shout or scream: a buzzing source through two formants.
void Voice(Synth &o, float f0, float f1, float fA, float fB, float vib, uint32_t salt, float rough = 0.2f,
           int syllables = 1)
{
    Noise n(salt);
    Reso ra, rb;
    float ph = 0;
    size_t N = o.N();
    for (size_t i = 0; i < N; i++) {
        float t = (float)i / N;
        // Position within the current syllable, from 0 to 1: with two syllables t = 0.75 gives
        // 0.5. It restarts formants and envelope, while the glide from f0 to f1 follows t over the
        // whole sound.
        float syl = syllables > 1 ? std::fmod(t * syllables, 1.0f) : t;
        // The vibrato counts samples and not t, so it stays at 6 Hz for any length. Its depth is 6
        // percent of f0 times vib: 170 Hz at 0.5 swings by about 5 Hz.
        float f = f0 + (f1 - f0) * t + vib * f0 * 0.06f * std::sin(i * kTau * 6 / kRate);
        if (syllables > 1) f *= 1.0f + 0.15f * (1 - syl);
        ph += f / kRate;
        // Keeps the phase between 0 and 1, so that 2 * ph - 1 is a sawtooth from -1 to 1.
        ph -= std::floor(ph);
        float src = (2 * ph - 1) + rough * n.Next();
        float fa = fA * (0.85f + 0.3f * syl), fb = fB * (1.1f - 0.2f * syl);
        ra.Set(fa, 90); rb.Set(fb, 140);
        float y = 2.2f * ra.Run(src) + 1.6f * rb.Run(src);
        // Fades each syllable in over its first 1/25 and out over its last 1/6, so the jump of syl
        // back to 0 happens in silence. A single syllable replaces this with one long decay on the
        // next line.
        float env = std::min(1.0f, syl * 25) * std::min(1.0f, (1 - syl) * 6);
        if (syllables == 1) env = std::min(1.0f, t * 30) * std::pow(1 - t, 0.6f);
        o.s[i] += y * env;
    }
}

// A bark: short noisy voice bursts with a falling pitch.
void Bark(Synth &o, int barks, float pitch, uint32_t salt)
{
    Noise n(salt);
    Reso r;
    float ph = 0;
    // barks must be at least 1. Samples left over by the division start another cycle, but the
    // envelope begins at 0: two barks in 3521 samples leave one, and it is silent.
    size_t per = o.N() / barks;
    for (size_t i = 0; i < o.N(); i++) {
        float t = (float)(i % per) / per;
        float f = pitch * (1.3f - 0.6f * t);
        ph += f / kRate; ph -= std::floor(ph);
        r.Set(900 - 400 * t, 250);
        float src = (2 * ph - 1) * 0.7f + 0.6f * n.Next();
        // The voice stops at 55 percent of each slot, and the remainder is the pause between
        // barks.
        float env = t < 0.55f ? std::min(1.0f, t * 40) * (1 - t / 0.55f) : 0;
        o.s[i] += 3.0f * r.Run(src) * env;
    }
}

// Rumbling slide for doors and moving stone, with a thud at start or end.
void Slide(Synth &o, float pitch, bool thudEnd, float grind, uint32_t salt)
{
    Noise n(salt);
    Reso r;
    float lp = 0, ph = 0;
    size_t N = o.N();
    for (size_t i = 0; i < N; i++) {
        float t = (float)i / N;
        r.Set(pitch * (1 + 0.3f * std::sin(t * 9)), 60);
        lp += (n.Next() - lp) * 0.2f;
        // grind sets how much of the loudness pulses at 23 Hz: at 0 it stays at 0.4, at 1 it
        // swings between 0.4 and 1.
        float body = r.Run(lp) * 4 * (0.4f + grind * 0.6f * (0.5f + 0.5f * std::sin(i * kTau * 23 / kRate)));
        float env = std::min(1.0f, t * 12) * std::min(1.0f, (1 - t) * 8);
        // Time since the thud began, as a share of the sound. With thudEnd it is negative until
        // 0.85, and the next line keeps the thud silent until then.
        float thudT = thudEnd ? (t - 0.85f) : t;
        float thud = thudT >= 0 ? std::exp(-thudT * 40) : 0;
        ph += kTau * 70 / kRate;
        o.s[i] += body * env * 0.8f + thud * std::sin(ph) * 0.9f;
    }
}

// Rising or falling chime of pure tones, one after another.
void Chime(Synth &o, const std::vector<float> &notes, float ring)
{
    // notes must not be empty, or this divides by zero. The notes start evenly spaced but each
    // rings on to the end of the buffer, so they overlap. LevelDone has 5633 samples, so its notes
    // start at 0, 1408, 2816 and 4224.
    size_t per = o.N() / notes.size();
    for (size_t k = 0; k < notes.size(); k++)
        for (size_t i = k * per; i < o.N(); i++) {
            float t = (i - k * per) / kRate;
            float env = std::exp(-t / ring);
            // The overtone is slightly off twice the pitch, which makes the two tones drift
            // against each other.
            o.s[i] += 0.35f * env * (std::sin(kTau * notes[k] * t) + 0.3f * std::sin(kTau * notes[k] * 2.01f * t));
        }
}

// Metallic clank: inharmonic partials, fast decay.
void Clank(Synth &o, float base)
{
    const float parts[5] = {1.0f, 2.76f, 5.4f, 8.93f, 13.3f};
    for (size_t i = 0; i < o.N(); i++) {
        float t = i / kRate, v = 0;
        // Higher partials start weaker and die sooner: the decay rate runs from 8 for the first to
        // 32 for the last.
        for (int k = 0; k < 5; k++) v += std::sin(kTau * base * parts[k] * t) * std::exp(-t * (8 + 6 * k)) / (1 + k * 0.5f);
        o.s[i] += 0.7f * v;
    }
}

// Wet bubbling: amplitude-modulated low noise.
void Gurgle(Synth &o, uint32_t salt)
{
    Noise n(salt);
    Reso r;
    for (size_t i = 0; i < o.N(); i++) {
        float t = (float)i / o.N();
        r.Set(250 + 150 * std::sin(i * kTau * 3 / kRate), 80);
        // A slow 2 Hz sine shifts the phase of the 11 Hz pulse, so the bubbles come unevenly. The
        // factor stays between 0 and 1.
        float am = 0.5f + 0.5f * std::sin(i * kTau * 11 / kRate + 3 * std::sin(i * kTau * 2 / kRate));
        o.s[i] += 5 * r.Run(n.Next()) * am * (1 - t);
    }
}

std::vector<uint8_t> Finish(Synth &o, float gain = 1.0f)
{
    // The small start value keeps a silent buffer from dividing by zero; it comes out as all 128.
    float peak = 1e-6f;
    for (float v : o.s) peak = std::max(peak, std::fabs(v));
    std::vector<uint8_t> out(o.N());
    // Scales the loudest sample to 0.9 * gain, so levels inside a generator matter only relative
    // to each other. At gain 1 the bytes lie between 29 and 227.
    float k = 0.9f * gain / peak;
    for (size_t i = 0; i < o.N(); i++) {
        float v = o.s[i] * k;
        // Written as i + 40 because the sizes are unsigned and N() - 40 would wrap for a very
        // short buffer. The ramp goes from 40/40 down to 1/40.
        if (i + 40 >= o.N()) v *= (o.N() - i) / 40.0f; // no click at the end
        int x = (int)std::lround(128 + 110 * v);
        // The lower bound is 1, so the byte 0 never appears in the output.
        out[i] = (uint8_t)std::max(1, std::min(255, x));
    }
    return out;
}

// Gurgle_ has its underscore because the function Gurgle is in the same namespace and the two
// names would clash.
enum Role {
    Alert, DogAlert, DoorClose, DoorOpen, MgShot, PistolShot, ChainShot, EliteAlert, BossAlert, BossDeath,
    BossShot, EliteShot, Scream, Other, PushWall, DogDeath, MutantDeath, BigAlert, BigDeath, EliteDeath,
    EnemyShot, Gurgle_, FireAlert, DocDeath, DocAlert, FireDeath, OfficerAlert, OfficerDeath, DogBite, LevelDone,
    ArmourClank, HeroYell, RocketAlert, RocketDeath, Pickup, Explosion,
};

// The variant matters only for roles whose case in Make reads v, such as Scream, BossAlert and
// Other; elsewhere it has no effect.
struct Def { Role role; int variant; };

Def FirstDef(int n)
{
    // The position in the table is the sound number, so an entry inserted in the middle shifts all
    // those after it. The size also appears in the bounds test below and has to change with it.
    static const Def t[46] = {
        {Alert, 0}, {DogAlert, 0}, {DoorClose, 0}, {DoorOpen, 0}, {MgShot, 0}, {PistolShot, 0}, {ChainShot, 0},
        {EliteAlert, 0}, {BossAlert, 0}, {BossDeath, 0}, {BossShot, 0}, {EliteShot, 0}, {Scream, 0}, {Scream, 1},
        {Other, 0}, {PushWall, 0}, {DogDeath, 0}, {MutantDeath, 0}, {BigAlert, 0}, {BigDeath, 0}, {EliteDeath, 0},
        {EnemyShot, 0}, {Gurgle_, 0}, {FireAlert, 0}, {DocDeath, 0}, {DocAlert, 0}, {FireDeath, 0},
        {OfficerAlert, 0}, {OfficerDeath, 0}, {DogBite, 0}, {LevelDone, 0}, {ArmourClank, 0}, {HeroYell, 0},
        {BigDeath, 1}, {Scream, 2}, {Scream, 3}, {RocketDeath, 0}, {RocketAlert, 0}, {RocketAlert, 1}, {Scream, 4},
        {Scream, 5}, {Scream, 6}, {Scream, 7}, {BossAlert, 1}, {BossDeath, 1}, {RocketDeath, 1},
    };
    return n >= 0 && n < 46 ? t[n] : Def{Other, n};
}

// The numbering is separate from that of FirstDef: sound 1 is DogAlert there and Other here. A
// number outside the table becomes Other with that number as its variant.
Def SecondDef(int n)
{
    static const Def t[39] = {
        {Alert, 0}, {Other, 1}, {DoorClose, 0}, {DoorOpen, 0}, {MgShot, 0}, {PistolShot, 0}, {ChainShot, 0},
        {EliteAlert, 0}, {BossShot, 0}, {EliteShot, 0}, {Scream, 0}, {Scream, 1}, {Other, 0}, {PushWall, 0},
        {Other, 2}, {MutantDeath, 0}, {EliteDeath, 0}, {EnemyShot, 0}, {Gurgle_, 0}, {Explosion, 0},
        {Other, 3}, {Other, 4}, {LevelDone, 0}, {Scream, 2}, {Scream, 3}, {Scream, 7}, {Scream, 4}, {Scream, 5},
        {Scream, 6}, {BossAlert, 0}, {BigAlert, 0}, {RocketAlert, 0}, {FireAlert, 0}, {BossDeath, 0},
        {BigDeath, 0}, {RocketDeath, 0}, {OfficerAlert, 0}, {DogBite, 0}, {Pickup, 0},
    };
    return n >= 0 && n < 39 ? t[n] : Def{Other, n};
}

// The shot cases give the length twice, to size the buffer and to set the decay, so both values
// have to change together to keep the shape.
std::vector<uint8_t> Make(Def d, uint32_t salt)
{
    int v = d.variant;
    switch (d.role) {
    case PistolShot: { Synth o(0.35f); Shot(o, 0.35f, 1.0f, 0.7f, salt); return Finish(o); }
    case MgShot: { Synth o(0.22f); Shot(o, 0.22f, 1.2f, 0.5f, salt); return Finish(o); }
    case ChainShot: { Synth o(0.16f); Shot(o, 0.16f, 1.4f, 0.4f, salt); return Finish(o); }
    case EnemyShot: { Synth o(0.32f); Shot(o, 0.32f, 0.8f, 0.8f, salt); return Finish(o, 0.9f); }
    case EliteShot: { Synth o(0.25f); Shot(o, 0.25f, 1.3f, 0.6f, salt); return Finish(o, 0.9f); }
    case BossShot: { Synth o(0.3f); Shot(o, 0.3f, 0.6f, 1.2f, salt); return Finish(o); }
    case Explosion: { Synth o(0.9f); Shot(o, 0.9f, 0.5f, 1.5f, salt); return Finish(o); }
    case DoorOpen: { Synth o(0.75f); Slide(o, 180, false, 0.3f, salt); return Finish(o, 0.8f); }
    case DoorClose: { Synth o(0.6f); Slide(o, 150, true, 0.3f, salt); return Finish(o, 0.8f); }
    case PushWall: { Synth o(1.4f); Slide(o, 90, false, 1.0f, salt); return Finish(o, 0.9f); }
    case Alert: { Synth o(0.45f); Voice(o, 170, 150, 700, 1200, 0.5f, salt, 0.25f, 2); return Finish(o); }
    case EliteAlert: { Synth o(0.5f); Voice(o, 130, 115, 600, 1000, 0.3f, salt, 0.3f, 2); return Finish(o); }
    case OfficerAlert: { Synth o(0.4f); Voice(o, 230, 200, 800, 1500, 0.6f, salt, 0.2f, 2); return Finish(o); }
    case BossAlert: { Synth o(0.8f); Voice(o, 85 + v * 20, 70 + v * 15, 500, 900, 0.4f, salt, 0.35f, 2); return Finish(o); }
    case BigAlert: { Synth o(0.9f); Voice(o, 75, 95, 450, 800, 1.0f, salt, 0.4f, 3); return Finish(o); }
    case FireAlert: { Synth o(0.8f); Voice(o, 110, 60, 400, 1100, 1.5f, salt, 0.6f, 1); return Finish(o); }
    case DocAlert: { Synth o(0.6f); Voice(o, 200, 260, 750, 1700, 0.8f, salt, 0.15f, 3); return Finish(o); }
    case RocketAlert: { Synth o(0.6f); Voice(o, 140 + v * 40, 120 + v * 30, 650, 1150, 0.5f, salt, 0.3f, 2); return Finish(o); }
    // The variant moves length, pitch, formants and vibrato together. Variant 5 lasts 0.71 s,
    // falls from 340 to 185 Hz, has formants at 1050 and 1480 and a vibrato of 2.5.
    case Scream: {
        float p = 300 + 40 * (v % 4), q = 110 + 15 * v;
        Synth o(0.55f + 0.08f * (v % 3));
        Voice(o, p, q, 750 + 60 * v, 1300 + 90 * (v % 3), 1.0f + 0.3f * v, salt, 0.25f, 1);
        return Finish(o);
    }
    case EliteDeath: { Synth o(0.7f); Voice(o, 240, 90, 650, 1100, 1.2f, salt, 0.3f); return Finish(o); }
    case OfficerDeath: { Synth o(0.65f); Voice(o, 380, 150, 850, 1600, 1.0f, salt, 0.2f); return Finish(o); }
    case MutantDeath: { Synth o(0.8f); Voice(o, 160, 60, 500, 900, 2.0f, salt, 0.6f); return Finish(o); }
    case DocDeath: { Synth o(0.9f); Voice(o, 320, 120, 800, 1700, 1.5f, salt, 0.2f); return Finish(o); }
    case FireDeath: { Synth o(1.1f); Voice(o, 140, 40, 450, 1000, 2.0f, salt, 0.7f); return Finish(o); }
    case BossDeath: { Synth o(1.1f); Voice(o, 130 + v * 30, 45, 500, 850, 1.2f, salt, 0.4f); return Finish(o); }
    case BigDeath: { Synth o(1.2f); Voice(o, 110 + v * 25, 40, 420, 780, 1.6f, salt, 0.5f); return Finish(o); }
    case RocketDeath: { Synth o(1.0f); Voice(o, 200 + v * 40, 70, 600, 1200, 1.3f, salt, 0.35f); return Finish(o); }
    case DogAlert: { Synth o(0.5f); Bark(o, 2, 420, salt); return Finish(o); }
    case DogDeath: { Synth o(0.6f); Voice(o, 700, 300, 1200, 2200, 2.0f, salt, 0.4f); return Finish(o); }
    // Shot adds to the bark already in the buffer. Its thump of 0 leaves only the noise crack, and
    // salt + 1 gives it a noise sequence other than the bark's.
    case DogBite: { Synth o(0.18f); Bark(o, 1, 600, salt); Shot(o, 0.08f, 1.5f, 0.0f, salt + 1); return Finish(o); }
    case Gurgle_: { Synth o(0.7f); Gurgle(o, salt); return Finish(o, 0.8f); }
    case ArmourClank: { Synth o(0.35f); Clank(o, 420); return Finish(o, 0.8f); }
    case LevelDone: { Synth o(0.8f); Chime(o, {523, 659, 784, 1047}, 0.25f); return Finish(o, 0.8f); }
    case HeroYell: { Synth o(0.7f); Voice(o, 180, 300, 750, 1300, 0.5f, salt, 0.2f); return Finish(o); }
    case Pickup: { Synth o(0.35f); Chime(o, {880, 1175}, 0.12f); return Finish(o, 0.7f); }
    case Other:
    default: {
        // unnamed slots: a short, distinct blip sweep so every entry is audible
        Synth o(0.2f + 0.02f * (v % 5));
        float ph = 0;
        for (size_t i = 0; i < o.N(); i++) {
            float t = (float)i / o.N();
            // Variant 1 lasts 0.22 s and sweeps from 400 to 800 Hz; each further variant starts
            // 100 Hz higher.
            ph += kTau * (300 + 100 * v + 400 * t) / kRate;
            o.s[i] = std::sin(ph) * (1 - t);
        }
        return Finish(o, 0.6f);
    }
    }
}

} // namespace

// The salt depends only on game and number, so repeated builds match. Number 3 gives 1051 for
// First and 1551 for Second, so a role at the same number in both games still gets different
// noise.
std::vector<uint8_t> SoundDigitized(Game game, int n)
{
    Def d = game == Game::First ? FirstDef(n) : SecondDef(n);
    return Make(d, 1000u + (uint32_t)n * 17u + (game == Game::First ? 0u : 500u));
}

} // namespace mk
