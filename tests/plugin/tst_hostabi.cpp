// The plug-in as a host sees it: the built library loaded with dlopen, the
// blocks written as raw bytes at their documented offsets, and the exports
// called through dlsym. Nothing here reads or writes the library's own
// structures.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLayout>
#include <QListWidget>
#include <QProcess>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QtTest>

#include <cstdint>
#include <dlfcn.h>
#include <unistd.h>
#include <vector>

#include "tests/hostbytes.h"
#include "tests/hostlibrary.h"
#include "tests/hostoffsets.h"
#include "tests/hostwidgets.h"

namespace {

using namespace HostBytes;
using namespace HostOffsets;
using namespace HostWidgets;

// The host's side of a ShowDialog call, as three byte blocks that start out zeroed, so a field no
// one writes reads as 0. The constructor fills in a small valid setup of three stations, two zones
// and two text messages. A test changes single fields of it before calling show(). The catalogue
// counts stay 0 unless a test sets them.
struct Blocks
{
    // Exactly the documented sizes, so a read past a block is caught by the
    // address sanitizer.
    std::vector<unsigned char> stations = std::vector<unsigned char>(StationBlockSize);
    std::vector<unsigned char> zones = std::vector<unsigned char>(ZoneBlockSize);
    std::vector<unsigned char> audio = std::vector<unsigned char>(AudioBlockSize);

    Blocks()
    {
        putInt(stations, StationCountAt, 3);
        putInt(stations, ButtonCloseSecondsAt, 2);
        putInt(stations, UiRefreshMsAt, 200);
        putInt(stations, BroadcastSecondsAt, 30);
        // The three stations are numbered 1 to 3 and share the group "G1". Looking a station up by
        // group therefore finds three candidates, which fixToOwnStation() makes use of.
        for (int i = 0; i < 3; ++i)
            putStation(stations, i, "G1", QByteArray("Station ") + QByteArray::number(i + 1),
                       i + 1);
        putInt(zones, ZoneCountAt, 2);
        for (int i = 0; i < 2; ++i)
            putZone(zones, i, QByteArray("Zone ") + QByteArray::number(i + 1), i + 1);
        putInt(audio, TextMessageCountAt, 2);
        for (int i = 0; i < 2; ++i) {
            // The message records lie back to back, so record i starts i times PAInfoSize after
            // the first: 0 bytes on for the id 1, 1,552 bytes on for the id 2.
            const int at = TextMessagesAt + i * PAInfoSize;
            putInt(audio, at + PAInfoIdAt, i + 1);
            putText(audio, at + PAInfoTitleAt, QByteArray("Title ") + QByteArray::number(i + 1));
        }
    }
};

// Calls a method of the panel by its name through Qt's meta-object, so the test needs no class
// declaration from the library. The result is -12345 when the call cannot be made, a number no
// test expects, so a renamed or missing method fails the comparison instead of passing as 0.
int invokeInt(QObject *object, const char *method)
{
    int value = -12345;
    const bool ok = QMetaObject::invokeMethod(object, method, Qt::DirectConnection,
                                              Q_RETURN_ARG(int, value));
    return ok ? value : -12345;
}

// Fetches the panel's copy of the status record by method name, as invokeInt() does for numbers.
// If the call fails the array stays empty and so differs from the StatusSize bytes the tests
// compare it with.
QByteArray statusOf(QWidget *panel)
{
    QByteArray bytes;
    QMetaObject::invokeMethod(panel, "statusBytes", Qt::DirectConnection,
                              Q_RETURN_ARG(QByteArray, bytes));
    return bytes;
}

// What the host's functions received, byte for byte.
struct Received
{
    QString function;
    // Filled for start and stop commands; it stays empty for a deleted message, which comes
    // without a mask.
    QByteArray mask;
    // The raw bytes of the argument: CommandSize of them for start and stop, PAInfoSize for a
    // deleted message. Read the fields with intAt() at the offsets that belong to the function.
    QByteArray record;
    int context = 0;
};

// The log shared by the host functions and the tests. The host functions are plain C callbacks
// with no object to write to, so the list lives in a function static. It is handed out by
// reference, which lets a test clear what came before the step it checks; cleanup() empties it
// between tests.
QList<Received> &received()
{
    static QList<Received> calls;
    return calls;
}

// A host that closes a panel from inside one of its functions: armed for the
// first call of the function (and command type, unless -1), it calls
// CloseDialog with the key once, after the call was recorded.
struct CloseFromCallback
{
    bool armed = false;
    QString function;
    // The command type to wait for, such as 3 for monitoring; -1 accepts whatever type comes. The
    // report of a deleted message has no type and passes -1 itself, so it matches only a reaction
    // armed without one.
    int type = -1;
    int32_t key = 0;
    void (*closeDialog)(int32_t) = nullptr;

    void arm(void (*close)(int32_t), int32_t panelKey, const QString &name, int commandType = -1)
    {
        closeDialog = close;
        key = panelKey;
        function = name;
        type = commandType;
        armed = true;
    }
    // Runs at the end of each recorded host call. Armed for "stop" and type 3, it lets a "stop" of
    // type 2 pass and stays armed; the next "stop" of type 3 closes the panel.
    void reactTo(const QString &name, int commandType)
    {
        if (!armed || name != function || (type >= 0 && commandType != type))
            return;
        // Disarmed before the call, because CloseDialog can send stop commands that come back here
        // while it is still running. With the flag still set, such a nested stop could match again
        // and call CloseDialog a second time. Tests also read the cleared flag as proof that the
        // close took place.
        armed = false;
        closeDialog(key);
    }
};

// One reaction for the whole program, for the same reason as the log: the C callbacks have no
// other way to reach it.
CloseFromCallback &closeFromCallback()
{
    static CloseFromCallback reaction;
    return reaction;
}

// Common part of the start and stop callbacks. It copies the mask and the command out of the
// caller's memory first and only then lets the reaction close the panel. That order also fixes the
// order of the log: a stop sent from within CloseDialog is appended after the start that set it
// off.
void recordCommand(const char *function, const unsigned char *mask, const void *command,
                   int context)
{
    Received r;
    r.function = QString::fromLatin1(function);
    r.mask = QByteArray(reinterpret_cast<const char *>(mask), MaskSize);
    r.record = QByteArray(static_cast<const char *>(command), CommandSize);
    r.context = context;
    received().append(r);
    closeFromCallback().reactTo(r.function, intAt(r.record, CommandTypeAt));
}

// Its address reaches the panel as a handle that putSlot() writes into the station block, so the
// parameter list has to match what the library calls: two pointers and a 32-bit context.
void hostStart(const unsigned char *mask, void *command, int32_t context)
{
    recordCommand("start", mask, command, context);
}

void hostStop(const unsigned char *mask, void *command, int32_t context)
{
    recordCommand("stop", mask, command, context);
}

// The message record as the host declares it: 1,552 bytes passed by value.
struct RawMessage
{
    unsigned char bytes[PAInfoSize];
};

// Receives the whole message as an argument, so the bytes logged are those that crossed the call
// by value, not a look into the panel's memory. As with the commands, the log entry is made before
// the reaction may close the panel.
void hostDeleted(RawMessage message, int32_t context)
{
    Received r;
    r.function = QStringLiteral("deleted");
    r.record = QByteArray(reinterpret_cast<const char *>(message.bytes), PAInfoSize);
    r.context = context;
    received().append(r);
    closeFromCallback().reactTo(r.function, -1);
}

// While it lives, closes every modal dialog that comes up from its title bar
// and counts them, so that a test expecting a refusal cannot hang.
class NoticeCloser
{
public:
    NoticeCloser()
    {
        poll.setInterval(5);
        // A modal dialog runs an event loop of its own inside the click that raised it, and this
        // timer keeps firing there. That is how the dialog gets closed although the test's click()
        // has not returned yet. One tick closes at most one dialog; a further one is taken at a
        // later tick.
        QObject::connect(&poll, &QTimer::timeout, [this] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                ++closed;
                modal->close();
            }
        });
        poll.start();
    }
    int count() const { return closed; }

