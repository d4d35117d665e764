#include "log/logconfig.h"

#include "log/logfile.h"

#include <QFile>

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

extern char **environ;

// Every entry is looked at: the last one that matches wins.
QByteArray LogConfig::findNativeRoot() const
{
    const char *prefix = useKyRoot ? "KYROOT=" : "FEPROOT=";
    const std::size_t prefixLength = std::strlen(prefix);
    const char *root = nullptr;
    for (char **entry = environ; entry && *entry; ++entry) {
        if (std::strncmp(*entry, prefix, prefixLength) == 0)
            root = *entry + prefixLength;
    }
    return QByteArray(root);
}

// The settings reader takes a text path. When the local encoding cannot hold
// the native path, the reader is given the open file through the process's
// descriptor directory instead (read once, at construction). The reader
// caches files by path and takes one for unchanged while its size and
// modification time are: a different file that comes to the same descriptor
// number with the same size and time would be taken for the first.
QString LogConfig::settingsName(const QByteArray &path, QFile &keeper)
{
    const QString text = LogFile::decodeName(path);
#ifdef Q_OS_LINUX
    if (LogFile::encodeName(text) != path) {
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            if (keeper.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
                return QStringLiteral("/proc/self/fd/%1").arg(fd);
            ::close(fd);
        }
    }
#else
    Q_UNUSED(keeper);
#endif
    return text;
}
