// Wall and door textures, drawn from a few base materials with decorations
// laid over them. Both faces of a code share the design; the north-south
// face is drawn a little darker so corners read in the 3-D view.
#include "art_common.h"

namespace mk {

namespace {

// Materials -------------------------------------------------------------

// Staggered blocks of stone with mortar, shaded per block and speckled.
void Blocks(Canvas &c, Ramp ramp, float lo, float hi, int bw, int bh, uint8_t mortar, uint32_t salt, float dk)
{
    for (int y = 0; y < 64; y++) {
        int row = y / bh;
        // Odd rows slide by half a block. The % 64 in col wraps the row, so the two halves of a
        // block cut by the texture edge get one shade: with bw 16, x = 0 and x = 63 in an odd row
        // both give col 0.
        int off = (row & 1) ? bw / 2 : 0;
        for (int x = 0; x < 64; x++) {
            int col = ((x + off) % 64) / bw;
            int bx = (x + off) % bw, by = y % bh;
            // Mortar takes the last row and column of a block and skips the shading below, so it
            // keeps its colour on the darker face. With bh 8, row 7 is mortar, row 6 the shaded
            // edge and row 0 the lit one.
            if (by == bh - 1 || bx == bw - 1) { c.Set(x, y, mortar); continue; }
            float base = lo + (hi - lo) * Noise01(salt, row, col);
            float t = base + 0.12f * (Noise01(salt + 1, x, y) - 0.5f);
            if (by == 0 || bx == 0) t += 0.12f;             // lit top-left edges
            if (by == bh - 2 || bx == bw - 2) t -= 0.10f;   // shaded lower edges
            c.Set(x, y, Shade(ramp, t - dk));
        }
    }
}

// Works like Blocks with a fixed 16 by 8 brick, but the mortar is darkened by dk as well. The
// speckle uses salt + 3 so that its pattern is separate from the per-brick shade.
void Bricks(Canvas &c, Ramp ramp, uint32_t salt, float dk)
{
    for (int y = 0; y < 64; y++) {
        int row = y / 8, off = (row & 1) ? 8 : 0;
        for (int x = 0; x < 64; x++) {
            int col = ((x + off) % 64) / 16;
            int bx = (x + off) % 16, by = y % 8;
            if (by == 7 || bx == 15) { c.Set(x, y, Shade(R_Grey, 0.55f - dk)); continue; }
            float t = 0.35f + 0.3f * Noise01(salt, row, col) + 0.15f * (Noise01(salt + 3, x, y) - 0.5f);
            if (by == 0) t += 0.1f;
            c.Set(x, y, Shade(ramp, t - dk));
        }
    }
}

// Vertical planks eight pixels wide. The outer loop runs over x because the base shade belongs to
// the whole plank, while the grain is a sine down y whose phase shifts by plank * 13, so
// neighbouring planks do not line up.
void Planks(Canvas &c, uint32_t salt, float dk)
{
    for (int x = 0; x < 64; x++) {
        int plank = x / 8;
        float base = 0.35f + 0.25f * Noise01(salt, plank);
        for (int y = 0; y < 64; y++) {
            int px_ = x % 8;
            float grain = 0.12f * std::sin((y + plank * 13) * 0.35f + std::sin(x * 0.9f + plank) * 1.5f);
            float t = base + grain + 0.06f * (Noise01(salt + 1, x, y) - 0.5f);
            // The gap replaces the shade, while the lit and shaded edges beside it only adjust it.
            // On the darker face the gap reaches Shade as 0.08 - 0.1 = -0.02, so Shade is handed
            // values below 0.
            if (px_ == 0) t = 0.08f;
            if (px_ == 1) t += 0.12f;
            if (px_ == 7) t -= 0.1f;
            c.Set(x, y, Shade(R_Brown, t - dk));
        }
    }
    for (int y = 0; y < 64; y += 32) // cross beams
        for (int x = 0; x < 64; x++) { c.Set(x, y, Shade(R_Brown, 0.1f)); c.Set(x, y + 1, Shade(R_Brown, 0.7f - dk)); }
}

// Four metal plates of 32 by 32 pixels with a faint brightening towards the lower right.
// ElevatorPanels and ElevatorDoor build on it, so a change here shows in those textures too.
void Plates(Canvas &c, Ramp ramp, float lo, float dk)
{
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            int bx = x % 32, by = y % 32;
            float t = lo + 0.08f * (float)(x + y) / 128.0f + 0.03f * Noise01(7, x, y);
            // The dark edge is tested after the bright one and wins where they meet: at bx 31, by
            // 0 the pixel ends up dark.
            if (bx == 0 || by == 0) t = lo + 0.3f;
            if (bx == 31 || by == 31) t = lo - 0.25f;
            c.Set(x, y, Shade(ramp, t - dk));
        }
    // Rivets: a bright pixel with a dark one diagonally below it as its shadow. They fall on rows
    // 3, 28, 35 and 60, close to the top and bottom of each plate, and must follow the plate loop
    // or it would paint over them.
    for (int y = 3; y < 64; y += 32)
        for (int x = 3; x < 64; x += 26) {
            for (int k = 0; k < 2; k++) {
                c.Set(x + k * 0, y, Shade(ramp, 0.9f - dk));
                c.Set(x + 1, y + 1, Shade(ramp, lo - 0.3f));
                c.Set(x, y + 25, Shade(ramp, 0.9f - dk));
                c.Set(x + 1, y + 26, Shade(ramp, lo - 0.3f));
            }
        }
}

// Irregular rock: nearest-salt cells with dark cracks between them.
void Rock(Canvas &c, Ramp ramp, uint32_t salt, float dk)
{
    // Cell centres and one shade value per cell. The second noise argument keeps the three series
    // apart, and the salt alone decides the layout, so codes using the same salt show the same
    // rock.
    float sx[24], sy[24], sv[24];
    for (int i = 0; i < 24; i++) {
        sx[i] = Noise01(salt, i, 1) * 64; sy[i] = Noise01(salt, i, 2) * 64; sv[i] = Noise01(salt, i, 3);
    }
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            float d1 = 1e9f, d2 = 1e9f; int best = 0;
            // Finds the nearest and second nearest centre, testing nine copies of each one shifted
            // by 64 so cells continue across the texture edges. For x = 63 and a centre at 1, the
            // copy at ox = 64 gives dx = -2 instead of 62.
            for (int i = 0; i < 24; i++)
                for (int oy = -64; oy <= 64; oy += 64)
                    for (int ox = -64; ox <= 64; ox += 64) {
                        float dx = x - sx[i] - ox, dy = y - sy[i] - oy, d = dx * dx + dy * dy;
                        if (d < d1) { d2 = d1; d1 = d; best = i; } else if (d < d2) d2 = d;
                    }
            // The distances are squared until here, and the roots are needed because the gap is
            // measured in pixels. It is 0 on the border between two cells and grows inwards:
            // distances of 10.8 and 10 give 0.8, which is below 1.2 and becomes crack.
            float edge = std::sqrt(d2) - std::sqrt(d1);
            float t = 0.3f + 0.35f * sv[best] + 0.1f * (Noise01(salt + 5, x, y) - 0.5f);
            if (edge < 1.2f) t = 0.08f;
            else if (edge < 2.5f) t -= 0.12f;
            c.Set(x, y, Shade(ramp, t - dk));
        }
}

