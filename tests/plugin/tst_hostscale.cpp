// The panel at a display scale, in a host without the toolkit: the library
// creates the application, in the environment a desktop at that scale gives
// (QT_SCALE_FACTOR, or a font DPI that the toolkit's scaling follows), on a
// real X server whose screen is 96 dots per inch. The host's placement is in
// its window's pixels: the panel's native window, read back from the server,
// covers that rectangle and never more, and the whole panel fits into
// round(960 s) x round(711 s). Unloading gives the toolkit's process-wide
// settings back as the host had them.
//
// ctest runs it once per scale: PAPANEL_TEST_SCALE is the scale the run
// expects (1 when the environment switches the scaling off). The host may
// ask for a scale with PAPANEL_SCALE, which the toolkit's own settings
// (QT_SCALE_FACTOR here) override.

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QFontInfo>
#include <QLabel>
#include <QPointer>
#include <QWindow>
#include <QtTest>

#include <cmath>
#include <vector>

#include <xcb/xcb.h>

#include "tests/hostbytes.h"
#include "tests/hostlibrary.h"
#include "tests/hostoffsets.h"
#include "tests/xvfbserver.h"

namespace {

using namespace HostBytes;
using namespace HostOffsets;

// The host's own connection and its window for the panel.
class HostDisplay
{
public:
    bool open()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection))
            return false;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        m_window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, root, 0, 0, 2200, 1600, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_map_window(m_connection, m_window);
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection),
                                            nullptr));
        return true;
    }
    void close()
    {
        if (m_connection)
            xcb_disconnect(m_connection);
        m_connection = nullptr;
    }
    xcb_window_t window() const { return m_window; }

    // A child window's rectangle in its parent, as the server has it.
    QRect geometry(xcb_window_t child)
    {
        auto *reply = xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, child),
                                             nullptr);
        if (!reply)
            return QRect();
        const QRect result(reply->x, reply->y, reply->width, reply->height);
        std::free(reply);
        return result;
    }

private:
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_window = 0;
};

QWidget *panelContainer()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("widgetMain"))
            return w;
    }
    return nullptr;
}

qreal expectedScale()
{
    bool ok = false;
    const qreal scale = qEnvironmentVariable("PAPANEL_TEST_SCALE").toDouble(&ok);
    return ok && scale > 0 ? scale : 1;
}

// Faults of a native window's rectangle against the host's: it must lie
// inside, and each edge may fall short of the host's by less than one unit of
// the toolkit (scale device pixels); with exact, not at all.
QString coverFaults(const QRect &own, const QRect &host, qreal scale, bool exact)
{
    const int slack = exact ? 0 : int(std::ceil(scale)) - 1;
    QStringList faults;
    if (!host.contains(own) && !own.isEmpty())
        faults << QStringLiteral("outside");
    if (own.left() - host.left() > slack || own.top() - host.top() > slack
        || host.right() - own.right() > slack || host.bottom() - own.bottom() > slack)
        faults << QStringLiteral("short");
    if (faults.isEmpty())
        return QString();
    return QStringLiteral("%1: %2,%3 %4x%5 in %6,%7 %8x%9")
            .arg(faults.join(QLatin1Char(' ')))
            .arg(own.x())
            .arg(own.y())
            .arg(own.width())
            .arg(own.height())
            .arg(host.x())
            .arg(host.y())
            .arg(host.width())
            .arg(host.height());
}

} // namespace

class TestHostScale : public QObject
{
    Q_OBJECT

public:
    TestHostScale(HostDisplay &display, HostLibrary &host, const QByteArray &scaleFactorBefore)
        : m_display(display)
        , m_host(host)
        , m_scaleFactorBefore(scaleFactorBefore)
    { }

private slots:
    void initTestCase();

    void toolkitTakesTheScale();
    void environmentAsItWas();
    void shownPanelIsWholeInItsPlacement();
    void placementInHostPixels_data();
    void placementInHostPixels();
    void textsKeepTheirSize();

    // Last: the library goes.
    void unloadGivesToolkitSettingsBack();

private:
    QRect ownGeometry() { return m_display.geometry(xcb_window_t(m_container->winId())); }
    void settle()
    {
        (void)QCursor::pos();
        QTest::qWait(50);
    }

    HostDisplay &m_display;
    HostLibrary &m_host;
    const QByteArray m_scaleFactorBefore;
    std::vector<unsigned char> m_stations = std::vector<unsigned char>(StationBlockSize);
    std::vector<unsigned char> m_zones = std::vector<unsigned char>(ZoneBlockSize);
    std::vector<unsigned char> m_audio = std::vector<unsigned char>(AudioBlockSize);
    QPointer<QWidget> m_container;
    QRect m_shownAt;
    qreal m_scale = 1;
};

void TestHostScale::initTestCase()
{
    QVERIFY2(m_host.library, "the library did not load");
    QVERIFY(hostLibraryComplete(&m_host));
    QVERIFY(qobject_cast<QApplication *>(QCoreApplication::instance()));
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    m_scale = expectedScale();

    putInt(m_stations, StationCountAt, 1);
    putInt(m_stations, UiRefreshMsAt, 200);
    putStation(m_stations, 0, "G1", "Station 1", 1);
    putInt(m_zones, ZoneCountAt, 1);
    putZone(m_zones, 0, "Zone 1", 1);
    putText(m_audio, AudioGroupNoAt, "G1");

    // The whole panel at this scale, 2 x 4 of the toolkit's units in.
    m_shownAt = QRect(qRound(2 * m_scale), qRound(4 * m_scale), qRound(960 * m_scale),
                      qRound(711 * m_scale));
    const auto place = placement(int32_t(m_display.window()), m_shownAt.x(), m_shownAt.y(),
                                 m_shownAt.width(), m_shownAt.height());
    QVERIFY(m_host.showDialog(
            asRecord<WindowPlacement>(place), asRecord<StationConfigBlock>(m_stations),
            asRecord<ZoneConfigBlock>(m_zones), asRecord<AudioConfigBlock>(m_audio), 1));
    m_container = panelContainer();
    QVERIFY(m_container);
    QVERIFY(m_container->windowHandle());
    settle();
}

