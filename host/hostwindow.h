#ifndef PAHOST_HOSTWINDOW_H
#define PAHOST_HOSTWINDOW_H

#include <glib.h>

#include <functional>
#include <string>

typedef struct _XDisplay Display;
typedef unsigned long XWindowId;

// The host's own X11 top-level window, whose events are read by a GLib source
// on the display connection's file descriptor, so that the default GLib main
// context (which also drives the toolkit inside the plug-in) serves both.
class HostWindow
{
public:
    HostWindow() = default;
    ~HostWindow();
    HostWindow(const HostWindow &) = delete;
    HostWindow &operator=(const HostWindow &) = delete;

    // Opens the display (null: $DISPLAY), creates and maps the window and
    // attaches its event source to the default main context.
    bool open(const char *displayName, int x, int y, int width, int height,
              const std::string &title, std::string &error);
    void close();

    Display *display() const { return m_display; }
    XWindowId id() const { return m_window; }
    int width() const { return m_width; }
    int height() const { return m_height; }

    // Called from the main loop when the window's size changed.
    std::function<void(int width, int height)> onResize;
    // Called when the window manager asks to close the window.
    std::function<void()> onCloseRequest;

private:
    struct EventSource;
    static gboolean prepare(GSource *source, gint *timeout);
    static gboolean check(GSource *source);
    static gboolean dispatch(GSource *source, GSourceFunc, gpointer);
    void processEvents();

    Display *m_display = nullptr;
    XWindowId m_window = 0;
    unsigned long m_deleteAtom = 0;
    unsigned long m_protocolsAtom = 0;
    unsigned long m_pidAtom = 0;
    int m_width = 0;
    int m_height = 0;
    GSource *m_source = nullptr;
};

#endif // PAHOST_HOSTWINDOW_H
