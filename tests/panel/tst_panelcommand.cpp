/*
 * Drives a panel inside a PanelHost and checks the calls its host receives, which HostRecorder
 * keeps in order. Time stands still unless a test moves TestClock; the tests then call the panel's
 * timer slots themselves, so a countdown of a minute takes no real minute. The recorder, its hook
 * and the clock are shared by the whole process, so init and cleanup reset them around each test.
 * Most tests start from prepare, which empties the recorder last, so that indexes into the calls
 * count from the first action of the test. Tests with modal dialogs act from polling timers,
 * because the click that opens the dialog returns only when its loop has ended.
 */
#include "core/hosttext.h"
#include "dialogs/caddinfodlg.h"
#include "dialogs/cmymessagedlg.h"
#include "dialogs/stationsel.h"
#include "panelfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <cstring>
#include <limits>

// Filling and sending command records, the countdown, and the stop commands of
// a panel that is closed.
class TestPanelCommand : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void stationHex_data();
    void stationHex();
    void zoneBits_data();
    void zoneBits();
    void playCount_data();
    void playCount();
    void text_data();
    void text();
    void recordFields();
    void nullStartFunction();

    void countdown();
    void countdownStepsFromTheStart();
    void countdownEndsOnTime_data();
    void countdownEndsOnTime();
    void countdownAtOrBelowZero_data();
    void countdownAtOrBelowZero();
    void operatorStopEndsCountdown();
    void countdownOfAStartThatWaited_data();
    void countdownOfAStartThatWaited();
    void idleBeforeTheHostHearsTheStop_data();
    void idleBeforeTheHostHearsTheStop();
    void stopGoesWhereItsStartWent_data();
    void stopGoesWhereItsStartWent();
    void volumeStartsNoTimer();
    void buttonCloseTimer();
    void statusIsStored();
    void clearSelectTimerSlot();

    void closeWhileMonitoringAndSource();
    void closeWhileIdle();
    void closeDuringModal_data();
    void closeDuringModal();
    void hostClosesPanelFromCallback();
    void nestedNoticesAreReleased();
    void noticeInsideStationDialogThenClose();

private:
    // A panel with stations 1 and 2 chosen and zones 1 and 2 checked.
    struct Ready
    {
        // Members are destroyed in reverse order, so the host and its panel go before the blocks
        // they were built from. Keep the blocks first.
        PanelBlocks blocks;
        std::unique_ptr<PanelHost> host;
    };
    static void prepare(Ready &ready, int broadcastSeconds = 180);
    static PaCommand lastStart();
};

namespace {

// Finds a timer of the panel by its object name, at any depth. The result is null when no timer
// has that name, so renaming one in the panel breaks the tests that use it.
QTimer *timerNamed(QObject *panel, const char *name)
{
    return panel->findChild<QTimer *>(QString::fromLatin1(name));
}

} // namespace

void TestPanelCommand::initTestCase()
{
    Q_INIT_RESOURCE(papanel);
}

void TestPanelCommand::init()
{
    // Calls recorded by the previous test, including stops sent while its panel was destroyed,
    // must not count in this one.
    HostRecorder::clear();
    HostRecorder::hook() = nullptr;
    // The clock is replaced before any panel exists, so every time a panel notes is on the test
    // clock. The start value is arbitrary; only differences matter.
    TestClock::install();
    TestClock::set(100000);
}

// Runs after a failed test too. The hooks of several tests capture their local variables by
// reference, so a hook left in place would reach into a stack frame that is gone.
void TestPanelCommand::cleanup()
{
    TestClock::uninstall();
    HostRecorder::hook() = nullptr;
}

void TestPanelCommand::prepare(Ready &ready, int broadcastSeconds)
{
    ready.blocks.addStation(1, "S1");
    ready.blocks.addStation(2, "S2");
    for (int z = 1; z <= 4; ++z)
        ready.blocks.addZone(z, "Z" + QByteArray::number(z));
    // The length of the countdown is written before the panel is built from the blocks. Tests that
    // change other settings do so before they call prepare, for the same reason.
    ready.blocks.stations().broadcastSeconds = broadcastSeconds;
    ready.host.reset(new PanelHost(ready.blocks));
    // The rightmost character is station 1, so \"11\" chooses stations 1 and 2. The names are
    // listed in the same order as the characters, highest station first.
    ready.host->selectStations("11", {QStringLiteral("S2"), QStringLiteral("S1")});
    ready.host->checkZones({1, 2});
    // Whatever the selection itself made the panel send is dropped here, so the first recorded
    // call belongs to the test.
    HostRecorder::clear();
}

// Searches backwards, so stops and other calls after the last start are skipped. Without any start
// the result is a zeroed record, with type 0 and empty strings.
PaCommand TestPanelCommand::lastStart()
{
    const QList<HostCall> calls = HostRecorder::commands();
    for (int i = calls.size() - 1; i >= 0; --i) {
        if (calls.at(i).kind == HostCall::Start)
            return calls.at(i).command;
    }
    PaCommand none;
    // The record is a plain structure whose fields hold no defined values until they are written.
    std::memset(&none, 0, sizeof none);
    return none;
}

