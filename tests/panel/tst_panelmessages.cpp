/*
 * Works the panel's text message list through its buttons, its modal dialogs and a few direct slot
 * calls, then compares the rows on screen, the panel's own records and the calls the host
 * received. A test fills a PanelBlocks, builds a PanelHost from it, and lets runEditor or
 * answerDelete handle the dialog that a button opens. Both helpers arrange the answer before the
 * click, because the click does not return until the dialog is closed. HostRecorder is shared by
 * all tests, so init() empties it before each one.
 */
#include "dialogs/caddinfodlg.h"
#include "dialogs/cmymessagedlg.h"
#include "panelfixture.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <cstring>

// The list of text broadcast messages: add, modify, delete.
class TestPanelMessages : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots as tests, apart from the reserved names: initTestCase once at
    // the start, init before each test and each data row, and a name ending in _data to supply
    // rows. The helpers stay under plain private so that they are not run as tests.
    void initTestCase();
    void init();

    void newIdentifier_data();
    void newIdentifier();
    void addThroughEditor();
    void addCancelled();
    void modifyThirdMessage();
    void modifyUnknownId();
    void modifyAndDeleteOnEmptyList();
    void deleteCancelled();
    void deleteConfirmed();
    void deleteFirstOfDuplicateIds();
    void deleteOnlyMessage();
    void rowChangeWhileBroadcasting();
    void rowChangeShowsContent();
    void panelsDoNotShareLists();
    void reservedBytesTravel();
    void editorsDoNotPileUp();

private:
    // Works the message editor while it is modal: title and content typed,
    // then OK (or cancel when ok is false).
    static void runEditor(PanelHost &host, const char *button, const QString &title,
                          const QString &content, bool ok = true);
    static void answerDelete(PanelHost &host, bool yes);
    static QStringList rows(PanelHost &host);
};

void TestPanelMessages::initTestCase()
{
    // Registers the compiled resources by hand, which Qt needs when they sit in a static library,
    // where the linker may drop their automatic registration.
    Q_INIT_RESOURCE(papanel);
}

void TestPanelMessages::init()
{
    HostRecorder::clear();
}

void TestPanelMessages::runEditor(PanelHost &host, const char *button, const QString &title,
                                  const QString &content, bool ok)
{
    bool ran = false;
    // Queued before the click, since the click blocks in the dialog's own event loop. The zero
    // timer fires inside that loop, when the editor is the active modal widget.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<CAddInfoDlg *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        ran = true;
        // A null string leaves the field as the dialog filled it; an empty but non-null string
        // would clear it.
        if (!title.isNull())
            dialog->findChild<QTextEdit *>(QStringLiteral("textEdit_title"))->setPlainText(title);
        if (!content.isNull())
            dialog->findChild<QTextEdit *>(QStringLiteral("textEdit_content"))
                    ->setPlainText(content);
        // Object names are matched exactly, so "btn_cancle" has to stay spelled as it is here.
        dialog->findChild<QPushButton *>(ok ? QStringLiteral("btn_OK")
                                            : QStringLiteral("btn_cancle"))
                ->click();
    });
    host.click(button);
    // Stays false when the active modal widget was not the editor. QVERIFY returns from this
    // helper only, so the calling test runs on although it is already marked as failed.
    QVERIFY(ran);
}

void TestPanelMessages::answerDelete(PanelHost &host, bool yes)
{
    QString seen;
    // Set up before the click for the same reason as in runEditor. If no question appears, seen
    // stays empty and the comparison below fails.
    answerNextDialog(yes ? QStringLiteral("btnYes") : QStringLiteral("btnNo"), &seen);
    host.click("btnDelectInfo");
    QCOMPARE(seen, QStringLiteral("是否确定删除此文本播报信息?"));
}

// Reads the titles from the widget rather than from the panel's records, so it checks what the
// user sees.
QStringList TestPanelMessages::rows(PanelHost &host)
{
    QStringList result;
    auto *list = host.widget<QListWidget>("lwBroadcastText");
    for (int i = 0; i < list->count(); ++i)
        result << list->item(i)->text();
    return result;
}

void TestPanelMessages::newIdentifier_data()
{
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<int>("expected");
    QTest::newRow("empty list") << QList<int>{} << 1;
    QTest::newRow("1, 2, 4") << QList<int>{4, 1, 2} << 3;
    // Not simply the lowest unused number: 2 is free here, yet 3 is expected, because the repeated
    // 1 uses up a place as well. In the next row the 0 does the same.
    QTest::newRow("1, 1, 5") << QList<int>{1, 5, 1} << 3;
    QTest::newRow("0, 1") << QList<int>{1, 0} << 3;
    QList<int> all;
    // Descending order matters to newIdentifier: the first 140 entries are 999 down to 860, which
    // leaves 1 to 859 free for the slot to hand out.
    for (int i = 999; i >= 1; --i)
        all << i;
    QTest::newRow("1 to 999 taken") << all << 0;
}

