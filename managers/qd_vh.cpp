// Picture and font layer: text, pictures, tiles, latches, the fizzle fade.
#include "qd_vh.h"

#include <stdlib.h>

#include "qd_ca.h"
#include "qd_clock.h"
#include "qd_in.h"

// Draws text, pictures and tiles into curSurface and brings finished frames to the display.
// Positions in 320 x 200 units are multiplied by scaleFactor before they reach the VL primitives;
// the ScaledCoord variants skip that step for the position. Picture data comes from the graphics
// cache or from latchpics, which LoadLatchMem has to fill before the latch and VWB_DrawTile8
// calls. Text starts at the pen px, py in the font picked by fontnumber and moves px along.
// Drawing stays in the buffer until it is copied to the screen, as by VH_UpdateScreen.
int32_t px, py;
byte fontcolor, backcolor;
int32_t fontnumber;

// Slot 0 holds the sheet of 8 x 8 tiles; picture n sits at 2 + n - LATCHPICS_LUMP_START.
SDL_Surface *latchpics[NUMLATCHPICS];

/*
=============================================================================

                             TEXT

=============================================================================
*/

static inline int FontHeight(const byte *font) { return QD_ReadS16(font); }
// The width table starts at byte 514, after 2 bytes of height and 256 two-byte locations.
static inline int GlyphWidth(const byte *font, byte c) { return (int8_t)font[514 + c]; }
// A location is a byte offset from the start of the chunk, not from the end of its header. For
// character 65 it is read at 2 + 130 = 132.
static inline const byte *Glyph(const byte *font, byte c) { return font + QD_ReadS16(font + 2 + 2 * c); }

// An empty string gives width 0 but still the full font height. Widths add up in a 16-bit word,
// and a line break counts like any other character.
void VWL_MeasureString(const char *string, word *width, word *height, const fontstruct *fontp)
{
    const byte *font = (const byte *)fontp;
    *height = (word)FontHeight(font);
    word w = 0;
    for (; *string; string++)
        w = (word)(w + GlyphWidth(font, (byte)*string));
    *width = w;
}

// The chunk is looked up on each call, so a new fontnumber takes effect with the next string
// measured or drawn.
const fontstruct *VH_CurrentFont(const char *user)
{
    return (const fontstruct *)CA_CachedGrChunk(STARTFONT + fontnumber, user);
}

void VW_MeasurePropString(const char *string, word *width, word *height)
{
    VWL_MeasureString(string, width, height, VH_CurrentFont("VW_MeasurePropString"));
}

// One s x s block of ink, cut to the surface: text from files may run past
// its edges.
static inline void FillClippedBlock(byte *pixels, int64_t x, int64_t y, int64_t s, byte color)
{
    // A block wholly outside ends up with an empty range and draws nothing. With x = -2 and s = 3
    // the range is 0 to 1, so one column of ink remains.
    int64_t x0 = x < 0 ? 0 : x, y0 = y < 0 ? 0 : y;
    int64_t x1 = x + s, y1 = y + s;
    if (x1 > curSurface->w)
        x1 = curSurface->w;
    if (y1 > curSurface->h)
        y1 = curSurface->h;
    for (int64_t row = y0; row < y1; row++)
        for (int64_t col = x0; col < x1; col++)
            pixels[row * curPitch + col] = color;
}

// A glyph is width * height bytes, row by row, where any non-zero byte is ink. The background is
// left as it was, and backcolor is not used. Afterwards px stands just behind the text, so a
// second call continues the line; py is unchanged.
void VWB_DrawPropString(const char *string)
{
    const byte *font = (const byte *)VH_CurrentFont("VWB_DrawPropString");
    const int height = FontHeight(font);
    const int64_t s = scaleFactor;
    byte *pixels = VL_LockSurface(curSurface);
    int64_t destx = (int64_t)px * s;
    const int64_t desty = (int64_t)py * s;

    for (; *string; string++) {
        const byte c = (byte)*string;
        const int width = GlyphWidth(font, c);
        const byte *glyph = Glyph(font, c);
        for (int col = 0; col < width; col++) {
            // Skips columns wholly off the left or right edge. At s = 3 a column at -2 still shows
            // one pixel and goes on to the clipping, while one at -3 is skipped.
            if (destx + s > 0 && destx < curSurface->w) {
                for (int r = 0; r < height; r++)
                    if (glyph[r * width + col])
                        FillClippedBlock(pixels, destx, desty + r * s, s, fontcolor);
            }
            // The pen moves for clipped columns too, which keeps px in step with the measured
            // width.
            px++;
            destx += s;
        }
    }
    VL_UnlockSurface(curSurface);
}

