// The container in a host window on a real X server. The host's window is a
// foreign one, made on an X connection of the test's own as another client
// would make it, and the window tree is read back from the server. A host may
// destroy its window as soon as it has closed the panel, and the server then
// destroys every child window with it: a container that outlives its place
// must no longer be one of them.
//
// The test starts an Xvfb of its own and the toolkit's xcb platform on it,
// whatever the environment says about displays and platforms.

#include "platform/qwinwidget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QPointer>
#include <QtTest>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <xcb/xcb.h>

#include "tests/hostbytes.h"
#include "tests/hostlibrary.h"
#include "tests/hostoffsets.h"
#include "tests/xvfbserver.h"

namespace {

using namespace HostBytes;
using namespace HostOffsets;

// The host's side of the display: a connection of its own, as the host
// application has one.
class HostDisplay
{
public:
    bool open()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection))
            return false;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        return true;
    }
    void close()
    {
        if (m_connection)
            xcb_disconnect(m_connection);
        m_connection = nullptr;
    }

    // A mapped window on the root window, as the host's panel area.
    xcb_window_t createWindow()
    {
        const xcb_window_t window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, m_root, 0, 0, 900, 700, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_map_window(m_connection, window);
        sync();
        return window;
    }

    // Destroys the window and waits until the server has done so.
    void destroyWindow(xcb_window_t window)
    {
        xcb_destroy_window(m_connection, window);
        sync();
    }

    bool exists(xcb_window_t window)
    {
        xcb_generic_error_t *error = nullptr;
        auto *reply = xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window),
                                             &error);
        std::free(error);
        std::free(reply);
        return reply != nullptr;
    }

    // The windows whose parent is window, as the server has them now.
    QList<xcb_window_t> children(xcb_window_t window)
    {
        QList<xcb_window_t> result;
        auto *reply =
                xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr);
        if (!reply)
            return result;
        const xcb_window_t *ids = xcb_query_tree_children(reply);
        for (int i = 0; i < xcb_query_tree_children_length(reply); ++i)
            result.append(ids[i]);
        std::free(reply);
        return result;
    }

    xcb_window_t root() const { return m_root; }

private:
    // A round trip: every request sent before it has been carried out.
    void sync()
    {
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection),
                                            nullptr));
    }

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
};

// The toolkit's reports of X errors on its own connection.
QStringList &xErrors()
{
    static QStringList errors;
    return errors;
}

QtMessageHandler previousHandler = nullptr;

void recordXErrors(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("XCB error")) || message.contains(QLatin1String("X Error"))
        || message.contains(QLatin1String("BadWindow")))
        xErrors().append(message);
    if (previousHandler)
        previousHandler(type, context, message);
}

// Lets the toolkit's requests reach the server and its errors come back:
// a round trip on the toolkit's connection (the pointer query waits for its
// reply), then its event loop.
void settle()
{
    (void)QCursor::pos();
    QTest::qWait(100);
}

xcb_window_t windowOf(QWidget *widget)
{
    return xcb_window_t(widget->winId());
}

// The plug-in's blocks: three stations of group G1 (the panel's own is one of
// them), two zones, and the host's start and stop functions.
struct Blocks
{
    std::vector<unsigned char> stations = std::vector<unsigned char>(StationBlockSize);
    std::vector<unsigned char> zones = std::vector<unsigned char>(ZoneBlockSize);
    std::vector<unsigned char> audio = std::vector<unsigned char>(AudioBlockSize);

    Blocks()
    {
        putInt(stations, StationCountAt, 3);
        putInt(stations, ButtonCloseSecondsAt, 2);
        putInt(stations, UiRefreshMsAt, 200);
        putInt(stations, BroadcastSecondsAt, 30);
        for (int i = 0; i < 3; ++i)
            putStation(stations, i, "G1", QByteArray("Station ") + QByteArray::number(i + 1),
                       i + 1);
        putInt(zones, ZoneCountAt, 2);
        for (int i = 0; i < 2; ++i)
            putZone(zones, i, QByteArray("Zone ") + QByteArray::number(i + 1), i + 1);
        putInt(audio, StationLockAt, 1);
        putText(audio, AudioGroupNoAt, "G1");
    }
};

