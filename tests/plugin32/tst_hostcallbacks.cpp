// The host functions and catalogue arrays seen from a host: the built library
// loaded with dlopen, the blocks written as raw bytes at their documented
// offsets, and the panel operated through its widgets. Nothing here reads or
// writes the library's own structures.
//
// On a 32-bit build the seven pointer slots receive the pointers themselves,
// exactly as the host application writes them; on a 64-bit build they receive
// handles from RegisterHostPointer. Everything else is the same on both.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include <cstdint>
#include <dlfcn.h>
#include <vector>

#include "tests/hostbytes.h"
#include "tests/hostlibrary.h"
#include "tests/hostoffsets.h"

namespace {

using namespace HostBytes;
using namespace HostOffsets;

// Set by the build. True means that a pointer fits the 4-byte slot and is stored there directly;
// false means that the slot takes a handle.
constexpr bool PointersInSlots = PAPANEL_POINTERS_IN_SLOTS;

// The host's own declaration of the message record passed by value: an int32
// followed by bytes, 4-byte aligned like the library's.
struct HostMessage
{
    // The int32 gives the structure its 4-byte alignment; an array of bytes alone would have an
    // alignment of 1. The bytes after it make up the remaining 1,548.
    int32_t id;
    unsigned char rest[PAInfoSize - 4];
};
// The record is passed by value with the context after it. Where arguments go on the stack, a
// wrong size would make the host function read the context from the wrong place.
static_assert(sizeof(HostMessage) == PAInfoSize, "PAInfo is 1,552 bytes");

// One call of a host function, as the host saw it.
struct Call
{
    enum Kind { Start, Stop, Added, Modified, Deleted };
    Kind kind;
    // The two addresses serve only to tell whether calls used the same buffers. The contents are
    // copied into the byte arrays below, because the panel refills its records for the next call
    // and a pointer would then show the later data.
    const void *maskAddress = nullptr;
    const void *recordAddress = nullptr;
    QByteArray mask;
    QByteArray record; // the command, or the whole message
    int context = 0;
};

// The host functions are plain C functions with no test object to reach, so they record into this
// one list. init and cleanup empty it between tests.
QList<Call> &calls()
{
    static QList<Call> list;
    return list;
}

// A null mask or command leaves the matching byte array empty and its address null. The test then
// fails in a comparison instead of crashing inside a callback made by the library.
void recordCommand(Call::Kind kind, const unsigned char *mask, void *command, int32_t context)
{
    Call call;
    call.kind = kind;
    call.maskAddress = mask;
    call.recordAddress = command;
    if (mask)
        call.mask = QByteArray(reinterpret_cast<const char *>(mask), MaskSize);
    if (command)
        call.record = QByteArray(static_cast<const char *>(command), CommandSize);
    call.context = context;
    calls().append(call);
}

// The message is a copy that ends with the host function's call, so its address says nothing and
// recordAddress stays null. All 1,552 bytes are kept, so the tests can examine the reserved part
// too.
void recordMessage(Call::Kind kind, const HostMessage &message, int context)
{
    Call call;
    call.kind = kind;
    call.record = QByteArray(reinterpret_cast<const char *>(&message), PAInfoSize);
    call.context = context;
    calls().append(call);
}

// The five host functions, with the C calling convention of the platform.
extern "C" {
static void hostStart(const unsigned char *mask, void *command, int32_t context)
{
    recordCommand(Call::Start, mask, command, context);
}
static void hostStop(const unsigned char *mask, void *command, int32_t context)
{
    recordCommand(Call::Stop, mask, command, context);
}
static void hostAdded(HostMessage message, int32_t context)
{
    recordMessage(Call::Added, message, context);
}
static void hostModified(HostMessage message, int32_t context)
{
    recordMessage(Call::Modified, message, context);
}
static void hostDeleted(HostMessage message, int32_t context)
{
    recordMessage(Call::Deleted, message, context);
}
}

// Reads a fixed-size text field up to its first zero byte: a field with the bytes "10", 0, 0 gives
// "10". A field filled to the end without a zero gives all its bytes.
QByteArray textAt(const QByteArray &bytes, int offset, int size)
{
    const QByteArray field = bytes.mid(offset, size);
    const int end = field.indexOf('\0');
    return end < 0 ? field : field.left(end);
}

// Holds the memory that the host hands over. fillSlots stores the addresses of preRecord and
// bgMusic in the other blocks, so those two vectors must not be resized afterwards: a reallocation
// would leave the slots pointing at freed memory. Bytes that are not written below are zero.
struct Blocks
{
    // Exactly the documented sizes, so a read past a block is caught by the
    // address sanitizer.
    std::vector<unsigned char> stations = std::vector<unsigned char>(StationBlockSize);
    std::vector<unsigned char> zones = std::vector<unsigned char>(ZoneBlockSize);
    std::vector<unsigned char> audio = std::vector<unsigned char>(AudioBlockSize);
    // The identifiers are neither positions nor all consecutive. Choosing the third entry must
    // send 17, which can't be mistaken for the index 2 or for the first identifier plus 2, which
    // is 13.
    std::vector<unsigned char> preRecord = catalogue({{11, "Pre 1"}, {12, "Pre 2"}, {17, "Pre 3"}});
    std::vector<unsigned char> bgMusic = catalogue({{31, "Music 1"}, {32, "Music 2"}});