/*
=============================================================================

                             PICTURES AND TILES

=============================================================================
*/

// Picture numbers are often computed (digits of a time or a score), so the
// number is held to the pictures before the size table is read.
static const byte *CachedPicture(int chunknum, const char *user)
{
    if (chunknum < STARTPICS || chunknum >= STARTPICS + NUMPICS)
        Quit("%s: chunk %i is not a picture!", user, chunknum);
    return CA_CachedGrChunk(chunknum, user);
}

// x is rounded down to a multiple of 8 before scaling: x = 29 at scale 2 gives 24 * 2 = 48.
void VWB_DrawPic(int x, int y, int chunknum)
{
    const byte *pic = CachedPicture(chunknum, "VWB_DrawPic");
    const picsizestruct &size = pictable[chunknum - STARTPICS];
    VL_MemToScreenScaledCoord(pic, size.width, size.height, (x & ~7) * (int)scaleFactor, y * (int)scaleFactor);
}

// The position is in surface pixels and is not rounded, but the picture itself is still enlarged
// by scaleFactor.
void VWB_DrawPicScaledCoord(int scx, int scy, int chunknum)
{
    const byte *pic = CachedPicture(chunknum, "VWB_DrawPicScaledCoord");
    const picsizestruct &size = pictable[chunknum - STARTPICS];
    VL_MemToScreenScaledCoord(pic, size.width, size.height, scx, scy);
}

// Valid for LATCHPICS_LUMP_START to LATCHPICS_LUMP_END once LoadLatchMem has run; the index must
// match the slots filled there.
static SDL_Surface *LatchSurface(unsigned picnum)
{
    return latchpics[2 + picnum - LATCHPICS_LUMP_START];
}

// x counts columns of 8 units and y counts single units: (3, 160) at scale 2 lands at (48, 320).
void LatchDrawPic(unsigned x, unsigned y, unsigned picnum)
{
    SDL_Surface *source = LatchSurface(picnum);
    VL_LatchToScreenScaledCoord(source, 0, 0, source->w, source->h, x * 8 * scaleFactor, y * scaleFactor);
}

// scx counts steps of 8 surface pixels, whereas scy is a plain surface row.
void LatchDrawPicScaledCoord(unsigned scx, unsigned scy, unsigned picnum)
{
    SDL_Surface *source = LatchSurface(picnum);
    VL_LatchToScreenScaledCoord(source, 0, 0, source->w, source->h, scx * 8, scy);
}

// The sheet is 8 tiles wide, so tile 19 is column 3 of row 2 and is read from (24, 16).
void VWB_DrawTile8(int x, int y, int tile)
{
    VL_LatchToScreenScaledCoord(latchpics[0], (tile & 7) * 8, (tile >> 3) * 8, 8, 8, x * (int)scaleFactor,
                                y * (int)scaleFactor);
}

#if QD_SECOND_GAME
// A masked tile is 64 bytes, row by row, like the plain tiles; a zero byte
// leaves the screen as it was. The chunk comes from the data files, so a
// tile it does not hold ends the program.
void VWB_DrawTile8M(int x, int y, int tile)
{
    CA_CacheGrChunk(STARTTILE8M);
    const byte *tiles = grsegs[STARTTILE8M];
    if (!tiles || tile < 0 || (int64_t)(tile + 1) * 64 > CA_GrChunkSize(STARTTILE8M))
        Quit("VWB_DrawTile8M: graphics chunk %i holds no tile %i!", STARTTILE8M, tile);
    const byte *src = tiles + tile * 64;
    const int s = (int)scaleFactor;
    // Each non-zero byte becomes its own s x s bar. The bounds are checked per bar, so an inked
    // pixel off the screen ends the program while a blank one there does no harm.
    for (int r = 0; r < 8; r++)
        for (int c = 0; c < 8; c++)
            if (src[r * 8 + c])
                VL_BarScaledCoord((x + c) * s, (y + r) * s, s, s, src[r * 8 + c]);
}
#endif

