// The game loop, level set-up and the game's persistent state.
#include "hv_game.h"
#include "hv_act1.h"
#include "hv_act2.h"
#include "hv_agent.h"
#include "hv_draw.h"
#include "hv_inter.h"
#include "hv_main.h"
#include "hv_menu.h"
#include "hv_numbers.h"
#include "hv_play.h"
#include "qd_clock.h"
#include "qd_in.h"
#include "qd_sd.h"
#include "qd_us_1.h"
#include "qd_vh.h"
#include "qd_vl.h"
#if QD_SECOND_GAME
#endif

#include <math.h>

// Turns the two cached map planes into a playable level and runs the game on it, from level to
// level, with the play screen, the death turn and demo recording and playback around it. GameLoop
// drives the main path: SetupGameLevel builds the level, PlayLoop runs it, and playstate then
// decides between the next map, a repeat after a death and the end of the game. The demo functions
// go through the same set-up and PlayLoop without GameLoop. They share gamestate, and NewGame has
// to fill it first; the demo flags must be set before SetupGameLevel, which reads them.
byte tilemap[MAPSIZE][MAPSIZE];
// Set-up stores plain tile codes up to AMBUSHTILE here. Like tilemap it is indexed [x][y], while
// the map planes are indexed by row, (y << MAPSHIFT) + x.
uintptr_t actorat[MAPSIZE][MAPSIZE];

gamestatestruct gamestate;
// While true, SetupGameLevel keeps the counters and totals it would otherwise zero, and GameLoop
// skips that set-up and resumes the music at lastgamemusicoffset.
bool loadedgame;
// Set by NewGame and cleared by GameLoop before play, so finding it true after PlayLoop means
// another game was chosen in the meantime.
bool startgame;
bool ingame;
bool demoplayback;
bool demorecord;
// NULL when no one is known to have killed the player; DeathTargetAngle then picks the direction
// behind the player.
objstruct *killerobj;

/*
=============================================================================

                               LEVEL SET-UP

=============================================================================
*/

enum { en_guard = 0, en_officer = 1, en_elite = 2, en_dog = 3, en_mutant = 8 };

// The eight groups of four directions for the common enemies.
static bool ClassifyEnemyGroup(int code, mapobject_t *o)
{
    // first is the lowest of four consecutive codes, and the distance from it is the direction.
    // Code 113 falls in the group starting at 112, so it gives a patrolling guard with dir 1.
    struct group { int first; mapspawn_t spawn; int enemy; };
    static const group groups[] = {
        {108, ms_stand, en_guard},   {112, ms_patrol, en_guard},
        {116, ms_stand, en_officer}, {120, ms_patrol, en_officer},
        {126, ms_stand, en_elite},   {130, ms_patrol, en_elite},
        {134, ms_stand, en_dog},     {138, ms_patrol, en_dog},
        {216, ms_stand, en_mutant},  {220, ms_patrol, en_mutant},
    };
    for (const group &g : groups) {
        if (code >= g.first && code < g.first + 4) {
            o->spawn = g.spawn;
            o->arg = g.enemy;
            o->dir = code - g.first;
            return true;
        }
    }
    // ClassifyMapObject ignores this result because it passes bases in 108..123, 126..141 and
    // 216..223, which the table covers without gaps.
    return false;
}

