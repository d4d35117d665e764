#include "log/logger.h"
#include "logtestsupport.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/file.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// While set, flock() fails as it does on a file system that keeps no locks.
std::atomic<bool> flockFails(false);

// While set, the lock of a descriptor of this file makes the process fork: the
// child, as a host's child that goes on without exec, lives for a while with a
// copy of every descriptor, then ends.
std::string forkAtLockOf;
std::atomic<pid_t> forkedChild(0);

bool namesFile(int fd, const std::string &path)
{
    char target[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target);
    return length > 0 && std::string(target, size_t(length)) == path;
}

} // namespace

// This program's flock() comes before the C library's, for the library's
// calls too.
extern "C" int flock(int fd, int operation) noexcept
{
    if (flockFails.load()) {
        errno = ENOLCK;
        return -1;
    }
    const int result = int(::syscall(SYS_flock, fd, operation));
    if (result == 0 && operation == LOCK_EX && !forkAtLockOf.empty()
        && namesFile(fd, forkAtLockOf)) {
        const pid_t child = ::fork();
        if (child == 0) {
            ::sleep(10);
            ::_exit(0);
        }
        forkedChild = child;
    }
    return result;
}

namespace {

int paddingLength(int id, int n)
{
    return 20 + (id * 37 + n * 11) % 300; // as in log_writer.cpp
}

// What was found in the log file and its numbered copies.
struct Scan
{
    QStringList faults;
    std::map<std::pair<int, int>, int> lines; // (writer, line) -> times seen
    int banners = 0;
    int files = 0;
};

} // namespace

// Writers in several processes and threads on one log file.
class TestLogConcurrency : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void processesThroughRotation_data();
    void processesThroughRotation();
    void killedHolderDoesNotBlock_data();
    void killedHolderDoesNotBlock();
    void threadsInOneProcess();
    void firstWritesMakeTheDirectoryTogether_data();
    void firstWritesMakeTheDirectoryTogether();
    void bannerWaitsForALock();
    void diskFull();
    void fileSizeLimit_data();
    void fileSizeLimit();
    void fileSizeLimitLoweredBetweenLines();
    void childForkedDuringALine();

private:
    void configure(const QByteArray &extra);
    QString root() const { return rootPath; }
    QString logFile() const { return root() + "/log/TCONC/conc.log"; }
    // maxFileSize > 0: every numbered copy must have been full when it was
    // rotated, and be full by no more than one entry.
    Scan scan(int maxFileSize = 0) const;
    QProcessEnvironment withoutLockDirectory() const;
    // With a runtime directory of its own, one of two.
    QProcessEnvironment withRuntimeDirectory(int which) const;
    QString takenLockDirectory() const;
    // The same for Logger objects made in this process from now on.
    void takeLockDirectoryInProcess();
    // twoRuntimeDirectories: the writers of even and odd number have runtime
    // directories of their own, so that they do not share the named mutex.
    void startWriters(std::vector<std::unique_ptr<QProcess>> &writers, int count, int lines,
                      bool lockDirectoryUsable = true, bool twoRuntimeDirectories = false);

    std::unique_ptr<QTemporaryDir> tempDir;
    QString rootPath;
    // This process's lock directory settings, as they were before a test
    // changed them; restored in cleanup().
    std::vector<std::pair<QByteArray, std::unique_ptr<QByteArray>>> savedEnvironment;
    QString mountPoint; // a file system mounted by the test, unmounted in cleanup()
};

void TestLogConcurrency::init()
{
    LogTest::clearRoots();
    tempDir = std::make_unique<QTemporaryDir>();
    QVERIFY(tempDir->isValid());
    rootPath = tempDir->path() + "/root";
}

void TestLogConcurrency::cleanup()
{
    if (!mountPoint.isEmpty()) {
        const QByteArray target = QFile::encodeName(mountPoint);
        if (::umount(target.constData()) != 0)
            ::umount2(target.constData(), MNT_DETACH);
        mountPoint.clear();
    }
    for (const auto &saved : savedEnvironment) {
        if (saved.second)
            qputenv(saved.first.constData(), *saved.second);
        else
            qunsetenv(saved.first.constData());
    }
    savedEnvironment.clear();
    tempDir.reset();
    LogTest::clearRoots();
}

