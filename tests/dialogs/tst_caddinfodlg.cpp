#include "core/hosttext.h"
#include "core/textmessages.h"
#include "dialogs/caddinfodlg.h"
#include "util/buttonstyle.h"
#include "util/focusframe.h"

#include "fakepanel.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextCodec>
#include <QTextEdit>
#include <QTimer>

#include <cstring>
#include <memory>

namespace {

// U+5B57 lies in the range that weightedLength counts as two, so 125 of these fill the content
// limit of 250. The title limit counts it as one, and the host's encoding stores it in two bytes.
const QChar ideograph(0x5B57); // 字
const QString titleMessage = QStringLiteral("预录信息文件名不能为空,请重新输入!");
const QString contentMessage = QStringLiteral("预录信息内容不能为空,请重新输入!");

PAInfo zeroRecord()
{
    // Clearing the whole struct zeroes the padding as well, and leaves both text fields terminated
    // until something is written to them.
    PAInfo r;
    std::memset(&r, 0, sizeof r);
    return r;
}

// A stored record with id 77, reserved bytes 1..24 and the given texts.
PAInfo storedRecord(const QString &title, const QString &content)
{
    PAInfo r = zeroRecord();
    r.id = 77;
    // Distinct non-zero values make a lost, cleared or shifted byte show up in the memcmp of
    // modifyKeepsIdAndReserved.
    for (int i = 0; i < 24; ++i)
        r.reserved[i] = static_cast<unsigned char>(i + 1);
    HostText::write(title, r.title, int(sizeof r.title));
    HostText::write(content, r.content, int(sizeof r.content));
    return r;
}

// The panel's record of a new message from the editor's texts.
PAInfo newRecord(const QString &title, const QString &content)
{
    return TextMessages::record(title, content);
}

// The panel's record of stored after the editor changed it to these texts.
PAInfo changedRecord(const PAInfo &stored, const QString &title, const QString &content)
{
    // The list holds just this record, so modify finds it by its identifier and the result is read
    // back from index 0.
    TextMessages list({stored});
    list.modify(stored.id, title, content);
    return list.at(0);
}

// A size of 0 counts as all zero, since the loop then has nothing to object to.
bool allZero(const char *p, int size)
{
    for (int i = 0; i < size; ++i) {
        if (p[i] != 0)
            return false;
    }
    return true;
}

// Closes the next message box the dialog shows and remembers what it said.
struct NoticeCatcher
{
    QStringList texts;
    QString title;
    QString buttonText;
    int buttonWidth = 0;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QObject *context;

    // The timer belongs to context, not to the catcher, so the catcher has to stay alive until the
    // timer has fired. Destroying context first cancels it.
    explicit NoticeCatcher(QObject *context)
        : context(context)
    {
        arm();
    }

    void arm()
    {
        // A zero timer fires on the next pass of an event loop. If OK is pressed right after
        // arming, that pass happens inside the message box's own loop, where the box is the active
        // modal widget. One call to arm handles one box.
        QTimer::singleShot(0, context, [this] {
            // The cast gives null when nothing is modal, or when the modal widget is the dialog
            // itself. Then texts stays empty and the caller's comparison fails.
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            texts << box->text();
            title = box->windowTitle();
            icon = box->icon();
            const QList<QAbstractButton *> buttons = box->buttons();
            // The button details are recorded for a single button alone, so a box with more leaves
            // buttonText empty and buttonWidth 0.
            if (buttons.size() == 1) {
                buttonText = buttons.first()->text();
                buttonWidth = buttons.first()->minimumWidth();
            }
            // Ends the box's loop, which lets the mouse click that opened it return to the test.
            box->accept();
        });
    }
};

} // namespace

// Qt Test runs the private slots in the order declared here. A slot whose name ends in _data fills
// the table for the slot of the same name, which then runs once per row.
class TestCAddInfoDlg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void constructorSettings();
    void modifyModeFillsEditors();
    void markupShownAsStored();
    void weightedLength_data();
    void weightedLength();

    void titleLimit_data();
    void titleLimit();
    void contentLimit_data();
    void contentLimit();
    void typedTitleCharacterRemoved();
    void storedLongTitleCutOnFill();
    void storedLongContentBroughtWithinLimit_data();
    void storedLongContentBroughtWithinLimit();

    void blankRefused_data();
    void blankRefused();
    void addModeRecord();
    void modifyKeepsIdAndReserved();
    void fieldsKeepTheirTerminator_data();
    void fieldsKeepTheirTerminator();
    void leadingSpacesKept();

    void waysOutWithoutSignal_data();
    void waysOutWithoutSignal();
    void escapeIgnored();
    void overButtonFollowsButtonsInHolder();
    void okWhileModal();
    void parentDestroyedDuringModalLoop();
    void parentDestroyedDuringNotice();

