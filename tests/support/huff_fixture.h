// Small graphics-file fixtures: a Huffman dictionary of our own, the three
// graphics files built from expanded chunks, and the plain pictures and fonts
// that go into them.
#ifndef TEST_HUFF_FIXTURE_H
#define TEST_HUFF_FIXTURE_H

#include <cstdint>
#include <string>
#include <vector>

namespace hf {

using Bytes = std::vector<uint8_t>;

struct Dict {
    uint16_t node[255][2];            // root is node 254
    std::vector<uint8_t> code[256];   // bits from the root, 0 or 1
};

// Every byte value gets a code; frequent bytes get short ones.
Dict BuildDict(const std::vector<const Bytes *> &inputs);
Bytes DictBytes(const Dict &d);
Bytes Encode(const Dict &d, const Bytes &data);

// A chunk of the graphics file in expanded form; absent chunks are written
// as 0xFFFFFF offsets.
struct Chunk {
    bool present = false;
    Bytes data;
};

struct GrFiles {
    Bytes dict, head, graph;
    std::vector<int32_t> offsets; // as written, -1 for absent
};

// offsetCount offsets go to the header (the last one ends the data); the
// tile chunk is stored without its length word.
GrFiles BuildGrFiles(const std::vector<Chunk> &chunks, int offsetCount, int tileChunk);
void WriteGrFiles(const std::string &dir, const std::string &ext, const GrFiles &files);

// Little-endian helpers for building chunk contents.
void PutS16(Bytes &b, size_t at, int v);
void PutS32(Bytes &b, size_t at, int32_t v);

// A picture's bytes in the engine's four-plane order from row-major pixels.
Bytes Planar(const Bytes &rows, int width, int height);

// A font chunk: height, then for each character its width and glyph rows
// (width bytes per row, nonzero = ink).
struct FontGlyph {
    int width = 0;
    Bytes rows;
};
Bytes FontChunk(int height, const std::vector<FontGlyph> &glyphs /* 256 */);

} // namespace hf

#endif
