// Enemies, bosses, projectiles, ghosts, the victory run and the death
// camera: their state tables, spawns, think and action routines.
#ifndef HV_ACT2_H
#define HV_ACT2_H

#include "hv_def.h"

/*
=============================================================================

                              ENEMY KINDS

=============================================================================
*/

enum enemy_t : int32_t {
    // Kinds count up from 0 and serve as the second index of starthitpoints, so the order here and
    // the column order there must change together. A kind slipped into the middle would shift the
    // hit points of those after it.
    enemy_guard,
    enemy_officer,
    enemy_elite,
    // The dog has path, jump, chase and death records but no standing and no pain record, so code
    // that picks a record by kind needs its own case for it.
    enemy_dog,
    // From here on, the bosses have standing, chase, shooting and death records but neither path
    // nor pain records. Damage to one cannot be shown by switching to a pain record as it is for a
    // guard.
    enemy_boss,
    enemy_rodevid,
    enemy_fake,
    // This kind has two record groups, the armour one and the vorlag one. The third armour death
    // record runs A_VorlagMorph, and the vorlag group has no standing record of its own.
    enemy_vorlag,
    enemy_mutant,
    // The four ghosts have the neighbouring values 9 to 12, but their records stand in the table
    // in the order 1, 4, 3, 2. A ghost's first record therefore has to be chosen by name and not
    // worked out from its kind.
    enemy_ghost1,
    enemy_ghost2,
    enemy_ghost3,
    enemy_ghost4,
    enemy_zirudo,
    enemy_dede,
    enemy_fat,
    // second-game build
    enemy_revenant,
    // The second game's kinds are declared in both builds, so the values and the width of
    // starthitpoints agree between them, although the records for these kinds are only in the
    // second game's table.
    enemy_finalboss,
    enemy_gunnerboss,
    enemy_bruteboss,
    enemy_rocketboss,
    enemy_twinboss,
    // Stays last, since its value is the number of kinds: guard is 0 and the twin boss 21, which
    // makes it 22. It sizes each row of starthitpoints, so a new kind also needs a value in all
    // four difficulty rows.
    NUMENEMIES
};

// [difficulty][kind], the same in both builds.
extern const int16_t starthitpoints[4][NUMENEMIES];

/*
=============================================================================

                               ROUTINES

=============================================================================
*/

void SpawnStand(int which, int tilex, int tiley, int dir);
// Only the guard, officer, elite, dog and mutant have path records, so no other kind has a record
// to start a patrol in.
void SpawnPatrol(int which, int tilex, int tiley, int dir);
// Needs no kind or direction. The guard's record for a body at rest is s_grddie4, which has no
// think, no action and itself as next; the earlier death record s_grddie1 would run A_DeathScream.
void SpawnDeadGuard(int tilex, int tiley);

// Think routine of the standing records, and in the second game of the four revenant waiting
// records as well. Those records lead only to themselves or to one another, so an actor leaves
// them only when a routine sets another state.
void T_Stand(objstruct *ob);
// Think routine of the path records of the five patrolling kinds. The short records in between,
// such as s_grdpath1s, have no think, so the actor pauses there for 5 tics.
void T_Path(objstruct *ob);
// Chase think routine for the guard, officer, mutant, elite and the bosses that need no routine of
// their own. No next link leads from a chase record to a shooting record, so attacks have to be
// started by setting the state from code.
void T_Chase(objstruct *ob);
// The dog's counterpart to T_Chase. Its attack is the s_dogjump chain, which ends by leading back
// to s_dogchase1.
void T_DogChase(objstruct *ob);
// Action routine for one shot. The number of shots in an attack is the number of records in the
// chain that name it: one for the guard, two for the mutant, four for the elite and six for the
// first boss.
void T_Shoot(objstruct *ob);
// Action of s_dogjump2 alone, so a leap of five records holds one bite.
void T_Bite(objstruct *ob);
// Action shared by the death chains of nearly all kinds, so the sound has to be chosen from the
// actor. It sits on a record the chain passes once and not on the last one, which repeats.
void A_DeathScream(objstruct *ob);
// A second death sound, used by the third death record of the vorlag group and, in the second
// game, of the final boss.
void A_Gurgle(objstruct *ob);
void SelectPathDir(objstruct *ob);

// Moves every kind of flying shot. Rockets, needles and sparks name it as their think routine,
// while the two s_fire records name it as their action, so it is called on a different rhythm for
// those.
void T_Projectile(objstruct *ob);
// Action of the rocket records, which last 3 tics and lead to themselves, so it comes round every
// 3 tics of flight. One puff runs through four records of 3 tics, 12 in all, and then ends at
// NONE.
void A_Smoke(objstruct *ob);
bool ProjectileTryMove(objstruct *ob);
bool CheckPosition(objstruct *ob);

// Think routine of the first game's eight ghost records and of the second game's revenant chase
// records. None of these chains has a shooting record.
void T_Ghosts(objstruct *ob);

#if !QD_SECOND_GAME
// These spawns are declared only in the first game's build, because the records they need are not
// in the other table. The enemy kinds exist in both builds, so a switch over kinds must guard
// these calls with the same condition.
void SpawnBoss(int tilex, int tiley);
void SpawnZirudo(int tilex, int tiley);
void SpawnRodevid(int tilex, int tiley);
void SpawnDede(int tilex, int tiley);
void SpawnFat(int tilex, int tiley);
void SpawnFakeVorlag(int tilex, int tiley);
void SpawnVorlag(int tilex, int tiley);

// The four chase think routines that follow replace T_Chase for bosses that throw something. Each
// is named by four of the six chase records of its boss; the two short records in between have no
// think.
void T_Rodevid(objstruct *ob);
void T_Dede(objstruct *ob);
void T_Fat(objstruct *ob);
void T_Fake(objstruct *ob);
// Action of s_rodevidshoot2, the last record before the chase resumes, so each attack throws once.
void T_RodevidThrow(objstruct *ob);
// Shared by two bosses: it is the action of s_dedeshoot2 and of s_fatshoot2, so a change here
// affects both. The fat boss follows the throw with four calls of T_Shoot.
void T_DedeThrow(objstruct *ob);
// Action of the first eight s_fakeshoot records, 8 tics each, so an uninterrupted attack sends out
// eight flames. The ninth record has no action and leads back to the chase.
void T_FakeFire(objstruct *ob);
// Action of s_armourdie3. The armour's own chain still goes on to s_armourdie4, where the empty
// armour stays for good.
void A_VorlagMorph(objstruct *ob);
// Action of s_armourchase1 and s_armourchase3, so it is heard twice in each walking cycle of 48
// tics.
void A_ArmourSound(objstruct *ob);

void SpawnGhosts(int which, int tilex, int tiley);
void SpawnHeroVictory(void);
// Think routine of four of the six running records. Nothing in the records ends the run, since
// s_herorun4 leads back to s_herorun1; the jump has to be started by setting s_herojump1.
void T_HeroRun(objstruct *ob);
// Think routine of the first three jump records, 14 tics each, so it works for 42 tics. The fourth
// record has no think and the figure holds still there.
void T_HeroJump(objstruct *ob);
// Stands in the action column of s_herojump2, beside T_HeroJump as its think, so the yell comes
// once in the middle of the jump.
void T_HeroYell(objstruct *ob);
// Action of s_herojump4, which lasts 300 tics and leads to itself, so the last pose is held on
// screen around this call.
void T_HeroDone(objstruct *ob);
// Action of the last death record of Rodevid, Dede, Fat and Vorlag. That record lasts 20 tics and
// leads to itself, so the routine can be reached again for the same boss and has to tell a first
// call from a later one.
void A_StartDeathCam(objstruct *ob);
// Puts the player on the line from the boss at angle, 1.25 tiles or more
// away, at the first spot whose square is clear; where the line leaves the
// map first, the player stays at the kill position.
void DeathCamBackOff(objstruct *boss, int angle);
#endif

// The flight angle from a thrower at (fromx, fromy) towards (tox, toy),
// whole degrees 0..359 (east 0, north 90).
int ProjectileAngle(int32_t fromx, int32_t fromy, int32_t tox, int32_t toy);

/*
=============================================================================

                             STATE TABLES

Each build's records form one table in a fixed order; a saved game holds a
record as its byte distance from the base record in the build's record
size (STATESTRUCT_FILESIZE), whatever the size of a record in memory.

Every list entry: name, rotate, shape, tictime, think, action, next
(next is a record name, or NONE).

=============================================================================
*/

