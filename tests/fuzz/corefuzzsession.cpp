#include "corefuzzsession.h"

#include "coredriver.h"
#include "crashreport.h"
#include "entropy.h"
#include "invariantchecker.h"

#include <QFile>

#include <cstdio>
#include <cstdlib>

namespace {

CoreDriver *&runningDriver()
{
    static CoreDriver *driver = nullptr;
    return driver;
}

struct Recording
{
    Entropy *entropy = nullptr;
    QString path;
};

Recording &recording()
{
    static Recording r;
    return r;
}

bool writeRecording()
{
    Recording &r = recording();
    if (!r.entropy)
        return true;
    QFile out(r.path);
    const QByteArray &bytes = r.entropy->recorded();
    const bool ok = out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
    r.entropy = nullptr;
    return ok;
}

void describe()
{
    if (CoreDriver *d = runningDriver())
        std::fprintf(stderr, "==== last actions of the input:\n%s\n",
                     qPrintable(d->recentActions()));
    const QString path = recording().path;
    if (recording().entropy && writeRecording())
        std::fprintf(stderr, "==== reproducer written to %s\n", qPrintable(path));
}

void failed(const QString &message)
{
    std::fprintf(stderr, "\n==== papanel invariant violated: %s\n", qPrintable(message));
    std::fflush(stderr);
    std::abort(); // the crash report describes the input
}

} // namespace

void CoreFuzzSession::initialise()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    CrashReport::install(&describe);
}

void CoreFuzzSession::run(const uint8_t *data, size_t size)
{
    Entropy entropy(data, size);
    play(entropy);
}

bool CoreFuzzSession::generate(uint64_t seed, const QString &path)
{
    Entropy entropy(seed, true);
    recording().entropy = &entropy;
    recording().path = path;
    play(entropy);
    return writeRecording();
}

void CoreFuzzSession::play(Entropy &entropy)
{
    InvariantChecker checker(&failed);
    CoreDriver driver(entropy, checker, CoreDriver::Options());
    driver.setTrace(qEnvironmentVariableIsSet("PAPANEL_FUZZ_TRACE"));
    runningDriver() = &driver;
    driver.startSession();
    for (int i = 0; i < maxActions && !entropy.exhausted(); ++i) {
        if (!driver.step())
            break;
    }
    driver.endSession();
    runningDriver() = nullptr;
}
