#include "log/logger.h"
#include "logtestsupport.h"

#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const char tag[] = "TROT";
const char logName[] = "rot.log";
const QByteArray fullContent = "0123456789"; // MaxFileSize below is 10

} // namespace

// Numbered copies of a full log file.
class TestLogRotation : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void sizeRule_data();
    void sizeRule();
    void numbering_data();
    void numbering();
    void rotatedFileHasNoBanner();

private:
    void configure(const QByteArray &extra);
    QString root() const { return tempDir->path() + "/root"; }
    QString logFile() const { return root() + "/log/TROT/rot.log"; }
    QString numbered(int n) const { return logFile() + QString(".%1").arg(n, 3, 10, QChar('0')); }
    QList<int> numberedPresent() const;

    std::unique_ptr<QTemporaryDir> tempDir;
};

void TestLogRotation::init()
{
    LogTest::clearRoots();
    tempDir = std::make_unique<QTemporaryDir>();
    QVERIFY(tempDir->isValid());
}

void TestLogRotation::cleanup()
{
    tempDir.reset();
    LogTest::clearRoots();
}

void TestLogRotation::configure(const QByteArray &extra)
{
    QVERIFY(LogTest::writeRootConfig(root(), tag, "DebugLevel=3\n" + extra));
    qputenv("KYROOT", root().toLocal8Bit());
}

QList<int> TestLogRotation::numberedPresent() const
{
    QList<int> present;
    const QStringList names = QDir(QFileInfo(logFile()).path()).entryList(QDir::Files, QDir::Name);
    const QRegularExpression pattern("^rot\\.log\\.(\\d{3,})$");
    for (const QString &name : names) {
        const QRegularExpressionMatch match = pattern.match(name);
        if (match.hasMatch())
            present << match.captured(1).toInt();
    }
    return present;
}

void TestLogRotation::sizeRule_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("maxFileSize");
    QTest::addColumn<bool>("rotated");
    QTest::newRow("one byte short") << 99 << 100 << false;
    QTest::newRow("exactly full") << 100 << 100 << true;
    QTest::newRow("past full") << 101 << 100 << true;
    QTest::newRow("empty file, size 0") << 0 << 0 << true;
    QTest::newRow("no file") << -1 << 100 << false;
}

void TestLogRotation::sizeRule()
{
    QFETCH(int, size);
    QFETCH(int, maxFileSize);
    QFETCH(bool, rotated);
    configure("MaxFileSize=" + QByteArray::number(maxFileSize) + "\n");
    const QByteArray before(qMax(size, 0), 'x');
    if (size >= 0)
        QVERIFY(LogTest::writeFile(logFile(), before));

    Logger logger(tag, logName, 1);
    logger.log1("message");
    const QByteArray after = LogTest::readFile(logFile());
    const QByteArray written = "\n\n\n------- New log system start -------\nmessage\n";
    if (rotated) {
        QCOMPARE(LogTest::readFile(numbered(0)), before);
        QCOMPARE(after, written);
    } else {
        QVERIFY(!QFileInfo::exists(numbered(0)));
        QCOMPARE(after, before + written);
    }
}

void TestLogRotation::numbering_data()
{
    QTest::addColumn<int>("maxFiles");
    QTest::addColumn<QList<int>>("present");
    QTest::addColumn<int>("target"); // -1: the rename fails
    QTest::addColumn<QList<int>>("remaining");

    QList<int> all512;
    for (int n = 0; n < 512; ++n)
        all512 << n;

    QTest::newRow("none present") << 512 << QList<int>() << 0 << QList<int>{0};
    QTest::newRow("000 and 002 present") << 512 << QList<int>{0, 2} << 1 << QList<int>{0, 1, 2};
    QTest::newRow("all 512 present") << 512 << all512 << 0 << QList<int>{0};
    QTest::newRow("all of 3 present, 003 outside")
            << 3 << QList<int>{0, 1, 2, 3} << 0 << QList<int>{0, 3};
    QTest::newRow("maxFiles 0") << 0 << QList<int>() << 0 << QList<int>{0};
    QTest::newRow("maxFiles 0, 000 present") << 0 << QList<int>{0} << -1 << QList<int>{0};
    QTest::newRow("maxFiles negative, 000 present") << -5 << QList<int>{0} << -1 << QList<int>{0};
}

void TestLogRotation::numbering()
{
    QFETCH(int, maxFiles);
    QFETCH(QList<int>, present);
    QFETCH(int, target);
    QFETCH(QList<int>, remaining);

    configure("MaxFileSize=10\nMaxFiles=" + QByteArray::number(maxFiles) + "\n");
    QVERIFY(LogTest::writeFile(logFile(), fullContent));
    for (int n : qAsConst(present))
        QVERIFY(LogTest::writeFile(numbered(n), "old " + QByteArray::number(n)));

    Logger logger(tag, logName, 1);
    logger.log1("message");

    QCOMPARE(numberedPresent(), remaining);
    const QByteArray current = LogTest::readFile(logFile());
    if (target >= 0) {
        QCOMPARE(LogTest::readFile(numbered(target)), fullContent);
        QVERIFY(!current.startsWith(fullContent));
    } else {
        QVERIFY(current.startsWith(fullContent));
    }
    for (int n : qAsConst(remaining)) {
        if (n != target)
            QCOMPARE(LogTest::readFile(numbered(n)), "old " + QByteArray::number(n));
    }

    if (target < 0) {
        // Still full, still not renamed: it keeps growing.
        logger.log1("more");
        QVERIFY(LogTest::readFile(logFile()).endsWith("message\nmore\n"));
        QCOMPARE(numberedPresent(), remaining);
    }
}

// The banner belongs to the object, not to the file.
void TestLogRotation::rotatedFileHasNoBanner()
{
    configure("MaxFileSize=50\n");
    Logger logger(tag, logName, 1);
    logger.log1("first line, which with the banner fills the file");
    logger.log1("second");
    QCOMPARE(LogTest::readFile(numbered(0)),
             QByteArray("\n\n\n------- New log system start -------\n"
                        "first line, which with the banner fills the file\n"));
    QCOMPARE(LogTest::readFile(logFile()), QByteArray("second\n"));
}

QTEST_GUILESS_MAIN(TestLogRotation)
#include "tst_logrotation.moc"
