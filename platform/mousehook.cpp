// Included from its own folder so that the Windows half also builds on its
// own, without the project's include path.
#include "mousehook.h"

long MouseHook::bandRows(double ratio)
{
    if (!(ratio > 0))
        return bandHeight;
    return long(bandHeight * ratio + 0.5);
}

bool MouseHook::swallows(unsigned message, long y, bool overButton, long band)
{
    switch (message) {
    case LeftButtonDown:
    case LeftButtonUp:
        if (overButton)
            return false;
        return y < band;
    case RightButtonDown:
    case RightButtonUp:
    case MouseWheel:
        return y < band;
    default:
        return false;
    }
}

MouseHook::LResult MouseHook::process(Handle handle, bool overButton, long band, int code,
                                      WParam message, LParam data)
{
    if (code != 0)
        return callNext(handle, code, message, data);
    switch (message) {
    case MouseWheel:
    case RightButtonDown:
    case LeftButtonDown:
    case RightButtonUp:
    case LeftButtonUp:
        break;
    default:
        return callNext(handle, code, message, data);
    }
    const Record *record = reinterpret_cast<const Record *>(data);
    if (!record)
        return callNext(handle, code, message, data);

    const bool left = message == LeftButtonDown || message == LeftButtonUp;
    if (left && overButton) {
        callNext(handle, code, message, data);
        return 0;
    }
    if (swallows(unsigned(message), long(record->pt.y), overButton, band)) {
        callNext(handle, code, message, data);
        return 1;
    }
    return callNext(handle, code, message, data);
}
