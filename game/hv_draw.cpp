// The 3-D view: frame timing, ray casting through the tile map, wall, door
// and push-wall posts, then statics, actors and the weapon as scaled sprites.
#include "hv_draw.h"

#include <SDL.h>
#include <stdlib.h>

#include "hv_act2.h"
#include "hv_agent.h"
#include "hv_game.h"
#include "qd_clock.h"
#include "qd_in.h"
#include "qd_pm.h"
#include "qd_us_1.h"
#include "qd_vh.h"
#include "qd_vl.h"

byte spotvis[MAPSIZE][MAPSIZE];
int32_t tics;
int32_t lasttimecount;

int32_t viewx, viewy;
int32_t viewsin, viewcos;
int16_t midangle;
int16_t focaltx, focalty;
int32_t xpartialdown, xpartialup, ypartialdown, ypartialup;

int pixx;
int32_t xintercept, yintercept;
int16_t xtile, ytile;
int16_t xtilestep, ytilestep;
uint16_t xspot, yspot;
uint16_t tilehit;
int32_t texdelta;

int postx, postwidth;
byte *postsource;
int lastside;
int32_t lastintercept;
uint16_t lasttilehit;
int32_t lasttexture;

byte *vbuf;
unsigned vbufPitch;

bool fizzlein;
bool fpscounter;
int32_t fps, fps_frames, fps_time;

#if QD_SECOND_GAME
const byte vgaCeiling[] = {
    111, 79, 29, 222, 223, 46, 127, 158, 174, 127, 29,
    222, 223, 222, 223, 222, 225, 220, 46, 29, 220,
};
#else
const byte vgaCeiling[] = {
    29, 29, 29, 29, 29, 29, 29, 29, 29, 191,
    78, 78, 78, 29, 141, 78, 29, 45, 29, 141,
    29, 29, 29, 29, 29, 45, 221, 29, 29, 152,
    29, 157, 45, 221, 221, 157, 45, 77, 29, 221,
    125, 29, 45, 45, 221, 215, 29, 29, 29, 45,
    29, 29, 29, 29, 221, 221, 125, 221, 221, 221,
};
#endif
static constexpr int NUMCEILINGS = (int)(sizeof(vgaCeiling) / sizeof(vgaCeiling[0]));

/*
=============================================================================

                               FRAME TIMING

=============================================================================
*/

int32_t DrawTimeCount(void) { return (int32_t)CLK_Tics(); }

void CalcTics(void)
{
    if (lasttimecount > DrawTimeCount())
        lasttimecount = DrawTimeCount();

#if QD_SECOND_GAME
    int32_t now;
    do {
        now = DrawTimeCount();
        tics = now - lasttimecount;
    } while (tics == 0);
#else
    Uint32 ms = CLK_Ms();
    int32_t now = (int32_t)((ms * 7) / 100);
    tics = now - lasttimecount;
    if (!tics) {
        // Sleep to the first millisecond of the next tic. Computed wide and
        // kept within one tic so a clock near its wrap cannot ask for an
        // endless sleep.
        int64_t wait = CLK_MsUntilTic(ms, (int64_t)lasttimecount + 1);
        if (wait > 15)
            wait = 15;
        if (wait > 0)
            CLK_Sleep((Uint32)wait);
        lasttimecount++;
        tics = 1;
        return;
    }
#endif
    if (tics < 0) {
        // The clock stepped back between the two readings.
        lasttimecount = now;
        tics = 1;
        return;
    }
    lasttimecount = now;
    if (tics > 10)
        tics = 10;
}

/*
=============================================================================

                                WALL PASS

=============================================================================
*/

static inline int32_t Advance(int32_t n, int32_t step)
{
    return (int32_t)(((int64_t)n * step) >> 6);
}

static inline int DoorWallPage(int face)
{
    // face 0: east-west face (horizontal check), 1: north-south face.
    return (int)PMSpriteStart - 6 + face;
}

static inline int DoorPage(int lock, int face)
{
    if (lock >= 1 && lock <= 4)
        return (int)PMSpriteStart - 2 + face;
    if (lock == 5)
        return (int)PMSpriteStart - 4 + face;
    return (int)PMSpriteStart - 8 + face;
}

// The door number of a door tile; the framing mark of a neighbouring door
// may have landed on the tile as well and is not part of the number.
static inline int DoorNum(unsigned tile)
{
    return tile & (MAXDOORS - 1);
}

// num / den in 24.40 fixed point, rounded up. Summed n times from such a
// start it exceeds the exact sum by less than n / 2^40; while that stays
// below 1 / den (n and den below 2^20) the whole part of every sum is the
// exact quotient rounded down, which is how texels are picked.
static inline uint64_t TexelFrac(uint64_t num, uint64_t den)
{
    return ((num << 40) + den - 1) / den;
}

