#include "core/hostchannel.h"

#include "core/hostpointers.h"
#include "core/panelconfig.h"

#include <utility>

HostChannel::HostChannel(const PanelConfig &config, int32_t hostContext)
    : m_config(config)
    , m_context(hostContext)
    , m_handed(std::make_shared<Handed>())
{ }

HostChannel::~HostChannel()
{
    m_handed->alive = false;
}

void HostChannel::setCallEnded(std::function<void()> ended)
{
    m_callEnded = std::move(ended);
}

HostChannel::Told &HostChannel::toldOf(const PaCommand &command)
{
    return command.type == PA_CMD_MONITOR ? m_toldMonitoring : m_toldSource;
}

// The host hears of a start or a stop at the moment it is called: a host that
// closes the panel from inside a start's call gets the stop for it.
void HostChannel::remember(const Outgoing &entry)
{
    if (entry.kind == Outgoing::Message || entry.command.type == PA_CMD_VOLUME)
        return;
    Told &told = toldOf(entry.command);
    told.on = entry.kind == Outgoing::Start;
    if (told.on) {
        told.mask = entry.mask;
        told.start = entry.command;
    }
}

bool HostChannel::deliver(Outgoing &entry)
{
    remember(entry);
    if (entry.kind == Outgoing::Message) {
        const PaHostSlot &slot = entry.report == Added ? m_config.textMessageAdded()
                : entry.report == Modified             ? m_config.textMessageModified()
                                                       : m_config.textMessageDeleted();
        const TextMessageCallback report = HostPointers::textMessage(slot);
        return !report || call(m_handed, [&] { report(entry.message, m_context); });
    }
    const CommandCallback command = HostPointers::command(
            entry.kind == Outgoing::Start ? m_config.startCommand() : m_config.stopCommand());
    if (!command)
        return afterCall(entry);
    // The panel's own mask and record, unless a call on the stack still
    // holds them. The call keeps them: a host that deletes the panel in
    // there (unloading the library, say) still reads what it was handed.
    const std::shared_ptr<Handed> handed = m_handed;
    const int which = entry.command.type == PA_CMD_MONITOR ? 1 : 0;
    const bool ownMask = !handed->maskHeld;
    const bool ownRecord = !handed->recordHeld[which];
    SelectionMask *mask = ownMask ? &handed->mask : &entry.mask;
    PaCommand *record = ownRecord ? &handed->records[which] : &entry.command;
    *mask = entry.mask;
    *record = entry.command;
    handed->maskHeld = true;
    handed->recordHeld[which] = true;
    if (!call(handed, [&] { command(mask->bytes, record, m_context); }))
        return false;
    handed->maskHeld = !ownMask;
    handed->recordHeld[which] = !ownRecord;
    return afterCall(entry);
}

// The host has the record: what waited for that runs, unless the host closed
// the panel meanwhile. False when it deleted the panel.
bool HostChannel::afterCall(Outgoing &entry)
{
    if (!entry.returned || m_closed)
        return true;
    const std::shared_ptr<Handed> handed = m_handed;
    const Returned run = std::move(entry.returned);
    run();
    return handed->alive;
}

// handed: the channel's, kept for the call's length.
template<class Invoke> bool HostChannel::call(std::shared_ptr<Handed> handed, Invoke &&invoke)
{
    ++m_depth;
    invoke();
    if (!handed->alive)
        return false;
    --m_depth;
    if (m_callEnded)
        m_callEnded();
    return handed->alive;
}

HostChannel::Call HostChannel::send(Outgoing &&entry)
{
    if (m_closed)
        return Call::Closed;
    // Inside one of the panel's calls, or while the queue goes out: it waits.
    if (m_depth > 0 || m_flushing) {
        m_queue.push_back(std::move(entry));
        return Call::Done;
    }

    m_flushing = true;
    if (!deliver(entry))
        return Call::Gone;
    while (!m_queue.empty() && !m_closed) {
        // The call gets a copy of its own: the queue may grow meanwhile.
        Outgoing current = std::move(m_queue.front());
        m_queue.pop_front();
        if (!deliver(current))
            return Call::Gone;
    }
    m_flushing = false;
    return m_closed ? Call::Closed : Call::Done;
}

HostChannel::Call HostChannel::command(bool start, const SelectionMask &mask,
                                       const PaCommand &record, Returned returned)
{
    Outgoing entry;
    entry.kind = start ? Outgoing::Start : Outgoing::Stop;
    entry.mask = mask;
    entry.command = record;
    entry.returned = std::move(returned);
    return send(std::move(entry));
}

HostChannel::Call HostChannel::message(Report report, const PAInfo &record)
{
    Outgoing entry;
    entry.kind = Outgoing::Message;
    entry.report = report;
    entry.message = record;
    return send(std::move(entry));
}

bool HostChannel::close()
{
    if (m_closed)
        return true;
    m_closed = true;
    // What happened to the list is told; what the host did not hear start
    // does not start now.
    std::deque<Outgoing> waiting;
    waiting.swap(m_queue);
    for (Outgoing &entry : waiting) {
        if (entry.kind == Outgoing::Message && !deliver(entry))
            return false;
    }
    // Then the stops of what the host heard start, monitoring first.
    for (Told *told : {&m_toldMonitoring, &m_toldSource}) {
        if (!told->on)
            continue;
        Outgoing stop;
        stop.kind = Outgoing::Stop;
        stop.mask = told->mask;
        stop.command = told->start;
        stop.command.value = 0;
        if (!deliver(stop))
            return false;
    }
    return true;
}
