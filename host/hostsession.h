#ifndef PAHOST_HOSTSESSION_H
#define PAHOST_HOSTSESSION_H

#include "host/hostoptions.h"
#include "host/messagestore.h"
#include "host/stationconfig.h"
#include <papanel/hostinterface.h>

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <string>

class HostBlocks;
class PluginLoader;

// What a host does between its window and the plug-in, the same in both
// front-ends: the station configuration, the plug-in and its blocks, the
// panels it showed, the host functions and the message list they keep, and
// a JSON line on standard output for each of them. The front-end owns the
// window and the event loop and tells the session what happens there.
class HostSession
{
public:
    // How the blocks' pointer slots are filled.
    enum Slots {
        Handles, // RegisterHostPointer's handles, as every host may
        Pointers // the pointers themselves, as a 32-bit host may
    };

    // program names the host in its messages on standard error.
    HostSession(const HostOptions &options, const std::string &program);
    ~HostSession();
    HostSession(const HostSession &) = delete;
    HostSession &operator=(const HostSession &) = delete;

    const HostOptions &options() const { return m_options; }
    const MessageStore &messages() const { return m_messages; }

    // Reads the station configuration (--config, else the embedded sample).
    bool loadConfig(std::string &error);
    // Loads the plug-in (--plugin, else the default) and builds the blocks
    // for it; prints the load line.
    bool loadPlugin(Slots slots, std::string &error);

    // ShowDialog in the host window key with its client area; prints the
    // call with its result.
    bool showPanel(int32_t key, int width, int height);
    // MoveDialog for the panels of the key; false (nothing printed) when no
    // panel is open.
    bool movePanels(int width, int height);
    // SetStatus with the next sequence number and the time; false when no
    // panel is open.
    bool pushStatus();
    // CloseDialog once for each panel shown, the oldest first.
    void closePanels();
    // Prints the reason the host quits, the first time only.
    void quitting(const char *reason);
    // Closes the panels, writes --save, releases the blocks and unloads the
    // plug-in.
    void shutdown();

    void print(const nlohmann::ordered_json &line);
    void fail(const std::string &message);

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

    // The host functions registered in the blocks. Each finds its session by
    // the hostContext the session gave ShowDialog; another one is not
    // reported.
    static void PA_CDECL startCommand(const unsigned char *mask, PaCommand *command,
                                      int32_t hostContext);
    static void PA_CDECL stopCommand(const unsigned char *mask, PaCommand *command,
                                     int32_t hostContext);
    static void PA_CDECL textMessageAdded(PAInfo message, int32_t hostContext);
    static void PA_CDECL textMessageModified(PAInfo message, int32_t hostContext);
    static void PA_CDECL textMessageDeleted(PAInfo message, int32_t hostContext);

    static std::map<int32_t, HostSession *> &sessions();
    static HostSession *sessionFor(int32_t hostContext);
    static const char *callbackName(Callback callback);

    void command(Callback callback, const unsigned char *mask, const PaCommand *command,
                 int32_t hostContext);
    void textMessage(Callback callback, const PAInfo &message, int32_t hostContext);

    HostOptions m_options;
    std::string m_program;
    StationConfig m_config;
    MessageStore m_messages;
    std::unique_ptr<PluginLoader> m_plugin;
    std::unique_ptr<HostBlocks> m_blocks;
    int32_t m_key = 0;
    int m_panels = 0;
    uint32_t m_statusSequence = 0;
    bool m_quitting = false;
};

#endif // PAHOST_HOSTSESSION_H