#define HV_ROCKET_STATES(X, SH) \
    X(s_rocket, 1, 370 SH, 3, T_Projectile, A_Smoke, s_rocket) \
    X(s_smoke1, 0, 378 SH, 3, NULL, NULL, s_smoke2) \
    X(s_smoke2, 0, 379 SH, 3, NULL, NULL, s_smoke3) \
    X(s_smoke3, 0, 380 SH, 3, NULL, NULL, s_smoke4) \
    X(s_smoke4, 0, 381 SH, 3, NULL, NULL, NONE) \
    X(s_boom1, 0, 382 SH, 6, NULL, NULL, s_boom2) \
    X(s_boom2, 0, 383 SH, 6, NULL, NULL, s_boom3) \
    X(s_boom3, 0, 384 SH, 6, NULL, NULL, NONE)

// SH is pasted after each shape number, so 50 SH becomes 50 +4 in the second game. Records with
// rotate 1 own eight shapes in a row, which is why the walking shapes step 58, 66, 74, 82. A pain
// record has just one: shape 90 is followed by 91, the first death shape. A walking cycle is 80
// tics and a chase cycle 42. The shot falls in the second of three 20-tic records, and s_grddie4
// leads to itself to keep the body in place.
#define HV_GUARD_STATES(X, SH) \
    X(s_grdstand, 1, 50 SH, 0, T_Stand, NULL, s_grdstand) \
    X(s_grdpath1, 1, 58 SH, 20, T_Path, NULL, s_grdpath1s) \
    X(s_grdpath1s, 1, 58 SH, 5, NULL, NULL, s_grdpath2) \
    X(s_grdpath2, 1, 66 SH, 15, T_Path, NULL, s_grdpath3) \
    X(s_grdpath3, 1, 74 SH, 20, T_Path, NULL, s_grdpath3s) \
    X(s_grdpath3s, 1, 74 SH, 5, NULL, NULL, s_grdpath4) \
    X(s_grdpath4, 1, 82 SH, 15, T_Path, NULL, s_grdpath1) \
    X(s_grdpain, 2, 90 SH, 10, NULL, NULL, s_grdchase1) \
    X(s_grdpain1, 2, 94 SH, 10, NULL, NULL, s_grdchase1) \
    X(s_grdshoot1, 0, 96 SH, 20, NULL, NULL, s_grdshoot2) \
    X(s_grdshoot2, 0, 97 SH, 20, NULL, T_Shoot, s_grdshoot3) \
    X(s_grdshoot3, 0, 98 SH, 20, NULL, NULL, s_grdchase1) \
    X(s_grdchase1, 1, 58 SH, 10, T_Chase, NULL, s_grdchase1s) \
    X(s_grdchase1s, 1, 58 SH, 3, NULL, NULL, s_grdchase2) \
    X(s_grdchase2, 1, 66 SH, 8, T_Chase, NULL, s_grdchase3) \
    X(s_grdchase3, 1, 74 SH, 10, T_Chase, NULL, s_grdchase3s) \
    X(s_grdchase3s, 1, 74 SH, 3, NULL, NULL, s_grdchase4) \
    X(s_grdchase4, 1, 82 SH, 8, T_Chase, NULL, s_grdchase1) \
    X(s_grddie1, 0, 91 SH, 15, NULL, A_DeathScream, s_grddie2) \
    X(s_grddie2, 0, 92 SH, 15, NULL, NULL, s_grddie3) \
    X(s_grddie3, 0, 93 SH, 15, NULL, NULL, s_grddie4) \
    X(s_grddie4, 0, 95 SH, 0, NULL, NULL, s_grddie4)

// The order is ghost 1, 4, 3, 2, which matches neither the kinds nor the shape numbers. It must
// stay so, because saved games hold positions in the table. There are no death records, and each
// pair simply alternates every 10 tics.
#define HV_GHOST_STATES(X) \
    X(s_ghost1chase1, 0, 288, 10, T_Ghosts, NULL, s_ghost1chase2) \
    X(s_ghost1chase2, 0, 289, 10, T_Ghosts, NULL, s_ghost1chase1) \
    X(s_ghost4chase1, 0, 294, 10, T_Ghosts, NULL, s_ghost4chase2) \
    X(s_ghost4chase2, 0, 295, 10, T_Ghosts, NULL, s_ghost4chase1) \
    X(s_ghost3chase1, 0, 290, 10, T_Ghosts, NULL, s_ghost3chase2) \
    X(s_ghost3chase2, 0, 291, 10, T_Ghosts, NULL, s_ghost3chase1) \
    X(s_ghost2chase1, 0, 292, 10, T_Ghosts, NULL, s_ghost2chase2) \
    X(s_ghost2chase2, 0, 293, 10, T_Ghosts, NULL, s_ghost2chase1)

// The leap reuses shapes: 135 appears both before and after the bite, and s_dogjump5 shows 99, the
// first walking shape, with rotate 0 so that only that one view is drawn. The body rests in
// s_dogdead, which has a time of 15 instead of 0 but also leads to itself.
#define HV_DOG_STATES(X, SH) \
    X(s_dogpath1, 1, 99 SH, 20, T_Path, NULL, s_dogpath1s) \
    X(s_dogpath1s, 1, 99 SH, 5, NULL, NULL, s_dogpath2) \
    X(s_dogpath2, 1, 107 SH, 15, T_Path, NULL, s_dogpath3) \
    X(s_dogpath3, 1, 115 SH, 20, T_Path, NULL, s_dogpath3s) \
    X(s_dogpath3s, 1, 115 SH, 5, NULL, NULL, s_dogpath4) \
    X(s_dogpath4, 1, 123 SH, 15, T_Path, NULL, s_dogpath1) \
    X(s_dogjump1, 0, 135 SH, 10, NULL, NULL, s_dogjump2) \
    X(s_dogjump2, 0, 136 SH, 10, NULL, T_Bite, s_dogjump3) \
    X(s_dogjump3, 0, 137 SH, 10, NULL, NULL, s_dogjump4) \
    X(s_dogjump4, 0, 135 SH, 10, NULL, NULL, s_dogjump5) \
    X(s_dogjump5, 0, 99 SH, 10, NULL, NULL, s_dogchase1) \
    X(s_dogchase1, 1, 99 SH, 10, T_DogChase, NULL, s_dogchase1s) \
    X(s_dogchase1s, 1, 99 SH, 3, NULL, NULL, s_dogchase2) \
    X(s_dogchase2, 1, 107 SH, 8, T_DogChase, NULL, s_dogchase3) \
    X(s_dogchase3, 1, 115 SH, 10, T_DogChase, NULL, s_dogchase3s) \
    X(s_dogchase3s, 1, 115 SH, 3, NULL, NULL, s_dogchase4) \
    X(s_dogchase4, 1, 123 SH, 8, T_DogChase, NULL, s_dogchase1) \
    X(s_dogdie1, 0, 131 SH, 15, NULL, A_DeathScream, s_dogdie2) \
    X(s_dogdie2, 0, 132 SH, 15, NULL, NULL, s_dogdie3) \
    X(s_dogdie3, 0, 133 SH, 15, NULL, NULL, s_dogdead) \
    X(s_dogdead, 0, 134 SH, 15, NULL, NULL, s_dogdead)

