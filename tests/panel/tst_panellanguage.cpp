// The panel and its dialogs in Chinese and in English. Switching the language
// while they are open puts the forms' texts into the new language and keeps
// what they show of their state and of the host's data; the English panel
// shows no Chinese but the host's; every text of the forms fits its widget in
// both languages.

#include "panelfixture.h"

#include "core/hosttext.h"
#include "dialogs/caddinfodlg.h"
#include "dialogs/cmymessagedlg.h"
#include "dialogs/stationsel.h"
#include "plugin/panellanguage.h"
#include "util/dwlqconfirmbox.h"
#include "util/dwlqinformationbox.h"
#include "util/dwlqwarningbox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMap>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStyle>
#include <QStyleOption>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTranslator>

#include <cstring>
#include <functional>

using Texts = QMap<QString, QString>;
// Switches the language under live windows and compares what their widgets show before and after.
// snapshot() records the texts and the looks of the named widgets, and compare() accepts only the
// differences a test lists, so anything else that moves is a fault. Other tests collect every text
// to look for Chinese characters, or measure each text against the room the style leaves for it.
// Translator, clock, recorder and hooks are shared by the whole process, so cleanup() resets them
// after each test. The metatype declaration lets a language be a column of test data.
Q_DECLARE_METATYPE(PanelLanguage::Language)

class TestPanelLanguage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void languageNames_data();
    void languageNames();
    void chineseWithoutTranslator();
    void installAndRemove();

    void panelSwitchesAndKeepsState();
    void commandsAfterSwitchCarryShownText();
    void stationDialogSwitchesAndKeepsStations();
    void editorSwitchesAndKeepsTexts_data();
    void editorSwitchesAndKeepsTexts();
    void openConfirmationSwitchesAndKeepsMessage();
    void messageBoxesTranslated();

    void englishPanelShowsNoChinese();
    void englishNoticesAndDialogs();

    void textsFit_data();
    void textsFit();
};

