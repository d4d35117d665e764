#include "core/hosttext.h"

#include <QTextCodec>

#include <cstring>
#include <mutex>

namespace {

// One converter for each direction, made once and used for every field. The
// codec's conversions without a state of their own make and free a converter
// each time, which costs more than the conversion of a short field; with a
// state the converter keeps an incomplete sequence at the end of one text for
// the start of the next, so after every text the state is given a line feed
// on its own and what that yields is dropped. The field's own result is then
// what a conversion without a state gives.
struct Converters
{
    std::mutex mutex;
    QTextCodec::ConverterState toUnicode;
    QTextCodec::ConverterState fromUnicode;
};

Converters &converters()
{
    static Converters c;
    return c;
}

QString toUnicode(QTextCodec *codec, const char *bytes, int size)
{
    Converters &c = converters();
    const std::lock_guard<std::mutex> lock(c.mutex);
    const QString text = codec->toUnicode(bytes, size, &c.toUnicode);
    codec->toUnicode("\n", 1, &c.toUnicode);
    c.toUnicode.invalidChars = 0;
    return text;
}

QByteArray fromUnicode(QTextCodec *codec, const QChar *text, int size)
{
    Converters &c = converters();
    const std::lock_guard<std::mutex> lock(c.mutex);
    const QByteArray bytes = codec->fromUnicode(text, size, &c.fromUnicode);
    const QChar lineFeed(QLatin1Char('\n'));
    codec->fromUnicode(&lineFeed, 1, &c.fromUnicode);
    c.fromUnicode.invalidChars = 0;
    return bytes;
}

// The length in bytes of the GB18030 character that starts at bytes[at]: one
// byte below 0x80, four when a digit follows the lead byte, two otherwise.
int characterLength(const QByteArray &bytes, int at)
{
    const unsigned char lead = static_cast<unsigned char>(bytes.at(at));
    if (lead < 0x80 || at + 1 >= bytes.size())
        return 1;
    const unsigned char next = static_cast<unsigned char>(bytes.at(at + 1));
    return next >= 0x30 && next <= 0x39 ? 4 : 2;
}

// The bytes of a fixed field before its first NUL, or all of them.
int textLength(const char *field, int fieldSize)
{
    const void *nul = std::memchr(field, '\0', size_t(fieldSize));
    return nul ? int(static_cast<const char *>(nul) - field) : fieldSize;
}

} // namespace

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
    return QByteArray(field, textLength(field, fieldSize));
}

QString HostText::decode(const char *field, int fieldSize)
{
    if (!field || fieldSize <= 0)
        return QString();
    return toUnicode(codec(), field, textLength(field, fieldSize));
}

QByteArray HostText::encode(const QString &text, int maxBytes)
{
    if (maxBytes <= 0)
        return QByteArray();
    QByteArray whole = fromUnicode(codec(), text.constData(), text.size());
    if (whole.size() <= maxBytes)
        return whole;

    // Too long: whole characters for as long as they fit. The encoding has no
    // shifts, so each character's bytes stand on their own in the whole text.
    int length = 0;
    while (length < whole.size()) {
        const int next = length + characterLength(whole, length);
        if (next > maxBytes)
            break;
        length = next;
    }
    whole.truncate(length);
    return whole;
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

void HostText::copyField(char *dest, const char *src, int size)
{
    const QByteArray text = bytes(src, size);
    if (text.size() < size) {
        std::memset(dest, 0, size_t(size));
        std::memcpy(dest, text.constData(), size_t(text.size()));
    } else {
        // No terminator inside the field: cut on a character boundary.
        write(decode(src, size), dest, size);
    }
}