void Tiles(Canvas &c, Ramp ramp, float dk)
{
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            int bx = x % 16, by = y % 16;
            // Chequerboard of 16-pixel tiles. Four tiles fit across the texture, an even number,
            // so the alternation carries on correctly where two copies meet.
            bool alt = ((x / 16) + (y / 16)) & 1;
            float t = alt ? 0.55f : 0.4f;
            // The order matters at corners: the dark joint wins over the highlight, and the
            // highlight over the shaded edge.
            if (bx == 0 || by == 0) t = 0.15f;
            else if (bx == 1 || by == 1) t += 0.2f;
            else if (bx == 15 || by == 15) t -= 0.12f;
            c.Set(x, y, Shade(ramp, t - dk + 0.04f * Noise01(9, x, y)));
        }
}

void Marble(Canvas &c, float dk)
{
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            // Nested sines bend the bands so they wander. The eighth power below keeps a vein
            // narrow: |v| = 0.5 darkens by about 0.001, while |v| = 0.95 darkens by about 0.17.
            float v = std::sin(x * 0.12f + y * 0.05f + 3 * std::sin(y * 0.09f + std::sin(x * 0.2f)));
            float t = 0.85f - 0.25f * std::pow(std::fabs(v), 8.0f) - 0.05f * Noise01(4, x, y);
            if (y % 32 == 0) t = 0.45f;
            c.Set(x, y, Shade(R_Grey, t - dk));
        }
}