private:
    // Decodes the record's byte fields to the strings the constructor takes, and passes no cursor
    // position. A dialog with a parent is still owned by the returned pointer, so the parent must
    // outlive it: a parent destroyed first would delete its child, and the pointer would delete it
    // again.
    static std::unique_ptr<CAddInfoDlg> make(const PAInfo &record, int modifyMode,
                                             QWidget *parent = nullptr)
    {
        return std::make_unique<CAddInfoDlg>(
                HostText::decode(record.title, sizeof record.title),
                HostText::decode(record.content, sizeof record.content), nullptr, modifyMode,
                parent);
    }
    // Finds the editor by its object name in the form, so renaming the widget there makes this
    // return null.
    static QTextEdit *title(CAddInfoDlg &d)
    {
        return d.findChild<QTextEdit *>(QStringLiteral("textEdit_title"));
    }
    static QTextEdit *content(CAddInfoDlg &d)
    {
        return d.findChild<QTextEdit *>(QStringLiteral("textEdit_content"));
    }
    static QPushButton *button(CAddInfoDlg &d, const char *name)
    {
        return d.findChild<QPushButton *>(QLatin1String(name));
    }
    // Presses OK as the operator does, on the shown dialog (a hidden dialog's
    // buttons lie in the screen's top band, which the hook closes).
    static void pressOk(CAddInfoDlg &d)
    {
        d.show();
        QTest::mouseClick(button(d, "btn_OK"), Qt::LeftButton);
    }
    // Types text at the editor's cursor, as a key press or a paste does.
    static void type(QTextEdit *editor, const QString &text)
    {
        // textCursor returns a copy, but it edits the shared document. The dialog's textChanged
        // slot therefore runs inside this call, and the text is already within the limit when it
        // returns.
        editor->textCursor().insertText(text);
    }
    static void placeCursor(QTextEdit *editor, int position)
    {
        // Moving the copy does not move the editor's cursor, so it has to be set back. setPosition
        // also drops a selection, which insertText would otherwise replace.
        QTextCursor c = editor->textCursor();
        c.setPosition(position);
        editor->setTextCursor(c);
    }
};

void TestCAddInfoDlg::initTestCase()
{
    // Registers the compiled resources before a dialog is built. The explicit call matters when
    // they are linked from a static library, where the linker may leave out their own initialiser.
    Q_INIT_RESOURCE(papanel);
}

// Runs after each test function and each data row, also after a failed check. A failed QCOMPARE
// returns from the test at once, so the hook and the flag may still be set at that point.
void TestCAddInfoDlg::cleanup()
{
    CAddInfoDlg::removeHook();
    CAddInfoDlg::overButton() = false;
}

