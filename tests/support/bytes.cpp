/*
 * Builds a page file image in memory: header, page offsets, page sizes, then the page bytes
 * themselves.
 */
#include "bytes.h"

Bytes SoundPageFile(const std::vector<Bytes> &soundpages, const Bytes &info)
{
    std::vector<Bytes> pages;
    pages.push_back(Bytes(4096, 1));
    pages.insert(pages.end(), soundpages.begin(), soundpages.end());
    pages.push_back(info);
    uint32_t n = (uint32_t)pages.size();
    Bytes f;
    Put16(f, n);
    Put16(f, 1);
    Put16(f, 1);
    // Six header bytes, then four offset and two size bytes per page: with three pages, data
    // starts at 24.
    uint32_t pos = 6 + 6 * n;
    for (const Bytes &p : pages) {
        Put32(f, p.empty() ? 0 : pos);
        pos += (uint32_t)p.size();
    }
    for (const Bytes &p : pages)
        Put16(f, (uint32_t)p.size() & 0xFFFF);
    for (const Bytes &p : pages)
        f.insert(f.end(), p.begin(), p.end());
    return f;
}
