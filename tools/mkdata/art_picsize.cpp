// Picture sizes: each picture fits the place the engine draws it at.
#include "art_common.h"

namespace mk {

namespace {
// Turns a picture number into its width and height in pixels, with one table for each game.
// PictureSize picks the table and hands the result out through its two reference parameters. In a
// table the switch settles the scattered numbers, and range tests catch the runs that share a
// size. The painters in art_picture.cpp draw at fixed coordinates on a canvas of this size, so an
// entry and its painter must change together.
struct Size { int w, h; };

Size FirstSize(int c)
{
    if (c >= 3 && c <= 16) return {64, 48};          // article illustrations
    switch (c) {
    case 17: return {320, 8};
    case 18: case 19: return {8, 192};
    case 20: return {304, 24};
    case 21: return {160, 40};
    case 22: case 23: return {24, 16};
    case 24: case 25: return {16, 10};
    case 26: case 27: case 28: return {128, 16};
    case 29: return {104, 16};
    case 30: case 31: case 32: case 33: return {24, 32};
    case 34: return {16, 16};
    case 35: case 36: return {32, 32};
    case 37: case 38: case 39: case 40: return {160, 40};
    case 47: return {16, 16};
    case 48: return {40, 24};
    case 49: return {40, 8};
    case 50: return {48, 8};
    case 51: return {40, 8};
    case 52: case 93: return {96, 96};
    case 53: case 91: case 92: return {8, 16};
    case 94: return {72, 120};
    case 95: return {320, 40};
    case 96: case 98: return {320, 200};
    case 97: return {104, 80};
    case 99: return {224, 48};
    case 104: case 105: case 106: case 107: return {8, 16};
    case 142: return {64, 32};
    case 143: return {224, 48};
    }
    // Reached by numbers without a case above: 100 matches none and gets 48 x 24 here, while 104,
    // just past that run, has its own case.
    if (c >= 41 && c <= 46) return {48, 24};
    if (c >= 54 && c <= 90) return {16, 16};
    if (c >= 100 && c <= 103) return {48, 24};
    if (c >= 108 && c <= 117) return {8, 16};
    if (c >= 118 && c <= 141) return {24, 32};
    // Zero width stands for an unknown number; ArtPicture tests for it and uses an 8 x 8 canvas
    // instead.
    return {0, 0};
}

Size SecondSize(int c)
{
    switch (c) {
    case 3: return {320, 200};
    case 4: return {104, 16};
    case 5: case 6: return {24, 16};
    case 7: case 8: return {16, 10};
    case 9: case 10: case 11: return {160, 40};
    case 12: return {64, 16};
    case 13: return {80, 16};
    case 14: return {96, 16};
    case 15: case 16: return {160, 40};
    case 17: case 18: case 19: return {128, 16};
    case 20: return {176, 16};
    case 25: case 26: return {32, 32};
    case 27: case 28: return {160, 40};
    case 29: return {320, 56};
    case 30: return {16, 10};
    case 31: case 72: return {96, 96};
    case 32: case 70: case 71: return {8, 16};
    case 73: return {16, 16};
    // The two title strips: 80 + 120 rows make up the 200 rows that TitleScreen cuts apart.
    case 74: return {320, 80};
    case 75: return {320, 120};
    case 76: return {320, 40};
    case 77: return {104, 80};
    case 78: return {320, 200};
    case 83: case 84: case 85: case 86: return {8, 16};
    case 126: return {64, 32};
    case 127: return {224, 48};
    }
    if (c >= 21 && c <= 24) return {24, 32};
    if (c >= 33 && c <= 69) return {16, 16};
    if (c >= 79 && c <= 82) return {48, 24};
    if (c >= 87 && c <= 96) return {8, 16};
    if (c >= 97 && c <= 125) return {24, 32};
    return {0, 0};
}
} // namespace

void PictureSize(Game game, int chunk, int &w, int &h)
{
    Size s = game == Game::First ? FirstSize(chunk) : SecondSize(chunk);
    w = s.w;
    h = s.h;
}

} // namespace mk