void TestCAddInfoDlg::constructorSettings()
{
    FakePanel panel;
    CAddInfoDlg::overButton() = true;
    auto dialog = make(zeroRecord(), 0, &panel);
    QCOMPARE(dialog->metaObject()->className(), "CAddInfoDlg");
    QCOMPARE(dialog->windowTitle(), QStringLiteral("新增信息"));
    QVERIFY(!(dialog->windowFlags() & Qt::WindowContextHelpButtonHint));
    QCOMPARE(dialog->size(), QSize(430, 262));
    QVERIFY(!CAddInfoDlg::overButton());
    QVERIFY(CAddInfoDlg::hookHandle());
    QVERIFY(title(*dialog)->toPlainText().isEmpty());
    QVERIFY(content(*dialog)->toPlainText().isEmpty());
    const QString normal =
            FocusFrame::appended(ButtonStyle::button(ButtonStyle::normalColour), FocusFrame::Light);
    QCOMPARE(button(*dialog, "btn_OK")->styleSheet(), normal);
    QCOMPARE(button(*dialog, "btn_cancle")->styleSheet(), normal);
    QCOMPARE(button(*dialog, "btn_OK")->text(), QStringLiteral("确定"));
    QCOMPARE(button(*dialog, "btn_cancle")->text(), QStringLiteral("取消"));
    QVERIFY(dialog->hasMouseTracking());
    QVERIFY(button(*dialog, "btn_OK")->hasMouseTracking());
    QVERIFY(button(*dialog, "btn_cancle")->hasMouseTracking());

    // The form.
    QCOMPARE(dialog->styleSheet(),
             FocusFrame::surfaceSheet(QStringLiteral("background-color: rgb(240, 240, 240);"),
                                      FocusFrame::Light));
    QWidget *holder = dialog->findChild<QWidget *>(QStringLiteral("layoutWidget"));
    QVERIFY(holder);
    QCOMPARE(holder->geometry(), QRect(20, 20, 391, 221));
    const QString black = QStringLiteral("color: rgb(0, 0, 0);");
    QLabel *titleLabel = dialog->findChild<QLabel *>(QStringLiteral("label_addTitle"));
    QLabel *contentLabel = dialog->findChild<QLabel *>(QStringLiteral("label_2"));
    QVERIFY(titleLabel && contentLabel);
    QCOMPARE(titleLabel->text(), QStringLiteral("请输入文本播报标题"));
    QCOMPARE(titleLabel->styleSheet(), black);
    QCOMPARE(contentLabel->text(), QStringLiteral("请输入信息内容"));
    QCOMPARE(contentLabel->styleSheet(), black);
    for (QTextEdit *editor : {title(*dialog), content(*dialog)}) {
        QCOMPARE(editor->styleSheet(), black);
        QCOMPARE(editor->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        QCOMPARE(editor->sizePolicy().verticalPolicy(), QSizePolicy::Preferred);
    }
    for (const char *name : {"btn_OK", "btn_cancle"}) {
        QPushButton *b = button(*dialog, name);
        QCOMPARE(b->minimumSize(), QSize(100, 25));
        QCOMPARE(b->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
        QCOMPARE(b->sizePolicy().verticalPolicy(), QSizePolicy::Preferred);
    }

    const QMetaObject *meta = dialog->metaObject();
    QStringList methods;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
        methods << QString::fromLatin1(meta->method(i).methodSignature());
    QCOMPARE(methods,
             QStringList({"on_btn_OK_clicked()", "on_btn_cancle_clicked()",
                          "on_textEdit_title_textChanged()", "on_textEdit_content_textChanged()",
                          "on_closeDlg()"}));

    // Add mode ignores the texts of the record it is given.
    PAInfo r = storedRecord(QStringLiteral("旧"), QStringLiteral("旧内容"));
    auto add = make(r, 0);
    QVERIFY(title(*add)->toPlainText().isEmpty());
}

void TestCAddInfoDlg::modifyModeFillsEditors()
{
    // The two editors are filled from the decoded fields, and the mode alone decides the window
    // title.
    auto dialog = make(storedRecord(QStringLiteral("早班通知"), QStringLiteral("列车即将进站")), 1);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("修改信息"));
    QCOMPARE(title(*dialog)->toPlainText(), QStringLiteral("早班通知"));
    QCOMPARE(content(*dialog)->toPlainText(), QStringLiteral("列车即将进站"));

    // Any non-zero mode is modify mode.
    auto other = make(storedRecord(QStringLiteral("a"), QStringLiteral("b")), -5);
    QCOMPARE(other->windowTitle(), QStringLiteral("修改信息"));
}

void TestCAddInfoDlg::markupShownAsStored()
{
    const QString marked = QStringLiteral("<b>注意</b> &amp; 安全");
    auto dialog = make(storedRecord(marked, QStringLiteral("内容")), 1);
    QCOMPARE(title(*dialog)->toPlainText(), marked);
    pressOk(*dialog);
    QVERIFY(dialog->texts().confirmed);
    QCOMPARE(dialog->texts().title, marked);
}

// The rows step over both ends of the range that counts double: 0x4E00 and 0x9FA5 weigh two, while
// their outer neighbours 0x4DFF and 0x9FA6 weigh one. In the mixed row three ASCII characters and
// one ideograph give 3 + 2 = 5.
void TestCAddInfoDlg::weightedLength_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("length");
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("ascii") << QStringLiteral("abc") << 3;
    QTest::newRow("first ideograph") << QString(QChar(0x4E00)) << 2;
    QTest::newRow("last ideograph") << QString(QChar(0x9FA5)) << 2;
    QTest::newRow("after the range") << QString(QChar(0x9FA6)) << 1;
    QTest::newRow("before the range") << QString(QChar(0x4DFF)) << 1;
    QTest::newRow("full-width punctuation") << QStringLiteral("，。") << 2;
    QTest::newRow("mixed") << QStringLiteral("G12次") << 5;
}

