// Little-endian byte building for hand-made data files in tests.
#ifndef TEST_BYTES_H
#define TEST_BYTES_H

#include <cstddef>
#include <cstdint>
#include <vector>

using Bytes = std::vector<uint8_t>;

// Buffer: Bytes or std::string.
template <typename Buffer> inline void Put16(Buffer &b, uint32_t v)
{
    b.push_back((typename Buffer::value_type)(v & 0xFF));
    b.push_back((typename Buffer::value_type)((v >> 8) & 0xFF));
}

template <typename Buffer> inline void Put32(Buffer &b, uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// Overwrites four bytes at a position of an existing file image.
template <typename Buffer> inline void Set32(Buffer &b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        b[at + i] = (typename Buffer::value_type)((v >> (8 * i)) & 0xFF);
}

// A page file of one wall page and no sprites, then the given sound pages
// (an empty one is absent) and the sound-information page.
Bytes SoundPageFile(const std::vector<Bytes> &soundpages, const Bytes &info);

// One entry of the sound-information page.
inline void AddSoundInfo(Bytes &info, uint32_t start, uint32_t length)
{
    Put16(info, start);
    Put16(info, length & 0xFFFF);
}

#endif
