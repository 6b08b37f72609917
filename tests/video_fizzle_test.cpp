// The fizzle fade and presenting the buffer.
#include <gtest/gtest.h>

#include <vector>

#include "hv_main.h"
#include "qd_in.h"
#include "qd_vh.h"
#include "qd_vl.h"
#include "screen_fixture.h"
#include "test_clock.h"

namespace {

void StartVideo(unsigned w, unsigned h)
{
    screen_fixture::OpenScreen(w, h);
#if !QD_SECOND_GAME
    VH_Startup();
#endif
}

// The fade runs on a clock of the test's own: every frame waits, and each
// wait is a moment to see which pixels that frame copied.
struct Watch {
    SDL_Surface *source = nullptr;
    int x1 = 0, y1 = 0;
    unsigned w = 0, h = 0;
    std::vector<int> writes;       // per pixel of the rectangle
    std::vector<long> perFrame;
    long outside = 0, wrongValue = 0;
};
Watch *watch;

void SeeFrame(Uint32 ms)
{
    Watch &wt = *watch;
    byte *shown = (byte *)screen->pixels;
    const byte *src = (const byte *)wt.source->pixels;
    long n = 0;
    for (unsigned y = 0; y < screenHeight; y++)
        for (unsigned x = 0; x < screenWidth; x++) {
            byte &p = shown[y * screen->pitch + x];
            if (!p)
                continue;
            bool in = (int)x >= wt.x1 && x < wt.x1 + wt.w && (int)y >= wt.y1 && y < wt.y1 + wt.h;
            if (!in)
                wt.outside++;
            else
                wt.writes[(y - wt.y1) * wt.w + (x - wt.x1)]++;
            if (p != src[y * wt.source->pitch + x])
                wt.wrongValue++;
            p = 0; // a second copy of the same pixel shows up again
            n++;
        }
    wt.perFrame.push_back(n);
}

SDL_Surface *PatternSurface()
{
    SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE, screenWidth, screenHeight, 8, 0, 0, 0, 0);
    // Coloured like the buffer, so that a whole-surface blit keeps the indices.
    SDL_SetColors(s, gamepal, 0, 256);
    byte *p = (byte *)s->pixels;
    for (unsigned y = 0; y < screenHeight; y++)
        for (unsigned x = 0; x < screenWidth; x++)
            p[y * s->pitch + x] = (byte)(1 + (x * 7 + y * 13) % 255);
    return s;
}

bool RunFade(Watch &wt, unsigned frames)
{
    watch = &wt;
    test_clock::Use(100000);
    test_clock::onSleep = SeeFrame;
    SDL_FillRect(screen, NULL, 0);
    wt.writes.assign(wt.w * wt.h, 0);
#if QD_SECOND_GAME
    bool aborted = FizzleFade(wt.source, screen, wt.x1, wt.y1, wt.w, wt.h, frames, false);
#else
    bool aborted = FizzleFade(wt.source, wt.x1, wt.y1, wt.w, wt.h, frames, false);
#endif
    test_clock::Restore();
    return aborted;
}

} // namespace

TEST(VideoFizzle, Log2Ceil)
{
    const std::pair<uint32_t, int> cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {200, 8}, {240, 8},
                                              {256, 8}, {257, 9}, {320, 9}, {480, 9}, {640, 10}};
    for (auto c : cases)
        EXPECT_EQ(log2_ceil(c.first), c.second) << c.first;
}

