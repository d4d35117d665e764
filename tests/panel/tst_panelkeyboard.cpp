// The panel from the keyboard: the tab order, buttons pressed with Space and
// Enter, the volume set with the keys.

#include "panelfixture.h"

#include "core/panelconfig.h"
#include "dialogs/caddinfodlg.h"
#include "dialogs/cmymessagedlg.h"
#include "dialogs/stationsel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QSlider>
#include <QTimer>
#include <QtTest>

#include <memory>

// Drives the panel with synthetic keys and checks where the focus goes, what the volume slider
// shows and which commands reach the recorded host. The panel tests build their own blocks and
// PanelHost, then call activate(), because focus needs an active window and a command needs a
// station and a zone. Tests that count commands clear HostRecorder after this set-up, so the count
// belongs to the key under test. The tab order is read with walk(), the volume commands with
// volumeCommands(). The dialogs run without a panel, inside a real exec(), and are steered from a
// timer.
class TestPanelKeyboard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void tabOrder_data();
    void tabOrder();
    void keyPressesButton_data();
    void keyPressesButton();
    void clickFocusesSlider();
    void volumeKeys_data();
    void volumeKeys();
    void heldKeySendsOnce();
    void focusLeavingWithKeyDownSends();
    void dialogStartsOnFirstControl_data();
    void dialogStartsOnFirstControl();
};

namespace {

// One station, eight zones, one entry in each catalogue and one message. The eight zones match
// chk1 to chk8 in the expected tab orders.
void fillBlocks(PanelBlocks &blocks)
{
    blocks.addStation(1, "S1");
    for (int k = 1; k <= 8; ++k)
        blocks.addZone(k, "Z" + QByteArray::number(k));
    blocks.setPreRecord({PanelBlocks::item(1, "P1")});
    blocks.setBgMusic({PanelBlocks::item(1, "M1")});
    blocks.addMessage(1, "T1", "C1");
}

// The panel's window active, and a station and a zone chosen, so that a
// command goes out without a notice.
bool activate(PanelHost &host)
{
    host.selectStations("1", {QStringLiteral("S1")});
    host.checkZones({1});
    QWidget *window = host.container();
    // Qt reports a focus widget only for an active window. Without this wait hasFocus() would be
    // false and walk() would find nothing; on a timeout the false result stops the caller's
    // QVERIFY.
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}

// Notes the name of the focused widget, then presses Tab on that widget, steps times. The key goes
// to whichever widget holds the focus at that moment, so the list follows the real order. QWidget
// treats Tab with Shift as a step backwards, which is why the same key serves both directions.
QStringList walk(QWidget *first, Qt::KeyboardModifiers modifiers, int steps)
{
    QStringList names;
    first->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < steps; ++i) {
        QWidget *focused = QApplication::focusWidget();
        // A lost focus ends the walk early; the short list then fails the caller's comparison, and
        // no null widget is used.
        if (!focused)
            break;
        names << focused->objectName();
        QTest::keyClick(focused, Qt::Key_Tab, modifiers);
    }
    return names;
}

// Filters the recorder afresh at each call, so the result covers what was sent since the last
// HostRecorder::clear(), in the order sent.
QList<HostCall> volumeCommands()
{
    QList<HostCall> volume;
    for (const HostCall &call : HostRecorder::commands()) {
        if (call.command.type == PA_CMD_VOLUME)
            volume << call;
    }
    return volume;
}

} // namespace

void TestPanelKeyboard::initTestCase()
{
    // Registers the resources by hand, which Qt needs when they sit in a static library whose own
    // initializer the linker may leave out.
    Q_INIT_RESOURCE(papanel);
}

