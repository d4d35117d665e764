/*
 * Converts between UTF-8 and GB18030 one character at a time, with a Unicode code point as the
 * step between: fromUtf8() pairs decodeUtf8() with encode(), toUtf8() pairs decode() with
 * putUtf8(). Both decoders return the number of bytes they used, and 0 for input that forms no
 * character; fromUtf8() then gives up, while toUtf8() puts in a replacement and goes on. In the
 * table lookups a code point of 0 means "no mapping", which cannot be confused with a NUL
 * character because ASCII is handled before any lookup.
 */
#include "host/gbtext.h"

#include "host/gb18030tables.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t Replacement = 0xFFFD;
constexpr uint32_t FirstAbovePlane0 = 0x10000;
constexpr uint32_t LastCodePoint = 0x10FFFF;
// The linear number of U+10000; the planes above the first follow it in order.
constexpr uint32_t LinearAbovePlane0 = 189000;

bool inRange(unsigned char c, unsigned char low, unsigned char high)
{
    return c >= low && c <= high;
}

// Trail bytes skip 0x7F, so those above it move down by one: 0x7E gives 62 and 0x80 gives 63. The
// caller has checked the range.
size_t trailIndex(unsigned char trail)
{
    return trail < 0x7F ? size_t(trail - 0x40) : size_t(trail - 0x41);
}

// The first-plane code point of a four-byte linear number, 0 when it has none.
uint32_t runCodePoint(uint32_t linear)
{
    const Gb18030Tables::Run *begin = Gb18030Tables::fourByteRuns;
    const Gb18030Tables::Run *end = begin + Gb18030Tables::fourByteRunCount;
    // Finds the first run that starts beyond the number; only the run before it can hold the
    // number. This relies on the runs being sorted by linear.
    const Gb18030Tables::Run *after =
            std::upper_bound(begin, end, linear, [](uint32_t value, const Gb18030Tables::Run &run) {
                return value < run.linear;
            });
    if (after == begin)
        return 0;
    const Gb18030Tables::Run &run = *(after - 1);
    // The number may lie in the gap after the run, hence the check against count. The subtraction
    // cannot wrap, as run.linear is at most linear here.
    return linear - run.linear < run.count ? run.codePoint + (linear - run.linear) : 0;
}

// The length of the GB18030 character at s (n >= 1 bytes left) and its code
// point; 0 when the bytes at s form none.
size_t decode(const unsigned char *s, size_t n, uint32_t &codePoint)
{
    if (s[0] < 0x80) {
        codePoint = s[0];
        return 1;
    }
    if (!inRange(s[0], 0x81, 0xFE) || n < 2)
        return 0;
    // The second byte tells the two forms apart: 0x40 and up belongs to a two-byte character, a
    // digit 0x30..0x39 to a four-byte one.
    if (inRange(s[1], 0x40, 0x7E) || inRange(s[1], 0x80, 0xFE)) {
        codePoint = Gb18030Tables::twoByte[size_t(s[0] - 0x81) * Gb18030Tables::TrailCount
                                           + trailIndex(s[1])];
        return codePoint ? 2 : 0;
    }
    if (n < 4 || !inRange(s[1], 0x30, 0x39) || !inRange(s[2], 0x81, 0xFE)
        || !inRange(s[3], 0x30, 0x39))
        return 0;
    // The bytes are digits of a mixed-radix number with bases 10, 126 and 10 after the first. For
    // 90 30 81 30 the first digit is 15, so the number is 15 * 10 * 126 * 10 = 189000, which is
    // U+10000.
    const uint32_t linear =
            ((uint32_t(s[0] - 0x81) * 10 + uint32_t(s[1] - 0x30)) * 126 + uint32_t(s[2] - 0x81))
                    * 10
            + uint32_t(s[3] - 0x30);
    if (linear >= LinearAbovePlane0) {
        codePoint = FirstAbovePlane0 + (linear - LinearAbovePlane0);
        // Four-byte codes reach linear number 1587599, well past the one for U+10FFFF, so the
        // upper end needs its own check.
        return codePoint <= LastCodePoint ? 4 : 0;
    }
    codePoint = runCodePoint(linear);
    return codePoint ? 4 : 0;
}

