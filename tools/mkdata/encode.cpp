// The three compressions of the data files and their independent decoders.
#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "mkdata.h"

namespace mk {

// ------------------------------------------------------------------ Huffman

Huffman HuffmanBuild(const std::vector<const Bytes*>& inputs)
{
    // Every byte value gets a leaf, so the tree always has exactly 255
    // internal nodes and the root is the last one made.
    uint64_t freq[256];
    // Starting at one instead of zero gives bytes that never occur a code too, so HuffmanEncode
    // can take data that was not among the inputs.
    for (int i = 0; i < 256; i++) freq[i] = 1;
    for (const Bytes* b : inputs)
        for (uint8_t c : *b) freq[c]++;

    struct Item { uint64_t weight; int order; uint16_t value; };
    std::vector<Item> pool;
    for (int i = 0; i < 256; i++) pool.push_back({freq[i], i, (uint16_t)i});

    Huffman h;
    std::memset(h.node, 0, sizeof h.node);
    // Leaves hold orders 0 to 255, so on equal weight a leaf sorts before a merged node and an
    // older node before a newer one. With no input data, bytes 0 and 1 form node 0 and every code
    // comes out 8 bits long.
    int order = 256;
    for (int n = 0; n < 255; n++) {
        // Deterministic: ties are broken by creation order.
        auto less = [](const Item& a, const Item& b) {
            return a.weight != b.weight ? a.weight < b.weight : a.order < b.order;
        };
        std::sort(pool.begin(), pool.end(), less);
        Item a = pool[0], b = pool[1];
        pool.erase(pool.begin(), pool.begin() + 2);
        // The lighter item goes under bit 0. A stored value below 256 is a byte, and 256 + n
        // points to node n, the numbering that the code walk below and HuffmanDecode both rely on.
        h.node[n][0] = a.value;
        h.node[n][1] = b.value;
        pool.push_back({a.weight + b.weight, order++, (uint16_t)(256 + n)});
    }

    // Codes by walking from the root.
    struct Walk { int node; std::vector<uint8_t> path; };
    // The 255th merge, n = 254, joins the last two items, so the walk starts at node 254. Children
    // always have lower numbers than their parent, which guarantees that it ends.
    std::vector<Walk> stack{{254, {}}};
    while (!stack.empty()) {
        Walk w = stack.back();
        stack.pop_back();
        for (int bit = 0; bit < 2; bit++) {
            uint16_t v = h.node[w.node][bit];
            std::vector<uint8_t> p = w.path;
            p.push_back((uint8_t)bit);
            if (v < 256) h.code[v] = p;
            else stack.push_back({v - 256, p});
        }
    }
    return h;
}

// Writes 255 nodes of two 16-bit values, low byte first, 1020 bytes in all. The value for node n
// and bit b sits at offset n * 4 + b * 2, where HuffmanDecode looks for it.
Bytes HuffmanDict(const Huffman& h)
{
    Bytes out;
    for (int n = 0; n < 255; n++)
        for (int b = 0; b < 2; b++) {
            out.push_back(h.node[n][b] & 0xFF);
            out.push_back(h.node[n][b] >> 8);
        }
    return out;
}

// Packs the codes from the lowest bit of each byte upwards: a code of 1, 0, 1 at the start of a
// byte sets it to 5. Nothing marks the end, so the decoder has to be told the unpacked length.
Bytes HuffmanEncode(const Huffman& h, const Bytes& data)
{
    Bytes out;
    uint8_t cur = 0;
    int nbits = 0;
    for (uint8_t c : data)
        for (uint8_t bit : h.code[c]) {
            if (bit) cur |= (uint8_t)(1 << nbits);
            if (++nbits == 8) { out.push_back(cur); cur = 0; nbits = 0; }
        }
    if (nbits) out.push_back(cur);
    if (out.empty()) out.push_back(0);  // the expander reads a first byte
    return out;
}

// Stops after outLen bytes and ignores the padding bits. A false return in the loop leaves the
// bytes decoded so far in out; the check at the top returns before out is touched.
bool HuffmanDecode(const Bytes& dict, const uint8_t* src, size_t srcLen,
                   size_t outLen, Bytes* out)
{
    if (dict.size() < 1020 || outLen == 0) return false;
    auto nodeval = [&](int node, int bit) {
        return (uint16_t)(dict[node * 4 + bit * 2] | dict[node * 4 + bit * 2 + 1] << 8);
    };
    out->clear();
    out->reserve(outLen);
    size_t pos = 0;
    int node = 254, mask = 256, steps = 0;
    uint8_t byte = 0;
    while (out->size() < outLen) {
        if (mask == 256) {
            // The next source byte is read when its first bit is needed.
            if (pos >= srcLen) return false;
            byte = src[pos++];
            mask = 1;
        }
        uint16_t v = nodeval(node, (byte & mask) ? 1 : 0);
        mask <<= 1;
        if (v < 256) {
            out->push_back((uint8_t)v);
            node = 254;
            steps = 0;
        } else {
            node = v - 256;
            // A value of 511 or more would index past the 255 nodes. The step count restarts with
            // each byte, and a tree from HuffmanBuild is at most 255 levels deep, so valid data
            // stays far below the limit.
            if (node > 254 || ++steps > 4096) return false;  // a loop in the tree
        }
    }
    return true;
}

// ------------------------------------------------------------------- RLEW

std::vector<uint16_t> RlewEncode(const std::vector<uint16_t>& w, uint16_t tag)
{
    std::vector<uint16_t> out;
    size_t i = 0;
    while (i < w.size()) {
        // The run is capped at 0xFFFF to fit its count word; a longer one carries on as a new run
        // on the next pass.
        size_t j = i;
        while (j < w.size() && w[j] == w[i] && j - i < 0xFFFF) j++;
        size_t run = j - i;
        // A record takes three words, so it first saves space at a run of four. The tag value
        // itself needs a record at any length, or the decoder would take it for the start of one:
        // a single tag becomes tag, 1, tag.
        if (run > 3 || w[i] == tag) {
            out.push_back(tag);
            out.push_back((uint16_t)run);
            out.push_back(w[i]);
        } else {
            for (size_t k = 0; k < run; k++) out.push_back(w[i]);
        }
        i = j;
    }
    return out;
}

bool RlewDecode(const uint16_t* src, size_t srcWords, size_t outWords,
                uint16_t tag, std::vector<uint16_t>* out)
{
    out->clear();
    size_t p = 0;
    do {
        if (p >= srcWords) return false;
        uint16_t v = src[p++];
        if (v != tag) {
            out->push_back(v);
        } else {
            if (p + 2 > srcWords) return false;
            uint16_t c = src[p++], x = src[p++];
            // A run that reaches past the wanted size is cut off there and still counts as
            // success.
            for (uint16_t k = 0; k < c && out->size() < outWords; k++) out->push_back(x);
        }
    } while (out->size() < outWords);
    return true;
}

// ------------------------------------------------------------------ Orrel

Bytes OrrelEncode(const std::vector<uint16_t>& w, bool literalOnly)
{
    Bytes out;
    const size_t n = w.size();
    // Positions of each word value seen so far, for the far-copy search.
    std::unordered_map<uint16_t, std::vector<uint32_t>> seen;
    size_t i = 0;
    // Positions are added in rising order, so each list ends with the newest. Words covered by a
    // copy are noted as well, which lets later far copies start inside it.
    auto note = [&](size_t from, size_t to) {
        for (size_t k = from; k < to; k++) seen[w[k]].push_back((uint32_t)k);
    };
    while (i < n) {
        size_t bestLen = 0, bestSrc = 0;
        bool bestNear = false;
        if (!literalOnly) {
            size_t maxLen = std::min<size_t>(255, n - i);
            // Near copies: distance 1 .. 255, overlapping allowed.
            for (size_t d = 1; d <= 255 && d <= i; d++) {
                // The source may run into the words being matched. Five equal words at the start
                // become one literal and a near copy of length 4 at distance 1.
                size_t len = 0;
                while (len < maxLen && w[i - d + len] == w[i + len]) len++;
                if (len > bestLen) { bestLen = len; bestSrc = d; bestNear = true; }
            }
            // Far copies from any earlier word (offset must fit a u16).
            auto it = seen.find(w[i]);
            if (it != seen.end()) {
                const auto& list = it->second;
                int tries = 0;
                // Tries the newest positions first and stops after 64, counting those skipped
                // below, to bound the time spent on very common words.
                for (auto r = list.rbegin(); r != list.rend() && tries < 64; ++r, ++tries) {
                    size_t o = *r;
                    if (o > 0xFFFF || i - o <= 255) continue;
                    size_t len = 0;
                    while (len < maxLen && w[o + len] == w[i + len]) len++;
                    // A far copy takes four bytes and a near one three, so it must be at least two
                    // words longer to replace a near match: against a near match of 5 words, 6 is
                    // not enough and 7 is.
                    if (len > bestLen + (bestNear ? 1 : 0)) {
                        bestLen = len; bestSrc = o; bestNear = false;
                    }
                }
            }
        }
        // A near copy of two words already saves a byte over two plain literals, while a far copy
        // needs three words to gain.
        if (bestLen >= 2 && (bestNear || bestLen >= 3)) {
            out.push_back((uint8_t)bestLen);
            if (bestNear) {
                out.push_back(0xA7);
                out.push_back((uint8_t)bestSrc);
            } else {
                out.push_back(0xA8);
                out.push_back(bestSrc & 0xFF);
                out.push_back((uint8_t)(bestSrc >> 8));
            }
            note(i, i + bestLen);
            i += bestLen;
            continue;
        }
        uint16_t v = w[i];
        uint8_t hi = v >> 8;
        // A literal with one of these high bytes would read as a copy, so it is sent with count 0
        // and its low byte last: 0xA712 becomes 00 A7 12.
        if (hi == 0xA7 || hi == 0xA8) {
            out.push_back(0);
            out.push_back(hi);
            out.push_back(v & 0xFF);
        } else {
            out.push_back(v & 0xFF);
            out.push_back(hi);
        }
        note(i, i + 1);
        i++;
    }
    return out;
}

bool OrrelDecode(const uint8_t* src, size_t srcLen, size_t outBytes,
                 std::vector<uint16_t>* out)
{
    out->clear();
    // Signed, so that a copy longer than the space left shows up as a negative count below.
    long words = (long)(outBytes / 2);
    size_t p = 0;
    while (words > 0) {
        if (p + 2 > srcLen) return false;
        uint16_t v = (uint16_t)(src[p] | src[p + 1] << 8);
        p += 2;
        uint8_t tag = v >> 8, count = v & 0xFF;
        if (tag == 0xA7 || tag == 0xA8) {
            if (count == 0) {
                if (p + 1 > srcLen) return false;
                out->push_back((uint16_t)(tag << 8 | src[p++]));
                words--;
                continue;
            }
            size_t from;
            if (tag == 0xA7) {
                if (p + 1 > srcLen) return false;
                size_t d = src[p++];
                if (d == 0 || d > out->size()) return false;
                from = out->size() - d;
            } else {
                if (p + 2 > srcLen) return false;
                from = (size_t)(src[p] | src[p + 1] << 8);
                p += 2;
                // Only the start has to lie in the words already written; the copy may run on into
                // words it adds itself.
                if (from >= out->size()) return false;
            }
            words -= count;
            if (words < 0) return false;   // the expander stops here: a fault
            // Words are appended one at a time and looked up by index each time, because an
            // overlapping copy reads what it has just written and push_back may move the storage.
            for (int k = 0; k < count; k++) out->push_back((*out)[from + k]);
        } else {
            out->push_back(v);
            words--;
        }
    }
    return true;
}

// ------------------------------------------------------------- map planes

Bytes EncodeMapPlane(const std::vector<uint16_t>& plane, uint16_t tag, bool literalOnly)
{
    std::vector<uint16_t> rlew = RlewEncode(plane, tag);
    std::vector<uint16_t> stage;
    stage.reserve(rlew.size() + 1);
    // This word goes in front before the second compression, so it is compressed along with the
    // rest. It is fixed whatever the plane's size; 64 x 64 words of two bytes make 8192.
    stage.push_back(8192);
    for (uint16_t w : rlew) stage.push_back(w);
    Bytes orrel = OrrelEncode(stage, literalOnly);
    // The length in front is that of the RLEW stage in bytes, leading word included, which is the
    // outBytes OrrelDecode needs. It must fit 16 bits: a 4096-word plane gives at most 8193 words
    // here, or 16386 bytes.
    size_t e = stage.size() * 2;
    Bytes out(2 + orrel.size());
    out[0] = (uint8_t)(e & 0xFF);
    out[1] = (uint8_t)(e >> 8);
    std::copy(orrel.begin(), orrel.end(), out.begin() + 2);
    return out;
}

} // namespace mk
