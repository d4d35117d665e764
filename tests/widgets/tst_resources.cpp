/*
 * Checks the images built in as the papanel resource: each must load under its path with the
 * expected size, and chosen pixels must have the expected brightness, transparency or colour. The
 * resource is registered once, before the other tests read from it. The pixel positions assume the
 * sizes tested here.
 */
#include <QImage>
#include <QPixmap>
#include <QtTest>

class TestResources : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void imageSize_data();
    void imageSize();
    void checkBoxLook();
    void iconLook_data();
    void iconLook();
};

void TestResources::initTestCase()
{
    // Explicit registration matters when the resource is linked from a static library, where the
    // linker may leave out its automatic initialiser.
    Q_INIT_RESOURCE(papanel);
}

void TestResources::imageSize_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");

    QTest::newRow("checkbox_no") << ":/ctrl/checkbox_no.png" << QSize(16, 16);
    QTest::newRow("checkbox_yes") << ":/ctrl/checkbox_yes.png" << QSize(16, 16);
    QTest::newRow("information") << ":/ctrl/information.png" << QSize(500, 500);
    QTest::newRow("Question") << ":/ctrl/Question.png" << QSize(500, 500);
    // The path without a suffix must open too; iconLook() relies on it.
    QTest::newRow("information, no extension") << ":/ctrl/information" << QSize(500, 500);
    QTest::newRow("Question, no extension") << ":/ctrl/Question" << QSize(500, 500);
}

void TestResources::imageSize()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);

    const QImage image(path);
    QVERIFY2(!image.isNull(), qPrintable(path));
    QCOMPARE(image.size(), size);
    QCOMPARE(QPixmap(path).size(), size);
}

void TestResources::checkBoxLook()
{
    const QImage empty(QStringLiteral(":/ctrl/checkbox_no.png"));
    const QImage ticked(QStringLiteral(":/ctrl/checkbox_yes.png"));
    // In a grey image red, green and blue are equal, so the qGray() values below are the exact
    // levels.
    QVERIFY(empty.isGrayscale());
    QVERIFY(ticked.isGrayscale());

    // Dark frame, white inside; the tick darkens the inside.
    QVERIFY(qGray(empty.pixel(0, 0)) < 100);
    QVERIFY(qGray(empty.pixel(15, 8)) < 100);
    QCOMPARE(qGray(empty.pixel(7, 7)), 255);
    // Coordinates 1 to 14 in both directions: the frame is exactly one pixel wide.
    for (int y = 1; y < 15; ++y)
        for (int x = 1; x < 15; ++x)
            QCOMPARE(qGray(empty.pixel(x, y)), 255);
    QVERIFY(qGray(ticked.pixel(0, 0)) < 100);
    QVERIFY(qGray(ticked.pixel(7, 10)) < 100);
    // An inside corner away from the tick stays white, so the box is not simply filled.
    QCOMPARE(qGray(ticked.pixel(2, 13)), 255);
}

void TestResources::iconLook_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("information") << ":/ctrl/information";
    QTest::newRow("Question") << ":/ctrl/Question";
}

void TestResources::iconLook()
{
    QFETCH(QString, path);
    const QImage image = QImage(path).convertToFormat(QImage::Format_ARGB32);

    // Transparent outside the rounded corners, light blue plate, white mark.
    QVERIFY(image.hasAlphaChannel());
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    // 499 is the last index of a 500 pixel side, so this is the opposite corner.
    QCOMPARE(qAlpha(image.pixel(499, 499)), 0);
    const QColor plate = image.pixelColor(60, 250);
    QCOMPARE(plate.alpha(), 255);
    // Leaves room for the shade: with red at 150, blue must be at least 211.
    QVERIFY(plate.blue() > 200 && plate.blue() > plate.red() + 60);
    // QColor equality includes alpha, so the mark must be opaque as well as white.
    QCOMPARE(image.pixelColor(250, 398), QColor(Qt::white));
}

QTEST_MAIN(TestResources)
#include "tst_resources.moc"
