/*
 * Tests the starting and stopping of the panel's sources, the monitoring that runs beside them,
 * and the volume and play count that go out with commands. Most tests take a filled panel from
 * prepare() or prepareLocked(), click its buttons and compare the recorded commands with the
 * panel's state and the look of its widgets. One source at a time may be on, and monitoring keeps
 * a record of its own, so either can stop without the other. A stop is expected to go where its
 * start went, even when the selection has changed or the panel has been shown again in between.
 */
#include "panelfixture.h"
#include "util/buttonstyle.h"
#include "util/focusframe.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTextEdit>
#include <QWheelEvent>

// The source buttons, monitoring, and the volume and play count settings.
class TestPanelSources : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    // Qt Test runs a function once for each row built by the slot of the same name with _data
    // added; the two names must stay in step.
    void startAndStop_data();
    void startAndStop();
    void emptyCatalogue_data();
    void emptyCatalogue();
    void stopWithoutSource();
    void secondStartRefused();
    void startRefusedWithoutZone();
    void noStartBeforeThePanelIsFilled();
    void startRefusedWithOnlyTheBoxesOfNoZone_data();
    void startRefusedWithOnlyTheBoxesOfNoZone();
    void monitoringBesideSource();
    void monitoringStopWithoutSelection();
    void monitoringStopWhenOff();
    void reshowKeepsMonitoring();
    void reshowKeepsSource_data();
    void reshowKeepsSource();
    void reshowKeepsStationsWhileOn_data();
    void reshowKeepsStationsWhileOn();

    void volumePressAtLeftEnd();
    void volumePressBesideTheGroove_data();
    void volumePressBesideTheGroove();
    void volumeDrag();
    void volumeKeyboardSendsAtReleaseWheelNothing();
    void volumeRefusedWithoutZone();
    void volumeRefusedWhileBroadcasting();
    void playCountInEveryRecord();

private:
    // Members are destroyed in reverse order, so the host goes before the blocks it was built on.
    // Keep blocks first.
    struct Ready
    {
        PanelBlocks blocks;
        std::unique_ptr<PanelHost> host;
    };
    // Fills the blocks before the panel is built on them and ends with an empty recorder, so a
    // test counts only the commands it causes itself.
    static void prepare(Ready &ready);
    // A panel fixed to its own station 3, with zones 1 and 3 checked: a new
    // initialisation selects the same station again.
    static void prepareLocked(Ready &ready);
    // Hides and shows the container and waits for the initialisation that
    // follows the show (it puts the play count back to item 0).
    static void reshow(PanelHost &host);
    static QStringList sourceButtonNames();
};

void TestPanelSources::initTestCase()
{
    // Has to run before the first panel is built, so that its resources can be found.
    Q_INIT_RESOURCE(papanel);
}

void TestPanelSources::init()
{
    HostRecorder::clear();
}

void TestPanelSources::prepare(Ready &ready)
{
    ready.blocks.addStation(1, "S1");
    // Station 2 is left out on purpose: with stations 1 and 3 chosen the bits are 101, hexadecimal
    // 5, which tells station numbers from list positions.
    ready.blocks.addStation(3, "S3");
    ready.blocks.addZone(1, "Z1");
    ready.blocks.addZone(2, "Z2");
    ready.blocks.addZone(3, "Z3");
    // The ids differ from the list positions, so a command that carried the index instead of the
    // id would be noticed.
    ready.blocks.setPreRecord({PanelBlocks::item(11, "p0"), PanelBlocks::item(12, "p1"),
                               PanelBlocks::item(17, "p2")});
    ready.blocks.setBgMusic({PanelBlocks::item(40, "m0"), PanelBlocks::item(42, "m1")});
    ready.blocks.addMessage(1, "T1", "first message");
    ready.host.reset(new PanelHost(ready.blocks));
    ready.host->selectStations("101", {QStringLiteral("S3"), QStringLiteral("S1")});
    // Boxes 1 and 3 give zoneBits 0x01 + 0x04 = 5.
    ready.host->checkZones({1, 3});
    HostRecorder::clear();
}

void TestPanelSources::prepareLocked(Ready &ready)
{
    ready.blocks.addStation(1, "S1", "G0");
    ready.blocks.addStation(3, "S3", "G1");
    // With the lock set the panel chooses its station itself, so selectStations() is not called
    // here. Station 3 gives the bits 100 and so "4" in the commands.
    ready.blocks.audio().stationLock = 1;
    ready.blocks.addZone(1, "Z1");
    ready.blocks.addZone(2, "Z2");
    ready.blocks.addZone(3, "Z3");
    ready.blocks.setPreRecord({PanelBlocks::item(11, "p0"), PanelBlocks::item(12, "p1")});
    ready.blocks.setBgMusic({PanelBlocks::item(40, "m0")});
    ready.blocks.addMessage(1, "T1", "first message");
    ready.host.reset(new PanelHost(ready.blocks));
    ready.host->checkZones({1, 3});
    HostRecorder::clear();
}

