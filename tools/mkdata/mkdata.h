// The data-set builder as a library: writes the built-in data sets, the
// engine's file formats from given pieces, and deliberately broken variants.
//
// Typical use from an engine test:
//
//   std::string dir = MakeTempDir("pm_bad");               // tests/support/child.h
//   mk::WriteBrokenSet(dir, mk::SetId::HV1, mk::Broken::BadPageOffset);
//   ScopedCwd cwd(dir);  ...run PM_Startup in RunChild, expect the Quit message
//
// The valid built-in sets are already written at KORVATH_DATA_DIR/{hv1,hv6,kvd};
// mk::WriteSet(dir, mk::SetId::HV3) writes the three-episode set. To control
// one file:
//
//   mk::PageFileInput in;  in.walls = ...; in.sprites = ...; in.sounds = ...;
//   mk::WritePageFile(dir + "/vswap.hv1", in);
//
// or change a whole set before writing it:
//
//   mk::SetData d = mk::BuildSetData(mk::SetId::HV1);
//   d.graphics[147].data = ...;   // another help article
//   mk::WriteSetData(dir, d);
//
// Every function is deterministic: the same arguments give the same bytes.
// Functions returning bool report only I/O failures (false); nothing throws.
#ifndef MKDATA_MKDATA_H
#define MKDATA_MKDATA_H

#include <cstdint>
#include <string>
#include <vector>

#include "content.h"

