// Drawing and synthesis helpers shared by the content files.
#ifndef MKDATA_ART_COMMON_H
#define MKDATA_ART_COMMON_H

#include "content.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace mk {

// Deterministic hash noise: the same inputs always give the same value.
inline uint32_t Hash(uint32_t a, uint32_t b = 0, uint32_t c = 0)
{
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}
inline float Noise01(uint32_t a, uint32_t b = 0, uint32_t c = 0) { return (Hash(a, b, c) & 0xFFFFFF) / 16777216.0f; }

// Small linear-congruential generator for sequences that need a running state.
struct Rng {
    uint32_t s;
    explicit Rng(uint32_t salt) : s(salt * 2654435761u + 12345u) {}
    uint32_t Next() { s = s * 1664525u + 1013904223u; return s >> 8; }
    float Unit() { return (Next() & 0xFFFF) / 65536.0f; }
    int Range(int n) { return n > 0 ? (int)(Next() % (uint32_t)n) : 0; }
};

// A drawing surface of palette indices.
struct Canvas {
    int w, h;
    std::vector<uint8_t> px;
    std::vector<uint8_t> mask; // used by sprites only
    Canvas(int w_, int h_, uint8_t fill = 0) : w(w_), h(h_), px(w_ * h_, fill), mask(w_ * h_, 0) {}
    bool In(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    void Set(int x, int y, uint8_t c) { if (In(x, y)) { px[y * w + x] = c; mask[y * w + x] = 1; } }
    uint8_t Get(int x, int y) const { return In(x, y) ? px[y * w + x] : 0; }
    bool Ink(int x, int y) const { return In(x, y) && mask[y * w + x]; }
    void Fill(int x, int y, int ww, int hh, uint8_t c);
    void Frame(int x, int y, int ww, int hh, uint8_t c);
    void Line(int x0, int y0, int x1, int y1, uint8_t c);
    void ThickLine(float x0, float y0, float x1, float y1, float r, uint8_t c);
    void Ellipse(float cx, float cy, float rx, float ry, uint8_t c);
    void Disc(float cx, float cy, float r, uint8_t c) { Ellipse(cx, cy, r, r, c); }
    void Poly(const std::vector<float> &xy, uint8_t c); // filled, x0,y0,x1,y1...
    // Raised / sunk bevel box in the given light, face and dark colours.
    void Bevel(int x, int y, int ww, int hh, uint8_t light, uint8_t face, uint8_t dark);
    Image ToImage() const { Image im; im.w = w; im.h = h; im.px = px; return im; }
};

// Nearest palette entry to an 8-bit colour (first-game palette).
uint8_t NearestColour(int r, int g, int b);
// Palette entry for a shade 0 (dark) .. 1 (light) of one of the ramps below.
enum Ramp { R_Grey, R_Red, R_Orange, R_Yellow, R_Green, R_Cyan, R_Blue, R_Purple, R_Magenta, R_Brown, R_Skin, R_Teal, R_Olive, R_Steel, R_Count };
uint8_t Shade(Ramp r, float t);

// Text drawn into pictures with the builder's own font (font chunk 0 or 1 design).
// Returns the width drawn. scale multiplies every font pixel.
int TextWidth(const std::string &s, int font, int scale = 1);
int DrawText(Canvas &c, int x, int y, const std::string &s, int font, uint8_t colour, int scale = 1,
             int shadow = -1);
int DrawTextCentered(Canvas &c, int cx, int y, const std::string &s, int font, uint8_t colour, int scale = 1,
                     int shadow = -1);

// The picture sizes the content uses: width, height for a chunk; 0 x 0 if not a picture.
void PictureSize(Game game, int chunk, int &w, int &h);

} // namespace mk

#endif
