// Video layer: the display, the 8-bit buffer, palette, fades and primitives.
#include "qd_vl.h"

#include "qd_clock.h"

#include <stdio.h>
#include <stdlib.h>

// Opens the display, keeps an 8-bit drawing buffer and palette beside it, and offers the checked
// primitives the picture layer builds on. VL_SetVGAPlaneMode has to run first: it creates the
// surfaces, derives scaleFactor and points curSurface at the buffer. The primitives take surface
// pixels, end the program when a rectangle leaves the screen, and otherwise lock, write palette
// indices and unlock. Palette changes go through VL_SetPalette, which records them in curpal, and
// the fades start from that record.
SDL_Surface *screen = NULL, *screenBuffer = NULL, *curSurface = NULL;
// Bytes from one row to the next, which may exceed the width. curPitch must be changed together
// with curSurface, since the primitives step rows with it.
unsigned screenPitch, bufferPitch, curPitch;
// Whole-number enlargement from 320 x 200 units to surface pixels.
unsigned scaleFactor = 1;

// The palette last put in force; fades start from it, and it supplies the colours when pixels are
// written to a display of another depth.
SDL_Color curpal[256];
// Fade workspace: palette1 keeps the starting colours, palette2 the step being shown.
SDL_Color palette1[256], palette2[256];
// 1 after VL_FadeOut, 0 after VL_FadeIn.
boolean screenfaded = 0;

bool fullscreen = true;
// Read by VL_SetVGAPlaneMode, so a change has to come before it. The default 320 x 240 gives scale
// 1 and leaves 40 rows beyond the 200 units.
uint32_t screenWidth = 320, screenHeight = 240;
int32_t screenBits = 8;
// A request until the mode is set; from then on it tells what the display really does.
bool usedoublebuffering = true;

// One entry per screen column, allocated with the video mode; the entries hold no defined values
// until they are written.
int16_t *pixelangle = NULL;
int32_t *wallheight = NULL;

// 6-bit components, converted the way the palette registers scale them.
#define RGB(r, g, b) {(Uint8)((r) * 255 / 63), (Uint8)((g) * 255 / 63), (Uint8)((b) * 255 / 63), 0}

