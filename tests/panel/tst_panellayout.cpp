/*
 * Builds a panel inside a PanelHost fixture and compares its widgets with fixed expectations:
 * names, classes, parents, geometry, texts and style sheets first, then creation order, size
 * limits and painting. The data function fills a table whose row tags are object names, and
 * widgetTree looks up one widget per row by that tag. The later tests set up stations, zones and
 * messages, drive the panel through the host and read the result back from the widgets and the
 * panel's state. Every test function makes its own PanelBlocks and PanelHost, so no panel state
 * passes from one test to the next.
 */
#include "panelfixture.h"
#include "util/focusframe.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

// The panel's widget tree against its layout table.
class TestPanelLayout : public QObject
{
    Q_OBJECT

private slots:
    // QTest finds these private slots through the meta-object and runs them in the order declared.
    // initTestCase is special and runs once before the others, and a slot ending in _data only
    // feeds the test of the same name, so renaming one of that pair without the other leaves the
    // test without its rows.
    void initTestCase();
    void widgetTree_data();
    void widgetTree();
    void creationOrder();
    void panelSettings();
    void widgetSettings();
    void sizeLimits();
    void languageChangeKeepsShownState();
    void shownPanelRenders();
    void buttonsRepaintAsAWholePanelPaints();
};

namespace {

// Adds one data row. The values are streamed in the order of the columns declared in
// widgetTree_data (class, parent, geometry, text, style sheet), and QTest checks the types as they
// arrive, so a change to one list needs the same change in the other. The class and parent names
// are plain ASCII and may go through fromLatin1; the texts hold Chinese characters, so they arrive
// as ready QStrings.
void row(const char *name, const char *className, const char *parent, const QRect &geometry,
         const QString &text, const QString &styleSheet)
{
    QTest::newRow(name) << QString::fromLatin1(className) << QString::fromLatin1(parent) << geometry
                        << text << styleSheet;
}

// The layout table: object name, class, parent, geometry, text, style sheet.
void addRows()
{
    // Geometry is relative to the parent, not to the panel. This box starts at (15, 14) in the
    // panel, so the button in the next row, at (20, 50) within the box, lies at (35, 64) in the
    // panel.
    row("grpbStaSel", "QGroupBox", "MainForm", QRect(15, 14, 901, 126), QStringLiteral("车站选择"),
        QStringLiteral("color: rgb(255, 255, 255);"));
    row("btnSelectStation", "QPushButton", "grpbStaSel", QRect(20, 50, 80, 30),
        QStringLiteral("车站选择"),
        QStringLiteral("background-color: rgb(255, 255, 255);\ncolor: rgb(0, 0, 0);"));
    row("lbStationName", "QLabel", "grpbStaSel", QRect(110, 15, 706, 101), QStringLiteral(""),
        QStringLiteral("color: rgb(255, 255, 255);"));
    row("grpbZoonSel", "QGroupBox", "MainForm", QRect(15, 155, 261, 236),
        QStringLiteral("区域选择"), QStringLiteral("color: rgb(255, 255, 255);"));
    row("btnSelectRegionAll", "QPushButton", "grpbZoonSel", QRect(20, 30, 80, 30),
        QStringLiteral("全选区域"),
        QStringLiteral("background-color: rgb(255, 255, 255);\ncolor: rgb(0, 0, 0);"));
    // The boxes stand in creation order, not by number, but their places follow the number: odd
    // ones at x 20, even ones at x 145, and y grows by 40 for each pair. chk1 and chk2 are at y
    // 70, chk3 and chk4 at 110, chk5 and chk6 at 150, chk7 and chk8 at 190. Some texts occur
    // twice, as with chk5 and chk7, so a box can only be told apart by its object name.
    row("chk7", "QCheckBox", "grpbZoonSel", QRect(20, 190, 110, 20), QStringLiteral("出入口"),
        QStringLiteral(""));
    row("chk8", "QCheckBox", "grpbZoonSel", QRect(145, 190, 110, 20), QStringLiteral("换乘区"),
        QStringLiteral(""));
    row("chk3", "QCheckBox", "grpbZoonSel", QRect(20, 110, 110, 20), QStringLiteral("站厅"),
        QStringLiteral(""));
    row("chk1", "QCheckBox", "grpbZoonSel", QRect(20, 70, 110, 20), QStringLiteral("上行"),
        QStringLiteral(""));
    row("chk5", "QCheckBox", "grpbZoonSel", QRect(20, 150, 110, 20), QStringLiteral("出入口"),
        QStringLiteral(""));
    row("chk2", "QCheckBox", "grpbZoonSel", QRect(145, 70, 110, 20), QStringLiteral("下行"),
        QStringLiteral(""));
    row("chk4", "QCheckBox", "grpbZoonSel", QRect(145, 110, 110, 20), QStringLiteral("办公"),
        QStringLiteral(""));
    row("chk6", "QCheckBox", "grpbZoonSel", QRect(145, 150, 110, 20), QStringLiteral("换乘区"),
        QStringLiteral(""));
    row("grpbBroadcastNum", "QGroupBox", "MainForm", QRect(15, 445, 261, 261),
        QStringLiteral("播放调数"), QStringLiteral("color: rgb(255, 255, 255);"));
    row("label_85", "QLabel", "grpbBroadcastNum", QRect(15, 45, 86, 41), QStringLiteral("播放次数"),
        QStringLiteral(""));
    row("cbxBroadcastNum", "QComboBox", "grpbBroadcastNum", QRect(125, 50, 116, 26),
        QStringLiteral(""),
        QStringLiteral("background-color: rgb(255, 255, 255);\ncolor: rgb(0, 0, 0);"));
    // The class is compared by its exact name, so a plain QSlider here would fail even though
    // widgetSettings would still find it as a QSlider.
    row("horizSliderVolume", "MySlider", "grpbBroadcastNum", QRect(10, 205, 241, 26),
        QStringLiteral(""), QStringLiteral(""));
    row("label_86", "QLabel", "grpbBroadcastNum", QRect(12, 125, 91, 41),
        QStringLiteral("音量调节"), QStringLiteral(""));
    // This is the text right after set up. Once languageChangeKeepsShownState has its panel
    // running, the same label reads 60%.
    row("lbVolume", "QLabel", "grpbBroadcastNum", QRect(125, 125, 126, 41), QStringLiteral("1%"),
        QStringLiteral(""));
    row("btnClearSelect", "QPushButton", "MainForm", QRect(15, 400, 261, 31),
        QStringLiteral("清除选择"),
        QStringLiteral("background-color: rgb(255, 255, 255);\ncolor: rgb(0, 0, 0);"));
    // The box ends at y 150 + 556 = 706, level with grpbBroadcastNum, which ends at 445 + 261 =
    // 706. Both stay inside the panel's height of 711.
    row("grpbBroadcastOpt", "QGroupBox", "MainForm", QRect(294, 150, 621, 556),
        QStringLiteral("广播操作"), QStringLiteral("color: rgb(255, 255, 255);"));
    row("lbFAS", "QLabel", "grpbBroadcastOpt", QRect(210, 65, 51, 21), QStringLiteral("消防广播"),
        QStringLiteral("color: rgb(255, 0, 0);"));
    row("label_88", "QLabel", "grpbBroadcastOpt", QRect(210, 20, 51, 21),
        QStringLiteral("广播监听"), QStringLiteral(""));
    row("label_89", "QLabel", "grpbBroadcastOpt", QRect(210, 105, 51, 26),
        QStringLiteral("话筒广播"), QStringLiteral(""));
    row("label_90", "QLabel", "grpbBroadcastOpt", QRect(15, 135, 51, 21),
        QStringLiteral("预录语音"), QStringLiteral(""));
    row("label_91", "QLabel", "grpbBroadcastOpt", QRect(15, 180, 51, 21),
        QStringLiteral("背景音乐"), QStringLiteral(""));
    row("label_92", "QLabel", "grpbBroadcastOpt", QRect(15, 225, 81, 21),
        QStringLiteral("文本播报选择"), QStringLiteral(""));
    row("label_93", "QLabel", "grpbBroadcastOpt", QRect(305, 230, 66, 16),
        QStringLiteral("信息编辑"), QStringLiteral(""));
    row("cbxPreRecord", "QComboBox", "grpbBroadcastOpt", QRect(10, 155, 250, 22),
        QStringLiteral(""),
        QStringLiteral("background-color: rgb(255, 255, 255);\ncolor: rgb(0, 0, 0);"));
    row("cbxBGMusic", "QComboBox", "grpbBroadcastOpt", QRect(10, 200, 250, 22), QStringLiteral(""),
        QStringLiteral("background-color: rgb(255, 255, 255);\ncolor: rgb(0, 0, 0);"));
    // Style sheets are compared as text, character by character. The pieces of a split literal are
    // joined by the compiler without anything between them, so the line breaks that count are the
    // written \n, not the ones in this source.
    row("teInformationEdit", "QTextEdit", "grpbBroadcastOpt", QRect(305, 250, 296, 221),
        QStringLiteral(""),
        QStringLiteral("background-color: rgb(255, 255, 255);\nfont: 9pt \"微软雅黑\";\ncolor: "
                       "rgb(0, 0, 0);"));
    row("lwBroadcastText", "QListWidget", "grpbBroadcastOpt", QRect(10, 250, 250, 221),
        QStringLiteral(""),
        QStringLiteral("color: rgb(0, 0, 0);\nbackground-color: rgb(255, 255, "
                       "255);\nselection-color: rgb(0, 0, 255);"));
    row("btnOpenMicrophone", "QPushButton", "grpbBroadcastOpt", QRect(305, 105, 80, 30),
        QStringLiteral("打开"),
        QStringLiteral("background-color: rgb(255, 255, 255);\ncolor: rgb(0, 0, 0);"));
    // The rows of start button, time label and stop button share their columns: the start button
    // spans x 305 to 385, the label 410 to 494, and the stop button begins at 520. Widening the
    // label by more than 26 pixels would make it run under the stop button.
    row("lbMicrophoneTime", "QLabel", "grpbBroadcastOpt", QRect(410, 105, 84, 32),
        QStringLiteral("180s"), QStringLiteral("color: rgb(255, 255, 0);"));
    row("btnCloseMicrophone", "QPushButton", "grpbBroadcastOpt", QRect(520, 105, 80, 30),
        QStringLiteral("关闭"),
        QStringLiteral("background-color: rgb(255, 255, 255);\ncolor: rgb(0, 0, 0);"));
    row("btnOpenPreRecord", "QPushButton", "grpbBroadcastOpt", QRect(305, 150, 80, 30),
        QStringLiteral("播放"),
        QStringLiteral("background-color: rgb(255, 255, 255);\ncolor: rgb(0, 0, 0);"));
    row("lbPreRecordTime", "QLabel", "grpbBroadcastOpt", QRect(410, 150, 84, 32),
        QStringLiteral("180s"), QStringLiteral("color: rgb(255, 255, 0);"));
    row("btnClosePreRecord", "QPushButton", "grpbBroadcastOpt", QRect(520, 150, 80, 30),
        QStringLiteral("停播"),
        QStringLiteral("background-color: rgb(255, 255, 255);\ncolor: rgb(0, 0, 0);"));
    // At y 196 this label sits one pixel lower than its buttons at 195. The comparison is exact,
    // so the odd pixel is part of the expectation.
    row("lbBGMusicTime", "QLabel", "grpbBroadcastOpt", QRect(410, 196, 84, 32),
        QStringLiteral("180s"), QStringLiteral("color: rgb(255, 255, 0);"));
    row("btnOpenBGMusic", "QPushButton", "grpbBroadcastOpt", QRect(305, 195, 80, 30),
        QStringLiteral("播放"),
        QStringLiteral("background-color: rgb(255, 255, 255);\ncolor: rgb(0, 0, 0);"));
    row("btnCloseBGMusic", "QPushButton", "grpbBroadcastOpt", QRect(520, 195, 80, 30),
        QStringLiteral("停播"),
        QStringLiteral("background-color: rgb(255, 255, 255);\ncolor: rgb(0, 0, 0);"));
    // Unlike the other start buttons, this one also sets a selection background in its sheet, so
    // the common button sheet can't be put in its place.
    row("btnOpenListen", "QPushButton", "grpbBroadcastOpt", QRect(305, 15, 80, 30),
        QStringLiteral("打开"),
        QStringLiteral("background-color: rgb(255, 255, 255);\ncolor: rgb(0, 0, "
                       "0);\nselection-background-color: rgb(255, 255, 0);"));
    row("lbListenTime", "QLabel", "grpbBroadcastOpt", QRect(410, 15, 84, 32),
        QStringLiteral("180s"), QStringLiteral("color: rgb(255, 255, 0);"));
    row("btnCloseListen", "QPushButton", "grpbBroadcastOpt", QRect(520, 15, 80, 30),
        QStringLiteral("关闭"),
        QStringLiteral("background-color: rgb(255, 255, 255);\ncolor: rgb(0, 0, 0);"));
    row("btnOpenFAS", "QPushButton", "grpbBroadcastOpt", QRect(305, 60, 80, 30),
        QStringLiteral("播放"),
        QStringLiteral("background-color: rgb(255, 255, 255);\ncolor: rgb(0, 0, 0);"));
    row("btnCloseFAS", "QPushButton", "grpbBroadcastOpt", QRect(520, 60, 80, 30),
        QStringLiteral("停播"),
        QStringLiteral("background-color: rgb(255, 255, 255);\ncolor: rgb(0, 0, 0);"));
    row("lbFASTime", "QLabel", "grpbBroadcastOpt", QRect(410, 60, 84, 32), QStringLiteral("180s"),
        QStringLiteral("color: rgb(255, 255, 0);"));
    row("btnOpenInformation", "QPushButton", "grpbBroadcastOpt", QRect(305, 485, 80, 30),
        QStringLiteral("信息播报"),
        QStringLiteral("background-color: rgb(255, 255, 255);\ncolor: rgb(0, 0, 0);"));
    row("btnCloseInformation", "QPushButton", "grpbBroadcastOpt", QRect(520, 485, 80, 30),
        QStringLiteral("停播"),
        QStringLiteral("background-color: rgb(255, 255, 255);\ncolor: rgb(0, 0, 0);"));
    // This time label is 23 pixels high where the others have 32; widgetSettings checks the same
    // height through its minimum and maximum sizes.
    row("lbInformationTime", "QLabel", "grpbBroadcastOpt", QRect(410, 490, 84, 23),
        QStringLiteral("180s"), QStringLiteral("color: rgb(255, 255, 0);"));
    // Here the text colour comes before the background, the reverse of the start and stop buttons.
    // Both orders look the same on screen, but the text comparison tells them apart.
    row("btnAddInfo", "QPushButton", "grpbBroadcastOpt", QRect(10, 485, 80, 30),
        QStringLiteral("新增"),
        QStringLiteral("color: rgb(0, 0, 0);\nbackground-color: rgb(255, 255, 255);"));
    row("btnModifyInfo", "QPushButton", "grpbBroadcastOpt", QRect(95, 485, 80, 30),
        QStringLiteral("修改"),
        QStringLiteral("color: rgb(0, 0, 0);\nbackground-color: rgb(255, 255, 255);"));
    row("btnDelectInfo", "QPushButton", "grpbBroadcastOpt", QRect(180, 485, 80, 30),
        QStringLiteral("删除"),
        QStringLiteral("color: rgb(0, 0, 0);\nbackground-color: rgb(255, 255, 255);"));
}

// Gives one string to compare for widgets that keep their text under different getters. The casts
// are tried in turn and the first match answers.
QString widgetText(QWidget *widget)
{
    if (auto *box = qobject_cast<QGroupBox *>(widget))
        return box->title();
    // The common base class covers both the push buttons and the check boxes of the table.
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        return button->text();
    if (auto *label = qobject_cast<QLabel *>(widget))
        return label->text();
    if (auto *edit = qobject_cast<QTextEdit *>(widget))
        return edit->toPlainText();
    // A combo box or list has no single text, so it answers with a marker when it holds items. The
    // table expects an empty text for these widgets, which makes the row fail if the panel fills
    // them before it should.
    if (auto *combo = qobject_cast<QComboBox *>(widget))
        return combo->count() ? QStringLiteral("items") : QString();
    if (auto *list = qobject_cast<QListWidget *>(widget))
        return list->count() ? QStringLiteral("items") : QString();
    // Reached by the slider. A null QString compares equal to the empty string in the table.
    return QString();
}

} // namespace

