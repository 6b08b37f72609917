// The masked 8x8 tiles of the second game: drawn from their own graphics
// chunk over what the screen already shows, enlarged with the screen, and
// refused when the chunk does not hold the tile.
#include <gtest/gtest.h>

#include "child.h"
#include "huff_fixture.h"
#include "hv_main.h"
#include "qd_ca.h"
#include "qd_vh.h"
#include "qd_vl.h"
#include "screen_fixture.h"
#include "test_clock.h"

#if QD_SECOND_GAME
namespace {

// Tile t, row r, column c: every third byte see-through, the others a
// colour that names the place.
uint8_t TileByte(int t, int r, int c)
{
    const int i = r * 8 + c;
    return (i + t) % 3 == 0 ? 0 : (uint8_t)(16 + t * 64 + i);
}

// A graphics file of the second game's shape with two masked tiles.
std::string MaskedTileSet(const std::string &name, int tiles)
{
    std::vector<hf::Chunk> chunks(NUMCHUNKS);
    chunks[STRUCTPIC] = {true, hf::Bytes(NUMPICS * 4, 0)};
    chunks[STARTTILE8] = {true, hf::Bytes(TILE8CHUNKSIZE, 1)};
    if (tiles > 0) {
        hf::Bytes masked(tiles * 64);
        for (int t = 0; t < tiles; t++)
            for (int r = 0; r < 8; r++)
                for (int c = 0; c < 8; c++)
                    masked[t * 64 + r * 8 + c] = TileByte(t, r, c);
        chunks[STARTTILE8M] = {true, masked};
    }
    std::string dir = MakeTempDir(name);
    hf::WriteGrFiles(dir, "kvd", hf::BuildGrFiles(chunks, NUMCHUNKS + 1, STARTTILE8));
    return dir;
}

class MaskedTiles : public ::testing::Test {
  protected:
    void SetUp() override
    {
        test_clock::Use(0);
        snprintf(graphext, sizeof(graphext), "kvd");
    }
};

TEST_F(MaskedTiles, DrawnOverTheScreenAtTheirPlaceAndScale)
{
    std::string dir = MaskedTileSet("tile8m", 2);
    ScopedCwd cwd(dir);
    for (unsigned scale : {1u, 2u}) {
        SCOPED_TRACE(scale);
        ChildResult r = RunChild([&] {
            CAL_SetupGrFile();
            screen_fixture::OpenScreen(320 * scale, 200 * scale);
            memset(screenBuffer->pixels, 9, bufferPitch * screenHeight);
            VWB_DrawTile8M(16, 24, 1);
            const uint8_t *p = (const uint8_t *)screenBuffer->pixels;
            int wrong = 0, drawn = 0;
            for (unsigned y = 0; y < screenHeight; y++)
                for (unsigned x = 0; x < screenWidth; x++) {
                    int c = (int)(x / scale) - 16, row = (int)(y / scale) - 24;
                    uint8_t want = 9;
                    if (c >= 0 && c < 8 && row >= 0 && row < 8 && TileByte(1, row, c))
                        want = TileByte(1, row, c);
                    wrong += p[y * bufferPitch + x] != want;
                    drawn += want != 9;
                }
            printf("wrong %d drawn %d", wrong, drawn);
        });
        EXPECT_EQ(r.out, "wrong 0 drawn " + std::to_string(43 * scale * scale));
    }
}

TEST_F(MaskedTiles, ATileTheChunkDoesNotHoldEndsTheProgram)
{
    struct Case {
        const char *name;
        int tiles;   // in the chunk; 0: chunk absent
        int tile;
    };
    const Case cases[] = {
        {"past the end", 2, 2},
        {"negative", 2, -1},
        {"chunk absent", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string dir = MaskedTileSet("tile8m_bad", c.tiles);
        ScopedCwd cwd(dir);
        ChildResult r = RunChild([&] {
            CAL_SetupGrFile();
            screen_fixture::OpenScreen(320, 200);
            VWB_DrawTile8M(0, 0, c.tile);
            printf("drawn");
        });
        EXPECT_EQ(r.out.find("drawn"), std::string::npos);
        EXPECT_NE(r.out.find("VWB_DrawTile8M: graphics chunk 129 holds no tile " + std::to_string(c.tile) + "!"),
                  std::string::npos)
            << r.out;
    }
    // Nor does the built-in set hold the chunk.
    ScopedCwd cwd(SetDir("kvd"));
    ChildResult r = RunChild([] {
        CAL_SetupGrFile();
        screen_fixture::OpenScreen(320, 200);
        VWB_DrawTile8M(0, 0, 0);
    });
    EXPECT_NE(r.out.find("holds no tile 0!"), std::string::npos) << r.out;
}

} // namespace
#endif