// The macro takes components from 0 to 63 and stretches them to 0 to 255: 21 becomes 85, 42
// becomes 170 and 63 becomes 255. Entries written in plain braces bypass it and hold final 8-bit
// values.
SDL_Color gamepal[256] = {
    RGB(0, 0, 0), RGB(0, 0, 42), RGB(0, 42, 0), RGB(0, 42, 42), RGB(42, 0, 0), RGB(42, 0, 42), RGB(42, 21, 0), RGB(42, 42, 42),
    RGB(21, 21, 21), RGB(21, 21, 63), RGB(21, 63, 21), RGB(21, 63, 63), RGB(63, 21, 21), RGB(63, 21, 63), RGB(63, 63, 21), RGB(63, 63, 63),
    RGB(59, 59, 59), RGB(55, 55, 55), RGB(52, 52, 52), RGB(48, 48, 48), RGB(45, 45, 45), RGB(42, 42, 42), RGB(38, 38, 38), RGB(35, 35, 35),
    RGB(31, 31, 31), RGB(28, 28, 28), RGB(25, 25, 25), RGB(21, 21, 21), RGB(18, 18, 18), RGB(14, 14, 14), RGB(11, 11, 11), RGB(8, 8, 8),
    RGB(63, 0, 0), RGB(59, 0, 0), RGB(56, 0, 0), RGB(53, 0, 0), RGB(50, 0, 0), RGB(47, 0, 0), RGB(44, 0, 0), RGB(41, 0, 0),
    RGB(38, 0, 0), RGB(34, 0, 0), RGB(31, 0, 0), RGB(28, 0, 0), RGB(25, 0, 0), RGB(22, 0, 0), RGB(19, 0, 0), RGB(16, 0, 0),
    RGB(63, 54, 54), RGB(63, 46, 46), RGB(63, 39, 39), RGB(63, 31, 31), RGB(63, 23, 23), RGB(63, 16, 16), RGB(63, 8, 8), RGB(63, 0, 0),
    RGB(63, 42, 23), RGB(63, 38, 16), RGB(63, 34, 8), RGB(63, 30, 0), RGB(57, 27, 0), RGB(51, 24, 0), RGB(45, 21, 0), RGB(39, 19, 0),
    RGB(63, 63, 54), RGB(63, 63, 46), RGB(63, 63, 39), RGB(63, 63, 31), RGB(63, 62, 23), RGB(63, 61, 16), RGB(63, 61, 8), RGB(63, 61, 0),
    RGB(57, 54, 0), RGB(51, 49, 0), RGB(45, 43, 0), RGB(39, 39, 0), RGB(33, 33, 0), RGB(28, 27, 0), RGB(22, 21, 0), RGB(16, 16, 0),
    RGB(52, 63, 23), RGB(49, 63, 16), RGB(45, 63, 8), RGB(40, 63, 0), RGB(36, 57, 0), RGB(32, 51, 0), RGB(29, 45, 0), RGB(24, 39, 0),
    RGB(54, 63, 54), RGB(47, 63, 46), RGB(39, 63, 39), RGB(32, 63, 31), RGB(24, 63, 23), RGB(16, 63, 16), RGB(8, 63, 8), RGB(0, 63, 0),
    RGB(0, 63, 0), RGB(0, 59, 0), RGB(0, 56, 0), RGB(0, 53, 0), RGB(1, 50, 0), RGB(1, 47, 0), RGB(1, 44, 0), RGB(1, 41, 0),
    RGB(1, 38, 0), RGB(1, 34, 0), RGB(1, 31, 0), RGB(1, 28, 0), RGB(1, 25, 0), RGB(1, 22, 0), RGB(1, 19, 0), RGB(1, 16, 0),
    RGB(54, 63, 63), RGB(46, 63, 63), RGB(39, 63, 63), RGB(31, 63, 62), RGB(23, 63, 63), RGB(16, 63, 63), RGB(8, 63, 63), RGB(0, 63, 63),
    RGB(0, 57, 57), RGB(0, 51, 51), RGB(0, 45, 45), RGB(0, 39, 39), RGB(0, 33, 33), RGB(0, 28, 28), RGB(0, 22, 22), RGB(0, 16, 16),
    RGB(23, 47, 63), RGB(16, 44, 63), RGB(8, 42, 63), RGB(0, 39, 63), RGB(0, 35, 57), RGB(0, 31, 51), RGB(0, 27, 45), RGB(0, 23, 39),
    RGB(54, 54, 63), RGB(46, 47, 63), RGB(39, 39, 63), RGB(31, 32, 63), RGB(23, 24, 63), RGB(16, 16, 63), RGB(8, 9, 63), RGB(0, 1, 63),
    RGB(0, 0, 63), RGB(0, 0, 59), RGB(0, 0, 56), RGB(0, 0, 53), RGB(0, 0, 50), RGB(0, 0, 47), RGB(0, 0, 44), RGB(0, 0, 41),
    RGB(0, 0, 38), RGB(0, 0, 34), RGB(0, 0, 31), RGB(0, 0, 28), RGB(0, 0, 25), RGB(0, 0, 22), RGB(0, 0, 19), RGB(0, 0, 16),
#if QD_SECOND_GAME
    RGB(10, 10, 10), RGB(63, 56, 13), RGB(63, 53, 9), RGB(63, 51, 6), RGB(63, 48, 2), RGB(63, 45, 0),
    {0, 56, 0, 0}, {0, 40, 0, 0},
#else
    RGB(10, 10, 10), RGB(63, 56, 13), RGB(63, 53, 9), RGB(63, 51, 6), RGB(63, 48, 2), RGB(63, 45, 0), RGB(45, 8, 63), RGB(42, 0, 63),
#endif
    RGB(38, 0, 57), RGB(32, 0, 51), RGB(29, 0, 45), RGB(24, 0, 39), RGB(20, 0, 33), RGB(17, 0, 28), RGB(13, 0, 22), RGB(10, 0, 16),
    RGB(63, 54, 63), RGB(63, 46, 63), RGB(63, 39, 63), RGB(63, 31, 63), RGB(63, 23, 63), RGB(63, 16, 63), RGB(63, 8, 63), RGB(63, 0, 63),
    RGB(56, 0, 57), RGB(50, 0, 51), RGB(45, 0, 45), RGB(39, 0, 39), RGB(33, 0, 33), RGB(27, 0, 28), RGB(22, 0, 22), RGB(16, 0, 16),
    RGB(63, 58, 55), RGB(63, 56, 52), RGB(63, 54, 49), RGB(63, 53, 47), RGB(63, 51, 44), RGB(63, 49, 41), RGB(63, 47, 39), RGB(63, 46, 36),
    RGB(63, 44, 32), RGB(63, 41, 28), RGB(63, 39, 24), RGB(60, 37, 23), RGB(58, 35, 22), RGB(55, 34, 21), RGB(52, 32, 20), RGB(50, 31, 19),
    RGB(47, 30, 18), RGB(45, 28, 17), RGB(42, 26, 16), RGB(40, 25, 15), RGB(39, 24, 14), RGB(36, 23, 13), RGB(34, 22, 12), RGB(32, 20, 11),
    RGB(29, 19, 10), RGB(27, 18, 9), RGB(23, 16, 8), RGB(21, 15, 7), RGB(18, 14, 6), RGB(16, 12, 6), RGB(14, 11, 5), RGB(10, 8, 3),
    RGB(24, 0, 25), RGB(0, 25, 25), RGB(0, 24, 24), RGB(0, 0, 7), RGB(0, 0, 11), RGB(12, 9, 4), RGB(18, 0, 18), RGB(20, 0, 20),
    RGB(0, 0, 13), RGB(7, 7, 7), RGB(19, 19, 19), RGB(23, 23, 23), RGB(16, 16, 16), RGB(12, 12, 12), RGB(13, 13, 13), RGB(54, 61, 61),
    RGB(46, 58, 58), RGB(39, 55, 55), RGB(29, 50, 50), RGB(18, 48, 48), RGB(8, 45, 45), RGB(8, 44, 44), RGB(0, 41, 41), RGB(0, 38, 38),
    RGB(0, 35, 35), RGB(0, 33, 33), RGB(0, 31, 31), RGB(0, 30, 30), RGB(0, 29, 29), RGB(0, 28, 28), RGB(0, 27, 27), RGB(38, 0, 34),
};
static_assert(sizeof(gamepal) == 256 * sizeof(SDL_Color), "the built-in palette has 256 entries");

