/*
 * Exercises LogConfig, and a Logger built on it, against real ini files and real environment
 * variables rather than mocks. The data functions supply rows of inputs and expected results, and
 * the matching test functions write the ini files, set KYROOT or FEPROOT, load the configuration
 * and compare its public fields. The tests share the process environment, one temporary directory
 * and the folder of the test executable, so init and cleanup reset the roots around each row.
 * Several tests load twice with one object, to show what a failed load leaves unchanged.
 */
#include "log/logconfig.h"
#include "log/logger.h"
#include "logtestsupport.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QtTest>

#include <vector>

// Declared by hand so that lastEntryWins can point the process at an environment list of its own.
extern char **environ;

namespace {

// Serves both as the ini section name and as the directory below log, so the literal [TCFG] and
// /log/TCFG texts in the tests must change along with it.
const char tag[] = "TCFG";
const char logName[] = "cfgtest.log";

} // namespace

// Where the configuration is found, what is read from it and where the log goes.
class TestLogConfig : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init before, and cleanup after, each data row and not just once per test
    // function, so a variable set for one row does not reach the next.
    void init();
    void cleanup();

    void rootSelection_data();
    void rootSelection();
    void lastEntryWins_data();
    void lastEntryWins();
    void keyValues_data();
    void keyValues();
    void switchedOffKeepsValues_data();
    void switchedOffKeepsValues();
    void rootNotDirectoryFails_data();
    void rootNotDirectoryFails();
    void missingFileFails();
    void emptyTag();
    void panelLogger();

private:
    // These paths lie beside the test executable, outside the temporary directory, so nothing
    // removes them automatically. A debug.ini left here would act as a fallback for later rows
    // that expect none.
    QString exeIni() const { return QCoreApplication::applicationDirPath() + "/debug.ini"; }
    QString exeLogDir() const { return QCoreApplication::applicationDirPath() + "/log"; }

    // Qt Test runs all test functions on one object, so this directory and the files in it last
    // for the whole run. Tests that reuse a name, such as "root", overwrite the earlier file.
    QTemporaryDir dir;
};

void TestLogConfig::init()
{
    LogTest::clearRoots();
    QVERIFY(dir.isValid());
}

void TestLogConfig::cleanup()
{
    // Done here and not at the end of each test, because a failing QVERIFY or QCOMPARE returns
    // from the test function at once and would skip any code after it.
    LogTest::clearRoots();
    QFile::remove(exeIni());
    QDir(exeLogDir() + "/" + tag).removeRecursively();
    QDir(exeLogDir()).rmdir(".");
}

// Roots: "A" and "B" hold cfg/debug.ini (DebugLevel 4 and 5), "C" is a
// directory without one, "missing" does not exist. The executable's
// debug.ini, when present, has DebugLevel 7.
void TestLogConfig::rootSelection_data()
{
    QTest::addColumn<int>("useKyRoot");
    QTest::addColumn<QString>("kyroot");
    QTest::addColumn<QString>("lowerKyroot");
    QTest::addColumn<QString>("feproot");
    QTest::addColumn<bool>("exeConfig");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<int>("debugLevel");
    // An empty name in the three root columns means that the variable is not set at all, not that
    // it is set to an empty value.
    QTest::addColumn<QString>("logUnder"); // root name, "exe", or "" (no path)

    QTest::newRow("KYROOT with cfg") << 1 << "A"
                                     << ""
                                     << "" << true << true << 4 << "A";
    // Keys and log location are resolved separately: C has no cfg/debug.ini, so level 7 comes from
    // the executable's file, yet the log path still lies under C.
    QTest::newRow("KYROOT without cfg: keys from exe, log under root")
            << 1 << "C"
            << ""
            << "" << true << true << 7 << "C";
    QTest::newRow("KYROOT without cfg, no exe ini") << 1 << "C"
                                                    << ""
                                                    << "" << false << false << 0 << "";
    // The load fails although the level becomes 7: the keys have already been taken from the
    // executable's file when the missing root makes the load fail, and no log path is set.
    QTest::newRow("KYROOT missing directory") << 1 << "missing"
                                              << ""
                                              << "" << true << false << 7 << "";
    QTest::newRow("no root: exe ini, log under exe") << 1 << ""
                                                     << ""
                                                     << "" << true << true << 7 << "exe";
    QTest::newRow("no root, no exe ini") << 1 << ""
                                         << ""
                                         << "" << false << false << 0 << "";
    QTest::newRow("lower-case kyroot not recognised") << 1 << ""
                                                      << "A"
                                                      << "" << true << true << 7 << "exe";
    QTest::newRow("useKyRoot set ignores FEPROOT") << 1 << ""
                                                   << ""
                                                   << "B" << true << true << 7 << "exe";
    QTest::newRow("useKyRoot clear ignores KYROOT") << 0 << "A"
                                                    << ""
                                                    << "" << true << true << 7 << "exe";
    // Both variables are set here, so level 5 and root B show that FEPROOT is chosen, where KYROOT
    // would have given 4 and A.
    QTest::newRow("useKyRoot clear takes FEPROOT") << 0 << "A"
                                                   << ""
                                                   << "B" << true << true << 5 << "B";
    QTest::newRow("useKyRoot clear, KYROOT only, no exe ini") << 0 << "A"
                                                              << ""
                                                              << "" << false << false << 0 << "";
}

