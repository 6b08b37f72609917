// Sound modes, AdLib effects and QMF music, observed through a recording
// chip while the music hook is driven by hand, buffer by buffer.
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


struct ChipWrite {
    int reg, val;
    long frame; // frames rendered before the write
    bool operator==(const ChipWrite &o) const { return reg == o.reg && val == o.val && frame == o.frame; }
};
std::ostream &operator<<(std::ostream &os, const ChipWrite &w)
{
    return os << "{0x" << std::hex << w.reg << ", 0x" << w.val << std::dec << " @" << w.frame << "}";
}

std::vector<ChipWrite> writes;
std::vector<int> renders;
long framesRendered;

int RecInit(int, int, int) { return 0; }
int RecWrite(int chip, int reg, int val)
{
    EXPECT_EQ(chip, 0);
    writes.push_back({reg, val, framesRendered});
    return 0;
}
void RecUpdate(int chip, int16_t *buf, int n)
{
    for (int i = 0; i < n; i++)
        buf[2 * i] = buf[2 * i + 1] = (int16_t)(framesRendered + i);
    framesRendered += n;
    renders.push_back(n);
}


const uint8_t kInst[16] = {0x21, 0x31, 0x10, 0x11, 0xF4, 0xF5, 0x44, 0x45, 1, 2, 9, 9, 9, 9, 9, 9};

Bytes AdlibSound(uint16_t priority, const Bytes &freqs, uint8_t block, const uint8_t *inst = kInst)
{
    Bytes b;
    Put32(b, (uint32_t)freqs.size());
    Put16(b, priority);
    b.insert(b.end(), inst, inst + 16);
    b.push_back(block);
    b.insert(b.end(), freqs.begin(), freqs.end());
    return b;
}

struct Event {
    int reg, val, delay;
};
Bytes Song(const std::vector<Event> &events, bool lengthWord = true)
{
    Bytes e;
    for (const Event &ev : events) {
        e.push_back((uint8_t)ev.reg);
        e.push_back((uint8_t)ev.val);
        Put16(e, ev.delay);
    }
    Bytes b;
    if (lengthWord)
        Put16(b, (uint32_t)e.size());
    b.insert(b.end(), e.begin(), e.end());
    return b;
}

// Effects used below. Effect n has priority n & ~1 (pairs of equal rank).
constexpr soundnames FX_STEPS = soundnames(10);      // 0x50, rest, 0x60, 0x61
constexpr soundnames FX_SHORT = soundnames(12);      // one byte
constexpr soundnames FX_LOW = soundnames(4);
constexpr soundnames FX_HIGH = soundnames(30);
constexpr soundnames FX_HIGH_TWIN = soundnames(31);
constexpr soundnames FX_ZERO = soundnames(40);       // zero length
constexpr soundnames FX_BADINST = soundnames(42);    // no sustain/release on either operator
enum { SONG_A = 0, SONG_NOLENGTH, SONG_ALLZERO, SONG_KEYS, SONG_LONG, SONG_HUGE };

std::vector<Bytes> Chunks()
{
    std::vector<Bytes> c(NUMSNDCHUNKS);
    for (int i = 0; i < NUMSOUNDS; i++) {
        Bytes pc;
        Put32(pc, 2);
        Put16(pc, i & ~1);
        pc.push_back(1);
        pc.push_back(2);
        c[STARTPCSOUNDS + i] = pc;
        c[STARTADLIBSOUNDS + i] = AdlibSound((uint16_t)(i & ~1), Bytes(6, (uint8_t)(0x20 + i)), 0x02);
    }
    c[STARTADLIBSOUNDS + FX_STEPS] = AdlibSound(FX_STEPS, {0x50, 0, 0x60, 0x61}, 0x0B);
    c[STARTADLIBSOUNDS + FX_SHORT] = AdlibSound(FX_SHORT, {0x70}, 0x01);
    c[STARTADLIBSOUNDS + FX_ZERO] = AdlibSound(FX_ZERO, {}, 0x01);
    uint8_t bad[16];
    memcpy(bad, kInst, 16);
    bad[6] = bad[7] = 0;
    c[STARTADLIBSOUNDS + FX_BADINST] = AdlibSound(FX_BADINST, {1, 2}, 0x01, bad);

    for (int s = STARTMUSIC; s < NUMSNDCHUNKS; s++)
        c[s] = Song({{0x20, 1, 1}});
    c[STARTMUSIC + SONG_A] = Song({{0x20, 1, 0}, {0x21, 2, 2}, {0x22, 3, 0}, {0x23, 4, 1}});
    c[STARTMUSIC + SONG_NOLENGTH] = Song({{0x00, 0x00, 5}, {0x40, 0x3F, 0}}, false);
    c[STARTMUSIC + SONG_ALLZERO] = Song({{0x30, 7, 0}, {0x31, 8, 0}});
    c[STARTMUSIC + SONG_KEYS] = Song({{0xA1, 0x44, 0}, {0xB1, 0x31, 0}, {0xBD, 0xFF, 0}, {0xB8, 0x20, 3},
                                      {0xC1, 0x05, 1}, {0xB2, 0x22, 1}});
    std::vector<Event> lng;
    for (int i = 0; i < 40; i++)
        lng.push_back({0x40 + (i & 15), i, 1});
    c[STARTMUSIC + SONG_LONG] = Song(lng);
    // No length word and 65540 bytes of events: one event more than 64 KiB.
    std::vector<Event> huge = {{0x00, 0x00, 1}};
    for (int i = 1; i < 65540 / 4; i++)
        huge.push_back({0x60, i & 0xFF, 1});
    c[STARTMUSIC + SONG_HUGE] = Song(huge, false);
    return c;
}


