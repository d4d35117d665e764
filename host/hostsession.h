#ifndef PAHOST_HOSTSESSION_H
#define PAHOST_HOSTSESSION_H

#include "host/hostoptions.h"
#include "host/messagestore.h"
#include "host/stationconfig.h"
#include <papanel/hostinterface.h>

#include <nlohmann/json.hpp>

#include <glib.h>

#include <array>
#include <map>
#include <memory>
#include <string>

class HostBlocks;
class HostWindow;
class PluginLoader;

// One run of the host: the window, the plug-in, the blocks, the panel and the
// main loop, from start-up to the clean unload.
class HostSession
{
public:
    explicit HostSession(const HostOptions &options);
    ~HostSession();
    HostSession(const HostSession &) = delete;
    HostSession &operator=(const HostSession &) = delete;

    // Returns the process exit status.
    int run();

    // The host functions registered in the blocks. Each finds its session by
    // the hostContext the session gave ShowDialog.
    static void PA_CDECL startCommand(const unsigned char *mask, PaCommand *command,
                                      int32_t hostContext);
    static void PA_CDECL stopCommand(const unsigned char *mask, PaCommand *command,
                                     int32_t hostContext);
    static void PA_CDECL textMessageAdded(PAInfo message, int32_t hostContext);
    static void PA_CDECL textMessageModified(PAInfo message, int32_t hostContext);
    static void PA_CDECL textMessageDeleted(PAInfo message, int32_t hostContext);

private:
    // The five host functions; callbackName() is the name a printed record
    // gives each.
    enum Callback {
        StartCommand,
        StopCommand,
        TextMessageAdded,
        TextMessageModified,
        TextMessageDeleted,
        CallbackCount
    };

    // The main loop's sources this session attached.
    enum Source {
        SigIntSource,
        SigTermSource,
        StatusTimer,
        ScreenshotTimer,
        ExitTimer,
        SourceCount
    };

    // The sessions that have shown a panel, by their hostContext.
    static std::map<int, HostSession *> &sessions();
    static HostSession *sessionFor(int32_t hostContext);
    static const char *callbackName(Callback callback);

    bool loadConfig(std::string &error);
    void print(const nlohmann::ordered_json &line);
    void requestClose(const char *reason);
    void moveDialog(int width, int height);
    void closePanel();
    void pushStatus();
    void takeScreenshot();
    void command(Callback callback, const unsigned char *mask, const PaCommand *command,
                 int32_t hostContext);
    void textMessage(Callback callback, const PAInfo &message, int32_t hostContext);
    void shutdown();

    static gboolean onSignal(gpointer self);
    static gboolean onStatusTimer(gpointer self);
    static gboolean onScreenshotTimer(gpointer self);
    static gboolean onExitTimer(gpointer self);

    HostOptions m_options;
    StationConfig m_config;
    MessageStore m_messages;
    std::unique_ptr<HostWindow> m_window;
    std::unique_ptr<PluginLoader> m_plugin;
    std::unique_ptr<HostBlocks> m_blocks;
    GMainLoop *m_loop = nullptr;
    std::array<guint, SourceCount> m_sources = {};
    int32_t m_key = 0;
    uint32_t m_statusSequence = 0;
    bool m_panelOpen = false;
    bool m_closing = false;
};

#endif // PAHOST_HOSTSESSION_H
