#ifndef PAHOST_GLIBHOST_H
#define PAHOST_GLIBHOST_H

#include <glib.h>

#include <array>
#include <memory>

class HostSession;
class HostWindow;

// pa-host's front-end: its X11 window and the GLib main loop, which also
// drives the toolkit inside the plug-in, from start-up to the clean unload.
class GlibHost
{
public:
    explicit GlibHost(HostSession &session);
    ~GlibHost();
    GlibHost(const GlibHost &) = delete;
    GlibHost &operator=(const GlibHost &) = delete;

    // Returns the process exit status.
    int run();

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

    void requestClose(const char *reason);
    void takeScreenshot();
    void shutdown();

    static gboolean onSignal(gpointer self);
    static gboolean onStatusTimer(gpointer self);
    static gboolean onScreenshotTimer(gpointer self);
    static gboolean onExitTimer(gpointer self);

    HostSession &m_session;
    std::unique_ptr<HostWindow> m_window;
    GMainLoop *m_loop = nullptr;
    std::array<guint, SourceCount> m_sources = {};
};

#endif // PAHOST_GLIBHOST_H
