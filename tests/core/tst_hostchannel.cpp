// The channel through which a panel's records reach the host: what waits
// while a call is with the host and in which order it goes, what closing
// sends, the records a host holds, and a host that deletes the panel.
#include "coreblocks.h"

#include "core/hostchannel.h"

#include <QTest>

#include <memory>

using Call = CoreHost::Call;
using HostCall = HostChannel::Call;

namespace {

PaCommand record(int type, int value)
{
    PaCommand command = {};
    command.type = type;
    command.value = value;
    command.zoneBits = type * 16 + value;
    return command;
}

SelectionMask mask(unsigned char zones)
{
    SelectionMask m = {};
    m.bytes[PA_SELECTION_MASK_ZONE_BYTE] = zones;
    return m;
}

PAInfo message(int32_t id)
{
    PAInfo info = {};
    info.id = id;
    return info;
}

// Each call as the host saw it: "+type/value", "-type/value" or "m<id>".
QStringList seen()
{
    QStringList result;
    for (const Call &call : CoreHost::calls()) {
        if (call.kind == Call::Start || call.kind == Call::Stop)
            result << QStringLiteral("%1%2/%3")
                              .arg(call.kind == Call::Start ? '+' : '-')
                              .arg(call.type)
                              .arg(call.value);
        else
            result << QStringLiteral("m%1").arg(call.messageId);
    }
    return result;
}

} // namespace

class TestHostChannel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void sentInsideACallWaits_data();
    void sentInsideACallWaits();
    void returnedRunsOnceTheHostHasIt();
    void callsOnTheStack();
    void closeSendsReportsThenStops_data();
    void closeSendsReportsThenStops();
    void stopWhileItsStartIsHeld();
    void nullFunctionsAreSkipped();
    void deletedInsideACall_data();
    void deletedInsideACall();

private:
    PanelConfig config;
};

void TestHostChannel::init()
{
    CoreHost::calls().clear();
    CoreHost::inside() = nullptr;
    config = CoreHost::config();
}

void TestHostChannel::cleanup()
{
    CoreHost::inside() = nullptr;
}

void TestHostChannel::sentInsideACallWaits_data()
{
    // What the panel sends inside the host's first call (a start of source
    // 2): it waits, in order, until that call has returned, also what it
    // sends inside the calls that follow.
    QTest::addColumn<QString>("inside");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("a stop") << "stop" << QStringList{"+2/1", "-2/0"};
    QTest::newRow("a stop and a new start") << "stop, start" << QStringList{"+2/1", "-2/0", "+6/1"};
    QTest::newRow("a report, then monitoring")
            << "message, monitoring" << QStringList{"+2/1", "m7", "+3/1"};
    QTest::newRow("a stop that sends again from inside its own call")
            << "stop, then from the stop a report" << QStringList{"+2/1", "-2/0", "m7"};
}

void TestHostChannel::sentInsideACallWaits()
{
    QFETCH(QString, inside);
    QFETCH(QStringList, expected);
    HostChannel channel(config, 5);
    int callsWhileInside = -1;
    CoreHost::inside() = [&](const Call &call) {
        if (call.kind == Call::Stop && inside.contains(QLatin1String("from the stop"))) {
            CoreHost::inside() = nullptr;
            QCOMPARE(channel.message(HostChannel::Added, message(7)), HostCall::Done);
            QCOMPARE(CoreHost::calls().size(), 2);
            return;
        }
        if (call.kind != Call::Start || call.type != 2)
            return;
        if (inside.startsWith(QLatin1String("stop")))
            QCOMPARE(channel.command(false, mask(1), record(2, 0)), HostCall::Done);
        if (inside.contains(QLatin1String("start")))
            QCOMPARE(channel.command(true, mask(2), record(6, 1)), HostCall::Done);
        if (inside.startsWith(QLatin1String("message")))
            QCOMPARE(channel.message(HostChannel::Added, message(7)), HostCall::Done);
        if (inside.contains(QLatin1String("monitoring")))
            QCOMPARE(channel.command(true, mask(1), record(3, 1)), HostCall::Done);
        callsWhileInside = CoreHost::calls().size();
    };
    QCOMPARE(channel.command(true, mask(1), record(2, 1)), HostCall::Done);
    QCOMPARE(callsWhileInside, 1);
    QCOMPARE(seen(), expected);
    for (const Call &call : CoreHost::calls())
        QVERIFY(call.unchangedWhileCalled);
}

