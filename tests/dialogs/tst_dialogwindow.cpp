#include "dialogs/caddinfodlg.h"
#include "dialogs/cmymessagedlg.h"
#include "dialogs/stationsel.h"

#include "fakepanel.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QStringList>
#include <QWindow>
#include <QtTest>

#include <cstring>
#include <functional>
#include <memory>

// The dialogs' own windows: in a panel embedded in a host window they open
// without warnings and stay transient for the host's window, and they write
// nothing to the host's log but the "installHook" debug line.

namespace {

QStringList &logged()
{
    static QStringList lines;
    return lines;
}

void recordMessage(QtMsgType, const QMessageLogContext &, const QString &text)
{
    logged().append(text);
}

// The log less the debug line the station and confirmation dialogs owe and
// the notices of the offscreen platform the tests run on, which cannot place
// one native window into another.
QStringList unexpectedLines()
{
    QStringList lines = logged();
    lines.removeAll(QStringLiteral("installHook"));
    lines.removeAll(QStringLiteral("This plugin does not support setParent!"));
    lines.removeAll(QStringLiteral("This plugin does not support propagateSizeHints()"));
    return lines;
}

using DialogFactory = std::function<QDialog *(QWidget *panel)>;

StationConfigBlock &stationBlock()
{
    static StationConfigBlock block;
    std::memset(&block, 0, sizeof block);
    block.stationCount = 4;
    for (int i = 0; i < block.stationCount; ++i) {
        block.stations[i].stationNo = i + 1;
        std::strcpy(block.stations[i].name, "S");
    }
    return block;
}

} // namespace

Q_DECLARE_METATYPE(DialogFactory)

class TestDialogWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void embeddedPanel_data();
    void embeddedPanel();
    void topLevelPanel_data();
    void topLevelPanel();
    void windowFlags_data();
    void windowFlags();

private:
    void addDialogRows();
    QtMessageHandler before = nullptr;
};

void TestDialogWindow::initTestCase()
{
    Q_INIT_RESOURCE(papanel);
}

void TestDialogWindow::init()
{
    logged().clear();
    before = qInstallMessageHandler(&recordMessage);
}

void TestDialogWindow::cleanup()
{
    qInstallMessageHandler(before);
}

void TestDialogWindow::addDialogRows()
{
    QTest::addColumn<DialogFactory>("factory");
    const QPoint cursor(100, 100);
    QTest::newRow("station dialog") << DialogFactory([cursor](QWidget *panel) -> QDialog * {
        return new StationSel(PanelConfig::readStations(stationBlock()), &cursor, panel);
    });
    QTest::newRow("confirmation dialog") << DialogFactory([cursor](QWidget *panel) -> QDialog * {
        return new CMyMessageDlg(&cursor, panel, QStringLiteral("PA"), QStringLiteral("text"));
    });
    QTest::newRow("message editor") << DialogFactory([cursor](QWidget *panel) -> QDialog * {
        return new CAddInfoDlg(QString(), QString(), &cursor, 0, panel);
    });
}

void TestDialogWindow::embeddedPanel_data()
{
    addDialogRows();
}

// The panel's container has a native window that is a child of the host's
// window, as QWinWidget makes it where it can embed.
void TestDialogWindow::embeddedPanel()
{
    QFETCH(DialogFactory, factory);
    QWindow hostWindow;
    auto container = std::make_unique<QWidget>();
    container->setAttribute(Qt::WA_NativeWindow);
    (void)container->winId();
    QVERIFY(container->windowHandle());
    container->windowHandle()->setParent(&hostWindow);
    QVERIFY(!container->windowHandle()->isTopLevel());
    auto *panel = new FakePanel(container.get());
    (new QHBoxLayout(container.get()))->addWidget(panel);
    container->show();

    QPointer<QDialog> dialog = factory(panel);
    dialog->show();
    QVERIFY(dialog->windowHandle());
    QCOMPARE(dialog->windowHandle()->transientParent(), &hostWindow);
    QCOMPARE(unexpectedLines(), QStringList());
    dialog->close();
    delete dialog;

    // A second dialog of the class (its window is made anew) behaves the same.
    dialog = factory(panel);
    dialog->show();
    QCOMPARE(dialog->windowHandle()->transientParent(), &hostWindow);
    QCOMPARE(unexpectedLines(), QStringList());
    container.reset();
    QVERIFY(dialog.isNull());
}

void TestDialogWindow::topLevelPanel_data()
{
    addDialogRows();
}

// A panel in a top-level window: the toolkit's own choice stands.
void TestDialogWindow::topLevelPanel()
{
    QFETCH(DialogFactory, factory);
    auto container = std::make_unique<QWidget>();
    auto *panel = new FakePanel(container.get());
    (new QHBoxLayout(container.get()))->addWidget(panel);
    container->show();
    QVERIFY(container->windowHandle());

    QPointer<QDialog> dialog = factory(panel);
    dialog->show();
    QCOMPARE(dialog->windowHandle()->transientParent(), container->windowHandle());
    QCOMPARE(unexpectedLines(), QStringList());
    dialog->close();
    container.reset();
    QVERIFY(dialog.isNull());
}

void TestDialogWindow::windowFlags_data()
{
    addDialogRows();
}

// A dialog window with its title bar and close button, no context-help
// button, and nothing else: in the widget and in the window the platform made.
void TestDialogWindow::windowFlags()
{
    QFETCH(DialogFactory, factory);
    FakePanel panel;
    QPointer<QDialog> dialog = factory(&panel);
    const Qt::WindowFlags expected =
            Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    QCOMPARE(dialog->windowFlags(), expected);
    dialog->show();
    QVERIFY(dialog->windowHandle());
    QCOMPARE(dialog->windowHandle()->flags(), expected);
    dialog->close();
    delete dialog;
}

QTEST_MAIN(TestDialogWindow)
#include "tst_dialogwindow.moc"
