/*
 * Plays one fuzz input against the library through its host exports. initialise sets up the
 * application and the exports once for the process, and must come before run or generate, since
 * play uses the shared exports. Each session gets its own checker and driver.
 */
#include "fuzzsession.h"

#include "actiondriver.h"
#include "entropy.h"
#include "hostexports.h"
#include "inputreport.h"
#include "invariantchecker.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace {

// The toolkit's and the panel's own debug and warning lines are noise here;
// PAPANEL_RANDOM_VERBOSE=1 keeps them.
void quietMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    static const bool verbose = qEnvironmentVariableIsSet("PAPANEL_RANDOM_VERBOSE");
    if (verbose || type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

// QApplication keeps references to argc and argv, so they live in this static object beside it.
struct Host
{
    int argc = 1;
    char name[16] = "papanel-fuzz";
    char *argv[2] = {name, nullptr};
    QApplication *app = nullptr;
    HostExports *exports = nullptr;
};

Host &host()
{
    static Host h;
    return h;
}

} // namespace

void FuzzSession::initialise(const char *programName)
{
    Host &h = host();
    // A second call changes nothing, as there can be only one application object.
    if (h.app)
        return;
    // Set before the application is created, because the platform plugin is chosen then; a value
    // from the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The panel's log stays off: no configuration file is found.
    qunsetenv("KYROOT");
    qunsetenv("FEPROOT");
    (void)programName;
    qInstallMessageHandler(&quietMessages);
    InputReport::install();
    h.app = new QApplication(h.argc, h.argv);
    // Closing the last panel must not ask the application to quit, as later sessions use it again.
    h.app->setQuitOnLastWindowClosed(false);
#ifdef PAPANEL_PLUGIN_PATH
    const QString fallback = QStringLiteral(PAPANEL_PLUGIN_PATH);
#else
    const QString fallback;
#endif
    const QString path = qEnvironmentVariableIsEmpty("PAPANEL_PLUGIN") ? fallback : QString();
    h.exports = new HostExports(path);
    if (!h.exports->ok()) {
        std::fprintf(stderr, "papanel fuzz: %s\n", qPrintable(h.exports->error()));
        std::exit(2);
    }
}

void FuzzSession::run(const uint8_t *data, size_t size)
{
    Entropy entropy(data, size);
    play(entropy);
}

bool FuzzSession::generate(uint64_t seed, const QString &path)
{
    return InputReport::generate(seed, path, &FuzzSession::play);
}

void FuzzSession::play(Entropy &entropy)
{
    Host &h = host();
    InvariantChecker checker(&InputReport::failed);
    ActionDriver::Options options;
    options.wildOneIn = 2;
    options.wildPlacementOneIn = 4;
    options.reactOneIn = 6;
    options.hostCallOneIn = 5;
    options.maxPanels = 3;
    ActionDriver driver(*h.exports, entropy, checker, options);
    driver.setTrace(qEnvironmentVariableIsSet("PAPANEL_FUZZ_TRACE"));
    InputReport::setRecentActions([&driver] { return driver.recentActions(); });
    driver.startSession();
    // A seeded run is never exhausted, so there maxActions is the bound.
    for (int i = 0; i < maxActions && !entropy.exhausted(); ++i) {
        if (!driver.step())
            break;
    }
    driver.endSession();
    // The callback captures the local driver by reference and must not outlive it.
    InputReport::setRecentActions({});
}
