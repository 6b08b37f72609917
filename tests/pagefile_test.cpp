// The page file: layout in memory, padding, absent pages, sizes and bad files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bytes.h"
#include "child.h"
#include "hv_main.h"
#include "qd_ca.h"
#include "qd_pm.h"
#include "test_clock.h"

namespace {

// Builds page files in memory, writes them as vswap.tst to a temporary directory and checks what
// PM_Startup makes of them. A file that should load is read in the test process, so that the page
// pointers and globals can be inspected. A file that should be refused is loaded in a child, since
// the refusal ends the process, and its output and exit status are compared. Page describes one
// entry for BuildPageFile, and the sprite checker is also tested directly on hand-made pages. The
// last test loads the built-in sets.
struct Page {
    std::string bytes;
    bool absent = false;
    // Changes only the length table; the data written is still the whole of bytes, so a test can
    // make the two disagree.
    int storedLength = -1; // -1: the real length
};


// A page file laid out the ordinary way: pages in order, without gaps.
std::string BuildPageFile(const std::vector<Page> &pages, uint16_t spriteStart, uint16_t soundStart)
{
    uint32_t n = (uint32_t)pages.size();
    std::string head;
    Put16(head, n);
    Put16(head, spriteStart);
    Put16(head, soundStart);
    // Data begins after three 16-bit header fields and, for each page, a 4-byte offset and a
    // 2-byte length. With 6 pages that is 6 + 36 = 42.
    uint32_t pos = 6 + 6 * n;
    std::string offsets, lengths, data;
    for (const Page &p : pages) {
        // Offset 0 marks an absent page. It adds no data and leaves pos alone, so the next present
        // page follows the previous one directly.
        Put32(offsets, p.absent ? 0 : pos);
        Put16(lengths, p.storedLength >= 0 ? (uint32_t)p.storedLength : (uint32_t)p.bytes.size());
        if (!p.absent) {
            data += p.bytes;
            pos += (uint32_t)p.bytes.size();
        }
    }
    return head + offsets + lengths + data;
}

std::string Wall(char colour) { return std::string(4096, colour); }

// One column (5) with a single post covering rows 10..19 in colour 7.
std::string Sprite()
{
    std::string s;
    Put16(s, 5);
    Put16(s, 5);
    Put16(s, 6); // column 5's post list
    // A post is three words: end row doubled, pixel base, start row doubled. The end is exclusive,
    // so 40 means the post stops after row 19.
    Put16(s, 20 * 2);
    // A row's pixel lies at base + row from the start of the page: 4 + 10 = 14 is the first byte
    // after the zero word that ends the list, and 4 + 19 = 23 is the page's last byte.
    Put16(s, (uint16_t)(int16_t)(14 - 10)); // base: pixels at offset 14 for row 10
    Put16(s, 10 * 2);
    Put16(s, 0);
    s += std::string(10, 7);
    return s; // 24 bytes
}

std::string SoundInfo(int sounds)
{
    // Each sound takes 4 bytes, its start page and its length, so SoundInfo(1) is a 4-byte page
    // and SoundInfo(0) is empty.
    std::string s;
    for (int i = 0; i < sounds; i++) {
        Put16(s, (uint32_t)i);
        Put16(s, 3);
    }
    return s;
}

class PageFile : public ::testing::Test {
  protected:
    std::string dir;
    void SetUp() override
    {
        dir = MakeTempDir("pagefile");
        // The loader builds the file name from this global, so it must match the name used in
        // Write.
        snprintf(extension, sizeof extension, "tst");
        test_clock::Use(0);
    }
    void TearDown() override { PM_Shutdown(); }
    void Write(const std::string &bytes) { WriteFileBytes(dir + "/vswap.tst", bytes); }
    // Loads in a child; returns what it printed (the Quit message) and status.
    ChildResult LoadInChild()
    {
        // The directory is changed before the child starts, because PM_Startup opens the page file
        // by a relative name.
        ScopedCwd cwd(dir);
        return RunChild([] { PM_Startup(); });
    }
    void Load()
    {
        ScopedCwd cwd(dir);
        PM_Startup();
    }
};

TEST_F(PageFile, LaysOutPagesWithPaddingInFrontOfSpritesAndTheLastPage)
{
    // Wall, odd-sized sound page ahead of nothing, sprites after an odd wall? Walls
    // are 4096 bytes, so make the running position odd with a 3-byte sound page.
    std::vector<Page> pages = {{Wall(1)}, {Wall(2)}, {Sprite()}, {Sprite()}, {"abc"}, {SoundInfo(1)}};
    // In memory the sprites start at 8192 and 8216 and "abc" at 8240. It ends at the odd position
    // 8243, so one zero byte is added there and the last page starts at 8244.
    Write(BuildPageFile(pages, 2, 4));
    Load();
    EXPECT_EQ(ChunksInFile, 6u);
    EXPECT_EQ(PMSpriteStart, 2u);
    EXPECT_EQ(PMSoundStart, 4u);
    EXPECT_EQ(PMPages[0], PMPageData);
    EXPECT_EQ(PM_GetPage(1) - PM_GetPage(0), 4096);
    EXPECT_EQ(PM_GetPage(2) - PMPageData, 8192);
    EXPECT_EQ(PM_GetPageSize(2), 24u);
    EXPECT_EQ(PM_GetPageSize(4), 4u) << "the padding byte counts in the span of the page in front";
    EXPECT_EQ((PM_GetPage(5) - PMPageData) % 2, 0);
    EXPECT_EQ(PM_GetPage(5)[-1], 0) << "padding is a zero byte";
    EXPECT_EQ(PMSoundInfoPagePadded, 1);
    EXPECT_EQ(PM_GetPageSize(5), 4u) << "the last page runs to the end of the file";
    EXPECT_EQ(PM_GetEnd(), PM_GetPage(5) + 4);
    EXPECT_EQ(std::string((char *)PM_GetPage(4), 3), "abc");
    // Sprite and sound numbers count from their start pages: sprite 1 is page 2 + 1, and sound 0
    // is page 4.
    EXPECT_EQ(PM_GetSpritePage(1), PM_GetPage(3));
    EXPECT_EQ(PM_GetSoundPage(0), PM_GetPage(4));
}

TEST_F(PageFile, OddSpriteStartGetsAPaddingByte)
{
    std::vector<Page> pages = {{Wall(1) + "x"}, {Sprite()}, {SoundInfo(0) + "0123"}};
    // The 4097-byte first page leaves the sprite at an odd position: refused as a wall
    // would not be, so use it as the only wall of size >= 4096.
    Write(BuildPageFile(pages, 1, 2));
    Load();
    EXPECT_EQ(PM_GetPage(1) - PMPageData, 4098);
    EXPECT_EQ(PM_GetPageSize(0), 4098u);
    // The sprite runs from 4098 to 4122, an even position, so the last page needs no padding of
    // its own.
    EXPECT_EQ(PMSoundInfoPagePadded, 0);
}

TEST_F(PageFile, AbsentPagesHaveNoBytesOfTheirOwn)
{
    Page absent;
    absent.absent = true;
    // A length that must have no effect: if it were used, page 1 would report 77 bytes instead of
    // 0.
    absent.storedLength = 77;
    std::vector<Page> pages = {{Wall(1)}, absent, {Sprite()}, absent, {"abcde"}, {SoundInfo(1)}};
    Write(BuildPageFile(pages, 2, 4));
    Load();
    EXPECT_EQ(PM_GetPageSize(1), 0u);
    EXPECT_EQ(PM_GetPage(1), PM_GetPage(2));
    EXPECT_EQ(PM_GetPageSize(3), 0u);
    EXPECT_EQ(PM_GetPage(3), PM_GetPage(4));
    EXPECT_EQ(PM_GetPageSize(4), 6u) << "5 bytes and the last page's padding";
}

TEST_F(PageFile, StoredLengthIsUsedOnlyInFrontOfAnAbsentPage)
{
    // A page's size normally comes from the distance to the next page's offset. An absent
    // neighbour has offset 0 and gives no distance, so the stored length is needed there.
    Page absent;
    absent.absent = true;
    Page sound{"abcdef"};
    sound.storedLength = 4; // reads only 4 of the 6 bytes because the next page is absent
    Page info{SoundInfo(1)};
    info.storedLength = 999; // ignored: the last page runs to the end of the file
    std::vector<Page> pages = {{Wall(1)}, sound, absent, info};
    std::string file = BuildPageFile(pages, 1, 1);
    Write(file);
    Load();
    EXPECT_EQ(PM_GetPageSize(1), 4u);
    EXPECT_EQ(std::string((char *)PM_GetPage(1), 4), "abcd");
    EXPECT_EQ(PM_GetPageSize(3), 4u);
}

TEST_F(PageFile, IllegalPageNumbersEndTheProgram)
{
    Write(BuildPageFile({{Wall(1)}, {SoundInfo(1)}}, 1, 1));
    // Loaded once in the parent; the children below work on the pages they inherit and need no
    // load of their own.
    Load();
    ScopedCwd cwd(dir);
    EXPECT_EQ(RunChild([] { PM_GetPage(-1); }).out, "PM_GetPage: Tried to access illegal page: -1\n");
    EXPECT_EQ(RunChild([] { PM_GetPage(2); }).out, "PM_GetPage: Tried to access illegal page: 2\n");
    EXPECT_EQ(RunChild([] { PM_GetPageSize(2); }).out, "PM_GetPageSize: Tried to access illegal page: 2\n");
    // The last legal page, as a control: the child returns normally, so the failures above come
    // from the page numbers and not from the setup.
    EXPECT_EQ(RunChild([] { PM_GetPage(1); }).status, 0);
}

TEST_F(PageFile, MissingFileCannotBeOpened)
{
    ChildResult r = LoadInChild();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Can't open vswap.tst!\n\n");
}

std::string SetU32(std::string file, size_t at, uint32_t v)
{
    // The file was passed by value, so the caller's good copy stays intact for the next case.
    Set32(file, at, v);
    return file;
}

struct BadFile {
    const char *name;
    std::string bytes;
    const char *message;
};

std::vector<BadFile> BadFiles()
{
    // These pages start at 30, 4126, 4150 and 4153, and the file is 4157 bytes long. Page p's
    // offset is stored at 6 + 4 * p, which is where the cases patch it.
    std::vector<Page> good = {{Wall(1)}, {Sprite()}, {"abc"}, {SoundInfo(1)}};
    std::string file = BuildPageFile(good, 1, 2);
    uint32_t size = (uint32_t)file.size();
    uint32_t first = 6 + 6 * 4;
    std::vector<BadFile> cases = {
        {"truncated header", file.substr(0, 5), "vswap.tst: the page file's header is truncated!\n"},
        {"truncated offset table", file.substr(0, 20), "vswap.tst: the page file's header is truncated!\n"},
        {"no pages", BuildPageFile({}, 0, 0), "vswap.tst: inconsistent page counts (pages 0, sprites from 0, sounds from 0)!\n"},
        {"sprites after sounds", BuildPageFile(good, 3, 2),
         "vswap.tst: inconsistent page counts (pages 4, sprites from 3, sounds from 2)!\n"},
        {"sounds beyond the pages", BuildPageFile(good, 1, 4),
         "vswap.tst: inconsistent page counts (pages 4, sprites from 1, sounds from 4)!\n"},
        {"offset at the file size", SetU32(file, 6 + 4 * 2, size), nullptr},
        {"offset below the first", SetU32(file, 6 + 4 * 2, first - 1), nullptr},
        {"offsets out of order", SetU32(file, 6 + 4 * 1, first + 4096 + 24 + 2), nullptr},
        {"short wall page", BuildPageFile({{"abc"}, {SoundInfo(1)}}, 1, 1),
         "vswap.tst: wall page 0 holds 3 bytes, not 4096!\n"},
    };
    // These three messages are set by position, so a case inserted ahead of them in the list
    // shifts the indices. Their %u fields are filled in by the test that knows the offsets.
    cases[5].message = "Illegal page offset for page 2: %u (filesize: %u)\n";
    cases[6].message = "Illegal page offset for page 2: %u (filesize: %u)\n";
    // Page 1 is moved to 4152, which is inside the file but behind page 2 at 4150. It passes the
    // range check and fails only on order.
    cases[7].message = "vswap.tst: page 1 at offset %u is out of order or reaches past the file (filesize: %u)!\n";
    return cases;
}

TEST_F(PageFile, InconsistentFilesEndThroughQuitNamingTheProblem)
{
    std::vector<Page> good = {{Wall(1)}, {Sprite()}, {"abc"}, {SoundInfo(1)}};
    uint32_t size = (uint32_t)BuildPageFile(good, 1, 2).size();
    uint32_t first = 6 + 6 * 4;
    for (const BadFile &c : BadFiles()) {
        SCOPED_TRACE(c.name);
        Write(c.bytes);
        ChildResult r = LoadInChild();
        EXPECT_TRUE(r.exited);
        EXPECT_EQ(r.status, 1);
        char expected[256];
        std::string name = c.name;
        // The case names double as keys here: renaming one of these three in BadFiles would send
        // its message to the last branch, with the %u left unfilled.
        if (name == "offset at the file size")
            snprintf(expected, sizeof expected, c.message, size, size);
        else if (name == "offset below the first")
            snprintf(expected, sizeof expected, c.message, first - 1, size);
        else if (name == "offsets out of order")
            snprintf(expected, sizeof expected, c.message, first + 4096 + 24 + 2, size);
        else
            snprintf(expected, sizeof expected, "%s", c.message);
        EXPECT_EQ(r.out, expected);
    }
}

TEST_F(PageFile, AnOffsetEqualToTheFirstIsAccepted)
{
    // Two pages starting at the same place: the first has no bytes of its own.
    std::vector<Page> pages = {{Wall(1)}, {SoundInfo(1)}};
    std::string file = BuildPageFile(pages, 1, 1);
    // Entry 1 of the offset table, at byte 10, is set to 18, the end of the tables and the start
    // of page 0.
    Write(SetU32(file, 6 + 4, 6 + 12));
    ChildResult r = LoadInChild();
    // Page 0 then spans nothing: its size (0) is refused as a wall, not as an offset.
    EXPECT_EQ(r.out.find("Illegal page offset"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("wall page 0 holds 0 bytes"), std::string::npos) << r.out;
}

// A present page of no bytes shares its offset with the page after it; both
// load, the empty one with size 0.
TEST_F(PageFile, ZeroLengthPagesShareTheirOffset)
{
    // Pages 1 and 3 are empty but lie in the sprite range, so the loader has to let a sprite page
    // of size 0 through, although PM_CheckSpritePage refuses one of two bytes.
    std::vector<Page> pages = {{Wall(1)}, {""}, {Sprite()}, {""}, {"abcd"}, {SoundInfo(1)}};
    Write(BuildPageFile(pages, 1, 4));
    ChildResult r = RunChild([&] {
        ScopedCwd cwd(dir);
        PM_Startup();
        printf("%u %u %u %u", PM_GetPageSize(1), PM_GetPageSize(2), PM_GetPageSize(3), PM_GetPageSize(4));
    });
    EXPECT_TRUE(r.exited && r.status == 0) << r.out;
    EXPECT_EQ(r.out, "0 24 0 4");
}

struct BadSprite {
    const char *name;
    std::string bytes;
    const char *problem;
};

TEST(SpritePageCheck, RefusesPagesTheRendererCouldNotDrawSafely)
{
    // Words follow the two column numbers, so the first lands at byte 4. With a single column that
    // word is its post list offset, and 6 points at the word right after it.
    auto make = [](uint16_t first, uint16_t last, std::vector<uint16_t> words) {
        std::string s;
        Put16(s, first);
        Put16(s, last);
        for (uint16_t w : words)
            Put16(s, w);
        return s;
    };
    // Each bad page breaks one rule. In "post cut" the post at byte 6 needs 6 bytes but the page
    // ends at 10. An end word of 130 means row 65, past the limit of 64, while 128 is allowed and
    // fails later because 64 pixels do not fit in a 14-byte page.
    std::vector<BadSprite> cases = {
        {"good", Sprite(), nullptr},
        {"empty column", make(3, 3, {6, 0}), nullptr},
        {"header cut", "ab", "too short for its header"},
        {"first after last", make(5, 4, {0}), "column range outside 0..63"},
        {"column 64", make(63, 64, {0, 0}), "column range outside 0..63"},
        {"table cut", make(0, 9, {0}), "column table runs past the page"},
        {"list outside", make(0, 0, {200}), "post list runs past the page"},
        {"post cut", make(0, 0, {6, 40, 0}), "post runs past the page"},
        {"rows beyond 63", make(0, 0, {6, 130, 0, 0, 0}), "post rows outside 0..63"},
        {"start after end", make(0, 0, {6, 10, 0, 20, 0}), "post rows outside 0..63"},
        {"pixels outside", make(0, 0, {6, 128, 0, 0, 0}), "post pixels outside the page"},
        {"negative base", make(0, 0, {6, 20, (uint16_t)-20, 0, 0}), "post pixels outside the page"},
    };
    for (const BadSprite &c : cases) {
        SCOPED_TRACE(c.name);
        const char *problem = PM_CheckSpritePage((const uint8_t *)c.bytes.data(), (uint32_t)c.bytes.size());
        if (!c.problem)
            EXPECT_EQ(problem, nullptr);
        else {
            ASSERT_NE(problem, nullptr);
            EXPECT_STREQ(problem, c.problem);
        }
    }
}

TEST_F(PageFile, BadSpritePageIsRefusedAtLoad)
{
    std::string bad = Sprite();
    // Replaces the low byte of the little-endian first column, turning 5 into 70. The message then
    // names the page by its number in the file, 1, not by its sprite number, 0.
    bad[0] = 70; // first column 70
    Write(BuildPageFile({{Wall(1)}, {bad}, {SoundInfo(1)}}, 1, 2));
    ChildResult r = LoadInChild();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "vswap.tst: sprite page 1: column range outside 0..63!\n");
}

} // namespace