void TestLogConcurrency::configure(const QByteArray &extra)
{
    QVERIFY(LogTest::writeRootConfig(root(), "TCONC", "DebugLevel=3\n" + extra));
    qputenv("KYROOT", root().toLocal8Bit());
}

// Every line must be a whole banner piece or a whole stamped line of a writer.
Scan TestLogConcurrency::scan(int maxFileSize) const
{
    const int largestEntry = 1024; // banner, date line and the longest line fit
    Scan result;
    const QRegularExpression stamped(
            "^\\[\\d\\d:\\d\\d::\\d\\d:\\d{3}\\] : w(\\d\\d) (\\d{6}) ([a-z]+)$");
    const QRegularExpression date("^Date: \\d{4}-\\d\\d-\\d\\d$");
    const QDir dir(QFileInfo(logFile()).path());
    const QStringList names = dir.entryList(QStringList{"conc.log*"}, QDir::Files);
    for (const QString &name : names) {
        ++result.files;
        const QByteArray content = LogTest::readFile(dir.filePath(name));
        if (maxFileSize > 0 && name != "conc.log"
            && (content.size() < maxFileSize || content.size() >= maxFileSize + largestEntry))
            result.faults << name + ": rotated at size " + QString::number(content.size());
        // An unterminated last line is reported and then scanned like the others.
        const bool terminated = content.endsWith('\n');
        if (!terminated)
            result.faults << name + ": last line not terminated";
        const QList<QByteArray> lines =
                (terminated ? content.left(content.size() - 1) : content).split('\n');
        for (int i = 0; i < lines.size(); ++i) {
            const QString line = QString::fromLatin1(lines.at(i));
            if (line == "------- New log system start -------") {
                ++result.banners;
                if (i < 3 || !lines.at(i - 1).isEmpty() || !lines.at(i - 2).isEmpty()
                    || !lines.at(i - 3).isEmpty() || i + 1 >= lines.size()
                    || !date.match(QString::fromLatin1(lines.at(i + 1))).hasMatch())
                    result.faults << name + ": banner not whole at line " + QString::number(i);
                continue;
            }
            if (line.isEmpty() || date.match(line).hasMatch())
                continue; // checked with the banner
            const QRegularExpressionMatch match = stamped.match(line);
            if (!match.hasMatch()) {
                result.faults << name + ": torn line: " + line.left(80);
                continue;
            }
            const int id = match.captured(1).toInt();
            const int n = match.captured(2).toInt();
            const QString padding = match.captured(3);
            if (padding != QString(paddingLength(id, n), QChar('a' + id % 26)))
                result.faults << name + ": wrong padding: " + line.left(80);
            ++result.lines[{id, n}];
        }
        int emptyLines = 0;
        for (const QByteArray &line : lines)
            emptyLines += line.isEmpty() ? 1 : 0;
        if (emptyLines % 3 != 0)
            result.faults << name + ": stray empty lines";
    }
    return result;
}

// Without a runtime directory, and with the lock directory in the temporary
// directory taken by a directory others may enter: the system-wide lock is not
// to be had.
QProcessEnvironment TestLogConcurrency::withoutLockDirectory() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("XDG_RUNTIME_DIR");
    environment.insert("TMPDIR", takenLockDirectory());
    return environment;
}

QProcessEnvironment TestLogConcurrency::withRuntimeDirectory(int which) const
{
    const QString runtime = tempDir->path() + QString("/run%1").arg(which);
    if (QDir().mkpath(runtime))
        QFile::setPermissions(
                runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", runtime);
    return environment;
}

// A temporary directory whose papanel-<uid> others may enter.
QString TestLogConcurrency::takenLockDirectory() const
{
    const QString temporary = tempDir->path() + "/tmp";
    const QString taken = temporary + QString("/papanel-%1").arg(::geteuid());
    if (QDir().mkpath(taken))
        QFile::setPermissions(taken,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                      | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                      | QFileDevice::ExeOther);
    return temporary;
}

void TestLogConcurrency::takeLockDirectoryInProcess()
{
    for (const char *name : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
        std::unique_ptr<QByteArray> value;
        if (qEnvironmentVariableIsSet(name))
            value = std::make_unique<QByteArray>(qgetenv(name));
        savedEnvironment.emplace_back(name, std::move(value));
    }
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(takenLockDirectory()));
}

