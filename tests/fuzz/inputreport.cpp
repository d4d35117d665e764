/*
 * Keeps one static report on the input being played, so that a failure can print its last actions
 * and save its recorded bytes. The describe function, handed to CrashReport once, does both; a
 * session that ends normally is saved by generate through the same writeRecording.
 */
#include "inputreport.h"

#include "crashreport.h"
#include "entropy.h"

#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

struct Report
{
    InputReport::RecentActions recent;
    Entropy *recording = nullptr;
    QString path;
};

Report &report()
{
    static Report r;
    return r;
}

bool writeRecording()
{
    Report &r = report();
    if (!r.recording)
        return true;
    QFile out(r.path);
    const QByteArray &bytes = r.recording->recorded();
    const bool ok = out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
    // Cleared even when writing failed: the Entropy is a local of generate, and a later report
    // must not reach it.
    r.recording = nullptr;
    return ok;
}

void describe()
{
    Report &r = report();
    if (r.recent)
        std::fprintf(stderr, "==== last actions of the input:\n%s\n", qPrintable(r.recent()));
    const QString path = r.path;
    if (r.recording && writeRecording())
        std::fprintf(stderr, "==== reproducer written to %s\n", qPrintable(path));
}

} // namespace

void InputReport::install()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    CrashReport::install(&describe);
}

void InputReport::setRecentActions(RecentActions recent)
{
    report().recent = std::move(recent);
}

bool InputReport::generate(uint64_t seed, const QString &path,
                           const std::function<void(Entropy &)> &play)
{
    Entropy entropy(seed, true);
    report().recording = &entropy;
    report().path = path;
    // If play aborts, control does not come back here and describe writes the file instead.
    play(entropy);
    return writeRecording();
}

void InputReport::failed(const QString &message)
{
    std::fprintf(stderr, "\n==== papanel invariant violated: %s\n", qPrintable(message));
    // Flushed first because abort need not flush streams.
    std::fflush(stderr);
    std::abort(); // the crash report describes the input
}
