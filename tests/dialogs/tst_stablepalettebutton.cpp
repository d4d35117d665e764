#include "dialogs/stablepalettebutton.h"

// totalUsed(), the cache's size, is declared for the toolkit's own tests.
#define Q_TEST_QPIXMAPCACHE
#include <QPixmapCache>

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QPushButton>
#include <QTest>

#include <functional>

// The push button of the confirmation dialog looks exactly like a
// QPushButton under the same style sheet, and the style draws it from the
// pixmaps it cached for the buttons of earlier dialogs.
class TestStablePaletteButton : public QObject
{
    Q_OBJECT

private slots:
    void looksLikePushButton_data();
    void looksLikePushButton();
    void drawnFromCacheAcrossDialogs();
};

namespace {

// The confirmation dialog's style sheet, which reaches its buttons.
const char dialogStyle[] = "background-color:rgb(240,240,240)";

using Setup = std::function<void(QPushButton *)>;

// Paints button in a dialog of its own with the dialog style sheet, after
// setup, the way the dialog shows it.
QImage paint(QPushButton *button, const Setup &setup, const QSize &size)
{
    QDialog dialog;
    dialog.setStyleSheet(QString::fromLatin1(dialogStyle));
    button->setParent(&dialog);
    button->setText(QStringLiteral("OK"));
    button->setGeometry(QRect(QPoint(10, 10), size));
    setup(button);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    const QImage image = button->grab().toImage();
    delete button;
    return image;
}

} // namespace

Q_DECLARE_METATYPE(Setup)

void TestStablePaletteButton::looksLikePushButton_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QSize>("size");
    const QSize button(85, 25);
    QTest::newRow("plain") << Setup([](QPushButton *) {}) << button;
    QTest::newRow("default") << Setup([](QPushButton *b) { b->setDefault(true); }) << button;
    QTest::newRow("pressed") << Setup([](QPushButton *b) { b->setDown(true); }) << button;
    QTest::newRow("disabled") << Setup([](QPushButton *b) { b->setEnabled(false); }) << button;
    QTest::newRow("focused") << Setup([](QPushButton *b) { b->setFocus(); }) << button;
    QTest::newRow("checked") << Setup([](QPushButton *b) {
        b->setCheckable(true);
        b->setChecked(true);
    }) << button;
    // The dialog's one-pixel rule between text and buttons.
    QTest::newRow("rule") << Setup([](QPushButton *b) { b->setText(QString()); }) << QSize(378, 1);
}

void TestStablePaletteButton::looksLikePushButton()
{
    QFETCH(Setup, setup);
    QFETCH(QSize, size);
    const QImage plain = paint(new QPushButton, setup, size);
    // Twice: the second paint is the one that takes the palette shared by the first.
    const QImage first = paint(new StablePaletteButton, setup, size);
    const QImage again = paint(new StablePaletteButton, setup, size);
    QVERIFY(!plain.isNull());
    QCOMPARE(first, plain);
    QCOMPARE(again, plain);
}

// Every dialog's buttons are new widgets with palettes of their own; a plain
// QPushButton under the style sheet leaves a pixmap in the cache for each of
// them (here some 8 kB a dialog), this button none after the first.
void TestStablePaletteButton::drawnFromCacheAcrossDialogs()
{
    const int dialogs = 600;
    const auto growth = [dialogs](const std::function<QPushButton *()> &make) {
        paint(
                make(), [](QPushButton *) {}, QSize(85, 25)); // what the first one caches
        const int before = QPixmapCache::totalUsed();
        for (int i = 0; i < dialogs; ++i)
            paint(
                    make(), [](QPushButton *) {}, QSize(85, 25));
        return QPixmapCache::totalUsed() - before; // megabytes, rounded up
    };
    const int stable = growth([] { return new StablePaletteButton; });
    const int plain = growth([] { return new QPushButton; });
    if (plain < 2)
        QSKIP("the style draws push buttons without the pixmap cache");
    QCOMPARE(stable, 0);
}

QTEST_MAIN(TestStablePaletteButton)
#include "tst_stablepalettebutton.moc"
