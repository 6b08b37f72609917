// Cache manager: the data files, their decompression and the cached chunks.
#ifndef QD_CA_H
#define QD_CA_H

#include "qd_types.h"

// Data-set extension appended to every file name ("vswap." + "hv6"); written
// once by CheckForEpisodes before the cache starts.
extern char extension[5];
extern char graphext[5];
extern char audioext[5];
extern int32_t numEpisodesMissing;
// From the command line: a graphics header of any size is taken as it is.
extern bool param_ignorenumchunks;

void CA_Shutdown(void);

// Whether the graphics header (its picture-size table) is loaded: decides
// Quit's exit status and whether a clean quit writes the configuration.
bool CA_GraphicsHeaderLoaded(void);

// A data or settings file opened for reading: -1 unless it opens at once
// and is a regular file.
int CA_OpenData(const char *filename);
bool CA_LoadFile(const char *filename, void **buffer);
bool CA_WriteFile(const char *filename, const void *data, int length);
[[noreturn]] void CA_CannotOpen(const char *filename);

/*
=============================================================================

                                MAP FILE

=============================================================================
*/

constexpr int NUMMAPS = 60;
constexpr int MAPPLANES = 2;        // planes loaded: walls and objects
constexpr int MAPPLANEBYTES = 64 * 64 * 2;
constexpr int BUFFERSIZE = 4096;    // shared scratch buffer of the loaders

#pragma pack(push, 1)
struct mapheaderstruct {
    int32_t planestart[3];
    uint16_t planelength[3];
    uint16_t width, height;
    char name[16];
};
#pragma pack(pop)
static_assert(sizeof(mapheaderstruct) == 38, "mapheaderstruct size");

extern mapheaderstruct *mapheaderseg[NUMMAPS];
extern word *mapsegs[MAPPLANES];
extern int mapon;
extern word RLEWtag;
extern int maphandle;
extern byte bufferseg[BUFFERSIZE];

void CA_Startup(void);
void CAL_SetupMapFile(void);
// Each file's half of CA_Shutdown, for harnesses that reload one file.
void CAL_ShutdownMapFile(void);
void CA_CacheMap(int mapnum);

// Both expanders produce length bytes into dest, read at most sourcebytes
// bytes of source, and end through Quit naming the map being loaded when the
// stream is malformed.
void CAL_OrrelExpand(const byte *source, word *dest, int length, int sourcebytes);
void CA_RLEWexpand(const word *source, word *dest, int length, word rlewtag, int sourcebytes);

/*
=============================================================================

                              GRAPHICS FILE

=============================================================================
*/

// Fixed chunk numbers of the graphics file.
#if QD_SECOND_GAME
constexpr int NUMCHUNKS = 133;
constexpr int NUMPICS = 125;
constexpr int STATUSBARPIC = 76;
constexpr int TITLE1PIC = 74;       // upper half of the title
constexpr int TITLE2PIC = 75;       // lower half, drawn at y 80
constexpr int TITLEPALETTE = 131;   // 768 bytes of 6-bit triples
constexpr int PG13PIC = 77;
constexpr int CREDITSPIC = 78;
constexpr int LATCHPICS_LUMP_START = 79;
constexpr int LATCHPICS_LUMP_END = 127;
constexpr int STARTTILE8 = 128;
constexpr int STARTTILE8M = 129;    // masked 8x8 tiles
constexpr int T_DEMO0 = 132;
#else
constexpr int NUMCHUNKS = 158;
constexpr int NUMPICS = 141;
constexpr int STATUSBARPIC = 95;
constexpr int TITLEPIC = 96;
constexpr int PG13PIC = 97;
constexpr int CREDITSPIC = 98;
constexpr int LATCHPICS_LUMP_START = 100;
constexpr int LATCHPICS_LUMP_END = 143;
constexpr int STARTTILE8 = 144;
constexpr int T_HELPART = 147;
constexpr int T_DEMO0 = 148;        // demos 148 .. 151
constexpr int T_ENDART1 = 152;      // one end article per episode, 152 .. 157
#endif
constexpr int STRUCTPIC = 0;        // the picture-size table
constexpr int STARTFONT = 1;        // fonts 1 and 2
constexpr int NUMFONT = 2;
constexpr int STARTPICS = 3;
constexpr int NUMTILE8 = 72;
constexpr int TILE8CHUNKSIZE = NUMTILE8 * 64; // no length word, always this size
constexpr int FULLSCREENSIZE = 64000;         // a 320 x 200 picture

#pragma pack(push, 1)
struct huffnode {
    word bit0, bit1; // below 256: output byte; else node (value - 256)
};
struct picsizestruct {
    int16_t width, height;
};
#pragma pack(pop)
static_assert(sizeof(huffnode) == 4, "huffnode size");
static_assert(sizeof(picsizestruct) == 4, "picsizestruct size");