private:
    QTimer poll;
    int closed = 0;
};

} // namespace

// Runs each test against the one loaded library in m_host. A typical test changes a Blocks,
// registers callbacks with putSlot(), opens a panel with show(), waits in waitForPanel(), clicks
// buttons by name and then reads received(). Qt Test runs the slots in the order declared here,
// fills a test's table from the slot with the same name and _data, and calls cleanup() after each
// test, failed ones included.
class TestHostAbi : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void exportsOnlyTheInterface();
    void sameKeyClosesOldestFirst();
    void moveReachesEveryPanelOfKey();
    void containerLooksAndLayout();
    void placementWithinPaintableBounds_data();
    void placementWithinPaintableBounds();
    void stationCountIsClamped();
    void panelsHoldIndependentCopies();
    void setStatusUnknownKeyChangesNothing();
    void badArgumentsCreateNothing_data();
    void badArgumentsCreateNothing();
    void textMessageCountBounds_data();
    void textMessageCountBounds();
    void countFieldBounds_data();
    void countFieldBounds();
    void handlesResolveOnlyWhileRegistered();
    void catalogueSlots_data();
    void catalogueSlots();
    void commandsReachTheHost();
    void ownStationAboveLimitIsNoOtherStation();
    void deletedMessageArrivesByValue();
    void closeWhileConfirmationIsModal();
    void closeInsideStartCallback_data();
    void closeInsideStartCallback();
    void closeInsideMonitoringStop_data();
    void closeInsideMonitoringStop();
    void closeInsideToolkitHandler_data();
    void closeInsideToolkitHandler();
    void unloadWithDeletionPending();

private:
    void loadLibrary();

    QString m_path;
    HostLibrary m_host = {};
    // One entry for each successful show(), so a key shown twice is listed twice and closed twice.
    // Tests that close their panels themselves clear the list.
    QList<int32_t> m_openKeys;
    // Handles given out by putSlot(), kept so that cleanup() can return them once the panels that
    // may use them are closed.
    QList<int32_t> m_handles;

    // Writes a host pointer into a 4-byte slot the portable way: a handle,
    // which on 32-bit builds is the pointer itself.
    void putSlot(std::vector<unsigned char> &block, int offset, const void *pointer)
    {
        const int32_t handle = m_host.registerPointer(pointer);
        m_handles.append(handle);
        putInt(block, offset, handle);
    }

    // Ties the panel to the station of group "G1". With the stations of Blocks that is station 3,
    // which appears in a command's station text as "4", the bit 2. Tests that expect commands call
    // this so that there is a station to send to.
    void fixToOwnStation(Blocks &blocks)
    {
        putInt(blocks.audio, StationLockAt, 1);
        putText(blocks.audio, AudioGroupNoAt, "G1"); // every station has it, the last one wins
    }

    // Waits until the first container's panel is ready for use. ShowDialog returns before the
    // widgets are filled, so the 20 entries of the play count box serve as the sign that the
    // filling has run; the wait gives up after 5 seconds. The result is null if there is no panel
    // or it never fills, and callers must check it.
    QWidget *waitForPanel()
    {
        QWidget *panel = panelOf(containers().value(0));
        if (!panel)
            return nullptr;
        // The panel fills its widgets 10 ms after it is shown.
        auto *count = panel->findChild<QComboBox *>(QStringLiteral("cbxBroadcastNum"));
        if (!count || !QTest::qWaitFor([count] { return count->count() == 20; }, 5000))
            return nullptr;
        return panel;
    }

    // Presses a button the way a user would, with mouse events. A disabled button would swallow
    // the click without a trace, hence the check before it. A failed check marks the test as
    // failed but leaves only this helper; the calling test goes on to its next line.
    void click(QWidget *panel, const char *name)
    {
        auto *button = panel->findChild<QAbstractButton *>(QLatin1String(name));
        QVERIFY2(button, name);
        QVERIFY2(button->isEnabled(), name);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Opens a panel through the exported ShowDialog, with a placement good enough for tests that
    // do not care about it. The key is noted only on success, so cleanup() closes what was really
    // opened.
    bool show(int32_t key, const Blocks &blocks, int32_t context, int32_t x = 0, int32_t y = 0,
              int32_t w = 900, int32_t h = 700)
    {
        const auto place = placement(key, x, y, w, h);
        const bool ok = m_host.showDialog(asRecord<WindowPlacement>(place),
                                          asRecord<StationConfigBlock>(blocks.stations),
                                          asRecord<ZoneConfigBlock>(blocks.zones),
                                          asRecord<AudioConfigBlock>(blocks.audio), context);
        if (ok)
            m_openKeys.append(key);
        return ok;
    }
};

// The library under test is named by the environment, not built into the test. If a check fails
// here, Qt Test runs none of the tests.
void TestHostAbi::initTestCase()
{
    m_path = QString::fromLocal8Bit(qgetenv("PAPANEL_PLUGIN"));
    QVERIFY2(!m_path.isEmpty(), "PAPANEL_PLUGIN must name the built libpapanel.so");
    loadLibrary();
}

// Opens the library and resolves its exports while the platform and display variables are set to
// values that cannot work and standard error goes to a file. It is separate from initTestCase()
// because unloadWithDeletionPending() needs it again after its own dlclose.
void TestHostAbi::loadLibrary()
{
    // This host has its own application object: the library uses it as it
    // is, whatever the environment says about platforms and displays, and has
    // nothing to say about them.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const QByteArray display = qgetenv("DISPLAY");
    // qgetenv gives an empty array both for an unset variable and for an empty one, so this is
    // asked separately; DISPLAY must not come back as set when it was not.
    const bool hadDisplay = qEnvironmentVariableIsSet("DISPLAY");
    qputenv("QT_QPA_PLATFORM", "papanel-no-such-platform");
    qunsetenv("DISPLAY");
    QTemporaryFile errors;
    QVERIFY(errors.open());
    // Sends text that is still buffered to the real standard error, before the descriptor is
    // changed underneath it.
    fflush(stderr);
    const int savedStderr = dup(STDERR_FILENO);
    // The redirection works on the descriptor, so it catches output no matter which copy of which
    // stream the library writes through. savedStderr keeps the way back.
    dup2(errors.handle(), STDERR_FILENO);
    hostLibraryOpen(&m_host, QFile::encodeName(m_path).constData());
    // Flushed once more before switching back; otherwise buffered output of the library would end
    // up on the real standard error and be missed by the check below.
    fflush(stderr);
    dup2(savedStderr, STDERR_FILENO);
    close(savedStderr);
    qputenv("QT_QPA_PLATFORM", platform);
    if (hadDisplay)
        qputenv("DISPLAY", display);
    QVERIFY2(m_host.library, dlerror());
    // The redirected descriptor shares its file position with this file object, so after writing
    // the position is at the end. Reading has to start from 0 again.
    errors.seek(0);
    const QByteArray said = errors.readAll();
    // Looks for lines with the library's own prefix only. Messages from elsewhere, such as the
    // loader or Qt, do not fail the test.
    QVERIFY2(!said.contains("papanel:"), said.constData());
    QVERIFY(hostLibraryComplete(&m_host));
}