// Built like the guard's group, but the attack is quicker. The first shooting record lasts 6 tics
// instead of 20, and the whole chain 6 + 20 + 10 = 36 tics instead of 60. There is one more death
// record, so the resting one is s_ofcdie5.
#define HV_OFFICER_STATES(X, SH) \
    X(s_ofcstand, 1, 238 SH, 0, T_Stand, NULL, s_ofcstand) \
    X(s_ofcpath1, 1, 246 SH, 20, T_Path, NULL, s_ofcpath1s) \
    X(s_ofcpath1s, 1, 246 SH, 5, NULL, NULL, s_ofcpath2) \
    X(s_ofcpath2, 1, 254 SH, 15, T_Path, NULL, s_ofcpath3) \
    X(s_ofcpath3, 1, 262 SH, 20, T_Path, NULL, s_ofcpath3s) \
    X(s_ofcpath3s, 1, 262 SH, 5, NULL, NULL, s_ofcpath4) \
    X(s_ofcpath4, 1, 270 SH, 15, T_Path, NULL, s_ofcpath1) \
    X(s_ofcpain, 2, 278 SH, 10, NULL, NULL, s_ofcchase1) \
    X(s_ofcpain1, 2, 282 SH, 10, NULL, NULL, s_ofcchase1) \
    X(s_ofcshoot1, 0, 285 SH, 6, NULL, NULL, s_ofcshoot2) \
    X(s_ofcshoot2, 0, 286 SH, 20, NULL, T_Shoot, s_ofcshoot3) \
    X(s_ofcshoot3, 0, 287 SH, 10, NULL, NULL, s_ofcchase1) \
    X(s_ofcchase1, 1, 246 SH, 10, T_Chase, NULL, s_ofcchase1s) \
    X(s_ofcchase1s, 1, 246 SH, 3, NULL, NULL, s_ofcchase2) \
    X(s_ofcchase2, 1, 254 SH, 8, T_Chase, NULL, s_ofcchase3) \
    X(s_ofcchase3, 1, 262 SH, 10, T_Chase, NULL, s_ofcchase3s) \
    X(s_ofcchase3s, 1, 262 SH, 3, NULL, NULL, s_ofcchase4) \
    X(s_ofcchase4, 1, 270 SH, 8, T_Chase, NULL, s_ofcchase1) \
    X(s_ofcdie1, 0, 279 SH, 11, NULL, A_DeathScream, s_ofcdie2) \
    X(s_ofcdie2, 0, 280 SH, 11, NULL, NULL, s_ofcdie3) \
    X(s_ofcdie3, 0, 281 SH, 11, NULL, NULL, s_ofcdie4) \
    X(s_ofcdie4, 0, 283 SH, 11, NULL, NULL, s_ofcdie5) \
    X(s_ofcdie5, 0, 284 SH, 0, NULL, NULL, s_ofcdie5)

// The first shooting record already carries T_Shoot and lasts only 6 tics, so this kind gives much
// less warning than the guard. The third record fires again, making two shots in 6 + 20 + 10 + 20
// = 56 tics.
#define HV_MUTANT_STATES(X, SH) \
    X(s_mutstand, 1, 187 SH, 0, T_Stand, NULL, s_mutstand) \
    X(s_mutpath1, 1, 195 SH, 20, T_Path, NULL, s_mutpath1s) \
    X(s_mutpath1s, 1, 195 SH, 5, NULL, NULL, s_mutpath2) \
    X(s_mutpath2, 1, 203 SH, 15, T_Path, NULL, s_mutpath3) \
    X(s_mutpath3, 1, 211 SH, 20, T_Path, NULL, s_mutpath3s) \
    X(s_mutpath3s, 1, 211 SH, 5, NULL, NULL, s_mutpath4) \
    X(s_mutpath4, 1, 219 SH, 15, T_Path, NULL, s_mutpath1) \
    X(s_mutpain, 2, 227 SH, 10, NULL, NULL, s_mutchase1) \
    X(s_mutpain1, 2, 231 SH, 10, NULL, NULL, s_mutchase1) \
    X(s_mutshoot1, 0, 234 SH, 6, NULL, T_Shoot, s_mutshoot2) \
    X(s_mutshoot2, 0, 235 SH, 20, NULL, NULL, s_mutshoot3) \
    X(s_mutshoot3, 0, 236 SH, 10, NULL, T_Shoot, s_mutshoot4) \
    X(s_mutshoot4, 0, 237 SH, 20, NULL, NULL, s_mutchase1) \
    X(s_mutchase1, 1, 195 SH, 10, T_Chase, NULL, s_mutchase1s) \
    X(s_mutchase1s, 1, 195 SH, 3, NULL, NULL, s_mutchase2) \
    X(s_mutchase2, 1, 203 SH, 8, T_Chase, NULL, s_mutchase3) \
    X(s_mutchase3, 1, 211 SH, 10, T_Chase, NULL, s_mutchase3s) \
    X(s_mutchase3s, 1, 211 SH, 3, NULL, NULL, s_mutchase4) \
    X(s_mutchase4, 1, 219 SH, 8, T_Chase, NULL, s_mutchase1) \
    X(s_mutdie1, 0, 228 SH, 7, NULL, A_DeathScream, s_mutdie2) \
    X(s_mutdie2, 0, 229 SH, 7, NULL, NULL, s_mutdie3) \
    X(s_mutdie3, 0, 230 SH, 7, NULL, NULL, s_mutdie4) \
    X(s_mutdie4, 0, 232 SH, 7, NULL, NULL, s_mutdie5) \
    X(s_mutdie5, 0, 233 SH, 0, NULL, NULL, s_mutdie5)

// T_Shoot is on the even shooting records 2, 4, 6 and 8, so a full burst is four shots in 20 + 20
// + 7 x 10 = 110 tics. Shapes 185 and 186 alternate between firing and recoil, so more records
// share fewer pictures.
#define HV_ELITE_STATES(X, SH) \
    X(s_elitestand, 1, 138 SH, 0, T_Stand, NULL, s_elitestand) \
    X(s_elitepath1, 1, 146 SH, 20, T_Path, NULL, s_elitepath1s) \
    X(s_elitepath1s, 1, 146 SH, 5, NULL, NULL, s_elitepath2) \
    X(s_elitepath2, 1, 154 SH, 15, T_Path, NULL, s_elitepath3) \
    X(s_elitepath3, 1, 162 SH, 20, T_Path, NULL, s_elitepath3s) \
    X(s_elitepath3s, 1, 162 SH, 5, NULL, NULL, s_elitepath4) \
    X(s_elitepath4, 1, 170 SH, 15, T_Path, NULL, s_elitepath1) \
    X(s_elitepain, 2, 178 SH, 10, NULL, NULL, s_elitechase1) \
    X(s_elitepain1, 2, 182 SH, 10, NULL, NULL, s_elitechase1) \
    X(s_eliteshoot1, 0, 184 SH, 20, NULL, NULL, s_eliteshoot2) \
    X(s_eliteshoot2, 0, 185 SH, 20, NULL, T_Shoot, s_eliteshoot3) \
    X(s_eliteshoot3, 0, 186 SH, 10, NULL, NULL, s_eliteshoot4) \
    X(s_eliteshoot4, 0, 185 SH, 10, NULL, T_Shoot, s_eliteshoot5) \
    X(s_eliteshoot5, 0, 186 SH, 10, NULL, NULL, s_eliteshoot6) \
    X(s_eliteshoot6, 0, 185 SH, 10, NULL, T_Shoot, s_eliteshoot7) \
    X(s_eliteshoot7, 0, 186 SH, 10, NULL, NULL, s_eliteshoot8) \
    X(s_eliteshoot8, 0, 185 SH, 10, NULL, T_Shoot, s_eliteshoot9) \
    X(s_eliteshoot9, 0, 186 SH, 10, NULL, NULL, s_elitechase1) \
    X(s_elitechase1, 1, 146 SH, 10, T_Chase, NULL, s_elitechase1s) \
    X(s_elitechase1s, 1, 146 SH, 3, NULL, NULL, s_elitechase2) \
    X(s_elitechase2, 1, 154 SH, 8, T_Chase, NULL, s_elitechase3) \
    X(s_elitechase3, 1, 162 SH, 10, T_Chase, NULL, s_elitechase3s) \
    X(s_elitechase3s, 1, 162 SH, 3, NULL, NULL, s_elitechase4) \
    X(s_elitechase4, 1, 170 SH, 8, T_Chase, NULL, s_elitechase1) \
    X(s_elitedie1, 0, 179 SH, 15, NULL, A_DeathScream, s_elitedie2) \
    X(s_elitedie2, 0, 180 SH, 15, NULL, NULL, s_elitedie3) \
    X(s_elitedie3, 0, 181 SH, 15, NULL, NULL, s_elitedie4) \
    X(s_elitedie4, 0, 183 SH, 0, NULL, NULL, s_elitedie4)

