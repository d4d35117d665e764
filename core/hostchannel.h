#ifndef PAPANEL_HOSTCHANNEL_H
#define PAPANEL_HOSTCHANNEL_H

#include <papanel/hostinterface.h>

#include <functional>
#include <memory>

// The one way a panel's records reach the host's functions. It knows whether
// one of the panel's host calls is on the stack and whether the panel is
// closed: a closed panel calls the host no more, but for its final stops. A
// function the host left null is skipped as if the host had taken the call.
//
// The host may do anything inside a call: call the exports, close this panel
// (the channel then reports Closed), run an event loop of its own. A panel
// deleted inside the call (Gone) must not touch anything of itself any more;
// the channel itself touches nothing after it found that out.
class HostChannel
{
public:
    enum class Call {
        Done, // the host had the call (or wanted none) and the panel is open
        Closed, // the panel was closed before or during the call
        Gone, // the panel was deleted during the call
    };

    explicit HostChannel(int32_t hostContext);
    ~HostChannel();
    HostChannel(const HostChannel &) = delete;
    HostChannel &operator=(const HostChannel &) = delete;

    int32_t hostContext() const { return m_context; }

    // startCommand or stopCommand: the record and the selection mask.
    Call command(const PaHostSlot &slot, const SelectionMask &mask, PaCommand &record);
    // One of the three text message reports.
    Call message(const PaHostSlot &slot, const PAInfo &record);
    // A stop of a panel that is being closed: goes out although the channel is
    // closed, and is no call of an open panel.
    Call finalCommand(const PaHostSlot &slot, const SelectionMask &mask, PaCommand &record);

    bool isClosed() const { return m_closed; }
    void close() { m_closed = true; }

    // Whether one of the panel's host calls is on the stack.
    bool isCalling() const { return m_depth > 0; }
    // Run around every host call of the open panel: entered before it, left
    // after it unless the panel was deleted meanwhile.
    void setCallHooks(std::function<void()> entered, std::function<void()> left);

private:
    template<class Invoke> Call call(bool framed, Invoke &&invoke);

    int32_t m_context;
    bool m_closed = false;
    int m_depth = 0;
    std::function<void()> m_entered;
    std::function<void()> m_left;
    // Shared with the calls on the stack, which find it false once the
    // channel is gone.
    std::shared_ptr<bool> m_alive;
};

#endif // PAPANEL_HOSTCHANNEL_H
