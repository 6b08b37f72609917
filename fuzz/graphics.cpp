// The graphics file: "vgadict" (the first 1020 bytes of the input), "vgahead"
// (as many bytes as the built-in header) and "vgagraph" (the rest), loaded
// and used as UseGraphics says.
#include "harness.h"

#include "qd_ca.h"

namespace fz {

namespace {

constexpr size_t kDictSize = 255 * 4;

void Body()
{
    ReloadGraphics();
    UseGraphics();
}

} // namespace

void TestOne(const uint8_t *data, size_t size)
{
    std::vector<Slice> p = Split(data, size, {kDictSize, Builtin(SetFile("vgahead")).size()});
    WriteFile(SetFile("vgadict"), p[0].data, p[0].size);
    WriteFile(SetFile("vgahead"), p[1].data, p[1].size);
    WriteFile(SetFile("vgagraph"), p[2].data, p[2].size);
    bool accepted = Run(Body);
    CheckLeaks(accepted);
}

void MakeStarts(const std::string &dir)
{
    std::vector<uint8_t> whole;
    for (const char *base : {"vgadict", "vgahead", "vgagraph"}) {
        const std::vector<uint8_t> &b = Builtin(SetFile(base));
        whole.insert(whole.end(), b.begin(), b.end());
    }
    WriteStart(dir, "builtin", whole);
}

} // namespace fz