void TestPanelMessages::newIdentifier()
{
    QFETCH(QList<int>, ids);
    QFETCH(int, expected);
    PanelBlocks blocks;
    // The block holds 140 messages; the rest reach the list through the slot.
    for (int i = 0; i < ids.size() && i < PA_MAX_TEXT_MESSAGES; ++i)
        blocks.addMessage(ids.at(i), "t", "c");
    // Filled before the panel is shown: rebuilding a hidden list is cheap.
    PanelHost host(blocks, 77, false);
    // Does not run for the short rows. For the long one the values in ids are not used any more;
    // only their number counts, as the slot picks each identifier itself.
    for (int i = PA_MAX_TEXT_MESSAGES; i < ids.size(); ++i) {
        PAInfo info;
        std::memset(&info, 0, sizeof info);
        std::strcpy(info.title, "x");
        host.panel()->on_addInfo_slot(info); // takes the next free identifier
    }
    if (ids.size() > PA_MAX_TEXT_MESSAGES) {
        // The block gave 999 down to 860; the slot filled 1 to 859 in order.
        QCOMPARE(host.panel()->textMessageCount(), 999);
        // Slot entries are appended, so the last record holds the highest number given out: 999 -
        // 140 = 859.
        QCOMPARE(host.panel()->state().messages.records().last().id, 999 - PA_MAX_TEXT_MESSAGES);
    }
    host.container()->show();
    // Keeps processing events until the rows are there, so the list may fill some time after
    // show().
    QTRY_COMPARE(host.widget<QListWidget>("lwBroadcastText")->count(), ids.size());
    // Drops whatever was recorded while filling, so that the single call expected below can only
    // come from the editor.
    HostRecorder::clear();
    runEditor(host, "btnAddInfo", QStringLiteral("new"), QStringLiteral("text"));
    // With 1 to 999 taken the message is still added and reported, with identifier 0.
    QCOMPARE(host.panel()->state().messages.records().last().id, expected);
    QCOMPARE(HostRecorder::calls().size(), 1);
    QCOMPARE(HostRecorder::calls().at(0).kind, HostCall::Added);
    QCOMPARE(HostRecorder::calls().at(0).message.id, expected);
}

void TestPanelMessages::addThroughEditor()
{
    PanelBlocks blocks;
    blocks.addMessage(1, "first", "first content");
    blocks.addMessage(2, "second", "second content");
    PanelHost host(blocks);
    runEditor(host, "btnAddInfo", QStringLiteral("广播标题"), QStringLiteral("广播内容"));
    QCOMPARE(rows(host), (QStringList{"first", "second", QStringLiteral("广播标题")}));
    // After an add the selection is on the first row, not on the new entry, and the text field
    // follows it.
    QCOMPARE(host.widget<QListWidget>("lwBroadcastText")->currentRow(), 0);
    QCOMPARE(host.widget<QTextEdit>("teInformationEdit")->toPlainText(),
             QStringLiteral("first content"));
    const QList<HostCall> calls = HostRecorder::calls();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.at(0).kind, HostCall::Added);
    QCOMPARE(calls.at(0).context, 77);
    const PAInfo &sent = calls.at(0).message;
    QCOMPARE(sent.id, 3);
    QCOMPARE(QByteArray(sent.title), gb(QStringLiteral("广播标题")));
    QCOMPARE(QByteArray(sent.content), gb(QStringLiteral("广播内容")));
    for (unsigned char byte : sent.reserved)
        QCOMPARE(int(byte), 0);
    // Compares every byte of the struct, including what lies behind the string terminators, so the
    // host gets exactly what the panel stored.
    QCOMPARE(std::memcmp(&sent, &host.panel()->state().messages.records().last(), sizeof sent), 0);
}

void TestPanelMessages::addCancelled()
{
    PanelBlocks blocks;
    PanelHost host(blocks);
    runEditor(host, "btnAddInfo", QStringLiteral("t"), QStringLiteral("c"), false);
    QVERIFY(host.panel()->state().messages.records().isEmpty());
    QVERIFY(HostRecorder::calls().isEmpty());
}

