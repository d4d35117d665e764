// Test program of the Windows build: writers of one log through Logger, a
// holder of the log's locks, and a checker of what was written (log-wine.sh
// drives it).
//
//   papanel_logprobe [--root ROOT] MODE ARGS...
//       with --root, KYROOT is set to ROOT in the process's environment
//       (SetEnvironmentVariableW, as a host does before it loads the plug-in)
//
//   papanel_logprobe write TAG FILE ID COUNT [THREADS [GOFILE]]
//       THREADS (default 1) threads, each with a Logger of its own, write
//       COUNT lines each as writers ID, ID + 1, ... (logTime3); they start
//       once GOFILE exists. Exit 5 when logging is not enabled at
//       construction; the lines are written all the same.
//   papanel_logprobe writereload TAG FILE ID COUNT
//       the same with logTimeReload3, in one thread
//   papanel_logprobe long TAG FILE LENGTH
//       one line of LENGTH letters 'x' through logTime3
//   papanel_logprobe info TAG FILE
//       prints whether logging is enabled, the root, the log file and the lock
//       file, one "key=value" a line (UTF-8)
//   papanel_logprobe hold TAG FILE
//   papanel_logprobe holdfile TAG FILE
//       takes the system-wide lock of the log (hold) or the lock file beside it
//       (holdfile), prints "locked" and waits to be killed
//   papanel_logprobe watch DIR END
//       reports every name added to DIR (created or renamed to), "added NAME"
//       a line, after a first line "watching"; ends when END is added
//   papanel_logprobe idle FILE
//       prints "idle" and waits until FILE exists (keeps Wine's server up
//       between the short runs of a test)
//   papanel_logprobe open PATH
//       holds PATH open for reading, as a viewer of the log does (sharing
//       reading and writing, not deletion), prints "open" and waits
//   papanel_logprobe handles TAG FILE COUNT
//       COUNT Logger objects in turn, each writing two lines: the first half
//       each in a thread of its own, after which no handle may be left on the
//       log's mutex, its file or its lock file; the second half on the main
//       thread, over which the process's handle count (when the system gives
//       it) may not grow. Exit 7 on a fault, one "fault: ..." line for each.
//   papanel_logprobe scan DIR FILE MAXFILESIZE
//       checks FILE and its numbered copies in DIR (see scanMode(); with
//       MAXFILESIZE 0 the sizes of the copies are not checked), prints
//       "files=... banners=... lines=... twice=... faults=..." and one line per
//       fault and per writer seen; exit 1 when there is a fault
//
// Paths on the command line are Windows paths.

#include "log/logger.h"
#include "platform/filelock.h"
#include "platform/namedmutex.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QThread>

#include <windows.h>

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <map>
#include <thread>
#include <utility>
#include <vector>

namespace {

// The padding of line n of writer id, so that every line has its own length
// (as the Linux writer of the concurrency test has it).
int paddingLength(int id, int n)
{
    return 20 + (id * 37 + n * 11) % 300;
}

void writeLines(const QByteArray &tag, const QByteArray &file, int id, int count,
                bool reload = false)
{
    Logger logger(tag.constData(), file.constData(), 1);
    for (int n = 0; n < count; ++n) {
        const QByteArray padding(paddingLength(id, n), char('a' + id % 26));
        if (reload)
            logger.logTimeReload3("w%02d %06d %s", id, n, padding.constData());
        else
            logger.logTime3("w%02d %06d %s", id, n, padding.constData());
    }
}

void waitToBeKilled()
{
    std::printf("%s\n", "locked");
    std::fflush(stdout);
    for (int i = 0; i < 600; ++i)
        QThread::sleep(1);
}

void printUtf8(const char *key, const QString &value)
{
    std::printf("%s=%s\n", key, value.toUtf8().constData());
}

int writeMode(const QStringList &args)
{
    if (args.size() < 6)
        return 2;
    const QByteArray tag = args.at(2).toLocal8Bit();
    const QByteArray file = args.at(3).toLocal8Bit();
    const int id = args.at(4).toInt();
    const int count = args.at(5).toInt();
    const int threadCount = args.size() > 6 ? args.at(6).toInt() : 1;
    const QString go = args.size() > 7 ? args.at(7) : QString();
    while (!go.isEmpty() && !QFileInfo::exists(go))
        QThread::msleep(1);
    bool enabled;
    {
        Logger logger(tag.constData(), file.constData(), 1);
        enabled = logger.isEnabled();
    }
    const bool reload = args.at(1) == QLatin1String("writereload");
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t)
        threads.emplace_back(writeLines, tag, file, id + t, count, reload);
    for (std::thread &thread : threads)
        thread.join();
    return enabled ? 0 : 5;
}

