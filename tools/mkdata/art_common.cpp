// Drawing primitives and colour ramps over the built-in palette.
#include "art_common.h"

#include <algorithm>

namespace mk {

void Canvas::Fill(int x, int y, int ww, int hh, uint8_t c)
{
    // Set drops points outside the canvas and marks the others in the mask, so a rectangle may
    // hang over an edge. A zero or negative size draws nothing.
    for (int j = y; j < y + hh; j++)
        for (int i = x; i < x + ww; i++)
            Set(i, j, c);
}

void Canvas::Frame(int x, int y, int ww, int hh, uint8_t c)
{
    for (int i = x; i < x + ww; i++) { Set(i, y, c); Set(i, y + hh - 1, c); }
    for (int j = y; j < y + hh; j++) { Set(x, j, c); Set(x + ww - 1, j, c); }
}

void Canvas::Line(int x0, int y0, int x1, int y1, uint8_t c)
{
    // Bresenham's line with dy held negative, so one error term serves all directions. From (0,0)
    // to (3,1), err starts at 3 - 1 = 2 and the pixels are (0,0), (1,0), (2,1), (3,1).
    int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        Set(x0, y0, c);
        if (x0 == x1 && y0 == y1) break;
        // Both tests must use the error as it was before either step, or diagonal moves would go
        // wrong.
        int e2 = 2 * err;
        if (e2 >= dy) { err += dy; x0 += sx; }
        if (e2 <= dx) { err += dx; y0 += sy; }
    }
}

void Canvas::ThickLine(float x0, float y0, float x1, float y1, float r, uint8_t c)
{
    int minx = (int)std::floor(std::min(x0, x1) - r - 1), maxx = (int)std::ceil(std::max(x0, x1) + r + 1);
    int miny = (int)std::floor(std::min(y0, y1) - r - 1), maxy = (int)std::ceil(std::max(y0, y1) + r + 1);
    float vx = x1 - x0, vy = y1 - y0, len2 = vx * vx + vy * vy;
    for (int y = miny; y <= maxy; y++)
        for (int x = minx; x <= maxx; x++) {
            float px_ = x + 0.5f - x0, py_ = y + 0.5f - y0;
            // t is the nearest point on the segment, clamped to its ends, which gives round caps.
            // A zero-length line takes t = 0 and becomes a disc.
            float t = len2 > 0 ? (px_ * vx + py_ * vy) / len2 : 0;
            t = std::max(0.0f, std::min(1.0f, t));
            float ex = px_ - t * vx, ey = py_ - t * vy;
            if (ex * ex + ey * ey <= r * r) Set(x, y, c);
        }
}

void Canvas::Ellipse(float cx, float cy, float rx, float ry, uint8_t c)
{
    if (rx <= 0 || ry <= 0) return;
    for (int y = (int)std::floor(cy - ry); y <= (int)std::ceil(cy + ry); y++)
        for (int x = (int)std::floor(cx - rx); x <= (int)std::ceil(cx + rx); x++) {
            float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
            if (dx * dx + dy * dy <= 1.0f) Set(x, y, c);
        }
}

void Canvas::Poly(const std::vector<float> &xy, uint8_t c)
{
    size_t n = xy.size() / 2;
    if (n < 3) return;
    float miny = 1e9f, maxy = -1e9f;
    for (size_t i = 0; i < n; i++) { miny = std::min(miny, xy[2 * i + 1]); maxy = std::max(maxy, xy[2 * i + 1]); }
    for (int y = (int)std::floor(miny); y <= (int)std::ceil(maxy); y++) {
        float sy = y + 0.5f;
        std::vector<float> xs;
        for (size_t i = 0; i < n; i++) {
            float ax = xy[2 * i], ay = xy[2 * i + 1];
            float bx = xy[2 * ((i + 1) % n)], by = xy[2 * ((i + 1) % n) + 1];
            // An edge owns its lower y but not its upper one, so a corner shared by two edges is
            // not counted twice. Horizontal edges never match, which keeps the division below from
            // hitting zero.
            if ((ay <= sy && by > sy) || (by <= sy && ay > sy))
                xs.push_back(ax + (sy - ay) / (by - ay) * (bx - ax));
        }
        std::sort(xs.begin(), xs.end());
        // Crossings pair up as enter and leave, the even-odd rule. Pixels are taken by their
        // centres: crossings at 2.0 and 5.0 fill columns 2 to 4.
        for (size_t k = 0; k + 1 < xs.size(); k += 2)
            for (int x = (int)std::ceil(xs[k] - 0.5f); x <= (int)std::floor(xs[k + 1] - 0.5f); x++)
                Set(x, y, c);
    }
}

