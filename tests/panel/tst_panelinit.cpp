/*
 * Builds the panel from host data blocks and checks what its widgets and state hold once it has
 * initialised itself. A test fills a PanelBlocks, hands it to a PanelHost and then reads widgets
 * by object name or the panel's state; the table-driven ones vary a single count, number or group.
 * The tests share a temporary root directory, which initTestCase prepares with a log configuration
 * and publishes through KYROOT before any panel exists. Those that check log lines delete the log
 * file first, so that they read only their own run.
 */
#include "core/hosttext.h"
#include "panelfixture.h"
#include "util/buttonstyle.h"
#include "util/focusframe.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <limits>
#include <QTextEdit>

// Construction from the host blocks and the deferred initialisation.
class TestPanelInit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void blocksAreCopied();
    void showHideShowKeepsItemCounts();
    void zoneBoxes_data();
    void zoneBoxes();
    void zoneNumberingBase_data();
    void zoneNumberingBase();
    void catalogues();
    void textMessages();
    void noTextMessages();
    void sliderAfterInit();
    void ownStation_data();
    void ownStation();
    void missingOwnStationIsLogged();
    void unselectableOwnStation_data();
    void unselectableOwnStation();
    void listeningButtonsAfterInit();
    void refreshIntervalFloor_data();
    void refreshIntervalFloor();

private:
    // Removed together with the test object, so configuration and log exist for the whole run and
    // leave nothing behind.
    QTemporaryDir root;
    QString logPath() const { return root.filePath(QStringLiteral("log/MXR63/uidll_mxR63.log")); }
};

