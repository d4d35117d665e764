#ifndef PAPANEL_TESTS_FUZZ_GBCHECK_H
#define PAPANEL_TESTS_FUZZ_GBCHECK_H

#include <QByteArray>

// The byte structure of GB18030 text, checked without the toolkit's codec:
// one byte 00..7f; two bytes 81..fe with 40..7e or 80..fe; four bytes
// 81..fe, 30..39, 81..fe, 30..39.
class GbCheck
{
public:
    // True when text is a whole number of well-formed GB18030 characters.
    static bool valid(const QByteArray &text);
    // The text of a character field up to its first NUL, the field's own bytes
    // (no copy: valid while they are); terminated is set to whether a NUL lies
    // inside the field.
    static QByteArray field(const char *bytes, int size, bool *terminated);
    // True when the size bytes at bytes are all 0.
    static bool allZero(const char *bytes, int size);
};

#endif // PAPANEL_TESTS_FUZZ_GBCHECK_H
