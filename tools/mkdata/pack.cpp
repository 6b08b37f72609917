// File writers: page file, map files, graphics files, audio files.
#include <algorithm>
#include <cstdio>
#include <sys/stat.h>
#include <cerrno>

#include "mkdata.h"

namespace mk {

// Packs pages, map planes, graphics and audio chunks into the byte layouts of the data files, and
// holds the small file helpers that put them on disk. Put16 and Put32 append little-endian values,
// while Set16 and Set32 overwrite bytes that must already exist. The builders take an offset from
// the current buffer size just before they append the data, so the order of appends is the file
// layout. Where a header precedes data of unknown size, it is reserved as zeros and patched later.
static void Put16(Bytes& b, uint32_t v) { b.push_back(v & 0xFF); b.push_back((v >> 8) & 0xFF); }
static void Put32(Bytes& b, uint32_t v) { Put16(b, v & 0xFFFF); Put16(b, v >> 16); }
static void Set16(Bytes& b, size_t at, uint32_t v) { b[at] = v & 0xFF; b[at + 1] = (v >> 8) & 0xFF; }
static void Set32(Bytes& b, size_t at, uint32_t v) { Set16(b, at, v & 0xFFFF); Set16(b, at + 2, v >> 16); }

// -------------------------------------------------------------- page file

Bytes WallPage(const Image& t)
{
    // Swaps rows and columns: in a 64-wide texture, texel (2, 5) moves from index 322 to byte 133.
    // A smaller texture leaves zeros at the right and bottom, a larger one is cropped.
    Bytes page(4096, 0);
    for (int x = 0; x < 64; x++)
        for (int y = 0; y < 64; y++)
            if (x < t.w && y < t.h) page[x * 64 + y] = t.px[y * t.w + x];
    return page;
}

Bytes SpritePage(const Sprite& s)
{
    auto opaque = [&](int x, int y) { return s.mask[y * 64 + x] != 0; };
    // Finds the outermost columns with ink. The break leaves a column at its first opaque pixel,
    // so last ends up as the rightmost such column.
    int first = -1, last = -1;
    for (int x = 0; x < 64; x++)
        for (int y = 0; y < 64; y++)
            if (opaque(x, y)) { if (first < 0) first = x; last = x; break; }
    if (first < 0) first = last = 0;   // no ink: one empty post list
    const int ncols = last - first + 1;

    // Header, then the pixel bytes of every post, then the post lists.
    Bytes page(4 + 2 * ncols, 0);
    Set16(page, 0, first);
    Set16(page, 2, last);
    struct Post { int start, end, base; };
    std::vector<std::vector<Post>> posts(ncols);
    for (int c = 0; c < ncols; c++) {
        int x = first + c;
        for (int y = 0; y < 64;) {
            if (!opaque(x, y)) { y++; continue; }
            int start = y;
            while (y < 64 && opaque(x, y)) y++;
            int at = (int)page.size();
            for (int r = start; r < y; r++) page.push_back(s.px[r * 64 + x]);
            // The base is biased by the start row, so that base + y is the page offset of row y. A
            // post of rows 10 to 19 with pixels from byte 20 gets base 10, and row 12 is at byte
            // 22.
            posts[c].push_back({start, y, at - start});
        }
    }
    // The lists follow all pixel bytes, so a column's offset is known only now and is patched into
    // the header.
    for (int c = 0; c < ncols; c++) {
        Set16(page, 4 + 2 * c, (uint32_t)page.size());
        for (const Post& p : posts[c]) {
            // Rows are stored doubled and end is exclusive: rows 10 to 19 give 40 and 20. As end
            // is at least 1, this word is never 0 and cannot be mistaken for the terminator.
            Put16(page, p.end * 2);
            // The base is negative when a post starts lower than its byte position, and is then
            // stored as two's complement: -34 becomes 0xFFDE.
            Put16(page, (uint16_t)(int16_t)p.base);
            Put16(page, p.start * 2);
        }
        Put16(page, 0);
    }
    return page;
}

Bytes BuildPageFile(const PageFileInput& in)
{
    std::vector<Bytes> pages;
    for (const Bytes& w : in.walls) pages.push_back(w);
    for (const Bytes& s : in.sprites) pages.push_back(s);
    const size_t soundStart = pages.size();
    Bytes info;
    const size_t psize = in.soundPageSize > 0 ? (size_t)in.soundPageSize : 4096;
    for (const Bytes& snd : in.sounds) {
        // An empty sound becomes one mid-level sample, so it still owns a page and the next sound
        // gets a different start page.
        Bytes samples = snd.empty() ? Bytes{128} : snd;
        // Start pages count from the first sound page. With 4096-byte pages a 10000-byte sound
        // takes three, the last holding 1808 bytes, and the next sound starts three higher.
        Put16(info, (uint32_t)(pages.size() - soundStart));
        Put16(info, (uint32_t)(samples.size() & 0xFFFF));
        for (size_t at = 0; at < samples.size(); at += psize)
            pages.emplace_back(samples.begin() + at,
                               samples.begin() + std::min(samples.size(), at + psize));
    }
    pages.push_back(info);
    if (!pages.empty() && pages[0].empty()) pages[0] = Bytes(4096, 0);

    const size_t n = pages.size();
    Bytes out;
    Put16(out, (uint32_t)n);
    Put16(out, (uint32_t)in.walls.size());
    Put16(out, (uint32_t)soundStart);
    // Page data begins after three counts and, for each page, a 4-byte offset and a 2-byte length:
    // at byte 24 for three pages.
    size_t pos = 6 + 6 * n;
    for (size_t i = 0; i < n; i++) {
        // Offset 0 can mean absent because no page data can start inside the header.
        Put32(out, pages[i].empty() ? 0 : (uint32_t)pos);
        pos += pages[i].size();
    }
    for (size_t i = 0; i < n; i++) Put16(out, (uint32_t)pages[i].size());
    for (const Bytes& p : pages) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// --------------------------------------------------------------- map files

MapFiles BuildMapFiles(const std::vector<MapPlanes>& maps, uint16_t tag,
                       bool secondGame, bool literalOnly)
{
    MapFiles f;
    Put16(f.head, tag);
    // A short signature first, so that no map header sits at offset 0 by
    // accident of layout (0 is valid, but a tell-tale start helps debugging).
    const char sig[] = "KVMAP";
    f.maps.assign(sig, sig + 5);
    // Slots that stay at -1 mark absent maps; all 60 are written whatever the number of maps.
    std::vector<int32_t> offsets(60, -1);
    for (size_t m = 0; m < maps.size() && m < 60; m++) {
        const MapPlanes& mp = maps[m];
        if (mp.plane[0].empty()) continue;
        Bytes planes[3];
        for (int p = 0; p < 3; p++) {
            std::vector<uint16_t> words = mp.plane[p];
            if (words.empty()) words.assign(4096, 0);
            planes[p] = EncodeMapPlane(words, tag, literalOnly);
        }
        // Header first, padded by two bytes: the second build reads 40.
        size_t hdr = f.maps.size();
        offsets[m] = (int32_t)hdr;
        // The 38 bytes are three offsets, three lengths, width, height and a 16-byte name.
        // Positions are kept as indices, not pointers, because the inserts below may move the
        // buffer.
        f.maps.resize(hdr + 38 + (secondGame ? 2 : 0), 0);
        for (int p = 0; p < 3; p++) {
            Set32(f.maps, hdr + 4 * p, (uint32_t)f.maps.size());
            Set16(f.maps, hdr + 12 + 2 * p, (uint32_t)planes[p].size());
            f.maps.insert(f.maps.end(), planes[p].begin(), planes[p].end());
        }
        Set16(f.maps, hdr + 18, 64);
        Set16(f.maps, hdr + 20, 64);
        // At most 15 characters are copied, so the name always ends in a zero byte.
        for (size_t k = 0; k < 15 && k < mp.name.size(); k++) f.maps[hdr + 22 + k] = (uint8_t)mp.name[k];
    }
    for (int m = 0; m < 60; m++) Put32(f.head, (uint32_t)offsets[m]);
    return f;
}

// ---------------------------------------------------------- graphics files

Bytes Planar(const Image& img)
{
    // Four planes of q * h bytes follow each other, and x % 4 picks the plane. In an 8 x 2
    // picture, pixel (5, 1) goes to plane 1 at byte 4 + 2 + 1 = 7.
    Bytes out((size_t)img.w * img.h);
    const int q = img.w / 4;
    for (int y = 0; y < img.h; y++)
        for (int x = 0; x < img.w; x++)
            out[(size_t)(x % 4) * q * img.h + (size_t)y * q + x / 4] = img.px[(size_t)y * img.w + x];
    return out;
}

Bytes FontChunk(const Font& font)
{
    // The tables take 770 bytes: the height, 256 two-byte glyph offsets from byte 2, and 256
    // widths from byte 514. Glyph pixels follow.
    Bytes out(770, 0);
    Set16(out, 0, (uint32_t)font.height);
    for (int c = 0; c < 256; c++) {
        int w = font.width[c];
        // A glyph with too few pixels is treated like a missing one and gets width 0, which keeps
        // the copy below within its data.
        if (w == 0 || font.glyph[c].size() < (size_t)w * font.height) {
            Set16(out, 2 + 2 * c, 770);
            out[514 + c] = 0;
            continue;
        }
        Set16(out, 2 + 2 * c, (uint32_t)out.size());
        out[514 + c] = (uint8_t)w;
        out.insert(out.end(), font.glyph[c].begin(), font.glyph[c].begin() + (size_t)w * font.height);
    }
    return out;
}

GraphicsFiles BuildGraphicsFiles(const std::vector<GrChunk>& chunks, int offsetCount, int tileChunk)
{
    GraphicsFiles g;
    std::vector<const Bytes*> all;
    // Frequencies come from just the chunks written below; the last offset slot is kept for the
    // end of the file.
    for (int c = 0; c < (int)chunks.size() && c < offsetCount - 1; c++)
        if (chunks[c].present) all.push_back(&chunks[c].data);
    Huffman h = HuffmanBuild(all);
    g.dict = HuffmanDict(h);
    for (int c = 0; c < offsetCount; c++) {
        // This value marks an absent chunk in the 3-byte offset table.
        uint32_t off = 0xFFFFFF;
        if (c == offsetCount - 1) {
            off = (uint32_t)g.graph.size();
        } else if (c < (int)chunks.size() && chunks[c].present) {
            off = (uint32_t)g.graph.size();
            if (c != tileChunk) Put32(g.graph, (uint32_t)chunks[c].data.size());
            Bytes enc = HuffmanEncode(h, chunks[c].data);
            g.graph.insert(g.graph.end(), enc.begin(), enc.end());
        }
        g.head.push_back(off & 0xFF);
        g.head.push_back((off >> 8) & 0xFF);
        g.head.push_back((off >> 16) & 0xFF);
    }
    return g;
}

// ------------------------------------------------------------- audio files

AudioFiles BuildAudioFiles(const std::vector<Bytes>& chunks)
{
    AudioFiles a;
    for (const Bytes& c : chunks) {
        Put32(a.head, (uint32_t)a.data.size());
        a.data.insert(a.data.end(), c.begin(), c.end());
    }
    // One extra offset closes the table, so each chunk's length is the difference of two
    // neighbours; an empty chunk gives two equal ones.
    Put32(a.head, (uint32_t)a.data.size());
    return a;
}

// ----------------------------------------------------------------- helpers

bool WritePageFile(const std::string& path, const PageFileInput& in)
{
    return WriteFile(path, BuildPageFile(in));
}

bool WriteMapFiles(const std::string& dir, const std::string& ext, const std::vector<MapPlanes>& maps,
                   uint16_t rlewTag, bool secondGame, bool literalOnly)
{
    MapFiles f = BuildMapFiles(maps, rlewTag, secondGame, literalOnly);
    return MakeDirs(dir) && WriteFile(dir + "/maphead." + ext, f.head) && WriteFile(dir + "/gamemaps." + ext, f.maps);
}

bool WriteFile(const std::string& path, const Bytes& data)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = data.empty() || std::fwrite(data.data(), 1, data.size(), f) == data.size();
    // The file is closed even after a short write, and the close result counts because buffered
    // bytes may reach the disk only then.
    return std::fclose(f) == 0 && ok;
}

bool ReadFile(const std::string& path, Bytes* data)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    data->clear();
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data->insert(data->end(), buf, buf + n);
    std::fclose(f);
    return true;
}

bool MakeDirs(const std::string& dir)
{
    // Creates each prefix in turn, so a/b/c makes a, a/b and a/b/c. Starting at 1 keeps a leading
    // slash from giving an empty name.
    for (size_t i = 1; i <= dir.size(); i++) {
        if (i == dir.size() || dir[i] == '/') {
            std::string part = dir.substr(0, i);
            if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
        }
    }
    return true;
}

} // namespace mk
