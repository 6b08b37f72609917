// Which sound the game asks for, and from where, family by family: the
// player's bump and use, the weapons, the enemies' alerts, shots and
// screams, the armour's clank and the second game's tired final boss.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "actor_world.h"
#include "hv_act1.h"
#include "hv_act2.h"
#include "hv_agent.h"
#include "hv_state.h"
#include "qd_sd.h"
#include "sound_watch.h"
#if QD_SECOND_GAME
#endif

namespace {

using namespace actor_world;
using namespace sound_watch;

struct SoundRules : ::testing::Test {
    void SetUp() override
    {
        actor_world::Reset(2);
        SoundMode = fx_Off;
        DigiMode = digi_Off;
        alSound = NULL;
        Start();
    }
    void TearDown() override
    {
        Stop();
        SoundMode = fx_Off;
        alSound = NULL;
        ingame = false;
    }

    static objstruct *Enemy(int tx, int ty, int32_t cls, statestruct *state = &s_grdstand)
    {
        SpawnNewObj((unsigned)tx, (unsigned)ty, state);
        newobj->actorclass = cls;
        newobj->flags |= AF_HITTABLE;
        newobj->speed = 512;
        newobj->hitpoints = 25;
        newobj->area = 0;
        return newobj;
    }
};

// The bump plays only when no other effect is playing; use in front of a
// door works it once, and every further frame with the button held, like
// use in front of nothing, plays the nothing-to-use sound.
TEST_F(SoundRules, PlayerBumpAndUse)
{
    struct Case {
        const char *name;
        std::function<void()> act;
        std::vector<Played> expect;
    };
    static byte effect[32];
    const Case cases[] = {
        {"into a wall", [] { Wall(31, 30); ClipMove(player, 0x8000, 0); }, {Plain(0)}},
        {"into a wall while an effect plays",
         [] {
             Wall(31, 30);
             SoundMode = fx_AdLib;
             alSound = effect;
             SoundNumber = 12;
             // A bump asked for anyway would be refused here, not sounded.
             SoundPriority = 0xFFFF;
             static byte *table[NUMSOUNDS];
             for (byte *&e : table)
                 e = effect;
             effect[0] = 1;
             SoundTable = table;
             ClipMove(player, 0x8000, 0);
             SoundPriority = 0;
             SoundTable = NULL;
         },
         {}},
        {"free move", [] { ClipMove(player, 0x8000, 0); }, {}},
        {"use on nothing", [] { player->angle = 0; Cmd_Use(); }, {Plain(20)}},
        {"use on a door, then held",
         [] {
             SpawnDoor(31, 30, true, 0);
             player->angle = 0;
             buttonheld[bt_use] = 0;
             Cmd_Use();
             Cmd_Use();
             Cmd_Use();
         },
         {Plain(20), Plain(20)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        memset(buttonheld, 0, sizeof(buttonheld));
        c.act();
        EXPECT_EQ(Take(), c.expect);
    }
    memset(buttonheld, 0, sizeof(buttonheld));
}

TEST_F(SoundRules, Weapons)
{
    struct Case {
        int weapon;
        int sound;
    };
    const Case cases[] = {{wp_knife, 23}, {wp_pistol, 24}, {wp_machinegun, 26}, {wp_chaingun, 11}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.weapon);
        Take();
        gamestate.weapon = c.weapon;
        if (c.weapon == wp_knife)
            KnifeAttack(player);
        else
            GunAttack(player);
        EXPECT_EQ(Take(), std::vector<Played>({Plain(c.sound)}));
    }
}

struct EnemyCase {
    int32_t cls;
    statestruct *chase; // any state of the class, to spawn it with
    int alert;          // -1: none
    bool alertPlaced;
    int shot;
    int scream;         // -1: none
    bool screamPlaced;
};

std::ostream &operator<<(std::ostream &os, const EnemyCase &c) { return os << "class " << c.cls; }

// Alert on first sighting, shot and death scream of each class; positioned
// ones come from the actor's map position.
TEST_F(SoundRules, EnemyAlertShotAndScream)
{
    const EnemyCase cases[] = {
        {guardobj, &s_grdstand, 21, true, 58, -2, true},
        {officerobj, &s_ofcstand, 66, true, 58, 67, true},
        {eliteobj, &s_elitestand, 51, true, 60, 56, true},
        {dogobj, &s_dogpath1, 41, true, 58, 10, true},
        {mutantobj, &s_mutstand, -1, false, 58, 52, true},
#if QD_SECOND_GAME
        {revenantobj, &s_revenantwait1, 3, false, 58, 62, false},
        {finalbossobj, &s_finalbossstand, 65, false, 58, 77, false},
        {gunnerbossobj, &s_gunnerstand, 70, false, 58, 71, false},
        {brutebossobj, &s_brutestand, -1, false, 58, 74, false},
        {rocketbossobj, &s_rocketbossstand, 72, false, 58, 73, false},
        {twinbossobj, &s_twinbossstand, 75, false, 58, 76, false},
#else
        {bossobj, &s_bossstand, 55, false, 59, 50, false},
        {rodevidobj, &s_rodevidstand, 64, false, 8, 63, false},
        {fakeobj, &s_fakestand, 62, false, 69, 65, false},
        {vorlagobj, &s_armourstand, 53, false, 59, 57, false},
        {realvorlagobj, &s_vorlagchase1, 53, false, 59, 54, false},
        {zirudoobj, &s_zirudostand, 82, false, 58, 83, false},
        {dedeobj, &s_dedestand, 80, false, 85, 79, false},
        {fatobj, &s_fatstand, 81, false, 85, 84, false},
#endif
    };
#if QD_SECOND_GAME
    const int guardScreams[8] = {29, 22, 25, 50, 53, 54, 55, 63};
#else
    const int guardScreams[8] = {29, 22, 25, 73, 74, 76, 77, 78};
#endif
    for (const EnemyCase &c : cases) {
        SCOPED_TRACE(c);
        TearDown();
        SetUp();
        gamestate.mapon = 0;
        objstruct *ob = Enemy(34, 30, c.cls, c.chase);
        const int32_t x = ob->x, y = ob->y;
        auto sound = [&](int s, bool placed) {
            return s < 0 ? std::vector<Played>() : std::vector<Played>({placed ? At(s, x, y) : Plain(s)});
        };

        FirstSighting(ob);
        EXPECT_EQ(Take(), sound(c.alert, c.alertPlaced)) << "alert";

        ob->x = x;
        ob->y = y;
        T_Shoot(ob);
        EXPECT_EQ(Take(), sound(c.shot, true)) << "shot";
        // A shooter out of the player's hearing makes no sound at all.
        areabyplayer[0] = 0;
        T_Shoot(ob);
        EXPECT_EQ(Take(), std::vector<Played>()) << "shot out of hearing";
        areabyplayer[0] = 1;

        // Every one of the guard's eight cries, by the draw that picks it.
        for (int want = 0; want < (c.scream == -2 ? 8 : 1); want++) {
            US_InitRndT(false);
            int before = 0;
            while (c.scream == -2 && US_RndT() % 8 != want)
                before++;
            US_InitRndT(false);
            for (int i = 0; i < before; i++)
                US_RndT();
            A_DeathScream(ob);
            EXPECT_EQ(Take(), sound(c.scream == -2 ? guardScreams[want] : c.scream, c.screamPlaced))
                << "scream " << want;
        }
    }
}

// The dog's bite sounds at the dog whether or not it hits; the final boss's
// gurgle has no place.
TEST_F(SoundRules, BiteAndGurgle)
{
    objstruct *dog = Enemy(31, 30, dogobj, &s_dogpath1);
    objstruct *far = Enemy(40, 30, dogobj, &s_dogpath1);
    T_Bite(dog);
    T_Bite(far);
    A_Gurgle(dog);
    EXPECT_EQ(Take(), std::vector<Played>({At(68, dog->x, dog->y), At(68, far->x, far->y), Plain(61)}));
}

// On the map with the special scream, a common enemy whose random value is 0
// gives it instead of its own; a boss never does.
TEST_F(SoundRules, SpecialScream)
{
#if QD_SECOND_GAME
    const int map = 18, special = 57;
#else
    const int map = 9, special = 75;
#endif
    gamestate.mapon = map;
    objstruct *ob = Enemy(34, 30, officerobj);
    // Step the random table to just before a 0, then just past it.
    US_InitRndT(false);
    int before = 0;
    while (US_RndT() != 0)
        before++;
    US_InitRndT(false);
    for (int i = 0; i < before; i++)
        US_RndT();
    A_DeathScream(ob);
    EXPECT_EQ(Take(), std::vector<Played>({At(special, ob->x, ob->y)}));
    US_InitRndT(false);
    for (int i = 0; i <= before; i++)
        US_RndT();
    A_DeathScream(ob);
    EXPECT_EQ(Take(), std::vector<Played>({At(67, ob->x, ob->y)}));
}

#if !QD_SECOND_GAME
// The armoured boss clanks only while its floor area is connected to the
// player's.
TEST_F(SoundRules, ArmourClankNeedsAConnectedArea)
{
    objstruct *ob = Enemy(34, 30, vorlagobj, &s_armourchase1);
    A_ArmourSound(ob);
    EXPECT_EQ(Take(), std::vector<Played>({At(70, ob->x, ob->y)}));
    ob->area = 5;
    A_ArmourSound(ob);
    EXPECT_EQ(Take(), std::vector<Played>());
    areabyplayer[5] = 1;
    A_ArmourSound(ob);
    EXPECT_EQ(Take(), std::vector<Played>({At(70, ob->x, ob->y)}));
}
#else
// After the third spark of a volley the final boss rests and sighs three
// times, unpositioned; the first tired record is passed over with its sound.
TEST_F(SoundRules, TiredFinalBossAfterAVolley)
{
    objstruct *ob = Enemy(40, 30, finalbossobj, &s_finalbossvolley3);
    ob->scratch1 = 2;
    ob->ticsleft = 1;
    tics = 1;
    int tired = 0, ticks = 0;
    for (; ticks < 400 && ob->state != &s_finalbosschase1 && ob->state != &s_finalbosschase1s; ticks++) {
        DoActor(ob);
        for (const Played &p : Take()) {
            EXPECT_EQ(p, Plain(80));
            tired++;
        }
    }
    EXPECT_EQ(tired, 3);
    EXPECT_EQ(ticks, 1 + 280);
}
#endif

} // namespace