#undef RGB

/*
=============================================================================

                             VIDEO MODE

=============================================================================
*/

void VL_SetVGAPlaneMode(void)
{
#if QD_SECOND_GAME
    SDL_WM_SetCaption("Kelvane", NULL);
    // SDL_HWPALETTE asks SDL for full control of the display's colours, which palette fades depend
    // on.
    Uint32 flags = SDL_HWPALETTE;
    if (fullscreen)
        flags |= SDL_FULLSCREEN;
    screen = SDL_SetVideoMode(screenWidth, screenHeight, 8, flags);
    if (!screen) {
        printf("Unable to set %ix%ix8 video mode: %s\n", (int)screenWidth, (int)screenHeight, SDL_GetError());
        exit(1);
    }
    // This build shows its frames with SDL_UpdateRect on a single buffer, so the flag must not
    // claim two.
    usedoublebuffering = false;
#else
    SDL_WM_SetCaption("Halvorsk 3D", NULL);
    Uint32 flags = 0;
    if (usedoublebuffering)
        flags |= SDL_HWSURFACE | SDL_DOUBLEBUF;
    // A palette of its own exists just at 8 bits; at other depths VL_SetPalette works through the
    // buffer's palette.
    if (screenBits == 8)
        flags |= SDL_HWPALETTE;
    if (fullscreen)
        flags |= SDL_FULLSCREEN;
    screen = SDL_SetVideoMode(screenWidth, screenHeight, screenBits, flags);
    if (!screen) {
        printf("Unable to set %ix%ix%i video mode: %s\n", (int)screenWidth, (int)screenHeight, (int)screenBits,
               SDL_GetError());
        exit(1);
    }
    // SDL may grant a mode without double buffering. The flag has to follow the result, because
    // FizzleFade replays pixels and the fades skip their waits on its word.
    if (!(screen->flags & SDL_DOUBLEBUF))
        usedoublebuffering = false;
#endif
    SDL_ShowCursor(SDL_DISABLE);
    SDL_SetColors(screen, gamepal, 0, 256);
    // The colours were set without VL_SetPalette, so curpal is brought into line here; a first
    // fade would otherwise start from the wrong colours.
    memcpy(curpal, gamepal, sizeof(curpal));

    // Only tests set the mode more than once; the old buffer and tables go.
    if (screenBuffer)
        SDL_FreeSurface(screenBuffer);
    // The buffer has 8 bits per pixel whatever the display depth, since the primitives write one
    // palette index per byte.
    screenBuffer = SDL_CreateRGBSurface(SDL_SWSURFACE, screenWidth, screenHeight, 8, 0, 0, 0, 0);
    if (!screenBuffer) {
        printf("Unable to create screen buffer surface: %s\n", SDL_GetError());
        exit(1);
    }
#if !QD_SECOND_GAME
    // SDL_DisplayFormat makes a copy in the display's own format, which blits faster. It is
    // confined to 8-bit displays because at another depth the copy would no longer have one byte
    // per pixel.
    if (usedoublebuffering && screen->format->BitsPerPixel == 8) {
        SDL_Surface *converted = SDL_DisplayFormat(screenBuffer);
        SDL_FreeSurface(screenBuffer);
        screenBuffer = converted;
        if (!screenBuffer) {
            printf("Unable to create screen buffer surface: %s\n", SDL_GetError());
            exit(1);
        }
    }
    printf("screenBuffer flags: 0x%X\n", (unsigned)screenBuffer->flags);
#endif
    // Set after the possible conversion, so that the surface finally kept is the one that gets the
    // palette.
    SDL_SetColors(screenBuffer, gamepal, 0, 256);

    screenPitch = screen->pitch;
    bufferPitch = screenBuffer->pitch;
    // Drawing goes to the buffer, not the display, from here on; surface and pitch are set as a
    // pair.
    curSurface = screenBuffer;
    curPitch = bufferPitch;

    // The smaller of the two ratios wins, so that 320 x 200 units fit both ways: 800 x 600 gives 2
    // and 3, hence 2. The screen must be at least 320 x 200, as less would give a factor of 0.
    scaleFactor = screenWidth / 320;
    if (screenHeight / 200 < scaleFactor)
        scaleFactor = screenHeight / 200;

    // Freeing NULL does nothing, so the first call passes through here as well. The new tables are
    // sized for the new width.
    free(pixelangle);
    free(wallheight);
    pixelangle = (int16_t *)malloc(screenWidth * sizeof(int16_t));
    CHECKMALLOCRESULT(pixelangle);
    wallheight = (int32_t *)malloc(screenWidth * sizeof(int32_t));
    CHECKMALLOCRESULT(wallheight);
}