void TestPanelSources::reshow(PanelHost &host)
{
    auto *plays = host.widget<QComboBox>("cbxBroadcastNum");
    // Moves the play count away from item 0 first; otherwise the wait below would succeed at once,
    // before the initialisation had run. This works while a source is on too, since a disabled
    // combo box still takes an index set by code.
    plays->setCurrentIndex(9);
    host.container()->hide();
    host.container()->show();
    // The initialisation runs from the event loop after the show, so this keeps processing events
    // until the index is back at 0 or the wait times out.
    QTRY_COMPARE(plays->currentIndex(), 0);
}

QStringList TestPanelSources::sourceButtonNames()
{
    // The start and stop buttons of the five sources. The monitoring buttons are left out because
    // they follow a state of their own.
    return {QStringLiteral("btnOpenFAS"),         QStringLiteral("btnOpenMicrophone"),
            QStringLiteral("btnOpenPreRecord"),   QStringLiteral("btnOpenBGMusic"),
            QStringLiteral("btnOpenInformation"), QStringLiteral("btnCloseFAS"),
            QStringLiteral("btnCloseMicrophone"), QStringLiteral("btnClosePreRecord"),
            QStringLiteral("btnCloseBGMusic"),    QStringLiteral("btnCloseInformation")};
}

void TestPanelSources::startAndStop_data()
{
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("close");
    QTest::addColumn<QString>("label");
    // The entry to choose in the catalogue of the row's source; -1 marks a source that has no
    // catalogue.
    QTest::addColumn<int>("catalogueIndex");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("value");
    QTest::newRow("fire alarm") << "btnOpenFAS"
                                << "btnCloseFAS"
                                << "lbFASTime" << -1 << 6 << 65119;
    QTest::newRow("microphone") << "btnOpenMicrophone"
                                << "btnCloseMicrophone"
                                << "lbMicrophoneTime" << -1 << 2 << 1;
    // Entry 2 is the third item, whose id is 17; the command carries the id.
    QTest::newRow("pre-recorded entry 2") << "btnOpenPreRecord"
                                          << "btnClosePreRecord"
                                          << "lbPreRecordTime" << 2 << 1 << 17;
    QTest::newRow("background music entry 1") << "btnOpenBGMusic"
                                              << "btnCloseBGMusic"
                                              << "lbBGMusicTime" << 1 << 4 << 42;
    QTest::newRow("text") << "btnOpenInformation"
                          << "btnCloseInformation"
                          << "lbInformationTime" << -1 << 7 << 1;
}