void ScalePost(void)
{
    const int h = wallheight[postx] >> 3;
    if (h <= 0)
        return;
    const int half = viewheight / 2;

    // The post spans rows half - h .. half + h - 1, cut to the window. The
    // pixel k rows above its bottom row shows texel 63 - 32k / h (rounded
    // down), which is (32r + 31) / h rounded down for the row r = 2h - 1 - k
    // counted from its top: drawn top-down from 31/h by 32/h in 24.40 fixed
    // point, both from the reciprocal rounded up. The excess stays below
    // (31 + 64h) / 2^40, less than 1/h while h < 2^17, so the whole part is
    // the exact texel.
    const int top = half - h;
    const int y0 = top < 0 ? 0 : top;
    const int y1 = half + h < viewheight ? half + h : viewheight;
    if (y0 >= y1)
        return;
    // Neighbouring posts mostly share their height: the reciprocal, a wide
    // division, is kept for the last height.
    static int recipheight;
    static uint64_t recip;
    if (h != recipheight) {
        recipheight = h;
        recip = TexelFrac(1, (uint64_t)h);
    }
    const uint64_t step = 32 * recip;
    uint64_t acc = 31 * recip + (uint64_t)(y0 - top) * step;

    const size_t pitch = vbufPitch;
    byte *dest = vbuf + (size_t)y0 * pitch + postx;
    const byte *src = postsource;
    // Four rows a turn, each from its own multiple of the step (the same
    // sums as one step at a time): the rows' texels and stores overlap
    // instead of waiting on one running sum and one loop end each. The last
    // four rows end the post, drawing again what rows before them already
    // hold, rather than a second loop for the rest with its own loop end to
    // mispredict.
    auto FourRows = [src, step, pitch](byte *d, uint64_t a) {
        d[0] = src[a >> 40];
        d[pitch] = src[(a + step) >> 40];
        d[2 * pitch] = src[(a + 2 * step) >> 40];
        d[3 * pitch] = src[(a + 3 * step) >> 40];
    };
    int n = y1 - y0;
    if (n >= 4) {
        byte *const last = dest + (size_t)(n - 4) * pitch;
        const uint64_t lastacc = acc + (uint64_t)(n - 4) * step;
        for (; n > 4; n -= 4, acc += 4 * step, dest += 4 * pitch)
            FourRows(dest, acc);
        FourRows(last, lastacc);
        return;
    }
    for (; n > 0; n--) {
        *dest = src[acc >> 40];
        acc += step;
        dest += pitch;
    }
}

int CalcHeight(void)
{
    int32_t z = FixedMul(xintercept - viewx, viewcos) - FixedMul(yintercept - viewy, viewsin);
    if (z < MINDIST)
        z = MINDIST;
    return heightnumerator / (z >> 8);
}

static inline void ContinuePost(int32_t texture)
{
    ScalePost();
    if ((pixx & 3) && texture == lasttexture) {
        postx = pixx;
        wallheight[pixx] = wallheight[pixx - 1];
        return;
    }
    wallheight[pixx] = CalcHeight();
    postsource += texture - lasttexture;
    postx = pixx;
    postwidth = 1;
    lasttexture = texture;
}

static inline void StartPost(int side, int32_t intercept, int32_t texture)
{
    if (lastside != -1)
        ScalePost();
    lastside = side;
    lastintercept = intercept;
    lasttilehit = tilehit;
    lasttexture = texture;
    wallheight[pixx] = CalcHeight();
    postx = pixx;
    postwidth = 1;
}

void HitVertWall(void)
{
    int32_t texture = ((yintercept + texdelta) >> 4) & 0xfc0;
    if (xtilestep == -1) {
        texture = 0xfc0 - texture;
        xintercept += TILEGLOBAL;
    }

    if (lastside == 1 && lastintercept == xtile && lasttilehit == tilehit && !(tilehit & BIT_WALL)) {
        ContinuePost(texture);
        return;
    }

    StartPost(1, xtile, texture);
    int page;
    if (tilehit & BIT_WALL) {
        ytile = (int16_t)(yintercept >> TILESHIFT);
        if (GetTilemap(xtile - xtilestep, ytile) & BIT_DOOR)
            page = DoorWallPage(1);
        else
            page = vertwall[tilehit & ~BIT_WALL];
    } else {
        page = vertwall[tilehit];
    }
    postsource = PM_GetTexture(page) + texture;
}

void HitHorizWall(void)
{
    int32_t texture = ((xintercept + texdelta) >> 4) & 0xfc0;
    if (ytilestep == -1)
        yintercept += TILEGLOBAL;
    else
        texture = 0xfc0 - texture;

    if (lastside == 0 && lastintercept == ytile && lasttilehit == tilehit && !(tilehit & BIT_WALL)) {
        ContinuePost(texture);
        return;
    }

    StartPost(0, ytile, texture);
    int page;
    if (tilehit & BIT_WALL) {
        xtile = (int16_t)(xintercept >> TILESHIFT);
        if (GetTilemap(xtile, ytile - ytilestep) & BIT_DOOR)
            page = DoorWallPage(0);
        else
            page = horizwall[tilehit & ~BIT_WALL];
    } else {
        page = horizwall[tilehit];
    }
    postsource = PM_GetTexture(page) + texture;
}

static void HitDoor(int face, int32_t along)
{
    const int door = DoorNum(tilehit);
    int32_t texture = ((along - doorposition[door]) >> 4) & 0xfc0;

    if (lasttilehit == tilehit && lastside != -1) {
        ContinuePost(texture);
        return;
    }

    StartPost(2, 0, texture);
    postsource = PM_GetTexture(DoorPage(doorobjlist[door].lock, face)) + texture;
}

void HitVertDoor(void)
{
    HitDoor(1, yintercept);
}

void HitHorizDoor(void)
{
    HitDoor(0, xintercept);
}

// The ray leaves the map: the edge is drawn with the faces of code 0. The
// axis whose grid line the ray crossed is "across", the other "along".
static void ClampToMapEdge(int16_t &acrossTile, int32_t &acrossIntercept, int16_t &alongTile,
                           int32_t &alongIntercept)
{
    const int32_t edge = 64 << TILESHIFT;
#if !QD_SECOND_GAME
    if (acrossTile < 0) {
        acrossTile = 0;
        acrossIntercept = 0;
    } else if (acrossTile > 63) {
        acrossIntercept = edge;
        acrossTile = 63;
    } else {
        acrossTile = (int16_t)(acrossIntercept >> TILESHIFT);
    }
    if (alongIntercept < 0) {
        alongIntercept = 0;
        alongTile = 0;
    } else if (alongIntercept >= edge) {
        alongIntercept = edge;
        alongTile = 63;
    }
#else
    // The second build keeps the tiles where the ray left them.
    (void)alongTile;
    if (acrossTile < 0)
        acrossIntercept = 0;
    else if (acrossTile > 63)
        acrossIntercept = edge;
    if (alongIntercept < 0)
        alongIntercept = 0;
    else if (alongIntercept >= edge)
        alongIntercept = edge;
#endif
    tilehit = 0;
}

