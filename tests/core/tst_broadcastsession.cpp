// The broadcast session of the panel's core, driven as the view drives it,
// with a host that works inside its own calls as Win32 and MFC hosts do: an
// event loop of its own in which the operator goes on pressing buttons, or a
// CloseDialog.
#include "coreblocks.h"

#include "core/broadcastsession.h"
#include "core/stationselection.h"

#include <QTest>

#include <limits>
#include <memory>

using Call = CoreHost::Call;
using Outcome = BroadcastSession::Outcome;

namespace {

const int sourceTypes[] = {PA_CMD_FIRE_ALARM, PA_CMD_MICROPHONE, PA_CMD_PRE_RECORD, PA_CMD_BG_MUSIC,
                           PA_CMD_TEXT};

qint64 &now()
{
    static qint64 ms = 0;
    return ms;
}

// A shown panel with both stations and zones 1 and 3 chosen.
std::unique_ptr<BroadcastSession> readySession(int seconds = 180)
{
    auto session =
            std::make_unique<BroadcastSession>(CoreHost::config(seconds), 5, [] { return now(); });
    session->setShown(true);
    session->initialise();
    session->setPlayCount(1);
    session->setCatalogueIndex(PanelConfig::PreRecord, 0);
    session->setCatalogueIndex(PanelConfig::BgMusic, 0);
    const StationSelection both =
            StationSelection::of(session->config().stations(), [](int) { return true; });
    session->selectStations(both.stationBits, both.names);
    session->setZoneChecked(1, true);
    session->setZoneChecked(3, true);
    return session;
}

QList<int> kinds()
{
    QList<int> result;
    for (const Call &call : CoreHost::calls())
        result.append(call.kind == Call::Start          ? call.type
                              : call.kind == Call::Stop ? -call.type
                                                        : 100);
    return result;
}

} // namespace

class TestBroadcastSession : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void stopAskedInsideTheStartWaitsForIt();
    void actionsInsideACallGoInOrder();
    void closedInsideACall();
    void reportsWaitingAtCloseGoBeforeTheStops();
    void noStaleCountdown();
    void everyStartIsOnUntilItsStop_data();
    void everyStartIsOnUntilItsStop();
    void countdownBeginsWhenTheHostHasTheStart_data();
    void countdownBeginsWhenTheHostHasTheStart();
    void optionsLiveInTheSession_data();
    void optionsLiveInTheSession();
    void volumeWithinItsRange_data();
    void volumeWithinItsRange();
    void noStartWithoutAZoneItShows_data();
    void noStartWithoutAZoneItShows();
};

void TestBroadcastSession::init()
{
    CoreHost::calls().clear();
    CoreHost::inside() = nullptr;
    now() = 1000;
}

void TestBroadcastSession::cleanup()
{
    CoreHost::inside() = nullptr;
}

void TestBroadcastSession::stopAskedInsideTheStartWaitsForIt()
{
    // The host's start callback runs an event loop of its own; meanwhile the
    // operator presses the fire alarm's stop.
    auto session = readySession();
    int callsWhileInside = -1;
    Outcome stopped = Outcome::Ignored;
    CoreHost::inside() = [&](const Call &call) {
        if (call.kind != Call::Start)
            return;
        CoreHost::inside() = nullptr;
        stopped = session->stopSource(PA_CMD_FIRE_ALARM);
        callsWhileInside = CoreHost::calls().size();
    };
    QCOMPARE(session->startSource(PA_CMD_FIRE_ALARM), Outcome::Done);
    QCOMPARE(stopped, Outcome::Done);
    // Nothing went out while the start was with the host, and its record
    // stayed as it was handed over.
    QCOMPARE(callsWhileInside, 1);
    QVERIFY(CoreHost::calls().at(0).unchangedWhileCalled);
    QCOMPARE(CoreHost::calls().at(0).value, PA_FIRE_ALARM_VALUE);
    // Then exactly one stop, to where the start went.
    QCOMPARE(kinds(), (QList<int>{6, -6}));
    const Call &stop = CoreHost::calls().at(1);
    QCOMPARE(stop.value, 0);
    QCOMPARE(stop.mask, CoreHost::calls().at(0).mask);
    QCOMPARE(stop.zoneBits, CoreHost::calls().at(0).zoneBits);
    QVERIFY(!session->state().broadcasting);
}

