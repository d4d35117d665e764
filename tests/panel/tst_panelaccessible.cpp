// What assistive technology reads of the panel and its dialogs, through the
// toolkit's accessibility interfaces in the process: every control's name and
// role, in both languages.

#include "panelfixture.h"

#include "dialogs/caddinfodlg.h"
#include "plugin/panellanguage.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QtTest>

// QVariant carries the columns of a data table, so a type used in addColumn and QFETCH has to be
// known to the meta-type system first.
Q_DECLARE_METATYPE(PanelLanguage::Language)
Q_DECLARE_METATYPE(QAccessible::Role)

class TestPanelAccessible : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void controlNamed_data();
    void controlNamed();
    void buttonsNamedByText_data();
    void buttonsNamedByText();
    void namesFollowLanguageChange();
    void editorFieldsNamed_data();
    void editorFieldsNamed();
};

namespace {

// Changes the language and reports success only if that language is also the current one
// afterwards. A false result ends the calling test at its QVERIFY, before any name is compared.
bool switchTo(PanelLanguage::Language language)
{
    if (!PanelLanguage::install(language))
        return false;
    // The toolkit posts the language change to the top-level widgets instead of sending it.
    // Delivering it here lets a panel that is already open take its new texts before the caller
    // reads them; namesFollowLanguageChange depends on this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    return PanelLanguage::current() == language;
}

// Puts at least one entry into every catalogue used here, so that the combo boxes have a current
// item, which controlNamed compares with the name that is read out.
void fillBlocks(PanelBlocks &blocks)
{
    blocks.addStation(1, "S1");
    for (int k = 1; k <= 8; ++k)
        blocks.addZone(k, "Z" + QByteArray::number(k));
    blocks.setPreRecord({PanelBlocks::item(1, "P1")});
    blocks.setBgMusic({PanelBlocks::item(1, "M1")});
    blocks.addMessage(1, "T1", "C1");
}

// Asks the toolkit for the name as a screen reader would get it, not for the widget's property. A
// widget without an interface gives a marker text, so a failed comparison tells a missing
// interface from an empty name.
QString nameOf(QWidget *widget)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
    return iface ? iface->text(QAccessible::Name) : QStringLiteral("<no interface>");
}

// NoRole stands for a missing interface and differs from each role the tests expect, so the
// comparison fails without a null pointer being followed.
QAccessible::Role roleOf(QWidget *widget)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
    return iface ? iface->role() : QAccessible::NoRole;
}

} // namespace

void TestPanelAccessible::initTestCase()
{
    // Resources linked in from a static library may not register themselves, so this is done once
    // before the first panel is built.
    Q_INIT_RESOURCE(papanel);
}

void TestPanelAccessible::cleanupTestCase()
{
    // The tests leave the last language installed when they end; it is taken out once, after the
    // last of them.
    PanelLanguage::remove();
}

void TestPanelAccessible::controlNamed_data()
{
    QTest::addColumn<PanelLanguage::Language>("language");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("accessibleName");

    // Each entry gives two test rows, one per language, so the six controls make twelve. The
    // Chinese texts are plain UTF-8 bytes here and become strings through fromUtf8 below.
    const struct
    {
        const char *name;
        QAccessible::Role role;
        const char *chinese;
        const char *english;
    } rows[] = {
            {"horizSliderVolume", QAccessible::Slider, "音量调节", "Volume"},
            {"cbxBroadcastNum", QAccessible::ComboBox, "播放次数", "Play count"},
            {"cbxPreRecord", QAccessible::ComboBox, "预录语音", "Voice"},
            {"cbxBGMusic", QAccessible::ComboBox, "背景音乐", "Music"},
            {"lwBroadcastText", QAccessible::List, "文本播报选择", "Messages"},
            {"teInformationEdit", QAccessible::EditableText, "信息编辑", "Message"},
    };
    for (const auto &row : rows) {
        QTest::addRow("zh %s", row.name)
                << PanelLanguage::Chinese << row.name << row.role << QString::fromUtf8(row.chinese);
        QTest::addRow("en %s", row.name)
                << PanelLanguage::English << row.name << row.role << QString::fromUtf8(row.english);
    }
}

