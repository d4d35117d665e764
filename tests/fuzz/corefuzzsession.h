#ifndef PAPANEL_TESTS_FUZZ_COREFUZZSESSION_H
#define PAPANEL_TESTS_FUZZ_COREFUZZSESSION_H

#include <QString>

#include <cstddef>
#include <cstdint>

// One fuzz input played against the panel's core: the bytes choose the blocks,
// then the operator's actions, the host's calls and the passage of time, then
// every panel is closed. A broken invariant prints the last actions and
// aborts, which the fuzzer records as a crash. Needs no widget application:
// thousands of inputs a second.
class CoreFuzzSession
{
public:
    static void initialise();
    static void run(const uint8_t *data, size_t size);
    // The same with choices from a generator, written to path as an input that
    // replays the same session (written also when the session fails).
    static bool generate(uint64_t seed, const QString &path);
    static constexpr int maxActions = 40;

private:
    static void play(class Entropy &entropy);
};

#endif // PAPANEL_TESTS_FUZZ_COREFUZZSESSION_H