void TestBroadcastSession::actionsInsideACallGoInOrder()
{
    // Inside the fire alarm's start: stop it, start the microphone, start
    // monitoring, set a volume (refused: a source is on).
    auto session = readySession();
    CoreHost::inside() = [&](const Call &call) {
        if (call.kind != Call::Start || call.type != PA_CMD_FIRE_ALARM)
            return;
        session->stopSource(PA_CMD_FIRE_ALARM);
        session->startSource(PA_CMD_MICROPHONE);
        session->startMonitoring();
        QCOMPARE(session->sendVolume(40), Outcome::Ignored);
        QCOMPARE(CoreHost::calls().size(), 1);
    };
    session->startSource(PA_CMD_FIRE_ALARM);
    QCOMPARE(kinds(), (QList<int>{6, -6, 2, 3}));
    for (const Call &call : CoreHost::calls())
        QVERIFY(call.unchangedWhileCalled);
    QVERIFY(session->state().broadcasting);
    QVERIFY(session->state().listening);
}

void TestBroadcastSession::closedInsideACall()
{
    // Inside the fire alarm's start the operator stops it and starts the
    // microphone, then the host closes the panel: the host hears the stop of
    // what it heard start, and never of the microphone it did not.
    auto session = readySession();
    bool closedInside = false;
    CoreHost::inside() = [&](const Call &call) {
        if (call.kind != Call::Start)
            return;
        CoreHost::inside() = nullptr;
        session->stopSource(PA_CMD_FIRE_ALARM);
        session->startSource(PA_CMD_MICROPHONE);
        closedInside = session->shutDown();
    };
    QCOMPARE(session->startSource(PA_CMD_FIRE_ALARM), Outcome::Closed);
    QVERIFY(closedInside);
    QCOMPARE(kinds(), (QList<int>{6, -6}));
    QVERIFY(CoreHost::calls().at(0).unchangedWhileCalled);
    QCOMPARE(session->startSource(PA_CMD_TEXT), Outcome::Closed);
    QCOMPARE(CoreHost::calls().size(), 2);
}

void TestBroadcastSession::reportsWaitingAtCloseGoBeforeTheStops()
{
    auto session = readySession();
    session->startMonitoring();
    CoreHost::calls().clear();
    CoreHost::inside() = [&](const Call &call) {
        if (call.kind != Call::Start)
            return;
        CoreHost::inside() = nullptr;
        // An operator adds a message while the host still holds the start.
        QCOMPARE(session->addMessage(QStringLiteral("t"), QStringLiteral("c")), Outcome::Done);
        session->shutDown();
    };
    session->startSource(PA_CMD_MICROPHONE);
    QCOMPARE(kinds(), (QList<int>{2, 100, -3, -2}));
    QCOMPARE(CoreHost::calls().at(1).kind, Call::Added);
    QCOMPARE(CoreHost::calls().at(1).messageId, 1);
}

void TestBroadcastSession::noStaleCountdown()
{
    // A countdown belongs to its source: stopped, it never fires, and a
    // volume set afterwards starts none.
    auto session = readySession(3);
    session->startSource(PA_CMD_MICROPHONE);
    now() += 1500;
    QCOMPARE(session->tick(), Outcome::Done);
    session->stopSource(PA_CMD_MICROPHONE);
    QCOMPARE(session->sendVolume(30), Outcome::Done);
    QCOMPARE(session->state().nextStepInMs, qint64(-1));
    now() += 600000;
    QCOMPARE(session->tick(), Outcome::Ignored);
    QCOMPARE(kinds(), (QList<int>{2, -2, 5}));
}

