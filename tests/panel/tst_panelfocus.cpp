// The keyboard focus on the panel and in its dialogs: the frame that shows
// which control has it.

#include "panelfixture.h"

#include "core/panelconfig.h"
#include "dialogs/caddinfodlg.h"
#include "dialogs/cmymessagedlg.h"
#include "dialogs/stationsel.h"
#include "plugin/panellanguage.h"

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QEvent>
#include <QImage>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <cmath>

// Makes the enum known to Qt's meta-type system, so that addColumn and QFETCH can carry it through
// the test tables.
Q_DECLARE_METATYPE(PanelLanguage::Language)

class TestPanelFocus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void panelControlShowsFocusFrame_data();
    void panelControlShowsFocusFrame();
    void dialogControlShowsFocusFrame_data();
    void dialogControlShowsFocusFrame();
};

namespace {

// These are the surfaces the frame is measured against, not sampled from the grabs, so they have
// to match what the windows paint. The panel colour has a luminance of about 0.033, so only a
// lighter frame pixel, from about 0.2 up, can reach 3:1. On the dialog colour, about 0.87, only a
// darker one can.
const QColor panelBackground(7, 54, 80);
const QColor dialogBackground(240, 240, 240);

// Delivers the posted language events at once, so a window that already exists is retranslated
// before the caller goes on. False means that the install failed or another language is current.
bool switchTo(PanelLanguage::Language language)
{
    if (!PanelLanguage::install(language))
        return false;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    return PanelLanguage::current() == language;
}

// Relative luminance as WCAG defines it, from 0 for black to 1 for white. Each sRGB channel is
// made linear before the weights are applied.
double luminance(const QColor &colour)
{
    const auto channel = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF())
            + 0.0722 * channel(colour.blueF());
}

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

// The control as its window shows it, over whatever lies beneath it.
QImage grabbed(QWidget *widget)
{
    // Pending style, layout and focus events have to be handled first, or the grab could show the
    // state before the focus change.
    QCoreApplication::processEvents();
    QWidget *window = widget->window();
    const QRect area(widget->mapTo(window, QPoint(0, 0)), widget->size());
    return window->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
}

// The pixel depth pixels in from the middle of one edge (0 top, 1 right,
// 2 bottom, 3 left).
QColor edgePixel(const QImage &image, int edge, int depth)
{
    const int w = image.width();
    const int h = image.height();
    // Depth 0 is the outermost pixel, hence the 1 taken off at the right and bottom: in an image
    // 100 wide, depth 1 from the right is x = 98. The image has to be larger than the depth in
    // both directions.
    switch (edge) {
    case 0:
        return image.pixelColor(w / 2, depth);
    case 1:
        return image.pixelColor(w - 1 - depth, h / 2);
    case 2:
        return image.pixelColor(w / 2, h - 1 - depth);
    default:
        return image.pixelColor(depth, h / 2);
    }
}

