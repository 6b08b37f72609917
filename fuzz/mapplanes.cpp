// The map file again, built from a map's expanded planes, so that mutations
// reach what the level set-up and the play read (walls, doors, push-walls,
// actors, statics, patrol turns) rather than the compressed streams: the
// input is plane 0 then plane 1 of map 0, 4096 little-endian words each (a
// short input keeps the rest of the built-in map 0). The files are written
// compressed as the data-set builder writes them, then loaded and used as
// UseMaps says.
#include "harness.h"

#include <algorithm>
#include <cstring>

#include "mkdata/mkdata.h"

namespace fz {

namespace {

constexpr size_t kPlaneBytes = 64 * 64 * 2;

mk::SetId Set() { return QD_SECOND_GAME ? mk::SetId::KVD : mk::SetId::HV6; }

const mk::SetData &Data()
{
    static mk::SetData *d;
    if (!d)
        d = new mk::SetData(mk::BuildSetData(Set()));
    return *d;
}

std::vector<uint8_t> PlanesOf(const mk::MapPlanes &m)
{
    std::vector<uint8_t> b;
    for (int p = 0; p < 2; p++)
        for (uint16_t w : m.plane[p]) {
            b.push_back((uint8_t)w);
            b.push_back((uint8_t)(w >> 8));
        }
    return b;
}

void Body()
{
    ReloadMaps();
    UseMaps();
}

} // namespace

void TestOne(const uint8_t *data, size_t size)
{
    const mk::SetData &d = Data();
    std::vector<uint8_t> bytes = PlanesOf(d.maps[0]);
    memcpy(bytes.data(), data, std::min(size, bytes.size()));
    mk::MapPlanes m;
    m.name = "fuzz";
    for (int p = 0; p < 2; p++)
        for (size_t i = 0; i < kPlaneBytes / 2; i++)
            m.plane[p].push_back((uint16_t)(bytes[p * kPlaneBytes + 2 * i] | bytes[p * kPlaneBytes + 2 * i + 1] << 8));
    // Literal streams: the compressed forms are the map-file target's.
    mk::MapFiles f = mk::BuildMapFiles({m}, d.rlewTag, QD_SECOND_GAME, true);
    WriteFile(SetFile("maphead"), f.head.data(), f.head.size());
    WriteFile(SetFile("gamemaps"), f.maps.data(), f.maps.size());
    bool accepted = Run(Body);
    CheckLeaks(accepted);
}

void MakeStarts(const std::string &dir)
{
    const mk::SetData &d = Data();
    for (size_t m = 0; m < d.maps.size(); m++)
        if (!d.maps[m].plane[0].empty())
            WriteStart(dir, "map" + std::to_string(m), PlanesOf(d.maps[m]));
}

} // namespace fz
