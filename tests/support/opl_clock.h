// A clock for the second-core interface's waits that counts only the pauses
// the interface makes between two looks at the core, and of those only the
// ones that end with the core waiting for the interface. A test whose output
// must be exact uses it, so that a machine too loaded to run the core's
// thread for a while does not make the interface give the core up: a pause
// the core spent working, or woken and waiting for a processor, is the
// machine's load and not the interface's wait. A core that is held or
// stalled sleeps, so its waits still run out. The bounds on the machine's
// own clock are timed by tests of their own.
#ifndef TEST_OPL_CLOCK_H
#define TEST_OPL_CLOCK_H

#if !QD_SECOND_GAME

#include <atomic>

#include "fmopl.h"
#include "plat_940.h"

inline std::atomic<int64_t> &PausedMicros()
{
    static std::atomic<int64_t> micros{0};
    return micros;
}

inline int64_t PausedNow()
{
    return PausedMicros().load();
}

inline void CountedPause(uint32_t seen, int us)
{
    PLAT_940AwaitCore(seen, us);
    if (PLAT_940CoreWaits())
        PausedMicros() += us;
}

inline void UseCountedPauses()
{
    OPL940_Clock = {PausedNow, CountedPause};
}

#endif

#endif
