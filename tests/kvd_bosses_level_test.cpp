// The second game's bosses and ghost on the built-in levels: spawned by the
// level set-up, woken, fighting and dying through the shared actor machinery.
#include <gtest/gtest.h>

#include "hv_def.h"

#if QD_SECOND_GAME

#include <sys/stat.h>

#include "child.h"
#include "hv_act2.h"
#include "hv_agent.h"
#include "hv_game.h"
#include "hv_main.h"
#include "hv_play.h"
#include "hv_state.h"
#include "test_clock.h"

#include <stdio.h>
#include <string.h>

namespace {

// Runs through the maps of the built-in data set in a child process: it sets up a level, checks
// and wakes the bosses found there, steps the actors, deals fatal damage and steps on while the
// deaths play out. RunFrames takes the place of the play loop before and after the kill, so tics
// and playstate must be set before it is called. The classes from revenantobj to twinbossobj are
// treated as one unbroken range, which the class test and the spawn counters share. Failures reach
// the parent as an exit status with the printed lines as explanation.
bool IsKvClass(int32_t cls)
{
    return cls >= revenantobj && cls <= twinbossobj;
}

// Steps every actor but the player (whose think routine reads the controls).
void RunFrames(int frames, int *projectiles)
{
    // Ends early once playstate changes. The value behind projectiles is a running maximum that
    // carries over from call to call.
    for (int f = 0; f < frames && playstate == ex_stillplaying; f++) {
        // Joins all areas to the player's, so that actors in closed rooms act too. Repeated each
        // frame.
        memset(areabyplayer, 1, sizeof(areabyplayer));
        for (objstruct *ob = player->next; ob;) {
            objstruct *next;
            DoActor(ob);
            // Read after the actor's turn, so that links changed during that turn are followed.
            next = ob->next;
            if (ob->state && (ob->cellx >= MAPSIZE || ob->celly >= MAPSIZE)) {
                printf("actor of class %d left the map at %u,%u\n", (int)ob->actorclass, ob->cellx, ob->celly);
                exit(3);
            }
            ob = next;
        }
        int flying = 0;
        for (objstruct *ob = player->next; ob; ob = ob->next)
            if (ob->state && (ob->actorclass == rocketobj || ob->actorclass == rocket2obj || ob->actorclass == sparkobj))
                flying++;
        if (flying > *projectiles)
            *projectiles = flying;
    }
}

TEST(KvdBossLevels, BossesSpawnFightAndDie)
{
    std::string dir = SetDir("kvd");
    if (!FileExists(dir + "/maphead.kvd"))
        FAIL() << "no built-in data set in " << dir << " (the build writes it: build the dataset target)";
    test_clock::Use(0);
    ChildResult r = RunChild([&] {
        ScopedCwd cwd(dir);
        strcpy(extension, "kvd");
        strcpy(audioext, "kvd");
        CAL_SetupMapFile();
        CAL_SetupAudioFile();
        viewsize = 21;
        ingame = true;
        godmode = 1;
        // Fixed for the whole run: 1400 frames of 4 tics are 5600 tics.
        tics = 4;

        int spawned[NUMENEMIES + 8] = {0};
        int maxprojectiles = 0, won = 0;
        for (int mapnum = 0; mapnum < NUMMAPS; mapnum++) {
            if (!mapheaderseg[mapnum])
                continue;
            memset(&gamestate, 0, sizeof(gamestate));
            gamestate.mapon = (int16_t)mapnum;
            gamestate.difficulty = 3;
            gamestate.health = 100;
            gamestate.nextextra = 1 << 30;
            gamestate.bestweapon = wp_pistol;
            SetupGameLevel();
            playstate = ex_stillplaying;

            int bosses = 0;
            for (objstruct *ob = player->next; ob; ob = ob->next) {
                if (!IsKvClass(ob->actorclass))
                    continue;
                spawned[ob->actorclass - revenantobj]++;
                bosses++;
                if (!(ob->flags & AF_AMBUSH) || !(ob->flags & AF_HITTABLE)) {
                    printf("map %d: class %d spawned without its flags\n", mapnum, (int)ob->actorclass);
                    exit(2);
                }
                // Wake it with a shot; it then runs wherever the player is.
                DamageActor(ob, 1);
                ob->activity = ac_yes;
            }
            if (!bosses)
                continue;
            // Taken after the waking shots. A ghost that rises and dies again adds another kill,
            // so the check below only asks for no fewer kills than bosses.
            int before = gamestate.killcount;
            RunFrames(1400, &maxprojectiles);

            // Everything hittable dies; the final boss's fall wins the game.
            bool finalboss = false;
            for (objstruct *ob = player->next; ob; ob = ob->next) {
                if (IsKvClass(ob->actorclass) && (ob->flags & AF_HITTABLE)) {
                    // Noted before the damage, because dying takes AF_HITTABLE away.
                    finalboss |= ob->actorclass == finalbossobj;
                    DamageActor(ob, 30000);
                }
            }
            if (gamestate.killcount - before < bosses) {
                printf("map %d: %d kills for %d bosses\n", mapnum, gamestate.killcount - before, bosses);
                exit(2);
            }
            // The win comes out of the death sequence and not from the hit, so more frames must
            // pass before playstate is checked.
            RunFrames(700, &maxprojectiles);
            if (finalboss) {
                if (playstate != ex_victorious) {
                    printf("map %d: the final boss died without winning\n", mapnum);
                    exit(2);
                }
                won++;
            }
        }
        for (int c = 0; c <= twinbossobj - revenantobj; c++)
            printf("class %d: %d\n", c + revenantobj, spawned[c]);
        printf("projectiles in flight at most %d, games won %d\n", maxprojectiles, won);
        bool all = true;
        for (int c = 0; c <= twinbossobj - revenantobj; c++)
            all = all && spawned[c] > 0;
        // Success needs each class seen on some map, a projectile in flight and a game won. Status
        // 4 keeps missing coverage apart from 2, a failed check, and 3, an actor off the map.
        exit(all && maxprojectiles > 0 && won > 0 ? 0 : 4);
    });
    EXPECT_TRUE(r.exited) << "signal " << r.signal << "\n" << r.out;
    EXPECT_EQ(r.status, 0) << r.out;
    ::testing::Test::RecordProperty("bosses", r.out);
}

} // namespace

#endif
