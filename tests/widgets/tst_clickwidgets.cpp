/*
 * Drives a slider, a check box and a label with synthetic mouse and key events and checks the
 * signals they emit. The widgets are never shown; events go straight to them, and a QSignalSpy
 * attached beforehand records each emission with its arguments. The slider tests check how a press
 * position becomes a value, the check box tests that a mouse press reports an id without toggling,
 * and the label test that a click carries the current id. Double clicks are sent event by event
 * through sendMouse, the rest mostly through QtTest's own helpers.
 */
#include "dialogs/mycheckbox.h"
#include "dialogs/mylabel.h"
#include "dialogs/myslider.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Sends one mouse event of the given type, as the platform delivers it.
void sendMouse(QWidget *widget, QEvent::Type type, Qt::MouseButton button, const QPoint &pos)
{
    // The buttons argument is the state after the event, so a release of the only pressed button
    // reports none held, while a press or double click includes its own button.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    // sendEvent handles the event before it returns and takes no ownership, so an event on the
    // stack is fine and callers can check results at once.
    QApplication::sendEvent(widget, &event);
}

} // namespace

class TestClickWidgets : public QObject
{
    Q_OBJECT

private slots:
    void classNames();
    void sliderPressPosition_data();
    void sliderPressPosition();
    void sliderEmitsForEveryButton_data();
    void sliderEmitsForEveryButton();
    void sliderEmitsWhenValueUnchanged();
    void sliderDoubleClickEmitsTwice();
    void checkBoxPressDoesNotToggle_data();
    void checkBoxPressDoesNotToggle();
    void checkBoxKeyboardStillToggles();
    void checkBoxDoubleClickEmitsTwice();
    void labelEmitsId();
};

void TestClickWidgets::classNames()
{
    MyLabel label(nullptr);
    MySlider slider(nullptr);
    MyCheckBox box(nullptr);
    // A class without Q_OBJECT would report its base's name here, for example QSlider.
    QCOMPARE(label.metaObject()->className(), "MyLabel");
    QCOMPARE(slider.metaObject()->className(), "MySlider");
    QCOMPARE(box.metaObject()->className(), "MyCheckBox");
    // The slider keeps the base's default orientation.
    QCOMPARE(slider.orientation(), QSlider().orientation());
}

void TestClickWidgets::sliderPressPosition_data()
{
    // The orientation travels as an int and is cast back in the test. "expected" is the number the
    // signal carries and "value" is what the slider holds afterwards; they differ only where the
    // base clamps.
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("value");

    // Horizontal rows expect minimum + x * range / width. A width of 241 makes the division
    // uneven: 120 * 100 / 241 = 49.79 gives 49.
    const QSize volume(241, 20);
    QTest::newRow("left end") << int(Qt::Horizontal) << 0 << 100 << volume << QPoint(0, 10) << 0
                              << 0;
    QTest::newRow("x 120 truncated")
            << int(Qt::Horizontal) << 0 << 100 << volume << QPoint(120, 10) << 49 << 49;
    // The last pixel is at x = width - 1, so 240 * 100 / 241 = 99.58 gives 99 and not the maximum.
    QTest::newRow("right end is 99")
            << int(Qt::Horizontal) << 0 << 100 << volume << QPoint(240, 10) << 99 << 99;
    // Vertical positions count from the bottom: (100 - 25) * 100 / 100 = 75. The top row therefore
    // gives the maximum, and y = 99 gives 1.
    QTest::newRow("vertical y 25")
            << int(Qt::Vertical) << 0 << 100 << QSize(20, 100) << QPoint(10, 25) << 75 << 75;
    QTest::newRow("vertical top") << int(Qt::Vertical) << 0 << 100 << QSize(20, 100)
                                  << QPoint(10, 0) << 100 << 100;
    QTest::newRow("vertical bottom row")
            << int(Qt::Vertical) << 0 << 100 << QSize(20, 100) << QPoint(10, 99) << 1 << 1;
    // -49.5 truncates toward zero, not down to -50.
    QTest::newRow("negative toward zero")
            << int(Qt::Horizontal) << -50 << 50 << QSize(200, 20) << QPoint(1, 10) << -49 << -49;
    // The minimum is added to the scaled offset: 10 + 55 * 10 / 100 = 15.5, truncated to 15.
    QTest::newRow("offset range") << int(Qt::Horizontal) << 10 << 20 << QSize(100, 20)
                                  << QPoint(55, 10) << 15 << 15;
    // Outside the widget (a grabbed mouse): reported as computed, clamped by the base.
    QTest::newRow("beyond right edge")
            << int(Qt::Horizontal) << 0 << 100 << QSize(100, 20) << QPoint(150, 10) << 150 << 100;
    // This range spans 2^32 - 1, more than an int can hold, so the calculation needs a wider type.
    // Half the span added to INT_MIN is -0.5, which truncates to 0.
    QTest::newRow("full int range") << int(Qt::Horizontal) << INT_MIN << INT_MAX << QSize(100, 20)
                                    << QPoint(50, 10) << 0 << 0;
}

