#include "dialogs/dialogplacement.h"
#include "dialogs/hookeddialog.h"
#include "platform/mousehook.h"

#include "clickprobe.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// A dialog of its own class with one button directly on it and one inside a
// holder widget, as the forms have them.
class TestDialog : public HookedDialog<TestDialog>
{
public:
    // No test below announces an "installHook" message before it creates a dialog of this class.
    static constexpr bool logsHookInstall = false;

    // Without a cursor position the dialog is not placed and stays at 0, 0.
    explicit TestDialog(const QPoint *cursorPos = nullptr, QWidget *parent = nullptr)
        : HookedDialog<TestDialog>(parent)
    {
        // The size must be set before placeAt, because centring depends on it.
        resize(400, 300);
        direct = new QPushButton(QStringLiteral("direct"), this);
        direct->setGeometry(20, 200, 80, 25);
        holder = new QWidget(this);
        holder->setGeometry(150, 180, 200, 60);
        held = new QPushButton(QStringLiteral("held"), holder);
        // Positions are relative to the parent: 10, 20 inside a holder at 150, 180 puts this
        // button at 160, 200 on the dialog. Comparing its raw geometry with a pointer position in
        // dialog coordinates would miss it.
        held->setGeometry(10, 20, 80, 25);
        // Clears what an earlier dialog may have left in the shared flag before the new hook
        // starts to read it.
        overButton() = false;
        // As its own event filter the dialog sees its events before its normal handlers do.
        installEventFilter(this);
        setMouseTracking(true);
        trackButton(direct);
        trackButton(held);
        placeAt(cursorPos);
        // Comes last, when buttons, flag and position are ready. From here on events are
        // swallowed, even if the dialog is never shown.
        installHook();
    }
    // releaseHook gives up the hook only if this dialog still holds it, whereas the static
    // removeHook drops whichever one is installed.
    ~TestDialog() override { releaseHook(); }

    using HookedDialog<TestDialog>::releaseHook;

    QPushButton *direct;
    QWidget *holder;
    QPushButton *held;

protected:
    // Names the buttons over which left clicks must get through. One is a child of the dialog and
    // the other a grandchild, so both depths are covered.
    QList<QWidget *> watchedButtons() const override { return {direct, held}; }
};

class TestDialogHook : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void rule_data();
    void rule();
    void procedurePassesOtherCodesAndNullRecords();
    void procedureAnswers_data();
    void procedureAnswers();
    void bandInDevicePixels_data();
    void bandInDevicePixels();

    void placement_data();
    void placement();
    void placementUsesThePrimaryScreen();
    void isOverRect_data();
    void isOverRect();

    void bandClosedWhileHooked_data();
    void bandClosedWhileHooked();
    void leftClickPassesOverButton();
    void removeHookIsIdempotent();
    void installHookReplacesWithoutLeaking();
    void oldDialogLeavesNewHookAlone();
    void escapeConsumed();
    void closeFromTitleBarRejectsAndUnhooks();
    void overButtonFollowsMovesInHolders_data();
    void overButtonFollowsMovesInHolders();
};

void TestDialogHook::cleanup()
{
    // The static state would otherwise carry over from a test that set the flag by hand or stopped
    // early.
    TestDialog::removeHook();
    TestDialog::overButton() = false;
}

