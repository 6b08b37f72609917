// The control panel: menu engine, screens, dialogues and the quick keys.
#include "hv_menu.h"

#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "hv_agent.h"
#include "hv_def.h"
#include "hv_draw.h"
#include "hv_game.h"
#include "hv_inter.h"
#include "hv_main.h"
#include "hv_numbers.h"
#include "hv_play.h"
#include "hv_text.h"
#include "qd_ca.h"
#include "qd_clock.h"
#include "qd_in.h"
#include "qd_sd.h"
#include "qd_us_1.h"
#include "qd_vh.h"
#include "qd_vl.h"

/*
=============================================================================

                                  COLOURS

=============================================================================
*/

#if QD_SECOND_GAME
constexpr int BKGDCOLOR = 157;
// Also used as entry 0 of both colour tables, so an item whose active field is 0 comes out in this
// shade, as does a device's line on the customisation screen while the device is off.
constexpr int DEACTIVE = 155;
constexpr int BORDCOLOR = 155;   // window edges, top and left
constexpr int BORD2COLOR = 147;  // window edges, bottom and right
constexpr int FIXUPCOLOR = 147;
constexpr int FIXUPCOLOR2 = 147;
#else
constexpr int BKGDCOLOR = 45;
constexpr int DEACTIVE = 43;
constexpr int BORDCOLOR = 43;
constexpr int BORD2COLOR = 35;
constexpr int FIXUPCOLOR = 35;   // the line below the customisation cursor
constexpr int FIXUPCOLOR2 = 41;  // the two outer lines
constexpr int SCREENFILL = 41;
constexpr int STRIPE = 44;
#endif
constexpr int TEXTCOLOR = 23;
constexpr int HIGHLIGHT = 19;
constexpr int READCOLOR = 74;
constexpr int READHCOLOR = 71;

// The font that goes with fontnumber 1. The quick keys can draw without SetupControlPanel having
// run, so they and Message cache this chunk themselves before printing with it.
constexpr int MENUFONTCHUNK = STARTFONT + 1;


// The line breaks are part of the layout: Message sizes its box from them, and Confirm blinks its
// cursor straight after the last character.
static const char ENDGAMESTR[] = "Are you sure you want\nto end the game you\nare playing? (Y or N):";
static const char CURGAMESTR[] = "You are currently in\na game. Continuing will\nerase old game. Ok?";
static const char GAMESVDSTR[] = "There's already a game\nsaved at this position.\n      Overwrite?";

static inline void SetFontColor(int f, int b)
{
    fontcolor = (byte)f;
    backcolor = (byte)b;
}

// Fades to a plain colour rather than to black, so moving between panel screens looks different
// from leaving the panel, where US_ControlPanel and QuickScreen fade to 0, 0, 0. A screen drawn
// after this stays unseen until MenuFadeIn brings gamepal back.
static void MenuFadeOut(void)
{
#if QD_SECOND_GAME
    VL_FadeOut(0, 255, 0, 0, 51, 10);
#else
    VL_FadeOut(0, 255, 43, 0, 0, 10);
#endif
}

static void MenuFadeIn(void) { VL_FadeIn(0, 255, gamepal, 10); }

// The menus cover 320 x 200 scaled units; the rest of a taller screen is black.
static void ClearOddScreen(void)
{
    // A height that is a multiple of 200 is filled by the menus and needs nothing: 400 leaves
    // remainder 0. With 480 the remainder is 80, so the whole screen is blacked before a menu is
    // drawn over part of it.
    if (screenHeight % 200 != 0)
        VL_BarScaledCoord(0, 0, (int)screenWidth, (int)screenHeight, 0);
}

/*
=============================================================================

                               MENU TABLES

=============================================================================
*/

#if QD_SECOND_GAME
CP_iteminfo MainItems = {76, 55, NUMMAINITEMS, 0, 24};
#else
// The fields are x, y, item count, starting position and text indent. Position 6 puts the gun on
// "Read This!" the first time; afterwards HandleMenu stores the last position here.
CP_iteminfo MainItems = {76, 55, NUMMAINITEMS, 6, 24};
#endif
CP_iteminfo SndItems = {48, 20, NUMSNDITEMS, 0, 52};
// x and y have to equal LSM_X and LSM_Y, because HandleMenu places the gun from this record while
// PrintLSEntry places the slot boxes from those constants.
CP_iteminfo LSItems = {85, 55, NUMLSITEMS, 0, 24};
// Position -1 means that nothing is chosen yet. DrawCtlScreen must replace it with an active row
// before HandleMenu runs, which uses the position as an array index without a check.
CP_iteminfo CtlItems = {24, 86, NUMCTLITEMS, -1, 56};
// The y of 74 is CST_Y plus two lines of 13, so menu row n lies on screen line n + 2.
// DrawCustLine, FixupLines and EnterCtrlData all count on that offset. Position -1 is resolved by
// DrawCustomScreen.
CP_iteminfo CusItems = {8, 74, NUMCUSITEMS, -1, 0};
#if !QD_SECOND_GAME
CP_iteminfo NewEitems = {10, 23, NUMNEWEITEMS, 0, 88};
#endif
// Position 2 makes "Bring 'em on!" the difficulty offered first.
CP_iteminfo NewItems = {50, 100, NUMNEWITEMS, 2, 24};

// The first field is both a switch and a colour: 0 cannot be chosen, and 1 to 3 can be and select
// a column of the colour tables. Rows have to keep the order of the mi_ indices. The strings are
// buffers that change at run time ("Back to Demo" or "Back to Game", "View Scores" or "End Game"),
// and a NULL routine leaves the action to US_ControlPanel.
CP_itemtype MainMenu[NUMMAINITEMS] = {
    {1, "New Game", CP_MenuRoutine<CP_NewGame>},
    {1, "Sound", CP_MenuRoutine<CP_Sound>},
    {1, "Control", CP_MenuRoutine<CP_Control>},
    {1, "Load Game", CP_MenuRoutine<CP_LoadGame>},
    {0, "Save Game", CP_MenuRoutine<CP_SaveGame>},
    {1, "Change View", CP_MenuRoutine<CP_ChangeView>},
#if !QD_SECOND_GAME
    {2, "Read This!", CP_MenuRoutine<CP_ReadThis>},
#endif
    {1, "View Scores", CP_MenuRoutine<CP_ViewScores>},
    {1, "Back to Demo", NULL},
    {1, "Quit", NULL},
};

// Three groups share one menu: effects in rows 0 to 2, digitised sound in 5 to 7, music in 10 and
// 11. The blank rows between them are inactive and leave room for the group titles. SoundItemOn
// and CP_Sound refer to these row numbers, so a moved row has to be moved there too.
CP_itemtype SndMenu[NUMSNDITEMS] = {
    {1, "None", NULL},
    {0, "PC Speaker", NULL},
    {1, "AdLib/Sound Blaster", NULL},
    {0, "", NULL},
    {0, "", NULL},
    {1, "None", NULL},
    {0, "Disney Sound Source", NULL},
    {1, "Sound Blaster", NULL},
    {0, "", NULL},
    {0, "", NULL},
    {1, "None", NULL},
    {1, "AdLib/Sound Blaster", NULL},
};

// The zeros are starting values: DrawCtlScreen turns rows on according to the devices present and
// the mouse setting. The last row starts active and stays so, which guarantees that a usable row
// exists.
CP_itemtype CtlMenu[NUMCTLITEMS] = {
    {0, "Mouse Enabled", NULL},
    {0, "Mouse Sensitivity", CP_MenuRoutine<MouseSensitivity>},
    {0, "Joystick Enabled", NULL},
    {1, "Customize controls", CP_MenuRoutine<CustomControls>},
};

#if !QD_SECOND_GAME
// Each episode takes two rows because its text has two lines. The blank odd rows are inactive and
// get skipped, so row / 2 is the episode number: row 4 is "Episode 3", number 2. The value 3 still
// allows a choice and merely picks another colour.
CP_itemtype NewEmenu[NUMNEWEITEMS] = {
    {1, "Episode 1\nEscape from Halvorsk", NULL},
    {0, "", NULL},
    {3, "Episode 2\nOperation: Zudizevaro", NULL},
    {0, "", NULL},
    {3, "Episode 3\nDie, Dravek, Die!", NULL},
    {0, "", NULL},
    {3, "Episode 4\nA Dark Secret", NULL},
    {0, "", NULL},
    {3, "Episode 5\nTrail of the Madman", NULL},
    {0, "", NULL},
    {3, "Episode 6\nConfrontation", NULL},
};
#endif

CP_itemtype NewMenu[NUMNEWITEMS] = {
    {1, "Can I play, Daddy?", NULL},
    {1, "Don't hurt me.", NULL},
    {1, "Bring 'em on!", NULL},
    {1, "I am Death incarnate!", NULL},
};

// The texts stay empty because TrackWhichGame and PrintLSEntry draw the slot names. All slots are
// active, empty ones included, so that a new game can be saved into them; CP_LoadGame ignores a
// choice of an empty one.
CP_itemtype LSMenu[NUMLSITEMS] = {
    {1, "", NULL}, {1, "", NULL}, {1, "", NULL}, {1, "", NULL}, {1, "", NULL},
    {1, "", NULL}, {1, "", NULL}, {1, "", NULL}, {1, "", NULL}, {1, "", NULL},
};

// Rows 0, 3, 6 and 8 are the four lines of bindings: mouse, joystick, keyboard buttons and
// keyboard movement. The rows between them are headings and column labels. DrawCustLine rewrites
// the active field of rows 0 and 3 as the devices go on and off.
CP_itemtype CusMenu[NUMCUSITEMS] = {
    {1, "", NULL}, {0, "", NULL}, {0, "", NULL}, {1, "", NULL}, {0, "", NULL},
    {0, "", NULL}, {1, "", NULL}, {0, "", NULL}, {1, "", NULL},
};

// Indexed by an item's active field: the first table for the item under the gun, the second for
// the others. Index 0 is the same in both, so a disabled item looks alike either way.
const int16_t color_hlite[4] = {DEACTIVE, HIGHLIGHT, READHCOLOR, 103};
const int16_t color_norml[4] = {DEACTIVE, TEXTCOLOR, READCOLOR, 107};

#if QD_SECOND_GAME
// QuitTextIndex yields 0 to 8, so there must be at least nine texts, each fitting 80 bytes with
// its terminator.
const char endStrings[NUMENDSTRINGS][80] = {
    "Heroes don't quit, but\ngo ahead and press Y\nif you aren't one.",
    "Press Y to quit,\nor press N to enjoy\nmore violent diversion.",
    "Depressing the Y key means\nyou must return to the\nhumdrum workday world.",
    "Hey, quit or play,\nY or N:\nit's your choice.",
    "Sure you don't want to\nwaste a few more\nproductive hours?",
    "I think you had better\nplay some more. Please\npress N...please?",
    "If you are tough, press N.\nIf not, press Y daintily.",
    "I'm thinkin' that\nyou might wanna press N\nto play more. You do it.",
    "Sure. Fine. Quit.\nSee if we care.\nGet it over with.\nPress Y.",
};
#else
// QuitTextIndex yields 0 to 8, so there must be at least nine texts, each fitting 80 bytes with
// its terminator.
const char endStrings[NUMENDSTRINGS][80] = {
    "Dost thou wish to\nleave with such hasty\nabandon?",
    "Chickening out...\nalready?",
    "Press B for more carnage.\nPress Y to be a weenie.",
    "So, you think you can\nquit this easily, huh?",
    "Press B to save the world.\nPress Y to abandon it in\nits hour of need.",
    "Press B if you are brave.\nPress Y to cower in shame.",
    "Heroes, press B.\nWimps, press Y.",
    "You are at an intersection.\nA sign says, 'Press Y to quit.'\n>",
    "For guns and glory, press B.\nFor work and worry, press Y.",
};
#endif

