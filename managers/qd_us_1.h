// User-interface services: the text window and printing, framed windows,
// the random table and the built-in high-score table.
#ifndef QD_US_1_H
#define QD_US_1_H

#include "qd_types.h"

constexpr int MaxHighName = 57;
constexpr int MaxScores = 7;

#pragma pack(push, 1)
struct QD_RECORD_ALIGN highscorestruct {
    char name[MaxHighName + 1];
    int32_t score;
    word completed;
    word episode;
};
#pragma pack(pop)
static_assert(sizeof(highscorestruct) == (QD_SECOND_GAME ? 68 : 66), "high-score entry size");

struct Rect {
    int32_t ul_x, ul_y, lr_x, lr_y; // left, top, right, bottom
};

extern boolean US_Started;
extern word WindowX, WindowY, WindowW, WindowH;
extern word PrintX, PrintY;
extern highscorestruct Scores[MaxScores];

// Print hooks: every measuring and drawing of text goes through these.
extern void (*USL_MeasureString)(const char *, word *, word *);
extern void (*USL_DrawString)(const char *);

void US_Startup(void);
void US_Shutdown(void);

void US_InitRndT(bool randomize);
int US_RndT(void);

void US_Print(const char *s);
void US_PrintUnsigned(unsigned long n);
void US_PrintSigned(long n);
void US_CPrintLine(const char *s);
void US_CPrint(const char *s);
void US_PrintCentered(const char *s);
void USL_PrintInCenter(const char *s, Rect r);
void US_DrawWindow(word x, word y, word w, word h);
void US_ClearWindow(void);
// Edits one line at (x, y); true with buf set when accepted.
bool US_LineInput(int x, int y, char *buf, const char *def, bool escok, int maxchars, int maxwidth);

#endif