void TestPanelMessages::modifyThirdMessage()
{
    PanelBlocks blocks;
    blocks.addMessage(10, "one", "content one");
    blocks.addMessage(20, "two", "content two");
    blocks.addMessage(30, "three", "content three");
    // A marker in the third message that the editor never shows. It has to come through the edit
    // unchanged, both in the record and in the call to the host.
    blocks.audio().textMessages[2].reserved[0] = 0x5a;
    PanelHost host(blocks);
    host.widget<QListWidget>("lwBroadcastText")->setCurrentRow(2);
    QCOMPARE(host.widget<QTextEdit>("teInformationEdit")->toPlainText(),
             QStringLiteral("content three"));
    runEditor(host, "btnModifyInfo", QStringLiteral("drei"), QStringLiteral("neu"));
    QCOMPARE(rows(host), (QStringList{"one", "two", "drei"}));
    QCOMPARE(host.panel()->state().messages.records().at(2).id, 30);
    QCOMPARE(int(host.panel()->state().messages.records().at(2).reserved[0]), 0x5a);
    QCOMPARE(host.widget<QListWidget>("lwBroadcastText")->currentRow(), 0);
    QCOMPARE(host.widget<QTextEdit>("teInformationEdit")->toPlainText(),
             QStringLiteral("content one"));
    const QList<HostCall> calls = HostRecorder::calls();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.at(0).kind, HostCall::Modified);
    QCOMPARE(calls.at(0).message.id, 30);
    QCOMPARE(QByteArray(calls.at(0).message.title), QByteArray("drei"));
    QCOMPARE(QByteArray(calls.at(0).message.content), QByteArray("neu"));
    QCOMPARE(int(calls.at(0).message.reserved[0]), 0x5a);
}

void TestPanelMessages::modifyUnknownId()
{
    PanelBlocks blocks;
    blocks.addMessage(1, "one", "c1");
    PanelHost host(blocks);
    PAInfo info;
    std::memset(&info, 0, sizeof info);
    info.id = 5;
    std::strcpy(info.title, "other");
    // Calls the slot directly with identifier 5 while the list holds only 1. The list stays as it
    // is and the host hears nothing.
    host.panel()->on_modifyInfo_slot(info);
    QCOMPARE(rows(host), QStringList{"one"});
    QVERIFY(HostRecorder::calls().isEmpty());
}

void TestPanelMessages::modifyAndDeleteOnEmptyList()
{
    PanelBlocks blocks;
    PanelHost host(blocks);
    // Has to exist before the clicks, so that a dialog opened by either button would be noticed.
    ModalWatch noDialog;
    host.click("btnModifyInfo");
    host.click("btnDelectInfo");
    QVERIFY(noDialog.texts().isEmpty());
    QVERIFY(HostRecorder::calls().isEmpty());
}

void TestPanelMessages::deleteCancelled()
{
    PanelBlocks blocks;
    blocks.addMessage(1, "one", "c1");
    blocks.addMessage(2, "two", "c2");
    PanelHost host(blocks);
    answerDelete(host, false);
    QCOMPARE(MainForm::lastMessageBoxResult, 0);
    QCOMPARE(rows(host), (QStringList{"one", "two"}));
    QVERIFY(HostRecorder::calls().isEmpty());
    // Closing the question from its title bar is a cancel too.
    answerNextDialog(QString());
    host.click("btnDelectInfo");
    QCOMPARE(host.panel()->textMessageCount(), 2);
    QVERIFY(HostRecorder::calls().isEmpty());
}

void TestPanelMessages::deleteConfirmed()
{
    PanelBlocks blocks;
    blocks.addMessage(1, "one", "c1");
    blocks.addMessage(2, "two", "c2");
    blocks.addMessage(3, "three", "c3");
    PanelHost host(blocks);
    host.widget<QListWidget>("lwBroadcastText")->setCurrentRow(1);
    // Stays at -1 if the hook never runs, which the comparison with 3 would catch.
    int countDuringCall = -1;
    MainForm *panel = host.panel();
    HostRecorder::hook() = [&](const HostCall &) { countDuringCall = panel->textMessageCount(); };
    answerDelete(host, true);
    // The hook is shared between tests and refers to locals of this one, so it must be removed
    // before they go out of scope.
    HostRecorder::hook() = nullptr;
    QCOMPARE(countDuringCall, 3); // told before the entry leaves
    QCOMPARE(rows(host), (QStringList{"one", "three"}));
    const QList<HostCall> calls = HostRecorder::calls();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.at(0).kind, HostCall::Deleted);
    QCOMPARE(calls.at(0).message.id, 2);
    QCOMPARE(QByteArray(calls.at(0).message.title), QByteArray("two"));
    QCOMPARE(host.widget<QListWidget>("lwBroadcastText")->currentRow(), 0);
}

