// Test helper: writes numbered lines through a Logger, or holds the log's
// mutex until it is killed.
//
//   log_writer <root> <count> <id>   write count lines as writer id
//   log_writer <root> hold           take the mutex, print "locked", wait
//   log_writer <root> holdfile       the same with the lock that every writer of
//                                    the log file takes beside the mutex (a
//                                    FileLock of Logger::fileLockPath(): here
//                                    the log file itself)
//   log_writer <root> limit <bytes> <count> [<before>]
//                                    with a file-size limit of bytes, write count
//                                    lines as writer 0 at once; exit code 6 when
//                                    the handling of SIGXFSZ has changed. With
//                                    before, the limit is set only after the
//                                    first before lines, right before the next.
//
// Writers start once <root>/go exists. The log is tag TCONC, file conc.log.

#include "log/logger.h"
#include "platform/filelock.h"
#include "platform/namedmutex.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>

namespace {

// The padding of line n of writer id, so that every line has its own length.
int paddingLength(int id, int n)
{
    return 20 + (id * 37 + n * 11) % 300;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    const QString root = args.at(1);
    qputenv("KYROOT", root.toLocal8Bit());

    if (args.at(2) == QLatin1String("holdfile")) {
        Logger logger("TCONC", "conc.log", 1);
        const QString path = logger.fileLockPath();
        if (path.isEmpty() || !QDir().mkpath(QFileInfo(path).path()))
            return 3;
        FileLock lock;
        if (!lock.lock(QFile::encodeName(path).toStdString()))
            return 3;
        std::printf("locked\n");
        std::fflush(stdout);
        for (int i = 0; i < 600; ++i)
            QThread::sleep(1);
        lock.unlock();
        return 4;
    }

    if (args.at(2) == QLatin1String("hold")) {
        // The mutex the logger of this root takes.
        const Logger logger("TCONC", "conc.log", 1);
        NamedMutex mutex(logger.lockName().toUtf8().toStdString());
        if (!mutex.lock())
            return 3;
        std::printf("locked\n");
        std::fflush(stdout);
        for (int i = 0; i < 600; ++i)
            QThread::sleep(1);
        mutex.unlock();
        return 4;
    }

    if (args.at(2) == QLatin1String("limit")) {
        if (args.size() < 5)
            return 2;
        const int count = args.at(4).toInt();
        const int before = args.size() > 5 ? args.at(5).toInt() : 0;
        auto setLimit = [&args] {
            struct rlimit limit;
            if (getrlimit(RLIMIT_FSIZE, &limit) != 0)
                return false;
            limit.rlim_cur = rlim_t(args.at(3).toLongLong());
            return setrlimit(RLIMIT_FSIZE, &limit) == 0;
        };
        if (before == 0 && !setLimit())
            return 3;
        Logger logger("TCONC", "conc.log", 1);
        if (!logger.isEnabled())
            return 5;
        for (int n = 0; n < count; ++n) {
            if (n == before && before > 0 && !setLimit())
                return 3;
            const QByteArray padding(paddingLength(0, n), 'a');
            logger.logTime3("w00 %06d %s", n, padding.constData());
        }
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        if (sigaction(SIGXFSZ, nullptr, &action) != 0 || action.sa_handler != SIG_DFL)
            return 6;
        sigset_t blocked;
        if (sigprocmask(SIG_BLOCK, nullptr, &blocked) != 0 || sigismember(&blocked, SIGXFSZ))
            return 6;
        return 0;
    }

    if (args.size() < 4)
        return 2;
    const int count = args.at(2).toInt();
    const int id = args.at(3).toInt();

    while (!QFileInfo::exists(root + QLatin1String("/go")))
        QThread::msleep(1);

    Logger logger("TCONC", "conc.log", 1);
    if (!logger.isEnabled())
        return 5;
    for (int n = 0; n < count; ++n) {
        const QByteArray padding(paddingLength(id, n), char('a' + id % 26));
        logger.logTime3("w%02d %06d %s", id, n, padding.constData());
    }
    return 0;
}
