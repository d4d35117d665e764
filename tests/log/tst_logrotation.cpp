/*
 * Checks when a log file that has reached its size limit is renamed to a numbered copy, which
 * number it gets, and what happens when the rename cannot take place. A test writes a
 * configuration with its own limits into a temporary root, points KYROOT at it, and then logs
 * through a real Logger. Results are read back from disk and compared with the whole expected
 * content. The tests share the temporary directory and the environment variable, so configure()
 * comes before the Logger is constructed, and files are planted before the first write.
 */
#include "log/logger.h"
#include "logtestsupport.h"

#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <sys/types.h>
#endif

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
#ifdef Q_OS_UNIX
    void notARegularFile_data();
    void notARegularFile();
#endif

private:
    void configure(const QByteArray &extra);
    QString root() const { return tempDir->path() + "/root"; }
    QString logFile() const { return root() + "/log/TROT/rot.log"; }
    // The number is padded to at least three digits and never cut: 7 gives rot.log.007, 1000 would
    // give rot.log.1000.
    QString numbered(int n) const { return logFile() + QString(".%1").arg(n, 3, 10, QChar('0')); }
    QList<int> numberedPresent() const;

    std::unique_ptr<QTemporaryDir> tempDir;
};

// Qt Test calls this before each data row, not just once per test function, so numbered files left
// by one row cannot be counted in the next.
void TestLogRotation::init()
{
    LogTest::clearRoots();
    tempDir = std::make_unique<QTemporaryDir>();
    QVERIFY(tempDir->isValid());
}

void TestLogRotation::cleanup()
{
    // Deletes the directory with all its files. The Logger is a local of the test function, so it
    // is already destroyed by now.
    tempDir.reset();
    LogTest::clearRoots();
}

void TestLogRotation::configure(const QByteArray &extra)
{
    // extra is appended as it stands, so it must consist of whole lines, each ending in a newline.
    QVERIFY(LogTest::writeRootConfig(root(), tag, "DebugLevel=3\n" + extra));
    qputenv("KYROOT", root().toLocal8Bit());
}

// The list follows the order of the names, which is numeric order only while the numbers have
// equally many digits. The rows stay below 512, so the result can be compared directly with an
// ascending list.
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
    // The size before the write decides. At 99 of 100 bytes the 48 bytes of banner and message
    // take the file to 147, and it still stays in place.
    QTest::newRow("one byte short") << 99 << 100 << false;
    QTest::newRow("exactly full") << 100 << 100 << true;
    QTest::newRow("past full") << 101 << 100 << true;
    // An empty file is never full: MaxFileSize 0 rotates each file once it
    // holds something, and leaves no empty numbered file behind.
    QTest::newRow("empty file, MaxFileSize 0") << 0 << 0 << false;
    // A size of -1 means that no file is planted, unlike 0, which plants an empty one.
    QTest::newRow("no file, MaxFileSize 0") << -1 << 0 << false;
    QTest::newRow("one byte, MaxFileSize 0") << 1 << 0 << true;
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
    // The first gap is taken, not the number after the highest: with 000 and 002 present, 001 is
    // next.
    QTest::newRow("000 and 002 present") << 512 << QList<int>{0, 2} << 1 << QList<int>{0, 1, 2};
    QTest::newRow("all 512 present") << 512 << all512 << 0 << QList<int>{0};
    // When every number below MaxFiles is taken, those copies are deleted and numbering restarts
    // at 000. Here that covers 000 to 002, while 003 is out of range and keeps its content.
    QTest::newRow("all of 3 present, 003 outside")
            << 3 << QList<int>{0, 1, 2, 3} << 0 << QList<int>{0, 3};
    QTest::newRow("maxFiles 0") << 0 << QList<int>() << 0 << QList<int>{0};
    // With no number in range 000 is still tried, but an existing 000 is neither deleted nor
    // overwritten, so the log file stays where it is.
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
    // Each copy holds its own number, so the checks below can tell an untouched copy from a
    // replaced or moved one.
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
        // With target -1 no number is skipped, so every remaining copy must have kept its content.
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
    // The line is 49 bytes with its newline, one short of the limit of 50. Only the 40 bytes of
    // banner before it make the file full, so the second write rotates.
    logger.log1("first line, which with the banner fills the file");
    logger.log1("second");
    QCOMPARE(LogTest::readFile(numbered(0)),
             QByteArray("\n\n\n------- New log system start -------\n"
                        "first line, which with the banner fills the file\n"));
    QCOMPARE(LogTest::readFile(logFile()), QByteArray("second\n"));
}

#ifdef Q_OS_UNIX