// Decorations -----------------------------------------------------------

void Banner(Canvas &c, Ramp cloth, uint8_t emblem)
{
    c.Fill(18, 2, 28, 2, Shade(R_Yellow, 0.5f));            // rod
    c.Set(17, 2, Shade(R_Yellow, 0.8f)); c.Set(46, 2, Shade(R_Yellow, 0.8f));
    for (int y = 4; y < 56; y++)
        for (int x = 20; x < 44; x++) {
            // The notch widens by one pixel on each side per row. At y = 50 tail is 2 and columns
            // 30 to 33 are skipped, leaving the wall visible there.
            int tail = y - 48; // swallow-tail cut at the bottom
            if (tail > 0 && std::abs(x - 31.5f) < tail) continue;
            float t = 0.6f + 0.15f * std::sin(x * 0.8f);
            if (x == 20 || x == 43) t = 0.3f;
            c.Set(x, y, Shade(cloth, t));
        }
    for (int y = 6; y < 50; y++) { c.Set(22, y, Shade(R_Yellow, 0.7f)); c.Set(41, y, Shade(R_Yellow, 0.7f)); }
    // emblem: a ring around a diamond
    for (int a = 0; a < 64; a++) {
        float ang = a * 6.2831853f / 64;
        c.Set(32 + (int)std::lround(8 * std::cos(ang)), 25 + (int)std::lround(8 * std::sin(ang)), emblem);
    }
    std::vector<float> gem = {32, 19, 37, 25, 32, 31, 27, 25};
    c.Poly(gem, emblem);
    c.Set(31, 24, Shade(cloth, 0.9f));
}

void Portrait(Canvas &c, uint32_t salt)
{
    c.Bevel(14, 10, 36, 42, Shade(R_Yellow, 0.9f), Shade(R_Yellow, 0.55f), Shade(R_Orange, 0.2f));
    c.Fill(18, 14, 28, 34, Shade(R_Blue, 0.25f));
    // a bust: shoulders, head, hair
    c.Ellipse(32, 46, 11, 7, Shade(R_Green, 0.3f));
    c.Fill(21, 44, 22, 4, Shade(R_Green, 0.3f));
    c.Ellipse(32, 30, 6, 8, Shade(R_Skin, 0.7f));
    // The salt affects the hair shade and nothing else. The hair comes after the head so that it
    // covers the top of it.
    c.Ellipse(32, 24, 6.5f, 4, Shade(R_Brown, 0.2f + 0.4f * Noise01(salt)));
    c.Set(30, 30, 0); c.Set(34, 30, 0);
    c.Fill(31, 34, 3, 1, Shade(R_Red, 0.4f));
}

