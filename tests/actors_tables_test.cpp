// The actor state tables: record contents, links and saved-game numbers.
#include <gtest/gtest.h>

#include <set>

#include "hv_act2.h"
#include "hv_agent.h"
#if QD_SECOND_GAME
#endif

namespace {

// One expected record. pos is its index in statetable and next its successor: NULL where a chain
// ends, the record's own address where it repeats until other code changes the state. The
// remaining members are compared one for one with the record's fields in the loop of SpotChecks.
struct Spot {
    const statestruct *st;
    int pos;
    int rotate, shape, tics;
    statefunc think, action;
    const statestruct *next;
};

TEST(StateTable, SpotChecks)
{
#if QD_SECOND_GAME
    // Positions 8 to 15 hold a second rocket group here, from s_rocket2 to s_r2boom3, so the
    // guard's records begin at 16 in this build and at 8 in the other.
    const Spot spots[] = {
        {&s_rocket, 0, 1, 292, 3, T_Projectile, A_Smoke, &s_rocket},
        {&s_boom3, 7, 0, 306, 6, NULL, NULL, NULL},
        {&s_rocket2, 8, 1, 307, 3, T_Projectile, A_Smoke, &s_rocket2},
        {&s_r2boom3, 15, 0, 321, 6, NULL, NULL, NULL},
        {&s_grdstand, 16, 1, 54, 0, T_Stand, NULL, &s_grdstand},
        {&s_grdshoot2, 26, 0, 101, 20, NULL, T_Shoot, &s_grdshoot3},
        {&s_grddie4, 37, 0, 99, 0, NULL, NULL, &s_grddie4},
        {&s_dogpath1, 38, 1, 103, 20, T_Path, NULL, &s_dogpath1s},
        {&s_dogjump2, 45, 0, 140, 10, NULL, T_Bite, &s_dogjump3},
        {&s_dogdead, 58, 0, 138, 15, NULL, NULL, &s_dogdead},
        {&s_ofcstand, 59, 1, 242, 0, T_Stand, NULL, &s_ofcstand},
        {&s_mutshoot1, 91, 0, 238, 6, NULL, T_Shoot, &s_mutshoot2},
        {&s_elitedie4, 133, 0, 187, 0, NULL, NULL, &s_elitedie4},
        {&s_gunnerstand, 134, 0, 326, 0, T_Stand, NULL, &s_gunnerstand},
        {&s_bruteshoot2, 170, 0, 354, 12, NULL, T_CloseShoot, &s_bruteshoot3},
        {&s_rocketbossdie0, 183, 0, 337, 1, NULL, NULL, &s_rocketbossdie1},
        {&s_twinbossshoot4, 216, 0, 368, 10, NULL, T_FireMissile, &s_twinbossshoot5},
        {&s_finalbosschase1, 219, 0, 385, 10, T_LauncherChase, NULL, &s_finalbosschase1s},
        {&s_finalbossdie10, 234, 0, 400, 130, NULL, A_FinalVictory, &s_finalbossdie10},
        {&s_finalbossvolley3, 237, 0, 389, 10, NULL, A_VolleyNext, &s_finalbossvolley2},
        {&s_finalbosstired7, 244, 0, 391, 40, NULL, A_TiredSound, &s_finalbosschase1},
        {&s_spark4, 248, 0, 325, 6, T_Projectile, NULL, &s_spark1},
        {&s_revenantchase1, 253, 0, 377, 10, T_Ghosts, NULL, &s_revenantchase2},
        {&s_revenantdie5, 261, 0, 384, 10, NULL, A_RevenantReturn, &s_revenantdie5},
    };
#else
    // The think and action columns are not interchangeable: s_rocket has T_Projectile as its
    // think, s_fire1 has it as its action, and the two fly differently because of it.
    const Spot spots[] = {
        {&s_rocket, 0, 1, 370, 3, T_Projectile, A_Smoke, &s_rocket},
        {&s_smoke4, 4, 0, 381, 3, NULL, NULL, NULL},
        {&s_boom3, 7, 0, 384, 6, NULL, NULL, NULL},
        {&s_grdstand, 8, 1, 50, 0, T_Stand, NULL, &s_grdstand},
        {&s_grdpain, 15, 2, 90, 10, NULL, NULL, &s_grdchase1},
        {&s_grdshoot2, 18, 0, 97, 20, NULL, T_Shoot, &s_grdshoot3},
        {&s_grddie1, 26, 0, 91, 15, NULL, A_DeathScream, &s_grddie2},
        {&s_ghost1chase1, 30, 0, 288, 10, T_Ghosts, NULL, &s_ghost1chase2},
        {&s_ghost4chase1, 32, 0, 294, 10, T_Ghosts, NULL, &s_ghost4chase2},
        {&s_ghost2chase2, 37, 0, 293, 10, T_Ghosts, NULL, &s_ghost2chase1},
        {&s_dogjump2, 45, 0, 136, 10, NULL, T_Bite, &s_dogjump3},
        {&s_dogdie3, 57, 0, 133, 15, NULL, NULL, &s_dogdead},
        {&s_ofcshoot1, 68, 0, 285, 6, NULL, NULL, &s_ofcshoot2},
        {&s_mutshoot3, 93, 0, 236, 10, NULL, T_Shoot, &s_mutshoot4},
        {&s_eliteshoot8, 122, 0, 185, 10, NULL, T_Shoot, &s_eliteshoot9},
        {&s_bossstand, 134, 0, 296, 0, T_Stand, NULL, &s_bossstand},
        {&s_bossshoot8, 152, 0, 300, 10, NULL, NULL, &s_bosschase1},
        {&s_zirudostand, 153, 0, 385, 0, T_Stand, NULL, &s_zirudostand},
        {&s_rodevidchase1, 173, 0, 307, 10, T_Rodevid, NULL, &s_rodevidchase1s},
        {&s_rodeviddeathcam, 179, 0, 307, 1, NULL, NULL, &s_rodeviddie1},
        {&s_rodeviddie6, 185, 0, 316, 20, NULL, A_StartDeathCam, &s_rodeviddie6},
        {&s_rodevidshoot2, 187, 0, 312, 10, NULL, T_RodevidThrow, &s_rodevidchase1},
        {&s_needle4, 191, 0, 320, 6, T_Projectile, NULL, &s_needle1},
        {&s_dedeshoot2, 207, 0, 365, 10, NULL, T_DedeThrow, &s_dedechase1},
        {&s_fatshoot2, 223, 0, 401, 10, NULL, T_DedeThrow, &s_fatshoot3},
        {&s_fakeshoot1, 241, 0, 325, 8, NULL, T_FakeFire, &s_fakeshoot2},
        {&s_fire1, 250, 0, 326, 6, NULL, T_Projectile, &s_fire2},
        {&s_armourchase1, 253, 0, 334, 10, T_Chase, A_ArmourSound, &s_armourchase1s},
        {&s_armourdie3, 261, 0, 344, 10, NULL, A_VorlagMorph, &s_armourdie4},
        {&s_vorlagchase1, 269, 0, 345, 6, T_Chase, NULL, &s_vorlagchase1s},
        {&s_vorlagdie3, 278, 0, 353, 10, NULL, A_Gurgle, &s_vorlagdie4},
        {&s_vorlagdie10, 285, 0, 352, 20, NULL, A_StartDeathCam, &s_vorlagdie10},
        {&s_herorun1, 292, 0, 408, 12, T_HeroRun, NULL, &s_herorun1s},
        {&s_herojump2, 299, 0, 413, 14, T_HeroJump, T_HeroYell, &s_herojump3},
        {&s_herojump4, 301, 0, 415, 300, NULL, T_HeroDone, &s_herojump4},
    };
#endif
    for (const Spot &s : spots) {
        SCOPED_TRACE(StateName(s.st));
        EXPECT_EQ(StatePosition(s.st), s.pos);
        // Indexing the table directly cross-checks StatePosition: a wrong pos in the row fails
        // both lines, a wrong StatePosition only the one above.
        EXPECT_EQ(s.st, &statetable[s.pos]);
        // EXPECT_EQ takes its arguments by reference. The unary plus hands it a temporary copy
        // instead, with a narrow integer promoted to int, so no reference to the field itself is
        // formed.
        EXPECT_EQ(+s.st->rotate, s.rotate);
        // The four boss holds are written by the spawns; the rest is fixed.
        EXPECT_EQ(+s.st->shape, s.shape);
        EXPECT_EQ(+s.st->tictime, s.tics);
        EXPECT_EQ(+s.st->think, s.think);
        EXPECT_EQ(+s.st->action, s.action);
        EXPECT_EQ(+s.st->next, s.next);
    }
}

// Every link stays inside the table, names are unique, and only the two
// end-of-puff records have no successor.
TEST(StateTable, LinksStayInTheTable)
{
    std::set<std::string> names;
    int ends = 0;
    for (int p = 0; p < NUMSTATES; p++) {
        const statestruct &st = statetable[p];
        SCOPED_TRACE(StateName(&st));
        // insert() returns false in second when the name is already in the set, so this one line
        // collects the names and reports a duplicate.
        EXPECT_TRUE(names.insert(StateName(&st)).second);
        // A record without a successor is counted and then skipped, so the range checks below
        // apply to linked records only.
        if (!st.next) {
            ends++;
            continue;
        }
        // StatePosition gives -1 for an address outside the table, as the checks after the loop
        // show with s_player. A result of 0 or more therefore proves that the link lands on a
        // record.
        EXPECT_GE(StatePosition(st.next), 0);
        EXPECT_GE(+st.rotate, 0);
        EXPECT_LE(+st.rotate, 2);
        EXPECT_GE(+st.tictime, 0);
        EXPECT_GE(+st.shape, 0);
    }
#if QD_SECOND_GAME
    EXPECT_EQ(ends, 4);   // both smoke trails and both explosions
#else
    // These two are s_smoke4 and s_boom3, the rows with a NULL successor in the first build's spot
    // list.
    EXPECT_EQ(ends, 2);
    // s_deathcam lives outside the table, so it has no position, and code that saves states has to
    // treat it apart from the numbered records.
    EXPECT_EQ(StatePosition(&s_deathcam), -1);
    EXPECT_EQ(+s_deathcam.think, nullptr);
    EXPECT_EQ(+s_deathcam.tictime, 0);
#endif
    EXPECT_EQ(StatePosition(&s_player), -1);
    // NULL has to be accepted and give the same -1 as a foreign address, since a record's next can
    // be NULL.
    EXPECT_EQ(StatePosition(NULL), -1);
}

// The second build's shared groups keep the first build's records but for
// the sprite numbers.
TEST(StateTable, SharedGroupsMatchAcrossBuilds)
{
#if QD_SECOND_GAME
    // The guard's group sits eight places later here than in the first build (17 against 9),
    // pushed on by the second rocket group.
    EXPECT_EQ(StatePosition(&s_grdpath1), 17);
    EXPECT_EQ(StatePosition(&s_elitestand), 106);
    // The enemies' sprites lie 4 higher than in the first build (150 against 146), the puffs' 78
    // lower (300 against 378), so no single offset converts both.
    EXPECT_EQ(+s_elitechase1.shape, 150);
    EXPECT_EQ(+s_smoke1.shape, 300);
    EXPECT_EQ(+s_dogjump5.next, &s_dogchase1);
#else
    EXPECT_EQ(StatePosition(&s_grdpath1), 9);
    EXPECT_EQ(StatePosition(&s_elitestand), 106);
    EXPECT_EQ(+s_elitechase1.shape, 146);
    EXPECT_EQ(+s_smoke1.shape, 378);
    EXPECT_EQ(+s_dogjump5.next, &s_dogchase1);
#endif
    // From the dogs on, positions agree again. The first build has eight ghost records at 30 to
    // 37, between the guard and the dogs, which make up for the eight rocket records the second
    // build has earlier.
    EXPECT_EQ(StatePosition(&s_dogpath1), 38);
    EXPECT_EQ(StatePosition(&s_ofcstand), 59);
    EXPECT_EQ(StatePosition(&s_mutstand), 82);
    EXPECT_EQ(StatePosition(&s_elitedie4), 133);
}

// A saved state number is a record's distance from a base record times a fixed step, and the flag
// picks the base: s_player for the player, s_grdstand for the others. The listed numbers pin the
// format, so changing one means that existing saves load differently.
TEST(StateTable, SaveNumbers)
{
    struct Case { const statestruct *st; int32_t number; };
#if QD_SECOND_GAME
    // The step is -20 from s_grdstand at position 16: s_grdshoot2 at 26 gives -20 * 10 = -200, and
    // s_rocket at 0 gives -20 * -16 = 320.
    const Case cases[] = {
        {&s_rocket, 320}, {&s_grdstand, 0}, {&s_grdpath1, -20}, {&s_grdshoot2, -200},
        {&s_revenantdie5, -4900}, {&s_rocket2, 160},
    };
#else
    // The step is 17 from s_grdstand at position 8: s_grdshoot2 at 18 gives 17 * 10 = 170, and
    // s_rocket at 0 gives 17 * -8 = -136.
    const Case cases[] = {
        {&s_rocket, -136}, {&s_boom3, -17}, {&s_grdstand, 0}, {&s_grdshoot2, 170},
        {&s_herojump4, 4981}, {&s_ghost1chase1, 374},
    };
#endif
    for (const Case &c : cases) {
        SCOPED_TRACE(StateName(c.st));
        EXPECT_EQ(StateToSaveNumber(c.st, false), c.number);
        EXPECT_EQ(SaveNumberToState(c.number, false), c.st);
    }
    // Every record goes there and back.
    for (int p = 0; p < NUMSTATES; p++)
        EXPECT_EQ(SaveNumberToState(StateToSaveNumber(&statetable[p], false), false), &statetable[p]);

    // The player's records count from s_player.
    EXPECT_EQ(StateToSaveNumber(&s_player, true), 0);
    // The same 0 means s_grdstand when the flag is false, so a caller that passes the wrong flag
    // gets a valid but different record.
    EXPECT_EQ(SaveNumberToState(0, true), &s_player);
#if QD_SECOND_GAME
    EXPECT_EQ(StateToSaveNumber(&s_attack, true), -20);
    EXPECT_EQ(SaveNumberToState(-20, true), &s_attack);
#else
    EXPECT_EQ(StateToSaveNumber(&s_attack, true), 17);
    EXPECT_EQ(SaveNumberToState(17, true), &s_attack);
    // The death camera's marker loads back as itself.
    EXPECT_EQ(SaveNumberToState(StateToSaveNumber(&s_deathcam, true), true), &s_deathcam);
#endif
}

TEST(StateTable, RefusesNumbersThatNameNoRecord)
{
    const int32_t size = STATESTRUCT_FILESIZE;
#if QD_SECOND_GAME
    // 1, -19 and 21 are no multiples of 20. 340 would be position -1 and 20 * (16 - 262) position
    // 262, one before and one after the table. The two extremes check that the arithmetic copes
    // with the ends of the 32-bit range.
    const int32_t bad[] = {1, -19, 21, 340, 20 * (16 - 262), -20 * 1000, INT32_MIN, INT32_MAX};
#else
    // 1, 16 and -1 are no multiples of 17. -153 is 17 * -9, which would be position -1, and 17 *
    // (302 - 8) would be position 302, one past s_herojump4.
    const int32_t bad[] = {1, 16, -1, -153, 17 * (302 - 8), 4998, 17 * 1000, INT32_MIN, INT32_MAX};
#endif
    for (int32_t n : bad) {
        SCOPED_TRACE(n);
        EXPECT_EQ(SaveNumberToState(n, false), nullptr);
    }
    // The player holds only its own records.
    for (int32_t n : {-size, size, 3, size * 3, 4 * size, 170}) {
        // The skipped value is the number of s_attack, which is valid. Of the rest, 3 falls
        // between two records, while the whole steps lead past the player's records or the wrong
        // way from s_player.
        if (n != (QD_SECOND_GAME ? -size : size)) {
            EXPECT_EQ(SaveNumberToState(n, true), nullptr) << n;
        }
    }
}

}

