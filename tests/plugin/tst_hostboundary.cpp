// Text fields and pointer slots of the host records, tested inside the library.

#include "core/hostpointers.h"
#include "core/hosttext.h"
#include "panel/mainform.h"
#include "plugin/panelregistry.h"

#include <QTextCodec>
#include <QtTest>

#include <cstring>
#include <memory>

class TestHostBoundary : public QObject
{
    Q_OBJECT

private slots:
    void readsUpToNulOrFieldEnd_data();
    void readsUpToNulOrFieldEnd();
    void writeCutsOnCharacterBoundary_data();
    void writeCutsOnCharacterBoundary();
    void fieldsAreDecodedOnTheirOwn_data();
    void fieldsAreDecodedOnTheirOwn();
    void slotsResolveRegisteredPointers();
    void catalogueSlotWithoutPointerReadsNull();
};

void TestHostBoundary::readsUpToNulOrFieldEnd_data()
{
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QString>("expected");
    const QByteArray full80(80, 'A');
    QTest::newRow("80 bytes without NUL") << full80 << QString(80, QLatin1Char('A'));
    QTest::newRow("NUL inside") << QByteArray("abc\0def", 7) << QStringLiteral("abc");
    QTest::newRow("leading NUL") << QByteArray("\0abc", 4) << QString();
    QTest::newRow("GB18030 name") << QByteArray("\xb1\xb1\xbe\xa9\xd5\xbe\0\0", 8)
                                  << QString::fromUtf8("北京站");
}

void TestHostBoundary::readsUpToNulOrFieldEnd()
{
    QFETCH(QByteArray, field);
    QFETCH(QString, expected);
    // A heap copy of exactly the field's size: reading past it is caught by the
    // address sanitizer.
    std::unique_ptr<char[]> exact(new char[size_t(field.size())]);
    std::memcpy(exact.get(), field.constData(), size_t(field.size()));
    QCOMPARE(HostText::decode(exact.get(), field.size()), expected);
}

void TestHostBoundary::writeCutsOnCharacterBoundary_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("fieldSize");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("fits") << QStringLiteral("abc") << 8 << QByteArray("abc");
    QTest::newRow("exactly one short") << QStringLiteral("abcdefg") << 8 << QByteArray("abcdefg");
    QTest::newRow("ASCII cut") << QStringLiteral("abcdefgh") << 8 << QByteArray("abcdefg");
    // Two-byte characters: 7 bytes of room hold three of them, not three and a half.
    QTest::newRow("two-byte cut") << QString::fromUtf8("北京北京") << 8
                                  << QByteArray("\xb1\xb1\xbe\xa9\xb1\xb1");
    QTest::newRow("mixed cut") << QString::fromUtf8("a北京") << 5 << QByteArray("a\xb1\xb1");
    // A character outside the basic plane is four bytes in GB18030.
    QTest::newRow("four-byte kept whole") << QString::fromUtf8("ab😀") << 6 << QByteArray("ab");
    QTest::newRow("empty") << QString() << 4 << QByteArray();
    QTest::newRow("one-byte field") << QStringLiteral("x") << 1 << QByteArray();
}

void TestHostBoundary::writeCutsOnCharacterBoundary()
{
    QFETCH(QString, text);
    QFETCH(int, fieldSize);
    QFETCH(QByteArray, expected);
    // Guard bytes on both sides of the field must stay untouched.
    QByteArray buffer(fieldSize + 8, '\x7f');
    char *field = buffer.data() + 4;
    const int written = HostText::write(text, field, fieldSize);
    QCOMPARE(written, expected.size());
    QCOMPARE(QByteArray(field, written), expected);
    for (int i = written; i < fieldSize; ++i)
        QCOMPARE(field[i], '\0');
    QCOMPARE(buffer.left(4), QByteArray(4, '\x7f'));
    QCOMPARE(buffer.right(4), QByteArray(4, '\x7f'));
    // What was written decodes back to a prefix of the text.
    const QString decoded = HostText::decode(field, fieldSize);
    QVERIFY(decoded.isEmpty() || text.startsWith(decoded));
}

void TestHostBoundary::fieldsAreDecodedOnTheirOwn_data()
{
    QTest::addColumn<QByteArray>("first");
    QTest::newRow("a lead byte at the end") << QByteArray("ab\xb1");
    QTest::newRow("half of a four-byte character") << QByteArray("\x81\x30");
    QTest::newRow("three of its four bytes") << QByteArray("\x81\x30\x81");
    QTest::newRow("bytes that are no GB18030") << QByteArray("\xff\xff\x80");
}

void TestHostBoundary::fieldsAreDecodedOnTheirOwn()
{
    // What one field ends with, an incomplete character say, never reaches
    // the next field read or written.
    QFETCH(QByteArray, first);
    const QString alone = HostText::codec()->toUnicode(first);
    QCOMPARE(HostText::decode(first.constData(), first.size()), alone);
    QCOMPARE(HostText::decode("\xb1\xb1", 2), QString::fromUtf8("北"));
    QCOMPARE(HostText::decode("A", 1), QStringLiteral("A"));
    // A lone half of a surrogate pair as the last unit of a text.
    const QString cut = QStringLiteral("x") + QChar(0xd83d);
    QCOMPARE(HostText::encode(cut, 16), HostText::codec()->fromUnicode(cut));
    QCOMPARE(HostText::encode(QStringLiteral("A"), 16), QByteArray("A"));
    QCOMPARE(HostText::encode(QString::fromUtf8("北"), 16), QByteArray("\xb1\xb1"));
}

static void PA_CDECL recordingCommand(const unsigned char *, PaCommand *, int) { }

void TestHostBoundary::slotsResolveRegisteredPointers()
{
    PaHostSlot slot;
    slot.handle = HostPointers::registerPointer(reinterpret_cast<const void *>(&recordingCommand));
    QVERIFY(slot.handle != 0);
    QVERIFY(HostPointers::command(slot) == &recordingCommand);
    HostPointers::unregisterPointer(slot.handle);
#if !PAPANEL_POINTERS_IN_SLOTS
    // A released or never issued handle reads as null.
    QVERIFY(HostPointers::command(slot) == nullptr);
    slot.handle = 0x7654321;
    QVERIFY(HostPointers::command(slot) == nullptr);
#endif
    slot.handle = 0;
    QVERIFY(HostPointers::textMessage(slot) == nullptr);
}

void TestHostBoundary::catalogueSlotWithoutPointerReadsNull()
{
    auto audio = std::make_unique<AudioConfigBlock>();
    std::memset(audio.get(), 0, sizeof *audio);
    audio->preRecordCount = 5;
    audio->bgMusicCount = 3;
    audio->bgMusicItems.handle = 0;
    QCOMPARE(HostPointers::items(audio->preRecordItems), static_cast<const AudioItem *>(nullptr));
    QCOMPARE(HostPointers::items(audio->bgMusicItems), static_cast<const AudioItem *>(nullptr));
}

QTEST_MAIN(TestHostBoundary)
#include "tst_hostboundary.moc"