// Works from its two arguments alone and spawns nothing, so a code can be examined without
// changing the level. Fixed codes are settled first; what remains is either an enemy group or a
// harder-difficulty copy of one, which is shifted back to its base code before the table lookup.
mapobject_t ClassifyMapObject(int code, int difficulty)
{
    // Each early return below that leaves o untouched therefore reports ms_nothing, for unknown
    // codes and for enemies held back by the difficulty.
    mapobject_t o = {ms_nothing, 0, 0};

    if (code >= 19 && code <= 22) {
        o.spawn = ms_player;
        o.dir = code - 19;
        return o;
    }
    if (code >= FIRSTSTATICCODE && code <= LASTSTATICCODE) {
        o.spawn = ms_static;
        o.arg = code - FIRSTSTATICCODE;
        return o;
    }

    // These single codes lie in the gaps between the enemy ranges tested further down, so no code
    // has two meanings within one build.
    switch (code) {
    case PUSHABLETILE: o.spawn = ms_pushwall; return o;
    case 124: o.spawn = ms_deadguard; return o;
#if QD_SECOND_GAME
    case 106: o.spawn = ms_revenant; return o;
    case 107: o.spawn = ms_finalboss; return o;
    case 125: o.spawn = ms_gunnerboss; return o;
    case 142: o.spawn = ms_bruteboss; return o;
    case 143: o.spawn = ms_rocketboss; return o;
    case 161: o.spawn = ms_twinrocketboss; return o;
#else
    case 160: o.spawn = ms_fakevorlag; return o;
    case 178: o.spawn = ms_vorlag; return o;
    case 179: o.spawn = ms_fat; return o;
    case 196: o.spawn = ms_rodevid; return o;
    case 197: o.spawn = ms_zirudo; return o;
    case 214: o.spawn = ms_boss; return o;
    case 215: o.spawn = ms_dede; return o;
    case 224: case 225: case 226: case 227:
        o.spawn = ms_ghost;
        // The four codes give kinds 9 to 12, for example 226 gives 9 + 226 - 224 = 11.
        o.arg = 9 + code - 224;
        return o;
#endif
    default:
        break;
    }

    // The harder difficulties add groups whose codes mirror the easy ones.
    int base = code;
    // Codes 160 and 161 are left out of the range because they can be bosses. At difficulty 2,
    // code 145 becomes 109, a standing guard with dir 1; at difficulty 1 it yields nothing.
    if ((code >= 144 && code <= 159) || (code >= 162 && code <= 177)) {
        if (difficulty < 2)
            return o;
        base = code - 36;
    } else if ((code >= 180 && code <= 195) || (code >= 198 && code <= 213)) {
        if (difficulty < 3)
            return o;
        // The top-difficulty copies sit 72 above the base codes, so 198 becomes 126, the first
        // standing elite.
        base = code - 72;
    } else if (code >= 234 && code <= 241) {
        if (difficulty < 2)
            return o;
        // Mutants have their own offsets: 234 becomes 216 here, and 252 becomes 216 in the next
        // branch.
        base = code - 18;
    } else if (code >= 252 && code <= 259) {
        if (difficulty < 3)
            return o;
        base = code - 36;
    } else if (!((code >= 108 && code <= 123) || (code >= 126 && code <= 141)
                 || (code >= 216 && code <= 223))) {
        return o;
    }
    ClassifyEnemyGroup(base, &o);
    return o;
}

// Walks plane 1 row by row and spawns whatever ClassifyMapObject reports. It needs the actor, door
// and static lists already initialised, and it runs while ambush tiles still carry their own code
// in plane 0.
static void ScanInfoPlane(void)
{
    for (int y = 0; y < MAPSIZE; y++) {
        for (int x = 0; x < MAPSIZE; x++) {
            mapobject_t o = ClassifyMapObject(mapsegs[1][(y << MAPSHIFT) + x], gamestate.difficulty);
            switch (o.spawn) {
            case ms_player:
                SpawnPlayer(x, y, o.dir);
                break;
            case ms_static:
                SpawnStatic(x, y, o.arg);
                break;
            case ms_pushwall:
                // SetupGameLevel zeroes secrettotal only when no game is being loaded. Counting
                // during a load would add the same secrets to the kept total a second time.
                if (!loadedgame)
                    gamestate.secrettotal++;
                break;
            default:
                switch (o.spawn) {
                case ms_stand: SpawnStand(o.arg, x, y, o.dir); break;
                case ms_patrol: SpawnPatrol(o.arg, x, y, o.dir); break;
                case ms_deadguard: SpawnDeadGuard(x, y); break;
#if QD_SECOND_GAME
                case ms_revenant: SpawnRevenant(x, y); break;
                case ms_finalboss: SpawnFinalBoss(x, y); break;
                case ms_gunnerboss: SpawnGunnerBoss(x, y); break;
                case ms_bruteboss: SpawnBruteBoss(x, y); break;
                case ms_rocketboss: SpawnRocketBoss(x, y); break;
                case ms_twinrocketboss: SpawnTwinRocketBoss(x, y); break;
#else
                case ms_fakevorlag: SpawnFakeVorlag(x, y); break;
                case ms_vorlag: SpawnVorlag(x, y); break;
                case ms_fat: SpawnFat(x, y); break;
                case ms_rodevid: SpawnRodevid(x, y); break;
                case ms_zirudo: SpawnZirudo(x, y); break;
                case ms_boss: SpawnBoss(x, y); break;
                case ms_dede: SpawnDede(x, y); break;
                case ms_ghost: SpawnGhosts(o.arg, x, y); break;
#endif
                default: break;
                }
                break;
            }
        }
    }
}

