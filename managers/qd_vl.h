// Video layer: the display, the 8-bit screen buffer, the palette and its
// fades, and the drawing primitives that work in screen pixels.
#ifndef QD_VL_H
#define QD_VL_H

#include "qd_types.h"
#include <SDL.h>

// The video mode VL_SetVGAPlaneMode sets, from the command line (or a
// program's own choice) before it runs.
extern bool fullscreen;
extern uint32_t screenWidth, screenHeight;
extern int32_t screenBits;
extern bool usedoublebuffering;

// The display and the buffer everything is drawn into (curSurface is always
// screenBuffer). Set once by VL_SetVGAPlaneMode, fixed for the whole run.
extern SDL_Surface *screen, *screenBuffer, *curSurface;
extern unsigned screenPitch, bufferPitch, curPitch;
// 320 x 200 content is enlarged by this whole factor.
extern unsigned scaleFactor;

extern SDL_Color gamepal[256];
extern SDL_Color curpal[256];
extern SDL_Color palette1[256], palette2[256];
extern boolean screenfaded;

// Per-column tables of the renderer, screenWidth entries each.
extern int16_t *pixelangle;
extern int32_t *wallheight;

void VL_SetVGAPlaneMode(void);
void VL_Shutdown(void);

void VL_ConvertPalette(const byte *srcpal, SDL_Color *destpal, int numColors);
#if QD_SECOND_GAME
// The display is always 8 bits deep, so forceupdate changes nothing; it is
// accepted so that shared callers read the same in both builds.
void VL_SetPalette(SDL_Color *palette, bool forceupdate = true);
#else
void VL_SetPalette(SDL_Color *palette, bool forceupdate);
#endif
void VL_GetPalette(SDL_Color *palette);
void VL_FillPalette(int red, int green, int blue);
void VL_FadeOut(int start, int end, int red, int green, int blue, int steps);
void VL_FadeIn(int start, int end, SDL_Color *palette, int steps);

byte *VL_LockSurface(SDL_Surface *surface);
void VL_UnlockSurface(SDL_Surface *surface);

byte VL_GetPixel(int x, int y);
void VL_Hlin(unsigned x, unsigned y, unsigned width, int color);
void VL_Vlin(int x, int y, int height, int color);
void VL_BarScaledCoord(int scx, int scy, int scwidth, int scheight, int color);

// Planar sources: width a multiple of 4, plane p holds the columns x % 4 == p.
void VL_MemToLatch(const byte *source, int width, int height, SDL_Surface *destSurface, int x, int y);
void VL_MemToScreenScaledCoord(const byte *source, int width, int height, int destx, int desty);
void VL_MemToScreenScaledCoord(const byte *source, int origwidth, int origheight, int srcx, int srcy,
                               int destx, int desty, int width, int height);
void VL_LatchToScreenScaledCoord(SDL_Surface *source, int xsrc, int ysrc, int width, int height,
                                 int scxdest, int scydest);

#endif
