// The broadcast session of the panel's core, driven as the view drives it,
// with a host that works inside its own calls as Win32 and MFC hosts do: an
// event loop of its own in which the operator goes on pressing buttons, or a
// CloseDialog.
#include "coreblocks.h"

#include "core/broadcastsession.h"
#include "core/commandfields.h"
#include "core/stationselection.h"

#include <QTest>

#include <limits>
#include <memory>

using Call = CoreHost::Call;
using Outcome = BroadcastSession::Outcome;

// The data tables store both enums by meta-type, and this is where Qt's type system learns of
// them.
Q_DECLARE_METATYPE(BroadcastSession::Outcome)
Q_DECLARE_METATYPE(BroadcastSession::OwnStation)

namespace {

// The types startSource() accepts. Monitoring and volume have methods of their own, and a row of
// everyOutcome checks that startSource() ignores the monitoring type.
const int sourceTypes[] = {PA_CMD_FIRE_ALARM, PA_CMD_MICROPHONE, PA_CMD_PRE_RECORD, PA_CMD_BG_MUSIC,
                           PA_CMD_TEXT};

// The sessions' clock in milliseconds. It stands still unless a test moves it, so countdown steps
// can be checked to the exact millisecond without waiting.
qint64 &now()
{
    static qint64 ms = 0;
    return ms;
}

// A shown panel with both stations and zones 1 and 3 chosen.
std::unique_ptr<BroadcastSession> readySession(int seconds = 180)
{
    // The lambda reads the clock anew at each call, so moving now() later moves the session's time
    // too.
    auto session =
            std::make_unique<BroadcastSession>(CoreHost::config(seconds), 5, [] { return now(); });
    session->setShown(true);
    // Has to come before the choices below: it sets the play count to 1 and the pre-record index
    // to 0 and empties the station selection, so a later call would undo them.
    session->initialise();
    session->setPlayCount(1);
    session->setCatalogueIndex(PanelConfig::PreRecord, 0);
    session->setCatalogueIndex(PanelConfig::BgMusic, 0);
    // The predicate accepts each station, so the selection holds the bits and names of S1 and S2.
    const StationSelection both =
            StationSelection::of(session->config().stations(), [](int) { return true; });
    session->selectStations(both.stationBits, both.names);
    // Zones 2 and 4 stay unchecked, which leaves tests a different set to switch to while a source
    // is on.
    session->setZoneChecked(1, true);
    session->setZoneChecked(3, true);
    return session;
}

// Folds the recorded calls into one list of numbers: a start gives its type, a stop the negated
// type, a message report 100 whatever its kind. {2, 100, -3, -2} therefore reads: microphone on, a
// report, monitoring off, microphone off. A volume arrives through the start callback and so
// appears as a plain 5.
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

// Each case builds its own session, but the recorded calls, the hook and the clock are shared, so
// init() and cleanup() reset them around each run. A slot whose name ends in _data fills the table
// that its namesake then runs through, one row at a time, reading the columns with QFETCH.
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
    void everyOutcome_data();
    void everyOutcome();
    void ownStation_data();
    void ownStation();
    void lateTicks_data();
    void lateTicks();
    void stopGoesWhereItsStartWent();
    void buttonCloseTime();
    void volumeWithinItsRange_data();
    void volumeWithinItsRange();
    void noStartWithoutAZoneItShows_data();
    void noStartWithoutAZoneItShows();
};

// Qt Test runs this before each test function and again before each data row. The clock starts at
// 1000, which countdownBeginsWhenTheHostHasTheStart relies on when it expects 1000 + heldMs.
void TestBroadcastSession::init()
{
    CoreHost::calls().clear();
    CoreHost::inside() = nullptr;
    now() = 1000;
}

// The hooks capture locals of the test by reference, and a failed comparison leaves the test
// early; a hook left installed would then refer to variables that no longer exist.
void TestBroadcastSession::cleanup()
{
    CoreHost::inside() = nullptr;
}

