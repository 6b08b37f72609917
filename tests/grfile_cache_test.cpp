// The graphics file: dictionary, header, picture-size table, chunk cache and
// full-screen pictures, on hand-made files (good and broken) and on the
// built-in data sets.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "child.h"
#include "huff_fixture.h"
#include "hv_main.h"
#include "qd_ca.h"
#include "qd_vh.h"
#include "qd_vl.h"
#include "test_clock.h"

namespace {

#if QD_SECOND_GAME
// The fixture files, graphext and the expected messages take their extension from this one
// constant, so they agree in either build.
const char *kExt = "kvd";
const int kScreenChunk = CREDITSPIC;
#else
const char *kExt = "hv6";
const int kScreenChunk = CREDITSPIC;
#endif
// A chunk ends where the next present offset begins, so the table needs one entry more than there
// are chunks: the last marks the end of the data.
const int kOffsets = NUMCHUNKS + 1;

// Repeatable noise: the salt is stepped by a linear congruential formula and bits 16 to 23 of each
// step become a byte. The same n and salt give the same bytes on each run, while a different salt
// per chunk lets a comparison notice when the wrong chunk was loaded.
hf::Bytes Pattern(size_t n, uint32_t salt)
{
    hf::Bytes b(n);
    for (size_t i = 0; i < n; i++) {
        salt = salt * 1103515245u + 12345u;
        b[i] = (uint8_t)(salt >> 16);
    }
    return b;
}

// A small valid set of chunks: the size table, one font, a few pictures,
// the tiles and one full-screen picture; everything else absent.
struct Fixture {
    std::vector<hf::Chunk> chunks = std::vector<hf::Chunk>(NUMCHUNKS);

    Fixture()
    {
        // Four bytes per picture, a 16-bit width and then a 16-bit height. The default of 8 x 2
        // needs 16 bytes, which is the length of the small pictures set below.
        hf::Bytes table(NUMPICS * 4, 0);
        for (int i = 0; i < NUMPICS; i++) {
            hf::PutS16(table, 4 * i, 8);
            hf::PutS16(table, 4 * i + 2, 2);
        }
        // The table is indexed from the first picture, not from chunk 0, hence the subtraction of
        // STARTPICS.
        hf::PutS16(table, 4 * (kScreenChunk - STARTPICS), 320);
        hf::PutS16(table, 4 * (kScreenChunk - STARTPICS) + 2, 200);
        Set(STRUCTPIC, table);

        std::vector<hf::FontGlyph> glyphs(256);
        // Two pixels wide and, with the font height of 3, six bytes of data. The other 255 glyphs
        // stay empty.
        glyphs['A'] = {2, {1, 0, 1, 1, 0, 1}};
        Set(STARTFONT, hf::FontChunk(3, glyphs));

        Set(STARTPICS, Pattern(16, 1));
        Set(STARTPICS + 1, Pattern(16, 2));
        Set(STARTTILE8, Pattern(TILE8CHUNKSIZE, 3));
        Set(kScreenChunk, Pattern(FULLSCREENSIZE, 4));
        Set(LATCHPICS_LUMP_END, Pattern(5000, 5)); // 8 x 2 used of a longer chunk
    }
    void Set(int chunk, const hf::Bytes &data) { chunks[chunk] = {true, data}; }
    // Changes the table entry alone and leaves the picture's data as it is, so a test can make the
    // two disagree. It writes to chunk 0, where the table has to be, and must run before Files(),
    // which builds the file bytes from the chunks.
    void SetPicSize(int chunk, int w, int h)
    {
        hf::PutS16(chunks[0].data, 4 * (chunk - STARTPICS), w);
        hf::PutS16(chunks[0].data, 4 * (chunk - STARTPICS) + 2, h);
    }
    // A count other than kOffsets gives a header with too few or too many entries, for the tests
    // of the header length.
    hf::GrFiles Files(int offsets = kOffsets) const { return hf::BuildGrFiles(chunks, offsets, STARTTILE8); }
};

std::string WriteFixture(const std::string &name, const hf::GrFiles &files)
{
    std::string dir = MakeTempDir(name);
    hf::WriteGrFiles(dir, kExt, files);
    return dir;
}

void UseExtension(const char *ext)
{
    snprintf(graphext, sizeof(graphext), "%s", ext);
}

// Runs body in a child inside dir with the graphics file set up first.
ChildResult RunWithGrFile(const std::string &dir, const std::function<void()> &body)
{
    // The directory is changed before the child starts, so the child finds the data files by their
    // bare names.
    ScopedCwd cwd(dir);
    return RunChild([&] {
        test_clock::Use(0);
        UseExtension(kExt);
        CAL_SetupGrFile();
        body();
        // Reached only when both the set-up and the body return. A case that ends with an error
        // therefore has the message alone as its output, which lets the tests compare the whole
        // text.
        printf("[done]");
    });
}

} // namespace

