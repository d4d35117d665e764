/*
 * Prints a description once when the process dies, from signal handlers or, under the address
 * sanitizer, from its death callback.
 */
#include "crashreport.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#if defined(__has_feature)
#  if __has_feature(address_sanitizer)
#    define PAPANEL_UNDER_ASAN 1
#  endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#  define PAPANEL_UNDER_ASAN 1
#endif

#if defined(PAPANEL_UNDER_ASAN)
extern "C" void __sanitizer_set_death_callback(void (*callback)(void));
#endif

namespace {

CrashReport::Describe describer = nullptr;

void describeOnce()
{
    static bool done = false;
    if (done || !describer)
        return;
    // Set before the call, so a crash inside the describer does not start it again.
    done = true;
    describer();
    std::fflush(stderr);
}

#if !defined(PAPANEL_UNDER_ASAN)
void onSignal(int signal)
{
    describeOnce();
    // With the default action restored, raising the signal again ends the process with its
    // original cause.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}
#endif

} // namespace

void CrashReport::install(Describe describe)
{
    describer = describe;
#if defined(PAPANEL_UNDER_ASAN)
    // The sanitizer handles the signals itself and calls back before it exits.
    __sanitizer_set_death_callback(&describeOnce);
#else
    for (int signal : {SIGSEGV, SIGFPE, SIGILL, SIGABRT})
        std::signal(signal, &onSignal);
#  ifdef SIGBUS // not on Windows
    std::signal(SIGBUS, &onSignal);
#  endif
#endif
}
