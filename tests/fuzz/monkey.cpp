// Random operator actions and host calls against the plug-in, with the host's
// invariants checked on every call of its functions and between actions.
//
//   tst_monkey [--seed S] [--actions N] [--trace] [--bench]
//
// The seed is printed; PAPANEL_MONKEY_SEED and PAPANEL_MONKEY_ACTIONS give the
// defaults. The same seed and action count replay the same run. --bench prints
// actions per second and the resident memory after 1,000 actions, every 100,000
// and at the end.
#include "actiondriver.h"
#include "entropy.h"
#include "hostexports.h"
#include "inputreport.h"
#include "invariantchecker.h"
#include "virtualclock.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#ifndef _WIN32
#  include <unistd.h>
#endif

namespace {

// The toolkit's and the panel's own debug and warning lines are noise here;
// PAPANEL_RANDOM_VERBOSE=1 keeps them.
void quietMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    static const bool verbose = qEnvironmentVariableIsSet("PAPANEL_RANDOM_VERBOSE");
    if (verbose || type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

unsigned long long seed = 1;
long residentKb()
{
    long pages = 0;
    long resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
#ifdef _SC_PAGESIZE
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
#else
    return resident; // no /proc/self/statm to read here: 0
#endif
}

} // namespace

int main(int argc, char **argv)
{
#ifndef _WIN32
    // On Windows the toolkit's own windows platform is the one under test
    // (and Wine does not pass QT_QPA_PLATFORM on).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    qunsetenv("KYROOT");
    qunsetenv("FEPROOT");

    long long total = 20000;
    bool bench = false;
    bool trace = false;
    bool seedGiven = false;
    if (!qEnvironmentVariableIsEmpty("PAPANEL_MONKEY_SEED")) {
        seed = std::strtoull(qgetenv("PAPANEL_MONKEY_SEED").constData(), nullptr, 0);
        seedGiven = true;
    }
    if (!qEnvironmentVariableIsEmpty("PAPANEL_MONKEY_ACTIONS"))
        total = std::strtoll(qgetenv("PAPANEL_MONKEY_ACTIONS").constData(), nullptr, 0);
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--seed") && i + 1 < argc) {
            seed = std::strtoull(argv[++i], nullptr, 0);
            seedGiven = true;
        } else if (!std::strcmp(argv[i], "--actions") && i + 1 < argc) {
            total = std::strtoll(argv[++i], nullptr, 0);
        } else if (!std::strcmp(argv[i], "--trace")) {
            trace = true;
        } else if (!std::strcmp(argv[i], "--bench")) {
            bench = true;
        } else {
            std::fprintf(stderr, "usage: %s [--seed S] [--actions N] [--trace] [--bench]\n",
                         argv[0]);
            return 2;
        }
    }
    if (!seedGiven)
        seed = std::chrono::system_clock::now().time_since_epoch().count() & 0xffffffffu;
    std::printf("monkey seed %llu, %lld actions\n", seed, total);
    std::fflush(stdout);

    qInstallMessageHandler(&quietMessages);
    InputReport::install();
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
#ifdef PAPANEL_PLUGIN_PATH
    const QString fallback = QStringLiteral(PAPANEL_PLUGIN_PATH);
#else
    const QString fallback;
#endif
    HostExports exports(qEnvironmentVariableIsEmpty("PAPANEL_PLUGIN") ? fallback : QString());
    if (!exports.ok()) {
        std::fprintf(stderr, "monkey: %s\n", qPrintable(exports.error()));
        return 2;
    }

    Entropy entropy(seed);
    InvariantChecker checker(&InputReport::failed);
    ActionDriver::Options options;
    long sessions = 0;
    const int64_t started = VirtualClock::realMs();
    long firstKb = 0;
    double firstRate = 0;
    {
        ActionDriver driver(exports, entropy, checker, options);
        driver.setTrace(trace);
        InputReport::setRecentActions([&driver] {
            return driver.recentActions()
                    + QStringLiteral("\n==== replay: tst_monkey --seed %1 --actions %2")
                              .arg(seed)
                              .arg(driver.actionCount());
        });
        while (driver.actionCount() < total) {
            driver.startSession();
            ++sessions;
            const long long length = 100 + entropy.below(1000);
            for (long long i = 0; i < length && driver.actionCount() < total; ++i) {
                if (!driver.step())
                    break;
                if (driver.actionCount() == 1000 && firstKb == 0) {
                    firstKb = residentKb();
                    firstRate = 1000.0 * 1000.0
                            / double(qMax<int64_t>(1, VirtualClock::realMs() - started));
                }
                if (bench && driver.actionCount() % 100000 == 0) {
                    std::printf("  %lld actions: %ld KiB resident\n", driver.actionCount(),
                                residentKb());
                    std::fflush(stdout);
                }
            }
            driver.endSession();
        }
        InputReport::setRecentActions({});
    }
    const double seconds = double(qMax<int64_t>(1, VirtualClock::realMs() - started)) / 1000.0;
    std::printf("monkey seed %llu: %lld actions in %ld sessions, %d host commands, %d message "
                "reports, %.1f s, every invariant held\n",
                seed, total, sessions, checker.commandCount(), checker.messageCount(), seconds);
    if (bench) {
        std::printf("actions/s: %.0f overall, %.0f over the first 1,000\n", double(total) / seconds,
                    firstRate);
        std::printf("resident memory: %ld KiB after 1,000 actions, %ld KiB at the end\n", firstKb,
                    residentKb());
    }
    return 0;
}
