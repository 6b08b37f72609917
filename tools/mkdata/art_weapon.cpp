// The player's weapons as seen over the hands, and projectiles, smoke and
// explosions.
#include "art_figure.h"

namespace mk {

namespace {

uint8_t S(Ramp r, float t) { return Shade(r, t); }

// Draws a fist centred on x, y with all sizes scaled from w. The arm runs to row 64 so no gap
// shows at the bottom. The weapons call this last, so the fingers cover the grip.
void Hand(Canvas &c, float x, float y, float w)
{
    // sleeve from the bottom edge, a fist with knuckles and a thumb on top
    std::vector<float> arm = {x - w * 0.5f, y + w * 0.3f, x + w * 0.5f, y + w * 0.3f, x + w * 0.75f, 64, x - w * 0.75f, 64};
    c.Poly(arm, S(R_Green, 0.25f));
    c.ThickLine(x - w * 0.55f, y + w * 0.5f, x - w * 0.7f, 64, 0.6f, S(R_Green, 0.4f));
    c.Fill((int)(x - w * 0.55f), (int)(y + w * 0.3f), (int)(w * 1.1f), 2, S(R_Green, 0.1f)); // cuff
    c.Ellipse(x, y, w * 0.55f, w * 0.38f, S(R_Skin, 0.3f));
    // A lighter, smaller ellipse half a pixel higher leaves the darker one showing as a rim,
    // mostly below.
    c.Ellipse(x, y - 0.5f, w * 0.5f, w * 0.32f, S(R_Skin, 0.5f));
    for (int k = -1; k <= 2; k++) {
        float kx = x - w * 0.3f + k * w * 0.2f;
        c.Ellipse(kx, y - w * 0.1f, w * 0.12f, w * 0.14f, S(R_Skin, 0.65f));
        c.Set((int)(kx + w * 0.1f), (int)(y), S(R_Skin, 0.2f));
    }
    c.ThickLine(x - w * 0.5f, y - w * 0.05f, x - w * 0.15f, y - w * 0.35f, w * 0.12f, S(R_Skin, 0.55f)); // thumb
}

// Ten rays, the odd ones at 60 percent length, with two discs laid over their roots. The guns draw
// it before their own body so that it appears behind the muzzle.
void Flash(Canvas &c, float x, float y, float r)
{
    for (int k = 0; k < 10; k++) {
        float a = k * 6.2831853f / 10;
        c.ThickLine(x, y, x + std::cos(a) * r * ((k & 1) ? 0.6f : 1.0f), y + std::sin(a) * r * ((k & 1) ? 0.6f : 1.0f), 1.2f, S(R_Orange, 0.9f));
    }
    c.Disc(x, y, r * 0.5f, S(R_Yellow, 0.95f));
    c.Disc(x, y, r * 0.25f, 15);
}

void Knife(Canvas &c, int frame)
{
    // rest, wind-up, thrust, strike, back
    static const float dx[5] = {0, -6, -2, 2, -3}, dy[5] = {0, -4, -12, -16, -6}, tilt[5] = {0, -0.5f, -0.2f, 0.15f, -0.3f};
    float x = 34 + dx[frame], y = 52 + dy[frame];
    // Unit direction of the blade: tilt 0 points straight up and negative tilt leans left. The
    // strike frame shortens the blade from 16 to 12, as if it pointed away from the viewer.
    float tx = std::sin(tilt[frame]), ty = -std::cos(tilt[frame]);
    float len = frame == 3 ? 12 : 16;
    std::vector<float> blade = {x - 2.5f, y - 4, x + 2.5f, y - 4, x + tx * len + 0.3f, y - 4 + ty * len};
    c.Poly(blade, S(R_Grey, 0.85f));
    c.Line((int)x, (int)y - 4, (int)(x + tx * len), (int)(y - 4 + ty * len), S(R_Grey, 0.98f));
    c.Fill((int)x - 5, (int)y - 5, 11, 2, S(R_Yellow, 0.5f)); // guard
    c.Fill((int)x - 2, (int)y - 3, 4, 5, S(R_Brown, 0.3f));   // grip
    Hand(c, x, y + 4, 11);
}

void Pistol(Canvas &c, int frame)
{
    static const float dy[5] = {0, -2, -3, -6, -2};
    float x = 32, y = 40 + dy[frame];
    bool back = frame == 3; // the slide kicks back after the shot
    if (frame == 2) Flash(c, x, y - 5, 7);
    uint8_t steel = S(R_Grey, 0.18f), edge = S(R_Grey, 0.5f), hi = S(R_Grey, 0.7f);
    // Moving the far end down by 2 while the rear stays put shortens the slide, which reads as
    // recoil. The sight and highlight use top too and move with it.
    float top = y - 3 + (back ? 2 : 0);
    std::vector<float> slide = {x - 2.5f, top, x + 2.5f, top, x + 4.5f, y + 11, x - 4.5f, y + 11};
    c.Poly(slide, steel);
    c.Line((int)x, (int)top, (int)x, (int)y + 10, hi);
    c.Line((int)(x - 2.5f), (int)top, (int)(x - 4.5f), (int)y + 11, edge);
    c.Fill((int)x - 1, (int)top - 2, 2, 2, hi);                  // front sight
    c.Fill((int)x - 3, (int)y + 9, 2, 2, edge); c.Fill((int)x + 1, (int)y + 9, 2, 2, edge); // rear sight
    c.Fill((int)x - 4, (int)y + 11, 8, 6, S(R_Grey, 0.1f));      // frame and grip
    c.Fill((int)x - 4, (int)y + 11, 8, 1, edge);
    Hand(c, x, y + 17, 12);
}

void MachineGun(Canvas &c, int frame)
{
    static const float dy[5] = {0, -2, -4, -3, -1};
    float x = 32, y = 40 + dy[frame];
    // The flash lasts two frames and shrinks from 9 to 6, while the pistol's lasts one.
    if (frame == 2 || frame == 3) Flash(c, x, y - 7, frame == 2 ? 9 : 6);
    std::vector<float> body = {x - 3, y - 5, x + 3, y - 5, x + 8, y + 10, x - 8, y + 10};
    c.Poly(body, S(R_Grey, 0.3f));
    c.Fill((int)x - 1, (int)y - 7, 2, 3, S(R_Grey, 0.5f));
    c.Fill((int)x - 6, (int)y + 6, 12, 2, S(R_Grey, 0.5f));
    c.Fill((int)x - 8, (int)y + 10, 16, 6, S(R_Brown, 0.4f)); // wooden stock
    c.Fill((int)x + 7, (int)y + 2, 5, 12, S(R_Grey, 0.15f));  // side magazine
    Hand(c, x - 7, y + 17, 11);
    Hand(c, x + 9, y + 18, 10);
}

void ChainGun(Canvas &c, int frame)
{
    static const float dy[5] = {0, -1, -3, -3, -1};
    float x = 32, y = 38 + dy[frame];
    if (frame == 2 || frame == 3) Flash(c, x + (frame == 3 ? 3 : -3), y - 8, 10);
    // barrel cluster, turning between frames
    c.Disc(x, y - 2, 7, S(R_Grey, 0.2f));
    for (int k = 0; k < 6; k++) {
        // Barrels are 60 degrees apart (1.0472 radians). Each frame adds 0.5, about half that
        // spacing, so the turn is visible; a step of a full spacing would look motionless.
        float a = k * 1.0472f + frame * 0.5f;
        c.Disc(x + std::cos(a) * 4.5f, y - 2 + std::sin(a) * 4.5f, 1.6f, S(R_Grey, 0.6f));
        c.Disc(x + std::cos(a) * 4.5f, y - 2 + std::sin(a) * 4.5f, 0.8f, S(R_Grey, 0.02f));
    }
    std::vector<float> body = {x - 9, y + 3, x + 9, y + 3, x + 12, y + 18, x - 12, y + 18};
    c.Poly(body, S(R_Grey, 0.4f));
    c.Fill((int)x - 12, (int)y + 12, 24, 2, S(R_Grey, 0.6f));
    c.Fill((int)x - 4, (int)y + 5, 8, 4, S(R_Yellow, 0.6f)); // ammo feed
    Hand(c, x - 11, y + 22, 12);
    Hand(c, x + 11, y + 22, 12);
}

void Rocket(Canvas &c, int view, Ramp body)
{
    // flight angle: view 0 flies at the viewer, 4 away, 2/6 sideways
    float a = view * 3.14159265f / 4;
    // sx is the sideways part of the flight and dz the part towards the viewer. Views 3 to 5 take
    // the exhaust branch and 0, 1 and 7 the nose branch, so the side drawing serves 2 and 6. For
    // view 2, sx is -1 and len 25, which puts the nose at 19.5 and the tail at 44.5.
    float sx = -std::sin(a), dz = std::cos(a);
    float len = 22 * std::fabs(sx) + 3;
    float cx = 32, cy = 32;
    float hx = cx + sx * len / 2, tx = cx - sx * len / 2;
    if (dz < -0.5f) { // seen from behind: exhaust flame
        c.Disc(cx, cy, 4, S(body, 0.5f));
        c.Disc(cx, cy, 2.5f, S(R_Orange, 0.9f));
        c.Disc(cx, cy, 1.2f, 15);
        return;
    }
    if (dz > 0.5f && std::fabs(sx) < 0.8f) { // nose towards the viewer
        c.Disc(cx, cy, 4, S(body, 0.6f));
        c.Disc(cx - 1, cy - 1, 2, S(R_Red, 0.8f));
        for (int k = 0; k < 4; k++) { float ang = k * 1.5708f + 0.785f; c.ThickLine(cx, cy, cx + std::cos(ang) * 7, cy + std::sin(ang) * 7, 0.8f, S(body, 0.35f)); }
        return;
    }
    c.ThickLine(tx - sx * 4, cy, tx, cy, 1.8f, S(R_Orange, 0.9f));
    c.ThickLine(tx, cy, hx, cy, 2.4f, S(body, 0.6f));
    c.Disc(hx, cy, 2.3f, S(R_Red, 0.7f));
    c.ThickLine(tx, cy - 4, tx + sx * 3, cy, 0.8f, S(body, 0.35f));
    c.ThickLine(tx, cy + 4, tx + sx * 3, cy, 0.8f, S(body, 0.35f));
}

void Smoke(Canvas &c, int frame, Ramp ramp)
{
    float r = 7 + frame * 3.0f;
    // Seeding by frame makes each picture repeatable. The puff widens by 3 and rises by one pixel
    // per frame while its shade falls.
    Rng rng(40 + frame);
    for (int i = 0; i < 6; i++) {
        float dx = (rng.Unit() - 0.5f) * r, dy = (rng.Unit() - 0.5f) * r;
        c.Disc(32 + dx, 32 + dy - frame, r * 0.6f, Shade(ramp, 0.7f - frame * 0.12f));
    }
    for (int y = 0; y < 64; y++) for (int x = 0; x < 64; x++)
        if (frame >= 2 && ((x * 7 + y * 3 + frame) % (6 - frame)) == 0) c.mask[y * 64 + x] = 0;
}

void Boom(Canvas &c, int frame, Ramp hot)
{
    float r = 8 + frame * 6;
    Rng rng(60 + frame);
    for (int i = 0; i < 10; i++) {
        float a = rng.Unit() * 6.2831853f, d = rng.Unit() * r * 0.6f;
        // Discs reach at most 0.6 r + 0.45 r from the centre: at frame 3, r is 26 and the reach
        // 27.3, still inside the cell. Later discs are slightly brighter and lie on top.
        c.Disc(32 + std::cos(a) * d, 32 + std::sin(a) * d, r * 0.45f, S(R_Red, 0.5f + 0.1f * i / 10));
    }
    c.Disc(32, 32, r * 0.6f, S(hot, 0.85f - 0.1f * frame));
    c.Disc(32, 32, r * 0.3f, frame < 2 ? S(R_Yellow, 0.95f) : S(R_Grey, 0.4f));
}

} // namespace

void DrawWeapon(Canvas &c, int weapon, int frame)
{
    // drawn small, then enlarged about the bottom middle of the cell, which
    // the renderer stretches to the full view height
    Canvas s(64, 64);
    switch (weapon) {
    case 0: Knife(s, frame); break;
    case 1: Pistol(s, frame); break;
    case 2: MachineGun(s, frame); break;
    default: ChainGun(s, frame); break;
    }
    const float k = 1.15f;
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            // Works backwards from each target pixel to its source, so enlarging leaves no holes.
            // Target 0, 0 reads 4, 8, so the small drawing loses its top 8 rows and 4 columns on
            // each side. Keep weapon art within that area.
            int sx = (int)std::floor(32 + (x + 0.5f - 32) / k), sy = (int)std::floor(64 - (64 - (y + 0.5f)) / k);
            if (s.Ink(sx, sy)) c.Set(x, y, s.Get(sx, sy));
        }
}

