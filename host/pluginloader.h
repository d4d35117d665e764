#ifndef PAHOST_PLUGINLOADER_H
#define PAHOST_PLUGINLOADER_H

#include <papanel/hostinterface.h>

#include <string>

// Loads the plug-in library and looks up its exports by name: dlopen and
// dlsym (pluginloader_posix.cpp), LoadLibrary and GetProcAddress
// (pluginloader_win.cpp).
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
    // Unloads the library (which ends the toolkit's application it created).
    bool unload(std::string &error);
    bool isLoaded() const { return m_handle != nullptr; }
    // The library as it was loaded: the path given (POSIX), its full path
    // (Windows).
    const std::string &path() const { return m_path; }

    // The library to use when none is given. POSIX: $PAPANEL_PLUGIN, else
    // libpapanel.so next to the executable or one folder up (a build tree),
    // else the installed library (found from the executable's folder the way
    // the install layout goes from its bin to its lib folder), else the path
    // of the build tree this program was built in. Windows: papanel.dll in
    // the executable's folder.
    static std::string defaultPath();

    PaShowDialogFn showDialog = nullptr;
    PaCloseDialogFn closeDialog = nullptr;
    PaMoveDialogFn moveDialog = nullptr;
    PaSetStatusFn setStatus = nullptr;
    PaRegisterHostPointerFn registerHostPointer = nullptr;
    PaUnregisterHostPointerFn unregisterHostPointer = nullptr;

private:
    // Looks up one export; null when the library lacks it.
    void *symbol(const char *name) const;
    // Resolves the six exports, naming the first that is missing.
    bool resolveAll(std::string &missing);
    void clear();

    void *m_handle = nullptr;
    std::string m_path;
};

#endif // PAHOST_PLUGINLOADER_H