// An allocator that gives a freed block back first to the next request of
// its size, most recently freed first, as the C library's caches do, but
// every time: a reloaded chunk lands where the freed one was.
std::vector<void *> reusable;
size_t &BlockSize(void *block) { return *((size_t *)block - 2); }
void *ReuseAlloc(size_t size)
{
    for (size_t i = reusable.size(); i-- > 0;) {
        void *block = reusable[i];
        if (BlockSize(block) == size) {
            reusable.erase(reusable.begin() + (long)i);
            return block;
        }
    }
    size_t *raw = (size_t *)malloc(size + 2 * sizeof(size_t));
    raw[0] = size;
    return raw + 2;
}
void ReuseRelease(void *block) { reusable.push_back(block); }
void DrainReusable()
{
    for (void *block : reusable)
        free((size_t *)block - 2);
    reusable.clear();
}

class SoundAdlib : public ::testing::Test {
protected:
    std::string dir;
    std::vector<Bytes> chunks;

    void SetUp() override
    {
        test_clock::Use(0);
        snprintf(audioext, sizeof(audioext), "tst");
        dir = MakeTempDir("sound_adlib");
        chunks = Chunks();
        mk::AudioFiles a = mk::BuildAudioFiles(chunks);
        ASSERT_TRUE(mk::WriteFile(dir + "/audiohed.tst", a.head));
        ASSERT_TRUE(mk::WriteFile(dir + "/audiot.tst", a.data));
        {
            ScopedCwd cwd(dir);
            CAL_SetupAudioFile();
        }

        SD_Chip = {RecInit, RecWrite, RecUpdate, NULL, NULL};
        AdLibPresent = SoundBlasterPresent = true;
        SoundMode = fx_Off;
        MusicMode = music_Off;
        DigiMode = digi_Off;
        SoundPriority = 0;
        SoundNumber = 0;
        alSound = curAlSound = curAlSoundPtr = NULL;
        soundTimeCounter = EFFECT_TICKS;
        numreadysamples = 0;
        samplesPerMusicTick = 15;
        sqActive = false;
        sqHack = sqHackPtr = NULL;
        DigiPlaying = false;
        for (int i = 0; i < NUMSOUNDS; i++)
            DigiMap[i] = -1;
        writes.clear();
        renders.clear();
        framesRendered = 0;
    }
    void TearDown() override
    {
        SD_Chip = SD_DefaultChip;
        CA_Shutdown();
        CA_AudioMemory = CA_DefaultAudioMemory;
        DrainReusable();
        SoundMode = fx_Off;
        MusicMode = music_Off;
        sqActive = false;
        alSound = curAlSound = NULL;
    }

    void AdlibMode()
    {
        SD_SetSoundMode(fx_AdLib);
        CA_LoadAllSounds();
        writes.clear();
    }
    // One mix buffer of the given number of frames.
    std::vector<int16_t> Mix(int frames)
    {
        std::vector<int16_t> buf(2 * frames + 2, 0x7A7A);
        SDL_QMFMusicPlayer(NULL, (Uint8 *)buf.data(), frames * 4);
        return buf;
    }
    std::vector<ChipWrite> Writes(long from = -1)
    {
        std::vector<ChipWrite> w;
        for (const ChipWrite &x : writes)
            if (x.frame >= from)
                w.push_back(x);
        return w;
    }
    std::vector<int> Regs()
    {
        std::vector<int> r;
        for (const ChipWrite &x : writes)
            r.push_back(x.reg);
        return r;
    }
};