namespace {

// Installs the language and delivers the change before returning, so a caller can take a snapshot
// on the next line. False when the installation fails or current() does not report the language
// asked for.
bool switchTo(PanelLanguage::Language language)
{
    if (!PanelLanguage::install(language))
        return false;
    // The application posts the change to every window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    return PanelLanguage::current() == language;
}

bool hasChinese(const QString &text)
{
    // Looks at single UTF-16 units: 车 (U+8F66) and 。 (U+3002) fall into the first range, ！
    // (U+FF01) into the last. Ideographs outside the basic plane are stored as surrogates and are
    // not matched.
    for (const QChar c : text) {
        const ushort u = c.unicode();
        // CJK radicals to unified ideographs, compatibility ideographs, the
        // full-width forms (！，？) and CJK punctuation (。、).
        if ((u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF)
            || (u >= 0xFF00 && u <= 0xFFEF))
            return true;
    }
    return false;
}

// The text a widget shows: a group box's title, a button's or label's text, an
// editor's plain text, the items of a combo box or list; a window's title.
QString shownText(const QWidget *widget)
{
    if (auto *box = qobject_cast<const QGroupBox *>(widget))
        return box->title();
    // Covers push buttons and check boxes alike, since both derive from QAbstractButton.
    if (auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text();
    if (auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    if (auto *edit = qobject_cast<const QTextEdit *>(widget))
        return edit->toPlainText();
    if (auto *combo = qobject_cast<const QComboBox *>(widget)) {
        // The items are joined into one string, so a changed, added, lost or moved item shows as a
        // different text.
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        return items.join(QLatin1Char('|'));
    }
    if (auto *list = qobject_cast<const QListWidget *>(widget)) {
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items << list->item(i)->text();
        return items.join(QLatin1Char('|'));
    }
    // A widget of another kind gives its window title, which is empty unless one was set; a
    // slider's value is covered by looks().
    return widget->windowTitle();
}

// Everything a widget shows of itself, but the text.
QString looks(const QWidget *widget)
{
    // The style sheet is part of the string, so a state that is shown by styling alone is compared
    // as well.
    QString result = QStringLiteral("visible=%1 enabled=%2 style=%3")
                             .arg(widget->isVisible())
                             .arg(widget->isEnabled())
                             .arg(widget->styleSheet());
    if (auto *button = qobject_cast<const QAbstractButton *>(widget))
        result += QStringLiteral(" checked=%1").arg(button->isChecked());
    // The cache key stands for the pixmap's content: it changes when the label gets another
    // picture, even one of the same size. A label without a picture gives 0.
    if (auto *label = qobject_cast<const QLabel *>(widget))
        result += QStringLiteral(" pixmap=%1").arg(label->pixmap(Qt::ReturnByValue).cacheKey());
    if (auto *combo = qobject_cast<const QComboBox *>(widget))
        result += QStringLiteral(" current=%1").arg(combo->currentIndex());
    if (auto *list = qobject_cast<const QListWidget *>(widget))
        result += QStringLiteral(" current=%1").arg(list->currentRow());
    if (auto *slider = qobject_cast<const QSlider *>(widget))
        result += QStringLiteral(" value=%1").arg(slider->value());
    return result;
}

// Both maps are keyed by object name and filled together, so they hold the same keys.
struct Snapshot
{
    Texts texts;
    Texts looks;
};

// The named widgets of a window (itself included), as they look now.
Snapshot snapshot(QWidget *root)
{
    Snapshot shot;
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *widget : qAsConst(widgets)) {
        // Unnamed widgets have no key to be found by again. Child windows, such as a dialog whose
        // parent is the panel, are left out because they are not part of the form being compared.
        if (widget->objectName().isEmpty() || (widget != root && widget->isWindow()))
            continue;
        shot.texts.insert(widget->objectName(), shownText(widget));
        shot.looks.insert(widget->objectName(), looks(widget));
    }
    return shot;
}

// after must equal before, but for the texts named in changed, which must be
// those given there.
QString compare(const Snapshot &before, const Snapshot &after, const Texts &changed)
{
    // Collects every difference before returning, so one run names all the widgets that went
    // wrong. An empty result means that the snapshots agree.
    QStringList faults;
    // QMap keeps its keys sorted, so the order of the child widgets does not matter here. A
    // snapshot that was never taken is caught here as well, since it has no keys.
    if (before.texts.keys() != after.texts.keys())
        faults << QStringLiteral("other widgets");
    for (auto it = before.texts.cbegin(); it != before.texts.cend(); ++it) {
        // A widget that is not listed in changed falls back to its old text. With btnNo listed as
        // "Cancel" that text is demanded, while an unlisted lbVolume must still read "37%".
        const QString expected = changed.value(it.key(), it.value());
        const QString actual = after.texts.value(it.key());
        if (actual != expected)
            faults << QStringLiteral("%1: '%2', expected '%3'").arg(it.key(), actual, expected);
        // The looks have no list of exceptions: a switch may change texts, but no visibility,
        // check, selection, value, picture or style.
        if (after.looks.value(it.key()) != before.looks.value(it.key()))
            faults << QStringLiteral("%1: %2, was %3")
                              .arg(it.key(), after.looks.value(it.key()),
                                   before.looks.value(it.key()));
    }
    // A name in changed that fits no widget would otherwise go unnoticed, because the loop above
    // visits only the names in the snapshot.
    for (auto it = changed.cbegin(); it != changed.cend(); ++it) {
        if (!before.texts.contains(it.key()))
            faults << QStringLiteral("no widget %1").arg(it.key());
    }
    return faults.join(QLatin1Char('\n'));
}

// The English texts of the panel's form. The zone boxes are those with their
// default texts (boxes 4 to 8 when three zones are configured).
Texts englishPanelTexts()
{
    // Widgets that show the host's data, such as chk1 to chk3, lbStationName and lbVolume, are
    // missing on purpose: compare() then demands that their text stays as it was.
    return {
            {QStringLiteral("MainForm"), QStringLiteral("Form")},
            {QStringLiteral("grpbStaSel"), QStringLiteral("Stations")},
            {QStringLiteral("btnSelectStation"), QStringLiteral("Stations")},
            {QStringLiteral("grpbZoonSel"), QStringLiteral("Zones")},
            {QStringLiteral("btnSelectRegionAll"), QStringLiteral("All zones")},
            {QStringLiteral("chk4"), QStringLiteral("Offices")},
            {QStringLiteral("chk5"), QStringLiteral("Entrances")},
            {QStringLiteral("chk6"), QStringLiteral("Transfer")},
            {QStringLiteral("chk7"), QStringLiteral("Entrances")},
            {QStringLiteral("chk8"), QStringLiteral("Transfer")},
            {QStringLiteral("grpbBroadcastNum"), QStringLiteral("Playback")},
            {QStringLiteral("label_85"), QStringLiteral("Play count")},
            {QStringLiteral("label_86"), QStringLiteral("Volume")},
            {QStringLiteral("btnClearSelect"), QStringLiteral("Clear selection")},
            {QStringLiteral("grpbBroadcastOpt"), QStringLiteral("Broadcast")},
            {QStringLiteral("lbFAS"), QStringLiteral("Fire")},
            {QStringLiteral("label_88"), QStringLiteral("Monitor")},
            {QStringLiteral("label_89"), QStringLiteral("Mic")},
            {QStringLiteral("label_90"), QStringLiteral("Voice")},
            {QStringLiteral("label_91"), QStringLiteral("Music")},
            {QStringLiteral("label_92"), QStringLiteral("Messages")},
            {QStringLiteral("label_93"), QStringLiteral("Message")},
            {QStringLiteral("btnOpenMicrophone"), QStringLiteral("On")},
            {QStringLiteral("btnCloseMicrophone"), QStringLiteral("Off")},
            {QStringLiteral("btnOpenPreRecord"), QStringLiteral("Play")},
            {QStringLiteral("btnClosePreRecord"), QStringLiteral("Stop")},
            {QStringLiteral("btnOpenBGMusic"), QStringLiteral("Play")},
            {QStringLiteral("btnCloseBGMusic"), QStringLiteral("Stop")},
            {QStringLiteral("btnOpenListen"), QStringLiteral("On")},
            {QStringLiteral("btnCloseListen"), QStringLiteral("Off")},
            {QStringLiteral("btnOpenFAS"), QStringLiteral("Play")},
            {QStringLiteral("btnCloseFAS"), QStringLiteral("Stop")},
            {QStringLiteral("btnOpenInformation"), QStringLiteral("Broadcast")},
            {QStringLiteral("btnCloseInformation"), QStringLiteral("Stop")},
            {QStringLiteral("btnAddInfo"), QStringLiteral("Add")},
            {QStringLiteral("btnModifyInfo"), QStringLiteral("Edit")},
            {QStringLiteral("btnDelectInfo"), QStringLiteral("Delete")},
    };
}

// A station with Chinese names, zone 1 named like a default text of the form,
// two messages and both catalogues: a panel in the middle of its work.
void fillChineseStation(PanelBlocks &blocks)
{
    blocks.addStation(1, gb(QStringLiteral("人民广场")));
    blocks.addStation(2, gb(QStringLiteral("东门")));
    blocks.addZone(1, gb(QStringLiteral("上行")));
    blocks.addZone(2, gb(QStringLiteral("站台B")));
    // Only three zones are configured, so boxes 4 to 8 keep the form's own texts, and those have
    // to change with the language.
    blocks.addZone(3, "Z3");
    blocks.addMessage(1, gb(QStringLiteral("运营时间")), gb(QStringLiteral("内容一")));
    blocks.addMessage(2, "T2", gb(QStringLiteral("内容二")));
    blocks.setPreRecord({PanelBlocks::item(1, gb(QStringLiteral("列车进站")))});
    blocks.setBgMusic({PanelBlocks::item(2, "Music A")});
}

// Monitoring and the microphone on, one second of the countdown gone, stations
// and zones chosen, the volume at 37 and the second message shown.
void bringToWork(PanelHost &host, const QStringList &stationNames)
{
    // The test clock must be in place, at 0, before the microphone starts, so that the countdown
    // depends on advance() and not on real time.
    TestClock::install();
    TestClock::set(0);
    host.selectStations("11", stationNames);
    host.checkZones({1, 2});
    host.widget<QSlider>("horizSliderVolume")->setValue(37);
    host.widget<QListWidget>("lwBroadcastText")->setCurrentRow(1);
    host.click("btnOpenListen");
    host.click("btnOpenMicrophone");
    TestClock::advance(1000);
    // The label is refreshed from the event loop, so wait for it. A failure here returns from this
    // helper only, which is why the callers ask QTest::currentTestFailed() before going on.
    QTRY_COMPARE(host.widget<QLabel>("lbMicrophoneTime")->text(), QStringLiteral("179s"));
}

// Why the text of a widget does not fit the room it has, or empty when it fits.
QString misfit(QWidget *widget)
{
    // Applies style and style sheet now. A widget that has not been shown yet may still carry
    // another font, and the metrics below would measure the wrong one.
    widget->ensurePolished();
    const QFontMetrics metrics = widget->fontMetrics();
    QString text;
    QRect room;
    QSize needed;
    // Group boxes, check boxes, push buttons and labels are measured. For any other widget text
    // stays empty, and the function reports that it fits.
    if (auto *box = qobject_cast<QGroupBox *>(widget)) {
        text = box->title();
        QStyleOptionGroupBox option;
        option.initFrom(box);
        // The style works out the title's rectangle from the option and not from the widget, so
        // text, line width and alignment have to be filled in by hand.
        option.text = text;
        option.lineWidth = 1;
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        option.textAlignment = box->alignment();
        const QRect label = box->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                         QStyle::SC_GroupBoxLabel, box);
        // The title's rectangle must lie inside the box and hold the text.
        room = label.intersected(box->rect());
        // TextShowMnemonic measures the text as it is drawn, without the ampersand that marks a
        // shortcut key.
        needed = metrics.size(Qt::TextShowMnemonic, text);
    } else if (auto *check = qobject_cast<QCheckBox *>(widget)) {
        text = check->text();
        QStyleOptionButton option;
        option.initFrom(check);
        option.text = text;
        // The contents rectangle is what the style leaves beside the indicator, so it is narrower
        // than the widget.
        room = check->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, check);
        needed = metrics.size(Qt::TextShowMnemonic, text);
    } else if (auto *button = qobject_cast<QPushButton *>(widget)) {
        text = button->text();
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = text;
        room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        needed = metrics.size(Qt::TextShowMnemonic, text);
    } else if (auto *label = qobject_cast<QLabel *>(widget)) {
        text = label->text();
        room = label->contentsRect();
        // With word wrap the text is broken at the room's width and grows in height, so a message
        // that is too long shows as too tall. Without wrapping it shows as too wide.
        const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
        needed = metrics.boundingRect(room, flags, text).size();
    }
    // Both directions must fit: a text of 60 x 12 in a room of 58 x 14 is reported for its width
    // alone. A widget without text always fits.
    if (text.isEmpty() || (needed.width() <= room.width() && needed.height() <= room.height()))
        return QString();
    return QStringLiteral("%1 '%2' needs %3 x %4, has %5 x %6")
            .arg(widget->objectName(), text)
            .arg(needed.width())
            .arg(needed.height())
            .arg(room.width())
            .arg(room.height());
}

