#include "core/hosttext.h"

#include <QTextCodec>

#include <cstring>

QTextCodec *HostText::codec()
{
    static QTextCodec *gb18030 = QTextCodec::codecForName("GB18030");
    Q_ASSERT(gb18030);
    return gb18030;
}

QByteArray HostText::bytes(const char *field, int fieldSize)
{
    if (!field || fieldSize <= 0)
        return QByteArray();
    const void *nul = std::memchr(field, '\0', size_t(fieldSize));
    const int length = nul ? int(static_cast<const char *>(nul) - field) : fieldSize;
    return QByteArray(field, length);
}

QString HostText::decode(const char *field, int fieldSize)
{
    const QByteArray raw = bytes(field, fieldSize);
    return codec()->toUnicode(raw.constData(), raw.size());
}

QByteArray HostText::encode(const QString &text, int maxBytes)
{
    if (maxBytes <= 0)
        return QByteArray();
    QByteArray whole = codec()->fromUnicode(text);
    if (whole.size() <= maxBytes)
        return whole;

    // Too long: take whole characters (a surrogate pair is one character) for
    // as long as they fit.
    QByteArray result;
    result.reserve(maxBytes);
    int i = 0;
    while (i < text.size()) {
        int length = 1;
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            length = 2;
        const QByteArray piece = codec()->fromUnicode(text.constData() + i, length);
        if (result.size() + piece.size() > maxBytes)
            break;
        result += piece;
        i += length;
    }
    return result;
}

int HostText::write(const QString &text, char *field, int fieldSize)
{
    if (!field || fieldSize <= 0)
        return 0;
    const QByteArray encoded = encode(text, fieldSize - 1);
    std::memset(field, 0, size_t(fieldSize));
    std::memcpy(field, encoded.constData(), size_t(encoded.size()));
    return encoded.size();
}