static void LeaveMapFromVertical(void)
{
    ClampToMapEdge(xtile, xintercept, ytile, yintercept);
    HitHorizWall();
}

static void LeaveMapFromHorizontal(void)
{
    ClampToMapEdge(ytile, yintercept, xtile, xintercept);
    HitVertWall();
}

// Push-wall faces met by a vertical check; true when the column is done.
static bool PushWallVertical(int32_t xstep, int32_t ystep)
{
    const int pos = pwallpos;
    const int32_t P = pos << 10, Q = (64 - pos) << 10;
    const int32_t row = yintercept >> TILESHIFT;
    const bool current = xtile == (int16_t)pwallx && row == (int32_t)pwally;

    if (pwalldir == 1 || pwalldir == 3) {
        int n;
        int32_t xi;
        if (pwalldir == 1) {
            n = current ? pos : 64 - pos;
            xi = current ? ((int32_t)xtile << TILESHIFT) + P : ((int32_t)xtile << TILESHIFT) - Q;
        } else {
            n = current ? pos : 64 - pos;
            xi = current ? ((int32_t)xtile << TILESHIFT) - P : ((int32_t)xtile << TILESHIFT) + Q;
        }
        int32_t y = yintercept + Advance(n, ystep);
        if ((y >> TILESHIFT) != row)
            return false;
        yintercept = y;
        ytile = (int16_t)(y >> TILESHIFT);
        xintercept = xi;
        tilehit = pwalltile;
        HitVertWall();
        return true;
    }

    const int32_t f = yintercept & 0xffff;
    bool side;
    if (pwalldir == 0) {
        if (f > Q) {
            if (current) {
                if (f + ystep > Q)
                    return false;
                yintercept = (row << TILESHIFT) + Q - TILEGLOBAL;
                xintercept -= Advance(64 - pos, xstep);
                side = false;
            } else {
                texdelta = -Q;
                side = true;
            }
        } else {
            if (current) {
                texdelta = -Q;
                side = true;
            } else {
                if (f + ystep < Q)
                    return false;
                yintercept = (row << TILESHIFT) + Q;
                xintercept -= Advance(pos, xstep);
                side = false;
            }
        }
    } else {
        if (f < P) {
            if (current) {
                if (f + ystep < P)
                    return false;
                yintercept = (row << TILESHIFT) + P;
                xintercept -= Advance(64 - pos, xstep);
                side = false;
            } else {
                texdelta = -P;
                side = true;
            }
        } else {
            if (current) {
                texdelta = -P;
                side = true;
            } else {
                if (f + ystep > P)
                    return false;
                yintercept = (row << TILESHIFT) - Q;
                xintercept -= Advance(pos, xstep);
                side = false;
            }
        }
    }
    tilehit = pwalltile;
    if (side) {
        xintercept = (int32_t)xtile << TILESHIFT;
        ytile = (int16_t)row;
        HitVertWall();
    } else {
        xtile = (int16_t)(xintercept >> TILESHIFT);
        HitHorizWall();
    }
    return true;
}

// Push-wall faces met by a horizontal check; true when the column is done.
static bool PushWallHorizontal(int32_t xstep, int32_t ystep)
{
    const int pos = pwallpos;
    const int32_t P = pos << 10, Q = (64 - pos) << 10;
    const int32_t col = xintercept >> TILESHIFT;
    const bool current = col == (int32_t)pwallx && ytile == (int16_t)pwally;

    if (pwalldir == 0 || pwalldir == 2) {
        int n = current ? pos : 64 - pos;
        int32_t yi;
        if (pwalldir == 0)
            yi = current ? ((int32_t)ytile << TILESHIFT) - P : ((int32_t)ytile << TILESHIFT) + Q;
        else
            yi = current ? ((int32_t)ytile << TILESHIFT) + P : ((int32_t)ytile << TILESHIFT) - Q;
        int32_t x = xintercept + Advance(n, xstep);
        if ((x >> TILESHIFT) != col)
            return false;
        xintercept = x;
        xtile = (int16_t)(x >> TILESHIFT);
        yintercept = yi;
        tilehit = pwalltile;
        HitHorizWall();
        return true;
    }

    const int32_t f = xintercept & 0xffff;
    bool side;
    if (pwalldir == 1) {
        if (f < P) {
            if (current) {
                if (f + xstep < P)
                    return false;
                xintercept = (col << TILESHIFT) + P;
                yintercept -= Advance(64 - pos, ystep);
                side = false;
            } else {
                texdelta = -P;
                side = true;
            }
        } else {
            if (current) {
                texdelta = -P;
                side = true;
            } else {
                if (f + xstep > P)
                    return false;
                xintercept = (col << TILESHIFT) - Q;
                yintercept -= Advance(pos, ystep);
                side = false;
            }
        }
    } else {
        if (f > Q) {
            if (current) {
                if (f + xstep > Q)
                    return false;
                xintercept = (col << TILESHIFT) + Q - TILEGLOBAL;
                yintercept -= Advance(64 - pos, ystep);
                side = false;
            } else {
                texdelta = -Q;
                side = true;
            }
        } else {
            if (current) {
                texdelta = -Q;
                side = true;
            } else {
                if (f + xstep < Q)
                    return false;
                xintercept = (col << TILESHIFT) + Q;
                yintercept -= Advance(pos, ystep);
                side = false;
            }
        }
    }
    tilehit = pwalltile;
    if (side) {
        yintercept = (int32_t)ytile << TILESHIFT;
        xtile = (int16_t)col;
        HitHorizWall();
    } else {
        ytile = (int16_t)(yintercept >> TILESHIFT);
        HitVertWall();
    }
    return true;
}