// Checks the descendants of root, not root itself. skip holds object names of widgets to leave
// out, for those whose text does not come from the form.
QStringList misfits(QWidget *root, const QStringList &skip = QStringList())
{
    QStringList result;
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    for (QWidget *widget : qAsConst(widgets)) {
        if (skip.contains(widget->objectName()))
            continue;
        const QString why = misfit(widget);
        if (!why.isEmpty())
            result << why;
    }
    return result;
}

// Every text a window and its widgets show, hidden ones included.
QStringList allTexts(QWidget *root)
{
    QStringList result;
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *widget : qAsConst(widgets)) {
        // shownText() and windowTitle() can give the same string, for instance for a window, which
        // is then listed twice. That does no harm to searches for a text or for Chinese
        // characters.
        for (const QString &text : {shownText(widget), widget->windowTitle(), widget->toolTip(),
                                    widget->statusTip(), widget->whatsThis()}) {
            if (!text.isEmpty())
                result << QStringLiteral("%1: %2").arg(widget->objectName(), text);
        }
    }
    return result;
}

// The entries keep the "name: text" form of allTexts(), so a failure message says which widget
// still shows Chinese.
QStringList chineseTexts(QWidget *root)
{
    QStringList result;
    for (const QString &text : allTexts(root)) {
        if (hasChinese(text))
            result << text;
    }
    return result;
}

