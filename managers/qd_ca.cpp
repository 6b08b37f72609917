/*
 * Opens the game's map, graphics and audio files and expands their contents into memory. Start-up
 * reads the offset tables and keeps the data files open; later cache calls look up an offset, read
 * the packed bytes into the shared scratch buffer or an allocation, expand them and store the
 * result in a table slot. Setup therefore has to come before caching, and shut-down closes the
 * files and frees the slots. The scratch buffer's contents last just until the next loader uses
 * it. Damaged data ends in Quit, which does not return, with a message that names the culprit.
 */
#include "qd_ca.h"

#include "qd_sd.h"
#include "qd_vl.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

// File name suffixes for maps, graphics and audio, of at most four characters; they must be filled
// in before CA_Startup builds the names.
char extension[5];
char graphext[5];
char audioext[5];
// Lowers the number of offsets expected in the first game's graphics header.
int32_t numEpisodesMissing = 0;
bool param_ignorenumchunks = false;

/*
=============================================================================

                             FILE ROUTINES

=============================================================================
*/

void CA_CannotOpen(const char *filename)
{
    Quit("Can't open %s!\n", filename);
}

// Returns a handle that the caller closes, or -1 for anything but a regular file that can be
// opened.
int CA_OpenData(const char *filename)
{
    // Without O_NONBLOCK a FIFO in a file's place would hold the open for
    // good; a directory or a device has no length to read by.
    int handle = open(filename, O_RDONLY | O_NONBLOCK);
    if (handle == -1)
        return -1;
    struct stat st;
    if (fstat(handle, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(handle);
        return -1;
    }
    // The flag was needed for the open alone, so it is taken off again before the handle is used
    // for reading.
    fcntl(handle, F_SETFL, fcntl(handle, F_GETFL) & ~O_NONBLOCK);
    return handle;
}

// When the open fails, *buffer is left untouched. After that it holds an allocation that belongs
// to the caller, even if the result is false. An empty file counts as a failure.
bool CA_LoadFile(const char *filename, void **buffer)
{
    int handle = CA_OpenData(filename);
    if (handle == -1)
        return false;
    off_t size = lseek(handle, 0, SEEK_END);
    lseek(handle, 0, SEEK_SET);
    // One spare byte keeps malloc(0) from failing on an empty file.
    *buffer = malloc(size > 0 ? (size_t)size : 1);
    CHECKMALLOCRESULT(*buffer);
    ssize_t got = read(handle, *buffer, (size_t)size);
    close(handle);
    // A failed or short read would hand the caller an unfilled buffer.
    return got > 0 && got == size;
}

// Opened without truncation: a longer old file keeps its tail, which readers
// ignore because every written format carries its own length.
bool CA_WriteFile(const char *filename, const void *data, int length)
{
    int handle = open(filename, O_CREAT | O_WRONLY, 0644);
    if (handle == -1)
        return false;
    ssize_t written = write(handle, data, (size_t)length);
    close(handle);
    // A partial write counts as a failure, and so does a length of zero.
    return written > 0 && written == length;
}

/*
=============================================================================

                                MAP FILE

=============================================================================
*/

mapheaderstruct *mapheaderseg[NUMMAPS];
// One buffer per plane, allocated at setup and overwritten by each CA_CacheMap, so pointers into
// it stay valid across maps but their contents change.
word *mapsegs[MAPPLANES];
// The map last cached in full, or -1 before the first.
int mapon = -1;
word RLEWtag;
int maphandle = -1;
// Scratch space shared by the map, graphics and audio loaders.
byte bufferseg[BUFFERSIZE];

// Map and plane being expanded, so that a corrupt stream names its map.
static int cachingmap = -1;
static int cachingplane = -1;

[[noreturn]] static void CAL_CorruptMap(const char *what)
{
    Quit("Map %d is corrupt (plane %d): %s!\n", cachingmap, cachingplane, what);
}

void CAL_SetupMapFile(void)
{
    char fname[32];
    snprintf(fname, sizeof(fname), "maphead.%s", extension);
    int handle = CA_OpenData(fname);
    if (handle == -1)
        CA_CannotOpen(fname);
    // A short header file leaves the missing offsets negative: no such map.
    byte head[2 + 4 * NUMMAPS];
    memset(head, 0xFF, sizeof(head));
    ssize_t got = read(handle, head, sizeof(head));
    close(handle);
    if (got < 2)
        Quit("%s is too short!\n", fname);
    // The header file starts with the word that marks runs in the map planes, followed by a
    // four-byte offset for each map.
    RLEWtag = QD_ReadU16(head);

    snprintf(fname, sizeof(fname), "gamemaps.%s", extension);
    maphandle = CA_OpenData(fname);
    if (maphandle == -1)
        CA_CannotOpen(fname);

    for (int i = 0; i < NUMMAPS; i++) {
        int32_t pos = QD_ReadS32(head + 2 + 4 * i);
        if (pos < 0) {
            mapheaderseg[i] = NULL;
            continue;
        }
#if QD_SECOND_GAME
        byte raw[40];
#else
        byte raw[38];
#endif
        // A header beyond the file's end reads as zero lengths, which the
        // loader refuses with a message.
        memset(raw, 0, sizeof(raw));
        if (lseek(maphandle, pos, SEEK_SET) == pos) {
            // A short read keeps the zeroes behind the bytes it got; a failed one is zeroed again
            // as a whole.
            if (read(maphandle, raw, sizeof(raw)) < 0)
                memset(raw, 0, sizeof(raw));
        }
        mapheaderstruct *header = (mapheaderstruct *)malloc(sizeof(mapheaderstruct));
        CHECKMALLOCRESULT(header);
        // Three four-byte plane offsets come first, then three two-byte lengths from byte 12, the
        // width at 18, the height at 20 and the name from 22. Fields are picked out by position,
        // so padding in the struct does not matter.
        for (int p = 0; p < 3; p++) {
            header->planestart[p] = QD_ReadS32(raw + 4 * p);
            header->planelength[p] = QD_ReadU16(raw + 12 + 2 * p);
        }
        header->width = QD_ReadU16(raw + 18);
        header->height = QD_ReadU16(raw + 20);
        memcpy(header->name, raw + 22, sizeof(header->name));
        mapheaderseg[i] = header;
    }

    for (int p = 0; p < MAPPLANES; p++) {
        mapsegs[p] = (word *)malloc(MAPPLANEBYTES);
        CHECKMALLOCRESULT(mapsegs[p]);
    }
}

// Handle and pointers are reset as they are released, so a second call finds nothing left to do.
void CAL_ShutdownMapFile(void)
{
    if (maphandle != -1) {
        close(maphandle);
        maphandle = -1;
    }
    for (int i = 0; i < NUMMAPS; i++) {
        free(mapheaderseg[i]);
        mapheaderseg[i] = NULL;
    }
    for (int p = 0; p < MAPPLANES; p++) {
        free(mapsegs[p]);
        mapsegs[p] = NULL;
    }
}

// First stage of map expansion: a stream of words in which a high byte of 0xA7 or 0xA8 marks a
// copy of earlier output and the low byte gives its count in words. Other words are taken as they
// are. The length is in bytes of output and sourcebytes bounds the input. For example, the bytes
// 03 A7 04 after ten written words copy three words from four back, which are words 6 to 8.
void CAL_OrrelExpand(const byte *source, word *dest, int length, int sourcebytes)
{
    const byte *in = source;
    const byte *inend = source + (sourcebytes > 0 ? sourcebytes : 0);
    word *out = dest;
    // An odd last byte of the length is dropped.
    int words = length / 2;

    while (words > 0) {
        if (inend - in < 2)
            CAL_CorruptMap("compressed data ends early");
        word w = (word)(in[0] | (in[1] << 8));
        in += 2;
        unsigned tag = w >> 8;
        unsigned count = w & 0xFF;
        int written = (int)(out - dest);

        if (tag == 0xA7 || tag == 0xA8) {
            // A plain word whose high byte looks like a tag is stored with count 0 and its low
            // byte after it: 00 A7 12 gives 0xA712.
            if (count == 0) {
                // Escaped literal: the next byte is the low byte.
                if (inend - in < 1)
                    CAL_CorruptMap("compressed data ends early");
                *out++ = (word)((tag << 8) | *in++);
                words--;
                continue;
            }
            const word *from;
            if (tag == 0xA7) {
                if (inend - in < 1)
                    CAL_CorruptMap("compressed data ends early");
                int distance = *in++;
                // The count is taken off before anything is copied, so a run too long for the
                // space left ends the expansion with no word of it written. The caller's buffer
                // keeps whatever it held from there on.
                words -= (int)count;
                if (words < 0)
                    return;
                // Distance 0 would read words not yet written, and one above the written count
                // would read before the buffer.
                if (distance == 0 || distance > written)
                    CAL_CorruptMap("near copy reaches before the output");
                from = out - distance;
            } else {
                if (inend - in < 2)
                    CAL_CorruptMap("compressed data ends early");
                // Unlike the near copy's distance, this counts words from the start of the output.
                int offset = in[0] | (in[1] << 8);
                in += 2;
                words -= (int)count;
                if (words < 0)
                    return;
                // Copied one word at a time, so a copy may run on into the
                // words it writes itself, but it must start inside them.
                if (offset >= written)
                    CAL_CorruptMap("far copy beyond the output written");
                from = dest + offset;
            }
            // A near copy with distance 1 and count 5 repeats the last word five times, which
            // works because each word is written before the next is read. A block copy would break
            // this.
            while (count--)
                *out++ = *from++;
        } else {
            *out++ = w;
            words--;
        }
    }
}

// Second stage: words pass through unchanged except the tag, which is followed by a count and a
// value. Tag, 3, 7 gives 7, 7, 7. Both length and sourcebytes are in bytes. A data word equal to
// the tag has to be stored as a run itself.
void CA_RLEWexpand(const word *source, word *dest, int length, word rlewtag, int sourcebytes)
{
    const word *in = source;
    const word *inend = source + (sourcebytes > 0 ? sourcebytes / 2 : 0);
    word *out = dest;
    word *end = dest + (length > 0 ? length / 2 : 0);

    do {
        if (inend - in < 1)
            CAL_CorruptMap("run-length data ends early");
        word value = *in++;
        if (value != rlewtag) {
            // Matters for the first pass alone: the loop body runs once even when the destination
            // has no room.
            if (out < end)
                *out++ = value;
        } else {
            if (inend - in < 2)
                CAL_CorruptMap("run-length data ends early");
            // A count of zero writes nothing, yet still uses up three input words, so the loop
            // ends at the input's end at the latest.
            word count = *in++;
            value = *in++;
            // A run never writes past the end; the rest of it is dropped.
            for (unsigned i = 0; i < count && out < end; i++)
                *out++ = value;
        }
    } while (out < end);
}

// Expands each plane in two stages through a temporary buffer into its fixed place in mapsegs. The
// planes of the previous map are overwritten.
void CA_CacheMap(int mapnum)
{
    if (mapnum < 0 || mapnum >= NUMMAPS || !mapheaderseg[mapnum])
        Quit("CA_CacheMap: map %d does not exist!\n", mapnum);
    cachingmap = mapnum;
    const mapheaderstruct *header = mapheaderseg[mapnum];

    for (int plane = 0; plane < MAPPLANES; plane++) {
        cachingplane = plane;
        int32_t pos = header->planestart[plane];
        int compressed = header->planelength[plane];
        // The plane begins with a two-byte length, so fewer bytes cannot be valid. Headers that
        // could not be read have zero here and stop at this test.
        if (compressed < 2)
            CAL_CorruptMap("compressed length below 2");

        byte *source = compressed <= BUFFERSIZE ? bufferseg : (byte *)malloc(compressed);
        CHECKMALLOCRESULT(source);
        if (lseek(maphandle, pos, SEEK_SET) != pos || read(maphandle, source, compressed) != compressed)
            CAL_CorruptMap("plane lies beyond the end of the map file");

        // This is the size in bytes after the first stage, not that of the finished plane.
        int expanded = QD_ReadU16(source);
        if (expanded < 2)
            CAL_CorruptMap("expanded length below 2");
        // Zeroed, so that an expansion stopped short leaves defined words.
        word *buffer = (word *)calloc((expanded + 1) / 2, sizeof(word));
        CHECKMALLOCRESULT(buffer);
        CAL_OrrelExpand(source + 2, buffer, expanded, compressed - 2);
        // The first word of the intermediate data is skipped, and the fixed plane size is used as
        // the output length; hence also the 2 taken off the input size.
        CA_RLEWexpand(buffer + 1, mapsegs[plane], MAPPLANEBYTES, RLEWtag, expanded - 2);
        free(buffer);
        if (source != bufferseg)
            free(source);
    }
    // Reached once the planes are complete, so mapon does not name a map that is half loaded.
    cachingmap = cachingplane = -1;
    mapon = mapnum;
}

/*
=============================================================================

                              GRAPHICS FILE

=============================================================================
*/

huffnode grhuffman[255];
// File offsets, with -1 for a chunk the file lacks. The extra entry at the end gives the last
// chunk its end.
int32_t grstarts[NUMCHUNKS + 1];
// Expanded chunks, owned by this table; NULL means not cached.
byte *grsegs[NUMCHUNKS];
picsizestruct *pictable = NULL;
int grhandle = -1;
// Results of the last CAL_GetGrChunkLength call.
int32_t chunkexplen, chunkcomplen;

static int32_t grsegsize[NUMCHUNKS];
static int64_t grfilesize;
static char grfilename[32];

constexpr int GRHEADOFFSETS = NUMCHUNKS + 1;
// Decoding starts at the last of the 255 nodes.
constexpr int HUFFROOT = 254;

[[noreturn]] static void CAL_BadGrChunk(int chunk, const char *what)
{
    Quit("%s: chunk %i %s!", grfilename, chunk, what);
}

// Index NUMCHUNKS is allowed, being the end offset. Callers must handle -1 for an absent chunk.
int32_t GRFILEPOS(int index)
{
    if (index < 0 || index >= GRHEADOFFSETS)
        Quit("GRFILEPOS: chunk %i is out of range!", index);
    return grstarts[index];
}

// A chunk's data ends where the next present chunk starts; when the header
// holds no further offset at all, it runs to the end of the file.
static int64_t CAL_NextGrFilePos(int chunk)
{
    // With offsets 100, -1 and 250, the first chunk ends at 250.
    for (int i = chunk + 1; i < GRHEADOFFSETS; i++)
        if (grstarts[i] != -1)
            return grstarts[i];
    return grfilesize;
}

[[noreturn]] static void CAL_EmptyExpansion(void)
{
    Quit("length or dest is null!");
}

// Walks the tree bit by bit, lowest bit of a byte first. A node value below 256 is an output byte
// and sends the walk back to the root; a higher one leads to node value - 256, so 300 means node
// 44. False means that the source ran out or a link left the table. Input left over once length
// bytes are written is ignored.
bool CAL_HuffExpand(const byte *source, int32_t sourcelength, byte *dest, int32_t length,
                    const huffnode *hufftable)
{
    if (!dest || length <= 0)
        CAL_EmptyExpansion();

    const huffnode *headptr = hufftable + HUFFROOT;
    const huffnode *node = headptr;
    byte *destend = dest + length;
    int32_t pos = 0;
    unsigned val = 0, mask = 0;

    for (;;) {
        if (!mask) {
            // The next byte is fetched only when its first bit is needed.
            if (pos >= sourcelength)
                return false;
            val = source[pos++];
            mask = 1;
        }
        word nodeval = (val & mask) ? node->bit1 : node->bit0;
        // After the eighth bit the shift leaves zero, which makes the next round fetch a new byte.
        mask = (mask << 1) & 0xFF;
        if (nodeval < 256) {
            *dest++ = (byte)nodeval;
            if (dest == destend)
                return true;
            node = headptr;
        } else {
            nodeval -= 256;
            // Index 255 is already outside the table, although a word could hold far more.
            if (nodeval >= 255)
                return false;
            node = hufftable + nodeval;
        }
    }
}

// Reads a chunk's compressed bytes: small ones into the shared scratch
// buffer, the rest (or all, when asked) into an allocation the caller frees.
static const byte *CAL_ReadGrChunk(int chunk, int32_t pos, int32_t *length, byte **allocated, bool alwaysalloc)
{
    // Zero or less means that the next present chunk does not start after this one.
    int64_t n = CAL_NextGrFilePos(chunk) - pos;
    if (n <= 0)
        CAL_BadGrChunk(chunk, "has its offsets out of order");
    if (pos + n > grfilesize)
        CAL_BadGrChunk(chunk, "runs past the end of the file");

    byte *data;
    *allocated = NULL;
    // The scratch buffer is valid until the next load. *allocated stays NULL then, so the caller
    // can pass it to free in both cases.
    if (n <= BUFFERSIZE && !alwaysalloc)
        data = bufferseg;
    else {
        data = (byte *)malloc((size_t)n);
        CHECKMALLOCRESULT(data);
        *allocated = data;
    }
    if (lseek(grhandle, pos, SEEK_SET) != pos || read(grhandle, data, (size_t)n) != (ssize_t)n)
        CAL_BadGrChunk(chunk, "cannot be read");
    *length = (int32_t)n;
    return data;
}

// Fonts and pictures carry offsets and sizes that the drawing code trusts;
// they are held against the chunk once, when it is cached.
constexpr int FONTHEADERSIZE = 770; // height, 256 locations, 256 widths

// The locations start at byte 2 and the signed widths at byte 514, which puts the first glyph at
// 770 or later.
static void CAL_CheckFont(int chunk, const byte *data, int32_t size)
{
    if (size < FONTHEADERSIZE)
        CAL_BadGrChunk(chunk, "is too short for a font");
    int height = QD_ReadS16(data);
    if (height < 0)
        CAL_BadGrChunk(chunk, "is a font with a negative height");
    for (int c = 0; c < 256; c++) {
        int width = (int8_t)data[514 + c];
        int location = QD_ReadS16(data + 2 + 2 * c);
        // A glyph with no width or height has no pixels, so its location is not looked at. One of
        // width 8 in a font of height 10 at location 770 needs a chunk of at least 850 bytes.
        if (width < 0 || (width && height &&
                          (location < FONTHEADERSIZE || (int64_t)location + height * width > size)))
            Quit("%s: chunk %i is a font whose glyph %i lies outside it!", grfilename, chunk, c);
    }
}

// Needs pictable, so it cannot run before CAL_SetupGrFile has filled it. Sizes count one byte a
// pixel, and a chunk longer than its picture is accepted.
static void CAL_CheckPicture(int chunk, int32_t size)
{
    const picsizestruct *ps = &pictable[chunk - STARTPICS];
    if (ps->width <= 0 || ps->height <= 0 || ps->width % 4)
        Quit("%s: chunk %i is a picture of bad size %ix%i!", grfilename, chunk, ps->width, ps->height);
    if (size < ps->width * ps->height)
        Quit("%s: chunk %i is shorter than its %ix%i picture!", grfilename, chunk, ps->width, ps->height);
}

// Expands a chunk into an allocation and hands it to grsegs. The slot must be empty, since an old
// pointer would be overwritten without being freed.
void CAL_ExpandGrChunk(int chunk, const byte *source, int32_t sourcelength)
{
    int32_t expanded;
    // This chunk has no length in front of its data; its size is fixed. The others begin with four
    // bytes of expanded length.
    if (chunk == STARTTILE8)
        expanded = TILE8CHUNKSIZE;
    else {
        if (sourcelength < 4)
            CAL_BadGrChunk(chunk, "is too short for its length");
        // Checked before it sizes the allocation: ten code bytes can yield at most 80 output
        // bytes, so a larger claim is refused.
        expanded = QD_ReadS32(source);
        source += 4;
        sourcelength -= 4;
        if (expanded == 0)
            CAL_EmptyExpansion();
        // Every output byte costs at least one bit of code.
        if (expanded < 0 || expanded > (int64_t)sourcelength * 8)
            CAL_BadGrChunk(chunk, "has a bad expanded length");
    }

    byte *dest = (byte *)malloc(expanded);
    CHECKMALLOCRESULT(dest);
    if (!CAL_HuffExpand(source, sourcelength, dest, expanded, grhuffman))
        CAL_BadGrChunk(chunk, "is corrupt");
    if (chunk >= STARTFONT && chunk < STARTFONT + NUMFONT)
        CAL_CheckFont(chunk, dest, expanded);
    else if (chunk >= STARTPICS && chunk < STARTPICS + NUMPICS)
        CAL_CheckPicture(chunk, expanded);
    // Stored after the checks, so a font or picture that fails them does not reach the table.
    grsegs[chunk] = dest;
    grsegsize[chunk] = expanded;
}

// Leaves the file position just behind the four length bytes; CAL_SetupGrFile relies on that and
// reads on without seeking.
void CAL_GetGrChunkLength(int chunk)
{
    int32_t pos = GRFILEPOS(chunk);
    if (pos < 0)
        CAL_BadGrChunk(chunk, "is missing");
    byte len[4];
    if (lseek(grhandle, pos, SEEK_SET) != pos || read(grhandle, len, 4) != 4)
        CAL_BadGrChunk(chunk, "runs past the end of the file");
    chunkexplen = QD_ReadS32(len);
    // The length bytes are not counted: a chunk at 1000 with the next at 1500 gives 496.
    chunkcomplen = (int32_t)(CAL_NextGrFilePos(chunk) - pos - 4);
}

// The order matters: the dictionary is needed to expand the picture table, and the offsets are
// needed to find it. CAL_CheckPicture in turn depends on that table.
void CAL_SetupGrFile(void)
{
    char fname[32];

    snprintf(fname, sizeof(fname), "vgadict.%s", graphext);
    int handle = CA_OpenData(fname);
    if (handle == -1)
        CA_CannotOpen(fname);
    byte dict[sizeof(grhuffman)];
    ssize_t got = read(handle, dict, sizeof(dict));
    close(handle);
    if (got != (ssize_t)sizeof(dict))
        Quit("%s is too short!", fname);
    for (int i = 0; i < 255; i++) {
        grhuffman[i].bit0 = QD_ReadU16(dict + 4 * i);
        grhuffman[i].bit1 = QD_ReadU16(dict + 4 * i + 2);
        // Values 0 to 255 are bytes and 256 to 510 are nodes, so 511 is the first that leads
        // nowhere.
        if (grhuffman[i].bit0 >= 256 + 255 || grhuffman[i].bit1 >= 256 + 255)
            Quit("%s: node %i leads outside the dictionary!", fname, i);
    }

    snprintf(fname, sizeof(fname), "vgahead.%s", graphext);
    handle = CA_OpenData(fname);
    if (handle == -1)
        CA_CannotOpen(fname);
#if !QD_SECOND_GAME
    off_t headsize = lseek(handle, 0, SEEK_END);
    lseek(handle, 0, SEEK_SET);
    int expected = GRHEADOFFSETS - numEpisodesMissing;
    // Three bytes make one offset, and a remainder is ignored by the division. The wrong count
    // would shift chunk numbers, so it stops the start-up unless the check is switched off.
    if (!param_ignorenumchunks && headsize / 3 != expected) {
        close(handle);
        Quit("Korvath was not compiled for these data files:\n"
             "%s contains a wrong number of offsets (%i instead of %i)!\n\n"
             "Please check whether you are using the right executable!\n"
             "(For mod developers: perhaps you forgot to update NUMCHUNKS?)",
             fname, (int)(headsize / 3), expected);
    }
#endif
    byte head[GRHEADOFFSETS * 3];
    got = read(handle, head, sizeof(head));
    close(handle);
    if (got < 0)
        got = 0;
    // Offsets the file does not hold (a partial last one included) are absent.
    memset(head + got / 3 * 3, 0xFF, sizeof(head) - got / 3 * 3);
    for (int i = 0; i < GRHEADOFFSETS; i++) {
        // Offsets are three bytes, low byte first: 10 27 00 in hex is 10000. Three FF bytes mark
        // an absent chunk.
        int32_t val = head[i * 3] | (head[i * 3 + 1] << 8) | (head[i * 3 + 2] << 16);
        grstarts[i] = val == 0xFFFFFF ? -1 : val;
    }

    snprintf(grfilename, sizeof(grfilename), "vgagraph.%s", graphext);
    grhandle = CA_OpenData(grfilename);
    if (grhandle == -1)
        CA_CannotOpen(grfilename);
    grfilesize = lseek(grhandle, 0, SEEK_END);

    byte table[NUMPICS * sizeof(picsizestruct)];
    CAL_GetGrChunkLength(STRUCTPIC);
    if (chunkcomplen <= 0)
        CAL_BadGrChunk(STRUCTPIC, "has its offsets out of order");
    // The 4 stands for the length bytes that chunkcomplen leaves out.
    if (GRFILEPOS(STRUCTPIC) + 4 + (int64_t)chunkcomplen > grfilesize)
        CAL_BadGrChunk(STRUCTPIC, "runs past the end of the file");
    byte *compseg = (byte *)malloc(chunkcomplen);
    CHECKMALLOCRESULT(compseg);
    if (read(grhandle, compseg, chunkcomplen) != chunkcomplen)
        CAL_BadGrChunk(STRUCTPIC, "cannot be read");
    // The output size comes from NUMPICS, not from the length stored in the chunk.
    if (!CAL_HuffExpand(compseg, chunkcomplen, table, sizeof(table), grhuffman))
        CAL_BadGrChunk(STRUCTPIC, "is corrupt");
    free(compseg);

    // Set late on purpose of order: a non-NULL table is what CA_GraphicsHeaderLoaded reports as
    // loaded.
    pictable = (picsizestruct *)malloc(sizeof(table));
    CHECKMALLOCRESULT(pictable);
    for (int i = 0; i < NUMPICS; i++) {
        pictable[i].width = QD_ReadS16(table + 4 * i);
        pictable[i].height = QD_ReadS16(table + 4 * i + 2);
    }
}

void CAL_ShutdownGrFile(void)
{
    if (grhandle != -1) {
        close(grhandle);
        grhandle = -1;
    }
    for (int i = 0; i < NUMCHUNKS; i++)
        CA_UncacheGrChunk(i);
    free(pictable);
    pictable = NULL;
}

// Does nothing for a chunk already cached. One absent from the file is passed over silently here
// and reported by CA_CachedGrChunk when it is asked for.
void CA_CacheGrChunk(int chunk)
{
    if (chunk < 0 || chunk >= NUMCHUNKS)
        Quit("CA_CacheGrChunk: chunk %i is out of range!", chunk);
    if (grsegs[chunk])
        return;
    int32_t pos = GRFILEPOS(chunk);
    if (pos < 0)
        return;

    byte *allocated;
    int32_t n;
    const byte *data = CAL_ReadGrChunk(chunk, pos, &n, &allocated, false);
    CAL_ExpandGrChunk(chunk, data, n);
    free(allocated);
}

// Works on an empty slot too, but does not check the range. Pointers obtained earlier for this
// chunk become invalid.
void CA_UncacheGrChunk(int chunk)
{
    free(grsegs[chunk]);
    grsegs[chunk] = NULL;
    grsegsize[chunk] = 0;
}

// Takes over data, which must come from malloc because CA_UncacheGrChunk frees it. A filled slot
// is refused, as its old contents would be lost. The font and picture checks are not run on this
// path.
void CA_SetGrChunk(int chunk, byte *data, int32_t size)
{
    if (chunk < 0 || chunk >= NUMCHUNKS || grsegs[chunk])
        Quit("CA_SetGrChunk: chunk %i is out of range or cached!", chunk);
    grsegs[chunk] = data;
    grsegsize[chunk] = size;
}

// The user string names the caller in the message. The two failures are told apart: the file lacks
// the chunk, or nobody has cached it yet.
const byte *CA_CachedGrChunk(int chunk, const char *user)
{
    if (chunk < 0 || chunk >= NUMCHUNKS)
        Quit("%s: chunk %i is out of range!", user, chunk);
    if (!grsegs[chunk]) {
        if (GRFILEPOS(chunk) < 0)
            CAL_BadGrChunk(chunk, "is missing");
        Quit("%s: chunk %i is not cached!", user, chunk);
    }
    return grsegs[chunk];
}

// Zero for a chunk that is not cached; the caller must keep the index in range.
int32_t CA_GrChunkSize(int chunk)
{
    return grsegs[chunk] ? grsegsize[chunk] : 0;
}

// Draws a full-screen picture straight away and frees it, leaving grsegs unchanged.
void CA_CacheScreen(int chunk)
{
    int32_t pos = GRFILEPOS(chunk);
    if (pos < 0)
        return;

    byte *allocated;
    int32_t n;
    // The last argument forces an allocation, so the bytes are reached through allocated and the
    // return value is not needed.
    CAL_ReadGrChunk(chunk, pos, &n, &allocated, true);
    if (n < 4)
        CAL_BadGrChunk(chunk, "is too short for its length");
    int32_t expanded = QD_ReadS32(allocated);
    if (expanded == 0)
        CAL_EmptyExpansion();
    // A longer chunk is accepted, but just its first FULLSCREENSIZE bytes are expanded.
    if (expanded < FULLSCREENSIZE)
        CAL_BadGrChunk(chunk, "is too short for a full-screen picture");

    byte *pic = (byte *)malloc(FULLSCREENSIZE);
    CHECKMALLOCRESULT(pic);
    if (!CAL_HuffExpand(allocated + 4, n - 4, pic, FULLSCREENSIZE, grhuffman))
        CAL_BadGrChunk(chunk, "is corrupt");
    free(allocated);

    // The stored order is the planar order of a 320 x 200 picture.
    VL_MemToScreenScaledCoord(pic, 320, 200, 0, 0);
    free(pic);
}

/*
=============================================================================

                               AUDIO FILE

=============================================================================
*/

int32_t *audiostarts = NULL;
int32_t audiostartscount = 0;
byte *audiosegs[NUMSNDCHUNKS];
// The mode whose effects were loaded last, which tells CA_LoadAllSounds what to release.
int oldsoundmode = fx_Off;
const CAAudioMemory CA_DefaultAudioMemory = {malloc, free};
// Audio chunks are allocated and released through this pair. Change it while no chunk is cached,
// or release would get memory from another alloc.
CAAudioMemory CA_AudioMemory = CA_DefaultAudioMemory;
int audiohandle = -1;

static int64_t audiofilesize;
static char audioheadname[32];

void CAL_SetupAudioFile(void)
{
    snprintf(audioheadname, sizeof(audioheadname), "audiohed.%s", audioext);
    void *ptr = NULL;
    if (!CA_LoadFile(audioheadname, &ptr)) {
        // The load may have failed after allocating; if it did not get that far, this frees NULL.
        free(ptr);
        CA_CannotOpen(audioheadname);
    }
    struct stat st;
    // If the size cannot be found, the count is zero and CA_AudioChunkSize refuses every chunk.
    audiostartscount = stat(audioheadname, &st) == 0 ? (int32_t)(st.st_size / 4) : 0;
    audiostarts = (int32_t *)ptr;
    // The offsets are little-endian in the file, whatever the host does.
    for (int i = 0; i < audiostartscount; i++)
        audiostarts[i] = QD_ReadS32((const byte *)&audiostarts[i]);

    char fname[32];
    snprintf(fname, sizeof(fname), "audiot.%s", audioext);
    audiohandle = CA_OpenData(fname);
    if (audiohandle == -1)
        CA_CannotOpen(fname);
    audiofilesize = lseek(audiohandle, 0, SEEK_END);
}

// Every chunk request goes through here: the header's offsets come from a
// file and must name bytes the data file really holds.
int32_t CA_AudioChunkSize(int chunk)
{
    // The chunk's end is the next offset, so a header of n offsets describes n - 1 chunks. Offsets
    // 100 and 350 make a chunk of 250 bytes.
    if (chunk < 0 || chunk >= NUMSNDCHUNKS || chunk + 1 >= audiostartscount)
        Quit("%s: audio chunk %i is not in the header!", audioheadname, chunk);
    int32_t pos = audiostarts[chunk], next = audiostarts[chunk + 1];
    if (pos < 0 || next < pos)
        Quit("%s: audio chunk %i has its offsets out of order!", audioheadname, chunk);
    if (next > audiofilesize)
        Quit("%s: audio chunk %i runs past the end of the data file!", audioheadname, chunk);
    return next - pos;
}

static void CAL_ReadAudio(int chunk, int32_t pos, void *dest, int32_t length)
{
    if (lseek(audiohandle, pos, SEEK_SET) != pos || read(audiohandle, dest, length) != length)
        Quit("%s: audio chunk %i cannot be read!", audioheadname, chunk);
}

// Stores the bytes as they are in the file and returns their number, whether or not the chunk was
// cached before.
int CA_CacheAudioChunk(int chunk)
{
    int32_t size = CA_AudioChunkSize(chunk);
    if (audiosegs[chunk])
        return size;
    // An empty chunk still gets a slot, so that it counts as cached.
    byte *data = (byte *)CA_AudioMemory.alloc(size > 0 ? size : 1);
    CHECKMALLOCRESULT(data);
    CAL_ReadAudio(chunk, audiostarts[chunk], data, size);
    audiosegs[chunk] = data;
    return size;
}

// Unlike CA_CacheAudioChunk, this rebuilds the effect as an adlibsoundstruct. The header goes
// through bufferseg, while the sound bytes are read directly into the new record and so are not
// limited by the scratch size.
void CA_CacheAdlibSoundChunk(int chunk)
{
    int32_t size = CA_AudioChunkSize(chunk);
    if (audiosegs[chunk])
        return;
    if (size < ADLIBHEADERSIZE)
        Quit("%s: audio chunk %i is too short for an AdLib sound!", audioheadname, chunk);
    CAL_ReadAudio(chunk, audiostarts[chunk], bufferseg, ADLIBHEADERSIZE);

    int32_t freqbytes = size - ADLIBHEADERSIZE;
    longword length = QD_ReadU32(bufferseg);
    // The effect is stepped for length bytes: they must all be in the chunk.
    if (length > (longword)freqbytes)
        Quit("%s: audio chunk %i holds %i of its %u sound bytes!", audioheadname, chunk,
             (int)freqbytes, (unsigned)length);

    // The data array is the open end of the record, so its size depends on the chunk. A very short
    // effect still gets the full size of the struct.
    size_t recsize = offsetof(adlibsoundstruct, data) + (size_t)freqbytes;
    if (recsize < sizeof(adlibsoundstruct))
        recsize = sizeof(adlibsoundstruct);
    adlibsoundstruct *sound = (adlibsoundstruct *)CA_AudioMemory.alloc(recsize);
    CHECKMALLOCRESULT(sound);
    // In the file the length is at byte 0, the priority at 4, the instrument at 6 and the block at
    // 22. Copying field by field keeps the host's padding out of it.
    sound->length = length;
    sound->priority = QD_ReadU16(bufferseg + 4);
    memcpy(&sound->inst, bufferseg + 6, sizeof(Instrument));
    sound->block = bufferseg[22];
    // Bytes beyond length are loaded too, though they are not stepped through.
    if (freqbytes > 0)
        CAL_ReadAudio(chunk, audiostarts[chunk] + ADLIBHEADERSIZE, sound->data, freqbytes);
    audiosegs[chunk] = (byte *)sound;
}

void CA_UncacheAudioChunk(int chunk)
{
    if (audiosegs[chunk])
        CA_AudioMemory.release(audiosegs[chunk]);
    audiosegs[chunk] = NULL;
}

// Swaps the effect set after a change of SoundMode: release the old one, note the new mode, then
// load.
void CA_LoadAllSounds(void)
{
    int start = -1;
    if (oldsoundmode == fx_PC)
        start = STARTPCSOUNDS;
    else if (oldsoundmode == fx_AdLib)
        start = STARTADLIBSOUNDS;
    // With effects off nothing is released: that set is the AdLib one,
    // which keeps supplying the digitized sounds' priorities.
    if (start != -1) {
        // The mixing thread may still be playing an effect of this set, or
        // hold its place in it until its next step.
        SDL_LockAudio();
        // Under the lock the mixing thread cannot step the effect between the stop and the
        // forgetting of its place. The memory is released after that, when nothing refers to it.
        if (alSound) {
            SDL_ALStopSound();
            SDL_SoundFinished();
        }
        SDL_ALForgetSound();
        SDL_UnlockAudio();
        for (int i = 0; i < NUMSOUNDS; i++)
            CA_UncacheAudioChunk(start + i);
    }

    oldsoundmode = SoundMode;
    // Any mode but fx_PC loads the AdLib set, effects off included. Going from off to AdLib
    // therefore finds the chunks cached and reads nothing new.
    if (SoundMode == fx_PC) {
        for (int i = 0; i < NUMSOUNDS; i++)
            CA_CacheAudioChunk(STARTPCSOUNDS + i);
    } else {
        for (int i = 0; i < NUMSOUNDS; i++)
            CA_CacheAdlibSoundChunk(STARTADLIBSOUNDS + i);
    }
}

void CAL_ShutdownAudioFile(void)
{
    if (audiohandle != -1) {
        close(audiohandle);
        audiohandle = -1;
    }
    // The sound manager has stopped by now, so no song or effect is in use.
    for (int i = 0; i < NUMSNDCHUNKS; i++)
        CA_UncacheAudioChunk(i);
    // With the slots empty, the next CA_LoadAllSounds has no old set to release.
    oldsoundmode = fx_Off;
    free(audiostarts);
    audiostarts = NULL;
    audiostartscount = 0;
}

/*
=============================================================================

                             START-UP AND SHUT-DOWN

=============================================================================
*/

bool CA_GraphicsHeaderLoaded(void)
{
    return pictable != NULL;
}

// The three suffixes must be set by now. A file that cannot be opened ends in Quit, so returning
// means that the tables are ready.
void CA_Startup(void)
{
    CAL_SetupMapFile();
    CAL_SetupGrFile();
    CAL_SetupAudioFile();
    mapon = -1;
}

void CA_Shutdown(void)
{
    CAL_ShutdownMapFile();
    CAL_ShutdownGrFile();
    CAL_ShutdownAudioFile();
}