int longMode(const QStringList &args)
{
    if (args.size() < 5)
        return 2;
    Logger logger(args.at(2).toLocal8Bit().constData(), args.at(3).toLocal8Bit().constData(), 1);
    const QByteArray text(args.at(4).toInt(), 'x');
    logger.logTime3("%s", text.constData());
    return logger.isEnabled() ? 0 : 5;
}

int infoMode(const QStringList &args)
{
    if (args.size() < 4)
        return 2;
    Logger logger(args.at(2).toLocal8Bit().constData(), args.at(3).toLocal8Bit().constData(), 1);
    std::printf("enabled=%d\n", logger.isEnabled() ? 1 : 0);
    printUtf8("root", logger.findRoot());
    printUtf8("logDir", logger.configuration().logDir);
    printUtf8("logFile", logger.configuration().logFilePath);
    printUtf8("lockFile", logger.fileLockPath());
    printUtf8("lockName", logger.lockName());
    return 0;
}

int holdMode(const QStringList &args)
{
    if (args.size() < 4)
        return 2;
    const QString name = args.at(2) + QLatin1Char('_') + args.at(3);
    if (args.at(1) == QLatin1String("hold")) {
        NamedMutex mutex(name.toUtf8().toStdString());
        if (!mutex.lock())
            return 3;
        waitToBeKilled();
        mutex.unlock();
        return 4;
    }
    Logger logger(args.at(2).toLocal8Bit().constData(), args.at(3).toLocal8Bit().constData(), 1);
    const QString path = logger.fileLockPath();
    if (path.isEmpty() || !QDir().mkpath(QFileInfo(path).path()))
        return 3;
    FileLock lock;
    if (!lock.lock(path.toUtf8().toStdString()))
        return 3;
    waitToBeKilled();
    lock.unlock();
    return 4;
}