void VL_Shutdown(void)
{
}

/*
=============================================================================

                             PALETTE

=============================================================================
*/

void VL_ConvertPalette(const byte *srcpal, SDL_Color *destpal, int numColors)
{
    // srcpal holds three bytes per colour in the order red, green, blue, each from 0 to 63, so it
    // must be numColors * 3 bytes long. The unused member of the target is not written.
    for (int i = 0; i < numColors; i++) {
        destpal[i].r = (Uint8)(srcpal[i * 3] * 255 / 63);
        destpal[i].g = (Uint8)(srcpal[i * 3 + 1] * 255 / 63);
        destpal[i].b = (Uint8)(srcpal[i * 3 + 2] * 255 / 63);
    }
}

#if QD_SECOND_GAME
// SDL_PHYSPAL changes what the display shows but not the logical palette that blits match colours
// against, so the indices in the buffer keep their meaning during a fade. The change is visible at
// once, which leaves forceupdate without effect here.
void VL_SetPalette(SDL_Color *palette, bool forceupdate)
{
    SDL_SetPalette(screen, SDL_PHYSPAL, palette, 0, 256);
    memcpy(curpal, palette, sizeof(curpal));
}
#else
// An 8-bit display changes colour at once. At other depths the pixels on screen already hold
// finished colours, so a new palette shows up with the next blit of the buffer; forceupdate makes
// that blit and flip happen now.
void VL_SetPalette(SDL_Color *palette, bool forceupdate)
{
    memcpy(curpal, palette, sizeof(curpal));
    if (screenBits == 8)
        SDL_SetPalette(screen, SDL_PHYSPAL, palette, 0, 256);
    else {
        // The blit to the display translates indices through the logical palette, so this is the
        // one to change.
        SDL_SetPalette(curSurface, SDL_LOGPAL, palette, 0, 256);
        if (forceupdate) {
            SDL_BlitSurface(screenBuffer, NULL, screen, NULL);
            SDL_Flip(screen);
        }
    }
}
#endif