void CellWindow(Canvas &c, bool skeleton)
{
    c.Fill(16, 14, 32, 30, Shade(R_Grey, 0.02f));
    c.Frame(15, 13, 34, 32, Shade(R_Grey, 0.3f));
    if (skeleton) {
        c.Disc(32, 24, 4, Shade(R_Grey, 0.9f));
        c.Set(30, 24, 0); c.Set(33, 24, 0);
        c.Fill(31, 28, 2, 12, Shade(R_Grey, 0.85f));
        for (int r = 0; r < 4; r++) c.Fill(28, 30 + r * 2, 8, 1, Shade(R_Grey, 0.8f));
    }
    // The bars come after the skeleton so that it stands behind them. The second pass brightens
    // the left pixel of each two-pixel bar.
    for (int x = 18; x < 48; x += 6) c.Fill(x, 13, 2, 32, Shade(R_Steel, 0.3f));
    for (int x = 18; x < 48; x += 6) c.Fill(x, 13, 1, 32, Shade(R_Grey, 0.75f));
}

void Crest(Canvas &c, Ramp field, uint8_t charge)
{
    std::vector<float> shield = {18, 12, 46, 12, 46, 34, 32, 52, 18, 34};
    c.Poly(shield, Shade(R_Yellow, 0.7f));
    // A smaller shield over the first leaves a yellow rim about two pixels wide. Points are flat
    // x, y pairs.
    std::vector<float> inner = {20, 14, 44, 14, 44, 33, 32, 49, 20, 33};
    c.Poly(inner, Shade(field, 0.55f));
    // a chevron and three dots
    c.ThickLine(22, 36, 32, 24, 1.5f, charge);
    c.ThickLine(32, 24, 42, 36, 1.5f, charge);
    c.Disc(26, 19, 2, charge); c.Disc(38, 19, 2, charge); c.Disc(32, 40, 2, charge);
}

void Hazard(Canvas &c)
{
    for (int y = 40; y < 52; y++)
        for (int x = 0; x < 64; x++)
            c.Set(x, y, ((x + y) / 6) & 1 ? Shade(R_Yellow, 0.75f) : Shade(R_Grey, 0.05f));
    c.Fill(0, 39, 64, 1, Shade(R_Grey, 0.2f));
    c.Fill(0, 52, 64, 1, Shade(R_Grey, 0.2f));
}

void Vines(Canvas &c, uint32_t salt)
{
    for (int v = 0; v < 5; v++) {
        // Each vine has its own start, length and wobble phase. The last one starts at 58 or
        // beyond and sways by 3, so its right-hand pixels can have columns past 63 when they reach
        // Set.
        float x = 6 + v * 13 + Noise01(salt, v) * 6;
        int len = 30 + (int)(Noise01(salt, v, 1) * 34);
        for (int y = 0; y < len; y++) {
            float xx = x + 3 * std::sin(y * 0.2f + v);
            c.Set((int)xx, y, Shade(R_Green, 0.35f));
            c.Set((int)xx + 1, y, Shade(R_Green, 0.5f));
            if (y % 5 == v % 5) { c.Set((int)xx - 1, y, Shade(R_Green, 0.6f)); c.Set((int)xx + 2, y + 1, Shade(R_Green, 0.7f)); }
        }
    }
}

void GoldTrim(Canvas &c)
{
    for (int x = 0; x < 64; x++) {
        c.Set(x, 4, Shade(R_Yellow, 0.9f)); c.Set(x, 5, Shade(R_Yellow, 0.6f)); c.Set(x, 6, Shade(R_Orange, 0.3f));
        c.Set(x, 57, Shade(R_Yellow, 0.9f)); c.Set(x, 58, Shade(R_Yellow, 0.6f)); c.Set(x, 59, Shade(R_Orange, 0.3f));
    }
    // Studs at x = 8, 24, 40 and 56 keep their 16-pixel spacing across the texture edge. Row 32 is
    // also the dark joint that Marble draws, so they sit on it.
    for (int x = 4; x < 64; x += 16) { c.Disc(x + 4, 32, 3, Shade(R_Yellow, 0.8f)); c.Disc(x + 4, 32, 1.5f, Shade(R_Orange, 0.4f)); }
}

