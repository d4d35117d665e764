/*
 * Builds a station selection dialog from a configuration block made in memory and checks its look,
 * its grid of check boxes, the selection it yields and the ways it can close. A test fills a block
 * from a list of station numbers, turns it into a dialog, ticks stations by index or by mouse,
 * presses a button and reads the selection back. The selection is a string of '0' and '1', highest
 * station number first, with the names of the ticked stations in the same order. The mouse hook
 * and the over-button flag are static, so they outlive a dialog and are reset between tests.
 */
#include "core/hosttext.h"
#include "dialogs/mycheckbox.h"
#include "dialogs/stationsel.h"
#include "util/buttonstyle.h"
#include "util/focusframe.h"
#include "util/formfont.h"
#include "util/messagefilter.h"

#include "fakepanel.h"

#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOption>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <memory>

typedef QList<int> IntList;

// Qt Test runs the private slots in the order of declaration and feeds each row of a "_data" slot
// to the slot of the same name. The private static helpers below are not slots, so they don't run
// as tests.
class TestStationSel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void constructorSettings();
    void gridLayout();
    void gridLooksAsWithStylesOfItsOwn_data();
    void gridLooksAsWithStylesOfItsOwn();
    void indicatorsDrawnAtTheScale_data();
    void indicatorsDrawnAtTheScale();
    void countClamped_data();
    void countClamped();
    void namesDecoded();
    void blockIsCopied();

    void confirm_data();
    void confirm();
    void hugeStationNumberShownButNotSelectable();
    void largestCarriedNumber();
    void startsUncheckedEveryTime();
    void pressesToggle();
    void selectAllReachesHiddenBoxes();
    void selectAllAndClearAllStyleAndHook();
    void cancelEmitsZero();
    void closeWithoutResult_data();
    void closeWithoutResult();
    void escapeIgnored();
    void overButtonFollowsButtonsInHolder();
    void confirmWhileModal();
    void parentDestroyedDuringModalLoop();

private:
    // Stations named "站<n>" with the given numbers, in index order.
    static std::unique_ptr<StationConfigBlock> block(const IntList &numbers)
    {
        auto b = std::make_unique<StationConfigBlock>();
        std::memset(b.get(), 0, sizeof *b);
        // The count is the length of the list even where the list is longer than the array: 70
        // numbers give a count of 70 with only the first PA_MAX_STATIONS entries filled.
        // selectAllReachesHiddenBoxes relies on this to go past the limit.
        b->stationCount = numbers.size();
        for (int i = 0; i < numbers.size() && i < PA_MAX_STATIONS; ++i) {
            b->stations[i].stationNo = numbers.at(i);
            // The name goes in with the host's text encoding, bounded by the size of the field. It
            // follows the index and not the number: in block({4, 1, 3}) station number 4 is "站0".
            HostText::write(name(i), b->stations[i].name, int(sizeof b->stations[i].name));
        }
        return b;
    }
    static QString name(int index) { return QStringLiteral("站%1").arg(index); }
    static QList<MyCheckBox *> boxes(StationSel &dialog)
    {
        QList<MyCheckBox *> list = dialog.findChildren<MyCheckBox *>();
        // findChildren() follows the object tree, so the list is sorted by place on screen, row
        // first and then column, which gives station index order. Each check box sits at (0, 0) of
        // its own holder, so only the positions of the holders tell them apart.
        std::sort(list.begin(), list.end(), [](MyCheckBox *a, MyCheckBox *b) {
            const QPoint pa = a->parentWidget()->pos(), pb = b->parentWidget()->pos();
            return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
        });
        return list;
    }
    // Null if the dialog has no push button of that name. constructorSettings checks the four
    // names that the other tests use unchecked.
    static QPushButton *button(QDialog &dialog, const char *name)
    {
        return dialog.findChild<QPushButton *>(QLatin1String(name));
    }
    // A null block stands for a configuration without stations. The caller owns the dialog; a test
    // that also passes a parent on the stack declares it before the dialog, so that the dialog
    // goes first and the parent does not delete it again.
    static std::unique_ptr<StationSel> make(const StationConfigBlock *b, QWidget *parent = nullptr,
                                            const QPoint *cursor = nullptr)
    {
        // The panel hands the dialog the stations of its configuration.
        const QVector<PanelConfig::Station> stations =
                b ? PanelConfig::readStations(*b) : QVector<PanelConfig::Station>();
        // Has to come before the constructor, which writes the line. It is an expectation as well
        // as a filter: Qt Test fails the test if the message does not arrive, so each dialog built
        // here must log it once.
        QTest::ignoreMessage(QtDebugMsg, "installHook");
        return std::make_unique<StationSel>(stations, cursor, parent);
    }
};

