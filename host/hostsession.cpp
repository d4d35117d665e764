#include "host/hostsession.h"

#include "host/gbtext.h"
#include "host/hostblocks.h"
#include "host/hostlayout.h"
#include "host/hostwindow.h"
#include "host/pluginloader.h"
#include "host/recordformat.h"

#include <glib-unix.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

using Json = nlohmann::ordered_json;

namespace {

// The host's own content of the status record, which the panel only stores.
constexpr size_t StatusSequence = 0;
constexpr size_t StatusTime = 4;

void fail(const std::string &message)
{
    std::fprintf(stderr, "pa-host: %s\n", message.c_str());
    std::fflush(stderr);
}

MessageStore::Message decodeMessage(const PAInfo &info)
{
    MessageStore::Message m;
    m.id = HostLayout::getInt32(&info, HostLayout::InfoId);
    m.title = GbText::toUtf8(
            HostLayout::getText(&info, HostLayout::InfoTitle, HostLayout::InfoTitleSize));
    m.content = GbText::toUtf8(
            HostLayout::getText(&info, HostLayout::InfoContent, HostLayout::InfoContentSize));
    return m;
}

} // namespace

HostSession::HostSession(const HostOptions &options)
    : m_options(options)
{ }

HostSession::~HostSession()
{
    shutdown();
    const auto entry = sessions().find(m_options.hostContext);
    if (entry != sessions().end() && entry->second == this)
        sessions().erase(entry);
}

std::map<int, HostSession *> &HostSession::sessions()
{
    static std::map<int, HostSession *> byContext;
    return byContext;
}

HostSession *HostSession::sessionFor(int32_t hostContext)
{
    const auto entry = sessions().find(hostContext);
    return entry == sessions().end() ? nullptr : entry->second;
}

const char *HostSession::callbackName(Callback callback)
{
    static const std::array<const char *, CallbackCount> names = {
            "startCommand", "stopCommand", "textMessageAdded", "textMessageModified",
            "textMessageDeleted"};
    return names[callback];
}