// A view that starts inside a tile the push-wall occupies; true when the
// ray met the block there.
static bool PushWallStart(int32_t xstep, int32_t ystep)
{
    const int pos = pwallpos;
    const int32_t P = pos << 10, Q = (64 - pos) << 10;
    if ((pwalldir == 1 && xtilestep == 1) || (pwalldir == 3 && xtilestep == -1)) {
        int32_t y = yintercept - Advance(64 - pos, ystep);
        if ((y >> TILESHIFT) == focalty) {
            xintercept = ((int32_t)focaltx << TILESHIFT) + (pwalldir == 1 ? P : Q - TILEGLOBAL);
            yintercept = y;
            ytile = (int16_t)(y >> TILESHIFT);
            tilehit = pwalltile;
            HitVertWall();
            return true;
        }
    } else if ((pwalldir == 2 && ytilestep == 1) || (pwalldir == 0 && ytilestep == -1)) {
        int32_t x = xintercept - Advance(64 - pos, xstep);
        if ((x >> TILESHIFT) == focaltx) {
            xintercept = x;
            yintercept = ((int32_t)focalty << TILESHIFT) + (pwalldir == 2 ? P : Q - TILEGLOBAL);
            xtile = (int16_t)(x >> TILESHIFT);
            tilehit = pwalltile;
            HitHorizWall();
            return true;
        }
    }
    return false;
}

// Whether a ray crossing into door tile tilehit at along (the intercept on
// the line it crossed) meets the door's leaf on the tile's middle line: it
// must reach the middle line within the tile and beside the opened part.
static inline bool DoorMet(int32_t along, int32_t step)
{
    const int32_t h = along + (step >> 1);
    return (h >> TILESHIFT) == (along >> TILESHIFT) && doorposition[DoorNum(tilehit)] <= (h & 0xffff);
}

// The steps of the column being traced, kept over a push-wall rule's call.
static int32_t tracexstep, traceystep;

// One column's trace, with its steps' signs as constants (the caller picks
// the quadrant), so that each step's choice of check is one comparison and
// the ray's state lives in registers; the globals are written where a hit
// routine or the push-wall rules read them. Nothing of the ray is kept in
// registers over a call: the one path that goes on after one (a push-wall
// rule letting the ray pass) reads the ray back from the globals, so the
// step loops need no registers a call preserves and no spills.
static inline __attribute__((always_inline)) void TraceColumn(const int xts, const int yts, int32_t xstep,
                                                              int32_t ystep, byte focaltile)
{
    const byte *tiles = &tilemap[0][0];
    byte *vis = &spotvis[0][0];
    int32_t xi = xintercept, yi = yintercept;
    int32_t xt = xtile, yt = ytile;

// The ray state back in the globals, where a hit routine or a push-wall
// rule reads it (a rule that lets the ray pass changes none of it), and
// read back after such a rule.
#define KEEP_RAY()                                                                         \
    (xintercept = xi, yintercept = yi, xtile = (int16_t)xt, ytile = (int16_t)yt,           \
     xspot = (uint16_t)(((uint32_t)xt << MAPSHIFT) + ((uint32_t)yi >> TILESHIFT)),          \
     yspot = (uint16_t)((((uint32_t)xi >> TILESHIFT) << MAPSHIFT) + (uint32_t)yt),          \
     tracexstep = xstep, traceystep = ystep)
#define RELOAD_RAY() \
    (xi = xintercept, yi = yintercept, xt = xtile, yt = ytile, xstep = tracexstep, ystep = traceystep)

    if (focaltile == PWALLTILE_MARK) {
        KEEP_RAY();
        if (PushWallStart(xstep, ystep))
            return;
        RELOAD_RAY();
    }

    // At the start and after a vertical step: the vertical check next when
    // the ray reaches the next column before it leaves its row. A spot
    // indexes the map only once the range test has passed, where the shifts
    // of the intercepts are the same signed or not.
    if (yts < 0 ? yt < (yi >> TILESHIFT) : yt > (yi >> TILESHIFT))
        goto vertical;
    goto horizontal;

vertical:
    if ((uint32_t)yi >= (64u << TILESHIFT) || (unsigned)xt > 63) {
        KEEP_RAY();
        LeaveMapFromVertical();
        return;
    }
    {
        const int spot = (xt << MAPSHIFT) + (yi >> TILESHIFT);
        const byte tile = tiles[spot];
        if (__builtin_expect(tile != 0, 0)) {
            tilehit = tile;
            if (tile & BIT_DOOR) {
                if (DoorMet(yi, ystep)) {
                    const int32_t h = yi + (ystep >> 1);
                    KEEP_RAY();
                    yintercept = h;
                    xintercept = (xt << TILESHIFT) | 0x8000;
                    ytile = (int16_t)(h >> TILESHIFT);
                    HitVertDoor();
                    return;
                }
            } else if (tile == PWALLTILE_MARK) {
                KEEP_RAY();
                if (PushWallVertical(xstep, ystep))
                    return;
                RELOAD_RAY();
            } else {
                KEEP_RAY();
                xintercept = xt << TILESHIFT;
                ytile = (int16_t)(yi >> TILESHIFT);
                HitVertWall();
                return;
            }
        }
        vis[spot] = 1;
    }
    xt += xts;
    yi += ystep;
    if (yts < 0 ? yt < (yi >> TILESHIFT) : yt > (yi >> TILESHIFT))
        goto vertical;

horizontal:
    if ((uint32_t)xi >= (64u << TILESHIFT) || (unsigned)yt > 63) {
        KEEP_RAY();
        LeaveMapFromHorizontal();
        return;
    }
    {
        const int spot = ((xi >> TILESHIFT) << MAPSHIFT) + yt;
        const byte tile = tiles[spot];
        if (__builtin_expect(tile != 0, 0)) {
            tilehit = tile;
            if (tile & BIT_DOOR) {
                if (DoorMet(xi, xstep)) {
                    const int32_t h = xi + (xstep >> 1);
                    KEEP_RAY();
                    xintercept = h;
                    xtile = (int16_t)(h >> TILESHIFT);
                    yintercept = (yt << TILESHIFT) + 0x8000;
                    HitHorizDoor();
                    return;
                }
            } else if (tile == PWALLTILE_MARK) {
                KEEP_RAY();
                if (PushWallHorizontal(xstep, ystep))
                    return;
                RELOAD_RAY();
            } else {
                KEEP_RAY();
                xtile = (int16_t)(xi >> TILESHIFT);
                yintercept = yt << TILESHIFT;
                HitHorizWall();
                return;
            }
        }
        vis[spot] = 1;
    }
    yt += yts;
    xi += xstep;
    // After a horizontal step: the horizontal check again while the ray
    // reaches the next row before it leaves its column.
    if (xts < 0 ? xt < (xi >> TILESHIFT) : xt > (xi >> TILESHIFT))
        goto horizontal;
    goto vertical;
#undef KEEP_RAY
#undef RELOAD_RAY
}