void VWB_Bar(int x, int y, int width, int height, int color)
{
    const int s = (int)scaleFactor;
    VL_BarScaledCoord(x * s, y * s, width * s, height * s, color);
}

// Both ends are included: x1 = 10 to x2 = 12 at scale 2 gives a bar 2 * 2 + 2 = 6 pixels wide, one
// unit high.
void VWB_Hlin(int x1, int x2, int y, int color)
{
    const int s = (int)scaleFactor;
    if (s == 1)
        VL_Hlin(x1, y, x2 - x1 + 1, color);
    else
        VL_BarScaledCoord(x1 * s, y * s, (x2 - x1) * s + s, s, color);
}

// y1 and y2 are both part of the line, as with the ends in VWB_Hlin.
void VWB_Vlin(int y1, int y2, int x, int color)
{
    const int s = (int)scaleFactor;
    if (s == 1)
        VL_Vlin(x, y1, y2 - y1 + 1, color);
    else
        VL_BarScaledCoord(x * s, y1 * s, s, (y2 - y1) * s + s, color);
}

/*
=============================================================================

                             PRESENTING AND THE FIZZLE FADE

=============================================================================
*/

#if QD_SECOND_GAME
static const unsigned rndbits_y = 10;
// The mask belongs to a 20-bit generator: 10 bits for y leave 10 for x, enough for 1024 x 1024.
static const uint32_t rndmask = (1u << 19) | (1u << 16);
#else
// Set by VH_Startup, which must run before a fizzle fade: with a mask of 0 the generator stays at
// 0 and the fade ends after one step.
static unsigned rndbits_y;
static uint32_t rndmask;
// Feedback masks of the fizzle generator, by generator bits - 17.
static const uint32_t rndmasks[] = {
    (1u << 16) | (1u << 13),
    (1u << 17) | (1u << 10),
    (1u << 18) | (1u << 5) | (1u << 1) | (1u << 0),
    (1u << 19) | (1u << 16),
    (1u << 20) | (1u << 18),
    (1u << 21) | (1u << 20),
    (1u << 22) | (1u << 17),
    (1u << 23) | (1u << 22) | (1u << 21) | (1u << 16),
    (1u << 24) | (1u << 21),
};
#endif

// Smallest n with 2 to the power n not below x: 200 gives 8, 256 gives 8, 320 gives 9, and both 0
// and 1 give 0.
int log2_ceil(uint32_t x)
{
    int n = 0;
    uint32_t v = 1;
    while (v < x) {
        n++;
        v <<= 1;
        // Above 2 to the power 31 the shift drops the last bit; without this exit v would stay 0
        // and the loop would not end. The result is then 32.
        if (!v)
            break;
    }
    return n;
}

#if !QD_SECOND_GAME
// Picks a generator wide enough for one x and one y of the current screen, so the screen size must
// be final. 320 x 200 needs 9 + 8 = 17 bits and takes index 0; 640 x 400 needs 19 and takes index
// 2.
void VH_Startup(void)
{
    rndbits_y = log2_ceil(screenHeight);
    int bits = log2_ceil(screenWidth) + (int)rndbits_y;
    int index = bits - 17;
    // Smaller screens use the 17-bit generator too; the surplus x values fall outside the
    // rectangle and are skipped by the fade.
    if (index < 0)
        index = 0;
    else if (index > 8)
        index = 8;
    rndmask = rndmasks[index];
}
#endif

void VH_UpdateScreen(void)
{
    SDL_BlitSurface(screenBuffer, NULL, screen, NULL);
#if QD_SECOND_GAME
    SDL_UpdateRect(screen, 0, 0, 0, 0);
#else
    SDL_Flip(screen);
#endif
}

// The mask is applied when the bit shifted out is 0, so 0 is an ordinary member of the sequence:
// with the 17-bit mask it leads to 0x12000, then 0x1B000. A fade can therefore start at 0 and take
// the return to 0 as its end.
static inline uint32_t FizzleNext(uint32_t v)
{
    return (v >> 1) ^ ((v & 1) ? 0 : rndmask);
}