void TestBroadcastSession::stopAskedInsideTheStartWaitsForIt()
{
    // The host's start callback runs an event loop of its own; meanwhile the
    // operator presses the fire alarm's stop.
    auto session = readySession();
    // Neither this value nor Ignored below is what the test expects, so a hook that never ran
    // cannot pass unnoticed.
    int callsWhileInside = -1;
    Outcome stopped = Outcome::Ignored;
    CoreHost::inside() = [&](const Call &call) {
        if (call.kind != Call::Start)
            return;
        // Removed before it acts, so that it works only once.
        CoreHost::inside() = nullptr;
        // Done means that the session has accepted the stop; the host hears of it only after its
        // start callback has returned.
        stopped = session->stopSource(PA_CMD_FIRE_ALARM);
        callsWhileInside = CoreHost::calls().size();
    };
    // The outcome is that of the start itself, even though the source is off again by the time
    // this returns.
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
    // A stop repeats the start's mask and zone bits, but its value is 0 instead of the fire
    // alarm's own value.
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
        // The hook stays installed while the queued starts go out. Without the check on the type,
        // the microphone's and monitoring's starts would run these actions again.
        if (call.kind != Call::Start || call.type != PA_CMD_FIRE_ALARM)
            return;
        session->stopSource(PA_CMD_FIRE_ALARM);
        session->startSource(PA_CMD_MICROPHONE);
        session->startMonitoring();
        // A refused volume is not kept for later either: no 5 turns up in the list of calls below.
        // A comparison that fails in here leaves only the lambda, but the failure still counts for
        // the test.
        QCOMPARE(session->sendVolume(40), Outcome::Ignored);
        QCOMPARE(CoreHost::calls().size(), 1);
    };
    session->startSource(PA_CMD_FIRE_ALARM);
    // The fire alarm's start (6) returns first, then the three accepted actions follow in the
    // order they were asked for: its stop (-6), the microphone (2) and monitoring (3).
    QCOMPARE(kinds(), (QList<int>{6, -6, 2, 3}));
    for (const Call &call : CoreHost::calls())
        QVERIFY(call.unchangedWhileCalled);
    // Monitoring is not a source: it runs beside the microphone, so both flags are set at once.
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
        // Asked while the host still holds the start, the close takes effect at once for the
        // session, but the stop it owes waits until that call has returned.
        closedInside = session->shutDown();
    };
    // The outer start reports the close that happened within it, not its own success.
    QCOMPARE(session->startSource(PA_CMD_FIRE_ALARM), Outcome::Closed);
    QVERIFY(closedInside);
    // No 2 and no -2: the microphone was accepted but still waiting, and the close dropped it.
    QCOMPARE(kinds(), (QList<int>{6, -6}));
    QVERIFY(CoreHost::calls().at(0).unchangedWhileCalled);
    QCOMPARE(session->startSource(PA_CMD_TEXT), Outcome::Closed);
    // Still the two calls from before, so the text start on the closed session reached nobody.
    QCOMPARE(CoreHost::calls().size(), 2);
}

void TestBroadcastSession::reportsWaitingAtCloseGoBeforeTheStops()
{
    auto session = readySession();
    // Monitoring is on beforehand, so that the close owes two stops; its own start is cleared from
    // the list to leave only what follows.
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
    // The microphone's start, the report that waited behind it, then the stops, monitoring's
    // before the source's. Dropping the report at the close would leave the host without a message
    // the operator was told had been added.
    QCOMPARE(kinds(), (QList<int>{2, 100, -3, -2}));
    QCOMPARE(CoreHost::calls().at(1).kind, Call::Added);
    // The first message a session adds gets the id 1.
    QCOMPARE(CoreHost::calls().at(1).messageId, 1);
}

void TestBroadcastSession::noStaleCountdown()
{
    // A countdown belongs to its source: stopped, it never fires, and a
    // volume set afterwards starts none.
    auto session = readySession(3);
    session->startSource(PA_CMD_MICROPHONE);
    // One of the three steps is due after 1.5 s, so the countdown is visibly under way when the
    // source is stopped.
    now() += 1500;
    QCOMPARE(session->tick(), Outcome::Done);
    session->stopSource(PA_CMD_MICROPHONE);
    QCOMPARE(session->sendVolume(30), Outcome::Done);
    // -1 stands for no step to wait for.
    QCOMPARE(session->state().nextStepInMs, qint64(-1));
    // Ten minutes, far beyond the 3 s count: a countdown left running by the stop or begun by the
    // volume would show here.
    now() += 600000;
    QCOMPARE(session->tick(), Outcome::Ignored);
    QCOMPARE(kinds(), (QList<int>{2, -2, 5}));
}