void AsmRefresh(void)
{
    const byte focaltile = GetTilemap(focaltx, focalty);

    for (pixx = 0; pixx < viewwidth; pixx++) {
        int angl = (int16_t)(midangle + pixelangle[pixx]);
        if (angl < 0)
            angl += FINEANGLES;
        if (angl >= FINEANGLES)
            angl -= FINEANGLES;

        int32_t xstep, ystep, xpartial, ypartial;
        int quadrant;
        if (angl < 900) {
            quadrant = 0;
            xtilestep = 1;
            ytilestep = -1;
            xstep = finetangent[899 - angl];
            ystep = -finetangent[angl];
            xpartial = xpartialup;
            ypartial = ypartialdown;
        } else if (angl < 1800) {
            quadrant = 1;
            xtilestep = -1;
            ytilestep = -1;
            xstep = -finetangent[angl - 900];
            ystep = -finetangent[1799 - angl];
            xpartial = xpartialdown;
            ypartial = ypartialdown;
        } else if (angl < 2700) {
            quadrant = 2;
            xtilestep = -1;
            ytilestep = 1;
            xstep = -finetangent[2699 - angl];
            ystep = finetangent[angl - 1800];
            xpartial = xpartialdown;
            ypartial = ypartialup;
        } else {
            quadrant = 3;
            xtilestep = 1;
            ytilestep = 1;
            xstep = finetangent[angl - 2700];
            ystep = finetangent[3599 - angl];
            xpartial = xpartialup;
            ypartial = ypartialup;
        }

        yintercept = viewy + FixedMul(ystep, xpartial);
        xintercept = viewx + FixedMul(xstep, ypartial);
        xtile = (int16_t)(focaltx + xtilestep);
        ytile = (int16_t)(focalty + ytilestep);
        xspot = (uint16_t)(((uint32_t)xtile << MAPSHIFT) + ((uint32_t)yintercept >> TILESHIFT));
        yspot = (uint16_t)((((uint32_t)xintercept >> TILESHIFT) << MAPSHIFT) + (uint32_t)ytile);
        texdelta = 0;

        switch (quadrant) {
        case 0: TraceColumn(1, -1, xstep, ystep, focaltile); break;
        case 1: TraceColumn(-1, -1, xstep, ystep, focaltile); break;
        case 2: TraceColumn(-1, 1, xstep, ystep, focaltile); break;
        default: TraceColumn(1, 1, xstep, ystep, focaltile); break;
        }
    }
}

void WallRefresh(void)
{
    xpartialdown = viewx & (TILEGLOBAL - 1);
    xpartialup = TILEGLOBAL - xpartialdown;
    ypartialdown = viewy & (TILEGLOBAL - 1);
    ypartialup = TILEGLOBAL - ypartialdown;
    lastside = -1;
    AsmRefresh();
    ScalePost();
}

void CalcViewVariables(void)
{
    // Kept to a whole turn for the tables, whatever a saved game held.
    int angle = ((player->angle % ANGLES) + ANGLES) % ANGLES;
    viewsin = sintable[angle];
    viewcos = costable[angle];
    midangle = (int16_t)(angle * (FINEANGLES / ANGLES));
    viewx = player->x - FixedMul(focallength, viewcos);
    viewy = player->y + FixedMul(focallength, viewsin);
    focaltx = (int16_t)(viewx >> TILESHIFT);
    focalty = (int16_t)(viewy >> TILESHIFT);
}

void VGAClearScreen(void)
{
    int level = gamestate.episode * 10 + mapon;
    // A level number outside the table (from a damaged saved game) gets the
    // first level's ceiling.
    byte ceiling = (level >= 0 && level < NUMCEILINGS) ? vgaCeiling[level] : vgaCeiling[0];
    byte *dest = vbuf;
    int y;
    for (y = 0; y < viewheight / 2; y++, dest += vbufPitch)
        memset(dest, ceiling, viewwidth);
    for (; y < viewheight; y++, dest += vbufPitch)
        memset(dest, FLOORCOLOUR, viewwidth);
}