void TestPanelInit::initTestCase()
{
    Q_INIT_RESOURCE(papanel);
    // A log configuration that lets the panel's level-3 entries through.
    QVERIFY(root.isValid());
    // QFile does not create missing directories, so opening the ini file would fail without this.
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("cfg")));
    QFile ini(root.filePath(QStringLiteral("cfg/debug.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[MXR63]\nDebugFlag=1\nDebugLevel=3\n");
    // Closing flushes the text, so the panel finds the complete file.
    ini.close();
    qputenv("KYROOT", QFile::encodeName(root.path()));
}

void TestPanelInit::blocksAreCopied()
{
    PanelBlocks blocks;
    for (int i = 0; i < 64; ++i)
        blocks.addStation(i + 1, "S" + QByteArray::number(i + 1));
    // Claims more stations than the 64 filled in. The panel is expected to cut the count to 64 and
    // not to read past them.
    blocks.stations().stationCount = 100;
    blocks.addMessage(4, "T", "C");
    PanelHost host(blocks, 1, false);
    QCOMPARE(host.panel()->stationCount(), 64);
    QCOMPARE(host.panel()->textMessageCount(), 1);
    // Later changes by the host do not reach the panel.
    blocks.stations().stationCount = 3;
    // Overwrites the id 4 in the host's block. The panel has to go on reporting 4, which shows
    // that the message itself was copied and not just the count.
    blocks.audio().textMessages[0].id = 9;
    QCOMPARE(host.panel()->stationCount(), 64);
    QCOMPARE(host.panel()->state().messages.records().first().id, 4);
}

void TestPanelInit::showHideShowKeepsItemCounts()
{
    PanelBlocks blocks;
    blocks.setPreRecord({PanelBlocks::item(1, "a"), PanelBlocks::item(2, "b")});
    blocks.setBgMusic(
            {PanelBlocks::item(3, "c"), PanelBlocks::item(4, "d"), PanelBlocks::item(5, "e")});
    PanelHost host(blocks);
    // The list offers the play counts 1 to 20, so the text at index i is i + 1.
    auto *plays = host.widget<QComboBox>("cbxBroadcastNum");
    QCOMPARE(plays->count(), 20);
    QCOMPARE(plays->itemText(0), QStringLiteral("1"));
    QCOMPARE(plays->itemText(19), QStringLiteral("20"));
    QCOMPARE(plays->currentIndex(), 0);
    QCOMPARE(host.widget<QComboBox>("cbxPreRecord")->count(), 2);
    QCOMPARE(host.widget<QComboBox>("cbxBGMusic")->count(), 3);

    // Moves the selection away from 0, so that its return to 0 proves that the second
    // initialisation has run. Counts compared before that would prove nothing.
    plays->setCurrentIndex(6);
    host.container()->hide();
    host.container()->show();
    // The next initialisation puts item 0 back; the counts stay.
    QTRY_COMPARE(plays->currentIndex(), 0);
    // An initialisation that added its items without clearing the old ones would give 40 here, and
    // 4 and 6 below.
    QCOMPARE(plays->count(), 20);
    QCOMPARE(host.widget<QComboBox>("cbxPreRecord")->count(), 2);
    QCOMPARE(host.widget<QComboBox>("cbxBGMusic")->count(), 3);
}

void TestPanelInit::zoneBoxes_data()
{
    // The number the host claims and the number of boxes expected: negative counts act as 0,
    // larger ones stop at the eight boxes the panel has.
    QTest::addColumn<int>("zoneCount");
    QTest::addColumn<int>("visible");
    QTest::newRow("none") << 0 << 0;
    QTest::newRow("negative") << -3 << 0;
    QTest::newRow("three") << 3 << 3;
    QTest::newRow("eight") << 8 << 8;
    QTest::newRow("more than eight") << 12 << 8;
}

void TestPanelInit::zoneBoxes()
{
    QFETCH(int, zoneCount);
    QFETCH(int, visible);
    PanelBlocks blocks;
    const QString names[] = {QStringLiteral("站台一"), QStringLiteral("站台二"),
                             QStringLiteral("站厅"),   QStringLiteral("四"),
                             QStringLiteral("五"),     QStringLiteral("六"),
                             QStringLiteral("七"),     QStringLiteral("八")};
    for (int i = 0; i < 8; ++i)
        blocks.addZone(i + 1, gb(names[i]));
    // Set after all eight names are in place, so only the claimed count differs between rows. With
    // 3, chk1 to chk3 are shown and chk4 to chk8 are not, although their zones have names.
    blocks.zones().zoneCount = zoneCount;
    PanelHost host(blocks);
    for (int k = 1; k <= 8; ++k) {
        auto *box = host.widget<QCheckBox>(QByteArray("chk" + QByteArray::number(k)));
        QCOMPARE(box->isVisible(), k <= visible);
        // The text is compared only for visible boxes; what a hidden one holds is left open.
        if (k <= visible)
            QCOMPARE(box->text(), names[k - 1]);
    }
}

void TestPanelInit::zoneNumberingBase_data()
{
    // Only a first zone number of 0 means numbering from zero. The row with 5 shows that any other
    // start, not just 1, counts as the other case.
    QTest::addColumn<int>("firstZoneNo");
    QTest::addColumn<bool>("fromZero");
    QTest::newRow("from 0") << 0 << true;
    QTest::newRow("from 1") << 1 << false;
    QTest::newRow("from 5") << 5 << false;
}

void TestPanelInit::zoneNumberingBase()
{
    QFETCH(int, firstZoneNo);
    QFETCH(bool, fromZero);
    PanelBlocks blocks;
    // The two zones are consecutive, for example 0 and 1 or 5 and 6, so only the starting number
    // changes.
    blocks.addZone(firstZoneNo, "a");
    blocks.addZone(firstZoneNo + 1, "b");
    PanelHost host(blocks);
    QCOMPARE(host.panel()->state().zonesNumberedFromZero, fromZero);
}

void TestPanelInit::catalogues()
{
    PanelBlocks blocks;
    // A name that fills its whole field with no NUL is shown in full.
    const QByteArray full(56, 'x');
    // The first name goes through gb() and has to come back as the same Chinese text; the second
    // has 56 characters and must lose none.
    blocks.setPreRecord(
            {PanelBlocks::item(1, gb(QStringLiteral("进站"))), PanelBlocks::item(2, full)});
    PanelHost host(blocks);
    auto *box = host.widget<QComboBox>("cbxPreRecord");
    QCOMPARE(box->count(), 2);
    QCOMPARE(box->itemText(0), QStringLiteral("进站"));
    QCOMPARE(box->itemText(1), QString::fromLatin1(full));
    QCOMPARE(box->currentIndex(), 0);
    // No music was supplied, so this box stays empty while the other is filled.
    QCOMPARE(host.widget<QComboBox>("cbxBGMusic")->count(), 0);
}

void TestPanelInit::textMessages()
{
    PanelBlocks blocks;
    // Title and content differ in each message, so a mix-up of the two fields would show.
    blocks.addMessage(1, gb(QStringLiteral("标题一")), gb(QStringLiteral("内容一")));
    blocks.addMessage(2, "second", "content two");
    PanelHost host(blocks);
    auto *list = host.widget<QListWidget>("lwBroadcastText");
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->item(0)->text(), QStringLiteral("标题一"));
    QCOMPARE(list->item(1)->text(), QStringLiteral("second"));
    // The first message is selected without any click, and the editor below already shows its
    // content.
    QCOMPARE(list->currentRow(), 0);
    auto *editor = host.widget<QTextEdit>("teInformationEdit");
    QCOMPARE(editor->toPlainText(), QStringLiteral("内容一"));
    QCOMPARE(editor->textColor(), QColor(Qt::black));
}