// Below y 120 the right button and the vertical wheel are swallowed whatever the flag says, the
// left button only while the flag is off. Other messages pass at any height. The procedure test
// reuses this table, so the rule and the procedure cannot drift apart.
void TestDialogHook::rule_data()
{
    QTest::addColumn<unsigned>("message");
    QTest::addColumn<int>("y");
    QTest::addColumn<bool>("overButton");
    QTest::addColumn<bool>("swallowed");

    const unsigned ld = MouseHook::LeftButtonDown, lu = MouseHook::LeftButtonUp;
    const unsigned rd = MouseHook::RightButtonDown, ru = MouseHook::RightButtonUp;
    QTest::newRow("left down y 0") << ld << 0 << false << true;
    QTest::newRow("left up y 119") << lu << 119 << false << true;
    QTest::newRow("left down y 120") << ld << 120 << false << false;
    QTest::newRow("left down y 0 over button") << ld << 0 << true << false;
    QTest::newRow("left up y 50 over button") << lu << 50 << true << false;
    // The band has no upper edge: negative y, as on a screen above the primary one, is still
    // inside it.
    QTest::newRow("left down y -1") << ld << -1 << false << true;
    QTest::newRow("left down y -2000 over button") << ld << -2000 << true << false;
    QTest::newRow("right down y 0") << rd << 0 << false << true;
    QTest::newRow("right up y 119 over button") << ru << 119 << true << true;
    QTest::newRow("right down y 120") << rd << 120 << false << false;
    QTest::newRow("right down y -500") << rd << -500 << false << true;
    QTest::newRow("wheel y 60") << unsigned(MouseHook::MouseWheel) << 60 << false << true;
    QTest::newRow("wheel y 60 over button")
            << unsigned(MouseHook::MouseWheel) << 60 << true << true;
    QTest::newRow("wheel y 120") << unsigned(MouseHook::MouseWheel) << 120 << false << false;
    QTest::newRow("horizontal wheel y 0")
            << unsigned(MouseHook::MouseHorizontalWheel) << 0 << false << false;
    QTest::newRow("middle down y 0")
            << unsigned(MouseHook::MiddleButtonDown) << 0 << false << false;
    QTest::newRow("middle up y 0") << unsigned(MouseHook::MiddleButtonUp) << 0 << false << false;
    QTest::newRow("extra down y 0") << unsigned(MouseHook::ExtraButtonDown) << 0 << false << false;
    QTest::newRow("move y 0") << unsigned(MouseHook::MouseMove) << 0 << false << false;
    QTest::newRow("unknown y 0") << 0x1234u << 0 << false << false;
}

void TestDialogHook::rule()
{
    QFETCH(unsigned, message);
    QFETCH(int, y);
    QFETCH(bool, overButton);
    QFETCH(bool, swallowed);
    QCOMPARE(MouseHook::swallows(message, y, overButton), swallowed);
}

void TestDialogHook::procedurePassesOtherCodesAndNullRecords()
{
    MouseHook::Record record;
    record.pt.x = 10;
    record.pt.y = 10;
    const MouseHook::LParam data = reinterpret_cast<MouseHook::LParam>(&record);
    // Shows that this record is swallowed with code 0, so the zeros that follow come from the
    // changed code or the null record and not from the position.
    QCOMPARE(TestDialog::mouseHookProc(0, MouseHook::RightButtonDown, data), MouseHook::LResult(1));
    QCOMPARE(TestDialog::mouseHookProc(3, MouseHook::RightButtonDown, data), MouseHook::LResult(0));
    QCOMPARE(TestDialog::mouseHookProc(-1, MouseHook::RightButtonDown, data),
             MouseHook::LResult(0));
    // The answer must come before the record is read, since there is nothing behind the pointer.
    QCOMPARE(TestDialog::mouseHookProc(0, MouseHook::RightButtonDown, 0), MouseHook::LResult(0));
}

void TestDialogHook::procedureAnswers_data()
{
    rule_data();
}

void TestDialogHook::procedureAnswers()
{
    QFETCH(unsigned, message);
    QFETCH(int, y);
    QFETCH(bool, overButton);
    QFETCH(bool, swallowed);
    MouseHook::Record record;
    // Far to the right on purpose: the horizontal position plays no part in the rule.
    record.pt.x = 3000;
    record.pt.y = y;
    // The procedure has no parameter for the flag and reads the shared one, so it is set here and
    // put back by cleanup.
    TestDialog::overButton() = overButton;
    QCOMPARE(TestDialog::mouseHookProc(0, message, reinterpret_cast<MouseHook::LParam>(&record)),
             MouseHook::LResult(swallowed ? 1 : 0));
}

// The hook sees device pixels (Windows' record, and the filter's here): the
// band is 120 rows of the dialog's units, so 240 device rows at 2 (a press
// at device row 230 is swallowed, at 250 it passes). ctest runs this at the
// toolkit's scale factors 1 and 2.
void TestDialogHook::bandInDevicePixels_data()
{
    QTest::addColumn<unsigned>("message");
    QTest::addColumn<int>("units");
    QTest::addColumn<bool>("swallowed");
    const unsigned rd = MouseHook::RightButtonDown, ld = MouseHook::LeftButtonDown;
    QTest::newRow("right, 115 units") << rd << 115 << true;
    QTest::newRow("right, 119 units") << rd << 119 << true;
    QTest::newRow("right, 120 units") << rd << 120 << false;
    QTest::newRow("right, 125 units") << rd << 125 << false;
    QTest::newRow("left, 60 units") << ld << 60 << true;
    QTest::newRow("wheel, 100 units") << unsigned(MouseHook::MouseWheel) << 100 << true;
}