// Follows one source through a whole round: the start sends one command and locks everything but
// its own stop, and the stop sends a second command and frees the panel again.
void TestPanelSources::startAndStop()
{
    QFETCH(QString, open);
    QFETCH(QString, close);
    QFETCH(QString, label);
    QFETCH(int, catalogueIndex);
    QFETCH(int, type);
    QFETCH(int, value);

    Ready ready;
    prepare(ready);
    PanelHost &host = *ready.host;
    MainForm *panel = host.panel();
    if (catalogueIndex >= 0) {
        // Type 1 takes its entry from the pre-recorded list; the only other row with an entry is
        // background music.
        host.widget<QComboBox>(type == 1 ? "cbxPreRecord" : "cbxBGMusic")
                ->setCurrentIndex(catalogueIndex);
    }

    // Watches until the end of the test, so a message at the start or at the stop fails the last
    // check.
    ModalWatch noDialog;
    host.click(open.toLatin1().constData());
    QList<HostCall> calls = HostRecorder::commands();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.at(0).kind, HostCall::Start);
    QCOMPARE(calls.at(0).command.type, type);
    QCOMPARE(calls.at(0).command.value, value);
    // The selected text goes out with every type of source, not only with the text broadcast.
    QCOMPARE(QByteArray(calls.at(0).command.text), QByteArray("first message"));
    QVERIFY(panel->state().broadcasting);

    auto *openButton = host.widget<QPushButton>(open.toLatin1());
    // The yellow is set for the disabled state, since the start button of a running source is
    // disabled.
    QCOMPARE(openButton->styleSheet(),
             QStringLiteral("QPushButton:disabled{ background-color: rgb(255, 227, 0); "
                            "color:black;border-style:outset; border-width:0px;}"));
    // Only the stop button of the running source may be enabled, so no other source can be started
    // or stopped meanwhile.
    for (const QString &name : sourceButtonNames())
        QCOMPARE(host.widget<QPushButton>(name.toLatin1())->isEnabled(), name == close);
    for (const char *name :
         {"cbxBroadcastNum", "cbxPreRecord", "cbxBGMusic", "lwBroadcastText", "teInformationEdit",
          "btnAddInfo", "btnModifyInfo", "btnDelectInfo", "horizSliderVolume"})
        QVERIFY2(!host.widget<QWidget>(name)->isEnabled(), name);
    // Monitoring stays free.
    QVERIFY(host.widget<QPushButton>("btnOpenListen")->isEnabled());
    QVERIFY(host.widget<QPushButton>("btnCloseListen")->isEnabled());
    auto *time = host.widget<QLabel>(label.toLatin1());
    QVERIFY(time->isVisible());
    QCOMPARE(time->text(), QStringLiteral("180s"));

    host.click(close.toLatin1().constData());
    calls = HostRecorder::commands();
    QCOMPARE(calls.size(), 2);
    QCOMPARE(calls.at(1).kind, HostCall::Stop);
    QCOMPARE(calls.at(1).command.type, type);
    // A stop repeats the type of its start but always carries value 0, whatever id or number the
    // start had.
    QCOMPARE(calls.at(1).command.value, 0);
    QVERIFY(!panel->state().broadcasting);
    const QString normal =
            FocusFrame::appended(ButtonStyle::button(ButtonStyle::normalColour), FocusFrame::Dark);
    for (const QString &name : sourceButtonNames()) {
        auto *button = host.widget<QPushButton>(name.toLatin1());
        QVERIFY2(button->isEnabled(), qPrintable(name));
        // The normal style must be back on all ten buttons, including the one that was yellow.
        QCOMPARE(button->styleSheet(), normal);
    }
    for (const char *name : {"cbxBroadcastNum", "lwBroadcastText", "teInformationEdit",
                             "btnAddInfo", "horizSliderVolume"})
        QVERIFY2(host.widget<QWidget>(name)->isEnabled(), name);
    // The time label belongs to the running source and is hidden once that has stopped.
    QVERIFY(time->isHidden());
    QVERIFY(noDialog.texts().isEmpty());
}

void TestPanelSources::emptyCatalogue_data()
{
    QTest::addColumn<QString>("open");
    QTest::newRow("pre-recorded") << "btnOpenPreRecord";
    QTest::newRow("background music") << "btnOpenBGMusic";
}

// A start with nothing to play is dropped silently: no command, no message, and the button stays
// enabled.
void TestPanelSources::emptyCatalogue()
{
    QFETCH(QString, open);
    PanelBlocks blocks;
    blocks.addStation(1, "S1");
    blocks.addZone(1, "Z1");
    // A count of 0 with items present, and items absent with a count.
    blocks.setPreRecord({PanelBlocks::item(1, "p")});
    // Set after setPreRecord() so that the 0 stands although an item is there.
    blocks.audio().preRecordCount = 0;
    // No items were set for background music, so this count has nothing behind it.
    blocks.audio().bgMusicCount = 3;
    PanelHost host(blocks);
    host.selectStations("1", {QStringLiteral("S1")});
    host.checkZones({1});
    HostRecorder::clear();
    ModalWatch noDialog;
    host.click(open.toLatin1().constData());
    QVERIFY(HostRecorder::calls().isEmpty());
    QVERIFY(noDialog.texts().isEmpty());
    QVERIFY(!host.panel()->state().broadcasting);
    QVERIFY(host.widget<QPushButton>(open.toLatin1())->isEnabled());
}

// On a fresh panel the five stop buttons can be clicked, but with no source on they neither send
// anything nor ask for a selection.
void TestPanelSources::stopWithoutSource()
{
    Ready ready;
    prepare(ready);
    ModalWatch noDialog;
    for (const QString &name : sourceButtonNames()) {
        if (name.startsWith(QLatin1String("btnClose")))
            ready.host->click(name.toLatin1().constData());
    }
    QVERIFY(HostRecorder::calls().isEmpty());
    QVERIFY(noDialog.texts().isEmpty());
}

void TestPanelSources::secondStartRefused()
{
    Ready ready;
    prepare(ready);
    ready.host->click("btnOpenMicrophone");
    // The slot itself refuses while a source is on (its button is disabled anyway).
    QVERIFY(QMetaObject::invokeMethod(ready.host->panel(), "on_btnOpenFAS_clicked"));
    // Calling the slot of the running source again must not send a second start either.
    QVERIFY(QMetaObject::invokeMethod(ready.host->panel(), "on_btnOpenMicrophone_clicked"));
    QCOMPARE(HostRecorder::commands().size(), 1);
    // Still the microphone's type, so the refused start has not overwritten the record that the
    // stop will need.
    QCOMPARE(ready.host->panel()->state().commandType, 2);
}