void TestStationSel::initTestCase()
{
    // Registers the resource collection by hand, which Qt requires when resources are linked in
    // from a static library. The reference grid takes its indicator images from resource paths.
    Q_INIT_RESOURCE(papanel);
}

// Runs after each test and each data row, failed ones included, so a check that stops a test early
// cannot leave the hook or the flag set for the next. Many tests arrive here with the hook already
// removed, so removing it twice must do no harm.
void TestStationSel::cleanup()
{
    StationSel::removeHook();
    StationSel::overButton() = false;
}

void TestStationSel::constructorSettings()
{
    auto b = block({1, 2, 3});
    FakePanel panel;
    // Set beforehand so that the check for false further down shows the constructor clearing it,
    // and not just the initial value.
    StationSel::overButton() = true;
    auto dialog = make(b.get(), &panel);
    QCOMPARE(dialog->metaObject()->className(), "StationSel");
    QCOMPARE(dialog->windowTitle(), QStringLiteral("车站选择"));
    QVERIFY(!(dialog->windowFlags() & Qt::WindowContextHelpButtonHint));
    QCOMPARE(dialog->size(), QSize(730, 390));
    // Minimum and maximum equal to the size mean the user cannot resize the dialog, which the
    // fixed geometry checked below depends on.
    QCOMPARE(dialog->minimumSize(), QSize(730, 390));
    QCOMPARE(dialog->maximumSize(), QSize(730, 390));
    QVERIFY(!StationSel::overButton());
    QVERIFY(StationSel::hookHandle());
    QCOMPARE(dialog->parent(), &panel);
    // With a parent the dialog is owned by the panel, yet it must remain a window of its own and
    // not be embedded in it.
    QVERIFY(dialog->isWindow());

    const QString normal =
            FocusFrame::appended(ButtonStyle::button(ButtonStyle::normalColour), FocusFrame::Light);
    for (const char *name :
         {"btnSelectStationAll", "btnClearStationSelAll", "btnConfirm", "btnCancel"}) {
        QPushButton *b = button(*dialog, name);
        QVERIFY2(b, name);
        QCOMPARE(b->styleSheet(), normal);
        QVERIFY(b->hasMouseTracking());
        QCOMPARE(b->size(), QSize(75, 23));
    }
    QCOMPARE(button(*dialog, "btnSelectStationAll")->text(), QStringLiteral("全选"));
    QCOMPARE(button(*dialog, "btnClearStationSelAll")->text(), QStringLiteral("取消全选"));
    QCOMPARE(button(*dialog, "btnConfirm")->text(), QStringLiteral("确定"));
    QCOMPARE(button(*dialog, "btnCancel")->text(), QStringLiteral("取消"));
    QVERIFY(dialog->hasMouseTracking());
    QCOMPARE(dialog->styleSheet(),
             FocusFrame::surfaceSheet(QStringLiteral("background-color: rgb(240, 240, 240);"),
                                      FocusFrame::Light));

    // The form's fixed geometry.
    const struct
    {
        const char *name;
        QRect geometry;
    } parts[] = {{"label", QRect(13, 12, 120, 20)},
                 {"layoutWidget", QRect(10, 350, 706, 25)},
                 {"wgtStations", QRect(10, 40, 706, 291)},
                 {"grpBoxStation", QRect(0, 0, 706, 291)}};
    for (const auto &part : parts) {
        QWidget *w = dialog->findChild<QWidget *>(QLatin1String(part.name));
        QVERIFY2(w, part.name);
        QCOMPARE(w->geometry(), part.geometry);
    }
    QLabel *label = dialog->findChild<QLabel *>(QStringLiteral("label"));
    QCOMPARE(label->text(), QStringLiteral("选择车站"));
    QCOMPARE(label->styleSheet(), QStringLiteral("color: rgb(0, 0, 0);"));
    QVERIFY(dialog->findChild<QGroupBox *>(QStringLiteral("grpBoxStation"))->title().isEmpty());

    // Starting at methodOffset() leaves out what QDialog and its bases declare. The meta-object
    // lists signals before slots, each in order of declaration, so adding, renaming or reordering
    // one in StationSel changes this list.
    const QMetaObject *meta = dialog->metaObject();
    QStringList methods;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
        methods << QString::fromLatin1(meta->method(i).methodSignature());
    QCOMPARE(
            methods,
            QStringList({"btnClickedSignal(int)", "on_btnSelectStationAll_clicked()",
                         "on_btnClearStationSelAll_clicked()", "on_btnConfirm_clicked()",
                         "on_btnCancel_clicked()", "on_clicked_chkStation(int)", "on_closeDlg()"}));
}

