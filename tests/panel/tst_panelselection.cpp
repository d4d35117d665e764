/*
 * Tests how the panel turns the operator's choice of stations and zones into its selection state
 * and into the commands sent to the host. A test fills a PanelBlocks, builds a PanelHost on it,
 * works the widgets, then reads the panel's state, its labels or the commands kept by
 * HostRecorder. Stations can go through the modal StationSel dialog, which is worked by code
 * queued before the dialog opens. Zones come in two encodings that must not be mixed up: the
 * selection mask follows zone numbers, while the zoneBits of a command follow box positions.
 */
#include "dialogs/mycheckbox.h"
#include "dialogs/stationsel.h"
#include "panelfixture.h"
#include "util/buttonstyle.h"
#include "util/focusframe.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// Choosing stations through the station dialog and zones through the boxes.
class TestPanelSelection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void stationsConfirmed_data();
    void stationsConfirmed();
    void confirmWithNothingChecked();
    void cancelKeepsSelection();
    void manyStations();
    void dialogsDoNotPileUp();
    void stationsChangeWhileBroadcasting();

    void zoneMaskBits_data();
    void zoneMaskBits();
    void zoneOutsideTheByte();
    void zoneNumber257HasNoBit();
    void sharedBit();
    void selectAllWithThreeZones();
    void clearSelection();

private:
    // Runs the station dialog from btnSelectStation and works it while it is
    // modal: checks the boxes of the given indices and presses the button.
    static void runStationDialog(PanelHost &host, const QList<int> &check, const char *button,
                                 bool selectAll = false);
};

void TestPanelSelection::initTestCase()
{
    // Registers the resource collection by hand; Qt needs this when the resources are linked in
    // from a static library, where the linker may drop them.
    Q_INIT_RESOURCE(papanel);
}

void TestPanelSelection::init()
{
    // Qt Test calls init() before each test function and again for each data row, so calls
    // recorded by one row are not counted in the next.
    HostRecorder::clear();
}

// The click on btnSelectStation does not return until the dialog is closed, so the work on the
// dialog is queued first and runs inside the dialog's own event loop. Boxes are only ever checked
// here, never unchecked, so an empty list leaves them as the dialog opened them.
void TestPanelSelection::runStationDialog(PanelHost &host, const QList<int> &check,
                                          const char *button, bool selectAll)
{
    bool ran = false;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<StationSel *>(QApplication::activeModalWidget());
        // Without a StationSel on top nothing is pressed and ran stays false, which the check
        // after the click reports.
        if (!dialog)
            return;
        ran = true;
        if (selectAll)
            dialog->findChild<QPushButton *>(QStringLiteral("btnSelectStationAll"))->click();
        const QList<MyCheckBox *> boxes = dialog->findChildren<MyCheckBox *>();
        for (int index : check) {
            for (MyCheckBox *box : boxes) {
                // Boxes are found by their text, not by their place in the child list, so the
                // stations of a test must be named S0, S1 and so on in the order they are added.
                if (box->text() == QStringLiteral("S%1").arg(index))
                    box->setChecked(true);
            }
        }
        dialog->findChild<QPushButton *>(QString::fromLatin1(button))->click();
    });
    host.click("btnSelectStation");
    // A failing QVERIFY returns from this helper only: the failure is recorded, but the calling
    // test runs on.
    QVERIFY(ran);
}

void TestPanelSelection::stationsConfirmed_data()
{
    // The bit string has the highest station number on the left and station 1 on the right.
    // Stations 2 and 5 of 1 to 5 set the second and fifth digit from the right: 10010. The indices
    // in "checked" are positions in the list, not station numbers.
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<QList<int>>("checked");
    QTest::addColumn<QByteArray>("bits");
    QTest::addColumn<QString>("label");
    QTest::newRow("2 and 5") << QList<int>{1, 2, 3, 4, 5} << QList<int>{1, 4} << QByteArray("10010")
                             << QStringLiteral("S1, S4");
    // Numbers with a gap: the string is as long as the highest number, 7, and the unused numbers 3
    // to 6 stay 0, giving 1000011.
    QTest::newRow("1, 2 and 7 all checked")
            << QList<int>{1, 2, 7} << QList<int>{0, 1, 2} << QByteArray("1000011")
            << QStringLiteral("S0, S1, S2");
    QTest::newRow("one") << QList<int>{3} << QList<int>{0} << QByteArray("100")
                         << QStringLiteral("S0");
}