void Runes(Canvas &c, uint32_t salt)
{
    uint8_t glow = Shade(R_Cyan, 0.85f), dim = Shade(R_Cyan, 0.5f);
    for (int i = 0; i < 3; i++) {
        int x0 = 10 + i * 16, y0 = 22;
        // A generator per rune keeps the shapes independent: more strokes in one leave the others
        // as they are. The order of the four draws below fixes the shape, so swapping them changes
        // the runes.
        Rng r(salt + i);
        for (int s = 0; s < 3; s++) {
            int ax = x0 + r.Range(9), ay = y0 + r.Range(18), bx = x0 + r.Range(9), by = y0 + r.Range(18);
            // The dim copy is one pixel down and right and goes first, so the bright stroke stays
            // whole on top.
            c.Line(ax + 1, ay + 1, bx + 1, by + 1, dim);
            c.Line(ax, ay, bx, by, glow);
        }
    }
}

void Crack(Canvas &c)
{
    int x = 30, y = 4;
    // A fixed seed gives the same crack on both faces. Each row uses two draws, one for the extra
    // width and one for a sideways step of -1, 0 or 1, so adding or removing a draw reroutes the
    // crack below it.
    Rng r(77);
    while (y < 60) {
        c.Set(x, y, Shade(R_Grey, 0.05f));
        if (r.Range(3) == 0) c.Set(x + 1, y, Shade(R_Grey, 0.15f));
        y++;
        x += r.Range(3) - 1;
    }
}

void Slime(Canvas &c)
{
    for (int x = 0; x < 64; x++) {
        // Columns share a base length in threes through x / 3, and every seventh column gets 18
        // more pixels as a long drip. The comparison below counts as 0 or 1 and lifts the lowest
        // pixel from 0.45 to 0.75.
        int len = 6 + (int)(10 * Noise01(31, x / 3)) + ((x % 7 == 3) ? 18 : 0);
        for (int y = 0; y < len; y++) c.Set(x, y, Shade(R_Green, 0.45f + 0.3f * (y == len - 1)));
    }
}

void MapPlan(Canvas &c)
{
    c.Fill(10, 10, 44, 40, Shade(R_Skin, 0.85f));
    c.Frame(9, 9, 46, 42, Shade(R_Brown, 0.2f));
    uint8_t ink = Shade(R_Brown, 0.3f);
    c.Frame(14, 14, 16, 12, ink); c.Frame(30, 14, 20, 20, ink); c.Frame(14, 26, 16, 20, ink);
    c.Frame(30, 34, 20, 12, ink);
    // Doorways are cut by painting paper over the ink, so they must follow the frames. Adjoining
    // rooms have a wall each, hence two pixels: the first room ends at column 29 and the next
    // starts at 30.
    c.Fill(29, 18, 2, 4, Shade(R_Skin, 0.85f)); c.Fill(20, 25, 4, 2, Shade(R_Skin, 0.85f));
    c.Disc(40, 24, 2, Shade(R_Red, 0.7f));
}

void StainedGlass(Canvas &c)
{
    for (int y = 8; y < 56; y++)
        for (int x = 18; x < 46; x++) {
            float dx = (x - 31.5f) / 14.0f, dy = (y - 22.0f) / 14.0f;
            // Above row 22 the window is clipped to a circle of radius 14, which forms the arch.
            // Skipped pixels keep the stone beneath.
            if (y < 22 && dx * dx + dy * dy > 1) continue;
            Ramp rs[4] = {R_Red, R_Blue, R_Yellow, R_Green};
            // Adding 3 per row, modulo 4, shifts the colours so that panes above one another
            // differ. For x = 20, y = 18 this is 0 + 1 * 3 = 3, the green pane.
            int cell = ((x - 18) / 7 + (y - 8) / 8 * 3) % 4;
            uint8_t col = Shade(rs[cell], 0.7f);
            if ((x - 18) % 7 == 0 || (y - 8) % 8 == 0) col = Shade(R_Grey, 0.1f);
            c.Set(x, y, col);
        }
}

