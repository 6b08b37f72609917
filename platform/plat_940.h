// Stand-in for the handheld's physical memory and its second processor core.
// "Physical memory" is ordinary memory kept for the life of the process; the
// "second core" is a thread of ours that watches the control registers in the
// mapped register window and, once released and running, carries out the
// messages of the shared-memory protocol with the synthesizer it is handed.
// Nothing here opens a real device.
#ifndef PLAT_940_H
#define PLAT_940_H

#include <stdint.h>
#include <stdio.h>

#include <atomic>

// The second core's side of the handheld: where its registers and the
// memory it shares with the main core sit, and the protocol of messages and
// sample rings the two speak there. Physical addresses and sizes of the two
// windows:
constexpr uint32_t OPL940_REGS_PHYS = 0xC0000000;
constexpr uint32_t OPL940_REGS_SIZE = 0x10000;
constexpr uint32_t OPL940_SHARED_PHYS = 0x3000000;
constexpr uint32_t OPL940_SHARED_SIZE = 0xF80000;
constexpr uint32_t OPL940_SHARED_ZEROED = 0x400000;

// Shared window layout.
constexpr uint32_t OPL940_DATA = 0x14C000;          // chip count, then the chip records
constexpr uint32_t OPL940_DATA_SIZE = 0x1004;
constexpr uint32_t OPL940_CHIP_SLOT = 2048;
constexpr uint32_t OPL940_BUFF = 0x200000;
constexpr uint32_t OPL940_BUFF_SIZE = 0x1C418;
constexpr uint32_t OPL940_SUBMITTED = OPL940_BUFF + 0;
constexpr uint32_t OPL940_EXECUTED = OPL940_BUFF + 4;
constexpr uint32_t OPL940_MESSAGES = OPL940_BUFF + 8;
constexpr uint32_t OPL940_WRITEPOS = OPL940_BUFF + 0x10008;  // + 4 j
constexpr uint32_t OPL940_READPOS = OPL940_BUFF + 0x10010;   // + 4 j
constexpr uint32_t OPL940_RING = OPL940_BUFF + 0x10018;      // + 512 j
constexpr uint32_t OPL940_TL_TAB = OPL940_BUFF + 0x10418;
constexpr uint32_t OPL940_SIN_TAB = OPL940_BUFF + 0x16418;
constexpr uint32_t OPL940_FN_TAB = OPL940_BUFF + 0x1A418;    // + 4096 j
constexpr int OPL940_NUM_MESSAGES = 4096;
constexpr int OPL940_RING_SAMPLES = 256;
constexpr int OPL940_MAX_CHIPS = 2;

// Control registers of the second core (16-bit, offsets in the register window).
constexpr uint32_t OPL940_REG_PAUSE = 0x904;   // bit 0 set: runs
constexpr uint32_t OPL940_REG_RESET = 0x3B48;  // 0x83 held, 0x03 released

enum {
    OPLMSG_INIT = 0,
    OPLMSG_READ = 1,
    OPLMSG_WRITE = 2,
    OPLMSG_RENDER = 3,
    OPLMSG_TIMEROVER = 4,
    OPLMSG_RESET = 5,
    OPLMSG_SHUTDOWN = 6,
};

struct OPL940Message {
    int32_t type, chip, a, b;
};
static_assert(sizeof(OPL940Message) == 16, "OPL940Message size");

// What the stand-in core carries out the messages with: the real core runs
// its own program, ours the synthesizer the chip interface hands it before
// it maps the core's registers. Until then a running core takes no message.
struct Plat940Synth {
    int (*init)(int chips, int clock, int rate);
    void (*shutdown)(void);
    void (*reset)(int chip);
    int (*write)(int chip, int reg, int value);
    unsigned char (*read)(int chip, int port);
    int (*timerover)(int chip, int timer);
    void (*update)(int chip, int16_t *buffer, int frames);
};
void PLAT_940SetSynth(const Plat940Synth *synth);

// The memory device: a handle, or -1 when it does not open.
int PLAT_OpenPhysMem(void);
void PLAT_ClosePhysMem(int handle);
// A window onto physical memory: the same memory for the same address every
// time; NULL when mapping fails.
void *PLAT_MapPhysMem(int handle, uint32_t physaddr, uint32_t size);
// The second core's program file: the real file when the working directory
// has one, else a small built-in image; NULL when a test removed it.
FILE *PLAT_Open940Program(const char *name);

struct Plat940Record {
    bool memPresent;       // the memory device opens
    bool mapWorks;         // mapping succeeds
    bool programPresent;   // the program file is found
    int memOpens, memCloses, maps;
    int programOpens;
    // Read by the core thread while tests change them.
    std::atomic<bool> coreExecutes; // a running core carries out messages (false: it stalls)
    // Written by the core thread.
    std::atomic<int> coreStarts;   // times the core was seen released and running
    std::atomic<int> coreStops;
    std::atomic<bool> coreRunning;
    std::atomic<int> executed;     // messages carried out
    std::atomic<int> wakes;        // times the core thread woke from its sleep
};
extern Plat940Record plat940Record;

// Back to the defaults; the mappings stay (as the real ones do).
void PLAT_940Reset(void);
// The memory mapped for a physical address, or NULL; for tests.
void *PLAT_940Window(uint32_t physaddr);
// Waits until the core has carried out every posted message or ms passed;
// true when it caught up.
bool PLAT_940WaitIdle(int ms);

// The main core has written to the shared window or the control registers.
// The handheld's second core watches its mailbox by itself; ours sleeps
// until it is told.
void PLAT_940Notify(void);
// The main core has read samples: rings only when the core waits for room
// in a sample ring, so that reading what the core has finished does not
// wake it for nothing. Store the read position sequentially consistent
// before.
void PLAT_940NotifyRoom(void);
// The other way round: a count the core moves on each time it has done all
// it can (every message carried out, or the sample ring full), and a sleep
// of the main core until it moved on from seen or us microseconds passed.
// Read the count before looking at the window, so that what the core does
// after the look ends the sleep at once. The handheld's main core would
// look again after a pause; ours sleeps until it is answered.
uint32_t PLAT_940CoreSignal(void);
void PLAT_940AwaitCore(uint32_t seen, int us);
// True while the core has nothing it can do until the main core writes
// again: it sleeps and nothing was rung since it lay down (also when this
// process has no core). False while it works or waits for a processor.
bool PLAT_940CoreWaits(void);

#endif