// The order matters. Panels are closed first, because closing one whose source is still on calls
// the host's stop function, whose handle must still be registered then. The handles go next, and
// the log is emptied last, since closing may have added to it.
void TestHostAbi::cleanup()
{
    // Every panel a test opened is closed again, as a host must before unloading.
    while (!m_openKeys.isEmpty())
        m_host.closeDialog(m_openKeys.takeLast());
    // With no handler of a panel on the stack, CloseDialog deletes the container before it
    // returns, so none may be left here, without any wait.
    QCOMPARE(containers().size(), 0);
    for (int32_t handle : qAsConst(m_handles))
        m_host.unregisterPointer(handle);
    m_handles.clear();
    received().clear();
    closeFromCallback().armed = false;
}

void TestHostAbi::cleanupTestCase()
{
    if (m_host.library)
        QCOMPARE(dlclose(m_host.library), 0);
}

// Compares the library's dynamic symbols with the complete list of exports. An extra symbol fails
// the test just as a missing one does, so a new export has to be added to the list on purpose, in
// its sorted place.
void TestHostAbi::exportsOnlyTheInterface()
{
    QProcess nm;
    nm.start(QStringLiteral("nm"),
             {QStringLiteral("-D"), QStringLiteral("--defined-only"),
              QStringLiteral("--format=posix"), m_path});
    QVERIFY(nm.waitForFinished(30000));
    QCOMPARE(nm.exitCode(), 0);
    QStringList names;
    for (const QByteArray &line : nm.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // In nm's posix format the symbol name is the first field of a line. The output ends with
        // a line break, so the split leaves an empty last piece, which is skipped here.
        if (fields.size() >= 2 && !fields.at(0).isEmpty())
            names.append(QString::fromLatin1(fields.at(0)));
    }
    names.sort();
    const QStringList expected = {"CloseDialog", "MoveDialog", "RegisterHostPointer",
                                  "SetStatus",   "ShowDialog", "UnregisterHostPointer"};
    QCOMPARE(names, expected);
}

void TestHostAbi::sameKeyClosesOldestFirst()
{
    Blocks blocks;
    QVERIFY(show(7, blocks, 111));
    // Taken while the first panel is the only one, so it is certain which is the older. A QPointer
    // turns null when its widget is deleted, which is what the checks after each CloseDialog rely
    // on.
    QPointer<QWidget> older = containers().value(0);
    QVERIFY(older);
    QVERIFY(show(7, blocks, 222));
    QCOMPARE(containers().size(), 2);
    QPointer<QWidget> newer;
    for (QWidget *c : containers()) {
        if (c != older)
            newer = c;
    }
    QCOMPARE(invokeInt(panelOf(older), "context"), 111);
    QCOMPARE(invokeInt(panelOf(newer), "context"), 222);

    m_host.closeDialog(7);
    // Null at once, with no turn of the event loop: called from outside the panel's own handlers,
    // CloseDialog deletes before it returns.
    QVERIFY(older.isNull());
    QVERIFY(!newer.isNull());
    m_host.closeDialog(7);
    QVERIFY(newer.isNull());
    // A key without an entry does nothing.
    m_host.closeDialog(7);
    m_openKeys.clear();
}

// Two panels share the key 9 and one has the key 10. A single MoveDialog for 9 has to reach both
// of the first and leave the third where it was. The context number given to ShowDialog tells them
// apart, since the container is not asked for its key.
void TestHostAbi::moveReachesEveryPanelOfKey()
{
    Blocks blocks;
    QVERIFY(show(9, blocks, 1));
    QVERIFY(show(9, blocks, 2));
    QVERIFY(show(10, blocks, 3, 5, 6, 800, 600));
    const auto place = placement(9, 40, 30, 950, 720);
    m_host.moveDialog(asRecord<WindowPlacement>(place));
    // Counts the containers found at the new place. Without it the loop would also pass if there
    // were fewer containers than expected, or none.
    int moved = 0;
    for (QWidget *c : containers()) {
        if (invokeInt(panelOf(c), "context") == 3) {
            QCOMPARE(c->pos(), QPoint(5, 6));
            QCOMPARE(c->size(), QSize(800, 600));
        } else {
            QCOMPARE(c->pos(), QPoint(40, 30));
            QCOMPARE(c->size(), QSize(950, 720));
            ++moved;
        }
    }
    QCOMPARE(moved, 2);
}

void TestHostAbi::containerLooksAndLayout()
{
    Blocks blocks;
    QVERIFY(show(11, blocks, 5, 12, 34, 1000, 650));
    QCOMPARE(containers().size(), 1);
    QWidget *c = containers().first();
    // Compared as text, so a change of mere spacing in the style sheet fails here as well as a
    // change of colour.
    QCOMPARE(c->styleSheet(),
             QStringLiteral("QWidget#widgetMain{background-color: rgb(7, 54, 80);}"));
    QCOMPARE(c->pos(), QPoint(12, 34));
    QCOMPARE(c->size(), QSize(1000, 650));
    QVERIFY(c->isVisible());
    QVERIFY(c->layout());
    QCOMPARE(c->layout()->contentsMargins(), QMargins(0, 0, 0, 0));
    QWidget *panel = panelOf(c);
    QVERIFY(panel);
    QCOMPARE(c->layout()->indexOf(panel), 0);

    // The container's own background is the dark blue.
    const QImage image = c->grab(QRect(0, 0, 4, 4)).toImage();
    QCOMPARE(QColor(image.pixel(0, 0)), QColor(7, 54, 80));
}

// Six extreme rectangles, each given once straight to ShowDialog and once to MoveDialog after an
// ordinary ShowDialog, so that both entry points have to apply the same limits.
void TestHostAbi::placementWithinPaintableBounds_data()
{
    QTest::addColumn<bool>("move"); // given to MoveDialog after a normal ShowDialog
    QTest::addColumn<QList<int>>("place"); // x, y, width, height
    const int lowest = int(INT32_MIN);
    const int highest = int(INT32_MAX);
    for (bool move : {false, true}) {
        const char *how = move ? "MoveDialog" : "ShowDialog";
        QTest::addRow("%s, width 1452068296", how) << move << QList<int>{0, 0, 1452068296, 700};
        QTest::addRow("%s, height 1452068296", how) << move << QList<int>{0, 0, 900, 1452068296};
        QTest::addRow("%s, highest size", how) << move << QList<int>{0, 0, highest, highest};
        QTest::addRow("%s, negative size", how) << move << QList<int>{0, 0, -900, lowest};
        QTest::addRow("%s, far corner", how)
                << move << QList<int>{highest, highest, highest, highest};
        QTest::addRow("%s, lowest position", how) << move << QList<int>{lowest, lowest, 900, 700};
    }
}