// value is what the start carries to the host: the item's id for the two catalogues (11 and 21,
// both at index 0), a fixed value for the other sources.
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
    // The second round shows that a source ended by its countdown leaves nothing behind that
    // hinders or shortens the next start.
    for (int round = 0; round < 2; ++round) {
        CoreHost::calls().clear();
        QCOMPARE(session->startSource(type), Outcome::Done);
        // A copy of the state at this moment; later actions do not change it.
        const SessionState on = session->state();
        QCOMPARE(on.runningSource, type);
        QVERIFY(on.broadcasting);
        QCOMPARE(on.remainingSeconds, 3);
        QCOMPARE(on.nextStepInMs, qint64(1000));
        // All three steps fall due together, and a single tick takes them and sends the one stop.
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
        // Time passing after the stop must not bring a second one.
        now() += 10000;
        QCOMPARE(session->tick(), Outcome::Ignored);
        QCOMPARE(CoreHost::calls().size(), 2);
    }
    // The record still carries the source's type; without a zone nothing of
    // it starts again.
    session->setZoneChecked(1, false);
    // With zones 1 and 3 unchecked, no zone is left in the selection.
    session->setZoneChecked(3, false);
    CoreHost::calls().clear();
    QCOMPARE(session->startSource(type), Outcome::NoZone);
    // A volume is sent to zones as a start is, so it is refused for the same reason.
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
    // The clock goes from 1000 to 3000 inside the call, so the steps are due at 4000 and 5000 and
    // the stop at 6000.
    QTest::newRow("the host keeps the start 2 s") << 3 << 2000 << false;
    // Counted from the press, this one would already be over when the host gives the call back.
    QTest::newRow("the host keeps the start 2 s, a count of 1") << 1 << 2000 << false;
    // Pressed at 1100, the fire alarm reaches the host only at 4000, once monitoring's start has
    // returned; its two seconds end at 6000.
    QTest::newRow("the start waits behind a call of 3 s") << 2 << 3000 << true;
    // Here the host has the start at 2000 and the first step is due at 3000; counted from the
    // press it would come at 2100.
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
    // In the rows with monitoring this runs twice: first for monitoring's start, where time
    // passes, then for the fire alarm's, where only the moment is noted.
    CoreHost::inside() = [&](const Call &call) {
        if (call.kind != Call::Start)
            return;
        if (!behindMonitoring || call.type == PA_CMD_MONITOR) {
            if (behindMonitoring) {
                now() += 100;
                // Accepted, but queued behind the call in progress.
                pressed = session->startSource(PA_CMD_FIRE_ALARM);
                // No step while it waits.
                QCOMPARE(session->state().nextStepInMs, qint64(-1));
                // Makes up the rest, so that the host holds the call for heldMs in all, including
                // the 100 ms before the press.
                now() += heldMs - 100;
            } else {
                now() += heldMs;
            }
            // However much time has passed in here, no countdown exists yet that a tick could
            // advance.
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
    // Holds for both sorts of row: the fire alarm's start takes no time of its own when it has
    // waited behind monitoring's.
    QCOMPARE(returnedAt, qint64(1000 + heldMs));
    QCOMPARE(session->state().remainingSeconds, seconds);
    QCOMPARE(session->state().nextStepInMs, qint64(1000));
    // Each step is probed 1 ms before it is due and again at the exact moment. With a count of 1
    // the loop does not run and only the final step below is checked.
    for (int step = 1; step < seconds; ++step) {
        now() = returnedAt + step * 1000 - 1;
        QCOMPARE(session->tick(), Outcome::Ignored);
        now() += 1;
        QCOMPARE(session->tick(), Outcome::Done);
        QCOMPARE(session->state().remainingSeconds, seconds - step);
    }
    QVERIFY(session->state().broadcasting);
    // The same probe for the last step. With a count of 3 the source is still on 2999 ms after the
    // host had the start and off at 3000.
    now() = returnedAt + seconds * 1000 - 1;
    QCOMPARE(session->tick(), Outcome::Ignored);
    QVERIFY(session->state().broadcasting);
    now() += 1;
    QCOMPARE(session->tick(), Outcome::Done);
    QVERIFY(!session->state().broadcasting);
    QCOMPARE(CoreHost::calls().last().kind, Call::Stop);
    QCOMPARE(CoreHost::calls().last().type, PA_CMD_FIRE_ALARM);
}

// message is the row whose content the text start must carry: row 2 stands for the content c2.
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
    // Rows 0 to 2 get contents that name their own row, so the text sent tells which message was
    // in the editor.
    for (const char *content : {"c0", "c1", "c2"})
        session->addMessage(QStringLiteral("t"), QString::fromLatin1(content));
    session->setPlayCount(7);
    // Moved off 0 so that the reset by a new show can be seen.
    session->setCatalogueIndex(PanelConfig::PreRecord, 1);
    // The row that the choice made while a source is on must leave in place.
    session->selectMessage(1);
    if (done == QLatin1String("select")) {
        session->selectMessage(2);
    } else if (done == QLatin1String("select while on")) {
        session->startSource(PA_CMD_MICROPHONE);
        // Has no effect while the microphone is on, so the editor still holds c1 after the stop.
        session->selectMessage(2);
        session->stopSource(PA_CMD_MICROPHONE);
    } else if (done == QLatin1String("show again")) {
        session->selectMessage(2);
        // Keeps the old count of editor changes to compare with.
        const SessionState before = session->state();
        session->initialise();
        // Each show puts something into the editor.
        QVERIFY(session->state().editorChanges > before.editorChanges);
        QCOMPARE(session->state().preRecordIndex, 0);
        // A show also empties the station selection.
        QVERIFY(session->state().selectedStationNames.isEmpty());
        const StationSelection both =
                StationSelection::of(session->config().stations(), [](int) { return true; });
        // Without this the start below would end in NoStation. The zones need no such repair:
        // their checks survive initialise().
        session->selectStations(both.stationBits, both.names);
    } else if (done == QLatin1String("delete")) {
        session->selectMessage(2);
        // Takes a row, not an id. The deleted row is the chosen one, and the choice falls back to
        // row 0 instead of its neighbour.
        QCOMPARE(session->deleteMessage(2), Outcome::Done);
    } else {
        session->selectMessage(2);
        // The new message joins the list, but the editor goes to the first message, not to the new
        // one.
        QCOMPARE(session->addMessage(QStringLiteral("t"), QStringLiteral("c3")), Outcome::Done);
    }
    const SessionState state = session->state();
    const QByteArray content = "c" + QByteArray::number(message);
    QCOMPARE(state.editorContent, QString::fromLatin1(content));
    QCOMPARE(state.playCount, playCount);
    // The messages added above were reported to the host as well; cleared, the first entry is the
    // text start.
    CoreHost::calls().clear();
    QCOMPARE(session->startSource(PA_CMD_TEXT), Outcome::Done);
    QCOMPARE(CoreHost::calls().at(0).text, content);
    QCOMPARE(CoreHost::calls().at(0).playCount, playCount);
}