// Every four stations make one hex digit, counted from the right. Stations 1 and 10 are
// \"1000000001\", grouped as 10 0000 0001, which gives \"201\". A group of zeros at the left keeps
// its digit, so eight characters give two digits. The longest text is 127 digits, which is 127
// times 4, or 508 stations.
void TestPanelCommand::stationHex_data()
{
    QTest::addColumn<QByteArray>("bits");
    QTest::addColumn<QByteArray>("hex");
    QTest::newRow("stations 1 and 10") << QByteArray("1000000001") << QByteArray("201");
    QTest::newRow("station 5") << QByteArray("10000") << QByteArray("10");
    QTest::newRow("stations 1 to 4") << QByteArray("1111") << QByteArray("f");
    QTest::newRow("stations 1 to 5") << QByteArray("11111") << QByteArray("1f");
    QTest::newRow("leading zero group") << QByteArray("00001010") << QByteArray("0a");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("station 508") << QByteArray("1" + QByteArray(507, '0'))
                                 << QByteArray("8" + QByteArray(126, '0'));
    // Stations above 508 do not fit; the digits that are written keep their
    // stations: the last digit is still stations 1 to 4.
    QTest::newRow("stations 1 and 600, cut") << QByteArray("1" + QByteArray(598, '0') + "1")
                                             << QByteArray(QByteArray(126, '0') + "1");
    // 512 stations would need 128 digits. The leftmost one, with station 512, is dropped, and
    // station 5 stays the lowest bit of the second digit from the right.
    QTest::newRow("stations 5 and 512, cut") << QByteArray("1" + QByteArray(506, '0') + "10000")
                                             << QByteArray(QByteArray(125, '0') + "10");
}

void TestPanelCommand::stationHex()
{
    QFETCH(QByteArray, bits);
    QFETCH(QByteArray, hex);
    Ready ready;
    prepare(ready);
    // Replaces the selection made by prepare. The same single name serves every row; only the bits
    // differ.
    ready.host->selectStations(bits, {QStringLiteral("S")});
    ready.host->click("btnOpenMicrophone");
    const PaCommand sent = lastStart();
    QCOMPARE(QByteArray(sent.stationHex), hex);
    // Leaves room for the terminating zero, so the field can be read as a C string even when the
    // stations were cut.
    QVERIFY(std::strlen(sent.stationHex) <= 127);
    // The rest of the field is zero.
    for (size_t i = size_t(hex.size()); i < sizeof sent.stationHex; ++i)
        QCOMPARE(int(sent.stationHex[i]), 0);
}

// Zone n is bit n - 1: zones 1 and 3 give 1 + 4 = 5, and zone 8 alone gives 128. With four zones,
// box 8 exists but is hidden, and checking it must not add its bit.
void TestPanelCommand::zoneBits_data()
{
    QTest::addColumn<int>("zoneCount");
    QTest::addColumn<QList<int>>("checked");
    QTest::addColumn<int>("bits");
    QTest::newRow("1 and 3 of 4") << 4 << QList<int>{1, 3} << 5;
    QTest::newRow("hidden box 8 gives 0") << 4 << QList<int>{1, 3, 8} << 5;
    QTest::newRow("all of 8") << 8 << QList<int>{1, 2, 3, 4, 5, 6, 7, 8} << 255;
    QTest::newRow("box 8 of 8") << 8 << QList<int>{8} << 128;
}

void TestPanelCommand::zoneBits()
{
    QFETCH(int, zoneCount);
    QFETCH(QList<int>, checked);
    QFETCH(int, bits);
    // Builds its own blocks instead of using prepare, because the number of zones differs from row
    // to row.
    PanelBlocks blocks;
    blocks.addStation(1, "S1");
    for (int z = 1; z <= zoneCount; ++z)
        blocks.addZone(z, "Z");
    PanelHost host(blocks);
    host.selectStations("1", {QStringLiteral("S1")});
    host.checkZones(checked);
    HostRecorder::clear();
    host.click("btnOpenFAS");
    QCOMPARE(lastStart().zoneBits, bits);
}

// The list starts at one play, so the count is the index plus one: index 6 means seven plays and
// the last index, 19, means twenty.
void TestPanelCommand::playCount_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("count");
    QTest::newRow("first") << 0 << 1;
    QTest::newRow("seventh") << 6 << 7;
    QTest::newRow("last") << 19 << 20;
}

void TestPanelCommand::playCount()
{
    QFETCH(int, index);
    QFETCH(int, count);
    Ready ready;
    prepare(ready);
    ready.host->widget<QComboBox>("cbxBroadcastNum")->setCurrentIndex(index);
    // Monitoring does not lock out a source, so both starts go out from one panel, and each record
    // must carry the chosen count.
    ready.host->click("btnOpenListen");
    ready.host->click("btnOpenFAS");
    const QList<HostCall> calls = HostRecorder::commands();
    QCOMPARE(calls.size(), 2);
    QCOMPARE(calls.at(0).command.playCount, count);
    QCOMPARE(calls.at(1).command.playCount, count);
}

// The text field takes 255 bytes and a terminating zero. Two hundred two-byte characters are 400
// bytes; 127 of them fill 254, and the next would be split, so it is left out whole. With one
// ASCII byte in front, the same 127 characters end exactly at 255.
void TestPanelCommand::text_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QByteArray>("expected");
    const QString chinese = QString(200, QChar(0x4E2D)); // two bytes each
    const QByteArray encodedChar = gb(QString(QChar(0x4E2D)));
    QTest::newRow("short") << QStringLiteral("hello") << QByteArray("hello");
    QTest::newRow("300 ASCII bytes") << QString(300, QLatin1Char('a')) << QByteArray(255, 'a');
    QTest::newRow("exactly 255") << QString(255, QLatin1Char('b')) << QByteArray(255, 'b');
    QTest::newRow("two-byte characters cut on a boundary") << chinese << encodedChar.repeated(127);
    QTest::newRow("odd start, then two-byte characters")
            << QLatin1Char('a') + chinese << QByteArray("a") + encodedChar.repeated(127);
    // The same characters have other bytes, and more of them, in UTF-8, so this row fails if the
    // encoding is ever changed.
    QTest::newRow("GB18030, not UTF-8") << QStringLiteral("广播") << gb(QStringLiteral("广播"));
}

void TestPanelCommand::text()
{
    QFETCH(QString, content);
    QFETCH(QByteArray, expected);
    Ready ready;
    prepare(ready);
    ready.host->widget<QTextEdit>("teInformationEdit")->setPlainText(content);
    ready.host->click("btnOpenInformation");
    const PaCommand sent = lastStart();
    QCOMPARE(sent.type, 7);
    QCOMPARE(QByteArray(sent.text), expected);
    // The last byte stays zero even for the rows that fill the field, so the text is terminated in
    // each case.
    QCOMPARE(int(sent.text[sizeof sent.text - 1]), 0);
}