void TestPanelSelection::stationsConfirmed()
{
    QFETCH(QList<int>, numbers);
    QFETCH(QList<int>, checked);
    QFETCH(QByteArray, bits);
    QFETCH(QString, label);
    PanelBlocks blocks;
    for (int i = 0; i < numbers.size(); ++i)
        blocks.addStation(numbers.at(i), "S" + QByteArray::number(i));
    PanelHost host(blocks);
    runStationDialog(host, checked, "btnConfirm");
    QCOMPARE(host.panel()->state().stationBits, bits);
    QCOMPARE(host.widget<QLabel>("lbStationName")->text(), label);
    // 1 is QDialog::Accepted, the result of a confirmed dialog.
    QCOMPARE(MainForm::lastStationDialogResult, 1);
}

// Confirming an empty choice replaces the earlier one instead of keeping it, and a start is then
// refused.
void TestPanelSelection::confirmWithNothingChecked()
{
    PanelBlocks blocks;
    blocks.addStation(1, "S0");
    blocks.addStation(2, "S1");
    blocks.addZone(1, "Z");
    PanelHost host(blocks);
    host.checkZones({1});
    runStationDialog(host, {0}, "btnConfirm");
    QCOMPARE(host.widget<QLabel>("lbStationName")->text(), QStringLiteral("S0"));
    // Nothing is checked this time, so the result also shows that the new dialog does not open
    // with S0 still checked.
    runStationDialog(host, {}, "btnConfirm");
    QCOMPARE(host.panel()->state().stationBits, QByteArray("00"));
    QVERIFY(host.panel()->state().selectedStationNames.isEmpty());
    QVERIFY(host.widget<QLabel>("lbStationName")->text().isEmpty());
    ModalWatch watch;
    host.click("btnOpenMicrophone");
    // The text says that no station is selected. Zone 1 is checked beforehand, so the missing
    // station is the only reason left to refuse.
    QCOMPARE(watch.texts(), QStringList{QStringLiteral("未选择车站！请先选择车站。")});
    QVERIFY(HostRecorder::calls().isEmpty());
}

void TestPanelSelection::cancelKeepsSelection()
{
    PanelBlocks blocks;
    blocks.addStation(1, "S0");
    blocks.addStation(2, "S1");
    PanelHost host(blocks);
    runStationDialog(host, {1}, "btnConfirm");
    // S0 is checked before the cancel, so a panel that took over the boxes without looking at the
    // result would show S0 here.
    runStationDialog(host, {0}, "btnCancel");
    QCOMPARE(MainForm::lastStationDialogResult, 0);
    QCOMPARE(host.panel()->state().stationBits, QByteArray("10"));
    QCOMPARE(host.panel()->state().selectedStationNames, QStringList{QStringLiteral("S1")});
    QCOMPARE(host.widget<QLabel>("lbStationName")->text(), QStringLiteral("S1"));
}

void TestPanelSelection::manyStations()
{
    PanelBlocks blocks;
    for (int i = 0; i < 64; ++i)
        blocks.addStation(i + 1, "S" + QByteArray::number(i));
    // The count claims more stations than the 64 records filled in; the dialog must offer 64 boxes
    // and not 70.
    blocks.stations().stationCount = 70;
    PanelHost host(blocks);
    // Stays 0 when no dialog appears, so the comparison with 64 then fails.
    int boxes = 0;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<StationSel *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        boxes = dialog->findChildren<MyCheckBox *>().size();
        dialog->findChild<QPushButton *>(QStringLiteral("btnSelectStationAll"))->click();
        dialog->findChild<QPushButton *>(QStringLiteral("btnConfirm"))->click();
    });
    host.click("btnSelectStation");
    QCOMPARE(boxes, 64);
    // Boxes 55 to 63 lie below the visible grid but select-all reaches them.
    QCOMPARE(host.panel()->state().stationBits, QByteArray(64, '1'));
    QCOMPARE(host.panel()->state().selectedStationNames.size(), 64);
}

void TestPanelSelection::dialogsDoNotPileUp()
{
    PanelBlocks blocks;
    blocks.addStation(1, "S0");
    PanelHost host(blocks);
    // Five rounds must leave a single dialog among the panel's children, the current one, so
    // earlier dialogs have to be gone by the time the last round ends.
    for (int i = 0; i < 5; ++i)
        runStationDialog(host, {0}, "btnConfirm");
    const QList<StationSel *> dialogs = host.panel()->findChildren<StationSel *>();
    QCOMPARE(dialogs.size(), 1);
    QCOMPARE(dialogs.first(), host.panel()->currentStationDialog());
}

