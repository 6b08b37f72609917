// Basic types and helpers every module of the engine shares.
#ifndef QD_TYPES_H
#define QD_TYPES_H

#include <stdint.h>
#include <stddef.h>
#include <string.h>

#include "qd_game.h"

#ifndef QD_SECOND_GAME
#error "QD_SECOND_GAME must be defined to 0 (first game) or 1 (second-game demo)"
#endif

typedef uint8_t byte;
typedef uint16_t word;
typedef uint32_t longword;
typedef int32_t fixed;
typedef uint8_t boolean;

// The game's records are packed in the first-game build and padded to four
// bytes in the second; both keep the same field offsets.
#if QD_SECOND_GAME
#define QD_RECORD_ALIGN alignas(4)
#else
#define QD_RECORD_ALIGN
#endif

#define CHECKMALLOCRESULT(p)                                                   \
    do {                                                                       \
        if (!(p))                                                              \
            QD_OutOfMemory(__FILE__, __LINE__);                                \
    } while (0)

// Little-endian reads from byte buffers, independent of the host's order.
static inline uint16_t QD_ReadU16(const uint8_t *p) { return (uint16_t)(p[0] | (p[1] << 8)); }
static inline int16_t QD_ReadS16(const uint8_t *p) { return (int16_t)QD_ReadU16(p); }
static inline uint32_t QD_ReadU32(const uint8_t *p)
{
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}
static inline int32_t QD_ReadS32(const uint8_t *p) { return (int32_t)QD_ReadU32(p); }

#endif