// Runs check while the next modal dialog is open, then closes it from its
// title bar.
void whileNextModal(const std::function<void(QWidget *)> &check)
{
    // Returns at once, so it has to be called before the action that opens the dialog: that action
    // blocks in the dialog's event loop, where this timer goes on firing. Each call needs a dialog
    // to follow, because the timer polls until it finds one and would otherwise take the next
    // dialog that opens.
    auto *poll = new QTimer;
    poll->setInterval(5);
    // poll and check are captured by value, since the function has returned by the time the timer
    // fires.
    QObject::connect(poll, &QTimer::timeout, [poll, check] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        // Stopped before check runs, because a check that processes events could otherwise let the
        // timer fire again for the same dialog. The timer is deleted later and not here, as this
        // code runs from its own signal.
        poll->stop();
        poll->deleteLater();
        check(modal);
        // Closing ends the modal run, and the blocked action in the test returns.
        modal->close();
    });
    poll->start();
}

// These are lookup keys for the MainForm context and must equal the texts in the sources character
// for character. translate() returns an unknown key unchanged, so with a wrong one the English
// rows would measure a Chinese text.
const char *const noticeSources[] = {"未选择车站！请先选择车站。", "未选择区域！请先选择区域。",
                                     "是否确定删除此文本播报信息?"};

} // namespace

void TestPanelLanguage::initTestCase()
{
    Q_INIT_RESOURCE(papanel);
    // Without such a font the ideographs would be drawn as replacement boxes, and the measured
    // widths would say nothing about the real texts.
    QVERIFY2(!QFontDatabase().families(QFontDatabase::SimplifiedChinese).isEmpty(),
             "no font for Chinese (scripts/install-deps.sh installs fonts-wqy-microhei)");
}

void TestPanelLanguage::cleanup()
{
    // Runs after every test and every data row, also after a failed one. The posted change is
    // delivered here, so that it does not reach the widgets of the next test.
    PanelLanguage::remove();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    TestClock::uninstall();
    HostRecorder::clear();
    QApplication::setFont(QFont());
    CMyMessageDlg::removeHook();
    StationSel::removeHook();
    CAddInfoDlg::removeHook();
}

void TestPanelLanguage::languageNames_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<PanelLanguage::Language>("language");
    // English is chosen by "en" alone, in either case and with blanks around it. Everything else
    // gives Chinese, the empty name included; a name that merely begins with "en" does not count.
    QTest::newRow("en") << QByteArray("en") << PanelLanguage::English;
    QTest::newRow("EN") << QByteArray("EN") << PanelLanguage::English;
    QTest::newRow("blanks") << QByteArray(" en\n") << PanelLanguage::English;
    QTest::newRow("zh") << QByteArray("zh") << PanelLanguage::Chinese;
    QTest::newRow("empty") << QByteArray() << PanelLanguage::Chinese;
    QTest::newRow("unknown") << QByteArray("fr") << PanelLanguage::Chinese;
    QTest::newRow("locale form") << QByteArray("en_US.UTF-8") << PanelLanguage::Chinese;
    QTest::newRow("longer word") << QByteArray("english") << PanelLanguage::Chinese;
}

void TestPanelLanguage::languageNames()
{
    QFETCH(QByteArray, name);
    QFETCH(PanelLanguage::Language, language);
    QCOMPARE(PanelLanguage::fromName(name), language);
}

void TestPanelLanguage::chineseWithoutTranslator()
{
    // Whatever the locale says, the texts are the ones the sources carry.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Rests on cleanup(), which has removed the translator of any test that ran before.
    QCOMPARE(PanelLanguage::current(), PanelLanguage::Chinese);
    PanelBlocks blocks;
    PanelHost host(blocks);
    QCOMPARE(host.widget<QPushButton>("btnSelectStation")->text(), QStringLiteral("车站选择"));
    // The default locale belongs to the whole process, so it is put back for the tests that
    // follow.
    QLocale::setDefault(QLocale::system());
}

