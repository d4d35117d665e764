#ifndef PAPANEL_DISPLAYPROBE_H
#define PAPANEL_DISPLAYPROBE_H

#include <memory>
#include <string>

// Finds out, without the toolkit and within a bounded time, whether a display
// server answers: an X server for the xcb platform, a Wayland compositor for
// the wayland platforms. Each probe opens a connection of its own, sends the
// protocol's first request and waits for the first byte of an answer; the
// connection is closed again before the probe returns (an X server that
// answered is left a libxcb connection, which the result keeps; see x11()).
//
// A server that accepts the connection but never answers would keep a client
// blocked for good (libxcb and libwayland wait without a time limit), so the
// probes never hand a connection to those libraries before the server has
// answered one of their own.
//
// Everything here is POSIX; on Windows, where the toolkit's platform needs no
// display server, the probes report that nothing answers.
class DisplayProbe
{
public:
    // The longest a probe takes, name resolution and connection included.
    static const int defaultTimeoutMs = 2000;

    struct Result
    {
        bool answers = false;
        // Why not, in a few words, when answers is false.
        std::string reason;
        // When an X server answered: the probe's own connection to it, open
        // for as long as this result or a copy of it is kept. An X server
        // that loses its last client resets, and drops the connections that
        // come in meanwhile; a caller that keeps this until the toolkit has
        // made its own connection keeps the probe's leaving from doing that
        // to the toolkit's.
        std::shared_ptr<void> connection;
    };

    // The X display named as in DISPLAY ("[protocol/][host]:display[.screen]").
    // After the server has answered, a full libxcb connection is made, so that
    // a server that refuses this client (authorisation, screen number) is
    // reported too; the first connection is closed only once that one is
    // made, and that one is handed to the caller in Result::connection. The
    // server thus has a client of the probe's all along. A null or empty name
    // fails.
    static Result x11(const char *displayName, int timeoutMs = defaultTimeoutMs);

    // The Wayland compositor a client of this environment would reach:
    // waylandSocket is WAYLAND_SOCKET (a connected descriptor handed down by
    // the compositor, accepted as it stands), waylandDisplay is WAYLAND_DISPLAY
    // (a socket name, "wayland-0" when null or empty; an absolute path stands
    // on its own, any other name lies in runtimeDir) and runtimeDir is
    // XDG_RUNTIME_DIR. Null means unset.
    static Result wayland(const char *waylandSocket, const char *waylandDisplay,
                          const char *runtimeDir, int timeoutMs = defaultTimeoutMs);
};

#endif // PAPANEL_DISPLAYPROBE_H
