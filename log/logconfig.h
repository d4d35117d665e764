#ifndef PAPANEL_LOGCONFIG_H
#define PAPANEL_LOGCONFIG_H

#include <QByteArray>
#include <QString>

class QFile;

// The settings of one log writer: found through the root variable (KYROOT or
// FEPROOT), read from the section named after the tag in "debug.ini", and the
// log directory and file derived from the same root.
//
// The root is kept as the bytes the environment holds, and the paths derived
// from it as native paths (see LogFile), so that a root the local encoding
// cannot represent still names its directory. The texts are their renderings.
//
// A load that fails keeps the values of the last successful one.
class LogConfig
{
public:
    LogConfig(const QString &tag, const QString &fileName, int useKyRoot);

    // Finds the root, chooses the file, reads the keys and derives the log
    // path. True only when every step succeeds.
    bool loadConfig();

    // The value of the selected root variable, last matching environment entry
    // winning; empty when there is none.
    QString findRoot() const;
    // The same as the environment holds it.
    QByteArray findNativeRoot() const;

    // Reads the keys of the tag's section from the INI file at path. Fails,
    // changing nothing, for an empty or missing path and when DebugFlag is not 1.
    bool readConfigFile(const QString &path);
    bool readNativeConfigFile(const QByteArray &path);

    // Derives logDir and logFilePath. Fails when the log root is not an
    // existing directory; logDir then holds the log root and logFilePath its
    // previous value.
    bool setupLogPath();

    // The host executable's directory; empty without an application object.
    static QString executableDir();

    // Fixed at construction.
    QString tag;
    QString fileName;
    int useKyRoot;

    // From the configuration file.
    qint32 maxFiles = 512;
    quint32 maxFileSize = 524288;
    qint32 debugLevel = 0;
    bool dataLog = false;
    qint32 onlyLogRtuNo = 0;
    qint32 dataLogType = 0;
    quint32 statisticsCount = 0;

    // Derived from the root.
    QString logDir;
    QString logFilePath;
    QByteArray nativeLogDir;
    QByteArray nativeLogFilePath;

private:
    // The name under which the settings reader, which takes text, reads the
    // file at the native path; keeper holds what that name needs, and must
    // outlive the reading.
    static QString settingsName(const QByteArray &path, QFile &keeper);
};

#endif // PAPANEL_LOGCONFIG_H