void TestHostAbi::placementWithinPaintableBounds()
{
    QFETCH(bool, move);
    QFETCH(QList<int>, place);
    Blocks blocks;
    if (move) {
        QVERIFY(show(25, blocks, 0));
        m_host.moveDialog(
                asRecord<WindowPlacement>(placement(25, place[0], place[1], place[2], place[3])));
    } else {
        QVERIFY(show(25, blocks, 0, place[0], place[1], place[2], place[3]));
    }
    QWidget *container = containers().value(0);
    QVERIFY(container);
    QWidget *panel = waitForPanel();
    QVERIFY(panel);
    QTest::qWait(50); // painted by the event loop

    // Within what a window buffer can hold, and no edge beyond the int range.
    const QRect geometry = container->geometry();
    QVERIFY2(geometry.width() >= 0 && geometry.width() <= 16384,
             qPrintable(QString::number(geometry.width())));
    QVERIFY2(geometry.height() >= 0 && geometry.height() <= 16384,
             qPrintable(QString::number(geometry.height())));
    // Added up in 64 bits, because the sum itself could overflow an int. The limit is
    // 1,073,741,823: in the far corner row, x arrives as 2,147,483,647 and has to be pulled back
    // far enough that even the right edge stays within it.
    QVERIFY(qint64(geometry.x()) + geometry.width() <= qint64(INT32_MAX) / 2);
    QVERIFY(qint64(geometry.y()) + geometry.height() <= qint64(INT32_MAX) / 2);
    QVERIFY(qint64(geometry.x()) >= qint64(INT32_MIN) / 2);
    QVERIFY(qint64(geometry.y()) >= qint64(INT32_MIN) / 2);
    // A size the host asked for within the bounds stays as it was.
    if (place[2] > 0 && place[2] <= 900)
        QCOMPARE(geometry.width(), place[2]);
    if (place[3] > 0 && place[3] <= 700)
        QCOMPARE(geometry.height(), place[3]);
    // A negative width becomes 0 rather than some smallest size: -900 gives an empty window.
    if (place[2] < 0)
        QCOMPARE(geometry.width(), 0);

    // Painting the whole container into a pixmap works.
    if (!geometry.isEmpty()) {
        const QPixmap pixmap = container->grab();
        QVERIFY(!pixmap.isNull());
        QCOMPARE(pixmap.size(), geometry.size());
    }
    if (!panel->size().isEmpty())
        QVERIFY(!panel->grab().isNull());
}

// The station block claims 100 stations but has room for 64, and the panel must report 64. Without
// the limit, a search through the stations would read beyond the block.
void TestHostAbi::stationCountIsClamped()
{
    Blocks blocks;
    putInt(blocks.stations, StationCountAt, 100);
    QVERIFY(show(12, blocks, 0));
    QCOMPARE(invokeInt(panelOf(containers().first()), "stationCount"), 64);
}

void TestHostAbi::panelsHoldIndependentCopies()
{
    Blocks blocks;
    QVERIFY(show(13, blocks, 1));
    QVERIFY(show(14, blocks, 2));
    // Later changes to the host's blocks do not reach the panels.
    putInt(blocks.stations, StationCountAt, 0);
    putInt(blocks.audio, TextMessageCountAt, 0);
    std::vector<unsigned char> status(StatusSize);
    for (int i = 0; i < StatusSize; ++i)
        status[size_t(i)] = static_cast<unsigned char>(i);
    // Sent to the key 13 alone. The panel with the context 1 must then hold the counting bytes,
    // while the panel of key 14 still holds zeros, which shows that the status is not shared
    // between panels.
    m_host.setStatus(13, asRecord<StatusRecord>(status));
    status.assign(StatusSize, 0xee); // the host's record is not referenced afterwards

    for (QWidget *c : containers()) {
        QWidget *panel = panelOf(c);
        QCOMPARE(invokeInt(panel, "stationCount"), 3);
        QCOMPARE(invokeInt(panel, "textMessageCount"), 2);
        const QByteArray bytes = statusOf(panel);
        QCOMPARE(bytes.size(), StatusSize);
        if (invokeInt(panel, "context") == 1) {
            for (int i = 0; i < StatusSize; ++i)
                QCOMPARE(static_cast<unsigned char>(bytes.at(i)), static_cast<unsigned char>(i));
        } else {
            QCOMPARE(bytes, QByteArray(StatusSize, '\0'));
        }
    }
}

// Sends a status to the key 16, which nobody opened, and checks that both panels of key 15 still
// hold zeros. The same record sent to 15 then reaches both, so the first result cannot come from a
// SetStatus that does nothing at all.
void TestHostAbi::setStatusUnknownKeyChangesNothing()
{
    Blocks blocks;
    QVERIFY(show(15, blocks, 1));
    QVERIFY(show(15, blocks, 2));
    std::vector<unsigned char> status(StatusSize, 0x5a);
    m_host.setStatus(16, asRecord<StatusRecord>(status));
    for (QWidget *c : containers())
        QCOMPARE(statusOf(panelOf(c)), QByteArray(StatusSize, '\0'));
    // Both panels of a key get the record.
    m_host.setStatus(15, asRecord<StatusRecord>(status));
    for (QWidget *c : containers())
        QCOMPARE(statusOf(panelOf(c)), QByteArray(StatusSize, '\x5a'));
    // A null record has to be accepted without a crash; returning from the call is the whole
    // check.
    m_host.setStatus(15, nullptr);
}

void TestHostAbi::badArgumentsCreateNothing_data()
{
    QTest::addColumn<int>("missing");
    QTest::newRow("no placement") << 0;
    QTest::newRow("no station block") << 1;
    QTest::newRow("no zone block") << 2;
    QTest::newRow("no audio block") << 3;
}

// Calls the export directly, because show() cannot pass a null block. One argument is null while
// the other three are valid, so the refusal can only come from that one.
void TestHostAbi::badArgumentsCreateNothing()
{
    QFETCH(int, missing);
    Blocks blocks;
    const auto place = placement(17, 0, 0, 900, 700);
    const bool ok = m_host.showDialog(
            missing == 0 ? nullptr : asRecord<WindowPlacement>(place),
            missing == 1 ? nullptr : asRecord<StationConfigBlock>(blocks.stations),
            missing == 2 ? nullptr : asRecord<ZoneConfigBlock>(blocks.zones),
            missing == 3 ? nullptr : asRecord<AudioConfigBlock>(blocks.audio), 0);
    QVERIFY(!ok);
    QCOMPARE(containers().size(), 0);
    // After the refusal a null placement and a key that was never entered must both be harmless.
    // These calls only have to return.
    m_host.moveDialog(nullptr);
    m_host.closeDialog(17);
}