void TestPanelLanguage::installAndRemove()
{
    // A translator of the host's own, installed before ours.
    class HostTranslator : public QTranslator
    {
    public:
        QString translate(const char *context, const char *source, const char *, int) const override
        {
            if (qstrcmp(context, "HostWindow") == 0 && qstrcmp(source, "Close") == 0)
                return QStringLiteral("Schließen");
            // A null string tells Qt that this translator does not know the text, and the search
            // goes on to the next one. Any other result would hide the panel's translations.
            return QString();
        }
        // A QTranslator that has loaded no file counts as empty, and installTranslator() refuses
        // an empty one. This one answers from code, so it has to say that it is not empty.
        bool isEmpty() const override { return false; }
    } hostTranslator;
    QVERIFY(QCoreApplication::installTranslator(&hostTranslator));

    // Looks the text up anew at each call, so it shows which translators are installed at that
    // moment.
    const auto mainForm = [] { return QCoreApplication::translate("MainForm", "车站选择"); };
    QVERIFY(PanelLanguage::install(PanelLanguage::English));
    QCOMPARE(PanelLanguage::current(), PanelLanguage::English);
    QCOMPARE(mainForm(), QStringLiteral("Stations"));
    QCOMPARE(QCoreApplication::translate("HostWindow", "Close"), QStringLiteral("Schließen"));
    // Installing again replaces the translator; it does not stack a second one.
    QVERIFY(PanelLanguage::install(PanelLanguage::English));
    QCOMPARE(mainForm(), QStringLiteral("Stations"));

    QVERIFY(PanelLanguage::install(PanelLanguage::Chinese));
    QCOMPARE(PanelLanguage::current(), PanelLanguage::Chinese);
    // Had the second installation stacked another English translator, one would be left after the
    // change to Chinese, and this would still read "Stations".
    QCOMPARE(mainForm(), QStringLiteral("车站选择"));
    QCOMPARE(QCoreApplication::translate("HostWindow", "Close"), QStringLiteral("Schließen"));

    QVERIFY(PanelLanguage::install(PanelLanguage::English));
    // The second call finds nothing left to remove; it must do no harm and must leave the host's
    // translator in place.
    PanelLanguage::remove();
    PanelLanguage::remove();
    QCOMPARE(mainForm(), QStringLiteral("车站选择"));
    QCOMPARE(QCoreApplication::translate("HostWindow", "Close"), QStringLiteral("Schließen"));
    QCoreApplication::removeTranslator(&hostTranslator);
}

void TestPanelLanguage::panelSwitchesAndKeepsState()
{
    PanelBlocks blocks;
    fillChineseStation(blocks);
    PanelHost host(blocks);
    bringToWork(host, {QStringLiteral("东门"), QStringLiteral("人民广场")});
    // A QTRY_COMPARE that fails inside bringToWork() leaves only that helper, so the test has to
    // stop here itself.
    if (QTest::currentTestFailed())
        return;
    MainForm *panel = host.panel();
    const Snapshot chinese = snapshot(panel);
    // bringToWork() was given 东门 first; the label lists the names the other way round, the first
    // station in front.
    QCOMPARE(chinese.texts.value(QStringLiteral("lbStationName")),
             QStringLiteral("人民广场, 东门"));
    QCOMPARE(chinese.texts.value(QStringLiteral("lbVolume")), QStringLiteral("37%"));
    QCOMPARE(chinese.texts.value(QStringLiteral("chk1")), QStringLiteral("上行"));
    QCOMPARE(chinese.texts.value(QStringLiteral("teInformationEdit")), QStringLiteral("内容二"));

    QVERIFY(switchTo(PanelLanguage::English));
    // The form in English; the station, zone, catalogue and message names,
    // the volume, the countdown, every check, enabled state and style as they
    // were. Zone 1's name is the host's even where it reads like a default.
    QString faults = compare(chinese, snapshot(panel), englishPanelTexts());
    QVERIFY2(faults.isEmpty(), qPrintable(faults));

    QVERIFY(switchTo(PanelLanguage::Chinese));
    // Compared with the first snapshot and with no exceptions: after the round trip every text and
    // look must be back as it was.
    faults = compare(chinese, snapshot(panel), Texts());
    QVERIFY2(faults.isEmpty(), qPrintable(faults));
    // The switches must leave the running work alone as well as its display: both sources still
    // on, and the countdown at 179, since the test clock has not moved again.
    QVERIFY(panel->state().broadcasting);
    QVERIFY(panel->state().listening);
    QCOMPARE(panel->state().remainingSeconds, 179);
}

void TestPanelLanguage::commandsAfterSwitchCarryShownText()
{
    PanelBlocks blocks;
    fillChineseStation(blocks);
    PanelHost host(blocks);
    bringToWork(host, {QStringLiteral("东门"), QStringLiteral("人民广场")});
    if (QTest::currentTestFailed())
        return;
    QVERIFY(switchTo(PanelLanguage::English));

    // Drops the start commands that bringToWork() caused, so that just the two stops are counted.
    HostRecorder::clear();
    host.click("btnCloseMicrophone");
    host.click("btnCloseListen");
    const QList<HostCall> calls = HostRecorder::commands();
    QCOMPARE(calls.size(), 2);
    for (const HostCall &call : calls) {
        QCOMPARE(call.kind, HostCall::Stop);
        // The message shown, the zones and stations chosen before the switch.
        QCOMPARE(HostText::bytes(call.command.text, int(sizeof call.command.text)),
                 gb(QStringLiteral("内容二")));
        // Zones 1 and 2 are bits 0 and 1, which gives 0x03. The station bits "11" are 3 in
        // hexadecimal.
        QCOMPARE(call.command.zoneBits, 0x03);
        QCOMPARE(QByteArray(call.command.stationHex), QByteArray("3"));
    }
    // The calls are recorded in the order of the clicks, the microphone first.
    QCOMPARE(calls.at(0).command.type, int(PA_CMD_MICROPHONE));
    QCOMPARE(calls.at(1).command.type, int(PA_CMD_MONITOR));
}

