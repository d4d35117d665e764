/*
 * Turns a debug.ini file into the settings and log paths of one writer. loadConfig() picks the
 * file, has the tag's section read, and derives the log paths only if that reading succeeded. Keys
 * are looked up through a helper that ignores letter case and turns malformed numbers into 0.
 * Paths are put together as native bytes, and the text members are decoded from them.
 */
#include "log/logconfig.h"

#include "log/logfile.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QStringList>
#include <QVariant>

namespace {

// The keys of one section, looked up without regard to letter case.
class SectionReader
{
public:
    // name: as LogConfig::settingsName() gives it.
    SectionReader(const QString &name, const QString &section)
        : settings(name, QSettings::IniFormat)
        , section(section)
        , keys(settings.allKeys())
    { }

    // Absent: defaultValue. Present but not a decimal whole number: 0.
    qint32 readSigned(const char *name, qint32 defaultValue)
    {
        const QVariant value = find(name);
        if (!value.isValid())
            return defaultValue;
        bool ok = false;
        const int number = value.toString().toInt(&ok, 10);
        // Malformed or out-of-range text gives 0, not the default: "MaxFiles=abc" yields 0, while
        // a missing MaxFiles yields 512.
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
    QVariant find(const char *name)
    {
        // Both places are filled in one call, so a "%2" within the tag stays as it is.
        QString key = QStringLiteral("%1/%2").arg(section, QLatin1String(name));
        // Like QSettings: leading slashes go, so an empty section is [General].
        while (key.startsWith(QLatin1Char('/')))
            key.remove(0, 1);
        // An exact match wins; otherwise the first key in allKeys() order that differs only in
        // case.
        if (settings.contains(key))
            return settings.value(key);
        for (const QString &candidate : qAsConst(keys)) {
            if (candidate.compare(key, Qt::CaseInsensitive) == 0)
                return settings.value(candidate);
        }
        return QVariant();
    }

    // Must stay declared before keys, whose initializer calls allKeys() on it.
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
    // A regular file under the root settles the choice, even if its DebugFlag then makes the load
    // fail; the executable's directory is tried only without such a file.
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

bool LogConfig::readConfigFile(const QString &path)
{
    return readNativeConfigFile(LogFile::encodeName(path));
}

bool LogConfig::readNativeConfigFile(const QByteArray &path)
{
    if (!LogFile::isFile(path))
        return false;

    QFile keeper; // holds what the reader's name needs, for as long as the reader reads
    SectionReader reader(settingsName(path, keeper), tag);
    // Tested before the first assignment, so a refused file leaves the earlier settings intact; a
    // missing DebugFlag counts as 0 and is refused too.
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
    // Independent of which file was read: settings found beside the executable still log under the
    // root when one is set.
    QByteArray root = findNativeRoot();
    if (root.isEmpty())
        root = LogFile::encodeName(executableDir());
    nativeLogDir = root;
    logDir = LogFile::decodeName(root);
    if (!LogFile::isDirectory(root))
        return false;

    // Root "/opt/p", tag "A" and file "a.log" give "/opt/p/log/A/a.log"; an empty tag gives
    // "/opt/p/log/a.log". The directory is not created here.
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