const std::vector<int> kInstRegs = {0x20, 0x40, 0x60, 0x80, 0xE0, 0x23, 0x43, 0x63, 0x83, 0xE3, 0xC0};

TEST_F(SoundAdlib, ModeChangesSilenceChannelZero)
{
    SD_SetSoundMode(fx_AdLib);
    std::vector<int> enter = {0xBD};
    enter.insert(enter.end(), kInstRegs.begin(), kInstRegs.end());
    EXPECT_EQ(Regs(), enter);
    for (const ChipWrite &w : writes)
        EXPECT_EQ(w.val, 0);
    EXPECT_EQ(SoundTable, &audiosegs[STARTADLIBSOUNDS]);

    writes.clear();
    SD_SetSoundMode(fx_AdLib);
    // Same mode: only the stop of the (absent) effect touches the chip.
    EXPECT_EQ(Regs(), std::vector<int>({0xB0}));

    writes.clear();
    SD_SetSoundMode(fx_PC);
    std::vector<int> leave = {0xB0, 0xBD, 0xB0};
    leave.insert(leave.end(), kInstRegs.begin(), kInstRegs.end());
    EXPECT_EQ(Regs(), leave);
    EXPECT_EQ(SoundMode, fx_PC);
    EXPECT_EQ(SoundTable, &audiosegs[STARTPCSOUNDS]);

    SD_SetSoundMode(fx_Off);
    EXPECT_EQ(SoundTable, &audiosegs[STARTADLIBSOUNDS]);

    // Without an AdLib card AdLib falls back to the PC speaker.
    AdLibPresent = false;
    SD_SetSoundMode(fx_AdLib);
    EXPECT_EQ(SoundMode, fx_PC);
    EXPECT_EQ(SoundTable, &audiosegs[STARTPCSOUNDS]);

    // Nor music or digitized sound without their devices.
    EXPECT_FALSE(SD_SetMusicMode(music_AdLib));
    EXPECT_EQ(MusicMode, music_Off);
    SoundBlasterPresent = false;
    SD_SetDigiDevice(digi_SoundBlaster);
    EXPECT_EQ(DigiMode, digi_Off);

    ChildResult r = RunChild([] { SD_SetSoundMode((SDMode)3); });
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("SD_SetSoundMode: Invalid sound mode 3"), std::string::npos) << r.out;
}

TEST_F(SoundAdlib, EffectStepsEveryFifthTickWithRestsAndPitchChanges)
{
    AdlibMode();
    EXPECT_EQ(SD_PlaySound(FX_STEPS), 0);
    std::vector<int> start = {0xB0};
    start.insert(start.end(), kInstRegs.begin(), kInstRegs.end());
    EXPECT_EQ(Regs(), start);
    EXPECT_EQ(writes[1].val, 0x21); // 0x20 from byte 0
    EXPECT_EQ(writes[6].val, 0x31); // 0x23 from byte 1
    EXPECT_EQ(writes[4].val, 0x44); // 0x80 from byte 6
    EXPECT_EQ(writes[5].val, 1);    // 0xE0 from byte 8
    EXPECT_EQ(SD_SoundPlaying(), FX_STEPS);
    writes.clear();

    Mix(400);
    // Block 0x0B: octave 3 and the key-on bit.
    const int block = (3 << 2) | 0x20;
    std::vector<ChipWrite> expect = {
        {0xA0, 0x50, 60}, {0xB0, block, 60}, // ticks 4, 9, 14, 19: frames 60, 135, 210, 285
        {0xB0, 0, 135},                      // a rest keys off
        {0xA0, 0x60, 210}, {0xB0, block, 210},
        {0xA0, 0x61, 285}, {0xB0, block, 285}, // new pitch, no key-off in between
        {0xB0, 0, 285},                        // the last byte ends the effect in its step
    };
    EXPECT_EQ(Writes(), expect);
    EXPECT_EQ(SD_SoundPlaying(), 0);
    EXPECT_EQ(SoundPriority, 0);
    EXPECT_EQ(SoundNumber, 0);
    EXPECT_EQ(alSound, nullptr);
}