void TestHostAbi::textMessageCountBounds_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("expected");
    QTest::newRow("above capacity") << 500 << 140;
    QTest::newRow("capacity") << 140 << 140;
    QTest::newRow("zero") << 0 << 0;
    QTest::newRow("negative") << -5 << 0;
    QTest::newRow("most negative") << int(INT32_MIN) << 0;
}

void TestHostAbi::textMessageCountBounds()
{
    QFETCH(int, count);
    QFETCH(int, expected);
    Blocks blocks;
    putInt(blocks.audio, TextMessageCountAt, count);
    QVERIFY(show(18, blocks, 0));
    QCOMPARE(invokeInt(panelOf(containers().first()), "textMessageCount"), expected);
}

// For the three arrays inside the blocks the rows go below zero and past the capacity: 65 stations
// become 64, 9 zones become 8, 141 texts become 140, and negative counts become 0.
void TestHostAbi::countFieldBounds_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("expected");
    const int lowest = int(INT32_MIN);
    const int highest = int(INT32_MAX);
    const struct
    {
        const char *field;
        int capacity;
    } blocks[] = {{"stations", 64}, {"zones", 8}, {"texts", 140}};
    for (const auto &block : blocks) {
        QTest::addRow("%s lowest", block.field) << block.field << lowest << 0;
        QTest::addRow("%s -1", block.field) << block.field << -1 << 0;
        QTest::addRow("%s above capacity", block.field)
                << block.field << block.capacity + 1 << block.capacity;
        QTest::addRow("%s highest", block.field) << block.field << highest << block.capacity;
    }
    // The host's catalogue arrays have no size the panel could check: only
    // counts of 0 and below are the panel's to handle.
    for (const char *field : {"preRecord", "bgMusic"}) {
        QTest::addRow("%s lowest", field) << field << lowest << 0;
        QTest::addRow("%s -1", field) << field << -1 << 0;
    }
}

void TestHostAbi::countFieldBounds()
{
    QFETCH(QString, field);
    QFETCH(int, count);
    QFETCH(int, expected);
    const std::vector<unsigned char> items = catalogue({{17, "Arrival"}, {18, "Departure"}});

    Blocks blocks;
    // Fixed to its own station, so that the station records are searched.
    fixToOwnStation(blocks);
    putSlot(blocks.stations, StartCommandAt, reinterpret_cast<const void *>(&hostStart));
    putSlot(blocks.stations, StopCommandAt, reinterpret_cast<const void *>(&hostStop));
    // Both catalogues start out valid with two entries. The field under test is then overwritten
    // below, so a wrong result can be traced to that single count.
    putInt(blocks.audio, PreRecordCountAt, 2);
    putSlot(blocks.audio, PreRecordItemsAt, items.data());
    putInt(blocks.audio, BgMusicCountAt, 2);
    putSlot(blocks.audio, BgMusicItemsAt, items.data());
    if (field == QLatin1String("stations"))
        putInt(blocks.stations, StationCountAt, count);
    else if (field == QLatin1String("zones"))
        putInt(blocks.zones, ZoneCountAt, count);
    else if (field == QLatin1String("texts"))
        putInt(blocks.audio, TextMessageCountAt, count);
    else if (field == QLatin1String("preRecord"))
        putInt(blocks.audio, PreRecordCountAt, count);
    else
        putInt(blocks.audio, BgMusicCountAt, count);

    QVERIFY(show(23, blocks, 0));
    QWidget *panel = waitForPanel();
    QVERIFY(panel);

    int shown = 0;
    if (field == QLatin1String("stations")) {
        shown = invokeInt(panel, "stationCount");
    } else if (field == QLatin1String("zones")) {
        // The zone count has no method to ask for, so it is read from the screen: the number of
        // visible boxes among chk1 to chk8. A count of 9 must show 8 of them, a count of -1 none.
        for (int k = 1; k <= 8; ++k) {
            auto *box = panel->findChild<QWidget *>(QStringLiteral("chk%1").arg(k));
            QVERIFY(box);
            shown += box->isVisible() ? 1 : 0;
        }
    } else if (field == QLatin1String("texts")) {
        shown = invokeInt(panel, "textMessageCount");
        auto *titles = panel->findChild<QListWidget *>(QStringLiteral("lwBroadcastText"));
        QVERIFY(titles);
        QCOMPARE(titles->count(), expected);
    } else {
        const bool pre = field == QLatin1String("preRecord");
        auto *box = panel->findChild<QComboBox *>(pre ? QStringLiteral("cbxPreRecord")
                                                      : QStringLiteral("cbxBGMusic"));
        QVERIFY(box);
        shown = box->count();
        // An empty catalogue starts nothing.
        click(panel, "btnSelectRegionAll");
        click(panel, pre ? "btnOpenPreRecord" : "btnOpenBGMusic");
        QCOMPARE(received().size(), 0);
    }
    QCOMPARE(shown, expected);
}

// Covers the edges of the handle functions: null gives 0, and the same object registered twice
// gives two handles where a pointer does not fit into 4 bytes. Giving back 0, or a handle already
// given back, must be harmless.
void TestHostAbi::handlesResolveOnlyWhileRegistered()
{
    QCOMPARE(m_host.registerPointer(nullptr), 0);
    static const int object = 0;
    const int32_t handle = m_host.registerPointer(&object);
    QVERIFY(handle != 0);
    if (sizeof(void *) == 4)
        QCOMPARE(uint32_t(handle), uint32_t(reinterpret_cast<uintptr_t>(&object)));
    const int32_t second = m_host.registerPointer(&object);
    QVERIFY(second != 0);
    if (sizeof(void *) == 8)
        QVERIFY(second != handle); // each registration is its own handle
    m_host.unregisterPointer(second);
    m_host.unregisterPointer(handle);
    m_host.unregisterPointer(0);
    m_host.unregisterPointer(handle);
}

void TestHostAbi::catalogueSlots_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("pointer"); // 0 null, 1 the array, 2 a handle nobody issued
    QTest::addColumn<QStringList>("expected");
    const QStringList both = {QStringLiteral("Arrival"), QString::fromUtf8("北京站")};
    QTest::newRow("array") << 2 << 1 << both;
    QTest::newRow("count without pointer") << 5 << 0 << QStringList();
    QTest::newRow("zero count") << 0 << 1 << QStringList();
    QTest::newRow("negative count") << -3 << 1 << QStringList();
    // Left out on 32-bit builds, where a slot holds the address itself: an invented number would
    // be followed as a pointer there instead of being looked up and not found.
    if (sizeof(void *) == 8)
        QTest::newRow("unknown handle") << 2 << 2 << QStringList();
}

