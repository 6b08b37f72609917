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

void CA_Shutdown(void);

// Whether the graphics header (its picture-size table) is loaded: decides
// Quit's exit status and whether a clean quit writes the configuration.
bool CA_GraphicsHeaderLoaded(void);

bool CA_LoadFile(const char *filename, void **buffer);
bool CA_WriteFile(const char *filename, const void *data, int length);
[[noreturn]] void CA_CannotOpen(const char *filename);

#endif