TEST_F(SoundAdlib, EffectOfOneByteEndsAtItsFirstStep)
{
    AdlibMode();
    Mix(31); // ticks at 0, 15, 30: the grid has moved on by three ticks
    SD_PlaySound(FX_SHORT);
    writes.clear();
    Mix(100);
    // Ticks 3 and 4 remain before the next step (frame 60).
    std::vector<ChipWrite> expect = {{0xA0, 0x70, 60}, {0xB0, (1 << 2) | 0x20, 60}, {0xB0, 0, 60}};
    EXPECT_EQ(Writes(), expect);
    EXPECT_EQ(SD_SoundPlaying(), 0);
}

TEST_F(SoundAdlib, PriorityDecidesWhichEffectPlays)
{
    AdlibMode();
    SD_PlaySound(FX_HIGH);
    EXPECT_EQ(SoundPriority, FX_HIGH);
    writes.clear();

    // Lower: refused, nothing written, the effect goes on.
    EXPECT_EQ(SD_PlaySound(FX_LOW), 0);
    EXPECT_TRUE(writes.empty());
    EXPECT_EQ(SD_SoundPlaying(), FX_HIGH);

    // Equal: replaces it.
    SD_PlaySound(FX_HIGH_TWIN);
    EXPECT_EQ(SD_SoundPlaying(), FX_HIGH_TWIN);
    EXPECT_FALSE(writes.empty());

    // After the effect ends any effect plays.
    Mix(2000);
    EXPECT_EQ(SD_SoundPlaying(), 0);
    EXPECT_EQ(SoundPriority, 0);
    SD_PlaySound(FX_LOW);
    EXPECT_EQ(SD_SoundPlaying(), FX_LOW);

    SD_StopSound();
    EXPECT_EQ(SD_SoundPlaying(), 0);
    EXPECT_EQ(SoundPriority, 0);
    EXPECT_EQ(writes.back().reg, 0xB0);
    EXPECT_EQ(writes.back().val, 0);
}

// The hook knows an effect by its address. When the set is reloaded, or the
// effect stopped, between two requests, the second must start from its
// first byte even though its chunk sits where the first one's was.
TEST_F(SoundAdlib, EffectAfterReloadOrStopStartsFromItsFirstByte)
{
    const struct {
        const char *between;
        void (*run)();
    } cases[] = {
        {"reload", [] { CA_LoadAllSounds(); }},
        {"stop", [] { SD_StopSound(); }},
    };
    CA_AudioMemory = {ReuseAlloc, ReuseRelease};
    AdlibMode();
    const int block = (3 << 2) | 0x20;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.between);
        soundTimeCounter = EFFECT_TICKS;
        numreadysamples = 0;
        framesRendered = 0;
        SD_PlaySound(FX_STEPS);
        Mix(140); // steps at frames 60 and 135: the first byte, then the rest
        const byte *before = audiosegs[STARTADLIBSOUNDS + FX_STEPS];
        c.run();
        ASSERT_EQ(audiosegs[STARTADLIBSOUNDS + FX_STEPS], before);
        SD_PlaySound(FX_STEPS);
        EXPECT_EQ(SD_SoundPlaying(), FX_STEPS);
        writes.clear();
        Mix(400);
        std::vector<ChipWrite> expect = {
            {0xA0, 0x50, 210}, {0xB0, block, 210}, {0xB0, 0, 285},   {0xA0, 0x60, 360},
            {0xB0, block, 360}, {0xA0, 0x61, 435}, {0xB0, block, 435}, {0xB0, 0, 435},
        };
        EXPECT_EQ(Writes(), expect);
        EXPECT_EQ(SD_SoundPlaying(), 0);
    }
}

TEST_F(SoundAdlib, PcSpeakerModeKeepsOnlyThePriority)
{
    SD_SetSoundMode(fx_PC);
    CA_LoadAllSounds();
    writes.clear();
    EXPECT_EQ(SD_PlaySound(FX_HIGH), 0);
    EXPECT_EQ(SD_SoundPlaying(), 0);
    EXPECT_EQ(SoundNumber, FX_HIGH);
    SD_PlaySound(FX_LOW);
    EXPECT_EQ(SoundNumber, FX_HIGH); // refused: the priority stays until cleared
    SD_StopSound();
    SD_PlaySound(FX_LOW);
    EXPECT_EQ(SoundNumber, FX_LOW);
    Mix(500);
    EXPECT_EQ(SoundNumber, FX_LOW); // nothing steps in this mode
    EXPECT_TRUE(writes.empty());

    EXPECT_EQ(SD_PlaySound(soundnames(-1)), 0);
    SD_SetSoundMode(fx_Off);
    EXPECT_EQ(SD_PlaySound(FX_HIGH), 0);
}

