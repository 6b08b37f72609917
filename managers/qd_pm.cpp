/*
 * Loads the whole page file into one zeroed block and hands out pointers into it. PM_Startup reads
 * the counts and tables, checks the offsets, works out each page's size, and only then allocates
 * and copies; it ends by checking the sprite pages. PMPages has one entry more than there are
 * pages, so a page's size is the distance to the next pointer. Bad data ends the program through
 * Quit, and the page getters need PM_Startup to have run.
 */
#include "qd_pm.h"

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include "qd_ca.h"

uint32_t ChunksInFile;
uint32_t PMSpriteStart;
uint32_t PMSoundStart;
uint8_t *PMPageData;
uint8_t **PMPages;
// 1 when a padding byte was put before the last page; that byte counts in the size of the page
// ahead of it, and SDL_SetupDigi takes it off again.
uint8_t PMSoundInfoPagePadded;

static bool IsAlignedPage(uint32_t page)
{
    // Sprite pages and the last page have to start at an even offset in the block.
    return (page >= PMSpriteStart && page < PMSoundStart) || page == ChunksInFile - 1;
}

// Walks the page as the header, one 16-bit post-list offset for each column, and lists of 6-byte
// posts closed by a zero word. Each read is checked against size before it is made.
const char *PM_CheckSpritePage(const uint8_t *page, uint32_t size)
{
    if (size < 4)
        return "too short for its header";
    uint32_t first = QD_ReadU16(page), last = QD_ReadU16(page + 2);
    if (first > last || last > 63)
        return "column range outside 0..63";
    // Columns 10 to 12 need 4 + 2 * 3 = 10 bytes.
    if (4 + 2 * (last - first + 1) > size)
        return "column table runs past the page";
    for (uint32_t col = first; col <= last; col++) {
        uint32_t pos = QD_ReadU16(page + 4 + 2 * (col - first));
        for (;;) {
            if (pos + 2 > size)
                return "post list runs past the page";
            // A post holds its end row doubled, a pixel base, and its start row doubled.
            uint32_t end = QD_ReadU16(page + pos);
            if (!end)
                break;
            if (pos + 6 > size)
                return "post runs past the page";
            int32_t base = QD_ReadS16(page + pos + 2);
            uint32_t start = QD_ReadU16(page + pos + 4);
            // Rows are doubled, so the 64 rows run up to 128.
            if (start > end || end > 128)
                return "post rows outside 0..63";
            // A row's pixel lies at base plus row. Base 100, start 20 and end 40 cover rows 10 to
            // 19, bytes 110 to 119. The base is signed and may be negative as long as the sum is
            // not; an empty post reads no pixels.
            if (start < end && (base + (int32_t)(start / 2) < 0 || base + (int32_t)((end - 1) / 2) >= (int32_t)size))
                return "post pixels outside the page";
            // Moving forward each time guarantees an end even when no zero word closes the list.
            pos += 6;
        }
    }
    return NULL;
}