    // A station fixed to its own station number 5 ("G5"), two zones (numbers
    // 1 and 2) and one text message.
    Blocks()
    {
        putInt(stations, StationCountAt, 2);
        putInt(stations, ButtonCloseSecondsAt, 2);
        putInt(stations, UiRefreshMsAt, 500);
        putInt(stations, BroadcastSecondsAt, 600);
        // Index i becomes number i + 4: "G4" is "Station 4" with number 4, "G5" is "Station 5"
        // with number 5. The panel's own station is thus the second in the list, and taking the
        // first by mistake would show in the station bits of a command.
        const QByteArray groups[] = {"G4", "G5"};
        for (int i = 0; i < 2; ++i)
            putStation(stations, i, groups[i], QByteArray("Station ") + QByteArray::number(i + 4),
                       i + 4);
        putInt(zones, ZoneCountAt, 2);
        for (int i = 0; i < 2; ++i)
            putZone(zones, i, QByteArray("Zone ") + QByteArray::number(i + 1), i + 1);
        putInt(audio, StationLockAt, 1);
        putText(audio, AudioGroupNoAt, "G5");
        putInt(audio, TextMessageCountAt, 1);
        // 7 leaves the lower identifiers free, so a message added by the panel is expected to get
        // 1 and not 8.
        putInt(audio, TextMessagesAt + PAInfoIdAt, 7);
        // Counts up from 0xa0, so that neighbouring bytes differ and none of the first 96 is zero.
        // A reserved byte that is lost or shifted on its way through the library then shows when a
        // modified message is compared.
        for (int i = 0; i < PAInfoReservedSize; ++i)
            audio[size_t(TextMessagesAt + PAInfoReservedAt + i)] =
                    static_cast<unsigned char>(0xa0 + i);
        putText(audio, TextMessagesAt + PAInfoTitleAt, "Platform 2");
        putText(audio, TextMessagesAt + PAInfoContentAt, "Train 42 departs");
    }

    QByteArray message() const
    {
        return QByteArray(reinterpret_cast<const char *>(audio.data()) + TextMessagesAt,
                          PAInfoSize);
    }
};

QWidget *currentPanel()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() != QLatin1String("widgetMain"))
            continue;
        // Only direct children of the window are looked at, and the class is matched by name, as
        // the test has none of the library's headers for its widgets.
        for (QWidget *child : w->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (child->inherits("MainForm"))
                return child;
        }
    }
    return nullptr;
}

