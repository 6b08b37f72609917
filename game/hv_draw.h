// The 3-D view: frame timing, the ray-cast wall pass, and the sprite pass
// (statics, actors and the weapon scaled onto the view).
#ifndef HV_DRAW_H
#define HV_DRAW_H

#include "hv_def.h"
#include "hv_main.h"

/*
=============================================================================

                               FRAME TIMING

=============================================================================
*/

extern int32_t lasttimecount;

// The tic count of 1/70 s, signed as the frame timing compares it.
int32_t DrawTimeCount(void);
void CalcTics(void);

/*
=============================================================================

                               WALL RENDERER

=============================================================================
*/

extern int32_t viewx, viewy;
extern int32_t viewsin, viewcos;
extern int16_t midangle;
extern int16_t focaltx, focalty;
extern int32_t xpartialdown, xpartialup, ypartialdown, ypartialup;

extern int pixx;
extern int32_t xintercept, yintercept;
extern int16_t xtile, ytile;
extern int16_t xtilestep, ytilestep;
extern uint16_t xspot, yspot;
extern uint16_t tilehit;
extern int32_t texdelta;

extern int postx, postwidth;
extern byte *postsource;
extern int lastside;
extern int32_t lastintercept;
extern uint16_t lasttilehit;
extern int32_t lasttexture;

extern byte *vbuf;
extern unsigned vbufPitch;

extern bool fizzlein;
extern bool fpscounter;
extern int32_t fps, fps_frames, fps_time;

extern const byte vgaCeiling[];
constexpr int FLOORCOLOUR = 25;

static inline int32_t FixedMul(int32_t a, int32_t b)
{
    return (int32_t)(((int64_t)a * b + 0x8000) >> 16);
}

void ThreeDRefresh(void);
void CalcViewVariables(void);
void VGAClearScreen(void);
void WallRefresh(void);
void AsmRefresh(void);
void HitVertWall(void);
void HitHorizWall(void);
void HitVertDoor(void);
void HitHorizDoor(void);
int CalcHeight(void);
void ScalePost(void);

/*
=============================================================================

                        SPRITE PROJECTION AND SCALING

=============================================================================
*/

constexpr int MAXVISABLE = 250;

struct visobj_t {
    int16_t viewx;      // screen column of the centre
    int16_t viewheight; // projected height, the scale of wallheight
    int16_t shapenum;
    uint16_t flags;
};

extern visobj_t vislist[MAXVISABLE];
extern visobj_t *visptr, *visstep, *farthest;

extern const int32_t dirangle[9];
extern const int16_t weaponscale[4];

constexpr int SPR_DEMO = 0;
constexpr int SPR_DEATHCAM = 1;
constexpr int32_t ACTORSIZE = 0x4000;
constexpr int32_t TILEPROJSIZE = 0x2000;

void TransformActor(objstruct *ob);
bool TransformTile(int tx, int ty, int16_t *dispx, int16_t *dispheight);
int CalcRotate(objstruct *ob);
void ScaleShape(int xcenter, int shapenum, unsigned height, uint32_t flags);
void SimpleScaleShape(int xcenter, int shapenum, unsigned height);
void DrawScaleds(void);
void DrawPlayerWeapon(void);

#endif
