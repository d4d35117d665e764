#include "util/utility.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QString>

bool Utility::makePath(const QString &path)
{
    if (path.isEmpty() || QFileInfo(path).isDir())
        return false;
    return QDir().mkpath(path);
}

QString Utility::dateString(const QDateTime &dateTime)
{
    return dateTime.toLocalTime().toString(QStringLiteral("yyyy-MM-dd"));
}

QString Utility::timeString(const QDateTime &dateTime)
{
    return dateTime.toLocalTime().toString(QStringLiteral("hh:mm::ss:zzz"));
}
