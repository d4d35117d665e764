/*
 * Drives a Logger against a root directory inside a temporary directory and compares the bytes it
 * leaves in the log file with a pattern or a literal text. The usual path is configure(), which
 * writes debug.ini and points KYROOT at the root, then constructing a Logger, calling it, and
 * reading the result through content(). The Logger is told no path: it finds the root through the
 * environment, so the environment must be set before the calls that depend on it. Qt Test feeds
 * the rows of a slot ending in _data to the slot of the same name without that ending. The tests
 * at the end use native file calls, because they deal with names, sizes and descriptors that the
 * portable classes hide.
 */
#include "log/logger.h"
#include "logtestsupport.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The tag names both the section in debug.ini and the directory below log/. logFile() and the ini
// texts written out in the tests repeat it, so they have to change together.
const char tag[] = "TLOG";
const char logName[] = "writer.log";

// These three are fragments of regular expressions that the tests join together, hence the doubled
// backslashes. They contain no capturing group, so a test that adds its own group can count on it
// being number 1.
const QString bannerPattern = QStringLiteral("\\n\\n\\n------- New log system start -------\\n");
const QString datePattern = QStringLiteral("Date: \\d\\d\\d\\d-\\d\\d-\\d\\d\\n");
// Matches a stamp such as [12:34::56:789], fifteen characters with a double colon in the middle.
const QString stampPattern = QStringLiteral("\\[\\d\\d:\\d\\d::\\d\\d:\\d\\d\\d\\]");

// The anchored pattern has to cover the whole text, so a stray banner, stamp or empty line before,
// between or after the expected ones fails the match. Latin-1 turns each byte into one character,
// so no byte is lost or merged on the way.
bool matches(const QByteArray &text, const QString &pattern)
{
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern))
            .match(QString::fromLatin1(text))
            .hasMatch();
}

using Operation = std::pair<QString, std::function<void(Logger &)>>;

// Every operation writes its own name in angle brackets.
std::vector<Operation> operations()
{
    // The digit in a name is the level the call is made at. The brackets make the later search
    // exact, as <log0> cannot be found inside another name. write4 is in no row of
    // levelRule_data(), so it must stay out of the file at each setting tried there.
    return {
            {"log0", [](Logger &l) { l.log0("<%s>", "log0"); }},
            {"log1", [](Logger &l) { l.log1("<%s>", "log1"); }},
            {"log2", [](Logger &l) { l.log2("<%s>", "log2"); }},
            {"log3", [](Logger &l) { l.log3("<%s>", "log3"); }},
            {"logReload0", [](Logger &l) { l.logReload0("<%s>", "logReload0"); }},
            {"logReload1", [](Logger &l) { l.logReload1("<%s>", "logReload1"); }},
            {"logReload2", [](Logger &l) { l.logReload2("<%s>", "logReload2"); }},
            {"logReload3", [](Logger &l) { l.logReload3("<%s>", "logReload3"); }},
            {"logTime0", [](Logger &l) { l.logTime0("<%s>", "logTime0"); }},
            {"logTime1", [](Logger &l) { l.logTime1("<%s>", "logTime1"); }},
            {"logTime2", [](Logger &l) { l.logTime2("<%s>", "logTime2"); }},
            {"logTime3", [](Logger &l) { l.logTime3("<%s>", "logTime3"); }},
            {"logTimeReload0", [](Logger &l) { l.logTimeReload0("<%s>", "logTimeReload0"); }},
            {"logTimeReload1", [](Logger &l) { l.logTimeReload1("<%s>", "logTimeReload1"); }},
            {"logTimeReload2", [](Logger &l) { l.logTimeReload2("<%s>", "logTimeReload2"); }},
            {"logTimeReload3", [](Logger &l) { l.logTimeReload3("<%s>", "logTimeReload3"); }},
            {"write0", [](Logger &l) { l.write("<write0>", 0, true, false); }},
            {"write2", [](Logger &l) { l.write("<write2>", 2, false, true); }},
            {"write3", [](Logger &l) { l.write("<write3>", 3, true, true); }},
            {"write4", [](Logger &l) { l.write("<write4>", 4, false, false); }},
            {"section1", [](Logger &l) { l.writeSection("<section1>", 1, false, false, false); }},
            {"at2", [](Logger &l) { l.writeAt("<at2>", 2, L"f.cpp", 1, true, false); }},
    };
}

} // namespace