void TestBroadcastSession::everyStartIsOnUntilItsStop_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("value");
    QTest::newRow("fire alarm") << int(PA_CMD_FIRE_ALARM) << int(PA_FIRE_ALARM_VALUE);
    QTest::newRow("microphone") << int(PA_CMD_MICROPHONE) << 1;
    QTest::newRow("pre-recorded message") << int(PA_CMD_PRE_RECORD) << 11;
    QTest::newRow("background music") << int(PA_CMD_BG_MUSIC) << 21;
    QTest::newRow("text") << int(PA_CMD_TEXT) << 1;
}

void TestBroadcastSession::everyStartIsOnUntilItsStop()
{
    // A start the host hears is a source that is on: its countdown runs and
    // ends in one stop to the start's record, and nothing starts on after it
    // without a selection. A start that left the source off would have the
    // host play it, with no stop button and no stop, until the panel closed.
    QFETCH(int, type);
    QFETCH(int, value);
    auto session = readySession(3);
    for (int round = 0; round < 2; ++round) {
        CoreHost::calls().clear();
        QCOMPARE(session->startSource(type), Outcome::Done);
        const SessionState on = session->state();
        QCOMPARE(on.runningSource, type);
        QVERIFY(on.broadcasting);
        QCOMPARE(on.remainingSeconds, 3);
        QCOMPARE(on.nextStepInMs, qint64(1000));
        now() += 3000;
        QCOMPARE(session->tick(), Outcome::Done);
        QCOMPARE(kinds(), (QList<int>{type, -type}));
        const Call &start = CoreHost::calls().at(0);
        const Call &stop = CoreHost::calls().at(1);
        QCOMPARE(start.value, value);
        QCOMPARE(stop.value, 0);
        QCOMPARE(stop.mask, start.mask);
        QCOMPARE(stop.zoneBits, start.zoneBits);
        QCOMPARE(stop.stationHex, start.stationHex);
        const SessionState off = session->state();
        QCOMPARE(off.runningSource, 0);
        QVERIFY(!off.broadcasting);
        QCOMPARE(off.nextStepInMs, qint64(-1));
        now() += 10000;
        QCOMPARE(session->tick(), Outcome::Ignored);
        QCOMPARE(CoreHost::calls().size(), 2);
    }
    // The record still carries the source's type; without a zone nothing of
    // it starts again.
    session->setZoneChecked(1, false);
    session->setZoneChecked(3, false);
    CoreHost::calls().clear();
    QCOMPARE(session->startSource(type), Outcome::NoZone);
    QCOMPARE(session->sendVolume(50), Outcome::NoZone);
    QVERIFY(CoreHost::calls().isEmpty());
    QVERIFY(!session->state().broadcasting);
}

void TestBroadcastSession::countdownBeginsWhenTheHostHasTheStart_data()
{
    // heldMs: how long the host keeps the fire alarm's start (or, when
    // behindMonitoring, monitoring's start, inside which the operator starts
    // the fire alarm 100 ms in).
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("heldMs");
    QTest::addColumn<bool>("behindMonitoring");
    QTest::newRow("the host keeps the start 2 s") << 3 << 2000 << false;
    QTest::newRow("the host keeps the start 2 s, a count of 1") << 1 << 2000 << false;
    QTest::newRow("the start waits behind a call of 3 s") << 2 << 3000 << true;
    QTest::newRow("the start waits behind a call of 1 s") << 2 << 1000 << true;
}