// Indexed directly by key code: 27 gives "Esc" and 273 gives "Up". A "?" stands for a code without
// a name here. Read it through IN_GetScanName, which checks the range first.
const char *const ScanNames[NUMKEYS] = {
    /*   0 */ "?", "?", "?", "?", "?", "?", "?", "?", "BkSp", "Tab",
    /*  10 */ "?", "?", "?", "Return", "?", "?", "?", "?", "?", "Pause",
    /*  20 */ "?", "?", "?", "?", "?", "?", "?", "Esc", "?", "?",
    /*  30 */ "?", "?", "Space", "!", "\"", "#", "$", "?", "&", "'",
    /*  40 */ "(", ")", "*", "+", ",", "-", ".", "/", "0", "1",
    /*  50 */ "2", "3", "4", "5", "6", "7", "8", "9", ":", ";",
    /*  60 */ "<", "=", ">", "?", "@", "A", "B", "C", "D", "E",
    /*  70 */ "F", "G", "H", "I", "J", "K", "L", "M", "N", "O",
    /*  80 */ "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y",
    /*  90 */ "Z", "[", "\\", "]", "^", "_", "`", "a", "b", "c",
    /* 100 */ "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
    /* 110 */ "n", "o", "p", "q", "r", "s", "t", "u", "v", "w",
    /* 120 */ "x", "y", "z", "{", "|", "}", "~", "?", "?", "?",
    /* 130 */ "?", "?", "?", "?", "?", "?", "?", "?", "?", "?",
    /* 140 */ "?", "?", "?", "?", "?", "?", "?", "?", "?", "?",
    /* 150 */ "?", "?", "?", "?", "?", "?", "?", "?", "?", "?",
    /* 160 */ "?", "?", "?", "?", "?", "?", "?", "?", "?", "?",
    /* 170 */ "?", "?", "?", "?", "?", "?", "?", "?", "?", "?",
    /* 180 */ "?", "?", "?", "?", "?", "?", "?", "?", "?", "?",
    /* 190 */ "?", "?", "?", "?", "?", "?", "?", "?", "?", "?",
    /* 200 */ "?", "?", "?", "?", "?", "?", "?", "?", "?", "?",
    /* 210 */ "?", "?", "?", "?", "?", "?", "?", "?", "?", "?",
    /* 220 */ "?", "?", "?", "?", "?", "?", "?", "?", "?", "?",
    /* 230 */ "?", "?", "?", "?", "?", "?", "?", "?", "?", "?",
    /* 240 */ "?", "?", "?", "?", "?", "?", "?", "?", "?", "?",
    /* 250 */ "?", "?", "?", "?", "?", "?", "?", "?", "?", "?",
    /* 260 */ "?", "?", "?", "?", "?", "?", "?", "?", "?", "?",
    /* 270 */ "?", "Enter", "?", "Up", "Down", "Right", "Left", "Ins", "Home", "End",
    /* 280 */ "PgUp", "PgDn", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8",
    /* 290 */ "F9", "F10", "F11", "F12", "?", "?", "?", "?", "?", "?",
    /* 300 */ "NumLk", "CapsLk", "ScrlLk", "RShft", "Shift", "RCtrl", "Ctrl", "RAlt", "Alt", "?",
    /* 310 */ "?", "?", "?", "?", "?", "?", "PrtSc", "?", "?", "?",
    /* 320 */ "?", "?", "?",
};

// Ends the loop of US_ControlPanel when set. New game, load, end game and "Back to" set it;
// US_ControlPanel clears it just before its loop. It is a different variable from the lower-case
// startgame tested there as well.
int StartGame;
// While nonzero, F8 and F9 act on the slot at LSItems.curpos without showing the list. QuickScreen
// sets it from the outcome of the full screen; starting or ending a game clears it, so the next
// quick key asks for a slot again.
int pickquick;
// Song number without the STARTMUSIC offset, kept so that FreeMusic can find the chunk later.
int lastmusic;
// 1 while the menu music is on and 0 after CheckPause has switched it off.
int SoundStatus = 1;

/*
=============================================================================

                             PANEL ENTRY

=============================================================================
*/

void US_ControlPanel(ScanCode scancode)
{
    if (ingame) {
        // F7 to F10 are dealt with over the running game, before the panel's music and graphics
        // are touched. A zero result means the key was none of those, and the panel opens.
        if (CP_CheckQuick(scancode))
            return;
        // The return value is where the game's own song stopped. It is kept so that ContinueMusic
        // can take the song up again there.
        lastgamemusicoffset = StartCPMusic(SONG_MENU);
    } else
        StartCPMusic(SONG_MENU);
    SetupControlPanel();

    // F1 to F6 open one screen straight away.
    switch (scancode) {
    case SDLK_F1:
#if !QD_SECOND_GAME
        HelpScreens();
#endif
        CleanupControlPanel();
        return;
    case SDLK_F2:
        // The argument 0 asks for the full screen with its slot list; 1 would be the quick save.
        // The same holds for CP_LoadGame below.
        CP_SaveGame(0);
        CleanupControlPanel();
        return;
    case SDLK_F3:
        CP_LoadGame(0);
        CleanupControlPanel();
        return;
    case SDLK_F4:
        CP_Sound(0);
        CleanupControlPanel();
        return;
    case SDLK_F5:
        CP_ChangeView(0);
        CleanupControlPanel();
        return;
    case SDLK_F6:
        CP_Control(0);
        CleanupControlPanel();
        return;
    default:
        break;
    }

    DrawMainMenu();
    MenuFadeIn();
    // Cleared here because a value left from the last visit would end the loop after one pass.
    StartGame = 0;

    do {
        const int which = HandleMenu(&MainItems, MainMenu, NULL);
        switch (which) {
        case mi_viewscores:
            // The NULL routine is the sign that the row now reads "End Game", so HandleMenu ran
            // nothing and the question is asked here. Otherwise HandleMenu has already shown the
            // scores and faded out, and the main menu just has to come back.
            if (MainMenu[mi_viewscores].routine == NULL) {
                if (CP_EndGame(0))
                    StartGame = 1;
            } else {
                DrawMainMenu();
                MenuFadeIn();
            }
            break;
        case mi_backtodemo:
            StartGame = 1;
            // The intro song belongs to the demo loop; when going back to a game, no song is
            // started here.
            if (!ingame)
                StartCPMusic(SONG_INTRO);
            VL_FadeOut(0, 255, 0, 0, 0, 10);
            break;
        // Backing out of the main menu counts as wanting to quit. If the player declines, CP_Quit
        // has already redrawn the menu on a visible screen, so no fade-in is needed.
        case -1:
        case mi_quit:
            CP_Quit(0);
            break;
        default:
            // HandleMenu faded the screen out before running the item's routine. If that routine
            // began or loaded a game, the loop is about to end and the menu must not flash up
            // again.
            if (!StartGame) {
                DrawMainMenu();
                MenuFadeIn();
            }
        }
    } while (!StartGame);

    CleanupControlPanel();
    // With a game under way the next visit should offer to end it, so the scores entry is turned
    // over now. CP_EndGame turns it back.
    if (startgame || loadedgame)
        EnableEndGameMenuItem();
}

// Clearing the routine is what changes the behaviour, since US_ControlPanel tests it for NULL; the
// text just follows. "End Game" is shorter than the "View Scores" it replaces, so the buffer holds
// it.
void EnableEndGameMenuItem(void)
{
    MainMenu[mi_viewscores].routine = NULL;
    strcpy(MainMenu[mi_viewscores].string, "End Game");
}

void SetupControlPanel(void)
{
    CA_CacheGrChunk(MENUFONTCHUNK);
    CacheLump(CONTROLS_LUMP_START, CONTROLS_LUMP_END);
    SetFontColor(TEXTCOLOR, BKGDCOLOR);
    fontnumber = 1;
    // Message centres its box on half of WindowH, so the full height puts questions in the middle
    // of the panel.
    WindowH = 200;
    ClearOddScreen();

    // Outside a game the sounds are loaded here. During one, saving becomes possible instead; this
    // also undoes the 0 that F7 leaves in the save entry.
    if (!ingame)
        CA_LoadAllSounds();
    else
        MainMenu[mi_savegame].active = 1;

    // ReadAnyControl measures how far the pointer is from the centre, so a pointer left elsewhere
    // would move the gun at once.
    if (IN_IsInputGrabbed())
        IN_CenterMouse();
}

// Undoes SetupControlPanel; each way out of US_ControlPanel after the set-up has to pass through
// here. Font 0 is restored, as the quick keys do when they finish.
void CleanupControlPanel(void)
{
    UnCacheLump(CONTROLS_LUMP_START, CONTROLS_LUMP_END);
    fontnumber = 0;
}

void DrawMainMenu(void)
{
#if QD_SECOND_GAME
    CA_CacheGrChunk(C_OPTIONSPIC);
#endif
    ClearMScreen();
    VWB_DrawPic(112, 184, C_MOUSELBACKPIC);
    DrawStripes(10);
    VWB_DrawPic(84, 0, C_OPTIONSPIC);
#if QD_SECOND_GAME
    DrawWindow(68, 52, 178, 123, BKGDCOLOR);
#else
    DrawWindow(68, 52, 178, 136, BKGDCOLOR);
#endif

    // "Back to " stays; the last word follows the game in progress.
    if (ingame) {
        // "Back to " has eight characters, so index 8 is where the last word starts. "Game" and
        // "Demo" are equally long, which keeps the string within its buffer.
        strcpy(&MainMenu[mi_backtodemo].string[8], "Game");
        // The value 2 leaves the row selectable but draws it in the READ colours, so it stands out
        // while a game is in progress.
        MainMenu[mi_backtodemo].active = 2;
    } else {
        strcpy(&MainMenu[mi_backtodemo].string[8], "Demo");
        MainMenu[mi_backtodemo].active = 1;
    }

    DrawMenu(&MainItems, MainMenu);
    VH_UpdateScreen();
}

/*
=============================================================================

                              MENU DRIVER

=============================================================================
*/

static int lastitem = -1;
// Together with lastitem this outlives a call and is shared by all the menus. It drops to 0 when
// HandleMenu ends on the same row number as the call before, and the next call then doesn't print
// its first row again.
static int redrawitem = 1;

// Rows lie 13 units apart. DrawMenu, DrawGun and the pictures placed beside rows use the same
// step, so they have to change together. The caller sets the colour first with SetTextColor.
static void PrintItem(CP_iteminfo *item_i, CP_itemtype *items, int which)
{
    PrintX = (word)(item_i->x + item_i->indent);
    PrintY = (word)(item_i->y + which * 13);
    US_Print(items[which].string);
}

