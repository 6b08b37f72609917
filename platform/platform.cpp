/*
 * Keeps one global record: each PLAT_ call notes its arguments or a count there, and those that
 * return something answer from it.
 */
#include "platform.h"

PlatformRecord platformRecord;

void PLAT_Reset(void)
{
    platformRecord = PlatformRecord();
    platformRecord.mixerPresent = true;
}

// Defined after the record so that it is constructed later; the mixer thus counts as present
// before main starts.
static struct PlatformInit {
    PlatformInit() { PLAT_Reset(); }
} platformInit;

void PLAT_AllowGfxMemory(void *memory, int size)
{
    platformRecord.gfxMemoryCalls++;
    platformRecord.gfxMemory = memory;
    platformRecord.gfxMemorySize = size;
}

int PLAT_RunCommand(const char *command)
{
    platformRecord.commands.push_back(command);
    return platformRecord.commandStatus;
}

bool PLAT_OpenMMUDevice(void)
{
    platformRecord.mmuDeviceOpens++;
    return platformRecord.mmuDevicePresent;
}

bool PLAT_MixerWriteVolume(int value)
{
    if (!platformRecord.mixerPresent)
        return false;
    platformRecord.mixerVolumes.push_back(value);
    return true;
}