void TestBroadcastSession::countdownBeginsWhenTheHostHasTheStart()
{
    // The host's loop inside a call lets time pass: the countdown and its
    // steps begin only once the host has the start, so the source is on for
    // its whole count from then.
    QFETCH(int, seconds);
    QFETCH(int, heldMs);
    QFETCH(bool, behindMonitoring);
    auto session = readySession(seconds);
    qint64 returnedAt = -1;
    Outcome pressed = Outcome::Ignored;
    CoreHost::inside() = [&](const Call &call) {
        if (call.kind != Call::Start)
            return;
        if (!behindMonitoring || call.type == PA_CMD_MONITOR) {
            if (behindMonitoring) {
                now() += 100;
                pressed = session->startSource(PA_CMD_FIRE_ALARM);
                // No step while it waits.
                QCOMPARE(session->state().nextStepInMs, qint64(-1));
                now() += heldMs - 100;
            } else {
                now() += heldMs;
            }
            QCOMPARE(session->tick(), Outcome::Ignored);
        }
        if (call.type == PA_CMD_FIRE_ALARM)
            returnedAt = now();
    };
    if (behindMonitoring) {
        QCOMPARE(session->startMonitoring(), Outcome::Done);
        QCOMPARE(pressed, Outcome::Done);
    } else {
        QCOMPARE(session->startSource(PA_CMD_FIRE_ALARM), Outcome::Done);
    }
    CoreHost::inside() = nullptr;
    QCOMPARE(returnedAt, qint64(1000 + heldMs));
    QCOMPARE(session->state().remainingSeconds, seconds);
    QCOMPARE(session->state().nextStepInMs, qint64(1000));
    for (int step = 1; step < seconds; ++step) {
        now() = returnedAt + step * 1000 - 1;
        QCOMPARE(session->tick(), Outcome::Ignored);
        now() += 1;
        QCOMPARE(session->tick(), Outcome::Done);
        QCOMPARE(session->state().remainingSeconds, seconds - step);
    }
    QVERIFY(session->state().broadcasting);
    now() = returnedAt + seconds * 1000 - 1;
    QCOMPARE(session->tick(), Outcome::Ignored);
    QVERIFY(session->state().broadcasting);
    now() += 1;
    QCOMPARE(session->tick(), Outcome::Done);
    QVERIFY(!session->state().broadcasting);
    QCOMPARE(CoreHost::calls().last().kind, Call::Stop);
    QCOMPARE(CoreHost::calls().last().type, PA_CMD_FIRE_ALARM);
}

void TestBroadcastSession::optionsLiveInTheSession_data()
{
    // What the operator did before the text broadcast starts; the record
    // carries the play count and the content of the message it ends with.
    QTest::addColumn<QString>("done");
    QTest::addColumn<int>("playCount");
    QTest::addColumn<int>("message");
    QTest::newRow("the third message chosen") << QStringLiteral("select") << 7 << 2;
    QTest::newRow("chosen while a source is on: the editor keeps its text")
            << QStringLiteral("select while on") << 7 << 1;
    QTest::newRow("the panel shown again: its first message, play count 1")
            << QStringLiteral("show again") << 1 << 0;
    QTest::newRow("a message deleted: the first one") << QStringLiteral("delete") << 7 << 0;
    QTest::newRow("a message added: the first one") << QStringLiteral("add") << 7 << 0;
}

