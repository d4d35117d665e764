// The hosts' GB18030 converter against the C library's iconv, whose mapping
// its tables come from: every code in both directions, and the broken bytes
// a panel's record may hold.
#include "host/gbtext.h"

#include <QtTest>

#include <cerrno>
#include <iconv.h>
#include <string>

namespace {

// U+FFFD in UTF-8.
const std::string Replacement = "\xEF\xBF\xBD";

// GB18030 to UTF-8 by iconv, a byte that starts no character replaced by
// U+FFFD and skipped.
std::string iconvToUtf8(iconv_t cd, const std::string &gb)
{
    std::string result;
    std::string in = gb;
    char *inPtr = &in[0];
    size_t inLeft = in.size();
    char buffer[64];
    // A call without buffers puts the descriptor back into its initial state. The descriptor is
    // shared by many conversions, and one that failed must not influence the next.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    while (inLeft > 0) {
        char *outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        result.append(buffer, sizeof buffer - outLeft);
        // Anything but -1 means that the whole input has been converted.
        if (r != size_t(-1))
            break;
        // The output buffer was full. iconv has already moved inPtr past what it converted, so the
        // loop goes on from there with an empty buffer.
        if (errno == E2BIG)
            continue;
        // An invalid sequence and one cut off by the end of the input are treated alike: one byte
        // is given up and the next is tried as a new start. B9 20 thus becomes U+FFFD and a space.
        result += Replacement;
        ++inPtr;
        --inLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    return result;
}

// Returns false and leaves gb as it was when iconv refuses the text. The small buffer is enough
// for the single characters it is used with, as a GB18030 code has at most four bytes.
bool iconvFromUtf8(iconv_t cd, const std::string &utf8, std::string &gb)
{
    std::string in = utf8;
    char *inPtr = &in[0];
    size_t inLeft = in.size();
    char buffer[16];
    char *outPtr = buffer;
    size_t outLeft = sizeof buffer;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1))
        return false;
    gb.assign(buffer, sizeof buffer - outLeft);
    return true;
}

// The UTF-8 of one code point, by iconv too.
std::string utf8Of(iconv_t cd, uint32_t c)
{
    // The bytes are laid out by hand, lowest first, to match UTF-32LE whatever the machine's own
    // byte order.
    const unsigned char unit[4] = {
            static_cast<unsigned char>(c), static_cast<unsigned char>(c >> 8),
            static_cast<unsigned char>(c >> 16), static_cast<unsigned char>(c >> 24)};
    char *inPtr = reinterpret_cast<char *>(const_cast<unsigned char *>(unit));
    size_t inLeft = sizeof unit;
    char buffer[8];
    char *outPtr = buffer;
    size_t outLeft = sizeof buffer;
    // The result is not looked at: a refused code point leaves the buffer empty, and the caller
    // fails the test on an empty string.
    iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    return std::string(buffer, sizeof buffer - outLeft);
}

QByteArray hex(const std::string &bytes)
{
    return QByteArray::fromStdString(bytes).toHex(' ');
}

