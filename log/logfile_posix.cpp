// File offsets and sizes are 64-bit in every build, so that a log file past
// 2 GiB can still be opened, measured and appended to by a 32-bit process.
#ifndef _FILE_OFFSET_BITS
#define _FILE_OFFSET_BITS 64
#endif

#include "log/logfile.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// What a line needs to know of the file it opened.
struct OpenFileFacts
{
    bool regular = false;
    qint64 size = 0;
    quint64 device = 0; // as lstat() gives st_dev
    quint64 inode = 0;
};

// Where statx() is not to be had (an old kernel, a filter that refuses it),
// fstat() serves.
std::atomic<bool> statxMissing(false);

// Only the type, the size and the identity are asked for. Asking for the
// file's times as well, as fstat() does, makes a file system with fine-grained
// time stamps give the next write a new time stamp of its own, which is an
// inode update: on ext4 that costs a line about as much as its open.
bool describeOpenFile(int fd, OpenFileFacts &facts)
{
#ifdef STATX_TYPE
    if (!statxMissing.load(std::memory_order_relaxed)) {
        const unsigned int wanted = STATX_TYPE | STATX_SIZE | STATX_INO;
        struct statx st;
        if (statx(fd, "", AT_EMPTY_PATH, wanted, &st) != 0) {
            if (errno == ENOSYS || errno == EPERM)
                statxMissing.store(true, std::memory_order_relaxed);
        } else if ((st.stx_mask & wanted) == wanted) {
            facts.regular = S_ISREG(st.stx_mode);
            facts.size = qint64(st.stx_size);
            facts.device = quint64(makedev(st.stx_dev_major, st.stx_dev_minor));
            facts.inode = quint64(st.stx_ino);
            return true;
        }
    }
#endif
    struct stat st;
    if (fstat(fd, &st) != 0)
        return false;
    facts.regular = S_ISREG(st.st_mode);
    facts.size = qint64(st.st_size);
    facts.device = quint64(st.st_dev);
    facts.inode = quint64(st.st_ino);
    return true;
}

// Whether size more bytes fit in a file of length bytes under the process's
// file-size limit. Past the limit the system would raise SIGXFSZ, which ends
// the process unless the host handles it.
bool withinFileSizeLimit(off_t length, qint64 size)
{
    struct rlimit limit;
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return true;
    return length >= 0 && quint64(length) + quint64(size) <= quint64(limit.rlim_cur);
}

// Waits for the file's exclusive lock; a signal does not end the wait.
bool lockExclusive(int fd)
{
    int result;
    do {
        result = flock(fd, LOCK_EX);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

} // namespace

// There is no separate text mode here: "\n" is the line end. O_NONBLOCK keeps
// the open of a pipe planted at the path from waiting for a reader; on a
// regular file it changes nothing.
bool LogFile::open(const QByteArray &path)
{
    return openFile(path, O_CREAT);
}

bool LogFile::openExisting(const QByteArray &path)
{
    return openFile(path, 0);
}

qint64 LogFile::size() const
{
    return length;
}

// The lock is taken before the size, so that the size is the one the next
// write goes to: no other writer appends while it is held.
bool LogFile::openFile(const QByteArray &path, int create)
{
    close();
    do {
        fd = ::open(path.constData(),
                    O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | create,
                    0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    locked = lockExclusive(fd);
    OpenFileFacts facts;
    if (!describeOpenFile(fd, facts) || !facts.regular) {
        close();
        return false;
    }
    length = facts.size;
    fileDevice = facts.device;
    fileInode = facts.inode;
    return true;
}

bool LogFile::isOpen() const
{
    return fd >= 0;
}

bool LogFile::isLocked() const
{
    return fd >= 0 && locked;
}

bool LogFile::isAt(const QByteArray &path) const
{
    struct stat st;
    return fd >= 0 && !path.isEmpty() && lstat(path.constData(), &st) == 0
            && quint64(st.st_dev) == fileDevice && quint64(st.st_ino) == fileInode;
}

bool LogFile::write(const QByteArray &data)
{
    if (fd < 0)
        return false;
    if (data.isEmpty())
        return true;
    const off_t before = off_t(length);
    if (!withinFileSizeLimit(before, data.size()))
        return false;

    const char *next = data.constData();
    qint64 left = data.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, next, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // Undo the part that was written: no torn line, and the next one
            // starts on a line of its own.
            if (next != data.constData()) {
                while (ftruncate(fd, before) != 0 && errno == EINTR) { }
            }
            return false;
        }
        next += written;
        left -= written;
    }
    length += data.size();
    return true;
}

// The lock is let go before the close, not by it: a child that the host
// forked while the file was open (from another thread) shares the open file
// and would keep the lock with it for as long as it lives.
void LogFile::close()
{
    if (fd >= 0) {
        if (locked)
            flock(fd, LOCK_UN);
        ::close(fd);
        fd = -1;
    }
    locked = false;
}

bool LogFile::exists(const QByteArray &path)
{
    struct stat st;
    return !path.isEmpty() && lstat(path.constData(), &st) == 0;
}

qint64 LogFile::regularFileSize(const QByteArray &path)
{
    struct stat st;
    if (path.isEmpty() || lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return qint64(st.st_size);
}

bool LogFile::remove(const QByteArray &path)
{
    return !path.isEmpty() && unlink(path.constData()) == 0;
}

bool LogFile::rename(const QByteArray &from, const QByteArray &to)
{
    if (regularFileSize(from) < 0 || to.isEmpty())
        return false;
#ifdef RENAME_NOREPLACE
    if (renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
        // The file system cannot refuse to replace: check first.
#endif
    if (exists(to))
        return false;
    return ::rename(from.constData(), to.constData()) == 0;
}

bool LogFile::isFile(const QByteArray &path)
{
    struct stat st;
    return !path.isEmpty() && stat(path.constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool LogFile::isDirectory(const QByteArray &path)
{
    struct stat st;
    return !path.isEmpty() && stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Each missing directory on the way down is made; one that appears meanwhile
// (another writer) is as good.
bool LogFile::makeDirectories(const QByteArray &path)
{
    if (path.isEmpty())
        return false;
    if (isDirectory(path))
        return true;
    for (int slash = path.indexOf('/', 1); slash > 0; slash = path.indexOf('/', slash + 1)) {
        if (path.at(slash - 1) == '/')
            continue;
        const QByteArray parent = path.left(slash);
        if (mkdir(parent.constData(), 0777) != 0 && errno != EEXIST && !isDirectory(parent))
            return false;
    }
    if (mkdir(path.constData(), 0777) != 0 && errno != EEXIST)
        return false;
    return isDirectory(path);
}

QByteArray LogFile::encodeName(const QString &path)
{
    return QFile::encodeName(path);
}

QString LogFile::decodeName(const QByteArray &path)
{
    return QFile::decodeName(path);
}
