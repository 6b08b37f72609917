// The audio file: header and data file, chunk caching, the effect sets of
// each sound mode, and damaged files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bytes.h"
#include "child.h"
#include "hv_main.h"
#include "mkdata/mkdata.h"
#include "qd_ca.h"
#include "qd_sd.h"
#include "test_clock.h"

namespace {



// Lays out a PC speaker chunk: a 4-byte length, a 2-byte priority, the samples counting up from
// 30, and one closing zero that the length does not count. PcSound(3, 5) gives 4 + 2 + 3 + 1 = 10
// bytes with the samples 30, 31, 32.
Bytes PcSound(uint32_t length, uint16_t priority)
{
    Bytes b;
    Put32(b, length);
    Put16(b, priority);
    for (uint32_t i = 0; i < length; i++)
        b.push_back((uint8_t)(30 + i));
    b.push_back(0);
    return b;
}

// Lays out an AdLib chunk: length, priority, 16 instrument bytes and the block byte, 4 + 2 + 16 +
// 1 = 23 bytes in all, then the frequencies. The length counts the frequencies alone.
Bytes AdlibSound(uint16_t priority, const Bytes &freqs, uint8_t block = 3)
{
    Bytes b;
    Put32(b, (uint32_t)freqs.size());
    Put16(b, priority);
    const uint8_t inst[16] = {0x21, 0x31, 0x10, 0x11, 0xF4, 0xF5, 0x44, 0x45, 1, 2, 9, 9, 9, 9, 9, 9};
    b.insert(b.end(), inst, inst + 16);
    b.push_back(block);
    b.insert(b.end(), freqs.begin(), freqs.end());
    return b;
}

// A complete chunk list for this build: effect n has priority n in both sets.
std::vector<Bytes> Chunks()
{
    // Slots that neither loop below fills stay empty vectors, which is how the digitized
    // placeholders come to have size 0.
    std::vector<Bytes> c(NUMSNDCHUNKS);
    for (int i = 0; i < NUMSOUNDS; i++) {
        // Sizes cycle with i, so neighbouring effects differ in length. The AdLib cases in
        // brokenCases rely on effect 7 having 1 + 7 % 4 = 4 frequency bytes.
        c[STARTPCSOUNDS + i] = PcSound(2 + i % 3, (uint16_t)i);
        c[STARTADLIBSOUNDS + i] = AdlibSound((uint16_t)i, Bytes(1 + i % 4, (uint8_t)(0x40 + i)));
    }
    // A song is a 2-byte length of 8 followed by 8 bytes that start at the low byte of its chunk
    // number, 10 bytes in all.
    for (int s = STARTMUSIC; s < NUMSNDCHUNKS; s++) {
        Bytes song;
        Put16(song, 8);
        for (int k = 0; k < 8; k++)
            song.push_back((uint8_t)(s + k));
        c[s] = song;
    }
    return c;
}

// Returns void because the ASSERT macros need it. A failed assertion leaves this helper but not
// the calling test, which runs on with whatever files exist.
void WriteAudio(const std::string &dir, const std::vector<Bytes> &chunks)
{
    mk::AudioFiles a = mk::BuildAudioFiles(chunks);
    ASSERT_TRUE(mk::WriteFile(dir + "/audiohed.tst", a.head));
    ASSERT_TRUE(mk::WriteFile(dir + "/audiot.tst", a.data));
}


class AudioFile : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override
    {
        test_clock::Use(0);
        // The extension has to be set before CAL_SetupAudioFile, which builds the names
        // audiohed.tst and audiot.tst from it.
        snprintf(audioext, sizeof(audioext), "tst");
        dir = MakeTempDir("audiofile");
    }
    // The audio state is global and would leak into the next test. This also runs after a test
    // that has already shut down, and after tests whose set-up happened in a child process, so
    // CA_Shutdown has to cope with nothing being loaded.
    void TearDown() override
    {
        CA_Shutdown();
        SoundMode = fx_Off;
    }
    // Counts the filled slots of one effect set; each comparison adds 0 or 1, so a complete set
    // gives NUMSOUNDS.
    int CachedIn(int start)
    {
        int n = 0;
        for (int i = 0; i < NUMSOUNDS; i++)
            n += audiosegs[start + i] != NULL;
        return n;
    }
};