void TestHostAbi::catalogueSlots()
{
    QFETCH(int, count);
    QFETCH(int, pointer);
    QFETCH(QStringList, expected);
    // The second title is six bytes that are not valid UTF-8; the test expects them on screen as
    // the three characters of the second expected entry. This checks the conversion of the host's
    // text along with the slots.
    const std::vector<unsigned char> items =
            catalogue({{17, "Arrival"}, {18, "\xb1\xb1\xbe\xa9\xd5\xbe"}});

    Blocks blocks;
    for (int at : {PreRecordCountAt, BgMusicCountAt})
        putInt(blocks.audio, at, count);
    for (int at : {PreRecordItemsAt, BgMusicItemsAt}) {
        if (pointer == 1)
            putSlot(blocks.audio, at, items.data());
        else
            putInt(blocks.audio, at, pointer == 2 ? 0x7ffffff0 : 0);
    }
    QVERIFY(show(19, blocks, 0));
    QWidget *panel = waitForPanel();
    QVERIFY(panel);
    for (const char *name : {"cbxPreRecord", "cbxBGMusic"}) {
        auto *box = panel->findChild<QComboBox *>(QLatin1String(name));
        QVERIFY(box);
        QStringList shown;
        for (int i = 0; i < box->count(); ++i)
            shown.append(box->itemText(i));
        QCOMPARE(shown, expected);
    }
}

void TestHostAbi::commandsReachTheHost()
{
    Blocks blocks;
    fixToOwnStation(blocks);
    putSlot(blocks.stations, StartCommandAt, reinterpret_cast<const void *>(&hostStart));
    putSlot(blocks.stations, StopCommandAt, reinterpret_cast<const void *>(&hostStop));
    // Set for the first message only. The test selects no message itself, so finding this text in
    // the command below shows that the first one is selected to begin with.
    putText(blocks.audio, TextMessagesAt + PAInfoContentAt, "Mind the gap");
    QVERIFY(show(20, blocks, 4242));
    QWidget *panel = waitForPanel();
    QVERIFY(panel);

    click(panel, "btnSelectRegionAll");
    click(panel, "btnOpenFAS");
    click(panel, "btnCloseFAS");
    QCOMPARE(received().size(), 2);

    const Received start = received().at(0);
    QCOMPARE(start.function, QStringLiteral("start"));
    QCOMPARE(start.context, 4242);
    QCOMPARE(intAt(start.record, CommandReserved0At), 0);
    QCOMPARE(intAt(start.record, CommandMarkerAt), 1);
    QCOMPARE(intAt(start.record, CommandTypeAt), 6); // fire-alarm broadcast
    QCOMPARE(intAt(start.record, CommandPlayCountAt), 1);
    QCOMPARE(intAt(start.record, CommandValueAt), 65119);
    QCOMPARE(intAt(start.record, CommandZoneBitsAt), 0x3); // the two configured zones
    // Own station: the last station with the group number, station 3.
    QCOMPARE(QByteArray(start.record.constData() + CommandStationHexAt), QByteArray("4"));
    QCOMPARE(QByteArray(start.record.constData() + CommandTextAt), QByteArray("Mind the gap"));
    // The last byte of each text field must be zero, so that a host may read both as C strings
    // whatever their length.
    QCOMPARE(start.record.at(CommandStationHexAt + CommandStationHexSize - 1), '\0');
    QCOMPARE(start.record.at(CommandTextAt + CommandTextSize - 1), '\0');
    // Byte 8 of the mask: zones numbered 1 and 2 are bits 0 and 1.
    QCOMPARE(start.mask.left(8), QByteArray(8, '\0'));
    QCOMPARE(static_cast<unsigned char>(start.mask.at(8)) & 0x3, 0x3);
    QCOMPARE(start.mask.at(9), '\0');

    // A stop repeats the type of its start and carries the value 0, where the start carried 65119.
    const Received stop = received().at(1);
    QCOMPARE(stop.function, QStringLiteral("stop"));
    QCOMPARE(stop.context, 4242);
    QCOMPARE(intAt(stop.record, CommandTypeAt), 6);
    QCOMPARE(intAt(stop.record, CommandValueAt), 0);
}

void TestHostAbi::ownStationAboveLimitIsNoOtherStation()
{
    Blocks blocks;
    putInt(blocks.stations, StationCountAt, 2);
    // The explicit length of 3 hands over the terminating zero along with the two letters. The
    // first station gets a group and a number that a command could carry, which makes it the
    // tempting wrong answer for the locked station 600.
    putText(blocks.stations, StationsAt + StationGroupNoAt, QByteArray("G0\0", 3));
    putInt(blocks.stations, StationsAt + StationNoAt, 1);
    putText(blocks.stations, StationsAt + StationRecordSize + StationGroupNoAt,
            QByteArray("G1\0", 3));
    putInt(blocks.stations, StationsAt + StationRecordSize + StationNoAt, 600);
    fixToOwnStation(blocks);
    putSlot(blocks.stations, StartCommandAt, reinterpret_cast<const void *>(&hostStart));
    putSlot(blocks.stations, StopCommandAt, reinterpret_cast<const void *>(&hostStop));
    QVERIFY(show(24, blocks, 1));
    QWidget *panel = waitForPanel();
    QVERIFY(panel);

    // Station 600 cannot be written into a command: nothing may go to
    // station 1 in its place. Every start is refused with a notice.
    click(panel, "btnSelectRegionAll");
    // Created only once the panel is ready, so it counts the notices of the three clicks and
    // nothing earlier. Without it the first click would wait in its modal notice for good.
    NoticeCloser notices;
    for (const char *button : {"btnOpenFAS", "btnOpenListen", "btnOpenMicrophone"})
        click(panel, button);
    // Prints what was sent before the comparison fails, since the bare number of calls would not
    // tell which station got them.
    for (const Received &r : received())
        qWarning("sent type %d to stations \"%s\"", intAt(r.record, CommandTypeAt),
                 r.record.constData() + CommandStationHexAt);
    QCOMPARE(received().size(), 0);
    QCOMPARE(notices.count(), 3);
}

void TestHostAbi::deletedMessageArrivesByValue()
{
    Blocks blocks;
    putSlot(blocks.stations, TextDeletedAt, reinterpret_cast<const void *>(&hostDeleted));
    // The host's reserved bytes travel with the record.
    for (int i = 0; i < PAInfoReservedSize; ++i)
        blocks.audio[size_t(TextMessagesAt + PAInfoReservedAt + i)] =
                static_cast<unsigned char>(0xa0 + i);
    // Taken before the panel opens. The comparison at the end covers all 1,552 bytes, so a field
    // the panel does not know about may not be lost or changed on the way back.
    const QByteArray original(reinterpret_cast<const char *>(blocks.audio.data()) + TextMessagesAt,
                              PAInfoSize);
    QVERIFY(show(21, blocks, 77));
    QWidget *panel = waitForPanel();
    QVERIFY(panel);

    // Answer the confirmation with yes while it runs modally.
    bool answered = false;
    // Has to be set up before the click, because the click does not return until the question is
    // answered. The timer then fires inside the question's own event loop.
    QTimer::singleShot(100, [&answered] {
        QWidget *dialog = QApplication::activeModalWidget();
        auto *yes =
                dialog ? dialog->findChild<QAbstractButton *>(QStringLiteral("btnYes")) : nullptr;
        if (yes) {
            QTest::mouseClick(yes, Qt::LeftButton);
            answered = true;
        }
    });
    click(panel, "btnDelectInfo");
    QVERIFY(answered);
    QCOMPARE(received().size(), 1);
    QCOMPARE(received().at(0).function, QStringLiteral("deleted"));
    QCOMPARE(received().at(0).context, 77);
    QCOMPARE(received().at(0).record, original);
    QCOMPARE(invokeInt(panel, "textMessageCount"), 1);
}