// Runs one menu until something is chosen. The result is the row, or -1 if the player backs out.
// The callback, if given, runs with the current row at the start, at each blink, after each move
// and at the end. A chosen row that has its own routine is faded out and run before the return, so
// the caller has to redraw its screen. The position must be a valid row and at least one row must
// be active, or the searches for the next active row would not end.
int HandleMenu(CP_iteminfo *item_i, CP_itemtype *items, CP_routine routine)
{
    int which = item_i->curpos;
    const int basey = item_i->y - 2;
    // Rounds down to a multiple of 8, so an x of 76 puts the gun at 72 and an x of 85 puts it at
    // 80.
    const int x = item_i->x & ~7;
    int y = basey + which * 13;

    VWB_DrawPic(x, y, C_CURSOR1PIC);
    SetTextColor(items + which, 1);
    if (redrawitem)
        PrintItem(item_i, items, which);
    if (routine)
        routine(which);
    VH_UpdateScreen();

    int shape = C_CURSOR1PIC;
    // The first change of picture comes after just over 8 tics; the long wait of 70 starts with
    // the next open phase.
    int timer = 8;
    int exit = 0;
    uint32_t lastBlinkTime = CLK_Tics();
    IN_ClearKeysDown();
    CursorInfo ci;

    do {
        // The gun blinks: 70 tics open, 8 tics closed.
        if (CLK_Tics() - lastBlinkTime > (uint32_t)timer) {
            if (shape == C_CURSOR1PIC) {
                shape = C_CURSOR2PIC;
                timer = 8;
            } else {
                shape = C_CURSOR1PIC;
                timer = 70;
            }
            // The callback must come after the picture, because FixupCustom repairs window edges
            // that the gun has just covered.
            VWB_DrawPic(x, y, shape);
            if (routine)
                routine(which);
            lastBlinkTime = CLK_Tics();
            VH_UpdateScreen();
        } else
            CLK_Sleep(5);

        CheckPause();

        // A typed letter jumps to the next item that begins with it.
        if (LastASCII) {
            int key = LastASCII;
            // Lower case becomes upper case, as the item texts begin with capitals: 'n' is 110 and
            // turns into 78, 'N'.
            if (key > 96)
                key -= 32;
            int found = -1;
            // The search starts below the current row and then wraps round to the rows above it,
            // so repeated presses go through all rows with that letter. In the main menu C leads
            // from "Control" to "Change View", and C again leads back to "Control".
            for (int i = which + 1; i < item_i->amount && found < 0; i++)
                if (items[i].active && items[i].string[0] == key)
                    found = i;
            for (int i = 0; i < which && found < 0; i++)
                if (items[i].active && items[i].string[0] == key)
                    found = i;
            if (found >= 0) {
                EraseGun(item_i, items, x, y, which);
                which = found;
                DrawGun(item_i, items, x, &y, which, basey, routine);
                IN_ClearKeysDown();
            }
        }

        ReadAnyControl(&ci);
        switch (ci.dir) {
        case dir_North:
            EraseGun(item_i, items, x, y, which);
            // The gun is shown halfway only when the neighbouring row can be chosen. If rows are
            // skipped or the gun wraps to the other end, it jumps straight there. The changed y
            // tells DrawGun where to erase.
            if (which && items[which - 1].active) {
                y -= 6;
                DrawHalfStep(x, y);
            }
            // Steps upward past inactive rows, from row 0 to the last one. If no other row is
            // active, it comes back to the same row.
            do {
                if (!which)
                    which = item_i->amount - 1;
                else
                    which--;
            } while (!items[which].active);
            DrawGun(item_i, items, x, &y, which, basey, routine);
            // Holding the direction repeats the move every 20 tics, while letting go ends the wait
            // early, so quick taps aren't slowed down.
            TicDelay(20);
            break;
        case dir_South:
            EraseGun(item_i, items, x, y, which);
            if (which != item_i->amount - 1 && items[which + 1].active) {
                y += 6;
                DrawHalfStep(x, y);
            }
            do {
                if (which == item_i->amount - 1)
                    which = 0;
                else
                    which++;
            } while (!items[which].active);
            DrawGun(item_i, items, x, &y, which, basey, routine);
            TicDelay(20);
            break;
        default:
            break;
        }

        // The test for backing out comes after this one and overwrites exit, so Escape wins if
        // both are down.
        if (ci.button0 || Keyboard[SDLK_SPACE] || Keyboard[SDLK_RETURN])
            exit = 1;
        // The keyboard's button 1 is Alt itself: only another device's backs out.
        if ((ci.button1 && !Keyboard[SDLK_LALT]) || Keyboard[SDLK_ESCAPE])
            exit = 2;
    } while (!exit);

    IN_ClearKeysDown();

    // The gun is wiped and the row printed again in its current colour when this call ends on
    // another row number than the last one did.
    if (lastitem != which) {
        VWB_Bar(x - 1, y, 25, 16, BKGDCOLOR);
        PrintItem(item_i, items, which);
        redrawitem = 1;
    } else
        redrawitem = 0;

    if (routine)
        routine(which);
    VH_UpdateScreen();

    // Stored before the item's routine runs, so the menu opens at this row again. It is stored on
    // backing out as well. The quick keys read the slot from here.
    item_i->curpos = (int16_t)which;
    lastitem = which;

    if (exit == 1) {
        // Rows without a routine return with the screen still visible and without a sound; the
        // caller's switch does the rest. The routine's own result is dropped, so routines report
        // through shared variables such as StartGame.
        if (items[which].routine) {
            ShootSnd();
            MenuFadeOut();
            items[which].routine(0);
        }
        return which;
    }
    SD_PlaySound(SND_ESCPRESSED);
    return -1;
}

// Clears the 25 by 16 area of the gun and prints the row again in its normal colour. Call it
// before the row index changes, as it needs the row being left.
void EraseGun(CP_iteminfo *item_i, CP_itemtype *items, int x, int y, int which)
{
    VWB_Bar(x - 1, y, 25, 16, BKGDCOLOR);
    SetTextColor(items + which, 0);
    PrintItem(item_i, items, which);
    VH_UpdateScreen();
}

// The sleep keeps the gun at the midway point long enough to be seen; DrawGun then clears it from
// there. In integer arithmetic 8 * 100 / 7 is 114.
void DrawHalfStep(int x, int y)
{
    VWB_DrawPic(x, y, C_CURSOR1PIC);
    VH_UpdateScreen();
    SD_PlaySound(SND_MOVEGUN1);
    CLK_Sleep(8 * 100 / 7);
}

void DrawGun(CP_iteminfo *item_i, CP_itemtype *items, int x, int *y, int which, int basey,
             CP_routine routine)
{
    // The old position is cleared before y is overwritten, because y may hold the halfway point
    // set by HandleMenu. The new value goes back to the caller, which needs it for blinking and
    // for the next erase.
    VWB_Bar(x - 1, *y, 25, 16, BKGDCOLOR);
    *y = basey + which * 13;
    VWB_DrawPic(x, *y, C_CURSOR1PIC);
    SetTextColor(items + which, 1);
    PrintItem(item_i, items, which);
    if (routine)
        routine(which);
    VH_UpdateScreen();
    SD_PlaySound(SND_MOVEGUN2);
}

// Waits up to count tics but stops as soon as no direction is held. The direction is read after
// the first short sleep, so there is a small pause in any case.
void TicDelay(int count)
{
    CursorInfo ci;
    const uint32_t startTime = CLK_Tics();
    do {
        CLK_Sleep(5);
        ReadAnyControl(&ci);
    } while (CLK_Tics() - startTime < (uint32_t)count && ci.dir != dir_None);
}

void DrawMenu(CP_iteminfo *item_i, CP_itemtype *items)
{
    // The window's left edge is set to the indented text column, so the second line of an item,
    // such as an episode title, starts below the first and not at the left of the screen.
    WindowX = PrintX = (word)(item_i->x + item_i->indent);
    WindowY = PrintY = (word)item_i->y;
    WindowW = 320;
    WindowH = 200;

    for (int i = 0; i < item_i->amount; i++) {
        SetTextColor(items + i, item_i->curpos == i);
        // The vertical position is worked out for each row rather than left to the line breaks,
        // since an item of two lines would otherwise push the following rows down.
        PrintY = (word)(item_i->y + i * 13);
        if (items[i].active)
            US_Print(items[i].string);
        else {
            SetFontColor(DEACTIVE, BKGDCOLOR);
            US_Print(items[i].string);
            SetFontColor(TEXTCOLOR, BKGDCOLOR);
        }
        // PrintX is set just once, before the loop; the line break is what returns it to the left
        // edge for the next item.
        US_Print("\n");
    }
}

// Takes a pointer to one item, not to the table. Masking with 3 keeps the index inside the four
// colours whatever the active field holds.
void SetTextColor(CP_itemtype *items, int hlight)
{
    const int active = items->active;
    backcolor = BKGDCOLOR;
    fontcolor = (byte)(hlight ? color_hlite[active & 3] : color_norml[active & 3]);
}

// Shows the gun on a freshly drawn screen before HandleMenu takes over. It uses x without
// rounding; the two menus drawn this way have 48 and 24, both multiples of 8, so HandleMenu draws
// at the same spot.
void DrawMenuGun(CP_iteminfo *iteminfo)
{
    VWB_DrawPic(iteminfo->x, iteminfo->y + iteminfo->curpos * 13 - 2, C_CURSOR1PIC);
}

/*
=============================================================================

                               INPUT

=============================================================================
*/

void ReadAnyControl(CursorInfo *ci)
{
    // Set when the mouse moves or has a button down. The joystick is then ignored for this
    // reading, so the two devices can't contradict each other.
    bool mouseactive = false;

    // This reading comes first and fills the whole record. The mouse and the joystick then
    // overwrite just the parts they have something to say about.
    IN_ReadControl(0, ci);

    if (mouseenabled && IN_IsInputGrabbed()) {
        int mousex, mousey;
        int buttons = IN_GetMouseState(&mousex, &mousey);
        // Middle and right change places: middle is 4, right is 2.
        const int middle = buttons & SDL_BUTTON(SDL_BUTTON_MIDDLE);
        // Both bits are read before the next line clears them. With the right button alone the
        // mask is 4; it is cleared to 0 and then set to 2, which ends up as button1, the one that
        // backs out.
        const int right = buttons & SDL_BUTTON(SDL_BUTTON_RIGHT);
        buttons &= ~(SDL_BUTTON(SDL_BUTTON_MIDDLE) | SDL_BUTTON(SDL_BUTTON_RIGHT));
        if (middle)
            buttons |= 4;
        if (right)
            buttons |= 2;

        // Movement is the distance from the middle of the screen in pixels and counts once it
        // exceeds 60; exactly 60 does not. The horizontal test comes last, so a diagonal push is
        // read as left or right.
        const int dy = mousey - (int)(screenHeight / 2);
        const int dx = mousex - (int)(screenWidth / 2);
        if (dy < -60) {
            ci->dir = dir_North;
            mouseactive = true;
        } else if (dy > 60) {
            ci->dir = dir_South;
            mouseactive = true;
        }
        if (dx < -60) {
            ci->dir = dir_West;
            mouseactive = true;
        } else if (dx > 60) {
            ci->dir = dir_East;
            mouseactive = true;
        }
        // Back to the middle, so that the next step needs a fresh push. Otherwise one movement
        // would be reported again at each reading.
        if (mouseactive)
            IN_CenterMouse();

        // A pressed mouse button replaces all four button states read so far. With none down, the
        // earlier states stay as they are.
        if (buttons & 7) {
            ci->button0 = (buttons & 1) != 0;
            ci->button1 = (buttons & 2) != 0;
            ci->button2 = (buttons & 4) != 0;
            ci->button3 = false;
            mouseactive = true;
        }
    }

    if (joystickenabled && !mouseactive) {
        int jx, jy;
        IN_GetJoyDelta(&jx, &jy);
        if (jy < -60)
            ci->dir = dir_North;
        else if (jy > 60)
            ci->dir = dir_South;
        // Tested after the vertical axis, so left or right wins on a diagonal, as with the mouse.
        if (jx < -60)
            ci->dir = dir_West;
        else if (jx > 60)
            ci->dir = dir_East;

        const int jb = IN_JoyButtons();
        // Overwrites the buttons just when at least one is down, which keeps a key press alive
        // while the joystick rests.
        if (jb) {
            ci->button0 = (jb & 1) != 0;
            ci->button1 = (jb & 2) != 0;
            ci->button2 = (jb & 4) != 0;
            ci->button3 = (jb & 8) != 0;
        }
    }
}

void WaitKeyUp(void)
{
    // Blocks until each button, Space, Return and Escape are up. Screens call it after drawing, so
    // that the press that opened them isn't also taken as the first answer on them.
    CursorInfo ci;
    for (;;) {
        ReadAnyControl(&ci);
        if (!(ci.button0 || ci.button1 || ci.button2 || ci.button3 || Keyboard[SDLK_SPACE] ||
              Keyboard[SDLK_RETURN] || Keyboard[SDLK_ESCAPE]))
            break;
        IN_WaitAndProcessEvents();
    }
}

// In the menus the pause key switches the music.
void CheckPause(void)
{
    if (!Paused)
        return;
    switch (SoundStatus) {
    case 0:
        SD_MusicOn();
        break;
    case 1:
        SD_MusicOff();
        break;
    }
    // Flips between 0 and 1, so the next press does the opposite.
    SoundStatus ^= 1;
    CLK_Sleep(24);
    IN_ClearKeysDown();
    // The request is used up here; left set, it would switch the music back again on the next pass
    // through the menu loop.
    Paused = false;
}

/*
=============================================================================

                          MESSAGE AND CONFIRMATION

=============================================================================
*/

void Message(const char *string)
{
    // Draws a box fitted to the text and leaves the print position right behind the last
    // character, where Confirm puts its cursor. Font 1 and the changed colours stay in force
    // afterwards. The box is not removed again: callers redraw what was underneath.
    CA_CacheGrChunk(MENUFONTCHUNK);
    fontnumber = 1;
    const fontstruct *font = VH_CurrentFont("Message");
    const int fontheight = font->height;
    int h = fontheight, w = 0, mw = 0;
    // Adds up character widths line by line and keeps the widest. The index is cast to unsigned
    // because a char above 127 may be negative and would read before the table.
    for (const char *s = string; *s; s++) {
        if (*s == '\n') {
            if (w > mw)
                mw = w;
            w = 0;
            h += fontheight;
        } else
            w += (uint8_t)font->width[(uint8_t)*s];
    }
    // The last line gets 10 extra units for the blinking cursor. With lines of 120 and 100 the box
    // stays at 120, since 110 is less; with a last line of 115 it grows to 125.
    if (w + 10 > mw)
        mw = w + 10;

    // Centred on half of WindowH, so the caller decides the height: 160 puts the middle at 80, and
    // 200 puts it at 100. Across, it is centred on column 160.
    PrintY = (word)(WindowH / 2 - h / 2);
    // WindowX gets the same value, so each further line of the text starts below the first.
    PrintX = WindowX = (word)(160 - mw / 2);

    DrawWindow(WindowX - 5, PrintY - 5, mw + 10, h + 10, TEXTCOLOR);
    DrawOutline(WindowX - 5, PrintY - 5, mw + 10, h + 10, 0, HIGHLIGHT);
    SetFontColor(0, TEXTCOLOR);
    US_Print(string);
    VH_UpdateScreen();
}