void TestDialogHook::bandInDevicePixels()
{
    QFETCH(unsigned, message);
    QFETCH(int, units);
    QFETCH(bool, swallowed);
    TestDialog dialog;
    const qreal ratio = dialog.devicePixelRatioF();
    QCOMPARE(ratio,
             qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                     ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
                     : 1.0);
    MouseHook::Record record;
    record.pt.x = 10;
    record.pt.y = qRound(units * ratio);
    QCOMPARE(TestDialog::mouseHookProc(0, message, reinterpret_cast<MouseHook::LParam>(&record)),
             MouseHook::LResult(swallowed ? 1 : 0));
}

void TestDialogHook::placement_data()
{
    QTest::addColumn<QPoint>("cursor");
    QTest::addColumn<int>("screenWidth");
    QTest::addColumn<int>("desktopHeight");
    QTest::addColumn<QSize>("dialog");
    QTest::addColumn<QPoint>("expected");

    const QSize station(730, 390);
    // x 2500 falls in the second column of 1920 pixels, so x is 1920 + 960 - 365 = 2515. y ignores
    // the cursor: 540 - 195 = 345.
    QTest::newRow("second screen")
            << QPoint(2500, 10) << 1920 << 1080 << station << QPoint(2515, 345);
    QTest::newRow("left edge") << QPoint(0, 0) << 1920 << 1080 << station << QPoint(595, 345);
    // Together with the next row this pins the border: 1919 still belongs to the first column,
    // 1920 begins the second.
    QTest::newRow("right edge of first")
            << QPoint(1919, 900) << 1920 << 1080 << station << QPoint(595, 345);
    QTest::newRow("left edge of second")
            << QPoint(1920, 0) << 1920 << 1080 << station << QPoint(2515, 345);
    // The column is rounded down, not towards zero: -1 belongs to column -1, which gives -1920 +
    // 960 - 365 = -1325. Plain integer division would give column 0 and 595.
    QTest::newRow("screen left of origin")
            << QPoint(-1, 0) << 1920 << 1080 << station << QPoint(-1325, 345);
    // Each half is cut to a whole number: 512 - 200 = 312 and 300 - 90 = 210.
    QTest::newRow("odd sizes truncate separately")
            << QPoint(5, 5) << 1025 << 601 << QSize(401, 181) << QPoint(312, 210);
    QTest::newRow("message dialog")
            << QPoint(100, 100) << 1920 << 1080 << QSize(400, 180) << QPoint(760, 450);
    // A width of zero must not lead to a division by zero. Column and half width both count as 0,
    // which leaves 0 - 365 = -365.
    QTest::newRow("no screen width")
            << QPoint(2500, 10) << 0 << 1080 << station << QPoint(-365, 345);
}

void TestDialogHook::placement()
{
    QFETCH(QPoint, cursor);
    QFETCH(int, screenWidth);
    QFETCH(int, desktopHeight);
    QFETCH(QSize, dialog);
    QFETCH(QPoint, expected);
    QCOMPARE(DialogPlacement::position(cursor, screenWidth, desktopHeight, dialog), expected);
}

void TestDialogHook::placementUsesThePrimaryScreen()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    const int w = screen->geometry().width();
    // The height is that of the whole virtual desktop, while the width above is the primary
    // screen's alone. With screens stacked on top of each other the two differ.
    const int h = screen->virtualGeometry().height();
    // Five pixels past the primary screen's width selects the second column, even on a machine
    // with a single screen.
    const QPoint cursor(w + 5, 7);
    TestDialog dialog(&cursor);
    QCOMPARE(dialog.pos(), QPoint(w + w / 2 - 200, (h - 300) / 2));

    TestDialog unplaced;
    QCOMPARE(unplaced.pos(), QPoint(0, 0));
}

void TestDialogHook::isOverRect_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<bool>("over");
    // Rectangle 10, 20, 30 x 40: x 10..40 and y 20..60 count, borders included.
    QTest::newRow("top left") << QPoint(10, 20) << true;
    // The far borders are 10 + 30 = 40 and 20 + 40 = 60, and they count. QRect::contains would
    // stop one pixel earlier, at 39 and 59.
    QTest::newRow("bottom right plus one") << QPoint(40, 60) << true;
    QTest::newRow("inside") << QPoint(25, 30) << true;
    QTest::newRow("left of it") << QPoint(9, 30) << false;
    QTest::newRow("right of it") << QPoint(41, 30) << false;
    QTest::newRow("above") << QPoint(25, 19) << false;
    QTest::newRow("below") << QPoint(25, 61) << false;
}

void TestDialogHook::isOverRect()
{
    QFETCH(QPoint, point);
    QFETCH(bool, over);
    QCOMPARE(TestDialog::isOverRect(point, QRect(10, 20, 30, 40)), over);
}