// An ambush tile takes the floor area of a neighbour, so the enemy on it
// belongs to an area; the new code counts for the tiles after it.
static void SetAmbushAreas(void)
{
    for (int y = 0; y < MAPSIZE; y++) {
        for (int x = 0; x < MAPSIZE; x++) {
            if (mapsegs[0][(y << MAPSHIFT) + x] != AMBUSHTILE)
                continue;
            // The level set-up copied the ambush code into tilemap like a wall code; clearing it
            // opens the tile.
            tilemap[x][y] = 0;
            // Only the leftover tile code is removed. An entry that spawning has replaced with
            // something else must survive.
            if (actorat[x][y] == AMBUSHTILE)
                actorat[x][y] = 0;

            word code;
            // The neighbours are tried left, below, above, right, and the first code above
            // AMBUSHTILE wins. Left and above have already been converted by this scan, so an area
            // spreads along a row of ambush tiles: with an area code left of two of them, the
            // first takes it and the second takes it from the first.
            if ((code = GetMapPlane(0, x - 1, y)) > AMBUSHTILE)
                ;
            else if ((code = GetMapPlane(0, x, y + 1)) > AMBUSHTILE)
                ;
            else if ((code = GetMapPlane(0, x, y - 1)) > AMBUSHTILE)
                ;
            else if ((code = GetMapPlane(0, x + 1, y)) >= AMBUSHTILE)
                ;
            else
                code = AMBUSHTILE;
            // With no usable neighbour the tile keeps AMBUSHTILE in the plane, though its tilemap
            // entry has been cleared.
            mapsegs[0][(y << MAPSHIFT) + x] = code;
        }
    }
}

// Builds the level named by gamestate.episode and gamestate.mapon. The order matters: plane 0
// fills the tile arrays, the lists are emptied, doors and then objects are spawned into them, and
// ambush tiles are converted last.
void SetupGameLevel(void)
{
    // A loaded game brings its own counters, push-wall state and time, so they are reset only for
    // a fresh start of the level.
    if (!loadedgame) {
        killerobj = NULL;
        LastAttacker = NULL;
        facetimes = 0;
        pwallpos = 0;
        pwallstate = 0;
        gamestate.secretcount = gamestate.treasurecount = gamestate.killcount = 0;
        gamestate.secrettotal = gamestate.treasuretotal = gamestate.killtotal = 0;
        gamestate.TimeCount = 0;
    }

    // Demos start from the beginning of the random table.
    US_InitRndT(!demoplayback && !demorecord);

    // Ten maps belong to an episode, so episode 2 with mapon 3 is map 23.
    int mapnum = gamestate.episode * 10 + gamestate.mapon;
    CA_CacheMap(mapnum);
    // Brings the global mapon back to a number within the episode, which LevelCompleted uses to
    // recognise bonus levels and to index LevelRatios.
    mapon -= gamestate.episode * 10;

    memset(tilemap, 0, sizeof(tilemap));
    memset(actorat, 0, sizeof(actorat));
    for (int y = 0; y < MAPSIZE; y++) {
        for (int x = 0; x < MAPSIZE; x++) {
            word code = mapsegs[0][(y << MAPSHIFT) + x];
            // Codes above AMBUSHTILE leave both arrays at zero, so a zero entry means no wall or
            // other low tile code was found there.
            if (code <= AMBUSHTILE) {
                tilemap[x][y] = (byte)code;
                actorat[x][y] = code;
            }
        }
    }

    InitActorList();
    InitDoorList();
    InitStaticList();

    for (int y = 0; y < MAPSIZE; y++) {
        for (int x = 0; x < MAPSIZE; x++) {
            word code = mapsegs[0][(y << MAPSHIFT) + x];
            if (code >= FIRSTDOORTILE && code <= LASTDOORTILE) {
                // Door codes come in pairs, the even one passing true and the odd one false with
                // the same third argument: 92 and 93 both give 1.
                if (code % 2 == 0)
                    SpawnDoor(x, y, true, (code - 90) / 2);
                else
                    SpawnDoor(x, y, false, (code - 91) / 2);
            }
        }
    }

    ScanInfoPlane();
    // Without a start the player has no state to run.
    if (!player->state)
        Quit("Map %d has no player start!\n", mapnum);

    SetAmbushAreas();

    CA_LoadAllSounds();
}

/*
=============================================================================

                        GAME LOOP, PLAY SCREEN, DEATH

=============================================================================
*/

// The map to go on with after each episode's secret level.
const int32_t ElevatorBackTo[6] = {1, 1, 7, 3, 5, 3};
byte bordercol = 127;
#if QD_SECOND_GAME
bool specialitemflag;
int32_t specialitemx, specialitemy, specialitemangle;
#endif

// Clears the whole gamestate, so a field not set below starts at zero, including mapon and the
// score. The level is not built here; that is left to SetupGameLevel.
void NewGame(int difficulty, int episode)
{
    memset(&gamestate, 0, sizeof(gamestate));
    gamestate.difficulty = (int16_t)difficulty;
    gamestate.episode = (int16_t)episode;
    gamestate.nextextra = 40000;
    gamestate.health = 100;
    gamestate.ammo = 8;
    gamestate.lives = 3;
    gamestate.bestweapon = 1;
    gamestate.weapon = 1;
    gamestate.chosenweapon = 1;
    startgame = true;
}

