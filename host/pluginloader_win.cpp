/*
 * Loads the plug-in with LoadLibraryExW under its full path and keeps that path for path(). A
 * handle stays only when resolveAll() succeeds, and a further load() is refused until unload() has
 * run.
 */
#include "host/pluginloader.h"

#include "host/hostsystem.h"

#include <windows.h>

#include <vector>

void *PluginLoader::symbol(const char *name) const
{
    return reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(m_handle), name));
}

bool PluginLoader::load(const std::string &path, std::string &error)
{
    if (m_handle) {
        error = "a plug-in is already loaded";
        return false;
    }
    // The full path: the libraries the plug-in needs (the toolkit's) are
    // looked for in its own folder first.
    const std::wstring given = HostSystem::toWide(path);
    std::vector<wchar_t> full(MAX_PATH);
    DWORD n;
    // On success n leaves out the NUL and is below the buffer size; when the buffer is too small,
    // n is the size needed. A path of 300 characters gives 301 for a buffer of 260, which grows to
    // 302, and then 300.
    while ((n = GetFullPathNameW(given.c_str(), DWORD(full.size()), full.data(), nullptr))
           >= full.size())
        full.resize(n + 1);
    const std::wstring fullPath = n > 0 ? std::wstring(full.data(), n) : given;
    const std::string printable = HostSystem::fromWide(fullPath);
    m_handle = LoadLibraryExW(fullPath.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!m_handle) {
        error = "cannot load " + printable + ": " + HostSystem::lastErrorText();
        return false;
    }
    std::string missing;
    if (!resolveAll(missing)) {
        error = printable + ": export " + missing + " not found";
        FreeLibrary(static_cast<HMODULE>(m_handle));
        m_handle = nullptr;
        return false;
    }
    m_path = printable;
    return true;
}

bool PluginLoader::unload(std::string &error)
{
    if (!m_handle)
        return true;
    // Cleared before FreeLibrary, which may unmap the code the pointers lead to.
    clear();
    const BOOL freed = FreeLibrary(static_cast<HMODULE>(m_handle));
    m_handle = nullptr;
    if (!freed) {
        error = "cannot unload the plug-in: " + HostSystem::errorText(GetLastError());
        return false;
    }
    return true;
}

std::string PluginLoader::defaultPath()
{
    const std::string dir = HostSystem::executableDirectory();
    // With the folder unknown the bare name is left, which load() completes with the current
    // directory.
    return dir.empty() ? std::string("papanel.dll") : dir + "\\papanel.dll";
}