// Asks a yes or no question and returns 1 for Y or button 0, and 0 for N, Escape or button 1. The
// box stays on the screen after the answer.
int Confirm(const char *string)
{
    CursorInfo ci;
    Message(string);
    IN_ClearKeysDown();
    // The key that led here has to be up first, or a held button 0 would answer yes at once.
    WaitKeyUp();

    // The place just after the text, saved because printing the cursor moves PrintX.
    const int x = PrintX, y = PrintY;
    int tick = 0;
    uint32_t lastBlinkTime = CLK_Tics();

    do {
        ReadAnyControl(&ci);
        if (CLK_Tics() - lastBlinkTime >= 10) {
            // Each phase lasts 10 tics: at tick 0 the cursor cell is painted over with the box
            // colour, at tick 1 an underscore is printed.
            if (tick == 0)
                VWB_Bar(x, y, 8, 13, TEXTCOLOR);
            else {
                PrintX = (word)x;
                PrintY = (word)y;
                US_Print("_");
            }
            VH_UpdateScreen();
            tick ^= 1;
            lastBlinkTime = CLK_Tics();
        } else
            CLK_Sleep(5);
    } while (!Keyboard[SDLK_y] && !Keyboard[SDLK_n] && !Keyboard[SDLK_ESCAPE] && !ci.button0 && !ci.button1);

    int xit = 0;
    if (Keyboard[SDLK_y] || ci.button0) {
        xit = 1;
        ShootSnd();
    }

    // The answer is cleared and released before the return, so the calling menu doesn't take the
    // same key as a letter or a choice.
    IN_ClearKeysDown();
    WaitKeyUp();
    SD_PlaySound(xit ? SND_SHOOT : SND_ESCPRESSED);
    return xit;
}

/*
=============================================================================

                        WINDOWS, CACHING, MUSIC

=============================================================================
*/

void DrawOutline(int x, int y, int w, int h, int color1, int color2)
{
    // color2 is for the top and left edges and color1 for the bottom and right ones, which gives
    // the raised look. The ends are included, so the frame covers w + 1 columns and h + 1 rows,
    // one more than a bar of the same size.
    VWB_Hlin(x, x + w, y, color2);
    VWB_Vlin(y, y + h, x, color2);
    VWB_Hlin(x, x + w, y + h, color1);
    VWB_Vlin(y, y + h, x + w, color1);
}

void DrawWindow(int x, int y, int w, int h, int wcolor)
{
    VWB_Bar(x, y, w, h, wcolor);
    DrawOutline(x, y, w, h, BORD2COLOR, BORDCOLOR);
}

void ClearMScreen(void)
{
#if QD_SECOND_GAME
    VWB_DrawPic(0, 0, C_BACKDROPPIC);
#else
    VWB_Bar(0, 0, 320, 200, SCREENFILL);
#endif
}

void DrawStripes(int y)
{
#if QD_SECOND_GAME
    // For y = 10 the black bar covers rows 10 to 31 and the line lies in row 33. Row 32 between
    // them keeps the backdrop.
    VWB_Bar(0, y, 320, 22, 0);
    VWB_Hlin(0, 319, y + 23, 0);
#else
    // For y = 10 the black bar covers rows 10 to 33, and the coloured line is drawn inside it in
    // row 32.
    VWB_Bar(0, y, 320, 24, 0);
    VWB_Hlin(0, 319, y + 22, STRIPE);
#endif
}

void CacheLump(int lumpstart, int lumpend)
{
    // Both ends of the range are included.
    for (int i = lumpstart; i <= lumpend; i++)
        CA_CacheGrChunk(i);
}

void UnCacheLump(int lumpstart, int lumpend)
{
    // Chunks that aren't loaded are skipped, so a range may be released after parts of it have
    // already gone.
    for (int i = lumpstart; i <= lumpend; i++)
        if (grsegs[i])
            UNCACHEGRCHUNK(i);
}

// Switches to a song and returns what SD_MusicOff reported for the one before. Callers that want
// to resume that song keep the value for ContinueMusic; the others ignore it.
int StartCPMusic(int song)
{
    lastmusic = song;
    // The music stops before any chunk is released, because the song asked for may be the one now
    // playing.
    const int lastoffs = SD_MusicOff();
    if (audiosegs[STARTMUSIC + lastmusic])
        CA_UncacheAudioChunk(STARTMUSIC + lastmusic);
    SD_StartMusic(STARTMUSIC + song);
    return lastoffs;
}

void FreeMusic(void)
{
    if (audiosegs[STARTMUSIC + lastmusic])
        CA_UncacheAudioChunk(STARTMUSIC + lastmusic);
}

void ShootSnd(void) { SD_PlaySound(SND_SHOOT); }

const char *IN_GetScanName(ScanCode scan)
{
    // Codes outside the table get the same "?" as unnamed ones, so callers can print the result
    // without a check.
    if (scan < 0 || scan >= NUMKEYS)
        return "?";
    return ScanNames[scan];
}

/*
=============================================================================

                        QUICK KEYS DURING PLAY

=============================================================================
*/

// The full load or save screen over a game in progress.
static int QuickScreen(bool saving)
{
#if QD_SECOND_GAME
    CA_CacheGrChunk(MENUFONTCHUNK);
    CacheLump(CONTROLS_LUMP_START, CONTROLS_LUMP_END);
#else
    // Indexed by the flag: row 0 for loading, row 1 for saving. The rows differ just in the title
    // picture. The rest of the panel's graphics isn't loaded for these screens.
    static const int lumps[2][6] = {
        {C_CURSOR1PIC, C_CURSOR2PIC, C_DISKLOADING1PIC, C_DISKLOADING2PIC, C_LOADGAMEPIC, C_MOUSELBACKPIC},
        {C_CURSOR1PIC, C_CURSOR2PIC, C_DISKLOADING1PIC, C_DISKLOADING2PIC, C_SAVEGAMEPIC, C_MOUSELBACKPIC},
    };
    CA_CacheGrChunk(MENUFONTCHUNK);
    for (int lump : lumps[saving])
        CA_CacheGrChunk(lump);
#endif
    VL_FadeOut(0, 255, 0, 0, 0, 30);
    ClearOddScreen();

    lastgamemusicoffset = StartCPMusic(SONG_MENU);
    // A finished load or save gives 1 and makes this slot the target for later quick keys; backing
    // out gives 0, and the next F8 or F9 shows the list again.
    pickquick = saving ? CP_SaveGame(0) : CP_LoadGame(0);

    SetFontColor(0, 15);
    IN_ClearKeysDown();
    VL_FadeOut(0, 255, 0, 0, 0, 30);
    // At view size 21 the surrounding play screen is not drawn.
    if (viewsize != 21)
        DrawPlayScreen();
    // The game's song goes on from where it was when play goes on. After a load it is left alone
    // here.
    if (!startgame && !loadedgame)
        ContinueMusic(lastgamemusicoffset);
    // Leaves the current round of play, so that the loaded state is taken up instead of the old
    // one.
    if (loadedgame)
        playstate = ex_abort;
    lasttimecount = DrawTimeCount();
    if (MousePresent && IN_IsInputGrabbed())
        IN_CenterMouse();

#if QD_SECOND_GAME
    UnCacheLump(CONTROLS_LUMP_START, CONTROLS_LUMP_END);
#else
    // Releases the same row that was cached above; the font chunk is not in it and stays loaded.
    for (int lump : lumps[saving])
        UNCACHEGRCHUNK(lump);
#endif
    return 1;
}

static int QuitTextIndex(void)
{
    // The mask is 7 or 8 depending on the lowest bit of r2. With 7 the result is 0 to 7; with 8 it
    // is 0 or 8. For r1 = 13 that gives 5 or 8. The two calls stand in separate statements because
    // the order of evaluation within one expression would not be fixed.
    const int r1 = US_RndT();
    const int r2 = US_RndT();
    return r1 & (7 + (r2 & 1));
}

// Handles F7 to F10 while a game is running. The result 1 means that the key is dealt with,
// whatever the player answered; 0 lets US_ControlPanel open the panel.
int CP_CheckQuick(ScanCode scancode)
{
    switch (scancode) {
    case SDLK_F7:
        CA_CacheGrChunk(MENUFONTCHUNK);
        // The box is centred on row 80 instead of 100, which keeps it over the play view. The
        // normal height is put back before returning.
        WindowH = 160;
        if (Confirm(ENDGAMESTR)) {
            // Ending the game is treated as a death with no lives left and with no actor to blame,
            // the same state that CP_EndGame sets from the menu.
            playstate = ex_died;
            killerobj = NULL;
            pickquick = 0;
            gamestate.lives = 0;
        }
        WindowH = 200;
        fontnumber = 0;
        // Runs after either answer. SetupControlPanel makes saving available again when the panel
        // is opened during a game.
        MainMenu[mi_savegame].active = 0;
        return 1;

    case SDLK_F8:
        // Saving without the list needs a slot picked earlier in this game and a file already
        // there, whose name is used again. If either is lacking, the full screen opens.
        if (SaveGamesAvail[LSItems.curpos] && pickquick) {
            CA_CacheGrChunk(MENUFONTCHUNK);
            fontnumber = 1;
            Message("Saving...");
            CP_SaveGame(1);
            fontnumber = 0;
            return 1;
        }
        return QuickScreen(true);

    case SDLK_F9:
        if (SaveGamesAvail[LSItems.curpos] && pickquick) {
            char string[100];
            // A slot name has at most 31 characters, so the question with its quotes fits the
            // buffer; snprintf keeps to that limit in any case.
            snprintf(string, sizeof string, "Load Game called\n\"%s\"?", SaveGameNames[LSItems.curpos]);
            CA_CacheGrChunk(MENUFONTCHUNK);
            fontnumber = 1;
            // Asks first, because loading throws away the current position. Quick saving above has
            // no such question.
            if (Confirm(string))
                CP_LoadGame(1);
            fontnumber = 0;
            return 1;
        }
        return QuickScreen(false);

    case SDLK_F10:
        CA_CacheGrChunk(MENUFONTCHUNK);
        WindowX = WindowY = 0;
        WindowW = 320;
        WindowH = 160;
        if (Confirm(endStrings[QuitTextIndex()])) {
            VH_UpdateScreen();
            SD_MusicOff();
            SD_StopSound();
            MenuFadeOut();
            Quit(NULL);
        }
        // Reached when the player stays: the border is drawn again, as the question box may have
        // covered part of it.
        DrawPlayBorder();
        WindowH = 200;
        fontnumber = 0;
        return 1;
    }
    return 0;
}

/*
=============================================================================

                       GAME, SOUND AND VIEW MENUS

=============================================================================
*/

#if QD_SECOND_GAME
int CP_NewGame(int)
{
    UNCACHEGRCHUNK(C_OPTIONSPIC);
    CacheLump(NEWGAME_LUMP_START, NEWGAME_LUMP_END);
    // Drawn before the question so that the box has a background, and drawn again below to remove
    // the box.
    DrawNewGame();
    if (ingame && !Confirm(CURGAMESTR)) {
        MenuFadeOut();
        UnCacheLump(NEWGAME_LUMP_START, NEWGAME_LUMP_END);
        CA_CacheGrChunk(C_OPTIONSPIC);
        return 0;
    }
    DrawNewGame();
    const int which = HandleMenu(&NewItems, NewMenu, DrawNewGameDiff);
    if (which >= 0) {
        ShootSnd();
        // This game has no choice of episode, so the number is fixed at 0.
        NewGame(which, 0);
        StartGame = 1;
        MenuFadeOut();
        pickquick = 0;
    } else
        MenuFadeOut();
    UnCacheLump(NEWGAME_LUMP_START, NEWGAME_LUMP_END);
    CA_CacheGrChunk(C_OPTIONSPIC);
    return 0;
}
#else
int CP_NewGame(int)
{
    // Each pass asks for an episode and then for a difficulty. Backing out of the difficulty
    // starts the next pass and so returns to the episodes; backing out of the episodes leaves for
    // the main menu.
    for (;;) {
        DrawNewEpisode();
        int episode = -1;
        // Repeats until an episode that can be played is chosen. The items have no routine, so
        // HandleMenu returns with the screen still showing.
        while (episode < 0) {
            const int which = HandleMenu(&NewEitems, NewEmenu, NULL);
            if (which < 0) {
                MenuFadeOut();
                return 0;
            }
            // Two menu rows belong to one episode: row 6 gives 3, which is "Episode 4".
            if (EpisodeSelect[which / 2])
                episode = which / 2;
            else {
                // An episode the data files lack: say so and stay here.
                SD_PlaySound(SND_ESCPRESSED);
                Message("This episode is not part\nof the data files found.");
                IN_ClearKeysDown();
                IN_Ack();
                // The message box lies over the list, so the whole screen is drawn again before
                // the next choice.
                DrawNewEpisode();
            }
        }

        ShootSnd();
        // Declining keeps the running game. StartGame is still 0 then, so US_ControlPanel draws
        // the main menu again.
        if (ingame && !Confirm(CURGAMESTR)) {
            MenuFadeOut();
            return 0;
        }

        MenuFadeOut();
        DrawNewGame();
        const int which = HandleMenu(&NewItems, NewMenu, DrawNewGameDiff);
        if (which < 0) {
            MenuFadeOut();
            continue;
        }

        ShootSnd();
        NewGame(which, episode);
        // Set after NewGame; it makes US_ControlPanel leave its loop instead of showing the main
        // menu.
        StartGame = 1;
        MenuFadeOut();
        // From now on "Read This!" is shown in the ordinary text colour; the 2 in the table made
        // it stand out before.
        MainMenu[mi_readthis].active = 1;
        // Slots chosen in an earlier game must not be overwritten by a quick save, so F8 has to
        // ask again.
        pickquick = 0;
        return 0;
    }
}

