/*
 * Makes one Huffman dictionary from the bytes of the chunks, packs the chunks with it, and lays
 * the result out as dictionary, offset table and data. BuildGrFiles runs the whole path: it
 * gathers the present chunks, has the dictionary built over them together, then encodes each one.
 * The three byte vectors therefore belong together and are written as a set. The little-endian
 * writers store into bytes that already exist, so the buffer is sized before they are called.
 */
#include "huff_fixture.h"

#include <fstream>
#include <queue>

namespace hf {

Dict BuildDict(const std::vector<const Bytes *> &inputs)
{
    Dict d = {};
    // Each symbol counts once more than it occurs, so all 256 have a code.
    std::vector<uint64_t> freq(256, 1);
    for (const Bytes *b : inputs)
        for (uint8_t v : *b)
            freq[v]++;

    // Values below 256 are leaves; internal node n is value 256 + n.
    using Item = std::pair<uint64_t, int>;
    // The smallest count is on top; equal counts go by the lower value, so the same inputs give
    // the same tree.
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
    for (int i = 0; i < 256; i++)
        queue.push({freq[i], i});
    int next = 0;
    // Each round takes two items and puts one back, so 256 leaves make 255 nodes, which just fills
    // d.node.
    while (queue.size() > 1) {
        Item a = queue.top();
        queue.pop();
        Item b = queue.top();
        queue.pop();
        d.node[next][0] = (uint16_t)a.second;
        d.node[next][1] = (uint16_t)b.second;
        queue.push({a.first + b.first, 256 + next});
        next++;
    }

    // Walk down from the root (the last node made, 254) to give the codes.
    std::vector<std::pair<int, std::vector<uint8_t>>> stack = {{256 + 254, {}}};
    while (!stack.empty()) {
        // Copied, because the pop destroys the entry.
        auto [value, path] = stack.back();
        stack.pop_back();
        if (value < 256) {
            d.code[value] = path;
            continue;
        }
        for (int bit = 0; bit < 2; bit++) {
            std::vector<uint8_t> p = path;
            p.push_back((uint8_t)bit);
            stack.push_back({d.node[value - 256][bit], p});
        }
    }
    return d;
}

Bytes DictBytes(const Dict &d)
{
    Bytes out;
    for (int i = 0; i < 255; i++)
        for (int bit = 0; bit < 2; bit++) {
            out.push_back((uint8_t)(d.node[i][bit] & 0xFF));
            out.push_back((uint8_t)(d.node[i][bit] >> 8));
        }
    return out;
}

Bytes Encode(const Dict &d, const Bytes &data)
{
    Bytes out;
    // 8 means no byte is open, so the first bit adds one and empty data gives empty output. Bits
    // fill from the lowest up: 0, 1, 1 gives 0x06.
    int bitpos = 8;
    for (uint8_t v : data)
        for (uint8_t bit : d.code[v]) {
            if (bitpos == 8) {
                out.push_back(0);
                bitpos = 0;
            }
            if (bit)
                out.back() |= (uint8_t)(1 << bitpos);
            bitpos++;
        }
    return out;
}

GrFiles BuildGrFiles(const std::vector<Chunk> &chunks, int offsetCount, int tileChunk)
{
    GrFiles f;
    std::vector<const Bytes *> inputs;
    for (const Chunk &c : chunks)
        if (c.present)
            inputs.push_back(&c.data);
    Dict d = BuildDict(inputs);
    f.dict = DictBytes(d);

    for (int i = 0; i < offsetCount; i++) {
        if (i < (int)chunks.size() && chunks[i].present) {
            f.offsets.push_back((int32_t)f.graph.size());
            Bytes enc = Encode(d, chunks[i].data);
            if (i != tileChunk) {
                // The offset recorded above points at this length word, which holds the size
                // before packing.
                size_t at = f.graph.size();
                f.graph.resize(at + 4);
                PutS32(f.graph, at, (int32_t)chunks[i].data.size());
            }
            f.graph.insert(f.graph.end(), enc.begin(), enc.end());
        } else if (i == offsetCount - 1 || i >= (int)chunks.size()) {
            // Past the last chunk: the end-of-data offset.
            f.offsets.push_back(i == (int)chunks.size() ? (int32_t)f.graph.size() : -1);
        } else
            f.offsets.push_back(-1);
    }
    // Three bytes an entry, low byte first: 0x012345 is stored as 45 23 01.
    for (int32_t o : f.offsets) {
        uint32_t v = o < 0 ? 0xFFFFFF : (uint32_t)o;
        f.head.push_back((uint8_t)v);
        f.head.push_back((uint8_t)(v >> 8));
        f.head.push_back((uint8_t)(v >> 16));
    }
    return f;
}

static void WriteBytes(const std::string &path, const Bytes &b)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write((const char *)b.data(), (std::streamsize)b.size());
}

void WriteGrFiles(const std::string &dir, const std::string &ext, const GrFiles &files)
{
    WriteBytes(dir + "/vgadict." + ext, files.dict);
    WriteBytes(dir + "/vgahead." + ext, files.head);
    WriteBytes(dir + "/vgagraph." + ext, files.graph);
}

void PutS16(Bytes &b, size_t at, int v)
{
    b[at] = (uint8_t)v;
    b[at + 1] = (uint8_t)(v >> 8);
}

void PutS32(Bytes &b, size_t at, int32_t v)
{
    for (int i = 0; i < 4; i++)
        b[at + i] = (uint8_t)((uint32_t)v >> (8 * i));
}

Bytes Planar(const Bytes &rows, int width, int height)
{
    // For width 8, plane 0 takes x = 0 and 4 of every row, plane 1 takes 1 and 5.
    Bytes out;
    for (int p = 0; p < 4; p++)
        for (int y = 0; y < height; y++)
            for (int x = p; x < width; x += 4)
                out.push_back(rows[(size_t)y * width + x]);
    return out;
}

Bytes FontChunk(int height, const std::vector<FontGlyph> &glyphs)
{
    // 2 bytes of height, 256 two-byte offsets and 256 widths make 770, so widths start at 514 and
    // glyph rows at 770.
    Bytes out(770, 0);
    PutS16(out, 0, height);
    for (size_t c = 0; c < glyphs.size() && c < 256; c++) {
        // Taken before the rows are appended, so it is where they start, counted from the start of
        // the chunk.
        PutS16(out, 2 + 2 * c, (int)out.size());
        out[514 + c] = (uint8_t)glyphs[c].width;
        out.insert(out.end(), glyphs[c].rows.begin(), glyphs[c].rows.end());
    }
    return out;
}

} // namespace hf