void TestPanelKeyboard::tabOrder_data()
{
    // Name of a button to click before the walk; empty leaves the panel idle.
    QTest::addColumn<QByteArray>("running");
    QTest::addColumn<QStringList>("order");

    QStringList idle = {"btnSelectStation", "btnSelectRegionAll"};
    for (int k = 1; k <= 8; ++k)
        idle << QStringLiteral("chk%1").arg(k);
    // With the two buttons and eight zone boxes above, these 22 names make 32 stops. The editor at
    // the end passes the wrap check only if Tab leaves it and is not typed into it.
    idle << QStringList{
            "btnClearSelect",     "cbxBroadcastNum",    "horizSliderVolume",   "btnOpenListen",
            "btnCloseListen",     "btnOpenFAS",         "btnCloseFAS",         "btnOpenMicrophone",
            "btnCloseMicrophone", "btnOpenPreRecord",   "btnClosePreRecord",   "btnOpenBGMusic",
            "btnCloseBGMusic",    "btnOpenInformation", "btnCloseInformation", "cbxPreRecord",
            "cbxBGMusic",         "lwBroadcastText",    "btnAddInfo",          "btnModifyInfo",
            "btnDelectInfo",      "teInformationEdit"};
    QTest::newRow("idle") << QByteArray() << idle;

    // A running source locks the other sources and the option widgets: the
    // order skips them.
    QStringList microphoneOn = {"btnSelectStation", "btnSelectRegionAll"};
    for (int k = 1; k <= 8; ++k)
        microphoneOn << QStringLiteral("chk%1").arg(k);
    // Fourteen stops remain. The monitoring buttons stay reachable beside the microphone's own off
    // button, while the volume slider and the message buttons drop out.
    microphoneOn << QStringList{"btnClearSelect", "btnOpenListen", "btnCloseListen",
                                "btnCloseMicrophone"};
    QTest::newRow("microphone on") << QByteArray("btnOpenMicrophone") << microphoneOn;
}

void TestPanelKeyboard::tabOrder()
{
    QFETCH(QByteArray, running);
    QFETCH(QStringList, order);

    PanelBlocks blocks;
    fillBlocks(blocks);
    PanelHost host(blocks);
    QVERIFY(activate(host));
    if (!running.isEmpty()) {
        host.click(running.constData());
        // Without this check a click that started nothing would show up only as a puzzling
        // difference in the order.
        QVERIFY(host.panel()->state().broadcasting);
    }

    QWidget *first = host.widget<QWidget>("btnSelectStation");
    // Tab goes round the panel and comes back to the first control.
    QStringList forward = walk(first, Qt::NoModifier, order.size() + 1);
    QCOMPARE(forward.mid(0, order.size()), order);
    // value() gives an empty string when the walk ended early, so a short list fails here without
    // reading past its end.
    QCOMPARE(forward.value(order.size()), order.first());

    // Shift+Tab the other way round.
    QStringList backward = walk(first, Qt::ShiftModifier, order.size() + 1);
    // For an order A, B, C the backward walk reads A, C, B, A: the first control, then the whole
    // order from its end. That gives the size + 1 names walk() was asked for.
    QStringList reversed = {order.first()};
    for (int i = order.size() - 1; i >= 0; --i)
        reversed << order.at(i);
    QCOMPARE(backward, reversed);
}

void TestPanelKeyboard::keyPressesButton_data()
{
    QTest::addColumn<int>("key");
    // Keys travel through the table as int and are cast back to Qt::Key. Qt::Key_Enter is the
    // keypad's key and Qt::Key_Return the main one, so both need a row.
    QTest::newRow("Space") << int(Qt::Key_Space);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
    QTest::newRow("Return") << int(Qt::Key_Return);
}

void TestPanelKeyboard::keyPressesButton()
{
    QFETCH(int, key);
    PanelBlocks blocks;
    fillBlocks(blocks);
    PanelHost host(blocks);
    QVERIFY(activate(host));
    HostRecorder::clear();

    QWidget *button = host.widget<QWidget>("btnOpenMicrophone");
    button->setFocus(Qt::TabFocusReason);
    QVERIFY(button->hasFocus());
    QTest::keyClick(button, Qt::Key(key));
    // Keeps the event loop running until the count is 1, so a command sent after the key event has
    // returned is counted too.
    QTRY_COMPARE(HostRecorder::commands().size(), 1);
    QCOMPARE(HostRecorder::commands().at(0).kind, HostCall::Start);
    QCOMPARE(HostRecorder::commands().at(0).command.type, int(PA_CMD_MICROPHONE));
}