void TestPanelLanguage::stationDialogSwitchesAndKeepsStations()
{
    PanelBlocks blocks;
    blocks.addStation(1, gb(QStringLiteral("人民广场")));
    blocks.addStation(2, gb(QStringLiteral("全选"))); // a station named like a button
    blocks.addStation(3, "Gamma");
    PanelHost host(blocks);
    StationSel dialog(PanelConfig::readStations(blocks.stations()), nullptr, host.panel());
    // show() and not exec(), so the test itself goes on and can switch the language while the
    // dialog is open.
    dialog.show();
    // Station 2 is ticked, then all three, then station 1 is taken out again. Stations 2 and 3
    // stay chosen, a mixed state that a form set up anew would lose.
    dialog.on_clicked_chkStation(1);
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("btnSelectStationAll")),
                      Qt::LeftButton);
    dialog.on_clicked_chkStation(0);
    const Snapshot chinese = snapshot(&dialog);
    QCOMPARE(chinese.texts.value(QStringLiteral("StationSel")), QStringLiteral("车站选择"));

    QVERIFY(switchTo(PanelLanguage::English));
    // No station name is listed, so a named widget that shows one would have to keep it.
    const Texts english = {
            {QStringLiteral("StationSel"), QStringLiteral("Select stations")},
            {QStringLiteral("label"), QStringLiteral("Stations")},
            {QStringLiteral("btnSelectStationAll"), QStringLiteral("Select all")},
            {QStringLiteral("btnClearStationSelAll"), QStringLiteral("Clear all")},
            {QStringLiteral("btnConfirm"), QStringLiteral("OK")},
            {QStringLiteral("btnCancel"), QStringLiteral("Cancel")},
    };
    QString faults = compare(chinese, snapshot(&dialog), english);
    QVERIFY2(faults.isEmpty(), qPrintable(faults));
    // Reads the boxes' texts directly. The station called 全选 must keep its name although the
    // button with the same text has become "Select all".
    QStringList names;
    for (QCheckBox *box : dialog.findChildren<QCheckBox *>())
        names << box->text();
    QCOMPARE(names,
             QStringList({QStringLiteral("人民广场"), QStringLiteral("全选"),
                          QStringLiteral("Gamma")}));

    QVERIFY(switchTo(PanelLanguage::Chinese));
    faults = compare(chinese, snapshot(&dialog), Texts());
    QVERIFY2(faults.isEmpty(), qPrintable(faults));

    // What it reports is unchanged by the switches.
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("btnConfirm")),
                      Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The highest station stands first: "110" is station 3 on, 2 on, 1 off. The names follow the
    // same order, Gamma before 全选.
    QCOMPARE(dialog.selection().stationBits, QByteArray("110"));
    QCOMPARE(dialog.selection().names,
             QStringList({QStringLiteral("Gamma"), QStringLiteral("全选")}));
}

void TestPanelLanguage::editorSwitchesAndKeepsTexts_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("chineseTitle");
    QTest::addColumn<QString>("englishTitle");
    // The row's number is handed to the dialog as its mode and decides which title it shows.
    QTest::newRow("add") << 0 << QStringLiteral("新增信息") << QStringLiteral("New message");
    QTest::newRow("modify") << 1 << QStringLiteral("修改信息") << QStringLiteral("Edit message");
}

void TestPanelLanguage::editorSwitchesAndKeepsTexts()
{
    QFETCH(int, mode);
    QFETCH(QString, chineseTitle);
    QFETCH(QString, englishTitle);
    PanelBlocks blocks;
    PanelHost host(blocks);
    CAddInfoDlg dialog(QStringLiteral("确定"), QStringLiteral("运营时间内容"), nullptr, mode,
                       host.panel());
    dialog.show();
    auto *title = dialog.findChild<QTextEdit *>(QStringLiteral("textEdit_title"));
    auto *content = dialog.findChild<QTextEdit *>(QStringLiteral("textEdit_content"));
    // Typed but not confirmed, so this text exists only in the open editor and has to survive both
    // switches.
    QTest::keyClicks(content, QStringLiteral("Z"));
    const Snapshot chinese = snapshot(&dialog);
    QCOMPARE(chinese.texts.value(QStringLiteral("CAddInfoDlg")), chineseTitle);

    QVERIFY(switchTo(PanelLanguage::English));
    const Texts english = {
            {QStringLiteral("CAddInfoDlg"), englishTitle},
            {QStringLiteral("label_addTitle"), QStringLiteral("Title of the text message:")},
            {QStringLiteral("label_2"), QStringLiteral("Text of the message:")},
            {QStringLiteral("btn_OK"), QStringLiteral("OK")},
            {QStringLiteral("btn_cancle"), QStringLiteral("Cancel")},
    };
    QString faults = compare(chinese, snapshot(&dialog), english);
    QVERIFY2(faults.isEmpty(), qPrintable(faults));
    if (mode == 1) {
        // The stored title reads like a text of the form; it is the host's.
        QCOMPARE(title->toPlainText(), QStringLiteral("确定"));
        // The Z stands in front because the cursor was still at the start of the content when it
        // was typed.
        QCOMPARE(content->toPlainText(), QStringLiteral("Z运营时间内容"));
    }

    QVERIFY(switchTo(PanelLanguage::Chinese));
    faults = compare(chinese, snapshot(&dialog), Texts());
    QVERIFY2(faults.isEmpty(), qPrintable(faults));
}

