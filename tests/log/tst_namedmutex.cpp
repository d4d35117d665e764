/*
 * Runs Qt Test cases against NamedMutex: how a name becomes a lock file name, which directory that
 * file goes into, and whether lock() and unlock() keep threads apart. Qt Test calls init() before
 * and cleanup() after every test row, so a case may change XDG_RUNTIME_DIR and TMPDIR freely and
 * the saved values come back. The directory cases set the environment first and construct the
 * mutex afterwards, then compare its validity and path with what is on disk. Functions ending in
 * _data supply the rows for the test whose name they extend.
 */
#include "platform/namedmutex.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <thread>
#include <vector>

// The lock behind the log writer: its file and its exclusion.
class TestNamedMutex : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void lockFileName_data();
    void lockFileName();
    void distinctNamesStayDistinct();
    void lockFileInRuntimeDirectory();
    void unsafeRuntimeDirectoryIsNotUsed();
    void symlinkIsNotFollowed();
    void fallbackDirectory_data();
    void fallbackDirectory();
    void objectsExcludeEachOther_data();
    void objectsExcludeEachOther();

private:
    // An unset variable and one set to an empty value both read as empty text, so the flag beside
    // each saved value keeps the difference for cleanup().
    QByteArray savedRuntime;
    bool hadRuntime = false;
    QByteArray savedTemporary;
    bool hadTemporary = false;
};

void TestNamedMutex::init()
{
    hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    hadTemporary = qEnvironmentVariableIsSet("TMPDIR");
    savedTemporary = qgetenv("TMPDIR");
    // With TMPDIR gone, unsafeRuntimeDirectoryIsNotUsed() can expect /tmp whatever the caller's
    // environment says; fallbackDirectory() sets its own value.
    qunsetenv("TMPDIR");
}

void TestNamedMutex::cleanup()
{
    if (hadRuntime)
        qputenv("XDG_RUNTIME_DIR", savedRuntime);
    else
        qunsetenv("XDG_RUNTIME_DIR");
    if (hadTemporary)
        qputenv("TMPDIR", savedTemporary);
    else
        qunsetenv("TMPDIR");
}

void TestNamedMutex::lockFileName_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("fileName");
    QTest::newRow("panel") << QByteArray("MXR63_uidll_mxR63.log")
                           << QByteArray("papanel-MXR63_uidll_mxR63.log.lock");
    // Each slash turns into %2F while the dots stay, so the whole name is a single path component
    // and cannot climb out of the lock directory.
    QTest::newRow("parent directories")
            << QByteArray("../../etc/passwd") << QByteArray("papanel-..%2F..%2Fetc%2Fpasswd.lock");
    QTest::newRow("dot") << QByteArray(".") << QByteArray("papanel-..lock");
    QTest::newRow("empty") << QByteArray() << QByteArray("papanel-.lock");
    // The percent sign is escaped as well, and the two UTF-8 bytes of the last character are
    // escaped one by one.
    QTest::newRow("percent, space, backslash, UTF-8")
            << QByteArray("a% b\\c\xc3\xa9") << QByteArray("papanel-a%25%20b%5Cc%C3%A9.lock");
}

void TestNamedMutex::lockFileName()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, fileName);
    QCOMPARE(QByteArray::fromStdString(NamedMutex::lockFileName(name.toStdString())), fileName);
}

