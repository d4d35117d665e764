// The fields the panel writes into host records, tested without a panel.

#include "core/commandfields.h"
#include "core/hosttext.h"

#include <QTest>

#include <cstring>
#include <limits>
#include <memory>

// Qt Test pairs each test with the _data slot of the same name and runs it once per row, so a new
// case usually needs just a new row.
class TestCommandFields : public QObject
{
    Q_OBJECT

private slots:
    void stationHexText_data();
    void stationHexText();
    void setStationHex_data();
    void setStationHex();
    void ownStationBits_data();
    void ownStationBits();
    void zoneBit_data();
    void zoneBit();
    void withZoneBit_data();
    void withZoneBit();
    void copyField_data();
    void copyField();
};

namespace {

// The '0'/'1' text of a set of stations, the highest number first.
QByteArray stationText(std::initializer_list<int> stations, int highest)
{
    // Station n sits at index highest - n: stationText({2, 64}, 64) sets indexes 62 and 0. Every
    // station must lie between 1 and highest.
    QByteArray bits(highest, '0');
    for (int station : stations)
        bits[highest - station] = '1';
    return bits;
}

} // namespace

// Each hex digit covers four stations, counted from the right end of the text: "101010101" splits
// into 1, 0101 and 0101, giving "155".
void TestCommandFields::stationHexText_data()
{
    QTest::addColumn<QByteArray>("bits");
    QTest::addColumn<int>("maxDigits");
    QTest::addColumn<QByteArray>("hex");
    QTest::newRow("no stations") << QByteArray() << 127 << QByteArray();
    QTest::newRow("station 1") << QByteArray("1") << 127 << QByteArray("1");
    QTest::newRow("station 5 of 5") << QByteArray("10000") << 127 << QByteArray("10");
    QTest::newRow("stations 1 to 4") << QByteArray("1111") << 127 << QByteArray("f");
    // The number of digits follows the length of the text, not its value, so four unset stations
    // still give one digit while an empty text gives none.
    QTest::newRow("none of 4") << QByteArray("0000") << 127 << QByteArray("0");
    QTest::newRow("stations 1, 3, 5, 7, 9") << QByteArray("101010101") << 127 << QByteArray("155");
    // 64 stations make 16 digits. Station 64 is the top bit of the first digit, 8, and station 2
    // is the second bit of the last, 2.
    QTest::newRow("stations 2 and 64")
            << stationText({2, 64}, 64) << 127 << QByteArray("8000000000000002");
    QTest::newRow("64 stations") << QByteArray(64, '1') << 127 << QByteArray(16, 'f');
    // Only '1' stands for a station.
    QTest::newRow("other characters") << QByteArray("1x1") << 127 << QByteArray("5");
    // The highest digits go when the field is too short; the others keep
    // their stations.
    QTest::newRow("station 9 left out") << QByteArray("100000001") << 2 << QByteArray("01");
    QTest::newRow("no room") << QByteArray("1") << 0 << QByteArray();
    // 127 digits of four stations reach exactly to 508, which is the top bit of the first digit.
    QTest::newRow("station 508") << stationText({508}, 508) << 127
                                 << QByteArray("8") + QByteArray(126, '0');
    // Station 509 would need a 128th digit, so it is dropped, while station 1 keeps its place in
    // the last digit.
    QTest::newRow("station 509 left out")
            << stationText({1, 509}, 509) << 127 << QByteArray(126, '0') + QByteArray("1");
}

void TestCommandFields::stationHexText()
{
    QFETCH(QByteArray, bits);
    QFETCH(int, maxDigits);
    QFETCH(QByteArray, hex);
    QCOMPARE(CommandFields::stationHexText(bits, maxDigits), hex);
}

