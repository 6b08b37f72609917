// The map file: "maphead" (the first 242 bytes of the input: tag and map
// offsets) and "gamemaps" (the rest), loaded and used as UseMaps says.
#include "harness.h"

#include "hv_def.h"
#include "hv_game.h"
#include "hv_main.h"
#include "hv_play.h"
#include "qd_ca.h"

namespace fz {

namespace {

constexpr size_t kHeadSize = 2 + 4 * NUMMAPS;

void Body()
{
    ReloadMaps();
    UseMaps();
}

} // namespace

void TestOne(const uint8_t *data, size_t size)
{
    std::vector<Slice> p = Split(data, size, {kHeadSize});
    WriteFile(SetFile("maphead"), p[0].data, p[0].size);
    WriteFile(SetFile("gamemaps"), p[1].data, p[1].size);
    bool accepted = Run(Body);
    CheckLeaks(accepted);
}

// The whole built-in map file, and one starting input per map: a file holding only
// that map (its planes, then its header), so that mutations go to one map
// at a time.
void MakeStarts(const std::string &dir)
{
    const std::vector<uint8_t> &head = Builtin(SetFile("maphead"));
    const std::vector<uint8_t> &maps = Builtin(SetFile("gamemaps"));
    std::vector<uint8_t> whole(head);
    whole.resize(kHeadSize, 0xFF);
    whole.insert(whole.end(), maps.begin(), maps.end());
    WriteStart(dir, "all", whole);
    const size_t headerbytes = QD_SECOND_GAME ? 40 : 38;
    for (int m = 0; m < NUMMAPS; m++) {
        size_t at = 2 + 4 * (size_t)m;
        if (at + 4 > head.size() || QD_ReadS32(&head[at]) < 0)
            continue;
        const uint8_t *header = &maps[(size_t)QD_ReadS32(&head[at])];
        std::vector<uint8_t> planes;
        std::vector<uint8_t> newheader(header, header + headerbytes);
        for (int p = 0; p < 3; p++) {
            int32_t start = QD_ReadS32(header + 4 * p);
            uint16_t length = QD_ReadU16(header + 12 + 2 * p);
            uint32_t newstart = p < 2 ? (uint32_t)planes.size() : 0;
            for (int i = 0; i < 4; i++)
                newheader[4 * p + i] = (uint8_t)(newstart >> (8 * i));
            if (p < 2)
                planes.insert(planes.end(), maps.begin() + start, maps.begin() + start + length);
            else
                newheader[12 + 2 * p] = newheader[13 + 2 * p] = 0;
        }
        std::vector<uint8_t> one(kHeadSize, 0xFF);
        one[0] = head[0];
        one[1] = head[1];
        uint32_t headerat = (uint32_t)planes.size();
        for (int i = 0; i < 4; i++)
            one[at + i] = (uint8_t)(headerat >> (8 * i));
        one.insert(one.end(), planes.begin(), planes.end());
        one.insert(one.end(), newheader.begin(), newheader.end());
        WriteStart(dir, "map" + std::to_string(m), one);
    }
}

} // namespace fz