// Frame pacing: no frame is shown sooner than one tic after the previous one.
static void FizzleWaitFrame(uint32_t *frame)
{
    (*frame)++;
    // The signed difference stays right when the tic counter wraps. A late frame gives d <= 0 and
    // does not wait; one tic ahead asks for a sleep of 1 * 100 / 7 = 14.
    int32_t d = (int32_t)(*frame - CLK_Tics());
    if (d > 0)
        CLK_Sleep(d * 100 / 7);
}

#if QD_SECOND_GAME
// Copies the rectangle from source to dest in scattered order, true if aborted and false if it ran
// to the end. 320 x 200 over 20 frames is 3200 pixels a frame; frames = 0 does it all in one.
bool FizzleFade(SDL_Surface *source, SDL_Surface *dest, int x1, int y1, unsigned width, unsigned height,
                unsigned frames, bool abortable)
{
    // A rectangle smaller than the frame count would otherwise never advance.
    unsigned pixperframe = frames ? width * height / frames : width * height;
    if (!pixperframe)
        pixperframe = 1;
    const uint32_t ymask = (1u << rndbits_y) - 1;

    IN_StartAck();
    uint32_t frame = CLK_Tics();
    byte *srcptr = VL_LockSurface(source);
    uint32_t v = 0;
    for (;;) {
        if (abortable && IN_CheckAck()) {
            // dest is released after every frame, so source alone is locked here, and it must be
            // released before the blit.
            VL_UnlockSurface(source);
            SDL_BlitSurface(screenBuffer, NULL, screen, NULL);
            SDL_UpdateRect(screen, 0, 0, 0, 0);
            return true;
        }
        byte *destptr = VL_LockSurface(dest);
        for (unsigned p = 0; p < pixperframe;) {
            uint32_t x = v >> rndbits_y, y = v & ymask;
            v = FizzleNext(v);
            // Pairs outside the rectangle are passed over without counting, which keeps the number
            // of pixels per frame even.
            if (x < width && y < height) {
                destptr[(y1 + y) * dest->pitch + x1 + x] = srcptr[(y1 + y) * source->pitch + x1 + x];
                p++;
            }
            // Tested after the copy, so the last value before the return to 0 still gets its
            // pixel.
            if (!v) {
                VL_UnlockSurface(source);
                VL_UnlockSurface(dest);
                SDL_UpdateRect(dest, 0, 0, 0, 0);
                return false;
            }
        }
        VL_UnlockSurface(dest);
        SDL_UpdateRect(dest, 0, 0, 0, 0);
        FizzleWaitFrame(&frame);
    }
}
#else
// Plots straight to the screen at the display's own depth, true if aborted. At depths other than 8
// the indices are turned into colours through curpal, the palette now in force.
bool FizzleFade(SDL_Surface *source, int x1, int y1, unsigned width, unsigned height, unsigned frames,
                bool abortable)
{
    // A rectangle smaller than the frame count would otherwise never advance.
    unsigned pixperframe = frames ? width * height / frames : width * height;
    if (!pixperframe)
        pixperframe = 1;
    const uint32_t ymask = (1u << rndbits_y) - 1;
    const bool eightbit = screen->format->BitsPerPixel == 8;
    const unsigned bpp = screen->format->BytesPerPixel;

    IN_StartAck();
    uint32_t frame = CLK_Tics();
    byte *srcptr = VL_LockSurface(source);
    // Generator state at which the next frame begins, kept apart from the running v so that a
    // frame can be replayed.
    uint32_t vstart = 0;
    bool firstframe = true;
    for (;;) {
        if (abortable && IN_CheckAck()) {
            VL_UnlockSurface(source);
            SDL_BlitSurface(source, NULL, screen, NULL);
            SDL_Flip(screen);
            return true;
        }
        byte *destptr = VL_LockSurface(screen);
        uint32_t v = vstart;
        // With two display buffers each frame first repeats the previous
        // frame's pixels for the buffer that has not seen them yet.
        const int passes = (usedoublebuffering && !firstframe) ? 2 : 1;
        for (int pass = 0; pass < passes; pass++) {
            for (unsigned p = 0; p < pixperframe;) {
                uint32_t x = v >> rndbits_y, y = v & ymask;
                v = FizzleNext(v);
                if (x < width && y < height) {
                    const byte col = srcptr[(y1 + y) * source->pitch + x1 + x];
                    byte *d = destptr + (y1 + y) * screen->pitch + (x1 + x) * bpp;
                    if (eightbit)
                        *d = col;
                    else {
                        // The colour is packed for the display format, and just bpp bytes are
                        // written so that the neighbouring pixel stays intact.
                        Uint32 fullcol = SDL_MapRGB(screen->format, curpal[col].r, curpal[col].g, curpal[col].b);
                        memcpy(d, &fullcol, bpp);
                    }
                    p++;
                }
                if (!v)
                    goto finished;
            }
            // With two buffers vstart moves on after the repeat pass. At 100 pixels a frame, frame
            // 1 plots 1-100 and leaves vstart at 0, frame 2 repeats these and adds 101-200, frame
            // 3 repeats 101-200 and adds 201-300.
            if (pass == 0 && (passes == 2 || !usedoublebuffering))
                vstart = v;
        }
        firstframe = false;
        VL_UnlockSurface(screen);
        SDL_Flip(screen);
        FizzleWaitFrame(&frame);
    }

// Both surfaces are still locked at the jump and must be released before the blit, which then
// shows all of source, including what lies outside the rectangle.
finished:
    VL_UnlockSurface(source);
    VL_UnlockSurface(screen);
    SDL_BlitSurface(source, NULL, screen, NULL);
    SDL_Flip(screen);
    return false;
}
#endif

