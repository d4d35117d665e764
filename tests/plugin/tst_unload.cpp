// A host that unloads the library (dlclose) with panels still open, without
// CloseDialog: the panels' stops still reach it, monitoring first, and nothing
// of the library is left in the host's application to run once its code is
// gone. The host has its own application object and operates the panels'
// widgets through it.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QTest>

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "tests/hostbytes.h"
#include "tests/hostlibrary.h"
#include "tests/hostoffsets.h"
#include "tests/hostwidgets.h"

namespace {

using namespace HostBytes;
using namespace HostOffsets;
using namespace HostWidgets;

struct Call
{
    bool start;
    int type;
    int value;
    int context;
};

QList<Call> &calls()
{
    static QList<Call> recorded;
    return recorded;
}

HostLibrary *&loaded()
{
    static HostLibrary *host = nullptr;
    return host;
}

int32_t &closeInsideStartOf()
{
    static int32_t key = 0;
    return key;
}

// A host that unloads the library inside the start's call, reads what it was
// handed and ends the process there: it cannot return into the library.
bool &unloadInsideStart()
{
    static bool unload = false;
    return unload;
}

[[noreturn]] void unloadAndEnd(const unsigned char *mask, void *command)
{
    unsigned char maskBefore[MaskSize];
    char recordBefore[CommandSize];
    std::memcpy(maskBefore, mask, sizeof maskBefore);
    std::memcpy(recordBefore, command, sizeof recordBefore);
    const int before = calls().size();
    const int closed = dlclose(loaded()->library);
    // What the library freed is taken again and written over.
    for (size_t size = 16; size <= 65536; size *= 2) {
        for (int i = 0; i < 64; ++i)
            std::memset(std::malloc(size), 0x5a, size);
    }
    // The stop of the source came while the library was unloaded, and the
    // mask and record handed to this call are still as they were.
    const bool stopped = calls().size() == before + 1 && !calls().last().start
            && calls().last().type == 6 && calls().last().value == 0;
    const bool kept = std::memcmp(maskBefore, mask, sizeof maskBefore) == 0
            && std::memcmp(recordBefore, command, sizeof recordBefore) == 0;
    _exit(closed != 0 ? 3 : !stopped ? 4 : !kept ? 5 : 0);
}

void record(bool start, const unsigned char *mask, void *command, int32_t context)
{
    const QByteArray bytes(static_cast<const char *>(command), CommandSize);
    calls().append({start, intAt(bytes, CommandTypeAt), intAt(bytes, CommandValueAt), context});
    if (start && unloadInsideStart()) {
        unloadInsideStart() = false;
        unloadAndEnd(mask, command);
    }
    if (start && closeInsideStartOf() && loaded()) {
        const int32_t key = closeInsideStartOf();
        closeInsideStartOf() = 0;
        loaded()->closeDialog(key);
    }
}

void hostStart(const unsigned char *mask, void *command, int32_t context)
{
    record(true, mask, command, context);
}

void hostStop(const unsigned char *mask, void *command, int32_t context)
{
    record(false, mask, command, context);
}

// A panel fixed to its own station, with two zones.
OwnStationBlocks ownStation(HostLibrary &host)
{
    return OwnStationBlocks(host.registerPointer(reinterpret_cast<const void *>(&hostStart)),
                            host.registerPointer(reinterpret_cast<const void *>(&hostStop)));
}

QAbstractButton *button(QWidget *container, const char *name)
{
    return container->findChild<QAbstractButton *>(QLatin1String(name));
}

} // namespace

class TestUnload : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void panelsOpenAtUnload();
    void panelClosedInsideItsCallThenUnload();
    void unloadedInsideACall();

private:
    void load();
    QWidget *show(int32_t key, OwnStationBlocks &blocks, int32_t context);
    void unloadAndRunOn();

    HostLibrary host = {};
    int widgetsBefore = 0;
};

void TestUnload::init()
{
    calls().clear();
    widgetsBefore = QApplication::allWidgets().size();
    load();
}

void TestUnload::cleanup()
{
    if (host.library)
        dlclose(host.library);
    host = HostLibrary();
    loaded() = nullptr;
}

