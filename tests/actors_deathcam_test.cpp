// The death camera's first call, with video and the built-in graphics: the
// fade over the view, the message, and the player set up for the replay.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "child.h"
#include "screen_fixture.h"
#include "hv_act1.h"
#include "hv_act2.h"
#include "hv_agent.h"
#include "hv_draw.h"
#include "hv_game.h"
#include "hv_main.h"
#include "hv_menu.h"
#include "hv_play.h"
#include "hv_state.h"
#include "qd_ca.h"
#include "qd_in.h"
#include "qd_us_1.h"
#include "qd_vh.h"
#include "qd_vl.h"

namespace {

#if !QD_SECOND_GAME

constexpr int32_t T = 0x10000;
constexpr int32_t C(int tile) { return tile * T + T / 2; }

// Everything the routine draws with, from the built-in first-game set.
bool StartVideoAndGraphics()
{
    if (!screen_fixture::HaveGraphics("hv6"))
        return false;
    screen_fixture::StartOnSet("hv6");
    LoadLatchMem();
    BuildTables();
    NewViewSize(15);
    return true;
}

// A boss that died east of the player, one tile west of a wall.
objstruct *SetUpKill()
{
    // The cache's own plane buffers, filled by hand.
    memset(mapsegs[1], 0, MAPAREA * sizeof(word));
    memset(tilemap, 0, sizeof(tilemap));
    memset(actorat, 0, sizeof(actorat));
    for (int i = 0; i < MAPAREA; i++)
        mapsegs[0][i] = 108;
    memset(&gamestate, 0, sizeof(gamestate));
    gamestate.health = 100;
    InitActorList();
    InitDoorList();
    player->x = C(20);
    player->y = C(21);
    player->state = &s_player;
    player->flags = AF_NOMARK;
    gamestate.killx = C(20);
    gamestate.killy = C(21);
    tilemap[32][20] = 1;
    actorat[32][20] = 1;
    SpawnNewObj(30, 20, &s_rodeviddie6);
    newobj->actorclass = rodevidobj;
    // The player walked on after the kill.
    player->x = C(5);
    player->y = C(5);
    return newobj;
}

int Check(bool ok, const char *what)
{
    if (!ok)
        printf("failed: %s\n", what);
    return ok ? 0 : 1;
}

int RunFirstCall(byte border, int view)
{
    if (!StartVideoAndGraphics()) {
        printf("no built-in data set (the build writes it: build the dataset target)\n");
        return 1;
    }
    bordercol = border;
    viewsize = view;
    objstruct *boss = SetUpKill();
    SDL_FillRect(screenBuffer, NULL, 3);
    fizzlein = false;
    A_StartDeathCam(boss);

    int bad = 0;
    bad += Check(gamestate.victoryflag == 1, "victory flag");
    bad += Check(playstate == ex_stillplaying, "play goes on");
    statestruct *st = player->state;
    bad += Check(st == &s_deathcam, "player in the marker state");
    // The kill spot lies west-south-west of the boss; the player looks back
    // at it from 1.25 tiles or more along that line.
    int angle = player->angle;
    bad += Check(angle == ProjectileAngle(C(20), C(21), C(30) , C(20)), "angle towards the boss");
    bad += Check(CheckPosition(player), "clear spot");
    bad += Check(player->x < C(30) - 0x10000, "behind the boss");
    bad += Check(plux == (uint16_t)(player->x >> 8) && pluy == (uint16_t)(player->y >> 8), "plux, pluy");
    bad += Check(player->cellx == (player->x >> 16) && player->celly == (player->y >> 16), "player tile");
    bad += Check(fizzlein, "fade in next frame");
    st = boss->state;
    bad += Check(st == &s_rodeviddeathcam, "boss replays its death");
    // What was presented before the replay: the fade covers the view and
    // stops above the status bar. (The border is drawn anew afterwards.)
    bad += Check(screen->format->BytesPerPixel == 1, "8-bit screen");
    const byte *px = (const byte *)screen->pixels;
    int pitch = screen->pitch;
    unsigned h = view == 21 ? screenHeight : screenHeight - 40 * scaleFactor;
    bad += Check(px[(h - 1) * pitch + 1] == border, "faded down to the bar");
    if (view != 21)
        bad += Check(px[h * pitch + 1] == 3, "status bar left alone");
    // The message leaves some other colour in its row.
    int row = border == 127 ? 7 * 8 + 4 : 45 + 5;
    int other = 0;
    for (int x = 0; x < (int)screenWidth; x++)
        other += px[row * pitch + x] != border;
    bad += Check(other > 0, "message drawn");
    int rowbelow = 150;
    other = 0;
    for (int x = 0; x < (int)screenWidth; x++)
        other += px[rowbelow * pitch + x] != border;
    bad += Check(other == 0, "rest of the view faded");

    // The second call ends the level.
    A_StartDeathCam(boss);
    bad += Check(playstate == ex_victorious, "second call wins");
    return bad ? 1 : 0;
}

TEST(DeathCam, FirstCallWithBigLetters)
{
    ChildResult r = RunChild([] { exit(RunFirstCall(127, 15)); });
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0) << r.out;
}

TEST(DeathCam, FirstCallWithTheFontOnAnotherBorderAtFullSize)
{
    ChildResult r = RunChild([] { exit(RunFirstCall(5, 21)); });
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0) << r.out;
}

#endif

}