void TestBroadcastSession::everyOutcome_data()
{
    // situation: what was done before; action: the one whose outcome counts.
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("action");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<int>("calls"); // host calls the action makes
    // Turns the literals into the exact column types, which Qt Test checks when a row is filled.
    const auto row = [](const char *name, const char *situation, const char *action,
                        Outcome outcome, int calls) {
        QTest::newRow(name) << QString::fromLatin1(situation) << QString::fromLatin1(action)
                            << outcome << calls;
    };
    row("a start", "ready", "start microphone", Outcome::Done, 1);
    row("a stop", "microphone on", "stop microphone", Outcome::Done, 1);
    row("monitoring", "ready", "start monitoring", Outcome::Done, 1);
    row("a volume", "ready", "volume", Outcome::Done, 1);
    row("a second source", "microphone on", "start fire alarm", Outcome::Ignored, 0);
    row("a stop of another source", "microphone on", "stop fire alarm", Outcome::Ignored, 0);
    row("a stop with none on", "ready", "stop microphone", Outcome::Ignored, 0);
    row("a type that is no source", "ready", "start monitoring type", Outcome::Ignored, 0);
    row("monitoring twice", "monitoring on", "start monitoring", Outcome::Ignored, 0);
    row("monitoring off twice", "ready", "stop monitoring", Outcome::Ignored, 0);
    row("a volume while a source is on", "microphone on", "volume", Outcome::Ignored, 0);
    // The list has two items, so index 5 points past its end; the start is ignored and nothing is
    // sent.
    row("a catalogue index out of range", "catalogue index 5", "start pre-record", Outcome::Ignored,
        0);
    row("no catalogue item chosen", "catalogue index -1", "start pre-record", Outcome::Ignored, 0);
    row("a change of a message that is not there", "ready", "modify unknown", Outcome::Ignored, 0);
    row("a deletion of a row that is not there", "ready", "delete row 9", Outcome::Ignored, 0);
    row("a tick with no countdown", "ready", "tick", Outcome::Ignored, 0);
    row("a start without a station", "no station", "start microphone", Outcome::NoStation, 0);
    row("monitoring without a station", "no station", "start monitoring", Outcome::NoStation, 0);
    row("a start without a zone", "no zone", "start text", Outcome::NoZone, 0);
    row("a volume without a zone", "no zone", "volume", Outcome::NoZone, 0);
    // A stop uses the record of its start, so it goes out although the current selection would
    // allow no start.
    row("a stop after the zones were cleared", "microphone on, no zone", "stop microphone",
        Outcome::Done, 1);
    // Monitoring keeps its start's record in the same way.
    row("monitoring's stop after the zones were cleared", "monitoring on, no zone",
        "stop monitoring", Outcome::Done, 1);
    row("a start on a closed panel", "closed", "start microphone", Outcome::Closed, 0);
    row("a tick on a closed panel", "closed", "tick", Outcome::Closed, 0);
    row("a message on a closed panel", "closed", "add message", Outcome::Closed, 0);
    // Two calls: the start, and the stop that the close sends for it.
    row("closed inside the start", "host closes inside", "start microphone", Outcome::Closed, 2);
    // One call only: destroying the session sends no stop, unlike shutDown().
    row("deleted inside the start", "host deletes inside", "start microphone", Outcome::Gone, 1);
    row("deleted inside a message report", "host deletes inside", "add message", Outcome::Gone, 1);
}