// Copies all 256 entries, so the target must have room for them.
void VL_GetPalette(SDL_Color *palette)
{
    memcpy(palette, curpal, sizeof(curpal));
}

// Components are 0 to 255 here, whereas VL_FadeOut takes 0 to 63 and converts them before its
// call.
void VL_FillPalette(int red, int green, int blue)
{
    SDL_Color pal[256];
    for (int i = 0; i < 256; i++) {
        pal[i].r = (Uint8)red;
        pal[i].g = (Uint8)green;
        pal[i].b = (Uint8)blue;
        pal[i].unused = 0;
    }
    // Forced, so that the single colour appears at once at any display depth.
    VL_SetPalette(pal, true);
}

// With a double-buffered display at another depth every step already costs
// a full copy and flip, which paces the fade by itself.
static void VL_FadeStepWait(void)
{
#if QD_SECOND_GAME
    CLK_Sleep(8);
#else
    if (!(usedoublebuffering && screenBits != 8))
        CLK_Sleep(8);
#endif
}

// Step 0 gives the starting value. From 200 to 0 in 30 steps, step 15 gives 200 + 15 * -200 / 30 =
// 100; from 10 to 0, step 1 adds -10 / 30 = 0 and stays at 10.
static Uint8 FadeComponent(int from, int to, int i, int steps)
{
    // C's division truncates toward zero, as the fade steps require.
    return (Uint8)(from + i * (to - from) / steps);
}

// Takes the target colour in 0 to 63 components. start and end, both included, limit the gradual
// part; the last step sets all 256 entries to the target. With steps = 0 the loop is skipped and
// the colour is set directly.
void VL_FadeOut(int start, int end, int red, int green, int blue, int steps)
{
    red = red * 255 / 63;
    green = green * 255 / 63;
    blue = blue * 255 / 63;

    CLK_Sleep(8);
    // Each step is computed from this fixed start and not from the previous step, so rounding
    // errors do not add up.
    memcpy(palette1, curpal, sizeof(palette1));
    memcpy(palette2, palette1, sizeof(palette2));

    for (int i = 0; i < steps; i++) {
        for (int j = start; j <= end; j++) {
            palette2[j].r = FadeComponent(palette1[j].r, red, i, steps);
            palette2[j].g = FadeComponent(palette1[j].g, green, i, steps);
            palette2[j].b = FadeComponent(palette1[j].b, blue, i, steps);
        }
        VL_FadeStepWait();
        VL_SetPalette(palette2, true);
    }

    // The loop stops one step short: from 255 to 0 in 30 steps the last value is 255 - 246 = 9.
    // This call supplies the exact end colour.
    VL_FillPalette(red, green, blue);
    screenfaded = 1;
}

// Moves from the colours now in force, whatever they are, towards palette, which must have 256
// entries. Entries outside start to end keep their old colours until the final VL_SetPalette
// replaces the whole set.
void VL_FadeIn(int start, int end, SDL_Color *palette, int steps)
{
    CLK_Sleep(8);
    memcpy(palette1, curpal, sizeof(palette1));
    memcpy(palette2, palette1, sizeof(palette2));

    for (int i = 0; i < steps; i++) {
        for (int j = start; j <= end; j++) {
            // The product is formed before the division, since dividing first would lose the small
            // differences: 0 to 255 at step 15 of 30 gives 3825 / 30 = 127.
            palette2[j].r = (Uint8)(palette1[j].r + (palette[j].r - palette1[j].r) * i / steps);
            palette2[j].g = (Uint8)(palette1[j].g + (palette[j].g - palette1[j].g) * i / steps);
            palette2[j].b = (Uint8)(palette1[j].b + (palette[j].b - palette1[j].b) * i / steps);
        }
        VL_FadeStepWait();
        VL_SetPalette(palette2, true);
    }

    VL_SetPalette(palette, true);
    screenfaded = 0;
}