void TestPanelSources::startRefusedWithoutZone()
{
    Ready ready;
    prepare(ready);
    // Only the zones are cleared; the stations stay chosen, so the refusal must come from the
    // check for zones.
    ready.host->widget<QPushButton>("btnClearSelect")->click();
    ModalWatch watch;
    ready.host->click("btnOpenFAS");
    // The text says that no zone is selected.
    QCOMPARE(watch.texts(), QStringList{QStringLiteral("未选择区域！请先选择区域。")});
    QVERIFY(HostRecorder::calls().isEmpty());
    QVERIFY(!ready.host->panel()->state().broadcasting);
    QVERIFY(ready.host->widget<QPushButton>("btnOpenFAS")->isEnabled());
}

void TestPanelSources::noStartBeforeThePanelIsFilled()
{
    // Shown, but not filled yet: no play counts, no zone box shown. The
    // operator chooses stations and "all zones" and starts the fire alarm
    // before the panel has filled itself: nothing goes out (it would carry
    // play count 0 and no zone).
    PanelBlocks blocks;
    // The blocks do hold two zones, so the refusal comes from the panel not being filled yet and
    // not from missing data.
    blocks.addStation(1, "S1");
    blocks.addZone(1, "Z1");
    blocks.addZone(2, "Z2");
    PanelHost host(blocks, 77, false);
    host.container()->show();
    // Makes sure that the panel is still unfilled; otherwise the rest would test an ordinary
    // start.
    QCOMPARE(host.widget<QComboBox>("cbxBroadcastNum")->count(), 0);
    host.selectStations("1", {QStringLiteral("S1")});
    host.widget<QPushButton>("btnSelectRegionAll")->click();
    ModalWatch watch;
    host.click("btnOpenFAS");
    QVERIFY(HostRecorder::calls().isEmpty());
    // All boxes have been checked, yet none of them is shown, so the panel must treat this as no
    // zone.
    QCOMPARE(watch.texts(), QStringList{QStringLiteral("未选择区域！请先选择区域。")});
}

void TestPanelSources::startRefusedWithOnlyTheBoxesOfNoZone_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("fire alarm") << QStringLiteral("btnOpenFAS");
    QTest::newRow("monitoring") << QStringLiteral("btnOpenListen");
}

void TestPanelSources::startRefusedWithOnlyTheBoxesOfNoZone()
{
    // "All zones" checks the five hidden boxes of no zone as well; with the
    // three shown ones unticked again a start would carry no zone.
    QFETCH(QString, button);
    Ready ready;
    prepare(ready);
    // With three zones this checks all eight boxes; the five without a zone remain checked after
    // the loop below.
    ready.host->widget<QPushButton>("btnSelectRegionAll")->click();
    for (const char *name : {"chk1", "chk2", "chk3"})
        ready.host->widget<QCheckBox>(name)->setChecked(false);
    ModalWatch watch;
    ready.host->click(button.toLatin1().constData());
    QCOMPARE(watch.texts(), QStringList{QStringLiteral("未选择区域！请先选择区域。")});
    QVERIFY(HostRecorder::calls().isEmpty());
}

// Monitoring starts while the microphone is on, outlasts it and is stopped by itself. The four
// commands come in the order microphone start, monitoring start, microphone stop, monitoring stop.
void TestPanelSources::monitoringBesideSource()
{
    Ready ready;
    prepare(ready);
    PanelHost &host = *ready.host;
    MainForm *panel = host.panel();
    host.click("btnOpenMicrophone");
    // Copied as a reference, because monitoring must go to the same stations and zones with the
    // same text and play count.
    const PaCommand microphone = HostRecorder::commands().at(0).command;
    host.click("btnOpenListen");
    QList<HostCall> calls = HostRecorder::commands();
    QCOMPARE(calls.size(), 2);
    QCOMPARE(calls.at(1).kind, HostCall::Start);
    const PaCommand listen = calls.at(1).command;
    QCOMPARE(listen.type, 3);
    QCOMPARE(listen.value, 1);
    QCOMPARE(listen.marker, 1);
    QCOMPARE(listen.zoneBits, microphone.zoneBits);
    QCOMPARE(listen.playCount, microphone.playCount);
    QCOMPARE(QByteArray(listen.stationHex), QByteArray(microphone.stationHex));
    QCOMPARE(QByteArray(listen.text), QByteArray(microphone.text));
    QVERIFY(panel->state().listening);
    auto *openListen = host.widget<QPushButton>("btnOpenListen");
    QVERIFY(!openListen->isEnabled());
    QCOMPARE(openListen->styleSheet(), QString::fromLatin1(ButtonStyle::yellowDisabledStyle));
    // The source record is the panel's other record: still the microphone.
    QCOMPARE(panel->state().commandType, 2);

    host.click("btnCloseMicrophone");
    // Stopping the source leaves monitoring on, with its start button still locked.
    QVERIFY(!panel->state().broadcasting);
    QVERIFY(panel->state().listening);
    QVERIFY(!openListen->isEnabled());
    QVERIFY(host.widget<QPushButton>("btnCloseListen")->isEnabled());

    host.click("btnCloseListen");
    calls = HostRecorder::commands();
    QCOMPARE(calls.size(), 4);
    // Index 3 is the stop of monitoring; index 2 is the stop of the microphone.
    QCOMPARE(calls.at(3).kind, HostCall::Stop);
    QCOMPARE(calls.at(3).command.type, 3);
    QCOMPARE(calls.at(3).command.value, 0);
    QVERIFY(!panel->state().listening);
    QVERIFY(openListen->isEnabled());
    QCOMPARE(
            openListen->styleSheet(),
            FocusFrame::appended(ButtonStyle::button(ButtonStyle::normalColour), FocusFrame::Dark));
}