namespace {

// The enemies' starting hit points, by kind (rows) and difficulty (columns),
// the same in both builds.
TEST(StartHitPoints, EveryKindAtEveryDifficulty)
{
    // Rows and columns are swapped against the table under test: this one is read as
    // [kind][difficulty], starthitpoints as [difficulty][kind].
    const int16_t expect[22][4] = {
        {25, 25, 25, 25},         {50, 50, 50, 50},         {100, 100, 100, 100},     {1, 1, 1, 1},
        {850, 950, 1050, 1200},   {850, 950, 1550, 2400},   {200, 300, 400, 500},     {800, 950, 1050, 1200},
        {45, 55, 55, 65},         {25, 25, 25, 25},         {25, 25, 25, 25},         {25, 25, 25, 25},
        {25, 25, 25, 25},         {850, 950, 1050, 1200},   {850, 950, 1050, 1200},   {850, 950, 1050, 1200},
        {5, 10, 15, 25},          {1450, 1550, 1650, 2000}, {850, 950, 1050, 1200},   {1050, 1150, 1250, 1400},
        {950, 1050, 1150, 1300},  {1250, 1350, 1450, 1600},
    };
    // A new enemy kind stops the build here until it gets a row, instead of going untested by the
    // fixed 22 in the loop.
    static_assert(NUMENEMIES == 22, "one row per kind");
    for (int kind = 0; kind < 22; kind++)
        for (int d = 0; d < 4; d++)
            EXPECT_EQ(starthitpoints[d][kind], expect[kind][d]) << "kind " << kind << " difficulty " << d;
}

} // namespace