TEST(GrFileHuffman, ExpandsWhatTheEncoderWroteAndStopsAtTheSourceEnd)
{
    hf::Bytes data = Pattern(3000, 9);
    // The code table is built from the very data to be encoded, so each byte value that occurs in
    // it has a code.
    hf::Dict d = hf::BuildDict({&data});
    hf::Bytes dict = hf::DictBytes(d);
    hf::Bytes enc = hf::Encode(d, data);
    // The dictionary must supply at least sizeof(nodes) bytes for the copy: 255 nodes of two
    // 16-bit links, 1020 bytes.
    huffnode nodes[255];
    memcpy(nodes, dict.data(), sizeof(nodes));

    hf::Bytes out(data.size());
    EXPECT_TRUE(CAL_HuffExpand(enc.data(), (int32_t)enc.size(), out.data(), (int32_t)out.size(), nodes));
    EXPECT_EQ(out, data);

    // One byte short: the expansion notices instead of reading on.
    hf::Bytes shortsrc(enc.begin(), enc.end() - 1);
    EXPECT_FALSE(CAL_HuffExpand(shortsrc.data(), (int32_t)shortsrc.size(), out.data(), (int32_t)out.size(), nodes));
    // With no source at all, even a single output byte must be refused.
    EXPECT_FALSE(CAL_HuffExpand(enc.data(), 0, out.data(), 1, nodes));

    // A node leading past the 255 nodes ends the expansion too.
    nodes[254].bit0 = nodes[254].bit1 = 256 + 300;
    EXPECT_FALSE(CAL_HuffExpand(enc.data(), (int32_t)enc.size(), out.data(), 4, nodes));
}