void TestPanelSources::monitoringStopWithoutSelection()
{
    // The stop of monitoring is never refused: it goes where its start went.
    Ready ready;
    prepare(ready);
    ready.host->click("btnOpenListen");
    // Takes away both stations and zones, so a stop built from the current selection would be
    // refused or would go nowhere.
    ready.host->selectStations("000", {});
    ready.host->widget<QPushButton>("btnClearSelect")->click();
    ModalWatch watch;
    ready.host->click("btnCloseListen");
    QCOMPARE(watch.texts(), QStringList());
    const QList<HostCall> calls = HostRecorder::commands();
    QCOMPARE(calls.size(), 2);
    QCOMPARE(calls.at(1).kind, HostCall::Stop);
    QCOMPARE(calls.at(1).command.type, 3);
    QCOMPARE(calls.at(1).command.value, 0);
    // Mask, zones and stations must equal those of the start, which the panel therefore has to
    // keep while monitoring is on.
    QCOMPARE(calls.at(1).mask, calls.at(0).mask);
    QCOMPARE(calls.at(1).command.zoneBits, calls.at(0).command.zoneBits);
    QCOMPARE(QByteArray(calls.at(1).command.stationHex),
             QByteArray(calls.at(0).command.stationHex));
    QVERIFY(!ready.host->panel()->state().listening);
    QVERIFY(ready.host->widget<QPushButton>("btnOpenListen")->isEnabled());
}

// The stop button is enabled even when monitoring is off, so its slot has to notice that there is
// nothing to stop.
void TestPanelSources::monitoringStopWhenOff()
{
    Ready ready;
    prepare(ready);
    ModalWatch noDialog;
    ready.host->click("btnCloseListen");
    QVERIFY(HostRecorder::calls().isEmpty());
    QVERIFY(noDialog.texts().isEmpty());
}

// Showing the panel again initialises its widgets, but a running monitoring must survive with its
// locked button and with the record of its start.
void TestPanelSources::reshowKeepsMonitoring()
{
    Ready ready;
    prepareLocked(ready);
    PanelHost &host = *ready.host;
    host.widget<QComboBox>("cbxBroadcastNum")->setCurrentIndex(6);
    host.click("btnOpenListen");
    QCOMPARE(HostRecorder::commands().size(), 1);
    const PaCommand start = HostRecorder::commands().at(0).command;
    // Items count from 0 and plays from 1, so index 6 means 7 plays.
    QCOMPARE(start.playCount, 7);
    QCOMPARE(QByteArray(start.stationHex), QByteArray("4"));

    reshow(host);
    // Monitoring is still on: its start button stays locked and yellow.
    auto *openListen = host.widget<QPushButton>("btnOpenListen");
    QVERIFY(host.panel()->state().listening);
    QVERIFY(!openListen->isEnabled());
    QCOMPARE(openListen->styleSheet(), QString::fromLatin1(ButtonStyle::yellowDisabledStyle));
    QVERIFY(host.widget<QPushButton>("btnCloseListen")->isEnabled());
    // The button is disabled, so this click must not send a second start.
    host.click("btnOpenListen");
    QCOMPARE(HostRecorder::commands().size(), 1);

    // Closing stops it with the record of its start.
    host.close();
    const QList<HostCall> calls = HostRecorder::commands();
    QCOMPARE(calls.size(), 2);
    const PaCommand stop = calls.at(1).command;
    QCOMPARE(calls.at(1).kind, HostCall::Stop);
    QCOMPARE(stop.type, 3);
    QCOMPARE(stop.value, 0);
    QCOMPARE(stop.marker, 1);
    // The play count box went back to item 0 with the new show, which would mean 1 play; the 7
    // proves that the stop uses the stored record.
    QCOMPARE(stop.playCount, 7);
    QCOMPARE(stop.zoneBits, start.zoneBits);
    QCOMPARE(QByteArray(stop.stationHex), QByteArray("4"));
    QCOMPARE(QByteArray(stop.text), QByteArray(start.text));
}