void TestBroadcastSession::everyOutcome()
{
    QFETCH(QString, situation);
    QFETCH(QString, action);
    QFETCH(Outcome, outcome);
    QFETCH(int, calls);
    std::unique_ptr<BroadcastSession> session = readySession();
    // Leaves exactly one message, so row 9 and id 77 used below refer to nothing.
    session->addMessage(QStringLiteral("t"), QStringLiteral("c"));
    // A situation may combine two parts, such as "microphone on, no zone", hence the tests on the
    // beginning and the end of the text. The source has to start before the zones are cleared, or
    // it would be refused.
    if (situation.startsWith(QLatin1String("microphone on")))
        session->startSource(PA_CMD_MICROPHONE);
    if (situation.startsWith(QLatin1String("monitoring on")))
        session->startMonitoring();
    if (situation.endsWith(QLatin1String("no zone"))) {
        session->setZoneChecked(1, false);
        session->setZoneChecked(3, false);
    }
    if (situation == QLatin1String("no station"))
        session->selectStations(QByteArray(), QStringList());
    if (situation == QLatin1String("catalogue index 5"))
        session->setCatalogueIndex(PanelConfig::PreRecord, 5);
    if (situation == QLatin1String("catalogue index -1"))
        session->setCatalogueIndex(PanelConfig::PreRecord, -1);
    if (situation == QLatin1String("closed"))
        session->shutDown();
    // Installed after the preparation, so that it acts inside the action whose outcome is checked.
    if (situation == QLatin1String("host closes inside")) {
        CoreHost::inside() = [&](const Call &) {
            // The hook does not look at the kind of call, so without this the stop sent by the
            // close would run it again.
            CoreHost::inside() = nullptr;
            session->shutDown();
        };
    }
    if (situation == QLatin1String("host deletes inside")) {
        CoreHost::inside() = [&](const Call &) {
            CoreHost::inside() = nullptr;
            // Destroys the session while one of its own methods is still running. That method must
            // notice and return Gone without touching its members again.
            session.reset();
        };
    }
    // Calls made by the preparation do not count.
    CoreHost::calls().clear();

    Outcome got = Outcome::Done;
    if (action == QLatin1String("start microphone"))
        got = session->startSource(PA_CMD_MICROPHONE);
    else if (action == QLatin1String("stop microphone"))
        got = session->stopSource(PA_CMD_MICROPHONE);
    else if (action == QLatin1String("start fire alarm"))
        got = session->startSource(PA_CMD_FIRE_ALARM);
    else if (action == QLatin1String("stop fire alarm"))
        got = session->stopSource(PA_CMD_FIRE_ALARM);
    else if (action == QLatin1String("start text"))
        got = session->startSource(PA_CMD_TEXT);
    else if (action == QLatin1String("start pre-record"))
        got = session->startSource(PA_CMD_PRE_RECORD);
    else if (action == QLatin1String("start monitoring type"))
        got = session->startSource(PA_CMD_MONITOR);
    else if (action == QLatin1String("start monitoring"))
        got = session->startMonitoring();
    else if (action == QLatin1String("stop monitoring"))
        got = session->stopMonitoring();
    else if (action == QLatin1String("volume"))
        got = session->sendVolume(50);
    else if (action == QLatin1String("modify unknown"))
        got = session->modifyMessage(77, QStringLiteral("t"), QStringLiteral("c"));
    else if (action == QLatin1String("delete row 9"))
        got = session->deleteMessage(9);
    else if (action == QLatin1String("add message"))
        got = session->addMessage(QStringLiteral("t2"), QStringLiteral("c2"));
    else if (action == QLatin1String("tick"))
        got = session->tick();
    else
        QFAIL("unknown action");
    QCOMPARE(got, outcome);
    QCOMPARE(CoreHost::calls().size(), calls);
    // The pointer is empty only if the hook really ran and destroyed the session.
    if (outcome == Outcome::Gone)
        QVERIFY(!session);
}