void TestPanelSelection::stationsChangeWhileBroadcasting()
{
    PanelBlocks blocks;
    blocks.addStation(1, "S0");
    blocks.addStation(2, "S1");
    blocks.addZone(1, "Z");
    PanelHost host(blocks);
    host.checkZones({1});
    runStationDialog(host, {0}, "btnConfirm");
    host.click("btnOpenMicrophone");
    // Choosing stations stays possible while the microphone is on; only the choice changes, not
    // the running broadcast.
    runStationDialog(host, {1}, "btnConfirm");
    host.click("btnCloseMicrophone");
    // The stop goes to the stations of its start; the next start takes the
    // new ones.
    host.click("btnOpenMicrophone");
    const QList<HostCall> calls = HostRecorder::commands();
    QCOMPARE(calls.size(), 3);
    QCOMPARE(QByteArray(calls.at(0).command.stationHex), QByteArray("1"));
    QCOMPARE(QByteArray(calls.at(1).command.stationHex), QByteArray("1"));
    // Station 2 gives the bits 10, which is 2 in hexadecimal; station 1 alone gives 1.
    QCOMPARE(QByteArray(calls.at(2).command.stationHex), QByteArray("2"));
}

void TestPanelSelection::zoneMaskBits_data()
{
    QTest::addColumn<int>("firstNo");
    QTest::addColumn<int>("box");
    QTest::addColumn<int>("mask");
    // The bit index is the distance from the base of the numbering. Box 3 is zone 3 in a list from
    // 1 and zone 2 in a list from 0; both give index 2 and so 0x04.
    QTest::newRow("base 1, box 3") << 1 << 3 << 0x04;
    QTest::newRow("base 0, box 3") << 0 << 3 << 0x04;
    QTest::newRow("base 1, box 1") << 1 << 1 << 0x01;
    QTest::newRow("base 0, box 1") << 0 << 1 << 0x01;
}

void TestPanelSelection::zoneMaskBits()
{
    QFETCH(int, firstNo);
    QFETCH(int, box);
    QFETCH(int, mask);
    PanelBlocks blocks;
    for (int z = 0; z < 4; ++z)
        blocks.addZone(firstNo + z, "Z");
    PanelHost host(blocks);
    auto *check = host.widget<QCheckBox>(QByteArray("chk" + QByteArray::number(box)));
    // The click lands near the left edge, on the indicator, because a QCheckBox ignores clicks
    // beside its indicator and text.
    QTest::mouseClick(check, Qt::LeftButton, Qt::NoModifier, QPoint(6, check->height() / 2));
    QVERIFY(check->isChecked());
    QCOMPARE(int(host.panel()->state().selectionMask.bytes[PA_SELECTION_MASK_ZONE_BYTE]), mask);
    // The second click unchecks the box, which has to take its bit out again.
    QTest::mouseClick(check, Qt::LeftButton, Qt::NoModifier, QPoint(6, check->height() / 2));
    QCOMPARE(int(host.panel()->state().selectionMask.bytes[PA_SELECTION_MASK_ZONE_BYTE]), 0);
    // Nothing else in the mask ever changes.
    const SelectionMask &all = host.panel()->state().selectionMask;
    for (int i = 0; i < PA_SELECTION_MASK_SIZE; ++i)
        QCOMPARE(int(all.bytes[i]), 0);
}

void TestPanelSelection::zoneOutsideTheByte()
{
    PanelBlocks blocks;
    blocks.addStation(1, "S0");
    blocks.addZone(1, "Z1");
    blocks.addZone(9, "Z9"); // bit index 8: no bit in the byte
    PanelHost host(blocks);
    host.selectStations("1", {QStringLiteral("S0")});
    host.checkZones({2});
    QCOMPARE(int(host.panel()->state().selectionMask.bytes[PA_SELECTION_MASK_ZONE_BYTE]), 0);
    QCOMPARE(int(host.panel()->state().selectionMask.bytes[9]), 0);
    host.click("btnOpenFAS");
    QCOMPARE(HostRecorder::commands().size(), 1);
    // zoneBits goes by box position: box 2 is bit 1, so zone 9 reaches the host although the mask
    // has no bit for it.
    QCOMPARE(HostRecorder::commands().at(0).command.zoneBits, 0x02);
}

void TestPanelSelection::zoneNumber257HasNoBit()
{
    PanelBlocks blocks;
    blocks.addZone(1, "Z1");
    blocks.addZone(257, "Z257"); // would wrap onto zone 1's bit in 8 bits
    // Index -256 has the same low 8 bits as index 0, so this number would also land on zone 1's
    // bit if it were cut to a byte.
    blocks.addZone(-255, "Z-255");
    PanelHost host(blocks);
    host.checkZones({2, 3});
    QCOMPARE(int(host.panel()->state().selectionMask.bytes[PA_SELECTION_MASK_ZONE_BYTE]), 0);
    host.checkZones({1});
    QCOMPARE(int(host.panel()->state().selectionMask.bytes[PA_SELECTION_MASK_ZONE_BYTE]), 1);
    // Unchecking a zone without a bit must not clear the bit of zone 1 either.
    host.widget<QCheckBox>("chk2")->setChecked(false);
    QCOMPARE(int(host.panel()->state().selectionMask.bytes[PA_SELECTION_MASK_ZONE_BYTE]), 1);
}

