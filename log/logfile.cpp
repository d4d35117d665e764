#include "log/logfile.h"

#ifndef Q_OS_WIN
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

LogFile::~LogFile()
{
    close();
}

#ifdef Q_OS_WIN

bool LogFile::open(const QString &path)
{
    file.setFileName(path);
    return file.open(QIODevice::Append | QIODevice::Text);
}

bool LogFile::isOpen() const
{
    return file.isOpen();
}

bool LogFile::write(const QByteArray &data)
{
    return file.write(data) == data.size();
}

void LogFile::close()
{
    file.close();
}

#else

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

bool LogFile::write(const QByteArray &data)
{
    if (fd < 0)
        return false;
    const char *next = data.constData();
    qint64 left = data.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, next, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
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
