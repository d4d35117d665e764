// The display server probes against stand-in servers on local sockets: a
// server that answers, one that stays silent, one that hangs up, one that
// speaks another protocol.

#include "platform/displayprobe.h"

#include "fakeserver.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdint>
#include <pthread.h>

#include <xcb/xcb.h>

namespace {

const int probeTimeoutMs = 300;
// Far above the probe's own limit: a probe that waits for good shows here
// (and not only as a test that times out).
const qint64 boundMs = 5000;

QByteArray littleEndian16(quint16 value)
{
    QByteArray bytes(2, '\0');
    bytes[0] = char(value & 0xff);
    bytes[1] = char(value >> 8);
    return bytes;
}

// An X server's refusal of a connection: status 0, the reason's length,
// protocol 11.0, the length of the rest in 4-byte units, the reason padded.
QByteArray x11Refusal()
{
    const QByteArray reason("No protocol specified\n"); // 22 bytes, 24 padded
    QByteArray answer;
    answer.append(char(0));
    answer.append(char(reason.size()));
    answer.append(littleEndian16(11));
    answer.append(littleEndian16(0));
    answer.append(littleEndian16(6));
    answer.append(reason);
    answer.append(QByteArray(2, '\0'));
    return answer;
}

QByteArray waylandWords(std::initializer_list<quint32> words)
{
    QByteArray bytes;
    for (quint32 word : words)
        bytes.append(reinterpret_cast<const char *>(&word), int(sizeof word));
    return bytes;
}

} // namespace

class TestDisplayProbe : public QObject
{
    Q_OBJECT

private slots:
    void x11NamesThatCannotBeProbed_data();
    void x11NamesThatCannotBeProbed();
    void x11Servers_data();
    void x11Servers();
    void x11SetupRequest();
    void x11NobodyListening();
    void x11ServerThatResetsWhenIdle();
    void x11ServerThatDropsTheClient();
    void waylandEnvironment();
    void waylandCompositors_data();
    void waylandCompositors();
    void waylandSyncRequest();
};

void TestDisplayProbe::x11NamesThatCannotBeProbed_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("empty") << QByteArray("") << QStringLiteral("DISPLAY is not set");
    QTest::newRow("no display number")
            << QByteArray("somehost") << QStringLiteral("the name is not understood");
    QTest::newRow("display number too large")
            << QByteArray(":70000") << QStringLiteral("the display number is out of range");
    QTest::newRow("unknown protocol") << QByteArray("decnet/host:0")
                                      << QStringLiteral("the protocol \"decnet\" is not supported");
}

void TestDisplayProbe::x11NamesThatCannotBeProbed()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, reason);
    const DisplayProbe::Result result = DisplayProbe::x11(name.constData(), probeTimeoutMs);
    QVERIFY(!result.answers);
    QVERIFY2(QString::fromStdString(result.reason).contains(reason), result.reason.c_str());
    QVERIFY(!DisplayProbe::x11(nullptr, probeTimeoutMs).answers);
}

void TestDisplayProbe::x11Servers_data()
{
    QTest::addColumn<int>("behaviour");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("connections");

    QTest::newRow("silent") << int(FakeServer::Silent) << QByteArray()
                            << QStringLiteral("did not answer within 300 ms") << 1;
    QTest::newRow("hangs up") << int(FakeServer::HangUp) << QByteArray()
                              << QStringLiteral("closed the connection without answering") << 1;
    QTest::newRow("another protocol")
            << int(FakeServer::Answer) << QByteArray("HTTP/1.1 400 Bad Request\r\n\r\n")
            << QStringLiteral("answered, but not as an X server") << 1;
    // A header that promises more than ever comes.
    QTest::newRow("half an answer")
            << int(FakeServer::Answer) << x11Refusal().left(12)
            << QStringLiteral("did not finish its answer within 300 ms") << 1;
    // A whole answer passes the probe; the full connection that follows, as
    // the toolkit would make it, is refused.
    QTest::newRow("refuses the client")
            << int(FakeServer::Answer) << x11Refusal()
            << QStringLiteral("the server did not accept this client") << 2;
}

void TestDisplayProbe::x11Servers()
{
    QFETCH(int, behaviour);
    QFETCH(QByteArray, answer);
    QFETCH(QString, reason);
    QFETCH(int, connections);

    FakeServer server(FakeServer::Behaviour(behaviour), answer);
    QVERIFY(server.listenAsX11Display());
    const QByteArray name = ':' + QByteArray::number(server.displayNumber());
    QElapsedTimer timer;
    timer.start();
    const DisplayProbe::Result result = DisplayProbe::x11(name.constData(), probeTimeoutMs);
    const qint64 elapsed = timer.elapsed();
    server.stop();

    QVERIFY(!result.answers);
    const QString text = QString::fromStdString(result.reason);
    QVERIFY2(text.startsWith(QStringLiteral("the X display \"%1\": ").arg(QLatin1String(name))),
             result.reason.c_str());
    QVERIFY2(text.contains(reason), result.reason.c_str());
    QCOMPARE(server.connections(), connections);
    QVERIFY2(elapsed < boundMs, QByteArray::number(elapsed));
}

