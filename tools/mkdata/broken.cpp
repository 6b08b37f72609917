// Deliberately damaged sets for the engine's error-path tests.
#include <cstdio>

#include "build.h"

namespace mk {

const char* BrokenName(Broken b)
{
    static const char* const names[kBrokenCount] = {
        "TruncatedPageFile", "BadPageOffset", "MissingFile", "EmptyAudioHeader", "TruncatedMapHead",
        "BadMapOffset", "BadOrrelStream", "BadRlewStream", "BadHuffmanTree", "WrongGraphicsCount",
        "TruncatedGraphics", "ShortGraphicsChunk", "ZeroLengthAdlibSound", "BadAdlibInstrument", "ShortAudioChunk"};
    int i = (int)b;
    return i >= 0 && i < kBrokenCount ? names[i] : "?";
}

namespace {
void Set16(Bytes& b, size_t at, uint32_t v) { b[at] = v & 0xFF; b[at + 1] = (v >> 8) & 0xFF; }
void Set32(Bytes& b, size_t at, uint32_t v) { Set16(b, at, v & 0xFFFF); Set16(b, at + 2, v >> 16); }
}

bool WriteBrokenSet(const std::string& dir, SetId set, Broken b)
{
    SetData d = BuildSetData(set);
    const Game game = SetGame(set);
    const int fx = game == Game::First ? 87 : 81;
    switch (b) {
    case Broken::ZeroLengthAdlibSound: Set32(d.audio[fx], 0, 0); break;
    case Broken::BadAdlibInstrument: d.audio[fx][6 + 6] = 0; d.audio[fx][6 + 7] = 0; break;
    case Broken::ShortAudioChunk: {
        Bytes& song = d.audio[3 * fx];
        Set16(song, 0, (uint32_t)(song.size() + 400) & ~3u);
        break;
    }
    default: break;
    }
    if (!WriteSetData(dir, d)) return false;
    const std::string ext = SetExt(set);
    auto path = [&](const char* base) { return dir + "/" + base + ext; };
    Bytes f;
    switch (b) {
    case Broken::TruncatedPageFile:
        if (!ReadFile(path("vswap."), &f)) return false;
        f.resize(6 + 4 * 10);
        return WriteFile(path("vswap."), f);
    case Broken::BadPageOffset:
        if (!ReadFile(path("vswap."), &f)) return false;
        Set32(f, 6 + 4 * 3, (uint32_t)f.size() + 1000);
        return WriteFile(path("vswap."), f);
    case Broken::MissingFile:
        return std::remove(path("audiot.").c_str()) == 0;
    case Broken::EmptyAudioHeader:
        return WriteFile(path("audiohed."), Bytes{});
    case Broken::TruncatedMapHead:
        if (!ReadFile(path("maphead."), &f)) return false;
        f.resize(100);
        return WriteFile(path("maphead."), f);
    case Broken::BadMapOffset: {
        Bytes maps;
        if (!ReadFile(path("maphead."), &f) || !ReadFile(path("gamemaps."), &maps)) return false;
        Set32(f, 2, (uint32_t)maps.size() + 5000);
        return WriteFile(path("maphead."), f);
    }
    case Broken::BadOrrelStream:
    case Broken::BadRlewStream: {
        // Replace map 0's plane 0 in place with a damaged stream of the
        // same length, so the header stays consistent.
        Bytes head, maps;
        if (!ReadFile(path("maphead."), &head) || !ReadFile(path("gamemaps."), &maps)) return false;
        uint32_t hdr = U32(head, 2), po = U32(maps, hdr);
        uint16_t pl = (uint16_t)(maps[hdr + 12] | maps[hdr + 13] << 8);
        if (pl < 16) return false;
        Bytes s(pl, 0);
        if (b == Broken::BadOrrelStream) {
            // e = 8194, then a near copy of 255 words from 1 word back, then
            // a far copy of 255 words from far beyond what was written.
            Set16(s, 0, 8194);
            s[2] = 0x00; s[3] = 0x20;            // u16 8192 literal
            s[4] = 255; s[5] = 0xA8; s[6] = 0xFF; s[7] = 0x7F;   // far copy from word 32767
            for (size_t k = 8; k + 1 < s.size(); k += 2) { s[k] = 255; s[k + 1] = 0xA7; }
        } else {
            // The first stage expands fine, but its RLEW words end long before
            // 4096 words are produced and the last run has no count.
            const uint16_t tag = (uint16_t)(head[0] | head[1] << 8);
            std::vector<uint16_t> w = {8192, 5, 5, 5, tag};
            Bytes o = OrrelEncode(w, true);
            Set16(s, 0, (uint32_t)(w.size() * 2));
            std::copy(o.begin(), o.end(), s.begin() + 2);
        }
        std::copy(s.begin(), s.end(), maps.begin() + po);
        return WriteFile(path("gamemaps."), maps);
    }
    case Broken::BadHuffmanTree:
        if (!ReadFile(path("vgadict."), &f)) return false;
        // The root and a few nodes lead to node numbers past the tree.
        for (int n = 250; n < 255; n++) { Set16(f, n * 4, 256 + 600); Set16(f, n * 4 + 2, 256 + 1000); }
        return WriteFile(path("vgadict."), f);
    case Broken::WrongGraphicsCount:
        if (!ReadFile(path("vgahead."), &f)) return false;
        f.push_back(0xFF); f.push_back(0xFF); f.push_back(0xFF);
        return WriteFile(path("vgahead."), f);
    case Broken::TruncatedGraphics:
        if (!ReadFile(path("vgagraph."), &f)) return false;
        f.resize(f.size() / 2);
        return WriteFile(path("vgagraph."), f);
    case Broken::ShortGraphicsChunk: {
        Bytes head;
        if (!ReadFile(path("vgagraph."), &f) || !ReadFile(path("vgahead."), &head)) return false;
        uint32_t off1 = head[3] | head[4] << 8 | head[5] << 16;
        Set32(f, off1, U32(f, off1) * 10);
        return WriteFile(path("vgagraph."), f);
    }
    default:
        return true;
    }
}

} // namespace mk