void TestStationSel::gridLayout()
{
    IntList numbers;
    for (int i = 1; i <= 12; ++i)
        numbers << i;
    auto b = block(numbers);
    auto dialog = make(b.get());
    QWidget *grid = dialog->findChild<QWidget *>(QStringLiteral("wgtStations"));
    QVERIFY(grid);
    const QList<MyCheckBox *> list = boxes(*dialog);
    QCOMPARE(list.size(), 12);
    for (int i = 0; i < list.size(); ++i) {
        QWidget *holder = list.at(i)->parentWidget();
        QCOMPARE(holder->parentWidget(), grid);
        // Five stations to a row, 140 pixels apart across and 25 down. Index 7 is column 2 of row
        // 1, so its holder is at (10 + 280, 20 + 25) = (290, 45).
        QCOMPARE(holder->geometry(), QRect(10 + 140 * (i % 5), 20 + 25 * (i / 5), 130, 16));
        QCOMPARE(list.at(i)->geometry(), QRect(0, 0, 130, 16));
        QCOMPARE(list.at(i)->minimumSize(), QSize(130, 16));
        QCOMPARE(list.at(i)->maximumSize(), QSize(130, 16));
        // The grid's look is one style sheet on the grid (see
        // gridLooksAsWithStylesOfItsOwn): one of their own on the holders or
        // boxes would be parsed again for every station of every dialog.
        QVERIFY(holder->styleSheet().isEmpty());
        QVERIFY(list.at(i)->styleSheet().isEmpty());
        QCOMPARE(list.at(i)->text(), name(i));
        QVERIFY(!list.at(i)->isChecked());
    }
}