void TestPanelLanguage::openConfirmationSwitchesAndKeepsMessage()
{
    PanelBlocks blocks;
    PanelHost host(blocks);
    // The guarded pointer turns null if the dialog is deleted during its run; the check after
    // showQuestion() relies on that, and so does the delete at the end.
    QPointer<CMyMessageDlg> dialog = new CMyMessageDlg(nullptr, host.panel(), QStringLiteral("PA"),
                                                       QStringLiteral("东门: 是否确定?"));
    Snapshot chinese;
    Snapshot english;
    Snapshot back;
    // showQuestion() holds this function until the dialog closes, so all three snapshots are taken
    // from a timer inside its event loop.
    QTimer::singleShot(0, dialog.data(), [&] {
        chinese = snapshot(dialog);
        // If the switch fails the snapshot stays empty, and compare() reports it below as "other
        // widgets".
        if (switchTo(PanelLanguage::English))
            english = snapshot(dialog);
        if (switchTo(PanelLanguage::Chinese))
            back = snapshot(dialog);
        // Ends the modal run; without it showQuestion() would not return.
        dialog->on_closeDlg();
    });
    dialog->showQuestion();
    QVERIFY(dialog);
    QCOMPARE(chinese.texts.value(QStringLiteral("labelContent")),
             QStringLiteral("东门: 是否确定?"));
    // The icon, the caller's title and message stay; the buttons change.
    const Texts changed = {
            {QStringLiteral("btnYes"), QStringLiteral("OK")},
            {QStringLiteral("btnNo"), QStringLiteral("Cancel")},
    };
    QString faults = compare(chinese, english, changed);
    QVERIFY2(faults.isEmpty(), qPrintable(faults));
    faults = compare(chinese, back, Texts());
    QVERIFY2(faults.isEmpty(), qPrintable(faults));
    delete dialog;
}

void TestPanelLanguage::messageBoxesTranslated()
{
    const auto buttonTexts = [](QMessageBox *box) {
        QStringList texts;
        for (QAbstractButton *button : box->buttons())
            texts << button->text();
        return texts;
    };

    {
        // These boxes live in a block of their own and are gone before the switch. The test builds
        // new ones afterwards, so it covers the texts a box gets when it is created, not a change
        // while it is open.
        DWLQWarningBox warning;
        DWLQInformationBox information;
        DWLQConfirmBox confirm;
        QCOMPARE(warning.windowTitle(), QStringLiteral("警告"));
        QCOMPARE(information.windowTitle(), QStringLiteral("提 示"));
        QCOMPARE(confirm.windowTitle(), QStringLiteral("提示"));
        QCOMPARE(buttonTexts(&confirm),
                 QStringList({QStringLiteral("  确  定  "), QStringLiteral("  取  消  ")}));
    }
    QVERIFY(switchTo(PanelLanguage::English));
    DWLQWarningBox warning;
    DWLQInformationBox information;
    DWLQConfirmBox confirm;
    QCOMPARE(warning.windowTitle(), QStringLiteral("Warning"));
    QCOMPARE(information.windowTitle(), QStringLiteral("Notice"));
    QCOMPARE(confirm.windowTitle(), QStringLiteral("Notice"));
    QCOMPARE(buttonTexts(&warning), QStringList({QStringLiteral("OK")}));
    QCOMPARE(buttonTexts(&information), QStringList({QStringLiteral("OK")}));
    QCOMPARE(buttonTexts(&confirm), QStringList({QStringLiteral("OK"), QStringLiteral("Cancel")}));
}

void TestPanelLanguage::englishPanelShowsNoChinese()
{
    // The language is set before the panel exists, so this covers a form built in English, where
    // panelSwitchesAndKeepsState() covers one that is changed later.
    QVERIFY(switchTo(PanelLanguage::English));
    PanelBlocks blocks;
    blocks.addStation(1, "Alpha");
    blocks.addStation(2, "Beta");
    blocks.addZone(1, "Platform 1");
    blocks.addZone(2, "Platform 2");
    blocks.addMessage(1, "Hours", "Open from six to eleven.");
    blocks.setPreRecord({PanelBlocks::item(1, "Train arriving")});
    blocks.setBgMusic({PanelBlocks::item(2, "Music A")});
    PanelHost host(blocks);
    bringToWork(host, {QStringLiteral("Beta"), QStringLiteral("Alpha")});
    if (QTest::currentTestFailed())
        return;
    // With host data in plain ASCII, nothing Chinese is left anywhere, not
    // even in the hidden zone boxes and time labels.
    const QStringList chinese = chineseTexts(host.panel());
    QVERIFY2(chinese.isEmpty(), qPrintable(chinese.join(QLatin1Char('\n'))));
    // Guards the check above: had allTexts() collected nothing, the list of Chinese texts would be
    // empty as well.
    QVERIFY(allTexts(host.panel()).contains(QStringLiteral("btnOpenMicrophone: On")));
}

