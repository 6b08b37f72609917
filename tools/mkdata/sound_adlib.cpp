// Audio file chunks: PC-speaker and AdLib effect records and the songs.
// Each effect has a role; the role picks an FM instrument and a pitch
// contour of frequency bytes (one per effect step of five music ticks).
#include "art_common.h"

namespace mk {

std::vector<uint8_t> SongChunk(Game game, int song); // sound_music.cpp

namespace {

// Low byte first. Put32 relies on this and sends the low half first, so 0x00012345 is stored as 45
// 23 01 00.
void Put16(std::vector<uint8_t> &v, int x) { v.push_back(x & 0xFF); v.push_back((x >> 8) & 0xFF); }
void Put32(std::vector<uint8_t> &v, uint32_t x) { Put16(v, x & 0xFFFF); Put16(v, x >> 16); }

// The numeric values feed the random seed in Make, so reordering the list changes the sound of the
// roles that draw random numbers.
enum Fx {
    FxBump, FxBlip, FxMenuMove, FxMenuStep, FxRefuse, FxNeedle, FxPlayerDies, FxDeath, FxShotChain, FxKey,
    FxDoorOpen, FxDoorClose, FxNothing, FxAlert, FxKnife, FxShotPistol, FxShotMg, FxBind, FxPickWeapon,
    FxAmmo, FxConfirm, FxFood, FxFirstAid, FxTreasure, FxGrin, FxBack, FxLevelDone, FxCount, FxCountEnd,
    FxExtraLife, FxPushWall, FxNothingCounted, FxPercent, FxEnemyShot, FxGurgle, FxFire, FxClank, FxYell,
    FxExplode, FxRocket, FxGodOn, FxGodOff, FxSpecial, FxDemoEnd, FxTired, FxSpark,
};

// What the variant changes depends on the role: Make may use it for pitch, length or block, or
// ignore it.
struct FxDef { Fx fx; int variant; };

// Maps an effect slot to its role. A slot without a case becomes FxBlip with its own number as
// variant, so slot 1 still gets a sound.
FxDef FirstFx(int n)
{
    switch (n) {
    case 0: return {FxBump, 0};
    case 4: return {FxMenuMove, 0};
    case 5: return {FxMenuStep, 0};
    case 6: return {FxRefuse, 0};
    case 8: return {FxNeedle, 0};
    case 9: return {FxPlayerDies, 0};
    case 10: return {FxDeath, 7};
    case 11: return {FxShotChain, 0};
    case 12: return {FxKey, 0};
    case 18: return {FxDoorOpen, 0};
    case 19: return {FxDoorClose, 0};
    case 20: return {FxNothing, 0};
    case 21: return {FxAlert, 0};
    // The remainder folds these slots onto a few variants, and equal variants sound the same: 25
    // and 73 both give 1, while 22 and 78 both give 6.
    case 22: case 25: case 29: case 73: case 74: case 76: case 77: case 78: return {FxDeath, n % 8};
    case 23: return {FxKnife, 0};
    case 24: return {FxShotPistol, 0};
    case 26: return {FxShotMg, 0};
    case 28: return {FxBind, 0};
    case 30: return {FxPickWeapon, 0};
    case 31: return {FxAmmo, 0};
    case 32: return {FxConfirm, 0};
    case 33: return {FxFood, 0};
    case 34: return {FxFirstAid, 0};
    case 35: return {FxTreasure, 0};
    case 36: return {FxTreasure, 1};
    case 37: return {FxTreasure, 2};
    case 45: return {FxTreasure, 3};
    case 38: return {FxGrin, 0};
    case 39: return {FxBack, 0};
    case 40: return {FxLevelDone, 0};
    case 41: return {FxAlert, 5};
    case 42: return {FxCount, 0};
    case 43: return {FxCountEnd, 0};
    case 44: return {FxExtraLife, 0};
    case 46: return {FxPushWall, 0};
    case 47: return {FxNothingCounted, 0};
    case 48: return {FxPercent, 0};
    // These pass the full slot number, so length and pitch spread over more variants than with the
    // remainder used above.
    case 50: case 52: case 54: case 56: case 57: case 63: case 65: case 67: case 75: case 79: case 83: case 84:
        return {FxDeath, n};
    case 51: case 53: case 55: case 62: case 64: case 66: case 80: case 81: case 82: return {FxAlert, n};
    case 58: return {FxEnemyShot, 0};
    case 59: return {FxEnemyShot, 1};
    case 60: return {FxEnemyShot, 2};
    case 61: return {FxGurgle, 0};
    case 68: return {FxKnife, 1};
    case 69: return {FxFire, 0};
    case 70: return {FxClank, 0};
    case 72: return {FxYell, 0};
    case 85: return {FxRocket, 0};
    case 86: return {FxExplode, 0};
    }
    return {FxBlip, n};
}

// Lists only the slots that differ from First and hands the rest to FirstFx. The switch has to
// come first: slot 8 is FxRocket here but FxNeedle there.
FxDef SecondFx(int n)
{
    switch (n) {
    case 1: return {FxExplode, 0};
    case 3: return {FxAlert, 3};
    case 65: case 70: case 72: case 75: return {FxAlert, n};
    case 8: case 78: return {FxRocket, n};
    case 69: return {FxSpark, 0};
    case 29: case 22: case 25: case 50: case 53: case 54: case 55: case 63: case 57: return {FxDeath, n};
    case 77: case 71: case 74: case 73: case 76: return {FxDeath, n};
    case 80: return {FxTired, 0};
    case 64: return {FxAmmo, 1};
    case 79: return {FxSpecial, 0};
    case 44: return {FxDemoEnd, 0};
    case 43: return {FxGodOn, 0};
    case 47: return {FxGodOff, 0};
    }
    FxDef d = FirstFx(n);
    return d;
}

// AudioChunk copies these ten bytes in this order to the front of the 16-byte instrument block.
// The pairs are modulator then carrier, and a level byte attenuates, so 0x00 is the loudest.
struct Inst { uint8_t b[10]; };

// Instrument bytes: 0x20/0x23 characteristic, 0x40/0x43 level, 0x60/0x63
// attack/decay, 0x80/0x83 sustain/release, 0xE0/0xE3 waveform.
const Inst kTone = {{0x21, 0x21, 0x1C, 0x00, 0xF3, 0xF2, 0x24, 0x25, 0x00, 0x00}};   // clean square-ish
const Inst kBell = {{0x07, 0x01, 0x16, 0x00, 0xF5, 0xF3, 0x34, 0x35, 0x00, 0x00}};   // bright chime
const Inst kNoise = {{0x0F, 0x01, 0x00, 0x00, 0xF8, 0xF6, 0x0F, 0x2A, 0x00, 0x00}};  // harsh burst
const Inst kBuzz = {{0x2C, 0x21, 0x08, 0x00, 0xF4, 0xF4, 0x16, 0x17, 0x01, 0x00}};   // growl
const Inst kLow = {{0x01, 0x01, 0x10, 0x00, 0xF6, 0xF4, 0x1F, 0x1F, 0x00, 0x00}};    // thump
const Inst kVoice = {{0x22, 0x21, 0x0D, 0x02, 0xD4, 0xC4, 0x13, 0x14, 0x02, 0x00}};  // nasal shout
const Inst kSoft = {{0x61, 0x21, 0x28, 0x02, 0xB4, 0xA3, 0x14, 0x15, 0x00, 0x00}};   // soft flute

// One entry of f is one effect step, and 0 means silence in either unit. Tune turns Hz into
// F-numbers, so code after it can treat f as bytes.
struct Effect {
    Inst inst;
    int block;
    int priority;
    std::vector<float> f; // F-numbers, or pitches in Hz when hz is set
    bool hz = false;
};

// Glide from a to b over n steps.
void Glide(std::vector<float> &f, float a, float b, int n)
{
    // Both ends are included: 180 to 120 over 4 steps gives 180, 160, 140, 120. The max keeps a
    // single step from dividing by zero and yields just a.
    for (int i = 0; i < n; i++) f.push_back(a + (b - a) * i / std::max(1, n - 1));
}
void Hold(std::vector<float> &f, float v, int n) { for (int i = 0; i < n; i++) f.push_back(v); }
void Rest(std::vector<float> &f, int n) { for (int i = 0; i < n; i++) f.push_back(0); }

// Notes given in Hz: pick the lowest block that keeps every F-number within
// the byte an effect step carries (multiplier 1).
void Tune(Effect &e)
{
    // Contours already written as F-numbers keep the block chosen in Make.
    if (!e.hz) return;
    float top = 1;
    for (float v : e.f) top = std::max(top, v);
    // An F-number is Hz * 2^(20 - block) / 49716. For 660 Hz block 5 gives about 435, too large
    // for a byte, and block 6 gives 217.5, stored as 218. The lowest fitting block leaves the
    // largest numbers and so the least rounding error.
    int b = 0;
    while (b < 7 && top * std::pow(2.0f, (float)(20 - b)) / 49716.0f > 255.0f) b++;
    // Replaces the block given in Make. One block serves the whole effect, so its highest note
    // decides: FxKey peaks at 1047 Hz, which needs block 7, and its notes become 86, 129 and 173.
    e.block = b;
    // Rests stay at 0, and a sounding note is held at 1 or more so that rounding cannot turn it
    // into a rest.
    for (float &v : e.f)
        if (v > 0) v = std::max(1.0f, (float)std::round(v * std::pow(2.0f, (float)(20 - b)) / 49716.0f));
    e.hz = false;
}

// Builds the contour for one role and then finishes it in a fixed order: fill if empty, tune,
// clamp. AudioChunk uses the result for both the speaker and the AdLib record.
Effect Make(FxDef d)
{
    // The braces leave hz at its default of false. Each case assigns a whole new Effect, so hz =
    // true has to come after that assignment or it would be lost.
    Effect e{kTone, 4, 10, {}};
    int v = d.variant;
    // Seeded from role and variant alone, so every build gives the same bytes. Only FxGurgle and
    // FxSpark draw from it.
    Rng r(100 + v * 7 + (int)d.fx * 31);
    switch (d.fx) {
    case FxBump: e = {kLow, 2, 1, {}}; Glide(e.f, 180, 120, 4); break;
    case FxMenuMove: e = {kBell, 5, 5, {}}; e.hz = true; Hold(e.f, 660, 3); break;
    case FxMenuStep: e = {kBell, 5, 5, {}}; e.hz = true; Hold(e.f, 880, 2); break;
    case FxRefuse: e = {kBuzz, 3, 20, {}}; Hold(e.f, 160, 5); Rest(e.f, 1); Hold(e.f, 130, 6); break;
    case FxNeedle: e = {kSoft, 6, 30, {}}; Glide(e.f, 140, 240, 10); break;
    case FxPlayerDies: e = {kVoice, 4, 99, {}}; Glide(e.f, 250, 60, 50); break;
    // Variant 7 gives block 5, a fall from 246 towards 89 and 29 steps, with a sine wobble of 10
    // either way. The cast to a byte comes before the final clamp, so the ranges of a and b must
    // leave room for the wobble.
    case FxDeath: {
        e = {kVoice, 4 + (v % 2), 40, {}};
        float a = 230 + (v * 13) % 25, b = 80 + (v * 7) % 40;
        int n = 22 + (v * 5) % 14;
        for (int i = 0; i < n; i++) e.f.push_back((uint8_t)(a + (b - a) * i / n + 10 * std::sin(i * 0.9f)));
        break;
    }
    // Two calls with a rest between them. Variant 5 gives block 4 and p = 205: six steps at 205,
    // one silent, then a glide from 235 to 185. Variants divisible by 3 use block 5.
    case FxAlert: {
        e = {kVoice, 4 + (v % 3 == 0), 30, {}};
        int p = 150 + (v * 11) % 80;
        Hold(e.f, p, 6); Rest(e.f, 1); Glide(e.f, p + 30, p - 20, 8);
        break;
    }
    case FxShotPistol: e = {kNoise, 4, 25, {}}; Glide(e.f, 200, 120, 6); break;
    case FxShotMg: e = {kNoise, 5, 25, {}}; Glide(e.f, 180, 130, 4); break;
    case FxShotChain: e = {kNoise, 5, 25, {}}; Glide(e.f, 220, 160, 3); break;
    case FxEnemyShot: e = {kNoise, 4 - (v == 1), 20, {}}; Glide(e.f, 190 - v * 10, 110, 5); break;
    case FxKnife: e = {kNoise, 6, 25, {}}; Glide(e.f, 120 + v * 40, 220, 4); break;
    case FxKey: e = {kBell, 5, 40, {}}; e.hz = true; Hold(e.f, 523, 4); Hold(e.f, 784, 4); Hold(e.f, 1047, 6); break;
    case FxDoorOpen: e = {kLow, 2, 15, {}}; Glide(e.f, 90, 200, 24); break;
    case FxDoorClose: e = {kLow, 2, 15, {}}; Glide(e.f, 200, 90, 20); Rest(e.f, 1); Hold(e.f, 80, 3); break;
    case FxNothing: e = {kBuzz, 2, 5, {}}; Hold(e.f, 140, 5); break;
    case FxBind: e = {kBell, 6, 5, {}}; e.hz = true; Hold(e.f, 1000, 3); break;
    case FxPickWeapon: e = {kTone, 4, 45, {}}; for (int k : {196, 247, 147 * 2 - 40, 255}) Hold(e.f, k, 4); break;
    case FxAmmo: e = {kBell, 4 + v, 35, {}}; Hold(e.f, 180, 3); Rest(e.f, 1); Hold(e.f, 230, 4); break;
    case FxConfirm: e = {kNoise, 5, 10, {}}; Glide(e.f, 200, 140, 4); break;
    case FxFood: e = {kSoft, 5, 35, {}}; Glide(e.f, 130, 200, 8); Glide(e.f, 170, 230, 6); break;
    case FxFirstAid: e = {kSoft, 5, 35, {}}; for (int k : {150, 190, 225}) Hold(e.f, k, 4); break;
    // Plays v + 2 notes of the chord, then holds the last one for 6 steps: variant 0 is 523, 659
    // and a long 659. The bound k < 4 and the min keep larger variants inside the array, so
    // variants 2 and 3 give the same notes.
    case FxTreasure: {
        e = {kBell, 5, 35, {}}; e.hz = true;
        const int notes[4] = {523, 659, 784, 1047};
        for (int k = 0; k <= v + 1 && k < 4; k++) Hold(e.f, notes[k], 3);
        Hold(e.f, notes[std::min(3, v + 1)], 6);
        break;
    }
    case FxGrin: e = {kTone, 4, 50, {}}; for (int k : {150, 190, 225, 150, 190, 225, 255}) Hold(e.f, k, 5); Hold(e.f, 255, 20); break;
    case FxBack: e = {kBell, 4, 5, {}}; Hold(e.f, 200, 3); Hold(e.f, 150, 4); break;
    case FxLevelDone: e = {kBell, 5, 99, {}}; e.hz = true; for (int k : {392, 523, 659, 784}) Hold(e.f, k, 6); Hold(e.f, 784, 18); break;
    case FxCount: e = {kBell, 6, 20, {}}; e.hz = true; Hold(e.f, 1200, 3); break;
    case FxCountEnd: e = {kBell, 5, 20, {}}; e.hz = true; Hold(e.f, 784, 6); Hold(e.f, 523, 10); break;
    case FxNothingCounted: e = {kBuzz, 3, 20, {}}; Glide(e.f, 150, 110, 12); break;
    case FxPercent: e = {kBell, 5, 20, {}}; e.hz = true; for (int k : {523, 659, 784, 1047}) Hold(e.f, k, 4); Hold(e.f, 1047, 12); break;
    case FxExtraLife: e = {kBell, 5, 45, {}}; e.hz = true; for (int rep = 0; rep < 2; rep++) for (int k : {659, 784, 988}) Hold(e.f, k, 3); Hold(e.f, 1319, 12); break;
    case FxPushWall: e = {kLow, 1, 30, {}}; for (int i = 0; i < 40; i++) e.f.push_back((uint8_t)(120 + 20 * std::sin(i * 1.3f))); break;
    case FxGurgle: e = {kBuzz, 2, 30, {}}; for (int i = 0; i < 20; i++) e.f.push_back((uint8_t)(100 + r.Range(60))); break;
    case FxFire: e = {kNoise, 3, 30, {}}; Glide(e.f, 100, 220, 10); Glide(e.f, 220, 160, 6); break;
    case FxClank: e = {kBell, 3, 15, {}}; Hold(e.f, 230, 3); Rest(e.f, 2); Hold(e.f, 200, 4); break;
    case FxYell: e = {kVoice, 4, 50, {}}; Glide(e.f, 150, 250, 20); break;
    case FxRocket: e = {kNoise, 3, 30, {}}; Glide(e.f, 120 + (v % 3) * 10, 240, 14); break;
    case FxExplode: e = {kNoise, 2, 40, {}}; Glide(e.f, 220, 60, 24); break;
    case FxSpark: e = {kBuzz, 6, 30, {}}; for (int i = 0; i < 10; i++) e.f.push_back((uint8_t)(150 + r.Range(100))); break;
    case FxGodOn: e = {kBell, 5, 60, {}}; Glide(e.f, 100, 250, 16); break;
    case FxGodOff: e = {kBell, 5, 60, {}}; Glide(e.f, 250, 100, 16); break;
    case FxSpecial: e = {kBell, 5, 90, {}}; e.hz = true; for (int k : {523, 659, 784, 988, 1047}) Hold(e.f, k, 6); Hold(e.f, 1047, 30); break;
    case FxDemoEnd: e = {kTone, 4, 90, {}}; for (int k : {250, 200, 170, 125}) Hold(e.f, k, 8); break;
    case FxTired: e = {kVoice, 3, 40, {}}; Glide(e.f, 200, 120, 16); Glide(e.f, 160, 110, 14); break;
    // Two short notes taken from the variant: 1 gives block 5 with 149 and then 173. Both stay
    // within 120 to 239, and different multipliers keep the pair from moving in step.
    case FxBlip:
    default:
        e = {kTone, 4 + v % 3, 5, {}};
        Hold(e.f, 120 + (v * 29) % 120, 3);
        Hold(e.f, 120 + (v * 53) % 120, 3);
        break;
    }
    // Guarantees at least one step, so a record never has a length of zero.
    if (e.f.empty()) e.f.push_back(128);
    Tune(e);
    // Has to follow Tune, since values in Hz may be far above 255 until then. AudioChunk casts to
    // a byte and depends on this range.
    for (float &x : e.f) x = std::max(0.0f, std::min(255.0f, x));
    return e;
}

} // namespace

// The index runs through speaker effects, AdLib effects, an empty bank and then songs. For First,
// 0 to 86 are speaker, 87 is AdLib effect 0 and 261 is song 0. A negative index gives an empty
// chunk.
std::vector<uint8_t> AudioChunk(Game game, int chunk)
{
    int effects = game == Game::First ? 87 : 81;
    std::vector<uint8_t> v;
    if (chunk < 0) return v;
    if (chunk < 2 * effects) {
        // The remainder gives both banks the same effect number, so the speaker and AdLib records
        // of an effect share length and priority.
        int n = chunk % effects;
        Effect e = Make(game == Game::First ? FirstFx(n) : SecondFx(n));
        if (chunk < effects) {
            // PC speaker: the same contour as divisor-like bytes, ended by 0
            Put32(v, (uint32_t)e.f.size());
            Put16(v, e.priority);
            // A divisor falls as pitch rises, so the value is inverted: 200 becomes 155 and 255
            // becomes 128. Sounding steps stay within 128 to 255, which leaves 0 free for rests.
            for (float f : e.f) v.push_back(f > 0 ? (uint8_t)(255 - (int)f / 2) : 0);
            v.push_back(0);
            return v;
        }
        // The record is a 4-byte step count, a 2-byte priority, 16 instrument bytes, the block and
        // then one byte per step, so the steps begin at byte 23.
        Put32(v, (uint32_t)e.f.size());
        Put16(v, e.priority);
        for (int i = 0; i < 10; i++) v.push_back(e.inst.b[i]);
        for (int i = 10; i < 16; i++) v.push_back(0);
        v.push_back((uint8_t)(e.block & 7));
        for (float f : e.f) v.push_back((uint8_t)f);
        return v;
    }
    if (chunk < 3 * effects) return v; // digitized placeholders are never loaded
    return SongChunk(game, chunk - 3 * effects);
}

} // namespace mk