void TestClickWidgets::sliderPressPosition()
{
    QFETCH(int, orientation);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(QSize, size);
    QFETCH(QPoint, pos);
    QFETCH(int, expected);
    QFETCH(int, value);

    MySlider slider(nullptr);
    slider.setOrientation(Qt::Orientation(orientation));
    slider.setRange(minimum, maximum);
    slider.resize(size);
    // resize() respects minimum and maximum sizes, and the expected numbers depend on the exact
    // extent, so a changed size must stop the test here.
    QCOMPARE(slider.size(), size);
    QSignalSpy spy(&slider, &MySlider::sliderClicked);

    sendMouse(&slider, QEvent::MouseButtonPress, Qt::LeftButton, pos);

    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), expected);
    QCOMPARE(slider.value(), value);
    // The press alone sets the value; the release must not move it again.
    sendMouse(&slider, QEvent::MouseButtonRelease, Qt::LeftButton, pos);
    QCOMPARE(slider.value(), value);
}

void TestClickWidgets::sliderEmitsForEveryButton_data()
{
    QTest::addColumn<int>("button");
    QTest::newRow("left") << int(Qt::LeftButton);
    QTest::newRow("right") << int(Qt::RightButton);
    QTest::newRow("middle") << int(Qt::MiddleButton);
}

void TestClickWidgets::sliderEmitsForEveryButton()
{
    QFETCH(int, button);
    MySlider slider(nullptr);
    slider.setOrientation(Qt::Horizontal);
    slider.setRange(0, 100);
    slider.resize(241, 20);
    QSignalSpy spy(&slider, &MySlider::sliderClicked);

    QTest::mouseClick(&slider, Qt::MouseButton(button), Qt::NoModifier, QPoint(120, 10));

    // mouseClick sends a press and a release, so a count of one means that just one of the two
    // emits.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 49);
    QCOMPARE(slider.value(), 49);
}

void TestClickWidgets::sliderEmitsWhenValueUnchanged()
{
    MySlider slider(nullptr);
    slider.setOrientation(Qt::Horizontal);
    slider.setRange(0, 100);
    slider.resize(241, 20);
    // The slider already holds the value that x = 120 maps to, so the click changes nothing, yet
    // the signal must still come.
    slider.setValue(49);
    QSignalSpy clicked(&slider, &MySlider::sliderClicked);

    QTest::mouseClick(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(120, 10));

    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.at(0).at(0).toInt(), 49);
    QCOMPARE(slider.value(), 49);
}

void TestClickWidgets::sliderDoubleClickEmitsTwice()
{
    MySlider slider(nullptr);
    slider.setOrientation(Qt::Horizontal);
    slider.setRange(0, 100);
    slider.resize(241, 20);
    QSignalSpy spy(&slider, &MySlider::sliderClicked);
    const QPoint pos(60, 10);

    sendMouse(&slider, QEvent::MouseButtonPress, Qt::LeftButton, pos);
    sendMouse(&slider, QEvent::MouseButtonRelease, Qt::LeftButton, pos);
    // In a double click the second press arrives as MouseButtonDblClick. QWidget's default handler
    // for it calls mousePressEvent, which is why two emissions are expected.
    sendMouse(&slider, QEvent::MouseButtonDblClick, Qt::LeftButton, pos);
    sendMouse(&slider, QEvent::MouseButtonRelease, Qt::LeftButton, pos);

    QCOMPARE(spy.count(), 2);
    // 60 * 100 / 241 = 24.9, truncated to 24.
    QCOMPARE(spy.at(1).at(0).toInt(), 24);
}