// Bosses have rotate 0 throughout, so one picture serves every viewing angle. The attack warns for
// 30 tics, then fires on six records in a row and ends with a 10-tic record without a shot, 100
// tics in all. The body rests on shape 303, which is numbered before the falling shapes 304 to
// 306.
#define HV_BOSS_STATES(X) \
    X(s_bossstand, 0, 296, 0, T_Stand, NULL, s_bossstand) \
    X(s_bosschase1, 0, 296, 10, T_Chase, NULL, s_bosschase1s) \
    X(s_bosschase1s, 0, 296, 3, NULL, NULL, s_bosschase2) \
    X(s_bosschase2, 0, 297, 8, T_Chase, NULL, s_bosschase3) \
    X(s_bosschase3, 0, 298, 10, T_Chase, NULL, s_bosschase3s) \
    X(s_bosschase3s, 0, 298, 3, NULL, NULL, s_bosschase4) \
    X(s_bosschase4, 0, 299, 8, T_Chase, NULL, s_bosschase1) \
    X(s_bossdie1, 0, 304, 15, NULL, A_DeathScream, s_bossdie2) \
    X(s_bossdie2, 0, 305, 15, NULL, NULL, s_bossdie3) \
    X(s_bossdie3, 0, 306, 15, NULL, NULL, s_bossdie4) \
    X(s_bossdie4, 0, 303, 0, NULL, NULL, s_bossdie4) \
    X(s_bossshoot1, 0, 300, 30, NULL, NULL, s_bossshoot2) \
    X(s_bossshoot2, 0, 301, 10, NULL, T_Shoot, s_bossshoot3) \
    X(s_bossshoot3, 0, 302, 10, NULL, T_Shoot, s_bossshoot4) \
    X(s_bossshoot4, 0, 301, 10, NULL, T_Shoot, s_bossshoot5) \
    X(s_bossshoot5, 0, 302, 10, NULL, T_Shoot, s_bossshoot6) \
    X(s_bossshoot6, 0, 301, 10, NULL, T_Shoot, s_bossshoot7) \
    X(s_bossshoot7, 0, 302, 10, NULL, T_Shoot, s_bossshoot8) \
    X(s_bossshoot8, 0, 300, 10, NULL, NULL, s_bosschase1)

// Record for record the same as the boss group, with the same times and routines and each shape 89
// higher, for example 296 to 385 and 303 to 392. A change of timing meant for both has to be made
// in both groups.
#define HV_ZIRUDO_STATES(X) \
    X(s_zirudostand, 0, 385, 0, T_Stand, NULL, s_zirudostand) \
    X(s_zirudochase1, 0, 385, 10, T_Chase, NULL, s_zirudochase1s) \
    X(s_zirudochase1s, 0, 385, 3, NULL, NULL, s_zirudochase2) \
    X(s_zirudochase2, 0, 386, 8, T_Chase, NULL, s_zirudochase3) \
    X(s_zirudochase3, 0, 387, 10, T_Chase, NULL, s_zirudochase3s) \
    X(s_zirudochase3s, 0, 387, 3, NULL, NULL, s_zirudochase4) \
    X(s_zirudochase4, 0, 388, 8, T_Chase, NULL, s_zirudochase1) \
    X(s_zirudodie1, 0, 393, 15, NULL, A_DeathScream, s_zirudodie2) \
    X(s_zirudodie2, 0, 394, 15, NULL, NULL, s_zirudodie3) \
    X(s_zirudodie3, 0, 395, 15, NULL, NULL, s_zirudodie4) \
    X(s_zirudodie4, 0, 392, 0, NULL, NULL, s_zirudodie4) \
    X(s_zirudoshoot1, 0, 389, 30, NULL, NULL, s_zirudoshoot2) \
    X(s_zirudoshoot2, 0, 390, 10, NULL, T_Shoot, s_zirudoshoot3) \
    X(s_zirudoshoot3, 0, 391, 10, NULL, T_Shoot, s_zirudoshoot4) \
    X(s_zirudoshoot4, 0, 390, 10, NULL, T_Shoot, s_zirudoshoot5) \
    X(s_zirudoshoot5, 0, 391, 10, NULL, T_Shoot, s_zirudoshoot6) \
    X(s_zirudoshoot6, 0, 390, 10, NULL, T_Shoot, s_zirudoshoot7) \
    X(s_zirudoshoot7, 0, 391, 10, NULL, T_Shoot, s_zirudoshoot8) \
    X(s_zirudoshoot8, 0, 389, 10, NULL, NULL, s_zirudochase1)

// s_rodeviddeathcam is a 1-tic lead-in to the death chain that no other record links to, so code
// can enter there to play the death from the start. From it the chain takes 1 + 5 x 10 + 20 = 71
// tics up to the end of s_rodeviddie6. The four needle records belong to the thrown shot and not
// the boss; they circle until a routine removes or changes the projectile.
#define HV_RODEVID_STATES(X) \
    X(s_rodevidstand, 0, 307, 0, T_Stand, NULL, s_rodevidstand) \
    X(s_rodevidchase1, 0, 307, 10, T_Rodevid, NULL, s_rodevidchase1s) \
    X(s_rodevidchase1s, 0, 307, 3, NULL, NULL, s_rodevidchase2) \
    X(s_rodevidchase2, 0, 308, 8, T_Rodevid, NULL, s_rodevidchase3) \
    X(s_rodevidchase3, 0, 309, 10, T_Rodevid, NULL, s_rodevidchase3s) \
    X(s_rodevidchase3s, 0, 309, 3, NULL, NULL, s_rodevidchase4) \
    X(s_rodevidchase4, 0, 310, 8, T_Rodevid, NULL, s_rodevidchase1) \
    X(s_rodeviddeathcam, 0, 307, 1, NULL, NULL, s_rodeviddie1) \
    X(s_rodeviddie1, 0, 307, 10, NULL, A_DeathScream, s_rodeviddie2) \
    X(s_rodeviddie2, 0, 307, 10, NULL, NULL, s_rodeviddie3) \
    X(s_rodeviddie3, 0, 313, 10, NULL, NULL, s_rodeviddie4) \
    X(s_rodeviddie4, 0, 314, 10, NULL, NULL, s_rodeviddie5) \
    X(s_rodeviddie5, 0, 315, 10, NULL, NULL, s_rodeviddie6) \
    X(s_rodeviddie6, 0, 316, 20, NULL, A_StartDeathCam, s_rodeviddie6) \
    X(s_rodevidshoot1, 0, 311, 30, NULL, NULL, s_rodevidshoot2) \
    X(s_rodevidshoot2, 0, 312, 10, NULL, T_RodevidThrow, s_rodevidchase1) \
    X(s_needle1, 0, 317, 6, T_Projectile, NULL, s_needle2) \
    X(s_needle2, 0, 318, 6, T_Projectile, NULL, s_needle3) \
    X(s_needle3, 0, 319, 6, T_Projectile, NULL, s_needle4) \
    X(s_needle4, 0, 320, 6, T_Projectile, NULL, s_needle1)

// Like the Rodevid group without projectile records: what T_DedeThrow launches uses the rocket
// records at the head of the table or others set by that routine. The scream record lasts 1 tic
// here instead of 10, so the chain from s_dededeathcam runs 1 + 1 + 4 x 10 + 20 = 62 tics.
#define HV_DEDE_STATES(X) \
    X(s_dedestand, 0, 360, 0, T_Stand, NULL, s_dedestand) \
    X(s_dedechase1, 0, 360, 10, T_Dede, NULL, s_dedechase1s) \
    X(s_dedechase1s, 0, 360, 3, NULL, NULL, s_dedechase2) \
    X(s_dedechase2, 0, 361, 8, T_Dede, NULL, s_dedechase3) \
    X(s_dedechase3, 0, 362, 10, T_Dede, NULL, s_dedechase3s) \
    X(s_dedechase3s, 0, 362, 3, NULL, NULL, s_dedechase4) \
    X(s_dedechase4, 0, 363, 8, T_Dede, NULL, s_dedechase1) \
    X(s_dededeathcam, 0, 360, 1, NULL, NULL, s_dededie1) \
    X(s_dededie1, 0, 360, 1, NULL, A_DeathScream, s_dededie2) \
    X(s_dededie2, 0, 360, 10, NULL, NULL, s_dededie3) \
    X(s_dededie3, 0, 366, 10, NULL, NULL, s_dededie4) \
    X(s_dededie4, 0, 367, 10, NULL, NULL, s_dededie5) \
    X(s_dededie5, 0, 368, 10, NULL, NULL, s_dededie6) \
    X(s_dededie6, 0, 369, 20, NULL, A_StartDeathCam, s_dededie6) \
    X(s_dedeshoot1, 0, 364, 30, NULL, NULL, s_dedeshoot2) \
    X(s_dedeshoot2, 0, 365, 10, NULL, T_DedeThrow, s_dedechase1)