void TestPanelInit::noTextMessages()
{
    PanelBlocks blocks;
    // A negative count has to act like no messages at all: empty list, empty editor and a reported
    // count of 0 instead of -2.
    blocks.audio().textMessageCount = -2;
    PanelHost host(blocks);
    QCOMPARE(host.widget<QListWidget>("lwBroadcastText")->count(), 0);
    QVERIFY(host.widget<QTextEdit>("teInformationEdit")->toPlainText().isEmpty());
    QCOMPARE(host.panel()->textMessageCount(), 0);
}

void TestPanelInit::sliderAfterInit()
{
    PanelBlocks blocks;
    PanelHost host(blocks);
    auto *slider = host.widget<QSlider>("horizSliderVolume");
    QCOMPARE(slider->minimum(), 0);
    QCOMPARE(slider->maximum(), 100);
    // The start volume is 60, and the label has to agree with it although nobody has moved the
    // slider.
    QCOMPARE(slider->value(), 60);
    QCOMPARE(slider->singleStep(), 1);
    QCOMPARE(slider->height(), 22);
    QCOMPARE(host.widget<QLabel>("lbVolume")->text(), QStringLiteral("60%"));
    // isHidden() asks for the label's own hidden flag. isVisible() would also be false if just a
    // parent were hidden, and so would prove less.
    for (const char *name : {"lbListenTime", "lbFASTime", "lbMicrophoneTime", "lbPreRecordTime",
                             "lbBGMusicTime", "lbInformationTime"})
        QVERIFY2(host.widget<QLabel>(name)->isHidden(), name);
}

void TestPanelInit::ownStation_data()
{
    // The columns numbers and groups run in parallel, one entry per station, named S0, S1 and so
    // on by index. The own station is the one in group G1. The bits string is as long as the
    // station's number and starts with its 1, so number 5 gives 10000.
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<QByteArrayList>("groups");
    QTest::addColumn<QByteArray>("bits");
    QTest::addColumn<QString>("shown");

    QTest::newRow("own number 5") << QList<int>{2, 5} << QByteArrayList{"G0", "G1"}
                                  << QByteArray("10000") << QStringLiteral("S1");
    // Stations 2 and 3 are both in G1. The later one, S1 with number 3, is taken, hence 100.
    QTest::newRow("highest index wins") << QList<int>{2, 3, 4} << QByteArrayList{"G1", "G1", "G0"}
                                        << QByteArray("100") << QStringLiteral("S1");
    QTest::newRow("station 1") << QList<int>{1} << QByteArrayList{"G1"} << QByteArray("1")
                               << QStringLiteral("S0");
    // 508 is the highest number that still gets a bit: a 1 followed by 507 zeros.
    QTest::newRow("number 508") << QList<int>{508} << QByteArrayList{"G1"}
                                << QByteArray("1" + QByteArray(507, '0')) << QStringLiteral("S0");
    // Too high for a selection: the panel shows its station but has no bit
    // at all (and refuses every command), rather than another station's bit.
    QTest::newRow("number 509") << QList<int>{509} << QByteArrayList{"G1"} << QByteArray()
                                << QStringLiteral("S0");
    // A string as long as this number would need about 2 GB; the expected one is empty.
    QTest::newRow("number 2000000000") << QList<int>{2000000000} << QByteArrayList{"G1"}
                                       << QByteArray() << QStringLiteral("S0");
    // Station 0 has the valid number 1, yet its bit must not stand in for the own station's.
    QTest::newRow("number 600, station 0 usable")
            << QList<int>{1, 600} << QByteArrayList{"G0", "G1"} << QByteArray()
            << QStringLiteral("S1");
    // For an own number of 0, the bits are those of the station at index 0, number 3 and so 100,
    // while the name shown is still S1.
    QTest::newRow("number 0, station 0 usable") << QList<int>{3, 0} << QByteArrayList{"G0", "G1"}
                                                << QByteArray("100") << QStringLiteral("S1");
}

