// The screens between levels and around the game: level completed, victory,
// the high-score table and its name entry, level preparation, the notice
// screens, the big-letter writer and the breathing face.
#ifndef HV_INTER_H
#define HV_INTER_H

#include "qd_types.h"

#pragma pack(push, 1)
struct QD_RECORD_ALIGN levelratiostruct {
    int32_t kill;      // percent
    int32_t secret;    // percent
    int32_t treasure;  // percent
    int32_t time;      // whole seconds
};
#pragma pack(pop)
static_assert(sizeof(levelratiostruct) == 16, "levelratiostruct size");

#if QD_SECOND_GAME
constexpr int LRpack = 20;
#else
constexpr int LRpack = 8;
#endif
extern levelratiostruct LevelRatios[LRpack];

extern int32_t lastBreathTime;

void ClearSplitVWB(void);
void Write(int x, int y, const char *string);
void HeroBreathe(void);
void LevelCompleted(void);
void Victory(void);
void DrawHighScores(void);
void CheckHighScore(int32_t score, word other);
void PreloadGraphics(void);
int PreloadUpdate(unsigned current, unsigned total);
#if !QD_SECOND_GAME
void NonShareware(void);
#endif
void PG13(void);

#endif
