#ifndef PAPANEL_TESTS_FUZZ_WIDGETCHECKS_H
#define PAPANEL_TESTS_FUZZ_WIDGETCHECKS_H

#include "invariantchecker.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

// What the host sees of the panels' widgets between the operator's actions,
// against what the invariant checker knows from the calls it received: no
// dialog is left open, every panel's list shows the host's messages, its
// buttons agree with what is on, a closed panel is gone from the screen and,
// once back in the event loop, altogether.
class WidgetChecks
{
public:
    explicit WidgetChecks(InvariantChecker &checker)
        : checker(checker)
    { }

    void panelOpened(int context, QWidget *panel) { widgets.insert(context, panel); }
    // CloseDialog has returned.
    void closed(int context);
    void checkQuiet();
    void forgetClosed();

    // The current index of the catalogue list of a start of that type.
    static int catalogueIndex(const QWidget *panel, int type);

private:
    void checkPanel(const InvariantChecker::PanelState &m, const QWidget *panel, int context);

    InvariantChecker &checker;
    QHash<int, QPointer<QWidget>> widgets;
};

#endif // PAPANEL_TESTS_FUZZ_WIDGETCHECKS_H
