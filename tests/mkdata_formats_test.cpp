// The data-set builder's encoders and file writers, checked against its
// independent decoders and against hand-made streams.
#include <gtest/gtest.h>

#include "build.h"
#include "mkdata.h"

namespace {

using mk::Bytes;

// Kind 2 takes bits 24 to 31 of the product, so neighbouring indexes give unrelated bytes: 1 gives
// 158 and 2 gives 60.
Bytes Pattern(size_t n, int kind)
{
    Bytes b(n);
    for (size_t i = 0; i < n; i++) {
        switch (kind) {
        case 0: b[i] = (uint8_t)i; break;                         // every value
        case 1: b[i] = (uint8_t)(i % 7 ? 0 : 255); break;         // skewed
        case 2: b[i] = (uint8_t)((i * 2654435761u) >> 24); break; // noisy
        default: b[i] = 42; break;                                // one value
        }
    }
    return b;
}

TEST(MkdataHuffman, RoundTripsWithOneSharedTree)
{
    std::vector<Bytes> inputs = {Pattern(1, 3), Pattern(256, 0), Pattern(5000, 1), Pattern(3000, 2), Pattern(64000, 3)};
    std::vector<const Bytes*> ptrs;
    for (const Bytes& b : inputs) ptrs.push_back(&b);
    mk::Huffman h = mk::HuffmanBuild(ptrs);
    Bytes dict = mk::HuffmanDict(h);
    // 256 leaves need 255 inner nodes, and each takes two 16-bit links: 255 * 4 = 1020.
    ASSERT_EQ(dict.size(), 1020u);
    // Every node leads to a leaf or to a node of the tree, never to itself
    // or the root.
    for (int n = 0; n < 255; n++)
        for (int b = 0; b < 2; b++) {
            uint16_t v = h.node[n][b];
            // Links below 256 are byte values, the others 256 plus a node index. As a link may
            // lead only to a lower node, a walk from the root at 254 has to end.
            EXPECT_TRUE(v < 256 || (v - 256 < n)) << "node " << n;
        }
    for (const Bytes& in : inputs) {
        Bytes enc = mk::HuffmanEncode(h, in), out;
        ASSERT_TRUE(mk::HuffmanDecode(dict, enc.data(), enc.size(), in.size(), &out));
        EXPECT_EQ(out, in);
    }
    // Frequent bytes get short codes.
    EXPECT_LT(h.code[42].size(), h.code[17].size());
}

TEST(MkdataHuffman, DecoderRefusesBrokenInput)
{
    Bytes in = Pattern(100, 2);
    mk::Huffman h = mk::HuffmanBuild({&in});
    Bytes dict = mk::HuffmanDict(h), enc = mk::HuffmanEncode(h, in), out;
    EXPECT_FALSE(mk::HuffmanDecode(dict, enc.data(), enc.size() / 2, in.size(), &out)) << "truncated data";
    EXPECT_FALSE(mk::HuffmanDecode(dict, enc.data(), enc.size(), 0, &out)) << "length 0";
    Bytes loop = dict;
    // Links are stored low byte first: 254 and 1 make 510, which is 256 + 254, the root itself.
    // Both links are changed, so no bit value ever reaches a leaf.
    loop[254 * 4] = 254 & 0xFF; loop[254 * 4 + 1] = 1;       // root's bit0 -> root
    loop[254 * 4 + 2] = 254 & 0xFF; loop[254 * 4 + 3] = 1;
    EXPECT_FALSE(mk::HuffmanDecode(loop, enc.data(), enc.size(), in.size(), &out)) << "a loop in the tree";
}

TEST(MkdataRlew, RunsTagsAndRoundTrip)
{
    const uint16_t tag = 0xABCD;
    std::vector<uint16_t> w = {1, 2, 2, 2, tag, 7, 7, 7, 7, 7, 7, 3};
    // A run costs three words (tag, count, value), so three equal words would gain nothing. A tag
    // in the data has to become a run even alone, or it would be read as the start of one.
    std::vector<uint16_t> enc = mk::RlewEncode(w, tag);
    // Three equal words stay literal, a tag is a run of one, six sevens a run.
    std::vector<uint16_t> want = {1, 2, 2, 2, tag, 1, tag, tag, 6, 7, 3};
    EXPECT_EQ(enc, want);
    std::vector<uint16_t> out;
    ASSERT_TRUE(mk::RlewDecode(enc.data(), enc.size(), w.size(), tag, &out));
    EXPECT_EQ(out, w);
    // A run of count 0 writes nothing and takes three words.
    std::vector<uint16_t> zero = {tag, 0, 9, 5};
    ASSERT_TRUE(mk::RlewDecode(zero.data(), zero.size(), 1, tag, &out));
    EXPECT_EQ(out, std::vector<uint16_t>{5});
    // Input that ends before the output is complete is refused.
    EXPECT_FALSE(mk::RlewDecode(zero.data(), 2, 1, tag, &out));
}

TEST(MkdataOrrel, HandMadeStreamsDecodeAsTheExpanderDoes)
{
    struct Case { const char* what; Bytes stream; size_t outBytes; bool ok; std::vector<uint16_t> words; };
    // Words are stored low byte first, and a high byte of 0xA7 or 0xA8 is a tag with the count
    // below it. Count 0 makes the third byte the low byte of a literal word. Otherwise 0xA7 is
    // followed by a distance back in words, 0xA8 by a 16-bit word index from the start. The near
    // copy overlaps its own target, so it must go word by word, each step reading the word just
    // written.
    const Case cases[] = {
        {"escaped 0xA7 and 0xA8 words", {0x00, 0xA7, 0x12, 0x00, 0xA8, 0x34}, 4, true, {0xA712, 0xA834}},
        {"near copy, distance 1, count 5", {0x11, 0x22, 0x05, 0xA7, 0x01}, 12, true,
         {0x2211, 0x2211, 0x2211, 0x2211, 0x2211, 0x2211}},
        {"far copy from the start of the output", {0x01, 0x00, 0x02, 0x00, 0x02, 0xA8, 0x00, 0x00}, 8, true,
         {1, 2, 1, 2}},
        {"copy longer than the words still expected", {0x01, 0x00, 0x09, 0xA7, 0x01}, 6, false, {}},
        {"stream ends early", {0x01, 0x00}, 4, false, {}},
    };
    for (const Case& c : cases) {
        std::vector<uint16_t> out;
        bool ok = mk::OrrelDecode(c.stream.data(), c.stream.size(), c.outBytes, &out);
        EXPECT_EQ(ok, c.ok) << c.what;
        if (c.ok) {
            EXPECT_EQ(out, c.words) << c.what;
        }
    }
}

TEST(MkdataOrrel, EncoderUsesNearAndFarCopiesAndEscapes)
{
    // The repeated block lies 300 words back, beyond a one-byte distance, which forces a far copy.
    // The products end at 11063 (0x2B37), so only the last two words need an escape.
    std::vector<uint16_t> w;
    for (int i = 0; i < 300; i++) w.push_back((uint16_t)(i * 37));   // nothing repeats
    std::vector<uint16_t> block(w.begin(), w.begin() + 40);
    w.insert(w.end(), block.begin(), block.end());                    // far repeat
    for (int i = 0; i < 20; i++) w.push_back(0x0505);                 // near run
    w.push_back(0xA700);
    w.push_back(0xA8FF);
    for (bool literal : {false, true}) {
        Bytes enc = mk::OrrelEncode(w, literal);
        std::vector<uint16_t> out;
        ASSERT_TRUE(mk::OrrelDecode(enc.data(), enc.size(), w.size() * 2, &out)) << literal;
        EXPECT_EQ(out, w) << literal;
        int near = 0, far = 0, escapes = 0;
        // The walk steps over whole codes, since a copy's operand could look like a tag: two bytes
        // for a plain word, three for an escape or near copy, four for a far copy.
        for (size_t p = 0; p + 1 < enc.size();) {
            uint8_t count = enc[p], tag = enc[p + 1];
            if (tag == 0xA7 || tag == 0xA8) {
                if (count == 0) escapes++;
                else (tag == 0xA7 ? near : far)++;
                p += (tag == 0xA8 && count) ? 4 : 3;
            } else {
                p += 2;
            }
        }
        EXPECT_EQ(escapes, 2);
        EXPECT_EQ(near > 0 && far > 0, !literal);
        // The comparison above is also met when just one kind of copy is missing, so the literal
        // stream is checked for both.
        if (literal) {
            EXPECT_EQ(near + far, 0);
        }
    }
}

TEST(MkdataMaps, PlaneRoundTripThroughBothStages)
{
    std::vector<uint16_t> plane(4096);
    for (int i = 0; i < 4096; i++) plane[i] = (uint16_t)((i / 64) % 5 == 0 ? 1 : 108 + (i % 64) / 10);
    plane[100] = 0xABCD;   // the RLEW tag itself
    plane[200] = 0xA7A7;   // Orrel tags as literals
    Bytes enc = mk::EncodeMapPlane(plane, 0xABCD);
    // The plane starts with the byte size of the Orrel output. That output starts with a size word
    // of its own, 8192 bytes for 4096 words, and the RLEW data follows.
    size_t e = enc[0] | enc[1] << 8;
    std::vector<uint16_t> stage, out;
    ASSERT_TRUE(mk::OrrelDecode(enc.data() + 2, enc.size() - 2, e, &stage));
    ASSERT_EQ(stage.size() * 2, e);
    EXPECT_EQ(stage[0], 8192);
    ASSERT_TRUE(mk::RlewDecode(stage.data() + 1, stage.size() - 1, 4096, 0xABCD, &out));
    EXPECT_EQ(out, plane);
    EXPECT_LT(enc.size(), 2000u) << "both stages compress";
}

TEST(MkdataMaps, HeaderMarksAbsentMapsAndPadsForTheSecondBuild)
{
    std::vector<mk::MapPlanes> maps(3);
    for (int m : {0, 2}) {
        maps[m].name = "Test";
        maps[m].plane[0].assign(4096, 1);
        maps[m].plane[1].assign(4096, 0);
    }
    for (bool second : {false, true}) {
        mk::MapFiles f = mk::BuildMapFiles(maps, 0x1234, second);
        ASSERT_EQ(f.head.size(), 242u);
        EXPECT_EQ(f.head[0] | f.head[1] << 8, 0x1234);
        // The top byte is widened to unsigned before the shift, and the final cast turns a set top
        // bit into a negative offset, the mark of an absent map.
        auto off = [&](int m) { return (int32_t)(f.head[2 + 4 * m] | f.head[3 + 4 * m] << 8 | f.head[4 + 4 * m] << 16 |
                                                 (uint32_t)f.head[5 + 4 * m] << 24); };
        EXPECT_GE(off(0), 0);
        EXPECT_LT(off(1), 0);
        EXPECT_GE(off(2), 0);
        for (int m = 3; m < 60; m++) EXPECT_LT(off(m), 0);
        // Plane 0 of map 0 follows its header (+2 bytes in the second build).
        size_t h = (size_t)off(0);
        uint32_t p0 = f.maps[h] | f.maps[h + 1] << 8 | f.maps[h + 2] << 16;
        EXPECT_EQ(p0, h + (second ? 40 : 38));
    }
}

TEST(MkdataPictures, PlanarLayoutAndFonts)
{
    mk::Image img;
    img.w = 8; img.h = 2;
    for (int i = 0; i < 16; i++) img.px.push_back((uint8_t)i);
    // With w 8 and h 2 a plane is four bytes. Pixel (5, 1) has the value 13 and lands at 1 * 4 + 1
    // * 2 + 1 = 7.
    Bytes p = mk::Planar(img);
    // pixel (x, y) at (x mod 4) * (w / 4) * h + y * (w / 4) + x / 4
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 8; x++) EXPECT_EQ(p[(x % 4) * 4 + y * 2 + x / 4], y * 8 + x);