void TestPanelSources::reshowKeepsSource_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("type");
    // The source name is the common part of the button names: "FAS" leads to btnOpenFAS,
    // btnCloseFAS and the slot on_btnCloseFAS_clicked.
    QTest::newRow("fire alarm") << "FAS"
                                << "lbFASTime" << 6;
    QTest::newRow("microphone") << "Microphone"
                                << "lbMicrophoneTime" << 2;
    QTest::newRow("pre-recorded") << "PreRecord"
                                  << "lbPreRecordTime" << 1;
    QTest::newRow("background music") << "BGMusic"
                                      << "lbBGMusicTime" << 4;
    QTest::newRow("text") << "Information"
                          << "lbInformationTime" << 7;
}

// After a second show the panel must look as it did while the source was running: one stop button
// enabled, the settings locked and the time label visible.
void TestPanelSources::reshowKeepsSource()
{
    QFETCH(QString, source);
    QFETCH(QString, label);
    QFETCH(int, type);
    Ready ready;
    // The locked panel chooses station 3 again during the initialisation, so the stations are not
    // what this test depends on.
    prepareLocked(ready);
    PanelHost &host = *ready.host;
    MainForm *panel = host.panel();
    const QByteArray open = "btnOpen" + source.toLatin1();
    const QByteArray close = "btnClose" + source.toLatin1();
    host.click(open);
    QCOMPARE(HostRecorder::commands().size(), 1);

    reshow(host);
    // The source is still on and only its own stop is offered.
    QVERIFY(panel->state().broadcasting);
    for (const QString &name : sourceButtonNames()) {
        auto *button = host.widget<QPushButton>(name.toLatin1());
        QCOMPARE(button->isEnabled(), name.toLatin1() == close);
    }
    QCOMPARE(host.widget<QPushButton>(open)->styleSheet(),
             QString::fromLatin1(ButtonStyle::yellowDisabledStyle));
    for (const char *name :
         {"cbxBroadcastNum", "cbxPreRecord", "cbxBGMusic", "lwBroadcastText", "teInformationEdit",
          "btnAddInfo", "btnModifyInfo", "btnDelectInfo", "horizSliderVolume"})
        QVERIFY2(!host.widget<QWidget>(name)->isEnabled(), name);
    QVERIFY(host.widget<QLabel>(label.toLatin1())->isVisible());

    // The stop of any other source does nothing, even when its slot is reached.
    for (const char *other : {"FAS", "Microphone", "PreRecord", "BGMusic", "Information"}) {
        if (source == QLatin1String(other))
            continue;
        QVERIFY(QMetaObject::invokeMethod(
                panel, qPrintable(QStringLiteral("on_btnClose%1_clicked").arg(other))));
    }
    QCOMPARE(HostRecorder::commands().size(), 1);
    QVERIFY(panel->state().broadcasting);

    // Its own stop ends it.
    host.click(close);
    const QList<HostCall> calls = HostRecorder::commands();
    QCOMPARE(calls.size(), 2);
    QCOMPARE(calls.at(1).kind, HostCall::Stop);
    QCOMPARE(calls.at(1).command.type, type);
    QCOMPARE(calls.at(1).command.value, 0);
    QVERIFY(!panel->state().broadcasting);
    for (const QString &name : sourceButtonNames())
        QVERIFY(host.widget<QPushButton>(name.toLatin1())->isEnabled());
}

// One source and monitoring, because each has its own flag and either alone must be enough to keep
// the stations.
void TestPanelSources::reshowKeepsStationsWhileOn_data()
{
    QTest::addColumn<QByteArray>("open");
    QTest::addColumn<QByteArray>("close");
    QTest::addColumn<int>("type");
    QTest::newRow("microphone") << QByteArray("btnOpenMicrophone")
                                << QByteArray("btnCloseMicrophone") << 2;
    QTest::newRow("monitoring") << QByteArray("btnOpenListen") << QByteArray("btnCloseListen") << 3;
}

