/*
 * Turns input bytes or a seeded generator into bounded choices, which take() serves from either
 * source.
 */
#include "entropy.h"

Entropy::Entropy(const uint8_t *data, size_t size)
    : data(data)
    , size(size)
{ }

Entropy::Entropy(uint64_t seed, bool record)
    : generator(&engine)
    , engine(seed)
    , recording(record)
{ }

uint32_t Entropy::take(int width, uint32_t n)
{
    if (generator) {
        const uint32_t value = n ? uint32_t((*generator)() % n) : uint32_t((*generator)());
        if (recording) {
            // The reduced value is written low byte first, as the reading below expects. It is
            // already below n, so taking it modulo n on replay changes nothing.
            for (int i = 0; i < width; ++i)
                this->record.append(char((value >> (8 * i)) & 0xff));
        }
        return value;
    }
    uint32_t raw = 0;
    for (int i = 0; i < width; ++i) {
        const uint32_t byte = position < size ? data[position] : 0;
        if (position < size)
            ++position;
        raw |= byte << (8 * i);
    }
    return n ? raw % n : raw;
}

uint32_t Entropy::below(uint32_t n)
{
    if (n <= 1)
        return 0;
    const int width = n <= 0x100u ? 1 : n <= 0x10000u ? 2 : 4;
    return take(width, n);
}

int32_t Entropy::between(int32_t lo, int32_t hi)
{
    if (hi <= lo)
        return lo;
    // From the lowest to the highest int32_t there are 2^32 values, which wraps to 0.
    const uint32_t span = uint32_t(int64_t(hi) - int64_t(lo) + 1);
    if (span == 0) // the whole range
        return int32_t(bits32());
    return int32_t(int64_t(lo) + int64_t(below(span)));
}

uint32_t Entropy::bits32()
{
    return take(4, 0);
}
