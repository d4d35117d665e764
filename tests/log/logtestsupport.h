#ifndef PAPANEL_LOGTESTSUPPORT_H
#define PAPANEL_LOGTESTSUPPORT_H

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QtGlobal>

// Small helpers shared by the log tests.
namespace LogTest {

inline bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(content) == content.size();
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// root/cfg/debug.ini with logging switched on for tag plus the extra lines.
inline bool writeRootConfig(const QString &root, const QString &tag, const QByteArray &extra)
{
    return writeFile(root + QLatin1String("/cfg/debug.ini"),
                     "[" + tag.toLatin1() + "]\nDebugFlag=1\n" + extra);
}

inline void clearRoots()
{
    qunsetenv("KYROOT");
    qunsetenv("FEPROOT");
    qunsetenv("kyroot");
}

} // namespace LogTest

#endif // PAPANEL_LOGTESTSUPPORT_H
