// The player's weapons: the attack animation tic by tic, ammunition, the
// weapon buttons, and knife and gun hits with the random table at a known
// place.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "hv_act1.h"
#include "hv_agent.h"
#include "hv_draw.h"
#include "hv_game.h"
#include "hv_main.h"
#include "hv_play.h"
#include "qd_ca.h"
#include "qd_us_1.h"

namespace {

// Packed fields are copied before a check takes them by reference.
template <typename T> static T Get(T v) { return v; }

constexpr int32_t T = 1 << 16;

word plane0[MAPAREA], plane1[MAPAREA];

class PlayerWeapons : public ::testing::Test {
protected:
    word *oldsegs[2] = {NULL, NULL};
    void SetUp() override
    {
        // An open level in area 1 with a wall border; the player at (10, 10)
        // facing east.
        if (mapsegs[0] != plane0) {
            oldsegs[0] = mapsegs[0];
            oldsegs[1] = mapsegs[1];
        }
        mapsegs[0] = plane0;
        mapsegs[1] = plane1;
        memset(plane1, 0, sizeof(plane1));
        memset(tilemap, 0, sizeof(tilemap));
        memset(actorat, 0, sizeof(actorat));
        for (int y = 0; y < MAPSIZE; y++)
            for (int x = 0; x < MAPSIZE; x++) {
                bool border = x == 0 || y == 0 || x == MAPSIZE - 1 || y == MAPSIZE - 1;
                plane0[y * MAPSIZE + x] = border ? 1 : 108;
                if (border)
                    tilemap[x][y] = 1, actorat[x][y] = 1;
            }
        BuildTables();
        InitActorList();
        InitDoorList();
        InitStaticList();
        memset(&gamestate, 0, sizeof(gamestate));
        gamestate.difficulty = 2;
        gamestate.health = 100;
        gamestate.ammo = 8;
        gamestate.bestweapon = gamestate.weapon = gamestate.chosenweapon = wp_pistol;
        demoplayback = demorecord = false;
        playstate = ex_stillplaying;
        SpawnPlayer(10, 10, 1);
        plux = (uint16_t)(player->x >> 8);
        pluy = (uint16_t)(player->y >> 8);
        memset(buttonstate, 0, sizeof(buttonstate));
        memset(buttonheld, 0, sizeof(buttonheld));
        controlx = controly = 0;
        viewsize = 21; // no status bar to draw
        ingame = true;
        centerx = 160;
        shootdelta = 32;
        madenoise = 0;
        tics = 1;
        US_InitRndT(false);
    }
    void TearDown() override
    {
        mapsegs[0] = oldsegs[0];
        mapsegs[1] = oldsegs[1];
    }

    static void Frame(std::initializer_list<int> buttons, int frametics = 1)
    {
        memcpy(buttonheld, buttonstate, sizeof(buttonstate));
        memset(buttonstate, 0, sizeof(buttonstate));
        for (int b : buttons)
            buttonstate[b] = 1;
        tics = frametics;
        player->state->think(player);
    }
    static bool Attacking() { return Get(player->state) == &s_attack; }

    // A sturdy awake enemy in plain view on the centre line.
    static objstruct *Target(int tx, int ty, int32_t depth)
    {
        objstruct *ob = GetNewActor();
        ob->actorclass = dogobj;
        ob->x = tx * T + T / 2;
        ob->y = ty * T + T / 2;
        ob->cellx = (uint16_t)tx;
        ob->celly = (uint16_t)ty;
        ob->flags = AF_HITTABLE | AF_VISIBLE | AF_ATTACKMODE;
        ob->hitpoints = 1000;
        ob->projx = centerx;
        ob->viewdepth = depth;
        actorat[tx][ty] = (uintptr_t)ob;
        return ob;
    }
    static int Lost(const objstruct *ob) { return 1000 - Get(ob->hitpoints); }

