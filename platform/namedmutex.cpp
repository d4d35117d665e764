/*
 * Builds a lock file name from a mutex name by escaping bytes outside a small ASCII set and, when
 * the result is too long, cutting it and adding a hash of the whole name.
 */
#include "platform/namedmutex.h"

#include <cstdint>
#include <cstdio>

namespace {

// Lock file names stay well below NAME_MAX.
const std::size_t maxPlainNameLength = 160;

bool isPlainByte(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'
            || c == '_' || c == '.';
}

std::uint64_t fnv1a(const std::string &text)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

} // namespace

std::string NamedMutex::lockFileName(const std::string &name)
{
    static const char hexDigits[] = "0123456789ABCDEF";
    std::string plain;
    plain.reserve(name.size());
    for (unsigned char c : name) {
        if (isPlainByte(c)) {
            plain += static_cast<char>(c);
        } else {
            // '%' is not a plain byte either, so different names stay different: a/b gives a%2Fb,
            // while a%2Fb gives a%252Fb.
            plain += '%';
            plain += hexDigits[c >> 4];
            plain += hexDigits[c & 0x0f];
        }
    }
    if (plain.size() > maxPlainNameLength) {
        char hash[17];
        std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(fnv1a(name)));
        // An escaped name never contains '~', so a cut name cannot equal an uncut one. The longest
        // result is 8+160+1+16+5 = 190 bytes.
        plain.resize(maxPlainNameLength);
        plain += '~';
        plain += hash;
    }
    // The prefix keeps the name from being "." or ".." or a hidden file.
    return "papanel-" + plain + ".lock";
}