void TestLogConcurrency::startWriters(std::vector<std::unique_ptr<QProcess>> &writers, int count,
                                      int lines, bool lockDirectoryUsable,
                                      bool twoRuntimeDirectories)
{
    for (int id = 0; id < count; ++id) {
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (!lockDirectoryUsable)
            process->setProcessEnvironment(withoutLockDirectory());
        else if (twoRuntimeDirectories)
            process->setProcessEnvironment(withRuntimeDirectory(id % 2));
        process->start(LOG_WRITER_PATH, {root(), QString::number(lines), QString::number(id)});
        QVERIFY2(process->waitForStarted(30000), qPrintable(process->errorString()));
        writers.push_back(std::move(process));
    }
}

void TestLogConcurrency::processesThroughRotation_data()
{
    QTest::addColumn<int>("writerCount");
    QTest::addColumn<int>("lineCount");
    QTest::addColumn<int>("maxFiles");
    QTest::addColumn<bool>("allKept");
    QTest::addColumn<bool>("lockDirectoryUsable");
    QTest::addColumn<bool>("twoRuntimeDirectories");
    QTest::newRow("nothing deleted") << 8 << 400 << 512 << true << true << false;
    QTest::newRow("history deleted on the way") << 8 << 400 << 3 << false << true << false;
    QTest::newRow("16 writers, no usable lock directory")
            << 16 << 1000 << 512 << true << false << false;
    // As when some writers run in a login session and others without one:
    // only the lock on the log file itself is common to all of them.
    QTest::newRow("8 writers in two runtime directories")
            << 8 << 1000 << 512 << true << true << true;
}

void TestLogConcurrency::processesThroughRotation()
{
    QFETCH(int, writerCount);
    QFETCH(int, lineCount);
    QFETCH(int, maxFiles);
    QFETCH(bool, allKept);
    QFETCH(bool, lockDirectoryUsable);
    QFETCH(bool, twoRuntimeDirectories);
    configure("MaxFileSize=20000\nMaxFiles=" + QByteArray::number(maxFiles) + "\n");

    std::vector<std::unique_ptr<QProcess>> writers;
    startWriters(writers, writerCount, lineCount, lockDirectoryUsable, twoRuntimeDirectories);
    QVERIFY(LogTest::writeFile(root() + "/go", "go"));
    for (auto &writer : writers) {
        QVERIFY(writer->waitForFinished(240000));
        QCOMPARE(writer->exitStatus(), QProcess::NormalExit);
        QCOMPARE(writer->exitCode(), 0);
    }

    const Scan result = scan(20000);
    int written = 0;
    int twice = 0;
    for (const auto &entry : result.lines) {
        written += entry.second > 0 ? 1 : 0;
        twice += entry.second > 1 ? 1 : 0;
    }
    QVERIFY2(result.faults.isEmpty(),
             qPrintable(QString("%1 faults, %2 of %3 lines lost, %4 written twice, %5 of %6 "
                                "banners:\n")
                                .arg(result.faults.size())
                                .arg(writerCount * lineCount - written)
                                .arg(writerCount * lineCount)
                                .arg(twice)
                                .arg(result.banners)
                                .arg(writerCount)
                        + result.faults.mid(0, 5).join('\n')));
    QVERIFY(result.files > (allKept ? 10 : 1));
    QCOMPARE(twice, 0);
    if (allKept) {
        QCOMPARE(result.banners, writerCount);
        QCOMPARE(int(result.lines.size()), writerCount * lineCount);
    } else {
        QVERIFY(result.files <= maxFiles + 1);
    }
}

void TestLogConcurrency::killedHolderDoesNotBlock_data()
{
    QTest::addColumn<QString>("hold");
    QTest::addColumn<bool>("lockDirectoryUsable");
    QTest::addColumn<bool>("holderUnderOtherRoot");
    QTest::newRow("system-wide lock") << "hold" << true << false;
    // The mutex is named after the tag and the file name only.
    QTest::newRow("system-wide lock, held under another root") << "hold" << true << true;
    QTest::newRow("log file's lock, no usable lock directory") << "holdfile" << false << false;
    QTest::newRow("log file's lock, lock directory usable") << "holdfile" << true << false;
}