void TestDialogHook::bandClosedWhileHooked_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("y");
    QTest::addColumn<bool>("swallowed");
    QTest::newRow("right y 10") << int(Qt::RightButton) << 10 << true;
    QTest::newRow("left y 119") << int(Qt::LeftButton) << 119 << true;
    QTest::newRow("left y 120") << int(Qt::LeftButton) << 120 << false;
    QTest::newRow("right y 200") << int(Qt::RightButton) << 200 << false;
    // The middle button passes inside the band, yet the wheel does not. That is why the wheel
    // checks below go by y and not by the swallowed column.
    QTest::newRow("middle y 10") << int(Qt::MiddleButton) << 10 << false;
}

void TestDialogHook::bandClosedWhileHooked()
{
    QFETCH(int, button);
    QFETCH(int, y);
    QFETCH(bool, swallowed);

    ClickProbe probe(QPoint(0, 0));
    probe.show();
    QVERIFY(QTest::qWaitForWindowExposed(&probe));
    const QPoint local = probe.mapFromGlobal(QPoint(probe.mapToGlobal(QPoint()).x() + 5, y));
    // Rows 119 and 120 lie on either side of the limit, so an error of one pixel in the mapping
    // would test the wrong side.
    QCOMPARE(probe.mapToGlobal(local).y(), y);

    {
        // The inner block sets the lifetime of the hook: constructing the dialog installs it,
        // leaving the block removes it.
        TestDialog dialog;
        QVERIFY(TestDialog::hookHandle());
        QTest::mousePress(&probe, Qt::MouseButton(button), {}, local);
        QTest::mouseRelease(&probe, Qt::MouseButton(button), {}, local);
        QCOMPARE(probe.presses, swallowed ? 0 : 1);
        QCOMPARE(probe.releases, swallowed ? 0 : 1);

        // Through the window, as the window system delivers it.
        QTest::mouseClick(probe.windowHandle(), Qt::MouseButton(button), {}, local);
        // Counts add up: where clicks pass, the press sent to the widget and this one sent through
        // the window make 2.
        QCOMPARE(probe.presses, swallowed ? 0 : 2);

        QWheelEvent wheel(QPointF(local), QPointF(probe.mapToGlobal(local)), QPoint(),
                          QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&probe, &wheel);
        QCOMPARE(probe.wheels, y < 120 ? 0 : 1);
        QWheelEvent sideways(QPointF(local), QPointF(probe.mapToGlobal(local)), QPoint(),
                             QPoint(120, 0), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                             false);
        QApplication::sendEvent(&probe, &sideways);
        // The sideways wheel passes at any height, so the count is one more than before: 0 becomes
        // 1 inside the band, 1 becomes 2 below it.
        QCOMPARE(probe.wheels, y < 120 ? 1 : 2);
    }

    // The dialog is gone with its hook: the band is open again.
    QVERIFY(!TestDialog::hookHandle());
    // The counts so far differ from row to row; starting again at 0 lets one expected value serve
    // them all.
    probe.presses = 0;
    QTest::mouseClick(&probe, Qt::MouseButton(button), {}, local);
    QCOMPARE(probe.presses, 1);
}

void TestDialogHook::leftClickPassesOverButton()
{
    ClickProbe probe(QPoint(0, 0));
    probe.show();
    QVERIFY(QTest::qWaitForWindowExposed(&probe));
    const QPoint local = probe.mapFromGlobal(QPoint(probe.mapToGlobal(QPoint()).x() + 5, 30));

    TestDialog dialog;
    // Set directly, with no pointer movement, to test the flag's effect apart from the tracking
    // that normally sets it.
    TestDialog::overButton() = true;
    QTest::mouseClick(&probe, Qt::LeftButton, {}, local);
    QCOMPARE(probe.presses, 1);
    QTest::mouseClick(&probe, Qt::RightButton, {}, local);
    // Still 1: the flag lets left clicks through, but a right click in the band is swallowed all
    // the same.
    QCOMPARE(probe.presses, 1);
    TestDialog::overButton() = false;
    QTest::mouseClick(&probe, Qt::LeftButton, {}, local);
    QCOMPARE(probe.presses, 1);
}

void TestDialogHook::removeHookIsIdempotent()
{
    TestDialog dialog;
    QVERIFY(TestDialog::hookHandle());
    TestDialog::removeHook();
    QVERIFY(!TestDialog::hookHandle());
    // Removing with no hook installed must do nothing. The dialog's destructor relies on this too,
    // as it releases once more at the end of the test.
    TestDialog::removeHook();
    QVERIFY(!TestDialog::hookHandle());
}