// The attack mixes weapons: after 30 tics of warning comes one T_DedeThrow and then four T_Shoot
// records, with no closing pause before the chase, 80 tics in all. The death chain has the same
// times as Dede's.
#define HV_FAT_STATES(X) \
    X(s_fatstand, 0, 396, 0, T_Stand, NULL, s_fatstand) \
    X(s_fatchase1, 0, 396, 10, T_Fat, NULL, s_fatchase1s) \
    X(s_fatchase1s, 0, 396, 3, NULL, NULL, s_fatchase2) \
    X(s_fatchase2, 0, 397, 8, T_Fat, NULL, s_fatchase3) \
    X(s_fatchase3, 0, 398, 10, T_Fat, NULL, s_fatchase3s) \
    X(s_fatchase3s, 0, 398, 3, NULL, NULL, s_fatchase4) \
    X(s_fatchase4, 0, 399, 8, T_Fat, NULL, s_fatchase1) \
    X(s_fatdeathcam, 0, 396, 1, NULL, NULL, s_fatdie1) \
    X(s_fatdie1, 0, 396, 1, NULL, A_DeathScream, s_fatdie2) \
    X(s_fatdie2, 0, 396, 10, NULL, NULL, s_fatdie3) \
    X(s_fatdie3, 0, 404, 10, NULL, NULL, s_fatdie4) \
    X(s_fatdie4, 0, 405, 10, NULL, NULL, s_fatdie5) \
    X(s_fatdie5, 0, 406, 10, NULL, NULL, s_fatdie6) \
    X(s_fatdie6, 0, 407, 20, NULL, A_StartDeathCam, s_fatdie6) \
    X(s_fatshoot1, 0, 400, 30, NULL, NULL, s_fatshoot2) \
    X(s_fatshoot2, 0, 401, 10, NULL, T_DedeThrow, s_fatshoot3) \
    X(s_fatshoot3, 0, 402, 10, NULL, T_Shoot, s_fatshoot4) \
    X(s_fatshoot4, 0, 403, 10, NULL, T_Shoot, s_fatshoot5) \
    X(s_fatshoot5, 0, 402, 10, NULL, T_Shoot, s_fatshoot6) \
    X(s_fatshoot6, 0, 403, 10, NULL, T_Shoot, s_fatchase1)

// All nine shooting records show shape 325; they are separate records only so that T_FakeFire runs
// eight times, 8 tics apart. The flame's own records alternate shapes 326 and 327 and keep
// T_Projectile in the action column with no think, so moving it to the other column would change
// how often the flame moves.
#define HV_FAKE_STATES(X) \
    X(s_fakestand, 0, 321, 0, T_Stand, NULL, s_fakestand) \
    X(s_fakechase1, 0, 321, 10, T_Fake, NULL, s_fakechase1s) \
    X(s_fakechase1s, 0, 321, 3, NULL, NULL, s_fakechase2) \
    X(s_fakechase2, 0, 322, 8, T_Fake, NULL, s_fakechase3) \
    X(s_fakechase3, 0, 323, 10, T_Fake, NULL, s_fakechase3s) \
    X(s_fakechase3s, 0, 323, 3, NULL, NULL, s_fakechase4) \
    X(s_fakechase4, 0, 324, 8, T_Fake, NULL, s_fakechase1) \
    X(s_fakedie1, 0, 328, 10, NULL, A_DeathScream, s_fakedie2) \
    X(s_fakedie2, 0, 329, 10, NULL, NULL, s_fakedie3) \
    X(s_fakedie3, 0, 330, 10, NULL, NULL, s_fakedie4) \
    X(s_fakedie4, 0, 331, 10, NULL, NULL, s_fakedie5) \
    X(s_fakedie5, 0, 332, 10, NULL, NULL, s_fakedie6) \
    X(s_fakedie6, 0, 333, 0, NULL, NULL, s_fakedie6) \
    X(s_fakeshoot1, 0, 325, 8, NULL, T_FakeFire, s_fakeshoot2) \
    X(s_fakeshoot2, 0, 325, 8, NULL, T_FakeFire, s_fakeshoot3) \
    X(s_fakeshoot3, 0, 325, 8, NULL, T_FakeFire, s_fakeshoot4) \
    X(s_fakeshoot4, 0, 325, 8, NULL, T_FakeFire, s_fakeshoot5) \
    X(s_fakeshoot5, 0, 325, 8, NULL, T_FakeFire, s_fakeshoot6) \
    X(s_fakeshoot6, 0, 325, 8, NULL, T_FakeFire, s_fakeshoot7) \
    X(s_fakeshoot7, 0, 325, 8, NULL, T_FakeFire, s_fakeshoot8) \
    X(s_fakeshoot8, 0, 325, 8, NULL, T_FakeFire, s_fakeshoot9) \
    X(s_fakeshoot9, 0, 325, 8, NULL, NULL, s_fakechase1) \
    X(s_fire1, 0, 326, 6, NULL, T_Projectile, s_fire2) \
    X(s_fire2, 0, 327, 6, NULL, T_Projectile, s_fire1)

// The pauses without think last 6 tics instead of the usual 3, so T_Chase works for 36 of the 48
// tics in a cycle and the walk is heavier. The attack is 30 tics of warning and five shots.
// A_VorlagMorph runs one record before the resting one, while the fall is still playing.
#define HV_ARMOUR_STATES(X) \
    X(s_armourstand, 0, 334, 0, T_Stand, NULL, s_armourstand) \
    X(s_armourchase1, 0, 334, 10, T_Chase, A_ArmourSound, s_armourchase1s) \
    X(s_armourchase1s, 0, 334, 6, NULL, NULL, s_armourchase2) \
    X(s_armourchase2, 0, 335, 8, T_Chase, NULL, s_armourchase3) \
    X(s_armourchase3, 0, 336, 10, T_Chase, A_ArmourSound, s_armourchase3s) \
    X(s_armourchase3s, 0, 336, 6, NULL, NULL, s_armourchase4) \
    X(s_armourchase4, 0, 337, 8, T_Chase, NULL, s_armourchase1) \
    X(s_armourdie1, 0, 342, 10, NULL, A_DeathScream, s_armourdie2) \
    X(s_armourdie2, 0, 343, 10, NULL, NULL, s_armourdie3) \
    X(s_armourdie3, 0, 344, 10, NULL, A_VorlagMorph, s_armourdie4) \
    X(s_armourdie4, 0, 341, 0, NULL, NULL, s_armourdie4) \
    X(s_armourshoot1, 0, 338, 30, NULL, NULL, s_armourshoot2) \
    X(s_armourshoot2, 0, 339, 10, NULL, T_Shoot, s_armourshoot3) \
    X(s_armourshoot3, 0, 340, 10, NULL, T_Shoot, s_armourshoot4) \
    X(s_armourshoot4, 0, 339, 10, NULL, T_Shoot, s_armourshoot5) \
    X(s_armourshoot5, 0, 340, 10, NULL, T_Shoot, s_armourshoot6) \
    X(s_armourshoot6, 0, 339, 10, NULL, T_Shoot, s_armourchase1)

