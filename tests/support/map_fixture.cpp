/*
 * Turns hand-made levels into stored map planes and writes the map and audio files. A plane is
 * run-length coded, gets its expanded size in front, is escaped for the outer stage and then takes
 * a second size. Store does this for both planes of a level, and WriteMapFiles joins the results
 * with headers and offsets. Both must be given the same tag, since the offset file carries it once
 * for all the maps.
 */
#include "map_fixture.h"

#include <cstdio>
#include <stdexcept>

namespace fixture {

void Level::Box(uint16_t wall, uint16_t area)
{
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++)
            At0(x, y) = (x == 0 || y == 0 || x == 63 || y == 63) ? wall : area;
}

Words RlewEncode(const Words &words, uint16_t tag)
{
    Words out;
    size_t i = 0;
    while (i < words.size()) {
        size_t run = 1;
        // The count has to fit in one word.
        while (i + run < words.size() && words[i + run] == words[i] && run < 0xFFFF)
            run++;
        // A coded run takes three words, so only four or more equal words gain by it: 5 5 5 5
        // becomes tag 4 5. A word equal to the tag is coded even when single, or it would read as
        // the start of a run.
        if (run > 3 || words[i] == tag) {
            out.push_back(tag);
            out.push_back((uint16_t)run);
            out.push_back(words[i]);
            i += run;
        } else {
            out.push_back(words[i]);
            i++;
        }
    }
    return out;
}

Bytes OrrelLiteral(const Words &words)
{
    Bytes out;
    for (uint16_t w : words) {
        uint8_t high = w >> 8;
        if (high == 0xA7 || high == 0xA8) {
            out.push_back(0);      // count 0: escaped, low byte follows
            out.push_back(high);
            out.push_back(w & 0xFF);
        } else {
            Put16(out, w);
        }
    }
    return out;
}

Bytes StoreRaw(uint16_t expandedlength, const Bytes &orrel)
{
    Bytes out;
    Put16(out, expandedlength);
    out.insert(out.end(), orrel.begin(), orrel.end());
    return out;
}

Bytes StorePlane(const Words &plane, uint16_t tag)
{
    Words stage = RlewEncode(plane, tag);
    // Added after the run coding so that it stays a plain word. An all-zero plane codes to three
    // words, four with this one, so the outer length is 8 bytes, counted before escaping.
    stage.insert(stage.begin(), (uint16_t)(64 * 64 * 2));
    return StoreRaw((uint16_t)(stage.size() * 2), OrrelLiteral(stage));
}

StoredMap Store(const Level &level, uint16_t tag)
{
    StoredMap m;
    m.present = true;
    m.plane[0] = StorePlane(level.plane0, tag);
    m.plane[1] = StorePlane(level.plane1, tag);
    return m;
}

static void WriteAll(const std::string &path, const Bytes &b)
{
    FILE *f = fopen(path.c_str(), "wb");
    if (!f)
        throw std::runtime_error("cannot write " + path);
    fwrite(b.data(), 1, b.size(), f);
    fclose(f);
}

void WriteMapFiles(const std::string &dir, const std::string &ext,
                   const std::vector<StoredMap> &maps, uint16_t tag,
                   bool secondgame, bool headersfirst)
{
    const size_t headersize = secondgame ? 40 : 38;
    Bytes planes, headers;
    std::vector<int32_t> offsets(60, -1);
    Bytes empty = StorePlane(Words(64 * 64, 0), tag);

    // Layout: [headers][planes] or [planes][headers].
    size_t nmaps = 0;
    for (const StoredMap &m : maps)
        nmaps += m.present;
    // Headers hold plane positions in the whole file, so the room taken by headers in front must
    // be known first: two maps of 38 bytes put the planes at 76.
    size_t planebase = headersfirst ? nmaps * headersize : 0;

    for (size_t i = 0; i < maps.size() && i < 60; i++) {
        const StoredMap &m = maps[i];
        if (!m.present)
            continue;
        uint32_t start[3];
        const Bytes *p[3] = {&m.plane[0], &m.plane[1], &empty};
        Bytes header;
        for (int k = 0; k < 3; k++) {
            start[k] = (uint32_t)(planebase + planes.size());
            planes.insert(planes.end(), p[k]->begin(), p[k]->end());
        }
        // Starts (12 bytes), lengths (6), width and height (4) and name (16) make 38, which
        // headersize must match.
        for (int k = 0; k < 3; k++)
            Put32(header, start[k]);
        for (int k = 0; k < 3; k++)
            Put16(header, (uint16_t)p[k]->size());
        Put16(header, 64);
        Put16(header, 64);
        char name[16] = {};
        snprintf(name, sizeof(name), "Map %zu", i);
        header.insert(header.end(), name, name + 16);
        if (secondgame)
            Put16(header, 0);
        // Relative to the first header; when the planes come first, their total size is added
        // below.
        offsets[i] = (int32_t)headers.size();
        headers.insert(headers.end(), header.begin(), header.end());
    }

    Bytes file;
    if (headersfirst) {
        file = headers;
        file.insert(file.end(), planes.begin(), planes.end());
    } else {
        file = planes;
        // Missing maps stay at -1.
        for (int32_t &o : offsets)
            if (o >= 0)
                o += (int32_t)planes.size();
        file.insert(file.end(), headers.begin(), headers.end());
    }

    Bytes head;
    Put16(head, tag);
    for (int32_t o : offsets)
        Put32(head, (uint32_t)o);
    WriteAll(dir + "/maphead." + ext, head);
    WriteAll(dir + "/gamemaps." + ext, file);
}

void WriteSilentAudioFiles(const std::string &dir, const std::string &ext, int chunks, int chunkbytes)
{
    Bytes head;
    // One offset more than there are chunks, so the last chunk has an end too: two chunks of 10
    // bytes give 0, 10, 20.
    for (int i = 0; i <= chunks; i++)
        Put32(head, (uint32_t)(i * chunkbytes));
    WriteAll(dir + "/audiohed." + ext, head);
    WriteAll(dir + "/audiot." + ext, Bytes((size_t)chunks * chunkbytes, 0));
}

}
