// The plug-in's exported functions and its load and unload routines. Nothing
// else of the library is visible to the host.
#define PAPANEL_BUILDING
#include <papanel/hostinterface.h>

#include "core/hostpointers.h"
#include "plugin/panelregistry.h"
#include "plugin/pluginlibrary.h"

#include <type_traits>

extern "C" {

// False comes back, with no panel created, when one of the four pointers is null or the process
// has no widget application.
PA_EXPORT PaBool PA_CDECL ShowDialog(const WindowPlacement *placement,
                                     const StationConfigBlock *stations,
                                     const ZoneConfigBlock *zones, const AudioConfigBlock *audio,
                                     int32_t hostContext)
{
    return PanelRegistry::instance().showDialog(placement, stations, zones, audio, hostContext);
}

// One call closes one panel, the oldest under the key: two panels opened with key 7 take two
// calls.
PA_EXPORT void PA_CDECL CloseDialog(int32_t key)
{
    PanelRegistry::instance().closeDialog(key);
}

PA_EXPORT void PA_CDECL MoveDialog(const WindowPlacement *placement)
{
    PanelRegistry::instance().moveDialog(placement);
}

// Unlike CloseDialog, this reaches every panel under the key.
PA_EXPORT void PA_CDECL SetStatus(int32_t key, const StatusRecord *status)
{
    PanelRegistry::instance().setStatus(key, status);
}

// The returned number is what goes into the handle fields of the station block's callbacks.
PA_EXPORT int32_t PA_CDECL RegisterHostPointer(const void *pointer)
{
    return HostPointers::registerPointer(pointer);
}

PA_EXPORT void PA_CDECL UnregisterHostPointer(int32_t handle)
{
    HostPointers::unregisterPointer(handle);
}

} // extern "C"

// The header's pointer types are those of the exports as defined here.
static_assert(std::is_same_v<decltype(&ShowDialog), PaShowDialogFn>);
static_assert(std::is_same_v<decltype(&CloseDialog), PaCloseDialogFn>);
static_assert(std::is_same_v<decltype(&MoveDialog), PaMoveDialogFn>);
static_assert(std::is_same_v<decltype(&SetStatus), PaSetStatusFn>);
static_assert(std::is_same_v<decltype(&RegisterHostPointer), PaRegisterHostPointerFn>);
static_assert(std::is_same_v<decltype(&UnregisterHostPointer), PaUnregisterHostPointerFn>);

#if defined(_WIN32)
#include <windows.h>

// Thread notifications also arrive here and are passed over; only the process ones load and
// unload.
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        PluginLibrary::load(instance);
    else if (reason == DLL_PROCESS_DETACH)
        PluginLibrary::unload();
    // Also returned when load() left the library inert: FALSE on attach would make the host's
    // LoadLibrary fail.
    return TRUE;
}
#else
// Runs before dlopen returns to the host. There is no module handle here, so load() gets null.
__attribute__((constructor)) static void papanelLoad()
{
    PluginLibrary::load(nullptr);
}

// Runs at dlclose or at process exit.
__attribute__((destructor)) static void papanelUnload()
{
    PluginLibrary::unload();
}
#endif