void DrawNewEpisode(void)
{
    ClearMScreen();
    VWB_DrawPic(112, 184, C_MOUSELBACKPIC);
    DrawWindow(NewEitems.x - 4, NewEitems.y - 4, 308, 162, BKGDCOLOR);
    SetFontColor(READHCOLOR, BKGDCOLOR);
    PrintY = 2;
    WindowX = 0;
    WindowW = 320;
    US_CPrint("Which episode to play?");
    SetFontColor(TEXTCOLOR, BKGDCOLOR);
    DrawMenu(&NewEitems, NewEmenu);
    // The pictures are 26 units apart, which is two menu rows of 13, so each stands beside its two
    // lines of text.
    for (int i = 0; i < 6; i++)
        VWB_DrawPic(NewEitems.x + 32, NewEitems.y + i * 26, C_EPISODE1PIC + i);
    VH_UpdateScreen();
    MenuFadeIn();
    WaitKeyUp();
}
#endif

void DrawNewGame(void)
{
    ClearMScreen();
    VWB_DrawPic(112, 184, C_MOUSELBACKPIC);
    SetFontColor(READHCOLOR, BKGDCOLOR);
#if QD_SECOND_GAME
    VWB_DrawPic(70, 68, C_HOWTOUGHPIC);
#else
    PrintX = 70;
    PrintY = 68;
    US_Print("How tough are you?");
#endif
    DrawWindow(NewItems.x - 5, NewItems.y - 10, 225, 67, BKGDCOLOR);
    DrawMenu(&NewItems, NewMenu);
    // Shows the picture for the starting position straight away; HandleMenu then calls the same
    // function as its callback whenever the gun moves.
    DrawNewGameDiff(NewItems.curpos);
    VH_UpdateScreen();
    MenuFadeIn();
    WaitKeyUp();
}

// Relies on the four difficulty pictures being stored one after the other in menu order, so w is
// the row number, 0 to 3.
void DrawNewGameDiff(int w) { VWB_DrawPic(235, 107, C_BABYMODEPIC + w); }

// Tells whether the setting in a menu row is the one in force. Rows not listed, the blank ones and
// row 6, count as off.
static int SoundItemOn(int item)
{
    switch (item) {
    case 0: return SoundMode == fx_Off;
    case 1: return SoundMode == fx_PC;
    case 2: return SoundMode == fx_AdLib;
    case 5: return DigiMode == digi_Off;
    case 7: return DigiMode == digi_SoundBlaster;
    case 10: return MusicMode == music_Off;
    case 11: return MusicMode == music_AdLib;
    }
    return 0;
}

void DrawSoundMenu(void)
{
    ClearMScreen();
    VWB_DrawPic(112, 184, C_MOUSELBACKPIC);
    DrawWindow(SndItems.x - 8, SndItems.y - 3, 250, 45, BKGDCOLOR);
    DrawWindow(SndItems.x - 8, SndItems.y + 62, 250, 45, BKGDCOLOR);
    DrawWindow(SndItems.x - 8, SndItems.y + 127, 250, 32, BKGDCOLOR);

    // Effects and music can use either device, so these rows are greyed out just when both are
    // missing. Nothing here turns a row on again.
    if (!AdLibPresent && !SoundBlasterPresent) {
        SndMenu[2].active = 0;
        SndMenu[10].active = 0;
        SndMenu[11].active = 0;
    }
    if (!SoundBlasterPresent) {
        SndMenu[5].active = 0;
        SndMenu[7].active = 0;
    }

    DrawMenu(&SndItems, SndMenu);
    VWB_DrawPic(100, SndItems.y - 20, C_FXTITLEPIC);
    VWB_DrawPic(100, SndItems.y + 45, C_DIGITITLEPIC);
    VWB_DrawPic(100, SndItems.y + 110, C_MUSICTITLEPIC);

    // Blank spacer rows get no mark; the others show whether they are selected.
    for (int i = 0; i < SndItems.amount; i++)
        if (SndMenu[i].string[0])
            VWB_DrawPic(SndItems.x + 24, SndItems.y + i * 13 + 2,
                        SoundItemOn(i) ? C_SELECTEDPIC : C_NOTSELECTEDPIC);

    DrawMenuGun(&SndItems);
    VH_UpdateScreen();
}

int CP_Sound(int)
{
#if QD_SECOND_GAME
    UNCACHEGRCHUNK(C_OPTIONSPIC);
    CacheLump(C_FXTITLEPIC, C_MUSICTITLEPIC);
#endif
    DrawSoundMenu();
    MenuFadeIn();
    WaitKeyUp();

    int which;
    // The rows have no routines, so HandleMenu returns with the screen visible and the change is
    // made here. Choosing what is already set does nothing. After a change DrawSoundMenu moves the
    // marks, and -1 ends the loop.
    do {
        which = HandleMenu(&SndItems, SndMenu, NULL);
        switch (which) {
        case 0:
            if (SoundMode != fx_Off) {
                // Lets the current sound finish before the mode changes under it.
                SD_WaitSoundDone();
                SD_SetSoundMode(fx_Off);
                DrawSoundMenu();
            }
            break;
        case 1:
        case 2: {
            const SDMode mode = which == 1 ? fx_PC : fx_AdLib;
            if (SoundMode != mode) {
                SD_WaitSoundDone();
                SD_SetSoundMode(mode);
                // Comes after the mode is set and before ShootSnd, so that the confirming sound is
                // loaded when it plays in the new mode.
                CA_LoadAllSounds();
                DrawSoundMenu();
                ShootSnd();
            }
            break;
        }
        case 5:
            if (DigiMode != digi_Off) {
                SD_SetDigiDevice(digi_Off);
                DrawSoundMenu();
            }
            break;
        case 7:
            if (DigiMode != digi_SoundBlaster) {
                SD_SetDigiDevice(digi_SoundBlaster);
                DrawSoundMenu();
                ShootSnd();
            }
            break;
        case 10:
            if (MusicMode != music_Off) {
                SD_SetMusicMode(music_Off);
                DrawSoundMenu();
                ShootSnd();
            }
            break;
        case 11:
            if (MusicMode != music_AdLib) {
                SD_SetMusicMode(music_AdLib);
                DrawSoundMenu();
                ShootSnd();
                // Switching the mode doesn't bring the song back by itself here, so the menu music
                // is started again.
                StartCPMusic(SONG_MENU);
            }
            break;
        }
    } while (which >= 0);

    MenuFadeOut();
#if QD_SECOND_GAME
    UnCacheLump(C_FXTITLEPIC, C_MUSICTITLEPIC);
    CA_CacheGrChunk(C_OPTIONSPIC);
#endif
    return 0;
}

void DrawChangeView(int view)
{
    // Height in scaled units: 480 lines at a factor of 2 make 240, so the bar for the help text
    // starts at 200 and the text at 201. It sits at the bottom of the real screen, below the 200
    // units of the menus.
    const int rescaledHeight = (int)(screenHeight / scaleFactor);
    // Size 21 takes the whole screen, so the bar is left out and the text is printed over the
    // view.
    if (view != 21)
        VWB_Bar(0, rescaledHeight - 40, 320, 40, bordercol);
    ShowViewSize(view);

    PrintY = (word)(rescaledHeight - 39);
    WindowX = 0;
    WindowW = 320;
    SetFontColor(HIGHLIGHT, BKGDCOLOR);
    US_CPrint("Use arrows to size\n");
    US_CPrint("ENTER to accept\n");
    US_CPrint("ESC to cancel");
    VH_UpdateScreen();
}

int CP_ChangeView(int)
{
    CursorInfo ci;
    // The new size is tried out in newview, while viewsize keeps its value until the player
    // accepts.
    const int oldview = viewsize;
    int newview = oldview;

    WindowX = WindowY = 0;
    WindowW = 320;
    WindowH = 200;
    DrawChangeView(oldview);
    MenuFadeIn();

    for (;;) {
        CheckPause();
        CLK_Sleep(5);
        ReadAnyControl(&ci);
        switch (ci.dir) {
        case dir_South:
        case dir_West:
            newview--;
            // The smallest size is 4; going lower stays there. From 21 down to 19 the bar and text
            // are drawn again, because size 21 was shown without the bar. Smaller sizes need just
            // the view itself.
            if (newview <= 3) {
                newview = 4;
                ShowViewSize(newview);
            } else if (newview > 18)
                DrawChangeView(newview);
            else
                ShowViewSize(newview);
            VH_UpdateScreen();
            SD_PlaySound(SND_WALLBUMP);
            TicDelay(10);
            break;
        case dir_North:
        case dir_East:
            newview++;
            // The largest size is 21, the one without a bar, so the instructions have to be
            // printed afresh on top of it.
            if (newview > 20) {
                newview = 21;
                DrawChangeView(newview);
            } else
                ShowViewSize(newview);
            VH_UpdateScreen();
            SD_PlaySound(SND_WALLBUMP);
            TicDelay(10);
            break;
        default:
            break;
        }

        if (ci.button0 || Keyboard[SDLK_RETURN]) {
            // Changing the size is slow enough to deserve a message, so it is skipped when the
            // size is the same as before.
            if (oldview != newview) {
                SD_PlaySound(SND_SHOOT);
                Message("Thinking...");
                NewViewSize(newview);
            }
            ShootSnd();
            break;
        }
        // Cancelling simply leaves the loop without calling NewViewSize.
        if (ci.button1 || Keyboard[SDLK_ESCAPE]) {
            SD_PlaySound(SND_ESCPRESSED);
            break;
        }
    }

    MenuFadeOut();
    // The help bar can lie below the 200 units that the menus cover, where the next menu would not
    // paint over it.
    ClearOddScreen();
    return 0;
}

int CP_EndGame(int)
{
    const int res = Confirm(ENDGAMESTR);
    // Done before the answer is looked at, as the question box has to vanish either way.
    DrawMainMenu();
    if (!res)
        return 0;

    // Sets up a death without lives or killer, and returns 1 so that US_ControlPanel leaves its
    // loop and play can end.
    pickquick = 0;
    gamestate.lives = 0;
    playstate = ex_died;
    killerobj = NULL;

    // The reverse of EnableEndGameMenuItem: the row shows the scores again. With no game left
    // there is also nothing to save.
    MainMenu[mi_savegame].active = 0;
    MainMenu[mi_viewscores].routine = CP_MenuRoutine<CP_ViewScores>;
    strcpy(MainMenu[mi_viewscores].string, "View Scores");
    return 1;
}

// Comes back just when the player declines, and then with the main menu already redrawn. The
// result is not used by US_ControlPanel.
int CP_Quit(int)
{
    if (Confirm(endStrings[QuitTextIndex()])) {
        VH_UpdateScreen();
        SD_MusicOff();
        SD_StopSound();
        MenuFadeOut();
        Quit(NULL);
    }
    DrawMainMenu();
    return 0;
}

int CP_ViewScores(int)
{
    // The score table is drawn with font 0; font 1 comes back afterwards because the menus expect
    // it.
    fontnumber = 0;
#if QD_SECOND_GAME
    UNCACHEGRCHUNK(C_OPTIONSPIC);
#endif
    StartCPMusic(SONG_ROSTER);
    DrawHighScores();
    VH_UpdateScreen();
    MenuFadeIn();
    fontnumber = 1;
    // Waits for a key or button before the menu music returns.
    IN_Ack();
    StartCPMusic(SONG_MENU);
    MenuFadeOut();
#if QD_SECOND_GAME
    CacheLump(CONTROLS_LUMP_START, CONTROLS_LUMP_END);
    CA_CacheGrChunk(C_OPTIONSPIC);
#endif
    return 0;
}

