#ifndef PAHOST_GB18030TABLES_H
#define PAHOST_GB18030TABLES_H

#include <cstddef>
#include <cstdint>

// The GB18030 mapping of the C library (glibc's charmap, which its iconv
// follows), generated into the build by host/gb18030tables.awk. It is the
// data of GbText, the one converter of both hosts: the Windows host cannot
// ask the system, as Wine has no GB18030 code page.
struct Gb18030Tables
{
    // Consecutive four-byte characters of the first plane: linear numbers
    // linear .. linear + count - 1 are code points codePoint .. codePoint +
    // count - 1.
    struct Run
    {
        uint32_t linear;
        uint32_t codePoint;
        uint32_t count;
    };

    static constexpr size_t LeadCount = 126; // 0x81..0xFE
    static constexpr size_t TrailCount = 190; // 0x40..0x7E, 0x80..0xFE
    static constexpr size_t TwoByteCount = LeadCount * TrailCount;

    // The code point of each two-byte character, at (lead - 0x81) *
    // TrailCount + the index of its trail byte; 0 where the charmap has none.
    static const uint32_t twoByte[TwoByteCount];

    // The four-byte characters of the first plane by their linear number
    // (((b0 - 0x81) * 10 + b1 - 0x30) * 126 + b2 - 0x81) * 10 + b3 - 0x30,
    // in its order.
    static const Run fourByteRuns[];
    static const size_t fourByteRunCount;
};

#endif // PAHOST_GB18030TABLES_H
