// A small 3-D paper doll: body parts as capsules and ellipsoids, turned to the
// view, sorted far to near and drawn with dark outlines and a highlight.
#include "art_figure.h"

#include <algorithm>

namespace mk {

namespace {

const float kPi = 3.14159265f;

// Body space: r is sideways, u is height above the ground and f is forward, the way the face
// points.
struct V3 { float r, u, f; };

struct Part {
    int kind;     // 0 capsule, 1 ellipsoid
    V3 a, b;      // capsule ends, or ellipsoid centre (a) and radii (b)
    float rad;    // capsule radius
    Tone tone;
    bool outline = true;
    float bias = 0; // added to the depth: hats sit over heads from every side
    // projected
    float x0, y0, x1, y1, rx, ry, depth;
};

struct Doll {
    std::vector<Part> parts;
    void Cap(V3 a, V3 b, float r, Tone t, bool ol = true)
    {
        // The braces zero the projected fields while outline and bias keep their defaults.
        Part p{}; p.kind = 0; p.a = a; p.b = b; p.rad = r; p.tone = t; p.outline = ol; parts.push_back(p);
    }
    void Ell(V3 c, V3 radii, Tone t, bool ol = true)
    {
        Part p{}; p.kind = 1; p.a = c; p.b = radii; p.tone = t; p.outline = ol; parts.push_back(p);
    }
};

struct View {
    // phi turns the doll about its upright axis and fall tips it sideways, both in radians. lift
    // and shift are in body units and are applied after the fall but before the turn; cx is the
    // screen column of the body's axis.
    float phi, scale, fall, lift, shift, cx;
    // local -> fallen local -> screen
    void Project(V3 p, float &x, float &y, float &d) const
    {
        // The fall turns height into sideways distance about the point between the feet. At a
        // quarter turn a point at height 50 lies at r = 50, before shift is taken off.
        float sb = std::sin(fall), cb = std::cos(fall);
        float r = p.r * cb + p.u * sb;
        float u = -p.r * sb + p.u * cb + lift;
        r -= shift;
        float cp = std::cos(phi), sp = std::sin(phi);
        // At phi 0 the doll faces the viewer, so positive r lands left of cx and depth equals f.
        // At a quarter turn it faces left and depth equals r.
        x = cx + scale * (-r * cp - p.f * sp);
        d = r * sp + p.f * cp;
        // Height 0 maps to 64, just below the last row of a 64-row canvas.
        y = 64.0f - scale * u;
    }
};

uint8_t Col(Tone t, float dt = 0) { return Shade(t.ramp, t.t + dt); }

void Render(Canvas &c, Doll &doll, const View &v)
{
    // Every part must be projected before the sort, which needs all the depths. The sort reorders
    // doll.parts, so indices taken while building the doll no longer hold after this call.
    for (Part &p : doll.parts) {
        float d0, d1;
        v.Project(p.a, p.x0, p.y0, d0);
        if (p.kind == 0) {
            v.Project(p.b, p.x1, p.y1, d1);
            p.depth = (d0 + d1) / 2 + p.bias;
        } else {
            float cp = std::cos(v.phi), sp = std::sin(v.phi);
            // ar is the half width the turned ellipsoid shows: its r radius from the front, its f
            // radius from the side. The fall then blends it with the height radius, and at a
            // quarter turn rx and ry have traded places. The ellipse itself is never drawn tilted.
            float ar = std::sqrt(p.b.r * cp * p.b.r * cp + p.b.f * sp * p.b.f * sp);
            float sb = std::sin(v.fall), cb = std::cos(v.fall);
            p.rx = v.scale * std::sqrt(ar * cb * ar * cb + p.b.u * sb * p.b.u * sb);
            p.ry = v.scale * std::sqrt(ar * sb * ar * sb + p.b.u * cb * p.b.u * cb);
            p.depth = d0 + p.bias;
        }
    }
    // Smallest depth is farthest away, so nearer parts paint over it. The stable sort keeps parts
    // of equal depth in the order they were added, which makes the picture repeatable.
    std::stable_sort(doll.parts.begin(), doll.parts.end(), [](const Part &a, const Part &b) { return a.depth < b.depth; });
    for (const Part &p : doll.parts) {
        uint8_t dark = Col(p.tone, -0.35f), base = Col(p.tone), hi = Col(p.tone, 0.15f);
        if (p.kind == 0) {
            float r = p.rad * v.scale;
            // The outline is the same shape 0.8 pixel larger, painted just before its own body.
            // Since each part does this in turn, a near arm keeps a dark edge against the chest
            // behind it.
            if (p.outline) c.ThickLine(p.x0, p.y0, p.x1, p.y1, r + 0.8f, dark);
            c.ThickLine(p.x0, p.y0, p.x1, p.y1, r, base);
            // The highlight sits up and to the left of the middle, as if lit from there. Thin
            // parts go without, as it would swamp them.
            if (r > 1.4f) c.ThickLine(p.x0 - r * 0.35f, p.y0 - r * 0.2f, p.x1 - r * 0.35f, p.y1 - r * 0.2f, r * 0.35f, hi);
        } else {
            if (p.outline) c.Ellipse(p.x0, p.y0, p.rx + 0.8f, p.ry + 0.8f, dark);
            c.Ellipse(p.x0, p.y0, p.rx, p.ry, base);
            if (p.rx > 2 && p.ry > 2) c.Ellipse(p.x0 - p.rx * 0.3f, p.y0 - p.ry * 0.3f, p.rx * 0.45f, p.ry * 0.45f, hi);
        }
    }
}

// Ground everything: shift the drawing so the lowest ink row is 63.
void Ground(Canvas &c)
{
    // The fixed 64s mean the canvas must be 64 x 64 here.
    int low = -1;
    for (int y = 63; y >= 0 && low < 0; y--)
        for (int x = 0; x < 64; x++) if (c.Ink(x, y)) { low = y; break; }
    // A blank canvas has nothing to move, and ink on row 63 is already grounded.
    if (low < 0 || low == 63) return;
    int d = 63 - low;
    // Rows are copied in place from the bottom up, so each source row is read before it is
    // overwritten. With the lowest ink on row 60, d is 3: row 63 takes row 60, and rows 0 to 2 are
    // cleared.
    for (int y = 63; y >= 0; y--)
        for (int x = 0; x < 64; x++) {
            int sy = y - d;
            c.px[y * 64 + x] = sy >= 0 ? c.px[sy * 64 + x] : 0;
            c.mask[y * 64 + x] = sy >= 0 ? c.mask[sy * 64 + x] : 0;
        }
}

void Splat(Canvas &c, float x, float y, int n, uint32_t salt)
{
    // A fresh generator for each call makes the same salt give the same spots, each within 4
    // pixels of the given point on both axes.
    Rng r(salt);
    for (int i = 0; i < n; i++) {
        float dx = (r.Unit() - 0.5f) * 8, dy = (r.Unit() - 0.5f) * 8;
        // One draw a statement: arguments come in no fixed order.
        uint8_t shade = Shade(R_Red, 0.35f + 0.4f * r.Unit());
        float radius = 0.8f + r.Unit() * 1.2f;
        c.Disc(x + dx, y + dy, radius, shade);
    }
}

void Flash(Canvas &c, float x, float y, float size)
{
    for (int k = 0; k < 8; k++) {
        float a = k * kPi / 4;
        // Even rays have full length and odd ones about half, giving a star. The two discs come
        // afterwards to cover the place where the rays meet.
        float len = (k & 1) ? size * 0.55f : size;
        c.ThickLine(x, y, x + std::cos(a) * len, y + std::sin(a) * len, 1.0f, Shade(R_Orange, 0.9f));
    }
    c.Disc(x, y, size * 0.45f, Shade(R_Yellow, 0.95f));
    c.Disc(x, y, size * 0.2f, 15);
}

} // namespace

void BloodPool(Canvas &c, float cx, float w)
{
    c.Ellipse(cx, 62.5f, w, 1.8f, Shade(R_Red, 0.2f));
    c.Ellipse(cx - w * 0.2f, 62.3f, w * 0.5f, 1.0f, Shade(R_Red, 0.45f));
}

// Builds the body from parts in body space, lets Render draw them, then paints face, muzzle flash
// and blood straight onto the pixels. Each view is a further eighth of a turn, and count matters
// just for the dying pose.
void DrawFigure(Canvas &c, const Look &L, Pose pose, int view, int frame, int count)
{
    Doll d;
    float g = L.girth;
    float walk = 0, lift = 0;
    if (pose == PWalk || pose == PRun) {
        // The stride repeats every four frames. The added eighth of a turn gives phases of 45,
        // 135, 225 and 315 degrees, so no frame has the legs together.
        float ph = frame * kPi / 2 + kPi / 4;
        walk = (pose == PRun ? 0.8f : 0.55f) * std::sin(ph);
        lift = std::cos(ph);
    }
    float lean = 0;       // backwards lean of the upper body (pain)
    float crouch = 0;     // knees bending while dying
    float fall = 0;
    if (pose == PPain) lean = 0.3f;
    // Dying frames stop short of lying flat, which is left to PDead. With count 3 the falls are
    // 22.5, 45 and 67.5 degrees.
    if (pose == PDie) { fall = (kPi / 2) * (frame + 1) / (count + 1.0f); crouch = 0.3f * (frame + 1) / (count + 1.0f); }
    if (pose == PDead) fall = kPi / 2;
    if (pose == PJump) crouch = 0.45f;

    // Leans a point back in proportion to its height above 26. In pain a shoulder at 43 moves back
    // 17 * 0.3 = 5.1, while a lean of 0 changes nothing.
    auto upper = [&](V3 p) { return V3{p.r, p.u, p.f - (p.u - 26) * lean}; };

    // legs
    for (int side = -1; side <= 1; side += 2) {
        // The sign of side puts the legs in opposite phase, and the max below lifts just one foot
        // at a time.
        float a = walk * side;
        float hipu = 25 - crouch * 8;
        V3 hip{side * 3.6f * g, hipu, 0};
        float lifted = (pose == PWalk || pose == PRun) ? std::max(0.0f, lift * side) * 4 : 0;
        V3 knee{side * 3.8f * g, 13 - crouch * 4 + lifted * 0.5f, 7 * a + crouch * 8};
        V3 foot{side * 3.8f * g, 2 + lifted, 13 * a - (pose == PJump ? 3.0f : 0.0f)};
        // The jump sets its own knee and foot heights, replacing those worked out from the crouch.
        if (pose == PJump) { knee.u = 12; foot.u = 8; }
        d.Cap(hip, knee, 3.2f * std::sqrt(g), L.legs);
        d.Cap(knee, foot, 2.8f * std::sqrt(g), L.legs);
        d.Cap(foot, V3{foot.r, foot.u - 0.3f, foot.f + 3}, 2.4f, L.boots);
    }
    float hipu = 25 - crouch * 8;
    // Everything above the hips sinks by the same amount as the hips, so the body stays joined
    // when the knees bend.
    float drop = crouch * 8;
    // hips and torso
    d.Ell(V3{0, hipu + 1, 0}, V3{6.3f * g, 4, 4.2f * g}, L.legs);
    d.Ell(upper(V3{0, 36 - drop, 0}), V3{7.8f * g, 9.5f, 4.6f * g}, L.coat);
    if (L.belly > 0)
        d.Ell(upper(V3{0, 32 - drop, 2.5f + L.belly * 3}), V3{(6 + L.belly * 3) * g, 7 + L.belly * 2, 3 + L.belly * 3}, L.coat);
    d.Ell(V3{0, hipu + 3.5f, 0.3f}, V3{7.2f * g, 1.3f, 4.8f * g + L.belly * 3}, L.belt, false);
    if (L.armour) {
        for (int side = -1; side <= 1; side += 2)
            d.Ell(upper(V3{side * 8.5f * g, 43 - drop, 0}), V3{4.2f, 3, 4.2f}, Tone{R_Grey, 0.7f});
        d.Ell(upper(V3{0, 38 - drop, 2.5f * g}), V3{6.5f * g, 6, 2.6f * g}, Tone{R_Grey, 0.6f});
    }
    if (L.cape) d.Ell(upper(V3{0, 33 - drop, -4.5f * g}), V3{9 * g, 15, 1.5f}, Tone{R_Red, 0.3f});
    // head
    V3 head = upper(V3{0, 50 - drop, 0.5f});
    // head has already been through upper, so the hats, eyes and mouth are placed relative to it
    // and must not be leaned a second time.
    d.Cap(upper(V3{0, 44 - drop, 0}), head, 2.4f, L.skin);
    d.Ell(head, V3{4.4f, 5.2f, 4.6f}, L.skin);
    size_t hatFirst = d.parts.size();
    switch (L.hatKind) {
    case HatHelmet:
        d.Ell(V3{head.r, head.u + 3.4f, head.f - 0.6f}, V3{5.2f, 3.2f, 5.4f}, L.hat);
        d.Ell(V3{head.r, head.u + 2.2f, head.f - 0.6f}, V3{5.7f, 0.8f, 5.8f}, Tone{L.hat.ramp, L.hat.t - 0.05f}, false);
        break;
    case HatCap:
        d.Ell(V3{head.r, head.u + 3.6f, head.f}, V3{4.9f, 2.4f, 5.2f}, L.hat);
        d.Ell(V3{head.r, head.u + 2.3f, head.f + 4.2f}, V3{3.8f, 0.8f, 2.2f}, Tone{R_Grey, 0.05f});
        break;
    case HatHood:
        d.Ell(V3{head.r, head.u + 1.2f, head.f - 1.2f}, V3{5.6f, 6.4f, 5.4f}, L.hat);
        break;
    case HatHorns:
        d.Ell(V3{head.r, head.u + 2.4f, head.f - 0.3f}, V3{5.4f, 3.6f, 5.6f}, L.hat);
        for (int side = -1; side <= 1; side += 2)
            d.Cap(V3{head.r + side * 4.5f, head.u + 3, head.f}, V3{head.r + side * 7.5f, head.u + 8, head.f}, 1.1f, Tone{R_Grey, 0.85f});
        break;
    case HatCrown:
        d.Ell(V3{head.r, head.u + 4.2f, head.f}, V3{4.2f, 1.8f, 4.2f}, Tone{R_Yellow, 0.75f});
        break;
    default: break;
    }
    // This has to run before the arms are added, since it takes every part from hatFirst to the
    // end. The 2.5 brings a hat in front of the head it sits on. The hood gets none: its centre is
    // 1.2 behind the head, so the face shows from the front and the hood covers it from behind.
    for (size_t i = hatFirst; i < d.parts.size(); i++) d.parts[i].bias = L.hatKind == HatHood ? 0.0f : 2.5f;

    // arms and weapon
    float su = 43 - drop;
    V3 rs = upper(V3{8.6f * g, su, 0}), ls = upper(V3{-8.6f * g, su, 0});
    V3 rh, lh;
    bool aim = pose == PShoot;
    float gunu = aim ? 38 - drop : 31 - drop;
    float reach = aim ? 13.0f : 9.0f;
    // The order of these tests matters: dying, pain, throwing and jumping place the hands whatever
    // the weapon is, and the weapon decides in the remaining poses.
    if (pose == PDie || pose == PDead) {
        rh = V3{10 * g, su - 14, 3}; lh = V3{-10 * g, su - 14, 3};
    } else if (pose == PPain) {
        rh = upper(V3{12 * g, su + 6, 3}); lh = upper(V3{-12 * g, su + 6, 3});
    } else if (pose == PThrow) {
        if (frame == 0) { rh = upper(V3{7 * g, su + 12, -4}); }
        else { rh = upper(V3{5 * g, su + 1, 15}); }
        lh = upper(V3{-10 * g, su - 13, 2});
    } else if (pose == PJump) {
        rh = V3{9 * g, su + 13, 2}; lh = V3{-9 * g, su + 13, 2};
    } else if (L.gun == GunNone || L.gun == GunClaw) {
        // Empty hands swing against the leg on the same side. Aiming or claws then replace the
        // swing with both hands held forward.
        float sw = walk * 10;
        rh = V3{9.5f * g, su - 15, -sw}; lh = V3{-9.5f * g, su - 15, sw};
        if (aim || L.gun == GunClaw) { rh = upper(V3{6 * g, su - 5, 12}); lh = upper(V3{-6 * g, su - 5, 12}); }
    } else if (L.gun == GunPistol && !aim) {
        rh = V3{9.5f * g, su - 15, 3}; lh = V3{-9.5f * g, su - 15, -walk * 8};
    } else if (L.gun == GunTwinChain) {
        rh = upper(V3{9 * g, gunu, reach - 3}); lh = upper(V3{-9 * g, gunu, reach - 3});
    } else {
        // Two-handed hold, also reached by an aimed pistol. The left hand is 3 units further
        // forward, and aiming raises the grip from 31 to 38.
        rh = upper(V3{3.5f * g, gunu, reach}); lh = upper(V3{-2.5f * g, gunu + 1, reach + 3});
    }
    // Elbows are the midpoint of shoulder and hand, pushed outwards, down and back so the arm
    // looks bent.
    V3 re{(rs.r + rh.r) / 2 + 1.5f, (rs.u + rh.u) / 2 - 2, (rs.f + rh.f) / 2 - 2};
    V3 le{(ls.r + lh.r) / 2 - 1.5f, (ls.u + lh.u) / 2 - 2, (ls.f + lh.f) / 2 - 2};
    Tone sleeve{L.coat.ramp, L.coat.t - 0.07f}; // a shade apart from the chest
    d.Cap(rs, re, 2.6f * std::sqrt(g), sleeve);
    d.Cap(re, rh, 2.3f * std::sqrt(g), sleeve);
    d.Cap(ls, le, 2.6f * std::sqrt(g), sleeve);
    d.Cap(le, lh, 2.3f * std::sqrt(g), sleeve);
    d.Ell(rh, V3{1.8f, 1.8f, 1.8f}, L.skin, false);
    d.Ell(lh, V3{1.8f, 1.8f, 1.8f}, L.skin, false);
    V3 muzzle{0, 0, 0};
    // In these poses no weapon is drawn and muzzle stays at the origin, which is why the flash
    // below tests hasGun too.
    bool hasGun = pose != PDie && pose != PDead && pose != PPain && pose != PJump && pose != PRun;
    Tone metal{R_Grey, 0.25f};
    if (hasGun) {
        switch (L.gun) {
        case GunPistol:
            muzzle = V3{rh.r, rh.u + 0.5f, rh.f + (aim ? 5.0f : 0.0f)};
            // A pistol that is not aimed points mostly downwards from the hand.
            if (!aim) muzzle = V3{rh.r, rh.u - 3.5f, rh.f + 1.5f};
            d.Cap(rh, muzzle, 1.1f, metal, false);
            break;
        case GunRifle:
            muzzle = V3{rh.r - 1, rh.u + 1, rh.f + 11};
            d.Cap(V3{rh.r - 1, rh.u, rh.f - 8}, muzzle, 1.3f, metal);
            break;
        case GunChain:
            muzzle = V3{rh.r - 1, rh.u + 0.5f, rh.f + 12};
            d.Cap(V3{rh.r - 1, rh.u, rh.f - 6}, muzzle, 2.6f, Tone{R_Grey, 0.35f});
            break;
        case GunTwinChain:
            for (int side = -1; side <= 1; side += 2) {
                V3 h = side > 0 ? rh : lh;
                d.Cap(V3{h.r, h.u, h.f - 4}, V3{h.r, h.u + 0.5f, h.f + 12}, 2.6f, Tone{R_Grey, 0.35f});
            }
            // Both barrels are drawn, but the flash comes from the right one.
            muzzle = V3{rh.r, rh.u + 0.5f, rh.f + 12};
            break;
        case GunNeedle:
            muzzle = V3{rh.r, rh.u + 2, rh.f + 5};
            d.Cap(rh, muzzle, 0.9f, Tone{R_Cyan, 0.8f}, false);
            break;
        case GunLauncher:
            muzzle = V3{rh.r - 2, rh.u + 4, rh.f + 12};
            d.Cap(V3{rh.r - 2, rh.u + 4, rh.f - 10}, muzzle, 3.2f, Tone{R_Olive, 0.4f});
            break;
        case GunClaw:
            for (int side = -1; side <= 1; side += 2) {
                V3 h = side > 0 ? rh : lh;
                for (int k = -1; k <= 1; k++)
                    d.Cap(h, V3{h.r + k * 1.2f, h.u + k * 0.8f, h.f + 4}, 0.5f, Tone{R_Grey, 0.9f}, false);
            }
            muzzle = V3{rh.r, rh.u, rh.f + 4};
            break;
        default: break;
        }
    }

    View v{view * kPi / 4, L.height, fall, 0, 0, 32};
    // The fall pivots at the feet, so a lying body has to be raised clear of the ground and slid
    // back to the middle. Flat out, the foot at 2 and the head at 50 land at -24 and 24 about the
    // centre.
    if (fall > 0) { v.lift = 9 * std::sin(fall); v.shift = 26 * std::sin(fall); }
    Render(c, d, v);

    // Face: eyes and mouth, when the head looks towards the viewer.
    if (pose != PDead) {
        float cp = std::cos(v.phi);
        for (int side = -1; side <= 1; side += 2) {
            float x, y, dd;
            V3 eye{head.r + side * 1.7f, head.u - 0.4f, head.f + 4.3f};
            v.Project(eye, x, y, dd);
            float hx, hy, hd;
            v.Project(head, hx, hy, hd);
            // The face is painted after the sort, so it has to test visibility itself. In an
            // upright side view the eyes differ from the head's depth by +1.7 and -1.7, so just
            // the near one is drawn.
            if (dd - hd > 1.2f && cp > -0.2f)
                c.Set((int)x, (int)y, L.eyesGlow ? Shade(R_Red, 1.0f) : Shade(R_Grey, 0.0f));
        }
        // Passes for the front view and the two next to it, whose cosine is about 0.71.
        if (cp > 0.6f) {
            float x, y, dd;
            v.Project(V3{head.r, head.u - 2.5f, head.f + 4.2f}, x, y, dd);
            if (pose == PPain || pose == PDie) c.Fill((int)x - 1, (int)y - 1, 2, 2, Shade(R_Red, 0.1f));
            else c.Fill((int)x - 1, (int)y, 3, 1, Col(L.skin, -0.3f));
        }
    }
    if (pose == PShoot && frame == 1 && hasGun) {
        float x, y, dd;
        v.Project(muzzle, x, y, dd);
        Flash(c, x, y, 5 * L.height);
    }
    if (pose == PPain) {
        float x, y, dd;
        v.Project(upper(V3{0, 38, 5}), x, y, dd);
        // The salt mixes view and frame, so the spots vary with both. The dying splash below uses
        // the frame alone and grows by three spots a frame.
        Splat(c, x, y, 6, view * 7 + frame);
    }
    if (pose == PDie) {
        float x, y, dd;
        v.Project(V3{0, 36, 5}, x, y, dd);
        Splat(c, x, y, 4 + frame * 3, 31 + frame);
    }
    // The pool has to lie under the body, so the finished figure is set aside, the pool is drawn
    // on a new canvas, and the inked pixels are copied back on top. The mask tells real ink from
    // background.
    if (pose == PDead) { Canvas tmp = c; c = Canvas(64, 64); BloodPool(c, 32, 24 * L.height); 
        for (int i = 0; i < 4096; i++) if (tmp.mask[i]) { c.px[i] = tmp.px[i]; c.mask[i] = 1; } }
    // Comes last so that blood and flash move with the body. It also brings a jumping figure's
    // raised feet down to row 63.
    Ground(c);
}

// Follows the same path as DrawFigure: build, Render, paint details, then Ground. Walking, the
// PThrow bite, dying and death have their own shapes; other poses give a standing dog.
void DrawHound(Canvas &c, Tone fur, Pose pose, int view, int frame, int count)
{
    Doll d;
    float ph = frame * kPi / 2;
    float run = pose == PWalk ? 1.0f : 0.0f;
    float jump = pose == PThrow ? (frame == 1 ? 1.0f : 0.4f) : 0.0f; // bite frames reuse PThrow
    float bodyu = 17 + jump * 6;
    V3 chest{0, bodyu, 8}, rump{0, bodyu + 0.5f, -9};
    d.Ell(V3{0, bodyu, 0}, V3{5.5f, 5, 12}, fur);
    d.Ell(V3{0, bodyu + 2.2f, -1}, V3{4.6f, 3, 9}, Tone{fur.ramp, fur.t - 0.25f}, false); // dark saddle
    d.Ell(chest, V3{6, 6, 5}, fur);
    // legs
    for (int fb = 0; fb < 2; fb++)
        for (int side = -1; side <= 1; side += 2) {
            float z = fb ? 8.0f : -8.0f;
            // Front and rear are half a cycle apart and left and right a quarter, so the four paws
            // are spread evenly over the cycle, each swinging up to 6 units.
            float s = run * 6 * std::sin(ph + (fb ? 0 : kPi) + (side > 0 ? kPi / 2 : 0));
            // A leap overrides the stride: front legs stretch forward and rear legs back.
            if (jump > 0) s = fb ? 7 : -7;
            V3 top{side * 3.5f, bodyu - 2, z};
            V3 knee{side * 3.5f, 8 + jump * 4, z + s * 0.5f};
            V3 paw{side * 3.5f, 1 + jump * 6, z + s};
            d.Cap(top, knee, 2.0f, fur);
            d.Cap(knee, paw, 1.7f, fur);
            d.Ell(paw, V3{1.8f, 1.2f, 2.2f}, Tone{fur.ramp, fur.t - 0.15f}, false);
        }
    // head, snout, ears, tail
    V3 head{0, bodyu + 7 + jump * 2, 15};
    d.Cap(chest, head, 3.2f, fur);
    d.Ell(head, V3{3.8f, 3.8f, 4}, fur);
    d.Ell(V3{0, head.u - 1.3f, head.f + 4.5f}, V3{2.2f, 2, 3.5f}, Tone{fur.ramp, fur.t + 0.1f});
    d.Ell(V3{0, head.u - 0.6f, head.f + 8}, V3{1, 1, 0.8f}, Tone{R_Grey, 0.05f}, false);
    for (int side = -1; side <= 1; side += 2)
        d.Cap(V3{side * 2.2f, head.u + 2.5f, head.f - 1}, V3{side * 3.2f, head.u + 6, head.f - 2}, 1.2f, Tone{fur.ramp, fur.t - 0.2f});
    d.Cap(rump, V3{0, bodyu + 6, -17 - 2 * std::sin(ph)}, 1.3f, fur);
    // collar
    d.Ell(V3{0, head.u - 3.5f, head.f - 4}, V3{3.8f, 1, 3}, Tone{R_Red, 0.5f}, false);

    float fall = 0;
    if (pose == PDie) fall = (kPi / 2) * (frame + 1) / (count + 1.0f);
    if (pose == PDead) fall = kPi / 2;
    int vw = (pose == PDie || pose == PDead) ? 2 : view; // a falling dog is drawn from its side
    View v{vw * kPi / 4, 1.2f, fall, 0, 0, 32};
    // No shift is needed here: the body's length runs along f, which the fall leaves alone, so the
    // dog stays centred.
    if (fall > 0) v.lift = 6 * std::sin(fall);
    Render(c, d, v);
    // eyes when facing the viewer
    float cp = std::cos(v.phi), sp = std::sin(v.phi);
    if (pose != PDead) {
        for (int side = -1; side <= 1; side += 2) {
            float x, y, dd;
            v.Project(V3{head.r + side * 1.8f, head.u + 1, head.f + 3.2f}, x, y, dd);
            // In a standing side view both eyes fall on the same pixel, so it still shows one.
            if (cp > -0.3f) c.Set((int)x, (int)y, (pose == PThrow) ? Shade(R_Red, 1) : 0);
        }
        if (pose == PThrow && frame == 1) {
            float x, y, dd;
            v.Project(V3{0, head.u - 2.5f, head.f + 6}, x, y, dd);
            for (int k = -2; k <= 2; k += 2) c.Fill((int)x + k, (int)y, 1, 2, 15); // teeth
        }
    }
    (void)sp;
    if (pose == PDie) Splat(c, 32, 48, 3 + frame * 3, 91 + frame);
    // Pool under body, by the same mask copy as in DrawFigure.
    if (pose == PDead) { Canvas tmp = c; c = Canvas(64, 64); BloodPool(c, 32, 18);
        for (int i = 0; i < 4096; i++) if (tmp.mask[i]) { c.px[i] = tmp.px[i]; c.mask[i] = 1; } }
    Ground(c);
}

void DrawGhost(Canvas &c, Ramp ramp, int frame, bool eyes)
{
    // a hooded wraith: a tall shroud narrowing to a ragged, swaying tail,
    // with two long arms reaching forward and hollow eyes
    float sway = frame ? 2.5f : -2.5f;
    for (int y = 6; y < 64; y++) {
        float t = (y - 6) / 57.0f;
        // The first ten rows round off the top of the hood, starting from width 0 at row 6. Below
        // that the shroud swells to a half width of 14 and narrows again.
        float half = y < 16 ? std::sqrt(std::max(0.0f, 1 - ((16 - y) / 10.0f) * ((16 - y) / 10.0f))) * 9 : 9 + 5 * std::sin(t * 2.6f);
        // Tapers the tail to about a third of its width by the last row, where t is 1.
        if (t > 0.75f) half *= 1 - (t - 0.75f) * 2.6f;
        // Squaring t keeps the hood nearly still while the tail swings up to 2.5 pixels.
        float cx = 32 + sway * t * t;
        for (int x = (int)(cx - half); x <= (int)(cx + half); x++) {
            // Leaves out every fifth column. y / 3 slants the gaps and frame moves them, so the
            // rags seem to flutter.
            if (t > 0.7f && ((x + frame * 3 + y / 3) % 5) == 0) continue; // ragged strands
            // Runs from about -1 to 1 across the row, darkening the edges. The floor of 1 avoids
            // dividing by zero on the top row.
            float u = (x + 0.5f - cx) / std::max(half, 1.0f);
            c.Set(x, y, Shade(ramp, 0.85f - 0.35f * u * u - 0.25f * t));
        }
    }
    for (int side = -1; side <= 1; side += 2) {
        float sx = 32 + side * 10, sy = 24;
        // Each later frame moves the hands one pixel outwards and two up.
        float hx = 32 + side * (16 + frame), hy = 34 - frame * 2;
        c.ThickLine(sx, sy, hx, hy, 2.2f, Shade(ramp, 0.55f));
        for (int k = -1; k <= 1; k++) c.ThickLine(hx, hy, hx + side * 3, hy + 2 + k * 2, 0.6f, Shade(ramp, 0.9f));
    }
    c.Ellipse(32, 14, 5.5f, 6, Shade(ramp, 0.15f)); // the hood's dark opening
    if (eyes) {
        c.Ellipse(29.5f, 14, 1.4f, 1.8f, Shade(R_Yellow, 0.9f));
        c.Ellipse(34.5f, 14, 1.4f, 1.8f, Shade(R_Yellow, 0.9f));
    }
    Ground(c);
}

} // namespace mk