// Checks one microphone start field by field: type 2, value 1 for on, and the reserved fields
// zero. Zones 1 and 2 give zone bits 3, and stations 1 and 2 give the hex digit \"3\".
void TestPanelCommand::recordFields()
{
    Ready ready;
    prepare(ready);
    ready.host->click("btnOpenMicrophone");
    const QList<HostCall> calls = HostRecorder::commands();
    QCOMPARE(calls.size(), 1);
    const HostCall &call = calls.first();
    QCOMPARE(call.kind, HostCall::Start);
    QCOMPARE(call.context, 77);
    QCOMPARE(call.command.reserved0, 0);
    QCOMPARE(call.command.marker, 1);
    QCOMPARE(call.command.type, 2);
    QCOMPARE(call.command.reserved12, 0);
    QCOMPARE(call.command.playCount, 1);
    QCOMPARE(call.command.reserved20, 0);
    QCOMPARE(call.command.value, 1);
    QCOMPARE(call.command.zoneBits, 3);
    for (unsigned char byte : call.command.reserved32)
        QCOMPARE(int(byte), 0);
    QCOMPARE(QByteArray(call.command.stationHex), QByteArray("3"));
    // Zones 1 and 2 numbered from 1: bits 0 and 1 of byte 8.
    QCOMPARE(call.mask, QByteArray("\0\0\0\0\0\0\0\0\x03\0", 10));
    // The label shows the full time as soon as the start has gone out, before any tick. 180 is the
    // default length in prepare.
    auto *label = ready.host->widget<QLabel>("lbMicrophoneTime");
    QVERIFY(label->isVisible());
    QCOMPARE(label->text(), QStringLiteral("180s"));
}

// A host may leave its functions unset. The panel then makes no call, but its own state still runs
// through the start and the stop as usual: broadcasting is set, the button locks and the time
// label appears.
void TestPanelCommand::nullStartFunction()
{
    PanelBlocks blocks;
    blocks.addStation(1, "S1");
    blocks.addZone(1, "Z1");
    // Done before the panel is built, so it has no functions from the beginning.
    blocks.clearFunctions();
    PanelHost host(blocks);
    host.selectStations("1", {QStringLiteral("S1")});
    host.checkZones({1});
    host.click("btnOpenMicrophone");
    QVERIFY(HostRecorder::calls().isEmpty());
    QVERIFY(host.panel()->state().broadcasting);
    QVERIFY(!host.widget<QPushButton>("btnOpenMicrophone")->isEnabled());
    QVERIFY(host.widget<QLabel>("lbMicrophoneTime")->isVisible());
    host.click("btnCloseMicrophone");
    QVERIFY(!host.panel()->state().broadcasting);
    QVERIFY(HostRecorder::calls().isEmpty());
}

// Walks a countdown of three seconds to its end with the clock moved by hand. A tick before the
// full second changes nothing, and the stop goes out with the step that reaches 0, not with the
// one that shows 1.
void TestPanelCommand::countdown()
{
    Ready ready;
    prepare(ready, 3);
    MainForm *panel = ready.host->panel();
    auto *label = ready.host->widget<QLabel>("lbMicrophoneTime");
    ready.host->click("btnOpenMicrophone");
    QCOMPARE(label->text(), QStringLiteral("3s"));
    QVERIFY(timerNamed(panel, "countdownTimer")->isActive());

    TestClock::advance(999);
    panel->on_timeout();
    QCOMPARE(label->text(), QStringLiteral("3s"));
    TestClock::advance(1);
    panel->on_timeout();
    QCOMPARE(label->text(), QStringLiteral("2s"));
    TestClock::advance(1000);
    panel->on_timeout();
    QCOMPARE(label->text(), QStringLiteral("1s"));
    // Still only the start: one second is left, so no stop may have gone out yet.
    QCOMPARE(HostRecorder::commands().size(), 1);

    TestClock::advance(1000);
    panel->on_timeout();
    QCOMPARE(label->text(), QStringLiteral("0s"));
    const QList<HostCall> calls = HostRecorder::commands();
    QCOMPARE(calls.size(), 2);
    QCOMPARE(calls.at(1).kind, HostCall::Stop);
    // The automatic stop carries the type of the source that was running and the value 0 for off,
    // like a stop by the operator.
    QCOMPARE(calls.at(1).command.type, 2);
    QCOMPARE(calls.at(1).command.value, 0);
    QVERIFY(!panel->state().broadcasting);
    QVERIFY(label->isHidden());
    QVERIFY(!timerNamed(panel, "countdownTimer")->isActive());
    // The source buttons that were locked during the broadcast must be free again. Looking them up
    // by the start of their names covers new sources without a change here.
    for (QPushButton *button : panel->findChildren<QPushButton *>()) {
        if (button->objectName().startsWith(QLatin1String("btnOpen"))
            || button->objectName().startsWith(QLatin1String("btnClose")))
            QVERIFY2(button->isEnabled(), qPrintable(button->objectName()));
    }
}

// Steps are due at whole seconds after the start. The tick at 1500 ms takes the step of 1000 ms,
// the tick at 1999 ms takes none, and the one at 2000 ms takes the second. The tick at 5000 ms
// then takes three at once, from 8 to 5.
void TestPanelCommand::countdownStepsFromTheStart()
{
    Ready ready;
    prepare(ready, 10);
    MainForm *panel = ready.host->panel();
    ready.host->click("btnOpenFAS");
    TestClock::advance(1500); // a late step
    panel->on_timeout();
    QCOMPARE(panel->state().remainingSeconds, 9);
    // The next step is due two seconds after the start, not one after the
    // late step: the countdown does not drift.
    TestClock::advance(499);
    panel->on_timeout();
    QCOMPARE(panel->state().remainingSeconds, 9);
    TestClock::advance(1);
    panel->on_timeout();
    QCOMPARE(panel->state().remainingSeconds, 8);
    QCOMPARE(ready.host->widget<QLabel>("lbFASTime")->text(), QStringLiteral("8s"));
    // A tick that comes seconds late takes every step that is due.
    TestClock::advance(3000);
    panel->on_timeout();
    QCOMPARE(panel->state().remainingSeconds, 5);
    QCOMPARE(ready.host->widget<QLabel>("lbFASTime")->text(), QStringLiteral("5s"));
}