void TestBroadcastSession::ownStation_data()
{
    // A panel fixed to the station of group G9: the stations' groups and
    // numbers, what it found, the number it stands for, the station bits.
    QTest::addColumn<QList<int>>("numbers");
    // The position in numbers of the one station put into G9; the others are in G1.
    QTest::addColumn<int>("ownIndex"); // the station of group G9, -1 for none
    QTest::addColumn<bool>("locked");
    QTest::addColumn<BroadcastSession::OwnStation>("kind");
    QTest::addColumn<int>("taken");
    QTest::addColumn<bool>("logged");
    QTest::addColumn<Outcome>("start");
    using Own = BroadcastSession::OwnStation;
    // A station of G9 exists, but without the lock it is not looked for and the operator has to
    // choose.
    QTest::newRow("not fixed") << QList<int>{1, 2} << 1 << false << Own::Free << 0 << false
                               << Outcome::NoStation;
    QTest::newRow("found") << QList<int>{1, 3} << 1 << true << Own::Found << 3 << false
                           << Outcome::Done;
    QTest::newRow("no stations") << QList<int>{} << -1 << true << Own::NoStations << 0 << false
                                 << Outcome::NoStation;
    // The bits come from number 2, yet no station name is selected and the start is refused.
    QTest::newRow("not found: the first station's number")
            << QList<int>{2, 3} << -1 << true << Own::NotFound << 2 << true << Outcome::NoStation;
    // Here the station of G9 exists and gives its name; only its number 0 is replaced by the first
    // station's 4, so the start goes out.
    QTest::newRow("number below one: the first station's number")
            << QList<int>{4, 0} << 1 << true << Own::NumberBelowOne << 4 << true << Outcome::Done;
    // The opposite case: the name is selected, but a number one above the limit yields no bit to
    // send to.
    QTest::newRow("number too high: no station bit")
            << QList<int>{1, PA_MAX_STATION_NO + 1} << 1 << true << Own::NumberTooHigh << 0 << true
            << Outcome::NoStation;
    // The limit itself still counts as found.
    QTest::newRow("the highest number a command carries")
            << QList<int>{1, PA_MAX_STATION_NO} << 1 << true << Own::Found << PA_MAX_STATION_NO
            << false << Outcome::Done;
}

