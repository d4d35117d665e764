#ifndef PAPANEL_TESTS_FUZZ_VIRTUALCLOCK_H
#define PAPANEL_TESTS_FUZZ_VIRTUALCLOCK_H

#include <cstdint>

// The process's monotonic clock, made to stand still and to run only on
// request. Linking this into a test program replaces clock_gettime() for the
// whole process (the toolkit's timers, the panel's countdown and the GLib main
// loop alike), so a test lets seconds pass without waiting for them, and a
// random run does the same whatever the machine's speed: a timer fires only
// when the test moves the clock past it. Nothing may then wait for a timer
// in a blocking event loop. (On Windows the clocks cannot be replaced: there
// the timers run on real time, virtualclock_win.cpp.)
class VirtualClock
{
public:
    // Moves every monotonic clock of the process ms milliseconds ahead.
    static void advance(int64_t ms);
    // Milliseconds the clocks have been moved ahead so far.
    static int64_t offsetMs();
    // Milliseconds of the real monotonic clock, for measuring the test itself.
    static int64_t realMs();
    // Milliseconds of the clock the toolkit's timers and the panel's countdown
    // run on: the moved clock here, the real one on Windows.
    static int64_t timersMs();
};

#endif // PAPANEL_TESTS_FUZZ_VIRTUALCLOCK_H
