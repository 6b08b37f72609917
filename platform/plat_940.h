// Stand-in for the handheld's physical memory and its second processor core.
// "Physical memory" is ordinary memory kept for the life of the process; the
// "second core" is a thread of ours that watches the control registers in the
// mapped register window and, once released and running, carries out the
// messages of the shared-memory protocol with the in-process synthesizer.
// Nothing here opens a real device.
#ifndef PLAT_940_H
#define PLAT_940_H

#include <stdint.h>
#include <stdio.h>

#include <atomic>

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

#endif
