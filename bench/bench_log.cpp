// Time per line of Logger::logTime3 against the floor of one log line: the
// same stamped text, formatted by the C library, appended with the five system
// calls that one locked append takes at the least (open for appending, flock,
// write, unlock, close), without the toolkit.
//
// Both write into the log directory of one root on the same file system, the
// logger its log file and the floor a file beside it. They alternate: each
// round runs a block of floor lines, then the same number of logger lines, so
// that both see the same state of the machine. The figures are the medians
// over the rounds; the ratio is the logger's time per line over the floor's,
// also as the median of the rounds' own ratios.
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
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

const char message[] = "benchmark line of a typical length for the panel";

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Nanoseconds per line.
double runLogger(Logger &logger, int lines)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < lines; ++i)
        logger.logTime3("%s %d", message, i);
    return double(timer.nsecsElapsed()) / lines;
}

double runFloor(const std::string &path, int lines)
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

        const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) {
            std::fprintf(stderr, "cannot open %s\n", path.c_str());
            std::exit(1);
        }
        flock(fd, LOCK_EX);
        if (write(fd, line, size_t(length)) != length)
            std::fprintf(stderr, "short write\n");
        flock(fd, LOCK_UN);
        close(fd);
    }
    return double(timer.nsecsElapsed()) / lines;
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
    qputenv("KYROOT", QFile::encodeName(root));

    Logger logger("BENCH", "bench.log", 1);
    if (!logger.isEnabled())
        return 1;
    const std::string floorPath = QFile::encodeName(root + "/log/BENCH/floor.log").toStdString();

    runLogger(logger, lines / 10 + 1); // warm up; makes the directory, writes the banner
    runFloor(floorPath, lines / 10 + 1);

    std::vector<double> loggerTimes;
    std::vector<double> floorTimes;
    std::vector<double> ratios;
    for (int r = 0; r < rounds; ++r) {
        floorTimes.push_back(runFloor(floorPath, lines));
        loggerTimes.push_back(runLogger(logger, lines));
        ratios.push_back(loggerTimes.back() / floorTimes.back());
    }

    const double loggerTime = median(loggerTimes);
    const double floorTime = median(floorTimes);
    std::printf("lines per round %d, rounds %d, directory %s\n", lines, rounds,
                qPrintable(QDir::toNativeSeparators(root)));
    std::printf("Logger::logTime3  %8.2f us/line\n", loggerTime / 1000);
    std::printf("floor             %8.2f us/line  (open for appending, flock, write, unlock, "
                "close)\n",
                floorTime / 1000);
    std::printf("ratio             %8.2f          (median of the rounds' own ratios %.2f)\n",
                loggerTime / floorTime, median(ratios));
    return 0;
}
