// The player: spawning, movement and use, weapons and attacks, the status
// bar, the inventory and pick-ups.
#ifndef HV_AGENT_H
#define HV_AGENT_H

#include "hv_def.h"
#include "hv_numbers.h"

/*
=============================================================================

                          MOVEMENT AND USE

=============================================================================
*/

extern statestruct s_player;
extern statestruct s_attack;

extern int32_t thrustspeed;   // speeds asked for this frame, before capping
extern uint16_t anglefrac;    // turning remainder in 1/20 degree
extern uint16_t plux, pluy;   // player position in 1/256 tile
extern bool noclip;

void SpawnPlayer(int tilex, int tiley, int dir);
void T_Player(objstruct *ob);
void ControlMovement(objstruct *ob);
void Thrust(int angle, int32_t speed);
void ClipMove(objstruct *ob, int32_t xmove, int32_t ymove);
bool TryMove(objstruct *ob);
int32_t FixedByFracOrig(int32_t a, int32_t f);
void Cmd_Use(void);
void VictoryTile(void);
void VictorySpin(void);

/*
=============================================================================

                          WEAPONS AND ATTACKS

=============================================================================
*/

enum weapon_t : int32_t {
    wp_none = -1,   // dying
    wp_knife = 0,
    wp_pistol,
    wp_machinegun,
    wp_chaingun,
    NUMWEAPONS
};

#pragma pack(push, 1)
struct QD_RECORD_ALIGN attackstep_t {
    int8_t tics;
    int8_t attack;  // -1 end, 0 none, 1 shot, 2 knife, 3 loop while held, 4 shot and loop
    int8_t frame;
};
#pragma pack(pop)
static_assert(sizeof(attackstep_t) == QD_RecordSize(3), "attackstep_t size");

constexpr int ATTACKSTEPS = 14;
extern const attackstep_t attackinfo[NUMWEAPONS][ATTACKSTEPS];

void CheckWeaponChange(void);
void Cmd_Fire(void);
void T_Attack(objstruct *ob);
void KnifeAttack(objstruct *ob);
void GunAttack(objstruct *ob);

/*
=============================================================================

                    STATUS BAR, INVENTORY AND PICK-UPS

=============================================================================
*/

extern int32_t facecount;     // tics since the face last changed
extern int32_t facetimes;     // demo frames left for the grin
extern objstruct *LastAttacker;
extern int32_t godmode;       // 0 off, 1 no damage, 2 no damage and no flash


void StatusDrawPic(unsigned x, unsigned y, unsigned picnum);
void StatusDrawFace(unsigned picnum);
void LatchNumber(int x, int y, unsigned width, int32_t number);
void DrawFace(void);
void DrawHealth(void);
void DrawLives(void);
void DrawLevel(void);
void DrawAmmo(void);
void DrawKeys(void);
void DrawWeapon(void);
void DrawScore(void);
void DrawStatusBarNumbers(void);   // every field above

void GiveKey(int key);
void GiveAmmo(int ammo);
void GiveWeapon(int weapon);
void GivePoints(int32_t points);
void GiveExtraMan(void);
void HealSelf(int points);
void GetBonus(statstruct *check);
void TakeDamage(int points, objstruct *attacker);
void UpdateFace(void);

#endif
