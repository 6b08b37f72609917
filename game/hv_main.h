// Start-up, command line, data-set choice and the single exit path.
#ifndef HV_MAIN_H
#define HV_MAIN_H

#include "qd_types.h"
#include <SDL.h>
#include <setjmp.h>
#include <stdio.h>

// Command-line settings (first-game build); the second-game build keeps the defaults.
extern bool param_debugmode;
extern int32_t param_difficulty;
extern int32_t param_velklevel;
extern bool param_nowait;
// The command line also writes the managers' settings: the video mode
// (qd_vl), the joystick (qd_in), the mixer's rate and buffer (qd_sd) and the
// graphics header's check (qd_ca).
extern int32_t extravbls;

// Data set chosen by CheckForEpisodes (the extension strings live in qd_ca).
extern char configname[13], SaveName[13], demoname[13];
extern int32_t EpisodeSelect[6];

constexpr int32_t MAXSTARTLEVEL = 59;

void CheckParameters(int argc, char **argv);
void CheckForEpisodes(void);
void ShutdownQd(void);
void ReadConfig(void);
void WriteConfig(void);
// Maps effects to digitized sounds and converts each mapped sound.
void InitDigiMap(void);
void SignonScreen(void);
void IntroScreen(void);
void FinishSignon(void);
int QdMain(int argc, char **argv);

// The parts of the start-up a program asks StartupQd for. The game asks for
// all of them; a tool or a test asks for what it uses and sets up the rest
// itself, and still gets them in the game's order. A program that needs
// something done between two parts starts them in two calls.
enum : unsigned {
    SU_EPISODES = 1u << 0,  // the data set chosen by the files present
    SU_SDL = 1u << 1,       // SDL's video, audio and joystick; the joystick index checked
    SU_SIGNON = 1u << 2,    // the handheld's memory and the sign-on screen
    SU_INPUT = 1u << 3,
    SU_PAGES = 1u << 4,
    SU_SOUND = 1u << 5,
    SU_CACHE = 1u << 6,     // the map, audio and graphics files
    SU_USER = 1u << 7,
    SU_DIGIMAP = 1u << 8,
    SU_CONFIG = 1u << 9,
    SU_SAVES = 1u << 10,    // the saved games' names
    SU_GRAPHICS = 1u << 11, // the first font, the status bar and the latched pictures
    SU_VIEW = 1u << 12,     // the view's tables at viewsize, the palette shifts
    SU_ALL = (1u << 13) - 1
};
// intro, when given, runs where the sign-on's bars (or the jukebox) come:
// after the saved games' names, before the graphics.
void StartupQd(unsigned parts, void (*intro)(void));
// A harness that runs many inputs in one process points this at its own
// jump: Quit then keeps its message in quitmessage and returns there instead
// of shutting down and ending the program.
extern jmp_buf *quitjump;
extern char quitmessage[256];

/*
=============================================================================

                      VIEW SIZE, PROJECTION AND TABLES

=============================================================================
*/

constexpr int FINEANGLES = 3600;
constexpr int ANGLES = 360;
constexpr int32_t GLOBAL1 = 1 << 16; // one tile in 16.16
constexpr int32_t FOCALLENGTH = 0x5700;
constexpr int32_t MINDIST = 0x5800;
constexpr int STATUSLINES = 40; // status bar rows of the 320 x 200 layout
constexpr float radtoint = 572.9578f; // fine angles per radian

extern int32_t viewsize;
extern int32_t viewwidth, viewheight;
extern int32_t viewscreenx, viewscreeny;
extern int32_t screenofs;
extern int16_t centerx;
extern int32_t shootdelta;
extern int32_t focallength;
extern int32_t scale;
extern int32_t heightnumerator;

extern int32_t finetangent[FINEANGLES / 4];
extern int32_t sintable[ANGLES + ANGLES / 4];
extern int32_t *costable;

extern uint16_t horizwall[64], vertwall[64];

void NewViewSize(int size);
bool SetViewSize(unsigned width, unsigned height);
void CalcProjection(int32_t focal);
// Draws the border the given size would have, leaving the view as it is.
void ShowViewSize(int size);
void BuildTables(void);
void SetupWalls(void);

/*
=============================================================================

                               SAVED GAMES

=============================================================================
*/

// Both take a file positioned after the slot's 32-byte name; (x, y) is where
// the disk animation is drawn, (0, 0) for none. SaveTheGame is false when a
// write failed, or when the loader would refuse what it made (loaderror then
// names why, and nothing was written). LoadTheGame reads the whole rest of
// the file and checks every field before the level in play is touched: a
// file that would make the engine misbehave (cut short, an index outside its
// table, a position off the map, a value whose arithmetic overflows, a link
// that never ends, a cell naming what is not there) is refused, false, with
// the level left as it was and the field family in loaderror. A damaged
// checksum still loads, with reduced equipment.
bool SaveTheGame(FILE *file, int x, int y);
bool LoadTheGame(FILE *file, int x, int y);
int32_t DoChecksum(const byte *source, unsigned size, int32_t checksum);
void DiskFlopAnim(int x, int y);
extern const char *loaderror;

// What a loaded field may hold without the engine misbehaving. The rules
// that are no plain range (tile and actor-map forms, states, door cells,
// state counts) sit beside the loader.
enum saverange_t {
    sv_difficulty, sv_mapon, sv_episode, sv_score, sv_lives, sv_health, sv_ammo,
    sv_weapon, sv_faceframe, sv_attackframe, sv_weaponframe, sv_counter,
    sv_timecount, sv_killpos,
    sv_ratio, sv_ratiotime,
    sv_actorclass, sv_dir, sv_position, sv_cell, sv_angle, sv_speed, sv_distleft,
    sv_statcount, sv_statshape, sv_itemkind,
    sv_doorvertical, sv_doorlock, sv_doorphase,
    sv_pwallstate, sv_pwalltile, sv_pwallcell, sv_pwalldir, sv_pwallpos,
    NUMSAVERANGES
};
struct saverangestruct {
    const char *name;   // the field family a refusal names
    int32_t low, high;
};
extern const saverangestruct saveranges[NUMSAVERANGES];

// The longest a level's time may grow in a saved game; the screens that draw
// it clamp what they show.
constexpr int32_t MAXSAVETIMECOUNT = 0x3FFFFFFF;

// A file written beside name under a temporary name (none when name exists
// and is read-only); ReplaceFile checks the close, syncs the data, renames
// it over name and syncs the folder, or removes it. False on any failure,
// name then untouched.
FILE *CreateReplacement(const char *name, char *tmpname, size_t size);
bool ReplaceFile(FILE *file, bool written, const char *tmpname, const char *name);

#endif