void TestStationSel::gridLooksAsWithStylesOfItsOwn_data()
{
    QTest::addColumn<IntList>("checked");
    QTest::newRow("none checked") << IntList();
    // These are indices, not station numbers: 0 is the first box of the first row and 6 the second
    // box of the second row, so both a row's start and its inside are compared.
    QTest::newRow("two checked") << IntList({0, 6});
    QTest::newRow("all checked") << IntList({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
}

// The grid draws, pixel for pixel, what the form and its style texts have it
// draw when every holder and every check box carries its own style sheet and
// each holder lays its check box out: a dialog built that way, around the
// grid's group box, is the reference.
void TestStationSel::gridLooksAsWithStylesOfItsOwn()
{
    QFETCH(IntList, checked);
    IntList numbers;
    for (int i = 1; i <= 12; ++i)
        numbers << i;
    auto b = block(numbers);
    auto dialog = make(b.get());
    // The boxes start unchecked, so one call for each index ticks it.
    for (int i : checked)
        dialog->on_clicked_chkStation(i);
    dialog->show();

    QDialog reference;
    // Same size, background and grid position as the dialog under test, because the comparison
    // cuts one and the same rectangle out of both windows.
    reference.setFixedSize(dialog->size());
    reference.setStyleSheet(QStringLiteral("background-color: rgb(240, 240, 240);"));
    auto *grid = new QWidget(&reference);
    grid->setGeometry(10, 40, 706, 291);
    (new QGroupBox(grid))->setGeometry(0, 0, 706, 291);
    // Once for each holder.
    const MessageFilter quiet({QStringLiteral(
            "QCssParser::parseColorValue: Specified color without alpha value but alpha given: "
            "'rgb 0,0,0,0'")});
    for (int i = 0; i < numbers.size(); ++i) {
        auto *holder = new QWidget(grid);
        holder->resize(130, 16);
        holder->move(10 + 140 * (i % 5), 20 + 25 * (i / 5));
        // Four values in rgb() is what the filtered warning complains about. The text is kept as
        // it is since the reference has to draw what this very style sheet yields.
        holder->setStyleSheet(QStringLiteral("background-color:rgb(0,0,0,0)"));
        auto *layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(6);
        auto *box = new MyCheckBox(holder);
        box->setFixedHeight(16);
        box->setFixedWidth(130);
        box->setStyleSheet(
                QStringLiteral("QCheckBox::indicator:unchecked{image:url(:/ctrl/checkbox_no.png);}"
                               "QCheckBox::indicator:checked{image:url(:/ctrl/checkbox_yes.png);}"
                               "QCheckBox{color:rgb(0,0,0);}"));
        box->setText(name(i));
        box->setChecked(checked.contains(i));
        layout->addWidget(box, 0, Qt::AlignHCenter);
    }
    // In the forms' font, as the dialog is.
    FormFont::apply(&reference);
    reference.show();

    const QRect area = dialog->findChild<QWidget *>(QStringLiteral("wgtStations"))->geometry();
    QCOMPARE(area, grid->geometry());
    // The grid without the keyboard focus on a station (the reference has
    // none).
    if (QWidget *focused = dialog->focusWidget())
        focused->clearFocus();
    // Grabbing from the dialog and not from the grid widget brings in the background behind the
    // grid, so a holder that painted over it would show up as a difference.
    const QImage shown = dialog->grab(area).toImage();
    const QImage expected = reference.grab(area).toImage();
    QVERIFY(!shown.isNull());
    QCOMPARE(shown, expected);
    dialog->on_closeDlg();
}

// The check box indicators come from the image for the display's density: at
// scale 2 the "@2x" images, pixel for pixel, not the 16 x 16 ones doubled.
// ctest runs this at scale 1 and 2.
void TestStationSel::indicatorsDrawnAtTheScale_data()
{
    QTest::addColumn<bool>("checked");
    QTest::newRow("unchecked") << false;
    QTest::newRow("checked") << true;
}

void TestStationSel::indicatorsDrawnAtTheScale()
{
    QFETCH(bool, checked);
    auto b = block({1});
    // One station only, so the findChild() below can find no other check box.
    auto dialog = make(b.get());
    if (checked)
        dialog->on_clicked_chkStation(0);
    dialog->show();
    auto *box = dialog->findChild<MyCheckBox *>();
    QVERIFY(box);
    const qreal ratio = box->devicePixelRatioF();
    QStyleOptionButton option;
    option.initFrom(box);
    // The style gives the rectangle in logical pixels, so it is 16 x 16 at either scale. The image
    // grabbed from it is in device pixels: 32 x 32 at a ratio of 2.
    const QRect indicator =
            box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    QCOMPARE(indicator.size(), QSize(16, 16));
    // Both images are brought to one format because QImage counts images of different formats as
    // unequal, whatever their pixels.
    const QImage shown = box->grab(indicator).toImage().convertToFormat(QImage::Format_RGB32);
    // The images as drawn (resources/ctrl), not as the library carries them.
    const QString name = QStringLiteral(PAPANEL_IMAGE_DIR "/")
            + (checked ? QStringLiteral("checkbox_yes") : QStringLiteral("checkbox_no"))
            + (ratio > 1 ? QStringLiteral("@2x.png") : QStringLiteral(".png"));
    // Read from the source directory named by the build. A missing file gives a null image, and
    // the check below then prints its path.
    const QImage expected = QImage(name).convertToFormat(QImage::Format_RGB32);
    QVERIFY2(!expected.isNull(), qPrintable(name));
    QCOMPARE(shown.size(), expected.size());
    QCOMPARE(shown, expected);
    dialog->on_closeDlg();
}

void TestStationSel::countClamped_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("boxes");
    // 70 is more than the block has entries for, and must be cut to 64 so that nothing past the
    // array is read. Zero and negative counts must give an empty grid, down to the lowest int,
    // which has no positive counterpart.
    QTest::newRow("70") << 70 << 64;
    QTest::newRow("64") << 64 << 64;
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("-3") << -3 << 0;
    QTest::newRow("int min") << int(0x80000000) << 0;
}

void TestStationSel::countClamped()
{
    QFETCH(int, count);
    QFETCH(int, boxes);
    IntList numbers;
    for (int i = 1; i <= 64; ++i)
        numbers << i;
    auto b = block(numbers);
    // The block is built with 64 good entries and only its count is overwritten, so the number of
    // boxes depends on the count alone.
    b->stationCount = count;
    auto dialog = make(b.get());
    // The column fetched into the local "boxes" hides the helper of that name, hence "this->".
    QCOMPARE(this->boxes(*dialog).size(), boxes);

    QTest::mouseClick(button(*dialog, "btnConfirm"), Qt::LeftButton);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    // Confirming with nothing ticked still gives one '0' for each number up to the highest: 64
    // characters for 64 stations, none for an empty grid.
    QCOMPARE(dialog->selection().stationBits.size(), boxes);
    QVERIFY(dialog->selection().names.isEmpty());
}

void TestStationSel::namesDecoded()
{
    auto b = block({1, 2});
    // GB18030 text, and a name that fills its whole field without a NUL.
    HostText::write(QStringLiteral("北京南"), b->stations[0].name, int(sizeof b->stations[0].name));
    // With no NUL in the field, the reader has to stop at the field's end. The 80 letters expected
    // below are its full length; reading on would run into whatever follows in the block.
    std::memset(b->stations[1].name, 'A', sizeof b->stations[1].name);
    auto dialog = make(b.get());
    const QList<MyCheckBox *> list = boxes(*dialog);
    QCOMPARE(list.at(0)->text(), QStringLiteral("北京南"));
    QCOMPARE(list.at(1)->text(), QString(80, QLatin1Char('A')));
}

void TestStationSel::blockIsCopied()
{
    auto b = block({1, 2});
    auto dialog = make(b.get());
    // Changed after the dialog was built. Station 2 must still answer as "10"; the new count of 0
    // would leave no station, and the new number 9 would give nine characters.
    b->stations[1].stationNo = 9;
    b->stationCount = 0;
    dialog->on_clicked_chkStation(1);
    QTest::mouseClick(button(*dialog, "btnConfirm"), Qt::LeftButton);
    QCOMPARE(dialog->selection().stationBits, QByteArray("10"));

    auto none = make(nullptr);
    QCOMPARE(boxes(*none).size(), 0);
}

void TestStationSel::confirm_data()
{
    // "checked" holds indices into "numbers". "bits" has one character for each number from the
    // highest usable one down to 1, whether or not a station has that number, and "names" goes
    // from the highest number down too.
    QTest::addColumn<IntList>("numbers");
    QTest::addColumn<IntList>("checked");
    QTest::addColumn<QByteArray>("bits");
    QTest::addColumn<QStringList>("names");

    // Indices 1 and 4 are stations 2 and 5. Read from 5 down to 1, that is 1, 0, 0, 1, 0, and the
    // name of station 5 comes before that of station 2.
    QTest::newRow("2 and 5 of 1..5") << IntList{1, 2, 3, 4, 5} << IntList{1, 4}
                                     << QByteArray("10010") << QStringList{name(4), name(1)};
    QTest::newRow("1, 2, 7 all checked")
            << IntList{1, 2, 7} << IntList{0, 1, 2} << QByteArray("1000011")
            << QStringList{name(2), name(1), name(0)};
    QTest::newRow("nothing checked")
            << IntList{1, 2, 3} << IntList{} << QByteArray("000") << QStringList{};
    // The highest number, 4, comes first in the block. Numbers 4 and 1 are ticked, 3 is not and 2
    // has no station, so the string for 4, 3, 2, 1 is "1001".
    QTest::newRow("index order does not matter")
            << IntList{4, 1, 3} << IntList{0, 1} << QByteArray("1001")
            << QStringList{name(0), name(1)};
    // Two stations share number 3. Only the second is ticked, but the first one decides, so
    // neither the bit nor the name of the second appears.
    QTest::newRow("same number: lower index counts, unchecked")
            << IntList{3, 3} << IntList{1} << QByteArray("000") << QStringList{};
    QTest::newRow("same number: lower index counts, checked")
            << IntList{3, 3} << IntList{0} << QByteArray("100") << QStringList{name(0)};
    // All three are ticked, but 0 and -4 have no place in the string; 2 alone sets its length,
    // giving "10".
    QTest::newRow("numbers below 1 never count")
            << IntList{0, -4, 2} << IntList{0, 1, 2} << QByteArray("10") << QStringList{name(2)};
    QTest::newRow("only numbers below 1")
            << IntList{0, -1} << IntList{0, 1} << QByteArray() << QStringList{};
    // A number that is too large is left out and does not stretch the string either: the length
    // comes from station 2. largestCarriedNumber covers 508, the last one that fits.
    QTest::newRow("509 is beyond a selection")
            << IntList{509, 2} << IntList{0, 1} << QByteArray("10") << QStringList{name(1)};
}

void TestStationSel::confirm()
{
    QFETCH(IntList, numbers);
    QFETCH(IntList, checked);
    QFETCH(QByteArray, bits);
    QFETCH(QStringList, names);

    auto b = block(numbers);
    auto dialog = make(b.get());
    for (int index : checked)
        dialog->on_clicked_chkStation(index);

    // The selection is there by the time the dialog answers.
    QList<int> order;
    // Filled inside the signal handler, so the test can tell a selection set before the signal
    // from one set after it. Whoever handles the signal may read the selection at once.
    QByteArray bitsWhenAnswered;
    connect(dialog.get(), &StationSel::btnClickedSignal, this, [&](int v) {
        // Adding 10 makes the expected list {11} mean exactly one signal, carrying 1; a second
        // signal would add another entry.
        order << 10 + v;
        bitsWhenAnswered = dialog->selection().stationBits;
    });
    dialog->show();
    QTest::mouseClick(button(*dialog, "btnConfirm"), Qt::LeftButton);

    QCOMPARE(dialog->selection().stationBits, bits);
    QCOMPARE(dialog->selection().names, names);
    QCOMPARE(bitsWhenAnswered, bits);
    QCOMPARE(order, QList<int>({11}));
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QVERIFY(!dialog->isVisible());
    QVERIFY(!StationSel::hookHandle());
}

void TestStationSel::hugeStationNumberShownButNotSelectable()
{
    // A string as long as these numbers would take some two billion characters. Both stations get
    // a box that can be ticked, yet only station 3 reaches the selection, as "100".
    auto b = block({2000000000, 3, 2147483647});
    auto dialog = make(b.get());
    const QList<MyCheckBox *> list = boxes(*dialog);
    QCOMPARE(list.size(), 3);
    QCOMPARE(list.at(0)->text(), name(0));
    // The dialog is never shown here, so isVisible() would be false; isVisibleTo() asks whether
    // the box would appear along with the dialog.
    QVERIFY(list.at(0)->isVisibleTo(dialog.get()));

    QTest::mouseClick(button(*dialog, "btnSelectStationAll"), Qt::LeftButton);
    QVERIFY(list.at(0)->isChecked());
    QTest::mouseClick(button(*dialog, "btnConfirm"), Qt::LeftButton);
    QCOMPARE(dialog->selection().stationBits, QByteArray("100"));
    QCOMPARE(dialog->selection().names, QStringList{name(1)});
}

void TestStationSel::largestCarriedNumber()
{
    auto b = block({508, 1});
    auto dialog = make(b.get());
    dialog->on_clicked_chkStation(0);
    QTest::mouseClick(button(*dialog, "btnConfirm"), Qt::LeftButton);
    const QByteArray bits = dialog->selection().stationBits;
    QCOMPARE(bits.size(), 508);
    // The first character stands for the highest number, 508. Station 1, the last character, was
    // not ticked, so this is the only '1'.
    QCOMPARE(bits.at(0), '1');
    QCOMPARE(bits.count('1'), 1);
}

void TestStationSel::startsUncheckedEveryTime()
{
    auto b = block({1, 2});
    {
        // The first dialog is confirmed with both stations ticked and destroyed at the end of this
        // scope, so anything the second one showed as ticked would have been kept outside the
        // dialog.
        auto first = make(b.get());
        QTest::mouseClick(button(*first, "btnSelectStationAll"), Qt::LeftButton);
        QTest::mouseClick(button(*first, "btnConfirm"), Qt::LeftButton);
    }
    auto second = make(b.get());
    for (MyCheckBox *box : boxes(*second))
        QVERIFY(!box->isChecked());
}

void TestStationSel::pressesToggle()
{
    auto b = block({1, 2});
    auto dialog = make(b.get());
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    MyCheckBox *box = boxes(*dialog).at(1);
    QTest::mouseClick(box, Qt::LeftButton);
    QVERIFY(box->isChecked());
    // The right button toggles the box as well, unlike in a plain QCheckBox, which answers to the
    // left one only.
    QTest::mouseClick(box, Qt::RightButton);
    QVERIFY(!box->isChecked());
    QTest::mouseClick(box, Qt::LeftButton);
    QVERIFY(box->isChecked());
    QVERIFY(!boxes(*dialog).at(0)->isChecked());

    // Station indices that have no box are ignored.
    dialog->on_clicked_chkStation(2);
    dialog->on_clicked_chkStation(-1);
    // One past the last index a full grid of 64 can have.
    dialog->on_clicked_chkStation(64);
    dialog->on_closeDlg();
}

void TestStationSel::selectAllReachesHiddenBoxes()
{
    IntList numbers;
    for (int i = 1; i <= 70; ++i)
        numbers << i;
    auto b = block(numbers);
    auto dialog = make(b.get());
    QWidget *grid = dialog->findChild<QWidget *>(QStringLiteral("wgtStations"));
    const QList<MyCheckBox *> list = boxes(*dialog);
    QCOMPARE(list.size(), 64);
    // Index 55 opens row 11 at y = 20 + 25 * 11 = 295, below the grid's height of 291, so this row
    // and the next cannot be seen. Index 54, in row 10, ends at 285 and is the last visible one.
    // "Select all" must reach the hidden ones too.
    for (int i = 55; i < 64; ++i)
        QVERIFY(list.at(i)->parentWidget()->y() >= grid->height());
    QVERIFY(list.at(54)->parentWidget()->geometry().bottom() < grid->height());

    QTest::mouseClick(button(*dialog, "btnSelectStationAll"), Qt::LeftButton);
    for (MyCheckBox *box : list)
        QVERIFY(box->isChecked());
    QTest::mouseClick(button(*dialog, "btnConfirm"), Qt::LeftButton);
    QCOMPARE(dialog->selection().stationBits, QByteArray(64, '1'));
    QCOMPARE(dialog->selection().names.size(), 64);
    QCOMPARE(dialog->selection().names.first(), name(63));
}

void TestStationSel::selectAllAndClearAllStyleAndHook()
{
    auto b = block({1, 2, 3});
    auto dialog = make(b.get());
    dialog->show();
    QPushButton *all = button(*dialog, "btnSelectStationAll");
    QTest::mouseClick(all, Qt::LeftButton);
    QCOMPARE(all->styleSheet(), ButtonStyle::gradient(ButtonStyle::activeColour));
    // Selecting all takes the hook off although the dialog stays open, unlike the other buttons'
    // cases, where the hook goes as the dialog closes.
    QVERIFY(!StationSel::hookHandle());
    QVERIFY(dialog->isVisible());

    QTest::mouseClick(button(*dialog, "btnClearStationSelAll"), Qt::LeftButton);
    // Clearing gives the "select all" button its normal style back, so the highlight lasts only as
    // long as that choice does.
    QCOMPARE(all->styleSheet(),
             FocusFrame::appended(ButtonStyle::button(ButtonStyle::normalColour),
                                  FocusFrame::Light));
    for (MyCheckBox *box : boxes(*dialog))
        QVERIFY(!box->isChecked());
    QVERIFY(dialog->isVisible());
    dialog->on_closeDlg();
}

void TestStationSel::cancelEmitsZero()
{
    auto b = block({1, 2});
    auto dialog = make(b.get());
    // Ticked so that the empty selection checked below shows that cancelling discards the ticks.
    dialog->on_clicked_chkStation(0);
    dialog->show();
    QSignalSpy clicked(dialog.get(), &StationSel::btnClickedSignal);
    StationSel::overButton() = true;
    QTest::mouseClick(button(*dialog, "btnCancel"), Qt::LeftButton);
    QVERIFY(dialog->selection().stationBits.isEmpty());
    QVERIFY(dialog->selection().names.isEmpty());
    QCOMPARE(clicked.count(), 1);
    // Cancel answers with 0 where confirm answers with 1. Closing the dialog by other means sends
    // no signal at all, as closeWithoutResult checks.
    QCOMPARE(clicked.at(0).at(0).toInt(), 0);
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    QVERIFY(!dialog->isVisible());
    QVERIFY(!StationSel::hookHandle());
    QVERIFY(!StationSel::overButton());
}

void TestStationSel::closeWithoutResult_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("title bar") << "close";
    QTest::newRow("rejected by the panel") << "panel";
    QTest::newRow("on_closeDlg") << "slot";
}