// Registers the papanel resources by hand before any panel is built. Qt needs this call when
// resources are linked in from a static library, where the linker may drop their automatic
// registration. The macro must be used outside any namespace, which is why it stands in this
// member function of a global class.
void TestPanelLayout::initTestCase()
{
    Q_INIT_RESOURCE(papanel);
}

// The columns must exist before addRows streams values into them. Their names and types are what
// QFETCH asks for in widgetTree, and a mismatch stops the test.
void TestPanelLayout::widgetTree_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("styleSheet");
    addRows();
}

// Runs once for each table row with a fresh panel, so a failing row can't disturb the next. The
// checks return from the function when they fail, so the pointer checks before the uses keep a
// missing widget from crashing the run.
void TestPanelLayout::widgetTree()
{
    QFETCH(QString, className);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    QFETCH(QString, styleSheet);

    // Right after set up: the panel is made but not shown.
    PanelBlocks blocks;
    // blocks is declared first and so destroyed last, which keeps it alive for as long as the host
    // exists. The same order is kept in every test here.
    PanelHost host(blocks, 1, false);
    // The row's tag doubles as the object name to look up, so tags must match the names in the
    // panel exactly.
    QWidget *widget = host.widget<QWidget>(QTest::currentDataTag());
    QVERIFY(widget);
    QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), className);
    QVERIFY(widget->parentWidget());
    QCOMPARE(widget->parentWidget()->objectName(), parent);
    QCOMPARE(widget->geometry(), geometry);
    QCOMPARE(widgetText(widget), text);
    QCOMPARE(widget->styleSheet(), styleSheet);
    // isEnabled is also false when a parent is disabled, so this covers the group box around the
    // widget too.
    QVERIFY(widget->isEnabled());
}