/*
===================
=
= Play screen: the status bar along the bottom, the border and the frame
= around the view window.
=
===================
*/

static inline int StatusBarLeft(void)
{
    // The bar is 320 units wide at the current scale and centred. A 1280-pixel screen at scale 3
    // leaves (1280 - 960) / 2 = 160 pixels on each side.
    return ((int)screenWidth - 320 * (int)scaleFactor) / 2;
}

// Fills the area above the bar and a rim round its left, bottom and right sides, then draws a thin
// inner edge in slightly lower palette indices. The area above includes the view, so the view has
// to be drawn again afterwards.
void DrawStatusBorder(byte color)
{
    const int s = scaleFactor, W = screenWidth, H = screenHeight, ox = StatusBarLeft();
    VL_BarScaledCoord(0, 0, W, H - 37 * s, color);
    VL_BarScaledCoord(0, H - 37 * s, ox + 8 * s, 36 * s, color);
    VL_BarScaledCoord(0, H - 2 * s, W, 2 * s, color);
    VL_BarScaledCoord(W - ox - 8 * s, H - 37 * s, ox + 8 * s, 36 * s, color);

    // The three pieces of the lower edge join up: 9 + 97 = 106, 106 + 161 = 267 and 267 + 44 =
    // 311, which is 9 units short of the 320-unit bar.
    VL_BarScaledCoord(ox + 9 * s, H - 3 * s, 97 * s, s, color - 1);
    VL_BarScaledCoord(ox + 106 * s, H - 3 * s, 161 * s, s, color - 2);
    VL_BarScaledCoord(ox + 267 * s, H - 3 * s, 44 * s, s, color - 3);
    VL_BarScaledCoord(W - ox - 9 * s, H - 36 * s, s, 20 * s, color - 2);
    VL_BarScaledCoord(W - ox - 9 * s, H - 16 * s, s, 14 * s, color - 3);
}

// The frame around a view window narrower than the screen.
static void DrawViewFrame(int x, int y)
{
    const int s = scaleFactor, b = bordercol;
    // The top and left edges are black and the right and bottom ones take the border colour less
    // 2, so the view looks sunken. The lower left corner, where the two meet, takes a shade of its
    // own.
    VL_BarScaledCoord(x - s, y - s, viewwidth + s, s, 0);
    VL_BarScaledCoord(x, y + viewheight, viewwidth + s, s, b - 2);
    VL_BarScaledCoord(x - s, y - s, s, viewheight + s, 0);
    VL_BarScaledCoord(x + viewwidth, y - s, s, viewheight + 2 * s, b - 2);
    VL_BarScaledCoord(x - s, y + viewheight, s, s, b - 3);
}

void DrawPlayBorder(void)
{
    const int s = scaleFactor, W = screenWidth, H = screenHeight, L = STATUSLINES * s;
    const int ox = StatusBarLeft(), b = bordercol;

    // Colour 127 needs no shaded edge, so filling the strips left and right of the status bar is
    // enough.
    if (b == 127) {
        VL_BarScaledCoord(0, H - L, ox + 8 * s, L, b);
        VL_BarScaledCoord(W - ox - 8 * s, H - L, ox + 8 * s, L, b);
    } else {
        DrawStatusBorder((byte)b);
    }

    // A view as high as the screen has no border around it.
    if (viewheight == H)
        return;

    VL_BarScaledCoord(0, 0, W, H - L, b);

    const int x = W / 2 - viewwidth / 2;
    const int y = (H - L - viewheight) / 2;
    // Blacks out the view's own area, which the fill of the upper screen has just covered with the
    // border colour.
    VL_BarScaledCoord(x, y, viewwidth, viewheight, 0);

    // A view as wide as the screen has no room for side edges and gets just the line beneath it.
    if (x == 0) {
        VL_BarScaledCoord(x, y + viewheight, viewwidth, s, b - 2);
        return;
    }
    DrawViewFrame(x, y);
}

// Repaints the border around the view without touching the view itself or the status bar, unlike
// DrawPlayBorder, which clears the view to black.
void DrawPlayBorderSides(void)
{
    if (viewsize == 21)
        return;

    const int s = scaleFactor, W = screenWidth, h = (int)screenHeight - STATUSLINES * s, b = bordercol;
    const int x = W / 2 - viewwidth / 2;
    const int y = (h - viewheight) / 2;

    if (x) {
        VL_BarScaledCoord(0, 0, x - s, h, b);
        VL_BarScaledCoord(x + viewwidth + s, 0, x - 2 * s, h, b);
    }
    if (y) {
        VL_BarScaledCoord(0, 0, W, y - s, b);
        VL_BarScaledCoord(0, y + viewheight + s, W, y - s, b);
    }
    if (x)
        DrawViewFrame(x, y);
    else
        VL_BarScaledCoord(0, y + viewheight, viewwidth, s, b - 2);
}