// Fills in the message editor as soon as it runs modally and confirms it.
void editNextMessage(const QString &title, const QString &content)
{
    // Must be queued before the click that opens the editor: that click doesn't return until the
    // editor is closed, and the timer fires in the editor's own event loop. The texts are captured
    // by value because the references may be gone by then.
    QTimer::singleShot(0, [title, content] {
        QWidget *dialog = QApplication::activeModalWidget();
        auto *titleEdit =
                dialog ? dialog->findChild<QTextEdit *>(QStringLiteral("textEdit_title")) : nullptr;
        auto *contentEdit = dialog
                ? dialog->findChild<QTextEdit *>(QStringLiteral("textEdit_content"))
                : nullptr;
        auto *ok =
                dialog ? dialog->findChild<QAbstractButton *>(QStringLiteral("btn_OK")) : nullptr;
        if (titleEdit && contentEdit && ok) {
            titleEdit->setPlainText(title);
            contentEdit->setPlainText(content);
            ok->click();
        } else if (dialog) {
            // If a field or the button is missing, the dialog is closed anyway. The click that
            // opened it can then return and the test fails on its comparisons instead of hanging.
            dialog->close();
        }
    });
}

} // namespace

class TestHostCallbacks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void slotsHoldTheHostPointers();
    void sourceCommandsReachTheHost_data();
    void sourceCommandsReachTheHost();
    void monitoringUsesItsOwnRecord();
    void closingStopsWhatIsOn();
    void editedMessageArrivesByValue_data();
    void editedMessageArrivesByValue();

private:
    HostLibrary m_host = {};
    // The handles given out during one test, released in cleanup. Stays empty when pointers go
    // straight into the slots.
    QList<int32_t> m_handles;
    QList<int32_t> m_openKeys;

    // What the host writes into a 4-byte pointer slot.
    int32_t slotValue(const void *pointer)
    {
        // An ordinary if, so both branches are compiled on both builds. The cast keeps the low 32
        // bits, which is the whole address on a 32-bit build; on a 64-bit one it would lose the
        // upper half, hence the handle below.
        if (PointersInSlots)
            return static_cast<int32_t>(reinterpret_cast<uintptr_t>(pointer));
        const int32_t handle = m_host.registerPointer(pointer);
        m_handles.append(handle);
        return handle;
    }
    // Lets the five functions, which have two different signatures, go through slotValue.
    // Converting a function pointer to an object pointer is not guaranteed by C++ itself, but it
    // works on the POSIX platforms that have dlopen.
    template<typename Function> int32_t functionSlot(Function function)
    {
        return slotValue(reinterpret_cast<const void *>(function));
    }

    // Has to run before showPanel, which passes the blocks on. The counts 3 and 2 must match the
    // catalogues in Blocks; a larger count would let the library read past the end of an array.
    void fillSlots(Blocks &blocks)
    {
        putInt(blocks.stations, StartCommandAt, functionSlot(&hostStart));
        putInt(blocks.stations, StopCommandAt, functionSlot(&hostStop));
        putInt(blocks.stations, TextAddedAt, functionSlot(&hostAdded));
        putInt(blocks.stations, TextModifiedAt, functionSlot(&hostModified));
        putInt(blocks.stations, TextDeletedAt, functionSlot(&hostDeleted));
        putInt(blocks.audio, PreRecordCountAt, 3);
        putInt(blocks.audio, PreRecordItemsAt, slotValue(blocks.preRecord.data()));
        putInt(blocks.audio, BgMusicCountAt, 2);
        putInt(blocks.audio, BgMusicItemsAt, slotValue(blocks.bgMusic.data()));
    }

    // Shows a panel from the blocks and waits for its deferred initialisation.
    QWidget *showPanel(int32_t key, Blocks &blocks, int32_t context)
    {
        const auto place = placement(key, 0, 0, 960, 711);
        if (!m_host.showDialog(asRecord<WindowPlacement>(place),
                               asRecord<StationConfigBlock>(blocks.stations),
                               asRecord<ZoneConfigBlock>(blocks.zones),
                               asRecord<AudioConfigBlock>(blocks.audio), context))
            return nullptr;
        // Noted as soon as the library has accepted the panel and before any of the checks below
        // can give up, so that cleanup closes it in those cases too.
        m_openKeys.append(key);
        QWidget *panel = currentPanel();
        if (!panel)
            return nullptr;
        QCheckBox *zone = panel->findChild<QCheckBox *>(QStringLiteral("chk1"));
        if (!zone)
            return nullptr;
        // The widgets are filled shortly after the panel is shown.
        if (!QTest::qWaitFor([zone] { return zone->isVisible(); }, 5000))
            return nullptr;
        return panel;
    }

    // Prints the missing name before it returns null, as a null pointer alone wouldn't tell which
    // button was not found.
    static QAbstractButton *button(QWidget *panel, const char *name)
    {
        QAbstractButton *b = panel->findChild<QAbstractButton *>(QLatin1String(name));
        if (!b)
            qWarning("no button %s", name);
        return b;
    }
};