// Gives the control the focus and checks, on each of its four edges, that
// the outer 2 px change with the focus and that among them there is a pixel
// with 3:1 against the surface and one with 3:1 against the control itself
// (its unfocused pixel just inside the frame).
void checkFocusFrame(QWidget *control, const QColor &surface)
{
    // A failed QVERIFY returns from this helper only. The caller runs on, so nothing after a call
    // may rely on the checks here having passed.
    QVERIFY(control->isVisible());
    QVERIFY(control->isEnabled());
    QWidget *window = control->window();
    // hasFocus() is true only in the active window, so activation has to be complete before the
    // focus is moved.
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
    // Showing the window may already have given this control the focus. The reference image would
    // then contain the frame, and the comparison would find no change.
    control->clearFocus();
    QVERIFY(!control->hasFocus());
    const QImage without = grabbed(control);
    control->setFocus(Qt::TabFocusReason);
    QVERIFY(control->hasFocus());
    const QImage with = grabbed(control);
    // Equal sizes ensure that a given edge and depth mean the same pixel in both images.
    QCOMPARE(with.size(), without.size());

    for (int edge = 0; edge < 4; ++edge) {
        // Depth 3 lies clear of the frame's depths 0 and 1. It is read from the unfocused image,
        // so it shows the control's own colour.
        const QColor inside = edgePixel(without, edge, 3);
        // The maxima are kept apart, so different pixels may meet the two limits. With 5:1 and
        // 1.2:1 at depth 0 and 1.5:1 and 4:1 at depth 1, the edge passes with 5 and 4.
        double againstSurface = 0;
        double againstControl = 0;
        for (int depth = 0; depth < 2; ++depth) {
            const QColor frame = edgePixel(with, edge, depth);
            const QColor before = edgePixel(without, edge, depth);
            QVERIFY2(frame != before,
                     qPrintable(QStringLiteral("edge %1, depth %2: %3 with and without focus")
                                        .arg(edge)
                                        .arg(depth)
                                        .arg(frame.name())));
            againstSurface = qMax(againstSurface, contrast(frame, surface));
            againstControl = qMax(againstControl, contrast(frame, inside));
        }
        QVERIFY2(againstSurface >= 3.0,
                 qPrintable(QStringLiteral("edge %1: %2:1 against the surface")
                                    .arg(edge)
                                    .arg(againstSurface)));
        QVERIFY2(againstControl >= 3.0,
                 qPrintable(QStringLiteral("edge %1: %2:1 against the control (%3)")
                                    .arg(edge)
                                    .arg(againstControl)
                                    .arg(inside.name())));
    }
}

// Adds one row for each pair of language and name, tagged for example "zh btnAddInfo". The value
// order has to follow the callers' columns: language, then name.
void addLanguageRows(const QStringList &names)
{
    const struct
    {
        PanelLanguage::Language language;
        const char *tag;
    } languages[] = {{PanelLanguage::Chinese, "zh"}, {PanelLanguage::English, "en"}};
    for (const auto &language : languages) {
        for (const QString &name : names)
            QTest::addRow("%s %s", language.tag, qPrintable(name)) << language.language << name;
    }
}

} // namespace

void TestPanelFocus::initTestCase()
{
    // Qt does not register resources from a static library by itself, so this is done before any
    // panel is built.
    Q_INIT_RESOURCE(papanel);
}

void TestPanelFocus::cleanupTestCase()
{
    // Every row installs its own language, and the last one stays in place until here.
    PanelLanguage::remove();
}

// Runs after every row, including failed ones, so that a hook still installed does not reach the
// next row.
void TestPanelFocus::cleanup()
{
    StationSel::removeHook();
    CAddInfoDlg::removeHook();
    CMyMessageDlg::removeHook();
}

void TestPanelFocus::panelControlShowsFocusFrame_data()
{
    QTest::addColumn<PanelLanguage::Language>("language");
    QTest::addColumn<QString>("name");
    // These are object names, looked up in the running panel. The 32 names in two languages make
    // 64 rows.
    QStringList names = {"btnSelectStation", "btnSelectRegionAll", "btnClearSelect"};
    for (int k = 1; k <= 8; ++k)
        names << QStringLiteral("chk%1").arg(k);
    names << QStringList{"cbxBroadcastNum",   "horizSliderVolume",  "btnOpenListen",
                         "btnCloseListen",    "btnOpenFAS",         "btnCloseFAS",
                         "btnOpenMicrophone", "btnCloseMicrophone", "cbxPreRecord",
                         "btnOpenPreRecord",  "btnClosePreRecord",  "cbxBGMusic",
                         "btnOpenBGMusic",    "btnCloseBGMusic",    "lwBroadcastText",
                         "teInformationEdit", "btnAddInfo",         "btnModifyInfo",
                         "btnDelectInfo",     "btnOpenInformation", "btnCloseInformation"};
    addLanguageRows(names);
}

