// Songs: short looping tunes composed by rule from a key, a chord
// progression and a variation number, played on OPL2 channels 1 .. 8 (lead, second
// voice, bass, two chord voices, and bass drum, snare and hi-hat voices).
#include "art_common.h"

namespace mk {

namespace {

struct Patch { uint8_t m20, c20, m40, c40, m60, c60, m80, c80, mE0, cE0, c0; };

const Patch kBrass = {0x21, 0x21, 0x1A, 0x04, 0x85, 0x74, 0x27, 0x26, 0x00, 0x00, 0x0A};
const Patch kFlute = {0x61, 0x21, 0x2A, 0x06, 0x75, 0x64, 0x17, 0x17, 0x00, 0x00, 0x06};
const Patch kOrgan = {0x22, 0x21, 0x20, 0x05, 0xF3, 0xF3, 0x14, 0x14, 0x00, 0x01, 0x01};
const Patch kSquare = {0x21, 0x22, 0x12, 0x06, 0xF3, 0xF2, 0x25, 0x26, 0x01, 0x00, 0x0C};
const Patch kBell = {0x07, 0x01, 0x18, 0x04, 0xF3, 0xF2, 0x23, 0x24, 0x00, 0x00, 0x06};
const Patch kBass = {0x01, 0x01, 0x12, 0x02, 0xF5, 0xF4, 0x55, 0x56, 0x00, 0x00, 0x0C};
const Patch kPad = {0x21, 0x22, 0x24, 0x0E, 0x63, 0x53, 0x14, 0x15, 0x00, 0x00, 0x08};
const Patch kKick = {0x00, 0x00, 0x0B, 0x00, 0xF8, 0xF6, 0x3F, 0x38, 0x00, 0x00, 0x08};
const Patch kSnare = {0x0F, 0x01, 0x00, 0x04, 0xF8, 0xF7, 0x0F, 0x3A, 0x00, 0x00, 0x0E};
const Patch kHat = {0x0F, 0x0E, 0x00, 0x0A, 0xFA, 0xFA, 0x0F, 0x5C, 0x00, 0x00, 0x0E};

const int kModOff[9] = {0x00, 0x01, 0x02, 0x08, 0x09, 0x0A, 0x10, 0x11, 0x12};

struct Ev { int step, order, reg, val; };

struct Song {
    std::vector<Ev> ev;
    int steps = 0;
    void Set(int step, int order, int reg, int val) { ev.push_back({step, order, reg, val}); }
    void SetupPatch(int ch, const Patch &p)
    {
        // eight voices share the output: each is set quieter by its role
        static const int quieter[9] = {0, 12, 18, 8, 16, 16, 4, 10, 12};
        int m = kModOff[ch], c = m + 3;
        int level = std::min(63, (p.c40 & 63) + quieter[ch]) | (p.c40 & 0xC0);
        Set(0, 0, 0x20 + m, p.m20); Set(0, 0, 0x20 + c, p.c20);
        Set(0, 0, 0x40 + m, p.m40); Set(0, 0, 0x40 + c, level);
        Set(0, 0, 0x60 + m, p.m60); Set(0, 0, 0x60 + c, p.c60);
        Set(0, 0, 0x80 + m, p.m80); Set(0, 0, 0x80 + c, p.c80);
        Set(0, 0, 0xE0 + m, p.mE0); Set(0, 0, 0xE0 + c, p.cE0);
        Set(0, 0, 0xC0 + ch, p.c0);
        Set(0, 0, 0xB0 + ch, 0);
    }
    // A note on channel ch from step s for d steps (MIDI note number).
    void Note(int ch, int s, int d, int midi)
    {
        float hz = 440.0f * std::pow(2.0f, (midi - 69) / 12.0f);
        int b = 0;
        int f = 0;
        for (b = 0; b < 8; b++) {
            f = (int)std::lround(hz * std::pow(2.0f, 20 - b) / 49716.0f);
            if (f < 1024) break;
        }
        b = std::min(b, 7);
        f = std::max(1, std::min(1023, f));
        // key off first at the start step (a new note re-attacks), then on
        Set(s, 1, 0xB0 + ch, (b << 2) | (f >> 8));
        Set(s, 2, 0xA0 + ch, f & 0xFF);
        Set(s, 3, 0xB0 + ch, 0x20 | (b << 2) | (f >> 8));
        Set(s + d, 0, 0xB0 + ch, (b << 2) | (f >> 8));
    }
};

struct Tune {
    int bpm, root;
    bool minor;
    int prog;           // progression index
    const Patch *lead;
    const Patch *second;
    int drums;          // 0 none, 1 march, 2 rock, 3 light
    int bass;           // 0 roots, 1 root-fifth, 2 octave pulse, 3 walking
    uint32_t salt;
    int bars;
};

const int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};
const int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};
const int kProgs[8][4] = {
    {0, 5, 2, 6}, {0, 3, 4, 0}, {0, 6, 5, 6}, {0, 3, 5, 4}, // minor-flavoured
    {0, 4, 5, 3}, {0, 3, 4, 0}, {0, 5, 3, 4}, {0, 3, 0, 4}, // major-flavoured
};
const int kRhythms[8][8] = {
    {4, 4, 4, 4, 0}, {2, 2, 4, 2, 2, 4, 0}, {6, 2, 4, 4, 0}, {3, 3, 2, 4, 4, 0},
    {2, 2, 2, 2, 8, 0}, {4, 2, 2, 4, 4, 0}, {8, 4, 4, 0}, {2, 2, 2, 2, 4, 4, 0},
};

