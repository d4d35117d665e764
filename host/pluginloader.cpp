/*
 * Fills the six function pointers from the library's exports and empties them again. The
 * platform's load() calls resolveAll() once it holds a handle and must itself release the library
 * when that fails; unload() calls clear().
 */
#include "host/pluginloader.h"

namespace {

template<typename Function>
void resolveOne(void *symbol, const char *name, Function &function, std::string &missing)
{
    function = reinterpret_cast<Function>(symbol);
    // Keeps the first missing name; later ones do not replace it.
    if (!symbol && missing.empty())
        missing = name;
}

} // namespace

PluginLoader::~PluginLoader()
{
    std::string ignored;
    unload(ignored);
}

bool PluginLoader::resolveAll(std::string &missing)
{
    missing.clear();
    resolveOne(symbol("ShowDialog"), "ShowDialog", showDialog, missing);
    resolveOne(symbol("CloseDialog"), "CloseDialog", closeDialog, missing);
    resolveOne(symbol("MoveDialog"), "MoveDialog", moveDialog, missing);
    resolveOne(symbol("SetStatus"), "SetStatus", setStatus, missing);
    resolveOne(symbol("RegisterHostPointer"), "RegisterHostPointer", registerHostPointer, missing);
    resolveOne(symbol("UnregisterHostPointer"), "UnregisterHostPointer", unregisterHostPointer,
               missing);
    if (missing.empty())
        return true;
    // Drops the pointers already found, since load() is about to release the library they point
    // into.
    clear();
    return false;
}

void PluginLoader::clear()
{
    showDialog = nullptr;
    closeDialog = nullptr;
    moveDialog = nullptr;
    setStatus = nullptr;
    registerHostPointer = nullptr;
    unregisterHostPointer = nullptr;
}