extern huffnode grhuffman[255];
extern int32_t grstarts[NUMCHUNKS + 1];
extern byte *grsegs[NUMCHUNKS];
extern picsizestruct *pictable;
extern int grhandle;
extern int32_t chunkexplen, chunkcomplen;

void CAL_SetupGrFile(void);
void CAL_ShutdownGrFile(void);
int32_t GRFILEPOS(int index);
void CAL_GetGrChunkLength(int chunk);
// Expands exactly length bytes from at most sourcelength bytes of source;
// returns false when the source runs out (or a code leads nowhere) first.
bool CAL_HuffExpand(const byte *source, int32_t sourcelength, byte *dest, int32_t length,
                    const huffnode *hufftable);
void CA_CacheGrChunk(int chunk);
void CAL_ExpandGrChunk(int chunk, const byte *source, int32_t sourcelength);
void CA_CacheScreen(int chunk);
// A chunk about to be used: one absent from the file, or one the caller
// forgot to cache, ends the program with a message naming it.
const byte *CA_CachedGrChunk(int chunk, const char *user);
// Expanded length of a cached chunk (0 when it is not cached).
int32_t CA_GrChunkSize(int chunk);

// Puts an expanded chunk (a malloc'ed block the cache then owns) in an empty
// slot, as caching it would: for harnesses that feed the game a chunk's
// contents without a graphics file around them.
void CA_SetGrChunk(int chunk, byte *data, int32_t size);
// Frees a cached chunk and clears its slot.
void CA_UncacheGrChunk(int chunk);
#define UNCACHEGRCHUNK(chunk) CA_UncacheGrChunk(chunk)


/*
=============================================================================

                               AUDIO FILE

=============================================================================
*/

// Chunk ranges of the audio file: one effect set per device, the digitized
// placeholders (never loaded; their samples are in the page file), the songs.
#if QD_SECOND_GAME
constexpr int NUMSOUNDS = 81;
constexpr int NUMSNDCHUNKS = 267;
#else
constexpr int NUMSOUNDS = 87;
constexpr int NUMSNDCHUNKS = 288;
#endif
constexpr int STARTPCSOUNDS = 0;
constexpr int STARTADLIBSOUNDS = NUMSOUNDS;
constexpr int STARTDIGISOUNDS = 2 * NUMSOUNDS;
constexpr int STARTMUSIC = 3 * NUMSOUNDS;

#pragma pack(push, 1)
struct Instrument {
    byte mChar, cChar;     // 0x20 / 0x23
    byte mScale, cScale;   // 0x40 / 0x43
    byte mAttack, cAttack; // 0x60 / 0x63
    byte mSus, cSus;       // 0x80 / 0x83
    byte mWave, cWave;     // 0xE0 / 0xE3
    byte nConn;
    byte voice, mode;
    byte unused[3];
};

// An effect chunk's common head; the PC-speaker set is held just as stored.
struct SoundCommon {
    longword length;
    word priority;
};

struct QD_RECORD_ALIGN adlibsoundstruct {
    longword length;       // frequency bytes that follow
    word priority;
    Instrument inst;
    byte block;
    byte data[1];          // length bytes, allocated behind the record
};
#pragma pack(pop)
static_assert(sizeof(Instrument) == 16, "Instrument size");
static_assert(sizeof(SoundCommon) == 6, "SoundCommon size");
static_assert(offsetof(adlibsoundstruct, data) == 23, "adlibsoundstruct layout");
constexpr int ADLIBHEADERSIZE = 23;

extern int32_t *audiostarts;
extern int32_t audiostartscount; // offsets the header holds
extern byte *audiosegs[NUMSNDCHUNKS];
extern int oldsoundmode;
extern int audiohandle;

void CAL_SetupAudioFile(void);
void CAL_ShutdownAudioFile(void);
int CA_CacheAudioChunk(int chunk);
void CA_CacheAdlibSoundChunk(int chunk);
void CA_LoadAllSounds(void);
// The stored size of a chunk, checked against the header and the file.
int32_t CA_AudioChunkSize(int chunk);
// Frees a cached audio chunk and clears its slot.
void CA_UncacheAudioChunk(int chunk);

// Where the audio chunks' memory comes from. Tests put an allocator in its
// place that hands a freed chunk's address straight back, as the C
// library's often does, so that a reload can land on the same address.
struct CAAudioMemory {
    void *(*alloc)(size_t size);
    void (*release)(void *block);
};
extern CAAudioMemory CA_AudioMemory;
extern const CAAudioMemory CA_DefaultAudioMemory;

#endif