void TestBroadcastSession::ownStation()
{
    QFETCH(QList<int>, numbers);
    QFETCH(int, ownIndex);
    QFETCH(bool, locked);
    QFETCH(BroadcastSession::OwnStation, kind);
    QFETCH(int, taken);
    QFETCH(bool, logged);
    QFETCH(Outcome, start);
    BroadcastSession session(
            CoreHost::config(
                    180,
                    [&](StationConfigBlock &stations, ZoneConfigBlock &, AudioConfigBlock &audio) {
                        // Replaces the default of two stations; the row without stations sets the
                        // count to 0.
                        stations.stationCount = numbers.size();
                        for (int i = 0; i < numbers.size(); ++i) {
                            stations.stations[i].stationNo = numbers.at(i);
                            std::strcpy(stations.stations[i].groupNo, i == ownIndex ? "G9" : "G1");
                        }
                        audio.stationLock = locked ? 1 : 0;
                        std::strcpy(audio.groupNo, "G9");
                    }),
            5, [] { return now(); });
    session.setShown(true);
    // The report says how the panel found its station. Only the three cases with an unusable
    // number or a missing group come with a line for the log.
    const BroadcastSession::OwnStationReport report = session.initialise();
    QCOMPARE(report.kind, kind);
    QCOMPARE(report.taken, taken);
    QCOMPARE(!report.logLine.isEmpty(), logged);
    const SessionState state = session.state();
    // With taken at 0 this compares against the bits for no station at all.
    QCOMPARE(state.stationBits, CommandFields::ownStationBits(taken));
    // The name of the station of the group, when there is one.
    QCOMPARE(state.selectedStationNames.size(), locked && ownIndex >= 0 ? 1 : 0);
    // A checked zone makes sure that a refusal below is about the station and not about a missing
    // zone.
    session.setZoneChecked(1, true);
    QCOMPARE(session.startSource(PA_CMD_MICROPHONE), start);
    if (start == Outcome::Done) {
        QCOMPARE(CoreHost::calls().size(), 1);
        // The text may fill the record's field up to the terminating zero, hence the size less
        // one.
        QCOMPARE(CoreHost::calls().at(0).stationHex,
                 CommandFields::stationHexText(CommandFields::ownStationBits(taken),
                                               int(sizeof(PaCommand::stationHex)) - 1));
    } else {
        QVERIFY(CoreHost::calls().isEmpty());
    }
}

void TestBroadcastSession::lateTicks_data()
{
    // The ticks come late by lateMs each (the timer fires late, the host held
    // the thread): each step still comes its whole seconds after the start,
    // and the source stops at the count's end, not later.
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("tickEveryMs");
    QTest::addColumn<int>("lastTickAtMs"); // the tick that stops it, from the start
    QTest::newRow("on time") << 5 << 1000 << 5000;
    // Ticks at 1100, 2200, 3300, 4400 and 5500 each find one more step due, and the fifth step
    // ends the source. Counting a second from each tick instead would let the delays add up.
    QTest::newRow("every 1.1 s") << 5 << 1100 << 5500;
    // The first tick takes two steps and leaves 3 seconds; the second finds the fifth step due and
    // stops the source.
    QTest::newRow("every 2.5 s: two steps at once") << 5 << 2500 << 5000;
    // All five steps are overdue at the only tick, which still sends just one stop.
    QTest::newRow("one tick 10 s late") << 5 << 10000 << 10000;
    // Even an empty count lasts until the first step, a whole second after the start.
    QTest::newRow("a count of 0 stops on the first step") << 0 << 1000 << 1000;
    QTest::newRow("a negative count too") << -7 << 1000 << 1000;
}

void TestBroadcastSession::lateTicks()
{
    QFETCH(int, seconds);
    QFETCH(int, tickEveryMs);
    QFETCH(int, lastTickAtMs);
    auto session = readySession(seconds);
    const qint64 start = now();
    QCOMPARE(session->startSource(PA_CMD_MICROPHONE), Outcome::Done);
    int shown = seconds;
    while (session->state().broadcasting) {
        now() += tickEveryMs;
        // Also keeps the loop finite: a source that fails to stop in time ends the test here.
        QVERIFY(now() - start <= lastTickAtMs);
        const Outcome ticked = session->tick();
        QCOMPARE(ticked, Outcome::Done);
        // Whole seconds since the start; 2500 ms make 2 steps, so a count of 5 must show 3.
        const qint64 dueSteps = (now() - start) / 1000;
        const SessionState state = session->state();
        if (state.broadcasting) {
            QCOMPARE(state.remainingSeconds, seconds - int(dueSteps));
            // Each tick in the table is at least a second after the last, so the number shown has
            // to fall every time.
            QVERIFY(state.remainingSeconds < shown);
            shown = state.remainingSeconds;
            // The next step is due a whole second after the start.
            QCOMPARE(state.nextStepInMs, (dueSteps + 1) * 1000 - (now() - start));
        }
    }
    QCOMPARE(now() - start, qint64(lastTickAtMs));
    QCOMPARE(kinds(), (QList<int>{2, -2}));
}

