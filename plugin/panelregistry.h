#ifndef PAPANEL_PANELREGISTRY_H
#define PAPANEL_PANELREGISTRY_H

#include "plugin/panelentry.h"
#include <papanel/hostinterface.h>

#include <QList>
#include <QPointer>

// The process-wide list of open panels, in the order they were opened. Keys
// need not be unique. Everything here runs on the host's user-interface thread.
class PanelRegistry
{
public:
    static PanelRegistry &instance();
    PanelRegistry() = default;
    // The library is being unloaded: closes what is still open (closeAll()).
    ~PanelRegistry();

    // The library is being unloaded: every panel still open is closed as
    // CloseDialog closes it (its stops go out, monitoring first), oldest
    // first, and deleted at once with its container, and so is every panel
    // and container whose deletion still waits for the event loop. Nothing of
    // them is left to run once the library's code is gone. Does nothing when
    // the registry is gone already.
    static void closeAll();

    // Creates a container on the placement's window, a panel inside it from
    // copies of the blocks, registers and shows them. Returns false and creates
    // nothing when an argument is null or no widget application exists.
    bool showDialog(const WindowPlacement *placement, const StationConfigBlock *stations,
                    const ZoneConfigBlock *zones, const AudioConfigBlock *audio,
                    int32_t hostContext);
    // Destroys the oldest panel registered under key.
    void closeDialog(int32_t key);
    // Moves and resizes every container registered under the placement's key.
    void moveDialog(const WindowPlacement *placement);
    // Hands the status record to every panel registered under key.
    void setStatus(int32_t key, const StatusRecord *status);

private:
    void keepUntilDeleted(QObject *object);
    void closeEverything();

    QList<PanelEntry> m_entries;
    QList<QPointer<QObject>> m_deferred; // closed, deleted by the event loop
};

#endif // PAPANEL_PANELREGISTRY_H
