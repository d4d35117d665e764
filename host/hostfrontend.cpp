#include "host/hostfrontend.h"

HostFrontend::HostFrontend(HostSession &session, HostSession::Slots slots, Refusal refusal)
    : m_session(session)
    , m_slots(slots)
    , m_refusal(refusal)
{ }

HostFrontend::~HostFrontend() = default;

int HostFrontend::run()
{
    std::string error;
    if (!m_session.loadConfig(error)) {
        m_session.fail(error);
        return 2;
    }
    // The plug-in reads the language of its texts and its scale when it is
    // loaded.
    m_session.options().exportLanguage();
    // The window comes before the plug-in, so a host that cannot open one never loads the library.
    if (!openWindow(error)) {
        m_session.fail(error);
        return 1;
    }
    // From here on a window is open, so the early returns below call endSession first.
    if (!m_session.loadPlugin(m_slots, error)) {
        m_session.fail(error);
        endSession();
        return 1;
    }
    if (!showPanel()) {
        if (m_refusal == EndOnRefusal) {
            m_session.fail("ShowDialog refused to create the panel (no widget application in "
                           "the plug-in?)");
            endSession();
            return 1;
        }
        m_session.fail("ShowDialog refused to create the panel; the window stays empty");
    }
    runLoop();
    endSession();
    return 0;
}