void ThreeDRefresh(void)
{
    memset(spotvis, 0, sizeof(spotvis));
    if (InMap(player->cellx, player->celly))
        spotvis[player->cellx][player->celly] = 1;

    // A buffer that cannot be locked skips the frame rather than draw
    // through a null pointer.
    byte *pixels = VL_LockSurface(screenBuffer);
    if (pixels) {
        vbuf = pixels + screenofs;
        vbufPitch = bufferPitch;

        CalcViewVariables();
        VGAClearScreen();
        WallRefresh();
        DrawScaleds();
        DrawPlayerWeapon();

        if (Keyboard[SDLK_TAB] && viewsize == 21 && gamestate.weapon != -1)
            ShowActStatus();

        VL_UnlockSurface(screenBuffer);
        vbuf = NULL;
    }

    if (fizzlein) {
#if QD_SECOND_GAME
        FizzleFade(screenBuffer, screen, 0, 0, screenWidth, screenHeight, 20, false);
#else
        FizzleFade(screenBuffer, 0, 0, screenWidth, screenHeight, 20, false);
#endif
        fizzlein = false;
        lasttimecount = DrawTimeCount();
    } else {
        if (fpscounter) {
            fontnumber = 0;
            fontcolor = 7;
            backcolor = 127;
            PrintX = 4;
            PrintY = 1;
            VWB_Bar(0, 0, 50, 10, bordercol);
            US_PrintSigned(fps);
            US_Print(" fps");
        }
        VH_UpdateScreen();
    }

    if (fpscounter) {
        fps_frames++;
        fps_time += tics;
        if (fps_time > 35) {
            fps_time -= 35;
            fps = fps_frames << 1;
            fps_frames = 0;
        }
    }
}

/*
=============================================================================

                        SPRITE PROJECTION AND SCALING

=============================================================================
*/

visobj_t vislist[MAXVISABLE];
visobj_t *visptr, *visstep, *farthest;

const int32_t dirangle[9] = {0, 45, 90, 135, 180, 225, 270, 315, 360};
#if QD_SECOND_GAME
const int16_t weaponscale[4] = {401, 406, 411, 416};
#else
const int16_t weaponscale[4] = {416, 421, 426, 431};
#endif

// Projection of a map point; the lateral product is taken wide so that a
// point far to the side cannot wrap onto the screen at large view widths.
static inline int16_t ProjectColumn(int32_t lateral, int32_t depth)
{
    return (int16_t)(centerx + (int32_t)(((int64_t)lateral * scale) / depth));
}

void TransformActor(objstruct *ob)
{
    int32_t gx = ob->x - viewx;
    int32_t gy = ob->y - viewy;
    int32_t nx = FixedMul(gx, viewcos) - FixedMul(gy, viewsin) - ACTORSIZE;
    int32_t ny = FixedMul(gy, viewcos) + FixedMul(gx, viewsin);
    ob->viewdepth = nx;
    ob->viewlateral = ny;
    if (nx < MINDIST) {
        ob->projheight = 0;
        return;
    }
    ob->projx = ProjectColumn(ny, nx);
    ob->projheight = (uint16_t)(heightnumerator / (nx >> 8));
}

bool TransformTile(int tx, int ty, int16_t *dispx, int16_t *dispheight)
{
    int32_t gx = ((int32_t)tx << TILESHIFT) + HALFTILE - viewx;
    int32_t gy = ((int32_t)ty << TILESHIFT) + HALFTILE - viewy;
    int32_t nx = FixedMul(gx, viewcos) - FixedMul(gy, viewsin) - TILEPROJSIZE;
    int32_t ny = FixedMul(gy, viewcos) + FixedMul(gx, viewsin);
    if (nx < MINDIST) {
        *dispheight = 0;
    } else {
        *dispx = ProjectColumn(ny, nx);
        *dispheight = (int16_t)(heightnumerator / (nx >> 8));
    }
    return nx < TILEGLOBAL && ny > -HALFTILE && ny < HALFTILE;
}

int CalcRotate(objstruct *ob)
{
    int angle = player->angle + (centerx - ob->projx) / 8;
    bool rocket = ob->actorclass == rocketobj;
#if QD_SECOND_GAME
    rocket = rocket || ob->actorclass == rocket2obj;
#endif
    if (rocket)
        angle -= ANGLES / 2 + ob->angle;
    else // a direction from a damaged saved game counts as none
        angle -= ANGLES / 2 + ((unsigned)ob->dir <= nodir ? dirangle[ob->dir] : dirangle[nodir]);
    angle += ANGLES / 16;
    while (angle >= ANGLES)
        angle -= ANGLES;
    while (angle < 0)
        angle += ANGLES;
    if (ob->state->rotate == 2)
        return 0;
    return angle / (ANGLES / 8);
}

// The sprite page of a shape, or NULL for an absent one (0 or 1 bytes).
// Only sprite pages were checked at load: a number that lands on a wall or
// sound page (from a damaged saved game) must not be read as posts.
static const byte *SpriteShape(int shapenum)
{
    const int page = (int)PMSpriteStart + shapenum;
    const byte *shape = PM_GetPage(page);
    if (shapenum < 0 || (uint32_t)page >= PMSoundStart)
        Quit("ScaleShape: sprite %i is not a sprite page", shapenum);
    if (PM_GetPageSize(page) <= 1)
        return NULL;
    return shape;
}

// The texel row each row of the view shows for the sprite being drawn.
static byte *spriteRowTexel;
static int spriteRowTexels;

// Rows y .. y1 - 1 of a post w columns wide (w at least 2) from dest, each
// row one texel: two stores a row, overlapping where w is not a power of
// two, up to 16 columns.
static inline void DrawRowsWide(byte *dest, size_t pitch, const byte *src, const byte *rowtexel, int y, int y1,
                                int w)
{
    if (w <= 4) {
        for (; y < y1; y++, dest += pitch) {
            const uint16_t v = (uint16_t)(src[rowtexel[y]] * 0x0101u);
            memcpy(dest, &v, 2);
            memcpy(dest + w - 2, &v, 2);
        }
    } else if (w <= 8) {
        for (; y < y1; y++, dest += pitch) {
            const uint32_t v = src[rowtexel[y]] * 0x01010101u;
            memcpy(dest, &v, 4);
            memcpy(dest + w - 4, &v, 4);
        }
    } else if (w <= 16) {
        for (; y < y1; y++, dest += pitch) {
            const uint64_t v = src[rowtexel[y]] * 0x0101010101010101ull;
            memcpy(dest, &v, 8);
            memcpy(dest + w - 8, &v, 8);
        }
    } else {
        for (; y < y1; y++, dest += pitch)
            memset(dest, src[rowtexel[y]], (size_t)w);
    }
}

