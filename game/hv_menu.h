// The control panel: the menu engine, its screens, the dialogues and the
// in-play quick keys.
#ifndef HV_MENU_H
#define HV_MENU_H

#include "qd_types.h"
#include "qd_in.h"
#include <SDL.h>

/*
=============================================================================

                            MENU RECORDS

=============================================================================
*/

typedef void (*CP_routine)(int);

// The items of a menu lie in a plain array of these, and the engine's calls get that array next to
// a separate CP_iteminfo. Neither record points to the other.
struct CP_itemtype {
    int16_t active;     // 0 off, 1 on, 2 on in the read colours, 3 missing episode
    // Room for 35 characters and the terminating zero, held in the record itself, so an item's
    // text can be rewritten in place.
    char string[36];
    CP_routine routine; // none for items the caller handles
};

// Passed by plain pointer together with the item array, so a caller must take care that both
// belong to the same menu, as MainItems with MainMenu.
struct CP_iteminfo {
    int16_t x, y, amount, curpos, indent;
};

struct CustomCtrls {
    int16_t allowed[4];
};

// A screen routine (int argument, int result) as an item routine.
template <int (*F)(int)> void CP_MenuRoutine(int arg) { F(arg); }

#if QD_SECOND_GAME
// Without mi_readthis the entries after mi_changeview move down by one: mi_viewscores is 6 here
// and 7 in the first game, and NUMMAINITEMS is 9 instead of 10. Use the names, not the numbers, in
// code built for both games.
enum {
    mi_newgame, mi_sound, mi_control, mi_loadgame, mi_savegame, mi_changeview,
    mi_viewscores, mi_backtodemo, mi_quit, NUMMAINITEMS
};
#else
enum {
    mi_newgame, mi_sound, mi_control, mi_loadgame, mi_savegame, mi_changeview,
    mi_readthis, mi_viewscores, mi_backtodemo, mi_quit, NUMMAINITEMS
};
#endif

// These counts size the extern arrays below, so a menu's definition and its count have to change
// together.
constexpr int NUMSNDITEMS = 12;
constexpr int NUMLSITEMS = 10;
constexpr int NUMCTLITEMS = 4;
constexpr int NUMCUSITEMS = 9;
constexpr int NUMNEWEITEMS = 11;
constexpr int NUMNEWITEMS = 4;
constexpr int NUMENDSTRINGS = 9;

extern CP_iteminfo MainItems, SndItems, LSItems, CtlItems, CusItems, NewItems;
extern CP_itemtype MainMenu[NUMMAINITEMS], SndMenu[NUMSNDITEMS], LSMenu[NUMLSITEMS],
    CtlMenu[NUMCTLITEMS], CusMenu[NUMCUSITEMS], NewMenu[NUMNEWITEMS];
#if !QD_SECOND_GAME
extern CP_iteminfo NewEitems;
extern CP_itemtype NewEmenu[NUMNEWEITEMS];
#endif

// Four entries each, as many as the active field of an item has values (0 to 3).
extern const int16_t color_hlite[4], color_norml[4];
extern const char endStrings[NUMENDSTRINGS][80];
extern const char *const ScanNames[NUMKEYS];

// Not the same variable as startgame in lower case, which the play loop tests to end play.
extern int StartGame;
extern int pickquick;
extern int lastmusic;
extern int SoundStatus;

// The menus' clock, sleep and event wait; tests drive the panel through them.

/*
=============================================================================

                              THE ENGINE

=============================================================================
*/

void US_ControlPanel(ScanCode key);
void SetupControlPanel(void);
void CleanupControlPanel(void);
void DrawMainMenu(void);
int HandleMenu(CP_iteminfo *item_i, CP_itemtype *items, CP_routine routine);
void DrawMenu(CP_iteminfo *item_i, CP_itemtype *items);
void SetTextColor(CP_itemtype *item, int hlight);
void DrawMenuGun(CP_iteminfo *iteminfo);
// Takes y by pointer, so it can move the caller's cursor position; EraseGun gets y by value and
// cannot.
void DrawGun(CP_iteminfo *item_i, CP_itemtype *items, int x, int *y, int which, int basey,
             CP_routine routine);