// A destination length of zero is not reported through the return value as the other failures are:
// it ends the program, so the call has to run in a child.
TEST(GrFileHuffman, EmptyExpansionEndsTheProgram)
{
    ChildResult r = RunChild([] {
        test_clock::Use(0);
        byte src[4] = {0}, dest[4];
        CAL_HuffExpand(src, 4, dest, 0, grhuffman);
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "length or dest is null!\n");
}

TEST(GrFileCache, SetsUpTheTableAndCachesChunksOnDemand)
{
    Fixture fx;
    // 4 x 4 takes the same 16 bytes as 8 x 2, so the entry still fits its data but can be told
    // from its neighbours when pictable is checked.
    fx.SetPicSize(STARTPICS + 1, 4, 4);
    // Chunk 5 and 6 absent: chunk 4's data runs to the next present offset.
    fx.Set(STARTPICS + 4, Pattern(40, 7));
    std::string dir = WriteFixture("grgood", fx.Files());
    ScopedCwd cwd(dir);
    UseExtension(kExt);

    // Relies on nothing earlier in the process having left a header loaded, which is why tests
    // that set up the file in the parent finish with CA_Shutdown.
    EXPECT_FALSE(CA_GraphicsHeaderLoaded());
    CAL_SetupGrFile();
    ASSERT_TRUE(CA_GraphicsHeaderLoaded());
    EXPECT_EQ(pictable[0].width, 8);
    EXPECT_EQ(pictable[1].width, 4);
    EXPECT_EQ(pictable[1].height, 4);
    EXPECT_EQ(pictable[kScreenChunk - STARTPICS].width, 320);
    EXPECT_EQ(GRFILEPOS(STARTPICS + 2), -1);

    // Asking for an absent chunk is no error; its pointer simply stays null, and callers have to
    // check for that.
    CA_CacheGrChunk(STARTPICS + 2); // absent
    EXPECT_EQ(grsegs[STARTPICS + 2], nullptr);

    CA_CacheGrChunk(STARTPICS);
    ASSERT_NE(grsegs[STARTPICS], nullptr);
    EXPECT_EQ(hf::Bytes(grsegs[STARTPICS], grsegs[STARTPICS] + 16), fx.chunks[STARTPICS].data);
    // A second request must not load the chunk again: pointers already handed out stay good until
    // the chunk is uncached.
    byte *first = grsegs[STARTPICS];
    CA_CacheGrChunk(STARTPICS);
    EXPECT_EQ(grsegs[STARTPICS], first);

    CA_CacheGrChunk(STARTPICS + 4);
    ASSERT_NE(grsegs[STARTPICS + 4], nullptr);
    // The size comes from the length stored with the chunk, not from the picture table. The table
    // still says 8 x 2, or 16 bytes, for this one; data longer than the picture is accepted,
    // shorter data is not.
    EXPECT_EQ(CA_GrChunkSize(STARTPICS + 4), 40);
    EXPECT_EQ(hf::Bytes(grsegs[STARTPICS + 4], grsegs[STARTPICS + 4] + 40), fx.chunks[STARTPICS + 4].data);

    // The tiles carry no length word and always expand to 4608 bytes.
    CA_CacheGrChunk(STARTTILE8);
    ASSERT_EQ(CA_GrChunkSize(STARTTILE8), TILE8CHUNKSIZE);
    EXPECT_EQ(hf::Bytes(grsegs[STARTTILE8], grsegs[STARTTILE8] + TILE8CHUNKSIZE), fx.chunks[STARTTILE8].data);

    // Compressed beyond the scratch buffer's 4096 bytes.
    CA_CacheGrChunk(kScreenChunk);
    ASSERT_EQ(CA_GrChunkSize(kScreenChunk), FULLSCREENSIZE);
    EXPECT_EQ(hf::Bytes(grsegs[kScreenChunk], grsegs[kScreenChunk] + FULLSCREENSIZE), fx.chunks[kScreenChunk].data);

    UNCACHEGRCHUNK(STARTPICS);
    EXPECT_EQ(grsegs[STARTPICS], nullptr);

    // The tiles are still cached here, so this also shows that shutting down releases chunks
    // nobody uncached, besides closing the file and forgetting the header.
    CA_Shutdown();
    EXPECT_FALSE(CA_GraphicsHeaderLoaded());
    EXPECT_EQ(grsegs[STARTTILE8], nullptr);
    EXPECT_EQ(grhandle, -1);
}

TEST(GrFileCache, FinalOffsetMissingMeansTheLastChunkRunsToTheFileEnd)
{
    Fixture fx;
    hf::GrFiles files = fx.Files();
    // Drop the end-of-data offset and every absent offset before it.
    int last = NUMCHUNKS - 1;
    while (!fx.chunks[last].present)
        last--;
    // Offsets are three bytes each, and three bytes of 0xFF mark an entry as absent.
    for (int i = last + 1; i < kOffsets; i++)
        files.head[i * 3] = files.head[i * 3 + 1] = files.head[i * 3 + 2] = 0xFF;
    std::string dir = WriteFixture("grnoend", files);
    ChildResult r = RunWithGrFile(dir, [last] {
        CA_CacheGrChunk(last);
        printf("[%d]", CA_GrChunkSize(last));
    });
    // The text before the first bracket is skipped. The size must equal the original data's, even
    // though the end of the compressed data now has to come from the file's length.
    EXPECT_EQ(r.out.substr(r.out.find('[')), "[" + std::to_string(fx.chunks[last].data.size()) + "][done]");
}

#if !QD_SECOND_GAME
TEST(GrFileCache, HeaderMustHoldTheOffsetsOfTheDataSet)
{
    Fixture fx;
    std::string dir = WriteFixture("grcount", fx.Files(kOffsets - 5));
    // The empty body is never reached: the count is checked during set-up, which ends the program.
    ChildResult r = RunWithGrFile(dir, [] {});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Korvath was not compiled for these data files:\n"
                     "vgahead.hv6 contains a wrong number of offsets (154 instead of 159)!\n\n"
                     "Please check whether you are using the right executable!\n"
                     "(For mod developers: perhaps you forgot to update NUMCHUNKS?)\n");

    // A set with five episodes fewer has as many offsets less.
    ScopedCwd cwd(dir);
    ChildResult ok = RunChild([] {
        test_clock::Use(0);
        UseExtension(kExt);
        // The expected count drops by one for each missing episode: 159 - 5 = 154, just what this
        // header holds.
        numEpisodesMissing = 5;
        CAL_SetupGrFile();
        printf("[ok]");
    });
    EXPECT_EQ(ok.out, "[ok]");

    ChildResult ignored = RunChild([] {
        test_clock::Use(0);
        UseExtension(kExt);
        param_ignorenumchunks = true;
        CAL_SetupGrFile();
        // With the check off, the 154 offsets fill entries 0 to 153. Entry 158, the last, has
        // nothing in the file and must read as absent instead of holding stray data.
        printf("[ok %d]", GRFILEPOS(NUMCHUNKS));
    });
    EXPECT_EQ(ignored.out, "[ok -1]");

    // More offsets than the table holds: the first 159 are used.
    std::string longdir = WriteFixture("grcountlong", fx.Files(kOffsets + 11));
    ScopedCwd cwd2(longdir);
    ChildResult more = RunChild([] {
        test_clock::Use(0);
        UseExtension(kExt);
        param_ignorenumchunks = true;
        CAL_SetupGrFile();
        CA_CacheGrChunk(STARTPICS);
        printf("[ok %d]", grsegs[STARTPICS] != nullptr);
    });
    EXPECT_EQ(more.out, "[ok 1]");
}
#endif

