// File offsets and sizes are 64-bit in every build, so that a log file past
// 2 GiB can still be opened, measured and appended to by a 32-bit process.
#ifndef _FILE_OFFSET_BITS
#define _FILE_OFFSET_BITS 64
#endif

#include "log/logfile.h"

#include <QFile>

#ifdef Q_OS_WIN
#include <QDir>
#include <QFileInfo>

#include <windows.h>
#else
#include <cerrno>
#include <cstdio>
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
bool LogFile::open(const QByteArray &path)
{
    file.setFileName(QString::fromUtf8(path));
    const QFileInfo info(file.fileName());
    if (info.isSymLink() || (info.exists() && !info.isFile()))
        return false;
    return file.open(QIODevice::Append | QIODevice::Text | QIODevice::Unbuffered);
}

bool LogFile::openExisting(const QByteArray &path)
{
    if (!QFileInfo::exists(QString::fromUtf8(path)))
        return false;
    return open(path);
}

bool LogFile::isOpen() const
{
    return file.isOpen();
}

qint64 LogFile::size() const
{
    return file.size();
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

bool LogFile::exists(const QByteArray &path)
{
    const QFileInfo info(QString::fromUtf8(path));
    return info.exists() || info.isSymLink();
}

qint64 LogFile::regularFileSize(const QByteArray &path)
{
    const QFileInfo info(QString::fromUtf8(path));
    return info.isFile() && !info.isSymLink() ? info.size() : -1;
}

bool LogFile::remove(const QByteArray &path)
{
    return QFile::remove(QString::fromUtf8(path));
}

namespace {

// The path as the wide system functions take it at any length, as the
// toolkit's files have it: absolute, in the "\\?\" form.
std::wstring systemPath(const QByteArray &path)
{
    const std::wstring native = QDir::toNativeSeparators(QString::fromUtf8(path)).toStdWString();
    if (native.compare(0, 4, L"\\\\?\\") == 0 || native.compare(0, 4, L"\\\\.\\") == 0)
        return native;
    DWORD size = GetFullPathNameW(native.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return native;
    std::wstring full(size, L'\0');
    size = GetFullPathNameW(native.c_str(), size, &full[0], nullptr);
    if (size == 0 || size >= full.size())
        return native;
    full.resize(size);
    if (full.compare(0, 2, L"\\\\") == 0)
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

} // namespace

// A rename by the system alone: it refuses to replace a file that appeared at
// to meanwhile, and fails while another program holds the log open without
// sharing its deletion (a viewer), which leaves the log in place. The
// toolkit's rename would then copy the whole log to the new name and remove
// the copy again, on every line for as long as the viewer stays.
bool LogFile::rename(const QByteArray &from, const QByteArray &to)
{
    if (regularFileSize(from) < 0 || to.isEmpty() || exists(to))
        return false;
    return MoveFileExW(systemPath(from).c_str(), systemPath(to).c_str(), 0) != 0;
}

bool LogFile::isFile(const QByteArray &path)
{
    return !path.isEmpty() && QFileInfo(QString::fromUtf8(path)).isFile();
}

bool LogFile::isDirectory(const QByteArray &path)
{
    return !path.isEmpty() && QFileInfo(QString::fromUtf8(path)).isDir();
}

bool LogFile::makeDirectories(const QByteArray &path)
{
    if (path.isEmpty())
        return false;
    if (isDirectory(path))
        return true;
    return QDir().mkpath(QString::fromUtf8(path)) || isDirectory(path);
}

QByteArray LogFile::encodeName(const QString &path)
{
    return path.toUtf8();
}

QString LogFile::decodeName(const QByteArray &path)
{
    return QString::fromUtf8(path);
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

bool LogFile::openFile(const QByteArray &path, int create)
{
    close();
    do {
        fd = ::open(path.constData(),
                    O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | create, 0666);
    } while (fd < 0 && errno == EINTR);
    struct stat st;
    if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)))
        close();
    length = fd >= 0 ? qint64(st.st_size) : 0;
    return fd >= 0;
}

bool LogFile::isOpen() const
{
    return fd >= 0;
}

bool LogFile::write(const QByteArray &data)
{
    if (fd < 0)
        return false;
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

void LogFile::close()
{
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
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

#endif
