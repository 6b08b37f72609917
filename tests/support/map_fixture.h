// A small map-file writer for tests: hand-made levels and hand-made streams.
#ifndef TEST_MAP_FIXTURE_H
#define TEST_MAP_FIXTURE_H

#include <cstdint>
#include <string>
#include <vector>

#include "bytes.h"

namespace fixture {

using Words = std::vector<uint16_t>;

// A level's two planes, tile (x, y) at y * 64 + x.
struct Level {
    Words plane0 = Words(64 * 64, 0);
    Words plane1 = Words(64 * 64, 0);
    uint16_t &At0(int x, int y) { return plane0[y * 64 + x]; }
    uint16_t &At1(int x, int y) { return plane1[y * 64 + x]; }
    // Wall code around the border, floor area code inside.
    void Box(uint16_t wall, uint16_t area);
};

// The stages of a stored plane, simplest correct encodings.
Words RlewEncode(const Words &words, uint16_t tag);
Bytes OrrelLiteral(const Words &words);   // escapes tags 0xA7 and 0xA8
// A stored plane: u16 expanded length, then the first-stage stream of
// (u16 8192 + RLEW words).
Bytes StorePlane(const Words &plane, uint16_t tag);
// A stored plane from a raw first-stage stream and its stated length.
Bytes StoreRaw(uint16_t expandedlength, const Bytes &orrel);

// One map as stored: its planes (plane 2 is written empty). An empty entry
// is a missing map (negative offset).
struct StoredMap {
    bool present = false;
    Bytes plane[2];
};
StoredMap Store(const Level &level, uint16_t tag);

// Writes "maphead.<ext>" and "gamemaps.<ext>" into dir. secondgame pads each
// map header by two bytes. Map headers come first in the map file when
// headersfirst, so that one of them sits at offset 0.
void WriteMapFiles(const std::string &dir, const std::string &ext,
                   const std::vector<StoredMap> &maps, uint16_t tag,
                   bool secondgame, bool headersfirst = false);

// "audiohed.<ext>" and "audiot.<ext>" with chunks chunks of chunkbytes zero
// bytes each: silent sounds, for level set-ups that cache the effects.
void WriteSilentAudioFiles(const std::string &dir, const std::string &ext, int chunks, int chunkbytes);


}

#endif