void TestNamedMutex::distinctNamesStayDistinct()
{
    // The names differ in their last character only. Merely cutting them to length would give both
    // the same file and turn two unrelated locks into one.
    const std::string longA = std::string(1000, 'x') + "a";
    const std::string longB = std::string(1000, 'x') + "b";
    const std::string fileA = NamedMutex::lockFileName(longA);
    QVERIFY(fileA.size() <= 200);
    QVERIFY(fileA != NamedMutex::lockFileName(longB));
    // The limit holds for the escaped text: at three characters a slash, this name would otherwise
    // grow to 3000.
    QVERIFY(NamedMutex::lockFileName(std::string(1000, '/')).size() <= 200);
    QVERIFY(NamedMutex::lockFileName(std::string(1000, '/')).find('/') == std::string::npos);
    // Replacing the slash with an underscore would make the first pair collide. In the second,
    // "a/b" gives a%2Fb, while the literal "a%2Fb" gives a%252Fb because its percent sign is
    // escaped.
    QVERIFY(NamedMutex::lockFileName("a/b") != NamedMutex::lockFileName("a_b"));
    QVERIFY(NamedMutex::lockFileName("a/b") != NamedMutex::lockFileName("a%2Fb"));
}

void TestNamedMutex::lockFileInRuntimeDirectory()
{
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    QVERIFY(QFile::setPermissions(runtime.path(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());

    NamedMutex mutex("TNM_runtime.log");
    QVERIFY(mutex.isValid());
    const QString path = QString::fromStdString(mutex.lockFilePath());
    QCOMPARE(path, runtime.path() + "/papanel-TNM_runtime.log.lock");
    struct stat st;
    // lstat() reports a link as a link, so the regular file check below would fail if one stood
    // here.
    QCOMPARE(::lstat(path.toLocal8Bit().constData(), &st), 0);
    QVERIFY(S_ISREG(st.st_mode));
    QCOMPARE(int(st.st_mode & 0777), 0600);
    QVERIFY(mutex.lock());
    mutex.unlock();
}

// A runtime directory that others may write to is not trusted; the private
// directory under /tmp is used instead.
void TestNamedMutex::unsafeRuntimeDirectoryIsNotUsed()
{
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    // chmod() is not narrowed by the umask, so the directory really is writable by everyone.
    QCOMPARE(::chmod(runtime.path().toLocal8Bit().constData(), 0777), 0);
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());

    NamedMutex mutex("TNM_unsafe.log");
    QVERIFY(mutex.isValid());
    const QString fallback = QString("/tmp/papanel-%1").arg(::geteuid());
    QCOMPARE(QString::fromStdString(mutex.lockFilePath()),
             fallback + "/papanel-TNM_unsafe.log.lock");
    struct stat st;
    QCOMPARE(::lstat(fallback.toLocal8Bit().constData(), &st), 0);
    QVERIFY(S_ISDIR(st.st_mode));
    QCOMPARE(int(st.st_mode & 0777), 0700);
    QCOMPARE(st.st_uid, ::geteuid());
}

void TestNamedMutex::symlinkIsNotFollowed()
{
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    QVERIFY(QFile::setPermissions(runtime.path(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    // The target is never created, so the link dangles. Opening the lock file through the link
    // with creation allowed would make the target appear, which the check below would notice.
    const QString target = runtime.filePath("target");
    QVERIFY(QFile::link(target, runtime.filePath("papanel-TNM_link.log.lock")));

    NamedMutex mutex("TNM_link.log");
    QVERIFY(!mutex.isValid());
    QVERIFY(!QFileInfo::exists(target));
    // Without the system lock the caller goes on unguarded.
    QVERIFY(!mutex.lock());
    // unlock() also has to cope with a lock() that returned false, since a caller may ignore that
    // result.
    mutex.unlock();
}

void TestNamedMutex::fallbackDirectory_data()
{
    QTest::addColumn<QString>("existing"); // what is at TMPDIR/papanel-<uid> beforehand
    QTest::addColumn<bool>("usable");
    // The empty text matches no branch in fallbackDirectory(), so the mutex has to create the
    // directory itself.
    QTest::newRow("nothing: made private") << "" << true;
    QTest::newRow("own private directory") << "0700" << true;
    QTest::newRow("others may enter") << "0755" << false;
    QTest::newRow("others may write") << "0777" << false;
    QTest::newRow("another user's") << "other" << false;
    QTest::newRow("link to a private directory") << "link" << false;
    QTest::newRow("regular file") << "file" << false;
}

// Without a runtime directory the lock lives in papanel-<uid> of the user's
// temporary directory, and only when that is the user's own and private.
void TestNamedMutex::fallbackDirectory()
{
    QFETCH(QString, existing);
    QFETCH(bool, usable);
    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    const QString fallback = temporary.filePath(QString("papanel-%1").arg(::geteuid()));
    const QByteArray native = QFile::encodeName(fallback);
    if (existing == "0700" || existing == "0755" || existing == "0777" || existing == "other") {
        QCOMPARE(::mkdir(native.constData(), 0700), 0);
        // The mode is set again because mkdir() applies the umask. Base 8 reads "0755" as 493, the
        // value chmod() needs. The "other" row keeps 0700, which leaves the owner as the sole
        // reason for refusal.
        QCOMPARE(::chmod(native.constData(), existing == "other" ? 0700 : existing.toUInt(nullptr, 8)),
                 0);
        if (existing == "other") {
            if (::geteuid() != 0)
                QSKIP("Making a directory another user's needs root");
            QCOMPARE(::chown(native.constData(), 65534, 65534), 0);
        }
    } else if (existing == "link") {
        // The target would qualify by itself, being the user's own with mode 0700, so a refusal
        // can only come from the link.
        const QString target = temporary.filePath("private");
        QCOMPARE(::mkdir(QFile::encodeName(target).constData(), 0700), 0);
        QVERIFY(QFile::link(target, fallback));
    } else if (existing == "file") {
        QFile file(fallback);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    qunsetenv("XDG_RUNTIME_DIR");
    // The doubled slash at the end must not show up in the lock file path, which is compared below
    // with a single separator.
    qputenv("TMPDIR", QFile::encodeName(temporary.path()) + "//");

    NamedMutex mutex("TNM_fallback.log");
    QCOMPARE(mutex.isValid(), usable);
    if (usable) {
        QCOMPARE(QString::fromStdString(mutex.lockFilePath()),
                 fallback + "/papanel-TNM_fallback.log.lock");
        struct stat st;
        QCOMPARE(::lstat(native.constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0700);
        QVERIFY(mutex.lock());
        mutex.unlock();
    } else {
        QVERIFY(mutex.lockFilePath().empty());
    }
}

void TestNamedMutex::objectsExcludeEachOther_data()
{
    QTest::addColumn<bool>("shared");
    // Separate objects meet only through their name, while a shared object must also keep apart
    // threads using the same instance. A system lock owned by the process or by one open file
    // would not do that alone.
    QTest::newRow("one object per thread") << false;
    QTest::newRow("one object for all threads") << true;
}

// An unguarded read-yield-write of a counter loses increments.
void TestNamedMutex::objectsExcludeEachOther()
{
    QFETCH(bool, shared);
    const int threadCount = 4;
    const int rounds = 2000;
    // volatile makes the compiler perform each read and write, but it gives no atomicity;
    // exclusion comes from the mutex alone.
    volatile int counter = 0;
    NamedMutex common("TNM_exclusion");
    QVERIFY(common.isValid());

    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        // Capturing by reference works because all threads are joined before these locals go out
        // of scope.
        threads.emplace_back([&] {
            std::unique_ptr<NamedMutex> own;
            if (!shared)
                own = std::make_unique<NamedMutex>("TNM_exclusion");
            NamedMutex &mutex = shared ? common : *own;
            for (int i = 0; i < rounds; ++i) {
                mutex.lock();
                const int value = counter;
                // Yielding between read and write widens the window for a clash: if two threads
                // both read 5, both store 6 and one increment is lost.
                std::this_thread::yield();
                counter = value + 1;
                mutex.unlock();
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    // Four threads of 2000 rounds must give exactly 8000.
    QCOMPARE(int(counter), threadCount * rounds);
}

QTEST_GUILESS_MAIN(TestNamedMutex)
#include "tst_namedmutex.moc"