void TestCAddInfoDlg::weightedLength()
{
    QFETCH(QString, text);
    QFETCH(int, length);
    QCOMPARE(CAddInfoDlg::weightedLength(text), length);
}

// The title limit is 125 UTF-16 units, whatever their width. The excess is taken from just before
// the cursor, so the new text goes and the old stays: pasting four characters after 124 makes 128,
// the last three are removed and the first survives.
void TestCAddInfoDlg::titleLimit_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("cursorAfter");

    const QString a124(124, QLatin1Char('a'));
    const QString a125(125, QLatin1Char('a'));
    QTest::newRow("125th accepted") << a124 << 124 << "b" << a124 + "b" << 125;
    QTest::newRow("126th at end removed") << a125 << 125 << "b" << a125 << 125;
    // The insertion moves the cursor from 10 to 11, and removing one character before it brings it
    // back to 10 with the old text intact.
    QTest::newRow("126th in the middle removed") << a125 << 10 << "b" << a125 << 10;
    QTest::newRow("126th at start removed") << a125 << 0 << "b" << a125 << 0;
    QTest::newRow("ideographs count one") << QString(124, ideograph) << 124 << QString(ideograph)
                                          << QString(125, ideograph) << 125;
    QTest::newRow("paste of three over") << a124 << 124 << "xyzw" << a124 + "x" << 125;
}

void TestCAddInfoDlg::titleLimit()
{
    QFETCH(QString, before);
    QFETCH(int, cursor);
    QFETCH(QString, typed);
    QFETCH(QString, after);
    QFETCH(int, cursorAfter);

    auto dialog = make(zeroRecord(), 0);
    QTextEdit *editor = title(*dialog);
    // This also triggers the limit, so before has to fit within it or the row would start from a
    // shortened text.
    editor->setPlainText(before);
    placeCursor(editor, cursor);
    type(editor, typed);
    QCOMPARE(editor->toPlainText(), after);
    QCOMPARE(editor->textCursor().position(), cursorAfter);
}

// The content limit is 250 weighted units, but the excess is removed as that number of characters
// before the cursor. The two differ when the removed characters are ideographs, which the rows
// with ideographs work through.
void TestCAddInfoDlg::contentLimit_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("cursorAfter");

    const QString a249(249, QLatin1Char('a'));
    const QString a250(250, QLatin1Char('a'));
    QTest::newRow("250 ascii accepted") << a249 << "b" << a249 + "b" << 250;
    QTest::newRow("251st ascii removed") << a250 << "b" << a250 << 250;
    QTest::newRow("125th ideograph accepted")
            << QString(124, ideograph) << QString(ideograph) << QString(125, ideograph) << 125;
    // 126 ideographs weigh 252, an excess of 2, so two characters go: the typed one and the one
    // before it. That leaves 124 with a weight of 248.
    QTest::newRow("126th ideograph takes the one before")
            << QString(125, ideograph) << QString(ideograph) << QString(124, ideograph) << 124;
    // 249 + 2 = 251 is an excess of 1, and removing one character takes the whole ideograph.
    QTest::newRow("ideograph after 249 ascii removed") << a249 << QString(ideograph) << a249 << 249;
    QTest::newRow("ascii after 125 ideographs removed")
            << QString(125, ideograph) << "b" << QString(125, ideograph) << 125;
    // 248 + 2 = 250 meets the limit exactly, so nothing is removed although the text has 249
    // characters.
    QTest::newRow("249 ascii and one ideograph")
            << QString(248, QLatin1Char('a')) << QString(ideograph)
            << QString(248, QLatin1Char('a')) + ideograph << 249;
}

void TestCAddInfoDlg::contentLimit()
{
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(QString, after);
    QFETCH(int, cursorAfter);

    auto dialog = make(zeroRecord(), 0);
    QTextEdit *editor = content(*dialog);
    editor->setPlainText(before);
    // setPlainText leaves the cursor at the start, so it is moved to the end to make the typed
    // text the last.
    placeCursor(editor, before.size());
    type(editor, typed);
    QCOMPARE(editor->toPlainText(), after);
    QCOMPARE(editor->textCursor().position(), cursorAfter);
    QVERIFY(CAddInfoDlg::weightedLength(editor->toPlainText()) <= 250);
}