void TestHostCallbacks::initTestCase()
{
    const QByteArray path = qgetenv("PAPANEL_PLUGIN");
    QVERIFY2(!path.isEmpty(), "PAPANEL_PLUGIN must name the built libpapanel.so");
    QVERIFY2(hostLibraryOpen(&m_host, path.constData()), dlerror());
    QVERIFY(m_host.showDialog && m_host.closeDialog && m_host.registerPointer
            && m_host.unregisterPointer);
    // The library stays loaded until the process ends: unloading is the
    // subject of the raw-offset host test.
}

void TestHostCallbacks::init()
{
    calls().clear();
}

void TestHostCallbacks::cleanup()
{
    // The panels go first: closing one that still has a source on calls the host's stop function,
    // so the handles must be valid until then. The recorded calls are cleared last because those
    // stops are added to the list.
    while (!m_openKeys.isEmpty())
        m_host.closeDialog(m_openKeys.takeLast());
    for (int32_t handle : qAsConst(m_handles))
        m_host.unregisterPointer(handle);
    m_handles.clear();
    calls().clear();
}

void TestHostCallbacks::slotsHoldTheHostPointers()
{
    if (!PointersInSlots)
        QSKIP("the pointer slots of a 64-bit build hold handles");
    Blocks blocks;
    fillSlots(blocks);
    // Each slot holds the address itself: the bytes at the offset are the
    // pointer's little-endian bytes.
    const struct
    {
        // Points to the block instead of copying it, so the bytes compared are the very ones that
        // fillSlots wrote.
        const std::vector<unsigned char> *block;
        int offset;
        const void *pointer;
    } entries[] = {
            {&blocks.stations, StartCommandAt, reinterpret_cast<const void *>(&hostStart)},
            {&blocks.stations, StopCommandAt, reinterpret_cast<const void *>(&hostStop)},
            {&blocks.stations, TextAddedAt, reinterpret_cast<const void *>(&hostAdded)},
            {&blocks.stations, TextModifiedAt, reinterpret_cast<const void *>(&hostModified)},
            {&blocks.stations, TextDeletedAt, reinterpret_cast<const void *>(&hostDeleted)},
            {&blocks.audio, PreRecordItemsAt, blocks.preRecord.data()},
            {&blocks.audio, BgMusicItemsAt, blocks.bgMusic.data()},
    };
    for (const auto &slot : entries) {
        // The loop compares the lowest byte first: for the address 0x12345678 the slot must hold
        // 78 56 34 12.
        const uintptr_t address = reinterpret_cast<uintptr_t>(slot.pointer);
        const unsigned char *bytes = slot.block->data() + slot.offset;
        for (int i = 0; i < 4; ++i)
            QCOMPARE(int(bytes[i]), int((address >> (8 * i)) & 0xff));
        // The handle call gives the pointer's own value, also after a release.
        QCOMPARE(uint32_t(m_host.registerPointer(slot.pointer)), uint32_t(address));
        m_host.unregisterPointer(m_host.registerPointer(slot.pointer));
        QCOMPARE(uint32_t(m_host.registerPointer(slot.pointer)), uint32_t(address));
    }

    // The catalogue names come from the host's arrays through those slots.
    QWidget *panel = showPanel(21, blocks, 1);
    QVERIFY(panel);
    QComboBox *pre = panel->findChild<QComboBox *>(QStringLiteral("cbxPreRecord"));
    QComboBox *music = panel->findChild<QComboBox *>(QStringLiteral("cbxBGMusic"));
    QVERIFY(pre && music);
    // The sizes match the counts written by fillSlots. Looking at the last entry of each list also
    // shows that the step from one array element to the next is right, which the first entry alone
    // would not.
    QCOMPARE(pre->count(), 3);
    QCOMPARE(pre->itemText(2), QStringLiteral("Pre 3"));
    QCOMPARE(music->count(), 2);
    QCOMPARE(music->itemText(1), QStringLiteral("Music 2"));
}