TEST_F(AudioFile, HeaderAndChunksLoad)
{
    std::vector<Bytes> chunks = Chunks();
    WriteAudio(dir, chunks);
    ScopedCwd cwd(dir);
    CAL_SetupAudioFile();
    // The header has one offset more than there are chunks: a chunk ends where the next one
    // starts, and the extra entry closes the last.
    EXPECT_EQ(audiostartscount, NUMSNDCHUNKS + 1);
    EXPECT_NE(audiohandle, -1);

    const int song = STARTMUSIC + 2;
    EXPECT_EQ(CA_CacheAudioChunk(song), (int)chunks[song].size());
    ASSERT_NE(audiosegs[song], nullptr);
    EXPECT_EQ(Bytes(audiosegs[song], audiosegs[song] + chunks[song].size()), chunks[song]);

    // A cached chunk is not read again: new file contents do not show.
    byte *before = audiosegs[song];
    // The sizes stay the same, so the offsets already loaded still fit the rewritten data file and
    // a second read would bring in the new bytes.
    std::vector<Bytes> changed = chunks;
    for (uint8_t &b : changed[song])
        b = 0xEE;
    WriteAudio(dir, changed);
    EXPECT_EQ(CA_CacheAudioChunk(song), (int)chunks[song].size());
    EXPECT_EQ(audiosegs[song], before);
    EXPECT_EQ(audiosegs[song][2], chunks[song][2]);

    // The digitized placeholders are empty chunks.
    EXPECT_EQ(CA_AudioChunkSize(STARTDIGISOUNDS), 0);
}

TEST_F(AudioFile, AdlibRecordHoldsTheHeaderFieldsAndFrequencies)
{
    std::vector<Bytes> chunks = Chunks();
    const int c = STARTADLIBSOUNDS + 5;
    // 777 needs both priority bytes, and the zero in the middle shows that the length, not a zero
    // byte, ends the frequencies.
    chunks[c] = AdlibSound(777, {0x11, 0, 0x33}, 0x0D);
    WriteAudio(dir, chunks);
    ScopedCwd cwd(dir);
    CAL_SetupAudioFile();
    CA_CacheAdlibSoundChunk(c);
    const adlibsoundstruct *s = (const adlibsoundstruct *)audiosegs[c];
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->length, 3u);
    EXPECT_EQ(s->priority, 777);
    EXPECT_EQ(s->inst.mChar, 0x21);
    EXPECT_EQ(s->inst.cSus, 0x45);
    EXPECT_EQ(s->inst.cWave, 2);
    EXPECT_EQ(s->block, 0x0D);
    EXPECT_EQ(s->data[0], 0x11);
    EXPECT_EQ(s->data[1], 0);
    EXPECT_EQ(s->data[2], 0x33);
}

TEST_F(AudioFile, EffectSetsFollowTheSoundMode)
{
    WriteAudio(dir, Chunks());
    ScopedCwd cwd(dir);
    CAL_SetupAudioFile();

    SoundMode = fx_AdLib;
    CA_LoadAllSounds();
    EXPECT_EQ(CachedIn(STARTADLIBSOUNDS), NUMSOUNDS);
    EXPECT_EQ(CachedIn(STARTPCSOUNDS), 0);

    // AdLib to PC speaker: the AdLib set goes, the PC set comes.
    SoundMode = fx_PC;
    CA_LoadAllSounds();
    EXPECT_EQ(CachedIn(STARTADLIBSOUNDS), 0);
    EXPECT_EQ(CachedIn(STARTPCSOUNDS), NUMSOUNDS);
    EXPECT_EQ(oldsoundmode, fx_PC);

    // And back: the AdLib set is loaded again.
    SoundMode = fx_AdLib;
    CA_LoadAllSounds();
    EXPECT_EQ(CachedIn(STARTADLIBSOUNDS), NUMSOUNDS);
    EXPECT_EQ(CachedIn(STARTPCSOUNDS), 0);

    // Off keeps the AdLib set (it gives the digitized priorities); a switch
    // from off to PC speaker then holds both sets.
    SoundMode = fx_Off;
    CA_LoadAllSounds();
    EXPECT_EQ(CachedIn(STARTADLIBSOUNDS), NUMSOUNDS);
    // The pointer is compared after the switch to show that the set stayed in place instead of
    // being freed and loaded again.
    byte *kept = audiosegs[STARTADLIBSOUNDS + 3];
    SoundMode = fx_PC;
    CA_LoadAllSounds();
    EXPECT_EQ(CachedIn(STARTADLIBSOUNDS), NUMSOUNDS);
    EXPECT_EQ(CachedIn(STARTPCSOUNDS), NUMSOUNDS);
    EXPECT_EQ(audiosegs[STARTADLIBSOUNDS + 3], kept);

    // Shut-down releases everything cached.
    CA_Shutdown();
    EXPECT_EQ(CachedIn(STARTADLIBSOUNDS), 0);
    EXPECT_EQ(CachedIn(STARTPCSOUNDS), 0);
    EXPECT_EQ(audiohandle, -1);
    EXPECT_EQ(audiostarts, nullptr);
}

TEST_F(AudioFile, BuiltInSetsLoadEveryEffectAndSong)
{
#if QD_SECOND_GAME
    const char *set = "kvd";
    const int songs = 24;
#else
    const char *set = "hv1";
    const int songs = 27;
#endif
    std::string setdir = SetDir(set);
    // Replaces the extension from SetUp, so that the set's own files are opened.
    snprintf(audioext, sizeof(audioext), "%s", set);
    ScopedCwd cwd(setdir);
    CAL_SetupAudioFile();
    SoundMode = fx_AdLib;
    CA_LoadAllSounds();
    EXPECT_EQ(CachedIn(STARTADLIBSOUNDS), NUMSOUNDS);
    SoundMode = fx_PC;
    CA_LoadAllSounds();
    EXPECT_EQ(CachedIn(STARTPCSOUNDS), NUMSOUNDS);
    // A size above 2 means that a song holds more than its length word.
    for (int s = 0; s < songs; s++)
        EXPECT_GT(CA_CacheAudioChunk(STARTMUSIC + s), 2) << "song " << s;
}