// For kinds 2 and 5 the frame argument is the rocket's view angle, not an animation step. Kinds 5
// to 7 repeat 2 to 4 in green, and an unknown kind draws nothing.
void DrawProjectile(Canvas &c, int kind, int frame)
{
    switch (kind) {
    case 0: { // needle, spinning
        float a = frame * 0.785f;
        float dx = std::cos(a) * 7, dy = std::sin(a) * 7;
        c.ThickLine(32 - dx, 32 - dy, 32 + dx, 32 + dy, 1.3f, S(R_Cyan, 0.75f));
        c.ThickLine(32 + dx, 32 + dy, 32 + dx * 1.4f, 32 + dy * 1.4f, 0.5f, S(R_Grey, 0.95f));
        c.Disc(32 - dx, 32 - dy, 1.5f, S(R_Red, 0.7f));
        break;
    }
    case 1: // fireball
        c.Disc(32, 32, 8, S(R_Red, 0.6f));
        c.Disc(32 + (frame ? 1 : -1), 31, 5.5f, S(R_Orange, 0.9f));
        c.Disc(31, 31, 3, S(R_Yellow, 0.95f));
        break;
    case 2: Rocket(c, frame, R_Grey); break;
    case 3: Smoke(c, frame, R_Grey); break;
    case 4: Boom(c, frame, R_Orange); break;
    case 5: Rocket(c, frame, R_Green); break;
    case 6: Smoke(c, frame, R_Green); break;
    case 7: Boom(c, frame, R_Green); break;
    case 8: // spark: a crackling blue star
        for (int k = 0; k < 6; k++) {
            float a = k * 1.047f + frame * 0.4f;
            // Ray lengths cycle through 6, 8 and 10 by (k + frame) % 3, so they jump between
            // frames as the star turns: k = 1 at frame 1 gives 6 + 2 * 2 = 10.
            c.ThickLine(32, 32, 32 + std::cos(a) * (6 + (k + frame) % 3 * 2), 32 + std::sin(a) * (6 + (k + frame) % 3 * 2), 0.7f, S(R_Cyan, 0.9f));
        }
        c.Disc(32, 32, 3, 15);
        break;
    }
}

} // namespace mk
