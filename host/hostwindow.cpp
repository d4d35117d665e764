/*
 * Owns the host's X11 window and feeds its events into the GLib main loop. open() creates the
 * window and attaches an event source to the default context; prepare and check ask Xlib for
 * waiting events, and dispatch lets processEvents drain them and call onResize and onCloseRequest.
 * close() removes the source before the connection it polls.
 */
#include "host/hostwindow.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

// GSource must stay the first member: GLib allocates the whole structure but hands out a GSource
// pointer, which the callbacks cast back to reach window.
struct HostWindow::EventSource
{
    GSource source;
    HostWindow *window;
};

namespace {

// Replaces Xlib's default handler, which would end the process on any protocol error.
int ignoreErrors(Display *, XErrorEvent *)
{
    // Windows of the toolkit may vanish while they are looked at.
    return 0;
}

// Xlib does not carry on after this handler, so the process ends here. _exit skips destructors and
// exit handlers, which might still use the dead connection.
int connectionLost(Display *)
{
    std::fprintf(stderr, "pa-host: lost the connection to the X server\n");
    std::fflush(stderr);
    _exit(1);
}

GSourceFuncs &eventSourceFuncs()
{
    // Static because GLib keeps the pointer, not a copy, for as long as the source lives.
    static GSourceFuncs funcs = {};
    return funcs;
}

} // namespace

HostWindow::~HostWindow()
{
    close();
}

bool HostWindow::open(const char *displayName, int x, int y, int width, int height,
                      const std::string &title, std::string &error)
{
    m_display = XOpenDisplay(displayName);
    if (!m_display) {
        // A null name makes XOpenDisplay use DISPLAY, so the message names that variable's value
        // in the same case.
        const char *name = displayName ? displayName : std::getenv("DISPLAY");
        error = std::string("cannot open X display ") + (name ? name : "(DISPLAY is not set)");
        return false;
    }
    XSetErrorHandler(ignoreErrors);
    XSetIOErrorHandler(connectionLost);

    const int screen = DefaultScreen(m_display);
    m_width = width;
    m_height = height;
    m_window = XCreateSimpleWindow(m_display, RootWindow(m_display, screen), x, y, unsigned(width),
                                   unsigned(height), 0, BlackPixel(m_display, screen), 0x202428);
    // Structure events bring the ConfigureNotify that processEvents reads; the window manager's
    // ClientMessage comes without being selected.
    XSelectInput(m_display, m_window, StructureNotifyMask | ExposureMask);

    XSizeHints hints = {};
    hints.flags = PPosition | PSize | USPosition;
    hints.x = x;
    hints.y = y;
    hints.width = width;
    hints.height = height;
    XClassHint classHint = {};
    char resName[] = "pa-host";
    char resClass[] = "PaHost";
    classHint.res_name = resName;
    classHint.res_class = resClass;
    XSetWMNormalHints(m_display, m_window, &hints);
    XSetClassHint(m_display, m_window, &classHint);
    XStoreName(m_display, m_window, title.c_str());
    const Atom utf8 = XInternAtom(m_display, "UTF8_STRING", False);
    XChangeProperty(m_display, m_window, XInternAtom(m_display, "_NET_WM_NAME", False), utf8, 8,
                    PropModeReplace, reinterpret_cast<const unsigned char *>(title.c_str()),
                    int(title.size()));
    m_pidAtom = XInternAtom(m_display, "_NET_WM_PID", False);
    // Xlib expects format 32 data as an array of long, even where long has 64 bits, so an int
    // would not do.
    const long pid = long(getpid());
    XChangeProperty(m_display, m_window, m_pidAtom, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(&pid), 1);

    m_protocolsAtom = XInternAtom(m_display, "WM_PROTOCOLS", False);
    Atom deleteAtom = XInternAtom(m_display, "WM_DELETE_WINDOW", False);
    m_deleteAtom = deleteAtom;
    // With this protocol announced, the window manager asks by message when the user closes the
    // window, instead of cutting the connection.
    XSetWMProtocols(m_display, m_window, &deleteAtom, 1);

    XMapWindow(m_display, m_window);
    // The window must exist on the server before the plug-in adopts it.
    XSync(m_display, False);

    GSourceFuncs &funcs = eventSourceFuncs();
    funcs.prepare = &HostWindow::prepare;
    funcs.check = &HostWindow::check;
    funcs.dispatch = &HostWindow::dispatch;
    m_source = g_source_new(&funcs, sizeof(EventSource));
    // Set before the source is attached, since the callbacks follow this pointer without a check.
    reinterpret_cast<EventSource *>(m_source)->window = this;
    g_source_set_name(m_source, "pa-host X11 events");
    g_source_add_unix_fd(m_source, ConnectionNumber(m_display),
                         GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR));
    g_source_attach(m_source, nullptr);
    return true;
}

void HostWindow::close()
{
    if (m_source) {
        // Destroying detaches the source from the main loop; the unref then gives up the reference
        // g_source_new returned.
        g_source_destroy(m_source);
        g_source_unref(m_source);
        m_source = nullptr;
    }
    if (m_display) {
        if (m_window)
            XDestroyWindow(m_display, m_window);
        XCloseDisplay(m_display);
    }
    // Cleared so that a repeated close(), such as the destructor's, does nothing.
    m_window = 0;
    m_display = nullptr;
}

// Events may already sit in Xlib's queue (read during an earlier request), where
// the descriptor does not show them: prepare and check look at the queue too.
gboolean HostWindow::prepare(GSource *source, gint *timeout)
{
    *timeout = -1;
    HostWindow *self = reinterpret_cast<EventSource *>(source)->window;
    return self->m_display && XPending(self->m_display) > 0;
}

// Runs after the poll. XPending reads what has arrived into the queue, so a readable descriptor
// that brought no event does not cause a dispatch.
gboolean HostWindow::check(GSource *source)
{
    HostWindow *self = reinterpret_cast<EventSource *>(source)->window;
    return self->m_display && XPending(self->m_display) > 0;
}

gboolean HostWindow::dispatch(GSource *source, GSourceFunc, gpointer)
{
    reinterpret_cast<EventSource *>(source)->window->processEvents();
    return G_SOURCE_CONTINUE;
}

void HostWindow::processEvents()
{
    // Starting from the known size means a mere move, which also sends ConfigureNotify, calls
    // nothing. Widths 970 and then 980 in one burst give a single onResize with 980.
    int newWidth = m_width;
    int newHeight = m_height;
    bool closeRequested = false;
    while (m_display && XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        // The connection may deliver events for other windows; they are taken off the queue and
        // dropped.
        if (event.xany.window != m_window)
            continue;
        if (event.type == ConfigureNotify) {
            newWidth = event.xconfigure.width;
            newHeight = event.xconfigure.height;
        } else if (event.type == ClientMessage
                   && Atom(event.xclient.message_type) == m_protocolsAtom
                   && Atom(event.xclient.data.l[0]) == m_deleteAtom) {
            closeRequested = true;
        }
    }
    // Only the last of a burst of size changes is passed on.
    if (newWidth != m_width || newHeight != m_height) {
        m_width = newWidth;
        m_height = newHeight;
        if (onResize)
            onResize(m_width, m_height);
    }
    // Comes last, after the queue is drained and the size passed on: the handler may close this
    // window, and no member is used afterwards.
    if (closeRequested && onCloseRequest)
        onCloseRequest();
}