namespace {

// One way to spoil a good file set. The name also becomes the test's name and selects the damage
// that has to be done before the files are built; the function in damage changes the finished
// bytes.
struct BrokenCase {
    const char *name;
    std::function<void(Fixture &, hf::GrFiles &)> damage;
    int chunk;        // chunk to cache after set-up (-1: none)
    // The child's whole expected output. Empty stands for the message about a dictionary that
    // can't be opened.
    std::string message;
};

// Found by GoogleTest through the parameter's type, so it has to stay in the same namespace as
// BrokenCase.
void PrintTo(const BrokenCase &c, std::ostream *os) { *os << c.name; }

std::string Graph(const std::string &rest) { return std::string("vgagraph.") + kExt + ": " + rest + "\n"; }

// Overwrites the first four bytes of a chunk, its expanded length. Not for the tiles, which carry
// no such length.
void SetS32At(hf::GrFiles &f, int chunk, int32_t v) { hf::PutS32(f.graph, f.offsets[chunk], v); }

// Cases with chunk -1 must fail during set-up, the others while caching. The numbers pick the
// check that is hit: a length of 5136 for a 16-byte picture is refused outright, whereas 40 is
// plausible enough to be tried and fails when the compressed data runs out. In the dictionary
// case, byte 4 * 17 + 2 is node 17's second link, and 256 + 255 names node 255, one past the last.
const BrokenCase kBroken[] = {
    {"MissingDictionary", [](Fixture &, hf::GrFiles &f) { f.dict.clear(); }, -1, ""},
    {"ShortDictionary", [](Fixture &, hf::GrFiles &f) { f.dict.resize(1000); }, -1,
     std::string("vgadict.") + kExt + " is too short!\n"},
    {"NodeOutsideTheDictionary", [](Fixture &, hf::GrFiles &f) { hf::PutS16(f.dict, 4 * 17 + 2, 256 + 255); }, -1,
     std::string("vgadict.") + kExt + ": node 17 leads outside the dictionary!\n"},
    {"DataEndsBeforeTheExpandedLength",
     [](Fixture &fx, hf::GrFiles &f) { SetS32At(f, STARTPICS, 17 * 8 + 5000); }, STARTPICS,
     Graph("chunk 3 has a bad expanded length!")},
    {"CompressedDataTooShort",
     [](Fixture &fx, hf::GrFiles &f) { SetS32At(f, STARTPICS + 1, 40); }, STARTPICS + 1,
     Graph("chunk 4 is corrupt!")},
    {"NegativeLength", [](Fixture &, hf::GrFiles &f) { SetS32At(f, STARTPICS, -5); }, STARTPICS,
     Graph("chunk 3 has a bad expanded length!")},
    {"ZeroLength", [](Fixture &, hf::GrFiles &f) { SetS32At(f, STARTPICS, 0); }, STARTPICS,
     "length or dest is null!\n"},
    {"OffsetsOutOfOrder",
     [](Fixture &, hf::GrFiles &f) {
         // One less than the chunk's own start, written low byte first into the next chunk's
         // entry, so that the chunk would end before it begins.
         int32_t a = f.offsets[STARTPICS] - 1;
         f.head[(STARTPICS + 1) * 3] = (uint8_t)a;
         f.head[(STARTPICS + 1) * 3 + 1] = (uint8_t)(a >> 8);
         f.head[(STARTPICS + 1) * 3 + 2] = (uint8_t)(a >> 16);
     },
     STARTPICS, Graph("chunk 3 has its offsets out of order!")},
    {"ChunkPastTheFileEnd", [](Fixture &, hf::GrFiles &f) { f.graph.resize(f.offsets[STARTTILE8] + 10); },
     STARTTILE8, Graph("chunk " + std::to_string(STARTTILE8) + " runs past the end of the file!")},
    {"TableTruncated", [](Fixture &, hf::GrFiles &f) { f.graph.resize(20); }, -1,
     Graph("chunk 0 runs past the end of the file!")},
    {"PictureWidthNotAMultipleOf4", [](Fixture &fx, hf::GrFiles &f) {}, STARTPICS,
     Graph("chunk 3 is a picture of bad size 6x2!")},
    {"PictureShorterThanItsSize", [](Fixture &fx, hf::GrFiles &f) {}, STARTPICS + 1,
     Graph("chunk 4 is shorter than its 8x4 picture!")},
    {"FontGlyphOutsideTheChunk", [](Fixture &fx, hf::GrFiles &f) {}, STARTFONT,
     Graph("chunk 1 is a font whose glyph 65 lies outside it!")},
    {"FontNegativeWidth", [](Fixture &fx, hf::GrFiles &f) {}, STARTFONT,
     Graph("chunk 1 is a font whose glyph 66 lies outside it!")},
};

} // namespace