// The intervals are chosen around a second that they do not always divide. With 107 ms, tick 561
// comes at 60027 ms and is the first after the minute; with 99 ms it is tick 607, at 60093 ms.
void TestPanelCommand::countdownEndsOnTime_data()
{
    QTest::addColumn<int>("tickMs");
    QTest::newRow("every 100 ms") << 100;
    QTest::newRow("late ticks, every 107 ms") << 107;
    QTest::newRow("a busy loop, every 150 ms") << 150;
    QTest::newRow("every 99 ms") << 99;
}

void TestPanelCommand::countdownEndsOnTime()
{
    // However late the ticks of a busy loop come, the stop goes out with the
    // first tick at or after the end of the countdown.
    QFETCH(int, tickMs);
    Ready ready;
    prepare(ready, 60);
    MainForm *panel = ready.host->panel();
    ready.host->click("btnOpenMicrophone");
    qint64 elapsed = 0;
    // The start is the first command, so a second one is the stop. The limit of 70 seconds ends
    // the loop if no stop comes, and the checks below then report it.
    while (HostRecorder::commands().size() < 2 && elapsed < 70000) {
        TestClock::advance(tickMs);
        elapsed += tickMs;
        panel->on_timeout();
    }
    QCOMPARE(HostRecorder::commands().size(), 2);
    // The lower bound catches a stop that is too early; the upper one allows less than one tick of
    // delay, which no timer of that interval can avoid.
    QVERIFY2(elapsed >= 60000 && elapsed < 60000 + tickMs,
             qPrintable(QStringLiteral("stopped after %1 ms").arg(elapsed)));
}

// The step is taken first and the end is tested afterwards, so a count of 0 shows -1 when it
// stops, and -5 shows -6.
void TestPanelCommand::countdownAtOrBelowZero_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("shown");
    QTest::newRow("0") << 0 << QStringLiteral("-1s");
    QTest::newRow("-5") << -5 << QStringLiteral("-6s");
    // The lowest count cannot go lower; it must not wrap round to the highest.
    QTest::newRow("lowest int") << std::numeric_limits<int>::min()
                                << QStringLiteral("%1s").arg(std::numeric_limits<int>::min());
}

void TestPanelCommand::countdownAtOrBelowZero()
{
    QFETCH(int, seconds);
    QFETCH(QString, shown);
    Ready ready;
    prepare(ready, seconds);
    MainForm *panel = ready.host->panel();
    auto *label = ready.host->widget<QLabel>("lbMicrophoneTime");
    ready.host->click("btnOpenMicrophone");
    // A start is not refused for a count of zero or less; the source is on until the first step, a
    // second later.
    QVERIFY(panel->state().broadcasting);
    TestClock::advance(1000);
    panel->on_timeout();
    // The first step stops the source.
    QCOMPARE(label->text(), shown);
    // The label keeps its last text when it is hidden, which is why the text can still be compared
    // after the stop.
    QVERIFY(label->isHidden());
    const QList<HostCall> calls = HostRecorder::commands();
    QCOMPARE(calls.size(), 2);
    QCOMPARE(calls.at(1).kind, HostCall::Stop);
    QCOMPARE(calls.at(1).command.type, 2);
    QCOMPARE(calls.at(1).command.value, 0);
    QVERIFY(!panel->state().broadcasting);
}

// The operator stops the microphone after one of three seconds. That must end the timer and hide
// the label, and the host must get exactly one stop.
void TestPanelCommand::operatorStopEndsCountdown()
{
    Ready ready;
    prepare(ready, 3);
    MainForm *panel = ready.host->panel();
    // prepare adds no music, so this button has nothing to play and must leave the panel idle,
    // ready for the microphone start below.
    ready.host->click("btnOpenBGMusic"); // empty catalogue: nothing happens
    QVERIFY(!panel->state().broadcasting);
    ready.host->click("btnOpenMicrophone");
    TestClock::advance(1000);
    panel->on_timeout();
    QCOMPARE(ready.host->widget<QLabel>("lbMicrophoneTime")->text(), QStringLiteral("2s"));
    ready.host->click("btnCloseMicrophone");
    QVERIFY(!timerNamed(panel, "countdownTimer")->isActive());
    QVERIFY(ready.host->widget<QLabel>("lbMicrophoneTime")->isHidden());
    QCOMPARE(HostRecorder::commands().size(), 2);
    QCOMPARE(HostRecorder::commands().at(1).command.value, 0);
}

void TestPanelCommand::countdownOfAStartThatWaited_data()
{
    // The host keeps a call of the panel for 1.5 s and runs its own loop in
    // there, in which the operator starts the microphone: the start goes out
    // when the call returns, and its countdown runs from then.
    QTest::addColumn<QString>("behind");
    QTest::newRow("behind monitoring's start") << QStringLiteral("monitoring");
    QTest::newRow("behind a text message report") << QStringLiteral("message");
}