// No digit limit is passed here; the rows expect the 127 digits that setStationHex itself allows.
// Station 512 lies in digit 128 and is lost, station 1 stays.
void TestCommandFields::setStationHex_data()
{
    QTest::addColumn<QByteArray>("bits");
    QTest::addColumn<QByteArray>("digits");
    QTest::newRow("none") << QByteArray() << QByteArray();
    QTest::newRow("station 5") << QByteArray("10000") << QByteArray("10");
    QTest::newRow("station 508") << stationText({508}, 508)
                                 << QByteArray("8") + QByteArray(126, '0');
    QTest::newRow("stations 1 and 512")
            << stationText({1, 512}, 512) << QByteArray(126, '0') + QByteArray("1");
}

void TestCommandFields::setStationHex()
{
    QFETCH(QByteArray, bits);
    QFETCH(QByteArray, digits);
    PaCommand command;
    // A non-zero pattern shows which bytes the call has written and which it has left alone.
    std::memset(&command, 0x5a, sizeof command);
    CommandFields::setStationHex(command, bits);

    // Compares the field to its very end: everything after the digits must be NUL, so a bare copy
    // of the digits that left the pattern behind them would fail.
    QByteArray expected(int(sizeof command.stationHex), '\0');
    expected.replace(0, digits.size(), digits);
    QCOMPARE(QByteArray(command.stationHex, int(sizeof command.stationHex)), expected);
    // The fields around it are not touched.
    QCOMPARE(int(command.reserved32[sizeof command.reserved32 - 1]), 0x5a);
    QCOMPARE(int(static_cast<unsigned char>(command.text[0])), 0x5a);
}

// The text is as long as the station number, a '1' followed by zeros: 5 gives "10000". Outside 1
// to 508 it is empty, because 508 is the last station that 127 hex digits can hold.
void TestCommandFields::ownStationBits_data()
{
    QTest::addColumn<int>("stationNo");
    QTest::addColumn<QByteArray>("bits");
    QTest::newRow("1") << 1 << QByteArray("1");
    QTest::newRow("5") << 5 << QByteArray("10000");
    QTest::newRow("508") << 508 << stationText({508}, 508);
    QTest::newRow("509") << 509 << QByteArray();
    QTest::newRow("0") << 0 << QByteArray();
    QTest::newRow("-1") << -1 << QByteArray();
    QTest::newRow("lowest int") << std::numeric_limits<int>::min() << QByteArray();
    // The range has to be checked before the text is sized, or this row would ask for a text of
    // some two billion characters.
    QTest::newRow("highest int") << std::numeric_limits<int>::max() << QByteArray();
}

void TestCommandFields::ownStationBits()
{
    QFETCH(int, stationNo);
    QFETCH(QByteArray, bits);
    QCOMPARE(CommandFields::ownStationBits(stationNo), bits);
}

// The bit is the zone number, less one when zones count from 1, and must come out as 0 to 7. Zone
// 8 is therefore bit 7 when counting from 1 but has no bit when counting from 0; -1 stands for no
// bit.
void TestCommandFields::zoneBit_data()
{
    QTest::addColumn<int>("zoneNo");
    QTest::addColumn<bool>("fromZero");
    QTest::addColumn<int>("bit");
    QTest::newRow("1 from 1") << 1 << false << 0;
    QTest::newRow("8 from 1") << 8 << false << 7;
    QTest::newRow("9 from 1") << 9 << false << -1;
    QTest::newRow("0 from 1") << 0 << false << -1;
    QTest::newRow("0 from 0") << 0 << true << 0;
    QTest::newRow("7 from 0") << 7 << true << 7;
    QTest::newRow("8 from 0") << 8 << true << -1;
    QTest::newRow("-1 from 0") << -1 << true << -1;
    // One below the lowest int must not wrap round to the highest.
    QTest::newRow("lowest int from 1") << std::numeric_limits<int>::min() << false << -1;
    QTest::newRow("highest int from 1") << std::numeric_limits<int>::max() << false << -1;
    QTest::newRow("highest int from 0") << std::numeric_limits<int>::max() << true << -1;
}

void TestCommandFields::zoneBit()
{
    QFETCH(int, zoneNo);
    QFETCH(bool, fromZero);
    QFETCH(int, bit);
    QCOMPARE(CommandFields::zoneBit(zoneNo, fromZero), bit);
}

