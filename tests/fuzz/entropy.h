#ifndef PAPANEL_TESTS_FUZZ_ENTROPY_H
#define PAPANEL_TESTS_FUZZ_ENTROPY_H

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <random>

// The source of every choice the random host makes: either the bytes of a fuzz
// input or a seeded generator. A choice below n takes 1, 2 or 4 bytes (as n
// needs) and reads them modulo n, so the choices of a seeded run, recorded as
// bytes, replay as a fuzz input that makes the same choices.
class Entropy
{
public:
    // Choices from bytes; once they are used up every choice is 0.
    Entropy(const uint8_t *data, size_t size);
    // Choices from a generator; recorded when record is true.
    explicit Entropy(uint64_t seed, bool record = false);

    // A value in 0 .. n-1 (0 when n is 0).
    uint32_t below(uint32_t n);
    // True with probability 1/n; false once the bytes are used up.
    bool oneIn(uint32_t n) { return n <= 1 || below(n) == n - 1; }
    // A value in lo .. hi.
    int32_t between(int32_t lo, int32_t hi);
    // Raw 32 bits.
    uint32_t bits32();

    // Only for byte input: no more bytes to read.
    bool exhausted() const { return !generator && position >= size; }
    // The choices so far as a fuzz input (seeded, recording runs only).
    const QByteArray &recorded() const { return record; }
    bool fromBytes() const { return !generator; }

private:
    uint32_t take(int width, uint32_t n);

    const uint8_t *data = nullptr;
    size_t size = 0;
    size_t position = 0;
    std::mt19937_64 *generator = nullptr;
    std::mt19937_64 engine;
    bool recording = false;
    QByteArray record;
};

#endif // PAPANEL_TESTS_FUZZ_ENTROPY_H