// The hook holds the host's first call open while the operator clicks. The click falls at 100 ms
// and the call returns at 1500 ms, so a countdown that ran from the click would already have taken
// a step. It has to run from 1500 ms, with its first step at 2500 ms.
void TestPanelCommand::countdownOfAStartThatWaited()
{
    QFETCH(QString, behind);
    Ready ready;
    prepare(ready, 2);
    MainForm *panel = ready.host->panel();
    auto *label = ready.host->widget<QLabel>("lbMicrophoneTime");
    bool waited = false;
    HostRecorder::hook() = [&](const HostCall &call) {
        // Only the first call is held. The microphone's own start passes straight through,
        // otherwise the hook would click the button again from inside that start.
        if (waited || (call.kind == HostCall::Start && call.command.type == 2))
            return;
        waited = true;
        TestClock::advance(100);
        ready.host->click("btnOpenMicrophone");
        QCOMPARE(label->text(), QStringLiteral("2s"));
        // 1400 ms after the click a step would be due if the click counted as the start. The label
        // must still show the full two seconds.
        TestClock::advance(1400);
        panel->on_timeout();
        QCOMPARE(label->text(), QStringLiteral("2s"));
    };
    if (behind == QLatin1String("monitoring")) {
        ready.host->click("btnOpenListen");
    } else {
        // The record is zeroed before the two short texts are copied in, so the remaining fields
        // have a defined value.
        PAInfo info;
        std::memset(&info, 0, sizeof info);
        std::strcpy(info.title, "t");
        std::strcpy(info.content, "c");
        panel->on_addInfo_slot(info);
    }
    HostRecorder::hook() = nullptr;
    QVERIFY(waited);
    // In both rows the first call is the one that was held and the second is the microphone's
    // start, which had to wait for it.
    QCOMPARE(HostRecorder::calls().size(), 2);
    QCOMPARE(HostRecorder::calls().at(1).command.type, 2);
    // The panel's timer runs to the first step, a second after the start
    // went out.
    QTimer *countdown = timerNamed(panel, "countdownTimer");
    QVERIFY(countdown->isActive());
    QCOMPARE(countdown->interval(), 1000);
    TestClock::advance(999);
    panel->on_timeout();
    QCOMPARE(label->text(), QStringLiteral("2s"));
    TestClock::advance(1);
    panel->on_timeout();
    QCOMPARE(label->text(), QStringLiteral("1s"));
    QVERIFY(countdown->isActive());
    TestClock::advance(1000);
    panel->on_timeout();
    // Two seconds after the start went out the count is used up, and the last command must be the
    // stop.
    QCOMPARE(HostRecorder::commands().last().kind, HostCall::Stop);
}

void TestPanelCommand::idleBeforeTheHostHearsTheStop_data()
{
    QTest::addColumn<bool>("byCountdown");
    QTest::newRow("the operator's stop") << false;
    QTest::newRow("the countdown's stop") << true;
}

// The look at the panel is taken inside the host's stop function, not after it, because the panel
// must have unlocked its controls and hidden its label before it makes the call.
void TestPanelCommand::idleBeforeTheHostHearsTheStop()
{
    // A host that asks its operator something inside the stop finds a panel
    // on which every source can be started again.
    QFETCH(bool, byCountdown);
    Ready ready;
    prepare(ready, 1);
    MainForm *panel = ready.host->panel();
    ready.host->click("btnOpenFAS");
    // Collects names instead of checking on the spot, so that a failure lists each control that
    // was still locked.
    QStringList lockedWhileStopping;
    bool stopped = false;
    HostRecorder::hook() = [&](const HostCall &call) {
        if (call.kind != HostCall::Stop)
            return;
        stopped = true;
        for (QPushButton *button : panel->findChildren<QPushButton *>()) {
            const QString name = button->objectName();
            if ((name.startsWith(QLatin1String("btnOpen"))
                 || name.startsWith(QLatin1String("btnClose")))
                && !button->isEnabled())
                lockedWhileStopping.append(name);
        }
        for (const char *name : {"cbxBroadcastNum", "horizSliderVolume", "teInformationEdit"}) {
            if (!ready.host->widget<QWidget>(name)->isEnabled())
                lockedWhileStopping.append(QLatin1String(name));
        }
        if (!ready.host->widget<QLabel>("lbFASTime")->isHidden())
            lockedWhileStopping.append(QStringLiteral("lbFASTime shown"));
    };
    if (byCountdown) {
        TestClock::advance(1000);
        panel->on_timeout();
    } else {
        ready.host->click("btnCloseFAS");
    }
    HostRecorder::hook() = nullptr;
    // Without a stop the hook would not have looked at anything, and the empty list below would
    // prove nothing.
    QVERIFY(stopped);
    QCOMPARE(lockedWhileStopping, QStringList());
}

void TestPanelCommand::stopGoesWhereItsStartWent_data()
{
    QTest::addColumn<QString>("emptied");
    QTest::addColumn<bool>("byCountdown");
    QTest::newRow("stations emptied, stop button") << QStringLiteral("stations") << false;
    QTest::newRow("zones emptied, stop button") << QStringLiteral("zones") << false;
    QTest::newRow("stations emptied, countdown") << QStringLiteral("stations") << true;
    QTest::newRow("zones emptied, countdown") << QStringLiteral("zones") << true;
    // Here the selection is not empty but different, so a stop built from the present selection
    // would go out to the wrong places without any notice.
    QTest::newRow("other stations and zones, countdown") << QStringLiteral("changed") << true;
}