// Fractional factors stay as they are: 150% is 1.5, not rounded to 2.
void TestHostScale::toolkitTakesTheScale()
{
    QCOMPARE(m_container->windowHandle()->devicePixelRatio(), m_scale);
}

// PAPANEL_SCALE is passed to the toolkit for the moment the application is
// made; the host's environment stays as it was.
void TestHostScale::environmentAsItWas()
{
    QCOMPARE(qgetenv("QT_SCALE_FACTOR"), m_scaleFactorBefore);
    QCOMPARE(qEnvironmentVariableIsSet("QT_SCALE_FACTOR"), !m_scaleFactorBefore.isNull());
}

void TestHostScale::shownPanelIsWholeInItsPlacement()
{
    QTRY_COMPARE(ownGeometry(), m_shownAt);
    // Every widget of the panel lies inside the container: nothing is cut.
    const QRect inside = m_container->rect();
    const QList<QAbstractButton *> buttons = m_container->findChildren<QAbstractButton *>();
    QVERIFY(buttons.size() > 20);
    for (const QAbstractButton *button : buttons) {
        const QRect at(button->mapTo(m_container, QPoint(0, 0)), button->size());
        QVERIFY2(inside.contains(at), qPrintable(button->objectName()));
    }
}

void TestHostScale::placementInHostPixels_data()
{
    QTest::addColumn<QRect>("place");
    QTest::addColumn<bool>("exact");
    const qreal s = expectedScale();
    QTest::newRow("whole panel at the origin")
            << QRect(0, 0, qRound(960 * s), qRound(711 * s)) << true;
    QTest::newRow("whole panel, odd offset")
            << QRect(7, 9, qRound(960 * s), qRound(711 * s)) << (s == 1);
    QTest::newRow("odd size, even offset") << QRect(10, 20, 961, 713) << (s == 1);
    QTest::newRow("smaller than the panel") << QRect(1, 1, 501, 301) << (s == 1);
    QTest::newRow("larger than the panel") << QRect(0, 0, 2100, 1500) << (s == 1);
}

// MoveDialog: the native window covers the host's rectangle, or falls short
// of it by less than one of the toolkit's units where the scale allows no
// exact cover; it never reaches beyond it.
void TestHostScale::placementInHostPixels()
{
    QFETCH(QRect, place);
    QFETCH(bool, exact);
    const auto record = placement(int32_t(m_display.window()), place.x(), place.y(), place.width(),
                                  place.height());
    m_host.moveDialog(asRecord<WindowPlacement>(record));
    settle();
    QTRY_VERIFY2(coverFaults(ownGeometry(), place, m_scale, exact).isEmpty(),
                 qPrintable(coverFaults(ownGeometry(), place, m_scale, exact)));
}

// The form's 12 pixels in the toolkit's units, whatever the font DPI.
void TestHostScale::textsKeepTheirSize()
{
    for (const char *name : {"label_88", "lbFAS", "label_92"}) {
        auto *label = m_container->findChild<QLabel *>(QLatin1String(name));
        QVERIFY(label);
        QCOMPARE(QFontInfo(label->font()).pixelSize(), 12);
    }
}

void TestHostScale::unloadGivesToolkitSettingsBack()
{
    m_host.closeDialog(int32_t(m_display.window()));
    QVERIFY(m_container.isNull());
    QCOMPARE(dlclose(m_host.library), 0);
    m_host.library = nullptr;
    QVERIFY(!QCoreApplication::instance());
    QVERIFY(!QCoreApplication::testAttribute(Qt::AA_PluginApplication));
    QVERIFY(!QCoreApplication::testAttribute(Qt::AA_DontUseNativeMenuBar));
    QVERIFY(!QCoreApplication::testAttribute(Qt::AA_EnableHighDpiScaling));
    QVERIFY(!QCoreApplication::testAttribute(Qt::AA_UseHighDpiPixmaps));
    QCOMPARE(QGuiApplication::highDpiScaleFactorRoundingPolicy(),
             Qt::HighDpiScaleFactorRoundingPolicy::Round);
}

int main(int argc, char **argv)
{
    int number = -1;
    const pid_t xvfb = startXvfb(&number, "2400x1800x24");
    if (xvfb <= 0) {
        std::fprintf(stderr, "tst_hostscale: could not start Xvfb\n");
        return 1;
    }
    qputenv("DISPLAY", ":" + QByteArray::number(number));
    qputenv("QT_QPA_PLATFORM", "xcb");
    int result = 1;
    HostDisplay display;
    if (display.open()) {
        const QByteArray scaleFactor = qgetenv("QT_SCALE_FACTOR");
        // The library makes the application as it loads.
        HostLibrary host = {};
        hostLibraryOpen(&host, qgetenv("PAPANEL_PLUGIN").constData());
        if (!host.library)
            std::fprintf(stderr, "tst_hostscale: %s\n", dlerror());
        TestHostScale test(display, host, scaleFactor);
        result = QTest::qExec(&test, argc, argv);
        if (host.library)
            dlclose(host.library);
        display.close();
    }
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
    return result;
}

#include "tst_hostscale.moc"
