// The music hook on the mixer's own thread while the game thread does what
// it does between frames: plays effects, polls SD_SoundPlaying, reloads the
// effect set, stops effects, switches the effect mode and restarts the song.
// In the thread-sanitizer build every field the two threads share must be
// handed over whole, by the lock or as an atomic, or the run is reported.
#include <gtest/gtest.h>

#include <stdint.h>
#include <stdlib.h>

#include <atomic>
#include <string>

#include "child.h"
#include "sound_path.h"
#if !QD_SECOND_GAME
#include "fmopl.h"
#endif

namespace {

std::atomic<long> hookBuffers{0};
std::atomic<bool> hookOnGameThread{false};
pthread_t gameThread;

void CountingUpdate(int chip, int16_t *buf, int n)
{
    if (pthread_equal(pthread_self(), gameThread))
        hookOnGameThread = true;
    hookBuffers++;
    SD_DefaultChip.update(chip, buf, n);
}

TEST(SoundHookThread, GameThreadPlaysPollsAndReloadsWhileTheHookRuns)
{
    const std::string dir = MakeTempDir("sound_hookthread");
    ChildResult r = RunChild([&] {
        // The disk driver runs the mixer as fast as it can write, for as
        // many hook calls as possible in the time.
        gameThread = pthread_self();
        StartSoundOnDiskDriver(dir + "/out.raw", 11025, 128,
                               {SD_DefaultChip.init, SD_DefaultChip.write, CountingUpdate, SD_DefaultChip.begin,
                                SD_DefaultChip.end});
        if (!SD_Started) {
            printf("no audio\n");
            return;
        }
        SD_SetMusicMode(music_AdLib);
        SD_StartMusic(STARTMUSIC);
        SD_SetSoundMode(fx_AdLib);
        CA_LoadAllSounds();

        uint32_t draw = 12345;
        long badPolls = 0, rounds = 0, sawPlaying = 0;
        const long startBuffers = hookBuffers;
        // Enough rounds, and enough hook calls among them, with an upper
        // limit that only a hook that stopped running reaches.
        for (; rounds < 4000 && (rounds < 400 || hookBuffers - startBuffers < 200); rounds++) {
            draw = draw * 1103515245 + 12345;
            const int fx = (int)((draw >> 16) % NUMSOUNDS);
            SD_PlaySound(soundnames(fx));
            const word playing = SD_SoundPlaying();
            badPolls += playing >= NUMSOUNDS;
            sawPlaying += playing != 0;
            switch (rounds % 16) {
            case 3:
            case 9:
                CA_LoadAllSounds();
                break;
            case 5:
                SD_StopSound();
                break;
            case 12:
                if (rounds % 64 == 12) {
                    SD_SetSoundMode(fx_PC);
                    CA_LoadAllSounds();
                    SD_SetSoundMode(fx_AdLib);
                    CA_LoadAllSounds();
                }
                break;
            case 14:
                if (rounds % 128 == 14)
                    SD_StartMusic(STARTMUSIC + 1);
                break;
            }
            SDL_Delay(1);
        }
        // An effect left alone is ended by the hook, and the poll sees it.
        SD_PlaySound(soundnames(0));
        const long before = hookBuffers;
        SD_WaitSoundDone();
        printf("rounds %ld buffers %ld waited %ld bad %ld playing %ld same %d\n", rounds,
               (long)hookBuffers - startBuffers, (long)hookBuffers - before, badPolls, sawPlaying,
               (int)hookOnGameThread);
        SD_Shutdown();
#if !QD_SECOND_GAME
        // As at the end of the game: the device stays open and the hook
        // goes on calling the interface after it has shut down.
        YM3812Shutdown();
        const long after = hookBuffers;
        while (hookBuffers - after < 5)
            SDL_Delay(1);
#endif
        Mix_CloseAudio();
        fflush(stdout);
        _exit(0);
    });
    ASSERT_EQ(r.status, 0) << r.out;
    ASSERT_EQ(r.out.find("no audio"), std::string::npos) << r.out;
    long rounds = 0, buffers = 0, waited = 0, bad = 0, playing = 0;
    int same = 1;
    const size_t at = r.out.find("rounds ");
    ASSERT_NE(at, std::string::npos) << r.out;
    ASSERT_EQ(sscanf(r.out.c_str() + at, "rounds %ld buffers %ld waited %ld bad %ld playing %ld same %d", &rounds,
                     &buffers, &waited, &bad, &playing, &same),
              6)
        << r.out;
    EXPECT_LT(rounds, 4000) << "the hook stopped running";
    EXPECT_GE(buffers, 200);
    EXPECT_EQ(bad, 0);
    EXPECT_GT(playing, 0);
    EXPECT_EQ(same, 0) << "the hook ran on the game thread";
}

} // namespace