// The host closes the panel from inside its start function.
struct CloseInStart
{
    void (*closeDialog)(int32_t) = nullptr;
    int32_t key = 0;
    bool armed = false;
    int starts = 0;
};

CloseInStart &closeInStart()
{
    static CloseInStart state;
    return state;
}

void hostStart(const unsigned char *, void *, int)
{
    CloseInStart &state = closeInStart();
    ++state.starts;
    if (state.armed) {
        state.armed = false;
        state.closeDialog(state.key);
    }
}

void hostStop(const unsigned char *, void *, int) { }

QWidget *panelContainer()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("widgetMain"))
            return w;
    }
    return nullptr;
}

} // namespace

class TestHostWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void containerIsChildOfHostWindowUntilDeleted();
    void releasedContainerLeavesHostWindow();
    void hostDestroysWindowBeforeContainerGoes();
    void closeInsideStartCallbackLeavesHostWindow();

private:
    HostDisplay m_display;
    xcb_window_t m_hostWindow = 0;
    HostLibrary m_host = {};
    int32_t m_openKey = 0;
};

void TestHostWindow::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY(QWinWidget::platformSupportsEmbedding());
    QVERIFY(m_display.open());
    previousHandler = qInstallMessageHandler(recordXErrors);
}

void TestHostWindow::init()
{
    xErrors().clear();
    m_hostWindow = m_display.createWindow();
    QVERIFY(m_display.exists(m_hostWindow));
}

void TestHostWindow::cleanup()
{
    // A panel a failed test left open.
    if (m_openKey) {
        m_host.closeDialog(m_openKey);
        m_openKey = 0;
    }
    if (m_hostWindow && m_display.exists(m_hostWindow))
        m_display.destroyWindow(m_hostWindow);
    m_hostWindow = 0;
    settle();
}

void TestHostWindow::cleanupTestCase()
{
    qInstallMessageHandler(previousHandler);
    if (m_host.library)
        QCOMPARE(dlclose(m_host.library), 0);
    m_display.close();
}

// The plain close: the container is deleted while it is shown, and the host
// destroys its window right after.
void TestHostWindow::containerIsChildOfHostWindowUntilDeleted()
{
    QScopedPointer<QWinWidget> container(new QWinWidget(m_hostWindow));
    container->resize(300, 200);
    container->show();
    const xcb_window_t own = windowOf(container.data());
    QTRY_VERIFY(m_display.children(m_hostWindow).contains(own));
    QVERIFY(!m_display.children(m_display.root()).contains(own));

    container.reset();
    QVERIFY(!m_display.children(m_hostWindow).contains(own));
    m_display.destroyWindow(m_hostWindow);
    m_hostWindow = 0;
    settle();
    QVERIFY(!m_display.exists(own));
    QVERIFY2(xErrors().isEmpty(), qPrintable(xErrors().join(QLatin1Char('\n'))));
}

void TestHostWindow::releasedContainerLeavesHostWindow()
{
    QWinWidget container(m_hostWindow);
    container.resize(300, 200);
    container.show();
    const xcb_window_t own = windowOf(&container);
    QTRY_VERIFY(m_display.children(m_hostWindow).contains(own));

    // No event loop between the release and the look at the server's tree:
    // the host may destroy its window at once.
    container.hide();
    container.releaseHostWindow();
    QVERIFY(!m_display.children(m_hostWindow).contains(own));
    QVERIFY(m_display.children(m_display.root()).contains(own));
    QVERIFY(container.isHidden());
}

void TestHostWindow::hostDestroysWindowBeforeContainerGoes()
{
    QScopedPointer<QWinWidget> container(new QWinWidget(m_hostWindow));
    container->resize(300, 200);
    container->show();
    const xcb_window_t own = windowOf(container.data());
    QTRY_VERIFY(m_display.children(m_hostWindow).contains(own));

    container->hide();
    container->releaseHostWindow();
    m_display.destroyWindow(m_hostWindow);
    m_hostWindow = 0;
    // Our window outlived the host's.
    QVERIFY(m_display.exists(own));
    settle();

    container.reset();
    settle();
    QVERIFY(!m_display.exists(own));
    QVERIFY2(xErrors().isEmpty(), qPrintable(xErrors().join(QLatin1Char('\n'))));
}