void DrawPlayScreen(void)
{
    const int s = scaleFactor, H = screenHeight;
    VWB_DrawPicScaledCoord(StatusBarLeft(), H - STATUSLINES * s, STATUSBARPIC);
    DrawPlayBorder();
    DrawStatusBarNumbers();
}

// Redraws the inside of the status bar picture and its numbers, leaving the rim alone. The picture
// must be cached already; if it or its size table is absent, nothing happens.
void ShowActStatus(void)
{
    const int s = scaleFactor, H = screenHeight;
    if (!pictable)
        return;
    const int w = pictable[STATUSBARPIC - STARTPICS].width;
    const int h = pictable[STATUSBARPIC - STARTPICS].height;
    if (!grsegs[STATUSBARPIC] || w < 18 || h < 7)
        return;
    // Nine units are cut off at each side, four at the top and three at the bottom. For a picture
    // 40 high the copy starts 36 units above the screen bottom and is 33 high, so the lowest three
    // units stay as they are.
    VL_MemToScreenScaledCoord(grsegs[STATUSBARPIC], w, h, 9, 4, StatusBarLeft() + 9 * s, H - s * (h - 4), w - 18,
                              h - 7);
    // The numbers are drawn with ingame false, and it is set to true afterwards whatever it was
    // before, so call this during a game.
    ingame = false;
    DrawStatusBarNumbers();
    ingame = true;
}

/*
===================
=
= Died: turn to face the killer, let the red dissolve over the view, and
= take a life.
=
===================
*/

static const double DEATHTURN = 6.283185314; // a full turn, as the demos expect it

// The angle from the player to the killer, or straight behind without one.
static int DeathTargetAngle(void)
{
    const int16_t playerangle = player->angle;
    if (!killerobj) {
        // For example, facing 200 gives 380, which wraps to 20.
        int t = playerangle + 180;
        if (t >= 360)
            t = playerangle - 180;
        return t;
    }
    const int32_t kx = killerobj->x, ky = killerobj->y, px = player->x, py = player->y;
    float dx = (float)((int64_t)kx - px);
    // Map y grows downwards while angles grow counter-clockwise, hence player minus killer here. A
    // killer straight up the map gives dx 0 and a positive dy, which comes out as 90 degrees. The
    // 64-bit subtraction keeps far-apart positions from overflowing.
    float dy = (float)((int64_t)py - ky);
    float a = (float)atan2((double)dy, (double)dx);
    if (a < 0)
        a = (float)(a + DEATHTURN);
    int t = (int)((double)a / DEATHTURN * 360);
    // An angle just below zero can round up to a full turn when stored as a float, giving 360,
    // which has to become 0.
    if (t >= 360)
        t -= 360;
    return t;
}

// Wraps once in either direction, so the step must be smaller than a full turn to keep the angle
// in 0..359.
static void TurnPlayerBy(int step)
{
    int angle = player->angle + step;
    if (angle >= 360)
        angle -= 360;
    else if (angle < 0)
        angle += 360;
    player->angle = (int16_t)angle;
}