void TestCommandFields::withZoneBit_data()
{
    QTest::addColumn<int>("zones");
    QTest::addColumn<int>("bit");
    QTest::addColumn<bool>("on");
    QTest::addColumn<int>("result");
    QTest::newRow("set bit 0") << 0x00 << 0 << true << 0x01;
    // 0x81 has bits 0 and 7 set; bit 3 adds 0x08, which makes 0x89.
    QTest::newRow("set bit 3") << 0x81 << 3 << true << 0x89;
    QTest::newRow("set a set bit") << 0x81 << 7 << true << 0x81;
    QTest::newRow("clear bit 7") << 0xff << 7 << false << 0x7f;
    QTest::newRow("clear bit 0") << 0x81 << 0 << false << 0x80;
    QTest::newRow("clear a clear bit") << 0x81 << 1 << false << 0x81;
    // -1 is what zoneBit returns for a zone without a bit, so its result can be passed on
    // unchecked and the zones stay as they were.
    QTest::newRow("no bit, set") << 0x81 << -1 << true << 0x81;
    QTest::newRow("no bit, clear") << 0x81 << -1 << false << 0x81;
    // Bit 8 is the first one past the byte and must change nothing either.
    QTest::newRow("bit 8, set") << 0x00 << 8 << true << 0x00;
    QTest::newRow("bit 8, clear") << 0xff << 8 << false << 0xff;
}

void TestCommandFields::withZoneBit()
{
    QFETCH(int, zones);
    QFETCH(int, bit);
    QFETCH(bool, on);
    QFETCH(int, result);
    // QCOMPARE wants the same type on both sides, and as an int a wrong result is printed as a
    // number.
    QCOMPARE(int(CommandFields::withZoneBit(static_cast<unsigned char>(zones), bit, on)), result);
}

// Rows containing NULs give their length, since QByteArray would otherwise end the literal at the
// first one. Each source is exactly as long as its field.
void TestCommandFields::copyField_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QByteArray>("copy");
    QTest::newRow("short") << QByteArray("abc\0\0\0\0\0", 8) << QByteArray("abc\0\0\0\0\0", 8);
    QTest::newRow("empty") << QByteArray(8, '\0') << QByteArray(8, '\0');
    // What follows the first NUL is not copied but replaced by zeros.
    QTest::newRow("bytes after the NUL")
            << QByteArray("ab\0zzzzz", 8) << QByteArray("ab\0\0\0\0\0\0", 8);
    QTest::newRow("one short of full") << QByteArray("abcdefg\0", 8) << QByteArray("abcdefg\0", 8);
    // The last byte is kept for the NUL, so a field filled to the end loses its last character.
    QTest::newRow("full, ASCII") << QByteArray("abcdefgh") << QByteArray("abcdefg\0", 8);
    // 北京北京: four two-byte characters; 7 bytes of room hold three.
    QTest::newRow("full, GB18030") << QByteArray("\xb1\xb1\xbe\xa9\xb1\xb1\xbe\xa9")
                                   << QByteArray("\xb1\xb1\xbe\xa9\xb1\xb1\0\0", 8);
}

void TestCommandFields::copyField()
{
    QFETCH(QByteArray, source);
    QFETCH(QByteArray, copy);
    const int size = source.size();
    // Heap copies of exactly the field's size: reading or writing past either
    // is caught by the address sanitizer.
    std::unique_ptr<char[]> src(new char[size_t(size)]);
    std::memcpy(src.get(), source.constData(), size_t(size));
    std::unique_ptr<char[]> dest(new char[size_t(size)]);
    // The pattern makes any byte that copyField leaves unwritten show up in the comparison, which
    // covers the whole field.
    std::memset(dest.get(), 0x5a, size_t(size));
    HostText::copyField(dest.get(), src.get(), size);
    QCOMPARE(QByteArray(dest.get(), size), copy);
}

// Starts only a QCoreApplication, which is enough because no widget is created, so the test runs
// without a display.
QTEST_GUILESS_MAIN(TestCommandFields)
#include "tst_commandfields.moc"
