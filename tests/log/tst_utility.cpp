/*
 * Runs Qt Test cases against Utility's time and date texts and its directory creation. Tables of
 * fixed local times pin down the exact format, then the same functions are compared with
 * QDateTime's own conversion under several TZ settings. That comparison changes the process-wide
 * time zone and puts it back at its end. The directory case works inside a temporary directory and
 * checks both the return value and what is on disk.
 */
#include "util/utility.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

#include <ctime>

// Directory creation and the log's date and time texts.
class TestUtility : public QObject
{
    Q_OBJECT

private slots:
    void timeString_data();
    void timeString();
    void dateString_data();
    void dateString();
    void convertsToLocalTime();
    void agreesWithToolkit_data();
    void agreesWithToolkit();
    void makePath();
};

void TestUtility::timeString_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("text");
    // Two colons separate minutes from seconds, and milliseconds are padded to three digits, so 42
    // becomes 042.
    QTest::newRow("morning") << QTime(9, 7, 5, 42) << "09:07::05:042";
    QTest::newRow("last millisecond") << QTime(23, 59, 59, 999) << "23:59::59:999";
    QTest::newRow("midnight") << QTime(0, 0, 0, 0) << "00:00::00:000";
    QTest::newRow("afternoon, 24-hour") << QTime(13, 30, 0, 5) << "13:30::00:005";
}

void TestUtility::timeString()
{
    QFETCH(QTime, time);
    QTEST(Utility::timeString(QDateTime(QDate(2024, 3, 15), time, Qt::LocalTime)), "text");
}

void TestUtility::dateString_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("text");
    QTest::newRow("last day of a year") << QDate(2023, 12, 31) << "2023-12-31";
    QTest::newRow("first day") << QDate(2024, 1, 1) << "2024-01-01";
    // The year is padded to four digits.
    QTest::newRow("small year") << QDate(987, 6, 5) << "0987-06-05";
}

void TestUtility::dateString()
{
    QFETCH(QDate, date);
    // Noon stays well away from midnight, where a clock change could move the date.
    QTEST(Utility::dateString(QDateTime(date, QTime(12, 0), Qt::LocalTime)), "text");
}

void TestUtility::convertsToLocalTime()
{
    const QDateTime local(QDate(2024, 7, 1), QTime(9, 7, 5, 42), Qt::LocalTime);
    // This is the same instant with different clock fields wherever local time is not UTC; the
    // texts must still show the local clock.
    const QDateTime utc = local.toUTC();
    QCOMPARE(Utility::timeString(utc), QString("09:07::05:042"));
    QCOMPARE(Utility::dateString(utc), QString("2024-07-01"));
}

void TestUtility::agreesWithToolkit_data()
{
    QTest::addColumn<QByteArray>("zone");
    // These are POSIX zone rules, which carry their own offsets and change dates. The sign counts
    // west of Greenwich, so CST-8 is eight hours ahead of UTC.
    const QList<QByteArray> zones{"UTC0", "CET-1CEST,M3.5.0,M10.5.0/3", "EST5EDT,M3.2.0,M11.1.0",
                                  "CST-8", "NZST-12NZDT,M9.5.0,M4.1.0/3"};
    for (const QByteArray &zone : zones)
        QTest::newRow(zone.constData()) << zone;
}

// Same text as the toolkit's own local conversion and formatting, across
// daylight saving changes, before 1970 and outside the four-digit years.
void TestUtility::agreesWithToolkit()
{
    QFETCH(QByteArray, zone);
    const QByteArray saved = qgetenv("TZ");
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    qputenv("TZ", zone);
    // The C library keeps its zone data until tzset() rereads TZ, hence a call after each change
    // of the variable.
    tzset();

    // Built after the zone is set, because the Qt::LocalTime entry depends on it. In the CET row,
    // 00:30 and 01:30 UTC on 27 October both read 02:30 locally, once on each side of the change.
    const QList<QDateTime> moments{
            QDateTime(QDate(2024, 3, 31), QTime(0, 59, 59, 999), Qt::UTC),
            QDateTime(QDate(2024, 3, 31), QTime(1, 0, 0, 0), Qt::UTC),
            QDateTime(QDate(2024, 10, 27), QTime(0, 30, 0, 1), Qt::UTC),
            QDateTime(QDate(2024, 10, 27), QTime(1, 30, 0, 2), Qt::UTC),
            QDateTime(QDate(2024, 11, 3), QTime(6, 30, 0, 3), Qt::UTC),
            QDateTime(QDate(2024, 4, 7), QTime(13, 59, 59, 999), Qt::UTC),
            QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59, 999), Qt::UTC),
            QDateTime(QDate(1900, 1, 1), QTime(0, 0, 0, 500), Qt::UTC),
            QDateTime(QDate(2038, 1, 19), QTime(3, 14, 8, 0), Qt::UTC),
            QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC),
            QDateTime(QDate(12000, 6, 1), QTime(12, 0, 0, 0), Qt::UTC),
            QDateTime(QDate(2024, 7, 1), QTime(9, 7, 5, 42), Qt::LocalTime),
            QDateTime(QDate(2024, 7, 1), QTime(9, 7, 5, 42), Qt::OffsetFromUTC, 3600),
    };
    for (const QDateTime &moment : moments) {
        const QDateTime local = moment.toLocalTime();
        // The rows name only the zone, so the message adds the moment and both texts.
        QVERIFY2(Utility::timeString(moment) == local.toString("hh:mm::ss:zzz"),
                 qPrintable(moment.toString(Qt::ISODateWithMs) + " " + Utility::timeString(moment)
                            + " " + local.toString("hh:mm::ss:zzz")));
        QCOMPARE(Utility::dateString(moment), local.toString("yyyy-MM-dd"));
    }

    if (hadZone)
        qputenv("TZ", saved);
    else
        qunsetenv("TZ");
    tzset();
}

void TestUtility::makePath()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    // Neither level exists yet, so one call has to create both.
    const QString deep = dir.filePath("one/two");
    QVERIFY(Utility::makePath(deep));
    QVERIFY(QFileInfo(deep).isDir());

    // Exists already: false, nothing changed.
    QVERIFY(QFile(deep + "/keep").open(QIODevice::WriteOnly));
    QVERIFY(!Utility::makePath(deep));
    // The file placed inside shows that the refused call did not empty or recreate the directory.
    QVERIFY(QFileInfo::exists(deep + "/keep"));
    QVERIFY(!Utility::makePath(dir.path()));

    // A file in the way: false.
    QVERIFY(!Utility::makePath(deep + "/keep/below"));
    // A null path is refused as well.
    QVERIFY(!Utility::makePath(QString()));
}

QTEST_GUILESS_MAIN(TestUtility)
#include "tst_utility.moc"