void TestDisplayProbe::x11SetupRequest()
{
    FakeServer server(FakeServer::Silent);
    QVERIFY(server.listenAsX11Display());
    const QByteArray name = ':' + QByteArray::number(server.displayNumber());
    (void)DisplayProbe::x11(name.constData(), probeTimeoutMs);
    server.stop();
    // Little-endian, protocol 11.0, no authorisation.
    QCOMPARE(server.firstRequest(), QByteArray("l\0\x0b\0\0\0\0\0\0\0\0\0", 12));
}

void TestDisplayProbe::x11NobodyListening()
{
    // A display number nobody serves (its name is held, but nobody listens),
    // with no socket file: refused at once, no waiting.
    FakeServer holder(FakeServer::Silent);
    QVERIFY(holder.reserveX11Display());
    const QByteArray name = ':' + QByteArray::number(holder.displayNumber());
    const DisplayProbe::Result result = DisplayProbe::x11(name.constData(), probeTimeoutMs);
    holder.stop();
    QVERIFY(!result.answers);
    QVERIFY2(QString::fromStdString(result.reason).contains(QLatin1String("cannot be reached")),
             result.reason.c_str());
}

// An X server with no client left resets, and drops the connections that come
// in meanwhile. From its first connection to the toolkit's, made here while
// the probe's result is kept, the probe leaves the server a client of its own.
void TestDisplayProbe::x11ServerThatResetsWhenIdle()
{
    FakeServer server(FakeServer::Answer, x11SetupSuccess());
    server.resetWhenIdle(60000); // any connection after a reset is dropped
    QVERIFY(server.listenAsX11Display());
    const QByteArray name = ':' + QByteArray::number(server.displayNumber());

    DisplayProbe::Result result = DisplayProbe::x11(name.constData(), probeTimeoutMs);
    QVERIFY2(result.answers, result.reason.c_str());
    QVERIFY(result.connection != nullptr);
    // The toolkit's connection, made as its xcb platform makes it.
    xcb_connection_t *toolkit = xcb_connect(name.constData(), nullptr);
    const int toolkitError = xcb_connection_has_error(toolkit);
    QCOMPARE(toolkitError, 0);
    QCOMPARE(server.clients(), 2);
    // Letting the probe's go leaves the toolkit's connection served.
    result = DisplayProbe::Result();
    QTRY_COMPARE(server.clients(), 1);
    QCOMPARE(server.dropped(), 0);
    xcb_disconnect(toolkit);
    server.stop();
    // The probe's first connection and its libxcb one, then the toolkit's.
    QCOMPARE(server.connections(), 3);
}

// A server that answers the probe's first connection and closes the next one
// as soon as it has taken it: libxcb may then write to a closed socket. The
// probe reports the refusal, and the host, with SIGPIPE at its default, lives
// on with its signal mask and pending signals as they were.
void TestDisplayProbe::x11ServerThatDropsTheClient()
{
    struct sigaction previous;
    struct sigaction byDefault;
    std::memset(&byDefault, 0, sizeof byDefault);
    byDefault.sa_handler = SIG_DFL;
    QCOMPARE(::sigaction(SIGPIPE, &byDefault, &previous), 0);
    sigset_t maskBefore;
    QCOMPARE(::pthread_sigmask(SIG_SETMASK, nullptr, &maskBefore), 0);

    const int rounds = 2000;
    int refused = 0;
    for (int round = 0; round < rounds; ++round) {
        FakeServer server(FakeServer::Answer, x11SetupSuccess());
        server.dropFrom(2);
        QVERIFY(server.listenAsX11Display());
        const QByteArray name = ':' + QByteArray::number(server.displayNumber());
        const DisplayProbe::Result result = DisplayProbe::x11(name.constData(), probeTimeoutMs);
        server.stop();
        QVERIFY(!result.answers);
        QVERIFY(result.connection == nullptr);
        refused += QString::fromStdString(result.reason)
                           .contains(QLatin1String("the server did not accept this client"))
                ? 1
                : 0;
    }
    sigset_t maskAfter;
    QCOMPARE(::pthread_sigmask(SIG_SETMASK, nullptr, &maskAfter), 0);
    sigset_t pending;
    QCOMPARE(::sigpending(&pending), 0);
    ::sigaction(SIGPIPE, &previous, nullptr);

    QCOMPARE(refused, rounds);
    QCOMPARE(::sigismember(&maskAfter, SIGPIPE), ::sigismember(&maskBefore, SIGPIPE));
    QCOMPARE(::sigismember(&pending, SIGPIPE), 0);
}