void TestPanelCommand::stopGoesWhereItsStartWent()
{
    // A stop is never refused: whatever the selection is when it comes, it
    // goes to the stations and zones of its start.
    QFETCH(QString, emptied);
    QFETCH(bool, byCountdown);
    Ready ready;
    prepare(ready, 1);
    MainForm *panel = ready.host->panel();
    ready.host->click("btnOpenMicrophone");
    // A copy, taken before the selection changes; the stop is compared with it at the end.
    const HostCall start = HostRecorder::commands().first();
    if (emptied == QLatin1String("stations")) {
        ready.host->selectStations("00", {});
    } else if (emptied == QLatin1String("zones")) {
        ready.host->widget<QPushButton>("btnClearSelect")->click();
    } else {
        // Station 2 alone and zone 4 alone: as a new start this would give the hex digit \"2\" and
        // zone bits 8, where the running one has \"3\" and 3.
        ready.host->selectStations("10", {QStringLiteral("S2")});
        ready.host->widget<QPushButton>("btnClearSelect")->click();
        ready.host->checkZones({4});
    }
    ModalWatch watch;
    if (byCountdown) {
        TestClock::advance(1000);
        panel->on_timeout();
    } else {
        ready.host->click("btnCloseMicrophone");
    }
    // No text was collected, so the stop went through without a notice about missing stations or
    // zones.
    QCOMPARE(watch.texts(), QStringList());
    const QList<HostCall> calls = HostRecorder::commands();
    QCOMPARE(calls.size(), 2);
    const HostCall &stop = calls.at(1);
    QCOMPARE(stop.kind, HostCall::Stop);
    QCOMPARE(stop.command.type, 2);
    QCOMPARE(stop.command.value, 0);
    // The selection mask, the zone bits and the station digits are separate fields, and each must
    // come from the start.
    QCOMPARE(stop.mask, start.mask);
    QCOMPARE(stop.command.zoneBits, start.command.zoneBits);
    QCOMPARE(QByteArray(stop.command.stationHex), QByteArray(start.command.stationHex));
    QVERIFY(!panel->state().broadcasting);
    QVERIFY(!timerNamed(panel, "countdownTimer")->isActive());
    QVERIFY(ready.host->widget<QLabel>("lbMicrophoneTime")->isHidden());
    for (QPushButton *button : panel->findChildren<QPushButton *>()) {
        const QString name = button->objectName();
        if (name.startsWith(QLatin1String("btnOpen")) || name.startsWith(QLatin1String("btnClose")))
            QVERIFY2(button->isEnabled(), qPrintable(name));
    }
}

// A volume change goes out as a start of type 5 with the level as its value, but it is no source:
// it has no end to count down to, locks no buttons by timer and shows none of the six time labels.
void TestPanelCommand::volumeStartsNoTimer()
{
    Ready ready;
    prepare(ready);
    MainForm *panel = ready.host->panel();
    panel->on_slider_clicked(35);
    const QList<HostCall> calls = HostRecorder::commands();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.at(0).kind, HostCall::Start);
    QCOMPARE(calls.at(0).command.type, 5);
    QCOMPARE(calls.at(0).command.value, 35);
    QVERIFY(!timerNamed(panel, "countdownTimer")->isActive());
    QVERIFY(!timerNamed(panel, "buttonCloseTimer")->isActive());
    for (const char *name : {"lbMicrophoneTime", "lbPreRecordTime", "lbBGMusicTime", "lbFASTime",
                             "lbInformationTime", "lbListenTime"})
        QVERIFY2(ready.host->widget<QLabel>(name)->isHidden(), name);
}

// This timer has its own length, two seconds here, while the broadcast keeps the default 180. When
// it runs out, only the timer ends; the source stays on.
void TestPanelCommand::buttonCloseTimer()
{
    Ready ready;
    // Set before prepare, which builds the panel from these blocks.
    ready.blocks.stations().buttonCloseSeconds = 2;
    prepare(ready);
    MainForm *panel = ready.host->panel();
    QTimer *timer = timerNamed(panel, "buttonCloseTimer");
    ready.host->click("btnOpenMicrophone");
    QVERIFY(timer->isActive());
    TestClock::advance(1999);
    panel->on_timerBtnClose();
    QVERIFY(timer->isActive());
    TestClock::advance(1);
    panel->on_timerBtnClose();
    QVERIFY(!timer->isActive());
    QVERIFY(panel->state().broadcasting);
}

// The status record is kept byte for byte and nothing else happens: the picture of the panel stays
// the same and the host is not called.
void TestPanelCommand::statusIsStored()
{
    Ready ready;
    prepare(ready);
    MainForm *panel = ready.host->panel();
    const QPixmap before = panel->grab();
    StatusRecord status;
    // Each byte holds its own index, so bytes that are lost, shifted or swapped show up in the
    // comparison.
    for (int i = 0; i < PA_STATUS_RECORD_SIZE; ++i)
        status.bytes[i] = static_cast<unsigned char>(i);
    panel->setStatus(&status);
    QCOMPARE(panel->statusBytes(),
             QByteArray(reinterpret_cast<const char *>(status.bytes), PA_STATUS_RECORD_SIZE));
    QCOMPARE(panel->grab().toImage(), before.toImage());
    QVERIFY(HostRecorder::calls().isEmpty());
    // A null pointer is ignored and leaves the earlier record in place, so byte 5 still holds 5.
    panel->setStatus(nullptr);
    QCOMPARE(panel->statusBytes().at(5), char(5));
}

// The timer exists and is set to ten seconds, once, but a selection alone does not start it. The
// slot is called directly to show its effect: the boxes are unchecked and the zone bits leave the
// selection mask.
void TestPanelCommand::clearSelectTimerSlot()
{
    Ready ready;
    prepare(ready);
    MainForm *panel = ready.host->panel();
    // Zones 1 and 2 are bits 0 and 1 of the first zone byte, which makes 0x03.
    QCOMPARE(int(panel->state().selectionMask.bytes[PA_SELECTION_MASK_ZONE_BYTE]), 0x03);
    QTimer *timer = timerNamed(panel, "clearSelectTimer");
    QVERIFY(timer->isSingleShot());
    QCOMPARE(timer->interval(), 10000);
    QVERIFY(!timer->isActive());
    panel->on_timeout_clearSelect();
    QVERIFY(!ready.host->widget<QCheckBox>("chk1")->isChecked());
    QVERIFY(!ready.host->widget<QCheckBox>("chk2")->isChecked());
    QCOMPARE(int(panel->state().selectionMask.bytes[PA_SELECTION_MASK_ZONE_BYTE]), 0);
}