    mk::Font f;
    f.height = 2;
    f.width[(unsigned char)'A'] = 3;
    f.glyph[(unsigned char)'A'] = {1, 0, 1, 1, 1, 1};
    // The chunk holds two bytes of height, 256 two-byte locations, 256 widths from 514 on and
    // glyph bytes from 770 on; the six of 'A' end it at 776.
    Bytes c = mk::FontChunk(f);
    EXPECT_EQ(c[0], 2);
    int loc = c[2 + 2 * 'A'] | c[3 + 2 * 'A'] << 8;
    EXPECT_EQ(c[514 + 'A'], 3);
    ASSERT_EQ(c.size(), 776u);
    EXPECT_EQ(Bytes(c.begin() + loc, c.begin() + loc + 6), f.glyph[(unsigned char)'A']);
    EXPECT_EQ(c[514 + 'B'], 0);
}

TEST(MkdataPages, SpritePostsDescribeTheSprite)
{
    mk::Sprite s;
    s.px.assign(4096, 0);
    s.mask.assign(4096, 0);
    // Two posts in column 10, one in column 12, nothing in column 11.
    for (int y = 5; y < 9; y++) { s.mask[y * 64 + 10] = 1; s.px[y * 64 + 10] = (uint8_t)(100 + y); }
    for (int y = 60; y < 64; y++) { s.mask[y * 64 + 10] = 1; s.px[y * 64 + 10] = 7; }
    s.mask[0 * 64 + 12] = 1; s.px[0 * 64 + 12] = 9;
    // A page starts with the first and last used column, then one word per column pointing to its
    // posts. A post is three words and a zero word ends the list, so column 11 has an entry but no
    // posts.
    Bytes page = mk::SpritePage(s);
    EXPECT_EQ(mk::LintSprite(page), "");
    auto u16 = [&](size_t at) { return (int)(page[at] | page[at + 1] << 8); };
    EXPECT_EQ(u16(0), 10);
    EXPECT_EQ(u16(2), 12);
    // Draw the posts back and compare.
    std::vector<int> drawn(4096, -1);
    for (int c = 10; c <= 12; c++)
        for (size_t at = u16(4 + 2 * (c - 10)); u16(at); at += 6) {
            // Rows are stored doubled: rows 5 to 8 give end 18 and start 10. Base plus row is the
            // pixel's place in the page, so base is the data position minus the start row and may
            // be negative.
            int end = u16(at) / 2, base = (int16_t)u16(at + 2), start = u16(at + 4) / 2;
            for (int y = start; y < end; y++) drawn[y * 64 + c] = page[base + y];
        }
    for (int i = 0; i < 4096; i++) EXPECT_EQ(drawn[i], s.mask[i] ? s.px[i] : -1) << i;

    mk::Sprite empty;
    empty.px.assign(4096, 0);
    empty.mask.assign(4096, 0);
    EXPECT_EQ(mk::LintSprite(mk::SpritePage(empty)), "");
    // A post pointing outside its page is caught.
    page[u16(4) + 2] = 0xF0; page[u16(4) + 3] = 0x7F;
    EXPECT_NE(mk::LintSprite(page), "");
}

