// The red and white palette flashes: their strength frame by frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hv_draw.h"
#include "hv_play.h"
#include "qd_vl.h"

namespace {

// Drives the damage and bonus flash counters one frame at a time and checks which whole palette
// ends up in curpal. SetUp loads a made-up game palette, and the shift tables are built from it.
// Frames then steps the flash code and names each result through Shown, while Run spells out the
// expected sequence in run-length form. The counters and curpal are globals, so each test starts
// from cleared counts and an unshifted palette.
class Flashes : public ::testing::Test {
  protected:
    void SetUp() override
    {
        for (int i = 0; i < 256; i++)
            gamepal[i] = SDL_Color{(Uint8)i, (Uint8)(i * 3), (Uint8)(255 - i), 0};
        // Must follow the gamepal fill, since the red and white tables are blended from those
        // colours.
        InitRedShifts();
        memcpy(curpal, gamepal, sizeof(curpal));
        ClearPaletteShifts();
        tics = 1;
    }
    void TearDown() override { ClearPaletteShifts(); }

    // What the screen palette is after a frame: "g" game, "r1".."r6", "w1".."w3".
    static std::string Shown()
    {
        if (!memcmp(curpal, gamepal, sizeof(curpal)))
            return "g";
        for (int i = 0; i < NUMREDSHIFTS; i++)
            if (!memcmp(curpal, redshifts[i], sizeof(curpal)))
                return "r" + std::to_string(i + 1);
        for (int i = 0; i < NUMWHITESHIFTS; i++)
            if (!memcmp(curpal, whiteshifts[i], sizeof(curpal)))
                return "w" + std::to_string(i + 1);
        // A palette matching no table entry gives a name no expected run contains, so the
        // comparison fails.
        return "?";
    }

    static std::vector<std::string> Frames(int n)
    {
        std::vector<std::string> out;
        for (int i = 0; i < n; i++) {
            UpdatePaletteShifts();
            out.push_back(Shown());
        }
        return out;
    }

    static std::vector<std::string> Run(std::initializer_list<std::pair<const char *, int>> parts)
    {
        std::vector<std::string> out;
        for (auto &p : parts)
            out.insert(out.end(), p.second, p.first);
        return out;
    }
};

TEST_F(Flashes, TheShiftTablesMoveEachColourTowardsRedOrGold)
{
    // Colour 200 = (200, 88 (600 & 255), 55).
    EXPECT_EQ(redshifts[0][200].r, 200 + 56 / 8);
    EXPECT_EQ(redshifts[0][200].g, 88 - 88 / 8);
    // Sixth step of eight, multiplied before dividing: 330 / 8 = 41, leaving 14.
    EXPECT_EQ(redshifts[5][200].b, 55 - 6 * 55 / 8);
    EXPECT_EQ(whiteshifts[2][200].r, 200 + 3 * 56 / 20);
    // Gold keeps green high: it heads for 248, 160 above 88, while blue heads for 0.
    EXPECT_EQ(whiteshifts[2][200].g, 88 + 3 * 160 / 20);
    EXPECT_EQ(whiteshifts[1][200].b, 55 - 2 * 55 / 20);
}

TEST_F(Flashes, ADamageFlashFadesAsItsCountRunsDown)
{
    StartDamageFlash(5);
    EXPECT_EQ(Frames(7), Run({{"r1", 5}, {"g", 2}}));

    StartDamageFlash(60);
    // The level is count / 10 + 1, at most 6, taken before the count drops: 60 to 50 give r6, 9 to
    // 1 give r1.
    EXPECT_EQ(Frames(61), Run({{"r6", 11}, {"r5", 10}, {"r4", 10}, {"r3", 10}, {"r2", 10}, {"r1", 9}, {"g", 1}}));
    EXPECT_EQ(palshifted, 0);

    // Hits add up; long frames shorten the flash.
    StartDamageFlash(8);
    StartDamageFlash(8);
    tics = 10;
    // 16 shows r2, 6 shows r1, and the next 10 tics end the flash rather than leave a negative
    // count.
    EXPECT_EQ(Frames(3), Run({{"r2", 1}, {"r1", 1}, {"g", 1}}));
}

TEST_F(Flashes, APickUpFlashIsStrongestFirstAndRedWinsOverWhite)
{
    StartBonusFlash();
    EXPECT_EQ(bonuscount, 18);
    // White steps every 6 counts, capped at w3: 18 to 12, 11 to 6, then 5 to 1.
    EXPECT_EQ(Frames(19), Run({{"w3", 7}, {"w2", 6}, {"w1", 5}, {"g", 1}}));

    // A white flash under a red one shows once the red is over.
    StartBonusFlash();
    StartDamageFlash(3);
    EXPECT_EQ(Frames(5), Run({{"r1", 3}, {"w3", 2}}));
    // The white count also runs down while hidden by red: 18 - 5 frames.
    EXPECT_EQ(bonuscount, 13);
}

TEST_F(Flashes, FinishingRestoresTheGamePaletteOnlyWhenShifted)
{
    StartDamageFlash(20);
    UpdatePaletteShifts();
    EXPECT_EQ(palshifted, 1);
    FinishPaletteShifts();
    EXPECT_EQ(palshifted, 0);
    EXPECT_EQ(Shown(), "g");

    // Not shifted: the palette (here a fade's) is left alone.
    memset(curpal, 0, sizeof(curpal));
    FinishPaletteShifts();
    EXPECT_EQ(curpal[100].r, 0);

    // Clearing stops the counts without touching the screen.
    ClearPaletteShifts();
    StartDamageFlash(30);
    StartBonusFlash();
    UpdatePaletteShifts();
    ClearPaletteShifts();
    EXPECT_EQ(damagecount, 0);
    EXPECT_EQ(bonuscount, 0);
    EXPECT_EQ(palshifted, 0);
    EXPECT_EQ(Shown(), "r4");
}

} // namespace
