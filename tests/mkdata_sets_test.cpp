// The built-in data sets pass the builder's own self-check, and the checks and
// linters catch every kind of damage the builder can write.
#include <gtest/gtest.h>

#include "build.h"
#include "child.h"
#include "mkdata.h"

namespace {

using mk::Bytes;

TEST(MkdataSets, BuiltInSetsPassTheSelfCheck)
{
    for (mk::SetId s : {mk::SetId::HV1, mk::SetId::HV6, mk::SetId::KVD}) {
        std::string dir = SetDir(mk::SetExt(s));
        // The build embeds recorded demos from this folder when there are any.
        EXPECT_EQ(mk::CheckSet(dir, s, std::string(KORVATH_SOURCE_DIR) + "/tools/mkdata/demos"), "") << dir;
    }
    // This set is written here and without a demo folder, so the check gets none either.
    std::string tmp = MakeTempDir("mkdata_hv3");
    ASSERT_TRUE(mk::WriteSet(tmp, mk::SetId::HV3));
    EXPECT_EQ(mk::CheckSet(tmp, mk::SetId::HV3), "");
}

TEST(MkdataSets, CountsTheEngineExpects)
{
    struct Case { mk::SetId set; size_t head, maps, audio; };
    // The first figure is the size of vgahead in bytes, the last the number of four-byte entries
    // in audiohed.
    const Case cases[] = {{mk::SetId::HV1, 462, 10, 289}, {mk::SetId::HV6, 477, 60, 289}, {mk::SetId::KVD, 402, 21, 268}};
    for (const Case& c : cases) {
        std::string dir = SetDir(mk::SetExt(c.set)) + "/";
        std::string ext = mk::SetExt(c.set);
        Bytes head, audio, maphead;
        ASSERT_TRUE(mk::ReadFile(dir + "vgahead." + ext, &head));
        ASSERT_TRUE(mk::ReadFile(dir + "audiohed." + ext, &audio));
        ASSERT_TRUE(mk::ReadFile(dir + "maphead." + ext, &maphead));
        EXPECT_EQ(head.size(), c.head) << ext;
        EXPECT_EQ(audio.size() / 4, c.audio) << ext;
        size_t present = 0;
        // Offsets start after the two-byte tag, so 5 + 4 * m is the top byte of map m's offset.
        // Its high bit makes the offset negative, which marks an absent map; all 60 slots are read
        // whatever the set.
        for (int m = 0; m < 60; m++) present += (maphead[5 + 4 * m] & 0x80) == 0;
        EXPECT_EQ(present, c.maps) << ext;
    }
}

TEST(MkdataSets, BrokenVariantsAreCaughtByTheCheck)
{
    // The error must contain the text in file, so a check that fails for an unrelated reason does
    // not count.
    struct Case { mk::Broken b; const char* file; };
    const Case cases[] = {
        {mk::Broken::TruncatedPageFile, "vswap."},   {mk::Broken::BadPageOffset, "vswap."},
        {mk::Broken::MissingFile, "audiot."},        {mk::Broken::EmptyAudioHeader, "audiohed."},
        {mk::Broken::TruncatedMapHead, "maphead."},  {mk::Broken::BadMapOffset, "gamemaps."},
        {mk::Broken::BadOrrelStream, "Orrel"},       {mk::Broken::BadRlewStream, "RLEW"},
        {mk::Broken::BadHuffmanTree, "vgadict."},    {mk::Broken::WrongGraphicsCount, "vgahead."},
        {mk::Broken::TruncatedGraphics, "vga"},      {mk::Broken::ShortGraphicsChunk, "chunk 1"},
        {mk::Broken::ZeroLengthAdlibSound, "AdLib"}, {mk::Broken::BadAdlibInstrument, "instrument"},
        {mk::Broken::ShortAudioChunk, "song"},
    };
    // A variant added to the builder without a row here stops the compile.
    static_assert(sizeof cases / sizeof *cases == mk::kBrokenCount, "every variant is listed");
    for (mk::SetId s : {mk::SetId::HV1, mk::SetId::KVD}) {
        for (const Case& c : cases) {
            std::string dir = MakeTempDir(std::string("mkdata_broken_") + mk::SetExt(s) + "_" + mk::BrokenName(c.b));
            ASSERT_TRUE(mk::WriteBrokenSet(dir, s, c.b)) << mk::BrokenName(c.b);
            std::string err = mk::CheckSet(dir, s);
            EXPECT_NE(err.find(c.file), std::string::npos)
                << mk::BrokenName(c.b) << " on " << mk::SetExt(s) << ": \"" << err << "\"";
        }
    }
}

// A small valid first-game map to damage: one room with the start, a door,
// an elevator cabin and a patrol loop.
mk::MapPlanes SmallMap()
{
    // Everything starts as wall 1 and only the listed cells are changed, so the border stays
    // closed and the cells above and below the door serve as its frame.
    mk::MapPlanes m;
    m.plane[0].assign(4096, 1);
    m.plane[1].assign(4096, 0);
    auto p0 = [&](int x, int y) -> uint16_t& { return m.plane[0][y * 64 + x]; };
    auto p1 = [&](int x, int y) -> uint16_t& { return m.plane[1][y * 64 + x]; };
    for (int y = 10; y <= 16; y++)
        for (int x = 10; x <= 18; x++) p0(x, y) = 108;
    for (int y = 10; y <= 16; y++) p0(20, y) = 109;   // a corridor east of the door
    p0(19, 13) = 90;                                   // vertical door
    p0(21, 13) = 110; p0(22, 13) = 21;                 // switch east of the corridor's branch
    p1(14, 15) = 19;                                   // player
    // The guard starting at (12, 10) walks clockwise: east to (18, 10), where 96 sends it south,
    // then 94 west at (18, 16), 92 north at (10, 16) and 90 east again at (10, 10). Taking out one
    // marker breaks the loop. This 90 is in plane 1 and has nothing to do with door code 90 in
    // plane 0.
    p1(10, 10) = 90; p1(18, 10) = 96; p1(18, 16) = 94; p1(10, 16) = 92;   // loop markers
    p1(12, 10) = 112;                                  // guard patrol heading east
    return m;
}

TEST(MkdataLint, MapRulesCatchEachFault)
{
    // The undamaged map must pass first, or a complaint below could come from the map itself and
    // not from the damage.
    ASSERT_EQ(mk::LintMap(mk::Game::First, 0, SmallMap()), "");
    // damage is a plain function pointer, so the lambdas can capture nothing and cannot use
    // SmallMap's cell helpers; they index with y * 64 + x themselves.
    struct Case { const char* what; void (*damage)(mk::MapPlanes&); const char* expect; };
    // Cell 12 * 64 + 19 is the wall just above the door, 13 * 64 + 19 the door and 13 * 64 + 20
    // the corridor cell behind it. Code 96 asks for lock 3, since door codes go in pairs from 90:
    // (96 - 90) / 2 = 3. Code 1 in the door's place cuts the player off from the switch at (22,
    // 13).
    const Case cases[] = {
        {"open border", [](mk::MapPlanes& m) { m.plane[0][5] = 108; }, "border"},
        {"door frame not a wall", [](mk::MapPlanes& m) { m.plane[0][12 * 64 + 19] = 108; }, "frame"},
        {"door passage not an area", [](mk::MapPlanes& m) { m.plane[0][13 * 64 + 20] = 2; }, "passage"},
        {"missing turn marker", [](mk::MapPlanes& m) { m.plane[1][10 * 64 + 18] = 0; }, "patrol"},
        {"two player starts", [](mk::MapPlanes& m) { m.plane[1][15 * 64 + 15] = 20; }, "player starts"},
        {"standing dog", [](mk::MapPlanes& m) { m.plane[1][14 * 64 + 12] = 134; }, "standing dog"},
        {"terminator static", [](mk::MapPlanes& m) { m.plane[1][14 * 64 + 12] = 72; }, "spawns nothing"},
        {"secret floor far from a switch", [](mk::MapPlanes& m) { m.plane[0][14 * 64 + 12] = 107; }, "107"},
        {"push-wall with nothing behind", [](mk::MapPlanes& m) { m.plane[1][9 * 64 + 14] = 98; }, "push-wall"},
        {"victory tile against a wall", [](mk::MapPlanes& m) { m.plane[1][11 * 64 + 14] = 99; }, "victory"},
        {"lock 3 door", [](mk::MapPlanes& m) { m.plane[0][13 * 64 + 19] = 96; }, "lock 3"},
        {"unknown plane-0 code", [](mk::MapPlanes& m) { m.plane[0][12 * 64 + 12] = 70; }, "plane-0"},
        {"object on a wall", [](mk::MapPlanes& m) { m.plane[1][5 * 64 + 5] = 49; }, "not on a floor"},
        {"exit walled off", [](mk::MapPlanes& m) { m.plane[0][13 * 64 + 19] = 1; }, "switch"},
        {"ambush without actor", [](mk::MapPlanes& m) { m.plane[0][14 * 64 + 14] = 106; }, "ambush"},
    };
    for (const Case& c : cases) {
        mk::MapPlanes m = SmallMap();
        c.damage(m);
        std::string err = mk::LintMap(mk::Game::First, 0, m);
        EXPECT_NE(err.find(c.expect), std::string::npos) << c.what << ": \"" << err << "\"";
    }
    mk::MapPlanes v = SmallMap();
    v.plane[1][13 * 64 + 14] = 99;
    EXPECT_NE(mk::LintMap(mk::Game::Second, 0, v), "") << "victory tile in the second game";
}

TEST(MkdataLint, TextAndDemoRules)
{
    mk::SetData d = mk::BuildSetData(mk::SetId::HV1);
    const Bytes& font = d.graphics[1].data;
    const Bytes& pictable = d.graphics[0].data;
    EXPECT_EQ(mk::LintText(mk::HelpText(), font, d.graphics, pictable), "");
    struct Case { std::string text; const char* expect; };
    std::string many = "^P\n";
    for (int i = 0; i < 20; i++) many += "line\n";
    many += "^E";
    // A page runs from ^P to ^E, so the first two cases break its start and its end. The 90
    // letters have no space to wrap at. The last number of ^G is the picture.
    const Case cases[] = {
        {"text\n^P\n^E", "^P"},
        {"^P\nno end", "^E"},
        {"^P\n" + std::string(90, 'x') + "\n^E", "word"},
        {many, "15 lines"},
        {"^P\n^G16,16,200\n^E", "picture 200"},
        {"^P\n^G150,16,3\n^E", "frame"},
        {"^P\nabc\ndef\n^L16,16\n^E", "^L back"},
        {"^P\nred^C20text\n^E", "caret inside a word"},
    };
    for (const Case& c : cases) {
        std::string err = mk::LintText(c.text, font, d.graphics, pictable);
        EXPECT_NE(err.find(c.expect), std::string::npos) << c.text.substr(0, 20) << ": \"" << err << "\"";
    }

    for (int k = 0; k < 4; k++) EXPECT_EQ(mk::LintDemo(d.graphics[148 + k].data, d.maps, mk::Game::First), "");
    Bytes demo = d.graphics[148].data;
    Bytes shortDemo = demo;
    // The stored length now promises one byte more than there is.
    shortDemo.pop_back();
    EXPECT_NE(mk::LintDemo(shortDemo, d.maps, mk::Game::First), "");
    Bytes farLevel = demo;
    // Byte 0 of a demo is its map, and this set has maps 0 to 9.
    farLevel[0] = 12;   // a level hv1 lacks
    EXPECT_NE(mk::LintDemo(farLevel, d.maps, mk::Game::First), "");
}

TEST(MkdataSets, RecordedDemoFilesAreEmbedded)
{
    std::string demos = MakeTempDir("mkdata_demofiles"), out = MakeTempDir("mkdata_demoset");
    // A recorded file with an old tail behind its stored length.
    Bytes rec = {1, 10, 0, 0, 1, 0, 0xDD, 8, 0, 0, 0xEE, 0xEE, 0xEE};
    // Byte 0 is the map and bytes 1 and 2 the length, low byte first: 10 covers everything up to
    // the three 0xEE bytes, which must be dropped. The digit in the file name picks the slot, so
    // DEMO2 becomes chunk 148 + 2 = 150.
    ASSERT_TRUE(mk::WriteFile(demos + "/DEMO2.hv1", rec));
    mk::SetData d = mk::BuildSetData(mk::SetId::HV1, demos);
    EXPECT_EQ(d.graphics[150].data, Bytes(rec.begin(), rec.begin() + 10));
    EXPECT_EQ(d.graphics[148].data, mk::ScriptedDemo(mk::SetId::HV1, 0));
    ASSERT_TRUE(mk::WriteSetData(out, d));
    EXPECT_EQ(mk::CheckSet(out, mk::SetId::HV1, demos), "");
}

} // namespace