void IronBars(Canvas &c)
{
    c.Fill(8, 6, 48, 52, Shade(R_Grey, 0.02f));
    for (int x = 10; x < 56; x += 7) {
        c.Fill(x, 6, 3, 52, Shade(R_Grey, 0.35f));
        c.Fill(x, 6, 1, 52, Shade(R_Grey, 0.6f));
    }
    c.Fill(8, 12, 48, 3, Shade(R_Grey, 0.4f));
    c.Fill(8, 48, 48, 3, Shade(R_Grey, 0.4f));
}

// Doors and elevator ----------------------------------------------------

void DoorBase(Canvas &c, Ramp ramp, float dk)
{
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            float t = 0.45f + 0.05f * Noise01(21, x, y);
            if (x < 2 || x > 61) t = 0.2f;
            c.Set(x, y, Shade(ramp, t - dk));
        }
    // recessed panels
    c.Bevel(8, 6, 48, 22, Shade(ramp, 0.25f - dk), Shade(ramp, 0.4f - dk), Shade(ramp, 0.65f - dk));
    c.Bevel(8, 36, 48, 22, Shade(ramp, 0.25f - dk), Shade(ramp, 0.4f - dk), Shade(ramp, 0.65f - dk));
}

void ElevatorPanels(Canvas &c, Ramp ramp, float dk, float lo = 0.5f)
{
    Plates(c, ramp, lo, dk);
    for (int y = 8; y < 64; y += 16)
        for (int x = 4; x < 60; x++) if ((x / 4) % 2 == 0) c.Set(x, y, Shade(ramp, 0.25f - dk));
}

void Switch(Canvas &c, bool thrown, float dk)
{
    ElevatorPanels(c, R_Grey, dk);
    c.Bevel(20, 12, 24, 40, Shade(R_Grey, 0.9f), Shade(R_Grey, 0.55f), Shade(R_Grey, 0.15f));
    c.Fill(30, 18, 4, 28, Shade(R_Grey, 0.05f)); // slot
    int ky = thrown ? 40 : 20;
    // Off, the shaft covers rows 20 to 31 with the knob at the top. Thrown, it covers 32 to 41
    // with the knob at 43. The background is identical, so going from code 21 to 22 appears to
    // move just the lever, lamp and label.
    c.Fill(31, thrown ? 32 : ky, 2, thrown ? 10 : 12, Shade(R_Grey, 0.8f)); // lever shaft
    c.Disc(32, thrown ? 43 : 20, 4, Shade(R_Red, 0.6f));                   // knob
    c.Disc(31, thrown ? 42 : 19, 1.5f, Shade(R_Red, 0.95f));
    // lamp above the switch: dark off, bright green when thrown
    c.Disc(32, 7, 3, thrown ? Shade(R_Green, 1.0f) : Shade(R_Green, 0.1f));
    if (thrown) c.Set(31, 6, 15);
    DrawText(c, 22, 52, thrown ? "ON" : "OFF", 0, thrown ? Shade(R_Green, 0.9f) : Shade(R_Red, 0.7f));
}

void ElevatorDoor(Canvas &c, float dk)
{
    Plates(c, R_Grey, 0.55f, dk);
    c.Fill(31, 0, 2, 64, Shade(R_Grey, 0.05f));
    for (int y = 0; y < 64; y += 4) { c.Set(28, y, Shade(R_Grey, 0.3f)); c.Set(35, y, Shade(R_Grey, 0.3f)); }
    c.Fill(0, 0, 64, 3, Shade(R_Yellow, 0.6f - dk));
    c.Fill(0, 61, 64, 3, Shade(R_Yellow, 0.6f - dk));
}

