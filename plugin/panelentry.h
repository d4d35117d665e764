#ifndef PAPANEL_PANELENTRY_H
#define PAPANEL_PANELENTRY_H

#include <QPointer>

#include <cstdint>

class QWinWidget;
class MainForm;

// One open panel: the host window's key, the container on that window and the
// panel inside it. The container owns the panel.
struct PanelEntry
{
    int32_t key = 0;
    QPointer<QWinWidget> container;
    QPointer<MainForm> panel;
};

#endif // PAPANEL_PANELENTRY_H
