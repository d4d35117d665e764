/*
 * Answers clock_gettime() with a frozen start reading plus one shared offset, so monotonic time
 * moves only through VirtualClock::advance(). The kernel is asked first, by system call, and its
 * answer is overwritten for the monotonic clocks; other clocks, such as the time of day, pass
 * through unchanged.
 */
#include "virtualclock.h"

#include <atomic>
#include <ctime>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

std::atomic<int64_t> &offsetNs()
{
    static std::atomic<int64_t> offset{0};
    return offset;
}

// The real clock's reading at the first call; the clocks start there.
int64_t startNs(clockid_t id, const struct timespec &now)
{
    // One slot for each clock, since their readings differ. -1 marks an unused slot, and the
    // exchange lets just the first reading in, even when threads race.
    static std::atomic<int64_t> start[4] = {{-1}, {-1}, {-1}, {-1}};
    const int slot = id == CLOCK_MONOTONIC ? 0 : id == CLOCK_MONOTONIC_RAW ? 1
            : id == CLOCK_MONOTONIC_COARSE ? 2 : 3;
    int64_t expected = -1;
    start[slot].compare_exchange_strong(expected, int64_t(now.tv_sec) * 1000000000 + now.tv_nsec);
    return start[slot].load();
}

bool isMonotonic(clockid_t id)
{
    return id == CLOCK_MONOTONIC || id == CLOCK_MONOTONIC_RAW || id == CLOCK_MONOTONIC_COARSE
            || id == CLOCK_BOOTTIME;
}

} // namespace

void VirtualClock::advance(int64_t ms)
{
    if (ms > 0)
        offsetNs() += ms * 1000000;
}

int64_t VirtualClock::offsetMs()
{
    return offsetNs() / 1000000;
}

int64_t VirtualClock::realMs()
{
    struct timespec ts;
    // The direct system call goes round the replacement below, which would return the frozen time.
    syscall(SYS_clock_gettime, CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Every caller of clock_gettime() in the process, the libraries included,
// resolves to this definition before the C library's.
extern "C" __attribute__((visibility("default"))) int clock_gettime(clockid_t id,
                                                                    struct timespec *ts)
{
    const int result = int(syscall(SYS_clock_gettime, id, ts));
    if (result == 0 && isMonotonic(id)) {
        const int64_t ns = startNs(id, *ts) + offsetNs().load();
        ts->tv_sec = time_t(ns / 1000000000);
        ts->tv_nsec = long(ns % 1000000000);
    }
    return result;
}

int64_t VirtualClock::timersMs()
{
    return offsetMs();
}