static void DrawSpriteScaled(int xcenter, const byte *shape, int scale, int clipheight)
{
    const int pixheight = scale * 2;
    const int actx = xcenter - scale;
    const int upperedge = viewheight / 2 - scale;
    const int first = QD_ReadU16(shape), last = QD_ReadU16(shape + 2);
    if (first > last)
        return;

    // Texel row j covers the rows from RowTop(j) up to RowTop(j + 1),
    // clipped to the window. The rows of a post's texels follow each other,
    // so a post is drawn as one run of rows, each reading its own texel:
    // runs of a row or two a texel would cost a mispredicted loop end each.
    auto RowTop = [upperedge, pixheight](int j) {
        const int t = upperedge + ((j * pixheight) >> 6);
        return t < 0 ? 0 : t > viewheight ? viewheight : t;
    };
    if (spriteRowTexels < viewheight) {
        byte *grown = (byte *)realloc(spriteRowTexel, (size_t)viewheight);
        if (!grown)
            Quit("ScaleShape: out of memory for %d rows", (int)viewheight);
        spriteRowTexel = grown;
        spriteRowTexels = viewheight;
    }
    // Row r of the sprite shows texel row (64r + 63) / pixheight.
    {
        const int y0 = RowTop(0), y1 = RowTop(64);
        const uint64_t step = TexelFrac(64, (uint64_t)pixheight);
        uint64_t frac = TexelFrac(64 * (uint64_t)(y0 - upperedge) + 63, (uint64_t)pixheight);
        for (int y = y0; y < y1; y++, frac += step)
            spriteRowTexel[y] = (byte)(frac >> 40);
    }
    const byte *rowtexel = spriteRowTexel;

    // Texel column i covers the screen columns from actx + ((i * pixheight)
    // >> 6) up to the next one's start, so screen column d from the left
    // edge shows texel column (64d + 63) / pixheight, counted as the rows
    // are; only the columns from the first texel column's to the end of the
    // last one's are visited.
    int xa = actx + ((first * pixheight) >> 6), xb = actx + (((last + 1) * pixheight) >> 6);
    if (xa < 0)
        xa = 0;
    if (xb > viewwidth)
        xb = viewwidth;
    const uint64_t colstep = TexelFrac(64, (uint64_t)pixheight);
    uint64_t colfrac = TexelFrac(64 * (uint64_t)(xa - actx) + 63, (uint64_t)pixheight);
    const size_t pitch = vbufPitch;
    // A sprite at least as tall as its texels has posts of many rows, drawn
    // four rows a turn as the wall posts are; a smaller one's posts are a few
    // rows each, where a second loop would only add a loop end to mispredict.
    // One twice as wide as its texels shows each texel column in two or more
    // screen columns side by side, drawn together: each row's texel read once
    // for all of them.
    const bool tall = pixheight >= 64, wide = pixheight >= 128;
    for (int x = xa; x < xb;) {
        if (clipheight >= 0 && wallheight[x] > clipheight) {
            x++;
            colfrac += colstep;
            continue;
        }
        const int i = (int)(colfrac >> 40);
        int w = 1;
        colfrac += colstep;
        if (wide)
            for (; x + w < xb && (int)(colfrac >> 40) == i && !(clipheight >= 0 && wallheight[x + w] > clipheight);
                 w++)
                colfrac += colstep;
        for (const byte *post = shape + QD_ReadU16(shape + 4 + 2 * (i - first)); QD_ReadU16(post); post += 6) {
            const int end = QD_ReadU16(post) >> 1;
            const byte *src = shape + QD_ReadS16(post + 2);
            const int start = QD_ReadU16(post + 4) >> 1;
            const int y1 = RowTop(end);
            int y = RowTop(start);
            byte *dest = vbuf + (size_t)y * pitch + x;
            if (w > 1) {
                DrawRowsWide(dest, pitch, src, rowtexel, y, y1, w);
                continue;
            }
            if (tall) {
                for (; y + 4 <= y1; y += 4, dest += 4 * pitch) {
                    dest[0] = src[rowtexel[y]];
                    dest[pitch] = src[rowtexel[y + 1]];
                    dest[2 * pitch] = src[rowtexel[y + 2]];
                    dest[3 * pitch] = src[rowtexel[y + 3]];
                }
            }
            for (; y < y1; y++, dest += pitch)
                *dest = src[rowtexel[y]];
        }
        x += w;
    }
}

void ScaleShape(int xcenter, int shapenum, unsigned height, uint32_t flags)
{
    const byte *shape = SpriteShape(shapenum);
    const int scale = (int)(height >> 3);
    if (!shape || !scale)
        return;
    DrawSpriteScaled(xcenter, shape, scale, (int)height);
}

void SimpleScaleShape(int xcenter, int shapenum, unsigned height)
{
    const byte *shape = SpriteShape(shapenum);
    const int scale = (int)(height >> 1);
    if (!shape || !scale)
        return;
    DrawSpriteScaled(xcenter, shape, scale, -1);
}

static inline bool SpotSeen(int x, int y)
{
    return InMap(x, y) && spotvis[x][y];
}