TEST_F(SoundAdlib, BadEffectsEndTheProgram)
{
    struct Case {
        std::function<void()> play;
        const char *message;
    } cases[] = {
        {[] { SD_PlaySound(FX_ZERO); }, "SD_PlaySound() - Zero length sound"},
        {[] { SD_PlaySound(FX_BADINST); }, "SDL_ALPlaySound() - Bad instrument"},
        {[] {
             CA_UncacheAudioChunk(STARTADLIBSOUNDS + 7);
             SD_PlaySound(soundnames(7));
         },
         "SD_PlaySound() - Uncached sound"},
        {[] { SD_PlaySound(soundnames(NUMSOUNDS)); }, "SD_PlaySound: bad sound number"},
    };
    AdlibMode();
    for (const Case &c : cases) {
        ChildResult r = RunChild(c.play);
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    }
}

TEST_F(SoundAdlib, HookRendersInTickSizedPiecesAcrossBuffers)
{
    Mix(128);
    // 8 whole ticks of 15 frames and 8 frames of a ninth...
    EXPECT_EQ(renders, std::vector<int>({15, 15, 15, 15, 15, 15, 15, 15, 8}));
    EXPECT_EQ(numreadysamples, 7);
    renders.clear();
    std::vector<int16_t> buf = Mix(128);
    // ...whose other 7 come first in the next buffer.
    EXPECT_EQ(renders.front(), 7);
    EXPECT_EQ(framesRendered, 256);
    // The whole buffer is filled, with nothing written past it.
    EXPECT_EQ(buf[0], 128);
    EXPECT_EQ(buf[255], 255);
    EXPECT_EQ(buf[256], 0x7A7A);
}

TEST_F(SoundAdlib, MusicEventsFallOnTickBoundariesAndLoop)
{
    ASSERT_TRUE(SD_SetMusicMode(music_AdLib));
    SD_StartMusic(STARTMUSIC + SONG_A);
    EXPECT_TRUE(SD_MusicPlaying());
    writes.clear();
    Mix(90);
    std::vector<ChipWrite> expect = {
        {0x20, 1, 0},  {0x21, 2, 0},  // delay 0: same tick; then 2 ticks
        {0x22, 3, 30}, {0x23, 4, 30}, // last event: the song starts over after this tick
        {0x20, 1, 45}, {0x21, 2, 45}, {0x22, 3, 75}, {0x23, 4, 75},
    };
    EXPECT_EQ(Writes(), expect);
}

TEST_F(SoundAdlib, SongWithoutLengthWordStartsAtItsFirstByte)
{
    SD_SetMusicMode(music_AdLib);
    SD_StartMusic(STARTMUSIC + SONG_NOLENGTH);
    writes.clear();
    Mix(90);
    std::vector<ChipWrite> expect = {{0x00, 0x00, 0}, {0x40, 0x3F, 75}};
    EXPECT_EQ(Writes(), expect);
}

TEST_F(SoundAdlib, SongLengthIsSixteenBitsInTheSecondGame)
{
    SD_SetMusicMode(music_AdLib);
    SD_StartMusic(STARTMUSIC + SONG_HUGE);
    writes.clear();
    Mix(30);
#if QD_SECOND_GAME
    // 65540 modulo 65536: the song is its first event alone.
    std::vector<ChipWrite> expect = {{0x00, 0x00, 0}, {0x00, 0x00, 15}};
#else
    std::vector<ChipWrite> expect = {{0x00, 0x00, 0}, {0x60, 0x01, 15}};
#endif
    EXPECT_EQ(Writes(), expect);
}

TEST_F(SoundAdlib, SongOfZeroDelaysRepeatsEveryTick)
{
    SD_SetMusicMode(music_AdLib);
    SD_StartMusic(STARTMUSIC + SONG_ALLZERO);
    writes.clear();
    Mix(45);
    std::vector<ChipWrite> expect = {{0x30, 7, 0}, {0x31, 8, 0}, {0x30, 7, 15},
                                     {0x31, 8, 15}, {0x30, 7, 30}, {0x31, 8, 30}};
    EXPECT_EQ(Writes(), expect);
    // Right after a wrap the position is the song's start.
    EXPECT_EQ(SD_MusicOff(), 0);
}