void Canvas::Bevel(int x, int y, int ww, int hh, uint8_t light, uint8_t face, uint8_t dark)
{
    Fill(x, y, ww, hh, face);
    // The side columns are drawn after the rows, so the bottom left corner ends up light and the
    // top right one dark.
    for (int i = x; i < x + ww; i++) { Set(i, y, light); Set(i, y + hh - 1, dark); }
    for (int j = y; j < y + hh; j++) { Set(x, j, light); Set(x + ww - 1, j, dark); }
}

uint8_t NearestColour(int r, int g, int b)
{
    const uint8_t(&pal)[256][3] = GamePalette(Game::First);
    int best = 0, bestd = 1 << 30;
    for (int i = 0; i < 256; i++) {
        if (i == 166 || i == 167) continue; // the two builds differ here
        // Components are scaled from 0..63 to 0..255 to match the arguments, so 32 becomes 129.
        int pr = pal[i][0] * 255 / 63, pg = pal[i][1] * 255 / 63, pb = pal[i][2] * 255 / 63;
        int d = 3 * (pr - r) * (pr - r) + 4 * (pg - g) * (pg - g) + 2 * (pb - b) * (pb - b);
        // The strict comparison keeps the lowest index when two entries are equally near.
        if (d < bestd) { bestd = d; best = i; }
    }
    return (uint8_t)best;
}

namespace {
struct RampDef { std::vector<uint8_t> idx; };
std::vector<uint8_t> Run(int from, int to)
{
    std::vector<uint8_t> v;
    if (from <= to) for (int i = from; i <= to; i++) v.push_back((uint8_t)i);
    else for (int i = from; i >= to; i--) v.push_back((uint8_t)i);
    return v;
}
std::vector<uint8_t> Cat(std::vector<uint8_t> a, const std::vector<uint8_t> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
const std::vector<uint8_t> &RampTable(Ramp r)
{
    // Rows must stay in the order of the Ramp enum and run from dark to light, because Shade uses
    // the enum as the index and 0 as the dark end. A row left out would be an empty vector, and
    // size() - 1 in Shade would wrap.
    static const std::vector<uint8_t> t[R_Count] = {
        Cat(Run(31, 16), {15}),             // grey
        Cat(Run(47, 32), Run(54, 51)),       // red
        Run(63, 56),                         // orange
        Run(79, 64),                         // yellow
        Cat(Run(111, 96), Run(94, 88)),      // green
        Run(127, 112),                       // cyan
        Cat(Run(159, 144), Run(143, 136)),   // blue
        Run(175, 168),                       // purple
        Run(191, 176),                       // magenta
        Run(223, 204),                       // brown
        Run(212, 192),                       // skin
        Run(254, 239),                       // teal
        Run(87, 80),                         // olive
        Run(31, 20),                         // dark steel greys
    };
    return t[r];
}
} // namespace

uint8_t Shade(Ramp r, float t)
{
    const std::vector<uint8_t> &v = RampTable(r);
    t = std::max(0.0f, std::min(1.0f, t));
    // Rounds to the nearest step: grey has 17 entries, so t = 0.5 picks step 8, which is palette
    // index 23.
    int i = (int)std::lround(t * (v.size() - 1));
    return v[i];
}

} // namespace mk