// An actor is seen on a tile a ray passed, or next to one that is empty.
// Away from the map's edge (every actor of a map the game made) the eight
// neighbours' marks and tiles are taken in one sweep, not a branch each:
// a crowded level has many actors out of view that take all eight.
static bool ActorSeen(const objstruct *ob)
{
    const int x = ob->cellx, y = ob->celly;
    if (SpotSeen(x, y))
        return true;
    if (x >= 1 && x < MAPSIZE - 1 && y >= 1 && y < MAPSIZE - 1) {
        const byte *vis = &spotvis[x - 1][y - 1];
        const byte *tile = &tilemap[x - 1][y - 1];
        unsigned seen = 0;
        for (int dx = 0; dx < 3; dx++)
            for (int dy = 0; dy < 3; dy++)
                seen |= (unsigned)(vis[dx * MAPSIZE + dy] != 0) & (unsigned)(tile[dx * MAPSIZE + dy] == 0);
        return seen != 0;
    }
    for (int dx = -1; dx <= 1; dx++)
        for (int dy = -1; dy <= 1; dy++)
            if ((dx || dy) && SpotSeen(x + dx, y + dy) && !GetTilemap(x + dx, y + dy))
                return true;
    return false;
}

// Keys of height and list position, ascending. The list is collected in
// position order, so two stable passes over the height's two bytes sort it,
// with no comparison to mispredict however crowded the view; a short list
// by insertion, which costs less than the passes' counts.
static void SortKeys(uint32_t *key, int n)
{
    if (n <= 24) {
        for (int i = 1; i < n; i++) {
            const uint32_t k = key[i];
            int j = i;
            for (; j > 0 && key[j - 1] > k; j--)
                key[j] = key[j - 1];
            key[j] = k;
        }
        return;
    }
    uint32_t tmp[MAXVISABLE];
    int count[2][257];
    memset(count, 0, sizeof(count));
    for (int i = 0; i < n; i++) {
        count[0][((key[i] >> 8) & 0xff) + 1]++;
        count[1][(key[i] >> 16) + 1]++;
    }
    for (int b = 0; b < 256; b++) {
        count[0][b + 1] += count[0][b];
        count[1][b + 1] += count[1][b];
    }
    for (int i = 0; i < n; i++)
        tmp[count[0][(key[i] >> 8) & 0xff]++] = key[i];
    for (int i = 0; i < n; i++)
        key[count[1][tmp[i] >> 16]++] = tmp[i];
}

void DrawScaleds(void)
{
    visptr = &vislist[0];

    for (statstruct *statptr = &statobjlist[0]; statptr != laststatobj; statptr++) {
        if ((visptr->shapenum = statptr->shape) == -1)
            continue;
        if (!*statptr->spot)
            continue;
        if (TransformTile(statptr->cellx, statptr->celly, &visptr->viewx, &visptr->viewheight) &&
            (statptr->flags & 0x02)) {
            GetBonus(statptr);
            if (statptr->shape == -1)
                continue;
        }
        if (!visptr->viewheight)
            continue;
        if (visptr < &vislist[MAXVISABLE - 1]) {
            visptr->flags = (uint16_t)statptr->flags;
            visptr++;
        }
    }

    for (objstruct *obj = player->next; obj; obj = obj->next) {
        if ((visptr->shapenum = obj->state->shape) == 0)
            continue;
        if (!ActorSeen(obj)) {
            obj->flags &= ~AF_VISIBLE;
            continue;
        }
        obj->activity = ac_yes;
        TransformActor(obj);
        if (!obj->projheight)
            continue;
        visptr->viewx = obj->projx;
        visptr->viewheight = (int16_t)obj->projheight;
        if (visptr->shapenum == -1)
            visptr->shapenum = obj->scratch1;
        if (obj->state->rotate)
            visptr->shapenum = (int16_t)(visptr->shapenum + CalcRotate(obj));
        if (visptr < &vislist[MAXVISABLE - 1]) {
            visptr->flags = (uint16_t)obj->flags;
            visptr++;
        }
        obj->flags |= AF_VISIBLE;
    }

    // Far to near: the least height first, ties in collection order, and an
    // entry at 32000 or more never drawn, as a selection of the least would
    // pick them; sorted as keys of height and list position, so that a
    // crowded view does not cost the square of its sprites.
    const int numvisable = (int)(visptr - &vislist[0]);
    static_assert(MAXVISABLE <= 256, "a list position must fit the key's low byte");
    uint32_t order[MAXVISABLE];
    int drawn = 0;
    for (int i = 0; i < numvisable; i++)
        if (vislist[i].viewheight < 32000)
            order[drawn++] = ((uint32_t)(vislist[i].viewheight + 32768) << 8) | (uint32_t)i;
    SortKeys(order, drawn);
    for (int k = 0; k < drawn; k++) {
        farthest = &vislist[order[k] & 0xff];
        ScaleShape(farthest->viewx, farthest->shapenum, (unsigned)(uint16_t)farthest->viewheight,
                   farthest->flags);
        farthest->viewheight = 32000;
    }
    if (numvisable) {
        visstep = visptr;
        if (drawn < numvisable)
            farthest = NULL;
    }
}

void DrawPlayerWeapon(void)
{
#if !QD_SECOND_GAME
    if (gamestate.victoryflag) {
        // The replay's marker blinks, 32 tics on and 32 off.
        if (player->state == &s_deathcam && (DrawTimeCount() & 32))
            SimpleScaleShape(viewwidth / 2, SPR_DEATHCAM, viewheight + 1);
        return;
    }
#endif
    // A weapon number from a damaged saved game draws nothing.
    if (gamestate.weapon >= 0 && gamestate.weapon < 4)
        SimpleScaleShape(viewwidth / 2, weaponscale[gamestate.weapon] + gamestate.weaponframe, viewheight + 1);

    if (demorecord || demoplayback)
        SimpleScaleShape(viewwidth / 2, SPR_DEMO, viewheight + 1);
}
