// Included from its own folder so that the Windows half also builds on its
// own, without the project's include path.
#include "mousehook.h"

MouseHook::Handle MouseHook::install(Procedure procedure)
{
    if (!procedure)
        return nullptr;
    return SetWindowsHookExW(WH_MOUSE_LL, procedure, nullptr, 0);
}

void MouseHook::remove(Handle handle)
{
    if (handle)
        UnhookWindowsHookEx(handle);
}

MouseHook::LResult MouseHook::callNext(Handle handle, int code, WParam message, LParam data)
{
    return CallNextHookEx(handle, code, message, data);
}