namespace {

// The built-in sets load, and every sprite page passes the load-time check.
TEST(PageFileBuiltIn, EverySetLoads)
{
#if QD_SECOND_GAME
    const char *sets[] = {"kvd"};
#else
    const char *sets[] = {"hv1", "hv6"};
#endif
    for (const char *set : sets) {
        SCOPED_TRACE(set);
        snprintf(extension, sizeof extension, "%s", set);
        ScopedCwd cwd(SetDir(set));
        // Each set loads in its own child, so nothing stays loaded in the parent between sets, and
        // the results come back as printed numbers.
        ChildResult r = RunChild([] {
            PM_Startup();
            printf("%u %u %u %d", ChunksInFile, PMSpriteStart, PMSoundStart,
                   (int)(PM_GetEnd() - PMPageData) > 0);
        });
        EXPECT_EQ(r.status, 0) << r.out;
        unsigned n = 0, sprites = 0, sounds = 0;
        int nonEmpty = 0;
        // All four numbers must be read before they are compared; otherwise the zeros they start
        // with would be tested.
        ASSERT_EQ(sscanf(r.out.c_str(), "%u %u %u %d", &n, &sprites, &sounds, &nonEmpty), 4) << r.out;
        EXPECT_LT(sprites, sounds);
        EXPECT_LT(sounds, n);
        EXPECT_EQ(nonEmpty, 1);
    }
}

} // namespace