// What the writer puts into the file and when.
class TestLogger : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init() before and cleanup() after each test function, and around each row of
    // one that has data, so no row sees the files of another.
    void init();
    void cleanup();

    // A _data slot only fills the table; it is not run as a test itself. Renaming one slot of such
    // a pair without the other separates the test from its rows.
    void levelRule_data();
    void levelRule();
    void firstTimedWrite();
    void firstPlainWrite();
    void bannerPerObject();
    void bannerClearedWhenOpenFails();
    void emptyBodies_data();
    void emptyBodies();
    void sectionLines();
    void sourceLines_data();
    void sourceLines();
    void disabledAtConstruction();
    void dataLogQuery_data();
    void dataLogQuery();
    void longTextIsCut();
    void hostTextIsNotAFormat();
    void reload0FormatLimit_data();
    void reload0FormatLimit();
    void nullFormat();
    void formattedTextEndsAtNul_data();
    void formattedTextEndsAtNul();
    void fileChangedBetweenLines_data();
    void fileChangedBetweenLines();
#ifdef Q_OS_UNIX
    void rootBytesNotInLocaleEncoding_data();
    void rootBytesNotInLocaleEncoding();
    void fileBeyondTwoGigabytes();
#endif
#ifdef Q_OS_LINUX
    void noDescriptorOfTheLogBetweenLines();
#endif

private:
    // A root whose debug.ini has the given lines after DebugFlag=1.
    void configure(const QByteArray &extra);
    // A directory below the temporary one, so it does not exist until a test makes it. Usable only
    // between init() and cleanup(), while tempDir is set.
    QString root() const
    {
        return tempDir->path() + "/root";
    }
    // Spelled out instead of being built from tag and logName, so the tests also pin down where
    // the writer puts its file.
    QString logFile() const
    {
        return root() + "/log/TLOG/writer.log";
    }
    // Reads the file anew at each call, mostly while the Logger still exists, so a line the writer
    // kept in a buffer would show up as missing.
    QByteArray content() const
    {
        return LogTest::readFile(logFile());
    }

    // Held by pointer so that each test gets a new directory; destroying the object deletes the
    // directory and what is in it.
    std::unique_ptr<QTemporaryDir> tempDir;
};

// The roots are cleared here as well as in cleanup(), so the first test starts in the same way as
// the later ones.
void TestLogger::init()
{
    LogTest::clearRoots();
    tempDir = std::make_unique<QTemporaryDir>();
    // A failure in init() makes Qt Test skip the test function, so no test runs without a
    // directory.
    QVERIFY(tempDir->isValid());
}

// The Loggers are local to the test functions and are gone by now, so the directory is removed
// with no writer left on it.
void TestLogger::cleanup()
{
    tempDir.reset();
    LogTest::clearRoots();
}

// The third constructor argument of Logger decides which variable counts: the tests that call
// configure() pass 1, which goes with the KYROOT set here, while 0 goes with FEPROOT.
void TestLogger::configure(const QByteArray &extra)
{
    QVERIFY(LogTest::writeRootConfig(root(), tag, extra));
    qputenv("KYROOT", root().toLocal8Bit());
}

// Each row lists all that must be let through at one DebugLevel. What is not listed must be
// refused, so a new entry in operations() needs a place in the rows whose level lets it write.
void TestLogger::levelRule_data()
{
    QTest::addColumn<int>("debugLevel");
    QTest::addColumn<QStringList>("written"); // operations, and qN for isLevelEnabled(N)

    QTest::newRow("0: level 0 only")
            << 0 << QStringList{"log0",   "logReload0", "logTime0", "logTimeReload0",
                                "write0", "q-1",        "q0"};
    // q4, q5 and q6 are absent, so isLevelEnabled() must answer false above the setting.
    QTest::newRow("3: levels 0 to 3") << 3
                                      << QStringList{"log0",
                                                     "log1",
                                                     "log2",
                                                     "log3",
                                                     "logReload0",
                                                     "logReload1",
                                                     "logReload2",
                                                     "logReload3",
                                                     "logTime0",
                                                     "logTime1",
                                                     "logTime2",
                                                     "logTime3",
                                                     "logTimeReload0",
                                                     "logTimeReload1",
                                                     "logTimeReload2",
                                                     "logTimeReload3",
                                                     "write0",
                                                     "write2",
                                                     "write3",
                                                     "section1",
                                                     "at2",
                                                     "q-1",
                                                     "q0",
                                                     "q1",
                                                     "q2",
                                                     "q3"};
    // This setting is not a threshold like 3: level 2 is written while levels 0, 1 and 3 are not,
    // and isLevelEnabled(6) itself must be false.
    QTest::newRow("6: level 2 only")
            << 6 << QStringList{"log2",   "logReload2", "logTime2", "logTimeReload2",
                                "write2", "at2",        "q2"};
    // Here the formatted writes and the query part ways: log0 still writes although q0 is missing,
    // which means isLevelEnabled(0) is false. write0 is refused as well, though its level is also
    // 0.
    QTest::newRow("negative: level-0 formatted writes only")
            << -1 << QStringList{"log0", "logReload0", "logTime0", "logTimeReload0", "q-1"};
}

