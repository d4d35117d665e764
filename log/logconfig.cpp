#include "log/logconfig.h"

#include "log/logfile.h"

#include <QCoreApplication>
#include <QSettings>
#include <QStringList>
#include <QVariant>

#ifdef Q_OS_WIN
#include <cwchar>
#include <windows.h>
#else
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

extern char **environ;
#endif

namespace {

// The keys of one section, looked up without regard to letter case.
class SectionReader
{
public:
    SectionReader(const QByteArray &path, const QString &section)
        : settings(settingsPath(path), QSettings::IniFormat)
        , section(section)
        , keys(settings.allKeys())
    { }

    ~SectionReader()
    {
#ifndef Q_OS_WIN
        if (fd >= 0)
            ::close(fd);
#endif
    }

    // Absent: defaultValue. Present but not a decimal whole number: 0.
    qint32 readSigned(const char *name, qint32 defaultValue)
    {
        const QVariant value = find(name);
        if (!value.isValid())
            return defaultValue;
        bool ok = false;
        const int number = value.toString().toInt(&ok, 10);
        return ok ? number : 0;
    }

    // As readSigned; a minus sign makes the value 0.
    quint32 readUnsigned(const char *name, quint32 defaultValue)
    {
        const QVariant value = find(name);
        if (!value.isValid())
            return defaultValue;
        bool ok = false;
        const uint number = value.toString().toUInt(&ok, 10);
        return ok ? number : 0;
    }

private:
    // The settings reader takes a text path. When the local encoding cannot
    // hold the native path, the reader is given the open file through the
    // process's descriptor directory instead (read once, at construction).
    // The reader caches files by path and takes one for unchanged while its
    // size and modification time are: a different file that comes to the same
    // descriptor number with the same size and time would be taken for the
    // first.
    QString settingsPath(const QByteArray &path)
    {
        const QString text = LogFile::decodeName(path);
#ifdef Q_OS_LINUX
        if (LogFile::encodeName(text) != path) {
            fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0)
                return QStringLiteral("/proc/self/fd/%1").arg(fd);
        }
#endif
        return text;
    }

    QVariant find(const char *name)
    {
        QString key = QStringLiteral("%1/%2").arg(section, QLatin1String(name));
        // Like QSettings: leading slashes go, so an empty section is [General].
        while (key.startsWith(QLatin1Char('/')))
            key.remove(0, 1);
        if (settings.contains(key))
            return settings.value(key);
        for (const QString &candidate : qAsConst(keys)) {
            if (candidate.compare(key, Qt::CaseInsensitive) == 0)
                return settings.value(candidate);
        }
        return QVariant();
    }

    int fd = -1; // initialised before settings, which uses it
    QSettings settings;
    QString section;
    QStringList keys;
};

} // namespace

LogConfig::LogConfig(const QString &tag, const QString &fileName, int useKyRoot)
    : tag(tag)
    , fileName(fileName)
    , useKyRoot(useKyRoot)
{ }

bool LogConfig::loadConfig()
{
    const QByteArray root = findNativeRoot();
    QByteArray path;
    if (!root.isEmpty()) {
        const QByteArray candidate = root + "/cfg/debug.ini";
        if (LogFile::isFile(candidate))
            path = candidate;
    }
    if (path.isEmpty()) {
        const QString directory = executableDir();
        if (!directory.isEmpty())
            path = LogFile::encodeName(directory) + "/debug.ini";
    }
    if (!readNativeConfigFile(path))
        return false;
    return setupLogPath();
}

QString LogConfig::findRoot() const
{
    return LogFile::decodeName(findNativeRoot());
}

// Every entry is looked at: the last one that matches wins.
//
// On Windows the process's own environment block is read, in UTF-16: the C
// library's copy of it is in the 8-bit code page, which cannot hold every
// path, and does not see a variable that the host sets through the system
// (or through a C library of its own) after the library's start-up.
QByteArray LogConfig::findNativeRoot() const
{
#ifdef Q_OS_WIN
    const wchar_t *prefix = useKyRoot ? L"KYROOT=" : L"FEPROOT=";
    const std::size_t prefixLength = std::wcslen(prefix);
    QString root;
    if (wchar_t *block = GetEnvironmentStringsW()) {
        for (const wchar_t *entry = block; *entry; entry += std::wcslen(entry) + 1) {
            if (std::wcsncmp(entry, prefix, prefixLength) == 0)
                root = QString::fromWCharArray(entry + prefixLength);
        }
        FreeEnvironmentStringsW(block);
    }
    return LogFile::encodeName(root);
#else
    const char *prefix = useKyRoot ? "KYROOT=" : "FEPROOT=";
    const std::size_t prefixLength = std::strlen(prefix);
    const char *root = nullptr;
    for (char **entry = environ; entry && *entry; ++entry) {
        if (std::strncmp(*entry, prefix, prefixLength) == 0)
            root = *entry + prefixLength;
    }
    return QByteArray(root);
#endif
}

bool LogConfig::readConfigFile(const QString &path)
{
    return readNativeConfigFile(LogFile::encodeName(path));
}

bool LogConfig::readNativeConfigFile(const QByteArray &path)
{
    if (!LogFile::isFile(path))
        return false;

    SectionReader reader(path, tag);
    if (reader.readSigned("DebugFlag", 0) != 1)
        return false;

    maxFiles = reader.readSigned("MaxFiles", 512);
    maxFileSize = reader.readUnsigned("MaxFileSize", 524288);
    debugLevel = reader.readSigned("DebugLevel", 0);
    dataLog = reader.readSigned("DataLog", 0) == 1;
    onlyLogRtuNo = reader.readSigned("OnlyLogRTUNo", 0);
    dataLogType = reader.readSigned("DataLogType", 0);
    statisticsCount = reader.readUnsigned("StatisticsCount", 0);
    return true;
}

bool LogConfig::setupLogPath()
{
    QByteArray root = findNativeRoot();
    if (root.isEmpty())
        root = LogFile::encodeName(executableDir());
    nativeLogDir = root;
    logDir = LogFile::decodeName(root);
    if (!LogFile::isDirectory(root))
        return false;

    QByteArray directory = root + "/log";
    if (!tag.isEmpty())
        directory += '/' + LogFile::encodeName(tag);
    nativeLogDir = directory;
    nativeLogFilePath = directory + '/' + LogFile::encodeName(fileName);
    logDir = LogFile::decodeName(nativeLogDir);
    logFilePath = LogFile::decodeName(nativeLogFilePath);
    return true;
}

QString LogConfig::executableDir()
{
    if (!QCoreApplication::instance())
        return QString();
    return QCoreApplication::applicationDirPath();
}