void TestStationSel::closeWithoutResult()
{
    QFETCH(QString, way);
    auto b = block({1, 2});
    FakePanel panel;
    auto dialog = make(b.get(), &panel);
    dialog->on_clicked_chkStation(0);
    dialog->show();
    QSignalSpy clicked(dialog.get(), &StationSel::btnClickedSignal);
    StationSel::overButton() = true;
    // The three ways must end alike: rejected, hidden, hook and flag cleared, no selection despite
    // the ticked station, and no signal.
    if (way == "close")
        dialog->close();
    else if (way == "panel")
        dialog->reject();
    else
        dialog->on_closeDlg();
    QVERIFY(dialog->selection().stationBits.isEmpty());
    QVERIFY(dialog->selection().names.isEmpty());
    QCOMPARE(clicked.count(), 0);
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    QVERIFY(!dialog->isVisible());
    QVERIFY(!StationSel::hookHandle());
    QVERIFY(!StationSel::overButton());
}

void TestStationSel::escapeIgnored()
{
    auto b = block({1});
    auto dialog = make(b.get());
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QSignalSpy finished(dialog.get(), &QDialog::finished);
    // QDialog by itself rejects on Escape. The key is sent to the dialog, to a check box and to a
    // button, since it first reaches whichever widget has the focus.
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    QTest::keyClick(boxes(*dialog).at(0), Qt::Key_Escape);
    QTest::keyClick(button(*dialog, "btnConfirm"), Qt::Key_Escape);
    QVERIFY(dialog->isVisible());
    QCOMPARE(finished.count(), 0);
    QVERIFY(StationSel::hookHandle());
}