void TestPanelAccessible::controlNamed()
{
    QFETCH(PanelLanguage::Language, language);
    QFETCH(QString, name);
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, accessibleName);
    // The language is set before the panel is built, so this test covers texts set at
    // construction. The change under an open panel is tested in namesFollowLanguageChange.
    QVERIFY(switchTo(language));

    PanelBlocks blocks;
    fillBlocks(blocks);
    PanelHost host(blocks);
    QWidget *control = host.widget<QWidget>(name.toLatin1());
    QVERIFY(control);
    QCOMPARE(roleOf(control), role);
    // The property is checked for every control, the combo boxes included, because the name their
    // interface reports below is the current item and would not show a missing property.
    QCOMPARE(control->accessibleName(), accessibleName);
    // A combo box on Linux is read by its current item, as the toolkit has
    // it; what it is for comes from the label it is labelled by.
    if (role == QAccessible::ComboBox)
        QCOMPARE(nameOf(control), static_cast<QComboBox *>(control)->currentText());
    else
        QCOMPARE(nameOf(control), accessibleName);
    // Its label is among what it is labelled by (with its group box); the
    // toolkit's list reports no such relations, its own name says it.
    if (role == QAccessible::List)
        return;
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(control);
    QStringList labels;
    // Each relation is a pair of the related object's interface and the kind of relation; only the
    // first half is needed to read the label's name.
    for (const auto &relation : iface->relations(QAccessible::Label))
        labels << relation.first->text(QAccessible::Name);
    QVERIFY2(labels.contains(accessibleName), qPrintable(labels.join(QLatin1String(", "))));
}

void TestPanelAccessible::buttonsNamedByText_data()
{
    QTest::addColumn<PanelLanguage::Language>("language");
    QTest::newRow("zh") << PanelLanguage::Chinese;
    QTest::newRow("en") << PanelLanguage::English;
}

// The buttons and check boxes are read by their visible texts.
void TestPanelAccessible::buttonsNamedByText()
{
    QFETCH(PanelLanguage::Language, language);
    QVERIFY(switchTo(language));
    PanelBlocks blocks;
    fillBlocks(blocks);
    PanelHost host(blocks);
    const QList<QAbstractButton *> buttons = host.panel()->findChildren<QAbstractButton *>();
    // The exact number also keeps the loop below from passing on an empty list. A button added to
    // or taken from the panel has to be counted here.
    QCOMPARE(buttons.size(), 26); // 18 push buttons, 8 zone boxes
    for (QAbstractButton *button : buttons) {
        // Without this check a button with no text and no name would pass the next comparison,
        // since both sides would be empty.
        QVERIFY2(!button->text().isEmpty(), qPrintable(button->objectName()));
        QCOMPARE(nameOf(button), button->text());
        const QAccessible::Role role =
                qobject_cast<QCheckBox *>(button) ? QAccessible::CheckBox : QAccessible::Button;
        QCOMPARE(roleOf(button), role);
    }
}

// One panel lives through both changes and the slider is looked up once, so the names must change
// on the existing widget. Going back to Chinese shows that the first language is restored as well.
void TestPanelAccessible::namesFollowLanguageChange()
{
    QVERIFY(switchTo(PanelLanguage::Chinese));
    PanelBlocks blocks;
    fillBlocks(blocks);
    PanelHost host(blocks);
    QWidget *slider = host.widget<QWidget>("horizSliderVolume");
    QCOMPARE(nameOf(slider), QStringLiteral("音量调节"));
    QVERIFY(switchTo(PanelLanguage::English));
    QCOMPARE(nameOf(slider), QStringLiteral("Volume"));
    QVERIFY(switchTo(PanelLanguage::Chinese));
    QCOMPARE(nameOf(slider), QStringLiteral("音量调节"));
}

// The title and content fields in both languages: four rows, each with the full sentence that
// names the field.
void TestPanelAccessible::editorFieldsNamed_data()
{
    QTest::addColumn<PanelLanguage::Language>("language");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("accessibleName");
    QTest::newRow("zh title") << PanelLanguage::Chinese << "textEdit_title"
                              << QStringLiteral("请输入文本播报标题");
    QTest::newRow("zh content") << PanelLanguage::Chinese << "textEdit_content"
                                << QStringLiteral("请输入信息内容");
    QTest::newRow("en title") << PanelLanguage::English << "textEdit_title"
                              << QStringLiteral("Title of the text message:");
    QTest::newRow("en content") << PanelLanguage::English << "textEdit_content"
                                << QStringLiteral("Text of the message:");
}

void TestPanelAccessible::editorFieldsNamed()
{
    QFETCH(PanelLanguage::Language, language);
    QFETCH(QString, name);
    QFETCH(QString, accessibleName);
    QVERIFY(switchTo(language));
    // The editor is built directly on a bare parent widget; no panel or data blocks are needed to
    // read its fields.
    QWidget parent;
    CAddInfoDlg dialog(QString(), QString(), nullptr, 0, &parent);
    QWidget *field = dialog.findChild<QWidget *>(name);
    QVERIFY(field);
    QCOMPARE(roleOf(field), QAccessible::EditableText);
    QCOMPARE(nameOf(field), accessibleName);
    // The hook is handled through the class, not through this dialog object, so it is taken away
    // by hand before the next row builds another editor.
    CAddInfoDlg::removeHook();
}

QTEST_MAIN(TestPanelAccessible)
#include "tst_panelaccessible.moc"
