// Static objects, doors, push-walls and floor areas.
#ifndef HV_ACT1_H
#define HV_ACT1_H

#include "hv_def.h"

#pragma pack(push, 1)
struct QD_RECORD_ALIGN statinfostruct {
    int16_t picture;     // -1 ends the table
    int32_t kind;        // hv_stat_t
    int32_t extraflags;
};
#pragma pack(pop)
static_assert(sizeof(statinfostruct) == QD_RecordSize(10), "statinfostruct size");

constexpr uint32_t FL_BONUS = 0x02;

#if QD_SECOND_GAME
constexpr int NUMSTATINFO = 53;   // entries before the terminator
constexpr int LASTSTATICCODE = 74;
#else
constexpr int NUMSTATINFO = 49;
constexpr int LASTSTATICCODE = 72;
#endif
constexpr int FIRSTSTATICCODE = 23;
extern const statinfostruct statinfo[NUMSTATINFO + 1];

void InitStaticList(void);
void SpawnStatic(int tilex, int tiley, int type);
void PlaceItemType(int itemtype, int tilex, int tiley);

constexpr int DOOROPENTICS = 300;   // tics a door stays open before closing

void InitDoorList(void);
void SpawnDoor(int tilex, int tiley, bool vertical, int lock);
void OpenDoor(int door);
void CloseDoor(int door);
void OperateDoor(int door);
void MoveDoors(void);

void PushWall(int checkx, int checky, int dir);
void MovePWalls(void);

void InitAreas(void);
void ConnectAreas(void);

#endif
