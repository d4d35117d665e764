// Included from its own folder so that the Windows half also builds on its
// own, without the project's include path.
#include "mousehook.h"

// Height alone decides, except that a left press or release over the button passes at any height;
// y equal to bandHeight is already outside.
bool MouseHook::swallows(unsigned message, long y, bool overButton)
{
    switch (message) {
    case LeftButtonDown:
    case LeftButtonUp:
        if (overButton)
            return false;
        return y < bandHeight;
    case RightButtonDown:
    case RightButtonUp:
    case MouseWheel:
        return y < bandHeight;
    default:
        return false;
    }
}

MouseHook::LResult MouseHook::process(Handle handle, bool overButton, int code, WParam message,
                                      LParam data)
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
    // Read as a Record only once the message is known to be one of the five handled above.
    const Record *record = reinterpret_cast<const Record *>(data);
    if (!record)
        return callNext(handle, code, message, data);

    const bool left = message == LeftButtonDown || message == LeftButtonUp;
    // The result of callNext() is dropped, so 0 goes back whatever it returned.
    if (left && overButton) {
        callNext(handle, code, message, data);
        return 0;
    }
    // callNext() still gets the event, but 1 replaces its result: nonzero is how a Windows mouse
    // hook withholds a message.
    if (swallows(unsigned(message), long(record->pt.y), overButton)) {
        callNext(handle, code, message, data);
        return 1;
    }
    return callNext(handle, code, message, data);
}
