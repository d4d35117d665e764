#ifndef PAPANEL_HOSTTEXT_H
#define PAPANEL_HOSTTEXT_H

#include <QByteArray>
#include <QString>

class QTextCodec;

// Text in the host's fixed character fields: GB18030, NUL-terminated when
// shorter than the field.
class HostText
{
public:
    // The GB18030 codec (never null).
    static QTextCodec *codec();

    // The bytes of a field up to its first NUL or its end, whichever comes first.
    static QByteArray bytes(const char *field, int fieldSize);

    // The field decoded from GB18030, read as bytes() does.
    static QString decode(const char *field, int fieldSize);

    // The GB18030 form of text, cut on a character boundary so that it takes at
    // most maxBytes bytes.
    static QByteArray encode(const QString &text, int maxBytes);

    // Writes text as GB18030 into a field of fieldSize bytes: cut on a character
    // boundary to fieldSize - 1 bytes, NUL-terminated, the rest of the field
    // zero. Returns the number of text bytes written.
    static int write(const QString &text, char *field, int fieldSize);

    // Copies the NUL-terminated text of one field into another of the same
    // size; the rest of the destination is zero and it always ends with a NUL
    // (a source without one is cut on a character boundary).
    static void copyField(char *dest, const char *src, int size);
};

#endif // PAPANEL_HOSTTEXT_H