// Either lock keeps every writer out while it is held; the kernel drops the
// lock of a dead holder.
void TestLogConcurrency::killedHolderDoesNotBlock()
{
    QFETCH(QString, hold);
    QFETCH(bool, lockDirectoryUsable);
    QFETCH(bool, holderUnderOtherRoot);
    configure("MaxFileSize=20000\n");
    QProcess holder;
    if (!lockDirectoryUsable)
        holder.setProcessEnvironment(withoutLockDirectory());
    holder.start(LOG_WRITER_PATH,
                 {holderUnderOtherRoot ? tempDir->path() + "/other" : root(), hold});
    QVERIFY(holder.waitForStarted(30000));
    while (!holder.canReadLine())
        QVERIFY2(holder.waitForReadyRead(30000), "holder did not take the lock");
    QCOMPARE(holder.readLine(), QByteArray("locked\n"));

    std::vector<std::unique_ptr<QProcess>> writers;
    startWriters(writers, 4, 100, lockDirectoryUsable);
    QVERIFY(LogTest::writeFile(root() + "/go", "go"));

    // While the lock is held no line is written. The mutex is waited for
    // before the log file is opened (nobody opens it); the log file's own lock
    // is on the file, which its holder made.
    QVERIFY(!writers.front()->waitForFinished(500));
    if (hold == "hold")
        QVERIFY(!QFileInfo::exists(logFile()));
    else
        QCOMPARE(QFileInfo(logFile()).size(), qint64(0));

    holder.kill();
    QVERIFY(holder.waitForFinished(30000));
    for (auto &writer : writers) {
        QVERIFY(writer->waitForFinished(240000));
        QCOMPARE(writer->exitCode(), 0);
    }
    const Scan result = scan();
    QVERIFY2(result.faults.isEmpty(), qPrintable(result.faults.mid(0, 5).join('\n')));
    QCOMPARE(int(result.lines.size()), 400);
}

