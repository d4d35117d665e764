#ifndef PAHOST_HOSTFRONTEND_H
#define PAHOST_HOSTFRONTEND_H

#include "host/hostsession.h"

#include <string>

// A host's window and event loop around its session: the start-up and the
// end that both front-ends go through, with what differs left to each.
class HostFrontend
{
public:
    // What a front-end does when ShowDialog refuses.
    enum Refusal {
        EndOnRefusal, // end with status 1
        GoOnWithoutPanel // keep the empty window, as a host application does
    };

    HostFrontend(HostSession &session, HostSession::Slots slots, Refusal refusal);
    virtual ~HostFrontend();
    HostFrontend(const HostFrontend &) = delete;
    HostFrontend &operator=(const HostFrontend &) = delete;

    // Reads the configuration, sets the panel's language, opens the window,
    // loads the plug-in, shows the panel, runs the loop until the host is
    // closed and ends the session. Returns the exit status: 0 after a clean
    // end, 1 when the window or the plug-in cannot be used, 2 for a bad
    // configuration.
    int run();

protected:
    // Opens the host window; on failure returns false with error set.
    virtual bool openWindow(std::string &error) = 0;
    // Calls the session's showPanel with the window and its client area.
    virtual bool showPanel() = 0;
    // Runs the event loop until the host is closed.
    virtual void runLoop() = 0;
    // Ends the loop's timers, the panels, the window and the session, in the
    // order the window system wants; called once more on destruction.
    virtual void endSession() = 0;

    HostSession &m_session;

private:
    const HostSession::Slots m_slots;
    const Refusal m_refusal;
};

#endif // PAHOST_HOSTFRONTEND_H
