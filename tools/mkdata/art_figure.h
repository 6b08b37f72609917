// Figures built from 3-D body parts, seen from any of eight sides.
#ifndef MKDATA_ART_FIGURE_H
#define MKDATA_ART_FIGURE_H

#include "art_common.h"

namespace mk {

struct Tone { Ramp ramp; float t; };

enum Hat { HatNone, HatHelmet, HatCap, HatBald, HatHood, HatHorns, HatCrown };
enum Gun { GunNone, GunPistol, GunRifle, GunChain, GunTwinChain, GunNeedle, GunLauncher, GunClaw, GunFlame };

struct Look {
    Tone coat, legs, skin, boots, hat, belt;
    Hat hatKind = HatHelmet;
    Gun gun = GunPistol;
    float height = 1.0f; // 1 = a man of 56 texels
    float girth = 1.0f;  // body width
    float belly = 0.0f;  // extra round belly
    bool armour = false; // shoulder plates and plated chest
    bool cape = false;
    bool eyesGlow = false;
};

enum Pose { PStand, PWalk, PShoot, PPain, PDie, PDead, PThrow, PRun, PJump };

// Draw a figure standing on row 63. view 0 faces the viewer, 4 shows the
// back, 2 faces screen-left, 6 screen-right. frame and count give the step
// of walking, shooting, dying.
void DrawFigure(Canvas &c, const Look &look, Pose pose, int view, int frame, int count);

// A dog (or other four-legged beast).
void DrawHound(Canvas &c, Tone fur, Pose pose, int view, int frame, int count);

// A floating ghost blob in its colour, two frames.
void DrawGhost(Canvas &c, Ramp ramp, int frame, bool eyes);

void BloodPool(Canvas &c, float cx, float w);

} // namespace mk

#endif