int ScaleNote(const Tune &sp, int degree)
{
    const int *sc = sp.minor ? kMinor : kMajor;
    int oct = degree >= 0 ? degree / 7 : (degree - 6) / 7;
    int d = degree - oct * 7;
    return sp.root + 12 * oct + sc[d];
}

std::vector<uint8_t> Compose(const Tune &sp)
{
    Song s;
    int stepTicks = std::max(20, 700 * 60 / (sp.bpm * 4));
    s.steps = sp.bars * 16;
    s.SetupPatch(1, *sp.lead);
    s.SetupPatch(2, *sp.second);
    s.SetupPatch(3, kBass);
    s.SetupPatch(4, kPad);
    s.SetupPatch(5, kPad);
    s.SetupPatch(6, kKick);
    s.SetupPatch(7, kSnare);
    s.SetupPatch(8, kHat);
    Rng r(sp.salt);
    // Sections of eight bars: A, then B on a neighbouring progression. In
    // each, bars 4 and 5 repeat bars 0 and 1 and the last bar comes home.
    std::vector<int> phraseRhythm;
    for (int b = 0; b < 8; b++) phraseRhythm.push_back(r.Range(8));
    std::vector<std::vector<int>> melody(sp.bars);
    int deg = 7; // start an octave up in the scale
    for (int bar = 0; bar < sp.bars; bar++) {
        int sec = bar / 8, lb = bar % 8;
        int progIndex = (sec & 1) ? (sp.prog & 4) + ((sp.prog + 1) & 3) : sp.prog;
        const int *prog = kProgs[progIndex];
        int chord = prog[lb % 4];
        bool repeat = lb >= 4 && lb < 6;
        const int *rh = kRhythms[phraseRhythm[(lb % 4) + 4 * (sec & 1)]];
        bool last = lb == 7 || bar == sp.bars - 1;
        if (last) rh = kRhythms[6];
        int step = bar * 16;
        int k = 0;
        for (int i = 0; rh[i]; i++, k++) {
            int d;
            if (repeat && k < (int)melody[bar - 4].size()) d = melody[bar - 4][k];
            else if (last && rh[i + 1] == 0) d = (sec & 1) || bar == sp.bars - 1 ? 7 : 11; // home, or a half close
            else {
                bool strong = (step % 8) == 0;
                if (strong) {
                    // nearest chord tone to where the tune is
                    int best = deg, bd = 99;
                    for (int o = 0; o < 3; o++)
                        for (int t = 0; t < 3; t++) {
                            int cand = chord + 2 * t + 7 * o;
                            if (std::abs(cand - deg) < bd && cand >= 4 && cand <= 13) { bd = std::abs(cand - deg); best = cand; }
                        }
                    d = best;
                } else {
                    int mv = r.Range(5) - 2;
                    if (mv == 0) mv = (r.Range(2) ? 1 : -1);
                    d = std::max(3, std::min(13, deg + mv));
                }
            }
            melody[bar].push_back(d);
            deg = d;
            s.Note(1, step, std::max(1, rh[i] - (rh[i] > 2 ? 1 : 0)), ScaleNote(sp, d) + 12);
            // second voice: a third below on long notes, else follows the chord
            if (rh[i] >= 4) s.Note(2, step, rh[i] - 1, ScaleNote(sp, d - 2) + 12);
            step += rh[i];
        }
        // chord voices
        int bs = bar * 16;
        s.Note(4, bs, 15, ScaleNote(sp, chord + 2));
        s.Note(5, bs, 15, ScaleNote(sp, chord + 4));
        // bass
        int rootN = ScaleNote(sp, chord) - 12, fifth = ScaleNote(sp, chord + 4) - 12;
        switch (sp.bass) {
        case 0: s.Note(3, bs, 7, rootN); s.Note(3, bs + 8, 7, rootN); break;
        case 1: for (int q = 0; q < 4; q++) s.Note(3, bs + q * 4, 3, (q & 1) ? fifth : rootN); break;
        case 2: for (int q = 0; q < 8; q++) s.Note(3, bs + q * 2, 1, (q & 1) ? rootN + 12 : rootN); break;
        default: for (int q = 0; q < 4; q++) s.Note(3, bs + q * 4, 3, ScaleNote(sp, chord + (q * 2) % 7) - 12); break;
        }
        // drums
        for (int q = 0; q < 16; q++) {
            int st = bs + q;
            bool kick = false, snare = false, hat = false;
            switch (sp.drums) {
            case 1: kick = q % 8 == 0; snare = q % 4 == 2 || q == 14 || q == 15; hat = false; break;
            case 2: kick = q == 0 || q == 8 || q == 10; snare = q == 4 || q == 12; hat = q % 2 == 0; break;
            case 3: kick = q == 0; hat = q % 4 == 2; snare = q == 12; break;
            default: break;
            }
            if (kick) s.Note(6, st, 1, 36);
            if (snare) s.Note(7, st, 1, 60);
            if (hat) s.Note(8, st, 1, 96);
        }
    }
    // order by step, then within a step: key-offs, frequencies, key-ons
    std::stable_sort(s.ev.begin(), s.ev.end(), [](const Ev &a, const Ev &b) {
        return a.step != b.step ? a.step < b.step : a.order < b.order;
    });
    std::vector<uint8_t> out(2, 0);
    int totalSteps = s.steps;
    for (size_t i = 0; i < s.ev.size(); i++) {
        const Ev &e = s.ev[i];
        if (e.step >= totalSteps) continue; // key-offs past the loop point: the loop's start sets them up again
        int nextStep = totalSteps;
        for (size_t j = i + 1; j < s.ev.size(); j++)
            if (s.ev[j].step < totalSteps) { nextStep = s.ev[j].step; break; }
        int delay = (nextStep - e.step) * stepTicks;
        out.push_back((uint8_t)e.reg);
        out.push_back((uint8_t)e.val);
        out.push_back(delay & 0xFF);
        out.push_back((delay >> 8) & 0xFF);
    }
    size_t len = out.size() - 2;
    out[0] = len & 0xFF;
    out[1] = (len >> 8) & 0xFF;
    return out;
}