// Paints one material over the whole canvas, then any decoration. Codes that should join up repeat
// the same material arguments and salt: 1, 2, 25, 29 and 30 share one stone, as does the jamb in
// DrawDoorPage, so change them together.
void DrawCode(Canvas &c, int code, float dk)
{
    switch (code) {
    case 1: Blocks(c, R_Grey, 0.35f, 0.6f, 16, 8, Shade(R_Grey, 0.15f), 11, dk); break;
    case 2: Blocks(c, R_Grey, 0.35f, 0.6f, 16, 8, Shade(R_Grey, 0.15f), 11, dk); Banner(c, R_Red, Shade(R_Yellow, 0.85f)); break;
    case 3:
        Blocks(c, R_Grey, 0.3f, 0.55f, 16, 8, Shade(R_Grey, 0.15f), 12, dk);
        for (int y = 0; y < 64; y++) for (int x = 0; x < 64; x++)
            if (Noise01(33, x / 2, y / 2) < 0.18f + 0.3f * (y / 64.0f)) c.Set(x, y, Shade(R_Green, 0.2f + 0.2f * Noise01(34, x, y) - dk));
        break;
    case 4: Blocks(c, R_Blue, 0.08f, 0.32f, 21, 10, Shade(R_Blue, 0.0f), 13, dk); break;
    case 5: Blocks(c, R_Blue, 0.08f, 0.32f, 21, 10, Shade(R_Blue, 0.0f), 13, dk); CellWindow(c, true); break;
    case 6: Planks(c, 14, dk); break;
    case 7: Planks(c, 14, dk); Portrait(c, 15); break;
    case 8: Bricks(c, R_Red, 16, dk); break;
    case 9: Bricks(c, R_Red, 16, dk); Crest(c, R_Blue, Shade(R_Yellow, 0.9f)); break;
    case 10: Plates(c, R_Grey, 0.4f, dk); break;
    case 11: Plates(c, R_Grey, 0.4f, dk); Hazard(c); break;
    case 12: Rock(c, R_Brown, 17, dk); break;
    case 13: Rock(c, R_Brown, 17, dk); Vines(c, 18); break;
    case 14: Tiles(c, R_Purple, dk); break;
    case 15: Tiles(c, R_Purple, dk); Crest(c, R_Red, Shade(R_Grey, 0.95f)); break;
    case 16: Marble(c, dk); break;
    case 17: Marble(c, dk); GoldTrim(c); break;
    // This stone starts at 0.05, so half of dk is used to keep some of its shading on the darker
    // face.
    case 18: Blocks(c, R_Grey, 0.05f, 0.22f, 32, 16, 0, 19, dk * 0.5f); break;
    case 19: Blocks(c, R_Grey, 0.05f, 0.22f, 32, 16, 0, 19, dk * 0.5f); Runes(c, 20); break;
    case 20: ElevatorDoor(c, dk); break;
    case 21: Switch(c, false, dk); break;
    case 22: Switch(c, true, dk); break;
    case 23: ElevatorPanels(c, R_Grey, dk); break;
    case 24: ElevatorPanels(c, R_Yellow, dk, 0.3f); break;
    case 25: Blocks(c, R_Grey, 0.35f, 0.6f, 16, 8, Shade(R_Grey, 0.15f), 11, dk); Crack(c); break;
    case 26: Blocks(c, R_Yellow, 0.22f, 0.5f, 16, 8, Shade(R_Orange, 0.1f), 22, dk); break;
    case 27: Blocks(c, R_Green, 0.2f, 0.45f, 16, 8, Shade(R_Green, 0.05f), 23, dk); Slime(c); break;
    case 28: Planks(c, 24, dk); MapPlan(c); break;
    case 29: Blocks(c, R_Grey, 0.35f, 0.6f, 16, 8, Shade(R_Grey, 0.15f), 11, dk); StainedGlass(c); break;
    case 30: Blocks(c, R_Grey, 0.35f, 0.6f, 16, 8, Shade(R_Grey, 0.15f), 11, dk); IronBars(c); break;
    default: {
        // codes past the designed set: stone in a tint chosen by the code
        Ramp rs[6] = {R_Grey, R_Brown, R_Blue, R_Red, R_Green, R_Purple};
        Blocks(c, rs[code % 6], 0.3f, 0.6f, 16, 8, Shade(R_Grey, 0.1f), 40 + code, dk);
    }
    }
}

