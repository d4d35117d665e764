/*
 * Compares the widgets of the panels with the state InvariantChecker has kept, and reports each
 * mismatch to it as a violation. checkQuiet() belongs in the event loop, between actions: it looks
 * for open dialogs, then goes through the checker's panels by phase, sending open ones to
 * checkPanel() and expecting closed ones to be destroyed. closed() asks less, as it runs right
 * after CloseDialog. The widgets are held by QPointer, so a destroyed panel reads as null instead
 * of dangling.
 */
#include "widgetchecks.h"

#include "gbcheck.h"
#include "hostconfig.h"
#include "tests/hostoffsets.h"
#include "tests/hostwidgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QTextCodec>

using namespace HostOffsets;

namespace {

const char *openButtonOf(int type)
{
    switch (type) {
    case 1:
        return "btnOpenPreRecord";
    case 2:
        return "btnOpenMicrophone";
    case 4:
        return "btnOpenBGMusic";
    case 6:
        return "btnOpenFAS";
    case 7:
        return "btnOpenInformation";
    default:
        return nullptr;
    }
}

const char *closeButtonOf(int type)
{
    switch (type) {
    case 1:
        return "btnClosePreRecord";
    case 2:
        return "btnCloseMicrophone";
    case 4:
        return "btnCloseBGMusic";
    case 6:
        return "btnCloseFAS";
    case 7:
        return "btnCloseInformation";
    default:
        return nullptr;
    }
}

QString titleOf(const QByteArray &record)
{
    // Looked up once and kept, as the codec is needed for every record of every check.
    static QTextCodec *codec = QTextCodec::codecForName("GB18030");
    return codec->toUnicode(
            GbCheck::field(record.constData() + PAInfoTitleAt, PAInfoTitleSize, nullptr));
}

} // namespace

int WidgetChecks::catalogueIndex(const QWidget *panel, int type)
{
    // Type 1 reads the pre-recorded list and any other type the music list. The result is -1
    // without a panel, without the box, or when nothing is selected in it.
    const auto *box = panel
            ? panel->findChild<QComboBox *>(type == 1 ? QStringLiteral("cbxPreRecord")
                                                      : QStringLiteral("cbxBGMusic"))
            : nullptr;
    return box ? box->currentIndex() : -1;
}

void WidgetChecks::closed(int context)
{
    // Closed from inside one of its own calls, the panel may stay until
    // control is back in the event loop, but not on the screen.
    const QPointer<QWidget> panel = widgets.value(context);
    if (panel && panel->isVisible())
        checker.violation(
                QStringLiteral("panel %1 is still shown after CloseDialog returned").arg(context));
}

void WidgetChecks::forgetClosed()
{
    const QHash<int, InvariantChecker::PanelState> &states = checker.panelStates();
    for (auto it = widgets.begin(); it != widgets.end();) {
        // Goes by the checker's table: a context it no longer holds is dropped here too. erase()
        // already returns the next entry, so the iterator is stepped in the other branch only.
        if (!states.contains(it.key()))
            it = widgets.erase(it);
        else
            ++it;
    }
}

void WidgetChecks::checkPanel(const InvariantChecker::PanelState &m, const QWidget *panel,
                              int context)
{
    // Until its first deferred initialisation the panel shows nothing yet.
    if (!HostWidgets::filled(panel))
        return;
    if (m.config->messagesSeen()) {
        const auto *list = panel->findChild<QListWidget *>(QStringLiteral("lwBroadcastText"));
        QStringList shown;
        // A missing list widget counts as an empty one, which is a violation as soon as the host
        // holds a message.
        for (int i = 0; list && i < list->count(); ++i)
            shown.append(list->item(i)->text());
        QStringList expected;
        for (const QByteArray &record : m.messages)
            expected.append(titleOf(record));
        // The comparison covers order as well as number and text, so two swapped titles are
        // reported too.
        if (shown != expected)
            checker.violation(
                    QStringLiteral("panel %1 lists %2 messages, the host holds %3 (or their titles "
                                   "differ)")
                            .arg(context)
                            .arg(shown.size())
                            .arg(expected.size()));
    }
    if (!m.config->commandsSeen())
        return;
    const auto enabled = [panel](const char *name) {
        const auto *button = panel->findChild<QAbstractButton *>(QLatin1String(name));
        // A button that does not exist counts as disabled.
        return button && button->isEnabled();
    };
    if (m.source) {
        // With source 2 on, for example, none of the five open buttons may be enabled, and of the
        // close buttons only btnCloseMicrophone may. That one is not required to be enabled.
        for (int type : {1, 2, 4, 6, 7}) {
            if (enabled(openButtonOf(type)))
                checker.violation(QStringLiteral("panel %1: %2 is enabled while source %3 is on")
                                          .arg(context)
                                          .arg(QLatin1String(openButtonOf(type)))
                                          .arg(m.source));
            if (type != m.source && enabled(closeButtonOf(type)))
                checker.violation(QStringLiteral("panel %1: %2 is enabled while source %3 is on")
                                          .arg(context)
                                          .arg(QLatin1String(closeButtonOf(type)))
                                          .arg(m.source));
        }
    }
    if (m.monitoring && enabled("btnOpenListen"))
        checker.violation(
                QStringLiteral("panel %1: btnOpenListen is enabled while monitoring is on")
                        .arg(context));
}

void WidgetChecks::checkQuiet()
{
    // This finds modal widgets of any class; the loop after it finds visible dialogs that are not
    // modal.
    if (QWidget *modal = QApplication::activeModalWidget())
        checker.violation(
                QStringLiteral("a modal dialog is left open: %1").arg(modal->windowTitle()));
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (qobject_cast<QDialog *>(w) && w->isVisible())
            checker.violation(QStringLiteral("a dialog is left open: %1").arg(w->windowTitle()));
    }
    const QHash<int, InvariantChecker::PanelState> &states = checker.panelStates();
    for (auto it = states.constBegin(); it != states.constEnd(); ++it) {
        const QPointer<QWidget> panel = widgets.value(it.key());
        // A null pointer is passed over in both phases: for a closed panel it is the wanted
        // result.
        if (it->phase == InvariantChecker::PanelState::Open && panel)
            checkPanel(*it, panel, it.key());
        else if (it->phase == InvariantChecker::PanelState::Closed && panel)
            checker.violation(QStringLiteral("panel %1 still exists, back in the event loop after "
                                             "its CloseDialog")
                                      .arg(it.key()));
    }
}