// Every pixel of the rectangle is copied exactly once, nothing outside it,
// p pixels a frame; the frame that ends the sequence is followed by the
// final copy (first build) and so is judged by the end result.
TEST(VideoFizzle, EveryPixelOfTheRectangleIsCopiedOnce)
{
    struct Case {
        unsigned sw, sh;
        int x1, y1;
        unsigned w, h, frames;
    };
#if QD_SECOND_GAME
    const Case cases[] = {{320, 240, 0, 0, 320, 240, 20}, {320, 240, 16, 8, 200, 100, 70}};
#else
    // 17, 19, 20 and 21 generator bits.
    const Case cases[] = {{320, 240, 0, 0, 320, 240, 20}, {320, 240, 16, 8, 200, 100, 70},
                          {640, 480, 3, 5, 600, 400, 20}, {960, 600, 0, 0, 960, 600, 20},
                          {1280, 960, 0, 0, 1280, 960, 20}};
#endif
    for (const Case &c : cases) {
        StartVideo(c.sw, c.sh);
        Watch wt;
        wt.source = PatternSurface();
        wt.x1 = c.x1;
        wt.y1 = c.y1;
        wt.w = c.w;
        wt.h = c.h;
        EXPECT_FALSE(RunFade(wt, c.frames));
        const long p = (long)c.w * c.h / c.frames;
        long seen = 0;
        for (size_t f = 0; f < wt.perFrame.size(); f++) {
            EXPECT_EQ(wt.perFrame[f], p) << c.sw << "x" << c.sh << " frame " << f;
            seen += wt.perFrame[f];
        }
        EXPECT_EQ(wt.outside, 0);
        EXPECT_EQ(wt.wrongValue, 0);
        long twice = 0;
        for (int n : wt.writes)
            twice += n > 1;
        EXPECT_EQ(twice, 0);
        // What was not seen came in the last frame.
        EXPECT_GE(seen, (long)c.w * c.h - p);
        EXPECT_LT(wt.perFrame.size(), (size_t)c.frames + 1);

#if QD_SECOND_GAME
        // No final copy: what the last frame copied is still on the screen,
        // and with it every pixel has been copied exactly once.
        SeeFrame(0);
        long once = 0;
        for (int n : wt.writes)
            once += n == 1;
        EXPECT_EQ(once, (long)c.w * c.h);
        EXPECT_EQ(wt.outside, 0);
        SDL_FreeSurface(wt.source);
        continue;
#endif
        // In the end the rectangle shows the source.
        const byte *shown = (const byte *)screen->pixels;
        const byte *src = (const byte *)wt.source->pixels;
        long differ = 0;
        for (unsigned y = 0; y < c.h; y++)
            for (unsigned x = 0; x < c.w; x++)
                differ += shown[(c.y1 + y) * screen->pitch + c.x1 + x] !=
                          src[(c.y1 + y) * wt.source->pitch + c.x1 + x];
        EXPECT_EQ(differ, 0) << c.sw << "x" << c.sh;
        SDL_FreeSurface(wt.source);
    }
}

TEST(VideoFizzle, OneFrameCopiesEverythingAtOnce)
{
    StartVideo(320, 240);
    Watch wt;
    wt.source = PatternSurface();
    wt.w = 320;
    wt.h = 240;
    EXPECT_FALSE(RunFade(wt, 1));
    EXPECT_TRUE(wt.perFrame.empty());
#if QD_SECOND_GAME
    SeeFrame(0);
    long once = 0;
    for (int n : wt.writes)
        once += n == 1;
    EXPECT_EQ(once, 320L * 240);
#else
    EXPECT_EQ(memcmp(screen->pixels, wt.source->pixels, 320 * 240), 0);
#endif
    SDL_FreeSurface(wt.source);
}

TEST(VideoFizzle, UpdateScreenShowsTheBuffer)
{
    StartVideo(320, 240);
    SDL_FillRect(screenBuffer, NULL, 42);
    SDL_FillRect(screen, NULL, 0);
    VH_UpdateScreen();
    EXPECT_EQ(((byte *)screen->pixels)[239 * screen->pitch + 319], 42);
}

namespace {

void PushKey(SDLKey key)
{
    SDL_Event ev = {};
    ev.type = SDL_KEYDOWN;
    ev.key.state = SDL_PRESSED;
    ev.key.keysym.sym = key;
    SDL_PushEvent(&ev);
}

int framesSeen;
void PressInSecondFrame(Uint32 ms)
{
    if (++framesSeen == 2)
        PushKey(SDLK_SPACE);
}

bool Fade(bool abortable)
{
    SDL_Surface *source = PatternSurface();
    SDL_FillRect(screen, NULL, 0);
#if QD_SECOND_GAME
    SDL_FillRect(screenBuffer, NULL, 77);
    bool aborted = FizzleFade(source, screen, 0, 0, 320, 240, 20, abortable);
#else
    bool aborted = FizzleFade(source, 0, 0, 320, 240, 20, abortable);
#endif
    SDL_FreeSurface(source);
    return aborted;
}

} // namespace

TEST(VideoFizzle, OnlyAKeyPressedDuringTheFadeAbortsIt)
{
    StartVideo(320, 240);
    test_clock::Use(5000);
    test_clock::onSleep = PressInSecondFrame;

    // A key already waiting when the fade starts does not count.
    PushKey(SDLK_RETURN);
    framesSeen = -100;
    EXPECT_FALSE(Fade(true));

    framesSeen = 0;
    EXPECT_TRUE(Fade(true));
    EXPECT_EQ(framesSeen, 2);
    // Aborted: the whole picture is shown at once.
#if QD_SECOND_GAME
    EXPECT_EQ(((byte *)screen->pixels)[239 * screen->pitch + 319], 77);
#else
    EXPECT_NE(((byte *)screen->pixels)[239 * screen->pitch + 319], 0);
#endif

    framesSeen = 0;
    EXPECT_FALSE(Fade(false));
    EXPECT_EQ(framesSeen, 19);
    test_clock::Restore();
}