void PM_Startup(void)
{
    // Leaves room for an extension of at most six characters.
    char fname[13] = "vswap.";
    strcat(fname, extension);

    const int handle = CA_OpenData(fname);
    FILE *file = handle == -1 ? NULL : fdopen(handle, "rb");
    if (!file) {
        if (handle != -1)
            close(handle);
        CA_CannotOpen(fname);
    }

    uint8_t header[6];
    if (fread(header, 1, 6, file) != 6) {
        fclose(file);
        Quit("%s: the page file's header is truncated!", fname);
    }
    ChunksInFile = QD_ReadU16(header);
    PMSpriteStart = QD_ReadU16(header + 2);
    PMSoundStart = QD_ReadU16(header + 4);
    // The last page is the sound information; every other kind may be empty.
    if (ChunksInFile == 0 || PMSpriteStart > PMSoundStart || PMSoundStart > ChunksInFile - 1) {
        fclose(file);
        Quit("%s: inconsistent page counts (pages %u, sprites from %u, sounds from %u)!", fname,
             ChunksInFile, PMSpriteStart, PMSoundStart);
    }

    uint32_t N = ChunksInFile;
    // The tables are N 32-bit offsets followed by N 16-bit lengths, 6 bytes a page; with 3 pages
    // the lengths start at byte 12.
    uint8_t *table = (uint8_t *)malloc(6 * N);
    CHECKMALLOCRESULT(table);
    uint32_t *pageOffsets = (uint32_t *)malloc((N + 1) * sizeof(uint32_t));
    CHECKMALLOCRESULT(pageOffsets);
    uint32_t *pageLengths = (uint32_t *)malloc(N * sizeof(uint32_t));
    CHECKMALLOCRESULT(pageLengths);
    if (fread(table, 1, 6 * N, file) != 6 * N) {
        fclose(file);
        Quit("%s: the page file's header is truncated!", fname);
    }
    for (uint32_t i = 0; i < N; i++) {
        pageOffsets[i] = QD_ReadU32(table + 4 * i);
        pageLengths[i] = QD_ReadU16(table + 4 * N + 2 * i);
    }
    free(table);

    fseek(file, 0, SEEK_END);
    long fileSizeLong = ftell(file);
    uint32_t fileSize = (uint32_t)fileSizeLong;
    // The file's end stands as the offset after the last page, so that page is sized like the
    // others.
    pageOffsets[N] = fileSize;

    uint32_t dataStart = pageOffsets[0];
    for (uint32_t i = 0; i < N; i++) {
        // An offset of 0 marks an absent page; other offsets may not lie before page 0's or past
        // the file.
        if (pageOffsets[i] && (pageOffsets[i] < dataStart || pageOffsets[i] >= fileSize)) {
            fclose(file);
            Quit("Illegal page offset for page %i: %u (filesize: %u)", i, pageOffsets[i], fileSize);
        }
    }

    // Each page's size, from the distance to the next present page or its
    // stored length; a size that would reach past the next page or the file
    // means the offsets are not in page order.
    uint32_t *pageSizes = (uint32_t *)malloc(N * sizeof(uint32_t));
    CHECKMALLOCRESULT(pageSizes);
    uint64_t blockSize = 0;
    for (uint32_t i = 0; i < N; i++) {
        pageSizes[i] = 0;
        if (!pageOffsets[i])
            continue;
        // When the next page is absent there is no distance to measure, so the stored length is
        // used.
        uint32_t size = pageOffsets[i + 1] ? pageOffsets[i + 1] - pageOffsets[i] : pageLengths[i];
        if ((pageOffsets[i + 1] && pageOffsets[i + 1] < pageOffsets[i]) ||
            (uint64_t)pageOffsets[i] + size > fileSize) {
            fclose(file);
            Quit("%s: page %i at offset %u is out of order or reaches past the file (filesize: %u)!",
                 fname, i, pageOffsets[i], fileSize);
        }
        // The renderer reads whole 64 x 64 walls without checks of its own.
        if (i < PMSpriteStart && size < 4096) {
            fclose(file);
            Quit("%s: wall page %i holds %u bytes, not 4096!", fname, i, size);
        }
        pageSizes[i] = size;
        blockSize += size;
    }

    // Sprite pages and the last page may each get one padding byte.
    blockSize += (PMSoundStart - PMSpriteStart) + 1 + PMTAILGUARD;

    // Zeroed memory supplies the tail guard's contents.
    PMPageData = (uint8_t *)calloc(1, (size_t)blockSize);
    CHECKMALLOCRESULT(PMPageData);
    PMPages = (uint8_t **)malloc((N + 1) * sizeof(uint8_t *));
    CHECKMALLOCRESULT(PMPages);

    PMSoundInfoPagePadded = 0;
    uint8_t *p = PMPageData;
    for (uint32_t i = 0; i < N; i++) {
        if (IsAlignedPage(i) && ((p - PMPageData) & 1)) {
            *p++ = 0;
            if (i == N - 1)
                PMSoundInfoPagePadded = 1;
        }
        // An absent page still gets a pointer, equal to the next page's start unless padding comes
        // between.
        PMPages[i] = p;
        if (!pageOffsets[i])
            continue;
        fseek(file, pageOffsets[i], SEEK_SET);
        if (fread(p, 1, pageSizes[i], file) != pageSizes[i]) {
            fclose(file);
            Quit("%s: page %i could not be read!", fname, i);
        }
        p += pageSizes[i];
    }
    // Closes the last page's size and is what PM_GetEnd returns; the tail guard lies beyond it.
    PMPages[N] = p;

    free(pageOffsets);
    free(pageLengths);
    free(pageSizes);
    fclose(file);

    // Sprites are drawn without checks of their own, too.
    for (uint32_t i = PMSpriteStart; i < PMSoundStart; i++) {
        uint32_t size = (uint32_t)(PMPages[i + 1] - PMPages[i]);
        // An absent sprite has size 0 and nothing to check.
        if (size <= 1)
            continue;
        const char *problem = PM_CheckSpritePage(PMPages[i], size);
        if (problem)
            Quit("%s: sprite page %i: %s!", fname, i, problem);
    }
}

void PM_Shutdown(void)
{
    free(PMPages);
    PMPages = NULL;
    free(PMPageData);
    // Cleared after the free; ChunksInFile keeps its value, so PM_GetPage's range check does not
    // notice the shutdown.
    PMPageData = NULL;
}

uint8_t *PM_GetPage(int page)
{
    if (page < 0 || (uint32_t)page >= ChunksInFile)
        Quit("PM_GetPage: Tried to access illegal page: %i", page);
    return PMPages[page];
}

uint32_t PM_GetPageSize(int page)
{
    // The last page is allowed too, since PMPages has the extra end entry.
    if (page < 0 || (uint32_t)page >= ChunksInFile)
        Quit("PM_GetPageSize: Tried to access illegal page: %i", page);
    return (uint32_t)(PMPages[page + 1] - PMPages[page]);
}
