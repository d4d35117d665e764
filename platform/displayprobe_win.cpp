/*
 * Both probes fail at once with a fixed reason and ignore their arguments, so answers keeps its
 * default of false.
 */
#include "platform/displayprobe.h"

DisplayProbe::Result DisplayProbe::x11(const char *, int)
{
    Result result;
    result.reason = "there are no X displays on this system";
    return result;
}

DisplayProbe::Result DisplayProbe::wayland(const char *, const char *, const char *, int)
{
    Result result;
    result.reason = "there are no Wayland compositors on this system";
    return result;
}
