// Picture and font layer: proportional text, pictures, tiles and latched
// pictures in 320 x 200 units, presenting the frame and the fizzle fade.
#ifndef QD_VH_H
#define QD_VH_H

#include "qd_types.h"
#include "qd_vl.h"

// Font chunk layout as cached (little-endian).
struct __attribute__((packed)) fontstruct {
    int16_t height;
    int16_t location[256];
    int8_t width[256];
};
static_assert(sizeof(fontstruct) == 770, "font chunk header is 770 bytes");

extern int32_t px, py;
extern byte fontcolor, backcolor;
extern int32_t fontnumber;

constexpr int NUMLATCHPICS = 100;
extern SDL_Surface *latchpics[NUMLATCHPICS];

void VWL_MeasureString(const char *string, word *width, word *height, const fontstruct *font);
// The current font's chunk; an absent font ends the program, naming it.
const fontstruct *VH_CurrentFont(const char *user);
void VW_MeasurePropString(const char *string, word *width, word *height);
void VWB_DrawPropString(const char *string);

void VWB_DrawPic(int x, int y, int chunknum);
void VWB_DrawPicScaledCoord(int scx, int scy, int chunknum);
void LatchDrawPic(unsigned x, unsigned y, unsigned picnum);
void LatchDrawPicScaledCoord(unsigned scx, unsigned scy, unsigned picnum);
void VWB_DrawTile8(int x, int y, int tile);
#if QD_SECOND_GAME
void VWB_DrawTile8M(int x, int y, int tile);
#endif
void VWB_Bar(int x, int y, int width, int height, int color);
void VWB_Hlin(int x1, int x2, int y, int color);
void VWB_Vlin(int y1, int y2, int x, int color);

#if !QD_SECOND_GAME
void VH_Startup(void);
#endif
int log2_ceil(uint32_t x);
void VH_UpdateScreen(void);

#if QD_SECOND_GAME
bool FizzleFade(SDL_Surface *source, SDL_Surface *dest, int x1, int y1, unsigned width, unsigned height,
                unsigned frames, bool abortable);
#else
bool FizzleFade(SDL_Surface *source, int x1, int y1, unsigned width, unsigned height, unsigned frames,
                bool abortable);
#endif

void LoadLatchMem(void);
void VL_MungePic(byte *source, unsigned width, unsigned height);

#endif