// Checks that the widgets come in a fixed sequence. The order matters beyond tidiness: among
// overlapping siblings the later child is painted on top, and the default tab order follows
// creation as well.
void TestPanelLayout::creationOrder()
{
    PanelBlocks blocks;
    PanelHost host(blocks, 1, false);

    QStringList expected;
    {
        // The table's order, taken from the data of widgetTree.
        const char *order[] = {
                "grpbStaSel",
                "btnSelectStation",
                "lbStationName",
                "grpbZoonSel",
                "btnSelectRegionAll",
                "chk7",
                "chk8",
                "chk3",
                "chk1",
                "chk5",
                "chk2",
                "chk4",
                "chk6",
                "grpbBroadcastNum",
                "label_85",
                "cbxBroadcastNum",
                "horizSliderVolume",
                "label_86",
                "lbVolume",
                "btnClearSelect",
                "grpbBroadcastOpt",
                "lbFAS",
                "label_88",
                "label_89",
                "label_90",
                "label_91",
                "label_92",
                "label_93",
                "cbxPreRecord",
                "cbxBGMusic",
                "teInformationEdit",
                "lwBroadcastText",
                "btnOpenMicrophone",
                "lbMicrophoneTime",
                "btnCloseMicrophone",
                "btnOpenPreRecord",
                "lbPreRecordTime",
                "btnClosePreRecord",
                "lbBGMusicTime",
                "btnOpenBGMusic",
                "btnCloseBGMusic",
                "btnOpenListen",
                "lbListenTime",
                "btnCloseListen",
                "btnOpenFAS",
                "btnCloseFAS",
                "lbFASTime",
                "btnOpenInformation",
                "btnCloseInformation",
                "btnAddInfo",
                "btnModifyInfo",
                "btnDelectInfo",
        };
        // Besides being the expected sequence, this list is the filter for the search below.
        for (const char *name : order)
            expected << QString::fromLatin1(name);
    }
    // Children are listed in the order they were created, depth first.
    QStringList actual;
    // The search goes through all levels and also returns helper widgets that Qt makes inside
    // combo boxes and scroll areas. Those are dropped because their names aren't in the list. A
    // group box comes before its own children, and these before the next box: grpbStaSel,
    // btnSelectStation, lbStationName, then grpbZoonSel. A widget missing or made twice changes
    // the length of the result and fails the comparison.
    const QList<QWidget *> all = host.panel()->findChildren<QWidget *>();
    for (QWidget *widget : all) {
        if (expected.contains(widget->objectName()))
            actual << widget->objectName();
    }
    QCOMPARE(actual, expected);
    // No layout managers anywhere in the panel's own tree.
    QVERIFY(!host.panel()->layout());
    // A layout would move the children and override the fixed geometry that widgetTree checks.
    for (const QString &name : expected)
        QVERIFY2(!host.widget<QWidget>(name.toLatin1().constData())->layout(), qPrintable(name));
}