class GrFileBroken : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(GrFileBroken, EndsWithAMessageNamingTheFileAndChunk)
{
    const BrokenCase &c = GetParam();
    Fixture fx;
    std::string name = c.name;
    // Sizes and fonts are changed ahead of Files(), since afterwards they exist only in compressed
    // form. Here the width breaks the multiple-of-4 rule; the next case claims 8 x 4, or 32 bytes,
    // for a chunk of 16.
    if (name == "PictureWidthNotAMultipleOf4")
        fx.SetPicSize(STARTPICS, 6, 2);
    if (name == "PictureShorterThanItsSize")
        fx.SetPicSize(STARTPICS + 1, 8, 4);
    if (name == "FontGlyphOutsideTheChunk" || name == "FontNegativeWidth") {
        hf::Bytes font = fx.chunks[STARTFONT].data;
        // A font is a 2-byte height, 256 two-byte glyph offsets from byte 2 and 256 one-byte
        // widths from byte 514. Glyph 65 gets an offset that leaves 3 of its 6 bytes outside;
        // glyph 66 gets the width 0xFE, which is -2 as a signed byte.
        if (name == "FontGlyphOutsideTheChunk")
            hf::PutS16(font, 2 + 2 * 'A', (int)font.size() - 3); // 6 bytes from 3 before the end
        else
            font[514 + 'B'] = 0xFE;
        fx.Set(STARTFONT, font);
    }
    hf::GrFiles files = fx.Files();
    c.damage(fx, files);
    std::string dir = MakeTempDir(std::string("grbroken_") + c.name);
    hf::WriteGrFiles(dir, kExt, files);
    // An empty dictionary file could still be opened, so the file itself has to go.
    if (name == "MissingDictionary")
        unlink((dir + "/vgadict." + kExt).c_str());

