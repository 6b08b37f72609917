#include "gp2x.h"

#include <stdio.h>

#include "platform.h"

#if QD_SECOND_GAME
int volume = 30;
#else
int volume = 70;
bool volume_init = false;
#endif

void GP2X_AdjustVolume(int mode)
{
    int step = volume <= 10 ? 1 : 2;
    if (mode == 1)
        volume -= step;
    else if (mode == 2)
        volume += step;
    if (volume < 0)
        volume = 0;
    if (volume > 100)
        volume = 100;
    printf("Volume Change: %i\n", volume);
    PLAT_MixerWriteVolume(volume + volume * 256);
}

#if QD_SECOND_GAME

void GP2X_LoadMMUHack(void)
{
    // A module left loaded by an earlier run goes first; neither result matters.
    PLAT_RunCommand("/sbin/rmmod mmuhack");
    PLAT_RunCommand("/sbin/insmod mmuhack.o");
    if (PLAT_OpenMMUDevice())
        puts("MMU hack loaded");
    else
        puts("MMU hack failed");
}

void GP2X_MemoryInit(void)
{
    GP2X_LoadMMUHack();
    GP2X_AdjustVolume(0);
}

void GP2X_Shutdown(void)
{
    PLAT_RunCommand("/sbin/rmmod mmuhack");
}

#else

void GP2X_MemoryInit(void)
{
    PLAT_AllowGfxMemory(NULL, 0);
}

void GP2X_Shutdown(void)
{
}

#endif