int watchMode(const QStringList &args)
{
    if (args.size() < 4)
        return 2;
    const std::wstring path = QDir::toNativeSeparators(args.at(2)).toStdWString();
    const QString end = args.at(3);
    HANDLE directory =
            CreateFileW(path.c_str(), FILE_LIST_DIRECTORY,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
    if (directory == INVALID_HANDLE_VALUE)
        return 3;
    OVERLAPPED overlapped = {};
    overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    alignas(DWORD) static char buffer[65536];
    bool first = true;
    int result = 3;
    for (;;) {
        ResetEvent(overlapped.hEvent);
        if (!ReadDirectoryChangesW(directory, buffer, sizeof buffer, FALSE,
                                   FILE_NOTIFY_CHANGE_FILE_NAME, nullptr, &overlapped, nullptr)) {
            result = 77;
            break;
        }
        if (first) {
            // From here on nothing added is missed: the system keeps what
            // happens between two reads.
            std::printf("watching\n");
            std::fflush(stdout);
            first = false;
        }
        if (WaitForSingleObject(overlapped.hEvent, 120000) != WAIT_OBJECT_0)
            break;
        DWORD bytes = 0;
        if (!GetOverlappedResult(directory, &overlapped, &bytes, FALSE))
            break;
        if (bytes == 0) {
            std::printf("overflow\n");
            continue;
        }
        bool done = false;
        for (DWORD offset = 0;;) {
            const auto *entry = reinterpret_cast<const FILE_NOTIFY_INFORMATION *>(buffer + offset);
            const QString name = QString::fromWCharArray(
                    entry->FileName, int(entry->FileNameLength / sizeof(WCHAR)));
            if (entry->Action == FILE_ACTION_ADDED || entry->Action == FILE_ACTION_RENAMED_NEW_NAME)
                std::printf("added %s\n", name.toUtf8().constData());
            done = done || name == end;
            if (entry->NextEntryOffset == 0)
                break;
            offset += entry->NextEntryOffset;
        }
        std::fflush(stdout);
        if (done) {
            result = 0;
            break;
        }
    }
    CloseHandle(overlapped.hEvent);
    CloseHandle(directory);
    return result;
}

int idleMode(const QStringList &args)
{
    if (args.size() < 3)
        return 2;
    std::printf("idle\n");
    std::fflush(stdout);
    for (int i = 0; i < 6000 && !QFileInfo::exists(args.at(2)); ++i)
        QThread::msleep(100);
    return 0;
}

int openMode(const QStringList &args)
{
    if (args.size() < 3)
        return 2;
    const std::wstring path = QDir::toNativeSeparators(args.at(2)).toStdWString();
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return 3;
    std::printf("open\n");
    std::fflush(stdout);
    for (int i = 0; i < 600; ++i)
        QThread::sleep(1);
    CloseHandle(handle);
    return 4;
}

// The handles this process has open, from the system's table of all handles;
// -1 when the system does not give it.
long countHandles()
{
    struct Entry
    {
        ULONG ownerPid;
        BYTE objectType;
        BYTE flags;
        USHORT handle;
        PVOID object;
        ACCESS_MASK access;
    };
    struct Table
    {
        ULONG count;
        Entry entries[1];
    };
    using Query = LONG(WINAPI *)(int, PVOID, ULONG, PULONG);
    const auto query = reinterpret_cast<Query>(reinterpret_cast<void *>(
            GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
    if (!query)
        return -1;
    const int systemHandleInformation = 16;
    std::vector<char> buffer(1 << 20);
    for (;;) {
        ULONG needed = 0;
        const LONG status =
                query(systemHandleInformation, buffer.data(), ULONG(buffer.size()), &needed);
        if (status == LONG(0xC0000004)) { // STATUS_INFO_LENGTH_MISMATCH
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (status != 0)
            return -1;
        break;
    }
    const auto *table = reinterpret_cast<const Table *>(buffer.data());
    const ULONG self = GetCurrentProcessId();
    long count = 0;
    for (ULONG i = 0; i < table->count; ++i)
        count += table->entries[i].ownerPid == self ? 1 : 0;
    return count;
}

// Whether path can be opened with no sharing at all: no handle of any
// process is open on it.
bool openedByNobody(const QString &path)
{
    const std::wstring wide = QDir::toNativeSeparators(path).toStdWString();
    HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(handle);
    return true;
}

// Whether the named mutex of the log exists: some handle to it is open.
bool mutexExists(const QString &name)
{
    const std::wstring wide = name.toStdWString();
    HANDLE handle = OpenMutexW(SYNCHRONIZE, FALSE, wide.c_str());
    if (!handle)
        return false;
    CloseHandle(handle);
    return true;
}

int handlesMode(const QStringList &args)
{
    if (args.size() < 5)
        return 2;
    const QByteArray tag = args.at(2).toLocal8Bit();
    const QByteArray file = args.at(3).toLocal8Bit();
    const int count = qBound(0, args.at(4).toInt(), 97); // writer numbers have two digits
    const QString mutexName = args.at(2) + QLatin1Char('_') + args.at(3);
    int result = 0;
    auto fail = [&result](const char *what) {
        std::printf("fault: %s\n", what);
        result = 7;
    };

    QString logFile, lockFile;
    {
        // While a writer lives, its mutex exists and its lock file is open.
        Logger logger(tag.constData(), file.constData(), 1);
        if (!logger.isEnabled())
            return 5;
        logger.logTime3("w%02d %06d %s", 0, 0, QByteArray(paddingLength(0, 0), 'a').constData());
        logFile = logger.configuration().logFilePath;
        lockFile = logger.fileLockPath();
        if (!mutexExists(mutexName))
            fail("the log's mutex is not found by its name while a writer lives");
        if (openedByNobody(lockFile))
            fail("the lock file is not held open while a writer lives");
        if (!openedByNobody(logFile))
            fail("the log file stays open between two lines");
    }

    // Writers in threads of their own: nothing of theirs stays open.
    for (int i = 0; i < count / 2; ++i)
        std::thread([&] { writeLines(tag, file, 1 + i, 2); }).join();
    if (mutexExists(mutexName))
        fail("the log's mutex outlives every writer");
    if (!openedByNobody(lockFile))
        fail("the lock file is left open after every writer has gone");
    if (!openedByNobody(logFile))
        fail("the log file is left open after every writer has gone");

    // Writers in turn on this thread: the process's handle count stays. (The
    // threads above are not counted: the thread library keeps a pool of
    // events of its own, which grows at its pleasure.) The first object
    // makes what stays for the life of the process (the toolkit's caches,
    // the codec).
    writeLines(tag, file, 1 + count / 2, 2);
    const long before = countHandles();
    for (int i = count / 2 + 1; i < count; ++i)
        writeLines(tag, file, 1 + i, 2);
    const long after = countHandles();
    if (before >= 0 && after >= 0) {
        std::printf("handles before=%ld after=%ld writers=%d\n", before, after,
                    count - count / 2 - 1);
        if (after > before)
            fail("the process holds more handles after the writers have gone");
    } else {
        std::printf("handles: the system gives no count\n");
    }
    return result;
}

// Every line of FILE and its numbered copies must end in CR LF (text mode),
// and be a whole banner piece or a whole stamped line of a writer with its
// padding; every numbered copy must have been full when it was rotated and be
// full by no more than one entry; no other file may carry the log's name.
int scanMode(const QStringList &args)
{
    if (args.size() < 5)
        return 2;
    const QDir dir(args.at(2));
    const QString fileName = args.at(3);
    const qint64 maxFileSize = args.at(4).toLongLong();
    const qint64 largestEntry = 1024; // banner, date line and the longest line fit

    QStringList faults;
    std::map<std::pair<int, int>, int> lines; // (writer, line) -> times seen
    int banners = 0;
    int files = 0;
    const QRegularExpression stamped(
            "^\\[\\d\\d:\\d\\d::\\d\\d:\\d{3}\\] : w(\\d\\d) (\\d{6}) ([a-z]+)$");
    const QRegularExpression date("^Date: \\d{4}-\\d\\d-\\d\\d$");
    const QRegularExpression numbered('^' + QRegularExpression::escape(fileName) + "\\.\\d{3}$");

    const QStringList names = dir.entryList(QStringList{fileName + '*'}, QDir::Files);
    for (const QString &name : names) {
        if (name != fileName && !numbered.match(name).hasMatch()) {
            faults << name + ": not the log or a numbered copy of it";
            continue;
        }
        ++files;
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            faults << name + ": cannot be read";
            continue;
        }
        const QByteArray content = file.readAll();
        if (maxFileSize > 0 && name != fileName
            && (content.size() < maxFileSize || content.size() >= maxFileSize + largestEntry))
            faults << name + ": rotated at size " + QString::number(content.size());
        const bool terminated = content.endsWith("\r\n");
        if (!terminated)
            faults << name + ": last line not terminated";
        QByteArray body = terminated ? content.left(content.size() - 2) : content;
        const QList<QByteArray> split = body.split('\n');
        QList<QByteArray> text;
        for (int i = 0; i < split.size(); ++i) {
            QByteArray line = split.at(i);
            const bool last = i + 1 == split.size();
            if (!last && !line.endsWith('\r'))
                faults << name + ": line " + QString::number(i) + " ends in a bare LF";
            else if (!last)
                line.chop(1);
            if (line.contains('\r'))
                faults << name + ": stray CR in line " + QString::number(i);
            text << line;
        }
        int emptyLines = 0;
        for (int i = 0; i < text.size(); ++i) {
            const QString line = QString::fromLatin1(text.at(i));
            if (line == QLatin1String("------- New log system start -------")) {
                ++banners;
                if (i < 3 || !text.at(i - 1).isEmpty() || !text.at(i - 2).isEmpty()
                    || !text.at(i - 3).isEmpty() || i + 1 >= text.size()
                    || !date.match(QString::fromLatin1(text.at(i + 1))).hasMatch())
                    faults << name + ": banner not whole at line " + QString::number(i);
                continue;
            }
            if (line.isEmpty()) {
                ++emptyLines;
                continue;
            }
            if (date.match(line).hasMatch())
                continue; // checked with the banner
            const QRegularExpressionMatch match = stamped.match(line);
            if (!match.hasMatch()) {
                faults << name + ": torn line: " + line.left(80);
                continue;
            }
            const int id = match.captured(1).toInt();
            const int n = match.captured(2).toInt();
            if (match.captured(3) != QString(paddingLength(id, n), QChar('a' + id % 26)))
                faults << name + ": wrong padding: " + line.left(80);
            ++lines[{id, n}];
        }
        if (emptyLines % 3 != 0)
            faults << name + ": stray empty lines";
    }

    int twice = 0;
    std::map<int, int> perWriter; // writer -> distinct lines
    std::map<int, int> highest; // writer -> highest line number
    for (const auto &entry : lines) {
        twice += entry.second > 1 ? 1 : 0;
        ++perWriter[entry.first.first];
        highest[entry.first.first] = qMax(highest[entry.first.first], entry.first.second);
    }
    std::printf("files=%d banners=%d lines=%d twice=%d faults=%d\n", files, banners,
                int(lines.size()), twice, int(faults.size()));
    for (const auto &writer : perWriter)
        std::printf("writer %d: %d lines, highest %d\n", writer.first, writer.second,
                    highest[writer.first]);
    for (const QString &fault : faults.mid(0, 20))
        std::printf("fault: %s\n", fault.toUtf8().constData());
    return faults.isEmpty() ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    // Lines end in LF, as the scripts that read them expect.
    _setmode(_fileno(stdout), _O_BINARY);
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    if (args.size() > 2 && args.at(1) == QLatin1String("--root")) {
        const std::wstring root = args.at(2).toStdWString();
        if (!SetEnvironmentVariableW(L"KYROOT", root.c_str()))
            return 3;
        args.erase(args.begin() + 1, args.begin() + 3);
    }
    if (args.size() < 2)
        return 2;
    const QString mode = args.at(1);
    if (mode == QLatin1String("write") || mode == QLatin1String("writereload"))
        return writeMode(args);
    if (mode == QLatin1String("long"))
        return longMode(args);
    if (mode == QLatin1String("watch"))
        return watchMode(args);
    if (mode == QLatin1String("info"))
        return infoMode(args);
    if (mode == QLatin1String("hold") || mode == QLatin1String("holdfile"))
        return holdMode(args);
    if (mode == QLatin1String("idle"))
        return idleMode(args);
    if (mode == QLatin1String("open"))
        return openMode(args);
    if (mode == QLatin1String("handles"))
        return handlesMode(args);
    if (mode == QLatin1String("scan"))
        return scanMode(args);
    return 2;
}
