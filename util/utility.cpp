#include "util/utility.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QString>

#include <QElapsedTimer>

#include <atomic>
#include <cstdio>
#include <ctime>

namespace {

// Re-reads the system's time zone at most once a second (it costs a file
// system look-up), so that a changed zone still shows within a second.
void refreshTimeZone()
{
    static std::atomic<qint64> lastRefresh(-1);
    static const QElapsedTimer clock = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    const qint64 now = clock.elapsed() / 1000;
    qint64 last = lastRefresh.load(std::memory_order_relaxed);
    if (last == now || !lastRefresh.compare_exchange_strong(last, now))
        return;
#ifdef Q_OS_WIN
    _tzset();
#else
    tzset();
#endif
}

// The local broken-down time of a moment, straight from the C library: the
// same conversion the toolkit makes, without the time zone lookups it repeats
// for every field. False before 1970 (where the toolkit applies no daylight
// saving time) and when the C library cannot represent the moment.
bool toLocal(const QDateTime &dateTime, std::tm *local, int *milliseconds)
{
    if (!dateTime.isValid())
        return false;
    const qint64 msecs = dateTime.toMSecsSinceEpoch();
    if (msecs < 0)
        return false;
    const qint64 seconds = msecs / 1000;
    const int millis = int(msecs % 1000);
    const std::time_t time = std::time_t(seconds);
    if (qint64(time) != seconds)
        return false;
    refreshTimeZone();
#ifdef Q_OS_WIN
    if (localtime_s(local, &time) != 0)
        return false;
#else
    if (!localtime_r(&time, local))
        return false;
#endif
    // Four-digit years only; the toolkit formats the others.
    if (local->tm_year < -1900 || local->tm_year > 9999 - 1900)
        return false;
    *milliseconds = millis;
    return true;
}

} // namespace

bool Utility::makePath(const QString &path)
{
    if (path.isEmpty() || QFileInfo(path).isDir())
        return false;
    return QDir().mkpath(path);
}

QString Utility::dateString(const QDateTime &dateTime)
{
    std::tm local;
    int millis;
    if (!toLocal(dateTime, &local, &millis))
        return dateTime.toLocalTime().toString(QStringLiteral("yyyy-MM-dd"));
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday);
    return QString::fromLatin1(text);
}

QString Utility::timeString(const QDateTime &dateTime)
{
    std::tm local;
    int millis;
    if (!toLocal(dateTime, &local, &millis))
        return dateTime.toLocalTime().toString(QStringLiteral("hh:mm::ss:zzz"));
    char text[48];
    std::snprintf(text, sizeof text, "%02d:%02d::%02d:%03d", local.tm_hour, local.tm_min,
                  local.tm_sec, millis);
    return QString::fromLatin1(text);
}