// The chase is a short cycle of 6 + 4 + 2 + 6 + 4 + 2 = 24 tics, with T_Chase active in 16 of
// them. With no standing record the group begins in the chase. The death is the longest of the
// death camera bosses: s_vorlagdeathcam lasts 10 tics, not 1, and the chain takes 10 + 1 + 8 x 10
// + 20 = 111 tics.
#define HV_VORLAG_STATES(X) \
    X(s_vorlagchase1, 0, 345, 6, T_Chase, NULL, s_vorlagchase1s) \
    X(s_vorlagchase1s, 0, 345, 4, NULL, NULL, s_vorlagchase2) \
    X(s_vorlagchase2, 0, 346, 2, T_Chase, NULL, s_vorlagchase3) \
    X(s_vorlagchase3, 0, 347, 6, T_Chase, NULL, s_vorlagchase3s) \
    X(s_vorlagchase3s, 0, 347, 4, NULL, NULL, s_vorlagchase4) \
    X(s_vorlagchase4, 0, 348, 2, T_Chase, NULL, s_vorlagchase1) \
    X(s_vorlagdeathcam, 0, 345, 10, NULL, NULL, s_vorlagdie1) \
    X(s_vorlagdie1, 0, 345, 1, NULL, A_DeathScream, s_vorlagdie2) \
    X(s_vorlagdie2, 0, 345, 10, NULL, NULL, s_vorlagdie3) \
    X(s_vorlagdie3, 0, 353, 10, NULL, A_Gurgle, s_vorlagdie4) \
    X(s_vorlagdie4, 0, 354, 10, NULL, NULL, s_vorlagdie5) \
    X(s_vorlagdie5, 0, 355, 10, NULL, NULL, s_vorlagdie6) \
    X(s_vorlagdie6, 0, 356, 10, NULL, NULL, s_vorlagdie7) \
    X(s_vorlagdie7, 0, 357, 10, NULL, NULL, s_vorlagdie8) \
    X(s_vorlagdie8, 0, 358, 10, NULL, NULL, s_vorlagdie9) \
    X(s_vorlagdie9, 0, 359, 10, NULL, NULL, s_vorlagdie10) \
    X(s_vorlagdie10, 0, 352, 20, NULL, A_StartDeathCam, s_vorlagdie10) \
    X(s_vorlagshoot1, 0, 349, 30, NULL, NULL, s_vorlagshoot2) \
    X(s_vorlagshoot2, 0, 350, 10, NULL, T_Shoot, s_vorlagshoot3) \
    X(s_vorlagshoot3, 0, 351, 10, NULL, T_Shoot, s_vorlagshoot4) \
    X(s_vorlagshoot4, 0, 350, 10, NULL, T_Shoot, s_vorlagshoot5) \
    X(s_vorlagshoot5, 0, 351, 10, NULL, T_Shoot, s_vorlagshoot6) \
    X(s_vorlagshoot6, 0, 350, 10, NULL, T_Shoot, s_vorlagchase1)

// A run cycle is 12 + 3 + 8 + 12 + 3 + 8 = 46 tics. The run and the jump are two closed pieces
// with no link between them, and s_herojump4 is the end of the line.
#define HV_HERO_STATES(X) \
    X(s_herorun1, 0, 408, 12, T_HeroRun, NULL, s_herorun1s) \
    X(s_herorun1s, 0, 408, 3, NULL, NULL, s_herorun2) \
    X(s_herorun2, 0, 409, 8, T_HeroRun, NULL, s_herorun3) \
    X(s_herorun3, 0, 410, 12, T_HeroRun, NULL, s_herorun3s) \
    X(s_herorun3s, 0, 410, 3, NULL, NULL, s_herorun4) \
    X(s_herorun4, 0, 411, 8, T_HeroRun, NULL, s_herorun1) \
    X(s_herojump1, 0, 412, 14, T_HeroJump, NULL, s_herojump2) \
    X(s_herojump2, 0, 413, 14, T_HeroJump, T_HeroYell, s_herojump3) \
    X(s_herojump3, 0, 414, 14, T_HeroJump, NULL, s_herojump4) \
    X(s_herojump4, 0, 415, 300, NULL, T_HeroDone, s_herojump4)

// The second game's own records; their routines (KV) are the second game's.
#define KV_ROCKET2_STATES(X) \
    X(s_rocket2, 1, 307, 3, T_Projectile, A_Smoke, s_rocket2) \
    X(s_r2smoke1, 0, 315, 3, NULL, NULL, s_r2smoke2) \
    X(s_r2smoke2, 0, 316, 3, NULL, NULL, s_r2smoke3) \
    X(s_r2smoke3, 0, 317, 3, NULL, NULL, s_r2smoke4) \
    X(s_r2smoke4, 0, 318, 3, NULL, NULL, NONE) \
    X(s_r2boom1, 0, 319, 6, NULL, NULL, s_r2boom2) \
    X(s_r2boom2, 0, 320, 6, NULL, NULL, s_r2boom3) \
    X(s_r2boom3, 0, 321, 6, NULL, NULL, NONE)