/*
=============================================================================

                             SURFACE ACCESS

=============================================================================
*/

byte *VL_LockSurface(SDL_Surface *surface)
{
    // Surfaces that need no lock have a pixel pointer that is valid at any time. For the others it
    // holds until VL_UnlockSurface, and a failed lock gives NULL.
    if (SDL_MUSTLOCK(surface)) {
        if (SDL_LockSurface(surface) < 0)
            return NULL;
    }
    return (byte *)surface->pixels;
}

// Tests the same condition as VL_LockSurface, so the SDL calls stay paired; each successful lock
// needs one unlock before the surface is blitted.
void VL_UnlockSurface(SDL_Surface *surface)
{
    if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
}

/*
=============================================================================

                             PRIMITIVES

=============================================================================
*/

// Sizes are summed in 64 bits so that no argument can wrap a bound.
static inline bool InsideScreen(int64_t x, int64_t y, int64_t width, int64_t height)
{
    // Touching the edge counts as inside: on a 320-pixel screen x = 312 with width 8 passes and x
    // = 313 does not. A size of 0 passes, while a negative one is refused, which the countdown
    // loops of the callers rely on to end.
    return x >= 0 && y >= 0 && width >= 0 && height >= 0 && x + width <= (int64_t)screenWidth &&
           y + height <= (int64_t)screenHeight;
}

// Returns the palette index in curSurface, not a colour. It locks and unlocks for each pixel, so
// it suits single reads better than whole areas.
byte VL_GetPixel(int x, int y)
{
    if (x < 0 || (unsigned)x >= screenWidth || y < 0 || (unsigned)y >= screenHeight)
        Quit("VL_GetPixel: Pixel out of bounds!");

    byte *pixels = VL_LockSurface(curSurface);
    byte col = pixels[y * curPitch + x];
    VL_UnlockSurface(curSurface);
    return col;
}

void VL_Hlin(unsigned x, unsigned y, unsigned width, int color)
{
    // A negative coordinate arrives as a huge unsigned number and fails here. The sum is made in
    // 64 bits because in 32 bits x = 4294967295 with width 2 would wrap to 1 and pass.
    if ((uint64_t)x + width > screenWidth || y >= screenHeight)
        Quit("VL_Hlin: Destination rectangle out of bounds!");

    byte *pixels = VL_LockSurface(curSurface);
    memset(pixels + (size_t)y * curPitch + x, (byte)color, width);
    VL_UnlockSurface(curSurface);
}

// Covers height rows from y downwards; a height of 0 draws nothing.
void VL_Vlin(int x, int y, int height, int color)
{
    if (!InsideScreen(x, y, 1, height))
        Quit("VL_Vlin: Destination rectangle out of bounds!");

    byte *pixels = VL_LockSurface(curSurface);
    byte *dest = pixels + (size_t)y * curPitch + x;
    while (height--) {
        *dest = (byte)color;
        dest += curPitch;
    }
    VL_UnlockSurface(curSurface);
}

// Position and size are surface pixels, so callers working in 320 x 200 units multiply all four by
// scaleFactor first. The colour is cut to its low byte, the palette index.
void VL_BarScaledCoord(int scx, int scy, int scwidth, int scheight, int color)
{
    if (!InsideScreen(scx, scy, scwidth, scheight))
        Quit("VL_BarScaledCoord: Destination rectangle out of bounds!");

    byte *pixels = VL_LockSurface(curSurface);
    byte *dest = pixels + (size_t)scy * curPitch + scx;
    while (scheight--) {
        memset(dest, (byte)color, scwidth);
        dest += curPitch;
    }
    VL_UnlockSurface(curSurface);
}

/*
=============================================================================

                             PICTURES AND LATCHES

=============================================================================
*/