void TestHostChannel::returnedRunsOnceTheHostHasIt()
{
    // A start that waits behind another call: its returned() runs when its
    // own call has returned, not when it was asked for; a start the host
    // closed the panel inside has none.
    HostChannel channel(config, 5);
    QStringList order;
    CoreHost::inside() = [&](const Call &call) {
        order << QStringLiteral("host %1").arg(call.type);
        if (call.type == 3)
            channel.command(true, mask(1), record(2, 1), [&] { order << QStringLiteral("2 on"); });
    };
    channel.command(true, mask(1), record(3, 1), [&] { order << QStringLiteral("3 on"); });
    QCOMPARE(order, (QStringList{"host 3", "3 on", "host 2", "2 on"}));

    order.clear();
    CoreHost::inside() = [&](const Call &) {
        CoreHost::inside() = nullptr;
        channel.close();
    };
    QCOMPARE(channel.command(true, mask(1), record(6, 1), [&] { order << QStringLiteral("6 on"); }),
             HostCall::Closed);
    QVERIFY(order.isEmpty());
}

void TestHostChannel::callsOnTheStack()
{
    // The panel's host calls: on the stack while the host has them, queued
    // ones each on their own after the one they waited for, one inside
    // another only when the host closes the panel in there; callEnded runs
    // after each.
    HostChannel channel(config, 5);
    QList<bool> callingAtEnd;
    channel.setCallEnded([&] { callingAtEnd << channel.isCalling(); });
    QVERIFY(!channel.isCalling());
    CoreHost::inside() = [&](const Call &call) {
        QVERIFY(channel.isCalling());
        if (call.type == 2 && call.kind == Call::Start) {
            channel.command(true, mask(1), record(3, 1));
            channel.message(HostChannel::Added, message(1));
        }
    };
    channel.command(true, mask(1), record(2, 1));
    QCOMPARE(CoreHost::calls().size(), 3);
    QCOMPARE(callingAtEnd, (QList<bool>{false, false, false}));
    // Closing inside a call sends the stops from inside it: they end with
    // that call still on the stack.
    callingAtEnd.clear();
    CoreHost::inside() = [&](const Call &) {
        CoreHost::inside() = nullptr;
        channel.close();
    };
    channel.message(HostChannel::Added, message(2));
    QCOMPARE(callingAtEnd, (QList<bool>{true, true, false}));
    QVERIFY(!channel.isCalling());
}

void TestHostChannel::closeSendsReportsThenStops_data()
{
    // Before close, the host heard the starts of source 2 and monitoring
    // (and, in some rows, more); inside a call then waiting: what the row
    // says. Closing sends the waiting reports, then the stops of what the
    // host heard start, monitoring first, each with its start's record and
    // mask and value 0; no waiting start or stop goes out.
    QTest::addColumn<QString>("waiting");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("nothing waits") << "" << QStringList{"-3/0", "-2/0"};
    QTest::newRow("a report waits") << "message" << QStringList{"m9", "-3/0", "-2/0"};
    QTest::newRow("a new start waits: never sent") << "start" << QStringList{"-3/0", "-2/0"};
    QTest::newRow("the source's stop waits: sent once, as the closing stop")
            << "stop" << QStringList{"-3/0", "-2/0"};
}