// Plays the whole death sequence and returns with one life less. GameLoop then looks at lives to
// choose between a restart and the end of the game; the level itself is not rebuilt here.
void Died(void)
{
    if (screenfaded) {
        ThreeDRefresh();
        VL_FadeIn(0, 255, gamepal, 30);
    }

    gamestate.weapon = -1;
    SD_PlaySound(SND_PLAYERDEATH);

    const int t = DeathTargetAngle();
    int c = player->angle;
    int counterdist, clockdist;
    // Both distances are brought into 0..360 and add up to 360. From 350 to a target of 10 they
    // are 10 - 350 + 360 = 20 counter-clockwise and 340 clockwise. A tie turns clockwise.
    if (t < c) {
        counterdist = t - c + 360;
        clockdist = c - t;
    } else {
        counterdist = t - c;
        clockdist = c - t + 360;
    }

    if (counterdist < clockdist) {
        // Lets c run straight up to t without wrapping: 350 becomes -10 and climbs to 10. The
        // player's real angle is wrapped separately by TurnPlayerBy.
        if (t < c)
            c -= 360;
        do {
            // Two degrees per tic keeps the turn's speed independent of the frame rate. The last
            // step is cut short to land exactly on t, since the loop ends on equality.
            int step = 2 * tics;
            if (c + step > t)
                step = t - c;
            c += step;
            TurnPlayerBy(step);
            ThreeDRefresh();
            CalcTics();
        } while (c != t);
    } else {
        // The mirror case: going from 10 to 350, c starts at 370 and falls to 350.
        if (t > c)
            c += 360;
        do {
            int step = -2 * tics;
            if (c + step < t)
                step = t - c;
            c += step;
            TurnPlayerBy(step);
            ThreeDRefresh();
            CalcTics();
        } while (c != t);
    }

    FinishPaletteShifts();
#if !QD_SECOND_GAME
    if (usedoublebuffering)
        VH_UpdateScreen();
#endif

    // Paints the view area in one flat colour in the buffer; FizzleFade then brings it onto the
    // screen over 70 frames or, with input, is followed directly by the wait below.
    VL_BarScaledCoord(viewscreenx, viewscreeny, viewwidth, viewheight, 4);
    IN_ClearKeysDown();
#if QD_SECOND_GAME
    FizzleFade(screenBuffer, screen, viewscreenx, viewscreeny, viewwidth, viewheight, 70, false);
#else
    FizzleFade(screenBuffer, viewscreenx, viewscreeny, viewwidth, viewheight, 70, false);
#endif
    IN_UserInput(100);
    SD_WaitSoundDone();
    SD_StopDigitized();

    // Zero lives still means one more try. A new game starts with 3, so the fourth death without
    // extra lives gives -1 and ends it.
    gamestate.lives--;
    if (gamestate.lives > -1) {
        pwallstate = 0;
        pwallpos = 0;
        // The player restarts with the same health, ammunition and weapon as NewGame gives, but
        // episode, map and difficulty stay.
        gamestate.health = 100;
        gamestate.weapon = gamestate.bestweapon = gamestate.chosenweapon = 1;
        gamestate.ammo = 8;
        gamestate.keys = 0;
        gamestate.attackframe = gamestate.attackcount = gamestate.weaponframe = 0;
        if (viewsize != 21) {
            DrawKeys();
            DrawWeapon();
            DrawAmmo();
            DrawHealth();
            DrawFace();
            DrawLives();
        }
    }
}

/*
===================
=
= GameLoop: one game, level after level, until it is over or another game
= is chosen in the menu.
=
===================
*/

// Main-menu item "View Scores" is "End Game" while a game runs.
static void RestoreViewScoresItem(void)
{
    MainMenu[mi_viewscores].routine = CP_MenuRoutine<CP_ViewScores>;
    strcpy(MainMenu[mi_viewscores].string, "View Scores");
}

#if QD_SECOND_GAME
static void NextMapAfter(int playstate_)
{
    int map = gamestate.mapon;
    if (playstate_ == ex_secretlevel) {
        // Maps count from 0. The secret exits of maps 3 and 11 lead to 18 and 19, and finishing
        // those returns to 4 and 12, the maps that would have followed.
        if (map == 3)
            map = 18;
        else if (map == 11)
            map = 19;
    } else {
        if (map == 18)
            map = 4;
        else if (map == 19)
            map = 12;
        else
            map++;
    }
    gamestate.mapon = (int16_t)map;
}
#else
static void NextMapAfter(int playstate_)
{
    int map = gamestate.mapon;
    // Map 9 is tested first because leaving the secret level goes back into the episode whichever
    // exit was used. In episode 2 play resumes at map 7.
    if (map == 9) {
        int episode = gamestate.episode;
        map = ElevatorBackTo[(unsigned)episode < 6 ? episode : 0];
    } else if (playstate_ == ex_secretlevel) {
        map = 9;
    } else {
        map++;
    }
    gamestate.mapon = (int16_t)map;
}
#endif