TEST(MkdataPages, PageFileLayoutAndSoundInformation)
{
    mk::PageFileInput in;
    in.walls = {Bytes(4096, 1), Bytes(4096, 2)};
    in.sprites = {Bytes(13, 3)};                      // odd size: the loader pads in memory only
    in.sounds = {Bytes(5000, 128), Bytes(10, 129)};   // two pages, then one
    Bytes f = mk::BuildPageFile(in);
    auto u16 = [&](size_t at) { return (uint32_t)(f[at] | f[at + 1] << 8); };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    const uint32_t n = u16(0);
    // Two walls, one sprite, three sound pages (5000 bytes need two, 10 bytes one) and the
    // information page.
    EXPECT_EQ(n, 2u + 1 + 3 + 1);
    EXPECT_EQ(u16(2), 2u);
    EXPECT_EQ(u16(4), 3u);
    // Contiguous, in page order, information page last.
    uint32_t pos = 6 + 6 * n;
    // The header, offsets and lengths take 6 + 6 * 7 = 48 bytes. Pages are not padded, so the
    // 13-byte sprite puts the first sound page at 8253.
    for (uint32_t i = 0; i < n; i++) {
        EXPECT_EQ(u32(6 + 4 * i), pos) << i;
        pos += u16(6 + 4 * n + 2 * i);
    }
    EXPECT_EQ(pos, f.size());
    uint32_t info = u32(6 + 4 * (n - 1));
    // Each sound has two words: its first page, counted from the first sound page, and its length
    // in bytes. The second sound starts at 2 because the first fills pages 0 and 1.
    EXPECT_EQ(u16(6 + 4 * n + 2 * (n - 1)), 8u);
    EXPECT_EQ(u16(info), 0u);
    EXPECT_EQ(u16(info + 2), 5000u);
    EXPECT_EQ(u16(info + 4), 2u);
    EXPECT_EQ(u16(info + 6), 10u);
}

} // namespace
