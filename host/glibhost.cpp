/*
 * Runs a host session on a GLib main loop: it opens the window, shows the panel in it and serves
 * signals and timers until something asks to close. Signals, the window's close request and the
 * exit timer all meet in requestClose(), which closes the panels and then quits the loop. The
 * static callbacks receive the object as their data pointer, and m_sources keeps the ids of the
 * sources still attached, so that endSession() can remove them before the object goes.
 */
#include "host/glibhost.h"

#include "host/hostsession.h"
#include "host/hostsystem.h"
#include "host/hostwindow.h"

#include <glib-unix.h>

#include <csignal>

using Json = nlohmann::ordered_json;

GlibHost::GlibHost(HostSession &session)
    : HostFrontend(session, HostSession::Handles, EndOnRefusal)
{ }

GlibHost::~GlibHost()
{
    endSession();
}

bool GlibHost::openWindow(std::string &error)
{
    const HostOptions &options = m_session.options();
    // The toolkit inside the plug-in opens its own connection to the display
    // named by $DISPLAY when the library is loaded.
    if (!options.displayName.empty())
        HostSystem::setEnvironment("DISPLAY", options.displayName);
    m_window.reset(new HostWindow);
    if (!m_window->open(options.displayName.empty() ? nullptr : options.displayName.c_str(),
                        options.x, options.y, options.width, options.height, "pa-host", error))
        return false;
    // Both callbacks capture this, so the window must not outlive the host; endSession() closes
    // and drops it.
    m_window->onResize = [this](int width, int height) { m_session.movePanels(width, height); };
    m_window->onCloseRequest = [this]() { requestClose("window"); };
    return true;
}

bool GlibHost::showPanel()
{
    // Uses the window without a check, so openWindow() must have succeeded before.
    return m_session.showPanel(int32_t(m_window->id()), m_window->width(), m_window->height());
}

void GlibHost::runLoop()
{
    const HostOptions &options = m_session.options();
    m_loop = g_main_loop_new(nullptr, FALSE);
    // GLib runs these callbacks from the main loop, not in the signal handler itself, so
    // onSignal() may close panels and print.
    m_sources[SigIntSource] = g_unix_signal_add(SIGINT, &GlibHost::onSignal, this);
    m_sources[SigTermSource] = g_unix_signal_add(SIGTERM, &GlibHost::onSignal, this);
    if (options.statusEveryMs > 0)
        m_sources[StatusTimer] =
                g_timeout_add(guint(options.statusEveryMs), &GlibHost::onStatusTimer, this);
    if (!options.screenshotFile.empty())
        m_sources[ScreenshotTimer] =
                g_timeout_add(guint(options.screenshotAfterMs), &GlibHost::onScreenshotTimer, this);
    if (options.exitAfterMs > 0)
        m_sources[ExitTimer] =
                g_timeout_add(guint(options.exitAfterMs), &GlibHost::onExitTimer, this);
    g_main_loop_run(m_loop);
}

void GlibHost::endSession()
{
    // Sources go first, so no callback can reach a session that is shutting down. Ids of 0 are
    // skipped because GLib complains about removing a source that no longer exists.
    for (guint &id : m_sources) {
        if (id)
            g_source_remove(id);
        id = 0;
    }
    // The session shuts down while the window its panels were shown in is still open.
    m_session.shutdown();
    if (m_window)
        m_window->close();
    m_window.reset();
    if (m_loop) {
        g_main_loop_unref(m_loop);
        m_loop = nullptr;
    }
}

void GlibHost::requestClose(const char *reason)
{
    m_session.quitting(reason);
    // Close the panel now, even when one of its dialogs runs a modal loop
    // inside ours: the plug-in sends its final stop commands and ends that
    // loop, and then our own loop can return.
    m_session.closePanels();
    if (m_loop)
        g_main_loop_quit(m_loop);
}

void GlibHost::takeScreenshot()
{
    const std::string &file = m_session.options().screenshotFile;
    // The root window is captured, so the picture covers the whole screen and not just the host's
    // window.
    gchar *argv[] = {const_cast<gchar *>("import"), const_cast<gchar *>("-window"),
                     const_cast<gchar *>("root"), const_cast<gchar *>(file.c_str()), nullptr};
    gint status = 0;
    GError *error = nullptr;
    // Blocks the main loop until the program exits; timers and signals wait meanwhile.
    const bool spawned = g_spawn_sync(nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                                      nullptr, nullptr, &status, &error);
    if (!spawned) {
        m_session.fail(std::string("cannot take the screenshot (import from ImageMagick): ")
                       + (error ? error->message : "unknown error"));
        g_clear_error(&error);
        return;
    }
    // A successful spawn only means that the program started; its exit status tells whether it
    // worked.
    const bool ok = g_spawn_check_wait_status(status, nullptr);
    if (!ok)
        m_session.fail("import failed to write " + file);
    m_session.print(Json{{"call", "screenshot"}, {"file", file}, {"ok", ok}});
}

gboolean GlibHost::onSignal(gpointer self)
{
    static_cast<GlibHost *>(self)->requestClose("signal");
    // Keeps the source attached, so its id in m_sources stays valid for endSession() and a further
    // signal is handled too.
    return G_SOURCE_CONTINUE;
}

gboolean GlibHost::onStatusTimer(gpointer self)
{
    static_cast<GlibHost *>(self)->m_session.pushStatus();
    return G_SOURCE_CONTINUE;
}

gboolean GlibHost::onScreenshotTimer(gpointer self)
{
    auto *host = static_cast<GlibHost *>(self);
    // GLib drops this one-shot source on return, so its id is forgotten here and endSession() will
    // not remove it a second time.
    host->m_sources[ScreenshotTimer] = 0;
    host->takeScreenshot();
    return G_SOURCE_REMOVE;
}

gboolean GlibHost::onExitTimer(gpointer self)
{
    auto *host = static_cast<GlibHost *>(self);
    // Cleared before the close request, so the id is already gone should closing lead to
    // endSession().
    host->m_sources[ExitTimer] = 0;
    host->requestClose("timeout");
    return G_SOURCE_REMOVE;
}