/*
=============================================================================

                             LATCHES AND PLANES

=============================================================================
*/

static SDL_Surface *CreateLatchSurface(int width, int height)
{
    // With gamepal on both the latch and the screen buffer, a blit between them keeps the palette
    // indices.
    SDL_Surface *surf = SDL_CreateRGBSurface(SDL_HWSURFACE, width, height, 8, 0, 0, 0, 0);
    if (surf)
        SDL_SetColors(surf, gamepal, 0, 256);
    return surf;
}

// Unpacks the planar tiles and pictures into linear surfaces once, so that later draws need no
// cached chunk. The video mode must be set first, as VL_MemToLatch checks against the screen size
// too.
void LoadLatchMem(void)
{
    SDL_Surface *surf = CreateLatchSurface(8 * 8, (NUMTILE8 / 8) * 8);
    if (!surf)
        Quit("Unable to create surface for tiles!");
    latchpics[0] = surf;

    CA_CacheGrChunk(STARTTILE8);
    const byte *src = CA_CachedGrChunk(STARTTILE8, "LoadLatchMem");
    // Each tile takes 64 bytes of the chunk; its place in the sheet must agree with the lookup in
    // VWB_DrawTile8.
    for (int i = 0; i < NUMTILE8; i++)
        VL_MemToLatch(src + i * 64, 8, 8, surf, (i & 7) * 8, (i >> 3) * 8);
    UNCACHEGRCHUNK(STARTTILE8);

    for (int n = LATCHPICS_LUMP_START; n <= LATCHPICS_LUMP_END; n++) {
        // Cached first, so that its size is checked before a surface is made.
        CA_CacheGrChunk(n);
        const byte *pic = CA_CachedGrChunk(n, "LoadLatchMem");
        const picsizestruct &size = pictable[n - STARTPICS];
        surf = CreateLatchSurface(size.width, size.height);
        if (!surf)
            Quit("Unable to create surface for picture!");
        latchpics[2 + n - LATCHPICS_LUMP_START] = surf;
        VL_MemToLatch(pic, size.width, size.height, surf, 0, 0);
        UNCACHEGRCHUNK(n);
    }
}

// Reorders a row-by-row picture in place into four planes, the layout the VL picture routines
// read. A single row 0 1 2 3 4 5 6 7 becomes 0 4 1 5 2 6 3 7.
void VL_MungePic(byte *source, unsigned width, unsigned height)
{
    if (width % 4)
        Quit("VL_MungePic: Not divisable by 4!");

    // The planes are written over the source, so the pixels are read from a copy that no write can
    // disturb.
    size_t size = (size_t)width * height;
    byte *temp = (byte *)malloc(size);
    CHECKMALLOCRESULT(temp);
    memcpy(temp, source, size);

    byte *dest = source;
    const unsigned pwidth = width / 4;
    for (unsigned plane = 0; plane < 4; plane++)
        for (unsigned y = 0; y < height; y++)
            for (unsigned x = 0; x < pwidth; x++)
                *dest++ = temp[y * width + x * 4 + plane];
    free(temp);
}
