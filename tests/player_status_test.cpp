// The status bar drawn from the built-in data set's latched pictures, the
// inventory routines, every pick-up's effect and limits, damage and the
// face's animation.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "child.h"
#include "hv_act1.h"
#include "hv_agent.h"
#include "hv_game.h"
#include "hv_main.h"
#include "hv_play.h"
#include "qd_ca.h"
#include "qd_us_1.h"
#include "qd_vh.h"
#include "qd_vl.h"
#include "sound_watch.h"

namespace {

// Packed fields are copied before a check takes them by reference.
template <typename T> static T Get(T v) { return v; }

#if QD_SECOND_GAME
// The one name serves both as the argument to SetDir, which yields the directory to work in, and
// as the extension put into graphext, so both follow the build's game together.
const char *const kSet = "kvd";
#else
const char *const kSet = "hv6";
#endif

// The pictures and the screen are set up once for the suite, while SetUp restores the globals and
// wipes the screen before each test. The tests then call the drawing or game routine directly and
// compare screen pixels with the latched pictures, so a check on the bar also depends on the state
// that lets the bar be drawn.
class PlayerStatus : public ::testing::Test {
protected:
    // The order matters: SDL video has to run before the screen is made, and the screen size and
    // the extension have to be in place before the calls that use them.
    static void SetUpTestSuite()
    {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        // Scaled twice and centred: the bar starts 80 pixels in.
        fullscreen = false;
        // In whole numbers 800 / 320 and 480 / 200 both give 2. The 160 columns left over beside
        // the 640 wide picture are what make the 80 pixel margin.
        screenWidth = 800;
        screenHeight = 480;
        // One byte per pixel lets Shows and Untouched compare palette indexes directly, without
        // converting colours.
        screenBits = 8;
        VL_SetVGAPlaneMode();
        ASSERT_EQ(scaleFactor, 2u);
        std::string dir = SetDir(kSet);
        // The object lives until this function returns, so it spans both loading calls below.
        ScopedCwd cwd(dir);
        snprintf(graphext, sizeof(graphext), "%s", kSet);
        numEpisodesMissing = 0;
        CAL_SetupGrFile();
        LoadLatchMem();
    }
    static void TearDownTestSuite() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

    void SetUp() override
    {
        // Whatever is not assigned below starts at zero, among it score, keys, treasurecount,
        // faceframe, attackframe and victoryflag. Several tests count on these zeros without
        // setting them.
        memset(&gamestate, 0, sizeof(gamestate));
        gamestate.difficulty = 2;
        gamestate.health = 100;
        gamestate.ammo = 8;
        gamestate.lives = 3;
        // The first extra life lies at 40000 points; a test reaches it by starting the score at
        // 39000.
        gamestate.nextextra = 40000;
        gamestate.bestweapon = gamestate.weapon = gamestate.chosenweapon = wp_pistol;
        demoplayback = demorecord = false;
        // Together with ingame this size lets the bar be drawn. At size 21 with ingame set, the
        // drawing routines leave the screen alone.
        viewsize = 19;
        ingame = true;
        godmode = 0;
        facecount = facetimes = 0;
        // Dropped along with the actor list reset below, so that no test sees an attacker from an
        // earlier one. The attacker can also change which face is drawn at zero health.
        LastAttacker = killerobj = NULL;
        playstate = ex_stillplaying;
        bonuscount = damagecount = 0;
        InitActorList();
        Clear();
    }

    // Fills the whole surface with the one value that Untouched looks for. Drawing is only noticed
    // where it leaves some other value, so a new test should not rely on Untouched for pixels of
    // colour 0xFD.
    static void Clear() { SDL_FillRect(screenBuffer, NULL, 0xFD); }

