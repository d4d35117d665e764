#ifndef PAPANEL_TESTS_FUZZ_FUZZSESSION_H
#define PAPANEL_TESTS_FUZZ_FUZZSESSION_H

#include <QString>

#include <cstddef>
#include <cstdint>

// One fuzz input played against the plug-in: the bytes become the three
// blocks, then the operator's actions and the host's calls, then every panel
// is closed. A broken invariant prints what happened and aborts, which the
// fuzzer records as a crash. Shared by the libFuzzer target and the replay
// program.
class FuzzSession
{
public:
    // Creates the host's application (offscreen unless QT_QPA_PLATFORM says
    // otherwise) and loads the plug-in ($PAPANEL_PLUGIN, or the library this
    // program was built with). Exits when the plug-in cannot be loaded.
    static void initialise(const char *programName);
    static void run(const uint8_t *data, size_t size);
    // The same with choices from a generator, written to path as a fuzz input
    // that replays the same session; written also when the session fails, so
    // that the file reproduces the failure.
    static bool generate(uint64_t seed, const QString &path);
    // Actions per input at most.
    static constexpr int maxActions = 120;

private:
    static void play(class Entropy &entropy);
};

#endif // PAPANEL_TESTS_FUZZ_FUZZSESSION_H