    int chunk = c.chunk;
    ChildResult r = RunWithGrFile(dir, [chunk] {
        if (chunk >= 0)
            CA_CacheGrChunk(chunk);
    });
    // Checked first, so that a child killed by a signal is not mistaken for one that ended with a
    // message.
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 1);
    std::string expect = c.message.empty() ? std::string("Can't open vgadict.") + kExt + "!\n\n" : c.message;
    EXPECT_EQ(r.out, expect);
}

INSTANTIATE_TEST_SUITE_P(Files, GrFileBroken, ::testing::ValuesIn(kBroken),
                         [](const ::testing::TestParamInfo<BrokenCase> &i) { return std::string(i.param.name); });

namespace {

// The size and window settings are globals that VL_SetVGAPlaneMode works from, so they are set
// before the call. It has to come before anything that draws to screenBuffer.
void StartVideo(unsigned w, unsigned h)
{
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    screenWidth = w;
    screenHeight = h;
    fullscreen = false;
    VL_SetVGAPlaneMode();
}

} // namespace

TEST(GrFileScreen, FullScreenPictureFillsTheTopLeftEnlarged)
{
    Fixture fx;
    std::string dir = WriteFixture("grscreen", fx.Files());
    ScopedCwd cwd(dir);
    const hf::Bytes &pic = fx.chunks[kScreenChunk].data;
    for (unsigned s : {1u, 2u}) {
        StartVideo(320 * s, 240 * s);
        ASSERT_EQ(scaleFactor, s);
        // A known colour everywhere beforehand, so that the rows below the picture can be shown to
        // be untouched.
        SDL_FillRect(screenBuffer, NULL, 7);
        UseExtension(kExt);
        CAL_SetupGrFile();
        CA_CacheScreen(kScreenChunk);
        const byte *pixels = (const byte *)screenBuffer->pixels;
        // Wrong pixels are counted and reported once, as a check per pixel could print tens of
        // thousands of failures.
        int wrong = 0;
        for (unsigned y = 0; y < 200 * s; y++)
            for (unsigned x = 0; x < 320 * s; x++) {
                // Each picture pixel covers s x s screen pixels, so dividing leads back to it. The
                // data is stored as four planes of 16000 bytes, plane px % 4 holding every fourth
                // column, 80 bytes to a row. Pixel (5, 1) is in plane 1 at 16000 + 80 + 1 = 16081.
                unsigned px = x / s, py = y / s;
                if (pixels[y * bufferPitch + x] != pic[(px % 4) * 16000 + py * 80 + px / 4])
                    wrong++;
            }
        EXPECT_EQ(wrong, 0) << "scale " << s;
        // Below the picture the buffer keeps what it had.
        EXPECT_EQ(pixels[(200 * s) * bufferPitch], 7);
        EXPECT_EQ(pixels[(240 * s - 1) * bufferPitch + 320 * s - 1], 7);
        // Without this the second pass would set up the graphics file on top of one that is still
        // loaded.
        CA_Shutdown();
    }
}

TEST(GrFileScreen, ScreenShorterThanAFullPictureEnds)
{
    Fixture fx;
    // A full picture takes 320 * 200 = 64000 bytes, so 5000 expand correctly but are too few to
    // draw.
    fx.Set(kScreenChunk, Pattern(5000, 1));
    hf::GrFiles files = fx.Files();
    std::string dir = WriteFixture("grscreenshort", files);
    // A stored length of 0 is an empty expansion rather than a short one.
    SetS32At(files, kScreenChunk, 0);
    std::string zerodir = WriteFixture("grscreenzero", files);
    const struct {
        std::string dir, message;
    } cases[] = {
        {dir, Graph("chunk " + std::to_string(kScreenChunk) + " is too short for a full-screen picture!")},
        {zerodir, "length or dest is null!\n"},
    };
    for (const auto &c : cases) {
        ChildResult r = RunWithGrFile(c.dir, [] {
            StartVideo(320, 240);
            CA_CacheScreen(kScreenChunk);
        });
        // The message is searched for within the output rather than compared whole, so anything
        // else the child prints does not matter.
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    }
}