// The two-byte characters by code point, for the way back.
const std::vector<std::pair<uint32_t, uint16_t>> &twoByteCodes()
{
    // Built on the first call and kept for the life of the program. The index fits 16 bits, since
    // 126 * 190 = 23940.
    static const std::vector<std::pair<uint32_t, uint16_t>> codes = [] {
        std::vector<std::pair<uint32_t, uint16_t>> list;
        for (size_t i = 0; i < Gb18030Tables::TwoByteCount; ++i) {
            if (Gb18030Tables::twoByte[i])
                list.emplace_back(Gb18030Tables::twoByte[i], uint16_t(i));
        }
        // Where several two-byte codes share a code point, the stable sort keeps them in table
        // order, so the lower_bound in encode() picks the lowest code.
        std::stable_sort(list.begin(), list.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        return list;
    }();
    return codes;
}

// The reverse of the sum in decode(), taking the digits off from the last byte to the first:
// 189000 gives 30, 81, 30 and then 15 + 0x81 = 90.
void putLinear(uint32_t linear, std::string &out)
{
    char bytes[4];
    bytes[3] = char(0x30 + linear % 10);
    linear /= 10;
    bytes[2] = char(0x81 + linear % 126);
    linear /= 126;
    bytes[1] = char(0x30 + linear % 10);
    bytes[0] = char(0x81 + linear / 10);
    out.append(bytes, 4);
}

// Appends the GB18030 code of a code point; false when it has none. A
// character with a two-byte code and a four-byte one gets the two-byte code.
bool encode(uint32_t codePoint, std::string &out)
{
    if (codePoint < 0x80) {
        out += char(codePoint);
        return true;
    }
    const auto &codes = twoByteCodes();
    const auto found = std::lower_bound(codes.begin(), codes.end(), codePoint,
                                        [](const std::pair<uint32_t, uint16_t> &entry,
                                           uint32_t value) { return entry.first < value; });
    if (found != codes.end() && found->first == codePoint) {
        const size_t trail = found->second % Gb18030Tables::TrailCount;
        out += char(0x81 + found->second / Gb18030Tables::TrailCount);
        // Undoes trailIndex(): index 62 becomes 0x7E, and 63 steps over 0x7F to 0x80.
        out += char(trail < 0x3F ? 0x40 + trail : 0x41 + trail);
        return true;
    }
    if (codePoint >= FirstAbovePlane0) {
        if (codePoint > LastCodePoint)
            return false;
        putLinear(LinearAbovePlane0 + (codePoint - FirstAbovePlane0), out);
        return true;
    }
    // The runs are ordered by linear number, not necessarily by code point, so a binary search
    // would not do here.
    for (size_t i = 0; i < Gb18030Tables::fourByteRunCount; ++i) {
        const Gb18030Tables::Run &run = Gb18030Tables::fourByteRuns[i];
        // A code point below the run wraps to a huge unsigned value, so this one comparison checks
        // both ends of the run.
        if (codePoint - run.codePoint < run.count) {
            putLinear(run.linear + (codePoint - run.codePoint), out);
            return true;
        }
    }
    return false;
}

// The well-formed UTF-8 sequence at s (n >= 1 bytes left): its length and
// code point, or 0 for none (overlong forms and surrogates are none).
size_t decodeUtf8(const unsigned char *s, size_t n, uint32_t &codePoint)
{
    if (s[0] < 0x80) {
        codePoint = s[0];
        return 1;
    }
    size_t length = 0;
    // Narrowed for four lead bytes: after E0 and F0 a lower second byte would be an overlong form,
    // after ED a higher one a surrogate, and after F4 a higher one a value above U+10FFFF.
    unsigned char low = 0x80, high = 0xBF; // the bounds of the second byte
    if (inRange(s[0], 0xC2, 0xDF)) {
        length = 2;
        codePoint = s[0] & 0x1F;
    } else if (inRange(s[0], 0xE0, 0xEF)) {
        length = 3;
        codePoint = s[0] & 0x0F;
        if (s[0] == 0xE0)
            low = 0xA0;
        else if (s[0] == 0xED)
            high = 0x9F;
    } else if (inRange(s[0], 0xF0, 0xF4)) {
        length = 4;
        codePoint = s[0] & 0x07;
        if (s[0] == 0xF0)
            low = 0x90;
        else if (s[0] == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (n < length)
        return 0;
    for (size_t k = 1; k < length; ++k) {
        if (!inRange(s[k], k == 1 ? low : 0x80, k == 1 ? high : 0xBF))
            return 0;
        // Each continuation byte adds six bits: E4 B8 AD goes from 0x4 to 0x138 to 0x4E2D. On
        // failure codePoint may hold a partial value, so callers look at the length first.
        codePoint = (codePoint << 6) | (s[k] & 0x3F);
    }
    return length;
}

void putUtf8(uint32_t c, std::string &out)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

} // namespace

bool GbText::fromUtf8(const std::string &utf8, std::string &gb18030)
{
    // The two arguments must be different strings, as the output is emptied before the input is
    // read. After a failure it stays empty, without the part already converted.
    gb18030.clear();
    std::string out;
    out.reserve(utf8.size());
    const auto *s = reinterpret_cast<const unsigned char *>(utf8.data());
    for (size_t i = 0; i < utf8.size();) {
        uint32_t codePoint = 0;
        const size_t n = decodeUtf8(s + i, utf8.size() - i, codePoint);
        if (n == 0 || !encode(codePoint, out))
            return false;
        i += n;
    }
    gb18030 = std::move(out);
    return true;
}

std::string GbText::toUtf8(const std::string &gb18030)
{
    std::string out;
    // A two-byte character commonly becomes three bytes of UTF-8. This is only an estimate; the
    // string still grows when replacements need more.
    out.reserve(gb18030.size() * 3 / 2);
    const auto *s = reinterpret_cast<const unsigned char *>(gb18030.data());
    for (size_t i = 0; i < gb18030.size();) {
        uint32_t codePoint = 0;
        const size_t n = decode(s + i, gb18030.size() - i, codePoint);
        if (n == 0) {
            putUtf8(Replacement, out);
            // Skipping just one byte keeps a valid character that follows a stray lead byte: 81 20
            // becomes U+FFFD and a space.
            ++i;
        } else {
            putUtf8(codePoint, out);
            i += n;
        }
    }
    return out;
}