// A panel not fixed to a station: a later show while a source or monitoring
// is on keeps the chosen stations, so its stop still reaches the host, for the
// same stations, without asking for stations again.
void TestPanelSources::reshowKeepsStationsWhileOn()
{
    QFETCH(QByteArray, open);
    QFETCH(QByteArray, close);
    QFETCH(int, type);
    Ready ready;
    prepare(ready);
    PanelHost &host = *ready.host;
    host.click(open.constData());
    QCOMPARE(HostRecorder::commands().size(), 1);
    // Holds the stations of the start, bits 101 or "5", for the comparison with the stop after the
    // second show.
    const PaCommand start = HostRecorder::commands().at(0).command;

    reshow(host);
    // Created after the show and kept to the end, so it first proves that the stop asks for
    // nothing and later catches the one refusal.
    ModalWatch watch;
    host.click(close.constData());
    QVERIFY2(watch.texts().isEmpty(), qPrintable(watch.texts().join(QLatin1Char('|'))));
    const QList<HostCall> calls = HostRecorder::commands();
    QCOMPARE(calls.size(), 2);
    QCOMPARE(calls.at(1).kind, HostCall::Stop);
    QCOMPARE(calls.at(1).command.type, type);
    QCOMPARE(calls.at(1).command.value, 0);
    QCOMPARE(QByteArray(calls.at(1).command.stationHex), QByteArray(start.stationHex));
    // The label is checked after the second show; it lists the names in the order of the stations,
    // although prepare() passes S3 first.
    QCOMPARE(host.widget<QLabel>("lbStationName")->text(), QStringLiteral("S1, S3"));

    // Once nothing is on, a later show starts from no stations, as at first.
    reshow(host);
    // The start is refused because the stations are gone: still two commands, and one message from
    // the panel.
    host.click(open.constData());
    QCOMPARE(HostRecorder::commands().size(), 2);
    QCOMPARE(watch.texts().size(), 1);
}

// The left edge is the lowest volume, and 0 must go out like any other value. The command carries
// the stations and zones that prepare() chose.
void TestPanelSources::volumePressAtLeftEnd()
{
    Ready ready;
    prepare(ready);
    auto *slider = ready.host->widget<QSlider>("horizSliderVolume");
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, QPoint(0, slider->height() / 2));
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(0, slider->height() / 2));
    const QList<HostCall> calls = HostRecorder::commands();
    // The number of commands is left open, as the press and the release may each send one. The
    // loop at the end only asks that none of them is a stop.
    QVERIFY(!calls.isEmpty());
    QCOMPARE(calls.at(0).kind, HostCall::Start);
    QCOMPARE(calls.at(0).command.type, 5);
    QCOMPARE(calls.at(0).command.value, 0);
    QCOMPARE(QByteArray(calls.at(0).command.stationHex), QByteArray("5"));
    QCOMPARE(calls.at(0).command.zoneBits, 5);
    QCOMPARE(ready.host->widget<QLabel>("lbVolume")->text(), QStringLiteral("0%"));
    for (const HostCall &call : calls)
        QCOMPARE(call.kind, HostCall::Start);
}

void TestPanelSources::volumePressBesideTheGroove_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("value");
    // The volume is the position as a share of the slider's width. Left of the slider the share is
    // negative and must end at 0; far to the right it is over 100 and must end at 100.
    QTest::newRow("left of the slider") << -5 << 0;
    QTest::newRow("far left") << -100000 << 0;
    QTest::newRow("right of the slider") << 10000 << 100;
}

void TestPanelSources::volumePressBesideTheGroove()
{
    // A press the slider takes outside its range still sends a volume inside
    // 0 to 100.
    QFETCH(int, x);
    QFETCH(int, value);
    Ready ready;
    prepare(ready);
    auto *slider = ready.host->widget<QSlider>("horizSliderVolume");
    const QPoint at(x, slider->height() / 2);
    // Sent straight to the slider so that a position outside the widget reaches it. There is no
    // release, so exactly one command is expected.
    QMouseEvent press(QEvent::MouseButtonPress, at, slider->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(slider, &press);
    const QList<HostCall> calls = HostRecorder::commands();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.at(0).command.type, 5);
    QCOMPARE(calls.at(0).command.value, value);
}

// A drag sends two commands, one at the press and one at the release, and nothing for the moves in
// between.
void TestPanelSources::volumeDrag()
{
    Ready ready;
    prepare(ready);
    auto *slider = ready.host->widget<QSlider>("horizSliderVolume");
    // The style can only work out where the handle is from a filled option. initFrom() sets just
    // the general widget fields, so the slider's range, position and orientation are copied by
    // hand.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    const QRect handle = slider->style()->subControlRect(QStyle::CC_Slider, &option,
                                                         QStyle::SC_SliderHandle, slider);
    const QPoint press = handle.center();
    // The same calculation as for a press elsewhere: the position as a percentage of the width,
    // cut down to a whole number.
    const int pressed = int(double(press.x()) / slider->width() * 100);

    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, press);
    // The press must have taken hold of the handle; otherwise the moves below would not drag it.
    QVERIFY(slider->isSliderDown());
    // Dragging: the values in between only show in the label.
    for (int x : {press.x() + 20, press.x() + 40}) {
        // Built by hand so that the event carries the left button as held down during the move.
        QMouseEvent move(QEvent::MouseMove, QPoint(x, press.y()), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(slider, &move);
    }
    const int last = slider->value();
    // The moves go 40 pixels to the right, so the value must have grown; this also keeps the two
    // commands below apart.
    QVERIFY(last > pressed);
    QCOMPARE(ready.host->widget<QLabel>("lbVolume")->text(), QStringLiteral("%1%").arg(last));
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(press.x() + 40, press.y()));

    const QList<HostCall> calls = HostRecorder::commands();
    QCOMPARE(calls.size(), 2);
    QCOMPARE(calls.at(0).command.value, pressed);
    // The release sends the value the drag ended on, the same one the label shows.
    QCOMPARE(calls.at(1).command.value, last);
    QCOMPARE(calls.at(1).command.type, 5);
}

