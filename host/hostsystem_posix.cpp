/*
 * Provides file access through C stdio and the rest through POSIX calls, with reasons for failure
 * taken from errno where a call sets it. The program's folder comes from Linux's /proc.
 */
#include "host/hostsystem.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits.h>
#include <unistd.h>

bool HostSystem::readFile(const std::string &path, std::string &text, std::string &error)
{
    FILE *file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = path + ": cannot read the file: " + std::strerror(errno);
        return false;
    }
    text.clear();
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, n);
    // fread returns 0 at the end of the file and on an error alike; only ferror tells them apart,
    // and it must be asked before fclose.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        error = path + ": cannot read the file";
        return false;
    }
    return true;
}

bool HostSystem::replaceFile(const std::string &path, const std::string &text, std::string &error)
{
    // In the target's own folder, so that rename stays within one file system and replaces the
    // target in a single step.
    const std::string temporary = path + ".tmp";
    FILE *file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        error = temporary + ": " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // Closing flushes what stdio still buffers, so a full disk may show only here. It runs even
    // after a failed write, to release the file.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        error = temporary + ": write failed";
        std::remove(temporary.c_str());
        return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = path + ": " + std::strerror(errno);
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

void HostSystem::setEnvironment(const std::string &name, const std::string &value)
{
    setenv(name.c_str(), value.c_str(), 1);
}

std::string HostSystem::executableDirectory()
{
    char buffer[PATH_MAX];
    // readlink adds no terminating null, so the string is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return std::string();
    const std::string path(buffer, size_t(n));
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}
