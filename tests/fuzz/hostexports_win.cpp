#include "hostexports.h"

#include <QDir>

#include <windows.h>

namespace {

template<typename Function> void resolve(HMODULE module, const char *name, Function &function)
{
    function = reinterpret_cast<Function>(reinterpret_cast<void *>(GetProcAddress(module, name)));
}

} // namespace

HostExports::HostExports(const QString &path)
    : HostLibrary()
{
    const QString file = path.isEmpty() ? qEnvironmentVariable("PAPANEL_PLUGIN") : path;
    if (file.isEmpty()) {
        failure = QStringLiteral("no plug-in: set PAPANEL_PLUGIN to the built papanel.dll");
        return;
    }
    // The libraries the plug-in needs (the toolkit's) are looked for in its
    // own folder first.
    const QString native = QDir::toNativeSeparators(file);
    const HMODULE module = LoadLibraryExW(reinterpret_cast<const wchar_t *>(native.utf16()),
                                          nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module) {
        failure = QStringLiteral("cannot load %1 (error %2)").arg(native).arg(GetLastError());
        return;
    }
    library = module;
    resolve(module, "ShowDialog", showDialog);
    resolve(module, "CloseDialog", closeDialog);
    resolve(module, "MoveDialog", moveDialog);
    resolve(module, "SetStatus", setStatus);
    resolve(module, "RegisterHostPointer", registerPointer);
    resolve(module, "UnregisterHostPointer", unregisterPointer);
    if (!hostLibraryComplete(this))
        failure = QStringLiteral("the library lacks one of the six exports");
}

HostExports::~HostExports()
{
    // The library stays loaded: the toolkit's application object and its
    // widgets may still refer to it until the process ends.
}
