/*
 * Loads the plug-in with dlopen and has resolveAll() look up its exports. After load() returns, a
 * set m_handle means that all six were found, so it decides whether load() may start and whether
 * unload() has work.
 */
#include "host/pluginloader.h"

#include "host/hostsystem.h"

#include <cstdlib>
#include <dlfcn.h>
#include <unistd.h>

void *PluginLoader::symbol(const char *name) const
{
    return dlsym(m_handle, name);
}

bool PluginLoader::load(const std::string &path, std::string &error)
{
    if (m_handle) {
        error = "a plug-in is already loaded";
        return false;
    }
    // Clears an older error, so that the text read below belongs to this dlopen.
    dlerror();
    // RTLD_NOW makes unresolved functions fail here and not at a first call later.
    m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char *why = dlerror();
        error = "cannot load " + path + (why ? std::string(": ") + why : std::string());
        return false;
    }
    std::string missing;
    if (!resolveAll(missing)) {
        error = path + ": export " + missing + " not found";
        dlclose(m_handle);
        m_handle = nullptr;
        return false;
    }
    m_path = path;
    return true;
}

bool PluginLoader::unload(std::string &error)
{
    if (!m_handle)
        return true;
    // The pointers go first, as they lead into code that dlclose may unmap.
    clear();
    const int r = dlclose(m_handle);
    // Reset even when dlclose failed, so the destructor does not close the handle a second time.
    m_handle = nullptr;
    if (r != 0) {
        const char *why = dlerror();
        error = std::string("dlclose failed") + (why ? std::string(": ") + why : std::string());
        return false;
    }
    return true;
}

std::string PluginLoader::defaultPath()
{
    if (const char *env = std::getenv("PAPANEL_PLUGIN")) {
        if (*env)
            return env;
    }
    const std::string dir = HostSystem::executableDirectory();
    if (!dir.empty()) {
        static const char *const candidates[] = {
                "/libpapanel.so",
                "/../libpapanel.so",
#ifdef PAHOST_INSTALLED_PLUGIN
                "/" PAHOST_INSTALLED_PLUGIN,
#endif
        };
        for (const char *candidate : candidates) {
            const std::string path = dir + candidate;
            if (access(path.c_str(), R_OK) == 0)
                return path;
        }
    }
#ifdef PAHOST_BUILD_PLUGIN
    return PAHOST_BUILD_PLUGIN;
#else
    // As the name has no slash, dlopen looks for it in the system's library search path.
    return "libpapanel.so";
#endif
}