TEST_F(SoundAdlib, EffectStepComesBeforeTheMusicOfItsTick)
{
    AdlibMode();
    SD_SetMusicMode(music_AdLib);
    SD_StartMusic(STARTMUSIC + SONG_ALLZERO);
    SD_PlaySound(FX_SHORT);
    writes.clear();
    Mix(61);
    std::vector<ChipWrite> at60 = Writes(60);
    ASSERT_EQ(at60.size(), 5u);
    EXPECT_EQ(at60[0].reg, 0xA0);
    EXPECT_EQ(at60[3].reg, 0x30);
}

TEST_F(SoundAdlib, MusicOffKeysEverythingUpAndReturnsThePosition)
{
    SD_SetMusicMode(music_AdLib);
    SD_StartMusic(STARTMUSIC + SONG_LONG);
    Mix(15 * 5); // five events taken
    writes.clear();
    EXPECT_EQ(SD_MusicOff(), 10); // words: two per event
    EXPECT_FALSE(SD_MusicPlaying());
    std::vector<int> off = {0xBD, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA};
    EXPECT_EQ(Regs(), off);
    writes.clear();
    Mix(100);
    EXPECT_TRUE(writes.empty());

    // With music off the position is kept, and nothing more is written.
    SD_SetMusicMode(music_Off);
    writes.clear();
    EXPECT_EQ(SD_MusicOff(), 10);
    EXPECT_TRUE(writes.empty());
    SD_StartMusic(STARTMUSIC + SONG_A);
    EXPECT_FALSE(SD_MusicPlaying());
}

TEST_F(SoundAdlib, ContinueMusicReplaysSetupWithKeysUp)
{
    SD_SetMusicMode(music_AdLib);
    SD_StartMusic(STARTMUSIC + SONG_KEYS);
    writes.clear();
    SD_ContinueMusic(STARTMUSIC + SONG_KEYS, 10); // five events
    std::vector<ChipWrite> expect = {
        {0xBD, 0, 0},    {0xB1, 0, 0},    {0xB2, 0, 0},    {0xB3, 0, 0},    {0xB4, 0, 0},    {0xB5, 0, 0},
        {0xB6, 0, 0},    {0xB7, 0, 0},    {0xB8, 0, 0},    {0xB9, 0, 0},    {0xBA, 0, 0}, // SD_MusicOff
        {0xA1, 0x44, 0}, {0xB1, 0x11, 0}, {0xBD, 0xE0, 0}, {0xB8, 0x00, 0}, {0xC1, 0x05, 0},
    };
    EXPECT_EQ(Writes(), expect);
    EXPECT_TRUE(SD_MusicPlaying());
    writes.clear();
    Mix(15);
    // Play goes on with the sixth event, at once.
    EXPECT_EQ(Writes(), std::vector<ChipWrite>({{0xB2, 0x22, 0}}));

    // Offset 0 replays nothing and plays from the start.
    SD_ContinueMusic(STARTMUSIC + SONG_KEYS, 0);
    writes.clear();
    Mix(1);
    EXPECT_EQ(Writes().front(), (ChipWrite{0xA1, 0x44, 15}));

    ChildResult r = RunChild([] { SD_ContinueMusic(STARTMUSIC + SONG_KEYS, 12); });
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("SD_StartMusic: Illegal startoffs provided!"), std::string::npos) << r.out;
}

TEST_F(SoundAdlib, SongLongerThanItsChunkIsRefused)
{
    std::vector<Bytes> broken = chunks;
    Bytes &song = broken[STARTMUSIC + SONG_A];
    song[0] = (uint8_t)(song.size() - 1); // one byte more than the chunk has after the length word
    mk::AudioFiles a = mk::BuildAudioFiles(broken);
    std::string brokendir = MakeTempDir("sound_adlib_broken");
    ASSERT_TRUE(mk::WriteFile(brokendir + "/audiohed.tst", a.head));
    ASSERT_TRUE(mk::WriteFile(brokendir + "/audiot.tst", a.data));
    ChildResult r = RunChild([&] {
        CA_Shutdown();
        ScopedCwd cwd(brokendir);
        CAL_SetupAudioFile();
        SD_SetMusicMode(music_AdLib);
        SD_StartMusic(STARTMUSIC + SONG_A);
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("is shorter than its 17 bytes of events"), std::string::npos) << r.out;

    // A length of exactly the chunk less 2 plays.
    SD_SetMusicMode(music_AdLib);
    SD_StartMusic(STARTMUSIC + SONG_A);
    EXPECT_EQ(sqHackSeqLen, 16);
}

} // namespace