// CloseDialog from inside a host call leaves the container to be deleted
// later; the host's window may go as soon as CloseDialog has returned.
void TestHostWindow::closeInsideStartCallbackLeavesHostWindow()
{
    const QByteArray path = qgetenv("PAPANEL_PLUGIN");
    QVERIFY2(!path.isEmpty(), "PAPANEL_PLUGIN must name the built libpapanel.so");
    if (!m_host.library)
        hostLibraryOpen(&m_host, path.constData());
    QVERIFY2(m_host.library, dlerror());
    QVERIFY(hostLibraryComplete(&m_host));

    Blocks blocks;
    const int32_t startHandle = m_host.registerPointer(reinterpret_cast<const void *>(&hostStart));
    const int32_t stopHandle = m_host.registerPointer(reinterpret_cast<const void *>(&hostStop));
    putInt(blocks.stations, StartCommandAt, startHandle);
    putInt(blocks.stations, StopCommandAt, stopHandle);
    const int32_t key = int32_t(m_hostWindow);
    const auto place = placement(key, 0, 0, 900, 700);
    QVERIFY(m_host.showDialog(
            asRecord<WindowPlacement>(place), asRecord<StationConfigBlock>(blocks.stations),
            asRecord<ZoneConfigBlock>(blocks.zones), asRecord<AudioConfigBlock>(blocks.audio), 5));
    m_openKey = key;

    QPointer<QWidget> container = panelContainer();
    QVERIFY(container);
    const xcb_window_t own = windowOf(container);
    QTRY_VERIFY(m_display.children(m_hostWindow).contains(own));
    // The panel fills its widgets shortly after it is shown.
    auto *count = container->findChild<QComboBox *>(QStringLiteral("cbxBroadcastNum"));
    QVERIFY(count);
    QTRY_COMPARE(count->count(), 20);
    auto *all = container->findChild<QAbstractButton *>(QStringLiteral("btnSelectRegionAll"));
    auto *open = container->findChild<QAbstractButton *>(QStringLiteral("btnOpenMicrophone"));
    QVERIFY(all && open);
    all->click();
    QVERIFY(open->isEnabled());

    closeInStart() = CloseInStart();
    closeInStart().closeDialog = m_host.closeDialog;
    closeInStart().key = key;
    closeInStart().armed = true;
    open->click();
    m_openKey = 0;
    QCOMPARE(closeInStart().starts, 1);
    QVERIFY(!closeInStart().armed);
    // Deferred: the container is still there, hidden, and no longer in the
    // host's window.
    QVERIFY(container);
    QVERIFY(container->isHidden());
    QVERIFY(!m_display.children(m_hostWindow).contains(own));

    m_display.destroyWindow(m_hostWindow);
    m_hostWindow = 0;
    QVERIFY(m_display.exists(own));
    QTRY_VERIFY(container.isNull());
    settle();
    QVERIFY(!m_display.exists(own));
    QVERIFY2(xErrors().isEmpty(), qPrintable(xErrors().join(QLatin1Char('\n'))));

    m_host.unregisterPointer(startHandle);
    m_host.unregisterPointer(stopHandle);
}

int main(int argc, char **argv)
{
    int number = -1;
    const pid_t xvfb = startXvfb(&number, "1024x768x24");
    if (xvfb <= 0) {
        std::fprintf(stderr, "tst_hostwindow: could not start Xvfb\n");
        return 1;
    }
    qputenv("DISPLAY", ":" + QByteArray::number(number));
    qputenv("QT_QPA_PLATFORM", "xcb");
    int result = 1;
    {
        QApplication app(argc, argv);
        TestHostWindow test;
        result = QTest::qExec(&test, argc, argv);
    }
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
    return result;
}

#include "tst_hostwindow.moc"