void TestLogConfig::rootSelection()
{
    QFETCH(int, useKyRoot);
    QFETCH(QString, kyroot);
    QFETCH(QString, lowerKyroot);
    QFETCH(QString, feproot);
    QFETCH(bool, exeConfig);
    QFETCH(bool, loaded);
    QFETCH(int, debugLevel);
    QFETCH(QString, logUnder);

    const QString base = dir.path();
    QVERIFY(LogTest::writeRootConfig(base + "/A", tag, "DebugLevel=4\n"));
    QVERIFY(LogTest::writeRootConfig(base + "/B", tag, "DebugLevel=5\n"));
    QVERIFY(QDir().mkpath(base + "/C"));
    if (exeConfig)
        QVERIFY(LogTest::writeFile(exeIni(), "[TCFG]\nDebugFlag=1\nDebugLevel=7\n"));

    auto rootPath = [&](const QString &name) { return base + "/" + name; };
    // A root the row leaves empty is skipped, which relies on init having cleared the variables
    // beforehand.
    if (!kyroot.isEmpty())
        qputenv("KYROOT", rootPath(kyroot).toLocal8Bit());
    if (!lowerKyroot.isEmpty())
        qputenv("kyroot", rootPath(lowerKyroot).toLocal8Bit());
    if (!feproot.isEmpty())
        qputenv("FEPROOT", rootPath(feproot).toLocal8Bit());

    LogConfig config(tag, logName, useKyRoot);
    QCOMPARE(config.loadConfig(), loaded);
    // Compared for failed loads too: 0 is the level when no file was read, 7 when the keys were
    // read but the root was unusable.
    QCOMPARE(config.debugLevel, debugLevel);

    // The object is new for each row, so an empty path here means that the load never set one.
    if (logUnder.isEmpty()) {
        QVERIFY(config.logFilePath.isEmpty());
    } else {
        const QString logRoot =
                logUnder == "exe" ? QCoreApplication::applicationDirPath() : rootPath(logUnder);
        QCOMPARE(config.logDir, logRoot + "/log/TCFG");
        QCOMPARE(config.logFilePath, logRoot + "/log/TCFG/cfgtest.log");
    }
}

// The environment as a raw list, so that one name can appear twice.
void TestLogConfig::lastEntryWins_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("useKyRoot");
    QTest::addColumn<QString>("root");

    QTest::newRow("later of two wins")
            << QStringList{"KYROOT=/first", "PATH=/bin", "KYROOT=/second"} << 1 << "/second";
    QTest::newRow("order reversed")
            << QStringList{"KYROOT=/second", "KYROOT=/first"} << 1 << "/first";
    QTest::newRow("longer name is not the variable")
            << QStringList{"KYROOT=/right", "KYROOTX=/wrong", "XKYROOT=/wrong"} << 1 << "/right";
    QTest::newRow("letter case matters")
            << QStringList{"KYROOT=/right", "KyRoot=/wrong"} << 1 << "/right";
    QTest::newRow("no entry") << QStringList{"PATH=/bin"} << 1 << "";
    // A later empty entry still replaces the earlier /a. The result is the same empty string as
    // when there is no entry.
    QTest::newRow("empty value counts") << QStringList{"KYROOT=/a", "KYROOT="} << 1 << "";
    QTest::newRow("FEPROOT, last wins")
            << QStringList{"FEPROOT=/a", "KYROOT=/k", "FEPROOT=/b"} << 0 << "/b";
    QTest::newRow("no fallback to KYROOT") << QStringList{"KYROOT=/k"} << 0 << "";
    // Only the first equals sign separates name from value, so KYROOT=/a=b yields /a=b.
    QTest::newRow("value with equals sign") << QStringList{"KYROOT=/a=b"} << 1 << "/a=b";
}