void TestPanelInit::ownStation()
{
    QFETCH(QList<int>, numbers);
    QFETCH(QByteArrayList, groups);
    QFETCH(QByteArray, bits);
    QFETCH(QString, shown);

    PanelBlocks blocks;
    for (int i = 0; i < numbers.size(); ++i)
        blocks.addStation(numbers.at(i), "S" + QByteArray::number(i), groups.at(i));
    // With the lock set, the panel takes its own station by itself, and the button for choosing
    // stations is disabled.
    blocks.audio().stationLock = 1;
    PanelHost host(blocks);
    QCOMPARE(host.panel()->state().stationBits, bits);
    QCOMPARE(host.panel()->state().selectedStationNames, QStringList{shown});
    QCOMPARE(host.widget<QLabel>("lbStationName")->text(), shown);
    QVERIFY(!host.widget<QPushButton>("btnSelectStation")->isEnabled());
}

void TestPanelInit::missingOwnStationIsLogged()
{
    // Lines from earlier tests would otherwise satisfy the search at the end.
    QFile::remove(logPath());
    PanelBlocks blocks;
    blocks.addStation(4, "S0", "G7");
    blocks.addStation(6, "S1", "G8");
    // Neither station is in G9, so the search finds nothing. The text has to fit the field
    // together with its NUL, as strcpy does not check.
    std::strcpy(blocks.audio().groupNo, "G9");
    blocks.audio().stationLock = 1;
    PanelHost host(blocks);

    QVERIFY(host.panel()->state().selectedStationNames.isEmpty());
    // The selection falls back to the station at index 0, whose number 4 gives 1000, but no
    // station name is shown.
    QCOMPARE(host.panel()->state().stationBits, QByteArray("1000"));
    QVERIFY(host.widget<QLabel>("lbStationName")->text().isEmpty());
    QVERIFY(!host.widget<QPushButton>("btnSelectStation")->isEnabled());

    QFile log(logPath());
    QVERIFY2(log.open(QIODevice::ReadOnly), qPrintable(logPath()));
    QVERIFY(log.readAll().contains(
            "[initUI] The GroupNO:[G9] matching the profile was not found !"));
}

void TestPanelInit::unselectableOwnStation_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QByteArray>("logged");
    // 509 is the first number above the limit of 508, and 600 lies well beyond it. The message has
    // to name the actual number.
    QTest::newRow("509") << 509
                         << QByteArray("[initUI] The GroupNO:[G1] matching the profile has the "
                                       "station number 509, above 508, the highest a command can "
                                       "carry: no station is selectable !");
    QTest::newRow("600") << 600
                         << QByteArray("[initUI] The GroupNO:[G1] matching the profile has the "
                                       "station number 600, above 508, the highest a command can "
                                       "carry: no station is selectable !");
}