// Checks the properties of the panel itself, which has no row of its own in the table.
void TestPanelLayout::panelSettings()
{
    PanelBlocks blocks;
    PanelHost host(blocks, 1, false);
    MainForm *panel = host.panel();
    QCOMPARE(panel->objectName(), QStringLiteral("MainForm"));
    QCOMPARE(panel->windowTitle(), QStringLiteral("Form"));
    QCOMPARE(panel->windowModality(), Qt::NonModal);
    QCOMPARE(panel->size(), QSize(960, 711));
    // A minimum of zero sets no lower limit, while the maximum below is a real one; sizeLimits
    // shows the effect of both.
    QCOMPARE(panel->minimumSize(), QSize(0, 0));
    QCOMPARE(panel->maximumSize(), QSize(1920, 800));
    QCOMPARE(panel->sizeIncrement(), QSize(0, 0));
    QCOMPARE(panel->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
    QCOMPARE(panel->sizePolicy().verticalPolicy(), QSizePolicy::Preferred);
    QCOMPARE(panel->sizePolicy().horizontalStretch(), 0);
    QCOMPARE(panel->sizePolicy().verticalStretch(), 0);
    QVERIFY(!panel->autoFillBackground());
    // The expected sheet is built with the same helper rather than written out, so this checks the
    // base colour and the Dark variant but not the text the helper adds around them.
    QCOMPARE(panel->styleSheet(),
             FocusFrame::surfaceSheet(QStringLiteral("background-color: rgb(7, 54, 80);"),
                                      FocusFrame::Dark));
    QVERIFY(panel->windowFlags() & Qt::FramelessWindowHint);
}

// Covers properties that have no column in the table, on a panel that isn't shown.
void TestPanelLayout::widgetSettings()
{
    PanelBlocks blocks;
    PanelHost host(blocks, 1, false);

    auto *stationName = host.widget<QLabel>("lbStationName");
    QCOMPARE(stationName->alignment(), Qt::AlignLeading | Qt::AlignLeft | Qt::AlignVCenter);
    QVERIFY(stationName->wordWrap());

    QVERIFY(!host.widget<QComboBox>("cbxBroadcastNum")->autoFillBackground());
    QCOMPARE(host.widget<QSlider>("horizSliderVolume")->orientation(), Qt::Horizontal);

    auto *editor = host.widget<QTextEdit>("teInformationEdit");
    QVERIFY(editor->isReadOnly());
    QCOMPARE(editor->document()->blockCount(), 1);
    QVERIFY(editor->document()->firstBlock().text().isEmpty());
    // The document is empty but still has one block. With no text to carry a font, it is read from
    // the block's own character format, which is separate from the font named in the style sheet.
    const QFont bodyFont = editor->document()->firstBlock().charFormat().font();
    QCOMPARE(bodyFont.family(), QStringLiteral("微软雅黑"));
    QCOMPARE(bodyFont.pointSize(), 9);

    auto *list = host.widget<QListWidget>("lwBroadcastText");
    QCOMPARE(list->frameShape(), QFrame::StyledPanel);
    QCOMPARE(list->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    QCOMPARE(list->editTriggers(),
             QAbstractItemView::EditTriggers(QAbstractItemView::SelectedClicked));
    QCOMPARE(list->count(), 0);

    for (const char *name :
         {"lbMicrophoneTime", "lbPreRecordTime", "lbBGMusicTime", "lbListenTime", "lbFASTime"}) {
        auto *label = host.widget<QLabel>(name);
        // Equal minimum and maximum sizes fix the label at 84 by 32, so a longer or shorter time
        // text can't change its size.
        QCOMPARE(label->minimumSize(), QSize(84, 32));
        QCOMPARE(label->maximumSize(), QSize(84, 32));
        QCOMPARE(label->alignment(), Qt::AlignCenter);
    }
    auto *informationTime = host.widget<QLabel>("lbInformationTime");
    QCOMPARE(informationTime->minimumSize(), QSize(84, 23));
    QCOMPARE(informationTime->maximumSize(), QSize(84, 23));
    QCOMPARE(informationTime->alignment(), Qt::AlignCenter);
    QVERIFY(!host.widget<QLabel>("lbListenTime")->hasScaledContents());

    for (const char *name :
         {"btnOpenMicrophone", "btnCloseMicrophone", "btnOpenPreRecord", "btnClosePreRecord",
          "btnOpenBGMusic", "btnCloseBGMusic", "btnOpenListen", "btnCloseListen", "btnOpenFAS",
          "btnCloseFAS", "btnOpenInformation", "btnCloseInformation"}) {
        auto *button = host.widget<QPushButton>(name);
        // Zero and QWIDGETSIZE_MAX are Qt's defaults and mean no limit. The buttons get their 80
        // by 30 from their geometry alone.
        QCOMPARE(button->minimumSize(), QSize(0, 0));
        QCOMPARE(button->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    }

    // The constructor hides the eight zone boxes; everything else is visible.
    for (int k = 1; k <= 8; ++k)
        QVERIFY(host.widget<QCheckBox>(QByteArray("chk" + QByteArray::number(k)))->isHidden());
    QVERIFY(!host.widget<QLabel>("lbFASTime")->isHidden());
}

// Resizing is clamped in each direction separately: 4000 by 3000 becomes 1920 by 800. With no
// minimum and no layout to impose one, 1 by 1 is taken as it is. The new size can be read at once,
// though the panel was never shown.
void TestPanelLayout::sizeLimits()
{
    PanelBlocks blocks;
    PanelHost host(blocks, 1, false);
    QCOMPARE(host.panel()->size(), QSize(960, 711));
    host.panel()->resize(4000, 3000);
    QCOMPARE(host.panel()->size(), QSize(1920, 800));
    host.panel()->resize(1, 1);
    QCOMPARE(host.panel()->size(), QSize(1, 1));
}

// Brings the panel into a known state, sends it a language change and checks that fixed texts are
// restored while texts that show state are kept.
void TestPanelLayout::languageChangeKeepsShownState()
{
    PanelBlocks blocks;
    blocks.addStation(1, "Alpha");
    blocks.addZone(1, "Z1");
    blocks.addZone(2, "Z2");
    blocks.addMessage(1, "T1", "C1");
    PanelHost host(blocks);
    MainForm *panel = host.panel();

    host.selectStations("1", {QStringLiteral("Alpha")});
    host.checkZones({2});
    QCOMPARE(host.widget<QLabel>("lbStationName")->text(), QStringLiteral("Alpha"));
    QCOMPARE(host.widget<QTextEdit>("teInformationEdit")->toPlainText(), QStringLiteral("C1"));
    QCOMPARE(host.widget<QCheckBox>("chk1")->text(), QStringLiteral("Z1"));
    // The label's text here differs from the 1% in the table, so the check after the event would
    // notice if the form's own text had replaced the volume.
    QCOMPARE(host.widget<QLabel>("lbVolume")->text(), QStringLiteral("60%"));
    // These two texts are spoiled on purpose. Without that, the checks after the event would pass
    // even if the panel ignored it.
    host.widget<QPushButton>("btnSelectStation")->setText(QStringLiteral("changed"));
    host.widget<QGroupBox>("grpbBroadcastOpt")->setTitle(QStringLiteral("changed"));

    // sendEvent delivers before it returns and doesn't take ownership, so the event may live on
    // the stack and the results can be checked on the next line.
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(panel, &change);

    // The form's texts come back...
    QCOMPARE(host.widget<QPushButton>("btnSelectStation")->text(), QStringLiteral("车站选择"));
    QCOMPARE(host.widget<QGroupBox>("grpbBroadcastOpt")->title(), QStringLiteral("广播操作"));
    QCOMPARE(panel->windowTitle(), QStringLiteral("Form"));
    // ...but not over what the panel shows of its state: the configured zones
    // keep their names, the others their defaults.
    QCOMPARE(host.widget<QCheckBox>("chk1")->text(), QStringLiteral("Z1"));
    QCOMPARE(host.widget<QCheckBox>("chk2")->text(), QStringLiteral("Z2"));
    // Indexed by box number less one: chk3 takes entry 2, "站厅", and chk8 takes entry 7. The first
    // two entries aren't read, since chk1 and chk2 show configured zones, but they keep the index
    // in step.
    const char *defaults[] = {"上行",   "下行",   "站厅",   "办公",
                              "出入口", "换乘区", "出入口", "换乘区"};
    for (int k = 3; k <= 8; ++k)
        QCOMPARE(host.widget<QCheckBox>(QByteArray("chk" + QByteArray::number(k)))->text(),
                 QString::fromUtf8(defaults[k - 1]));
    QCOMPARE(host.widget<QLabel>("lbStationName")->text(), QStringLiteral("Alpha"));
    QCOMPARE(host.widget<QTextEdit>("teInformationEdit")->toPlainText(), QStringLiteral("C1"));
    QCOMPARE(host.widget<QLabel>("lbVolume")->text(), QStringLiteral("60%"));
    QCOMPARE(host.widget<QLabel>("lbFASTime")->text(), QStringLiteral("180s"));

    // State, visibility, checked states and items stay as they were.
    QCOMPARE(panel->state().stationBits, QByteArray("1"));
    QCOMPARE(panel->state().selectedStationNames, QStringList{QStringLiteral("Alpha")});
    QVERIFY(host.widget<QCheckBox>("chk2")->isChecked());
    // The panel is shown here, so isVisible is meaningful: chk1 has a configured zone and shows,
    // while chk3 has none and stays away.
    QVERIFY(host.widget<QCheckBox>("chk1")->isVisible());
    QVERIFY(!host.widget<QCheckBox>("chk3")->isVisible());
    QVERIFY(host.widget<QLabel>("lbFASTime")->isHidden());
    QCOMPARE(host.widget<QComboBox>("cbxBroadcastNum")->count(), 20);
    QCOMPARE(host.widget<QListWidget>("lwBroadcastText")->count(), 1);
    // Only zone 2 was checked, so the zone byte holds 0x02, bit 1 alone. A lost selection would
    // give 0.
    QCOMPARE(int(panel->state().selectionMask.bytes[PA_SELECTION_MASK_ZONE_BYTE]), 0x02);
}

// Fills the panel with all eight zones, a message, a recording and music, then paints it into a
// picture.
void TestPanelLayout::shownPanelRenders()
{
    PanelBlocks blocks;
    blocks.addStation(1, "Alpha");
    for (int z = 1; z <= 8; ++z)
        blocks.addZone(z, "Zone " + QByteArray::number(z));
    blocks.addMessage(1, "Title", "Content");
    blocks.setPreRecord({PanelBlocks::item(1, "Pre")});
    blocks.setBgMusic({PanelBlocks::item(2, "Music")});
    PanelHost host(blocks);
    // grab paints the widget tree into a pixmap without reading the screen, so other windows can't
    // get into the picture. Its size is in device pixels and matches the panel's 960 by 711 at a
    // pixel ratio of 1.
    const QPixmap picture = host.panel()->grab();
    QCOMPARE(picture.size(), QSize(960, 711));
    // Saving is part of the test, so it fails where /tmp can't be written. The picture stays there
    // afterwards and is overwritten by the next run.
    QVERIFY(picture.save(QStringLiteral("/tmp/panel.png")));
    // The dark blue surface is drawn.
    QCOMPARE(picture.toImage().pixelColor(5, 5), QColor(7, 54, 80));
}

void TestPanelLayout::buttonsRepaintAsAWholePanelPaints()
{
    // A button repainted on its own (a press repaints it at once) must look
    // exactly as when the whole panel is painted: in every state the panel
    // gives it, nothing of what lay there before may show through.
    PanelBlocks blocks;
    blocks.addStation(1, "Alpha");
    blocks.addZone(1, "Zone 1");
    PanelHost host(blocks);
    host.selectStations("1", {QStringLiteral("Alpha")});
    host.checkZones({1});
    QWidget *window = host.container();
    // The screen is read below, so the window has to be on it first; before exposure there is
    // nothing reliable to grab.
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QScreen *screen = QGuiApplication::primaryScreen();
    // Takes the whole container, not just the button, so a stray pixel anywhere in the window
    // counts as a difference.
    const auto shot = [&] { return screen->grabWindow(window->winId()).toImage(); };
    // repaint paints at once, where update would only queue a request, so the shot that follows
    // already shows the result.
    const auto whole = [&] {
        window->repaint();
        return shot();
    };
    const QStringList names = {"btnOpenFAS",         "btnCloseFAS",        "btnOpenMicrophone",
                               "btnCloseMicrophone", "btnOpenPreRecord",   "btnOpenInformation",
                               "btnOpenListen",      "btnCloseListen",     "btnAddInfo",
                               "btnDelectInfo",      "btnSelectRegionAll", "btnSelectStation"};
    for (const QString &name : names) {
        auto *button = host.widget<QPushButton>(name.toLatin1().constData());
        QVERIFY2(button, qPrintable(name));
        // The full repaint also clears what the previous button's pressed look left behind.
        const QImage before = whole();
        button->repaint();
        QVERIFY2(shot() == before, qPrintable(name + QStringLiteral(" at rest")));
        // Pressed and held: its own repaint against the whole panel's.
        button->setDown(true);
        button->repaint();
        const QImage pressed = shot();
        QVERIFY2(whole() == pressed, qPrintable(name + QStringLiteral(" pressed")));
        button->setDown(false);
    }
    // A source on: its start button yellow and disabled, the others disabled.
    host.click("btnOpenMicrophone");
    host.click("btnOpenListen");
    // One reference serves all the buttons, because each repaint must leave the window unchanged
    // and the first difference ends the test.
    const QImage busy = whole();
    for (const QString &name : names) {
        host.widget<QPushButton>(name.toLatin1().constData())->repaint();
        QVERIFY2(shot() == busy, qPrintable(name + QStringLiteral(" while a source is on")));
    }
    // And back at rest.
    host.click("btnCloseMicrophone");
    host.click("btnCloseListen");
    const QImage idle = whole();
    for (const QString &name : names) {
        host.widget<QPushButton>(name.toLatin1().constData())->repaint();
        QVERIFY2(shot() == idle, qPrintable(name + QStringLiteral(" after the source")));
    }
}

// Supplies a main function with the application object that widgets need. As the class with
// Q_OBJECT is declared in a source file, its generated moc code has to be included below it.
QTEST_MAIN(TestPanelLayout)
#include "tst_panellayout.moc"