// Paints one of four door designs, k from 0 to 3. There is no default, so another k would leave
// the canvas as it was.
void DrawDoorPage(Canvas &c, int k, float dk)
{
    switch (k) {
    case 0: // ordinary door: oak planks held by iron bands, a ring pull
        Planks(c, 61, dk);
        for (int y : {8, 54}) {
            c.Fill(0, y, 64, 4, Shade(R_Grey, 0.25f - dk));
            c.Fill(0, y, 64, 1, Shade(R_Grey, 0.5f - dk));
            for (int x = 4; x < 64; x += 10) c.Set(x, y + 2, Shade(R_Grey, 0.8f));
        }
        c.Disc(50, 33, 4, Shade(R_Grey, 0.15f));
        c.Disc(50, 33, 2.5f, Shade(R_Brown, 0.4f - dk));
        c.Fill(48, 30, 5, 2, Shade(R_Grey, 0.6f));
        c.Fill(0, 0, 2, 64, Shade(R_Brown, 0.05f));
        c.Fill(62, 0, 2, 64, Shade(R_Brown, 0.05f));
        break;
    case 1: // wall beside a door: the jamb
        Blocks(c, R_Grey, 0.35f, 0.6f, 16, 8, Shade(R_Grey, 0.15f), 11, dk);
        c.Fill(0, 0, 10, 64, Shade(R_Grey, 0.3f - dk));
        c.Fill(54, 0, 10, 64, Shade(R_Grey, 0.3f - dk));
        for (int y = 0; y < 64; y += 8) { c.Fill(0, y, 10, 1, Shade(R_Grey, 0.1f)); c.Fill(54, y, 10, 1, Shade(R_Grey, 0.1f)); }
        c.Fill(10, 0, 1, 64, Shade(R_Grey, 0.7f - dk));
        c.Fill(53, 0, 1, 64, Shade(R_Grey, 0.05f));
        break;
    case 2: // lock-5 door: a heavy barred gate
        c.Fill(0, 0, 64, 64, Shade(R_Grey, 0.05f));
        for (int x = 2; x < 64; x += 8) { c.Fill(x, 0, 4, 64, Shade(R_Brown, 0.35f - dk)); c.Fill(x, 0, 1, 64, Shade(R_Brown, 0.6f - dk)); }
        for (int y = 6; y < 64; y += 26) { c.Fill(0, y, 64, 5, Shade(R_Grey, 0.4f - dk)); c.Fill(0, y, 64, 1, Shade(R_Grey, 0.7f - dk)); }
        // Studs sit two rows below the top of each band (6, 32 and 58) and two columns into each
        // bar, so the starts and steps of the three loops must change together.
        for (int x = 4; x < 64; x += 8) { c.Set(x, 8, 15); c.Set(x, 34, 15); c.Set(x, 60, 15); }
        break;
    case 3: // locked door: steel with a brass lock plate
        DoorBase(c, R_Teal, dk);
        c.Bevel(26, 24, 12, 16, Shade(R_Yellow, 0.9f), Shade(R_Yellow, 0.6f), Shade(R_Orange, 0.2f));
        c.Disc(32, 29, 2, 0);
        c.Fill(31, 30, 2, 6, 0);
        break;
    }
}

} // namespace



// Turns a page number into a texture. Pages come in pairs, even for the plain face and odd for the
// darker one: pages 4 and 5 are both code 3. The last eight pages are the doors, counted from
// kWallPages - 8, so kWallPages must be even for a door's two faces to stay paired.
Image ArtWall(Game game, int page)
{
    Canvas c(64, 64, 0);
    float dk = (page & 1) ? 0.1f : 0.0f;
    if (page >= kWallPages - 8) DrawDoorPage(c, (page - (kWallPages - 8)) / 2, dk);
    else DrawCode(c, page / 2 + 1, dk);
    return c.ToImage();
}

} // namespace mk