void TestPanelKeyboard::clickFocusesSlider()
{
    PanelBlocks blocks;
    fillBlocks(blocks);
    PanelHost host(blocks);
    QVERIFY(activate(host));
    // The focus starts on another widget, so that only the click can bring it to the slider.
    host.widget<QWidget>("btnSelectStation")->setFocus(Qt::TabFocusReason);
    auto *slider = host.widget<QSlider>("horizSliderVolume");
    QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, QPoint(120, slider->height() / 2));
    QVERIFY(slider->hasFocus());
    // 49 follows from x = 120 on this slider's width and range; a change to either moves the
    // expected value.
    QCOMPARE(slider->value(), 49);
    // Drops what the click itself may have sent. The key then takes 49 to 50 and must account for
    // the single command.
    HostRecorder::clear();
    QTest::keyClick(slider, Qt::Key_Right);
    QCOMPARE(slider->value(), 50);
    QCOMPARE(volumeCommands().size(), 1);
    QCOMPARE(volumeCommands().at(0).command.value, 50);
}

void TestPanelKeyboard::volumeKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("value");
    // All rows start from 60: an arrow moves by 1, a page key by 10, and Home and End go to the
    // limits 0 and 100.
    QTest::newRow("Right") << int(Qt::Key_Right) << 61;
    QTest::newRow("Up") << int(Qt::Key_Up) << 61;
    QTest::newRow("Left") << int(Qt::Key_Left) << 59;
    QTest::newRow("Down") << int(Qt::Key_Down) << 59;
    QTest::newRow("PageUp") << int(Qt::Key_PageUp) << 70;
    QTest::newRow("PageDown") << int(Qt::Key_PageDown) << 50;
    QTest::newRow("Home") << int(Qt::Key_Home) << 0;
    QTest::newRow("End") << int(Qt::Key_End) << 100;
}

void TestPanelKeyboard::volumeKeys()
{
    QFETCH(int, key);
    QFETCH(int, value);
    PanelBlocks blocks;
    fillBlocks(blocks);
    PanelHost host(blocks);
    QVERIFY(activate(host));
    auto *slider = host.widget<QSlider>("horizSliderVolume");
    slider->setFocus(Qt::TabFocusReason);
    // The table's values hold only for this starting volume.
    QCOMPARE(slider->value(), 60);
    HostRecorder::clear();

    QTest::keyPress(slider, Qt::Key(key));
    QCOMPARE(slider->value(), value);
    // Only %1 is a place marker; the last percent sign stays, so 61 gives "61%".
    QCOMPARE(host.widget<QLabel>("lbVolume")->text(), QStringLiteral("%1%").arg(value));
    // Nothing is sent while the key is down.
    QCOMPARE(volumeCommands().size(), 0);
    QTest::keyRelease(slider, Qt::Key(key));
    QCOMPARE(volumeCommands().size(), 1);
    QCOMPARE(volumeCommands().at(0).kind, HostCall::Start);
    QCOMPARE(volumeCommands().at(0).command.value, value);
    // Counts commands of every type: the key must send the volume and nothing beside it.
    QCOMPARE(HostRecorder::commands().size(), 1);

    // At the end of the range a key moves nothing, and sends nothing.
    if (value == 0 || value == 100) {
        // Home at 0 or End at 100, a full press and release: the count stays at the one command
        // sent before.
        QTest::keyClick(slider, Qt::Key(key));
        QCOMPARE(volumeCommands().size(), 1);
    }
}

void TestPanelKeyboard::heldKeySendsOnce()
{
    PanelBlocks blocks;
    fillBlocks(blocks);
    PanelHost host(blocks);
    QVERIFY(activate(host));
    auto *slider = host.widget<QSlider>("horizSliderVolume");
    slider->setFocus(Qt::TabFocusReason);
    HostRecorder::clear();

    // Held down: the key repeats (each repeat a release and a press marked
    // as repeated) and is released once.
    QTest::keyPress(slider, Qt::Key_Right);
    for (int i = 0; i < 4; ++i) {
        // The last argument marks the event as an auto-repeat, which is why these events are built
        // by hand. Taking such a release for the real one would send a command in the middle of
        // the hold.
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(slider, &release);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(slider, &press);
    }
    // One press and four repeats from 60: 60 + 1 + 4 = 65.
    QCOMPARE(slider->value(), 65);
    QCOMPARE(volumeCommands().size(), 0);
    QTest::keyRelease(slider, Qt::Key_Right);
    QCOMPARE(volumeCommands().size(), 1);
    QCOMPARE(volumeCommands().at(0).command.value, 65);
}