void TestHostCallbacks::sourceCommandsReachTheHost_data()
{
    // "source" is the ending shared by the names of the open and close buttons, so "FAS" stands
    // for btnOpenFAS and btnCloseFAS. A catalogueIndex of -1 means that the source has no list to
    // choose from.
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("catalogueIndex");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("context");

    // The contexts in these rows are negative, large or at the limits of an int32. The library has
    // to hand the number back unchanged, and a narrowing or a change of sign on the way would
    // show.
    QTest::newRow("microphone") << "Microphone" << 2 << -1 << 1 << 0x7abc1234;
    QTest::newRow("fire alarm") << "FAS" << 6 << -1 << 65119 << -2;
    // Index 2 is the entry "Pre 3" with identifier 17, so the command must carry the identifier
    // from the host's array and not the position in the list.
    QTest::newRow("pre-recorded, third entry") << "PreRecord" << 1 << 2 << 17 << 1;
    QTest::newRow("background music") << "BGMusic" << 4 << 1 << 32 << int(INT32_MIN);
    QTest::newRow("text") << "Information" << 7 << -1 << 1 << int(INT32_MAX);
}

void TestHostCallbacks::sourceCommandsReachTheHost()
{
    QFETCH(QString, source);
    QFETCH(int, type);
    QFETCH(int, catalogueIndex);
    QFETCH(int, value);
    QFETCH(int, context);

    Blocks blocks;
    fillSlots(blocks);
    QWidget *panel = showPanel(22, blocks, context);
    QVERIFY(panel);
    if (catalogueIndex >= 0) {
        // Only the pre-recorded row, type 1, and the background music row have an index of 0 or
        // more, so everything that is not type 1 here is background music.
        QComboBox *box = panel->findChild<QComboBox *>(type == 1 ? QStringLiteral("cbxPreRecord")
                                                                 : QStringLiteral("cbxBGMusic"));
        QVERIFY(box);
        box->setCurrentIndex(catalogueIndex);
    }
    panel->findChild<QCheckBox *>(QStringLiteral("chk2"))->setChecked(true);
    // Choosing an entry and ticking a zone must not call the host by themselves. It also makes the
    // counts that follow exact.
    QVERIFY(calls().isEmpty());

    QAbstractButton *open = button(panel, qPrintable(QStringLiteral("btnOpen") + source));
    QAbstractButton *close = button(panel, qPrintable(QStringLiteral("btnClose") + source));
    QVERIFY(open && close);
    open->click();
    QCOMPARE(calls().size(), 1);
    // A copy, not a reference: the stop appends to the same list, which may move its elements, and
    // this call is still needed for the comparison after it.
    const Call start = calls().at(0);
    QCOMPARE(int(start.kind), int(Call::Start));
    QCOMPARE(start.context, context);
    QVERIFY(start.maskAddress && start.recordAddress);
    // Zone number 2 is bit 1 of byte 8; the rest of the mask is zero.
    QCOMPARE(start.mask, QByteArray("\0\0\0\0\0\0\0\0\x02\0", MaskSize));
    QCOMPARE(intAt(start.record, CommandReserved0At), 0);
    QCOMPARE(intAt(start.record, CommandMarkerAt), 1);
    QCOMPARE(intAt(start.record, CommandTypeAt), type);
    QCOMPARE(intAt(start.record, CommandPlayCountAt), 1);
    QCOMPARE(intAt(start.record, CommandValueAt), value);
    // The zones are also sent as a number with bit n - 1 for zone n: zone 2 gives 1 << 1 = 2. The
    // station is written in hexadecimal by the same rule, so station 5 is 1 << 4 = 16, the text
    // "10".
    QCOMPARE(intAt(start.record, CommandZoneBitsAt), 2);
    // Own station number 5 is bit 4.
    QCOMPARE(textAt(start.record, CommandStationHexAt, CommandStationHexSize), QByteArray("10"));
    // Expected in every row, not just in the one for text: the command carries the content of the
    // message whatever the source is.
    QCOMPARE(textAt(start.record, CommandTextAt, CommandTextSize), QByteArray("Train 42 departs"));

    close->click();
    QCOMPARE(calls().size(), 2);
    const Call stop = calls().at(1);
    QCOMPARE(int(stop.kind), int(Call::Stop));
    QCOMPARE(stop.context, context);
    // The same records of the panel, refilled.
    QCOMPARE(stop.maskAddress, start.maskAddress);
    QCOMPARE(stop.recordAddress, start.recordAddress);
    QCOMPARE(stop.mask, start.mask);
    // A stop repeats the type and the zones of its start, so the host can tell what to end and
    // where. Only the value drops to 0, for the sources with an identifier as well.
    QCOMPARE(intAt(stop.record, CommandTypeAt), type);
    QCOMPARE(intAt(stop.record, CommandValueAt), 0);
    QCOMPARE(intAt(stop.record, CommandZoneBitsAt), 2);
}