Tune FirstTune(int song)
{
    switch (song) {
    case 7: return {112, 50, true, 0, &kBrass, &kBrass, 1, 1, 7007, 16};   // title: a minor march
    case 14: return {92, 55, false, 6, &kFlute, &kBell, 3, 0, 1414, 16};   // menus: calm
    case 16: return {132, 60, false, 5, &kBrass, &kBell, 2, 2, 1616, 4};   // level done: fanfare
    case 24: return {120, 53, false, 4, &kBrass, &kOrgan, 2, 1, 2424, 8};  // victory
    case 23: return {140, 57, false, 7, &kSquare, &kBell, 3, 3, 2323, 8};  // high scores: jaunty
    case 0: return {100, 48, false, 6, &kOrgan, &kFlute, 3, 0, 100, 16};   // help pages
    }
    static const Patch *leads[5] = {&kSquare, &kBrass, &kFlute, &kOrgan, &kBell};
    Rng r(song * 97 + 5);
    Tune sp{};
    sp.bpm = 96 + r.Range(50);
    sp.root = 45 + r.Range(12);
    sp.minor = r.Range(3) != 0; // mostly dark, it is a fortress
    sp.prog = sp.minor ? r.Range(4) : 4 + r.Range(4);
    sp.lead = leads[r.Range(5)];
    sp.second = leads[r.Range(5)];
    sp.drums = 1 + r.Range(3);
    sp.bass = r.Range(4);
    sp.salt = 31000 + song * 131;
    sp.bars = 16;
    return sp;
}

Tune SecondTune(int song)
{
    switch (song) {
    case 23: return {108, 52, true, 3, &kBrass, &kOrgan, 1, 1, 9023, 16};  // title
    case 14: return {88, 57, false, 4, &kFlute, &kBell, 3, 0, 9014, 16};   // menus
    case 16: return {128, 62, false, 7, &kBrass, &kBell, 2, 2, 9016, 4};   // level done
    case 20: return {136, 55, false, 6, &kSquare, &kBell, 3, 3, 9020, 8};  // high scores
    }
    Tune sp = FirstTune(song + 40);
    sp.salt += 7777;
    return sp;
}

} // namespace

std::vector<uint8_t> SongChunk(Game game, int song)
{
    return Compose(game == Game::First ? FirstTune(song) : SecondTune(song));
}

} // namespace mk
