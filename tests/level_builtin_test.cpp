// Every map of the built-in data sets sets up without error.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "child.h"
#include "hv_game.h"
#include "hv_main.h"
#include "hv_play.h"
#include "test_clock.h"

namespace {

// The maps load in a child process whose exit status is the verdict: 0 when at least one map
// loaded and every start was good, 2 otherwise. Its printed output becomes the failure message.
void LoadEveryMap(const char *set)
{
    std::string dir = SetDir(set);
    if (!FileExists(dir + "/maphead." + set))
        FAIL() << "no built-in data set in " << dir << " (the build writes it: build the dataset target)";
    test_clock::Use(0);
    // In a child: a broken map ends through Quit, and the report names it.
    ChildResult r = RunChild([&] {
        ScopedCwd cwd(dir);
        strcpy(extension, set);
        strcpy(audioext, set);
        CAL_SetupMapFile();
        CAL_SetupAudioFile();
        int loaded = 0;
        for (int mapnum = 0; mapnum < NUMMAPS; mapnum++) {
            // Map numbers may have gaps; an empty slot is skipped and not counted as loaded.
            if (!mapheaderseg[mapnum])
                continue;
            // Objects appear from a minimum difficulty upwards, so 0 spawns the fewest and 3 the
            // most.
            for (int difficulty : {0, 3}) {
                // Clear before setting the map and difficulty, or this would wipe them.
                memset(&gamestate, 0, sizeof(gamestate));
#if QD_SECOND_GAME
                gamestate.mapon = (int16_t)mapnum;
#else
                // Ten maps per episode: map 27 becomes episode 2, mapon 7.
                gamestate.episode = (int16_t)(mapnum / 10);
                gamestate.mapon = (int16_t)(mapnum % 10);
#endif
                gamestate.difficulty = (int16_t)difficulty;
                SetupGameLevel();
                if (player->state == NULL || player->area >= NUMAREAS) {
                    printf("map %d: player start outside the floor areas\n", mapnum);
                    exit(2);
                }
            }
            loaded++;
        }
        printf("loaded %d maps\n", loaded);
        // A set with no maps at all fails too.
        exit(loaded > 0 ? 0 : 2);
    });
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0) << r.out;
    ::testing::Test::RecordProperty("maps", r.out);
}

#if QD_SECOND_GAME
TEST(BuiltinMaps, KvdSetLoads) { LoadEveryMap("kvd"); }
#else
TEST(BuiltinMaps, Hv1SetLoads) { LoadEveryMap("hv1"); }
TEST(BuiltinMaps, Hv6SetLoads) { LoadEveryMap("hv6"); }
#endif

}