// Sends real key events to a shown, focused editor, where the table tests insert through a text
// cursor. The key at position 60 makes 126 characters, and the cut has to take that one and put
// the cursor back at 60.
void TestCAddInfoDlg::typedTitleCharacterRemoved()
{
    auto dialog = make(zeroRecord(), 0);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QTextEdit *editor = title(*dialog);
    editor->setFocus();
    QTest::keyClicks(editor, QString(125, QLatin1Char('k')));
    QCOMPARE(editor->toPlainText().size(), 125);
    placeCursor(editor, 60);
    QTest::keyClick(editor, Qt::Key_X);
    QCOMPARE(editor->toPlainText(), QString(125, QLatin1Char('k')));
    QCOMPARE(editor->textCursor().position(), 60);
    dialog->on_closeDlg();
}

void TestCAddInfoDlg::storedLongTitleCutOnFill()
{
    // The repeating alphabet shows which end is kept: the first 125 of 200 characters. With a run
    // of one letter, a cut at the start would look the same.
    QString stored;
    for (int i = 0; i < 200; ++i)
        stored += QChar('a' + i % 26);
    auto dialog = make(storedRecord(stored, QStringLiteral("c")), 1);
    QCOMPARE(title(*dialog)->toPlainText(), stored.left(125));
    // When a stored text is filled in the cursor sits at 0, with nothing before it to remove, so
    // the cut falls at the end instead of at the cursor.
    QCOMPARE(title(*dialog)->textCursor().position(), 0);
}

void TestCAddInfoDlg::storedLongContentBroughtWithinLimit_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    // More than 250 ideographs' worth where removal before the cursor
    // removes nothing: cut at the end to the limit.
    QTest::newRow("300 ideographs") << QString(300, ideograph) << QString(125, ideograph);
    QTest::newRow("600 ideographs") << QString(600, ideograph) << QString(125, ideograph);
    // The weight is 100 + 800 = 900, an excess of 650 over a text of 500 characters. Cutting at
    // the end keeps the 100 ASCII characters and 75 ideographs, 100 + 150 = 250.
    QTest::newRow("ascii then ideographs")
            << QString(100, QLatin1Char('a')) + QString(400, ideograph)
            << QString(100, QLatin1Char('a')) + QString(75, ideograph);
    // Removal before the cursor applies: the excess counted in weighted units
    // is taken in characters from the end.
    QTest::newRow("200 ideographs") << QString(200, ideograph) << QString(50, ideograph);
    QTest::newRow("300 ascii") << QString(300, QLatin1Char('a')) << QString(250, QLatin1Char('a'));
}

void TestCAddInfoDlg::storedLongContentBroughtWithinLimit()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    PAInfo r = storedRecord(QStringLiteral("t"), QString());
    const QByteArray bytes = HostText::codec()->fromUnicode(stored);
    // Being strictly shorter than the field leaves at least one zero byte of the cleared record
    // behind the text as its terminator. The longest row, 600 ideographs, needs 1200 bytes.
    QVERIFY(bytes.size() < int(sizeof r.content));
    std::memcpy(r.content, bytes.constData(), size_t(bytes.size()));
    auto dialog = make(r, 1);
    QCOMPARE(content(*dialog)->toPlainText(), shown);
    QVERIFY(CAddInfoDlg::weightedLength(shown) <= 250);
}

// A text counts as blank when it holds nothing but white space, which includes line breaks, tabs
// and the ideographic space U+3000. The title is checked before the content, so two blank texts
// produce the title's message alone.
void TestCAddInfoDlg::blankRefused_data()
{
    QTest::addColumn<QString>("titleText");
    QTest::addColumn<QString>("contentText");
    QTest::addColumn<QString>("message");
    QTest::newRow("title of spaces and line breaks")
            << QStringLiteral("  \n \n  ") << QStringLiteral("内容") << titleMessage;
    QTest::newRow("empty title") << QString() << QStringLiteral("内容") << titleMessage;
    QTest::newRow("both blank: title first") << QStringLiteral(" ") << QString() << titleMessage;
    QTest::newRow("blank content")
            << QStringLiteral("标题") << QStringLiteral("\n\t ") << contentMessage;
    QTest::newRow("ideographic space only")
            << QStringLiteral("标题") << QString(QChar(0x3000)) << contentMessage;
}