// KV wraps the routines that belong to the second game, so each user of the table can decide what
// such a name turns into. Some loops need a routine to leave them: s_finalbossvolley3 leads back
// to s_finalbossvolley2, and no record links to s_finalbosstired1, so code must set that state.
// The tired chain then gives 7 x 40 = 280 tics before the chase resumes. A dead revenant waits 300
// tics in s_revenantdie4 and then stays in s_revenantdie5 until its state is changed.
#define KV_BOSS_STATES(X, KV) \
    X(s_gunnerstand, 0, 326, 0, T_Stand, NULL, s_gunnerstand) \
    X(s_gunnerchase1, 0, 326, 10, T_Chase, NULL, s_gunnerchase1s) \
    X(s_gunnerchase1s, 0, 326, 3, NULL, NULL, s_gunnerchase2) \
    X(s_gunnerchase2, 0, 327, 8, T_Chase, NULL, s_gunnerchase3) \
    X(s_gunnerchase3, 0, 328, 10, T_Chase, NULL, s_gunnerchase3s) \
    X(s_gunnerchase3s, 0, 328, 3, NULL, NULL, s_gunnerchase4) \
    X(s_gunnerchase4, 0, 329, 8, T_Chase, NULL, s_gunnerchase1) \
    X(s_gunnerdie1, 0, 326, 1, NULL, A_DeathScream, s_gunnerdie2) \
    X(s_gunnerdie2, 0, 326, 1, NULL, NULL, s_gunnerdie3) \
    X(s_gunnerdie3, 0, 334, 15, NULL, NULL, s_gunnerdie4) \
    X(s_gunnerdie4, 0, 335, 15, NULL, NULL, s_gunnerdie5) \
    X(s_gunnerdie5, 0, 336, 15, NULL, NULL, s_gunnerdie6) \
    X(s_gunnerdie6, 0, 333, 0, NULL, NULL, s_gunnerdie6) \
    X(s_gunnershoot1, 0, 330, 30, NULL, NULL, s_gunnershoot2) \
    X(s_gunnershoot2, 0, 331, 10, NULL, T_Shoot, s_gunnershoot3) \
    X(s_gunnershoot3, 0, 332, 10, NULL, T_Shoot, s_gunnershoot4) \
    X(s_gunnershoot4, 0, 331, 10, NULL, T_Shoot, s_gunnershoot5) \
    X(s_gunnershoot5, 0, 332, 10, NULL, T_Shoot, s_gunnershoot6) \
    X(s_gunnershoot6, 0, 331, 10, NULL, T_Shoot, s_gunnershoot7) \
    X(s_gunnershoot7, 0, 332, 10, NULL, T_Shoot, s_gunnershoot8) \
    X(s_gunnershoot8, 0, 330, 10, NULL, NULL, s_gunnerchase1) \
    X(s_brutestand, 0, 349, 0, T_Stand, NULL, s_brutestand) \
    X(s_brutechase1, 0, 349, 10, T_Chase, NULL, s_brutechase1s) \
    X(s_brutechase1s, 0, 349, 3, NULL, NULL, s_brutechase2) \
    X(s_brutechase2, 0, 350, 8, T_Chase, NULL, s_brutechase3) \
    X(s_brutechase3, 0, 351, 10, T_Chase, NULL, s_brutechase3s) \
    X(s_brutechase3s, 0, 351, 3, NULL, NULL, s_brutechase4) \
    X(s_brutechase4, 0, 352, 8, T_Chase, NULL, s_brutechase1) \
    X(s_brutedie1, 0, 349, 1, NULL, A_DeathScream, s_brutedie2) \
    X(s_brutedie2, 0, 349, 1, NULL, NULL, s_brutedie3) \
    X(s_brutedie3, 0, 357, 15, NULL, NULL, s_brutedie4) \
    X(s_brutedie4, 0, 358, 15, NULL, NULL, s_brutedie5) \
    X(s_brutedie5, 0, 359, 15, NULL, NULL, s_brutedie6) \
    X(s_brutedie6, 0, 360, 15, NULL, NULL, s_brutedie7) \
    X(s_brutedie7, 0, 361, 0, NULL, NULL, s_brutedie7) \
    X(s_bruteshoot1, 0, 353, 30, NULL, NULL, s_bruteshoot2) \
    X(s_bruteshoot2, 0, 354, 12, NULL, KV(T_CloseShoot), s_bruteshoot3) \
    X(s_bruteshoot3, 0, 355, 12, NULL, KV(T_CloseShoot), s_bruteshoot4) \
    X(s_bruteshoot4, 0, 356, 12, NULL, KV(T_CloseShoot), s_bruteshoot5) \
    X(s_bruteshoot5, 0, 355, 12, NULL, KV(T_CloseShoot), s_bruteshoot6) \
    X(s_bruteshoot6, 0, 354, 12, NULL, KV(T_CloseShoot), s_bruteshoot7) \
    X(s_bruteshoot7, 0, 353, 12, NULL, NULL, s_brutechase1) \
    X(s_rocketbossstand, 0, 337, 0, T_Stand, NULL, s_rocketbossstand) \
    X(s_rocketbosschase1, 0, 337, 10, KV(T_LauncherChase), NULL, s_rocketbosschase1s) \
    X(s_rocketbosschase1s, 0, 337, 3, NULL, NULL, s_rocketbosschase2) \
    X(s_rocketbosschase2, 0, 338, 8, KV(T_LauncherChase), NULL, s_rocketbosschase3) \
    X(s_rocketbosschase3, 0, 339, 10, KV(T_LauncherChase), NULL, s_rocketbosschase3s) \
    X(s_rocketbosschase3s, 0, 339, 3, NULL, NULL, s_rocketbosschase4) \
    X(s_rocketbosschase4, 0, 340, 8, KV(T_LauncherChase), NULL, s_rocketbosschase1) \
    X(s_rocketbossdie0, 0, 337, 1, NULL, NULL, s_rocketbossdie1) \
    X(s_rocketbossdie1, 0, 337, 1, NULL, A_DeathScream, s_rocketbossdie2) \
    X(s_rocketbossdie2, 0, 337, 10, NULL, NULL, s_rocketbossdie3) \
    X(s_rocketbossdie3, 0, 345, 10, NULL, NULL, s_rocketbossdie4) \
    X(s_rocketbossdie4, 0, 346, 10, NULL, NULL, s_rocketbossdie5) \
    X(s_rocketbossdie5, 0, 347, 10, NULL, NULL, s_rocketbossdie6) \
    X(s_rocketbossdie6, 0, 348, 20, NULL, NULL, s_rocketbossdie6) \
    X(s_rocketbossshoot1, 0, 341, 30, NULL, NULL, s_rocketbossshoot2) \
    X(s_rocketbossshoot2, 0, 342, 10, NULL, KV(T_FireMissile), s_rocketbossshoot3) \
    X(s_rocketbossshoot3, 0, 343, 10, NULL, T_Shoot, s_rocketbossshoot4) \
    X(s_rocketbossshoot4, 0, 344, 10, NULL, T_Shoot, s_rocketbossshoot5) \
    X(s_rocketbossshoot5, 0, 343, 10, NULL, T_Shoot, s_rocketbossshoot6) \
    X(s_rocketbossshoot6, 0, 344, 10, NULL, T_Shoot, s_rocketbosschase1) \
    X(s_twinbossstand, 0, 362, 0, T_Stand, NULL, s_twinbossstand) \
    X(s_twinbosschase1, 0, 362, 10, KV(T_LauncherChase), NULL, s_twinbosschase1s) \
    X(s_twinbosschase1s, 0, 362, 3, NULL, NULL, s_twinbosschase2) \
    X(s_twinbosschase2, 0, 363, 8, KV(T_LauncherChase), NULL, s_twinbosschase3) \
    X(s_twinbosschase3, 0, 364, 10, KV(T_LauncherChase), NULL, s_twinbosschase3s) \
    X(s_twinbosschase3s, 0, 364, 3, NULL, NULL, s_twinbosschase4) \
    X(s_twinbosschase4, 0, 365, 8, KV(T_LauncherChase), NULL, s_twinbosschase1) \
    X(s_twinbossdie0, 0, 362, 1, NULL, NULL, s_twinbossdie1) \
    X(s_twinbossdie1, 0, 362, 1, NULL, A_DeathScream, s_twinbossdie2) \
    X(s_twinbossdie2, 0, 362, 10, NULL, NULL, s_twinbossdie3) \
    X(s_twinbossdie3, 0, 370, 10, NULL, NULL, s_twinbossdie4) \
    X(s_twinbossdie4, 0, 371, 10, NULL, NULL, s_twinbossdie5) \
    X(s_twinbossdie5, 0, 372, 10, NULL, NULL, s_twinbossdie6) \
    X(s_twinbossdie6, 0, 373, 10, NULL, NULL, s_twinbossdie7) \
    X(s_twinbossdie7, 0, 374, 10, NULL, NULL, s_twinbossdie8) \
    X(s_twinbossdie8, 0, 375, 10, NULL, NULL, s_twinbossdie9) \
    X(s_twinbossdie9, 0, 376, 0, NULL, NULL, s_twinbossdie9) \
    X(s_twinbossshoot1, 0, 366, 30, NULL, NULL, s_twinbossshoot2) \
    X(s_twinbossshoot2, 0, 367, 10, NULL, KV(T_FireMissile), s_twinbossshoot3) \
    X(s_twinbossshoot3, 0, 369, 10, NULL, T_Shoot, s_twinbossshoot4) \
    X(s_twinbossshoot4, 0, 368, 10, NULL, KV(T_FireMissile), s_twinbossshoot5) \
    X(s_twinbossshoot5, 0, 369, 10, NULL, T_Shoot, s_twinbosschase1) \
    X(s_finalbossstand, 0, 385, 0, T_Stand, NULL, s_finalbossstand) \
    X(s_finalbosschase1, 0, 385, 10, KV(T_LauncherChase), NULL, s_finalbosschase1s) \
    X(s_finalbosschase1s, 0, 385, 3, NULL, NULL, s_finalbosschase2) \
    X(s_finalbosschase2, 0, 386, 8, KV(T_LauncherChase), NULL, s_finalbosschase3) \
    X(s_finalbosschase3, 0, 387, 10, KV(T_LauncherChase), NULL, s_finalbosschase3s) \
    X(s_finalbosschase3s, 0, 387, 3, NULL, NULL, s_finalbosschase4) \
    X(s_finalbosschase4, 0, 388, 8, KV(T_LauncherChase), NULL, s_finalbosschase1) \
    X(s_finalbossdie1, 0, 385, 1, NULL, A_DeathScream, s_finalbossdie2) \
    X(s_finalbossdie2, 0, 385, 1, NULL, NULL, s_finalbossdie3) \
    X(s_finalbossdie3, 0, 393, 10, NULL, A_Gurgle, s_finalbossdie4) \
    X(s_finalbossdie4, 0, 394, 10, NULL, NULL, s_finalbossdie5) \
    X(s_finalbossdie5, 0, 395, 10, NULL, NULL, s_finalbossdie6) \
    X(s_finalbossdie6, 0, 396, 10, NULL, NULL, s_finalbossdie7) \
    X(s_finalbossdie7, 0, 397, 10, NULL, NULL, s_finalbossdie8) \
    X(s_finalbossdie8, 0, 398, 10, NULL, NULL, s_finalbossdie9) \
    X(s_finalbossdie9, 0, 399, 10, NULL, NULL, s_finalbossdie10) \
    X(s_finalbossdie10, 0, 400, 130, NULL, KV(A_FinalVictory), s_finalbossdie10) \
    X(s_finalbossvolley1, 0, 389, 10, NULL, KV(A_VolleyStart), s_finalbossvolley2) \
    X(s_finalbossvolley2, 0, 390, 20, NULL, KV(T_FireMissile), s_finalbossvolley3) \
    X(s_finalbossvolley3, 0, 389, 10, NULL, KV(A_VolleyNext), s_finalbossvolley2) \
    X(s_finalbosstired1, 0, 391, 40, NULL, KV(A_TiredSound), s_finalbosstired2) \
    X(s_finalbosstired2, 0, 392, 40, NULL, NULL, s_finalbosstired3) \
    X(s_finalbosstired3, 0, 391, 40, NULL, KV(A_TiredSound), s_finalbosstired4) \
    X(s_finalbosstired4, 0, 392, 40, NULL, NULL, s_finalbosstired5) \
    X(s_finalbosstired5, 0, 391, 40, NULL, KV(A_TiredSound), s_finalbosstired6) \
    X(s_finalbosstired6, 0, 392, 40, NULL, NULL, s_finalbosstired7) \
    X(s_finalbosstired7, 0, 391, 40, NULL, KV(A_TiredSound), s_finalbosschase1) \
    X(s_spark1, 0, 322, 6, T_Projectile, NULL, s_spark2) \
    X(s_spark2, 0, 323, 6, T_Projectile, NULL, s_spark3) \
    X(s_spark3, 0, 324, 6, T_Projectile, NULL, s_spark4) \
    X(s_spark4, 0, 325, 6, T_Projectile, NULL, s_spark1) \
    X(s_revenantwait1, 0, 377, 10, T_Stand, NULL, s_revenantwait2) \
    X(s_revenantwait2, 0, 378, 10, T_Stand, NULL, s_revenantwait3) \
    X(s_revenantwait3, 0, 379, 10, T_Stand, NULL, s_revenantwait4) \
    X(s_revenantwait4, 0, 380, 10, T_Stand, NULL, s_revenantwait1) \
    X(s_revenantchase1, 0, 377, 10, T_Ghosts, NULL, s_revenantchase2) \
    X(s_revenantchase2, 0, 378, 10, T_Ghosts, NULL, s_revenantchase3) \
    X(s_revenantchase3, 0, 379, 10, T_Ghosts, NULL, s_revenantchase4) \
    X(s_revenantchase4, 0, 380, 10, T_Ghosts, NULL, s_revenantchase1) \
    X(s_revenantdie1, 0, 381, 10, NULL, NULL, s_revenantdie2) \
    X(s_revenantdie2, 0, 382, 10, NULL, NULL, s_revenantdie3) \
    X(s_revenantdie3, 0, 383, 10, NULL, NULL, s_revenantdie4) \
    X(s_revenantdie4, 0, 384, 300, NULL, NULL, s_revenantdie5) \
    X(s_revenantdie5, 0, 384, 10, NULL, KV(A_RevenantReturn), s_revenantdie5)

