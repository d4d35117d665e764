/*
 * Tests three QMessageBox subclasses through one set of data-driven slots. Each row names a kind;
 * makeBox turns it into the matching class and setMessage casts back to reach that class's own
 * setter. The slots check the static layout, the markup wrapped around a message, and a real modal
 * run in which a timer presses a button while exec() blocks.
 */
#include "util/dwlqconfirmbox.h"
#include "util/dwlqinformationbox.h"
#include "util/dwlqwarningbox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QTextCodec>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// Unscoped, so the values convert to the int that the data columns carry. The plain name Warning
// means this enum; the icon is written as QMessageBox::Warning.
enum Kind { Warning, Information, Confirm };

// Any kind other than the first two builds a confirm box. The result is deleted through the
// QMessageBox pointer, which works because QObject's destructor is virtual.
std::unique_ptr<QMessageBox> makeBox(int kind, QWidget *parent = nullptr)
{
    switch (kind) {
    case Warning:
        return std::make_unique<DWLQWarningBox>(parent);
    case Information:
        return std::make_unique<DWLQInformationBox>(parent);
    default:
        return std::make_unique<DWLQConfirmBox>(parent);
    }
}

// The kind must be the one passed to makeBox for this box: static_cast does no check, and a
// mismatch is undefined behaviour.
void setMessage(QMessageBox *box, int kind, const QString &text)
{
    switch (kind) {
    case Warning:
        static_cast<DWLQWarningBox *>(box)->setMessage(text);
        break;
    case Information:
        static_cast<DWLQInformationBox *>(box)->setMessage(text);
        break;
    default:
        static_cast<DWLQConfirmBox *>(box)->setMessage(text);
        break;
    }
}

// The spaces around and between the characters are part of the button text and are compared
// exactly.
const QString okText = QString::fromUtf8("  确  定  ");
const QString cancelText = QString::fromUtf8("  取  消  ");

} // namespace

class TestMessageBoxes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void layout_data();
    void layout();
    void message_data();
    void message();
    void modalAnswer_data();
    void modalAnswer();
};

void TestMessageBoxes::initTestCase()
{
    // QtTest runs initTestCase before the other slots and skips them all if it fails, so without
    // this codec no box is tested.
    QVERIFY(QTextCodec::codecForName("GB18030"));
}

void TestMessageBoxes::layout_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("className");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("buttons");

    QTest::newRow("warning") << int(Warning) << "DWLQWarningBox" << int(QMessageBox::Warning)
                             << QString::fromUtf8("警告") << int(QMessageBox::Ok);
    // This title has a space between its two characters and the confirm title has none; the
    // confirm box also shares this icon.
    QTest::newRow("information") << int(Information) << "DWLQInformationBox"
                                 << int(QMessageBox::Information) << QString::fromUtf8("提 示")
                                 << int(QMessageBox::Ok);
    QTest::newRow("confirm") << int(Confirm) << "DWLQConfirmBox" << int(QMessageBox::Information)
                             << QString::fromUtf8("提示")
                             << int(QMessageBox::Ok | QMessageBox::Cancel);
}

void TestMessageBoxes::layout()
{
    QFETCH(int, kind);
    QFETCH(QString, className);
    QFETCH(int, icon);
    QFETCH(QString, title);
    QFETCH(int, buttons);

    // The parent must be declared before the box. The box is then destroyed first and leaves the
    // parent's child list; in the reverse order both would delete it.
    QWidget parent;
    const auto box = makeBox(kind, &parent);
    QCOMPARE(QString::fromLatin1(box->metaObject()->className()), className);
    QCOMPARE(box->parentWidget(), &parent);
    QCOMPARE(int(box->icon()), icon);
    QCOMPARE(box->windowTitle(), title);
    QCOMPARE(int(box->standardButtons()), buttons);
    QCOMPARE(box->buttons().size(), (buttons & QMessageBox::Cancel) ? 2 : 1);
    // button() returns null for an absent button. The standardButtons check above ends the test
    // before that null could be dereferenced.
    QCOMPARE(box->button(QMessageBox::Ok)->text(), okText);
    if (buttons & QMessageBox::Cancel)
        QCOMPARE(box->button(QMessageBox::Cancel)->text(), cancelText);

    // A box without a parent is built the same way.
    const auto orphan = makeBox(kind);
    QCOMPARE(orphan->windowTitle(), title);
}

void TestMessageBoxes::message_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    const QString open = QStringLiteral("<span style=\"font-size: 10pt; color: black;\">");
    const QString close = QStringLiteral("</span>");
    // Even a null string gets the span around it, so the box text is never empty.
    QTest::newRow("empty") << int(Warning) << QString() << open + close;
    QTest::newRow("plain") << int(Information) << QString::fromUtf8("保存失败")
                           << open + QString::fromUtf8("保存失败") + close;
    // Tags in the message are passed on unescaped, so callers can format text but must escape
    // literal angle brackets themselves.
    QTest::newRow("markup kept") << int(Confirm) << "<b>delete</b> message?"
                                 << open + "<b>delete</b> message?" + close;
    // Place markers in the message must survive; a further arg() call on the finished text would
    // replace them.
    QTest::newRow("placeholder kept") << int(Confirm) << "100%1 %2" << open + "100%1 %2" + close;
}

void TestMessageBoxes::message()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(QString, expected);

    const auto box = makeBox(kind);
    setMessage(box.get(), kind, text);
    QCOMPARE(box->text(), expected);
}

void TestMessageBoxes::modalAnswer_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("press");

    QTest::newRow("warning ok") << int(Warning) << int(QMessageBox::Ok);
    QTest::newRow("information ok") << int(Information) << int(QMessageBox::Ok);
    QTest::newRow("confirm ok") << int(Confirm) << int(QMessageBox::Ok);
    QTest::newRow("confirm cancel") << int(Confirm) << int(QMessageBox::Cancel);
}

void TestMessageBoxes::modalAnswer()
{
    QFETCH(int, kind);
    QFETCH(int, press);

    const auto box = makeBox(kind);
    setMessage(box.get(), kind, QStringLiteral("question"));
    QPointer<QWidget> modal;
    QString pressedText;
    // exec() blocks, so the click is queued first and runs inside its event loop. The captured
    // references stay valid because this function does not return until exec() does.
    QTimer::singleShot(0, box.get(), [&]() {
        modal = QApplication::activeModalWidget();
        QAbstractButton *button = box->button(QMessageBox::StandardButton(press));
        if (!button) {
            // Without this, a missing button would leave exec() waiting for good. Closing with -1
            // lets it return, and the result check then fails.
            box->done(-1);
            return;
        }
        pressedText = button->text();
        button->click();
    });

    const int result = box->exec();

    // The pointer was taken while exec() was running, so it shows that the box itself was the
    // active modal widget.
    QCOMPARE(modal.data(), static_cast<QWidget *>(box.get()));
    // For standard buttons exec() returns the button's own value, not QDialog's Accepted or
    // Rejected.
    QCOMPARE(result, press);
    QCOMPARE(box->clickedButton(), box->button(QMessageBox::StandardButton(press)));
    QCOMPARE(pressedText, press == QMessageBox::Cancel ? cancelText : okText);
    QVERIFY(!box->isVisible());
}

QTEST_MAIN(TestMessageBoxes)
#include "tst_messageboxes.moc"