void TestHostChannel::closeSendsReportsThenStops()
{
    QFETCH(QString, waiting);
    QFETCH(QStringList, expected);
    HostChannel channel(config, 5);
    channel.command(true, mask(1), record(2, 1));
    channel.command(true, mask(4), record(3, 1));
    // A volume is no source: it has no stop.
    channel.command(true, mask(4), record(5, 40));
    QCOMPARE(CoreHost::calls().size(), 3);
    CoreHost::inside() = [&](const Call &) {
        CoreHost::inside() = nullptr;
        if (waiting == QLatin1String("message"))
            channel.message(HostChannel::Added, message(9));
        if (waiting == QLatin1String("start"))
            channel.command(true, mask(1), record(6, 1));
        if (waiting == QLatin1String("stop"))
            channel.command(false, mask(2), record(2, 0));
        CoreHost::calls().clear();
        QVERIFY(channel.close());
    };
    QCOMPARE(channel.message(HostChannel::Modified, message(1)), HostCall::Closed);
    QCOMPARE(seen(), expected);
    const QList<Call> calls = CoreHost::calls();
    const Call &monitoringStop = calls.at(calls.size() - 2);
    const Call &sourceStop = calls.last();
    QCOMPARE(monitoringStop.mask.at(PA_SELECTION_MASK_ZONE_BYTE), char(4));
    QCOMPARE(monitoringStop.zoneBits, record(3, 1).zoneBits);
    QCOMPARE(sourceStop.mask.at(PA_SELECTION_MASK_ZONE_BYTE), char(1));
    QCOMPARE(sourceStop.zoneBits, record(2, 1).zoneBits);
    // Nothing more, and a second close sends nothing.
    CoreHost::calls().clear();
    QCOMPARE(channel.command(true, mask(1), record(2, 1)), HostCall::Closed);
    QCOMPARE(channel.message(HostChannel::Added, message(3)), HostCall::Closed);
    QVERIFY(channel.close());
    QVERIFY(CoreHost::calls().isEmpty());
}

void TestHostChannel::stopWhileItsStartIsHeld()
{
    // The host closes the panel inside the source's start: the stop goes out
    // while the start's record and mask are still with the host, and they do
    // not change under it.
    HostChannel channel(config, 5);
    CoreHost::inside() = [&](const Call &) {
        CoreHost::inside() = nullptr;
        channel.close();
    };
    QCOMPARE(channel.command(true, mask(1), record(2, 1)), HostCall::Closed);
    QCOMPARE(seen(), (QStringList{"+2/1", "-2/0"}));
    QVERIFY(CoreHost::calls().at(0).unchangedWhileCalled);
}

void TestHostChannel::nullFunctionsAreSkipped()
{
    // A function the host left null is skipped as if it had taken the call:
    // the start counts as heard (its stop goes at close) and its returned()
    // runs.
    PanelConfig partial = CoreHost::config(
            180, [](StationConfigBlock &stations, ZoneConfigBlock &, AudioConfigBlock &) {
                stations.startCommand.handle = 0;
                stations.textMessageAdded.handle = 0;
            });
    HostChannel channel(partial, 5);
    bool returned = false;
    QCOMPARE(channel.command(true, mask(1), record(2, 1), [&] { returned = true; }),
             HostCall::Done);
    QVERIFY(returned);
    QCOMPARE(channel.message(HostChannel::Added, message(1)), HostCall::Done);
    QVERIFY(CoreHost::calls().isEmpty());
    QVERIFY(channel.close());
    QCOMPARE(seen(), QStringList{"-2/0"});
}

void TestHostChannel::deletedInsideACall_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("in a start") << "start";
    QTest::newRow("in a report") << "message";
    QTest::newRow("in a queued call") << "queued";
    QTest::newRow("in a closing stop") << "closing";
}

void TestHostChannel::deletedInsideACall()
{
    // The host deletes the panel inside a call: the channel says Gone and
    // touches nothing of itself after it, and nothing waiting goes out.
    QFETCH(QString, where);
    auto channel = std::make_unique<HostChannel>(config, 5);
    bool returnedRan = false;
    if (where == QLatin1String("closing"))
        channel->command(true, mask(1), record(2, 1));
    CoreHost::inside() = [&](const Call &call) {
        if (where == QLatin1String("queued") && call.type == 2) {
            channel->message(HostChannel::Added, message(4));
            channel->command(true, mask(1), record(3, 1));
            return;
        }
        CoreHost::inside() = nullptr;
        channel.reset();
    };
    HostCall got = HostCall::Done;
    if (where == QLatin1String("start") || where == QLatin1String("queued"))
        got = channel->command(true, mask(1), record(2, 1), [&] { returnedRan = true; });
    else if (where == QLatin1String("message"))
        got = channel->message(HostChannel::Added, message(4));
    else
        QVERIFY(!channel->close());
    if (where != QLatin1String("closing"))
        QCOMPARE(got, HostCall::Gone);
    QVERIFY(!channel);
    QVERIFY(!returnedRan || where == QLatin1String("queued"));
    if (where == QLatin1String("queued"))
        QCOMPARE(seen(), (QStringList{"+2/1", "m4"}));
}

QTEST_GUILESS_MAIN(TestHostChannel)
#include "tst_hostchannel.moc"