// Each build's whole table, in its saved order (position 0 first).
#if QD_SECOND_GAME
#define HV_STATE_TABLE(X, KV) \
    HV_ROCKET_STATES(X, -78) \
    KV_ROCKET2_STATES(X) \
    HV_GUARD_STATES(X, +4) \
    HV_DOG_STATES(X, +4) \
    HV_OFFICER_STATES(X, +4) \
    HV_MUTANT_STATES(X, +4) \
    HV_ELITE_STATES(X, +4) \
    KV_BOSS_STATES(X, KV)
#else
// KV is unused here but kept, so that both builds expand the table with the same two arguments.
// The order of the groups is part of the saved game format: moving a group or adding a record
// anywhere but at the end changes the meaning of numbers already saved.
#define HV_STATE_TABLE(X, KV) \
    HV_ROCKET_STATES(X, +0) \
    HV_GUARD_STATES(X, +0) \
    HV_GHOST_STATES(X) \
    HV_DOG_STATES(X, +0) \
    HV_OFFICER_STATES(X, +0) \
    HV_MUTANT_STATES(X, +0) \
    HV_ELITE_STATES(X, +0) \
    HV_BOSS_STATES(X) \
    HV_ZIRUDO_STATES(X) \
    HV_RODEVID_STATES(X) \
    HV_DEDE_STATES(X) \
    HV_FAT_STATES(X) \
    HV_FAKE_STATES(X) \
    HV_ARMOUR_STATES(X) \
    HV_VORLAG_STATES(X) \
    HV_HERO_STATES(X)
#endif

// Takes only the name and drops the other six arguments, so the routines and the word NONE need
// not exist where this is expanded. The comma at the end separates the enumerators.
#define HV_STATE_POSITION(name, rotate, shape, tics, think, action, next) ST_##name,
// Gives each record its table index as a constant. In the first game ST_s_rocket is 0,
// ST_s_grdstand is 8 and ST_s_dogpath1 is 8 + 22 + 8 = 38.
enum statepos_t : int32_t {
    // The second argument is empty on purpose: KV(T_CloseShoot) then becomes just (T_CloseShoot),
    // which the macro above throws away. NUMSTATES follows the last record and so equals the
    // length of the table.
    HV_STATE_TABLE(HV_STATE_POSITION, )
    NUMSTATES
};
#undef HV_STATE_POSITION

#if QD_SECOND_GAME
// 16 rocket records, 22 guard, 21 dog, 23 officer, 24 mutant, 28 elite and 128 boss and revenant
// records make 262. The check catches a record added or lost, but not two that changed places.
static_assert(NUMSTATES == 262, "state table length");
// The two rocket groups of eight fill positions 0 to 15. Saved numbers count from here, so a
// rocket's number is negative: s_rocket is 16 records before the base. That is a valid number and
// must not be refused for its sign.
constexpr int STATE_BASEPOS = 16;   // s_grdstand
#else
// The sum of the groups in the order of the table: 8 + 22 + 8 + 21 + 23 + 24 + 28 + 19 + 19 + 20 +
// 16 + 20 + 24 + 17 + 23 + 10 = 302. A swap of two records would pass unnoticed and still break
// saved games.
static_assert(NUMSTATES == 302, "state table length");
// Only the eight rocket records precede s_grdstand in this build. The same record can thus have
// different saved numbers: s_dogpath1 is at position 38 in both tables, but 30 records past the
// base here and 22 in the second game.
constexpr int STATE_BASEPOS = 8;
#endif

// The records, in table order; every record is also reachable by its name.
extern statestruct statetable[NUMSTATES];

// Declares a reference and not a second record, so the address of s_grdstand is an address inside
// statetable. StatePosition and the saved numbers depend on that; a separate object of the same
// name would have no position.
#define HV_STATE_NAME(name, rotate, shape, tics, think, action, next) extern statestruct &name;
// Expands to one declaration per record, each with its own semicolon, so none follows here. KV is
// empty again because the routine names are dropped.
HV_STATE_TABLE(HV_STATE_NAME, )
#undef HV_STATE_NAME

#if !QD_SECOND_GAME
// The death camera's marker for the player: never stepped.
extern statestruct s_deathcam;
#endif

#if QD_SECOND_GAME
// The second game's bosses, their projectiles and the respawning ghost
// (second-game/kv_act.cpp): the level set-up spawns them and their records
// above run their routines.
void SpawnRevenant(int tilex, int tiley);
// Each of these spawns takes only a tile and no direction, in keeping with boss records that have
// rotate 0 and look the same from all sides.
void SpawnFinalBoss(int tilex, int tiley);
void SpawnGunnerBoss(int tilex, int tiley);
void SpawnBruteBoss(int tilex, int tiley);
void SpawnRocketBoss(int tilex, int tiley);
void SpawnTwinRocketBoss(int tilex, int tiley);

// Think routine of the launcher bosses' chase records.
void T_LauncherChase(objstruct *ob);

// Actions.
void T_CloseShoot(objstruct *ob);
// Shared by three bosses. The rocket boss calls it once per attack, the twin boss twice, in its
// second and fourth shooting records, and the final boss once per round of its volley, so the
// missile has to be chosen from the actor.
void T_FireMissile(objstruct *ob);
// Action of s_finalbossvolley1, which the volley passes only once, so this is the place for what
// must be set up before the first missile.
void A_VolleyStart(objstruct *ob);
// Action of s_finalbossvolley3. The record leads back to the firing record, so the volley goes on
// in rounds of 20 + 10 = 30 tics until a routine sets a state outside the loop.
void A_VolleyNext(objstruct *ob);
// Action of the odd tired records 1, 3, 5 and 7, so it is heard four times, 80 tics apart.
void A_TiredSound(objstruct *ob);
// Action of s_finalbossdie10, which lasts 130 tics and leads to itself, so the body stays in view
// around the call.
void A_FinalVictory(objstruct *ob);
// Action of s_revenantdie5, a 10-tic record that leads to itself. If the routine leaves the state
// unchanged, it gets another turn 10 tics later, so a return that cannot happen yet is simply
// tried again.
void A_RevenantReturn(objstruct *ob);
#endif

// A record's place in the table, or -1 when it is not one of the table's.
int StatePosition(const statestruct *state);
// Table records by name, for messages and tests ("s_grdstand").
const char *StateName(const statestruct *state);

// A saved game's number for a state: the byte distance from s_player for
// the player (forplayer), from s_grdstand for every other actor.
int32_t StateToSaveNumber(const statestruct *state, bool forplayer);
// The record a saved number stands for, or NULL when the number names no
// record (the loader refuses the file).
statestruct *SaveNumberToState(int32_t number, bool forplayer);

#endif