void TestHostCallbacks::monitoringUsesItsOwnRecord()
{
    Blocks blocks;
    fillSlots(blocks);
    QWidget *panel = showPanel(23, blocks, 99);
    QVERIFY(panel);
    panel->findChild<QCheckBox *>(QStringLiteral("chk1"))->setChecked(true);
    // The source is opened before monitoring, so the first call holds the source's record and the
    // second can be compared with it.
    button(panel, "btnOpenMicrophone")->click();
    button(panel, "btnOpenListen")->click();
    QCOMPARE(calls().size(), 2);
    const Call source = calls().at(0);
    const Call listen = calls().at(1);
    QCOMPARE(int(listen.kind), int(Call::Start));
    QCOMPARE(listen.context, 99);
    // Both commands share the mask's buffer but not the record. With a single record, starting to
    // monitor would overwrite the command of the source that is still on.
    QCOMPARE(listen.maskAddress, source.maskAddress);
    QVERIFY(listen.recordAddress != source.recordAddress);
    QCOMPARE(intAt(listen.record, CommandTypeAt), 3);
    QCOMPARE(intAt(listen.record, CommandValueAt), 1);
    // Apart from type and value it is the source's record.
    QCOMPARE(listen.record.left(CommandTypeAt), source.record.left(CommandTypeAt));
    // Compares the fields between type and value. Both are 4 bytes long, so this piece begins at
    // CommandTypeAt + 4 and is CommandValueAt - CommandTypeAt - 4 bytes long; the lines around it
    // cover what comes before and after.
    QCOMPARE(listen.record.mid(CommandTypeAt + 4, CommandValueAt - CommandTypeAt - 4),
             source.record.mid(CommandTypeAt + 4, CommandValueAt - CommandTypeAt - 4));
    QCOMPARE(listen.record.mid(CommandValueAt + 4), source.record.mid(CommandValueAt + 4));
}

