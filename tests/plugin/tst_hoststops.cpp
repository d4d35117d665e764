// The stops and commands a host relies on, seen from a host that loads the
// built library with dlopen and has its own application object, on real
// time: the countdown's stop goes out whatever the selection is when it ends,
// and on time however busy the host keeps the loop; an idle panel does not
// spin whatever refresh interval the host gives; a volume is always 0 to 100.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <dlfcn.h>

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
    qint64 atMs; // by the host's clock, from the start of the test
};

QElapsedTimer &hostClock()
{
    static QElapsedTimer c;
    return c;
}

QList<Call> &calls()
{
    static QList<Call> recorded;
    return recorded;
}

void record(bool start, void *command)
{
    const QByteArray bytes(static_cast<const char *>(command), CommandSize);
    calls().append({start, intAt(bytes, CommandTypeAt), intAt(bytes, CommandValueAt),
                    hostClock().elapsed()});
}

void hostStart(const unsigned char *, void *command, int32_t)
{
    record(true, command);
}

void hostStop(const unsigned char *, void *command, int32_t)
{
    record(false, command);
}

} // namespace

class TestHostStops : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void countdownStopsWhateverTheSelection_data();
    void countdownStopsWhateverTheSelection();
    void countdownEndsOnTimeWhileTheHostIsBusy();
    void idlePanelWithAnyRefreshInterval_data();
    void idlePanelWithAnyRefreshInterval();
    void volumePressBesideTheGroove_data();
    void volumePressBesideTheGroove();

private:
    QWidget *show(int broadcastSeconds, int uiRefreshMs);
    QAbstractButton *button(const char *name) const;
    template<typename T> T *widget(const char *name) const
    {
        return panel ? panel->findChild<T *>(QLatin1String(name)) : nullptr;
    }

    HostLibrary host = {};
    std::vector<OwnStationBlocks> blocks;
    QWidget *panel = nullptr;
    // Closes any modal notice the panel opens: a refused stop shows one from
    // its timer, and the test must go on to see that no stop came.
    QTimer noticeCloser;
};

void TestHostStops::initTestCase()
{
    const QByteArray path = qgetenv("PAPANEL_PLUGIN");
    QVERIFY2(!path.isEmpty(), "PAPANEL_PLUGIN must name the built libpapanel.so");
    hostLibraryOpen(&host, path.constData());
    QVERIFY2(host.library, dlerror());
    QVERIFY(hostLibraryComplete(&host));
    hostClock().start();
    noticeCloser.setInterval(200);
    connect(&noticeCloser, &QTimer::timeout, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    noticeCloser.start();
}

void TestHostStops::init()
{
    calls().clear();
}

void TestHostStops::cleanup()
{
    host.closeDialog(1);
    panel = nullptr;
    QTest::qWait(20);
}

QWidget *TestHostStops::show(int broadcastSeconds, int uiRefreshMs)
{
    // A panel fixed to its own station, with two zones.
    blocks.emplace_back(host.registerPointer(reinterpret_cast<const void *>(&hostStart)),
                        host.registerPointer(reinterpret_cast<const void *>(&hostStop)), 2,
                        broadcastSeconds, uiRefreshMs);
    OwnStationBlocks &b = blocks.back();
    const WindowPlacement place = {1, 0, 0, 960, 711};
    if (!host.showDialog(&place, asRecord<StationConfigBlock>(b.stations),
                         asRecord<ZoneConfigBlock>(b.zones), asRecord<AudioConfigBlock>(b.audio),
                         1))
        return nullptr;
    const QList<QWidget *> shown = containers();
    if (shown.size() != 1)
        return nullptr;
    QWidget *container = shown.first();
    if (!QTest::qWaitFor([container] { return filled(container); }, 10000))
        return nullptr;
    panel = panelOf(shown.first());
    return panel;
}

QAbstractButton *TestHostStops::button(const char *name) const
{
    return widget<QAbstractButton>(name);
}

void TestHostStops::countdownStopsWhateverTheSelection_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("zone unticked") << QStringLiteral("untick");
    QTest::newRow("selection cleared") << QStringLiteral("clear");
}

