#include "core/hostchannel.h"

#include "core/hostpointers.h"

#include <utility>

HostChannel::HostChannel(int32_t hostContext)
    : m_context(hostContext)
    , m_alive(std::make_shared<bool>(true))
{ }

HostChannel::~HostChannel()
{
    *m_alive = false;
}

void HostChannel::setCallHooks(std::function<void()> entered, std::function<void()> left)
{
    m_entered = std::move(entered);
    m_left = std::move(left);
}

template<class Invoke> HostChannel::Call HostChannel::call(bool framed, Invoke &&invoke)
{
    const std::shared_ptr<bool> alive = m_alive;
    if (framed) {
        ++m_depth;
        if (m_entered)
            m_entered();
    }
    invoke();
    if (!*alive)
        return Call::Gone;
    if (framed) {
        --m_depth;
        if (m_left)
            m_left();
        if (!*alive)
            return Call::Gone;
    }
    return m_closed ? Call::Closed : Call::Done;
}

HostChannel::Call HostChannel::command(const PaHostSlot &slot, const SelectionMask &mask,
                                       PaCommand &record)
{
    if (m_closed)
        return Call::Closed;
    const CommandCallback callback = HostPointers::command(slot);
    if (!callback)
        return Call::Done;
    return call(true, [&] { callback(mask.bytes, &record, m_context); });
}

HostChannel::Call HostChannel::message(const PaHostSlot &slot, const PAInfo &record)
{
    if (m_closed)
        return Call::Closed;
    const TextMessageCallback callback = HostPointers::textMessage(slot);
    if (!callback)
        return Call::Done;
    return call(true, [&] { callback(record, m_context); });
}

HostChannel::Call HostChannel::finalCommand(const PaHostSlot &slot, const SelectionMask &mask,
                                            PaCommand &record)
{
    const CommandCallback callback = HostPointers::command(slot);
    if (!callback)
        return Call::Done;
    const Call result = call(false, [&] { callback(mask.bytes, &record, m_context); });
    return result == Call::Gone ? Call::Gone : Call::Done;
}