namespace mk {

using Bytes = std::vector<uint8_t>;

// ---------------------------------------------------------------- data sets

enum class SetId { HV1, HV3, HV6, KVD };

const char* SetExt(SetId set);        // "hv1", "hv3", "hv6", "kvd"
Game SetGame(SetId set);              // Game::Second only for KVD
int SetEpisodes(SetId set);           // 1, 3, 6 (KVD: 1)
int SetMapSlots(SetId set);           // map numbers present: 10, 30, 60, 21
int SetGraphicsOffsets(SetId set);    // entries of "vgahead.": 154, 156, 159, 134
int SetAudioChunks(SetId set);        // 288 (first game), 267 (second)

// A graphics chunk as the engine sees it after expansion (absent: !present).
struct GrChunk {
    bool present = false;
    Bytes data;
};

// Map planes, 4096 words each, tile (x, y) at y * 64 + x. A map with an empty
// plane 0 is absent from the map header. Plane 2 may be empty (written as a
// compressed all-zero plane).
struct MapPlanes {
    std::string name;
    std::vector<uint16_t> plane[3];
};

// Everything a set consists of, before it is encoded. Tests may change any
// part and write the result with WriteSetData.
struct SetData {
    SetId set = SetId::HV1;
    std::vector<Bytes> walls;            // kWallPages pages, 4096 bytes, column by column
    std::vector<Bytes> sprites;          // encoded sprite pages (see SpritePage)
    std::vector<Bytes> sounds;           // digitized sounds, 8-bit unsigned samples
    std::vector<GrChunk> graphics;       // chunk n = graphics[n], expanded form
    std::vector<Bytes> audio;            // audio chunk n, as stored
    std::vector<MapPlanes> maps;         // map number = index
    uint16_t rlewTag = 0xABCD;            // the built-in sets use 0xA7CD / 0xA8CD
    bool literalMaps = false;             // map planes without Orrel copies
};

// demoDir: where recorded demo files "DEMO<d>.<ext>" may wait to be embedded
// in place of the built-in scripted demos ("" = none).
SetData BuildSetData(SetId set, const std::string& demoDir = "");
// Writes the eight files "vswap.<ext>" ... "audiot.<ext>" into dir (created
// if missing).
bool WriteSetData(const std::string& dir, const SetData& data);
bool WriteSet(const std::string& dir, SetId set, const std::string& demoDir = "");
// OUTDIR/hv1, OUTDIR/hv6, OUTDIR/kvd.
bool WriteAllSets(const std::string& outdir, const std::string& demoDir = "");

// Reads the set in dir back with the builder's own readers and runs every
// self-check. Returns "" when all pass, else the first violation, naming the
// file, the chunk/page/map and the rule.
// demoDir must be the one the set was written with (the check compares the
// files with a fresh build of the set).
std::string CheckSet(const std::string& dir, SetId set, const std::string& demoDir = "");

// ------------------------------------------------------------ file builders

// Page file: wall pages, encoded sprite pages and digitized sounds (each sound
// takes whole pages of soundPageSize bytes; the information page comes last).
// An empty wall or sprite entry is written as an absent page (offset 0) --
// except wall page 0, which the loader needs as the first page.
struct PageFileInput {
    std::vector<Bytes> walls;
    std::vector<Bytes> sprites;
    std::vector<Bytes> sounds;
    int soundPageSize = 4096;
};
Bytes BuildPageFile(const PageFileInput& in);

bool WritePageFile(const std::string& path, const PageFileInput& in);

// A wall page from a 64 x 64 row-major texture (column-major in the file).
Bytes WallPage(const Image& texture);
// A sprite page (posts) from a 64 x 64 sprite cell.
Bytes SpritePage(const Sprite& sprite);

// Map header and map file from planes (index = map number, at most 60).
// secondGame pads each map header by two bytes (the second build reads 40).
// literalOnly disables the Orrel copies.
struct MapFiles {
    Bytes head;   // "maphead."
    Bytes maps;   // "gamemaps."
};
MapFiles BuildMapFiles(const std::vector<MapPlanes>& maps, uint16_t rlewTag,
                       bool secondGame, bool literalOnly = false);
// Writes dir/maphead.<ext> and dir/gamemaps.<ext>.
bool WriteMapFiles(const std::string& dir, const std::string& ext, const std::vector<MapPlanes>& maps,
                   uint16_t rlewTag, bool secondGame, bool literalOnly = false);
// One compressed plane as stored in "gamemaps.": u16 e + Orrel(u16 8192 + RLEW).
Bytes EncodeMapPlane(const std::vector<uint16_t>& plane, uint16_t rlewTag,
                     bool literalOnly = false);

// Graphics files. chunks[tileChunk] has no length word; every other present
// chunk is stored as i32 expanded length + Huffman data. offsetCount entries
// are written to the header (chunks beyond it are dropped).
struct GraphicsFiles {
    Bytes dict;   // "vgadict."
    Bytes head;   // "vgahead."
    Bytes graph;  // "vgagraph."
};
GraphicsFiles BuildGraphicsFiles(const std::vector<GrChunk>& chunks,
                                 int offsetCount, int tileChunk);

// Audio files from the stored chunks.
struct AudioFiles {
    Bytes head;   // "audiohed."
    Bytes data;   // "audiot."
};
AudioFiles BuildAudioFiles(const std::vector<Bytes>& chunks);

// Pictures: row-major to the planar layout (width a multiple of 4).
Bytes Planar(const Image& img);
Bytes FontChunk(const Font& font);

// -------------------------------------------------------------- encoders

// Huffman: one tree (255 nodes, root 254) built from the frequencies of all
// inputs; every byte value gets a code. Dictionary = 1020 bytes.
struct Huffman {
    uint16_t node[255][2];
    std::vector<uint8_t> code[256];   // bits of each symbol, root first
};
Huffman HuffmanBuild(const std::vector<const Bytes*>& inputs);
Bytes HuffmanDict(const Huffman& h);
Bytes HuffmanEncode(const Huffman& h, const Bytes& data);

std::vector<uint16_t> RlewEncode(const std::vector<uint16_t>& words, uint16_t tag);
Bytes OrrelEncode(const std::vector<uint16_t>& words, bool literalOnly = false);

// Independent decoders (used by the self-check and the builder's tests).
// They return false on malformed input instead of ending the program.
bool HuffmanDecode(const Bytes& dict, const uint8_t* src, size_t srcLen,
                   size_t outLen, Bytes* out);
bool OrrelDecode(const uint8_t* src, size_t srcLen, size_t outBytes,
                 std::vector<uint16_t>* out);
bool RlewDecode(const uint16_t* src, size_t srcWords, size_t outWords,
                uint16_t tag, std::vector<uint16_t>* out);

// ---------------------------------------------------------- broken variants

enum class Broken {
    TruncatedPageFile,      // "vswap." cut inside its offset table
    BadPageOffset,          // a page offset beyond the end of "vswap."
    MissingFile,            // "audiot." deleted
    EmptyAudioHeader,       // "audiohed." of 0 bytes
    TruncatedMapHead,       // "maphead." of 100 bytes
    BadMapOffset,           // map 0's header offset beyond "gamemaps."
    BadOrrelStream,         // map 0 plane 0: a copy running past the plane
    BadRlewStream,          // map 0 plane 0: RLEW data ending early (a short plane)
    BadHuffmanTree,         // "vgadict." whose nodes point outside the tree
    WrongGraphicsCount,     // "vgahead." with one offset too many
    TruncatedGraphics,      // "vgagraph." cut in half
    ShortGraphicsChunk,     // chunk 1 (font 0) claims 10x the bytes it holds
    ZeroLengthAdlibSound,   // AdLib effect 0 with length 0
    BadAdlibInstrument,     // AdLib effect 0 with instrument bytes 6/7 zero
    ShortAudioChunk,        // the first song's length word larger than its chunk
};
const char* BrokenName(Broken b);
constexpr int kBrokenCount = 15;
// Writes a valid set into dir, then applies the damage.
bool WriteBrokenSet(const std::string& dir, SetId set, Broken b);

// ------------------------------------------------------------------ helpers

// A top-down picture (BMP, 8 pixels a tile) of a map, to look at a level.
bool WriteMapPicture(const std::string& path, Game game, const MapPlanes& m);
// The pages of an article chunk as the pager lays them out: path_page<n>.bmp.
bool WriteArticlePictures(const std::string& path, const SetData& d, int chunk);

bool WriteFile(const std::string& path, const Bytes& data);
bool ReadFile(const std::string& path, Bytes* data);
bool MakeDirs(const std::string& dir);

} // namespace mk

#endif