void HostSession::print(const Json &line)
{
    const std::string text = RecordFormat::line(line) + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

bool HostSession::loadConfig(std::string &error)
{
    std::string text;
    std::string source = "embedded sample";
    if (m_options.configFile.empty()) {
        text = StationConfig::sampleText();
    } else {
        source = m_options.configFile;
        std::ifstream in(m_options.configFile, std::ios::binary);
        if (!in) {
            error = m_options.configFile + ": cannot read the file: " + std::strerror(errno);
            return false;
        }
        std::ostringstream buffer;
        buffer << in.rdbuf();
        text = buffer.str();
    }
    std::string problem;
    if (!StationConfig::parse(text, m_config, problem)) {
        error = source + ": " + problem;
        return false;
    }
    m_messages.reset(m_config);
    return true;
}

int HostSession::run()
{
    std::string error;
    if (!loadConfig(error)) {
        fail(error);
        return 2;
    }

    // The toolkit inside the plug-in opens its own connection to the display
    // named by $DISPLAY when the library is loaded.
    if (!m_options.displayName.empty())
        setenv("DISPLAY", m_options.displayName.c_str(), 1);
    // ...and reads the language of its texts.
    m_options.exportLanguage();

    m_window.reset(new HostWindow);
    if (!m_window->open(m_options.displayName.empty() ? nullptr : m_options.displayName.c_str(),
                        m_options.x, m_options.y, m_options.width, m_options.height, "pa-host",
                        error)) {
        fail(error);
        return 1;
    }
    m_key = int32_t(m_window->id());

    const std::string pluginPath =
            m_options.pluginPath.empty() ? PluginLoader::defaultPath() : m_options.pluginPath;
    m_plugin.reset(new PluginLoader);
    if (!m_plugin->load(pluginPath, error)) {
        fail(error);
        return 1;
    }
    print(Json{{"call", "load"}, {"plugin", pluginPath}});

    sessions()[m_options.hostContext] = this;
    HostBlocks::Functions functions;
    functions.startCommand = &HostSession::startCommand;
    functions.stopCommand = &HostSession::stopCommand;
    functions.textMessageAdded = &HostSession::textMessageAdded;
    functions.textMessageModified = &HostSession::textMessageModified;
    functions.textMessageDeleted = &HostSession::textMessageDeleted;
    m_blocks.reset(new HostBlocks(m_plugin->registerHostPointer, m_plugin->unregisterHostPointer));
    m_blocks->build(m_config, functions);

    m_loop = g_main_loop_new(nullptr, FALSE);
    m_sources[SigIntSource] = g_unix_signal_add(SIGINT, &HostSession::onSignal, this);
    m_sources[SigTermSource] = g_unix_signal_add(SIGTERM, &HostSession::onSignal, this);
    m_window->onResize = [this](int width, int height) { moveDialog(width, height); };
    m_window->onCloseRequest = [this]() { requestClose("window"); };

    const WindowPlacement placement =
            HostBlocks::placement(m_key, 0, 0, m_window->width(), m_window->height());
    Json show{{"call", "ShowDialog"},
              {"key", m_key},
              {"x", 0},
              {"y", 0},
              {"width", m_window->width()},
              {"height", m_window->height()},
              {"hostContext", m_options.hostContext},
              {"stations", m_config.stations.size()},
              {"zones", m_config.zones.size()},
              {"textMessages", m_config.textMessages.size()}};
    const bool shown =
            m_plugin->showDialog(&placement, m_blocks->stationBlock(), m_blocks->zoneBlock(),
                                 m_blocks->audioBlock(), m_options.hostContext);
    show["result"] = shown;
    print(show);
    if (!shown) {
        fail("ShowDialog refused to create the panel (no widget application in the plug-in?)");
        shutdown();
        return 1;
    }
    m_panelOpen = true;

    if (m_options.statusEveryMs > 0)
        m_sources[StatusTimer] =
                g_timeout_add(guint(m_options.statusEveryMs), &HostSession::onStatusTimer, this);
    if (!m_options.screenshotFile.empty())
        m_sources[ScreenshotTimer] = g_timeout_add(guint(m_options.screenshotAfterMs),
                                                   &HostSession::onScreenshotTimer, this);
    if (m_options.exitAfterMs > 0)
        m_sources[ExitTimer] =
                g_timeout_add(guint(m_options.exitAfterMs), &HostSession::onExitTimer, this);

    g_main_loop_run(m_loop);

    shutdown();
    return 0;
}

void HostSession::shutdown()
{
    for (guint &id : m_sources) {
        if (id)
            g_source_remove(id);
        id = 0;
    }
    closePanel();
    if (!m_options.saveFile.empty() && m_blocks) {
        std::string error;
        if (m_messages.save(m_options.saveFile, m_config.document, error))
            print(Json{{"call", "save"},
                       {"file", m_options.saveFile},
                       {"textMessages", m_messages.messages().size()}});
        else
            fail("cannot save the messages: " + error);
    }
    // The handles live in the library: release them before it goes.
    m_blocks.reset();
    if (m_plugin && m_plugin->isLoaded()) {
        std::string error;
        if (m_plugin->unload(error))
            print(Json{{"call", "unload"}});
        else
            fail(error);
    }
    m_plugin.reset();
    if (m_window)
        m_window->close();
    m_window.reset();
    if (m_loop) {
        g_main_loop_unref(m_loop);
        m_loop = nullptr;
    }
}

void HostSession::requestClose(const char *reason)
{
    if (!m_closing)
        print(Json{{"call", "quit"}, {"reason", reason}});
    m_closing = true;
    // Close the panel now, even when one of its dialogs runs a modal loop
    // inside ours: the plug-in sends its final stop commands and ends that
    // loop, and then our own loop can return.
    closePanel();
    if (m_loop)
        g_main_loop_quit(m_loop);
}

void HostSession::closePanel()
{
    if (!m_panelOpen || !m_plugin || !m_plugin->closeDialog)
        return;
    print(Json{{"call", "CloseDialog"}, {"key", m_key}});
    m_panelOpen = false;
    m_plugin->closeDialog(m_key);
}

void HostSession::moveDialog(int width, int height)
{
    if (!m_panelOpen || !m_plugin || !m_plugin->moveDialog)
        return;
    const WindowPlacement placement = HostBlocks::placement(m_key, 0, 0, width, height);
    print(Json{{"call", "MoveDialog"},
               {"key", m_key},
               {"x", 0},
               {"y", 0},
               {"width", width},
               {"height", height}});
    m_plugin->moveDialog(&placement);
}

void HostSession::pushStatus()
{
    if (!m_panelOpen || !m_plugin || !m_plugin->setStatus)
        return;
    // The panel keeps the record without reading it; the host fills in a
    // sequence number and the time so that a stored record can be told apart.
    StatusRecord status = {};
    ++m_statusSequence;
    HostLayout::putInt32(&status, StatusSequence, int32_t(m_statusSequence));
    HostLayout::putInt32(&status, StatusTime, int32_t(std::time(nullptr)));
    print(Json{{"call", "SetStatus"}, {"key", m_key}, {"sequence", m_statusSequence}});
    m_plugin->setStatus(m_key, &status);
}

void HostSession::takeScreenshot()
{
    const std::string &file = m_options.screenshotFile;
    gchar *argv[] = {const_cast<gchar *>("import"), const_cast<gchar *>("-window"),
                     const_cast<gchar *>("root"), const_cast<gchar *>(file.c_str()), nullptr};
    gint status = 0;
    GError *error = nullptr;
    const bool spawned = g_spawn_sync(nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                                      nullptr, nullptr, &status, &error);
    if (!spawned) {
        fail(std::string("cannot take the screenshot (import from ImageMagick): ")
             + (error ? error->message : "unknown error"));
        g_clear_error(&error);
        return;
    }
    const bool ok = g_spawn_check_wait_status(status, nullptr);
    if (!ok)
        fail("import failed to write " + file);
    print(Json{{"call", "screenshot"}, {"file", file}, {"ok", ok}});
}

gboolean HostSession::onSignal(gpointer self)
{
    static_cast<HostSession *>(self)->requestClose("signal");
    return G_SOURCE_CONTINUE;
}

gboolean HostSession::onStatusTimer(gpointer self)
{
    static_cast<HostSession *>(self)->pushStatus();
    return G_SOURCE_CONTINUE;
}

gboolean HostSession::onScreenshotTimer(gpointer self)
{
    auto *session = static_cast<HostSession *>(self);
    session->m_sources[ScreenshotTimer] = 0;
    session->takeScreenshot();
    return G_SOURCE_REMOVE;
}

gboolean HostSession::onExitTimer(gpointer self)
{
    auto *session = static_cast<HostSession *>(self);
    session->m_sources[ExitTimer] = 0;
    session->requestClose("timeout");
    return G_SOURCE_REMOVE;
}

void HostSession::command(Callback callback, const unsigned char *mask, const PaCommand *command,
                          int32_t hostContext)
{
    print(RecordFormat::command(callbackName(callback), mask, command, hostContext));
}

void HostSession::textMessage(Callback callback, const PAInfo &message, int32_t hostContext)
{
    print(RecordFormat::message(callbackName(callback), message, hostContext));
    const MessageStore::Message decoded = decodeMessage(message);
    switch (callback) {
    case TextMessageAdded:
        m_messages.added(decoded);
        break;
    case TextMessageModified:
        m_messages.modified(decoded);
        break;
    case TextMessageDeleted:
        m_messages.deleted(decoded.id);
        break;
    default: // not a message report
        break;
    }
}

void HostSession::startCommand(const unsigned char *mask, PaCommand *command, int32_t hostContext)
{
    if (HostSession *session = sessionFor(hostContext))
        session->command(StartCommand, mask, command, hostContext);
}

void HostSession::stopCommand(const unsigned char *mask, PaCommand *command, int32_t hostContext)
{
    if (HostSession *session = sessionFor(hostContext))
        session->command(StopCommand, mask, command, hostContext);
}

void HostSession::textMessageAdded(PAInfo message, int32_t hostContext)
{
    if (HostSession *session = sessionFor(hostContext))
        session->textMessage(TextMessageAdded, message, hostContext);
}

void HostSession::textMessageModified(PAInfo message, int32_t hostContext)
{
    if (HostSession *session = sessionFor(hostContext))
        session->textMessage(TextMessageModified, message, hostContext);
}

void HostSession::textMessageDeleted(PAInfo message, int32_t hostContext)
{
    if (HostSession *session = sessionFor(hostContext))
        session->textMessage(TextMessageDeleted, message, hostContext);
}
