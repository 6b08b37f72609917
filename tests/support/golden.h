// Pictures compared with checked-in images (tests/golden/NAME.bmp), each
// looked at and found right when it was made. A picture that differs is
// written beside the build as NAME_actual.bmp; with KORVATH_GOLDEN_OUT set to
// a folder every picture is written there as NAME.bmp, for remaking them
// (tests/golden/remake.sh).
#ifndef TEST_GOLDEN_H
#define TEST_GOLDEN_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <SDL.h>

namespace golden {

inline std::string Path(const char *name) { return std::string(KORVATH_SOURCE_DIR) + "/tests/golden/" + name + ".bmp"; }

inline void Save(const std::string &path, const uint8_t *pixels, int w, int h, int pitch, const SDL_Color *pal)
{
    SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 8, 0, 0, 0, 0);
    if (!s)
        return;
    SDL_SetColors(s, const_cast<SDL_Color *>(pal), 0, 256);
    for (int y = 0; y < h; y++)
        memcpy((uint8_t *)s->pixels + y * s->pitch, pixels + (size_t)y * pitch, (size_t)w);
    SDL_SaveBMP(s, path.c_str());
    SDL_FreeSurface(s);
}

// The number of pixels of an 8-bit picture that differ from the golden one
// (-1: no such golden picture or not the same size); a test fails on any.
inline int Compare(const char *name, const uint8_t *pixels, int w, int h, int pitch, const SDL_Color *pal)
{
    if (const char *out = getenv("KORVATH_GOLDEN_OUT"))
        Save(std::string(out) + "/" + name + ".bmp", pixels, w, h, pitch, pal);
    const std::string path = Path(name);
    int differ = -1;
    if (SDL_Surface *expected = SDL_LoadBMP(path.c_str())) {
        if (expected->format->BitsPerPixel == 8 && expected->w == w && expected->h == h) {
            differ = 0;
            for (int y = 0; y < h; y++)
                for (int x = 0; x < w; x++)
                    if (pixels[(size_t)y * pitch + x] != ((uint8_t *)expected->pixels)[y * expected->pitch + x])
                        differ++;
        }
        SDL_FreeSurface(expected);
    }
    if (differ)
        Save(std::string(KORVATH_BINARY_DIR) + "/" + name + "_actual.bmp", pixels, w, h, pitch, pal);
    return differ;
}

#define EXPECT_GOLDEN(name, pixels, w, h, pitch, pal)                                                        \
    EXPECT_EQ(golden::Compare(name, pixels, w, h, pitch, pal), 0)                                          \
        << golden::Path(name) << " (-1: missing or another size); the picture is in " << KORVATH_BINARY_DIR \
        << "/" << name << "_actual.bmp"

} // namespace golden

#endif
