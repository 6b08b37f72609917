// A demo: the input is the expanded demo chunk, put in the graphics cache's
// slot as the cache would, and played by PlayDemo for its length.
#include "harness.h"

#include "hv_game.h"
#include "qd_ca.h"

namespace fz {

namespace {

const uint8_t *input;
size_t inputsize;

void Body()
{
    // In the slot, so that PlayDemo's own caching finds it there.
    PutChunk(T_DEMO0, input, inputsize);
    PlayDemo(0);
}

} // namespace

void TestOne(const uint8_t *data, size_t size)
{
    // A chunk holds at most what a demo record can name.
    if (size > 65536)
        return;
    input = data;
    inputsize = size;
    bool accepted = Run(Body);
    CheckLeaks(accepted);
}

void MakeStarts(const std::string &dir)
{
    for (int d = 0; d < NUMDEMOS; d++) {
        std::vector<uint8_t> bytes = ChunkBytes(T_DEMO0 + d);
        if (!bytes.empty())
            WriteStart(dir, "demo" + std::to_string(d), bytes);
    }
}

} // namespace fz