void TestCAddInfoDlg::blankRefused()
{
    QFETCH(QString, titleText);
    QFETCH(QString, contentText);
    QFETCH(QString, message);

    const PAInfo r = storedRecord(QStringLiteral("原标题"), QStringLiteral("原内容"));
    auto dialog = make(r, 1);
    dialog->show();
    title(*dialog)->setPlainText(titleText);
    content(*dialog)->setPlainText(contentText);

    NoticeCatcher catcher(this);
    pressOk(*dialog);
    QCOMPARE(catcher.texts,
             QStringList(QStringLiteral("<font size='3' color='black'>%1</font>").arg(message)));
    QCOMPARE(catcher.title, QStringLiteral("提示"));
    QCOMPARE(catcher.icon, QMessageBox::Information);
    QCOMPARE(catcher.buttonText, QStringLiteral("确定"));
    QCOMPARE(catcher.buttonWidth, 80);

    QVERIFY(dialog->isVisible());
    QVERIFY(CAddInfoDlg::hookHandle());
    QCOMPARE(title(*dialog)->toPlainText(), titleText);
    QCOMPARE(content(*dialog)->toPlainText(), contentText);
    QVERIFY(!dialog->texts().confirmed);
    QCOMPARE(dialog->texts().title, QStringLiteral("原标题"));
    QCOMPARE(dialog->texts().content, QStringLiteral("原内容"));
    dialog->on_closeDlg();
}

void TestCAddInfoDlg::addModeRecord()
{
    FakePanel panel;
    auto dialog = make(zeroRecord(), 0, &panel);
    dialog->show();
    title(*dialog)->setPlainText(QStringLiteral("晚班"));
    content(*dialog)->setPlainText(QStringLiteral("请注意安全"));
    CAddInfoDlg::overButton() = true;
    pressOk(*dialog);

    QVERIFY(dialog->texts().confirmed);
    const PAInfo got = newRecord(dialog->texts().title, dialog->texts().content);
    QCOMPARE(got.id, 0);
    QVERIFY(allZero(reinterpret_cast<const char *>(got.reserved), 24));
    const QByteArray t = HostText::codec()->fromUnicode(QStringLiteral("晚班"));
    const QByteArray c = HostText::codec()->fromUnicode(QStringLiteral("请注意安全"));
    QCOMPARE(QByteArray(got.title, t.size()), t);
    QVERIFY(allZero(got.title + t.size(), int(sizeof got.title) - t.size()));
    QCOMPARE(QByteArray(got.content, c.size()), c);
    QVERIFY(allZero(got.content + c.size(), int(sizeof got.content) - c.size()));

    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    QVERIFY(!CAddInfoDlg::hookHandle());
    QVERIFY(!CAddInfoDlg::overButton());
}

void TestCAddInfoDlg::modifyKeepsIdAndReserved()
{
    const PAInfo r = storedRecord(QStringLiteral("旧标题"), QStringLiteral("旧内容"));
    auto dialog = make(r, 1);
    dialog->show();
    content(*dialog)->setPlainText(QStringLiteral("新内容"));
    pressOk(*dialog);
    QVERIFY(dialog->texts().confirmed);
    const PAInfo got = changedRecord(r, dialog->texts().title, dialog->texts().content);
    QCOMPARE(got.id, 77);
    QCOMPARE(std::memcmp(got.reserved, r.reserved, sizeof r.reserved), 0);
    QCOMPARE(HostText::decode(got.title, int(sizeof got.title)), QStringLiteral("旧标题"));
    QCOMPARE(HostText::decode(got.content, int(sizeof got.content)), QStringLiteral("新内容"));
}