void TestStationSel::overButtonFollowsButtonsInHolder()
{
    auto b = block({1, 2});
    auto dialog = make(b.get());
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QWindow *window = dialog->windowHandle();
    for (const char *name :
         {"btnConfirm", "btnSelectStationAll", "btnClearStationSelAll", "btnCancel"}) {
        QPushButton *b = button(*dialog, name);
        // The buttons sit in the holder widget layoutWidget, not on the dialog.
        QVERIFY(b->parentWidget() != dialog.get());
        // The move is sent to the native window, so the point inside the button is translated to
        // dialog coordinates first.
        QTest::mouseMove(window, b->mapTo(dialog.get(), QPoint(3, 3)));
        QVERIFY2(StationSel::overButton(), name);
        // Bare dialog surface: right of the label, which ends at x = 132, and above the grid,
        // which starts at y = 40. Leaving the button must clear the flag each time.
        QTest::mouseMove(window, QPoint(300, 20));
        QVERIFY2(!StationSel::overButton(), name);
    }
    // Between two buttons, inside the holder.
    QPushButton *confirm = button(*dialog, "btnConfirm");
    QTest::mouseMove(window, confirm->mapTo(dialog.get(), QPoint(-40, 5)));
    QVERIFY(!StationSel::overButton());
    dialog->on_closeDlg();
}