#if !QD_SECOND_GAME
int CP_ReadThis(int)
{
    StartCPMusic(SONG_HELP);
    HelpScreens();
    StartCPMusic(SONG_MENU);
    // HandleMenu drops this value; the main menu is redrawn because StartGame is still 0.
    return 1;
}
#endif

/*
=============================================================================

                           LOAD AND SAVE MENUS

=============================================================================
*/

int SaveGamesAvail[NUMSAVESLOTS];
// The same 32 bytes that open a save file: up to 31 characters and a terminator. An entry counts
// just when SaveGamesAvail is set for that slot.
char SaveGameNames[NUMSAVESLOTS][32];

// Place and size of the slot list. The position must match LSItems, which the gun follows.
constexpr int LSM_X = 85;
constexpr int LSM_Y = 55;
constexpr int LSM_W = 160;
// Corner of the small box that DrawLSAction shows. The callers pass a point inside it, 8 right and
// 5 down, to the loading and saving code; that is where the disk picture stands.
constexpr int LSA_X = 96;
constexpr int LSA_Y = 80;

// Puts the slot digit in the eighth character, so slot 3 gets '3' at index 7. SaveName must be at
// least eight characters long and the slot must be 0 to 9. Callers pass 13 bytes, room for an
// eight-character name, a dot, a three-letter extension and the terminator.
static void SlotFileName(char *name, size_t size, int slot)
{
    snprintf(name, size, "%s", SaveName);
    name[7] = (char)('0' + slot);
}

void SetupSaveGames(void)
{
    char name[13];
    for (int slot = 0; slot < NUMSAVESLOTS; slot++) {
        SlotFileName(name, sizeof name, slot);
        // A slot without a readable file is passed over and keeps its entry as it was.
        FILE *file = fopen(name, "rb");
        if (!file)
            continue;
        char header[32] = {};
        size_t got = fread(header, 1, sizeof header, file);
        fclose(file);
        (void)got; // a short file leaves the rest of its name empty
        SaveGamesAvail[slot] = 1;
        // Copies 31 bytes and terminates them by hand, because a damaged file may have no zero
        // byte in its name field.
        memcpy(SaveGameNames[slot], header, 31);
        SaveGameNames[slot][31] = 0;
    }
}

// The slot's file written anew with the name field and the game, beside the
// old one and then renamed over it: a save that fails keeps the old file.
static bool WriteSlotFile(int slot, const char *slotname, int x, int y)
{
    char name[13], tmpname[32];
    SlotFileName(name, sizeof name, slot);
    FILE *file = CreateReplacement(name, tmpname, sizeof tmpname);
    if (!file)
        return false;
    // Zeroed first and filled with at most 31 characters, so the field ends in a zero byte and no
    // stray memory reaches the file.
    char header[32] = {};
    strncpy(header, slotname, 31);
    bool written = fwrite(header, 1, sizeof header, file) == sizeof header;
    // Nothing more is written once the header has failed. A failure in either step makes written
    // false.
    written = written && SaveTheGame(file, x, y);
    // Takes over the open file, so it isn't closed here. The flag tells it whether the new file
    // may take the place of the old one.
    return ReplaceFile(file, written, tmpname, name);
}

// Opens a slot with the position just past the 32-byte name, where the game data starts. Returns
// NULL if there is no file; otherwise the caller has to close it.
static FILE *OpenSlotFile(int slot)
{
    char name[13];
    SlotFileName(name, sizeof name, slot);
    FILE *file = fopen(name, "rb");
    if (file)
        fseek(file, 32, SEEK_SET);
    return file;
}

constexpr const char *CANTSAVESTR = "The game could not\nbe saved.";
constexpr const char *CANTLOADSTR = "The game could not\nbe loaded.";

// A slot whose file went missing, cannot be written or cannot be loaded.
static void SlotFileProblem(const char *text)
{
    // Shows the text and waits for a key. The box stays, so the callers with a list on the screen
    // redraw it.
    Message(text);
    IN_ClearKeysDown();
    IN_Ack();
}

// Draws one slot's frame and name. The colour alone says whether it is selected. Font 0 is used
// for the name and font 1 is set afterwards, so code that wants the small font must choose it
// again after this call.
void PrintLSEntry(int w, int color)
{
    SetFontColor(color, BKGDCOLOR);
    DrawOutline(LSM_X + LSItems.indent, LSM_Y + w * 13, LSM_W - LSItems.indent, 11, color, color);
    PrintX = (word)(LSM_X + LSItems.indent + 2);
    PrintY = (word)(LSM_Y + w * 13 + 1);
    fontnumber = 0;
    if (SaveGamesAvail[w]) {
        // A name from a file may hold anything: control characters draw as
        // nothing, and it ends where the slot's box does.
        char shown[32];
        int n = 0;
        // The limit of 31 keeps the terminator written at n + 1 inside the array: the last n is
        // 30, so it lands at 31.
        for (const char *c = SaveGameNames[w]; *c && n < 31; c++) {
            // The cast keeps characters above 127 from counting as negative and being dropped as
            // control characters.
            if ((unsigned char)*c < ' ')
                continue;
            shown[n] = *c;
            shown[n + 1] = 0;
            word width, height;
            VW_MeasurePropString(shown, &width, &height);
            // The width is measured with the new character included. The limit is 160 - 24 - 3 =
            // 133; a character that passes it is cut off again by the terminator after the loop,
            // because n hasn't moved.
            if (width > LSM_W - LSItems.indent - 3)
                break;
            n++;
        }
        shown[n] = 0;
        US_Print(shown);
    } else
        US_Print("      - empty -");
    fontnumber = 1;
}

// Callback for HandleMenu that moves the highlight by redrawing two rows instead of the list. The
// old row goes first: if both are the same, the highlighted version is drawn last and stays.
void TrackWhichGame(int w)
{
    static int lastgameon = 0;
    PrintLSEntry(lastgameon, TEXTCOLOR);
    PrintLSEntry(w, HIGHLIGHT);
    lastgameon = w;
}

// Used by both screens, with 0 for loading and 1 for saving. It draws all slots in the normal
// colour and fades in, so a caller that returns to a chosen row has to highlight it again.
void DrawLoadSaveScreen(int loadsave)
{
    ClearMScreen();
    fontnumber = 1;
    VWB_DrawPic(112, 184, C_MOUSELBACKPIC);
    DrawWindow(LSM_X - 10, LSM_Y - 5, LSM_W - 10 + 25, 140, BKGDCOLOR);
    DrawStripes(10);
    VWB_DrawPic(60, 0, loadsave ? C_SAVEGAMEPIC : C_LOADGAMEPIC);
    for (int i = 0; i < NUMSAVESLOTS; i++)
        PrintLSEntry(i, TEXTCOLOR);
    // The items have empty texts, so this prints no names; it does set the window and print
    // position.
    DrawMenu(&LSItems, LSMenu);
    VH_UpdateScreen();
    MenuFadeIn();
    WaitKeyUp();
}

// Covers part of the list with a small progress box, so callers that stay on the screen afterwards
// redraw the list. It leaves font 1 set.
void DrawLSAction(int which)
{
    DrawWindow(LSA_X, LSA_Y, 130, 42, TEXTCOLOR);
    DrawOutline(LSA_X, LSA_Y, 130, 42, 0, HIGHLIGHT);
    VWB_DrawPic(LSA_X + 8, LSA_Y + 5, C_DISKLOADING1PIC);
    fontnumber = 1;
    SetFontColor(0, TEXTCOLOR);
    PrintX = LSA_X + 46;
    PrintY = LSA_Y + 13;
    US_Print(which ? "Saving..." : "Loading...");
    VH_UpdateScreen();
}

// Loads the pictures for the load and save screens in the second game and does nothing in the
// first. LoadSaveLeave must follow on the way out.
static void LoadSaveEnter(void)
{
#if QD_SECOND_GAME
    UNCACHEGRCHUNK(C_OPTIONSPIC);
    CacheLump(LOADSAVE_LUMP_START, LOADSAVE_LUMP_END);
#endif
}

static void LoadSaveLeave(void)
{
#if QD_SECOND_GAME
    UnCacheLump(LOADSAVE_LUMP_START, LOADSAVE_LUMP_END);
    CA_CacheGrChunk(C_OPTIONSPIC);
#endif
}

int CP_LoadGame(int quick)
{
    // A nonzero argument means no list. If the remembered slot is empty, the call goes on to the
    // full screen instead.
    if (quick) {
        const int which = LSItems.curpos;
        if (SaveGamesAvail[which]) {
            FILE *file = OpenSlotFile(which);
            if (!file) {
                SlotFileProblem("This saved game can\nno longer be opened.");
                return 0;
            }
            // Set just for the duration of the load. Play goes on in the running loop here, so the
            // flag must not stay set: QuickScreen, for one, ends the round of play when it sees
            // it.
            loadedgame = true;
            const bool loaded = LoadTheGame(file, 0, 0);
            loadedgame = false;
            fclose(file);
            if (!loaded) {
                SlotFileProblem(CANTLOADSTR);
                return 0;
            }

            // The full screen gets its redraw from its callers; on this route the status bar and
            // the music are brought up to date here.
            DrawStatusBarNumbers();
            ContinueMusic(lastgamemusicoffset);
            return 1;
        }
    }

    LoadSaveEnter();
    DrawLoadSaveScreen(0);

    int exit = 0;
    int which;
    do {
        which = HandleMenu(&LSItems, LSMenu, TrackWhichGame);
        // Choosing an empty slot does nothing, and the list stays.
        if (which >= 0 && SaveGamesAvail[which]) {
            ShootSnd();
            FILE *file = OpenSlotFile(which);
            if (!file) {
                SlotFileProblem("This saved game can\nno longer be opened.");
                DrawLoadSaveScreen(0);
                // In a do-while loop this jumps to the condition; which is at least 0 here, so the
                // list is offered again.
                continue;
            }
            DrawLSAction(0);
            // The flag has to be set while LoadTheGame runs, but a refused file must leave the
            // value it had before.
            const bool wasloaded = loadedgame;
            loadedgame = true;
            const bool loaded = LoadTheGame(file, LSA_X + 8, LSA_Y + 5);
            fclose(file);
            if (!loaded) {
                // Refused before anything changed: back to the slots.
                loadedgame = wasloaded;
                SlotFileProblem(CANTLOADSTR);
                DrawLoadSaveScreen(0);
                continue;
            }

            // Ends the main menu's loop. The flag loadedgame stays set on this route, and the
            // callers read it to see that another game is now in place.
            StartGame = 1;
            ShootSnd();
#if !QD_SECOND_GAME
            MainMenu[mi_readthis].active = 1;
#endif
            exit = 1;
            break;
        }
    } while (which >= 0);

    MenuFadeOut();
    LoadSaveLeave();
    return exit;
}