void TestLogConfig::lastEntryWins()
{
    QFETCH(QStringList, entries);
    QFETCH(int, useKyRoot);
    QFETCH(QString, root);

    // Owns the bytes that the raw pointers below refer to. It is filled completely before any
    // pointer is taken, and must outlive the time the list is installed as the environment.
    std::vector<QByteArray> storage;
    for (const QString &entry : qAsConst(entries))
        storage.push_back(entry.toLocal8Bit());
    std::vector<char *> list;
    for (QByteArray &entry : storage)
        list.push_back(entry.data());
    // The environment list has no length; a null pointer marks its end, and without it a scan
    // would run past the vector.
    list.push_back(nullptr);

    LogConfig config(tag, logName, useKyRoot);
    // Only findRoot runs with the substitute list. The real one is put back before QCOMPARE, which
    // returns on a mismatch and would otherwise leave environ pointing into destroyed local
    // vectors.
    char **saved = environ;
    environ = list.data();
    const QString found = config.findRoot();
    environ = saved;
    QCOMPARE(found, root);
}

void TestLogConfig::keyValues_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("maxFiles");
    QTest::addColumn<uint>("maxFileSize");
    QTest::addColumn<int>("debugLevel");
    QTest::addColumn<bool>("dataLog");
    QTest::addColumn<int>("onlyLogRtuNo");
    QTest::addColumn<int>("dataLogType");
    QTest::addColumn<uint>("statisticsCount");

    // DebugFlag=1 is present in every row because the file is rejected without it. The other
    // values expected here are the defaults: 512 files and a size of 524288.
    QTest::newRow("absent keys take defaults")
            << QByteArray("[TCFG]\nDebugFlag=1\n") << 512 << 524288u << 0 << false << 0 << 0 << 0u;
    QTest::newRow("all keys") << QByteArray("[TCFG]\nDebugFlag=1\nMaxFiles=9\nMaxFileSize=1000\n"
                                            "DebugLevel=3\nDataLog=1\nOnlyLogRTUNo=17\n"
                                            "DataLogType=2\nStatisticsCount=40\n")
                              << 9 << 1000u << 3 << true << 17 << 2 << 40u;
    // A key that is present but malformed gives 0, not its default: MaxFiles=abc yields 0, while a
    // missing MaxFiles yields 512. The whole text must be a number, so 12k does not become 12 and
    // 1.5 does not become 1.
    QTest::newRow("not a number reads 0")
            << QByteArray("[TCFG]\nDebugFlag=1\nMaxFiles=abc\nMaxFileSize=12k\nDebugLevel=\n"
                          "OnlyLogRTUNo=1.5\nStatisticsCount=x\n")
            << 0 << 0u << 0 << false << 0 << 0 << 0u;
    // The value must not wrap round: -1 taken as a 32-bit unsigned number would be 4294967295, an
    // enormous size limit.
    QTest::newRow("minus sign on unsigned reads 0")
            << QByteArray("[TCFG]\nDebugFlag=1\nMaxFileSize=-1\nStatisticsCount=-5\n") << 512 << 0u
            << 0 << false << 0 << 0 << 0u;
    QTest::newRow("negative signed values kept")
            << QByteArray("[TCFG]\nDebugFlag=1\nMaxFiles=-1\nDebugLevel=-3\nDataLogType=-2\n") << -1
            << 524288u << -3 << false << 0 << -2 << 0u;
    QTest::newRow("DataLog other than 1 is off") << QByteArray("[TCFG]\nDebugFlag=1\nDataLog=2\n")
                                                 << 512 << 524288u << 0 << false << 0 << 0 << 0u;
    QTest::newRow("letter case of section and keys ignored")
            << QByteArray("[tcfg]\ndebugflag=1\nMAXFILES=7\ndebuglevel=2\n") << 7 << 524288u << 2
            << false << 0 << 0 << 0u;
    // Foreign sections stand both before and after [TCFG], so a reader that ignored where a
    // section starts or ends would pick up MaxFiles 3 or DebugLevel 5.
    QTest::newRow("other sections ignored")
            << QByteArray("[OTHER]\nMaxFiles=3\n[TCFG]\nDebugFlag=1\n[MORE]\nDebugLevel=5\n") << 512
            << 524288u << 0 << false << 0 << 0 << 0u;
    // 4294967295 is the top of the 32-bit unsigned range, so parsing through a signed int would
    // lose it.
    QTest::newRow("largest unsigned size")
            << QByteArray("[TCFG]\nDebugFlag=1\nMaxFileSize=4294967295\n") << 512 << 4294967295u
            << 0 << false << 0 << 0 << 0u;
}