void TestClickWidgets::checkBoxPressDoesNotToggle_data()
{
    QTest::addColumn<bool>("setId");
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<int>("button");
    // Here setId() is not called, so -1 is the id a new box is expected to report.
    QTest::newRow("no id") << false << -1 << false << int(Qt::LeftButton);
    QTest::newRow("id 7") << true << 7 << false << int(Qt::LeftButton);
    // Id 0 must be told apart from the unset -1, and starting checked shows that a click does not
    // clear the box either.
    QTest::newRow("id 0 checked") << true << 0 << true << int(Qt::LeftButton);
    QTest::newRow("right button") << true << 3 << false << int(Qt::RightButton);
}

void TestClickWidgets::checkBoxPressDoesNotToggle()
{
    QFETCH(bool, setId);
    QFETCH(int, id);
    QFETCH(bool, checked);
    QFETCH(int, button);

    MyCheckBox box(nullptr);
    box.setText(QStringLiteral("station"));
    box.resize(100, 20);
    box.setChecked(checked);
    if (setId)
        box.setId(id);
    // The spies are attached after setChecked(), which itself emits toggled and stateChanged in
    // the checked row; attached earlier, they would break the zero counts below.
    QSignalSpy pressed(&box, &MyCheckBox::chkBoxStaChanged);
    QSignalSpy clicked(&box, &QCheckBox::clicked);
    QSignalSpy toggled(&box, &QCheckBox::toggled);
    QSignalSpy state(&box, &QCheckBox::stateChanged);

    // On a plain QCheckBox a left press and release at this point would toggle it, so the zero
    // counts show that the base's click handling does not take effect.
    QTest::mouseClick(&box, Qt::MouseButton(button), Qt::NoModifier, QPoint(8, 10));

    QCOMPARE(pressed.count(), 1);
    QCOMPARE(pressed.at(0).at(0).toInt(), id);
    QCOMPARE(box.isChecked(), checked);
    QCOMPARE(clicked.count(), 0);
    QCOMPARE(toggled.count(), 0);
    QCOMPARE(state.count(), 0);
}

void TestClickWidgets::checkBoxKeyboardStillToggles()
{
    MyCheckBox box(nullptr);
    box.setId(2);
    QSignalSpy pressed(&box, &MyCheckBox::chkBoxStaChanged);

    // Space goes through the key handlers of the base, so the state changes while
    // chkBoxStaChanged, which belongs to mouse presses, stays silent.
    QTest::keyClick(&box, Qt::Key_Space);

    QVERIFY(box.isChecked());
    QCOMPARE(pressed.count(), 0);
}

void TestClickWidgets::checkBoxDoubleClickEmitsTwice()
{
    MyCheckBox box(nullptr);
    box.resize(100, 20);
    box.setId(5);
    QSignalSpy pressed(&box, &MyCheckBox::chkBoxStaChanged);
    const QPoint pos(8, 10);

    sendMouse(&box, QEvent::MouseButtonPress, Qt::LeftButton, pos);
    sendMouse(&box, QEvent::MouseButtonRelease, Qt::LeftButton, pos);
    sendMouse(&box, QEvent::MouseButtonDblClick, Qt::LeftButton, pos);
    sendMouse(&box, QEvent::MouseButtonRelease, Qt::LeftButton, pos);

    // One emission for the press and one for the double click; the two releases add none.
    QCOMPARE(pressed.count(), 2);
    QVERIFY(!box.isChecked());
}

void TestClickWidgets::labelEmitsId()
{
    MyLabel label(nullptr);
    label.setText(QStringLiteral("label"));
    label.resize(60, 20);
    QSignalSpy spy(&label, &MyLabel::clicked);

    // The first click comes before setId() and must carry the default -1. The second uses the
    // right button, so it also shows that the label does not filter by button.
    QTest::mouseClick(&label, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    label.setId(12);
    QTest::mouseClick(&label, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));

    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0).at(0).toInt(), -1);
    QCOMPARE(spy.at(1).at(0).toInt(), 12);
}

// This defines main, so each test source has to be built into an executable of its own.
QTEST_MAIN(TestClickWidgets)
#include "tst_clickwidgets.moc"
