/*
 * Checks that building, using and destroying a panel, and opening its dialogs, logs nothing
 * unexpected. init() swaps in a Qt message handler that collects the lines in a static list, and
 * cleanup() puts the former handler back. The tests then compare unexpectedLines(), the list
 * without its known harmless entries, with an empty list.
 */
#include "panelfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QStringList>
#include <QTest>
#include <QTimer>

// The panel writes nothing to the host's log in normal operation but the
// "installHook" debug line of its dialogs.
class TestPanelQuiet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void constructionAndStart();
    void dialogs_data();
    void dialogs();

private:
    // The handler is a plain function without an object, so the lines it collects have to be
    // static.
    static QStringList &logged();
    static void record(QtMsgType, const QMessageLogContext &, const QString &text);
    // The log less the dialogs' debug line and the offscreen platform's notices.
    static QStringList unexpectedLines();
    static void fill(PanelBlocks &blocks);

    QtMessageHandler before = nullptr;
};

QStringList &TestPanelQuiet::logged()
{
    static QStringList lines;
    return lines;
}

void TestPanelQuiet::record(QtMsgType, const QMessageLogContext &, const QString &text)
{
    // The type is ignored, so a debug line counts as much as a warning. Nothing is passed on to
    // the previous handler, so the text does not reach the test output.
    logged().append(text);
}

QStringList TestPanelQuiet::unexpectedLines()
{
    QStringList lines = logged();
    // Removes entries that equal the whole text. A line that merely contains it stays and fails
    // the test.
    lines.removeAll(QStringLiteral("installHook"));
    lines.removeAll(QStringLiteral("This plugin does not support propagateSizeHints()"));
    return lines;
}

void TestPanelQuiet::fill(PanelBlocks &blocks)
{
    for (int i = 1; i <= 12; ++i)
        blocks.addStation(i, "S" + QByteArray::number(i));
    // Eight zones, so that all the boxes chk1 to chk8 are in use.
    for (int z = 1; z <= 8; ++z)
        blocks.addZone(z, "Z" + QByteArray::number(z));
    blocks.addMessage(1, "title", "content");
    blocks.setPreRecord({PanelBlocks::item(11, "pre")});
    blocks.setBgMusic({PanelBlocks::item(101, "music")});
}

void TestPanelQuiet::initTestCase()
{
    Q_INIT_RESOURCE(papanel);
}

void TestPanelQuiet::init()
{
    HostRecorder::clear();
    logged().clear();
    // The former handler is kept because it must be restored: Qt Test does its own message
    // handling. The list is emptied before the switch.
    before = qInstallMessageHandler(&TestPanelQuiet::record);
}

void TestPanelQuiet::cleanup()
{
    // Qt Test calls this after a failed test too, so the handler does not stay installed.
    qInstallMessageHandler(before);
}

void TestPanelQuiet::constructionAndStart()
{
    PanelBlocks blocks;
    fill(blocks);
    {
        // The inner block ends the panel's life before the last check, which thereby covers the
        // lines logged on destruction.
        PanelHost host(blocks);
        // The deferred initialisation has run.
        QVERIFY(host.widget<QWidget>("chk8")->isVisible());
        QCOMPARE(unexpectedLines(), QStringList());
        // The slots bound by name still are: select all zones.
        host.click("btnSelectRegionAll");
        QVERIFY(host.widget<QCheckBox>("chk1")->isChecked());
        QVERIFY(host.widget<QCheckBox>("chk8")->isChecked());
    }
    QCOMPARE(unexpectedLines(), QStringList());
}

void TestPanelQuiet::dialogs_data()
{
    QTest::addColumn<QByteArray>("button");
    QTest::addColumn<bool>("withSelection");
    QTest::newRow("station dialog") << QByteArray("btnSelectStation") << false;
    // No station has been selected, so this button brings up a notice instead of starting a
    // broadcast.
    QTest::newRow("notice") << QByteArray("btnOpenMicrophone") << false;
    QTest::newRow("message editor") << QByteArray("btnAddInfo") << false;
    QTest::newRow("confirmation") << QByteArray("btnDelectInfo") << true;
}

void TestPanelQuiet::dialogs()
{
    QFETCH(QByteArray, button);
    QFETCH(bool, withSelection);
    PanelBlocks blocks;
    fill(blocks);
    PanelHost host(blocks);
    if (withSelection)
        host.widget<QListWidget>("lwBroadcastText")->setCurrentRow(0);
    // Drops the lines from building the panel, so the debug line looked for below must come from
    // the dialog.
    logged().clear();
    bool opened = false;
    // Queued ahead of the answer, because it has to look while the dialog is still open.
    QTimer::singleShot(0, [&opened] { opened = QApplication::activeModalWidget() != nullptr; });
    answerNextDialog(QString());
    host.click(button.constData());
    QVERIFY(opened);
    // The message editor is exempt: it need not write the debug line, but it may not write
    // anything else either.
    QVERIFY(logged().contains(QStringLiteral("installHook")) || button == "btnAddInfo");
    QCOMPARE(unexpectedLines(), QStringList());
}

QTEST_MAIN(TestPanelQuiet)
#include "tst_panelquiet.moc"
