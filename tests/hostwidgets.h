#ifndef PAPANEL_TESTS_HOSTWIDGETS_H
#define PAPANEL_TESTS_HOSTWIDGETS_H

// Finding the panels among a host's windows, for the tests that play the host
// with an application of their own.

#include <QApplication>
#include <QComboBox>
#include <QList>
#include <QWidget>

namespace HostWidgets {

// The panels' containers: the top-level windows the library made.
inline QList<QWidget *> containers()
{
    QList<QWidget *> result;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("widgetMain"))
            result.append(w);
    }
    return result;
}

// The panel inside one of them.
inline QWidget *panelOf(QWidget *container)
{
    for (QWidget *child :
         container->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child->inherits("MainForm"))
            return child;
    }
    return nullptr;
}

// Whether the panel in container has filled its widgets, which it does
// shortly after it is shown.
inline bool filled(const QWidget *container)
{
    const auto *counts = container->findChild<const QComboBox *>(QStringLiteral("cbxBroadcastNum"));
    return counts && counts->count() == 20;
}

} // namespace HostWidgets

#endif // PAPANEL_TESTS_HOSTWIDGETS_H