void TestPanelLanguage::englishNoticesAndDialogs()
{
    QVERIFY(switchTo(PanelLanguage::English));
    PanelBlocks blocks;
    blocks.addStation(1, "Alpha");
    blocks.addZone(1, "Platform 1");
    blocks.addMessage(1, "Hours", "Open from six to eleven.");
    PanelHost host(blocks);

    // The notices and the question of the panel.
    QStringList seen;
    // Chinese texts go into the same list as the message. The comparison below expects exactly the
    // three messages, so a single Chinese text would appear as an extra entry and fail it.
    const auto collect = [&seen](QWidget *modal) {
        seen << chineseTexts(modal);
        if (auto *label = modal->findChild<QLabel *>(QStringLiteral("labelContent")))
            seen << label->text();
    };
    // Armed before the click, because the click does not return until the notice has been closed.
    whileNextModal(collect);
    host.click("btnOpenFAS"); // no station
    // With a station chosen the same button gets one step further, to the notice about the zone.
    host.selectStations("1", {QStringLiteral("Alpha")});
    whileNextModal(collect);
    host.click("btnOpenFAS"); // no zone
    whileNextModal(collect);
    host.click("btnDelectInfo");
    QCOMPARE(seen,
             QStringList({QStringLiteral("No station selected. Select a station first."),
                          QStringLiteral("No zone selected. Select a zone first."),
                          QStringLiteral("Delete this text message?")}));

    // The dialogs, with the host's names in ASCII.
    StationSel stations(PanelConfig::readStations(blocks.stations()), nullptr, host.panel());
    // The texts are in place once a dialog is constructed, so none of the three has to be shown to
    // be read.
    QStringList chinese = chineseTexts(&stations);
    CAddInfoDlg adding(QString(), QString(), nullptr, 0, host.panel());
    chinese << chineseTexts(&adding);
    CAddInfoDlg modifying(QStringLiteral("Hours"), QStringLiteral("Open"), nullptr, 1,
                          host.panel());
    chinese << chineseTexts(&modifying);
    QVERIFY2(chinese.isEmpty(), qPrintable(chinese.join(QLatin1Char('\n'))));

    // The editor's refusal of a blank title.
    QString refusal;
    // The editor was opened with an empty title, so its OK button brings up a modal notice. The
    // notice's texts are copied out here, while it is still open.
    whileNextModal([&](QWidget *modal) {
        refusal = QStringList(allTexts(modal)).join(QLatin1Char('\n'));
    });
    adding.findChild<QPushButton *>(QStringLiteral("btn_OK"))->click();
    QVERIFY2(!hasChinese(refusal), qPrintable(refusal));
    QVERIFY2(refusal.contains(QStringLiteral("The title must not be empty.")), qPrintable(refusal));
    // The notice's own "Notice" must be in English too, not just its message.
    QVERIFY2(refusal.contains(QStringLiteral("Notice")), qPrintable(refusal));
}

void TestPanelLanguage::textsFit_data()
{
    // A size of 9 points is 9 × dpi / 72 pixels: 12 at 96 dots per inch, 12.5 and so 13 at 100, 15
    // at 120, 18 at 144 and 24 at 192. Five sizes, two families and two languages make 20 rows.
    QTest::addColumn<PanelLanguage::Language>("language");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixels");
    // The application's font, which the host or the toolkit chooses: the
    // usual 9 points at 96, 100 (what an X server gives when it knows no
    // better, Xvfb's), 120, 144 and 192 dots per inch. The forms keep the
    // 12 pixels their fixed geometry is laid out for whatever the
    // application's size, so every text fits at each. "Sans Serif" is the
    // X11 default (DejaVu Sans with the Chinese font for the ideographs); the
    // Chinese font alone has Latin letters of its own. The test also runs
    // under the toolkit's scale factors 1.25, 1.5 and 2 (tests/panel).
    for (const int pixels : {12, 13, 15, 18, 24}) {
        for (const QString &family :
             {QStringLiteral("Sans Serif"), QStringLiteral("WenQuanYi Micro Hei")}) {
            const QString size = QStringLiteral(", %1 px").arg(pixels);
            // The row name carries language, family and size, so a failure can be repeated by
            // running that row alone.
            QTest::newRow(qPrintable(QStringLiteral("Chinese, ") + family + size))
                    << PanelLanguage::Chinese << family << pixels;
            QTest::newRow(qPrintable(QStringLiteral("English, ") + family + size))
                    << PanelLanguage::English << family << pixels;
        }
    }
}

void TestPanelLanguage::textsFit()
{
    QFETCH(PanelLanguage::Language, language);
    QFETCH(QString, family);
    QFETCH(int, pixels);
    QFont font(family);
    font.setPixelSize(pixels);
    // Set before any widget is built, so that the panel and the dialogs start out with this font,
    // as they would in a host that uses it.
    QApplication::setFont(font);
    QVERIFY(switchTo(language));

    // No zones: the zone boxes show the form's texts.
    PanelBlocks blocks;
    PanelHost host(blocks);
    QStringList faults;
    // The station label is left out because its text comes from the stations chosen and not from
    // the form.
    faults << misfits(host.panel(), {QStringLiteral("lbStationName")});

    StationSel stations(PanelConfig::readStations(blocks.stations()), nullptr, host.panel());
    // Shown first, so that the geometry is settled before the room for each text is measured.
    stations.show();
    faults << misfits(&stations);
    // Both modes are measured, since the editor sets some of its texts according to the mode.
    for (int mode : {0, 1}) {
        CAddInfoDlg editor(QStringLiteral("T"), QStringLiteral("C"), nullptr, mode, host.panel());
        editor.show();
        faults << misfits(&editor,
                          {QStringLiteral("textEdit_title"), QStringLiteral("textEdit_content")});
    }
    // The messages differ in length and share one dialog, so each has to be measured in it. They
    // are translated here, after switchTo(), so each row measures its own language.
    for (const char *source : noticeSources) {
        CMyMessageDlg notice(nullptr, host.panel(), QStringLiteral("PA"),
                             QCoreApplication::translate("MainForm", source));
        notice.show();
        faults << misfits(&notice);
    }
    // The faults of all the windows are gathered first, so one run lists every text that is too
    // large and by how much.
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

// As the class is defined in a .cpp file, its moc output has to be compiled in here, after the
// definition.
QTEST_MAIN(TestPanelLanguage)
#include "tst_panellanguage.moc"