// Runs all operations through one Logger into one file, then searches that file for each name,
// checking both that allowed text is there and that refused text is not.
void TestLogger::levelRule()
{
    QFETCH(int, debugLevel);
    QFETCH(QStringList, written);
    configure("DebugLevel=" + QByteArray::number(debugLevel) + "\n");

    Logger logger(tag, logName, 1);
    QVERIFY(logger.isEnabled());
    for (const Operation &operation : operations())
        operation.second(logger);

    const QByteArray text = content();
    for (const Operation &operation : operations()) {
        const bool expected = written.contains(operation.first);
        const bool found = text.contains("<" + operation.first.toLatin1() + ">");
        // The message names the operation, since all turns of the loop fail on this same line.
        QVERIFY2(found == expected, qPrintable(operation.first));
    }
    // Goes from below the lowest level to above the highest one the rows allow, so both ends of
    // the rule are covered.
    for (int level = -1; level <= 6; ++level) {
        const bool expected = written.contains(QString("q%1").arg(level));
        QVERIFY2(logger.isLevelEnabled(level) == expected, qPrintable(QString::number(level)));
    }
}

// The first stamped write brings the banner and a date line with it; the second adds its own line
// and nothing else.
void TestLogger::firstTimedWrite()
{
    configure("DebugLevel=3\n");
    Logger logger(tag, logName, 1);
    logger.logTime3("first %d", 1);
    // Taken before the second write, so that the first part can be shown to stay as it was and the
    // rest can be matched alone.
    const QByteArray first = content();
    QVERIFY2(matches(first, bannerPattern + datePattern + stampPattern + " : first 1\\n"),
             first.constData());

    // The 6 skips the characters of "Date: " and the 10 is the length of yyyy-MM-dd. Parsing
    // rejects a month such as 99, which datePattern would let through.
    const QDate date = QDate::fromString(
            QString::fromLatin1(first.mid(first.indexOf("Date: ") + 6, 10)), "yyyy-MM-dd");
    QVERIFY(date.isValid());
    // A difference of one day is accepted because midnight may pass between the write and this
    // comparison.
    QVERIFY(qAbs(date.daysTo(QDate::currentDate())) <= 1);

    logger.logTime3("second %s", "line");
    const QByteArray second = content();
    QVERIFY(second.startsWith(first));
    QVERIFY2(matches(second.mid(first.size()), stampPattern + " : second line\\n"),
             second.constData());
}

// The date line belongs to a first write that is stamped. When a plain line comes first it uses up
// the banner without a date, and the stamped line after it does not make up for that.
void TestLogger::firstPlainWrite()
{
    configure("DebugLevel=3\n");
    Logger logger(tag, logName, 1);
    logger.log3("plain");
    logger.logTime3("timed");
    logger.log2("plain again");
    const QByteArray text = content();
    QVERIFY2(matches(text, bannerPattern + "plain\\n" + stampPattern + " : timed\\nplain again\\n"),
             text.constData());
    QVERIFY(!text.contains("Date: "));
}

// Two writers on one file: each writes its own banner on its first write.
void TestLogger::bannerPerObject()
{
    configure("DebugLevel=3\n");
    // Both objects live at the same time and take turns, so the test also shows that each line
    // goes to the end of the file and overwrites nothing of the other's.
    Logger one(tag, logName, 1);
    Logger two(tag, logName, 1);
    one.logTime3("one a");
    // The banner of two appears in the middle of the file, and without a date, because its first
    // write is a plain one, whatever one has written before.
    two.log1("two a");
    one.logTime3("one b");
    two.logTime1("two b");
    const QByteArray text = content();
    QVERIFY2(matches(text,
                     bannerPattern + datePattern + stampPattern + " : one a\\n" + bannerPattern
                             + "two a\\n" + stampPattern + " : one b\\n" + stampPattern
                             + " : two b\\n"),
             text.constData());
}

