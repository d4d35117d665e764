/*
 * Implements the lock as flock() on a file inside a directory owned by this user. The constructor
 * finds or makes the directory, opens the file relative to it and keeps the descriptor only when
 * every check passes; otherwise it stays -1 and lock() returns false. lock() takes the in-process
 * mutex before the file lock, and unlock() lets them go in reverse order.
 */
#include "platform/namedmutex.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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
    // mkdir() also accepts a directory that was already there, whoever made it, so owner and mode
    // are checked on the opened descriptor.
    if (!isPrivateDirectory(fd, true)) {
        close(fd);
        return -1;
    }
    path = fallback;
    return fd;
}

} // namespace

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
    // Stays locked even when false is returned, which is why a failed lock() needs its unlock()
    // too.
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
    // The file lock goes first: a thread let in earlier would get flock() at once on the shared
    // descriptor, and LOCK_UN here would then drop its lock.
    if (m_held) {
        flock(m_fd, LOCK_UN);
        m_held = false;
    }
    m_threadLock.unlock();
}