    // Whether the bar shows latched picture pic at (x in 8-pixel units,
    // y in rows of the bar), enlarged by the scale factor.
    static bool Shows(unsigned x, unsigned y, int pic)
    {
        // The picture numbered LATCHPICS_LUMP_START sits at index 2 of latchpics, hence the
        // offset.
        SDL_Surface *src = latchpics[2 + pic - LATCHPICS_LUMP_START];
        const unsigned s = scaleFactor;
        // The margin is counted in 8-pixel units too: (800 - 640) >> 4 is 10, so the face column x
        // = 17 starts at 8 * (10 + 34) = 352.
        const unsigned x0 = 8 * (((screenWidth - 320 * s) >> 4) + s * x);
        // The bar is 40 rows high and ends at the bottom of the screen, so rows are counted from
        // there: y = 16 gives 480 - 24 * 2 = 432.
        const unsigned y0 = screenHeight - (40 - y) * s;
        const byte *dest = (const byte *)screenBuffer->pixels;
        const byte *pix = (const byte *)src->pixels;
        // Each source pixel must fill an s by s block, which is why the source is read at j / s
        // and i / s. Rows are stepped by pitch because a surface's row may be longer than its
        // width.
        for (unsigned j = 0; j < (unsigned)src->h * s; j++)
            for (unsigned i = 0; i < (unsigned)src->w * s; i++)
                if (dest[(y0 + j) * screenBuffer->pitch + x0 + i] != pix[(j / s) * src->pitch + i / s])
                    return false;
        return true;
    }
    // Covers the entire screen and not just the bar, so it holds only if nothing has been drawn
    // anywhere since the last Clear.
    static bool Untouched()
    {
        const byte *dest = (const byte *)screenBuffer->pixels;
        for (int y = 0; y < (int)screenHeight; y++)
            for (int x = 0; x < (int)screenWidth; x++)
                if (dest[y * screenBuffer->pitch + x] != 0xFD)
                    return false;
        return true;
    }
    // A number field: blanks, then the given characters, one column each.
    static void ExpectField(unsigned x, unsigned y, unsigned width, const std::string &digits)
    {
        for (unsigned i = 0; i < width; i++) {
            // For "42" in a field of 6, pad is 4: columns 0 to 3 must be blank, and 4 and 5 hold
            // the digits. The text must not be longer than the field, since the unsigned
            // subtraction would wrap and every column would then be expected blank.
            const unsigned pad = width - (unsigned)digits.size();
            // The bias is added to the character code, not to the digit's value, so '0' + a and a
            // character of the text can be used alike.
            const int pic = i < pad ? BLANKDIGITPIC : digits[i - pad] + DIGITPICBIAS;
            EXPECT_TRUE(Shows(x + i, y, pic)) << "column " << x + i << " of \"" << digits << "\"";
        }
    }
};

TEST_F(PlayerStatus, DigitPicturesAreDistinct)
{
    // The checks below only mean something if no two digits look alike.
    for (int a = 0; a <= 10; a++) {
        // Index 10 stands for the blank in both loops. Wiping first ensures that the picture found
        // is the one just drawn.
        Clear();
        StatusDrawPic(6, 16, a == 10 ? BLANKDIGITPIC : '0' + a + DIGITPICBIAS);
        for (int b = 0; b <= 10; b++)
            EXPECT_EQ(Shows(6, 16, b == 10 ? BLANKDIGITPIC : '0' + b + DIGITPICBIAS), a == b) << a << " " << b;
    }
}

TEST_F(PlayerStatus, NumbersSitRightAlignedInTheirFields)
{
    gamestate.score = 42;
    DrawScore();
    ExpectField(6, 16, 6, "42");
    gamestate.score = 1234567; // only the last six digits
    DrawScore();
    ExpectField(6, 16, 6, "234567");

    gamestate.health = 7;
    DrawHealth();
    ExpectField(21, 16, 3, "7");
    gamestate.ammo = 99;
    DrawAmmo();
    ExpectField(27, 16, 2, "99");
    gamestate.lives = 9;
    DrawLives();
    ExpectField(14, 16, 1, "9");

    // The level shown counts from one while mapon counts from zero. The pair 0 and 9 covers both a
    // padded and a full field.
    gamestate.mapon = 0;
    DrawLevel();
    ExpectField(2, 16, 2, "1");
    gamestate.mapon = 9;
    DrawLevel();
    ExpectField(2, 16, 2, "10");
#if QD_SECOND_GAME
    // Here the number shown is not mapon + 1, so the display needs its own case for this map.
    gamestate.mapon = 20;
    DrawLevel();
    ExpectField(2, 16, 2, "18");
#endif
}

TEST_F(PlayerStatus, KeysWeaponAndFace)
{
    // keys is a set of bits, one for each slot. The screen is not wiped between the two draws, so
    // the second also proves that a slot whose key is gone gets the empty picture painted over it.
    gamestate.keys = 1;
    DrawKeys();
    EXPECT_TRUE(Shows(30, 4, KEY0PIC));
    EXPECT_TRUE(Shows(30, 20, NOKEYPIC));
    gamestate.keys = 2;
    DrawKeys();
    EXPECT_TRUE(Shows(30, 4, NOKEYPIC));
    EXPECT_TRUE(Shows(30, 20, KEY1PIC));

    // Relies on the weapon numbers running without gaps from knife to chain gun, in the same order
    // as their pictures.
    for (int w = wp_knife; w <= wp_chaingun; w++) {
        gamestate.weapon = w;
        DrawWeapon();
        EXPECT_TRUE(Shows(32, 8, WEAPONPIC + w)) << w;
    }

    struct Case { int health, frame, pic; };
    // The picture is three per band plus the frame, with band (100 - health) / 16. Health 50 gives
    // 50 / 16 = 3, so picture 9; health 84 is the first value of band 1, so 3 + 1 = 4. Zero health
    // leaves this scheme and ignores the frame.
    const Case faces[] = {
        {100, 0, FIRSTFACEPIC},
        {100, 2, FIRSTFACEPIC + 2},
        {85, 1, FIRSTFACEPIC + 1},      // 15 / 16 = band 0
        {84, 1, FIRSTFACEPIC + 4},
        {50, 0, FIRSTFACEPIC + 9},
        {1, 2, FIRSTFACEPIC + 18 + 2},  // band 6, the last
        {0, 0, DEADFACEPIC},
    };
    for (const Case &c : faces) {
        gamestate.health = (int16_t)c.health;
        gamestate.faceframe = (int16_t)c.frame;
        Clear();
        DrawFace();
        EXPECT_TRUE(Shows(17, 4, c.pic)) << c.health << " " << c.frame;
    }

#if !QD_SECOND_GAME
    // At zero health the class of the last attacker picks the face: a needleobj replaces the
    // ordinary dead face.
    objstruct *needle = GetNewActor();
    needle->actorclass = needleobj;
    LastAttacker = needle;
    gamestate.health = 0;
    DrawFace();
    EXPECT_TRUE(Shows(17, 4, NEEDLEFACEPIC));
#else
    // God mode overrides the health bands. Health 40 would give band 3, yet only the frame is
    // added to the god face.
    godmode = 1;
    gamestate.health = 40;
    gamestate.faceframe = 1;
    DrawFace();
    EXPECT_TRUE(Shows(17, 4, GODFACEPIC + 1));
#endif
}

TEST_F(PlayerStatus, NothingIsDrawnOverAFullScreenView)
{
    // SetUp has left ingame true, which together with this size suppresses the bar. The game state
    // must still change, as the score check shows.
    viewsize = 21;
    DrawStatusBarNumbers();
    GivePoints(100);
    HealSelf(1);
    EXPECT_TRUE(Untouched());
    EXPECT_EQ(Get(gamestate.score), 100);

    // Over the view while Tab is held: the play screen clears ingame.
    ingame = false;
    DrawScore();
    ExpectField(6, 16, 6, "100");
    // Without the test: the face itself.
    ingame = true;
    // The suppressing state is back and the screen wiped, so the face found next can only come
    // from the direct call, which does not look at the view size.
    Clear();
    StatusDrawFace(DEADFACEPIC);
    EXPECT_TRUE(Shows(17, 4, DEADFACEPIC));
}

TEST_F(PlayerStatus, PointsGrantAnExtraLifeAtEveryThresholdUpToNine)
{
    // Both thresholds are crossed by one award, so lives go from 3 to 5 and the next threshold
    // moves on by 40000 twice.
    gamestate.score = 39000;
    GivePoints(45000); // passes 40000 and 80000
    EXPECT_EQ(Get(gamestate.score), 84000);
    EXPECT_EQ(Get(gamestate.lives), 5);
    EXPECT_EQ(Get(gamestate.nextextra), 120000);
    ExpectField(14, 16, 1, "5");
    ExpectField(6, 16, 6, "84000");

    // The score becomes 284000, which passes five thresholds from 120000 to 280000. Only one life
    // fits below the limit of nine, but nextextra still moves past all five.
    gamestate.lives = 8;
    GivePoints(200000);
    EXPECT_EQ(Get(gamestate.lives), 9);
    EXPECT_EQ(Get(gamestate.nextextra), 320000);
}

TEST_F(PlayerStatus, AmmunitionBringsBackTheChosenWeapon)
{
    gamestate.ammo = 0;
    gamestate.weapon = wp_knife;
    gamestate.chosenweapon = wp_machinegun;
    gamestate.bestweapon = wp_chaingun;
    gamestate.attackframe = 2; // mid-attack: the knife stays for now
    GiveAmmo(4);
    EXPECT_EQ(Get(gamestate.weapon), wp_knife);
    EXPECT_EQ(Get(gamestate.ammo), 4);

    // Back to empty, now with no attack under way. The weapon returned is the chosen one, not the
    // better chain gun, and the 200 rounds are cut to 99.
    gamestate.ammo = 0;
    gamestate.attackframe = 0;
    GiveAmmo(200);
    EXPECT_EQ(Get(gamestate.weapon), wp_machinegun);
    EXPECT_EQ(Get(gamestate.ammo), 99);
    EXPECT_TRUE(Shows(32, 8, WEAPONPIC + wp_machinegun));
    ExpectField(27, 16, 2, "99");
}

// The given health and ammunition, and an item of the kind lying on the
// floor (shape 7 until it is taken).
statstruct Bonus(int kind, int16_t health, int16_t ammo)
{
    // Writes to gamestate as well as building the item, so it has to be called after SetUp, which
    // would overwrite both values.
    gamestate.health = health;
    gamestate.ammo = ammo;
    statstruct item = {};
    item.shape = 7;
    item.itemkind = (uint8_t)kind;
    item.flags = FL_BONUS;
    return item;
}

// One row holds the starting health and ammunition, whether the item goes, and the state expected
// afterwards. The other starting values come from SetUp: no score, keys or treasure, and 3 lives.
struct Pickup {
    int kind;
    int16_t health, ammo;
    bool taken;
    int16_t health_after, ammo_after;
    int32_t score_after;
    int16_t keys_after, treasure_after, lives_after;
};

// Reading two rows: first aid adds 25, so 50 becomes 75 while 80 stops at 100; the full heal sets
// health to 100, adds 25 rounds and a life, and counts as treasure. Kinds without an effect are
// still removed from the floor.
TEST_F(PlayerStatus, EachPickupAndItsLimits)
{
    // Each amount once below its limit, where a wrong amount shows, and
    // once where the limit cuts it.
    const Pickup table[] = {
        // kind           hp   am  taken  hp'  am'  score  keys tr lives
        {bo_scraps,       10,  8,  true,  11,  8,   0,     0,   0, 3},
        {bo_scraps,       11,  8,  false, 11,  8,   0,     0,   0, 3},
        {bo_dogfood,      99,  8,  true,  100, 8,   0,     0,   0, 3},
        {bo_dogfood,      50,  8,  true,  54,  8,   0,     0,   0, 3},
        {bo_dogfood,      100, 8,  false, 100, 8,   0,     0,   0, 3},
        {bo_firstaid,     80,  8,  true,  100, 8,   0,     0,   0, 3},
        {bo_firstaid,     50,  8,  true,  75,  8,   0,     0,   0, 3},
        {bo_firstaid,     100, 8,  false, 100, 8,   0,     0,   0, 3},
        {bo_food,         95,  8,  true,  100, 8,   0,     0,   0, 3},
        {bo_food,         50,  8,  true,  60,  8,   0,     0,   0, 3},
        {bo_food,         100, 8,  false, 100, 8,   0,     0,   0, 3},
        {bo_key1,         100, 8,  true,  100, 8,   0,     1,   0, 3},
        {bo_key2,         100, 8,  true,  100, 8,   0,     2,   0, 3},
        {bo_key3,         100, 8,  true,  100, 8,   0,     4,   0, 3},
        {bo_key4,         100, 8,  true,  100, 8,   0,     8,   0, 3},
        {bo_treasure1,    100, 8,  true,  100, 8,   100,   0,   1, 3},
        {bo_treasure2,    100, 8,  true,  100, 8,   500,   0,   1, 3},
        {bo_treasure3,    100, 8,  true,  100, 8,   1000,  0,   1, 3},
        {bo_treasure4,    100, 8,  true,  100, 8,   5000,  0,   1, 3},
        {bo_clip,         100, 95, true,  100, 99,  0,     0,   0, 3},
        {bo_clip,         100, 10, true,  100, 18,  0,     0,   0, 3},
        {bo_clip,         100, 99, false, 100, 99,  0,     0,   0, 3},
        {bo_clip2,        100, 10, true,  100, 14,  0,     0,   0, 3},
        {bo_clip2,        100, 99, false, 100, 99,  0,     0,   0, 3},
        {bo_fullheal,     20,  90, true,  100, 99,  0,     0,   1, 4},
        {bo_fullheal,     20,  10, true,  100, 35,  0,     0,   1, 4},
        {none_stat,       100, 8,  true,  100, 8,   0,     0,   0, 3},
        {block_stat,      100, 8,  true,  100, 8,   0,     0,   0, 3},
#if QD_SECOND_GAME
        {bo_ammobox,      100, 80, true,  100, 99,  0,     0,   0, 3},
        {bo_ammobox,      100, 50, true,  100, 75,  0,     0,   0, 3},
        {bo_ammobox,      100, 99, false, 100, 99,  0,     0,   0, 3},
#else
        {bo_ammobox,      100, 8,  true,  100, 8,   0,     0,   0, 3},
#endif
    };
    for (const Pickup &p : table) {
        // The framework runs SetUp once per test, not per row, so it is called by hand. Without it
        // scores, keys and lives would add up across rows, and the Untouched check would see the
        // drawing of earlier ones.
        SetUp();
        statstruct item = Bonus(p.kind, p.health, p.ammo);
        GetBonus(&item);
        const std::string what = "kind " + std::to_string(p.kind) + " at " + std::to_string(p.health) + "/" +
                                 std::to_string(p.ammo);
        // A shape of -1 marks the item as gone; the 7 from Bonus must survive if it was refused.
        EXPECT_EQ(Get(item.shape), p.taken ? -1 : 7) << what;
        EXPECT_EQ(bonuscount, p.taken ? 18 : 0) << what;
        EXPECT_EQ(Get(gamestate.health), p.health_after) << what;
        EXPECT_EQ(Get(gamestate.ammo), p.ammo_after) << what;
        EXPECT_EQ(Get(gamestate.score), p.score_after) << what;
        EXPECT_EQ(Get(gamestate.keys), p.keys_after) << what;
        EXPECT_EQ(Get(gamestate.treasurecount), p.treasure_after) << what;
        EXPECT_EQ(Get(gamestate.lives), p.lives_after) << what;
        // A refused item must not even redraw a number with its old value.
        if (!p.taken) {
            EXPECT_TRUE(Untouched()) << what;
        }
    }
}

// The sound of each pick-up, none when it is left lying, and the extra
// life's own sound whenever one is given (a second one for the extra-life
// item, and one more when the points reach the next extra).
TEST_F(PlayerStatus, PickupSounds)
{
    using namespace sound_watch;
    // The sounds are listed in the order they are expected to play; an empty list demands silence.
    struct Case {
        int kind;
        int16_t health, ammo;
        int32_t score;
        std::vector<int> sounds;
    };
    const Case cases[] = {
        {bo_scraps, 10, 8, 0, {61}},
        {bo_scraps, 11, 8, 0, {}},
        {bo_dogfood, 99, 8, 0, {33}},
        {bo_dogfood, 100, 8, 0, {}},
        {bo_firstaid, 50, 8, 0, {34}},
        {bo_firstaid, 100, 8, 0, {}},
        {bo_food, 99, 8, 0, {33}},
        {bo_food, 100, 8, 0, {}},
        {bo_key1, 100, 8, 0, {12}},
        {bo_key4, 100, 8, 0, {12}},
        {bo_treasure1, 100, 8, 0, {35}},
        {bo_treasure2, 100, 8, 0, {36}},
        {bo_treasure3, 100, 8, 0, {37}},
        {bo_treasure4, 100, 8, 0, {45}},
        {bo_treasure4, 100, 8, 39000, {45, 44}},
        {bo_clip, 100, 98, 0, {31}},
        {bo_clip, 100, 99, 0, {}},
        {bo_clip2, 100, 10, 0, {31}},
        {bo_machinegun, 100, 8, 0, {30}},
        {bo_chaingun, 100, 8, 0, {38}},
        {bo_fullheal, 20, 8, 0, {44, 44}},
#if QD_SECOND_GAME
        {bo_ammobox, 100, 50, 0, {64}},
        {bo_ammobox, 100, 99, 0, {}},
#endif
    };
    for (const Case &c : cases) {
        SetUp();
        statstruct item = Bonus(c.kind, c.health, c.ammo);
        // Set after SetUp, which zeroes it. With 39000, the 5000 of bo_treasure4 pass the 40000
        // threshold, so sound 44 follows the item's own 45.
        gamestate.score = c.score;
        // Begun only after the state is prepared, so that the list covers just this pick-up.
        Start();
        GetBonus(&item);
        std::vector<Played> expect;
        for (int s : c.sounds)
            expect.push_back(Plain(s));
        // The whole lists are compared, so an extra, missing or reordered sound fails the row.
        EXPECT_EQ(Take(), expect) << "kind " << c.kind << " at " << c.health << "/" << c.ammo;
        Stop();
    }
}

TEST_F(PlayerStatus, WeaponPickups)
{
    // The weapon becomes best, current and chosen at once, and six rounds join the 8 from SetUp to
    // make 14.
    statstruct item = {};
    item.shape = 7;
    item.itemkind = bo_machinegun;
    GetBonus(&item);
    EXPECT_EQ(Get(item.shape), -1);
    EXPECT_EQ(Get(gamestate.bestweapon), wp_machinegun);
    EXPECT_EQ(Get(gamestate.weapon), wp_machinegun);
    EXPECT_EQ(Get(gamestate.chosenweapon), wp_machinegun);
    EXPECT_EQ(Get(gamestate.ammo), 14);
    EXPECT_TRUE(Shows(32, 8, WEAPONPIC + wp_machinegun));

    // Out of ammunition with the knife forced: a lesser weapon still brings
    // back the chosen one and six rounds.
    gamestate.bestweapon = gamestate.chosenweapon = wp_chaingun;
    // The item is still the machine gun. Since bestweapon already ranks higher, it must not be
    // lowered, and the weapon in hand comes from chosenweapon.
    gamestate.weapon = wp_knife;
    gamestate.ammo = 0;
    item.shape = 7;
    GetBonus(&item);
    EXPECT_EQ(Get(gamestate.weapon), wp_chaingun);
    EXPECT_EQ(Get(gamestate.bestweapon), wp_chaingun);
    EXPECT_EQ(Get(gamestate.ammo), 6);

    // The chain gun grins at once and restarts the face timer.
    SetUp();
    // A value other than zero, so that the check below can tell a restarted timer from one never
    // touched.
    facecount = 50;
    item.shape = 7;
    item.itemkind = bo_chaingun;
    GetBonus(&item);
    EXPECT_EQ(Get(gamestate.weapon), wp_chaingun);
    EXPECT_EQ(Get(gamestate.bestweapon), wp_chaingun);
    EXPECT_EQ(facecount, 0);
    EXPECT_TRUE(Shows(17, 4, GRINFACEPIC));
#if QD_SECOND_GAME
    // The builds hold the grin differently: this one sets no frame count, the other sets 38, which
    // the demo test below counts down.
    EXPECT_EQ(facetimes, 0);
#else
    EXPECT_EQ(facetimes, 38);
#endif

    // In a full-screen view the grin waits.
    SetUp();
    // SetUp has wiped the earlier grin and the item is still the chain gun. With ingame off the
    // weapon picture is drawn even at this size, so the missing grin is not just a suppressed bar.
    viewsize = 21;
    ingame = false;
    item.shape = 7;
    GetBonus(&item);
    EXPECT_TRUE(Shows(32, 8, WEAPONPIC + wp_chaingun));
    EXPECT_FALSE(Shows(17, 4, GRINFACEPIC));
}

#if QD_SECOND_GAME
TEST_F(PlayerStatus, TheSpecialItemEndsTheLevel)
{
    // No flag or starting state is needed: taking the item is enough to change playstate.
    statstruct item = {};
    item.shape = 7;
    item.itemkind = bo_specialitem;
    GetBonus(&item);
    EXPECT_EQ(Get(item.shape), -1);
    EXPECT_EQ(playstate, ex_completed);
}
#endif

TEST_F(PlayerStatus, DamageByDifficultyGodModeAndVictory)
{
    objstruct *guard = GetNewActor();
    guard->actorclass = guardobj;

    // At difficulty 2 the damage counts in full. Health 70 gives band 30 / 16 = 1, hence face 3.
    TakeDamage(30, guard);
    EXPECT_EQ(Get(gamestate.health), 70);
    EXPECT_EQ(damagecount, 30);
    EXPECT_EQ(LastAttacker, guard);
    EXPECT_EQ(playstate, ex_stillplaying);
    ExpectField(21, 16, 3, "70");
    EXPECT_TRUE(Shows(17, 4, FIRSTFACEPIC + 3));

    gamestate.difficulty = 0;
    TakeDamage(3, guard); // 3 >> 2: nothing
    EXPECT_EQ(Get(gamestate.health), 70);
    // 41 >> 2 is 10, which takes health from 70 to 60 and the running damagecount from 30 to 40.
    TakeDamage(41, guard);
    EXPECT_EQ(Get(gamestate.health), 60);
    EXPECT_EQ(damagecount, 40);

    // From difficulty 1 up the damage is not divided. God mode 1 spares the health but still adds
    // the 50 to damagecount, records the attacker and redraws the face, which the wiped screen and
    // cleared pointer make visible.
    gamestate.difficulty = 1;
    godmode = 1;
    LastAttacker = NULL;
    Clear();
    TakeDamage(50, guard);
    EXPECT_EQ(Get(gamestate.health), 60);
    EXPECT_EQ(damagecount, 90);
    EXPECT_EQ(LastAttacker, guard);
#if QD_SECOND_GAME
    EXPECT_TRUE(Shows(17, 4, GODFACEPIC));
#else
    EXPECT_TRUE(Shows(17, 4, FIRSTFACEPIC + 6));
#endif
    // Mode 2 goes further: the hit does not count towards damagecount either.
    godmode = 2;
    TakeDamage(50, guard);
    EXPECT_EQ(damagecount, 90);
    godmode = 0;

    // After victory a hit changes neither health nor damagecount, but the attacker is still
    // recorded. A second actor is used because guard is already stored there.
    gamestate.victoryflag = 1;
    objstruct *other = GetNewActor();
    TakeDamage(80, other);
    EXPECT_EQ(Get(gamestate.health), 60);
    EXPECT_EQ(damagecount, 90);
    EXPECT_EQ(LastAttacker, other);
    gamestate.victoryflag = 0;

#if QD_SECOND_GAME
    TakeDamage(31, guard); // a heavy hit shows the hurt face
    EXPECT_TRUE(Shows(17, 4, HURTFACEPIC));
    // Restored so that the next hit cannot kill. 30 is the largest hit that is not heavy: it
    // leaves the face timer at 20 and shows the ordinary face.
    gamestate.health = 60;
    facecount = 20;
    TakeDamage(30, guard);
    EXPECT_EQ(facecount, 20);
    EXPECT_FALSE(Shows(17, 4, HURTFACEPIC));
    gamestate.health = 60;
#endif

    // More than the 60 left: health stops at 0 instead of going negative, and the attacker becomes
    // killerobj.
    TakeDamage(75, guard);
    EXPECT_EQ(Get(gamestate.health), 0);
    EXPECT_EQ(playstate, ex_died);
    EXPECT_EQ(killerobj, guard);
    EXPECT_TRUE(Shows(17, 4, DEADFACEPIC));
    ExpectField(21, 16, 3, "0");
}

TEST_F(PlayerStatus, TheFaceChangesWhenTheRandomByteFallsBelowItsTimer)
{
    // The same random bytes, read ahead.
    US_InitRndT(false);
    // 400 frames take at most two bytes each, 800 in all, so the 1024 read ahead cannot run out.
    // The generator is then restarted so that UpdateFace draws the same sequence.
    std::vector<int> rnd;
    for (int i = 0; i < 1024; i++)
        rnd.push_back(US_RndT());
    US_InitRndT(false);

    // Long enough for every draw of the frame, the highest (3, shown as 1)
    // among them.
    tics = 3;
    // Counts the bytes used so far. It must follow UpdateFace exactly, since one draw too many or
    // too few would shift all later expectations.
    size_t next = 0;
    int32_t count = 0;
    int changes = 0, threes = 0;
    for (int frame = 0; frame < 400; frame++) {
        UpdateFace();
        // Models the timer, which grows by tics each frame. As a byte is at most 255, a change
        // comes by the 86th frame at the latest, when count reaches 258.
        count += 3;
        // One byte is drawn every frame, and a second, for the new frame, only when the face
        // changes.
        if (rnd[next++] < count) {
            // The top two bits give 0 to 3: a byte of 200 gives 3, which is shown as frame 1,
            // making that frame twice as likely.
            int f = rnd[next++] >> 6;
            ASSERT_EQ(Get(gamestate.faceframe), f == 3 ? 1 : f) << frame;
            ASSERT_TRUE(Shows(17, 4, FIRSTFACEPIC + gamestate.faceframe)) << frame;
            count = 0;
            changes++;
            threes += f == 3;
        }
        ASSERT_EQ(facecount, count) << frame;
    }
    // Guards against a run in which the loop's inner checks never happened.
    EXPECT_GT(changes, 0);
    EXPECT_GT(threes, 0);
}

TEST_F(PlayerStatus, InADemoTheGrinLastsThirtyEightFrames)
{
    // In a demo the grin is timed by a count of frames rather than by the sound.
    demoplayback = true;
    statstruct item = {};
    item.shape = 7;
    item.itemkind = bo_chaingun;
    GetBonus(&item);
    tics = 10;
    // Must follow GetBonus, which restarts this timer for the chain gun.
    facecount = 300; // any random byte would change the face at once
#if QD_SECOND_GAME
    // Only the pick-up sound holds the grin in this build.
    UpdateFace();
    EXPECT_EQ(facecount, 0);
    EXPECT_FALSE(Shows(17, 4, GRINFACEPIC));
#else
    // Each call uses up one of the 38 and leaves facecount alone, so it is still 300 afterwards.
    // The next call adds 10 tics, and 310 beats any byte, so the face changes and the timer
    // restarts.
    for (int i = 0; i < 38; i++)
        UpdateFace();
    EXPECT_EQ(facetimes, 0);
    EXPECT_EQ(facecount, 300);
    EXPECT_TRUE(Shows(17, 4, GRINFACEPIC));
    UpdateFace();
    EXPECT_EQ(facecount, 0);
    EXPECT_FALSE(Shows(17, 4, GRINFACEPIC));
#endif
    // SetUp clears the flag only for this fixture's tests; others in the same program would find
    // it still set.
    demoplayback = false;
}

} // namespace