// An iconv descriptor for the test's life.
class Iconv
{
public:
    // iconv_open() reports failure by the value -1, not by null. The constructor lets it through,
    // and the tests check cd before using it.
    Iconv(const char *to, const char *from)
        : cd(iconv_open(to, from))
    { }
    ~Iconv()
    {
        if (cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(cd);
    }
    // A copy would close the same descriptor a second time.
    Iconv(const Iconv &) = delete;
    Iconv &operator=(const Iconv &) = delete;
    const iconv_t cd;
};

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills the table of
// rows for the slot of the same name without the ending, which then runs once for each row.
class TestGbText : public QObject
{
    Q_OBJECT

private slots:
    void decodesEveryCodeAsTheCLibrary();
    void encodesEveryCodePointAsTheCLibrary();
    void brokenBytes_data();
    void brokenBytes();
    void refusedUtf8_data();
    void refusedUtf8();
};

void TestGbText::decodesEveryCodeAsTheCLibrary()
{
    Iconv gbToUtf8("UTF-8", "GB18030");
    QVERIFY(gbToUtf8.cd != reinterpret_cast<iconv_t>(-1));
    int differences = 0;
    auto compare = [&](const std::string &gb) {
        const std::string expected = iconvToUtf8(gbToUtf8.cd, gb);
        const std::string actual = GbText::toUtf8(gb);
        // The counter goes up only for a mismatch, and only the first ten are printed, so that a
        // broken table does not flood the log. The final comparison still sees the full count.
        if (actual != expected && ++differences <= 10)
            qWarning("%s: %s, iconv %s", hex(gb).constData(), hex(actual).constData(),
                     hex(expected).constData());
    };
    // Every single byte, alone and before an ASCII letter; every pair of
    // bytes that starts with a byte outside ASCII; every four-byte code.
    for (int a = 0; a < 256; ++a) {
        compare(std::string(1, char(a)));
        // The letter shows whether a byte takes its follower with it: 81 41 is one two-byte code,
        // while 80 41 must give U+FFFD and an A.
        compare(std::string(1, char(a)) + "A");
        for (int b = 0; a >= 0x80 && b < 256; ++b)
            compare(std::string{char(a), char(b)});
    }
    char code[4];
    // These ranges give 126 * 10 * 126 * 10 = 1587600 codes, the unassigned ones included, for
    // which both sides must produce the same replacements.
    for (int a = 0x81; a <= 0xFE; ++a) {
        for (int b = 0x30; b <= 0x39; ++b) {
            for (int c = 0x81; c <= 0xFE; ++c) {
                for (int d = 0x30; d <= 0x39; ++d) {
                    code[0] = char(a);
                    code[1] = char(b);
                    code[2] = char(c);
                    code[3] = char(d);
                    compare(std::string(code, 4));
                }
            }
        }
    }
    QCOMPARE(differences, 0);
}

void TestGbText::encodesEveryCodePointAsTheCLibrary()
{
    Iconv utf8ToGb("GB18030", "UTF-8");
    Iconv utf32ToUtf8("UTF-8", "UTF-32LE");
    QVERIFY(utf8ToGb.cd != reinterpret_cast<iconv_t>(-1));
    QVERIFY(utf32ToUtf8.cd != reinterpret_cast<iconv_t>(-1));
    int differences = 0;
    int refused = 0;
    for (uint32_t c = 1; c <= 0x10FFFF; ++c) {
        // Surrogates are halves of UTF-16 pairs and have no valid UTF-8 form.
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const std::string utf8 = utf8Of(utf32ToUtf8.cd, c);
        if (utf8.empty())
            QFAIL(qPrintable(QString::asprintf("no UTF-8 for U+%04X", unsigned(c))));
        std::string expected, actual;
        const bool expectedOk = iconvFromUtf8(utf8ToGb.cd, utf8, expected);
        const bool actualOk = GbText::fromUtf8(utf8, actual);
        refused += actualOk ? 0 : 1;
        // The output is compared for refused code points too. expected is still empty then, so
        // fromUtf8() must leave actual empty as well.
        if ((actualOk != expectedOk || actual != expected) && ++differences <= 10)
            qWarning("U+%04X: %s %s, iconv %s %s", unsigned(c), actualOk ? "ok" : "refused",
                     hex(actual).constData(), expectedOk ? "ok" : "refused",
                     hex(expected).constData());
    }
    QCOMPARE(differences, 0);
    // The private-use code points the charmap gives up for their standard
    // equivalents have no code of their own.
    QCOMPARE(refused, 24);
}

void TestGbText::brokenBytes_data()
{
    QTest::addColumn<QByteArray>("gb");
    QTest::addColumn<QByteArray>("utf8");
    const QByteArray r = QByteArray::fromStdString(Replacement);
    // The literal is split after \x80 because a hex escape takes in every hex digit that follows,
    // and b is one.
    QTest::newRow("0x80 and 0xFF start nothing") << QByteArray("a\x80"
                                                               "b\xFF")
                                                 << "a" + r + "b" + r;
    QTest::newRow("a lead byte at the end") << QByteArray("A\xB9") << "A" + r;
    QTest::newRow("a lead byte before a space") << QByteArray("\xB9 ") << r + " ";
    QTest::newRow("a trail byte 0x7F") << QByteArray("\xB0\x7F") << r + "\x7F";
    // The first byte is replaced, 0x30 is read again as the digit 0, and the last byte is a lead
    // byte with nothing after it.
    QTest::newRow("four bytes cut after three") << QByteArray("\x81\x30\x81") << r + "0" + r;
    QTest::newRow("four bytes with a bad third") << QByteArray("\x81\x30\x41\x30") << r + "0A0";
    QTest::newRow("four bytes past the last plane")
            << QByteArray("\xE4\x30\x81\x30") << r + "0" + r + "0";
    QTest::newRow("four bytes between the planes")
            << QByteArray("\x85\x30\x81\x30") << r + "0" + r + "0";
    // 81 30 81 30 is U+0080 and E3 32 9A 35 is U+10FFFF, the two ends of the four-byte range.
    QTest::newRow("the first and last four-byte codes")
            << QByteArray("\x81\x30\x81\x30\xE3\x32\x9A\x35")
            << QByteArray("\xC2\x80\xF4\x8F\xBF\xBF");
    // Both the two-byte FE 51 and the four-byte 95 32 90 31 decode to U+20087.
    QTest::newRow("two-byte codes of characters above the first plane")
            << QByteArray("\xFE\x51\x95\x32\x90\x31")
            << QByteArray("\xF0\xA0\x82\x87\xF0\xA0\x82\x87");
}

void TestGbText::brokenBytes()
{
    QFETCH(QByteArray, gb);
    QFETCH(QByteArray, utf8);
    // Compared as hex, so a failure prints the bytes instead of unreadable text.
    QCOMPARE(hex(GbText::toUtf8(gb.toStdString())), hex(utf8.toStdString()));
}

void TestGbText::refusedUtf8_data()
{
    QTest::addColumn<QByteArray>("utf8");
    QTest::newRow("cut two-byte sequence") << QByteArray("a\xC3");
    QTest::newRow("cut three-byte sequence") << QByteArray("\xE4\xB8");
    // C0 80 spells U+0000 in two bytes and the next row spells U+002F in three; UTF-8 allows only
    // the shortest form.
    QTest::newRow("overlong NUL") << QByteArray("\xC0\x80");
    QTest::newRow("overlong slash") << QByteArray("\xE0\x80\xAF");
    // These bytes would decode to U+D800, and those of the next row to U+110000, one past the last
    // code point.
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80");
    QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80");
    QTest::newRow("continuation byte alone") << QByteArray("\x80");
    QTest::newRow("five-byte form") << QByteArray("\xF8\x88\x80\x80\x80");
    QTest::newRow("U+E78D, given up for U+FE10") << QByteArray("\xEE\x9E\x8D");
}

void TestGbText::refusedUtf8()
{
    QFETCH(QByteArray, utf8);
    // Filled beforehand to show that a refusal empties the output, even when a valid character
    // came before the bad bytes.
    std::string gb = "left over";
    QVERIFY(!GbText::fromUtf8(utf8.toStdString(), gb));
    QVERIFY(gb.empty());
}

QTEST_APPLESS_MAIN(TestGbText)
#include "tst_gbtext.moc"
