// What the data sets show and play: every picture, font, tile, wall, sprite,
// sound and song, drawn and synthesised by our own code. The file writers
// (pack.cpp and friends) turn these into the engine's formats.
#ifndef MKDATA_CONTENT_H
#define MKDATA_CONTENT_H

#include <cstdint>
#include <string>
#include <vector>

namespace mk {

enum class Game { First, Second };

// Palette indices, row by row (not yet planar).
struct Image {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
};

// A 64 x 64 sprite cell: colours and an opacity mask, row by row.
struct Sprite {
    std::vector<uint8_t> px;   // 4096
    std::vector<uint8_t> mask; // 4096, 1 = opaque
};

// A proportional font: glyph rows of width bytes each, nonzero = ink.
struct Font {
    int height = 0;
    uint8_t width[256] = {};
    std::vector<uint8_t> glyph[256];
};

// Sizes the file writers and the art agree on (added by the formats side).
// Plane-0 wall codes 1 .. kWallCodes are used by the levels; wall code c shows
// page 2c-2 on east-west faces and 2c-1 on north-south faces, then come the
// eight door pages, so PMSpriteStart = kWallPages. What each code looks like
// is DrawCode's (art_wall.cpp).
constexpr int kWallCodes = 30;
constexpr int kWallPages = 2 * kWallCodes + 8;
inline int SpriteCount(Game game) { return game == Game::First ? 436 : 421; }
inline int DigiCount(Game game) { return game == Game::First ? 46 : 39; }

// The engine's built-in palette as 6-bit triples (first game; the second
// game changes entries 166 and 167).
const uint8_t (&GamePalette(Game game))[256][3];

// Wall page (0 .. kWallPages - 1), a 64 x 64 texture row by row.
Image ArtWall(Game game, int page);
// Sprite n (0 .. number of sprites - 1).
Sprite ArtSprite(Game game, int sprite);
// A picture chunk of the graphics file: the content chooses its size.
Image ArtPicture(Game game, int chunk);
// A full-screen (320 x 200) picture chunk.
Image ArtScreen(Game game, int chunk);
// Font chunk (first build: chunks 1 and 2; second build as its table says).
Font ArtFont(Game game, int chunk);
// The 72 8 x 8 tiles, tile i as 64 bytes row by row.
std::vector<uint8_t> ArtTiles8(Game game);
// The second game's title palette chunk: 768 bytes of 6-bit triples.
std::vector<uint8_t> ArtTitlePalette();

// Digitized sound n: 8-bit unsigned samples at 7042 Hz.
std::vector<uint8_t> SoundDigitized(Game game, int n);
// Audio file chunk n, complete (PC-speaker and AdLib effect records, empty
// digitized placeholders, QMF songs with their length word).
std::vector<uint8_t> AudioChunk(Game game, int chunk);

} // namespace mk

#endif
