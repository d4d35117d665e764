#ifndef PAPANEL_TESTS_FUZZ_INPUTREPORT_H
#define PAPANEL_TESTS_FUZZ_INPUTREPORT_H

#include <QString>

#include <cstdint>
#include <functional>

class Entropy;

// What a failing input leaves behind, the same for every random host: the
// driver's last actions and, for a generated session, the file that replays
// it, written also when the session fails. A broken invariant aborts, which a
// fuzzer records as a crash.
class InputReport
{
public:
    using RecentActions = std::function<QString()>;

    // Once a process: the crash report describes the input being played.
    static void install();
    // While a session plays: where its last actions come from (empty after).
    static void setRecentActions(RecentActions recent);
    // Plays a session with choices from a generator and writes them to path
    // as an input that replays it.
    static bool generate(uint64_t seed, const QString &path,
                         const std::function<void(Entropy &)> &play);
    // The checkers' failure function.
    [[noreturn]] static void failed(const QString &message);
};

#endif // PAPANEL_TESTS_FUZZ_INPUTREPORT_H
