/*
 * Reads and writes integers and texts at byte offsets in raw memory. Integers go byte by byte, so
 * neither the machine's byte order nor the alignment of the address matters. No method checks the
 * offset against the size of the record, which is up to the caller.
 */
#include "host/hostlayout.h"

#include <cstring>

void HostLayout::putInt32(void *base, size_t offset, int32_t value)
{
    auto *p = static_cast<unsigned char *>(base) + offset;
    // Shifting the unsigned form is well defined for negative values as well: -2 is stored as fe
    // ff ff ff, and 300 as 2c 01 00 00.
    const auto u = static_cast<uint32_t>(value);
    p[0] = static_cast<unsigned char>(u & 0xff);
    p[1] = static_cast<unsigned char>((u >> 8) & 0xff);
    p[2] = static_cast<unsigned char>((u >> 16) & 0xff);
    p[3] = static_cast<unsigned char>((u >> 24) & 0xff);
}

int32_t HostLayout::getInt32(const void *base, size_t offset)
{
    const auto *p = static_cast<const unsigned char *>(base) + offset;
    // Each byte is widened to 32 unsigned bits before its shift; as an int, a top byte of 0x80 or
    // more would not fit after a shift by 24.
    const uint32_t u = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16)
            | (uint32_t(p[3]) << 24);
    return static_cast<int32_t>(u);
}

bool HostLayout::putText(void *base, size_t offset, size_t fieldSize, const std::string &bytes)
{
    // An equal size is refused too, because the NUL needs a byte: a 40-byte field takes at most 39
    // bytes of text.
    if (bytes.size() >= fieldSize)
        return false;
    auto *p = static_cast<char *>(base) + offset;
    std::memset(p, 0, fieldSize);
    std::memcpy(p, bytes.data(), bytes.size());
    return true;
}

std::string HostLayout::getText(const void *base, size_t offset, size_t fieldSize)
{
    const auto *p = static_cast<const char *>(base) + offset;
    size_t n = 0;
    // The length is tested first, so a field that is full to its last byte is not read past its
    // end.
    while (n < fieldSize && p[n] != '\0')
        ++n;
    return std::string(p, n);
}