// The editor limits count characters while the record fields count bytes, so a title can pass the
// first and still be too long for the second. The title field has 250 bytes including the
// terminator, which leaves 249 for text, and a character that does not fit whole is dropped.
void TestCAddInfoDlg::fieldsKeepTheirTerminator_data()
{
    QTest::addColumn<QString>("titleText");
    QTest::addColumn<QString>("storedTitle");
    QTest::addColumn<QString>("contentText");
    QTest::addColumn<QString>("storedContent");

    const QString wide4 = QString::fromUcs4(U"\U00020000"); // four GB18030 bytes, two units
    // 125 characters need 250 bytes, one too many with the terminator, so the last is dropped and
    // 248 bytes remain.
    QTest::newRow("125 two-byte characters") << QString(125, ideograph) << QString(124, ideograph)
                                             << QStringLiteral("c") << QStringLiteral("c");
    QTest::newRow("124 two-byte characters fit")
            << QString(124, ideograph) << QString(124, ideograph) << QStringLiteral("c")
            << QStringLiteral("c");
    // 62 characters take 248 bytes. The one byte left before the terminator cannot hold part of a
    // 63rd, so it stays zero.
    QTest::newRow("four-byte characters cut whole")
            << QString(125, QChar(0xAC00)) << QString(62, QChar(0xAC00)) << QStringLiteral("c")
            << QStringLiteral("c");
    // 62 pairs and one letter make 125 units, just within the title limit, and 62 * 4 + 1 = 249
    // bytes, just within the field.
    QTest::newRow("surrogate pairs that fit exactly")
            << wide4.repeated(62) + "a" << wide4.repeated(62) + "a" << QStringLiteral("c")
            << QStringLiteral("c");
    // These characters lie outside the double-weight range, so 250 of them pass the content limit.
    // They need 1000 bytes, which the content field holds in full.
    QTest::newRow("content of 250 four-byte characters")
            << QStringLiteral("t") << QStringLiteral("t") << QString(250, QChar(0xAC00))
            << QString(250, QChar(0xAC00));
}

void TestCAddInfoDlg::fieldsKeepTheirTerminator()
{
    QFETCH(QString, titleText);
    QFETCH(QString, storedTitle);
    QFETCH(QString, contentText);
    QFETCH(QString, storedContent);

    auto dialog = make(zeroRecord(), 0);
    title(*dialog)->setPlainText(titleText);
    content(*dialog)->setPlainText(contentText);
    pressOk(*dialog);
    QVERIFY(dialog->texts().confirmed);
    const PAInfo got = newRecord(dialog->texts().title, dialog->texts().content);
    QCOMPARE(got.title[sizeof got.title - 1], '\0');
    QCOMPARE(got.content[sizeof got.content - 1], '\0');
    QCOMPARE(HostText::decode(got.title, int(sizeof got.title)), storedTitle);
    QCOMPARE(HostText::decode(got.content, int(sizeof got.content)), storedContent);
}

void TestCAddInfoDlg::leadingSpacesKept()
{
    auto dialog = make(zeroRecord(), 0);
    title(*dialog)->setPlainText(QStringLiteral("  标题 "));
    content(*dialog)->setPlainText(QStringLiteral("\n 内容"));
    pressOk(*dialog);
    QVERIFY(dialog->texts().confirmed);
    const PAInfo got = newRecord(dialog->texts().title, dialog->texts().content);
    QCOMPARE(HostText::decode(got.title, int(sizeof got.title)), QStringLiteral("  标题 "));
    QCOMPARE(HostText::decode(got.content, int(sizeof got.content)), QStringLiteral("\n 内容"));
}

void TestCAddInfoDlg::waysOutWithoutSignal_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("cancel") << "cancel";
    QTest::newRow("title bar") << "close";
    QTest::newRow("rejected by the panel") << "panel";
    QTest::newRow("on_closeDlg") << "slot";
}

void TestCAddInfoDlg::waysOutWithoutSignal()
{
    QFETCH(QString, way);
    FakePanel panel;
    auto dialog = make(storedRecord(QStringLiteral("a"), QStringLiteral("b")), 1, &panel);
    dialog->show();
    CAddInfoDlg::overButton() = true;
    if (way == "cancel")
        QTest::mouseClick(button(*dialog, "btn_cancle"), Qt::LeftButton);
    else if (way == "close")
        dialog->close();
    else if (way == "panel")
        dialog->reject();
    else
        dialog->on_closeDlg();
    QVERIFY(!dialog->texts().confirmed);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    QVERIFY(!CAddInfoDlg::hookHandle());
    QVERIFY(!CAddInfoDlg::overButton());
}

// QDialog by default rejects on Escape, and an unhandled key travels from a child widget up to the
// dialog. The key is therefore sent to the dialog, an editor and a button in turn.
void TestCAddInfoDlg::escapeIgnored()
{
    auto dialog = make(zeroRecord(), 0);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    // Would catch a reject that visibility alone might not show.
    QSignalSpy finished(dialog.get(), &QDialog::finished);
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    title(*dialog)->setFocus();
    QTest::keyClick(title(*dialog), Qt::Key_Escape);
    QTest::keyClick(button(*dialog, "btn_OK"), Qt::Key_Escape);
    QVERIFY(dialog->isVisible());
    QCOMPARE(finished.count(), 0);
    QVERIFY(CAddInfoDlg::hookHandle());
    dialog->on_closeDlg();
}