    // The random bytes from the start of the table.
    static std::vector<int> Randoms(int n)
    {
        US_InitRndT(false);
        std::vector<int> r;
        for (int i = 0; i < n; i++)
            r.push_back(US_RndT());
        US_InitRndT(false);
        return r;
    }
};

TEST_F(PlayerWeapons, TheTableHoldsFourRecordsPerWeapon)
{
    const int8_t expect[NUMWEAPONS][4][3] = {
        {{6, 0, 1}, {6, 2, 2}, {6, 0, 3}, {6, -1, 4}},
        {{6, 0, 1}, {6, 1, 2}, {6, 0, 3}, {6, -1, 4}},
        {{6, 0, 1}, {6, 1, 2}, {6, 3, 3}, {6, -1, 4}},
        {{6, 0, 1}, {6, 1, 2}, {6, 4, 3}, {6, -1, 4}},
    };
    for (int w = 0; w < NUMWEAPONS; w++)
        for (int r = 0; r < ATTACKSTEPS; r++) {
            const attackstep_t a = attackinfo[w][r];
            const bool used = r < 4;
            EXPECT_EQ(a.tics, used ? expect[w][r][0] : 0) << w << " " << r;
            EXPECT_EQ(a.attack, used ? expect[w][r][1] : 0) << w << " " << r;
            EXPECT_EQ(a.frame, used ? expect[w][r][2] : 0) << w << " " << r;
        }
}

// Weapon frame and ammunition tic by tic with the button held throughout;
// returns the tics at which a round was used.
struct AttackRun {
    std::vector<int> frames; // weapon frame after each tic, -1 once back to rest
    std::vector<int> shots;
};

class PlayerAttackRuns : public PlayerWeapons {
protected:
    AttackRun Fire(int weapon, int ammo, int holdtics, int maxtics = 80)
    {
        gamestate.weapon = gamestate.chosenweapon = gamestate.bestweapon = weapon;
        gamestate.ammo = (int16_t)ammo;
        Frame({bt_attack});
        EXPECT_TRUE(Attacking());
        EXPECT_EQ(Get(gamestate.weaponframe), 1);
        EXPECT_EQ(Get(gamestate.attackcount), 6);
        AttackRun run;
        for (int t = 1; t <= maxtics && Attacking(); t++) {
            int before = gamestate.ammo;
            if (t <= holdtics)
                Frame({bt_attack});
            else
                Frame({});
            if (gamestate.ammo != before)
                run.shots.push_back(t);
            run.frames.push_back(Attacking() ? gamestate.weaponframe : -1);
        }
        return run;
    }
};

std::vector<int> Frames(std::initializer_list<std::pair<int, int>> spans)
{
    std::vector<int> f;
    for (auto &s : spans)
        for (int i = 0; i < s.second; i++)
            f.push_back(s.first);
    return f;
}

TEST_F(PlayerAttackRuns, PistolFiresOncePerPress)
{
    AttackRun r = Fire(wp_pistol, 8, 100);
    EXPECT_EQ(r.frames, Frames({{1, 5}, {2, 6}, {3, 6}, {4, 6}, {-1, 1}}));
    EXPECT_EQ(r.shots, std::vector<int>({12}));
    EXPECT_EQ(Get(gamestate.weaponframe), 0);
    EXPECT_EQ(Get(gamestate.attackframe), 0);
    // Still held: no new attack until pressed anew.
    Frame({bt_attack});
    EXPECT_FALSE(Attacking());
    Frame({});
    Frame({bt_attack});
    EXPECT_TRUE(Attacking());
}

TEST_F(PlayerAttackRuns, MachineGunLoopsEveryTwelveTicsWhileHeld)
{
    AttackRun r = Fire(wp_machinegun, 50, 40);
    EXPECT_EQ(r.shots, std::vector<int>({12, 24, 36}));
    EXPECT_EQ(r.frames.size(), 48u); // released at 40: records 2 and 3 play out
    EXPECT_EQ(r.frames[40], 3);
    EXPECT_EQ(r.frames[41], 4);
}

TEST_F(PlayerAttackRuns, ChainGunFiresEverySixTicsUntilTheAmmunitionRunsOut)
{
    AttackRun r = Fire(wp_chaingun, 50, 40);
    EXPECT_EQ(r.shots, std::vector<int>({12, 18, 24, 30, 36, 42}));
    // Held, it loops over its last two records: the two firing pictures
    // take turns.
    EXPECT_EQ(std::vector<int>(r.frames.begin(), r.frames.begin() + 36),
              Frames({{1, 5}, {2, 6}, {3, 6}, {2, 6}, {3, 6}, {2, 6}, {3, 1}}));

    SetUp();
    r = Fire(wp_chaingun, 3, 100);
    EXPECT_EQ(r.shots, std::vector<int>({12, 18, 24}));
    EXPECT_EQ(r.frames.size(), 36u);
    EXPECT_EQ(Get(gamestate.weapon), wp_knife);
    EXPECT_EQ(Get(gamestate.chosenweapon), wp_chaingun);
}

TEST_F(PlayerAttackRuns, AnEmptyPistolSkipsTheShotAndFallsBackToTheKnife)
{
    AttackRun r = Fire(wp_pistol, 0, 100);
    EXPECT_TRUE(r.shots.empty());
    EXPECT_EQ(r.frames, Frames({{1, 5}, {2, 6}, {4, 6}, {-1, 1}}));
    EXPECT_EQ(Get(gamestate.weapon), wp_knife);
    EXPECT_EQ(Get(gamestate.chosenweapon), wp_pistol);
}

TEST_F(PlayerAttackRuns, OneLongFrameRunsSeveralRecords)
{
    gamestate.weapon = wp_pistol;
    Frame({bt_attack});
    Frame({bt_attack}, 10);
    EXPECT_EQ(Get(gamestate.weaponframe), 2);
    EXPECT_EQ(Get(gamestate.attackcount), 2);
    Frame({bt_attack}, 10); // records 1 and 2: the shot and the frame after it
    EXPECT_EQ(Get(gamestate.ammo), 7);
    EXPECT_EQ(Get(gamestate.weaponframe), 4);
    EXPECT_EQ(Get(gamestate.attackcount), 4);
    Frame({bt_attack}, 10);
    EXPECT_FALSE(Attacking());
}

TEST_F(PlayerAttackRuns, AFreshPressDuringAnAttackIsNotTaken)
{
    gamestate.weapon = gamestate.bestweapon = gamestate.chosenweapon = wp_machinegun;
    Frame({bt_attack});
    for (int t = 1; t < 18; t++)
        Frame({});
    Frame({bt_attack, bt_use}); // pressed on the looping record
    EXPECT_EQ(buttonstate[bt_attack], 0);
    EXPECT_EQ(buttonstate[bt_use], 0);
    EXPECT_EQ(Get(gamestate.weaponframe), 4); // no loop
    // Kept down, it stays untaken for the rest of the attack.
    for (int t = 19; t < 24; t++) {
        Frame({bt_attack, bt_nextweapon});
        ASSERT_TRUE(Attacking());
    }
    Frame({});
    EXPECT_FALSE(Attacking());
    EXPECT_EQ(8 - gamestate.ammo, 1);
    EXPECT_EQ(Get(gamestate.weapon), wp_machinegun); // no weapon change during the attack
}

TEST_F(PlayerWeapons, WeaponButtonsCycleThroughWhatIsOwned)
{
    struct Case { int best, weapon, button, expect; };
    const Case cases[] = {
        {wp_machinegun, wp_pistol, bt_nextweapon, wp_machinegun},
        {wp_machinegun, wp_machinegun, bt_nextweapon, wp_knife},
        {wp_machinegun, wp_knife, bt_prevweapon, wp_machinegun},
        {wp_pistol, wp_knife, bt_prevweapon, wp_pistol},
        {wp_pistol, wp_pistol, bt_nextweapon, wp_knife},
        {wp_pistol, wp_pistol, bt_prevweapon, wp_knife},
        {wp_machinegun, wp_pistol, bt_readychaingun, wp_pistol}, // not owned
        {wp_chaingun, wp_pistol, bt_readychaingun, wp_chaingun},
        {wp_chaingun, wp_chaingun, bt_readyknife, wp_knife},
    };
    for (const Case &c : cases) {
        gamestate.bestweapon = c.best;
        gamestate.weapon = gamestate.chosenweapon = c.weapon;
        memset(buttonstate, 0, sizeof(buttonstate));
        Frame({c.button});
        EXPECT_EQ(Get(gamestate.weapon), c.expect) << c.best << " " << c.weapon << " " << c.button;
        EXPECT_EQ(Get(gamestate.chosenweapon), c.expect);
    }

    // Held, the next-weapon button steps once.
    gamestate.bestweapon = wp_chaingun;
    gamestate.weapon = wp_knife;
    Frame({});
    Frame({bt_nextweapon});
    Frame({bt_nextweapon});
    EXPECT_EQ(Get(gamestate.weapon), wp_pistol);

    // A best weapon beyond the chain gun (a damaged saved game) offers no
    // buttons past the chain gun's.
    gamestate.bestweapon = 40;
    gamestate.weapon = gamestate.chosenweapon = wp_pistol;
    Frame({});
    Frame({bt_readychaingun});
    EXPECT_EQ(Get(gamestate.weapon), wp_chaingun);
    Frame({bt_pause, bt_strafeleft, bt_turnright});
    EXPECT_EQ(Get(gamestate.weapon), wp_chaingun);

    // Without ammunition the knife stays.
    gamestate.ammo = 0;
    gamestate.weapon = wp_knife;
    Frame({});
    Frame({bt_nextweapon});
    Frame({bt_readychaingun});
    EXPECT_EQ(Get(gamestate.weapon), wp_knife);
}

TEST_F(PlayerWeapons, TheKnifeReachesATileAndAHalfAndPicksTheNearest)
{
    const std::vector<int> rnd = Randoms(8);
    objstruct *far = Target(11, 10, 0x18000);
    objstruct *hidden = Target(11, 11, 0x8000);
    hidden->flags &= ~AF_VISIBLE; // not drawn last frame
    objstruct *aside = Target(11, 9, 0x8000);
    aside->projx = (int16_t)(centerx - shootdelta);
    KnifeAttack(player);
    EXPECT_EQ(Lost(far), rnd[0] >> 4);
    EXPECT_EQ(Lost(hidden), 0);
    EXPECT_EQ(Lost(aside), 0);
    EXPECT_EQ(madenoise, 1); // from the damage itself

    // Just beyond reach, and through a wall: depth is all that counts.
    far->hitpoints = 1000;
    far->viewdepth = 0x18001;
    KnifeAttack(player);
    EXPECT_EQ(Lost(far), 0);
    far->viewdepth = 0x10000;
    tilemap[11][10] = 1;
    aside->projx = (int16_t)(centerx + shootdelta - 1);
    aside->viewdepth = 0x10000; // the same depth: the first in the list wins
    KnifeAttack(player);
    EXPECT_EQ(Lost(far), rnd[1] >> 4); // the miss out of reach drew no byte
    EXPECT_EQ(Lost(aside), 0);
}

TEST_F(PlayerWeapons, GunDamageFallsWithDistance)
{
    struct Case { int tx, ty; int divisor; };
    const Case cases[] = {{11, 10, 4}, {11, 11, 4}, {12, 10, 6}, {13, 12, 6}};
    for (const Case &c : cases) {
        SetUp();
        gamestate.weapon = wp_pistol;
        const std::vector<int> rnd = Randoms(4);
        objstruct *ob = Target(c.tx, c.ty, 0x20000);
        GunAttack(player);
        EXPECT_EQ(Lost(ob), rnd[0] / c.divisor) << c.tx << " " << c.ty;
        EXPECT_EQ(madenoise, 1);
    }
}

TEST_F(PlayerWeapons, AFarShotHitsOnlyWithAHighRandomByte)
{
    const std::vector<int> rnd = Randoms(64);
    int hits = 0;
    for (int k = 0; k + 1 < 64; k++) {
        SetUp();
        objstruct *ob = Target(20, 10, 10 * T);
        for (int i = 0; i < k; i++)
            US_RndT();
        GunAttack(player);
        const bool hit = rnd[k] / 12 >= 10; // a byte of 120 or more
        EXPECT_EQ(Lost(ob), hit ? rnd[k + 1] / 6 : 0) << k;
        hits += hit;
    }
    EXPECT_GT(hits, 0);
    EXPECT_LT(hits, 63);
}

TEST_F(PlayerWeapons, AWallInFrontOfTheNearestTargetWastesTheShot)
{
    objstruct *nearest = Target(14, 12, 4 * T);
    objstruct *clear = Target(16, 10, 6 * T);
    for (int y = 11; y < 14; y++)
        tilemap[12][y] = 1, actorat[12][y] = 1;
    GunAttack(player);
    EXPECT_EQ(Lost(nearest), 0);
    EXPECT_EQ(Lost(clear), 0);
    EXPECT_EQ(madenoise, 1); // heard all the same

    // Without the wall, and nearer, the nearest one is hit.
    for (int y = 11; y < 14; y++)
        tilemap[12][y] = 0, actorat[12][y] = 0;
    nearest->x = 12 * T + T / 2;
    nearest->cellx = 12;
    nearest->celly = 10;
    nearest->y = 10 * T + T / 2;
    const std::vector<int> rnd = Randoms(2);
    GunAttack(player);
    EXPECT_EQ(Lost(nearest), rnd[0] / 6);
    EXPECT_EQ(Lost(clear), 0);
}

TEST_F(PlayerAttackRuns, APistolShotThroughTheAttackHitsTheTarget)
{
    objstruct *ob = Target(12, 10, 2 * T);
    AttackRun r = Fire(wp_pistol, 8, 0);
    EXPECT_EQ(r.shots, std::vector<int>({12}));
    // The face draws random bytes every frame: only the range is known.
    EXPECT_GT(Lost(ob), 0);
    EXPECT_LE(Lost(ob), 255 / 6);
}

} // namespace
