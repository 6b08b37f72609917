#include "qd_ca.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

char extension[5];
char graphext[5];
char audioext[5];
int32_t numEpisodesMissing = 0;

/*
=============================================================================

                             FILE ROUTINES

=============================================================================
*/

void CA_CannotOpen(const char *filename)
{
    Quit("Can't open %s!\n", filename);
}

bool CA_LoadFile(const char *filename, void **buffer)
{
    int handle = open(filename, O_RDONLY);
    if (handle == -1)
        return false;
    off_t size = lseek(handle, 0, SEEK_END);
    lseek(handle, 0, SEEK_SET);
    // One spare byte keeps malloc(0) from failing on an empty file.
    *buffer = malloc(size > 0 ? (size_t)size : 1);
    CHECKMALLOCRESULT(*buffer);
    ssize_t got = read(handle, *buffer, (size_t)size);
    close(handle);
    return got != 0;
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
    return written != 0;
}

/*
=============================================================================

                             START-UP AND SHUT-DOWN

=============================================================================
*/

bool CA_GraphicsHeaderLoaded(void)
{
    return false;
}

void CA_Shutdown(void)
{
}