// Damaged files end the program with a message naming the problem.
struct BrokenCase {
    const char *name;
    // Runs in the parent before the files are written. They are already built by then, so a change
    // to chunks takes effect only if the function builds files again.
    void (*damage)(std::vector<Bytes> &chunks, mk::AudioFiles &files);
    // Runs in the child after CAL_SetupAudioFile; it is empty where set-up itself is expected to
    // end the program.
    void (*use)();
    const char *message;
};

void LoadAdlib()
{
    SoundMode = fx_AdLib;
    CA_LoadAllSounds();
}

const BrokenCase brokenCases[] = {
    {"missing header", [](std::vector<Bytes> &, mk::AudioFiles &f) { f.head.clear(); }, [] {},
     "Can't open audiohed.tst!"},
    {"offsets out of order",
     [](std::vector<Bytes> &, mk::AudioFiles &f) {
         // Chunk 4 ends before it starts.
         uint32_t v = 3;
         // Entries are 4 bytes wide, so byte 20 begins entry 5, which is both the start of chunk 5
         // and the end of chunk 4.
         memcpy(&f.head[4 * 5], &v, 4);
     },
     [] { CA_CacheAudioChunk(4); }, "audio chunk 4 has its offsets out of order"},
    {"chunk beyond the data file",
     [](std::vector<Bytes> &, mk::AudioFiles &f) { f.data.resize(f.data.size() - 20); },
     [] { CA_CacheAudioChunk(NUMSNDCHUNKS - 1); }, "runs past the end of the data file"},
    {"chunk number out of range", [](std::vector<Bytes> &, mk::AudioFiles &) {},
     [] { CA_CacheAudioChunk(NUMSNDCHUNKS); }, "is not in the header"},
    {"header shorter than the chunk list",
     [](std::vector<Bytes> &, mk::AudioFiles &f) { f.head.resize(4 * (STARTADLIBSOUNDS + 10)); }, LoadAdlib,
     "is not in the header"},
    {"AdLib chunk shorter than its header",
     [](std::vector<Bytes> &c, mk::AudioFiles &f) {
         // 20 bytes are 3 short of the 23 before the frequencies. Building the files again keeps
         // the offsets in step, so the chunk's size is the only thing wrong.
         c[STARTADLIBSOUNDS + 7].resize(20);
         f = mk::BuildAudioFiles(c);
     },
     LoadAdlib, "is too short for an AdLib sound"},
    {"AdLib length beyond its chunk",
     [](std::vector<Bytes> &c, mk::AudioFiles &f) {
         // Byte 0 is the low byte of the length: it now claims 200 while the chunk still carries 4
         // frequencies.
         c[STARTADLIBSOUNDS + 7][0] = 200;
         f = mk::BuildAudioFiles(c);
     },
     LoadAdlib, "holds 4 of its 200 sound bytes"},
};

class AudioFileBroken : public AudioFile, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(AudioFileBroken, EndsWithAMessage)
{
    const BrokenCase &bc = GetParam();
    std::vector<Bytes> chunks = Chunks();
    mk::AudioFiles files = mk::BuildAudioFiles(chunks);
    bc.damage(chunks, files);
    ASSERT_TRUE(mk::WriteFile(dir + "/audiohed.tst", files.head));
    ASSERT_TRUE(mk::WriteFile(dir + "/audiot.tst", files.data));
    // The engine ends the process on these errors, so it runs in a child, and the parent checks
    // for a normal exit with status 1 and the message in the output.
    ChildResult r = RunChild([&] {
        ScopedCwd cwd(dir);
        CAL_SetupAudioFile();
        bc.use();
    });
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find(bc.message), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Files, AudioFileBroken, ::testing::ValuesIn(brokenCases),
                         [](const ::testing::TestParamInfo<BrokenCase> &info) {
                             // GoogleTest accepts only letters, digits and underscores here, so
                             // "missing header" becomes "missing_header". Names must stay distinct
                             // after this replacement.
                             std::string n;
                             for (const char *p = info.param.name; *p; p++)
                                 n += isalnum((unsigned char)*p) ? *p : '_';
                             return n;
                         });

TEST_F(AudioFile, MissingDataFileIsReported)
{
    WriteAudio(dir, Chunks());
    remove((dir + "/audiot.tst").c_str());
    ChildResult r = RunChild([&] {
        ScopedCwd cwd(dir);
        // Set-up alone has to report the missing file; no chunk is requested.
        CAL_SetupAudioFile();
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("Can't open audiot.tst!"), std::string::npos) << r.out;
}

} // namespace