void TestHostAbi::closeWhileConfirmationIsModal()
{
    Blocks blocks;
    fixToOwnStation(blocks);
    putSlot(blocks.stations, StartCommandAt, reinterpret_cast<const void *>(&hostStart));
    putSlot(blocks.stations, StopCommandAt, reinterpret_cast<const void *>(&hostStop));
    putSlot(blocks.stations, TextDeletedAt, reinterpret_cast<const void *>(&hostDeleted));
    QVERIFY(show(22, blocks, 5));
    QPointer<QWidget> container = containers().value(0);
    QWidget *panel = waitForPanel();
    QVERIFY(panel);
    click(panel, "btnSelectRegionAll");
    // Monitoring is switched on so that closing the panel has something to stop. The log is
    // cleared after it, which leaves only what the close itself sends.
    click(panel, "btnOpenListen");
    received().clear();

    // The host closes the panel from its own timer while the delete question
    // runs its modal loop.
    QPointer<QWidget> dialog;
    // Remembers the question before closing the panel; the checks below need it to show that the
    // dialog was really up and that it is deleted as well.
    QTimer::singleShot(100, [this, &dialog] {
        dialog = QApplication::activeModalWidget();
        m_host.closeDialog(22);
    });
    QPointer<QAbstractButton> remove =
            panel->findChild<QAbstractButton *>(QStringLiteral("btnDelectInfo"));
    QVERIFY(remove);
    remove->click();
    m_openKeys.clear();

    QVERIFY(dialog); // the question was up when the host closed the panel
    // The panel's handler that ran the question was still on the stack: the
    // container was hidden at once and goes once control is back in the
    // event loop.
    QVERIFY(!container || container->isHidden());
    QTRY_VERIFY(container.isNull());
    QTRY_VERIFY(dialog.isNull());
    // Monitoring was on: its stop went out before CloseDialog returned, and
    // nothing of the destroyed panel ran after the question's loop.
    QCOMPARE(received().size(), 1);
    QCOMPARE(received().at(0).function, QStringLiteral("stop"));
    QCOMPARE(intAt(received().at(0).record, CommandTypeAt), 3);
    QCOMPARE(intAt(received().at(0).record, CommandValueAt), 0);
}

// One row for each kind of source, with the command type and the value its start carries. The stop
// must repeat the type, so the table describes both commands.
void TestHostAbi::closeInsideStartCallback_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("value");
    QTest::newRow("fire alarm") << "btnOpenFAS" << 6 << 65119;
    QTest::newRow("microphone") << "btnOpenMicrophone" << 2 << 1;
    QTest::newRow("text") << "btnOpenInformation" << 7 << 1;
    QTest::newRow("monitoring") << "btnOpenListen" << 3 << 1;
}

void TestHostAbi::closeInsideStartCallback()
{
    QFETCH(QString, button);
    QFETCH(int, type);
    QFETCH(int, value);
    Blocks blocks;
    fixToOwnStation(blocks);
    putSlot(blocks.stations, StartCommandAt, reinterpret_cast<const void *>(&hostStart));
    putSlot(blocks.stations, StopCommandAt, reinterpret_cast<const void *>(&hostStop));
    QVERIFY(show(26, blocks, 9));
    QPointer<QWidget> container = containers().value(0);
    QWidget *panel = waitForPanel();
    QVERIFY(panel);
    click(panel, "btnSelectRegionAll");

    // The host closes the panel while it handles the start.
    closeFromCallback().arm(m_host.closeDialog, 26, QStringLiteral("start"));
    auto *open = panel->findChild<QAbstractButton *>(button);
    QVERIFY(open);
    open->click();
    m_openKeys.clear();
    QVERIFY(!closeFromCallback().armed);
    QVERIFY(!container || container->isHidden());
    QTRY_VERIFY(container.isNull());

    // What was started is stopped, with the record of its start.
    QCOMPARE(received().size(), 2);
    const Received start = received().at(0);
    const Received stop = received().at(1);
    QCOMPARE(start.function, QStringLiteral("start"));
    QCOMPARE(intAt(start.record, CommandTypeAt), type);
    QCOMPARE(intAt(start.record, CommandValueAt), value);
    QCOMPARE(stop.function, QStringLiteral("stop"));
    QCOMPARE(stop.context, 9);
    QCOMPARE(intAt(stop.record, CommandTypeAt), type);
    QCOMPARE(intAt(stop.record, CommandValueAt), 0);
    // The two records must match byte for byte except for the 4 bytes of the value: first the part
    // before it is compared, then the part after it.
    QCOMPARE(stop.record.left(CommandValueAt), start.record.left(CommandValueAt));
    QCOMPARE(stop.record.mid(CommandValueAt + 4), start.record.mid(CommandValueAt + 4));
    QCOMPARE(stop.mask, start.mask);
    // Nothing follows once the panel is gone.
    QTest::qWait(50);
    QCOMPARE(received().size(), 2);
}

void TestHostAbi::closeInsideMonitoringStop_data()
{
    QTest::addColumn<bool>("withSource");
    QTest::newRow("monitoring only") << false;
    QTest::newRow("beside the microphone") << true;
}

void TestHostAbi::closeInsideMonitoringStop()
{
    QFETCH(bool, withSource);
    Blocks blocks;
    fixToOwnStation(blocks);
    putSlot(blocks.stations, StartCommandAt, reinterpret_cast<const void *>(&hostStart));
    putSlot(blocks.stations, StopCommandAt, reinterpret_cast<const void *>(&hostStop));
    QVERIFY(show(27, blocks, 9));
    QPointer<QWidget> container = containers().value(0);
    QWidget *panel = waitForPanel();
    QVERIFY(panel);
    click(panel, "btnSelectRegionAll");
    click(panel, "btnOpenListen");
    if (withSource)
        click(panel, "btnOpenMicrophone");
    received().clear();

    // The host closes the panel while it handles the monitoring stop.
    closeFromCallback().arm(m_host.closeDialog, 27, QStringLiteral("stop"), 3);
    auto *stop = panel->findChild<QAbstractButton *>(QStringLiteral("btnCloseListen"));
    QVERIFY(stop);
    stop->click();
    m_openKeys.clear();
    QVERIFY(!closeFromCallback().armed);
    QVERIFY(!container || container->isHidden());
    QTRY_VERIFY(container.isNull());
    QTest::qWait(50);

    // One monitoring stop; then the stop of the source that was still on.
    QStringList seen;
    for (const Received &r : received())
        seen.append(QStringLiteral("%1 %2 %3")
                            .arg(r.function)
                            .arg(intAt(r.record, CommandTypeAt))
                            .arg(intAt(r.record, CommandValueAt)));
    QStringList expected = {QStringLiteral("stop 3 0")};
    if (withSource)
        expected.append(QStringLiteral("stop 2 0"));
    QCOMPARE(seen, expected);
}

void TestHostAbi::closeInsideToolkitHandler_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("volume start of the slider's release") << "release";
    QTest::newRow("volume start of the slider's press") << "press";
    QTest::newRow("notice of the slider's release, host timer") << "release notice";
    QTest::newRow("deleted message callback") << "deleted";
}