void VL_MemToLatch(const byte *source, int width, int height, SDL_Surface *destSurface, int x, int y)
{
    // The latch itself bounds the copy as well: a rectangle that fits the
    // screen may still be larger than the surface it goes into.
    if (!InsideScreen(x, y, width, height) || (int64_t)x + width > destSurface->w ||
        (int64_t)y + height > destSurface->h)
        Quit("VL_MemToLatch: Destination rectangle out of bounds!");

    byte *pixels = VL_LockSurface(destSurface);
    unsigned pitch = destSurface->pitch;
    // The source is four planes one after another, plane p holding the pixels whose x & 3 is p.
    // For 64 x 64 a plane is 16 * 64 = 1024 bytes, and pixel (5, 2) is byte 1024 + 2 * 16 + 1 =
    // 1057. The width should be a multiple of 4, as the division drops any rest.
    int pwidth = width / 4;
    size_t planesize = (size_t)pwidth * height;
    for (int ysrc = 0; ysrc < height; ysrc++) {
        byte *dest = pixels + (size_t)(y + ysrc) * pitch + x;
        const byte *row = source + (size_t)ysrc * pwidth;
        for (int xsrc = 0; xsrc < width; xsrc++)
            dest[xsrc] = row[(xsrc & 3) * planesize + (xsrc >> 2)];
    }
    VL_UnlockSurface(destSurface);
}

// One source pixel as s bytes of a destination row.
static inline byte *PutScaled(byte *d, byte col, unsigned s)
{
    // The small factors are written out because this runs once per source pixel. The returned
    // pointer is where the next pixel goes.
    switch (s) {
    case 1:
        *d = col;
        return d + 1;
    case 2:
        d[0] = d[1] = col;
        return d + 2;
    case 3:
        d[0] = d[1] = d[2] = col;
        return d + 3;
    case 4: {
        // The multiplication repeats the byte four times, 0x2A becoming 0x2A2A2A2A; memcpy stores
        // it because d need not be aligned for a 32-bit write.
        uint32_t four = col * 0x01010101u;
        memcpy(d, &four, 4);
        return d + 4;
    }
    default:
        memset(d, col, s);
        return d + s;
    }
}

// One picture row enlarged into the buffer: the first destination row is
// built pixel by pixel, the other scaleFactor - 1 rows are copies of it.
static inline void DrawScaledPlanarRow(const byte *row, size_t planesize, int srcx, int width, byte *dest)
{
    const unsigned s = scaleFactor;
    byte *d = dest;
    // Needs both the start and the width on a multiple of 4, so that each group begins in plane 0
    // and is complete. srcx = 8 with width 16 starts at byte 2 of each plane and takes four
    // groups.
    if (!(srcx & 3) && !(width & 3)) {
        // Whole groups of four: one byte from each plane in turn.
        const byte *p0 = row + (srcx >> 2), *p1 = p0 + planesize, *p2 = p1 + planesize, *p3 = p2 + planesize;
        const int groups = width >> 2;
        if (s == 1) {
            for (int g = 0; g < groups; g++, d += 4) {
                d[0] = p0[g];
                d[1] = p1[g];
                d[2] = p2[g];
                d[3] = p3[g];
            }
        } else {
            for (int g = 0; g < groups; g++) {
                d = PutScaled(d, p0[g], s);
                d = PutScaled(d, p1[g], s);
                d = PutScaled(d, p2[g], s);
                d = PutScaled(d, p3[g], s);
            }
        }
    } else {
        // Any other start or width finds plane and byte for each pixel: column 6 is byte 1 of
        // plane 2.
        for (int x = 0; x < width; x++) {
            int sx = srcx + x;
            d = PutScaled(d, row[(sx & 3) * planesize + (sx >> 2)], s);
        }
    }
    // Counts the picture's own bytes and not the pitch, so the copies leave the pixels beside the
    // picture alone. At scale 1 the loop does not run.
    size_t rowbytes = (size_t)width * s;
    for (unsigned r = 1; r < s; r++)
        memcpy(dest + r * curPitch, dest, rowbytes);
}

