// Stand-ins for the handheld's own interfaces, which this machine lacks.
// Each records what it was asked; tests read the record and can make a call fail.
// None of them touches a real device or runs a real command.
#ifndef PLATFORM_H
#define PLATFORM_H

#include <string>
#include <vector>

// The SDL video driver's graphics-memory extension.
void PLAT_AllowGfxMemory(void *memory, int size);

// The system's shell, used for the kernel module commands. Returns the
// command's status (0 unless a test asks otherwise).
int PLAT_RunCommand(const char *command);

// Opening the memory-mapping module's device: true when it opened.
bool PLAT_OpenMMUDevice(void);

// The OSS mixer device's master-volume request: false when the device does not open.
bool PLAT_MixerWriteVolume(int value);

// What the stand-ins were asked, and how tests make them fail.
struct PlatformRecord {
    int gfxMemoryCalls;
    void *gfxMemory;
    int gfxMemorySize;
    std::vector<std::string> commands;
    int commandStatus;          // returned by PLAT_RunCommand
    bool mmuDevicePresent;      // PLAT_OpenMMUDevice succeeds
    int mmuDeviceOpens;
    std::vector<int> mixerVolumes; // the value of each request
    bool mixerPresent;
};
extern PlatformRecord platformRecord;
void PLAT_Reset(void);

#endif