void TestPanelMessages::deleteFirstOfDuplicateIds()
{
    PanelBlocks blocks;
    blocks.addMessage(7, "a", "ca");
    blocks.addMessage(7, "b", "cb");
    PanelHost host(blocks);
    // Row 1 is chosen so that the selected entry and the first one with identifier 7 differ. With
    // row 0 both would be "a" and the test would prove nothing.
    host.widget<QListWidget>("lwBroadcastText")->setCurrentRow(1);
    answerDelete(host, true);
    // The host hears of "b", the first entry with its identifier goes.
    QCOMPARE(QByteArray(HostRecorder::calls().at(0).message.title), QByteArray("b"));
    QCOMPARE(rows(host), QStringList{"b"});
}

void TestPanelMessages::deleteOnlyMessage()
{
    PanelBlocks blocks;
    blocks.addMessage(1, "one", "c1");
    PanelHost host(blocks);
    answerDelete(host, true);
    QCOMPARE(host.widget<QListWidget>("lwBroadcastText")->count(), 0);
    QVERIFY(host.widget<QTextEdit>("teInformationEdit")->toPlainText().isEmpty());
    QCOMPARE(host.panel()->textMessageCount(), 0);
}

void TestPanelMessages::rowChangeWhileBroadcasting()
{
    PanelBlocks blocks;
    blocks.addStation(1, "S");
    blocks.addZone(1, "Z");
    blocks.addMessage(1, "one", "c1");
    blocks.addMessage(2, "two", "c2");
    PanelHost host(blocks);
    host.selectStations("1", {QStringLiteral("S")});
    host.checkZones({1});
    host.click("btnOpenInformation");
    // Makes sure the broadcast really started; otherwise the check below would be testing an idle
    // panel.
    QVERIFY(host.panel()->state().broadcasting);
    host.widget<QListWidget>("lwBroadcastText")->setCurrentRow(1);
    // The row has moved to "two", but the text field keeps the first message while broadcasting.
    QCOMPARE(host.widget<QTextEdit>("teInformationEdit")->toPlainText(), QStringLiteral("c1"));
}

void TestPanelMessages::rowChangeShowsContent()
{
    PanelBlocks blocks;
    blocks.addMessage(1, "one", "c1");
    blocks.addMessage(2, "two", "<b>bold</b>");
    PanelHost host(blocks);
    host.widget<QListWidget>("lwBroadcastText")->setCurrentRow(1);
    // Markup is shown formatted.
    QCOMPARE(host.widget<QTextEdit>("teInformationEdit")->toPlainText(), QStringLiteral("bold"));
}

void TestPanelMessages::panelsDoNotShareLists()
{
    PanelBlocks blocks;
    blocks.addMessage(1, "one", "c1");
    blocks.addMessage(2, "two", "c2");
    PanelHost first(blocks);
    // Built from the same block as the first panel, so a list shared through the block or through
    // static data would lose an entry here too.
    PanelHost second(blocks);
    answerDelete(first, true);
    QCOMPARE(first.panel()->textMessageCount(), 1);
    QCOMPARE(second.panel()->textMessageCount(), 2);
    QCOMPARE(rows(second), (QStringList{"one", "two"}));
}

void TestPanelMessages::reservedBytesTravel()
{
    PanelBlocks blocks;
    blocks.addMessage(9, "one", "c1");
    // Gives all 24 bytes different values, 0xa0 to 0xb7, so that a shifted or shortened copy shows
    // up.
    for (int i = 0; i < 24; ++i)
        blocks.audio().textMessages[0].reserved[i] = static_cast<unsigned char>(0xa0 + i);
    PanelHost host(blocks);
    answerDelete(host, true);
    const PAInfo &sent = HostRecorder::calls().at(0).message;
    QCOMPARE(std::memcmp(&sent, &blocks.audio().textMessages[0], sizeof sent), 0);
}

void TestPanelMessages::editorsDoNotPileUp()
{
    PanelBlocks blocks;
    blocks.addMessage(1, "one", "c1");
    PanelHost host(blocks);
    // Four edits and three refused deletes, since a dialog left behind only shows after repeated
    // use. Refusing keeps the one message in the list, so each click still has something to act
    // on.
    for (int i = 0; i < 4; ++i)
        runEditor(host, "btnModifyInfo", QStringLiteral("t%1").arg(i), QStringLiteral("c"));
    for (int i = 0; i < 3; ++i)
        answerDelete(host, false);
    // findChildren also finds hidden dialogs, so one that was closed but not destroyed would be
    // counted.
    QCOMPARE(host.panel()->findChildren<CAddInfoDlg *>().size(), 1);
    QCOMPARE(host.panel()->findChildren<CMyMessageDlg *>().size(), 1);
    QCOMPARE(host.panel()->findChildren<CAddInfoDlg *>().first(),
             host.panel()->currentEditorDialog());
}

// Creates the QApplication that widgets need. The moc output is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestPanelMessages)
#include "tst_panelmessages.moc"
