#include "platform/filelock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

void FileLock::release()
{
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
    m_path.clear();
}

namespace {

// Opens the regular file at path without following a link, creating it when
// it is missing; read-only when it is someone else's that this user may only
// read (flock needs no more). -1 on failure.
int openLockFile(const std::string &path, struct stat &st)
{
    const int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    int fd;
    do {
        fd = open(path.c_str(), O_RDWR | O_CREAT | flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0 && errno == EACCES) {
        do {
            fd = open(path.c_str(), O_RDONLY | flags);
        } while (fd < 0 && errno == EINTR);
    }
    if (fd < 0)
        return -1;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace

bool FileLock::lock(const std::string &path)
{
    if (path.empty())
        return false;
    // A file that was removed or replaced after it was opened is dropped and
    // the path opened again; a few rounds settle any race with a remover.
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (m_fd < 0 || path != m_path) {
            release();
            struct stat st;
            m_fd = openLockFile(path, st);
            if (m_fd < 0)
                return false;
            m_path = path;
            m_device = st.st_dev;
            m_inode = st.st_ino;
        }
        int result;
        do {
            result = flock(m_fd, LOCK_EX);
        } while (result != 0 && errno == EINTR);
        if (result != 0) {
            release();
            return false;
        }
        struct stat named;
        if (lstat(path.c_str(), &named) == 0 && named.st_dev == m_device && named.st_ino == m_inode)
            return true;
        release(); // closing drops the lock
    }
    return false;
}

void FileLock::unlock()
{
    if (m_fd >= 0)
        flock(m_fd, LOCK_UN);
}