void TestDialogHook::installHookReplacesWithoutLeaking()
{
    ClickProbe probe(QPoint(0, 0));
    probe.show();
    QVERIFY(QTest::qWaitForWindowExposed(&probe));
    const QPoint local = probe.mapFromGlobal(QPoint(probe.mapToGlobal(QPoint()).x() + 5, 30));

    auto first = std::make_unique<TestDialog>();
    QVERIFY(TestDialog::hookHandle());
    // There is one handle for all instances, so the first hook has to be removed before the new
    // one is stored. Otherwise it would stay active with nothing left to remove it by.
    auto second = std::make_unique<TestDialog>();
    QVERIFY(TestDialog::hookHandle());
    second.reset();
    // The first dialog is still alive here, but it does not get its hook back.
    QVERIFY(!TestDialog::hookHandle());
    // The first hook went when the second was installed: nothing still
    // swallows clicks in the band.
    QTest::mouseClick(&probe, Qt::RightButton, {}, local);
    QCOMPARE(probe.presses, 1);
}

void TestDialogHook::oldDialogLeavesNewHookAlone()
{
    auto old = std::make_unique<TestDialog>();
    old->reject();
    // Gives up the hook while the old dialog lives on, so that its destructor later runs at a time
    // when another dialog holds it.
    old->releaseHook();
    QVERIFY(!TestDialog::hookHandle());

    TestDialog current;
    QVERIFY(TestDialog::hookHandle());
    // Releasing a held hook also clears this flag, so a flag still set after the old dialog is
    // destroyed shows that its release did nothing.
    TestDialog::overButton() = true;
    old.reset();
    QVERIFY(TestDialog::hookHandle());
    QVERIFY(TestDialog::overButton());
}

void TestDialogHook::escapeConsumed()
{
    TestDialog dialog;
    // Watches the signal as well as visibility, so a rejection would be noticed even if the dialog
    // stayed on screen.
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QTest::keyClick(dialog.direct, Qt::Key_Escape);
    QVERIFY(dialog.isVisible());
    QCOMPARE(rejected.count(), 0);
    QVERIFY(TestDialog::hookHandle());
    // Other keys still reach the dialog's own handling.
    QTest::keyClick(&dialog, Qt::Key_A);
    QVERIFY(dialog.isVisible());
}

void TestDialogHook::closeFromTitleBarRejectsAndUnhooks()
{
    TestDialog dialog;
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    TestDialog::overButton() = true;
    // QWidget::close returns true when the close event was accepted, so the dialog must not turn
    // the request down.
    QVERIFY(dialog.close());
    QVERIFY(!dialog.isVisible());
    // A single signal shows that the dialog finishes once, even though closing passes through both
    // the close event and the rejection.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Rejected));
    QVERIFY(!TestDialog::hookHandle());
    QVERIFY(!TestDialog::overButton());
}

void TestDialogHook::overButtonFollowsMovesInHolders_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("button on the dialog") << QStringLiteral("direct");
    QTest::newRow("button in a holder") << QStringLiteral("held");
}

void TestDialogHook::overButtonFollowsMovesInHolders()
{
    QFETCH(QString, button);
    TestDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QWidget *target = button == QLatin1String("held") ? dialog.held : dialog.direct;
    QWindow *window = dialog.windowHandle();
    QVERIFY(window);

    // Sent through the window, so Qt picks the widget under the pointer as it would for a real
    // move. For held, 5, 5 becomes 165, 205 on the dialog.
    QTest::mouseMove(window, target->mapTo(&dialog, QPoint(5, 5)));
    QVERIFY(TestDialog::overButton());
    // Off the button but inside its holder.
    QTest::mouseMove(window, dialog.holder->mapTo(&dialog, QPoint(150, 50)));
    // The point was 150, 50 in the holder, which is 300, 230 on the dialog. held ends at about
    // 240, 225, so being inside the holder is not enough.
    QVERIFY(!TestDialog::overButton());
    // Going back onto the button shows that the flag can be raised again after it was cleared.
    QTest::mouseMove(window, target->mapTo(&dialog, QPoint(40, 12)));
    QVERIFY(TestDialog::overButton());
    // This time the pointer leaves for the bare dialog, where the move reaches the dialog itself
    // and not a child widget.
    QTest::mouseMove(window, QPoint(5, 5));
    QVERIFY(!TestDialog::overButton());
}

QTEST_MAIN(TestDialogHook)
#include "tst_dialoghook.moc"