// The banner is used up by the first attempt, not by the first success: "lost" cannot be stored,
// and the line that gets through later comes with its stamp alone.
void TestLogger::bannerClearedWhenOpenFails()
{
    configure("DebugLevel=3\n");
    // A file where the log directory should be: the directory cannot be made.
    QVERIFY(LogTest::writeFile(root() + "/log", "blocker"));
    Logger logger(tag, logName, 1);
    logger.logTime3("lost");
    QVERIFY(!QFileInfo::exists(logFile()));

    // With the blocker gone the writer makes the directory itself on the next line, so an earlier
    // failure does not stop the same object from writing.
    QVERIFY(QFile::remove(root() + "/log"));
    logger.logTime3("kept");
    const QByteArray text = content();
    QVERIFY2(matches(text, stampPattern + " : kept\\n"), text.constData());
}

void TestLogger::emptyBodies_data()
{
    // An index into the switch in emptyBodies(); 2 takes its default branch.
    QTest::addColumn<int>("operation");
    QTest::newRow("write with empty text") << 0;
    QTest::newRow("writeSection, no section, null text") << 1;
    QTest::newRow("writeAt with null text") << 2;
}

// Nothing but the pending banner; a second call adds nothing.
void TestLogger::emptyBodies()
{
    QFETCH(int, operation);
    configure("DebugLevel=3\n");
    Logger logger(tag, logName, 1);
    // Two turns on one object: the first leaves the banner and date, and the anchored match then
    // fails if the second adds even a bare newline or stamp.
    for (int i = 0; i < 2; ++i) {
        switch (operation) {
        case 0:
            logger.write(QString(), 1, true, false);
            break;
        case 1:
            logger.writeSection(nullptr, 1, false, true, true);
            break;
        default:
            logger.writeAt(nullptr, 1, L"x.cpp", 3, true, false);
            break;
        }
    }
    const QByteArray text = content();
    QVERIFY2(matches(text, bannerPattern + datePattern), text.constData());
}

void TestLogger::sectionLines()
{
    configure("DebugLevel=3\n");
    Logger logger(tag, logName, 1);
    // Uses up the banner with a plain line, so that no date line gets between the parts checked
    // below.
    logger.log0("start");
    logger.writeSection("plain text", 1, true, false, false);
    logger.writeSection("stamped text", 1, true, true, true);
    logger.writeSection(nullptr, 1, true, false, false);
    const QByteArray text = content();
    // The group captures the stamp of the section line and \1 demands the same one, to the
    // millisecond, before the text, so one call may use only one time for both lines. The last
    // call has a null text and leaves only the section line, with no empty line after it.
    QVERIFY2(matches(text,
                     bannerPattern + "start\\n    <<<< New Section >>>>\\nplain text\\n("
                             + stampPattern
                             + ") :     <<<< New Section >>>>\\n\\1 : stamped text\\n"
                             + "    <<<< New Section >>>>\\n"),
             text.constData());
}

// The expected column is a regular expression, hence the escaped parentheses. A stamp here is
// followed directly by the file name, without the " : " that other stamped lines have.
void TestLogger::sourceLines_data()
{
    QTest::addColumn<QString>("sourceFile"); // "<null>" for a null pointer
    QTest::addColumn<bool>("withTime");
    QTest::addColumn<QString>("expected");

    QTest::newRow("with file") << "main.cpp" << false << "main.cpp\\(42\\) : message\\n";
    QTest::newRow("with file, stamped")
            << "main.cpp" << true << stampPattern + "main.cpp\\(42\\) : message\\n";
    // A null and an empty file name give the same result: the line starts with the number in
    // parentheses.
    QTest::newRow("null file") << "<null>" << false << "\\(42\\) : message\\n";
    QTest::newRow("empty file, stamped") << "" << true << stampPattern + "\\(42\\) : message\\n";
}

