// The two stages of map-plane expansion and the map file loader.
#include <gtest/gtest.h>

#include "child.h"
#include "hv_main.h"
#include "map_fixture.h"
#include "qd_ca.h"
#include "test_clock.h"

using fixture::Words;

namespace {

// The word that introduces a run in the second stage. The fixture also writes it into the map
// files, so the loader expands with the same tag.
constexpr uint16_t kTag = 0xABCD;


// Expands a first-stage stream into a buffer of outwords words pre-filled
// with a marker, so that words left unwritten show.
Words Orrel(const Bytes &in, int outwords, int length = -1)
{
    // One guard word more than asked for, checked and removed below. The length handed over is in
    // bytes: 3 words give a length of 6 and a buffer of 4 words. A negative length means the full
    // output.
    Words out(outwords + 1, 0xEEEE);
    CAL_OrrelExpand(in.data(), out.data(), length < 0 ? outwords * 2 : length, (int)in.size());
    EXPECT_EQ(out.back(), 0xEEEE) << "wrote past the end";
    out.pop_back();
    return out;
}

Words Rlew(const Words &in, int outwords)
{
    Words out(outwords + 1, 0xEEEE);
    // Both sizes are in bytes, hence the doubling of the word counts.
    CA_RLEWexpand(in.data(), out.data(), outwords * 2, kTag, (int)in.size() * 2);
    EXPECT_EQ(out.back(), 0xEEEE) << "wrote past the end";
    out.pop_back();
    return out;
}

TEST(MapOrrel, LiteralsEscapesAndCopies)
{
    struct Case {
        const char *name;
        Bytes in;
        Words out;
    };
    // A word whose high byte is A7 or A8 is a copy, with the count in its low byte. A7 is followed
    // by one byte, the distance back in words; A8 by two bytes, a word offset from the start of
    // the output, low byte first. A count of 0 makes a literal instead: 00 A7 55 is 0xA755. Copies
    // must go forward one word at a time, since a source may overlap words the same copy has just
    // written.
    const Case cases[] = {
        {"plain words, low byte first", {0x34, 0x12, 0xFF, 0x00}, {0x1234, 0x00FF}},
        {"escaped near tag", {0x00, 0xA7, 0x55}, {0xA755}},
        {"escaped far tag", {0x00, 0xA8, 0x01}, {0xA801}},
        {"near copy distance 1 repeats the word",
         {0x34, 0x12, 0x05, 0xA7, 0x01}, {0x1234, 0x1234, 0x1234, 0x1234, 0x1234, 0x1234}},
        {"near copy overlapping repeats the pattern",
         {0x01, 0x00, 0x02, 0x00, 0x05, 0xA7, 0x02}, {1, 2, 1, 2, 1, 2, 1}},
        {"far copy reads from the start of the output",
         {0x0A, 0, 0x0B, 0, 0x0C, 0, 0x02, 0xA8, 0x01, 0x00}, {10, 11, 12, 11, 12}},
        {"far copy may run on into its own words",
         {0x0A, 0, 0x0B, 0, 0x03, 0xA8, 0x01, 0x00}, {10, 11, 11, 11, 11}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Orrel(c.in, (int)c.out.size()), c.out) << c.name;
}

TEST(MapOrrel, CopyBeyondTheExpectedLengthStopsWithoutWriting)
{
    // Three words expected; one written, then a copy of five.
    Words out = Orrel({0x07, 0x00, 0x05, 0xA7, 0x01}, 3);
    // Two words of room are left for a copy of five. The whole copy is dropped, not cut to fit,
    // and the expansion ends without an error. Below, the far copy behaves the same way.
    EXPECT_EQ(out, (Words{7, 0xEEEE, 0xEEEE}));
    out = Orrel({0x07, 0x00, 0x05, 0xA8, 0x00, 0x00}, 3);
    EXPECT_EQ(out, (Words{7, 0xEEEE, 0xEEEE}));
}

TEST(MapOrrel, OddOrEmptyLengths)
{
    // An odd length rounds down; a length of 0 or 1 reads nothing at all.
    EXPECT_EQ(Orrel({0x01, 0x00, 0x02, 0x00}, 1, 3), (Words{1}));
    Words none(2, 0xEEEE);
    // The null input shows that nothing is read: 1 byte rounds down to 0 words.
    CAL_OrrelExpand(nullptr, none.data(), 1, 0);
    CAL_OrrelExpand(nullptr, none.data(), 0, 0);
    EXPECT_EQ(none, (Words{0xEEEE, 0xEEEE}));
}

TEST(MapRlew, LiteralsRunsAndEdges)
{
    // A run takes three words: the tag, the count and the value. Here the tag, 3 and 9 become
    // three nines between two literals.
    EXPECT_EQ(Rlew({5, kTag, 3, 9, 6}, 5), (Words{5, 9, 9, 9, 6}));
    // Count 0 writes nothing and takes three words.
    EXPECT_EQ(Rlew({kTag, 0, 9, 1, 2}, 2), (Words{1, 2}));
    // A run longer than the room left is cut; the rest of the input is
    // never read.
    EXPECT_EQ(Rlew({4, kTag, 10, 8, 77}, 3), (Words{4, 8, 8}));
    // The tag itself goes through as a run of one.
    EXPECT_EQ(Rlew({kTag, 1, kTag}, 1), (Words{kTag}));
}

// outwords is more than the stream can deliver, so the expander still wants output when it meets
// the fault.
struct BadStream {
    const char *name;
    Bytes orrel;
    int outwords;
    const char *message;
};

TEST(MapOrrel, MalformedStreamsEndTheProgram)
{
    test_clock::Use(0);
    // In the copy cases one word has been written, so the only valid near distance is 1 and the
    // only valid far offset is 0. Distance 2 and offset 1 are the nearest values that must be
    // refused.
    const BadStream cases[] = {
        {"no input at all", {}, 2, "compressed data ends early"},
        {"half a word", {0x01}, 2, "compressed data ends early"},
        {"input ends before the length", {0x01, 0x00}, 2, "compressed data ends early"},
        {"escape without its byte", {0x00, 0xA7}, 2, "compressed data ends early"},
        {"near copy without distance", {0x01, 0x00, 0x01, 0xA7}, 3, "compressed data ends early"},
        {"far copy without offset", {0x01, 0x00, 0x01, 0xA8, 0x00}, 3, "compressed data ends early"},
        {"near copy before the output", {0x01, 0x00, 0x01, 0xA7, 0x02}, 3, "near copy reaches before the output"},
        {"near copy of distance 0", {0x01, 0x00, 0x01, 0xA7, 0x00}, 3, "near copy reaches before the output"},
        {"near copy as the first item", {0x01, 0xA7, 0x01}, 3, "near copy reaches before the output"},
        {"far copy past the written words", {0x01, 0x00, 0x01, 0xA8, 0x01, 0x00}, 3, "far copy beyond the output written"},
        {"far copy far outside", {0x01, 0x00, 0x01, 0xA8, 0xFF, 0xFF}, 3, "far copy beyond the output written"},
    };
    for (const BadStream &c : cases) {
        // The expander ends the process on bad data, so each case runs in a child. If it returned
        // instead, the child would exit with 0 and the status check below would fail.
        ChildResult r = RunChild([&] {
            Words out(c.outwords, 0);
            CAL_OrrelExpand(c.orrel.data(), out.data(), c.outwords * 2, (int)c.orrel.size());
            printf("no quit\n");
            exit(0);
        });
        EXPECT_TRUE(r.exited) << c.name;
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.name << ": " << r.out;
    }
}

TEST(MapRlew, InputThatRunsOutEndsTheProgram)
{
    test_clock::Use(0);
    // Four words are always asked for. The inputs stop at the very start, after literals, after
    // the tag, and after the count with its value missing.
    const std::vector<Words> cases = {{}, {1, 2}, {1, kTag}, {1, kTag, 4}};
    for (const Words &in : cases) {
        ChildResult r = RunChild([&] {
            Words out(4, 0);
            CA_RLEWexpand(in.data(), out.data(), 8, kTag, (int)in.size() * 2);
            exit(0);
        });
        EXPECT_EQ(r.status, 1) << in.size();
        EXPECT_NE(r.out.find("run-length data ends early"), std::string::npos) << r.out;
    }
}

/*
 * The loader, on map files written by the fixture.
 */

class MapFile : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override
    {
        test_clock::Use(0);
        dir = MakeTempDir("mapfile");
        // The loader builds its file names from this, for example maphead.tst, so it must match
        // the extension given to WriteMapFiles.
        strcpy(extension, "tst");
    }
    void Write(const std::vector<fixture::StoredMap> &maps, bool headersfirst = false)
    {
        fixture::WriteMapFiles(dir, "tst", maps, kTag, QD_SECOND_GAME, headersfirst);
    }
    // Loads map mapnum in a child and reports how it went.
    ChildResult Load(int mapnum)
    {
        // A child keeps a refusal from ending the tests and leaves this process's map globals
        // unchanged for the next load.
        return RunChild([&] {
            // The loader opens its files by relative name, so the child has to work inside the
            // temporary directory.
            ScopedCwd cwd(dir);
            CAL_SetupMapFile();
            CA_CacheMap(mapnum);
            printf("loaded %d\n", mapon);
            exit(0);
        });
    }
};

fixture::Level Pattern(int salt)
{
    fixture::Level l;
    // The same salt gives the same level every time. The unsigned arithmetic below wraps on
    // overflow, which is well defined.
    unsigned v = 12345u + salt;
    for (int i = 0; i < 64 * 64; i++) {
        // Long runs, isolated words, the tag itself and escaped tag bytes.
        v = v * 1103515245u + 12345u;
        // Cells 0 to 49 are a run of 1, cells 50 to 149 are pseudo-random, then the cycle repeats.
        l.plane0[i] = (i / 50) % 3 == 0 ? 1 : (uint16_t)(v >> 16);
        // Cell 0 holds the tag, cell 89 holds 0xA7A8, and the rest form runs of one value up to
        // 300 cells long, broken by these two.
        l.plane1[i] = i % 97 == 0 ? kTag : i % 89 == 0 ? 0xA7A8 : (uint16_t)(i / 300);
    }
    return l;
}

TEST_F(MapFile, PlanesComeBackExactly)
{
    // maps[1] stays empty, so the header table has a gap between two real maps.
    std::vector<fixture::StoredMap> maps(3);
    fixture::Level a = Pattern(1), b = Pattern(2);
    maps[0] = fixture::Store(a, kTag);
    maps[2] = fixture::Store(b, kTag);
    // Plane 0 of the pattern stores far more than the 4096-byte scratch buffer.
    ASSERT_GT(maps[0].plane[0].size(), 4096u);
    // Plane 1 fits the scratch buffer while plane 0 does not, so one level covers both sizes.
    ASSERT_LT(maps[0].plane[1].size(), 4096u);
    Write(maps);

    ChildResult r = RunChild([&] {
        ScopedCwd cwd(dir);
        CAL_SetupMapFile();
        // mapon is -1 until the first map is cached, and the empty slot has a null header pointer.
        bool good = mapon == -1 && mapheaderseg[0] && !mapheaderseg[1] && mapheaderseg[2];
        // Map 2 goes first and map 0 after it, so the second load has to replace everything the
        // first left in mapsegs. A plane is 64 * 64 words, which is 8192 bytes.
        CA_CacheMap(2);
        good = good && mapon == 2 && memcmp(mapsegs[0], b.plane0.data(), 8192) == 0
               && memcmp(mapsegs[1], b.plane1.data(), 8192) == 0;
        CA_CacheMap(0);
        good = good && mapon == 0 && memcmp(mapsegs[0], a.plane0.data(), 8192) == 0
               && memcmp(mapsegs[1], a.plane1.data(), 8192) == 0;
        CA_Shutdown();
        // The result travels back as the exit status. 3 differs from 1, the status of a refusal by
        // the loader, so the two failures can be told apart.
        exit(good ? 0 : 3);
    });
    EXPECT_EQ(r.status, 0) << r.out;
}

TEST_F(MapFile, HeaderAtOffsetZeroIsAMap)
{
    std::vector<fixture::StoredMap> maps(1);
    maps[0] = fixture::Store(Pattern(3), kTag);
    // true puts the headers first, so the map's header offset is 0. A loader that took 0 for "no
    // map" would refuse it.
    Write(maps, true);
    ChildResult r = Load(0);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("loaded 0"), std::string::npos);
}

