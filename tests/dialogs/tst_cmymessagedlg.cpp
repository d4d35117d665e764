#include "dialogs/cmymessagedlg.h"

#include "clickprobe.h"
#include "fakepanel.h"
#include "util/focusframe.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>

// Qt Test finds the private slots by name: initTestCase runs once before the tests, cleanup after
// each of them, and waysOut_data supplies the rows for waysOut.
class TestCMyMessageDlg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void constructorSettings();
    void informationFormShowsOnlyOk();
    void questionFormShowsBoth();
    void waysOut_data();
    void waysOut();
    void escapeIgnored();
    void longTextWrapsInFixedLabel();
    void bandClosedOnlyWhileOpen();
    void overButtonFollowsVisibleButtons();
    void parentDestroyedDuringModalLoop();
    void panelTornDownFromAnswer();

private:
    // The label's pixmap is the image of the resource at path. The form starts
    // the label with the information image, so only a comparison of contents
    // tells the two icons apart.
    static bool sameImage(const QPixmap &pixmap, const QString &path)
    {
        // Through a pixmap as the label's picture went, so both sides take the
        // same pixel format conversions.
        const QImage expected = QPixmap(path).toImage().convertToFormat(QImage::Format_ARGB32);
        // A path that does not load gives a null image, and a label without a picture gives one
        // too. The two would compare equal, so the null check keeps a missing icon from passing.
        return !expected.isNull()
                && pixmap.toImage().convertToFormat(QImage::Format_ARGB32) == expected;
    }
    static QPushButton *button(QDialog *dialog, const char *name)
    {
        // The search is recursive, so it also finds buttons nested in other widgets. It gives null
        // for an unknown name, and most callers use the result without checking.
        return dialog->findChild<QPushButton *>(QLatin1String(name));
    }
};

void TestCMyMessageDlg::initTestCase()
{
    // Registers the resources by hand, which Qt needs when they are linked in from a static
    // library. If neither icon could be found, the check below would fail as well, since two null
    // images are equal.
    Q_INIT_RESOURCE(papanel);
    // The icon checks below tell the two forms apart by the image.
    QVERIFY(QImage(QStringLiteral(":/ctrl/information.png"))
            != QImage(QStringLiteral(":/ctrl/Question.png")));
}

void TestCMyMessageDlg::cleanup()
{
    // Runs after a failed test too, where an early return may have skipped the normal closing. The
    // next test therefore starts with no hook and a cleared flag.
    CMyMessageDlg::removeHook();
    CMyMessageDlg::overButton() = false;
}

