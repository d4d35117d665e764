#ifndef PAPANEL_TESTS_HOSTBYTES_H
#define PAPANEL_TESTS_HOSTBYTES_H

// Reading and writing the host's raw blocks and records, for the tests that
// play the host without the library's structures.

#include <QByteArray>
#include <QtTest>

#include <cstdint>
#include <cstring>
#include <vector>

namespace HostBytes {

inline void putInt(std::vector<unsigned char> &block, int offset, int32_t value)
{
    QVERIFY(offset >= 0 && size_t(offset) + 4 <= block.size());
    std::memcpy(block.data() + offset, &value, 4);
}

inline void putText(std::vector<unsigned char> &block, int offset, const QByteArray &text)
{
    QVERIFY(offset >= 0 && size_t(offset) + size_t(text.size()) <= block.size());
    std::memcpy(block.data() + offset, text.constData(), size_t(text.size()));
}

// The little-endian int32 at offset, or 0 outside the bytes.
inline int32_t intAt(const QByteArray &bytes, int offset)
{
    int32_t value = 0;
    if (offset >= 0 && offset + 4 <= bytes.size())
        std::memcpy(&value, bytes.constData() + offset, 4);
    return value;
}

} // namespace HostBytes

#endif // PAPANEL_TESTS_HOSTBYTES_H
