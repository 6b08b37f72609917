// The calls the managers make up into the game, and the only ones: the game
// defines them. Everything else a manager needs is its own settings and
// variables, which the game sets.
#ifndef QD_GAME_H
#define QD_GAME_H

#include <stddef.h>
#include <stdint.h>

// The single exit path. A null format is a clean exit.
[[noreturn]] void Quit(const char *format, ...)
#ifdef __GNUC__
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// The module name of a source path ("managers/qd_pm.cpp" -> "qd_pm"), for
// the out-of-memory report, which ends through Quit.
const char *QD_ModuleName(const char *path, char *buf, size_t bufsize);
[[noreturn]] void QD_OutOfMemory(const char *path, int line);

// Line input waits on the controls as the menus read them.
struct CursorInfo;
void ReadAnyControl(CursorInfo *ci);

// The button mapper picks the next weapon from the chosen and the best one
// the player holds, and switches the renderer's frame counter.
int32_t ChosenWeapon(void);
int32_t BestWeapon(void);
extern bool fpscounter;

#endif