void TestCAddInfoDlg::overButtonFollowsButtonsInHolder()
{
    auto dialog = make(zeroRecord(), 0);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QWindow *window = dialog->windowHandle();
    for (const char *name : {"btn_OK", "btn_cancle"}) {
        QPushButton *b = button(*dialog, name);
        // The buttons sit in the holder widget layoutWidget, not on the dialog.
        QVERIFY(b->parentWidget() != dialog.get());
        // The move goes to the window, so Qt picks the widget under the point as it does for a
        // real pointer. A button's own position is relative to the holder, hence mapTo the dialog.
        QTest::mouseMove(window, b->mapTo(dialog.get(), QPoint(3, 3)));
        QVERIFY2(CAddInfoDlg::overButton(), name);
        // The holder starts at (20, 20), so this point lies on the bare dialog.
        QTest::mouseMove(window, QPoint(5, 5));
        QVERIFY2(!CAddInfoDlg::overButton(), name);
    }
    // Between the two buttons, inside the holder.
    QPushButton *ok = button(*dialog, "btn_OK");
    // 20 pixels past the right edge of OK. The gap between the buttons has to stay wider than that
    // for this point to miss both.
    QTest::mouseMove(window, ok->mapTo(dialog.get(), QPoint(ok->width() + 20, 5)));
    QVERIFY(!CAddInfoDlg::overButton());
    dialog->on_closeDlg();
}

void TestCAddInfoDlg::okWhileModal()
{
    FakePanel panel;
    const QPoint cursor(3, 3);
    auto *dialog = new CAddInfoDlg(QString(), QString(), &cursor, 0, &panel);
    QStringList notices;
    QTimer::singleShot(0, dialog, [&] {
        // First press with an empty title: refused, the dialog stays.
        NoticeCatcher *catcher = new NoticeCatcher(dialog);
        pressOk(*dialog);
        notices = catcher->texts;
        delete catcher;
        title(*dialog)->setPlainText(QStringLiteral("标题"));
        content(*dialog)->setPlainText(QStringLiteral("内容"));
        pressOk(*dialog);
    });
    QCOMPARE(dialog->exec(), int(QDialog::Rejected));
    QCOMPARE(notices.size(), 1);
    QVERIFY(dialog->texts().confirmed);
    QCOMPARE(dialog->texts().title, QStringLiteral("标题"));
    QVERIFY(!CAddInfoDlg::hookHandle());
}

void TestCAddInfoDlg::parentDestroyedDuringModalLoop()
{
    auto *panel = new FakePanel;
    auto *dialog = new CAddInfoDlg(QStringLiteral("a"), QStringLiteral("b"), nullptr, 1, panel);
    QPointer<CAddInfoDlg> watch(dialog);
    QTimer::singleShot(0, [panel] { delete panel; });
    dialog->exec();
    QVERIFY(watch.isNull());
    QVERIFY(!CAddInfoDlg::hookHandle());
}

void TestCAddInfoDlg::parentDestroyedDuringNotice()
{
    // The panel goes while the dialog's blank-title notice is up.
    auto *panel = new FakePanel;
    auto *dialog = new CAddInfoDlg(QString(), QString(), nullptr, 0, panel);
    QPointer<CAddInfoDlg> watch(dialog);
    bool noticeSeen = false;
    // Two timers nest: the outer one runs in the dialog's loop and presses OK, the inner one runs
    // in the loop of the notice that this press opens. The panel, the dialog and the notice are
    // thus destroyed while the click is still being handled.
    QTimer::singleShot(0, dialog, [&, dialog, panel] {
        // Scheduled before the press, which blocks until the notice is gone.
        QTimer::singleShot(0, panel, [&, panel] {
            // Recorded before the deletion, to prove that the notice was up at that moment and the
            // case was really reached.
            noticeSeen = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()) != nullptr;
            delete panel;
        });
        // By the time this returns the dialog and the panel no longer exist, so nothing may touch
        // them after it.
        pressOk(*dialog);
    });
    dialog->exec();
    QVERIFY(noticeSeen);
    QVERIFY(watch.isNull());
    QVERIFY(!CAddInfoDlg::hookHandle());
}

// Creates a full QApplication, which widgets need. The moc output is included below because the
// Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestCAddInfoDlg)
#include "tst_caddinfodlg.moc"
