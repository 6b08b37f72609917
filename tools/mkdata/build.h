// Internal pieces of the builder shared between its source files.
#ifndef MKDATA_BUILD_H
#define MKDATA_BUILD_H

#include <string>
#include <vector>

#include "mkdata.h"

namespace mk {

// Chunk numbers of each build that the assembly and the checks share.
struct GrLayout {
    int chunks;          // graphics chunks in the build (158 / 133)
    int firstPic, lastPic;
    int tiles;           // 8x8 tile chunk
    int help;            // -1 in the second build
    int demo0, demos;
    int endText;         // first end article, -1 in the second build
    int statusBar;
    std::vector<int> screens;   // full-screen 320x200 pictures
    int titlePalette;    // -1 in the first build
};
const GrLayout& Layout(Game game);

// Levels of a set, map number = index (absent maps have an empty plane 0).
std::vector<MapPlanes> BuildLevels(SetId set);

// Help and end articles (first game).
std::string HelpText();
std::string EndText(int episode);

// Scripted demo d of a set, in the chunk format.
Bytes ScriptedDemo(SetId set, int d);

// Linters; "" when the item passes, else the rule broken.
std::string LintMap(Game game, int mapnum, const MapPlanes& m);
std::string LintSpecialItemSpots(const std::vector<MapPlanes>& maps);
std::string LintText(const std::string& text, const Bytes& font0,
                     const std::vector<GrChunk>& graphics, const Bytes& pictable);
std::string LintDemo(const Bytes& demo, const std::vector<MapPlanes>& maps, Game game);
std::string LintSprite(const Bytes& page);
std::string LintPicturePlacement(Game game, const Bytes& pictable);

// Reading back: little-endian words of a file image, and messages.
inline uint16_t U16(const Bytes& b, size_t at) { return (uint16_t)(b[at] | b[at + 1] << 8); }
inline uint32_t U32(const Bytes& b, size_t at) { return U16(b, at) | (uint32_t)U16(b, at + 2) << 16; }
std::string Fmt(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Plane helpers.
inline bool IsAreaCode(uint16_t c) { return c >= 107 && c <= 143; }
inline bool IsWallCode(uint16_t c) { return c >= 1 && c <= 63; }
inline bool IsDoorCode(uint16_t c) { return c >= 90 && c <= 101; }

} // namespace mk

#endif
