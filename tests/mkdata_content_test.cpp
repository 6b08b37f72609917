// The data-set builder's content: the constraints the engine relies on when
// it draws the pictures, prints with the fonts, scales the sprites and plays
// the sounds and songs.
#include "mkdata/content.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace mk;

namespace {

#if QD_SECOND_GAME
// Builder calls below take this value, so one build of the test checks one game's content, and the
// counts beside it have to belong to the same game.
const Game kGame = Game::Second;
// Inclusive number of the last picture. The picture loops start at 3 because chunks 1 and 2 are
// the fonts, which come from ArtFont.
const int kLastPicture = 127;
const int kEffects = 81;
const int kSongs = 24;
bool IsScreen(int c) { return c == 78; }
#else
const Game kGame = Game::First;
const int kLastPicture = 143;
// Size of one bank of effects, not of all audio. Chunks 0 to 86 are the first bank, 87 to 173 the
// second, 174 to 260 the empty third, and songs start at 3 * 87 = 261. A wrong count here shifts
// all the later ranges.
const int kEffects = 87;
const int kSongs = 27;
bool IsScreen(int c) { return c == 96 || c == 98; }
#endif

// Full-screen art has its own builder, so the tests go through this function to treat all picture
// numbers alike.
Image Picture(int c) { return IsScreen(c) ? ArtScreen(kGame, c) : ArtPicture(kGame, c); }

// Where a picture is drawn (x before rounding down to 8) and the largest size
// the place allows; -1 means only the screen bounds count.
struct Place { int first, last, x, y, maxw, maxh; };

#if QD_SECOND_GAME
// Both ends of first..last are inclusive, and a range shares one position and limit: {5, 6, 0, 0,
// 24, 16} holds pictures 5 and 6 to 24 by 16 at the top left corner.
const Place kPlaces[] = {
    {3, 3, 0, 0, 320, 200},       {4, 4, 112, 184, -1, 16},     {5, 6, 0, 0, 24, 16},
    {7, 8, 0, 0, -1, 13},         {12, 12, 128, 48, -1, -1},    {13, 13, 40, 88, -1, -1},
    {14, 14, 112, 120, -1, -1},   {15, 16, 80, 0, 240, 52},     {17, 17, 100, 0, 224, 17},
    {18, 18, 100, 65, 224, 17},   {19, 19, 100, 130, 224, 17},  {20, 20, 70, 68, -1, 22},
    {21, 24, 235, 107, 38, 50},   {25, 26, 104, 85, 36, 37},    {27, 28, 60, 0, 264, 50},
    {29, 29, 0, 0, -1, 76},       {31, 31, 0, 16, 112, 96},     {72, 72, 0, 16, 112, 96},
    {74, 74, 0, 0, 320, 80},      {75, 75, 0, 80, 320, 120},    {76, 76, 0, 160, 320, 40},
    {77, 77, 216, 110, 104, 90},  {79, 82, 256, 168, 64, 32},   {83, 85, 240, 164, 16, 16},
    {86, 96, 0, 176, 8, 24},      {97, 125, 136, 164, 32, 36},  {126, 126, 128, 64, 192, 136},
    {127, 127, 48, 56, 224, 48},
};
#else
// Some limits only fit because x is rounded down: picture 21 at x 84 is drawn from 80, and 80 +
// 240 is exactly 320, where 84 + 240 would run past the edge.
const Place kPlaces[] = {
    {17, 17, 0, 0, 320, 8},       {18, 18, 0, 8, 8, 192},       {19, 19, 312, 8, 8, 192},
    {20, 20, 8, 176, 312, 24},    {21, 21, 84, 0, 240, 52},     {22, 23, 0, 0, 24, 16},
    {24, 25, 72, 0, -1, 13},      {26, 26, 100, 0, 224, 17},    {27, 27, 100, 65, 224, 17},
    {28, 28, 100, 130, 224, 17},  {29, 29, 112, 184, 208, 16},  {30, 33, 235, 107, 38, 50},
    {35, 36, 104, 85, 36, 37},    {37, 37, 80, 0, 240, 81},     {38, 38, 80, 0, 240, 48},
    {39, 40, 60, 0, 264, 50},     {41, 46, 42, 153, 56, 26},    {48, 48, 240, 64, 80, -1},
    {49, 49, 160, 68, -1, 8},     {50, 50, 32, 68, -1, 8},      {51, 51, 224, 68, -1, 8},
    {52, 52, 0, 16, 112, 96},     {93, 93, 0, 16, 112, 96},     {94, 94, 8, 4, -1, -1},
    {95, 95, 0, 160, 320, 40},    {96, 96, 0, 0, 320, 200},     {97, 97, 216, 110, 104, 90},
    {98, 98, 0, 0, 320, 200},     {99, 99, 48, 0, 272, 68},     {100, 103, 256, 168, 64, 32},
    {104, 106, 240, 164, 16, 16}, {107, 117, 0, 176, 8, 24},    {118, 141, 136, 164, 32, 36},
    {142, 142, 128, 64, 192, 136}, {143, 143, 48, 56, 224, 48},
};
#endif

TEST(MkdataContent, PicturesArePlanarSizedAndFitWhereTheyAreDrawn)
{
    for (int c = 3; c <= kLastPicture; c++) {
        Image im = Picture(c);
        SCOPED_TRACE(c);
        // A fatal check: a failure ends the whole test, so later pictures and the placement loop
        // are not reached.
        ASSERT_GT(im.w, 0);
        ASSERT_GT(im.h, 0);
        // Planar video memory spreads neighbouring pixels over four planes, so a width that is a
        // multiple of 4 gives the planes equal shares of a row.
        EXPECT_EQ(im.w % 4, 0);
        // One byte per pixel, with no padding between rows; the tests that index px by y * w + x
        // depend on this.
        EXPECT_EQ(im.px.size(), (size_t)im.w * im.h);
        EXPECT_LE(im.w, 320);
        EXPECT_LE(im.h, 200);
    }
    for (const Place &p : kPlaces)
        for (int c = p.first; c <= p.last; c++) {
            Image im = Picture(c);
            SCOPED_TRACE(c);
            // Clears the low three bits, as the drawing does: 100 becomes 96, so a picture 224
            // wide ends exactly at 320.
            int x = p.x & ~7;
            EXPECT_LE(x + im.w, 320);
            EXPECT_LE(p.y + im.h, 200);
            if (p.maxw >= 0) {
                EXPECT_LE(im.w, p.maxw);
            }
            if (p.maxh >= 0) {
                EXPECT_LE(im.h, p.maxh);
            }
        }
}

#if !QD_SECOND_GAME
// The windows of the main menu (68, 52, 178 by 136) and of the load and
// save screens (75, 50, 175 by 140) end on y 188 and 190, over the top rows
// of the hint strip drawn at (112, 184): its text must start below them.
TEST(MkdataContent, HintStripTextClearsTheMenuWindows)
{
    Image im = Picture(29);
    // Rows 0 to 6 are read below, so the picture needs at least 7 rows before it is safe to index.
    ASSERT_GT(im.h, 190 - 184);
    // The bound is inclusive because a window ends on screen row 190, which is strip row 6.
    // Comparing with the first pixel demands one flat colour without fixing which colour it is.
    for (int y = 0; y <= 190 - 184; y++)
        for (int x = 0; x < im.w; x++)
            EXPECT_EQ(im.px[(size_t)y * im.w + x], im.px[0]) << x << "," << y;
}
#endif

TEST(MkdataContent, StatusBarPartsHaveTheSizesTheBarLayoutNeeds)
{
#if QD_SECOND_GAME
    const int bar = 76, digit0 = 87, blank = 86, prepare = 127;
#else
    // The ten digits must be consecutive from digit0, here 108 to 117, directly after the blank at
    // 107.
    const int bar = 95, digit0 = 108, blank = 107, prepare = 143;
#endif
    Image b = Picture(bar);
    EXPECT_EQ(b.w, 320);
    EXPECT_EQ(b.h, 40);
    Image p = Picture(prepare);
    EXPECT_EQ(p.w, 224);
    EXPECT_EQ(p.h, 48);
    // Digits replace one another in place, so all share the blank's size.
    Image bl = Picture(blank);
    EXPECT_EQ(bl.w, 8);
    for (int d = 0; d < 10; d++) {
        Image im = Picture(digit0 + d);
        EXPECT_EQ(im.w, bl.w);
        EXPECT_EQ(im.h, bl.h);
        // Guards against a digit that has the right size but draws nothing different from the
        // blank.
        EXPECT_NE(im.px, bl.px) << "digit " << d << " is blank";
    }
}

TEST(MkdataContent, FontsCoverEveryCharacterTheGamePrints)
{
    for (int chunk = 1; chunk <= 2; chunk++) {
        Font f = ArtFont(kGame, chunk);
        SCOPED_TRACE(chunk);
        if (chunk == 1) EXPECT_LE(f.height, 10);
        else EXPECT_EQ(f.height, 13);
        // The count starts at 770 bytes ahead of the glyph data, which leaves 32767 - 770 = 31997
        // bytes for the pixels of all 256 glyphs.
        size_t bytes = 770;
        std::vector<int> needed;
        for (int ch = 32; ch <= 126; ch++) needed.push_back(ch);
        needed.push_back(128); // the line editor's cursor
#if !QD_SECOND_GAME
        if (chunk == 1)
            for (int ch = 129; ch <= 138; ch++) needed.push_back(ch); // high-score digits
#endif
        for (int ch : needed) {
            SCOPED_TRACE(ch);
            EXPECT_GT(f.width[ch], 0);
            EXPECT_LE(f.width[ch], 127);
            // Glyphs hold one byte per pixel, so a glyph 7 wide in a font 10 high needs 70 bytes.
            ASSERT_EQ(f.glyph[ch].size(), (size_t)f.width[ch] * f.height);
            // The space needs a width to advance the text but may have no ink.
            if (ch != ' ') {
                EXPECT_TRUE(std::any_of(f.glyph[ch].begin(), f.glyph[ch].end(), [](uint8_t v) { return v != 0; }));
            }
        }
        // Sums all 256 codes, not just the needed ones, since extra glyphs also push later
        // locations up.
        for (int ch = 0; ch < 256; ch++) bytes += f.glyph[ch].size();
        EXPECT_LE(bytes, 32767u); // glyph locations are 16-bit signed
        // Letters must be told apart.
        std::set<std::vector<uint8_t>> shapes;
        for (int ch = 33; ch <= 126; ch++) shapes.insert(f.glyph[ch]);
        // The set merges equal shapes, so 94 entries for codes 33 to 126 means no two characters
        // look the same. The space is left out.
        EXPECT_EQ(shapes.size(), 94u);
    }
}

// The mask is 64 by 64, row by row, and non-zero marks a drawn pixel. The row must be 0 to 63, and
// the mask must have its full 4096 entries.
bool InkOnRow(const Sprite &s, int row)
{
    for (int x = 0; x < 64; x++)
        if (s.mask[row * 64 + x]) return true;
    return false;
}

TEST(MkdataContent, SpritesAreCellsAndFiguresStandOnTheFloor)
{
    int n = SpriteCount(kGame);
    std::set<std::vector<uint8_t>> distinct;
    for (int s = 0; s < n; s++) {
        Sprite sp = ArtSprite(kGame, s);
        SCOPED_TRACE(s);
        ASSERT_EQ(sp.px.size(), 4096u);
        ASSERT_EQ(sp.mask.size(), 4096u);
        EXPECT_TRUE(std::any_of(sp.mask.begin(), sp.mask.end(), [](uint8_t v) { return v != 0; })) << "empty sprite";
        distinct.insert(sp.px);
    }
    // Up to about a tenth of the sprites may repeat another's pixels: with 400 sprites, at least
    // 361 must differ. Only px is compared, not the mask.
    EXPECT_GT(distinct.size(), (size_t)n * 9 / 10);
    // Enemies, bosses and the floor statics stand on row 63.
#if QD_SECOND_GAME
    const int ranges[][2] = {{54, 291}, {326, 376}, {385, 400}};
#else
    // Inclusive sprite ranges. Numbers in the gaps are not held to the floor rule, so a sprite
    // that is meant to hang or float must stay outside them.
    const int ranges[][2] = {{50, 316}, {321, 325}, {328, 369}, {385, 415}};
#endif
    for (auto &r : ranges)
        for (int s = r[0]; s <= r[1]; s++) {
#if !QD_SECOND_GAME
            if (s >= 317 && s <= 320) continue;
#endif
            EXPECT_TRUE(InkOnRow(ArtSprite(kGame, s), 63)) << "sprite " << s << " floats";
        }
    for (int s : {3, 4, 5, 9, 10, 12, 13, 14, 15, 18, 22, 23, 24, 26, 27, 28, 29, 30, 31, 34, 35, 37, 38, 41})
        EXPECT_TRUE(InkOnRow(ArtSprite(kGame, s), 63)) << "static " << s << " floats";
    // Weapons sit at the bottom of the cell, which the view stretches up.
#if QD_SECOND_GAME
    const int weapon0 = 401;
#else
    const int weapon0 = 416;
#endif
    for (int s = weapon0; s < weapon0 + 20; s++) EXPECT_TRUE(InkOnRow(ArtSprite(kGame, s), 63)) << s;
}

TEST(MkdataContent, WallPagesAreFullTexturesAndTheSwitchChangesWhenThrown)
{
    std::set<std::vector<uint8_t>> distinct;
    for (int p = 0; p < kWallPages; p++) {
        Image im = ArtWall(kGame, p);
        ASSERT_EQ(im.w, 64);
        ASSERT_EQ(im.h, 64);
        ASSERT_EQ(im.px.size(), 4096u);
        distinct.insert(im.px);
    }
    EXPECT_EQ(distinct.size(), (size_t)kWallPages); // both faces of each code differ in shade
    // Equal pages here would leave the player no visible sign that the switch was thrown.
    EXPECT_NE(ArtWall(kGame, 41).px, ArtWall(kGame, 43).px);
}

TEST(MkdataContent, TilesFrameWindows)
{
    std::vector<uint8_t> t = ArtTiles8(kGame);
    // Tiles are 8 by 8 at one byte per pixel, stored one after another, so tile i starts at i *
    // 64.
    ASSERT_EQ(t.size(), 72u * 64u);
    std::set<std::vector<uint8_t>> frame;
    // The first eight tiles must all differ, as a repeated one would shrink the set below 8.
    for (int i = 0; i < 8; i++) frame.insert(std::vector<uint8_t>(t.begin() + i * 64, t.begin() + i * 64 + 64));
    EXPECT_EQ(frame.size(), 8u);
}

TEST(MkdataContent, DigitizedSoundsAreAudibleAndFitTheLengthRule)
{
    for (int n = 0; n < DigiCount(kGame); n++) {
        std::vector<uint8_t> s = SoundDigitized(kGame, n);
        SCOPED_TRACE(n);
        // Must stay fatal and come first: the minimum and maximum of an empty sound could not be
        // dereferenced.
        ASSERT_FALSE(s.empty());
        EXPECT_LT(s.size(), 65536u);
        auto mm = std::minmax_element(s.begin(), s.end());
        // Samples are unsigned bytes, so silence at a constant level gives a spread of 0 and
        // fails, whatever that level is.
        EXPECT_GT(*mm.second - *mm.first, 64);
    }
    // Sounds of different roles do not share a waveform (guard alert vs door).
    EXPECT_NE(SoundDigitized(kGame, 0), SoundDigitized(kGame, 2));
    EXPECT_NE(SoundDigitized(kGame, 3), SoundDigitized(kGame, 5));
}

// Reads four bytes, lowest first: 1, 2, 0, 0 gives 513. The top byte is cast before the shift to
// keep it out of a signed int's sign bit. Callers check that o + 3 is inside the vector.
uint32_t U32(const std::vector<uint8_t> &v, size_t o) { return v[o] | v[o + 1] << 8 | v[o + 2] << 16 | (uint32_t)v[o + 3] << 24; }

TEST(MkdataContent, EffectChunksAreValidRecords)
{
    for (int c = 0; c < kEffects; c++) {
        std::vector<uint8_t> pc = AudioChunk(kGame, c);
        SCOPED_TRACE(c);
        ASSERT_GE(pc.size(), 6u);
        EXPECT_GE(U32(pc, 0), 1u);
        // A record is a 4-byte length, 2 more bytes, then the data. Bytes after the data are
        // tolerated here, unlike in the second bank.
        EXPECT_GE(pc.size(), 6 + U32(pc, 0));
    }
    for (int c = kEffects; c < 2 * kEffects; c++) {
        std::vector<uint8_t> a = AudioChunk(kGame, c);
        SCOPED_TRACE(c);
        ASSERT_GE(a.size(), 24u);
        uint32_t len = U32(a, 0);
        EXPECT_GE(len, 1u);
        // The header is 23 bytes and the size must match exactly, so a record with 5 data bytes is
        // 28 long.
        EXPECT_EQ(a.size(), 23 + len);
        // The instrument follows the 4-byte length and 2 more bytes. Its bytes are in modulator,
        // carrier pairs, so index 4 is the modulator's attack and decay and index 5 the carrier's.
        const uint8_t *inst = &a[6];
        EXPECT_FALSE(inst[6] == 0 && inst[7] == 0) << "bad instrument";
        EXPECT_NE(inst[4] >> 4, 0) << "modulator never attacks";
        EXPECT_NE(inst[5] >> 4, 0) << "carrier never attacks";
        // The low six bits are attenuation on the AdLib chip: 0 is loudest and 63 quietest, so the
        // limit is an upper one.
        EXPECT_LT(inst[3] & 63, 48) << "carrier too quiet to hear";
        // The chip's octave block has three bits, hence 0 to 7.
        EXPECT_LE(a[22], 7);
        EXPECT_TRUE(std::any_of(a.begin() + 23, a.end(), [](uint8_t f) { return f != 0; }));
    }
    // The third bank still takes up chunk numbers, which is why songs start at 3 * kEffects, but
    // its chunks carry no data.
    for (int c = 2 * kEffects; c < 3 * kEffects; c++) EXPECT_TRUE(AudioChunk(kGame, c).empty());
}

// Channel 0 owns operator offsets 0 and 3 in the per-operator register groups, and the first
// register of the per-channel groups A0, B0 and C0. Songs must write none of these, nor 0x01 to
// 0x08.
bool ChannelZeroOrTimer(int reg)
{
    if (reg >= 0x01 && reg <= 0x08) return true;
    for (int base : {0x20, 0x40, 0x60, 0x80, 0xE0})
        if (reg == base || reg == base + 3) return true;
    return reg == 0xA0 || reg == 0xB0 || reg == 0xC0;
}

TEST(MkdataContent, SongsLoopOnChannelsOneToEightWithTheirInstrumentsFirst)
{
    // Modulator offset by channel; the carrier is 3 higher. The offsets jump after every third
    // channel, so they cannot be computed as a plain multiple.
    const int modOff[9] = {0x00, 0x01, 0x02, 0x08, 0x09, 0x0A, 0x10, 0x11, 0x12};
    for (int s = 0; s < kSongs; s++) {
        std::vector<uint8_t> m = AudioChunk(kGame, 3 * kEffects + s);
        SCOPED_TRACE(s);
        ASSERT_GE(m.size(), 6u);
        // The first two bytes give the length of the event data, low byte first and not counting
        // themselves.
        size_t L = m[0] | m[1] << 8;
        EXPECT_GT(L, 0u);
        EXPECT_EQ(L % 4, 0u);
        EXPECT_LE(L, m.size() - 2);
        uint32_t total = 0;
        std::set<int> written;
        bool keyedOnce = false;
        // An event is four bytes: register, value and a 16-bit delay. With L = 8 the loop visits
        // offsets 2 and 6 and stops at 10.
        for (size_t i = 2; i + 3 < 2 + L; i += 4) {
            int reg = m[i], val = m[i + 1];
            total += m[i + 2] | m[i + 3] << 8;
            EXPECT_FALSE(ChannelZeroOrTimer(reg)) << "register " << reg;
            // Bit 0x20 of registers B1 to B8 turns a note on. For 0xB4 the channel is 4 and its
            // offset 0x09, so 0x29, 0x2C, 0x49, 0x4C, 0x69, 0x6C, 0x89 and 0x8C must have been
            // written already.
            if (reg >= 0xB1 && reg <= 0xB8 && (val & 0x20)) {
                int ch = reg - 0xB0;
                keyedOnce = true;
                for (int base : {0x20, 0x40, 0x60, 0x80})
                    for (int op : {0, 3})
                        EXPECT_TRUE(written.count(base + modOff[ch] + op)) << "channel " << ch << " keyed before its instrument";
            }
            // Recorded after the check, so only earlier events count as setup. Entries last for
            // the whole song, so one instrument load covers the channel's later notes.
            written.insert(reg);
        }
        EXPECT_TRUE(keyedOnce);
        // A song whose delays are all zero would take no time to play through, which a looping
        // player cannot use.
        EXPECT_GT(total, 0u);
    }
}

TEST(MkdataContent, NamedSongsAreDistinctTunes)
{
#if QD_SECOND_GAME
    const int named[] = {23, 14, 16, 20};
#else
    const int named[] = {7, 14, 16, 24, 23};
#endif
    std::set<std::vector<uint8_t>> tunes;
    for (int s : named) tunes.insert(AudioChunk(kGame, 3 * kEffects + s));
    // Two equal songs would merge in the set and leave it smaller than the list.
    EXPECT_EQ(tunes.size(), sizeof named / sizeof named[0]);
}

// Entries 166 and 167 differ between the builds' palettes, so no art may
// rely on them.
TEST(MkdataContent, ArtAvoidsThePaletteEntriesTheBuildsDisagreeOn)
{
    auto clean = [](const std::vector<uint8_t> &px) {
        return std::none_of(px.begin(), px.end(), [](uint8_t v) { return v == 166 || v == 167; });
    };
    for (int c = 3; c <= kLastPicture; c++) EXPECT_TRUE(clean(Picture(c).px)) << "picture " << c;
    for (int p = 0; p < kWallPages; p++) EXPECT_TRUE(clean(ArtWall(kGame, p).px)) << "wall " << p;
    for (int s = 0; s < SpriteCount(kGame); s++) {
        Sprite sp = ArtSprite(kGame, s);
        // Only drawn pixels matter, so transparent ones may hold 166 or 167, unlike in pictures,
        // walls and tiles, where the whole image is checked.
        for (int i = 0; i < 4096; i++)
            if (sp.mask[i]) {
                EXPECT_TRUE(sp.px[i] != 166 && sp.px[i] != 167) << "sprite " << s;
            }
    }
    EXPECT_TRUE(clean(ArtTiles8(kGame)));
}

TEST(MkdataContent, SameContentEveryTime)
{
    // Building the same item twice in one run exposes state carried over between calls, such as a
    // random sequence that is not restarted.
    EXPECT_EQ(ArtSprite(kGame, 60).px, ArtSprite(kGame, 60).px);
    EXPECT_EQ(ArtWall(kGame, 5).px, ArtWall(kGame, 5).px);
    EXPECT_EQ(SoundDigitized(kGame, 7), SoundDigitized(kGame, 7));
    EXPECT_EQ(AudioChunk(kGame, 3 * kEffects), AudioChunk(kGame, 3 * kEffects));
#if QD_SECOND_GAME
    EXPECT_EQ(ArtPicture(kGame, 75).px, ArtPicture(kGame, 75).px);
    std::vector<uint8_t> pal = ArtTitlePalette();
    // 256 colours of three components each. VGA palette components have six bits, so values stay
    // below 64.
    ASSERT_EQ(pal.size(), 768u);
    EXPECT_TRUE(std::all_of(pal.begin(), pal.end(), [](uint8_t v) { return v < 64; }));
#endif
}

} // namespace