// The target position is in surface pixels while width and height are those of the source, so 320
// x 200 at scale 2 needs 640 x 400 free pixels from there.
void VL_MemToScreenScaledCoord(const byte *source, int width, int height, int destx, int desty)
{
    if (!InsideScreen(destx, desty, (int64_t)width * scaleFactor, (int64_t)height * scaleFactor))
        Quit("VL_MemToScreenScaledCoord: Destination rectangle out of bounds!");

    byte *pixels = VL_LockSurface(curSurface);
    size_t pwidth = width / 4;
    size_t planesize = pwidth * height;
    for (int y = 0; y < height; y++)
        DrawScaledPlanarRow(source + y * pwidth, planesize, 0, width,
                            pixels + (size_t)(desty + y * scaleFactor) * curPitch + destx);
    VL_UnlockSurface(curSurface);
}

// Draws a part of a picture. The check covers the destination, so the caller has to keep the part
// from (srcx, srcy) within origwidth x origheight.
void VL_MemToScreenScaledCoord(const byte *source, int origwidth, int origheight, int srcx, int srcy,
                               int destx, int desty, int width, int height)
{
    if (!InsideScreen(destx, desty, (int64_t)width * scaleFactor, (int64_t)height * scaleFactor))
        Quit("VL_MemToScreenScaledCoord: Destination rectangle out of bounds!");

    byte *pixels = VL_LockSurface(curSurface);
    // The distance between planes depends on the whole picture, not on the part drawn; using width
    // and height here would read from the wrong planes.
    size_t pwidth = origwidth / 4;
    size_t planesize = pwidth * origheight;
    for (int y = 0; y < height; y++)
        DrawScaledPlanarRow(source + (srcy + y) * pwidth, planesize, srcx, width,
                            pixels + (size_t)(desty + y * scaleFactor) * curPitch + destx);
    VL_UnlockSurface(curSurface);
}

// Draws part of a latch, which holds plain rows of palette indices, so no planes are involved.
// xsrc, ysrc, width and height are latch pixels; the target is in surface pixels.
void VL_LatchToScreenScaledCoord(SDL_Surface *source, int xsrc, int ysrc, int width, int height,
                                 int scxdest, int scydest)
{
    if (!InsideScreen(scxdest, scydest, (int64_t)width * scaleFactor, (int64_t)height * scaleFactor))
        Quit("VL_LatchToScreenScaledCoord: Destination rectangle out of bounds!");

    if (scaleFactor == 1) {
#if !QD_SECOND_GAME
        if (screenBits != 8) {
            // A blit would map the colours through the buffer's logical palette,
            // which the fades change; the indices must arrive unchanged.
            byte *src = VL_LockSurface(source);
            byte *dest = VL_LockSurface(curSurface);
            for (int y = 0; y < height; y++)
                memcpy(dest + (size_t)(scydest + y) * curPitch + scxdest,
                       src + (size_t)(ysrc + y) * source->pitch + xsrc, width);
            VL_UnlockSurface(curSurface);
            VL_UnlockSurface(source);
            return;
        }
#endif
        // SDL takes the size from the source rectangle and ignores that of the target, hence the
        // zeros. Neither surface is locked on this path, as a blit requires.
        SDL_Rect srcrect = {(Sint16)xsrc, (Sint16)ysrc, (Uint16)width, (Uint16)height};
        SDL_Rect destrect = {(Sint16)scxdest, (Sint16)scydest, 0, 0};
        SDL_BlitSurface(source, &srcrect, curSurface, &destrect);
        return;
    }

    const unsigned s = scaleFactor;
    byte *src = VL_LockSurface(source);
    byte *dest = VL_LockSurface(curSurface);
    unsigned srcpitch = source->pitch;
    for (int y = 0; y < height; y++) {
        // Each latch row starts s surface rows below the one before.
        byte *drow = dest + (size_t)(scydest + y * s) * curPitch + scxdest;
        const byte *srow = src + (size_t)(ysrc + y) * srcpitch + xsrc;
        byte *d = drow;
        for (int x = 0; x < width; x++)
            d = PutScaled(d, srow[x], s);
        // The first row is complete by now and is copied s - 1 times, as in DrawScaledPlanarRow.
        for (unsigned r = 1; r < s; r++)
            memcpy(drow + r * curPitch, drow, (size_t)width * s);
    }
    VL_UnlockSurface(curSurface);
    VL_UnlockSurface(source);
}
