#include "log/logconfig.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStringList>
#include <QVariant>

namespace {

// The keys of one section, looked up without regard to letter case.
class SectionReader
{
public:
    SectionReader(const QString &path, const QString &section)
        : settings(path, QSettings::IniFormat)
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
    const QString root = findRoot();
    QString path;
    if (!root.isEmpty()) {
        const QString candidate = root + QLatin1String("/cfg/debug.ini");
        if (QFileInfo(candidate).isFile())
            path = candidate;
    }
    if (path.isEmpty()) {
        const QString directory = executableDir();
        if (!directory.isEmpty())
            path = directory + QLatin1String("/debug.ini");
    }
    if (!readConfigFile(path))
        return false;
    return setupLogPath();
}

QString LogConfig::findRoot() const
{
    const QString prefix = useKyRoot ? QStringLiteral("KYROOT=") : QStringLiteral("FEPROOT=");
    QString root;
    const QStringList environment = QProcess::systemEnvironment();
    for (const QString &entry : environment) {
        if (entry.startsWith(prefix, Qt::CaseSensitive))
            root = entry.mid(prefix.size());
    }
    return root;
}

bool LogConfig::readConfigFile(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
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
    QString root = findRoot();
    if (root.isEmpty())
        root = executableDir();
    logDir = root;
    if (root.isEmpty() || !QFileInfo(root).isDir())
        return false;

    logDir += QLatin1String("/log");
    if (!tag.isEmpty())
        logDir += QLatin1Char('/') + tag;
    logFilePath = logDir + QLatin1Char('/') + fileName;
    return true;
}

QString LogConfig::executableDir()
{
    if (!QCoreApplication::instance())
        return QString();
    return QCoreApplication::applicationDirPath();
}