void EraseGun(CP_iteminfo *item_i, CP_itemtype *items, int x, int y, int which);
void DrawHalfStep(int x, int y);
void TicDelay(int count);
void WaitKeyUp(void);
void CheckPause(void);
// The text may hold line breaks: the in-play messages pass strings of several lines.
void Message(const char *string);
int Confirm(const char *string);
void DrawWindow(int x, int y, int w, int h, int wcolor);
void DrawOutline(int x, int y, int w, int h, int color1, int color2);
void ClearMScreen(void);
void DrawStripes(int y);
// The range constants in the number headers name the last picture itself, not the one after it.
void CacheLump(int lumpstart, int lumpend);
void UnCacheLump(int lumpstart, int lumpend);
int StartCPMusic(int song);
void FreeMusic(void);
void ShootSnd(void);
void EnableEndGameMenuItem(void);
int CP_CheckQuick(ScanCode scancode);
const char *IN_GetScanName(ScanCode scan);

/*
=============================================================================

                       GAME, SOUND AND VIEW MENUS

=============================================================================
*/

int CP_NewGame(int);
// The screens share the int argument and int result so that CP_MenuRoutine can turn any of them
// into an item routine; called that way, the result is dropped.
int CP_Sound(int);
int CP_ChangeView(int);
int CP_EndGame(int);
int CP_Quit(int);
int CP_ViewScores(int);
#if !QD_SECOND_GAME
int CP_ReadThis(int);
void DrawNewEpisode(void);
#endif
void DrawNewGame(void);
void DrawNewGameDiff(int w);
void DrawSoundMenu(void);
void DrawChangeView(int view);

/*
=============================================================================

                           LOAD AND SAVE MENUS

=============================================================================
*/

// Saved-game slots as the load and save screens show them.
constexpr int NUMSAVESLOTS = 10;
// Parallel to SaveGameNames: the same index means the same slot in both. A name has room for 31
// characters and its terminating zero.
extern int SaveGamesAvail[NUMSAVESLOTS];
extern char SaveGameNames[NUMSAVESLOTS][32];

void SetupSaveGames(void);
int CP_SaveGame(int quick);
int CP_LoadGame(int quick);
void PrintLSEntry(int w, int color);
void TrackWhichGame(int w);
void DrawLSAction(int which);
void DrawLoadSaveScreen(int loadsave);

/*
=============================================================================

                        CONTROL CUSTOMISATION

=============================================================================
*/

extern const int8_t order[4];
extern const int32_t moveorder[4];
// Two characters and a terminating zero for each of four entries, as many as buttonmouse has.
extern const char mbarray[4][3];

int CP_Control(int);
int MouseSensitivity(int);
int CustomControls(int);
void DrawCtlScreen(void);
void DrawMouseSens(void);
void DrawCustomScreen(void);
void FixupCustom(int w);
void DrawCustMouse(int hilight);
void DrawCustJoy(int hilight);
void DrawCustKeybd(int hilight);
void DrawCustKeys(int hilight);
void PrintCustMouse(int i);
void PrintCustJoy(int i);
void PrintCustKeybd(int i);
void PrintCustKeys(int i);
void DefineMouseBtns(void);
void DefineJoyBtns(void);
void DefineKeyBtns(void);
void DefineKeyMove(void);
// The two callbacks have the shape of the DrawCust and PrintCust routines above, so one entry
// routine can serve the mouse, joystick and keyboard rows. Each caller passes the pair for its own
// row.
void EnterCtrlData(int index, CustomCtrls *cust, void (*DrawRtn)(int), void (*PrintRtn)(int), int type);

/*
=============================================================================

                       JUKEBOX (start-up, first game)

=============================================================================
*/

#if !QD_SECOND_GAME
void DoJukebox(void);
#endif

#endif