void TestLogger::sourceLines()
{
    QFETCH(QString, sourceFile);
    QFETCH(bool, withTime);
    QFETCH(QString, expected);
    configure("DebugLevel=3\n");
    Logger logger(tag, logName, 1);
    logger.log0("start");
    // Kept in a variable because writeAt() gets a pointer into it, which has to stay valid during
    // the call.
    const std::wstring wide = sourceFile.toStdWString();
    // c_str() does not return null even for an empty string, so the null case needs the "<null>"
    // marker.
    logger.writeAt("message", 3, sourceFile == "<null>" ? nullptr : wide.c_str(), 42, withTime,
                   false);
    const QByteArray text = content();
    QVERIFY2(matches(text, bannerPattern + "start\\n" + expected), text.constData());
}

// Switch-"enabled" writes stay off for the object's life; reloading ones pick
// up a configuration as soon as it is there.
void TestLogger::disabledAtConstruction()
{
    // The root exists but has no debug.ini, so the Logger starts out disabled.
    QVERIFY(QDir().mkpath(root()));
    qputenv("KYROOT", root().toLocal8Bit());
    Logger logger(tag, logName, 1);
    QVERIFY(!logger.isEnabled());
    logger.logTime3("before");
    // Finds no configuration and must not use up the banner, which is still expected in front of
    // "after" below.
    logger.logTimeReload3("before");

    configure("DebugLevel=3\n");
    // The configuration is in place now, yet these two calls do not look for it and stay silent.
    // The next call does look and is the first to write.
    logger.logTime3("never");
    logger.log0("never");
    logger.logTimeReload3("after");
    const QByteArray text = content();
    QVERIFY2(matches(text, bannerPattern + datePattern + stampPattern + " : after\\n"),
             text.constData());

    // Switched off again: reloading writes stop. (A different size, so that
    // the settings reader cannot take the file for unchanged even when it is
    // rewritten within its time stamp resolution.)
    QVERIFY(LogTest::writeFile(root() + "/cfg/debug.ini", "[TLOG]\nDebugFlag=0\n"));
    logger.logTimeReload3("off");
    QCOMPARE(content(), text);
}

// The answer is true only for DataLog=1 together with DebugFlag=1; the value 2 does not count as
// on.
void TestLogger::dataLogQuery_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<bool>("dataLog");
    QTest::newRow("on") << QByteArray("[TLOG]\nDebugFlag=1\nDataLog=1\n") << true;
    QTest::newRow("other value") << QByteArray("[TLOG]\nDebugFlag=1\nDataLog=2\n") << false;
    QTest::newRow("logging off") << QByteArray("[TLOG]\nDebugFlag=0\nDataLog=1\n") << false;
}

void TestLogger::dataLogQuery()
{
    QFETCH(QByteArray, ini);
    // The file is written whole here because configure() puts DebugFlag=1 into it, which the last
    // row must not have.
    QVERIFY(LogTest::writeFile(root() + "/cfg/debug.ini", ini));
    qputenv("KYROOT", root().toLocal8Bit());
    Logger logger(tag, logName, 1);
    QTEST(logger.isDataLogEnabled(), "dataLog");
}

// Text beyond the buffer is dropped, but the line still gets its newline and the next line is not
// affected.
void TestLogger::longTextIsCut()
{
    configure("DebugLevel=3\n");
    Logger logger(tag, logName, 1);
    const QByteArray longText(300000, 'a');
    logger.log1("%s|%s", longText.constData(), "tail");
    logger.log1("%s", "next");
    const QByteArray text = content();
    // A run of 100 letters cannot occur in the banner, so this finds where the long text begins.
    const int start = text.indexOf(QByteArray(100, 'a'));
    QVERIFY(start > 0);
    // One byte of the buffer goes to the terminating NUL, which leaves formatBufferSize - 1
    // characters. The "|tail" lies beyond them and must not appear.
    const QByteArray expected = QByteArray(Logger::formatBufferSize - 1, 'a') + "\nnext\n";
    QCOMPARE(text.size() - start, expected.size());
    QVERIFY(text.mid(start) == expected);
}

void TestLogger::hostTextIsNotAFormat()
{
    configure("DebugLevel=3\n");
    Logger logger(tag, logName, 1);
    // Passed as an argument, this must reach the file unchanged. If the finished text were
    // formatted a second time, %% would shrink to % and the other items would be filled from
    // arguments that do not exist.
    const char hostText[] = "%s%n%x%%";
    logger.logTime3("%s", hostText);
    const QByteArray text = content();
    QVERIFY2(text.endsWith("] : %s%n%x%%\n"), text.constData());
}

