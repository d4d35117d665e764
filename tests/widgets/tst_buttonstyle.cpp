/*
 * Checks the style sheet text that ButtonStyle builds and the colours it paints. The first slots
 * compare exact strings and lengths from both forms of each builder: one fills a caller's char
 * buffer and returns a length, the other returns a QString. The middle slots cover buffers that
 * are too small, of size zero or null, and a null colour. The last test applies the sheets to a
 * real push button and samples pixels. QtTest calls a slot ending in _data first, then its partner
 * once for each row.
 */
#include "util/buttonstyle.h"

#include <QImage>
#include <QPushButton>
#include <QtTest>

#include <cstring>

namespace {

// Both stops carry the same colour, so the gradient paints flat. The text has 131 characters,
// including the space before the first colon, and the length checks below count on that.
const char normalGradient[] = "background-color : qlineargradient(spread:pad, x1:0, y1:0, x2:0, "
                              "y2:1, stop:0 rgba(200,208,241,255), stop:1 rgba(200,208,241,255));";

} // namespace

class TestButtonStyle : public QObject
{
    Q_OBJECT

private slots:
    void colours();
    void normalStyleText();
    void activeStyleText();
    void smallBuffer_data();
    void smallBuffer();
    void noBuffer();
    void nullColour();
    void renderedColour_data();
    void renderedColour();
};

void TestButtonStyle::colours()
{
    QCOMPARE(ButtonStyle::normalColour, "rgba(200,208,241,255)");
    QCOMPARE(ButtonStyle::activeColour, "rgba(255,227,0,255)");
    QCOMPARE(ButtonStyle::yellowDisabledStyle,
             "QPushButton:disabled{ background-color: rgb(255, 227, 0); "
             "color:black;border-style:outset; border-width:0px;}");
}

void TestButtonStyle::normalStyleText()
{
    char gradient[1024];
    QCOMPARE(ButtonStyle::gradient(ButtonStyle::normalColour, gradient, sizeof gradient), 131);
    QCOMPARE(gradient, normalGradient);
    QCOMPARE(ButtonStyle::gradient(ButtonStyle::normalColour), QString::fromLatin1(normalGradient));

    char style[1024];
    // The returned length leaves out the terminator: 330 is the 131 of the gradient plus the fixed
    // rules around it.
    QCOMPARE(ButtonStyle::button(ButtonStyle::normalColour, style, sizeof style), 330);
    QCOMPARE(int(std::strlen(style)), 330);
    const QByteArray expected = QByteArray("QPushButton { ") + normalGradient
            + " } QPushButton:disabled{ background-color: rgb(225, 225, 225); } "
              "QPushButton:pressed{ background-color: rgb(254,227,0);} "
              "QPushButton {color:black;border-style:outset; border-width:0px;}";
    QCOMPARE(QByteArray(style), expected);
    QCOMPARE(ButtonStyle::button(ButtonStyle::normalColour), QString::fromLatin1(expected));
}

void TestButtonStyle::activeStyleText()
{
    char style[4096];
    const int length = ButtonStyle::button(ButtonStyle::activeColour, style, sizeof style);
    // The active colour has 19 characters against 21 for the normal one and is inserted twice, so
    // the length is 330 - 2 * 2 = 326.
    QCOMPARE(length, 326);
    QVERIFY(QByteArray(style).contains("stop:0 rgba(255,227,0,255), stop:1 rgba(255,227,0,255)"));
    QCOMPARE(ButtonStyle::button(ButtonStyle::activeColour), QString::fromLatin1(style));
}

void TestButtonStyle::smallBuffer_data()
{
    QTest::addColumn<bool>("wholeStyle");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("result");

    // The terminator needs a byte of its own: 330 characters fit in 331 bytes, while a size of 330
    // gives -1. The gradient has the same limit at 132 and 131.
    QTest::newRow("style exact fit") << true << 331 << 330;
    QTest::newRow("style one short") << true << 330 << -1;
    QTest::newRow("style cut at 100") << true << 100 << -1;
    QTest::newRow("style one byte") << true << 1 << -1;
    QTest::newRow("gradient exact fit") << false << 132 << 131;
    QTest::newRow("gradient one short") << false << 131 << -1;
    QTest::newRow("gradient cut at 20") << false << 20 << -1;
}