void GameLoop(void)
{
// Reached again when a new or loaded game is chosen during play, so the screen is set up afresh
// and died starts out false.
restartgame:
    SD_StopDigitized();
    backcolor = 15;
    fontcolor = 0;
    VL_FadeOut(0, 255, 0, 0, 0, 30);
    DrawPlayScreen();
    bool died = false;

    for (;;) {
        // oldscore is the score at the start of the level, so a repeat after a death loses the
        // points made in the failed attempt. A loaded game keeps its own score.
        if (!loadedgame)
            gamestate.score = gamestate.oldscore;
        if (!died || viewsize != 21)
            DrawScore();

        // Cleared before play so that the test after PlayLoop sees only a request made during it.
        startgame = false;
        if (loadedgame) {
            ingame = true;
            ContinueMusic(lastgamemusicoffset);
            loadedgame = false;
        } else {
            SetupGameLevel();
            ingame = true;
            StartMusic();
        }
#if QD_SECOND_GAME
        if (gamestate.mapon == 20) {
            gamestate.keys |= 1;
            DrawKeys();
        }
#endif

        // After a death the view dissolves in, and the preparation screen is left out.
        if (died)
            fizzlein = true;
        else
            PreloadGraphics();

        DrawLevel();
        PlayLoop();

#if QD_SECOND_GAME
        // The special item carries play over to map 20 where it was taken.
        while (specialitemflag) {
            SD_StopSound();
            SD_PlaySound(SND_SPECIALITEM);
            if (DigiMode != digi_Off)
                CLK_Sleep(2142);
            else
                SD_WaitSoundDone();
            SD_StopDigitized();
            // The score goes into oldscore before the new map starts, so dying on map 20 does not
            // take back what was earned before it.
            gamestate.mapon = 20;
            gamestate.oldscore = gamestate.score;
            SetupGameLevel();
            StartMusic();
            // Set after SetupGameLevel, which puts the player at the map's own start and would
            // overwrite the carried position.
            player->x = specialitemx;
            player->y = specialitemy;
            player->angle = (int16_t)specialitemangle;
            specialitemflag = false;
            Thrust(0, 0); // onto its tile and area
            PlayLoop();
        }
#endif

        StopMusic();
        ingame = false;

        if (demorecord && playstate != ex_warped)
            FinishDemoRecord();

        // Must come before the switch: playstate belongs to the abandoned game and must not award
        // bonuses or take a life.
        if (startgame || loadedgame)
            goto restartgame;

        switch (playstate) {
        case ex_completed:
        case ex_secretlevel:
            if (viewsize == 21)
                DrawPlayScreen();
            gamestate.keys = 0;
            DrawKeys();
            VL_FadeOut(0, 255, 0, 0, 0, 30);
            SD_StopDigitized();
            // Runs while gamestate.mapon is still the finished map, since the screen shows its
            // number.
            LevelCompleted();
            if (viewsize == 21)
                DrawPlayScreen();
#if QD_SECOND_GAME
            if (gamestate.mapon == 1) {
                VL_FadeOut(0, 255, 0, 0, 0, 30);
                SD_StopDigitized();
                CheckHighScore(gamestate.score, (word)(gamestate.mapon + 1));
                RestoreViewScoresItem();
                return;
            }
#endif
            // Stored after LevelCompleted, so its bonuses are part of the score the next level
            // starts with.
            gamestate.oldscore = gamestate.score;
            NextMapAfter(playstate);
            died = false;
            break;

        case ex_died:
            Died();
            if (gamestate.lives < 0) {
                VL_FadeOut(0, 255, 0, 0, 0, 30);
                if (screenHeight % 200 != 0)
                    VL_BarScaledCoord(0, 0, screenWidth, screenHeight, 0);
                SD_StopDigitized();
                CheckHighScore(gamestate.score, (word)(gamestate.mapon + 1));
                RestoreViewScoresItem();
                return;
            }
            died = true;
            break;

        case ex_victorious:
            if (viewsize == 21)
                DrawPlayScreen();
#if QD_SECOND_GAME
            VL_FadeOut(0, 255, 0, 17, 17, 300);
#else
            VL_FadeOut(0, 255, 0, 0, 0, 30);
#endif
            SD_StopDigitized();
            Victory();
            SD_StopDigitized();
            CheckHighScore(gamestate.score, (word)(gamestate.mapon + 1));
            RestoreViewScoresItem();
            return;

        // Other ways out, such as a warp, start over with gamestate.mapon as it stands, without
        // tally or lost life.
        default:
            if (viewsize == 21)
                DrawPlayScreen();
            SD_StopDigitized();
            died = false;
            break;
        }
    }
}

/*
=============================================================================

                                 DEMOS

=============================================================================
*/

byte *demobuffer;
byte *demoptr, *lastdemoptr;

#if QD_SECOND_GAME
constexpr int MAXDEMOLEVEL = 20;
#else
constexpr int MAXDEMOLEVEL = 59;
#endif

// Allocates the buffer that FinishDemoRecord writes out and frees. The first four bytes are the
// header, of which just the level is known now, so input starts at offset 4.
void StartDemoRecord(int levelnumber)
{
    demobuffer = (byte *)malloc(MAXDEMOSIZE);
    CHECKMALLOCRESULT(demobuffer);
    lastdemoptr = demobuffer + MAXDEMOSIZE;
    demobuffer[0] = (byte)levelnumber;
    demoptr = demobuffer + 4;
    demorecord = true;
}

void FinishDemoRecord(void)
{
    int32_t length = (int32_t)(demoptr - demobuffer);
    demorecord = false;
    // The length counts the header and is stored low byte first: 300 becomes 44 and 1. MAXDEMOSIZE
    // is 8192, so two bytes are enough and the fourth header byte stays 0.
    demobuffer[1] = (byte)(length & 0xff);
    demobuffer[2] = (byte)((length >> 8) & 0xff);
    demobuffer[3] = 0;

    VL_FadeIn(0, 255, gamepal, 30);
    CenterWindow(24, 3);
    PrintY += 6;
    backcolor = 15;
    fontnumber = 0;
    fontcolor = 0;
    US_Print(" Demo number (0-9): ");
    VH_UpdateScreen();

    char str[10] = "";
    // A single digit is accepted, as it replaces one character of the file name. Any other answer
    // drops the recording, and the buffer is freed either way.
    if (US_LineInput(PrintX, PrintY, str, NULL, true, 1, 0) && str[0] >= '0' && str[0] <= '9' && !str[1]) {
        demoname[4] = str[0];
        CA_WriteFile(demoname, demobuffer, length); // a failed write is not reported
    }

    free(demobuffer);
    demobuffer = NULL;
}