void TestLogConfig::keyValues()
{
    QFETCH(QByteArray, ini);
    // The row name, with its spaces replaced, becomes the file name, which gives each row its own
    // file in the shared directory.
    const QString path =
            dir.filePath(QString("%1.ini").arg(QTest::currentDataTag()).replace(' ', '_'));
    QVERIFY(LogTest::writeFile(path, ini));

    LogConfig config(tag, logName, 1);
    QVERIFY(config.readConfigFile(path));
    // QTEST compares the field with the column of the given name in the current row, so no QFETCH
    // is needed for the expected values.
    QTEST(config.maxFiles, "maxFiles");
    QTEST(config.maxFileSize, "maxFileSize");
    QTEST(config.debugLevel, "debugLevel");
    QTEST(config.dataLog, "dataLog");
    QTEST(config.onlyLogRtuNo, "onlyLogRtuNo");
    QTEST(config.dataLogType, "dataLogType");
    QTEST(config.statisticsCount, "statisticsCount");
}

void TestLogConfig::switchedOffKeepsValues_data()
{
    QTest::addColumn<QByteArray>("flagLine");
    QTest::newRow("absent") << QByteArray();
    QTest::newRow("0") << QByteArray("DebugFlag=0\n");
    QTest::newRow("2") << QByteArray("DebugFlag=2\n");
    QTest::newRow("not a number") << QByteArray("DebugFlag=on\n");
    // Opens another section in the middle of the file. The test repeats the [TCFG] header after
    // it, so the keys that follow belong to the tag again and only the flag is misplaced.
    QTest::newRow("in another section") << QByteArray("[OTHER]\nDebugFlag=1\n");
}

void TestLogConfig::switchedOffKeepsValues()
{
    QFETCH(QByteArray, flagLine);
    const QString root = dir.filePath("root");
    QVERIFY(LogTest::writeRootConfig(root, tag,
                                     "MaxFiles=5\nMaxFileSize=77\nDebugLevel=3\nDataLog=1\n"
                                     "OnlyLogRTUNo=8\nDataLogType=9\nStatisticsCount=10\n"));
    qputenv("KYROOT", root.toLocal8Bit());

    LogConfig config(tag, logName, 1);
    // This first load fills every field with a value that differs both from its default and from
    // the second file, so any field touched later shows up.
    QVERIFY(config.loadConfig());
    const QString logFilePath = config.logFilePath;

    // Same path, new content: the flag is missing or not 1, while every other key holds a
    // different valid value. If keys were stored before the flag was checked, maxFiles would turn
    // from 5 into 1.
    QVERIFY(LogTest::writeFile(root + "/cfg/debug.ini",
                               "[TCFG]\n" + flagLine
                                       + "[TCFG]\nMaxFiles=1\nMaxFileSize=1\nDebugLevel=1\n"
                                         "DataLog=0\nOnlyLogRTUNo=1\nDataLogType=1\n"
                                         "StatisticsCount=1\n"));
    // Tried directly and then through loadConfig, as both must refuse the file and leave the
    // fields alone.
    QVERIFY(!config.readConfigFile(root + "/cfg/debug.ini"));
    QVERIFY(!config.loadConfig());
    QCOMPARE(config.maxFiles, 5);
    QCOMPARE(config.maxFileSize, 77u);
    QCOMPARE(config.debugLevel, 3);
    QCOMPARE(config.dataLog, true);
    QCOMPARE(config.onlyLogRtuNo, 8);
    QCOMPARE(config.dataLogType, 9);
    QCOMPARE(config.statisticsCount, 10u);
    QCOMPARE(config.logFilePath, logFilePath);
}