// Closing the panel stops what is still running, monitoring (type 3) first and then the source,
// here the text message (type 7).
void TestPanelCommand::closeWhileMonitoringAndSource()
{
    Ready ready;
    prepare(ready);
    ready.host->click("btnOpenListen");
    ready.host->click("btnOpenPreRecord"); // empty catalogue: nothing
    ready.host->click("btnOpenInformation");
    QCOMPARE(HostRecorder::commands().size(), 2);
    // The two starts are dropped, so what is recorded from here on was sent by the close.
    HostRecorder::clear();
    ready.host->close();
    const QList<HostCall> calls = HostRecorder::commands();
    QCOMPARE(calls.size(), 2);
    QCOMPARE(calls.at(0).kind, HostCall::Stop);
    QCOMPARE(calls.at(0).command.type, 3);
    QCOMPARE(calls.at(0).command.value, 0);
    QCOMPARE(calls.at(1).kind, HostCall::Stop);
    QCOMPARE(calls.at(1).command.type, 7);
    QCOMPARE(calls.at(1).command.value, 0);
    QCOMPARE(calls.at(1).context, 77);
    // Both results are static members and can still be read once the panel is closed.
    QCOMPARE(MainForm::lastMessageBoxResult, 0);
    QCOMPARE(MainForm::lastStationDialogResult, 0);
}

// The source was stopped by the operator, so closing has nothing left to stop and must not send a
// second stop.
void TestPanelCommand::closeWhileIdle()
{
    Ready ready;
    prepare(ready);
    ready.host->click("btnOpenMicrophone");
    ready.host->click("btnCloseMicrophone");
    HostRecorder::clear();
    ready.host->close();
    QVERIFY(HostRecorder::calls().isEmpty());
}

void TestPanelCommand::closeDuringModal_data()
{
    // The list holds the types of the expected stops in their order. Monitoring, type 3, is on in
    // every row; the microphone, type 2, is on only in the two rows that name a source or a
    // countdown.
    QTest::addColumn<QString>("how");
    QTest::addColumn<QList<int>>("stops");
    QTest::newRow("station dialog, source on")
            << QStringLiteral("stations source") << QList<int>{3, 2};
    // The countdown ends while the dialog runs: its stop goes out at once.
    QTest::newRow("station dialog, countdown ends")
            << QStringLiteral("stations countdown") << QList<int>{2, 3};
    QTest::newRow("refused start") << QStringLiteral("start") << QList<int>{3};
    QTest::newRow("delete question") << QStringLiteral("delete") << QList<int>{3};
    QTest::newRow("station dialog") << QStringLiteral("stations") << QList<int>{3};
    QTest::newRow("message editor") << QStringLiteral("editor") << QList<int>{3};
}

// Each row opens a dialog by a click, and that click does not return until the dialog's loop ends.
// The timer ticks inside that loop and closes the panel there, so the panel's own function is
// still on the stack when the panel goes.
void TestPanelCommand::closeDuringModal()
{
    QFETCH(QString, how);
    QFETCH(QList<int>, stops);

    Ready ready;
    // Added before the panel is built, so that the delete button has a message to ask about.
    ready.blocks.addMessage(1, "T", "C");
    prepare(ready, 1);
    PanelHost &host = *ready.host;
    QPointer<MainForm> panel = host.panel();
    host.click("btnOpenListen");
    // The space at the end matters: it tells the two rows with a source from the plain
    // \"stations\" row, which runs without one.
    const bool withSource = how.startsWith(QLatin1String("stations "));
    // Without a source the stations are emptied instead, which makes the start of the \"start\"
    // row be refused with a notice. Monitoring is already on and still has to be stopped at the
    // close.
    if (withSource)
        host.click("btnOpenMicrophone");
    else
        host.selectStations("", {});
    HostRecorder::clear();

    // The host closes the panel from a timer while the dialog's loop runs.
    QPointer<QWidget> dialog;
    bool hookWhileOpen = false;
    auto *poll = new QTimer;
    poll->setInterval(5);
    connect(poll, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        // Stopped first, so the panel is closed only once even if further events run before this
        // slot returns.
        poll->stop();
        dialog = modal;
        // Read while the dialog is up and before the close; the checks after the click want it set
        // here and gone afterwards.
        hookWhileOpen = CMyMessageDlg::hookHandle() || StationSel::hookHandle()
                || CAddInfoDlg::hookHandle();
        if (how == QLatin1String("stations countdown")) {
            // The countdown was prepared with one second, so this single tick ends it and sends
            // the microphone's stop before the close sends monitoring's.
            TestClock::advance(1000);
            panel->on_timeout();
        }
        host.close();
    });
    poll->start();

    if (how == QLatin1String("start")) {
        host.widget<QPushButton>("btnOpenFAS")->click();
    } else if (how == QLatin1String("delete")) {
        host.widget<QPushButton>("btnDelectInfo")->click();
    } else if (how.startsWith(QLatin1String("stations"))) {
        host.widget<QPushButton>("btnSelectStation")->click();
    } else {
        host.widget<QPushButton>("btnAddInfo")->click();
    }
    delete poll;

    // The guarded pointer became null, so the panel was destroyed by the close and not merely
    // hidden.
    QVERIFY(panel.isNull());
    QVERIFY(hookWhileOpen);
    QVERIFY(!CMyMessageDlg::hookHandle());
    QVERIFY(!StationSel::hookHandle());
    QVERIFY(!CAddInfoDlg::hookHandle());
    const QList<HostCall> calls = HostRecorder::calls();
    // Compares the whole list of calls, so a stop that is sent twice fails just like a missing
    // one.
    QCOMPARE(calls.size(), stops.size());
    for (int i = 0; i < stops.size(); ++i) {
        QCOMPARE(calls.at(i).kind, HostCall::Stop);
        QCOMPARE(calls.at(i).command.type, stops.at(i));
        QCOMPARE(calls.at(i).command.value, 0);
    }
    // The dialog closed without an answer and goes once its loop is over.
    QVERIFY(!dialog || !dialog->isVisible());
    // A deferred delete is carried out by an event loop or by asking for this event type. None
    // runs here, so it is asked for.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTRY_VERIFY(dialog.isNull());
    QVERIFY(!QApplication::activeModalWidget());
}