void TestPanelFocus::panelControlShowsFocusFrame()
{
    QFETCH(PanelLanguage::Language, language);
    QFETCH(QString, name);
    QVERIFY(switchTo(language));

    // Eight zones are supplied so that all of chk1 to chk8 are visible, and the lists get one
    // entry each. checkFocusFrame rejects a hidden or disabled control.
    PanelBlocks blocks;
    blocks.addStation(1, "S1");
    for (int k = 1; k <= 8; ++k)
        blocks.addZone(k, "Z" + QByteArray::number(k));
    blocks.setPreRecord({PanelBlocks::item(1, "P1")});
    blocks.setBgMusic({PanelBlocks::item(1, "M1")});
    blocks.addMessage(1, "T1", "C1");
    PanelHost host(blocks);
    QWidget *control = host.widget<QWidget>(name.toLatin1());
    QVERIFY(control);
    checkFocusFrame(control, panelBackground);
}

void TestPanelFocus::dialogControlShowsFocusFrame_data()
{
    QTest::addColumn<PanelLanguage::Language>("language");
    QTest::addColumn<QString>("name");
    // The part before the slash selects the dialog, the rest the control in it. "station" is no
    // object name but stands for a station's check box.
    addLanguageRows({"StationSel/btnSelectStationAll", "StationSel/btnClearStationSelAll",
                     "StationSel/btnConfirm", "StationSel/btnCancel", "StationSel/station",
                     "CAddInfoDlg/textEdit_title", "CAddInfoDlg/textEdit_content",
                     "CAddInfoDlg/btn_OK", "CAddInfoDlg/btn_cancle", "CMyMessageDlg/btnYes",
                     "CMyMessageDlg/btnNo"});
}

void TestPanelFocus::dialogControlShowsFocusFrame()
{
    QFETCH(PanelLanguage::Language, language);
    QFETCH(QString, name);
    QVERIFY(switchTo(language));
    const QString dialogName = name.section(QLatin1Char('/'), 0, 0);
    const QString controlName = name.section(QLatin1Char('/'), 1);

    QWidget parent;
    // A failed check leaves only this lambda, so the code after the call still runs.
    const auto check = [&controlName](QDialog *dialog) {
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QWidget *control = controlName == QLatin1String("station")
                ? static_cast<QWidget *>(dialog->findChild<QCheckBox *>())
                : dialog->findChild<QWidget *>(controlName);
        QVERIFY(control);
        checkFocusFrame(control, dialogBackground);
    };
    // Has to be set before the dialog is built. QtTest also fails the row if the announced message
    // never arrives, so CAddInfoDlg is left out.
    if (dialogName != QLatin1String("CAddInfoDlg"))
        QTest::ignoreMessage(QtDebugMsg, "installHook");
    if (dialogName == QLatin1String("StationSel")) {
        PanelConfig::Station station;
        station.name = QStringLiteral("S1");
        StationSel dialog({station}, nullptr, &parent);
        dialog.show();
        check(&dialog);
    } else if (dialogName == QLatin1String("CAddInfoDlg")) {
        CAddInfoDlg dialog(QString(), QString(), nullptr, 0, &parent);
        dialog.show();
        check(&dialog);
    } else {
        // Its question form is shown by the modal run.
        CMyMessageDlg dialog(nullptr, &parent, QStringLiteral("PA"), QStringLiteral("?"));
        bool checked = false;
        // showQuestion() blocks in its own event loop, so the check is queued to run inside it.
        // reject() follows even a failed check, otherwise the loop would not end.
        QTimer::singleShot(0, &dialog, [&] {
            checked = true;
            check(&dialog);
            dialog.reject();
        });
        dialog.showQuestion();
        // Catches a showQuestion() that returned without the queued check having run, which would
        // otherwise count as a pass.
        QVERIFY(checked);
    }
}

QTEST_MAIN(TestPanelFocus)
#include "tst_panelfocus.moc"