// The limit is on the format string itself, counted without its NUL: 204799 bytes pass, and one
// more drops the line altogether instead of cutting it.
void TestLogger::reload0FormatLimit_data()
{
    QTest::addColumn<int>("formatLength");
    QTest::addColumn<bool>("written");
    QTest::newRow("204799 bytes") << 204799 << true;
    QTest::newRow("204800 bytes") << 204800 << false;
}

void TestLogger::reload0FormatLimit()
{
    QFETCH(int, formatLength);
    QFETCH(bool, written);
    configure("DebugLevel=3\n");
    Logger logger(tag, logName, 1);
    // The two characters of %s complete the requested length, and the empty argument makes them
    // vanish. A format of 204799 bytes therefore gives 204797 letters.
    const QByteArray format = QByteArray(formatLength - 2, 'b') + "%s";
    logger.logTimeReload0(format.constData(), "");
    const QByteArray text = content();
    // A refused format does not even produce the banner, so no file is created.
    QCOMPARE(QFileInfo::exists(logFile()), written);
    if (written)
        QVERIFY(text.endsWith(" : " + QByteArray(formatLength - 2, 'b') + "\n"));
}

// A null format counts as an empty text: the line is written and consists of its newline only. No
// stamp is involved, so the whole file can be compared literally.
void TestLogger::nullFormat()
{
    configure("DebugLevel=3\n");
    Logger logger(tag, logName, 1);
    logger.log0("x");
    logger.log3(nullptr);
    QCOMPARE(content(), QByteArray("\n\n\n------- New log system start -------\nx\n\n"));
}

// Printing 0 with %c puts a NUL in the middle of the text. "a%cb" thus becomes a, NUL, b, of which
// only a may reach the file; a text that starts with NUL gives an empty line.
void TestLogger::formattedTextEndsAtNul_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("log3 a%cb") << 0 << QByteArray("a\n");
    QTest::newRow("logTime3 %s%c%s") << 1 << QByteArray(" : x\n");
    QTest::newRow("log1 starting with NUL") << 2 << QByteArray("next\n\n");
}

// The formatted text is the C string up to its first NUL.
void TestLogger::formattedTextEndsAtNul()
{
    QFETCH(int, operation);
    QFETCH(QByteArray, expected);
    configure("DebugLevel=3\n");
    Logger logger(tag, logName, 1);
    // Takes the banner and supplies a known line in front, so that the empty line of the third row
    // can be recognized as "next\n\n".
    logger.log0("next");
    switch (operation) {
    case 0:
        logger.log3("a%cb", 0);
        break;
    case 1:
        logger.logTime3("%s%c%s", "x", 0, "y");
        break;
    default:
        logger.log1("%c%s", 0, "after");
        break;
    }
    const QByteArray text = content();
    // Percent encoding keeps the message readable if a NUL did get into the file, where a plain C
    // string would stop.
    QVERIFY2(text.endsWith(expected), text.toPercentEncoding(" :[]").constData());
    QVERIFY(!text.contains('\0'));
    QVERIFY(!text.contains("b\n") && !text.contains("y\n") && !text.contains("after"));
    // The buffer is clear again: a shorter text after a longer one.
    logger.log3("%s", "z");
    // Requiring "z" directly after the earlier line shows that nothing of the longer text is left
    // over.
    QVERIFY(content().endsWith(expected + "z\n"));
}

// No row expects a second banner, since the object has used its own with "first", even where the
// file is created anew.
void TestLogger::fileChangedBetweenLines_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QByteArray>("expected"); // at the log path after the second line
    QTest::newRow("removed") << "remove" << QByteArray("second\n");
    QTest::newRow("renamed away") << "rename" << QByteArray("second\n");
    QTest::newRow("replaced by another file") << "replace" << QByteArray("other\nsecond\n");
    // The second line must start at offset 0. A writer that kept its old position would leave a
    // gap of zero bytes in front of it.
    QTest::newRow("emptied") << "truncate" << QByteArray("second\n");
}