void TestHostStops::countdownStopsWhateverTheSelection()
{
    // The microphone's countdown ends after the operator took the zones away:
    // its stop still goes out, to the zones of its start.
    QFETCH(QString, change);
    QVERIFY(show(1, 200));
    widget<QCheckBox>("chk1")->setChecked(true);
    button("btnOpenMicrophone")->click();
    QCOMPARE(calls().size(), 1);
    if (change == QLatin1String("untick"))
        widget<QCheckBox>("chk1")->setChecked(false);
    else
        button("btnClearSelect")->click();
    QVERIFY(QTest::qWaitFor([] { return calls().size() >= 2; }, 4000));
    QCOMPARE(calls().size(), 2);
    QVERIFY(!calls().at(1).start);
    QCOMPARE(calls().at(1).type, 2);
    QCOMPARE(calls().at(1).value, 0);
}

void TestHostStops::countdownEndsOnTimeWhileTheHostIsBusy()
{
    // A host that calls the panel all the time (status and placement, every
    // millisecond) does not make its countdown late: the stop comes at the
    // end of the countdown, within a tenth of a second.
    QVERIFY(show(10, 200));
    widget<QCheckBox>("chk1")->setChecked(true);
    StatusRecord status = {};
    QTimer busy;
    busy.setInterval(1);
    int moves = 0;
    connect(&busy, &QTimer::timeout, [&] {
        for (int i = 0; i < 20; ++i) {
            host.setStatus(1, &status);
            const WindowPlacement place = {1, moves % 7, 0, 960, 711};
            host.moveDialog(&place);
            ++moves;
        }
    });
    busy.start();
    button("btnOpenMicrophone")->click();
    QCOMPARE(calls().size(), 1);
    QVERIFY(QTest::qWaitFor([] { return calls().size() >= 2; }, 15000));
    busy.stop();
    const qint64 took = calls().at(1).atMs - calls().at(0).atMs;
    QVERIFY2(took >= 10000 && took <= 10100,
             qPrintable(QStringLiteral("stopped %1 ms after the start, %2 host calls meanwhile")
                                .arg(took)
                                .arg(2 * moves)));
}

void TestHostStops::idlePanelWithAnyRefreshInterval_data()
{
    QTest::addColumn<int>("uiRefreshMs");
    QTest::newRow("0") << 0;
    QTest::newRow("-1") << -1;
    QTest::newRow("1") << 1;
}

void TestHostStops::idlePanelWithAnyRefreshInterval()
{
    // The panel's refresh never comes faster than every 100 ms, so an idle
    // panel leaves the host's loop idle.
    QFETCH(int, uiRefreshMs);
    QVERIFY(show(30, uiRefreshMs));
    QTimer *refresh = panel->findChild<QTimer *>(QStringLiteral("uiStateTimer"));
    QVERIFY(refresh);
    QSignalSpy fired(refresh, &QTimer::timeout);
    QTest::qWait(500);
    QVERIFY2(fired.count() <= 6,
             qPrintable(QStringLiteral("%1 refreshes in 500 ms").arg(fired.count())));
}

void TestHostStops::volumePressBesideTheGroove_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("value");
    QTest::newRow("left of the groove") << -5 << 0;
    QTest::newRow("right of the groove") << 100000 << 100;
}

void TestHostStops::volumePressBesideTheGroove()
{
    // A press the slider takes although it lies beside its groove sends a
    // volume of 0 to 100.
    QFETCH(int, x);
    QFETCH(int, value);
    QVERIFY(show(30, 200));
    widget<QCheckBox>("chk1")->setChecked(true);
    QSlider *slider = widget<QSlider>("horizSliderVolume");
    QVERIFY(slider);
    const QPoint at(x, slider->height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, slider->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(slider, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, slider->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(slider, &release);
    QVERIFY(!calls().isEmpty());
    for (const Call &call : calls()) {
        QCOMPARE(call.type, 5);
        QVERIFY2(call.value >= 0 && call.value <= 100, qPrintable(QString::number(call.value)));
    }
    QCOMPARE(calls().last().value, value);
}

QTEST_MAIN(TestHostStops)
#include "tst_hoststops.moc"