void TestPanelInit::unselectableOwnStation()
{
    QFETCH(int, number);
    QFETCH(QByteArray, logged);
    QFile::remove(logPath());
    PanelBlocks blocks;
    // A usable station 1 is present on purpose: a wrong fallback would have somewhere to send its
    // commands.
    blocks.addStation(1, "S0", "G0");
    blocks.addStation(number, "S1", "G1");
    blocks.addZone(1, "Z1");
    blocks.audio().stationLock = 1;
    // The recorder is shared between tests, so commands from earlier ones have to go before the
    // check that none was sent.
    HostRecorder::clear();
    PanelHost host(blocks);
    QCOMPARE(host.panel()->state().stationBits, QByteArray());

    // Found but not addressable: every command is refused with the
    // no-station notice, none goes to station 1 instead.
    host.checkZones({1});
    {
        // Collects the texts of the notices raised in this block. Three buttons and one slider
        // click make the four expected.
        ModalWatch watch;
        for (const char *button : {"btnOpenFAS", "btnOpenListen", "btnOpenMicrophone"})
            host.click(button);
        // The slot is called directly, so the refusal is tested without depending on mouse
        // positions on the slider.
        host.panel()->on_slider_clicked(30);
        QCOMPARE(watch.texts().size(), 4);
        for (const QString &text : watch.texts())
            QCOMPARE(text, QStringLiteral("未选择车站！请先选择车站。"));
    }
    QVERIFY(HostRecorder::commands().isEmpty());
    QVERIFY(!host.panel()->state().broadcasting);
    QVERIFY(!host.panel()->state().listening);

    QFile log(logPath());
    QVERIFY2(log.open(QIODevice::ReadOnly), qPrintable(logPath()));
    const QByteArray text = log.readAll();
    QVERIFY2(text.contains(logged), text.constData());
    // The station was found, only its number is too high. The message for a missing group must
    // therefore not appear as well.
    QVERIFY(!text.contains("was not found"));
}

void TestPanelInit::listeningButtonsAfterInit()
{
    PanelBlocks blocks;
    PanelHost host(blocks);
    // The complete style sheet is expected, button colour plus the appended focus frame, so a
    // button that lost its frame would fail too.
    const QString normal =
            FocusFrame::appended(ButtonStyle::button(ButtonStyle::normalColour), FocusFrame::Dark);
    for (const char *name :
         {"btnSelectRegionAll", "btnClearSelect", "btnSelectStation", "btnOpenListen",
          "btnCloseListen", "btnOpenFAS", "btnCloseFAS", "btnAddInfo", "btnDelectInfo"}) {
        auto *button = host.widget<QPushButton>(name);
        QCOMPARE(button->styleSheet(), normal);
        QVERIFY2(button->isEnabled(), name);
    }
    // The expected text comes from the same helpers as the buttons' own. These literal checks pin
    // the actual colours, so a changed helper cannot pass unnoticed.
    QVERIFY(normal.startsWith(QStringLiteral("QPushButton { background-color : qlineargradient(")));
    QVERIFY(normal.contains(
            QStringLiteral("stop:0 rgba(200,208,241,255), stop:1 rgba(200,208,241,255)")));
    QVERIFY(ButtonStyle::button(ButtonStyle::activeColour)
                    .contains(QStringLiteral(
                            "stop:0 rgba(255,227,0,255), stop:1 rgba(255,227,0,255)")));
}

// Only the class declaration is needed at this point, so test functions may be defined further
// down.
QTEST_MAIN(TestPanelInit)
void TestPanelInit::refreshIntervalFloor_data()
{
    // Requested interval and the one expected on the timer. Everything below 100, negative values
    // included, becomes 100; 100 itself and larger values are kept.
    QTest::addColumn<int>("hostMs");
    QTest::addColumn<int>("intervalMs");
    QTest::newRow("0") << 0 << 100;
    QTest::newRow("-1") << -1 << 100;
    QTest::newRow("lowest int") << std::numeric_limits<int>::min() << 100;
    QTest::newRow("1") << 1 << 100;
    QTest::newRow("100") << 100 << 100;
    QTest::newRow("1000") << 1000 << 1000;
}

void TestPanelInit::refreshIntervalFloor()
{
    // An interval of 0 or less made the idle panel busy-loop; the panel's
    // timer never runs faster than every 100 ms.
    QFETCH(int, hostMs);
    QFETCH(int, intervalMs);
    PanelBlocks blocks;
    blocks.stations().uiRefreshMs = hostMs;
    PanelHost host(blocks);
    // The timer is reached by its object name, so renaming it in the panel makes this lookup
    // return null.
    auto *timer = host.panel()->findChild<QTimer *>(QStringLiteral("uiStateTimer"));
    QVERIFY(timer);
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), intervalMs);
    QSignalSpy fired(timer, &QTimer::timeout);
    QTest::qWait(350);
    // Only an upper limit is checked, since a busy machine may deliver fewer timeouts. For 100 ms
    // it is 350 / 100 + 1 = 4, for 1000 ms 0 + 1 = 1.
    QVERIFY2(fired.count() <= 350 / intervalMs + 1, qPrintable(QString::number(fired.count())));
}

#include "tst_panelinit.moc"