// Two zones with the same number use one bit. Each change of a box writes that bit directly, so
// unchecking the second box clears it while the first box is still checked.
void TestPanelSelection::sharedBit()
{
    PanelBlocks blocks;
    blocks.addZone(1, "a");
    blocks.addZone(1, "b");
    PanelHost host(blocks);
    host.checkZones({1, 2});
    QCOMPARE(int(host.panel()->state().selectionMask.bytes[PA_SELECTION_MASK_ZONE_BYTE]), 1);
    host.widget<QCheckBox>("chk2")->setChecked(false);
    QCOMPARE(int(host.panel()->state().selectionMask.bytes[PA_SELECTION_MASK_ZONE_BYTE]), 0);
    QVERIFY(host.widget<QCheckBox>("chk1")->isChecked());
}

void TestPanelSelection::selectAllWithThreeZones()
{
    PanelBlocks blocks;
    blocks.addStation(1, "S0");
    blocks.addZone(1, "Z1");
    blocks.addZone(2, "Z2");
    blocks.addZone(3, "Z3");
    // The records behind the hidden boxes carry what the host left there.
    blocks.zones().zones[5].zoneNo = 8;
    // Index 19 lies outside the byte and adds nothing, while zone number 8 in the record before it
    // gives bit 7. With zones 1 to 3 that makes 0x80 + 0x07 = 0x87.
    blocks.zones().zones[6].zoneNo = 20;
    PanelHost host(blocks);
    host.selectStations("1", {QStringLiteral("S0")});
    host.click("btnSelectRegionAll");
    for (int k = 1; k <= 8; ++k)
        QVERIFY(host.widget<QCheckBox>(QByteArray("chk" + QByteArray::number(k)))->isChecked());
    QCOMPARE(
            host.widget<QPushButton>("btnSelectRegionAll")->styleSheet(),
            FocusFrame::appended(ButtonStyle::button(ButtonStyle::activeColour), FocusFrame::Dark));
    // Records 3, 4 and 7 (zoneNo 0, 0 and 0) give bit index -1: no bit.
    QCOMPARE(int(host.panel()->state().selectionMask.bytes[PA_SELECTION_MASK_ZONE_BYTE]), 0x87);
    // The command takes only the three boxes that are shown, so the hidden ones that put 0x80 in
    // the mask add nothing to zoneBits.
    host.click("btnOpenMicrophone");
    QCOMPARE(HostRecorder::commands().at(0).command.zoneBits, 0x07);
}

void TestPanelSelection::clearSelection()
{
    PanelBlocks blocks;
    blocks.addStation(1, "S0");
    blocks.addZone(1, "Z1");
    blocks.addZone(2, "Z2");
    PanelHost host(blocks);
    host.selectStations("1", {QStringLiteral("S0")});
    host.click("btnSelectRegionAll");
    host.widget<QCheckBox>("chk1")->setChecked(false);
    // The yellow style stays until the selection is cleared.
    QCOMPARE(
            host.widget<QPushButton>("btnSelectRegionAll")->styleSheet(),
            FocusFrame::appended(ButtonStyle::button(ButtonStyle::activeColour), FocusFrame::Dark));
    // Clearing concerns the zones only: the boxes, the mask and the yellow button go back, while
    // the chosen station and its label stay.
    host.click("btnClearSelect");
    for (int k = 1; k <= 8; ++k)
        QVERIFY(!host.widget<QCheckBox>(QByteArray("chk" + QByteArray::number(k)))->isChecked());
    QCOMPARE(int(host.panel()->state().selectionMask.bytes[PA_SELECTION_MASK_ZONE_BYTE]), 0);
    QCOMPARE(
            host.widget<QPushButton>("btnSelectRegionAll")->styleSheet(),
            FocusFrame::appended(ButtonStyle::button(ButtonStyle::normalColour), FocusFrame::Dark));
    QCOMPARE(host.panel()->state().stationBits, QByteArray("1"));
    QCOMPARE(host.widget<QLabel>("lbStationName")->text(), QStringLiteral("S0"));
}

// Creates the QApplication that the widgets need and runs the slots. The moc output is included
// below because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestPanelSelection)
#include "tst_panelselection.moc"