void TestButtonStyle::smallBuffer()
{
    QFETCH(bool, wholeStyle);
    QFETCH(int, size);
    QFETCH(int, result);

    const QByteArray full = (wholeStyle ? ButtonStyle::button(ButtonStyle::normalColour)
                                        : ButtonStyle::gradient(ButtonStyle::normalColour))
                                    .toLatin1();
    // A guard region after the buffer shows that nothing is written past size.
    QByteArray area(size + 16, '#');
    // This points into area itself, so the guard bytes can be read back through area afterwards.
    // Resizing area before the checks could leave the pointer dangling.
    char *buffer = area.data();
    const int length = wholeStyle ? ButtonStyle::button(ButtonStyle::normalColour, buffer, size)
                                  : ButtonStyle::gradient(ButtonStyle::normalColour, buffer, size);

    QCOMPARE(length, result);
    QCOMPARE(buffer[size - 1], '\0');
    // A cut result is still a terminated prefix: size 100 leaves 99 characters with the zero at
    // index 99, and size 1 leaves an empty string.
    QCOMPARE(QByteArray(buffer), full.left(size - 1));
    QCOMPARE(area.mid(size), QByteArray(16, '#'));
}

void TestButtonStyle::noBuffer()
{
    char buffer[4] = {'x', 'x', 'x', 'x'};
    // Size 0 has no room even for a terminator, so the call must fail without touching the first
    // byte.
    QCOMPARE(ButtonStyle::button(ButtonStyle::normalColour, buffer, 0), -1);
    QCOMPARE(ButtonStyle::gradient(ButtonStyle::normalColour, buffer, 0), -1);
    QCOMPARE(buffer[0], 'x');
    QCOMPARE(ButtonStyle::button(ButtonStyle::normalColour, nullptr, 100), -1);
    QCOMPARE(ButtonStyle::gradient(ButtonStyle::normalColour, nullptr, 100), -1);
}

void TestButtonStyle::nullColour()
{
    char buffer[1024];
    const int length = ButtonStyle::gradient(nullptr, buffer, sizeof buffer);
    // A null colour adds no characters, so the length is 131 - 2 * 21 = 89.
    QCOMPARE(length, 131 - 2 * int(std::strlen(ButtonStyle::normalColour)));
    QVERIFY(QByteArray(buffer).endsWith("stop:0 , stop:1 );"));
    QCOMPARE(ButtonStyle::button(nullptr).size(),
             ButtonStyle::button(nullptr, buffer, sizeof buffer));
}

void TestButtonStyle::renderedColour_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QColor>("colour");

    const QString normal = ButtonStyle::button(ButtonStyle::normalColour);
    const QString yellow = QString::fromLatin1(ButtonStyle::yellowDisabledStyle);
    QTest::newRow("normal enabled") << normal << true << QColor(200, 208, 241);
    // The normal sheet has its own disabled rule, so the same text must turn grey once the button
    // is disabled.
    QTest::newRow("normal disabled") << normal << false << QColor(225, 225, 225);
    QTest::newRow("active enabled")
            << ButtonStyle::button(ButtonStyle::activeColour) << true << QColor(255, 227, 0);
    QTest::newRow("yellow disabled") << yellow << false << QColor(255, 227, 0);
}

void TestButtonStyle::renderedColour()
{
    QFETCH(QString, style);
    QFETCH(bool, enabled);
    QFETCH(QColor, colour);

    QPushButton button(QStringLiteral("x"));
    button.resize(80, 30);
    button.setStyleSheet(style);
    button.setEnabled(enabled);
    const QImage image = button.grab().toImage();

    // On a scaled display the grabbed image would be larger than the widget and the sample points
    // would land elsewhere, so the size is checked first.
    QCOMPARE(image.size(), QSize(80, 30));
    // Corners and edges are free of text; the button has no border.
    const QPoint points[] = {QPoint(2, 2), QPoint(77, 27), QPoint(40, 1)};
    // name() reduces both colours to #rrggbb, which leaves alpha and QColor's internal format out
    // of the comparison.
    for (const QPoint &point : points)
        QCOMPARE(image.pixelColor(point).name(), colour.name());
}

// The generated main creates the QApplication that QPushButton needs. The moc include has to
// follow the class, because Q_OBJECT is used in a source file.
QTEST_MAIN(TestButtonStyle)
#include "tst_buttonstyle.moc"