void TestDisplayProbe::waylandEnvironment()
{
    // A descriptor handed down by the compositor is taken as it stands.
    QVERIFY(DisplayProbe::wayland("5", nullptr, nullptr, probeTimeoutMs).answers);

    DisplayProbe::Result result = DisplayProbe::wayland(nullptr, nullptr, nullptr, probeTimeoutMs);
    QVERIFY(!result.answers);
    QCOMPARE(QString::fromStdString(result.reason),
             QStringLiteral("the Wayland display \"wayland-0\": XDG_RUNTIME_DIR is not set"));

    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    const QByteArray dir = QFile::encodeName(runtime.path());
    result = DisplayProbe::wayland(nullptr, "", dir.constData(), probeTimeoutMs);
    QVERIFY(!result.answers);
    QCOMPARE(QString::fromStdString(result.reason),
             QStringLiteral("the Wayland compositor at \"%1/wayland-0\": cannot be reached (%2)")
                     .arg(runtime.path(), QString::fromLocal8Bit(std::strerror(ENOENT))));
}

void TestDisplayProbe::waylandCompositors_data()
{
    QTest::addColumn<int>("behaviour");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("absolute");
    QTest::addColumn<QString>("reason");

    // wl_callback.done from the callback the probe asked for, and the
    // display's delete_id after it.
    const QByteArray done = waylandWords({2, (12u << 16) | 0, 1234, 1, (12u << 16) | 1, 2});
    QTest::newRow("answers") << int(FakeServer::Answer) << done << false << QString();
    QTest::newRow("answers, absolute name") << int(FakeServer::Answer) << done << true << QString();
    QTest::newRow("silent") << int(FakeServer::Silent) << QByteArray() << false
                            << QStringLiteral("did not answer within 300 ms");
    QTest::newRow("hangs up") << int(FakeServer::HangUp) << QByteArray() << false
                              << QStringLiteral("closed the connection without answering");
    QTest::newRow("another protocol")
            << int(FakeServer::Answer) << waylandWords({77, (12u << 16), 0}) << false
            << QStringLiteral("answered, but not as a Wayland compositor");
    QTest::newRow("half an event") << int(FakeServer::Answer) << done.left(10) << false
                                   << QStringLiteral("did not finish its answer within 300 ms");
}

void TestDisplayProbe::waylandCompositors()
{
    QFETCH(int, behaviour);
    QFETCH(QByteArray, answer);
    QFETCH(bool, absolute);
    QFETCH(QString, reason);

    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    const QString socketPath = runtime.filePath(QStringLiteral("wayland-papanel"));
    FakeServer server(FakeServer::Behaviour(behaviour), answer);
    QVERIFY(server.listenOnPath(socketPath));

    const QByteArray dir = QFile::encodeName(runtime.path());
    const QByteArray display =
            absolute ? QFile::encodeName(socketPath) : QByteArray("wayland-papanel");
    QElapsedTimer timer;
    timer.start();
    const DisplayProbe::Result result = DisplayProbe::wayland(
            nullptr, display.constData(), absolute ? nullptr : dir.constData(), probeTimeoutMs);
    const qint64 elapsed = timer.elapsed();
    server.stop();

    QCOMPARE(result.answers, reason.isEmpty());
    if (!reason.isEmpty()) {
        QVERIFY2(QString::fromStdString(result.reason)
                         .startsWith(QStringLiteral("the Wayland compositor at \"%1\": ")
                                             .arg(socketPath)),
                 result.reason.c_str());
        QVERIFY2(QString::fromStdString(result.reason).contains(reason), result.reason.c_str());
    }
    QCOMPARE(server.connections(), 1);
    QVERIFY2(elapsed < boundMs, QByteArray::number(elapsed));
}

void TestDisplayProbe::waylandSyncRequest()
{
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    FakeServer server(FakeServer::Silent);
    QVERIFY(server.listenOnPath(runtime.filePath(QStringLiteral("wayland-0"))));
    const QByteArray dir = QFile::encodeName(runtime.path());
    (void)DisplayProbe::wayland(nullptr, nullptr, dir.constData(), probeTimeoutMs);
    server.stop();
    // wl_display (1).sync, opcode 0, 12 bytes, new callback 2.
    QCOMPARE(server.firstRequest(), waylandWords({1, 12u << 16, 2}));
}

QTEST_GUILESS_MAIN(TestDisplayProbe)
#include "tst_displayprobe.moc"