void TestCMyMessageDlg::constructorSettings()
{
    FakePanel panel;
    CMyMessageDlg::overButton() = true;
    QTest::ignoreMessage(QtDebugMsg, "installHook");
    CMyMessageDlg dialog(nullptr, &panel, QStringLiteral("PA"), QStringLiteral("未选择车站！"));
    QCOMPARE(dialog.metaObject()->className(), "CMyMessageDlg");
    QCOMPARE(dialog.windowTitle(), QStringLiteral("PA"));
    QVERIFY(!CMyMessageDlg::overButton());
    QVERIFY(CMyMessageDlg::hookHandle());
    QVERIFY(!dialog.testAttribute(Qt::WA_QuitOnClose));
    QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
    QCOMPARE(dialog.windowModality(), Qt::ApplicationModal);
    QCOMPARE(dialog.size(), QSize(400, 180));
    QCOMPARE(dialog.minimumSize(), QSize(400, 180));
    QCOMPARE(dialog.maximumSize(), QSize(400, 180));
    QCOMPARE(dialog.styleSheet(),
             FocusFrame::surfaceSheet(QStringLiteral("background-color:rgb(240,240,240)"),
                                      FocusFrame::Light));
    QLabel *content = dialog.findChild<QLabel *>(QStringLiteral("labelContent"));
    QVERIFY(content);
    QCOMPARE(content->text(), QStringLiteral("未选择车站！"));
    QCOMPARE(content->styleSheet(), QStringLiteral("color:black"));
    QVERIFY(content->wordWrap());
    QVERIFY(dialog.hasMouseTracking());
    QVERIFY(button(&dialog, "btnYes")->hasMouseTracking());
    QVERIFY(button(&dialog, "btnNo")->hasMouseTracking());
    QCOMPARE(button(&dialog, "btnYes")->text(), QStringLiteral("确定"));
    QCOMPARE(button(&dialog, "btnNo")->text(), QStringLiteral("取消"));

    // The form.
    QVERIFY(dialog.isModal());
    QLabel *picture = dialog.findChild<QLabel *>(QStringLiteral("labelPic"));
    QVERIFY(picture);
    QCOMPARE(picture->maximumSize(), QSize(75, 75));
    QVERIFY(picture->hasScaledContents());
    QCOMPARE(picture->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(picture->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(content->minimumSize(), QSize(250, 80));
    QCOMPARE(content->maximumSize(), QSize(250, 80));
    QPushButton *line = button(&dialog, "pushButton");
    QVERIFY(line);
    QCOMPARE(line->minimumSize(), QSize(0, 1));
    QCOMPARE(line->maximumSize(), QSize(16777215, 1));
    QVERIFY(line->text().isEmpty());
    for (const char *name : {"btnYes", "btnNo"}) {
        QPushButton *b = button(&dialog, name);
        QCOMPARE(b->minimumSize(), QSize(85, 25));
        QCOMPARE(b->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
        QCOMPARE(b->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    }

    const QMetaObject *meta = dialog.metaObject();
    QStringList methods;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
        methods << QString::fromLatin1(meta->method(i).methodSignature());
    QCOMPARE(methods,
             QStringList({"btnClickedSignal(int)", "on_btnYes_clicked()", "on_btnNo_clicked()",
                          "on_closeDlg()"}));
}

void TestCMyMessageDlg::informationFormShowsOnlyOk()
{
    FakePanel panel;
    QTest::ignoreMessage(QtDebugMsg, "installHook");
    auto *dialog = new CMyMessageDlg(nullptr, &panel, QStringLiteral("PA"), QStringLiteral("x"));
    QSignalSpy spy(dialog, &CMyMessageDlg::btnClickedSignal);
    // Both visibility flags start as the opposite of what is expected, so the test fails if the
    // lambda never runs.
    bool yesVisible = false, noVisible = true, iconLoaded = false;
    // Queued before the blocking call, it fires once the modal loop handles events, when the
    // dialog is already visible. With the dialog as context, the timer is dropped if the dialog
    // goes first.
    QTimer::singleShot(0, dialog, [&] {
        yesVisible = button(dialog, "btnYes")->isVisible();
        noVisible = button(dialog, "btnNo")->isVisible();
        const QPixmap pixmap =
                dialog->findChild<QLabel *>(QStringLiteral("labelPic"))->pixmap(Qt::ReturnByValue);
        iconLoaded = sameImage(pixmap, QStringLiteral(":/ctrl/information.png"));
        QTest::mouseClick(button(dialog, "btnYes"), Qt::LeftButton);
    });
    dialog->showInformation();
    QVERIFY(yesVisible);
    QVERIFY(!noVisible);
    QVERIFY(iconLoaded);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 1);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QVERIFY(!CMyMessageDlg::hookHandle());
    // Not deleted on close: still a child of the panel.
    QCOMPARE(dialog->parent(), &panel);
}

void TestCMyMessageDlg::questionFormShowsBoth()
{
    FakePanel panel;
    QTest::ignoreMessage(QtDebugMsg, "installHook");
    // Unlike the information test, nothing here looks at the answer, so the lambda may leave the
    // loop with a plain reject.
    CMyMessageDlg dialog(nullptr, &panel, QStringLiteral("PA"), QStringLiteral("删除?"));
    bool bothVisible = false, iconLoaded = false;
    QTimer::singleShot(0, &dialog, [&] {
        bothVisible =
                button(&dialog, "btnYes")->isVisible() && button(&dialog, "btnNo")->isVisible();
        const QPixmap pixmap =
                dialog.findChild<QLabel *>(QStringLiteral("labelPic"))->pixmap(Qt::ReturnByValue);
        iconLoaded = sameImage(pixmap, QStringLiteral(":/ctrl/Question.png"));
        dialog.reject();
    });
    dialog.showQuestion();
    QVERIFY(bothVisible);
    QVERIFY(iconLoaded);
}

void TestCMyMessageDlg::waysOut_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<int>("emitted");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("result");
    QTest::newRow("ok") << "ok" << 1 << 1 << int(QDialog::Accepted);
    QTest::newRow("cancel") << "cancel" << 1 << 0 << int(QDialog::Rejected);
    QTest::newRow("title bar") << "close" << 1 << 0 << int(QDialog::Rejected);
    QTest::newRow("rejected by the panel") << "panel" << 0 << -1 << int(QDialog::Rejected);
    QTest::newRow("on_closeDlg") << "slot" << 0 << -1 << int(QDialog::Rejected);
}

void TestCMyMessageDlg::waysOut()
{
    QFETCH(QString, way);
    QFETCH(int, emitted);
    QFETCH(int, answer);
    QFETCH(int, result);

    FakePanel panel;
    QTest::ignoreMessage(QtDebugMsg, "installHook");
    auto *dialog = new CMyMessageDlg(nullptr, &panel, QStringLiteral("PA"), QStringLiteral("?"));
    QSignalSpy spy(dialog, &CMyMessageDlg::btnClickedSignal);
    bool hookedWhileOpen = false;
    QTimer::singleShot(0, dialog, [&] {
        hookedWhileOpen = CMyMessageDlg::hookHandle() != nullptr;
        CMyMessageDlg::overButton() = true;
        if (way == "ok")
            QTest::mouseClick(button(dialog, "btnYes"), Qt::LeftButton);
        else if (way == "cancel")
            QTest::mouseClick(button(dialog, "btnNo"), Qt::LeftButton);
        else if (way == "close")
            dialog->close();
        else if (way == "panel")
            dialog->reject();
        else
            dialog->on_closeDlg();
    });
    dialog->showQuestion();
    QVERIFY(hookedWhileOpen);
    QCOMPARE(spy.count(), emitted);
    if (emitted)
        QCOMPARE(spy.at(0).at(0).toInt(), answer);
    QCOMPARE(dialog->result(), result);
    QVERIFY(!dialog->isVisible());
    QVERIFY(!CMyMessageDlg::hookHandle());
    QVERIFY(!CMyMessageDlg::overButton());

    // Closing it again, now that it is shut, gives no second answer.
    dialog->close();
    dialog->reject();
    QCOMPARE(spy.count(), emitted);
}

void TestCMyMessageDlg::escapeIgnored()
{
    FakePanel panel;
    QTest::ignoreMessage(QtDebugMsg, "installHook");
    CMyMessageDlg dialog(nullptr, &panel, QStringLiteral("PA"), QStringLiteral("?"));
    QSignalSpy spy(&dialog, &CMyMessageDlg::btnClickedSignal);
    bool stillOpen = false;
    QTimer::singleShot(0, &dialog, [&] {
        // A QDialog normally rejects itself on Escape. The key is also sent to a child button,
        // because a key the button does not handle travels up to the dialog.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QTest::keyClick(button(&dialog, "btnNo"), Qt::Key_Escape);
        stillOpen = dialog.isVisible() && CMyMessageDlg::hookHandle();
        // Ends the modal loop, without which showQuestion would not return. This way out emits no
        // answer, so a count of 0 afterwards means that Escape gave none either.
        dialog.on_closeDlg();
    });
    dialog.showQuestion();
    QVERIFY(stillOpen);
    QCOMPARE(spy.count(), 0);
}

void TestCMyMessageDlg::longTextWrapsInFixedLabel()
{
    FakePanel panel;
    QTest::ignoreMessage(QtDebugMsg, "installHook");
    // 600 characters without a space cannot fit on one line of a label 250 pixels wide. The text
    // has to break between characters, and neither label nor dialog may grow to make room.
    CMyMessageDlg dialog(nullptr, &panel, QStringLiteral("PA"), QString(600, QChar(0x8F66)));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QLabel *content = dialog.findChild<QLabel *>(QStringLiteral("labelContent"));
    QCOMPARE(content->size(), QSize(250, 80));
    QCOMPARE(dialog.size(), QSize(400, 180));
    dialog.on_closeDlg();
}

void TestCMyMessageDlg::bandClosedOnlyWhileOpen()
{
    ClickProbe probe(QPoint(0, 0));
    probe.show();
    QVERIFY(QTest::qWaitForWindowExposed(&probe));
    // The band is measured in screen coordinates, so the point is built from a global y of 40 and
    // mapped back. If the probe's origin ended up at global 0, 30, the local point would be 5, 10.
    const QPoint inBand = probe.mapFromGlobal(QPoint(probe.mapToGlobal(QPoint()).x() + 5, 40));

    FakePanel panel;
    QTest::ignoreMessage(QtDebugMsg, "installHook");
    CMyMessageDlg dialog(nullptr, &panel, QStringLiteral("PA"), QStringLiteral("?"));
    // A press count can never be -1, so this value shows up if the lambda did not run.
    int pressesWhileOpen = -1;
    QTimer::singleShot(0, &dialog, [&] {
        QTest::mouseClick(&probe, Qt::RightButton, {}, inBand);
        QTest::mouseClick(&probe, Qt::LeftButton, {}, inBand);
        pressesWhileOpen = probe.presses;
        QTest::mouseClick(button(&dialog, "btnNo"), Qt::LeftButton);
    });
    dialog.showQuestion();
    QCOMPARE(pressesWhileOpen, 0);
    QTest::mouseClick(&probe, Qt::RightButton, {}, inBand);
    // Exactly 1 shows both halves: the two clicks made while the dialog was open left no trace,
    // and the same right click arrives once it is shut.
    QCOMPARE(probe.presses, 1);
}

void TestCMyMessageDlg::overButtonFollowsVisibleButtons()
{
    FakePanel panel;
    QTest::ignoreMessage(QtDebugMsg, "installHook");
    CMyMessageDlg dialog(nullptr, &panel, QStringLiteral("PA"), QStringLiteral("?"));
    QPushButton *yes = button(&dialog, "btnYes");
    QPushButton *no = button(&dialog, "btnNo");
    bool overYes = false, overNo = false, overLabel = true, overHiddenNo = true;
    QTimer::singleShot(0, &dialog, [&] {
        // The native window exists once the dialog is shown, so it is fetched inside the loop.
        // Moves sent to it take dialog coordinates, hence the mapTo calls.
        QWindow *window = dialog.windowHandle();
        QTest::mouseMove(window, yes->mapTo(&dialog, yes->rect().center()));
        overYes = CMyMessageDlg::overButton();
        QTest::mouseMove(window, no->mapTo(&dialog, no->rect().center()));
        overNo = CMyMessageDlg::overButton();
        QTest::mouseMove(window, QPoint(5, 5));
        overLabel = CMyMessageDlg::overButton();
        // The information form hides cancel: its place no longer counts.
        const QPoint noPlace = no->mapTo(&dialog, no->rect().center());
        // The point is the one that has just set the flag, so the different outcome can come only
        // from the button being hidden.
        no->hide();
        QTest::mouseMove(window, noPlace);
        overHiddenNo = CMyMessageDlg::overButton();
        dialog.on_closeDlg();
    });
    dialog.showQuestion();
    QVERIFY(overYes);
    QVERIFY(overNo);
    QVERIFY(!overLabel);
    QVERIFY(!overHiddenNo);
}

void TestCMyMessageDlg::parentDestroyedDuringModalLoop()
{
    auto *panel = new FakePanel;
    QTest::ignoreMessage(QtDebugMsg, "installHook");
    auto *dialog = new CMyMessageDlg(nullptr, panel, QStringLiteral("PA"), QStringLiteral("?"));
    // Turns null when the dialog is destroyed. The raw pointer dangles after showQuestion returns,
    // so the checks go through this one.
    QPointer<CMyMessageDlg> watch(dialog);
    QSignalSpy spy(dialog, &CMyMessageDlg::btnClickedSignal);
    // Deletes the dialog's parent, and the dialog with it, while showQuestion is still on the call
    // stack. The modal loop must end and the call return without using the destroyed object.
    QTimer::singleShot(0, [panel] { delete panel; });
    dialog->showQuestion();
    QVERIFY(watch.isNull());
    // Being destroyed is not an answer: no signal may go out, yet the hook must still be released.
    QCOMPARE(spy.count(), 0);
    QVERIFY(!CMyMessageDlg::hookHandle());
}

void TestCMyMessageDlg::panelTornDownFromAnswer()
{
    // The panel's answer slot may end in the host closing the panel; the
    // dialog then must not touch itself after the signal.
    auto *panel = new FakePanel;
    QTest::ignoreMessage(QtDebugMsg, "installHook");
    auto *dialog = new CMyMessageDlg(nullptr, panel, QStringLiteral("PA"), QStringLiteral("?"));
    QPointer<CMyMessageDlg> watch(dialog);
    connect(dialog, &CMyMessageDlg::btnClickedSignal, panel, [panel, dialog](int) {
        dialog->reject();
        delete panel;
    });
    QTimer::singleShot(0,
                       [dialog] { QTest::mouseClick(button(dialog, "btnYes"), Qt::LeftButton); });
    dialog->showQuestion();
    QVERIFY(watch.isNull());
    QVERIFY(!CMyMessageDlg::hookHandle());
}

// Supplies the QApplication that widgets need. The moc output is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestCMyMessageDlg)
#include "tst_cmymessagedlg.moc"
