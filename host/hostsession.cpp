/*
 * Runs one plug-in session for a front-end and logs the calls in both directions as JSON lines.
 * loadConfig comes first, since loadPlugin builds the blocks from m_config, and showPanel needs
 * those blocks. Reports from the plug-in enter through static functions, which look the session up
 * by hostContext in a process-wide map and hand over to command or textMessage; the latter also
 * updates m_messages. The count m_panels decides whether move, status and close calls go out.
 * shutdown undoes it all in reverse order.
 */
#include "host/hostsession.h"

#include "host/gbtext.h"
#include "host/hostblocks.h"
#include "host/hostlayout.h"
#include "host/hostsystem.h"
#include "host/pluginloader.h"
#include "host/recordformat.h"

#include <array>
#include <cstdio>
#include <ctime>

using Json = nlohmann::ordered_json;

namespace {

// The host's own content of the status record, which the panel only stores.
constexpr size_t StatusSequence = 0;
// Offsets into the record for HostLayout::putInt32: the sequence is a 32-bit value at 0 and takes
// bytes 0 to 3, so the time starts at 4.
constexpr size_t StatusTime = 4;

// Reads the fields by HostLayout's offsets and sizes and passes both texts through GbText::toUtf8,
// so the message store holds UTF-8 while the printed record is made from the raw PAInfo.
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

HostSession::HostSession(const HostOptions &options, const std::string &program)
    : m_options(options)
    , m_program(program)
{ }

// May follow an explicit shutdown(): that one left m_blocks and m_plugin null, so the second run
// neither saves nor unloads again. The map entry goes last, because reports made while the panels
// close must still find this session.
HostSession::~HostSession()
{
    shutdown();
    // A later session with the same hostContext takes over the map entry; comparing with this
    // keeps the older session from removing the newer one's registration.
    const auto entry = sessions().find(m_options.hostContext);
    if (entry != sessions().end() && entry->second == this)
        sessions().erase(entry);
}

std::map<int32_t, HostSession *> &HostSession::sessions()
{
    static std::map<int32_t, HostSession *> byContext;
    return byContext;
}

// Gives null for a context without a session, and the static host functions then drop the report.
HostSession *HostSession::sessionFor(int32_t hostContext)
{
    const auto entry = sessions().find(hostContext);
    return entry == sessions().end() ? nullptr : entry->second;
}

const char *HostSession::callbackName(Callback callback)
{
    // Indexed by the enum value, so the order must follow Callback: StartCommand is 0 and gives
    // "startCommand", TextMessageDeleted is 4 and gives the last name. CallbackCount only sizes
    // the array and is no valid argument.
    static const std::array<const char *, CallbackCount> names = {
            "startCommand", "stopCommand", "textMessageAdded", "textMessageModified",
            "textMessageDeleted"};
    return names[callback];
}

void HostSession::print(const Json &line)
{
    // The line and its end are joined first and written by one call; the flush makes each record
    // visible at once to a program reading through a pipe, where stdout is otherwise buffered in
    // blocks.
    const std::string text = RecordFormat::line(line) + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

// Uses standard error, which keeps plain text out of the JSON lines on standard output.
void HostSession::fail(const std::string &message)
{
    std::fprintf(stderr, "%s: %s\n", m_program.c_str(), message.c_str());
    std::fflush(stderr);
}

bool HostSession::loadConfig(std::string &error)
{
    std::string text;
    std::string source = "embedded sample";
    if (m_options.configFile.empty()) {
        text = StationConfig::sampleText();
    } else {
        source = m_options.configFile;
        // readFile's error already names the file, so it is passed on as it stands; a parse
        // problem gets its source put in front below.
        if (!HostSystem::readFile(m_options.configFile, text, error))
            return false;
    }
    std::string problem;
    if (!StationConfig::parse(text, m_config, problem)) {
        error = source + ": " + problem;
        return false;
    }
    // The message list starts from the configured messages, and only after a successful parse; a
    // failed load leaves the list as it was.
    m_messages.reset(m_config);
    return true;
}

bool HostSession::loadPlugin(Slots slots, std::string &error)
{
    const std::string path =
            m_options.pluginPath.empty() ? PluginLoader::defaultPath() : m_options.pluginPath;
    m_plugin.reset(new PluginLoader);
    if (!m_plugin->load(path, error)) {
        // Back to null, so that showPanel and the other calls see that there is no plug-in.
        m_plugin.reset();
        return false;
    }
    print(Json{{"call", "load"}, {"plugin", m_plugin->path()}});

    // Registered before any block carries the host functions, so a report finds its session from
    // the first moment the plug-in can make one.
    sessions()[m_options.hostContext] = this;
    HostBlocks::Functions functions;
    functions.startCommand = &HostSession::startCommand;
    functions.stopCommand = &HostSession::stopCommand;
    functions.textMessageAdded = &HostSession::textMessageAdded;
    functions.textMessageModified = &HostSession::textMessageModified;
    functions.textMessageDeleted = &HostSession::textMessageDeleted;
    // Failing here leaves the plug-in loaded but m_blocks null: showPanel then refuses, and
    // shutdown still unloads the library.
    if (slots == Pointers && !PAPANEL_POINTERS_IN_SLOTS) {
        error = "a pointer does not fit into a slot of a 64-bit host";
        return false;
    }
    // Without register functions the slots take the pointers themselves. With them HostBlocks
    // depends on functions inside the library, which ties the life of the blocks to the loaded
    // plug-in.
    if (slots == Pointers)
        m_blocks.reset(new HostBlocks(nullptr, nullptr));
    else
        m_blocks.reset(
                new HostBlocks(m_plugin->registerHostPointer, m_plugin->unregisterHostPointer));
    m_blocks->build(m_config, functions);
    return true;
}

bool HostSession::showPanel(int32_t key, int width, int height)
{
    if (!m_plugin || !m_blocks)
        return false;
    // One key serves the whole session: movePanels, pushStatus and closePanels use the last one
    // stored here, so panels shown together are expected to share it.
    m_key = key;
    const WindowPlacement placement = HostBlocks::placement(key, 0, 0, width, height);
    // Built before the call but printed after it, when the result is known; reports the plug-in
    // makes during ShowDialog therefore appear ahead of this line.
    Json show{{"call", "ShowDialog"},
              {"key", key},
              {"x", 0},
              {"y", 0},
              {"width", width},
              {"height", height},
              {"hostContext", m_options.hostContext},
              {"stations", m_config.stations.size()},
              {"zones", m_config.zones.size()},
              {"textMessages", m_config.textMessages.size()}};
    const bool shown =
            m_plugin->showDialog(&placement, m_blocks->stationBlock(), m_blocks->zoneBlock(),
                                 m_blocks->audioBlock(), m_options.hostContext);
    // Only panels that were really shown count, so the number of CloseDialog calls matches: two
    // successes and one refusal lead to two.
    if (shown)
        ++m_panels;
    show["result"] = shown;
    print(show);
    return shown;
}

bool HostSession::movePanels(int width, int height)
{
    // A library may lack MoveDialog, in which case the pointer is null and the result is the same
    // as with no panel open.
    if (m_panels <= 0 || !m_plugin || !m_plugin->moveDialog)
        return false;
    const WindowPlacement placement = HostBlocks::placement(m_key, 0, 0, width, height);
    print(Json{{"call", "MoveDialog"},
               {"key", m_key},
               {"x", 0},
               {"y", 0},
               {"width", width},
               {"height", height}});
    m_plugin->moveDialog(&placement);
    return true;
}

bool HostSession::pushStatus()
{
    if (m_panels <= 0 || !m_plugin || !m_plugin->setStatus)
        return false;
    // The panel keeps the record without reading it; the host fills in a
    // sequence number and the time so that a stored record can be told apart.
    StatusRecord status = {};
    // Counted after the checks, so a refused push uses up no number and the first record sent has
    // sequence 1.
    ++m_statusSequence;
    HostLayout::putInt32(&status, StatusSequence, int32_t(m_statusSequence));
    HostLayout::putInt32(&status, StatusTime, int32_t(std::time(nullptr)));
    print(Json{{"call", "SetStatus"}, {"key", m_key}, {"sequence", m_statusSequence}});
    m_plugin->setStatus(m_key, &status);
    return true;
}

void HostSession::closePanels()
{
    // CloseDialog removes the oldest panel of the key each time. The count
    // goes down first: the panel's last reports may come back into the host.
    while (m_panels > 0 && m_plugin && m_plugin->closeDialog) {
        // With two panels open, a report that leads back into this method finds the count at 1 and
        // closes only the other panel.
        --m_panels;
        print(Json{{"call", "CloseDialog"}, {"key", m_key}});
        m_plugin->closeDialog(m_key);
    }
}

void HostSession::quitting(const char *reason)
{
    // The first reason wins; later calls leave no second quit line.
    if (!m_quitting)
        print(Json{{"call", "quit"}, {"reason", reason}});
    m_quitting = true;
}

void HostSession::shutdown()
{
    // Before the save, so that message reports made while the panels close still reach the stored
    // list.
    closePanels();
    // m_blocks exists only once loadPlugin has succeeded, so a failed start does not overwrite the
    // save file.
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
}

// Commands are only logged; unlike message reports they change nothing in the session.
void HostSession::command(Callback callback, const unsigned char *mask, const PaCommand *command,
                          int32_t hostContext)
{
    print(RecordFormat::command(callbackName(callback), mask, command, hostContext));
}

void HostSession::textMessage(Callback callback, const PAInfo &message, int32_t hostContext)
{
    print(RecordFormat::message(callbackName(callback), message, hostContext));
    // The store finds its entry by the decoded id; a deletion needs nothing but that id.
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

// The record arrives by value, so textMessage can take it by reference: printing and decoding are
// finished before this returns.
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
