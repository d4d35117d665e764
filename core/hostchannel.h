#ifndef PAPANEL_HOSTCHANNEL_H
#define PAPANEL_HOSTCHANNEL_H

#include <papanel/hostinterface.h>

#include <deque>
#include <functional>
#include <memory>

class PanelConfig;

// The one way a panel's records reach the host's functions.
//
// Order: while one of the panel's host calls is on the stack (the host may run
// an event loop of its own in there, in which the operator goes on working),
// whatever the panel asks to send waits in the channel's queue and goes out,
// in order, right after that call has returned. The host gets the panel's
// records: one selection mask, one command record for the sources and the
// volume and one for monitoring; a record handed to the host does not change
// until its call returns (a stop sent while its record is still with the host,
// when the host closes the panel inside a call, gets a record of its own).
//
// What the host was told: the channel remembers the start records of the
// monitoring and the source the host heard of and has not heard the stop of.
// Closing the panel sends the reports still waiting, then the stops of those
// two (monitoring first), each the start record with value 0; starts still
// waiting never go out, nor do their stops. After that nothing reaches the
// host.
//
// A function the host left null is skipped as if the host had taken the call.
// The host may do anything inside a call, close this panel included (the
// channel then says Closed). A panel deleted inside a call (Gone) must not
// touch anything of itself any more; the channel touches nothing after it
// found that out.
class HostChannel
{
public:
    enum class Call {
        Done, // sent, or waiting to be sent, and the panel is open
        Closed, // the panel was closed before or during the call
        Gone, // the panel was deleted during the call
    };
    enum Report { Added, Modified, Deleted };

    HostChannel(const PanelConfig &config, int32_t hostContext);
    ~HostChannel();
    HostChannel(const HostChannel &) = delete;
    HostChannel &operator=(const HostChannel &) = delete;

    int32_t hostContext() const { return m_context; }

    // Run once the host's call of a record has returned (or was skipped, the
    // function being null), unless the panel was closed or deleted meanwhile.
    using Returned = std::function<void()>;

    // startCommand or stopCommand with a copy of the record and the mask.
    Call command(bool start, const SelectionMask &mask, const PaCommand &record,
                 Returned returned = {});
    // One of the three text message reports.
    Call message(Report report, const PAInfo &record);

    // Closes the channel as described above. False when the panel was deleted
    // by one of the host calls made meanwhile.
    bool close();
    bool isClosed() const { return m_closed; }

    // Whether one of the panel's host calls is on the stack.
    bool isCalling() const { return m_depth > 0; }
    // Run after every host call, unless the panel was deleted meanwhile.
    void setCallEnded(std::function<void()> ended);

private:
    struct Outgoing
    {
        enum Kind { Start, Stop, Message } kind = Start;
        Report report = Added;
        SelectionMask mask = {};
        PaCommand command = {};
        PAInfo message = {};
        Returned returned;
    };
    struct Told
    {
        bool on = false;
        SelectionMask mask = {};
        PaCommand start = {};
    };

    // What the channel shares with its calls on the stack: whether it is
    // still there, and the records the host is handed (with whether a call
    // holds each), which outlive the channel until the last of those calls
    // has returned.
    struct Handed
    {
        bool alive = true;
        SelectionMask mask = {};
        PaCommand records[2] = {}; // the sources and the volume; monitoring
        bool maskHeld = false;
        bool recordHeld[2] = {false, false};
    };

    Call send(Outgoing &&entry);
    // Calls the host with entry; false when the panel was deleted meanwhile.
    bool deliver(Outgoing &entry);
    bool afterCall(Outgoing &entry);
    template<class Invoke> bool call(std::shared_ptr<Handed> handed, Invoke &&invoke);
    void remember(const Outgoing &entry);
    Told &toldOf(const PaCommand &command);

    const PanelConfig &m_config;
    int32_t m_context;
    bool m_closed = false;
    bool m_flushing = false;
    int m_depth = 0;
    std::deque<Outgoing> m_queue;
    Told m_toldMonitoring;
    Told m_toldSource;
    std::function<void()> m_callEnded;
    std::shared_ptr<Handed> m_handed;
};

#endif // PAPANEL_HOSTCHANNEL_H
