#ifndef PAHOST_GBTEXT_H
#define PAHOST_GBTEXT_H

#include <string>

// Conversion between UTF-8 (configuration files, printed output) and GB18030
// (the character fields of the host blocks), by the C library's mapping
// (Gb18030Tables), the same on every system the hosts run on.
class GbText
{
public:
    // Converts valid UTF-8 to GB18030. Returns false when the text cannot be
    // converted (invalid UTF-8, or a character GB18030 has no code for).
    static bool fromUtf8(const std::string &utf8, std::string &gb18030);

    // Converts GB18030 to UTF-8. A byte that starts no GB18030 character
    // becomes U+FFFD and the conversion goes on with the next byte, so the
    // result is always valid UTF-8.
    static std::string toUtf8(const std::string &gb18030);
};

#endif // PAHOST_GBTEXT_H
