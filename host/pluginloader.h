#ifndef PAHOST_PLUGINLOADER_H
#define PAHOST_PLUGINLOADER_H

#include <papanel/hostinterface.h>

#include <string>

// Loads libpapanel.so with dlopen and looks up its exports.
class PluginLoader
{
public:
    PluginLoader() = default;
    ~PluginLoader();
    PluginLoader(const PluginLoader &) = delete;
    PluginLoader &operator=(const PluginLoader &) = delete;

    // Loads the library and resolves all six exports; on failure nothing stays
    // loaded and error says why.
    bool load(const std::string &path, std::string &error);
    // dlclose()s the library (which unloads the toolkit's application).
    bool unload(std::string &error);
    bool isLoaded() const { return m_handle != nullptr; }

    // The library to use when none is given: $PAPANEL_PLUGIN, else
    // libpapanel.so next to the executable or one folder up (a build tree),
    // else the installed library (found from the executable's folder the way
    // the install layout goes from its bin to its lib folder), else the path
    // of the build tree this program was built in.
    static std::string defaultPath();

    PaShowDialogFn showDialog = nullptr;
    PaCloseDialogFn closeDialog = nullptr;
    PaMoveDialogFn moveDialog = nullptr;
    PaSetStatusFn setStatus = nullptr;
    PaRegisterHostPointerFn registerHostPointer = nullptr;
    PaUnregisterHostPointerFn unregisterHostPointer = nullptr;

private:
    void clear();

    void *m_handle = nullptr;
};

#endif // PAHOST_PLUGINLOADER_H
