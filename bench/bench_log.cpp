// Lines per second of Logger::logTime3 against plain system calls.
//
// The baseline makes the system calls of one log line without the toolkit:
// take the file lock, check the file's size, open for appending, write the
// stamped line, close, release the lock. Both run in the same process on the
// same file system, alternating, and the median of several rounds is taken.
//
//   bench_log [lines per round] [rounds]

#include "log/logger.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

const char message[] = "benchmark line of a typical length for the panel";

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double runLogger(Logger &logger, int lines)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < lines; ++i)
        logger.logTime3("%s %d", message, i);
    return lines / (timer.nsecsElapsed() / 1e9);
}

double runBaseline(const std::string &path, int lockFd, int lines)
{
    char line[512];
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < lines; ++i) {
        timeval now;
        gettimeofday(&now, nullptr);
        tm local;
        localtime_r(&now.tv_sec, &local);
        const int length =
                std::snprintf(line, sizeof line, "[%02d:%02d::%02d:%03d] : %s %d\n", local.tm_hour,
                              local.tm_min, local.tm_sec, int(now.tv_usec / 1000), message, i);

        flock(lockFd, LOCK_EX);
        struct stat st;
        if (stat(path.c_str(), &st) == 0 && st.st_size >= 0x7fffffff)
            std::fprintf(stderr, "full\n"); // never: only the size check counts
        const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) {
            if (write(fd, line, size_t(length)) != length)
                std::fprintf(stderr, "short write\n");
            close(fd);
        }
        flock(lockFd, LOCK_UN);
    }
    return lines / (timer.nsecsElapsed() / 1e9);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int lines = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;

    QTemporaryDir dir(QDir::currentPath() + "/bench_log-XXXXXX");
    if (!dir.isValid())
        return 1;
    const QString root = dir.path();
    QDir().mkpath(root + "/cfg");
    QFile ini(root + "/cfg/debug.ini");
    if (!ini.open(QIODevice::WriteOnly))
        return 1;
    ini.write("[BENCH]\nDebugFlag=1\nDebugLevel=3\nMaxFileSize=4000000000\n");
    ini.close();
    qputenv("KYROOT", root.toLocal8Bit());

    Logger logger("BENCH", "bench.log", 1);
    if (!logger.isEnabled())
        return 1;
    const std::string baselinePath = (root + "/log/BENCH/baseline.log").toStdString();
    const std::string lockPath = (root + "/baseline.lock").toStdString();
    const int lockFd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd < 0)
        return 1;

    runLogger(logger, lines / 10 + 1); // warm up, writes the banner
    runBaseline(baselinePath, lockFd, lines / 10 + 1);

    std::vector<double> loggerRates;
    std::vector<double> baselineRates;
    for (int r = 0; r < rounds; ++r) {
        baselineRates.push_back(runBaseline(baselinePath, lockFd, lines));
        loggerRates.push_back(runLogger(logger, lines));
    }
    close(lockFd);

    const double loggerRate = median(loggerRates);
    const double baselineRate = median(baselineRates);
    std::printf("lines per round %d, rounds %d, directory %s\n", lines, rounds,
                qPrintable(QDir::toNativeSeparators(root)));
    std::printf("Logger::logTime3  %10.0f lines/s\n", loggerRate);
    std::printf("baseline          %10.0f lines/s\n", baselineRate);
    std::printf("ratio             %10.3f\n", loggerRate / baselineRate);
    return 0;
}
