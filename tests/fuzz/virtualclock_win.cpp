#include "virtualclock.h"

#include <atomic>

#include <windows.h>

// Windows gives a program no way to put a clock of its own in place of the
// system's for the libraries it loads: the toolkit's timers and the panel's
// countdown run on the real clock there, and advance() only counts.

namespace {

std::atomic<int64_t> &offset()
{
    static std::atomic<int64_t> ms{0};
    return ms;
}

} // namespace

void VirtualClock::advance(int64_t ms)
{
    if (ms > 0)
        offset() += ms;
}

int64_t VirtualClock::offsetMs()
{
    return offset();
}

int64_t VirtualClock::realMs()
{
    return int64_t(GetTickCount64());
}

int64_t VirtualClock::timersMs()
{
    return realMs();
}