void TestUnload::load()
{
    const QByteArray path = qgetenv("PAPANEL_PLUGIN");
    QVERIFY2(!path.isEmpty(), "PAPANEL_PLUGIN must name the built libpapanel.so");
    hostLibraryOpen(&host, path.constData());
    QVERIFY2(host.library, dlerror());
    QVERIFY(hostLibraryComplete(&host));
    loaded() = &host;
}

QWidget *TestUnload::show(int32_t key, OwnStationBlocks &blocks, int32_t context)
{
    const QList<QWidget *> before = containers();
    const WindowPlacement place = {key, 0, 0, 960, 711};
    if (!host.showDialog(&place, asRecord<StationConfigBlock>(blocks.stations),
                         asRecord<ZoneConfigBlock>(blocks.zones),
                         asRecord<AudioConfigBlock>(blocks.audio), context))
        return nullptr;
    for (QWidget *c : containers()) {
        if (!before.contains(c)) {
            if (!QTest::qWaitFor([c] { return filled(c); }, 10000))
                return nullptr;
            return c;
        }
    }
    return nullptr;
}

// dlclose without CloseDialog, then the host's application goes on.
void TestUnload::unloadAndRunOn()
{
    loaded() = nullptr;
    QCOMPARE(dlclose(host.library), 0);
    host = HostLibrary();
    // Nothing of the panels is left: no window, no widget, no event for them.
    QVERIFY(containers().isEmpty());
    QCOMPARE(QApplication::allWidgets().size(), widgetsBefore);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::qWait(300);
    for (QWidget *w : QApplication::topLevelWidgets())
        w->repaint();
}

void TestUnload::panelsOpenAtUnload()
{
    OwnStationBlocks blocks = ownStation(host);
    QWidget *first = show(1, blocks, 11);
    QWidget *second = show(2, blocks, 12);
    QVERIFY(first && second);
    first->findChild<QCheckBox *>(QStringLiteral("chk1"))->setChecked(true);
    button(first, "btnOpenMicrophone")->click();
    button(first, "btnOpenListen")->click();
    QCOMPARE(calls().size(), 2);
    calls().clear();

    unloadAndRunOn();
    // The stops of the first panel, monitoring first; the second had nothing on.
    QCOMPARE(calls().size(), 2);
    QVERIFY(!calls().at(0).start);
    QCOMPARE(calls().at(0).type, 3);
    QCOMPARE(calls().at(0).value, 0);
    QCOMPARE(calls().at(0).context, 11);
    QVERIFY(!calls().at(1).start);
    QCOMPARE(calls().at(1).type, 2);
    QCOMPARE(calls().at(1).value, 0);
    QCOMPARE(calls().at(1).context, 11);
}

void TestUnload::panelClosedInsideItsCallThenUnload()
{
    // Closed from inside its start callback, the panel waits for the event
    // loop to be deleted; the host unloads the library before that.
    OwnStationBlocks blocks = ownStation(host);
    QWidget *panel = show(3, blocks, 13);
    QVERIFY(panel);
    panel->findChild<QCheckBox *>(QStringLiteral("chk2"))->setChecked(true);
    closeInsideStartOf() = 3;
    button(panel, "btnOpenFAS")->click();
    QCOMPARE(calls().size(), 2);
    QCOMPARE(calls().at(1).type, 6);
    QVERIFY(!calls().at(1).start);
    calls().clear();
    unloadAndRunOn();
    QVERIFY(calls().isEmpty());
}

void TestUnload::unloadedInsideACall()
{
    // The host dlcloses the library inside the fire alarm's start: the stop
    // goes out, and what the host was handed stays readable until its call
    // returns (which the host must never let it do: the code is gone).
    OwnStationBlocks blocks = ownStation(host);
    QWidget *panel = show(4, blocks, 14);
    QVERIFY(panel);
    panel->findChild<QCheckBox *>(QStringLiteral("chk1"))->setChecked(true);
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        unloadInsideStart() = true;
        button(panel, "btnOpenFAS")->click();
        _exit(2); // the start never came
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY2(WIFEXITED(status), "the host ended by a signal");
    QCOMPARE(WEXITSTATUS(status), 0);
    host.closeDialog(4);
}

QTEST_MAIN(TestUnload)
#include "tst_unload.moc"
