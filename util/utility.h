#ifndef PAPANEL_UTILITY_H
#define PAPANEL_UTILITY_H

#include <QObject>

class QDateTime;
class QString;

// Path and time helpers of the log writer. Static only; never instantiated.
class Utility : public QObject
{
    Q_OBJECT

public:
    // Creates the directory and every missing parent when no directory exists
    // at path, and returns whether that worked. Returns false, doing nothing,
    // when the directory exists already, and for an empty path.
    static bool makePath(const QString &path);

    // The local date as "yyyy-MM-dd".
    static QString dateString(const QDateTime &dateTime);

    // The local time as "hh:mm::ss:zzz" (hours 00 to 23).
    static QString timeString(const QDateTime &dateTime);

private:
    Utility() = delete;
};

#endif // PAPANEL_UTILITY_H
