// Static objects: furniture, decorations and the pick-ups. A cell is one
// wall high, so things on the floor stand on row 63 and lamps hang from row 0.
#include "art_figure.h"

namespace mk {

namespace {

// Short name for Shade, used by the painters below. Each painter draws its object with fixed
// coordinates from back to front, since later shapes cover earlier ones, and an argument or two
// can turn one painter into several sprites, such as a green or a wooden barrel. Many floor
// objects begin with Shadow so that it ends up underneath. DrawStatic at the end picks the painter
// by sprite number.
uint8_t S(Ramp r, float t) { return Shade(r, t); }

// A shaded vertical cylinder (barrel, pillar, pot) from y0 to y1.
void Cylinder(Canvas &c, float cx, int y0, int y1, float r, Ramp ramp, float t)
{
    // Both end rows are included, so y0 == y1 draws a single row, which Urn relies on.
    for (int y = y0; y <= y1; y++)
        for (int x = (int)(cx - r); x <= (int)(cx + r); x++) {
            // Runs from -1 at the left edge to 1 at the right, taken at the pixel's centre. The
            // loop's last column can lie just outside and is then skipped: with cx 32 and r 11, x
            // = 43 gives about 1.05.
            float u = (x + 0.5f - cx) / r;
            if (std::fabs(u) > 1) continue;
            // The light comes from the left: at u = -0.5 the shade is t + 0.10, in the middle t +
            // 0.075, at u = 0.5 about t - 0.09, and at both edges t - 0.2.
            float l = t + 0.25f * (0.3f - u) * (1 - u * u) - 0.2f * u * u;
            c.Set(x, y, Shade(ramp, l));
        }
}

// Centred on 62.5, it hugs the bottom rows of the 64-row cell. Call it before drawing the object,
// or it will be painted over the feet.
void Shadow(Canvas &c, float cx, float w) { c.Ellipse(cx, 62.5f, w, 1.6f, S(R_Grey, 0.02f)); }

void Puddle(Canvas &c)
{
    c.Ellipse(30, 61, 16, 3, S(R_Blue, 0.35f));
    c.Ellipse(27, 60.5f, 7, 1.2f, S(R_Blue, 0.7f));
}

void Barrel(Canvas &c, Ramp ramp, float t, bool wood)
{
    Shadow(c, 32, 12);
    Cylinder(c, 32, 36, 62, 11, ramp, t);
    Cylinder(c, 32, 39, 59, 12, ramp, t); // bulge
    // Each hoop is two rows high and as wide as the bulge. Wood gets grey ones; otherwise the
    // barrel's own ramp is used, 0.25 darker.
    for (int y : {39, 49, 58}) Cylinder(c, 32, y, y + 1, 12, wood ? R_Grey : ramp, wood ? 0.25f : t - 0.25f);
    c.Ellipse(32, 36, 11, 2.5f, Shade(ramp, t - 0.2f));
    c.Ellipse(32, 36, 9, 1.8f, Shade(ramp, t - 0.35f));
    if (wood) for (int x = 24; x <= 40; x += 4) c.Line(x, 40, x, 60, Shade(ramp, t - 0.15f));
}

void Table(Canvas &c, bool chairs)
{
    Shadow(c, 32, 24);
    // The chairs go first so that the table top covers part of them. They mirror each other about
    // column 32: x is 13 and 51, and the separate leg falls on the outer side, at 9 and 55.
    if (chairs) {
        for (int side = -1; side <= 1; side += 2) {
            int x = 32 + side * 19;
            c.Fill(x - 3, 38, 6, 2, S(R_Brown, 0.4f));       // back
            c.Fill(x - 1, 38, 2, 25, S(R_Brown, 0.3f));
            c.Fill(x - 5, 50, 10, 2, S(R_Brown, 0.5f));      // seat
            c.Fill(x + side * 4, 52, 1, 11, S(R_Brown, 0.25f));
        }
    }
    c.Fill(12, 45, 40, 4, S(R_Brown, 0.6f));
    c.Fill(12, 48, 40, 1, S(R_Brown, 0.3f));
    c.Fill(14, 49, 3, 14, S(R_Brown, 0.35f));
    c.Fill(47, 49, 3, 14, S(R_Brown, 0.35f));
    c.Fill(22, 49, 2, 10, S(R_Brown, 0.25f));
    c.Fill(40, 49, 2, 10, S(R_Brown, 0.25f));
}

void FloorLamp(Canvas &c)
{
    Shadow(c, 32, 8);
    c.Fill(31, 20, 2, 42, S(R_Yellow, 0.45f));
    c.Ellipse(32, 62, 7, 1.5f, S(R_Yellow, 0.4f));
    // Poly takes a flat list of x, y pairs, here the corners (24, 20), (40, 20), (36, 8) and (28,
    // 8).
    std::vector<float> shade = {24, 20, 40, 20, 36, 8, 28, 8};
    c.Poly(shade, S(R_Yellow, 0.85f));
    c.Fill(26, 19, 12, 2, S(R_Yellow, 1.0f));
}

void Chandelier(Canvas &c)
{
    c.Fill(31, 0, 2, 8, S(R_Yellow, 0.4f));
    c.Ellipse(32, 10, 12, 3, S(R_Yellow, 0.55f));
    for (int k = -2; k <= 2; k++) {
        int x = 32 + k * 5;
        c.Fill(x, 5, 1, 4, 15);
        c.Disc(x + 0.5f, 4, 1.3f, S(R_Yellow, 1.0f));
    }
    c.Fill(20, 12, 24, 1, S(R_Yellow, 0.3f));
}

void CeilingLamp(Canvas &c, Ramp glass)
{
    // a chain, a metal cap and a glowing glass globe
    for (int y = 0; y < 6; y += 2) { c.Set(31, y, S(R_Grey, 0.5f)); c.Set(32, y + 1, S(R_Grey, 0.4f)); }
    c.Ellipse(32, 7, 4, 1.8f, S(R_Grey, 0.3f));
    c.Disc(32, 12, 5, S(glass, 0.75f));
    c.Disc(31, 11, 3, S(glass, 0.95f));
    c.Set(30, 10, 15);
}

// The point x0, y0 is the centre of the skull, and the rest is placed from it: upright it reaches
// 36 rows further down, lying it stretches 28 columns to the right.
void Skeleton(Canvas &c, float x0, float y0, bool lying)
{
    uint8_t bone = S(R_Grey, 0.9f), dark = S(R_Grey, 0.5f);
    if (lying) {
        c.Disc(x0, y0, 3.5f, bone); c.Set((int)x0 - 1, (int)y0, 0); c.Set((int)x0 + 1, (int)y0, 0);
        c.Fill((int)x0 + 3, (int)y0, 16, 1, bone);
        for (int r = 0; r < 4; r++) c.Fill((int)x0 + 6 + r * 2, (int)y0 - 2, 1, 5, dark);
        c.Line((int)x0 + 19, (int)y0, (int)x0 + 28, (int)y0 + 2, bone);
        c.Line((int)x0 + 19, (int)y0, (int)x0 + 27, (int)y0 - 2, bone);
        c.Line((int)x0 + 7, (int)y0 + 1, (int)x0 + 12, (int)y0 + 3, bone);
        return;
    }
    c.Disc(x0, y0, 3.5f, bone); c.Set((int)x0 - 1, (int)y0, 0); c.Set((int)x0 + 1, (int)y0, 0);
    c.Fill((int)x0 - 1, (int)y0 + 2, 3, 1, dark);
    c.Fill((int)x0, (int)y0 + 3, 1, 18, bone);
    for (int r = 0; r < 4; r++) c.Fill((int)x0 - 4, (int)y0 + 6 + r * 2, 9, 1, bone);
    c.Line((int)x0 - 5, (int)y0 + 5, (int)x0 - 7, (int)y0 + 17, bone);
    c.Line((int)x0 + 5, (int)y0 + 5, (int)x0 + 7, (int)y0 + 17, bone);
    c.Fill((int)x0 - 3, (int)y0 + 20, 7, 2, bone);
    c.Line((int)x0 - 2, (int)y0 + 22, (int)x0 - 3, (int)y0 + 36, bone);
    c.Line((int)x0 + 2, (int)y0 + 22, (int)x0 + 3, (int)y0 + 36, bone);
}

void HangingSkeleton(Canvas &c)
{
    // The rope ends at row 9, where the skull begins: 13 less its radius of 3.5 is 9.5. Move one
    // and the other has to follow.
    c.Fill(31, 0, 1, 10, S(R_Grey, 0.4f));
    Skeleton(c, 31.5f, 13, false);
}

void Bowl(Canvas &c, Ramp food)
{
    Shadow(c, 32, 9);
    // The food is a full oval. The bowl drawn afterwards hides its lower half from row 58 down,
    // leaving a heap above the rim.
    c.Ellipse(32, 58, 9, 3, S(food, 0.5f));
    c.Ellipse(32, 57, 7, 1.6f, S(food, 0.75f));
    std::vector<float> b = {22, 58, 42, 58, 38, 63, 26, 63};
    c.Poly(b, S(R_Grey, 0.7f));
}

void Pillar(Canvas &c)
{
    Cylinder(c, 32, 0, 63, 9, R_Grey, 0.55f);
    c.Fill(20, 0, 24, 5, S(R_Grey, 0.7f));
    c.Fill(20, 58, 24, 6, S(R_Grey, 0.6f));
    c.Fill(20, 5, 24, 1, S(R_Grey, 0.3f));
}

void Plant(Canvas &c, bool tree)
{
    Shadow(c, 32, 9);
    Cylinder(c, 32, 50, 62, 7, R_Orange, 0.45f);
    c.Fill(24, 49, 17, 2, S(R_Orange, 0.6f));
    // A fixed seed puts the leaves in the same places on each run. A leaf takes three numbers in
    // the order x, y, shade, so one more draw inside the loop would move the leaves that follow.
    Rng r(tree ? 5 : 6);
    int top = tree ? 6 : 28;
    if (tree) c.Fill(31, 24, 3, 26, S(R_Brown, 0.3f));
    for (int i = 0; i < (tree ? 40 : 18); i++) {
        float x = 32 + (r.Unit() - 0.5f) * (tree ? 30 : 22);
        float y = top + r.Unit() * (tree ? 26 : 20);
        c.Ellipse(x, y, 3.5f, 2, S(R_Green, 0.3f + 0.4f * r.Unit()));
    }
    if (!tree)
        for (int k = -2; k <= 2; k++) c.ThickLine(32, 49, 32 + k * 6, 32 + std::abs(k) * 3, 0.8f, S(R_Green, 0.45f));
}

void Sink(Canvas &c)
{
    Shadow(c, 32, 10);
    c.Fill(30, 44, 4, 19, S(R_Grey, 0.8f));
    c.Ellipse(32, 42, 12, 4, S(R_Grey, 0.9f));
    c.Ellipse(32, 41, 9, 2, S(R_Blue, 0.6f));
    c.Fill(31, 32, 2, 8, S(R_Grey, 0.6f));
    c.Fill(31, 32, 5, 2, S(R_Grey, 0.6f));
}

void Urn(Canvas &c, Ramp ramp)
{
    Shadow(c, 32, 9);
    for (int y = 36; y < 63; y++) {
        float t = (y - 36) / 27.0f;
        // The radius swells with half a sine wave from 4 at the neck to about 12 near row 49 and
        // shrinks again. Rows 61 and 62 get 2 more to form a foot, so the last row comes to about
        // 6.9.
        float r = 4 + 8 * std::sin(t * 3.14159f) + (y > 60 ? 2 : 0);
        Cylinder(c, 32, y, y, r, ramp, 0.55f);
    }
    c.Fill(27, 34, 11, 3, Shade(ramp, 0.7f));
    c.Fill(22, 46, 21, 1, Shade(ramp, 0.3f));
}

void SuitOfArmour(Canvas &c)
{
    Look l;
    l.coat = {R_Grey, 0.7f}; l.legs = {R_Grey, 0.6f}; l.skin = {R_Grey, 0.75f};
    l.boots = {R_Grey, 0.5f}; l.hat = {R_Grey, 0.8f}; l.belt = {R_Grey, 0.4f};
    l.hatKind = HatHelmet; l.gun = GunNone; l.armour = true;
    // The empty suit is an ordinary standing figure with its parts in grey. The halberd is painted
    // after it and so passes in front.
    DrawFigure(c, l, PStand, 0, 0, 1);
    c.Fill(32 + 12, 6, 2, 57, S(R_Brown, 0.4f));  // halberd shaft
    std::vector<float> blade = {44, 4, 52, 8, 44, 14};
    c.Poly(blade, S(R_Grey, 0.85f));
}

void Cage(Canvas &c, bool skeleton)
{
    c.Fill(31, 0, 1, 6, S(R_Grey, 0.3f));
    c.Ellipse(32, 8, 12, 3, S(R_Grey, 0.35f));
    // The skeleton must come before the bars, or it would cover them and seem to stand outside.
    if (skeleton) {
        Skeleton(c, 30, 18, false);
    }
    for (int x = 20; x <= 44; x += 4) c.Fill(x, 8, 1, 40, S(R_Grey, 0.4f));
    c.Fill(20, 47, 25, 2, S(R_Grey, 0.35f));
    c.Fill(20, 27, 25, 1, S(R_Grey, 0.35f));
}

void Bones(Canvas &c, uint32_t salt)
{
    // The salt picks the arrangement, so sprites 21 and 44 show different heaps, each the same on
    // every run. The skull is placed without the generator and stays put.
    Rng r(salt);
    for (int i = 0; i < 7; i++) {
        int x = 16 + r.Range(28), y = 56 + r.Range(6), dx = r.Range(10) - 5;
        c.ThickLine(x, y, x + 8, y + dx / 3.0f, 0.8f, S(R_Grey, 0.8f));
        c.Disc(x, y, 1.3f, S(R_Grey, 0.9f)); c.Disc(x + 8, y + dx / 3.0f, 1.3f, S(R_Grey, 0.9f));
    }
    c.Disc(36, 57, 4, S(R_Grey, 0.85f));
    c.Set(35, 57, 0); c.Set(38, 57, 0); c.Fill(35, 59, 3, 1, S(R_Grey, 0.4f));
}

void Key(Canvas &c, Ramp ramp)
{
    Shadow(c, 32, 8);
    c.Disc(26, 56, 5, S(ramp, 0.7f));
    c.Disc(26, 56, 2.2f, 0);
    c.Fill(30, 55, 14, 3, S(ramp, 0.75f));
    c.Fill(38, 58, 2, 4, S(ramp, 0.6f));
    c.Fill(42, 58, 2, 3, S(ramp, 0.6f));
    c.Fill(30, 55, 14, 1, S(ramp, 0.95f));
}

} // namespace

namespace {

void BunkBed(Canvas &c)
{
    Shadow(c, 32, 26);
    for (int x : {8, 54}) c.Fill(x, 22, 3, 41, S(R_Brown, 0.35f));
    // Here y is the top of a wooden frame, and the mattress lies in the four rows above it. The
    // frame ends flush with the outer posts: 8 + 49 equals 54 + 3.
    for (int y : {34, 54}) {
        c.Fill(8, y, 49, 4, S(R_Brown, 0.45f));
        c.Fill(11, y - 4, 43, 4, S(R_Grey, 0.75f));
        c.Ellipse(16, y - 4, 4, 2, 15);
    }
}

void Basket(Canvas &c)
{
    Shadow(c, 32, 11);
    // Bit 1 of x + y changes after every two steps, which weaves diagonal stripes two pixels wide:
    // sums 70 and 71 are light, 72 and 73 dark.
    for (int y = 48; y < 63; y++)
        for (int x = 21; x < 44; x++) c.Set(x, y, ((x + y) & 2) ? S(R_Orange, 0.5f) : S(R_Orange, 0.3f));
    c.Ellipse(32, 48, 11.5f, 2, S(R_Orange, 0.6f));
    c.Ellipse(32, 48, 9, 1, S(R_Orange, 0.15f));
}

void FoodPlate(Canvas &c)
{
    Shadow(c, 32, 13);
    c.Ellipse(32, 59, 13, 3.5f, S(R_Grey, 0.9f));
    c.Ellipse(32, 58.5f, 10, 2.4f, S(R_Grey, 0.75f));
    c.Ellipse(30, 55, 7, 4, S(R_Orange, 0.55f)); // roast
    c.Ellipse(28, 54, 3, 1.5f, S(R_Orange, 0.8f));
    c.ThickLine(36, 56, 41, 51, 1.2f, S(R_Grey, 0.95f));
    c.Disc(41.5f, 50.5f, 1.6f, S(R_Grey, 0.95f));
    c.Disc(22, 57, 2, S(R_Green, 0.5f));
}

void FirstAid(Canvas &c)
{
    Shadow(c, 32, 13);
    c.Bevel(19, 46, 26, 17, S(R_Grey, 1.0f), S(R_Grey, 0.85f), S(R_Grey, 0.5f));
    c.Fill(29, 43, 6, 3, S(R_Grey, 0.4f));
    c.Fill(30, 48, 4, 13, S(R_Red, 0.85f));
    c.Fill(26, 52, 12, 4, S(R_Red, 0.85f));
}

void Clip(Canvas &c, bool small)
{
    Shadow(c, 32, 9);
    int w = small ? 8 : 12, h = small ? 12 : 16;
    // Keeps the clip centred with its bottom on row 62 at either size: the large one is 12 by 16
    // at (26, 47), the small one 8 by 12 at (28, 51).
    int x = 32 - w / 2, y = 63 - h;
    c.Bevel(x, y, w, h, S(R_Grey, 0.5f), S(R_Grey, 0.25f), S(R_Grey, 0.05f));
    for (int k = 0; k < (small ? 2 : 3); k++) c.Fill(x + 2 + k * 3, y - 3, 2, 3, S(R_Yellow, 0.7f));
    c.Fill(x + 2, y + 3, w - 4, 1, S(R_Grey, 0.5f));
}

void GunItem(Canvas &c, bool chain)
{
    Shadow(c, 32, 18);
    if (!chain) {
        c.Fill(14, 54, 32, 4, S(R_Grey, 0.3f));
        c.Fill(46, 55, 8, 2, S(R_Grey, 0.2f));
        c.Fill(14, 54, 32, 1, S(R_Grey, 0.55f));
        c.Fill(10, 55, 8, 6, S(R_Brown, 0.35f));
        c.Fill(30, 58, 4, 5, S(R_Grey, 0.2f));
        c.Fill(22, 58, 3, 4, S(R_Grey, 0.25f));
    } else {
        for (int k = 0; k < 3; k++) c.Fill(28, 50 + k * 3, 24, 2, S(R_Grey, 0.45f + 0.1f * k));
        c.Bevel(12, 48, 18, 11, S(R_Grey, 0.6f), S(R_Grey, 0.35f), S(R_Grey, 0.1f));
        c.Fill(16, 59, 4, 4, S(R_Grey, 0.2f));
        c.Fill(50, 49, 3, 10, S(R_Grey, 0.3f));
    }
}

void Treasure(Canvas &c, int kind)
{
    Shadow(c, 32, 12);
    uint8_t gold = S(R_Yellow, 0.75f), hi = S(R_Yellow, 0.95f), lo = S(R_Orange, 0.35f);
    switch (kind) {
    case 0: // coin stack
        // A coin is a dark oval with a bright one a row higher. The next coin sits 2.2 rows up and
        // overlaps it, so the stack has to be built from the floor. The term i & 1 shifts every
        // second coin by one pixel.
        for (int i = 0; i < 5; i++) { c.Ellipse(28 + (i & 1), 61 - i * 2.2f, 6, 2, lo); c.Ellipse(28 + (i & 1), 60 - i * 2.2f, 6, 1.6f, gold); }
        for (int i = 0; i < 3; i++) { c.Ellipse(40, 61 - i * 2.2f, 5, 1.8f, lo); c.Ellipse(40, 60 - i * 2.2f, 5, 1.4f, gold); }
        c.Set(27, 50, hi);
        break;
    case 1: // chalice
        c.Ellipse(32, 61, 7, 2, gold);
        c.Fill(31, 50, 3, 11, gold);
        // The cup's radius follows a square root, from 8 at row 40 to about 3.9 at row 49, which
        // rounds the sides. The first two rows are lighter and form the rim.
        for (int y = 40; y < 50; y++) { float r = 2 + (y - 40) * 0.0f + 6 * std::sqrt((50 - y) / 10.0f); c.Fill((int)(32 - r), y, (int)(2 * r) + 1, 1, y < 42 ? hi : gold); }
        c.Disc(32, 46, 1.5f, S(R_Red, 0.8f));
        break;
    case 2: // jewel chest
        c.Bevel(18, 48, 28, 15, S(R_Brown, 0.6f), S(R_Brown, 0.45f), S(R_Brown, 0.2f));
        c.Fill(18, 52, 28, 2, gold);
        c.Ellipse(32, 48, 14, 4, gold);
        c.Disc(25, 46, 2, S(R_Red, 0.9f)); c.Disc(32, 45, 2.2f, S(R_Green, 0.9f)); c.Disc(39, 46, 2, S(R_Blue, 0.9f));
        c.Fill(31, 54, 3, 3, lo);
        break;
    case 3: // crown
        c.Fill(20, 52, 25, 10, gold);
        // Spike k stands on columns 20 + 5k to 25 + 5k, so the five together span the band below
        // them.
        for (int k = 0; k < 5; k++) { std::vector<float> sp = {20.0f + k * 5, 52, 25.0f + k * 5, 52, 22.5f + k * 5, 42}; c.Poly(sp, gold); c.Disc(22.5f + k * 5, 42, 1.3f, hi); }
        c.Fill(20, 55, 25, 2, S(R_Red, 0.7f));
        c.Disc(32, 56, 2, S(R_Blue, 0.9f));
        c.Fill(20, 61, 25, 1, lo);
        break;
    }
}

void ExtraLife(Canvas &c)
{
    // a glowing blue orb with a light heart inside
    Shadow(c, 32, 10);
    c.Disc(32, 48, 11, S(R_Blue, 0.45f));
    c.Disc(32, 48, 9, S(R_Blue, 0.65f));
    c.Disc(29, 45, 3, S(R_Blue, 0.95f));
    // Two discs make the lobes of the heart. The triangle's top edge, 27 to 37, matches their
    // outer sides, so these numbers belong together.
    c.Disc(29.5f, 48, 2.6f, S(R_Red, 0.9f)); c.Disc(34.5f, 48, 2.6f, S(R_Red, 0.9f));
    std::vector<float> h = {27, 49, 37, 49, 32, 55};
    c.Poly(h, S(R_Red, 0.9f));
    c.Fill(30, 59, 5, 4, S(R_Yellow, 0.6f));
}

void Scraps(Canvas &c, bool gore)
{
    c.Ellipse(32, 61, 13, 2.5f, S(R_Red, 0.25f));
    if (gore) { c.Ellipse(28, 59, 5, 2.5f, S(R_Red, 0.55f)); c.Ellipse(38, 60, 4, 2, S(R_Magenta, 0.4f)); Bones(c, 3); }
    else { c.Ellipse(30, 60.5f, 6, 1.5f, S(R_Red, 0.45f)); }
}

void Well(Canvas &c, bool water)
{
    Shadow(c, 32, 20);
    for (int y = 44; y < 63; y++)
        for (int x = 13; x < 51; x++) {
            // Bricks are 8 wide and 5 high, and every other course is shifted by half a brick. A
            // bx or by of 0 is mortar: on rows 45 to 49 the upright joints fall on columns 20, 28
            // and so on, on rows 50 to 54 on 16, 24 and so on.
            int bx = (x + ((y / 5) & 1) * 4) % 8, by = y % 5;
            c.Set(x, y, (bx == 0 || by == 0) ? S(R_Grey, 0.2f) : S(R_Grey, 0.5f + 0.1f * Noise01(7, x / 8, y / 5)));
        }
    c.Ellipse(32, 44, 19, 4, S(R_Grey, 0.65f));
    c.Ellipse(32, 44, 16, 2.8f, water ? S(R_Blue, 0.55f) : S(R_Grey, 0.02f));
    if (water) c.Ellipse(27, 43.5f, 5, 0.8f, S(R_Blue, 0.85f));
}

void Flag(Canvas &c)
{
    Shadow(c, 32, 7);
    c.Fill(22, 4, 2, 59, S(R_Grey, 0.7f));
    c.Disc(23, 4, 2, S(R_Yellow, 0.8f));
    for (int y = 8; y < 30; y++)
        for (int x = 24; x < 50; x++) {
            int wy = y + (int)std::lround(2 * std::sin((x - 24) * 0.3f));
            (void)wy;
            // The wave moves the pixel, but the emblem test uses the unshifted y, so the emblem
            // ripples with the cloth. The offset is 0 at the pole, x = 24, and 2 rows at x = 29.
            c.Set(x, y + (int)std::lround(2 * std::sin((x - 24) * 0.3f)), (x > 34 && x < 40 && y > 12 && y < 26) ? S(R_Yellow, 0.85f) : S(R_Purple, 0.45f));
        }
    c.Ellipse(24, 62, 7, 1.5f, S(R_Grey, 0.4f));
}

void Signpost(Canvas &c)
{
    Shadow(c, 32, 7);
    c.Fill(31, 20, 3, 43, S(R_Brown, 0.35f));
    c.Bevel(16, 14, 32, 14, S(R_Brown, 0.7f), S(R_Brown, 0.55f), S(R_Brown, 0.25f));
    std::vector<float> arrow = {20, 21, 27, 17, 27, 19, 42, 19, 42, 23, 27, 23, 27, 25};
    c.Poly(arrow, S(R_Grey, 0.95f));
}

void SkullPile(Canvas &c)
{
    for (int i = 0; i < 6; i++) {
        // Skulls 0 to 2 form the lower row at x = 22, 31 and 40. Skulls 3 to 5 sit seven rows
        // higher, half a step to the right, and overlap the lower ones because they are drawn
        // later.
        float x = 22 + (i % 3) * 9 + (i >= 3 ? 4.5f : 0), y = i >= 3 ? 52.0f : 59.0f;
        c.Disc(x, y, 4, S(R_Grey, 0.8f));
        c.Set((int)x - 2, (int)y, 0); c.Set((int)x + 1, (int)y, 0);
        c.Fill((int)x - 1, (int)y + 2, 3, 1, S(R_Grey, 0.4f));
    }
}

void Pots(Canvas &c, bool hanging)
{
    if (hanging) {
        c.Fill(12, 2, 40, 2, S(R_Grey, 0.3f));
        for (int k = 0; k < 4; k++) {
            int x = 16 + k * 10;
            // The expression k % 2 * 4 groups as (k % 2) * 4, so the hooks are 6 or 10 rows long
            // by turns, and each pot's centre moves down with its hook.
            c.Fill(x, 4, 1, 6 + k % 2 * 4, S(R_Grey, 0.5f));
            c.Ellipse(x + 0.5f, 14 + k % 2 * 4, 4, 4, S(k & 1 ? R_Orange : R_Grey, 0.5f));
        }
        return;
    }
    Shadow(c, 32, 16);
    Cylinder(c, 24, 50, 62, 7, R_Orange, 0.4f);
    Cylinder(c, 40, 54, 62, 6, R_Grey, 0.45f);
    c.Fill(45, 56, 7, 2, S(R_Grey, 0.3f));
}

void Stove(Canvas &c)
{
    Shadow(c, 32, 18);
    c.Bevel(14, 36, 36, 27, S(R_Grey, 0.45f), S(R_Grey, 0.2f), S(R_Grey, 0.05f));
    c.Fill(20, 46, 24, 10, S(R_Grey, 0.02f));
    // Steps of 3 flip x between odd and even, so the flames start on rows 51 and 50 by turns.
    for (int x = 21; x < 43; x += 3) c.Fill(x, 50 + (x % 2), 2, 5, S(R_Orange, 0.9f));
    c.Fill(28, 8, 8, 28, S(R_Grey, 0.25f));
}

void PikeRack(Canvas &c)
{
    Shadow(c, 32, 18);
    c.Fill(14, 50, 36, 3, S(R_Brown, 0.4f));
    c.Fill(14, 58, 36, 3, S(R_Brown, 0.4f));
    for (int k = 0; k < 5; k++) {
        int x = 17 + k * 7;
        c.Fill(x, 12, 2, 51, S(R_Brown, 0.55f));
        // The casts are needed because a braced list does not let an int variable narrow to float.
        // The tip is centred on x + 1, the middle of the two-pixel shaft.
        std::vector<float> tip = {(float)x - 2, 13, (float)x + 4, 13, (float)x + 1, 4};
        c.Poly(tip, S(R_Grey, 0.85f));
    }
}

void Stump(Canvas &c)
{
    Shadow(c, 32, 12);
    Cylinder(c, 32, 40, 62, 10, R_Brown, 0.4f);
    c.Ellipse(32, 40, 10, 3, S(R_Brown, 0.7f));
    c.Ellipse(32, 40, 5, 1.5f, S(R_Brown, 0.5f));
    for (int k = -1; k <= 1; k += 2) c.ThickLine(32 + k * 8, 60, 32 + k * 15, 63, 1.5f, S(R_Brown, 0.35f));
}

void Drain(Canvas &c)
{
    c.Ellipse(32, 61, 12, 2.5f, S(R_Grey, 0.35f));
    for (int x = 22; x <= 42; x += 3) c.Fill(x, 59, 1, 5, S(R_Grey, 0.05f));
}

void AmmoBox(Canvas &c)
{
    Shadow(c, 32, 16);
    c.Bevel(16, 46, 32, 17, S(R_Olive, 0.6f), S(R_Olive, 0.4f), S(R_Olive, 0.15f));
    c.Fill(16, 46, 32, 3, S(R_Olive, 0.55f));
    c.Fill(28, 44, 8, 2, S(R_Grey, 0.4f));
    DrawText(c, 22, 51, "AMMO", 0, S(R_Yellow, 0.8f));
}

void Crate(Canvas &c)
{
    Shadow(c, 32, 20);
    c.Bevel(12, 30, 40, 33, S(R_Brown, 0.7f), S(R_Brown, 0.5f), S(R_Brown, 0.2f));
    c.ThickLine(14, 32, 50, 61, 1.5f, S(R_Brown, 0.35f));
    c.Frame(14, 32, 36, 29, S(R_Brown, 0.35f));
}

void Crystal(Canvas &c)
{
    c.Ellipse(32, 62, 9, 1.5f, S(R_Green, 0.3f));
    std::vector<float> g = {32, 28, 42, 44, 32, 62, 22, 44};
    c.Poly(g, S(R_Green, 0.6f));
    // The left half of the diamond is painted again in a lighter shade and reads as a lit facet.
    // Drawn before the full shape, it would vanish.
    std::vector<float> f = {32, 28, 32, 62, 22, 44};
    c.Poly(f, S(R_Green, 0.9f));
    c.Disc(29, 40, 1.5f, 15);
}

} // namespace

// Numbers start at 2 because the callers handle 0 and 1 as markers. The first game asks for
// numbers up to 49 and the second up to 53, and both get the same picture for the same number. A
// number without a case leaves the canvas as it came.
void DrawStatic(Canvas &c, Game game, int s)
{
    switch (s) {
    case 2: Puddle(c); break;
    case 3: Barrel(c, R_Green, 0.45f, false); break;
    case 4: Table(c, true); break;
    case 5: FloorLamp(c); break;
    case 6: Chandelier(c); break;
    case 7: HangingSkeleton(c); break;
    case 8: Bowl(c, R_Brown); break;
    case 9: Pillar(c); break;
    case 10: Plant(c, true); break;
    case 11: Skeleton(c, 18, 60, true); break;
    case 12: Sink(c); break;
    case 13: Plant(c, false); break;
    case 14: Urn(c, R_Blue); break;
    case 15: Table(c, false); break;
    case 16: CeilingLamp(c, R_Yellow); break;
    case 17: Pots(c, true); break;
    case 18: SuitOfArmour(c); break;
    case 19: Cage(c, false); break;
    case 20: Cage(c, true); break;
    case 21: Bones(c, 1); break;
    case 22: Key(c, R_Yellow); break;
    case 23: Key(c, R_Grey); break;
    case 24: BunkBed(c); break;
    case 25: Basket(c); break;
    case 26: FoodPlate(c); break;
    case 27: FirstAid(c); break;
    case 28: Clip(c, false); break;
    case 29: GunItem(c, false); break;
    case 30: GunItem(c, true); break;
    case 31: Treasure(c, 0); break;
    case 32: Treasure(c, 1); break;
    case 33: Treasure(c, 2); break;
    case 34: Treasure(c, 3); break;
    case 35: ExtraLife(c); break;
    case 36: Scraps(c, true); break;
    case 37: Barrel(c, R_Brown, 0.5f, true); break;
    case 38: Well(c, true); break;
    case 39: Well(c, false); break;
    case 40: Scraps(c, false); break;
    case 41: Flag(c); break;
    case 42: Signpost(c); break;
    case 43: SkullPile(c); break;
    case 44: Bones(c, 9); break;
    case 45: Pots(c, false); break;
    case 46: Stove(c); break;
    case 47: PikeRack(c); break;
    case 48: Stump(c); break;
    case 49: Drain(c); break;
    case 50: Urn(c, R_Red); break;
    case 51: AmmoBox(c); break;
    case 52: Crate(c); break;
    case 53: Crystal(c); break;
    }
    (void)game;
}

} // namespace mk