void TestLogConfig::rootNotDirectoryFails_data()
{
    QTest::addColumn<bool>("isFile");
    // This row has to come first: the regular file row creates "bad" in the shared directory, and
    // it stays there.
    QTest::newRow("missing") << false;
    QTest::newRow("regular file") << true;
}

// The keys come from the executable's debug.ini; the root is still the log root.
void TestLogConfig::rootNotDirectoryFails()
{
    QFETCH(bool, isFile);
    const QString good = dir.filePath("good");
    QVERIFY(LogTest::writeRootConfig(good, tag, ""));
    // Gives the second load a valid source of keys, so its failure can only come from the unusable
    // root.
    QVERIFY(LogTest::writeFile(exeIni(), "[TCFG]\nDebugFlag=1\n"));
    qputenv("KYROOT", good.toLocal8Bit());

    LogConfig config(tag, logName, 1);
    QVERIFY(config.loadConfig());
    QCOMPARE(config.logFilePath, good + "/log/TCFG/cfgtest.log");

    const QString bad = dir.filePath("bad");
    if (isFile)
        QVERIFY(LogTest::writeFile(bad, "x"));
    qputenv("KYROOT", bad.toLocal8Bit());
    QVERIFY(!config.loadConfig());
    // The failed load does alter logDir, which now holds the bare root without /log/TCFG, but
    // logFilePath keeps the value from the last successful load.
    QCOMPARE(config.logDir, bad);
    QCOMPARE(config.logFilePath, good + "/log/TCFG/cfgtest.log");
    // Loading must not create the missing root, nor replace the regular file with a directory.
    QVERIFY(!QFileInfo(bad).isDir());
}

void TestLogConfig::missingFileFails()
{
    LogConfig config(tag, logName, 1);
    // Three kinds of unreadable path give the same plain failure: a null string, a name that does
    // not exist, and a directory whose name looks like an ini file.
    QVERIFY(!config.readConfigFile(QString()));
    QVERIFY(!config.readConfigFile(dir.filePath("nothing.ini")));
    QVERIFY(QDir().mkpath(dir.filePath("folder.ini")));
    QVERIFY(!config.readConfigFile(dir.filePath("folder.ini")));
}

void TestLogConfig::emptyTag()
{
    const QString root = dir.filePath("root");
    // With an empty tag the keys are found in the [General] section.
    QVERIFY(LogTest::writeFile(root + "/cfg/debug.ini", "[General]\nDebugFlag=1\nDebugLevel=2\n"));
    qputenv("KYROOT", root.toLocal8Bit());

    LogConfig config(QString(), logName, 1);
    QVERIFY(config.loadConfig());
    QCOMPARE(config.debugLevel, 2);
    // The tag level is left out of the path altogether, so the result has no doubled slash:
    // root/log/cfgtest.log.
    QCOMPARE(config.logDir, root + "/log");
    QCOMPARE(config.logFilePath, root + "/log/cfgtest.log");
}

void TestLogConfig::panelLogger()
{
    // A name no other test uses, so the final check that log does not exist cannot be upset by an
    // earlier test.
    const QString root = dir.filePath("ky");
    QVERIFY(LogTest::writeFile(root + "/cfg/debug.ini", "[MXR63]\nDebugFlag=1\nDataLog=1\n"));
    qputenv("KYROOT", root.toLocal8Bit());

    Logger logger("MXR63", "uidll_mxR63.log", 1);
    QVERIFY(logger.isEnabled());
    QVERIFY(logger.isDataLogEnabled());
    // The lock name joins tag and log file name with an underscore, which keeps two logs under one
    // tag apart.
    QCOMPARE(logger.lockName(), QString("MXR63_uidll_mxR63.log"));
    QCOMPARE(logger.configuration().logFilePath, root + "/log/MXR63/uidll_mxR63.log");
    // Nothing is written while loading.
    QVERIFY(!QFileInfo::exists(root + "/log"));
}

// Creates a QCoreApplication without a GUI, which applicationDirPath needs in order to work. The
// moc output is included after it because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_GUILESS_MAIN(TestLogConfig)
#include "tst_logconfig.moc"