// Entries planted at the log path and the numbered names:
//   full      a regular file of the ten bytes 0123456789, full at MaxFileSize 10
//   old       a regular file holding "old"
//   link      a symbolic link to the file "victim" beside the temporary root
//   dangling  a symbolic link to "missing", which does not exist
//   fifo      a named pipe nobody reads
// After one write each entry is described as "none", "link", "fifo" or
// "file:" and its content.
void TestLogRotation::notARegularFile_data()
{
    QTest::addColumn<int>("maxFileSize");
    QTest::addColumn<int>("maxFiles");
    QTest::addColumn<QStringList>("planted"); // name=kind, names relative to the log file
    QTest::addColumn<QStringList>("after");

    const QString line = "file:\n\n\n------- New log system start -------\nmessage\n";
    QTest::newRow("link at the log path")
            << 1000 << 512 << QStringList{"=link"} << QStringList{"=link", ".000=none"};
    QTest::newRow("dangling link at the log path")
            << 1000 << 512 << QStringList{"=dangling"} << QStringList{"=link", ".000=none"};
    // The victim is 49 bytes long: below the limit of 1000 in the first row, above the limit of 10
    // here. Its size must make no difference, as the link is neither written through nor renamed.
    QTest::newRow("link at the log path to a full file")
            << 10 << 512 << QStringList{"=link"} << QStringList{"=link", ".000=none"};
    // Opening a pipe for writing normally blocks until someone reads it, so this row also shows
    // that log1() returns.
    QTest::newRow("fifo at the log path")
            << 10 << 512 << QStringList{"=fifo"} << QStringList{"=fifo", ".000=none"};
    // A check that follows links would report this name as free, and a rename would then replace
    // the link. The link has to count as taken, which moves the copy to 001.
    QTest::newRow("dangling link at the first number")
            << 10 << 512 << QStringList{"=full", ".000=dangling"}
            << QStringList{"=" + line, ".000=link", ".001=file:0123456789", ".002=none"};
    QTest::newRow("link to a file at the first number")
            << 10 << 512 << QStringList{"=full", ".000=link"}
            << QStringList{"=" + line, ".000=link", ".001=file:0123456789", ".002=none"};
    QTest::newRow("all numbers taken, one of them a dangling link")
            << 10 << 2 << QStringList{"=full", ".000=dangling", ".001=old"}
            << QStringList{"=" + line, ".000=file:0123456789", ".001=none"};
    QTest::newRow("all numbers taken, a link to a file among them")
            << 10 << 2 << QStringList{"=full", ".000=old", ".001=link"}
            << QStringList{"=" + line, ".000=file:0123456789", ".001=none"};
}

// Nothing is followed: the line is dropped, or the rotation goes round the
// link; the files the links name are never created, written or renamed.
void TestLogRotation::notARegularFile()
{
    QFETCH(int, maxFileSize);
    QFETCH(int, maxFiles);
    QFETCH(QStringList, planted);
    QFETCH(QStringList, after);
    configure("MaxFileSize=" + QByteArray::number(maxFileSize)
              + "\nMaxFiles=" + QByteArray::number(maxFiles) + "\n");
    QVERIFY(QDir().mkpath(QFileInfo(logFile()).path()));
    const QString victim = tempDir->filePath("victim");
    const QString missing = tempDir->filePath("missing");
    const QByteArray victimContent = "victim's own content, longer than a full log file";
    QVERIFY(LogTest::writeFile(victim, victimContent));

    for (const QString &entry : qAsConst(planted)) {
        // The part before the first equals sign is a suffix: "=link" gives an empty one and so
        // means the log path itself, ".000=link" the first numbered name.
        const QString name = logFile() + entry.section('=', 0, 0);
        const QString kind = entry.section('=', 1);
        if (kind == "full")
            QVERIFY(LogTest::writeFile(name, fullContent));
        else if (kind == "old")
            QVERIFY(LogTest::writeFile(name, "old"));
        else if (kind == "link")
            QVERIFY(QFile::link(victim, name));
        else if (kind == "dangling")
            QVERIFY(QFile::link(missing, name));
        else if (kind == "fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(name).constData(), 0600), 0);
    }

    Logger logger(tag, logName, 1);
    logger.log1("message");

    auto describe = [](const QString &name) -> QString {
        struct stat st;
        // lstat looks at the entry itself, so a dangling link is described as "link" and not as
        // "none".
        if (::lstat(QFile::encodeName(name).constData(), &st) != 0)
            return "none";
        if (S_ISLNK(st.st_mode))
            return "link";
        // Pipes must be sorted out before the read below, which could block on one without a
        // writer.
        if (S_ISFIFO(st.st_mode))
            return "fifo";
        return "file:" + QString::fromLatin1(LogTest::readFile(name));
    };
    for (const QString &entry : qAsConst(after)) {
        const QString name = logFile() + entry.section('=', 0, 0);
        QCOMPARE(describe(name), entry.section('=', 1));
    }
    QCOMPARE(LogTest::readFile(victim), victimContent);
    QVERIFY(!QFileInfo::exists(missing));
    // System adds pipes and broken links to the listing, so a stray entry of those kinds beside
    // the root would show up too. The root itself is a directory and is not listed.
    QCOMPARE(QDir(tempDir->path()).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot),
             QStringList{"victim"});
}

#endif

QTEST_GUILESS_MAIN(TestLogRotation)
#include "tst_logrotation.moc"