int CP_SaveGame(int quick)
{
    if (quick) {
        const int which = LSItems.curpos;
        if (SaveGamesAvail[which]) {
            // Writes under the name the slot already has, since there is no screen to type one on.
            if (!WriteSlotFile(which, SaveGameNames[which], 0, 0)) {
                SlotFileProblem(CANTSAVESTR);
                return 0;
            }
            return 1;
        }
    }

    LoadSaveEnter();
    DrawLoadSaveScreen(1);

    int exit = 0;
    int which;
    do {
        which = HandleMenu(&LSItems, LSMenu, TrackWhichGame);
        if (which < 0)
            break;

        if (SaveGamesAvail[which]) {
            // An occupied slot is overwritten just after a yes. Either answer needs the list
            // redrawn, because the question covered it.
            if (!Confirm(GAMESVDSTR)) {
                DrawLoadSaveScreen(1);
                continue;
            }
            DrawLoadSaveScreen(1);
            // The redraw showed all rows in the normal colour, so the chosen one is highlighted
            // again before its name is edited.
            PrintLSEntry(which, HIGHLIGHT);
            VH_UpdateScreen();
        }

        ShootSnd();
        char input[32];
        // The old name is offered for editing. For an unused slot the text is empty. Both arrays
        // have 32 bytes, so the copy fits.
        strcpy(input, SaveGameNames[which]);
        fontnumber = 0;
        const int texty = LSM_Y + which * 13 + 1;
        // Wipes the "empty" label so that typing starts on a clear line. An existing name is left
        // visible, as it is what gets edited.
        if (!SaveGamesAvail[which])
            VWB_Bar(LSM_X + LSItems.indent + 1, texty, LSM_W - LSItems.indent - 1, 10, BKGDCOLOR);
        VH_UpdateScreen();

        // The buffer is both the starting text and the result. At most 31 characters leave room
        // for the terminator, and the width limit is 160 - 24 - 15 = 121 units. A false result
        // means the player gave up: the row is wiped and shown as before.
        if (!US_LineInput(LSM_X + LSItems.indent + 2, texty, input, input, true, 31,
                          LSM_W - LSItems.indent - 15)) {
            VWB_Bar(LSM_X + LSItems.indent + 1, texty, LSM_W - LSItems.indent - 1, 10, BKGDCOLOR);
            PrintLSEntry(which, HIGHLIGHT);
            VH_UpdateScreen();
            SD_PlaySound(SND_ESCPRESSED);
            continue;
        }

        DrawLSAction(1);
        if (!WriteSlotFile(which, input, LSA_X + 8, LSA_Y + 5)) {
            // The old file, name and slot stay as they were.
            fontnumber = 1;
            SlotFileProblem(CANTSAVESTR);
            DrawLoadSaveScreen(1);
            continue;
        }
        // The tables change after the file has been written, so they don't name a game that isn't
        // there.
        SaveGamesAvail[which] = 1;
        strcpy(SaveGameNames[which], input);
        ShootSnd();
        // This result is what QuickScreen stores in pickquick.
        exit = 1;
        fontnumber = 1;
        break;
    } while (which >= 0);

    MenuFadeOut();
    LoadSaveLeave();
    return exit;
}

/*
=============================================================================

                        CONTROL CUSTOMISATION

=============================================================================
*/

enum { MOUSE, JOYSTICK, KEYBOARDBTNS, KEYBOARDMOVE };

// Screen line n of the customisation screen starts at 48 + 13 * n, and the four columns at 60,
// 120, 180 and 240.
constexpr int CST_Y = 48;
constexpr int CST_START = 60;
constexpr int CST_SPC = 60;

// Gives the action for each column and must match the labels "Run", "Open", "Fire", "Strafe" that
// DrawCustomScreen prints.
const int8_t order[4] = {bt_run, bt_use, bt_attack, bt_strafe};
// The same for the movement line, in the order "Left", "Right", "Frwd", "Bkwrd".
const int32_t moveorder[4] = {di_west, di_east, di_north, di_south};
const char mbarray[4][3] = {"b0", "b1", "b2", "b3"};

void DrawCtlScreen(void)
{
    ClearMScreen();
    DrawStripes(10);
    VWB_DrawPic(80, 0, C_CONTROLPIC);
    VWB_DrawPic(112, 184, C_MOUSELBACKPIC);
    DrawWindow(CtlItems.x - 8, CtlItems.y - 5, 284, 60, BKGDCOLOR);
    WindowX = 0;
    WindowW = 320;
    SetFontColor(TEXTCOLOR, BKGDCOLOR);

    // These tests turn rows on and never off; the sensitivity row below follows the mouse setting
    // in both directions.
    if (IN_JoyPresent())
        CtlMenu[2].active = 1;
    if (MousePresent)
        CtlMenu[0].active = 1;
    CtlMenu[1].active = mouseenabled ? 1 : 0;

    DrawMenu(&CtlItems, CtlMenu);

    const int x = CtlItems.indent;
    // The marks belong to rows 0 and 2: two rows of 13 plus the same offset of 3 give 29.
    VWB_DrawPic(x, CtlItems.y + 3, mouseenabled ? C_SELECTEDPIC : C_NOTSELECTEDPIC);
    VWB_DrawPic(x, CtlItems.y + 29, joystickenabled ? C_SELECTEDPIC : C_NOTSELECTEDPIC);

    // Moves to the first active row when nothing has been chosen yet or the remembered row can't
    // be used now. HandleMenu must not start without this.
    if (CtlItems.curpos < 0 || !CtlMenu[CtlItems.curpos].active)
        for (int i = 0; i < CtlItems.amount; i++)
            if (CtlMenu[i].active) {
                CtlItems.curpos = (int16_t)i;
                break;
            }

    DrawMenuGun(&CtlItems);
    VH_UpdateScreen();
}

int CP_Control(int)
{
#if QD_SECOND_GAME
    UNCACHEGRCHUNK(C_OPTIONSPIC);
    CacheLump(CTLSCREEN_LUMP_START, CTLSCREEN_LUMP_END);
#endif
    DrawCtlScreen();
    MenuFadeIn();
    WaitKeyUp();

    int which;
    do {
        which = HandleMenu(&CtlItems, CtlMenu, NULL);
        switch (which) {
        case 0:
            mouseenabled = !mouseenabled;
            // Movement made while the mouse was off would otherwise count as a push as soon as it
            // is read.
            if (IN_IsInputGrabbed())
                IN_CenterMouse();
            DrawCtlScreen();
            // The device's line on the customisation screen may just have become inactive, so its
            // remembered row is dropped and DrawCustomScreen picks a valid one.
            CusItems.curpos = -1;
            ShootSnd();
            break;
        case 2:
            joystickenabled = !joystickenabled;
            DrawCtlScreen();
            CusItems.curpos = -1;
            ShootSnd();
            break;
        // HandleMenu has already run these rows' own screens, which end faded out, so this screen
        // is drawn and faded in again.
        case 1:
        case 3:
            DrawCtlScreen();
            MenuFadeIn();
            WaitKeyUp();
            break;
        }
    } while (which >= 0);

    MenuFadeOut();
#if QD_SECOND_GAME
    UnCacheLump(CTLSCREEN_LUMP_START, CTLSCREEN_LUMP_END);
    CA_CacheGrChunk(C_OPTIONSPIC);
#endif
    return 0;
}

static void DrawMouseSlider(int v)
{
    VWB_Bar(60, 97, 200, 10, TEXTCOLOR);
    DrawOutline(60, 97, 200, 10, 0, HIGHLIGHT);
    // The track is 200 wide and the knob 20, so settings 0 to 9 fit exactly: 5 puts it at 160, and
    // 9 at 240 with its right edge at 260.
    DrawOutline(60 + 20 * v, 97, 20, 10, 0, READCOLOR);
    VWB_Bar(61 + 20 * v, 98, 19, 9, READHCOLOR);
}

void DrawMouseSens(void)
{
    ClearMScreen();
    VWB_DrawPic(112, 184, C_MOUSELBACKPIC);
    DrawWindow(10, 80, 300, 30, BKGDCOLOR);

    WindowX = 0;
    WindowW = 320;
    PrintY = 82;
    SetFontColor(READCOLOR, BKGDCOLOR);
    US_CPrint("Adjust Mouse Sensitivity");

    SetFontColor(TEXTCOLOR, BKGDCOLOR);
    PrintX = 14;
    PrintY = 95;
    US_Print("Slow");
    PrintX = 269;
    US_Print("Fast");

    DrawMouseSlider(mouseadjustment);
    VH_UpdateScreen();
    MenuFadeIn();
}

int MouseSensitivity(int)
{
    CursorInfo ci;
    int exit = 0;
    // The setting is changed directly while the slider moves, so the old value is kept for Escape.
    const int oldMA = mouseadjustment;

    DrawMouseSens();
    do {
        CLK_Sleep(5);
        ReadAnyControl(&ci);
        switch (ci.dir) {
        case dir_North:
        case dir_West:
            if (mouseadjustment > 0) {
                mouseadjustment--;
                DrawMouseSlider(mouseadjustment);
                VH_UpdateScreen();
                SD_PlaySound(SND_MOVEGUN1);
                TicDelay(20);
            }
            break;
        case dir_South:
        case dir_East:
            // Lets the value rise from 8 to 9 at most, the last place on the slider.
            if (mouseadjustment <= 8) {
                mouseadjustment++;
                DrawMouseSlider(mouseadjustment);
                VH_UpdateScreen();
                SD_PlaySound(SND_MOVEGUN1);
                TicDelay(20);
            }
            break;
        default:
            break;
        }

        // Accepting is tested first and wins here if both are pressed, unlike in HandleMenu.
        if (ci.button0 || Keyboard[SDLK_SPACE] || Keyboard[SDLK_RETURN])
            exit = 1;
        else if (ci.button1 || Keyboard[SDLK_ESCAPE])
            exit = 2;
    } while (!exit);

    if (exit == 2) {
        mouseadjustment = oldMA;
        SD_PlaySound(SND_ESCPRESSED);
    } else
        SD_PlaySound(SND_SHOOT);

    WaitKeyUp();
    MenuFadeOut();
    return 0;
}

// Prints one label per column on the current line and then moves down a line, to where the
// bindings go.
static void PrintColumnLabels(const char *a, const char *b, const char *c, const char *d)
{
    SetFontColor(TEXTCOLOR, BKGDCOLOR);
    PrintX = CST_START;
    US_Print(a);
    PrintX = CST_START + CST_SPC;
    US_Print(b);
    PrintX = CST_START + CST_SPC * 2;
    US_Print(c);
    PrintX = CST_START + CST_SPC * 3;
    US_Print(d);
    US_Print("\n");
}

static void GroupHeading(const char *text, int pic, int picx, int picy)
{
#if QD_SECOND_GAME
    (void)text;
    VWB_DrawPic(picx, picy, pic);
    // A picture doesn't move the print position, so one line is added by hand. Both games then
    // have the labels on the same line.
    PrintY += 13;
#else
    (void)pic;
    (void)picx;
    (void)picy;
    // The centred line already moves the print position down one line.
    SetFontColor(READCOLOR, BKGDCOLOR);
    US_CPrint(text);
#endif
}

void DrawCustomScreen(void)
{
    ClearMScreen();
    WindowX = 0;
    WindowW = 320;
    VWB_DrawPic(112, 184, C_MOUSELBACKPIC);
    DrawStripes(10);
    VWB_DrawPic(80, 0, C_CUSTOMIZEPIC);

    // From here the position runs down through the printed line breaks: heading, labels, bindings,
    // three lines to a group. The DrawCust functions instead compute their line as CST_Y + 13 *
    // line, and the two must agree, or the text would miss the windows drawn at PrintY - 1.
    PrintY = CST_Y;
    GroupHeading("Mouse", 12, 128, 48);
    PrintColumnLabels("Run", "Open", "Fire", "Strafe");
    DrawWindow(5, PrintY - 1, 310, 13, BKGDCOLOR);
    DrawCustMouse(0);
    US_Print("\n");

    GroupHeading("Joystick/Gravis GamePad", 13, 40, 88);
    PrintColumnLabels("Run", "Open", "Fire", "Strafe");
    DrawWindow(5, PrintY - 1, 310, 13, BKGDCOLOR);
    DrawCustJoy(0);
    US_Print("\n");

    GroupHeading("Keyboard", 14, 112, 120);
    PrintColumnLabels("Run", "Open", "Fire", "Strafe");
    DrawWindow(5, PrintY - 1, 310, 13, BKGDCOLOR);
    DrawCustKeybd(0);
    US_Print("\n");

    PrintColumnLabels("Left", "Right", "Frwd", "Bkwrd");
    DrawWindow(5, PrintY - 1, 310, 13, BKGDCOLOR);
    DrawCustKeys(0);

    // Has to come after the lines are drawn, because DrawCustMouse and DrawCustJoy set which rows
    // are active. The keyboard rows are active in the table, so one is found even with both
    // devices off.
    if (CusItems.curpos < 0)
        for (int i = 0; i < CusItems.amount; i++)
            if (CusMenu[i].active) {
                CusItems.curpos = (int16_t)i;
                break;
            }

    VH_UpdateScreen();
    MenuFadeIn();
}

// The name of the button bound to action column i, if any is.
static void PrintButtonFor(int i, const int32_t *buttons)
{
    // Bindings are stored by button, but the columns are by action, so the table is searched
    // backwards. If buttons[2] holds bt_attack, the third column shows "b2". An action without a
    // button leaves its column blank.
    for (int j = 0; j < 4; j++)
        if (order[i] == buttons[j]) {
            PrintX = (word)(CST_START + CST_SPC * i);
            US_Print(mbarray[j]);
            break;
        }
}

// One line of four bindings. A device's line (item >= 0) is greyed out, and
// its menu item cannot be chosen, while the device is off.
static void DrawCustLine(int hilight, int item, bool enabled, int line, void (*print)(int))
{
    SetFontColor(hilight ? HIGHLIGHT : TEXTCOLOR, BKGDCOLOR);
    // The keyboard lines pass -1: they have no device to switch off and their menu rows stay
    // active. For a device that is off, the grey replaces even the highlight.
    if (item >= 0) {
        if (!enabled)
            SetFontColor(DEACTIVE, BKGDCOLOR);
        CusMenu[item].active = enabled ? 1 : 0;
    }
    // Sets the line for the print callbacks, which choose just the column.
    PrintY = CST_Y + 13 * line;
    for (int i = 0; i < 4; i++)
        print(i);
}