namespace {

// The coverage plan: what a player can meet in the first episode.
TEST(MkdataLevels, FirstEpisodeCoversEveryObjectKind)
{
    mk::SetData d = mk::BuildSetData(mk::SetId::HV1);
    // Objects are in plane 1, while the doors and floor codes counted below are in plane 0. The
    // same number can mean different things in the two: 98 is a push-wall here and a door with
    // lock 4 there.
    auto has = [&](int map, uint16_t code) {
        for (uint16_t c : d.maps[map].plane[1]) if (c == code) return true;
        return false;
    };
    auto count0 = [&](int map, uint16_t code) {
        int n = 0;
        for (uint16_t c : d.maps[map].plane[0]) n += c == code;
        return n;
    };
    for (uint16_t s = 23; s <= 71; s++) EXPECT_TRUE(has(0, s)) << "static " << s << " on map 0";
    for (uint16_t door = 90; door <= 101; door++) {
        // Codes come in pairs per lock: 90 and 91 give 0, 92 and 93 give 1, 100 and 101 give 5.
        // Locks 3 and 4, codes 96 to 99, are not asked for.
        int lock = (door - (door % 2 ? 91 : 90)) / 2;
        if (lock == 3 || lock == 4) continue;
        EXPECT_GT(count0(0, door), 0) << "door code " << door << " on map 0";
    }
    EXPECT_TRUE(has(0, 98)) << "push-wall";
    EXPECT_GT(count0(0, 106), 0) << "ambush";
    EXPECT_GT(count0(0, 107), 0) << "secret elevator";
    EXPECT_TRUE(has(0, 124)) << "dead guard";
    // Every common enemy standing in each direction and patrolling, with
    // the harder variants.
    for (uint16_t base : {108, 116, 126, 216})
        for (int dir = 0; dir < 4; dir++) EXPECT_TRUE(has(1, (uint16_t)(base + dir))) << base + dir;
    // One direction is enough for a patrol. 138 has no partner in the standing list, as the code
    // four below it, 134, is the standing dog that the map linter refuses.
    for (uint16_t patrol : {112, 120, 130, 138, 220}) {
        bool any = false;
        for (int dir = 0; dir < 4; dir++) any |= has(1, (uint16_t)(patrol + dir));
        EXPECT_TRUE(any) << "patrol " << patrol;
    }
    const struct { int map; uint16_t boss; } bosses[] = {{2, 214}, {3, 197}, {4, 196}, {5, 215}, {6, 179}, {7, 160}, {8, 178}};
    for (auto b : bosses) EXPECT_TRUE(has(b.map, b.boss)) << "boss " << b.boss << " on map " << b.map;
    EXPECT_TRUE(has(2, 99) && has(3, 99)) << "victory runs after the key-dropping bosses";
    for (uint16_t g = 224; g <= 227; g++) EXPECT_TRUE(has(9, g)) << "ghost " << g;
    bool hard = false, harder = false;
    for (int m = 0; m < 10; m++)
        for (uint16_t c : d.maps[m].plane[1]) {
            // 160, 196 and 197 are bosses lying inside these ranges and must not count as harder
            // enemies. 144 to 177 and 180 to 213 are the codes 108 to 141 raised by 36 and by 72.
            hard |= (c >= 144 && c <= 177 && c != 160) || (c >= 234 && c <= 241);
            harder |= (c >= 180 && c <= 213 && c != 196 && c != 197) || (c >= 252 && c <= 259);
        }
    EXPECT_TRUE(hard && harder) << "enemies for the higher difficulties";
}

TEST(MkdataLevels, SecondGameCoversItsBossesAndTheSpecialItem)
{
    mk::SetData d = mk::BuildSetData(mk::SetId::KVD);
    auto has = [&](int map, uint16_t code) {
        for (uint16_t c : d.maps[map].plane[1]) if (c == code) return true;
        return false;
    };
    for (uint16_t b : {125, 142, 143, 161, 106}) EXPECT_TRUE(has(1, b)) << b;
    EXPECT_TRUE(has(1, 74)) << "special item";
    EXPECT_TRUE(has(0, 72)) << "ammunition box";
    EXPECT_TRUE(has(20, 107)) << "final boss";
    EXPECT_EQ(d.maps.size(), 21u);
    for (int m = 0; m <= 20; m++) EXPECT_FALSE(d.maps[m].plane[0].empty()) << m;
}

} // namespace

namespace {

// After the secret floor each episode goes on at a fixed map; the secret
// elevator sits on the map just before it.
TEST(MkdataLevels, EverySixEpisodeSetHasItsSecretElevators)
{
    // Entries are map numbers within an episode, counted from 0: episode 3 goes on at map 7, so
    // its secret elevator has to be on map 6.
    const int backTo[6] = {1, 1, 7, 3, 5, 3};
    std::vector<mk::MapPlanes> maps = mk::BuildLevels(mk::SetId::HV6);
    ASSERT_EQ(maps.size(), 60u);
    for (int e = 0; e < 6; e++)
        for (int m = 0; m < 10; m++) {
            bool secret = false;
            for (uint16_t c : maps[e * 10 + m].plane[0]) secret |= c == 107;
            // The comparison also fails for a map that has code 107 where it should not, so each
            // episode has it on one map alone.
            EXPECT_EQ(secret, m == backTo[e] - 1) << "episode " << e + 1 << " map " << m;
        }
}

} // namespace