void TestHostCallbacks::closingStopsWhatIsOn()
{
    Blocks blocks;
    fillSlots(blocks);
    QWidget *panel = showPanel(24, blocks, 5);
    QVERIFY(panel);
    panel->findChild<QCheckBox *>(QStringLiteral("chk1"))->setChecked(true);
    button(panel, "btnOpenListen")->click();
    button(panel, "btnOpenFAS")->click();
    QCOMPARE(calls().size(), 2);
    // Monitoring was switched on first here, so call 0 belongs to it and call 1 to the source. The
    // addresses identify the two records again when the stops arrive.
    const void *listenRecord = calls().at(0).recordAddress;
    const void *sourceRecord = calls().at(1).recordAddress;

    // A QPointer turns null when its widget is destroyed. No event loop runs between the close and
    // the check, so a panel that was only marked for later deletion would fail it.
    QPointer<QWidget> watched = panel;
    m_host.closeDialog(24);
    // Key 24 is already closed; cleanup would otherwise close it a second time.
    m_openKeys.clear();
    QVERIFY(watched.isNull());
    // Both stops arrive before CloseDialog returns: monitoring first.
    QCOMPARE(calls().size(), 4);
    const Call first = calls().at(2);
    const Call second = calls().at(3);
    QCOMPARE(int(first.kind), int(Call::Stop));
    QCOMPARE(first.recordAddress, listenRecord);
    QCOMPARE(intAt(first.record, CommandTypeAt), 3);
    QCOMPARE(intAt(first.record, CommandValueAt), 0);
    QCOMPARE(first.context, 5);
    QCOMPARE(int(second.kind), int(Call::Stop));
    QCOMPARE(second.recordAddress, sourceRecord);
    QCOMPARE(intAt(second.record, CommandTypeAt), 6);
    QCOMPARE(intAt(second.record, CommandValueAt), 0);
    QCOMPARE(second.context, 5);
}

void TestHostCallbacks::editedMessageArrivesByValue_data()
{
    QTest::addColumn<bool>("add");
    QTest::addColumn<int>("context");
    QTest::newRow("added") << true << -123456;
    QTest::newRow("modified") << false << 0x12345678;
}

void TestHostCallbacks::editedMessageArrivesByValue()
{
    QFETCH(bool, add);
    QFETCH(int, context);
    Blocks blocks;
    fillSlots(blocks);
    QWidget *panel = showPanel(25, blocks, context);
    QVERIFY(panel);
    QListWidget *list = panel->findChild<QListWidget *>(QStringLiteral("lwBroadcastText"));
    QVERIFY(list);
    // "modified" acts on the selected message, and row 0 is the only one in the list. Adding
    // doesn't depend on the selection, but the row is set in both cases.
    list->setCurrentRow(0);

    editNextMessage(QStringLiteral("Delay"), QStringLiteral("Train 7 is late"));
    // Returns after the editor has been filled in and confirmed by the queued function, so the
    // host's call is already recorded on the next line.
    button(panel, add ? "btnAddInfo" : "btnModifyInfo")->click();
    QCOMPARE(calls().size(), 1);
    const Call call = calls().at(0);
    QCOMPARE(int(call.kind), int(add ? Call::Added : Call::Modified));
    // The last argument follows the whole 1,552-byte record on the stack.
    QCOMPARE(call.context, context);
    QCOMPARE(call.record.size(), PAInfoSize);
    QCOMPARE(textAt(call.record, PAInfoTitleAt, PAInfoTitleSize), QByteArray("Delay"));
    QCOMPARE(textAt(call.record, PAInfoContentAt, PAInfoContentSize),
             QByteArray("Train 7 is late"));
    // The message as the host wrote it, taken from the test's own block. It supplies identifier 7
    // and the patterned reserved bytes that a modified message must bring back.
    const QByteArray host = blocks.message();
    if (add) {
        // The smallest free identifier; a new message has zero reserved bytes.
        QCOMPARE(intAt(call.record, PAInfoIdAt), 1);
        QCOMPARE(call.record.mid(PAInfoReservedAt, PAInfoReservedSize),
                 QByteArray(PAInfoReservedSize, '\0'));
        // The panel shows the new message itself, beside the one from the host. After a
        // modification the count stays at 1, since the entry is replaced and not added.
        QCOMPARE(list->count(), 2);
    } else {
        // Identifier and reserved bytes as the host supplied them.
        QCOMPARE(call.record.left(PAInfoTitleAt), host.left(PAInfoTitleAt));
        QCOMPARE(list->count(), 1);
    }
}

// Creates a QApplication before the tests run. The library's panel and its modal editor live in
// it, and the test reaches their widgets through it.
QTEST_MAIN(TestHostCallbacks)
#include "tst_hostcallbacks.moc"