void RecordDemo(void)
{
    CenterWindow(26, 3);
    PrintY += 6;
    CA_CacheGrChunk(STARTFONT);
    backcolor = 15;
    fontnumber = 0;
    fontcolor = 0;
#if QD_SECOND_GAME
    US_Print("  Demo which level(1-21): ");
#else
    US_Print("  Demo which level(1-60): ");
#endif
    VH_UpdateScreen();
    VL_FadeIn(0, 255, gamepal, 30);

    char str[10] = "";
    if (!US_LineInput(PrintX, PrintY, str, NULL, true, 2, 0))
        return;
    const int level = atoi(str) - 1;
    // Text that is not a number becomes 0 in atoi, hence level -1, and is refused here with the
    // numbers out of range.
    if (level < 0 || level > MAXDEMOLEVEL)
        return;

    VL_FadeOut(0, 255, 0, 0, 0, 30);
#if QD_SECOND_GAME
    NewGame(3, 0);
    gamestate.mapon = (int16_t)level;
#else
    // Splits the level into episode and map, so 24 typed in is level 23, episode 2 and map 3.
    NewGame(3, level / 10);
    gamestate.mapon = (int16_t)(level % 10);
#endif
    StartDemoRecord(level);

    DrawPlayScreen();
    VL_FadeIn(0, 255, gamepal, 30);
    // NewGame has just set startgame, which would otherwise still ask for a new game during the
    // recording.
    startgame = false;
    demorecord = true;

    SetupGameLevel();
    StartMusic();
    if (usedoublebuffering)
        VH_UpdateScreen();
    fizzlein = true;

    PlayLoop();

    demoplayback = false;
    StopMusic();
    VL_FadeOut(0, 255, 0, 0, 0, 30);
    SD_StopDigitized();

    FinishDemoRecord();
}

// Plays one recorded demo from start to end as a game of its own. The stream is read in place from
// the cached chunk, so the chunk must stay cached until PlayLoop returns.
void PlayDemo(int demonumber)
{
#if QD_SECOND_GAME
    const int chunk = T_DEMO0;
    (void)demonumber;
#else
    // The mask keeps the number in 0..3, so counting on past the last demo starts again at the
    // first.
    const int chunk = T_DEMO0 + (demonumber & 3);
#endif
    CA_CacheGrChunk(chunk);
    byte *data = grsegs[chunk];
    const int32_t size = CA_GrChunkSize(chunk);

    // The demo comes from the data files: its header decides the level and
    // how far the stream is read, so both are checked first.
    if (!data || size < 4)
        Quit("PlayDemo: demo %d is shorter than its header!", demonumber);
    // Read as signed, a level byte of 128 or more turns negative and fails the range check below.
    const int level = (int8_t)data[0];
    // Reverses what FinishDemoRecord stores: 44 and 1 give 44 + 256 = 300, header included.
    const int32_t length = data[1] | (data[2] << 8);
    if (length < 4 || length > size)
        Quit("PlayDemo: demo %d claims %d bytes but holds %d!", demonumber, (int)length, (int)size);
    if (level < 0 || level > MAXDEMOLEVEL || !mapheaderseg[level])
        Quit("PlayDemo: demo %d names level %d, which this data set lacks!", demonumber, level);

    NewGame(1, 0);
    gamestate.difficulty = 3;
    // With episode 0 the whole level number can stand in mapon, because SetupGameLevel adds
    // episode * 10 to it.
    gamestate.mapon = (int16_t)level;

    lastdemoptr = data + length;
    demoptr = data + 4;

    VL_FadeOut(0, 255, 0, 0, 0, 30);
    backcolor = 15;
    fontcolor = 0;
    DrawPlayScreen();

    startgame = false;
    // Has to be set before SetupGameLevel, which then starts the random table at its beginning, as
    // it did for the recording. Otherwise the recorded input would meet different random numbers.
    demoplayback = true;

    SetupGameLevel();
    StartMusic();
    PlayLoop();

    CA_UncacheGrChunk(chunk);
    // Both pointers led into the chunk just released, so they are cleared with it.
    demoptr = lastdemoptr = NULL;
    demoplayback = false;

    StopMusic();
    SD_StopDigitized();
}
