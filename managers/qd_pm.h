// Page manager: the page file of wall textures, sprites and digitized sounds,
// read whole into one block at start-up.
#ifndef QD_PM_H
#define QD_PM_H

#include "qd_types.h"

extern uint32_t ChunksInFile;
extern uint32_t PMSpriteStart;
extern uint32_t PMSoundStart;
extern uint8_t *PMPageData;
extern uint8_t **PMPages;
extern uint8_t PMSoundInfoPagePadded;

// Zero bytes kept after the last page, so that a 64 x 64 wall read from any
// page start (even an absent page's) stays inside the block.
constexpr uint32_t PMTAILGUARD = 4096;

void PM_Startup(void);
void PM_Shutdown(void);

uint8_t *PM_GetPage(int page);
uint32_t PM_GetPageSize(int page);

static inline uint8_t *PM_GetSpritePage(int sprite) { return PM_GetPage(PMSpriteStart + sprite); }
static inline uint8_t *PM_GetSoundPage(int page) { return PM_GetPage(PMSoundStart + page); }
static inline uint8_t *PM_GetEnd(void) { return PMPages[ChunksInFile]; }
static inline uint8_t *PM_GetTexture(int wallpic) { return PM_GetPage(wallpic); }

// Checks one sprite page's columns and posts against its size; returns the
// problem found, or NULL for a page the renderer may draw.
const char *PM_CheckSpritePage(const uint8_t *page, uint32_t size);

#endif