void PrintCustMouse(int i) { PrintButtonFor(i, buttonmouse); }

void DrawCustMouse(int hilight) { DrawCustLine(hilight, 0, mouseenabled, 2, PrintCustMouse); }

void PrintCustJoy(int i) { PrintButtonFor(i, buttonjoy); }

void DrawCustJoy(int hilight) { DrawCustLine(hilight, 3, joystickenabled, 5, PrintCustJoy); }

void PrintCustKeybd(int i)
{
    PrintX = (word)(CST_START + CST_SPC * i);
    // Keyboard bindings are stored by action, the other way round from the device tables, so no
    // search is needed.
    US_Print(IN_GetScanName(buttonscan[order[i]]));
}

void DrawCustKeybd(int hilight) { DrawCustLine(hilight, -1, true, 8, PrintCustKeybd); }

void PrintCustKeys(int i)
{
    PrintX = (word)(CST_START + CST_SPC * i);
    US_Print(IN_GetScanName(dirscan[moveorder[i]]));
}

void DrawCustKeys(int hilight) { DrawCustLine(hilight, -1, true, 10, PrintCustKeys); }

static void DrawCustRow(int which, int hilight)
{
    // Maps the active rows of CusMenu to their drawing functions; other row numbers draw nothing.
    switch (which) {
    case 0: DrawCustMouse(hilight); break;
    case 3: DrawCustJoy(hilight); break;
    case 6: DrawCustKeybd(hilight); break;
    case 8: DrawCustKeys(hilight); break;
    }
}

static void FixupLines(int w)
{
    // The same height as DrawCustLine's line w + 2; row 3 gives 48 + 26 + 39 = 113. The gun's area
    // is 16 high from y - 2, so it covers the window's upper and lower edges and the row outside
    // each. These four lines restore them in the columns the gun uses.
    const int y = CST_Y + 26 + w * 13;
    VWB_Hlin(7, 32, y - 1, DEACTIVE);
    VWB_Hlin(7, 32, y + 12, FIXUPCOLOR);
    VWB_Hlin(7, 32, y - 2, FIXUPCOLOR2);
    VWB_Hlin(7, 32, y + 13, FIXUPCOLOR2);
}

// Callback for HandleMenu on this screen. It repairs the edges at the new and the previous row and
// moves the highlight between them. On a blink both are the same row, so the highlight must not be
// taken away again.
void FixupCustom(int w)
{
    static int lastwhich = -1;

    FixupLines(w);
    DrawCustRow(w, 1);
    if (lastwhich >= 0) {
        FixupLines(lastwhich);
        if (lastwhich != w)
            DrawCustRow(lastwhich, 0);
    }
    lastwhich = w;
}

int CustomControls(int)
{
    DrawCustomScreen();
    int which;
    do {
        // The active rows have no routines, so the screen stays visible and the line is edited in
        // place. EnterCtrlData leaves the line's window empty, which is why each case draws the
        // line again.
        which = HandleMenu(&CusItems, CusMenu, FixupCustom);
        switch (which) {
        case 0:
            DefineMouseBtns();
            DrawCustMouse(1);
            break;
        case 3:
            DefineJoyBtns();
            DrawCustJoy(0);
            break;
        case 6:
            DefineKeyBtns();
            DrawCustKeybd(0);
            break;
        case 8:
            DefineKeyMove();
            DrawCustKeys(0);
            break;
        }
    } while (which >= 0);
    MenuFadeOut();
    return 0;
}

void DefineMouseBtns(void)
{
    // The first column is closed: "Run" can't be given to a mouse button here. EnterCtrlData
    // passes over columns marked 0.
    CustomCtrls mouseallowed = {{0, 1, 1, 1}};
    // The first argument is the screen line, 2 here and 5, 8 and 10 for the others; it must match
    // the line used by the drawing function passed along.
    EnterCtrlData(2, &mouseallowed, DrawCustMouse, PrintCustMouse, MOUSE);
}

void DefineJoyBtns(void)
{
    CustomCtrls joyallowed = {{1, 1, 1, 1}};
    EnterCtrlData(5, &joyallowed, DrawCustJoy, PrintCustJoy, JOYSTICK);
}

void DefineKeyBtns(void)
{
    CustomCtrls keyallowed = {{1, 1, 1, 1}};
    EnterCtrlData(8, &keyallowed, DrawCustKeybd, PrintCustKeybd, KEYBOARDBTNS);
}

void DefineKeyMove(void)
{
    CustomCtrls keyallowed = {{1, 1, 1, 1}};
    EnterCtrlData(10, &keyallowed, DrawCustKeys, PrintCustKeys, KEYBOARDMOVE);
}

// Moves a device button's action: the button that had it loses it.
static void BindDeviceButton(int32_t *binding, int button, int action)
{
    // Takes the action away from its old button first. If that is the button being set, the
    // assignment below simply restores it. Whatever else the new button did is lost, so an action
    // can end up without a button.
    for (int z = 0; z < 4; z++)
        if (binding[z] == action) {
            binding[z] = bt_nobutton;
            break;
        }
    binding[button] = action;
}

// Edits one line of bindings in place. Left and right choose a column, a press starts waiting for
// the new button or key, and up, down, Escape or button 1 leaves. At least one column must be
// allowed, or the searches for the next one would not end.
void EnterCtrlData(int index, CustomCtrls *cust, void (*DrawRtn)(int), void (*PrintRtn)(int), int type)
{
    CursorInfo ci;
    int which = 0, x = 0, exit = 0, redraw = 1;

    ShootSnd();
    // Holds the line's height for the whole edit. DrawRtn sets it to the same value, so the
    // windows drawn from it stay in place.
    PrintY = (word)(CST_Y + 13 * index);
    IN_ClearKeysDown();

    for (int j = 0; j < 4; j++)
        if (cust->allowed[j]) {
            which = j;
            break;
        }

    do {
        if (redraw) {
            // The whole line is drawn first and the chosen cell over it, so the previous cell
            // loses its highlight. The print position then goes back to the cell.
            x = CST_START + CST_SPC * which;
            DrawWindow(5, PrintY - 1, 310, 13, BKGDCOLOR);
            DrawRtn(1);
            DrawWindow(x - 2, PrintY, CST_SPC, 11, TEXTCOLOR);
            DrawOutline(x - 2, PrintY, CST_SPC, 11, 0, HIGHLIGHT);
            SetFontColor(0, TEXTCOLOR);
            PrintRtn(which);
            PrintX = (word)x;
            SetFontColor(TEXTCOLOR, BKGDCOLOR);
            VH_UpdateScreen();
            // The press that began or ended the last step has to be released before the next one
            // is looked for.
            WaitKeyUp();
            redraw = 0;
        }

        CLK_Sleep(5);
        ReadAnyControl(&ci);

        // Return, Ctrl and Alt are the keyboard's buttons, not the device's.
        if (type == MOUSE || type == JOYSTICK)
            if (Keyboard[SDLK_RETURN] || Keyboard[SDLK_LCTRL] || Keyboard[SDLK_LALT]) {
                IN_ClearKeysDown();
                ci.button0 = ci.button1 = false;
            }

        bool startwait;
        // A device starts waiting on any of its own buttons; the keyboard lines start on Return.
        // Return is cleared at once, because the loop below would otherwise take it as the new
        // key.
        if (type == MOUSE || type == JOYSTICK)
            startwait = ci.button0 || ci.button1 || ci.button2 || ci.button3;
        else {
            startwait = LastScan == SDLK_RETURN;
            if (startwait)
                IN_ClearKeysDown();
        }

        if (startwait) {
            uint32_t lastFlashTime = CLK_Tics();
            int tick = 0, picked = 0;
            SetFontColor(0, TEXTCOLOR);

            do {
                // The cell flashes while waiting: at tick 0 it is wiped, at tick 1 a question mark
                // is printed with a sound.
                if (CLK_Tics() - lastFlashTime > 10) {
                    if (tick == 0)
                        VWB_Bar(x, PrintY + 1, CST_SPC - 2, 10, TEXTCOLOR);
                    else {
                        PrintX = (word)x;
                        US_Print("?");
                        SD_PlaySound(SND_WALLBUMP);
                    }
                    tick ^= 1;
                    lastFlashTime = CLK_Tics();
                    VH_UpdateScreen();
                } else
                    CLK_Sleep(5);

                int result = 0;
                switch (type) {
                case MOUSE:
                    // Accepts exactly one button: the mask 4 becomes result 3 and so table index
                    // 2. Two buttons together match no case, and the waiting goes on.
                    switch (IN_MouseButtons()) {
                    case 1: result = 1; break;
                    case 2: result = 2; break;
                    case 4: result = 3; break;
                    }
                    if (result) {
                        BindDeviceButton(buttonmouse, result - 1, order[which]);
                        picked = 1;
                        SD_PlaySound(SND_SHOOTDOOR);
                    }
                    break;
                case JOYSTICK:
                    // On the first pass this still holds the press that started the waiting, so
                    // pressing a button on a column binds that button directly. If several are
                    // down, the lowest number wins.
                    if (ci.button0)
                        result = 1;
                    else if (ci.button1)
                        result = 2;
                    else if (ci.button2)
                        result = 3;
                    else if (ci.button3)
                        result = 4;
                    if (result) {
                        BindDeviceButton(buttonjoy, result - 1, order[which]);
                        picked = 1;
                        SD_PlaySound(SND_SHOOTDOOR);
                    }
                    break;
                case KEYBOARDBTNS:
                    // Escape is left out because it cancels. Unlike with the devices, the key
                    // isn't taken away from other actions that use it.
                    if (LastScan && LastScan != SDLK_ESCAPE) {
                        buttonscan[order[which]] = LastScan;
                        picked = 1;
                        ShootSnd();
                        IN_ClearKeysDown();
                    }
                    break;
                case KEYBOARDMOVE:
                    if (LastScan && LastScan != SDLK_ESCAPE) {
                        dirscan[moveorder[which]] = LastScan;
                        picked = 1;
                        ShootSnd();
                        IN_ClearKeysDown();
                    }
                    break;
                }

                // The joystick's button 1 can be bound, so only Escape cancels there.
                if (Keyboard[SDLK_ESCAPE] || (type != JOYSTICK && ci.button1)) {
                    // Ends the waiting just as a binding does; cancelling from the keyboard lines
                    // leaves the old key in place.
                    picked = 1;
                    SD_PlaySound(SND_ESCPRESSED);
                }

                if (!picked)
                    ReadAnyControl(&ci);
            } while (!picked);

            SetFontColor(TEXTCOLOR, BKGDCOLOR);
            redraw = 1;
            // The button just bound must be let go first, or it would start waiting again on the
            // same column.
            WaitKeyUp();
            continue;
        }

        if (ci.button1 || Keyboard[SDLK_ESCAPE])
            exit = 1;

        switch (ci.dir) {
        case dir_West:
            // Steps left past closed columns and wraps round. On the mouse line, going left from
            // column 1 meets the closed column 0 and ends at 3.
            do {
                which--;
                if (which < 0)
                    which = 3;
            } while (!cust->allowed[which]);
            redraw = 1;
            SD_PlaySound(SND_MOVEGUN1);
            // Waits until the direction is let go, so one press moves one column and holding
            // doesn't repeat.
            for (;;) {
                ReadAnyControl(&ci);
                if (ci.dir == dir_None)
                    break;
                CLK_Sleep(5);
            }
            IN_ClearKeysDown();
            break;
        case dir_East:
            do {
                which++;
                if (which > 3)
                    which = 0;
            } while (!cust->allowed[which]);
            redraw = 1;
            SD_PlaySound(SND_MOVEGUN1);
            for (;;) {
                ReadAnyControl(&ci);
                if (ci.dir == dir_None)
                    break;
                CLK_Sleep(5);
            }
            IN_ClearKeysDown();
            break;
        // Up and down end the edit, and the menu of lines takes over again.
        case dir_North:
        case dir_South:
            exit = 1;
            break;
        default:
            break;
        }
    } while (!exit);

    SD_PlaySound(SND_ESCPRESSED);
    WaitKeyUp();
    // Wipes the line together with the highlighted cell; CustomControls prints the bindings again.
    DrawWindow(5, PrintY - 1, 310, 13, BKGDCOLOR);
}