void TestBroadcastSession::optionsLiveInTheSession()
{
    QFETCH(QString, done);
    QFETCH(int, playCount);
    QFETCH(int, message);
    auto session = readySession();
    for (const char *content : {"c0", "c1", "c2"})
        session->addMessage(QStringLiteral("t"), QString::fromLatin1(content));
    session->setPlayCount(7);
    session->setCatalogueIndex(PanelConfig::PreRecord, 1);
    session->selectMessage(1);
    if (done == QLatin1String("select")) {
        session->selectMessage(2);
    } else if (done == QLatin1String("select while on")) {
        session->startSource(PA_CMD_MICROPHONE);
        session->selectMessage(2);
        session->stopSource(PA_CMD_MICROPHONE);
    } else if (done == QLatin1String("show again")) {
        session->selectMessage(2);
        const SessionState before = session->state();
        session->initialise();
        // Each show puts something into the editor.
        QVERIFY(session->state().editorChanges > before.editorChanges);
        QCOMPARE(session->state().preRecordIndex, 0);
        // A show also empties the station selection.
        QVERIFY(session->state().selectedStationNames.isEmpty());
        const StationSelection both =
                StationSelection::of(session->config().stations(), [](int) { return true; });
        session->selectStations(both.stationBits, both.names);
    } else if (done == QLatin1String("delete")) {
        session->selectMessage(2);
        QCOMPARE(session->deleteMessage(2), Outcome::Done);
    } else {
        session->selectMessage(2);
        QCOMPARE(session->addMessage(QStringLiteral("t"), QStringLiteral("c3")), Outcome::Done);
    }
    const SessionState state = session->state();
    const QByteArray content = "c" + QByteArray::number(message);
    QCOMPARE(state.editorContent, QString::fromLatin1(content));
    QCOMPARE(state.playCount, playCount);
    CoreHost::calls().clear();
    QCOMPARE(session->startSource(PA_CMD_TEXT), Outcome::Done);
    QCOMPARE(CoreHost::calls().at(0).text, content);
    QCOMPARE(CoreHost::calls().at(0).playCount, playCount);
}

void TestBroadcastSession::volumeWithinItsRange_data()
{
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("sent");
    QTest::newRow("-2") << -2 << 0;
    QTest::newRow("lowest int") << std::numeric_limits<int>::min() << 0;
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("100") << 100 << 100;
    QTest::newRow("101") << 101 << 100;
}

void TestBroadcastSession::volumeWithinItsRange()
{
    QFETCH(int, asked);
    QFETCH(int, sent);
    auto session = readySession();
    QCOMPARE(session->sendVolume(asked), Outcome::Done);
    QCOMPARE(CoreHost::calls().size(), 1);
    QCOMPARE(CoreHost::calls().at(0).type, PA_CMD_VOLUME);
    QCOMPARE(CoreHost::calls().at(0).value, sent);
}

void TestBroadcastSession::noStartWithoutAZoneItShows_data()
{
    // Every zone box is checked (the operator's "all zones" checks the hidden
    // ones too), but the record would carry no zone.
    QTest::addColumn<QString>("situation");
    QTest::newRow("before the panel is filled") << QStringLiteral("unfilled");
    QTest::newRow("only the boxes of no zone") << QStringLiteral("hidden boxes");
    QTest::newRow("the panel hidden") << QStringLiteral("hidden panel");
}

void TestBroadcastSession::noStartWithoutAZoneItShows()
{
    QFETCH(QString, situation);
    std::unique_ptr<BroadcastSession> session;
    if (situation == QLatin1String("unfilled")) {
        session = std::make_unique<BroadcastSession>(CoreHost::config(), 5, [] { return now(); });
        session->setShown(true);
        const StationSelection both =
                StationSelection::of(session->config().stations(), [](int) { return true; });
        session->selectStations(both.stationBits, both.names);
    } else {
        session = readySession();
        session->setZoneChecked(1, false);
        session->setZoneChecked(3, false);
        if (situation == QLatin1String("hidden panel"))
            session->setShown(false);
    }
    for (int box = 1; box <= PA_MAX_ZONES; ++box) {
        if (situation != QLatin1String("hidden boxes") || box > 4)
            session->setZoneChecked(box, true);
    }
    for (int type : sourceTypes)
        QCOMPARE(session->startSource(type), Outcome::NoZone);
    QCOMPARE(session->startMonitoring(), Outcome::NoZone);
    QCOMPARE(session->sendVolume(50), Outcome::NoZone);
    QVERIFY(CoreHost::calls().isEmpty());
}

QTEST_GUILESS_MAIN(TestBroadcastSession)
#include "tst_broadcastsession.moc"
