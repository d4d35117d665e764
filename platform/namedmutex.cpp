#include "platform/namedmutex.h"
#include "platform/widename.h"

#include <cstdint>
#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Lock file names stay well below NAME_MAX.
const std::size_t maxPlainNameLength = 160;

bool isPlainByte(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'
            || c == '_' || c == '.';
}

std::uint64_t fnv1a(const std::string &text)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

#ifdef _WIN32

// The mutex's name as the system takes it. A name that has no wide form (it
// is empty or no UTF-8) is given the ASCII lock file name instead:
// CreateMutexW would make an unnamed mutex of an empty name, which no other
// object shares.
std::wstring kernelObjectName(const std::string &utf8)
{
    std::wstring wide = WideName::fromUtf8(utf8);
    if (wide.empty()) {
        const std::string plain = NamedMutex::lockFileName(utf8);
        wide.assign(plain.begin(), plain.end());
    }
    // A backslash would be read as a namespace separator ("Global\...").
    for (wchar_t &c : wide) {
        if (c == L'\\')
            c = L'_';
    }
    return wide;
}

#else

// A directory of this user that no one else may write to; with strict set,
// that no one else may read or enter either.
bool isPrivateDirectory(int fd, bool strict)
{
    struct stat st;
    const mode_t forbidden = strict ? mode_t(077) : mode_t(S_IWGRP | S_IWOTH);
    return fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid()
            && (st.st_mode & forbidden) == 0;
}

// Opens the directory that holds the lock files, or returns -1.
int openRuntimeDirectory(std::string &path)
{
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') {
        const int fd = open(runtime, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            if (isPrivateDirectory(fd, false)) {
                path = runtime;
                return fd;
            }
            close(fd);
        }
    }

    // The user's temporary directory, as TMPDIR names it, else /tmp.
    std::string base = "/tmp";
    const char *temporary = std::getenv("TMPDIR");
    if (temporary && temporary[0] == '/') {
        base = temporary;
        while (base.size() > 1 && base.back() == '/')
            base.pop_back();
        if (base == "/")
            base.clear();
    }
    const std::string fallback =
            base + "/papanel-" + std::to_string(static_cast<unsigned long>(geteuid()));
    if (mkdir(fallback.c_str(), 0700) != 0 && errno != EEXIST)
        return -1;
    const int fd = open(fallback.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (!isPrivateDirectory(fd, true)) {
        close(fd);
        return -1;
    }
    path = fallback;
    return fd;
}

#endif

} // namespace

std::string NamedMutex::lockFileName(const std::string &name)
{
    static const char hexDigits[] = "0123456789ABCDEF";
    std::string plain;
    plain.reserve(name.size());
    for (unsigned char c : name) {
        if (isPlainByte(c)) {
            plain += static_cast<char>(c);
        } else {
            plain += '%';
            plain += hexDigits[c >> 4];
            plain += hexDigits[c & 0x0f];
        }
    }
    if (plain.size() > maxPlainNameLength) {
        char hash[17];
        std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(fnv1a(name)));
        plain.resize(maxPlainNameLength);
        plain += '~';
        plain += hash;
    }
    // The prefix keeps the name from being "." or ".." or a hidden file.
    return "papanel-" + plain + ".lock";
}

#ifdef _WIN32

NamedMutex::NamedMutex(const std::string &name)
{
    const std::wstring wide = kernelObjectName(name);
    m_handle = CreateMutexW(nullptr, FALSE, wide.c_str());
}

NamedMutex::~NamedMutex()
{
    if (m_handle)
        CloseHandle(static_cast<HANDLE>(m_handle));
}

bool NamedMutex::isValid() const
{
    return m_handle != nullptr;
}

bool NamedMutex::lock()
{
    if (!m_handle)
        return false;
    const DWORD result = WaitForSingleObject(static_cast<HANDLE>(m_handle), INFINITE);
    return result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
}

void NamedMutex::unlock()
{
    // Fails harmlessly (not the owner) when the wait in lock() failed.
    if (m_handle)
        ReleaseMutex(static_cast<HANDLE>(m_handle));
}

#else

NamedMutex::NamedMutex(const std::string &name)
{
    std::string directory;
    const int dirFd = openRuntimeDirectory(directory);
    if (dirFd < 0)
        return;
    const std::string fileName = lockFileName(name);
    const int fd = openat(dirFd, fileName.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    close(dirFd);
    if (fd < 0)
        return;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
        close(fd);
        return;
    }
    m_fd = fd;
    m_lockFilePath = directory + '/' + fileName;
}

NamedMutex::~NamedMutex()
{
    if (m_fd >= 0)
        close(m_fd);
}

bool NamedMutex::isValid() const
{
    return m_fd >= 0;
}

bool NamedMutex::lock()
{
    m_threadLock.lock();
    m_held = false;
    if (m_fd < 0)
        return false;
    int result;
    do {
        result = flock(m_fd, LOCK_EX);
    } while (result != 0 && errno == EINTR);
    m_held = result == 0;
    return m_held;
}

void NamedMutex::unlock()
{
    if (m_held) {
        flock(m_fd, LOCK_UN);
        m_held = false;
    }
    m_threadLock.unlock();
}

#endif