// The host closes the panel from inside the start function, so the panel is destroyed while its
// own click handler is still waiting for that call to return.
void TestPanelCommand::hostClosesPanelFromCallback()
{
    Ready ready;
    prepare(ready);
    QPointer<MainForm> panel = ready.host->panel();
    PanelHost *host = ready.host.get();
    HostRecorder::hook() = [host](const HostCall &call) {
        // Only for a start: the close sends a stop through the same hook, and closing again from
        // there would enter the close a second time.
        if (call.kind == HostCall::Start)
            host->close();
    };
    ready.host->widget<QPushButton>("btnOpenMicrophone")->click();
    HostRecorder::hook() = nullptr;
    QVERIFY(panel.isNull());
    // The start went out with the source already marked as on, so the closed
    // panel stopped it.
    const QList<HostCall> calls = HostRecorder::commands();
    QCOMPARE(calls.size(), 2);
    QCOMPARE(calls.at(0).kind, HostCall::Start);
    QCOMPARE(calls.at(1).kind, HostCall::Stop);
    QCOMPARE(calls.at(1).command.type, 2);
    QCOMPARE(calls.at(1).command.value, 0);
}

// Order of events: the click on monitoring opens the outer notice, its timer clicks again and
// opens the inner one, the second timer answers the inner and then the first answers the outer.
// The inner notice replaced the outer as the panel's current one, so the outer goes when its loop
// ends and the inner stays.
void TestPanelCommand::nestedNoticesAreReleased()
{
    Ready ready;
    prepare(ready, 1);
    MainForm *panel = ready.host->panel();
    ready.host->click("btnOpenMicrophone");
    // Without a zone each monitoring start is refused, which is what brings up the notices.
    ready.host->widget<QPushButton>("btnClearSelect")->click();

    // Outer notice: monitoring without a zone. While it is up, the operator
    // asks for monitoring again and a second notice comes up inside the first.
    // (A timer does not fire again while its own slot runs, so the inner
    // dialog has a timer of its own.)
    QPointer<QWidget> outer;
    QPointer<QWidget> inner;
    QTimer poll;
    QTimer innerPoll;
    poll.setInterval(5);
    innerPoll.setInterval(5);
    connect(&innerPoll, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        // The outer notice is still the active dialog until the inner one is up, and it must not
        // be answered by this timer.
        if (!modal || modal == outer)
            return;
        innerPoll.stop();
        inner = modal;
        modal->findChild<QPushButton *>(QStringLiteral("btnYes"))->click();
    });
    connect(&poll, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        poll.stop();
        outer = modal;
        // Started before the click below, which blocks until the inner notice has been answered.
        innerPoll.start();
        // Runs the inner notice's loop.
        ready.host->widget<QPushButton>("btnOpenListen")->click();
        outer->findChild<QPushButton *>(QStringLiteral("btnYes"))->click();
    });
    poll.start();
    ready.host->widget<QPushButton>("btnOpenListen")->click();

    QVERIFY(inner);
    QVERIFY(outer.isNull()); // released once its loop had returned
    // The panel keeps its latest notice after it was answered, so the inner dialog still exists
    // and is the only one among its children.
    QCOMPARE(panel->currentMessageDialog(), static_cast<CMyMessageDlg *>(inner.data()));
    QCOMPARE(panel->findChildren<CMyMessageDlg *>().size(), 1);
    // The refused starts changed nothing for the microphone. The clock was not moved, so its
    // one-second countdown has not run out either.
    QVERIFY(panel->state().broadcasting);
    QVERIFY(HostRecorder::commands().size() == 1);
}

// The station dialog's loop is outermost, and the notice of a refused monitoring start runs inside
// it. The close comes from the innermost loop, so both loops have to unwind over a panel that no
// longer exists.
void TestPanelCommand::noticeInsideStationDialogThenClose()
{
    Ready ready;
    prepare(ready, 1);
    PanelHost &host = *ready.host;
    QPointer<MainForm> panel = host.panel();
    host.click("btnOpenMicrophone");
    host.widget<QPushButton>("btnClearSelect")->click();
    HostRecorder::clear();

    // The station dialog is open when a refused monitoring start shows its
    // notice; the host closes the panel while both loops run.
    QPointer<QWidget> stations;
    QPointer<QWidget> notice;
    QTimer poll;
    QTimer innerPoll;
    poll.setInterval(5);
    innerPoll.setInterval(5);
    connect(&innerPoll, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        // Waits until the active dialog is no longer the station dialog, which means the notice is
        // up and both loops are running.
        if (!modal || modal == stations)
            return;
        innerPoll.stop();
        notice = modal;
        host.close();
    });
    connect(&poll, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        poll.stop();
        stations = modal;
        // Has to run before the call below, since that call opens the notice and blocks in its
        // loop.
        innerPoll.start();
        // Returns at once when the panel is gone.
        QMetaObject::invokeMethod(panel, "on_btnOpenListen_clicked");
    });
    poll.start();
    host.widget<QPushButton>("btnSelectStation")->click();

    QVERIFY(panel.isNull());
    QVERIFY(notice);
    // Only the microphone was on: monitoring was refused for want of a zone, so the close sends
    // one stop, of type 2.
    QCOMPARE(HostRecorder::commands().size(), 1);
    QCOMPARE(HostRecorder::commands().at(0).command.type, 2);
    QCOMPARE(HostRecorder::commands().at(0).command.value, 0);
    // Both dialogs were cut off without an answer, and each must still have given up its hook.
    QVERIFY(!StationSel::hookHandle());
    QVERIFY(!CMyMessageDlg::hookHandle());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Both dialogs were on the stack at the close, so they outlived the panel for a while; neither
    // may be left behind.
    QTRY_VERIFY(stations.isNull() && notice.isNull());
}

QTEST_MAIN(TestPanelCommand)
#include "tst_panelcommand.moc"
