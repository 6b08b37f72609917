// The self-check: reads a written set back with readers of its own, compares
// everything with a fresh build of the set and runs the linters.
#include <cstdarg>
#include <cstdio>
#include <set>

#include "build.h"

namespace mk {

// Returns a std::string copied from a local buffer, so the result outlives the call. Names held in
// std::string go in through c_str(), since the arguments are C varargs.
std::string Fmt(const char* fmt, ...)
{
    // vsnprintf writes at most 511 characters plus the terminator, so a longer message is cut
    // short and does not overrun the buffer.
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return buf;
}

namespace {



// Returns the formatted message from the enclosing function, so it fits functions that return
// std::string with "" meaning success. The message arguments are evaluated only when the condition
// holds, and the do/while wrapper makes it one statement that can follow a for or if without
// braces. Order matters: later lines index data on the strength of the tests above them.
#define FAIL_IF(cond, ...) do { if (cond) return Fmt(__VA_ARGS__); } while (0)

// ---------------------------------------------------------------- page file

std::string CheckPageFile(const std::string& name, const Bytes& f, const SetData& src)
{
    const Game game = SetGame(src.set);
    FAIL_IF(f.size() < 6, "%s: shorter than its header", name.c_str());
    // Three 16-bit words: the page count, the first sprite page and the first sound page. After
    // them come n 32-bit offsets and n 16-bit lengths, hence tables of 6 + 6 * n bytes in total. A
    // file cut to 46 bytes, as in TruncatedPageFile, fails the next test once n is 7 or more,
    // because 7 pages already need 48.
    const size_t n = U16(f, 0), spriteStart = U16(f, 2), soundStart = U16(f, 4);
    FAIL_IF(f.size() < 6 + 6 * n, "%s: page tables run past the end of the file", name.c_str());
    FAIL_IF(spriteStart != (size_t)kWallPages, "%s: PMSpriteStart %zu, expected %d", name.c_str(), spriteStart, kWallPages);
    FAIL_IF(soundStart - spriteStart != (size_t)SpriteCount(game),
            "%s: %zu sprite pages, the build names %d", name.c_str(), soundStart - spriteStart, SpriteCount(game));
    std::vector<uint32_t> off(n + 1);
    for (size_t i = 0; i < n; i++) off[i] = U32(f, 6 + 4 * i);
    // The extra entry holds the file size, so the search for the next present page can stop at n
    // and the last page gets its length in the same way as the others.
    off[n] = (uint32_t)f.size();
    // Offset 0 marks an absent page, and off[0] also serves as the lower bound for the other
    // offsets, so page 0 has to be present.
    FAIL_IF(off[0] == 0, "%s: page 0 absent: offset 0 must mark the start of the page data", name.c_str());
    FAIL_IF(off[0] != 6 + 6 * n, "%s: page data does not follow the tables", name.c_str());
    // Running end of the page data: each present page must start exactly where the previous
    // present one ended, which rules out gaps and overlaps.
    uint32_t expect = off[0];
    std::vector<Bytes> pages(n);
    for (size_t i = 0; i < n; i++) {
        FAIL_IF(off[i] && (off[i] < off[0] || off[i] >= f.size()),
                "%s page %zu: illegal page offset %u (file size %zu)", name.c_str(), i, off[i], f.size());
        // An absent page stays empty in pages. That is legal here, but an absent wall page is
        // still rejected below because its size is not 4096.
        if (!off[i]) continue;
        FAIL_IF(off[i] != expect, "%s page %zu: pages not contiguous in page order", name.c_str(), i);
        size_t next = i + 1;
        while (next < n && !off[next]) next++;
        // A page's real size is the distance to the next present page, skipping absent ones. With
        // offsets 100, 0, 300, page 0 is 200 bytes long.
        size_t size = off[next] - off[i];
        // The stored length has to match whether or not absent pages follow. This test comes first
        // to give the case with absent pages its own message.
        FAIL_IF(next != i + 1 && size != U16(f, 6 + 4 * n + 2 * i),
                "%s page %zu: stored length disagrees with the page before an absent page", name.c_str(), i);
        FAIL_IF(size != U16(f, 6 + 4 * n + 2 * i), "%s page %zu: stored length %u, page is %zu bytes",
                name.c_str(), i, U16(f, 6 + 4 * n + 2 * i), size);
        pages[i].assign(f.begin() + off[i], f.begin() + off[i] + size);
        expect = off[i] + (uint32_t)size;
    }
    FAIL_IF(expect != f.size(), "%s: bytes after the last page", name.c_str());
    for (size_t i = 0; i < spriteStart; i++) {
        FAIL_IF(pages[i].size() != 4096, "%s wall page %zu: %zu bytes, not 4096", name.c_str(), i, pages[i].size());
        FAIL_IF(pages[i] != src.walls[i], "%s wall page %zu: differs from the source texture", name.c_str(), i);
    }
    for (size_t i = spriteStart; i < soundStart; i++) {
        std::string e = LintSprite(pages[i]);
        FAIL_IF(!e.empty(), "%s page %zu (sprite %zu): %s", name.c_str(), i, i - spriteStart, e.c_str());
        FAIL_IF(pages[i] != src.sprites[i - spriteStart], "%s sprite %zu: differs from the source", name.c_str(), i - spriteStart);
    }
    // Digitized sounds as the sound manager derives them.
    const Bytes& info = pages[n - 1];
    // The last page is a table rather than samples: 4 bytes per sound, holding the start page
    // relative to soundStart and the low 16 bits of the length.
    const size_t numDigi = (info.size() & 0xFFFF) / 4;
    FAIL_IF(numDigi < (size_t)DigiCount(game), "%s: %zu digitized sounds, the build's map needs %d",
            name.c_str(), numDigi, DigiCount(game));
    for (size_t i = 0; i < numDigi; i++) {
        size_t start = U16(info, 4 * i);
        FAIL_IF(start >= n - 1, "%s sound %zu: start page %zu past the sound pages", name.c_str(), i, start);
        FAIL_IF(i > 0 && start == 0, "%s sound %zu: start page 0 after the first sound", name.c_str(), i);
        // A sound runs up to the start page of the next one. The last sound has no successor, so
        // it ends just before the table page.
        size_t endPage = (i + 1 < numDigi) ? U16(info, 4 * i + 4) : n - 1 - soundStart;
        FAIL_IF(endPage <= start, "%s sound %zu: no pages of its own", name.c_str(), i);
        Bytes data;
        for (size_t p = soundStart + start; p < soundStart + endPage; p++) data.insert(data.end(), pages[p].begin(), pages[p].end());
        size_t low = U16(info, 4 * i + 2);
        // Rebuilds the full length from its low 16 bits by taking the high bits from the total
        // size of the sound's pages. With 65536 bytes of pages and a stored low word of 65000, the
        // first guess is 130536; the pages' low word 0 is below 65000, so 65536 comes off and
        // 65000 remains.
        size_t len = (data.size() & 0xFFFF0000u) | low;
        if ((data.size() & 0xFFFF) < low) len -= 0x10000;
        // Also catches a low word larger than a page total under 65536: the subtraction above then
        // wraps to a huge value, which exceeds data.size().
        FAIL_IF(len > data.size() || len == 0, "%s sound %zu: length %zu beyond its %zu bytes of pages",
                name.c_str(), i, len, data.size());
        data.resize(len);
        // A sound that is empty in the source is expected in the file as a single sample of value
        // 128, since a length of 0 is refused above.
        Bytes want = src.sounds[i].empty() ? Bytes{128} : src.sounds[i];
        FAIL_IF(data != want, "%s sound %zu: samples differ from the source", name.c_str(), i);
    }
    return "";
}

// --------------------------------------------------------------------- maps

std::string CheckMaps(const std::string& headName, const Bytes& head, const std::string& mapName,
                      const Bytes& maps, const SetData& src, std::vector<MapPlanes>* decoded)
{
    const Game game = SetGame(src.set);
    // 242 bytes are the 2-byte RLEW tag plus 60 offsets of 4 bytes. The TruncatedMapHead set, cut
    // to 100 bytes, stops here.
    FAIL_IF(head.size() < 242, "%s: %zu bytes, the loader reads 242", headName.c_str(), head.size());
    const uint16_t tag = U16(head, 0);
    // All 60 slots exist from the start, so the index stays equal to the map number and absent
    // maps keep empty planes.
    decoded->assign(60, MapPlanes{});
    for (int m = 0; m < 60; m++) {
        // Read as signed: a negative offset means the map is absent.
        int32_t off = (int32_t)U32(head, 2 + 4 * m);
        bool want = m < (int)src.maps.size() && !src.maps[m].plane[0].empty();
        FAIL_IF(want && m >= SetMapSlots(src.set), "map %d: beyond the set's %d maps", m, SetMapSlots(src.set));
        // Presence must agree both ways, so a map missing from the file and a map the source does
        // not have are both errors.
        FAIL_IF(want != (off >= 0), "%s map %d: %s", headName.c_str(), m, want ? "marked absent" : "present but not in the set");
        if (off < 0) continue;
        // The code reads just the first 18 bytes of the header, three plane offsets and three
        // plane lengths, but the whole header must lie inside the file.
        const size_t hdrLen = game == Game::Second ? 40 : 38;
        FAIL_IF((size_t)off + hdrLen > maps.size(), "%s map %d: header at %d runs past the file (%zu bytes read)",
                mapName.c_str(), m, off, hdrLen);
        for (int p = 0; p < 3; p++) {
            uint32_t po = U32(maps, off + 4 * p);
            uint16_t pl = U16(maps, off + 12 + 2 * p);
            // A plane needs at least its 2-byte expanded length. This also keeps pl - 2 below from
            // going negative.
            FAIL_IF(pl < 2 || po + pl > maps.size(), "%s map %d plane %d: data outside the file", mapName.c_str(), m, p);
            uint16_t e = U16(maps, po);
            std::vector<uint16_t> stage, plane;
            // First stage: e counts bytes while stage holds 16-bit words, so e = 10 must give
            // exactly 5 words.
            FAIL_IF(!OrrelDecode(maps.data() + po + 2, pl - 2, e, &stage) || stage.size() != e / 2u,
                    "%s map %d plane %d: Orrel stream does not expand to %u bytes", mapName.c_str(), m, p, e);
            // The first expanded word is the second stage's own length in bytes, 8192 for 4096
            // words. The BadRlewStream set gets past this point, since its five words begin with
            // 8192, and is meant to fail in the RLEW step below.
            FAIL_IF(stage.empty() || stage[0] != 8192, "%s map %d plane %d: second-stage length word is not 8192",
                    mapName.c_str(), m, p);
            FAIL_IF(!RlewDecode(stage.data() + 1, stage.size() - 1, 4096, tag, &plane) || plane.size() != 4096,
                    "%s map %d plane %d: RLEW stream does not expand to 4096 words", mapName.c_str(), m, p);
            // A plane 2 left empty in the source may hold anything in the file, provided it still
            // expands to 4096 words.
            FAIL_IF(plane != src.maps[m].plane[p] && !(p == 2 && src.maps[m].plane[2].empty()),
                    "%s map %d plane %d: differs from the source", mapName.c_str(), m, p);
            (*decoded)[m].plane[p] = plane;
        }
        // Lints the planes as decoded from the file, not the source copy.
        std::string e = LintMap(game, m, (*decoded)[m]);
        FAIL_IF(!e.empty(), "%s map %d: %s", mapName.c_str(), m, e.c_str());
    }
    // This rule takes the whole list of maps, so it runs after the loop has decoded them all.
    if (game == Game::Second) {
        std::string e = LintSpecialItemSpots(*decoded);
        FAIL_IF(!e.empty(), "%s: %s", mapName.c_str(), e.c_str());
    }
    return "";
}

// ----------------------------------------------------------------- graphics

std::string CheckFont(int chunk, const Bytes& f, Game game)
{
    // The tables take 770 bytes: a 2-byte height, 256 glyph locations of 2 bytes and, from byte
    // 514, 256 widths of 1 byte.
    FAIL_IF(f.size() < 770, "font chunk %d: %zu bytes, shorter than its tables", chunk, f.size());
    int height = (int16_t)U16(f, 0);
    FAIL_IF(chunk == 1 && (height < 1 || height > 10), "font chunk 1: height %d, the pager's rows need at most 10", height);
    FAIL_IF(chunk == 2 && height != 13, "font chunk 2: height %d, menu items are 13 apart", height);
    // Locations are read as signed 16-bit values, so a larger chunk could hold glyphs that no
    // location can reach.
    FAIL_IF(f.size() > 32767, "font chunk %d: too large for 16-bit glyph locations", chunk);
    for (int c = 0; c < 256; c++) {
        int loc = (int16_t)U16(f, 2 + 2 * c), w = f[514 + c];
        FAIL_IF(w > 127, "font chunk %d glyph %d: width %d above 127", chunk, c, w);
        // A glyph takes one byte per pixel: width 8 at height 10 needs 80 bytes from loc on. It
        // may not start inside the tables, and a glyph of width 0 has no data to check.
        FAIL_IF(w && (loc < 770 || (size_t)loc + (size_t)w * height > f.size()),
                "font chunk %d glyph %d: glyph outside the chunk", chunk, c);
        // Both fonts need characters 32 to 126 and 128; font 1 of the first game also needs 129 to
        // 138.
        bool needed = (c >= 32 && c <= 126) || c == 128 ||
                      (game == Game::First && chunk == 1 && c >= 129 && c <= 138);
        FAIL_IF(needed && w == 0, "font chunk %d: no glyph for character %d", chunk, c);
    }
    return "";
}

// Decodes each present chunk into out, then checks contents using that copy. The maps must already
// be decoded, because the demos are linted against them. Returns "" or the first failure.
std::string CheckGraphics(const std::string& ext, const Bytes& dict, const Bytes& head, const Bytes& graph,
                          const SetData& src, const std::vector<MapPlanes>& maps, std::vector<GrChunk>* out)
{
    const Game game = SetGame(src.set);
    const GrLayout& L = Layout(game);
    const std::string dn = "vgadict." + ext, hn = "vgahead." + ext, gn = "vgagraph." + ext;
    // 1020 bytes are 255 nodes with two 16-bit branches each.
    FAIL_IF(dict.size() != 1020, "%s: %zu bytes, the dictionary is 1020", dn.c_str(), dict.size());
    // The highest branch value allowed is 510, which is 256 + 254 for node 254. BadHuffmanTree
    // writes 856 and 1256, so it is refused before any decoding follows such a branch.
    for (int nd = 0; nd < 255; nd++)
        for (int b = 0; b < 2; b++)
            FAIL_IF(U16(dict, nd * 4 + b * 2) >= 256 + 254 + 1, "%s node %d: leads outside the tree", dn.c_str(), nd);
    // Entries are 3 bytes each, so the three bytes added by WrongGraphicsCount make the count one
    // too high.
    const int count = (int)head.size() / 3;
    FAIL_IF(count != SetGraphicsOffsets(src.set), "%s: %d offsets, the build expects %d", hn.c_str(), count,
            SetGraphicsOffsets(src.set));
    std::vector<int32_t> off(count);
    for (int c = 0; c < count; c++) {
        uint32_t v = head[3 * c] | head[3 * c + 1] << 8 | head[3 * c + 2] << 16;
        off[c] = v == 0xFFFFFF ? -1 : (int32_t)v;
    }
    // Besides catching a cut graphics file, this guarantees that the last entry is not negative.
    // The search for the next present chunk below depends on that to stop.
    FAIL_IF(off[count - 1] != (int32_t)graph.size(), "%s: final offset %d is not the size of %s (%zu)", hn.c_str(),
            off[count - 1], gn.c_str(), graph.size());
    out->assign(L.chunks, GrChunk{});
    int32_t last = -1;
    for (int c = 0; c + 1 < count; c++) {
        if (off[c] < 0) continue;
        FAIL_IF(off[c] < last, "%s chunk %d: offsets not in chunk order", hn.c_str(), c);
        last = off[c];
        int nx = c + 1;
        while (off[nx] < 0) nx++;
        size_t clen = (size_t)(off[nx] - off[c]);
        const uint8_t* p = graph.data() + off[c];
        // The tile chunk is stored without a length word, so its expanded size is fixed at 4608
        // bytes. Other chunks start with a 4-byte expanded size, which is skipped before decoding.
        size_t explen = 4608;
        if (c != L.tiles) {
            FAIL_IF(clen < 5, "%s chunk %d: shorter than its length word and one byte of data", gn.c_str(), c);
            explen = U32(graph, off[c]);
            p += 4;
            clen -= 4;
        }
        Bytes data;
        // An expanded size of 0 is refused outright. Otherwise explen tells the decoder how much
        // to produce, so an inflated length word fails either here or in the source comparison
        // that follows.
        FAIL_IF(explen == 0 || !HuffmanDecode(dict, p, clen, explen, &data),
                "%s chunk %d: Huffman data does not expand to %zu bytes", gn.c_str(), c, explen);
        FAIL_IF(!src.graphics[c].present || data != src.graphics[c].data, "%s chunk %d: differs from the source", gn.c_str(), c);
        (*out)[c] = {true, data};
    }
    // The loop above refuses chunks the source lacks; this one finds source chunks the file lacks.
    for (int c = 0; c < L.chunks && c + 1 < count; c++)
        FAIL_IF(src.graphics[c].present && !(*out)[c].present, "%s chunk %d: missing", gn.c_str(), c);
    // Chunk 0's compressed length is taken up to offset 1, present or not.
    FAIL_IF(off[1] < 0, "%s: chunk 1 must follow the picture-size table", hn.c_str());

    // Required chunks.
    std::vector<int> need = {0, 1, 2, L.tiles};
    for (int c = L.firstPic; c <= L.lastPic; c++) need.push_back(c);
    for (int k = 0; k < L.demos; k++) need.push_back(L.demo0 + k);
    if (L.help >= 0) need.push_back(L.help);
    if (L.endText >= 0) for (int e = 0; e < SetEpisodes(src.set); e++) need.push_back(L.endText + e);
    if (L.titlePalette >= 0) need.push_back(L.titlePalette);
    // Once these are known to be present, the checks below can use their data without testing for
    // it again. Layout entries of -1 were left out of the list.
    for (int c : need) FAIL_IF(!(*out)[c].present, "%s chunk %d: required chunk absent", gn.c_str(), c);

    const Bytes& pictable = (*out)[0].data;
    const int npics = L.lastPic - L.firstPic + 1;
    FAIL_IF(pictable.size() != (size_t)npics * 4, "%s chunk 0: %zu bytes, %d picture sizes need %d", gn.c_str(),
            pictable.size(), npics, npics * 4);
    for (int c = L.firstPic; c <= L.lastPic; c++) {
        // Each picture has a 16-bit width and height, with picture 3 as entry 0: picture 5 has its
        // width at byte 8 and its height at byte 10.
        int w = (int16_t)U16(pictable, (c - 3) * 4), h = (int16_t)U16(pictable, (c - 3) * 4 + 2);
        FAIL_IF(w <= 0 || h <= 0 || w % 4, "%s picture %d: size %d x %d (width must be a positive multiple of 4)",
                gn.c_str(), c, w, h);
        // Pictures take one byte per pixel, so a 320 x 200 screen comes to the 64000 bytes
        // required below.
        FAIL_IF((*out)[c].data.size() != (size_t)w * h, "%s picture %d: %zu bytes, its size says %d x %d",
                gn.c_str(), c, (*out)[c].data.size(), w, h);
    }
    for (int s : L.screens) {
        FAIL_IF((*out)[s].data.size() != 64000, "%s chunk %d: a full-screen picture must be 64000 bytes", gn.c_str(), s);
    }
    FAIL_IF((*out)[L.tiles].data.size() != 4608, "%s chunk %d: tiles must be 4608 bytes", gn.c_str(), L.tiles);
    if (L.titlePalette >= 0) {
        const Bytes& pal = (*out)[L.titlePalette].data;
        // 256 colours of three components, each limited to the 6-bit range 0 to 63.
        FAIL_IF(pal.size() != 768, "%s chunk %d: palette of %zu bytes, not 768", gn.c_str(), L.titlePalette, pal.size());
        for (uint8_t v : pal) FAIL_IF(v > 63, "%s chunk %d: palette value above 63", gn.c_str(), L.titlePalette);
    }
    for (int f = 1; f <= 2; f++) {
        std::string e = CheckFont(f, (*out)[f].data, game);
        FAIL_IF(!e.empty(), "%s %s", gn.c_str(), e.c_str());
    }
    std::string e = LintPicturePlacement(game, pictable);
    FAIL_IF(!e.empty(), "%s %s", gn.c_str(), e.c_str());
    if (L.help >= 0) {
        // In the one build with a help chunk, the help text and one end article per episode go
        // through the same linter, which is given font 1, the decoded graphics and the picture
        // sizes.
        std::vector<int> texts = {L.help};
        for (int k = 0; k < SetEpisodes(src.set); k++) texts.push_back(L.endText + k);
        for (int t : texts) {
            const Bytes& b = (*out)[t].data;
            std::string err = LintText(std::string(b.begin(), b.end()), (*out)[1].data, *out, pictable);
            FAIL_IF(!err.empty(), "%s chunk %d (article): %s", gn.c_str(), t, err.c_str());
        }
    }
    for (int k = 0; k < L.demos; k++) {
        std::string err = LintDemo((*out)[L.demo0 + k].data, maps, game);
        FAIL_IF(!err.empty(), "%s chunk %d (demo %d): %s", gn.c_str(), L.demo0 + k, k, err.c_str());
    }
    return "";
}

// -------------------------------------------------------------------- audio

std::string CheckSong(const std::string& name, int chunk, const Bytes& c)
{
    FAIL_IF(c.size() < 2, "%s chunk %d (song): no length word", name.c_str(), chunk);
    size_t L = U16(c, 0);
    // L counts event bytes without the length word itself, and bytes after the events are allowed.
    // ShortAudioChunk turns the length of a 102-byte chunk into 500, above the 100 bytes
    // available.
    FAIL_IF(L == 0 || L % 4 || L > c.size() - 2, "%s chunk %d (song): length %zu (must be > 0, a multiple of 4, within the chunk)",
            name.c_str(), chunk, L);
    uint32_t total = 0;
    bool keyed = false;
    std::set<int> setUp;
    // Events are 4 bytes: register, value and a 16-bit delay. With L = 8 they start at 2 and 6,
    // and the test on L above keeps these reads inside the chunk.
    for (size_t at = 2; at + 4 <= L + 2; at += 4) {
        int reg = c[at], val = c[at + 1];
        total += U16(c, at + 2);
        int grp = reg & 0xE0, low = reg & 0x1F;
        // Channel 0 of the AdLib chip is kept for effects. It owns 0xA0, 0xB0 and 0xC0 plus
        // operator offsets 0 and 3 in the other groups, so 0x63 is refused while 0x61 is allowed.
        bool ch0 = reg == 0xA0 || reg == 0xB0 || reg == 0xC0 ||
                   ((grp == 0x20 || grp == 0x40 || grp == 0x60 || grp == 0x80 || grp == 0xE0) &&
                    (low == 0 || low == 3));
        FAIL_IF(ch0, "%s chunk %d (song): event at %zu writes register 0x%02X of the effects' channel 0", name.c_str(),
                chunk, at, reg);
        FAIL_IF(reg >= 0x01 && reg <= 0x08, "%s chunk %d (song): event at %zu writes register 0x%02X", name.c_str(), chunk, at, reg);
        // The high four bits of these registers are the attack rate, so a value of 0x0F does not
        // count as a usable instrument. Only whether the set is empty matters later.
        if (reg >= 0x60 && reg <= 0x75 && (val >> 4)) setUp.insert(reg);
        // Bit 0x20 is key-on, looked for on channels 1 to 8.
        if (reg >= 0xB1 && reg <= 0xB8 && (val & 0x20)) keyed = true;
    }
    FAIL_IF(total == 0, "%s chunk %d (song): all delays are 0", name.c_str(), chunk);
    FAIL_IF(!keyed, "%s chunk %d (song): no note is ever keyed on", name.c_str(), chunk);
    FAIL_IF(setUp.empty(), "%s chunk %d (song): no instrument with a nonzero attack", name.c_str(), chunk);
    return "";
}

std::string CheckAudio(const std::string& ext, const Bytes& head, const Bytes& data, const SetData& src)
{
    const Game game = SetGame(src.set);
    const std::string hn = "audiohed." + ext, dn = "audiot." + ext;
    // fx is the number of effects, and chunks come in blocks of that size. With 87, PC-speaker
    // effects are 0 to 86, AdLib effects 87 to 173, and songs start at 261; chunks 174 to 260 are
    // just compared with the source.
    const int chunks = SetAudioChunks(src.set), fx = game == Game::First ? 87 : 81;
    // The empty test is separate because a size of 0 would pass as a multiple of 4.
    FAIL_IF(head.empty() || head.size() % 4, "%s: %zu bytes, not a list of 32-bit offsets", hn.c_str(), head.size());
    FAIL_IF((int)head.size() / 4 != chunks + 1, "%s: %zu offsets, %d chunks need %d", hn.c_str(), head.size() / 4,
            chunks, chunks + 1);
    FAIL_IF(U32(head, 4 * chunks) != data.size(), "%s: last offset is not the size of %s", hn.c_str(), dn.c_str());
    for (int c = 0; c < chunks; c++) {
        uint32_t a = U32(head, 4 * c), b = U32(head, 4 * c + 4);
        // Must come before the copy below, which needs both offsets in order and inside the data.
        FAIL_IF(b < a || b > data.size(), "%s chunk %d: offsets out of order or past the data", hn.c_str(), c);
        Bytes ch(data.begin() + a, data.begin() + b);
        if (c < fx) {
            FAIL_IF(ch.size() < 6, "%s chunk %d (PC-speaker effect %d): shorter than its header", dn.c_str(), c, c);
            uint32_t len = U32(ch, 0);
            // Extra bytes after a PC-speaker effect are tolerated, whereas an AdLib effect below
            // must be exactly 23 + len bytes.
            FAIL_IF(len == 0 || ch.size() < 6 + len, "%s chunk %d (PC-speaker effect %d): length %u (needs >= 1 and %u bytes)",
                    dn.c_str(), c, c, len, 6 + len);
        } else if (c < 2 * fx) {
            FAIL_IF(ch.size() < 24, "%s chunk %d (AdLib effect %d): shorter than its header", dn.c_str(), c, c - fx);
            uint32_t len = U32(ch, 0);
            FAIL_IF(len == 0 || ch.size() != 23 + len, "%s chunk %d (AdLib effect %d): length %u, chunk is %zu bytes",
                    dn.c_str(), c, c - fx, len, ch.size());
            // The instrument starts at byte 6 of the chunk, so its bytes 6 and 7 are chunk bytes
            // 12 and 13, the two that BadAdlibInstrument clears.
            FAIL_IF(ch[6 + 6] == 0 && ch[6 + 7] == 0, "%s chunk %d (AdLib effect %d): bad instrument (bytes 6 and 7 zero)",
                    dn.c_str(), c, c - fx);
            FAIL_IF((ch[6 + 4] >> 4) == 0 || (ch[6 + 5] >> 4) == 0, "%s chunk %d (AdLib effect %d): an attack rate of 0 is silent",
                    dn.c_str(), c, c - fx);
        } else if (c >= 3 * fx) {
            std::string e = CheckSong(dn, c, ch);
            FAIL_IF(!e.empty(), "%s", e.c_str());
        }
        // Comes last so that a malformed chunk is reported by its specific fault rather than as a
        // plain difference.
        FAIL_IF(ch != src.audio[c], "%s chunk %d: differs from the source", dn.c_str(), c);
    }
    return "";
}

} // namespace

// Returns "" when the set passes, else the first problem found. All eight files must be readable
// before any is examined, so a set without audiot fails at once.
std::string CheckSet(const std::string& dir, SetId set, const std::string& demoDir)
{
    const std::string ext = SetExt(set);
    Bytes f[8];
    const char* base[8] = {"vswap.", "maphead.", "gamemaps.", "vgadict.", "vgahead.", "vgagraph.", "audiohed.", "audiot."};
    for (int k = 0; k < 8; k++) {
        std::string path = dir + "/" + base[k] + ext;
        if (!ReadFile(path, &f[k])) return Fmt("%s: cannot be read", path.c_str());
    }
    // The reference is built anew with the same demoDir, which has to match the one used for the
    // written set if the demos come out differently with it.
    SetData src = BuildSetData(set, demoDir);
    std::string e = CheckPageFile("vswap." + ext, f[0], src);
    if (!e.empty()) return e;
    std::vector<MapPlanes> maps;
    // Runs before CheckGraphics, which needs the decoded maps for linting the demos.
    e = CheckMaps("maphead." + ext, f[1], "gamemaps." + ext, f[2], src, &maps);
    if (!e.empty()) return e;
    std::vector<GrChunk> gr;
    e = CheckGraphics(ext, f[3], f[4], f[5], src, maps, &gr);
    if (!e.empty()) return e;
    return CheckAudio(ext, f[6], f[7], src);
}

} // namespace mk
