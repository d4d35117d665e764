#ifndef PAHOST_GLIBHOST_H
#define PAHOST_GLIBHOST_H

#include "host/hostfrontend.h"

#include <glib.h>

#include <array>
#include <memory>

class HostWindow;

// pa-host's front-end: its X11 window and the GLib main loop, which also
// drives the toolkit inside the plug-in. The blocks' slots hold handles.
class GlibHost : public HostFrontend
{
public:
    explicit GlibHost(HostSession &session);
    ~GlibHost() override;

private:
    // The main loop's sources this host attached.
    enum Source {
        SigIntSource,
        SigTermSource,
        StatusTimer,
        ScreenshotTimer,
        ExitTimer,
        SourceCount
    };

    bool openWindow(std::string &error) override;
    bool showPanel() override;
    void runLoop() override;
    void endSession() override;

    void requestClose(const char *reason);
    void takeScreenshot();

    static gboolean onSignal(gpointer self);
    static gboolean onStatusTimer(gpointer self);
    static gboolean onScreenshotTimer(gpointer self);
    static gboolean onExitTimer(gpointer self);

    std::unique_ptr<HostWindow> m_window;
    GMainLoop *m_loop = nullptr;
    std::array<guint, SourceCount> m_sources = {};
};

#endif // PAHOST_GLIBHOST_H
