#include "host/pluginloader.h"

#include <cstdlib>
#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

namespace {

bool fileExists(const std::string &path)
{
    return !path.empty() && access(path.c_str(), R_OK) == 0;
}

std::string executableDirectory()
{
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return std::string();
    std::string path(buffer, size_t(n));
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

template<typename Function>
bool resolve(void *handle, const char *name, Function &function, std::string &error)
{
    dlerror();
    void *symbol = dlsym(handle, name);
    if (!symbol) {
        const char *why = dlerror();
        error = std::string("export ") + name + " not found" + (why ? std::string(": ") + why : "");
        return false;
    }
    function = reinterpret_cast<Function>(symbol);
    return true;
}

} // namespace

PluginLoader::~PluginLoader()
{
    std::string ignored;
    unload(ignored);
}

bool PluginLoader::load(const std::string &path, std::string &error)
{
    if (m_handle) {
        error = "a plug-in is already loaded";
        return false;
    }
    dlerror();
    m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char *why = dlerror();
        error = "cannot load " + path + (why ? std::string(": ") + why : std::string());
        return false;
    }
    if (!resolve(m_handle, "ShowDialog", showDialog, error)
        || !resolve(m_handle, "CloseDialog", closeDialog, error)
        || !resolve(m_handle, "MoveDialog", moveDialog, error)
        || !resolve(m_handle, "SetStatus", setStatus, error)
        || !resolve(m_handle, "RegisterHostPointer", registerHostPointer, error)
        || !resolve(m_handle, "UnregisterHostPointer", unregisterHostPointer, error)) {
        error = path + ": " + error;
        dlclose(m_handle);
        m_handle = nullptr;
        clear();
        return false;
    }
    return true;
}

bool PluginLoader::unload(std::string &error)
{
    if (!m_handle)
        return true;
    clear();
    const int r = dlclose(m_handle);
    m_handle = nullptr;
    if (r != 0) {
        const char *why = dlerror();
        error = std::string("dlclose failed") + (why ? std::string(": ") + why : std::string());
        return false;
    }
    return true;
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

std::string PluginLoader::defaultPath()
{
    if (const char *env = std::getenv("PAPANEL_PLUGIN")) {
        if (*env)
            return env;
    }
    const std::string dir = executableDirectory();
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
            if (fileExists(path))
                return path;
        }
    }
#ifdef PAHOST_BUILD_PLUGIN
    return PAHOST_BUILD_PLUGIN;
#else
    return "libpapanel.so";
#endif
}