// Someone else changes what the log path names between two lines of one
// writer: the second line goes to the end of the file the path names then,
// created when there is none, and nothing more reaches the old file.
void TestLogger::fileChangedBetweenLines()
{
    QFETCH(QString, change);
    QFETCH(QByteArray, expected);
    configure("DebugLevel=3\n");
    Logger logger(tag, logName, 1);
    logger.log1("first");
    const QByteArray firstLines = "\n\n\n------- New log system start -------\nfirst\n";
    QCOMPARE(content(), firstLines);

    const QString aside = logFile() + ".aside";
    if (change == "remove") {
        QVERIFY(QFile::remove(logFile()));
    } else if (change == "rename") {
        QVERIFY(QFile::rename(logFile(), aside));
    } else if (change == "replace") {
        // Written while the log file still exists, so it is certainly a different file and not the
        // old one under the same name. The old one is removed first because QFile::rename() does
        // not overwrite.
        QVERIFY(LogTest::writeFile(aside, "other\n"));
        QVERIFY(QFile::remove(logFile()));
        QVERIFY(QFile::rename(aside, logFile()));
    } else {
        // ReadWrite keeps the content on opening, so resize() does the emptying. The file is
        // closed at the end of this block, before the second line is written.
        QFile file(logFile());
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.resize(0));
    }
    logger.log1("second");
    QCOMPARE(content(), expected);
    // Only after a rename does the old file still have a name under which it can be checked for
    // later additions.
    if (change == "rename")
        QCOMPARE(LogTest::readFile(aside), firstLines);
}

#ifdef Q_OS_UNIX

namespace {

// Takes the path as bytes, because a name that does not survive decoding cannot be passed through
// QString. An existing directory counts as failure.
bool makeDirectory(const QByteArray &path)
{
    return ::mkdir(path.constData(), 0700) == 0;
}

// A short write counts as failure. close() comes first in the condition, so the descriptor is
// released whether or not the write succeeded.
bool writeNative(const QByteArray &path, const QByteArray &content)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, content.constData(), size_t(content.size())) == content.size();
    return ::close(fd) == 0 && ok;
}

// Removes a tree whose names the toolkit cannot spell.
void removeNative(const QByteArray &path)
{
    ::nftw(
            path.constData(),
            [](const char *name, const struct stat *, int, struct FTW *) { return ::remove(name); },
            16, FTW_DEPTH | FTW_PHYS);
}

// A file that cannot be opened gives an empty array, just like an empty file, so callers have to
// match against text that must be present.
QByteArray readNative(const QByteArray &path)
{
    QByteArray content;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return content;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
        content.append(buffer, int(got));
    ::close(fd);
    return content;
}

} // namespace

// None of these names is valid UTF-8. A hex escape runs as far as hex digits follow, so the letter
// after it matters: the s after \xe9 and the y after \x80 end it.
void TestLogger::rootBytesNotInLocaleEncoding_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("useKyRoot");
    QTest::newRow("Latin-1 e acute, KYROOT") << QByteArray("r\xe9seau") << 1;
    QTest::newRow("lone continuation byte, FEPROOT") << QByteArray("x\x80y") << 0;
    QTest::newRow("GB18030 text") << QByteArray("\xc8\xd5\xd6\xbe") << 1;
}

// A root is the bytes the environment holds, whatever the locale makes of
// them: its configuration is read, its log is written and rotated.
void TestLogger::rootBytesNotInLocaleEncoding()
{
    QFETCH(QByteArray, name);
    QFETCH(int, useKyRoot);
    // Joined as bytes; going through QString would already change the name that the test is about.
    const QByteArray root = QFile::encodeName(tempDir->path()) + '/' + name;
    QVERIFY(QFile::encodeName(QFile::decodeName(root)) != root); // really not decodable
    // Set up before the first directory is made, so the tree is also removed when a check returns
    // early. The Logger is declared later and therefore destroyed before the guard runs.
    const auto removeRoot = qScopeGuard([&root] { removeNative(root); });
    QVERIFY(makeDirectory(root));
    QVERIFY(makeDirectory(root + "/cfg"));
    // At a limit of 60 the first write makes the file full: 40 bytes of banner, 17 of date line
    // and 24 of stamped text are 81. The second write therefore moves it to .000 and starts a new
    // file.
    QVERIFY(writeNative(root + "/cfg/debug.ini",
                        "[TLOG]\nDebugFlag=1\nDebugLevel=3\nMaxFileSize=60\n"));
    qputenv(useKyRoot ? "KYROOT" : "FEPROOT", root);

    Logger logger(tag, logName, useKyRoot);
    QVERIFY(logger.isEnabled());
    QCOMPARE(logger.configuration().debugLevel, 3);
    // This compares decoded names, which can be alike for different bytes; the native reads below
    // show that the right directory was used.
    QVERIFY(QFile::decodeName(root) == logger.findRoot());
    logger.logTime3("first");
    logger.logTime3("second");
    const QByteArray path = root + "/log/TLOG/writer.log";
    QVERIFY2(matches(readNative(path + ".000"),
                     bannerPattern + datePattern + stampPattern + " : first\n"),
             readNative(path + ".000").constData());
    QVERIFY2(matches(readNative(path), stampPattern + " : second\n"), readNative(path).constData());
    QVERIFY(logger.isLevelEnabled(3));
}

