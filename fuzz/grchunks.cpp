// The graphics file again, built from expanded chunks, so that mutations
// reach the contents (picture sizes, fonts, tiles, pictures) and not only
// the Huffman stream: the first byte names a chunk of the built-in set (a
// number past the last one: that chunk less the count is left out), the
// rest replaces its expanded bytes. The other chunks and the dictionary stay
// as built in; the files are loaded and used as UseGraphics says.
#include "harness.h"

#include "mkdata/mkdata.h"
#include "qd_ca.h"

namespace fz {

namespace {

mk::SetId Set() { return QD_SECOND_GAME ? mk::SetId::KVD : mk::SetId::HV6; }

struct Stored {
    std::vector<mk::GrChunk> chunks;
    mk::Huffman huffman;
    mk::Bytes dict;
    std::vector<mk::Bytes> encoded; // per chunk: length word (not the tiles') and code; empty if absent
    int offsets;
};

mk::Bytes Encode(const mk::Huffman &h, int chunk, const mk::Bytes &data)
{
    mk::Bytes out;
    if (chunk != STARTTILE8)
        for (int i = 0; i < 4; i++)
            out.push_back((uint8_t)(data.size() >> (8 * i)));
    mk::Bytes code = mk::HuffmanEncode(h, data);
    out.insert(out.end(), code.begin(), code.end());
    return out;
}

// The built-in chunks, coded once: an input re-codes only its own chunk
// (every byte value has a code in the built-in dictionary).
Stored &Set0()
{
    static Stored *s;
    if (!s) {
        s = new Stored;
        s->chunks = mk::BuildSetData(Set()).graphics;
        s->offsets = mk::SetGraphicsOffsets(Set());
        std::vector<const mk::Bytes *> all;
        for (int c = 0; c < (int)s->chunks.size() && c < s->offsets - 1; c++)
            if (s->chunks[c].present)
                all.push_back(&s->chunks[c].data);
        s->huffman = mk::HuffmanBuild(all);
        s->dict = mk::HuffmanDict(s->huffman);
        for (int c = 0; c < s->offsets - 1; c++)
            s->encoded.push_back(c < (int)s->chunks.size() && s->chunks[c].present
                                     ? Encode(s->huffman, c, s->chunks[c].data)
                                     : mk::Bytes());
    }
    return *s;
}

void WriteFiles(int chunk, bool present, const uint8_t *data, size_t size)
{
    Stored &s = Set0();
    mk::Bytes head, graph, replaced;
    if (present)
        replaced = Encode(s.huffman, chunk, mk::Bytes(data, data + size));
    for (int c = 0; c < s.offsets; c++) {
        const mk::Bytes *stored = c == chunk ? (present ? &replaced : NULL)
                                  : c < (int)s.encoded.size() && !s.encoded[c].empty() ? &s.encoded[c]
                                                                                        : NULL;
        uint32_t off = c == s.offsets - 1 || stored ? (uint32_t)graph.size() : 0xFFFFFF;
        if (stored && c != s.offsets - 1)
            graph.insert(graph.end(), stored->begin(), stored->end());
        for (int i = 0; i < 3; i++)
            head.push_back((uint8_t)(off >> (8 * i)));
    }
    WriteFile(SetFile("vgadict"), s.dict.data(), s.dict.size());
    WriteFile(SetFile("vgahead"), head.data(), head.size());
    WriteFile(SetFile("vgagraph"), graph.data(), graph.size());
}

int replaced;

// Only the replaced chunk is cached beyond the start-up's: the others are
// the built-in ones, expanded many times already.
void Body()
{
    ReloadGraphics();
    UseGraphics(replaced);
}

} // namespace

void TestOne(const uint8_t *data, size_t size)
{
    if (size < 1)
        return;
    const int count = Set0().offsets - 1;
    const int chunk = data[0] % (2 * count) % count;
    WriteFiles(chunk, data[0] < count, data + 1, size - 1);
    replaced = chunk;
    bool accepted = Run(Body);
    CheckLeaks(accepted);
}

void MakeStarts(const std::string &dir)
{
    Stored &s = Set0();
    for (int c = 0; c < (int)s.chunks.size() && c < s.offsets - 1; c++) {
        if (!s.chunks[c].present)
            continue;
        std::vector<uint8_t> salt(1, (uint8_t)c);
        salt.insert(salt.end(), s.chunks[c].data.begin(), s.chunks[c].data.end());
        WriteStart(dir, "chunk" + std::to_string(c), salt);
    }
}

} // namespace fz