// The sets the data-set builder writes at build time.
TEST(GrFileBuiltIn, EveryChunkOfTheBuiltInSetsCaches)
{
#if QD_SECOND_GAME
    const std::vector<std::pair<std::string, int>> sets = {{"kvd", 0}};
#else
    // Each set is paired with its number of missing episodes, which the header's offset count has
    // to match.
    const std::vector<std::pair<std::string, int>> sets = {{"hv1", 5}, {"hv6", 0}};
#endif
    for (const auto &set : sets) {
        std::string dir = SetDir(set.first);
        struct stat st;
        ASSERT_EQ(stat((dir + "/vgahead." + set.first).c_str(), &st), 0) << dir;
        std::string ext = set.first;
        int missing = set.second;
        // The set's own chunks: one offset fewer than the header holds.
        const int chunks = (int)(st.st_size / 3) - 1;
        ScopedCwd cwd(dir);
        ChildResult r = RunChild([&] {
            test_clock::Use(0);
            UseExtension(ext.c_str());
            // Has to be set before CAL_SetupGrFile, which compares the header's length with it.
            numEpisodesMissing = missing;
            StartVideo(640, 480);
            CAL_SetupGrFile();
            int cached = 0;
            for (int c = 0; c < chunks; c++) {
                CA_CacheGrChunk(c);
                if (grsegs[c])
                    cached++;
            }
            // Absent pictures have a null pointer and are passed over; the rest are drawn to show
            // that their data and sizes can be used.
            for (int n = STARTPICS; n < STARTPICS + NUMPICS; n++)
                if (grsegs[n])
                    VWB_DrawPicScaledCoord(0, 0, n);
            CA_CacheScreen(CREDITSPIC);
            LoadLatchMem();
            // Printed last, so finding it proves that the steps above all returned. The count
            // itself is not compared.
            printf("[cached %d]", cached);
        });
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_NE(r.out.find("[cached "), std::string::npos) << r.out;
    }
}

#include "mkdata/mkdata.h"

// The data-set builder's damaged sets end with a message naming the file.
TEST(GrFileBuiltIn, DamagedSetsEndWithAMessage)
{
#if QD_SECOND_GAME
    const mk::SetId set = mk::SetId::KVD;
#else
    const mk::SetId set = mk::SetId::HV6;
#endif
    const std::string ext = mk::SetExt(set);
    // Only the start of the output is given, because the node or chunk number that follows depends
    // on the set's contents.
    const struct {
        mk::Broken damage;
        int status;
        std::string start;
    } cases[] = {
        {mk::Broken::BadHuffmanTree, 1, "vgadict." + ext + ": node "},
#if QD_SECOND_GAME
        {mk::Broken::WrongGraphicsCount, 0, "[done]"}, // reads its 134 offsets without a check
#else
        {mk::Broken::WrongGraphicsCount, 1, "Korvath was not compiled for these data files:\n"},
#endif
        {mk::Broken::TruncatedGraphics, 1, "vgagraph." + ext + ": chunk "},
        {mk::Broken::ShortGraphicsChunk, 1, "vgagraph." + ext + ": chunk 1 "},
    };
    for (const auto &c : cases) {
        std::string dir = MakeTempDir(std::string("grdamaged_") + mk::BrokenName(c.damage));
        ASSERT_TRUE(mk::WriteBrokenSet(dir, set, c.damage));
        ChildResult r = RunWithGrFile(dir, [] {
            // Chunks whose own or following offset is absent are skipped, so a header with too few
            // offsets can run through to the end where its length is not checked.
            for (int chunk = 0; chunk < NUMCHUNKS; chunk++)
                if (GRFILEPOS(chunk) >= 0 && GRFILEPOS(chunk + 1) >= 0)
                    CA_CacheGrChunk(chunk);
        });
        EXPECT_EQ(r.status, c.status) << mk::BrokenName(c.damage) << ": " << r.out;
        EXPECT_EQ(r.out.compare(0, c.start.size(), c.start), 0) << mk::BrokenName(c.damage) << ": " << r.out;
    }
}