// Separate Logger objects in threads of one process, as several panels would.
void TestLogConcurrency::threadsInOneProcess()
{
    configure("MaxFileSize=30000\n");
    const int threadCount = 6;
    const int lineCount = 300;
    std::vector<std::thread> threads;
    for (int id = 0; id < threadCount; ++id) {
        threads.emplace_back([id] {
            Logger logger("TCONC", "conc.log", 1);
            for (int n = 0; n < lineCount; ++n) {
                const QByteArray padding(paddingLength(id, n), char('a' + id % 26));
                logger.logTime3("w%02d %06d %s", id, n, padding.constData());
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();

    const Scan result = scan(30000);
    QVERIFY2(result.faults.isEmpty(), qPrintable(result.faults.mid(0, 5).join('\n')));
    QCOMPARE(result.banners, threadCount);
    QCOMPARE(int(result.lines.size()), threadCount * lineCount);
    QVERIFY(result.files > 1);
}

void TestLogConcurrency::firstWritesMakeTheDirectoryTogether_data()
{
    QTest::addColumn<bool>("lockDirectoryUsable");
    QTest::newRow("no usable lock directory") << false;
    QTest::newRow("lock directory usable") << true;
}

// Many writers make their first write at once while the log directory does
// not exist yet: whoever makes it, every writer's banner and line are written.
void TestLogConcurrency::firstWritesMakeTheDirectoryTogether()
{
    QFETCH(bool, lockDirectoryUsable);
    if (!lockDirectoryUsable)
        takeLockDirectoryInProcess();
    const int threadCount = 24;
    const int rounds = 20;
    for (int round = 0; round < rounds; ++round) {
        rootPath = tempDir->path() + QString("/root%1").arg(round);
        configure("MaxFileSize=1000000\n");
        std::atomic<int> ready(0);
        std::vector<std::thread> threads;
        for (int id = 0; id < threadCount; ++id) {
            threads.emplace_back([id, &ready] {
                Logger logger("TCONC", "conc.log", 1);
                ++ready;
                while (ready.load() < threadCount)
                    std::this_thread::yield();
                const QByteArray padding(paddingLength(id, 0), char('a' + id % 26));
                logger.logTime3("w%02d %06d %s", id, 0, padding.constData());
            });
        }
        for (std::thread &thread : threads)
            thread.join();

        const Scan result = scan();
        QVERIFY2(result.faults.isEmpty(), qPrintable(result.faults.mid(0, 5).join('\n')));
        QVERIFY2(result.banners == threadCount && int(result.lines.size()) == threadCount,
                 qPrintable(QString("round %1: %2 banners, %3 lines of %4")
                                    .arg(round)
                                    .arg(result.banners)
                                    .arg(result.lines.size())
                                    .arg(threadCount)));
    }
}

// A line dropped because neither lock can be had leaves the banner pending:
// it goes with the first line that is written.
void TestLogConcurrency::bannerWaitsForALock()
{
    configure("MaxFileSize=20000\n");
    takeLockDirectoryInProcess();
    Logger logger("TCONC", "conc.log", 1);
    QVERIFY(logger.isEnabled());
    // No mutex, and the log file's own lock fails.
    flockFails = true;
    const QByteArray first(paddingLength(0, 0), 'a');
    logger.logTime3("w00 %06d %s", 0, first.constData());
    flockFails = false;
    QCOMPARE(QFileInfo(logFile()).size(), qint64(0));

    const QByteArray second(paddingLength(0, 1), 'a');
    logger.logTime3("w00 %06d %s", 1, second.constData());
    logger.logTime3("w00 %06d %s", 1, second.constData());
    const Scan result = scan();
    QVERIFY2(result.faults.isEmpty(), qPrintable(result.faults.mid(0, 5).join('\n')));
    QCOMPARE(result.banners, 1);
    QCOMPARE(result.lines.count({0, 0}), size_t(0));
    QCOMPARE(result.lines.at({0, 1}), 2);
}

// A full disk: every line is written whole or not at all, and once there is
// room again the next line starts on a line of its own.
void TestLogConcurrency::diskFull()
{
    if (::geteuid() != 0)
        QSKIP("Mounting a small file system needs root; there is no other way to fill a disk "
              "here");
    const QString mnt = tempDir->path() + "/mnt";
    QVERIFY(QDir().mkpath(mnt));
    if (::mount("tmpfs", QFile::encodeName(mnt).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                "size=1m,mode=0700")
        != 0)
        QSKIP(qPrintable("Cannot mount a tmpfs: " + QString::fromLocal8Bit(strerror(errno))));
    mountPoint = mnt;
    rootPath = mnt + "/root";
    configure("MaxFileSize=4000000000\n");
    // Room that is given back at the end.
    QVERIFY(LogTest::writeFile(mnt + "/filler", QByteArray(200000, 'f')));

    const int lineCount = 20000; // about 4 MB, four times what fits
    Logger logger("TCONC", "conc.log", 1);
    QVERIFY(logger.isEnabled());
    for (int n = 0; n < lineCount; ++n) {
        const QByteArray padding(paddingLength(0, n), 'a');
        logger.logTime3("w00 %06d %s", n, padding.constData());
    }
    const Scan full = scan();
    QVERIFY2(full.faults.isEmpty(), qPrintable(full.faults.mid(0, 5).join('\n')));
    QVERIFY(!full.lines.empty());
    QVERIFY(int(full.lines.size()) < lineCount);

    QVERIFY(QFile::remove(mnt + "/filler"));
    for (int n = lineCount; n < lineCount + 10; ++n) {
        const QByteArray padding(paddingLength(0, n), 'a');
        logger.logTime3("w00 %06d %s", n, padding.constData());
    }
    const Scan result = scan();
    QVERIFY2(result.faults.isEmpty(), qPrintable(result.faults.mid(0, 5).join('\n')));
    for (int n = lineCount; n < lineCount + 10; ++n)
        QCOMPARE(result.lines.count({0, n}), size_t(1));
}

void TestLogConcurrency::fileSizeLimit_data()
{
    QTest::addColumn<int>("maxFileSize");
    QTest::addColumn<bool>("allKept");
    QTest::newRow("file grows up to the limit") << 2000000000 << false;
    QTest::newRow("rotated below the limit") << 20000 << true;
}

// A writer whose file-size limit a line would cross keeps running with its
// signal handling untouched; the line is dropped.
void TestLogConcurrency::fileSizeLimit()
{
    QFETCH(int, maxFileSize);
    QFETCH(bool, allKept);
    const int limit = 65536;
    const int lineCount = 1000; // about 200 kB
    configure("MaxFileSize=" + QByteArray::number(maxFileSize) + "\n");

    QProcess writer;
    writer.setProcessChannelMode(QProcess::ForwardedChannels);
    writer.start(LOG_WRITER_PATH,
                 {root(), "limit", QString::number(limit), QString::number(lineCount)});
    QVERIFY2(writer.waitForStarted(30000), qPrintable(writer.errorString()));
    QVERIFY(writer.waitForFinished(240000));
    QCOMPARE(writer.exitStatus(), QProcess::NormalExit);
    QCOMPARE(writer.exitCode(), 0);

    const Scan result = scan(allKept ? maxFileSize : 0);
    QVERIFY2(result.faults.isEmpty(), qPrintable(result.faults.mid(0, 5).join('\n')));
    const QStringList names = QDir(QFileInfo(logFile()).path()).entryList(QDir::Files);
    for (const QString &name : names)
        QVERIFY(QFileInfo(QFileInfo(logFile()).path() + "/" + name).size() <= limit);
    if (allKept) {
        QCOMPARE(int(result.lines.size()), lineCount);
    } else {
        QVERIFY(QFileInfo(logFile()).size() > limit - 1024);
        QVERIFY(int(result.lines.size()) < lineCount);
        QCOMPARE(result.lines.count({0, lineCount - 1}), size_t(0));
    }
}

// The writer's process lowers its limit below the size of the log between two
// lines, as a host may at any time: the next lines are dropped rather than
// ending the process.
void TestLogConcurrency::fileSizeLimitLoweredBetweenLines()
{
    const int limit = 65536;
    const int before = 600; // about 120 kB
    const int lineCount = before + 20;
    configure("MaxFileSize=2000000000\n");

    QProcess writer;
    writer.setProcessChannelMode(QProcess::ForwardedChannels);
    writer.start(LOG_WRITER_PATH,
                 {root(), "limit", QString::number(limit), QString::number(lineCount),
                  QString::number(before)});
    QVERIFY2(writer.waitForStarted(30000), qPrintable(writer.errorString()));
    QVERIFY(writer.waitForFinished(240000));
    QCOMPARE(writer.exitStatus(), QProcess::NormalExit);
    QCOMPARE(writer.exitCode(), 0);

    const Scan result = scan();
    QVERIFY2(result.faults.isEmpty(), qPrintable(result.faults.mid(0, 5).join('\n')));
    QVERIFY(QFileInfo(logFile()).size() > limit);
    QCOMPARE(int(result.lines.size()), before);
    QCOMPARE(result.lines.count({0, before}), size_t(0));
}

// The host forks while a line is being written (in another thread, say) and
// the child goes on without exec, holding a copy of the line's descriptors:
// the line lets go of its locks all the same, and the next line does not wait
// for the child to end.
void TestLogConcurrency::childForkedDuringALine()
{
    configure("MaxFileSize=20000\n");
    Logger logger("TCONC", "conc.log", 1);
    QVERIFY(logger.isEnabled());
    const QString directory = QFileInfo(logFile()).path();
    QVERIFY(QDir().mkpath(directory));
    forkAtLockOf =
            QFile::encodeName(QFileInfo(directory).canonicalFilePath() + "/conc.log").toStdString();
    forkedChild = 0;
    const QByteArray first(paddingLength(0, 0), 'a');
    logger.logTime3("w00 %06d %s", 0, first.constData());
    forkAtLockOf.clear();
    const pid_t child = forkedChild;
    QVERIFY(child > 0);

    const QByteArray second(paddingLength(0, 1), 'a');
    logger.logTime3("w00 %06d %s", 1, second.constData());
    int status = 0;
    const pid_t ended = ::waitpid(child, &status, WNOHANG);
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    QVERIFY2(ended == 0, "the second line waited for the child");
    const Scan result = scan();
    QVERIFY2(result.faults.isEmpty(), qPrintable(result.faults.mid(0, 5).join('\n')));
    QCOMPARE(int(result.lines.size()), 2);
}

QTEST_GUILESS_MAIN(TestLogConcurrency)
#include "tst_logconcurrency.moc"