// Closes the panel from inside the event handling of one of its widgets. Deleting that widget
// there would pull it away from under Qt's code still running on it. So the test checks that the
// widget outlives its handler, that the key is dead at once, and that the deletion follows in the
// event loop.
void TestHostAbi::closeInsideToolkitHandler()
{
    QFETCH(QString, how);
    Blocks blocks;
    fixToOwnStation(blocks);
    putSlot(blocks.stations, StartCommandAt, reinterpret_cast<const void *>(&hostStart));
    putSlot(blocks.stations, StopCommandAt, reinterpret_cast<const void *>(&hostStop));
    putSlot(blocks.stations, TextDeletedAt, reinterpret_cast<const void *>(&hostDeleted));
    QVERIFY(show(28, blocks, 3));
    QPointer<QWidget> container = containers().value(0);
    QWidget *panel = waitForPanel();
    QVERIFY(panel);
    click(panel, "btnSelectRegionAll");
    auto *slider = panel->findChild<QSlider *>(QStringLiteral("horizSliderVolume"));
    auto *remove = panel->findChild<QAbstractButton *>(QStringLiteral("btnDelectInfo"));
    QVERIFY(slider && remove);
    QWidget *target = how == QLatin1String("deleted") ? static_cast<QWidget *>(remove) : slider;

    // The widget whose event handler runs must outlive it.
    QPointer<QWidget> watched = target;
    bool inHandler = false;
    bool destroyedInHandler = false;
    // The flag inHandler is set around the mouse events. Whenever the widget is destroyed, its
    // value at that moment is kept, which tells a deletion during the event from one after it.
    connect(target, &QObject::destroyed, [&] { destroyedInHandler = inHandler; });

    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    // The centre of the slider's handle as the current style draws it. A press beside the handle
    // would be treated as a click on the groove, not as the start of a drag.
    const QPoint handle =
            slider->style()
                    ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider)
                    .center();

    QTimer hostTimer;
    int sentWhenClosed = -1;
    if (how == QLatin1String("press")) {
        closeFromCallback().arm(m_host.closeDialog, 28, QStringLiteral("start"));
        inHandler = true;
        QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, handle);
        inHandler = false;
    } else {
        QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, handle);
        // The press alone already sends one start. In the release rows the reaction is therefore
        // armed after it; armed earlier, it would close the panel in the press.
        QCOMPARE(received().size(), 1);
        if (how == QLatin1String("release")) {
            closeFromCallback().arm(m_host.closeDialog, 28, QStringLiteral("start"));
        } else if (how == QLatin1String("release notice")) {
            // Dropping the zone selection between press and release makes the release end in a
            // notice instead of a start.
            click(panel, "btnClearSelect");
            // The host closes the panel from its own timer while the notice
            // about the missing zone is up.
            hostTimer.setInterval(5);
            connect(&hostTimer, &QTimer::timeout, [&] {
                if (!QApplication::activeModalWidget())
                    return;
                // Stopped before closing, as the timer would otherwise go on firing and close the
                // key again. The number of calls is noted as soon as CloseDialog returns, and the
                // final check holds the log to it.
                hostTimer.stop();
                m_host.closeDialog(28);
                sentWhenClosed = received().size();
            });
            hostTimer.start();
        }
        inHandler = true;
        if (how == QLatin1String("deleted")) {
            // Yes to the delete question; the host closes inside the report.
            closeFromCallback().arm(m_host.closeDialog, 28, QStringLiteral("deleted"));
            QTimer::singleShot(50, [] {
                if (QWidget *question = QApplication::activeModalWidget()) {
                    if (auto *yes =
                                question->findChild<QAbstractButton *>(QStringLiteral("btnYes")))
                        yes->click();
                }
            });
            QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, handle);
            QTest::mouseClick(remove, Qt::LeftButton);
        } else {
            QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, handle);
        }
        inHandler = false;
    }
    m_openKeys.clear();
    QVERIFY(!closeFromCallback().armed);
    // Still -1 in the rows where no host timer closed the panel. There the close came from a
    // callback, and the count is taken now, before the event loop runs again.
    if (sentWhenClosed < 0)
        sentWhenClosed = received().size();
    QVERIFY2(!destroyedInHandler, "deleted while its event handler ran");

    // The registry entry went at once: the key reaches nothing any more.
    if (container) {
        QVERIFY(!container->isVisible());
        const QRect before = container->geometry();
        // The container may still exist, waiting for its deletion, but its key must no longer lead
        // to it: the move to 300 by 200 has to leave the geometry unchanged.
        m_host.moveDialog(asRecord<WindowPlacement>(placement(28, 1, 2, 300, 200)));
        QCOMPARE(container->geometry(), before);
    }
    m_host.closeDialog(28);
    // The panel and its container go once control is back in the event loop,
    // and nothing reaches the host after CloseDialog.
    QTRY_VERIFY(watched.isNull());
    QTRY_VERIFY(container.isNull());
    QTest::qWait(20);
    QCOMPARE(received().size(), sentWhenClosed);
    QVERIFY(!QApplication::activeModalWidget());
}

// Covers the gap between CloseDialog and the deferred deletion. If the library were unloaded with
// its widgets still waiting, the event loop would later call destructors whose code is gone.
void TestHostAbi::unloadWithDeletionPending()
{
    Blocks blocks;
    fixToOwnStation(blocks);
    putSlot(blocks.stations, StartCommandAt, reinterpret_cast<const void *>(&hostStart));
    putSlot(blocks.stations, StopCommandAt, reinterpret_cast<const void *>(&hostStop));
    QVERIFY(show(29, blocks, 1));
    QPointer<QWidget> container = containers().value(0);
    QPointer<QWidget> panel = waitForPanel();
    QVERIFY(panel);
    click(panel, "btnSelectRegionAll");
    closeFromCallback().arm(m_host.closeDialog, 29, QStringLiteral("start"));
    auto *open = panel->findChild<QAbstractButton *>(QStringLiteral("btnOpenMicrophone"));
    QVERIFY(open);
    open->click();
    m_openKeys.clear();
    QCOMPARE(received().size(), 2); // the start, and its stop from CloseDialog
    // Closed from inside the start: the deletion waits for the event loop.
    QVERIFY(container && panel);

    // The host unloads the library before its event loop runs again.
    for (int32_t handle : qAsConst(m_handles))
        m_host.unregisterPointer(handle);
    m_handles.clear();
    QCOMPARE(dlclose(m_host.library), 0);
    m_host.library = nullptr;
    // No event loop has run since the check above, so the widgets can only have been deleted by
    // the unloading itself.
    QVERIFY(container.isNull());
    QVERIFY(panel.isNull());
    // The event loop meets nothing of the unloaded library.
    QTest::qWait(50);
    QCOMPARE(received().size(), 2);

    // Puts a loaded library back into m_host, which cleanupTestCase() closes at the end and which
    // tests added after this one would need.
    loadLibrary();
}

// Creates the application object before the tests start, so it already exists when loadLibrary()
// opens the library.
QTEST_MAIN(TestHostAbi)
#include "tst_hostabi.moc"
