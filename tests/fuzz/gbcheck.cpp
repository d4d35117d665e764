/*
 * Checks text by walking it from one lead byte to the next, stepping one, two or four bytes, and
 * stops at the first sequence that is malformed or cut off by the end; empty text passes.
 */
#include "gbcheck.h"

#include <cstring>

namespace {

bool in(unsigned char c, unsigned char lo, unsigned char hi)
{
    return c >= lo && c <= hi;
}

} // namespace

bool GbCheck::valid(const QByteArray &text)
{
    const int n = text.size();
    int i = 0;
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(text.at(i));
        if (c < 0x80) {
            ++i;
            continue;
        }
        if (!in(c, 0x81, 0xfe) || i + 1 >= n)
            return false;
        const unsigned char c2 = static_cast<unsigned char>(text.at(i + 1));
        if (in(c2, 0x40, 0x7e) || in(c2, 0x80, 0xfe)) {
            i += 2;
            continue;
        }
        // The second byte alone decides the length, since 30..39 lies outside both two-byte
        // ranges: 81 30 81 30 is one step of four.
        if (!in(c2, 0x30, 0x39) || i + 3 >= n)
            return false;
        const unsigned char c3 = static_cast<unsigned char>(text.at(i + 2));
        const unsigned char c4 = static_cast<unsigned char>(text.at(i + 3));
        if (!in(c3, 0x81, 0xfe) || !in(c4, 0x30, 0x39))
            return false;
        i += 4;
    }
    return true;
}

QByteArray GbCheck::field(const char *bytes, int size, bool *terminated)
{
    const void *nul = std::memchr(bytes, 0, size_t(size));
    if (terminated)
        *terminated = nul != nullptr;
    // Without a NUL the whole field is text, so a full field of 20 bytes gives length 20.
    const int length = nul ? int(static_cast<const char *>(nul) - bytes) : size;
    // The field's own bytes, not a copy: valid while the record is.
    return QByteArray::fromRawData(bytes, length);
}

bool GbCheck::allZero(const char *bytes, int size)
{
    for (int i = 0; i < size; ++i) {
        if (bytes[i] != 0)
            return false;
    }
    return true;
}
