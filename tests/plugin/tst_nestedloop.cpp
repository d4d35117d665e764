// A host that runs an event loop of its own inside one of the panel's calls,
// as Win32 and MFC hosts do (a message box, a progress loop, waiting for the
// network): the operator presses buttons meanwhile. The library is loaded with
// dlopen; the host has its own application object.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <dlfcn.h>

#include <deque>
#include <functional>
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
    int depth; // host calls of the panel on the stack when it came, this one included
    bool unchanged; // the record as the call returned is the record handed over
};

QList<Call> &calls()
{
    static QList<Call> recorded;
    return recorded;
}

int &depth()
{
    static int d = 0;
    return d;
}

std::function<void()> &insideStart()
{
    static std::function<void()> f;
    return f;
}

std::function<void()> &insideStop()
{
    static std::function<void()> f;
    return f;
}

void record(bool start, const unsigned char *, void *command, int32_t)
{
    const QByteArray before(static_cast<const char *>(command), CommandSize);
    ++depth();
    calls().append(
            {start, intAt(before, CommandTypeAt), intAt(before, CommandValueAt), depth(), true});
    const int at = calls().size() - 1;
    std::function<void()> &hook = start ? insideStart() : insideStop();
    if (hook) {
        const std::function<void()> inside = hook;
        hook = nullptr;
        inside();
    }
    calls()[at].unchanged = before == QByteArray(static_cast<const char *>(command), CommandSize);
    --depth();
}

void hostStart(const unsigned char *mask, void *command, int32_t context)
{
    record(true, mask, command, context);
}

void hostStop(const unsigned char *mask, void *command, int32_t context)
{
    record(false, mask, command, context);
}

} // namespace

class TestNestedLoop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void stopPressedWhileTheStartIsWithTheHost();
    void startPressedWhileTheStopIsWithTheHost();

private:
    QWidget *show(int32_t key, int broadcastSeconds);
    QAbstractButton *button(const char *name)
    {
        return panel->findChild<QAbstractButton *>(QLatin1String(name));
    }

    HostLibrary host = {};
    std::deque<OwnStationBlocks> blocks; // kept while the test runs
    QWidget *panel = nullptr;
};

void TestNestedLoop::initTestCase()
{
    const QByteArray path = qgetenv("PAPANEL_PLUGIN");
    QVERIFY2(!path.isEmpty(), "PAPANEL_PLUGIN must name the built libpapanel.so");
    hostLibraryOpen(&host, path.constData());
    QVERIFY2(host.library, dlerror());
    QVERIFY(hostLibraryComplete(&host));
}

void TestNestedLoop::cleanupTestCase()
{
    if (host.library)
        dlclose(host.library);
}

void TestNestedLoop::init()
{
    calls().clear();
}

void TestNestedLoop::cleanup()
{
    host.closeDialog(1);
    host.closeDialog(2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    panel = nullptr;
}

QWidget *TestNestedLoop::show(int32_t key, int broadcastSeconds)
{
    // A panel fixed to its own station, with one zone.
    blocks.emplace_back(host.registerPointer(reinterpret_cast<const void *>(&hostStart)),
                        host.registerPointer(reinterpret_cast<const void *>(&hostStop)), 1,
                        broadcastSeconds, 1000);
    const OwnStationBlocks &b = blocks.back();
    const WindowPlacement place = {key, 0, 0, 960, 711};
    if (!host.showDialog(&place, asRecord<StationConfigBlock>(b.stations),
                         asRecord<ZoneConfigBlock>(b.zones), asRecord<AudioConfigBlock>(b.audio),
                         3))
        return nullptr;
    QWidget *container = containers().value(0);
    if (!container || !QTest::qWaitFor([container] { return filled(container); }, 10000))
        return nullptr;
    return container;
}

void TestNestedLoop::stopPressedWhileTheStartIsWithTheHost()
{
    panel = show(1, 1);
    QVERIFY(panel);
    panel->findChild<QCheckBox *>(QStringLiteral("chk1"))->setChecked(true);
    // The fire alarm's start runs the host's loop for 600 ms; 100 ms into it
    // the operator presses the fire alarm's stop. The countdown (1 s) would
    // have run out by the end of it.
    insideStart() = [this] {
        QEventLoop loop;
        QTimer::singleShot(100, [this] { button("btnCloseFAS")->click(); });
        QTimer::singleShot(600, &loop, &QEventLoop::quit);
        loop.exec();
        // Nothing went out while the start was with the host.
        QCOMPARE(calls().size(), 1);
    };
    button("btnOpenFAS")->click();
    // Let the countdown's time pass twice over: no stop of a stopped source.
    QTest::qWait(2200);

    QCOMPARE(calls().size(), 2);
    const Call start = calls().at(0);
    QVERIFY(start.start);
    QCOMPARE(start.type, 6);
    QCOMPARE(start.value, 65119);
    QVERIFY(start.unchanged);
    const Call stop = calls().at(1);
    QVERIFY(!stop.start);
    QCOMPARE(stop.type, 6);
    QCOMPARE(stop.value, 0);
    QCOMPARE(stop.depth, 1); // after the start had returned
    QVERIFY(button("btnOpenFAS")->isEnabled());
}

void TestNestedLoop::startPressedWhileTheStopIsWithTheHost()
{
    panel = show(2, 30);
    QVERIFY(panel);
    panel->findChild<QCheckBox *>(QStringLiteral("chk1"))->setChecked(true);
    button("btnOpenFAS")->click();
    QCOMPARE(calls().size(), 1);
    // The host hides and shows the panel, and before the panel has filled
    // itself again the operator stops the fire alarm. The stop runs the
    // host's loop for 300 ms: the panel fills itself meanwhile, and 100 ms
    // into it the operator starts the fire alarm again.
    panel->hide();
    panel->show();
    insideStop() = [this] {
        QEventLoop loop;
        QTimer::singleShot(100, [this] { button("btnOpenFAS")->click(); });
        QTimer::singleShot(300, &loop, &QEventLoop::quit);
        loop.exec();
    };
    button("btnCloseFAS")->click();
    QTest::qWait(50);

    QCOMPARE(calls().size(), 3);
    QVERIFY(!calls().at(1).start);
    QVERIFY(calls().at(2).start);
    QCOMPARE(calls().at(2).type, 6);
    // The fire alarm is on again, and the panel shows it: only its stop is
    // offered.
    for (const char *name : {"btnOpenFAS", "btnOpenMicrophone", "btnOpenPreRecord",
                             "btnOpenBGMusic", "btnOpenInformation", "btnCloseMicrophone"})
        QVERIFY2(!button(name)->isEnabled(), name);
    QVERIFY(button("btnCloseFAS")->isEnabled());
    button("btnCloseFAS")->click();
    QCOMPARE(calls().size(), 4);
    QVERIFY(button("btnOpenPreRecord")->isEnabled());
}

QTEST_MAIN(TestNestedLoop)
#include "tst_nestedloop.moc"