void TestPanelSources::volumeKeyboardSendsAtReleaseWheelNothing()
{
    Ready ready;
    prepare(ready);
    auto *slider = ready.host->widget<QSlider>("horizSliderVolume");
    slider->setFocus();
    // keyClick() is a press and a release: the press moves the slider and the release makes the
    // panel send.
    QTest::keyClick(slider, Qt::Key_Right);
    QCOMPARE(slider->value(), 61);
    QCOMPARE(ready.host->widget<QLabel>("lbVolume")->text(), QStringLiteral("61%"));
    // The key's release sends the volume once.
    QCOMPARE(HostRecorder::calls().size(), 1);
    QCOMPARE(HostRecorder::calls().at(0).command.type, int(PA_CMD_VOLUME));
    QCOMPARE(HostRecorder::calls().at(0).command.value, 61);
    // Empties the recorder so that the last check sees only what the wheel causes.
    HostRecorder::clear();
    // An angle of 120 is one notch of an ordinary mouse wheel.
    QWheelEvent wheel(QPointF(10, 10), QPointF(slider->mapToGlobal(QPoint(10, 10))), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(slider, &wheel);
    // Not compared with a fixed value, because the step of one notch depends on the system's
    // scroll settings.
    QVERIFY(slider->value() != 61);
    QCOMPARE(ready.host->widget<QLabel>("lbVolume")->text(),
             QStringLiteral("%1%").arg(slider->value()));
    QVERIFY(HostRecorder::calls().isEmpty());
}

// The refusal concerns only the command: the slider and its label still move to the pressed place.
void TestPanelSources::volumeRefusedWithoutZone()
{
    Ready ready;
    prepare(ready);
    ready.host->widget<QPushButton>("btnClearSelect")->click();
    auto *slider = ready.host->widget<QSlider>("horizSliderVolume");
    ModalWatch watch;
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, QPoint(24, slider->height() / 2));
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(24, slider->height() / 2));
    // Press and release may each bring up the message, so only the first text is compared.
    QVERIFY(!watch.texts().isEmpty());
    QCOMPARE(watch.texts().first(), QStringLiteral("未选择区域！请先选择区域。"));
    QVERIFY(HostRecorder::calls().isEmpty());
    // 24 / 241 * 100 is 9.96, and the fraction is cut off rather than rounded.
    QCOMPARE(slider->value(), 9); // 24 / 241 * 100
    QCOMPARE(ready.host->widget<QLabel>("lbVolume")->text(), QStringLiteral("9%"));
}

// The slider is disabled while a source is on, so both of its slots are called directly; each has
// to refuse by itself.
void TestPanelSources::volumeRefusedWhileBroadcasting()
{
    Ready ready;
    prepare(ready);
    ready.host->click("btnOpenMicrophone");
    HostRecorder::clear();
    ready.host->panel()->on_slider_clicked(30);
    QVERIFY(QMetaObject::invokeMethod(ready.host->panel(), "on_horizSliderVolume_sliderReleased"));
    QVERIFY(HostRecorder::calls().isEmpty());
}

// The chosen play count goes out with every command, including volume, monitoring and the stops,
// not only with the sources that play something.
void TestPanelSources::playCountInEveryRecord()
{
    Ready ready;
    prepare(ready);
    PanelHost &host = *ready.host;
    host.widget<QComboBox>("cbxBroadcastNum")->setCurrentIndex(6);
    // The volume comes before the source is started, since it would be refused while one is on.
    host.panel()->on_slider_clicked(50);
    host.click("btnOpenListen");
    host.click("btnOpenPreRecord");
    host.click("btnClosePreRecord");
    host.click("btnCloseListen");
    const QList<HostCall> calls = HostRecorder::commands();
    // One volume command, then start and stop for both monitoring and the pre-recorded source.
    QCOMPARE(calls.size(), 5);
    for (const HostCall &call : calls)
        QCOMPARE(call.command.playCount, 7);
}

// The class needs its own main(), so this test is built as a program separate from the selection
// test.
QTEST_MAIN(TestPanelSources)
#include "tst_panelsources.moc"