void TestBroadcastSession::stopGoesWhereItsStartWent()
{
    // The operator changes stations and zones while the source is on; its
    // stop, whether the operator's or the countdown's, goes to where the
    // start went, with the start's record and value 0.
    for (bool byCountdown : {false, true}) {
        // init() does not run between the two rounds of this loop, so the first round's calls are
        // removed here.
        CoreHost::calls().clear();
        auto session = readySession(2);
        session->setPlayCount(4);
        session->startSource(PA_CMD_FIRE_ALARM);
        // From here on each choice differs from what the start captured: the zones become 2 and 3,
        // the stations S1 alone and the play count 9.
        session->setZoneChecked(1, false);
        session->setZoneChecked(2, true);
        session->selectStations("1", {QStringLiteral("S1")});
        session->setPlayCount(9);
        if (byCountdown) {
            // Both steps of the 2 s count at once, so the stop comes from the tick.
            now() += 2000;
            QCOMPARE(session->tick(), Outcome::Done);
        } else {
            QCOMPARE(session->stopSource(PA_CMD_FIRE_ALARM), Outcome::Done);
        }
        QCOMPARE(kinds(), (QList<int>{6, -6}));
        const Call &start = CoreHost::calls().at(0);
        const Call &stop = CoreHost::calls().at(1);
        QCOMPARE(stop.mask, start.mask);
        QCOMPARE(stop.zoneBits, start.zoneBits);
        QCOMPARE(stop.stationHex, start.stationHex);
        // The start's 4, not the 9 set while the source was on.
        QCOMPARE(stop.playCount, 4);
        QCOMPARE(stop.value, 0);
    }
}

// The button close time is a second clock beside the countdown, advanced by tickButtonClose()
// instead of tick().
void TestBroadcastSession::buttonCloseTime()
{
    // It runs for the configured 2 s from the host's having the start, and
    // stops at its end whether or not the source is still on.
    auto session = readySession(10);
    QVERIFY(!session->state().buttonCloseRunning);
    session->startSource(PA_CMD_MICROPHONE);
    QVERIFY(session->state().buttonCloseRunning);
    // One millisecond short of the 2 s, then exactly at their end.
    now() += 1999;
    session->tickButtonClose();
    QVERIFY(session->state().buttonCloseRunning);
    now() += 1;
    session->tickButtonClose();
    QVERIFY(!session->state().buttonCloseRunning);
    // A count of 10 s outlasts the button close time, whose end must not stop the source.
    QVERIFY(session->state().broadcasting);
    // A volume has none.
    session->stopSource(PA_CMD_MICROPHONE);
    session->sendVolume(20);
    QVERIFY(!session->state().buttonCloseRunning);
}

void TestBroadcastSession::volumeWithinItsRange_data()
{
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("sent");
    QTest::newRow("-2") << -2 << 0;
    // The extreme value has to be limited by comparison; arithmetic such as negating it would
    // overflow.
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
    // A volume out of range is brought to the nearest limit and sent, not refused.
    QCOMPARE(session->sendVolume(asked), Outcome::Done);
    QCOMPARE(CoreHost::calls().size(), 1);
    // The entry comes from the start callback, which carries volumes too.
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
        // initialise() is left out on purpose: the boxes are checked on a session that has not
        // been filled yet.
        session = std::make_unique<BroadcastSession>(CoreHost::config(), 5, [] { return now(); });
        session->setShown(true);
        const StationSelection both =
                StationSelection::of(session->config().stations(), [](int) { return true; });
        // With both stations chosen, a refusal can only be about the zones.
        session->selectStations(both.stationBits, both.names);
    } else {
        session = readySession();
        // Clears the two zones readySession() checked, so that the loop below alone decides which
        // boxes are on.
        session->setZoneChecked(1, false);
        session->setZoneChecked(3, false);
        if (situation == QLatin1String("hidden panel"))
            session->setShown(false);
    }
    for (int box = 1; box <= PA_MAX_ZONES; ++box) {
        // The configuration has zones 1 to 4. For the hidden boxes only those above 4 are checked,
        // which belong to no zone; in the other situations all boxes are checked.
        if (situation != QLatin1String("hidden boxes") || box > 4)
            session->setZoneChecked(box, true);
    }
    // A refused start leaves the session as it was, so the one session can be asked for each type
    // in turn.
    for (int type : sourceTypes)
        QCOMPARE(session->startSource(type), Outcome::NoZone);
    QCOMPARE(session->startMonitoring(), Outcome::NoZone);
    QCOMPARE(session->sendVolume(50), Outcome::NoZone);
    QVERIFY(CoreHost::calls().isEmpty());
}

// The session needs no widgets, so a core application without a display connection is enough to
// run these tests.
QTEST_GUILESS_MAIN(TestBroadcastSession)
#include "tst_broadcastsession.moc"
