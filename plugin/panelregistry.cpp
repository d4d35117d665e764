#include "plugin/panelregistry.h"

#include "panel/mainform.h"
#include "platform/qwinwidget.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QScreen>

Q_GLOBAL_STATIC(PanelRegistry, panelRegistry)

namespace {

// A placement the toolkit can paint. The container gets a window buffer of its
// size, so the host's numbers are kept within the extent of the screens (at
// least 4096 and at most 16384 pixels on each axis): sizes from 0 up to it,
// positions within it either way, so that no edge lies outside the int range.
QRect paintablePlacement(const WindowPlacement &placement)
{
    QRect desktop;
    for (const QScreen *screen : QGuiApplication::screens())
        desktop |= screen->geometry();
    const int maxWidth = qBound(4096, desktop.width(), 16384);
    const int maxHeight = qBound(4096, desktop.height(), 16384);
    return QRect(qBound(-maxWidth, placement.x, maxWidth),
                 qBound(-maxHeight, placement.y, maxHeight), qBound(0, placement.width, maxWidth),
                 qBound(0, placement.height, maxHeight));
}

} // namespace

PanelRegistry &PanelRegistry::instance()
{
    return *panelRegistry();
}

bool PanelRegistry::showDialog(const WindowPlacement *placement, const StationConfigBlock *stations,
                               const ZoneConfigBlock *zones, const AudioConfigBlock *audio,
                               int32_t hostContext)
{
    if (!placement || !stations || !zones || !audio)
        return false;
    // Widgets need a widget application on this thread.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return false;

    // The key is the host window's id; X11 window ids fit in 32 bits.
    const uintptr_t hostWindow = uintptr_t(uint32_t(placement->key));
    auto *container = new QWinWidget(hostWindow, nullptr, Qt::WindowFlags());
    auto *layout = new QHBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    container->setObjectName(QStringLiteral("widgetMain"));
    container->setStyleSheet(
            QStringLiteral("QWidget#widgetMain{background-color: rgb(7, 54, 80);}"));
    container->setHostGeometry(paintablePlacement(*placement));

    auto *panel = new MainForm(stations, zones, audio, container, hostContext);
    layout->addWidget(panel, 0, Qt::Alignment());

    PanelEntry entry;
    entry.key = placement->key;
    entry.container = container;
    entry.panel = panel;
    m_entries.append(entry);

    container->show();
    return true;
}

void PanelRegistry::closeDialog(int32_t key)
{
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).key != key)
            continue;
        // The entry leaves the list before the panel is closed: the panel's
        // final stop commands call the host, which may call back into us.
        const PanelEntry entry = m_entries.takeAt(i);
        QPointer<MainForm> panel = entry.panel;
        QPointer<QWinWidget> container = entry.container;
        if (!panel || !panel->isBusy()) {
            delete container.data();
            return;
        }
        // Called from inside one of the panel's host calls or modal dialogs:
        // the toolkit's event handlers below them still use the panel's
        // widgets. The panel stops and is shut now and leaves the container;
        // both go once control is back in the event loop.
        panel->shutDown();
        if (panel) {
            panel->hide();
            panel->setParent(nullptr);
            keepUntilDeleted(panel.data());
            panel->deleteWhenIdle();
        }
        if (container) {
            // The host may destroy its window as soon as this returns, and
            // with it every child window: ours must not be one by then.
            container->hide();
            container->releaseHostWindow();
            keepUntilDeleted(container.data());
            container->deleteLater();
        }
        return;
    }
}

void PanelRegistry::keepUntilDeleted(QObject *object)
{
    m_deferred.removeAll(QPointer<QObject>());
    m_deferred.append(object);
}

PanelRegistry::~PanelRegistry()
{
    closeEverything();
}

void PanelRegistry::closeAll()
{
    if (!panelRegistry.isDestroyed() && panelRegistry.exists())
        panelRegistry()->closeEverything();
}

void PanelRegistry::closeEverything()
{
    // Without an application there are no widgets to close.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    while (!m_entries.isEmpty()) {
        const PanelEntry entry = m_entries.takeFirst();
        const QPointer<MainForm> panel = entry.panel;
        if (panel)
            panel->shutDown();
        delete entry.container.data();
        if (panel)
            delete panel.data();
    }
    // A deletion still waiting in the event queue would run code that is gone
    // by then, so it happens now.
    for (const QPointer<QObject> &object : qAsConst(m_deferred))
        delete object.data();
    m_deferred.clear();
}

void PanelRegistry::moveDialog(const WindowPlacement *placement)
{
    if (!placement)
        return;
    for (int i = 0; i < m_entries.size(); ++i) {
        const PanelEntry &entry = m_entries.at(i);
        if (entry.key != placement->key || !entry.container)
            continue;
        entry.container->setHostGeometry(paintablePlacement(*placement));
    }
}

void PanelRegistry::setStatus(int32_t key, const StatusRecord *status)
{
    if (!status)
        return;
    for (int i = 0; i < m_entries.size(); ++i) {
        const PanelEntry &entry = m_entries.at(i);
        if (entry.key == key && entry.panel)
            entry.panel->setStatus(status);
    }
}