// Offsets past 2 GiB, as a 32-bit build must handle them too.
void TestLogger::fileBeyondTwoGigabytes()
{
    // The limit must lie above the prepared size of 2147483653, or the write would rotate the file
    // instead of extending it. It does not fit a signed 32-bit number.
    configure("DebugLevel=3\nMaxFileSize=4000000000\n");
    QVERIFY(QDir().mkpath(QFileInfo(logFile()).path()));
    // The cast comes before the shift, because 1 << 31 does not fit an int of 32 bits.
    const qint64 size = (qint64(1) << 31) + 5;
    {
        // Extending an empty file normally takes up no space for the part never written. The inner
        // block closes it before the Logger comes in.
        QFile file(logFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (!file.resize(size))
            QSKIP("The file system here cannot hold a sparse file past 2 GiB");
    }
    Logger logger(tag, logName, 1);
    logger.log3("beyond");
    QFile file(logFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray tail = "\n\n\n------- New log system start -------\nbeyond\n";
    // The growth must be exactly the length of the new text. Seeking to the old end then avoids
    // reading the two gigabytes before it.
    QCOMPARE(file.size(), size + tail.size());
    QVERIFY(file.seek(size));
    QCOMPARE(file.readAll(), tail);
    file.close();
    QVERIFY(QFile::remove(logFile())); // give the space back at once
}

#endif

#ifdef Q_OS_LINUX

namespace {

// This process's open descriptors; with directory, those of files in it.
int openDescriptors(const QString &directory = QString())
{
    // The links in /proc/self/fd show resolved paths, so the directory has to be resolved too. It
    // must exist, since otherwise the prefix shrinks to "/" and matches any open file. The slash
    // at the end keeps out neighbours whose names merely begin alike.
    const QString prefix = QFileInfo(directory).canonicalFilePath() + '/';
    int count = 0;
    // QDir::System is needed for descriptors such as pipes and sockets, whose links lead to no
    // file and would be left out otherwise. A descriptor used for this listing itself would appear
    // in each count alike and cancel out in a comparison.
    const QFileInfoList entries =
            QDir(QStringLiteral("/proc/self/fd"))
                    .entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (directory.isEmpty() || entry.symLinkTarget().startsWith(prefix))
            ++count;
    }
    return count;
}

} // namespace

// The log file is opened for every line and closed after it, through
// rotations too: between lines the writer holds no descriptor of it or of its
// numbered copies, and when it goes it leaves none of its own behind.
void TestLogger::noDescriptorOfTheLogBetweenLines()
{
    // The first write leaves 129 bytes, so the second one already rotates. After that a line takes
    // about 72 bytes, and two of them pass the limit again, so the twenty lines cause many
    // rotations.
    configure("DebugLevel=3\nMaxFileSize=100\n");
    // Counted before the Logger exists; the block below ends its life before the count is taken
    // again.
    const int before = openDescriptors();
    {
        Logger logger(tag, logName, 1);
        for (int i = 0; i < 20; ++i) {
            logger.logTime3("line %d of a writer that rotates its file now and then", i);
            // The first line has created the directory by now, which openDescriptors() needs in
            // order to resolve it.
            QCOMPARE(openDescriptors(QFileInfo(logFile()).path()), 0);
        }
    }
    // Proves that a rotation took place, without which the checks above would say nothing about
    // it.
    QVERIFY(QFileInfo::exists(logFile() + ".000"));
    QCOMPARE(openDescriptors(), before);
}

#endif

// Provides a main() that needs no display. The moc output is included after it because the class
// with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestLogger)
#include "tst_logger.moc"
