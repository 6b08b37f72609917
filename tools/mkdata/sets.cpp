// Assembles the data sets from the art, the sounds, the levels, the texts and
// the demos, and writes them.
#include <cstdio>

#include "build.h"

namespace mk {

// The trailing return gives "hv1" for a value outside the enum. The text has no leading dot, so
// LoadDemoFile adds one and WriteSetData ends its base names with one.
const char* SetExt(SetId s)
{
    switch (s) {
    case SetId::HV1: return "hv1";
    case SetId::HV3: return "hv3";
    case SetId::HV6: return "hv6";
    case SetId::KVD: return "kvd";
    }
    return "hv1";
}

Game SetGame(SetId s) { return s == SetId::KVD ? Game::Second : Game::First; }
int SetEpisodes(SetId s) { return s == SetId::HV6 ? 6 : s == SetId::HV3 ? 3 : 1; }
int SetMapSlots(SetId s) { return s == SetId::KVD ? 21 : 10 * SetEpisodes(s); }
// This count goes with the set and not with the game: HV1, HV3 and HV6 share one Layout, yet pass
// 154, 156 and 159 to BuildGraphicsFiles.
int SetGraphicsOffsets(SetId s)
{
    switch (s) {
    case SetId::HV1: return 154;
    case SetId::HV3: return 156;
    case SetId::HV6: return 159;
    case SetId::KVD: return 134;
    }
    return 159;
}
// Must agree with the banks in AudioChunk, which are three runs of effects and then songs: 3 * 87
// + 27 = 288 for First and 3 * 81 + 24 = 267 for Second.
int SetAudioChunks(SetId s) { return s == SetId::KVD ? 267 : 288; }

// An index of -1 means the game has no such chunk, which is why BuildSetData tests help, endText
// and titlePalette before it writes to them.
const GrLayout& Layout(Game game)
{
    static const GrLayout first = {158, 3, 143, 144, 147, 148, 4, 152, 95, {96, 98}, -1};
    static const GrLayout second = {133, 3, 127, 128, -1, 132, 1, -1, 76, {78}, 131};
    return game == Game::First ? first : second;
}

static Bytes WithText(const std::string& s) { return Bytes(s.begin(), s.end()); }

// An empty result stands for every failure: no directory, an unreadable file or a bad length.
// BuildSetData then falls back to ScriptedDemo.
static Bytes LoadDemoFile(const std::string& demoDir, int d, SetId set)
{
    if (demoDir.empty()) return {};
    Bytes b;
    std::string path = demoDir + "/DEMO" + std::to_string(d) + "." + SetExt(set);
    if (!ReadFile(path, &b)) return {};
    // Only the stored length counts: the engine's writer leaves an old tail.
    if (b.size() < 4) return {};
    // The length is little-endian in bytes 1 and 2 and counts from the start of the file. Bytes
    // 0x2C 0x01 give 300, so a longer file is cut to 300 bytes.
    size_t len = b[1] | b[2] << 8;
    if (len < 4 || len > b.size()) return {};
    b.resize(len);
    return b;
}

SetData BuildSetData(SetId set, const std::string& demoDir)
{
    const Game game = SetGame(set);
    const GrLayout& L = Layout(game);
    SetData d;
    d.set = set;

    // Page file pieces.
    for (int p = 0; p < kWallPages; p++) d.walls.push_back(WallPage(ArtWall(game, p)));
    for (int s = 0; s < SpriteCount(game); s++) d.sprites.push_back(SpritePage(ArtSprite(game, s)));
    for (int n = 0; n < DigiCount(game); n++) d.sounds.push_back(SoundDigitized(game, n));

    // Graphics chunks.
    d.graphics.assign(L.chunks, GrChunk{});
    // Grows by four bytes per picture, width then height, low byte first, so picture c sits at (c
    // - firstPic) * 4. A width of 320 becomes 0x40 0x01. It is complete only after the loop, hence
    // the later store into chunk 0.
    Bytes pictable;
    for (int c = L.firstPic; c <= L.lastPic; c++) {
        bool screen = false;
        for (int s : L.screens) screen |= s == c;
        Image img = screen ? ArtScreen(game, c) : ArtPicture(game, c);
        pictable.push_back(img.w & 0xFF); pictable.push_back((img.w >> 8) & 0xFF);
        pictable.push_back(img.h & 0xFF); pictable.push_back((img.h >> 8) & 0xFF);
        d.graphics[c] = {true, Planar(img)};
    }
    d.graphics[0] = {true, pictable};
    d.graphics[1] = {true, FontChunk(ArtFont(game, 1))};
    d.graphics[2] = {true, FontChunk(ArtFont(game, 2))};
    {
        // 72 tiles of 64 one-byte pixels make the 4608 bytes. Planar has to return 64 bytes for an
        // 8x8 image, or neighbouring tiles would overlap in the copy.
        Bytes rows = ArtTiles8(game), tiles(4608, 0);
        // Each tile is an 8x8 planar picture of its own.
        for (int t = 0; t < 72; t++) {
            Image one;
            one.w = one.h = 8;
            one.px.assign(rows.begin() + t * 64, rows.begin() + t * 64 + 64);
            Bytes p = Planar(one);
            std::copy(p.begin(), p.end(), tiles.begin() + t * 64);
        }
        d.graphics[L.tiles] = {true, tiles};
    }
    if (L.help >= 0) d.graphics[L.help] = {true, WithText(HelpText())};
    if (L.endText >= 0)
        for (int e = 0; e < 6; e++) d.graphics[L.endText + e] = {true, WithText(EndText(e))};
    for (int k = 0; k < L.demos; k++) {
        Bytes rec = LoadDemoFile(demoDir, k, set);
        d.graphics[L.demo0 + k] = {true, rec.empty() ? ScriptedDemo(set, k) : rec};
    }
    if (L.titlePalette >= 0) d.graphics[L.titlePalette] = {true, ArtTitlePalette()};

    // Audio.
    for (int c = 0; c < SetAudioChunks(set); c++) d.audio.push_back(AudioChunk(game, c));

    d.maps = BuildLevels(set);
    // A tag whose high byte is one of the Orrel stage's own tags makes every
    // run marker an escaped word, so the sets exercise both escapes.
    d.rlewTag = (set == SetId::HV3 || set == SetId::HV6) ? 0xA8CD : 0xA7CD;
    return d;
}

bool WriteSetData(const std::string& dir, const SetData& d)
{
    if (!MakeDirs(dir)) return false;
    const Game game = SetGame(d.set);
    const std::string ext = SetExt(d.set);
    auto path = [&](const char* base) { return dir + "/" + base + ext; };

    PageFileInput pin;
    pin.walls = d.walls;
    pin.sprites = d.sprites;
    pin.sounds = d.sounds;
    // The layout is looked up again from d.set, so d.graphics must still follow the chunk order of
    // that game.
    GraphicsFiles g = BuildGraphicsFiles(d.graphics, SetGraphicsOffsets(d.set), Layout(game).tiles);
    MapFiles m = BuildMapFiles(d.maps, d.rlewTag, game == Game::Second, d.literalMaps);
    AudioFiles a = BuildAudioFiles(d.audio);

    // All files are built in memory before the first write. The chain stops at the first failed
    // write and leaves the files already written in place.
    return WriteFile(path("vswap."), BuildPageFile(pin)) &&
           WriteFile(path("vgadict."), g.dict) &&
           WriteFile(path("vgahead."), g.head) &&
           WriteFile(path("vgagraph."), g.graph) &&
           WriteFile(path("maphead."), m.head) &&
           WriteFile(path("gamemaps."), m.maps) &&
           WriteFile(path("audiohed."), a.head) &&
           WriteFile(path("audiot."), a.data);
}

bool WriteSet(const std::string& dir, SetId set, const std::string& demoDir)
{
    return WriteSetData(dir, BuildSetData(set, demoDir));
}

// Stops at the first set that fails. HV3 is not in this list, so it is written only through a
// direct WriteSet call.
bool WriteAllSets(const std::string& outdir, const std::string& demoDir)
{
    return WriteSet(outdir + "/hv1", SetId::HV1, demoDir) &&
           WriteSet(outdir + "/hv6", SetId::HV6, demoDir) &&
           WriteSet(outdir + "/kvd", SetId::KVD, demoDir);
}

} // namespace mk
