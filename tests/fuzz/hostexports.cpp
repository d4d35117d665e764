/*
 * Loads the plug-in with dlopen and looks up its six exports. Each step that fails leaves its
 * reason in failure and returns, so ok() must be checked before any export is called.
 */
#include "hostexports.h"

#include <QFile>

#include <dlfcn.h>

HostExports::HostExports(const QString &path)
{
    const QString file = path.isEmpty() ? QString::fromLocal8Bit(qgetenv("PAPANEL_PLUGIN")) : path;
    if (file.isEmpty()) {
        failure = QStringLiteral("no plug-in: set PAPANEL_PLUGIN to the built libpapanel.so");
        return;
    }
    // RTLD_NOW resolves the library's undefined functions here, so a missing one fails the load
    // instead of a later call.
    library = dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        // Read at once, because a further dl call may replace the message.
        failure = QString::fromLocal8Bit(dlerror());
        return;
    }
    auto *show = reinterpret_cast<ShowDialogFn>(dlsym(library, "ShowDialog"));
    closeDialog = reinterpret_cast<CloseDialogFn>(dlsym(library, "CloseDialog"));
    moveDialog = reinterpret_cast<MoveDialogFn>(dlsym(library, "MoveDialog"));
    setStatus = reinterpret_cast<SetStatusFn>(dlsym(library, "SetStatus"));
    registerPointer = reinterpret_cast<RegisterFn>(dlsym(library, "RegisterHostPointer"));
    unregisterPointer = reinterpret_cast<UnregisterFn>(dlsym(library, "UnregisterHostPointer"));
    if (!show || !closeDialog || !moveDialog || !setStatus || !registerPointer
        || !unregisterPointer) {
        failure = QStringLiteral("the library lacks one of the six exports");
        return;
    }
    // Assigned last, so showDialog is set here only when all six were found.
    showDialog = show;
}

HostExports::~HostExports()
{
    // The library stays loaded: the toolkit's application object and its
    // widgets may still refer to it until the process ends.
}
