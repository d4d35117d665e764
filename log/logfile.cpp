// File offsets and sizes are 64-bit in every build, so that a log file past
// 2 GiB can still be opened, measured and appended to by a 32-bit process.
#ifndef _FILE_OFFSET_BITS
#define _FILE_OFFSET_BITS 64
#endif

#include "log/logfile.h"

#ifndef Q_OS_WIN
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

LogFile::~LogFile()
{
    close();
}

#ifdef Q_OS_WIN

// Unbuffered, so that a failed write is known before the file is closed and
// nothing is left in a buffer to be written after the undo.
bool LogFile::open(const QString &path)
{
    file.setFileName(path);
    return file.open(QIODevice::Append | QIODevice::Text | QIODevice::Unbuffered);
}

bool LogFile::isOpen() const
{
    return file.isOpen();
}

bool LogFile::write(const QByteArray &data)
{
    if (!file.isOpen())
        return false;
    const qint64 before = file.size();
    if (file.write(data) == data.size())
        return true;
    file.resize(before);
    return false;
}

void LogFile::close()
{
    file.close();
}

#else

namespace {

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

} // namespace

// There is no separate text mode here: "\n" is the line end.
bool LogFile::open(const QString &path)
{
    close();
    const QByteArray name = QFile::encodeName(path);
    do {
        fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd >= 0;
}

bool LogFile::isOpen() const
{
    return fd >= 0;
}

// The writers of one file take turns, so the size read here is where the data
// goes.
bool LogFile::write(const QByteArray &data)
{
    if (fd < 0)
        return false;
    struct stat st;
    if (fstat(fd, &st) != 0)
        return false;
    const off_t before = st.st_size;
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
    return true;
}

void LogFile::close()
{
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

#endif