TEST_F(MapFile, MissingFilesAreReported)
{
    // Write is not called, so the directory holds no map files.
    ChildResult r = RunChild([&] {
        ScopedCwd cwd(dir);
        CAL_SetupMapFile();
        exit(0);
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("Can't open maphead.tst!"), std::string::npos) << r.out;
}

TEST_F(MapFile, MapsWithoutHeaderAreRefused)
{
    std::vector<fixture::StoredMap> maps(2);
    maps[1] = fixture::Store(Pattern(4), kTag);
    Write(maps);
    // 0 is a slot without a header, 5 and up lie past the two maps written, and -1 must be refused
    // before it is used as an index.
    for (int mapnum : {0, 5, 59, 60, -1}) {
        ChildResult r = Load(mapnum);
        EXPECT_EQ(r.status, 1) << mapnum;
        EXPECT_NE(r.out.find("map " + std::to_string(mapnum) + " does not exist"), std::string::npos)
            << r.out;
    }
}

TEST_F(MapFile, CorruptPlanesNameTheMap)
{
    fixture::Level level = Pattern(5);
    Words good = fixture::RlewEncode(level.plane0, kTag);
    // The second stage's data starts with its expanded length in bytes, so 8192 goes in front of
    // the encoded words.
    good.insert(good.begin(), 8192);
    Words shortrlew(good.begin(), good.begin() + good.size() / 2);

    struct Case {
        const char *name;
        Bytes plane0;
        const char *message;
    };
    // The first argument of StoreRaw is the length the first stage should produce. With the halved
    // data, claiming the full length makes the first stage run out; claiming the halved length
    // lets it finish and the second stage runs out. In the last case one word is written, 0x2000,
    // and the far copy asks for offset 5.
    const Case cases[] = {
        {"compressed length below 2", Bytes{0x04}, "compressed length below 2"},
        {"expanded length below 2", fixture::StoreRaw(1, {0x01, 0x00}), "expanded length below 2"},
        {"first stage ends early",
         fixture::StoreRaw((uint16_t)(good.size() * 2), fixture::OrrelLiteral(shortrlew)),
         "compressed data ends early"},
        {"second stage runs out",
         fixture::StoreRaw((uint16_t)(shortrlew.size() * 2), fixture::OrrelLiteral(shortrlew)),
         "run-length data ends early"},
        {"far copy beyond the output",
         fixture::StoreRaw(8, {0x00, 0x20, 0x02, 0xA8, 0x05, 0x00}), "far copy beyond the output written"},
    };
    for (const Case &c : cases) {
        std::vector<fixture::StoredMap> maps(4);
        maps[3] = fixture::Store(level, kTag);
        // Only plane 0 of map 3 is replaced, so the message has to name exactly that map and
        // plane.
        maps[3].plane[0] = c.plane0;
        Write(maps);
        ChildResult r = Load(3);
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_NE(r.out.find("Map 3 is corrupt (plane 0): " + std::string(c.message)), std::string::npos)
            << c.name << ": " << r.out;
    }
}

TEST_F(MapFile, PlaneBeyondTheFileIsRefused)
{
    // A header file that names a map whose header lies past the end of the
    // map file: zero lengths, refused by name.
    std::vector<fixture::StoredMap> maps(1);
    maps[0] = fixture::Store(Pattern(6), kTag);
    Write(maps);
    Bytes head;
    // Replaces the header file with 6 bytes: the tag and one 32-bit offset, 1,048,576, far past
    // the end of the small map file.
    Put16(head, kTag);
    Put32(head, 1u << 20);
    WriteFileBytes(dir + "/maphead.tst", std::string(head.begin(), head.end()));
    ChildResult r = Load(0);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("Map 0 is corrupt"), std::string::npos) << r.out;
    // Offsets the short header file leaves out mean no map.
    r = Load(1);
    EXPECT_NE(r.out.find("map 1 does not exist"), std::string::npos) << r.out;
}

}