// The key's release goes elsewhere when the focus leaves the slider first:
// the change is sent as the focus leaves, once.
void TestPanelKeyboard::focusLeavingWithKeyDownSends()
{
    PanelBlocks blocks;
    fillBlocks(blocks);
    PanelHost host(blocks);
    QVERIFY(activate(host));
    auto *slider = host.widget<QSlider>("horizSliderVolume");
    slider->setFocus(Qt::TabFocusReason);
    HostRecorder::clear();

    QTest::keyPress(slider, Qt::Key_PageUp);
    QCOMPARE(volumeCommands().size(), 0);
    QWidget *other = host.widget<QWidget>("btnOpenListen");
    other->setFocus(Qt::TabFocusReason);
    QVERIFY(other->hasFocus());
    // The focus change alone has sent the value, 60 + 10 = 70, before any release arrives.
    QCOMPARE(volumeCommands().size(), 1);
    QCOMPARE(volumeCommands().at(0).command.value, 70);
    QTest::keyRelease(other, Qt::Key_PageUp);
    // Back on the slider, a late release of the same key must find nothing left to send, so the
    // count stays at one.
    slider->setFocus(Qt::TabFocusReason);
    QTest::keyRelease(slider, Qt::Key_PageUp);
    QCOMPARE(volumeCommands().size(), 1);
}

void TestPanelKeyboard::dialogStartsOnFirstControl_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("first");
    // False means that Enter is not pressed: the timed reject() ends the dialog, and the expected
    // result is Rejected.
    QTest::addColumn<bool>("enterConfirms");
    QTest::newRow("station dialog") << "StationSel"
                                    << "S1" << true;
    QTest::newRow("message editor") << "CAddInfoDlg"
                                    << "textEdit_title" << false;
    QTest::newRow("confirmation") << "CMyMessageDlg"
                                  << "btnYes" << true;
}

// The focus at the start of the dialog's modal run, and Enter pressed there.
void TestPanelKeyboard::dialogStartsOnFirstControl()
{
    QFETCH(QString, dialog);
    QFETCH(QString, first);
    QFETCH(bool, enterConfirms);

    QWidget parent;
    std::unique_ptr<QDialog> shown;
    if (dialog == QLatin1String("StationSel")) {
        PanelConfig::Station s1;
        s1.name = QStringLiteral("S1");
        PanelConfig::Station s2;
        s2.name = QStringLiteral("S2");
        shown = std::make_unique<StationSel>(QVector<PanelConfig::Station>{s1, s2}, nullptr,
                                             &parent);
    } else if (dialog == QLatin1String("CAddInfoDlg")) {
        shown = std::make_unique<CAddInfoDlg>(QString(), QString(), nullptr, 0, &parent);
    } else {
        shown = std::make_unique<CMyMessageDlg>(nullptr, &parent, QStringLiteral("PA"),
                                                QStringLiteral("?"));
    }

    QString focused;
    bool ran = false;
    // exec() blocks this function, so the checks wait in a timer that fires once the dialog's
    // event loop runs. The captured locals outlive it because exec() returns before they go out of
    // scope.
    QTimer::singleShot(0, shown.get(), [&] {
        ran = true;
        // What Enter does not end ends here, also after a failed check.
        QTimer::singleShot(500, shown.get(), [&] { shown->reject(); });
        QApplication::setActiveWindow(shown.get());
        // A failed QVERIFY returns from this lambda only, not from the test; exec() goes on until
        // the reject() timer ends it.
        QVERIFY(QTest::qWaitForWindowActive(shown.get()));
        QWidget *widget = QApplication::focusWidget();
        if (widget) {
            auto *button = qobject_cast<QAbstractButton *>(widget);
            // A button without an object name is identified by its text, any other widget by its
            // name.
            focused = button && button->objectName().isEmpty() ? button->text()
                                                               : widget->objectName();
            if (enterConfirms)
                QTest::keyClick(widget, Qt::Key_Return);
        }
    });
    const int result = shown->exec();
    // Tells a dialog that ended before the timer fired from one that had no focus widget.
    QVERIFY(ran);
    QCOMPARE(focused, first);
    QCOMPARE(result, enterConfirms ? int(QDialog::Accepted) : int(QDialog::Rejected));
    StationSel::removeHook();
    CAddInfoDlg::removeHook();
    CMyMessageDlg::removeHook();
}

// The class with Q_OBJECT lives in this .cpp file, so its moc output is included here, after the
// class is complete.
QTEST_MAIN(TestPanelKeyboard)
#include "tst_panelkeyboard.moc"