void TestStationSel::confirmWhileModal()
{
    auto b = block({1, 2, 3, 4, 5});
    FakePanel panel;
    const QPoint cursor(10, 10);
    // Released because the panel, as parent, deletes the dialog when it goes out of scope.
    StationSel *dialog = make(b.get(), &panel, &cursor).release();
    bool hooked = false;
    // exec() blocks, so the clicks are queued beforehand and run once its event loop turns.
    // "hooked" stays false if they never run, and it records that the hook is in place while the
    // dialog is modal.
    QTimer::singleShot(0, dialog, [&] {
        hooked = StationSel::hookHandle() != nullptr;
        QTest::mouseClick(boxes(*dialog).at(1), Qt::LeftButton);
        QTest::mouseClick(boxes(*dialog).at(4), Qt::LeftButton);
        QTest::mouseClick(button(*dialog, "btnConfirm"), Qt::LeftButton);
    });
    QCOMPARE(dialog->exec(), int(QDialog::Accepted));
    QVERIFY(hooked);
    QCOMPARE(dialog->selection().stationBits, QByteArray("10010"));
    QCOMPARE(dialog->selection().names, QStringList({name(4), name(1)}));
    QVERIFY(!StationSel::hookHandle());
}

void TestStationSel::parentDestroyedDuringModalLoop()
{
    auto b = block({1, 2});
    auto *panel = new FakePanel;
    // Released because deleting the panel deletes the dialog; a unique_ptr would delete it a
    // second time.
    StationSel *dialog = make(b.get(), panel).release();
    QPointer<StationSel> watch(dialog);
    QSignalSpy clicked(dialog, &StationSel::btnClickedSignal);
    // reject() only asks the modal loop to end, so the panel and its dialog are destroyed while
    // exec() is still on the stack. After exec() returns, "dialog" dangles, and the test looks
    // only at the QPointer, the spy and the static hook.
    QTimer::singleShot(0, [panel, dialog] {
        dialog->reject();
        delete panel;
    });
    dialog->exec();
    QVERIFY(watch.isNull());
    QCOMPARE(clicked.count(), 0);
    QVERIFY(!StationSel::hookHandle());
}

QTEST_MAIN(TestStationSel)
#include "tst_stationsel.moc"
