#include "platform/displayprobe.h"

#include <xcb/xcb.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <netdb.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <stddef.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// The X server's first TCP port, and where local servers keep their sockets.
const int x11TcpPort = 6000;
const char x11SocketBase[] = "/tmp/.X11-unix/X";

int remainingMs(Clock::time_point deadline)
{
    const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

std::string quoted(const std::string &text)
{
    return '"' + text + '"';
}

std::string errorText(int error)
{
    return error == ETIMEDOUT ? std::string("no answer in time")
                              : std::string(std::strerror(error));
}

// A descriptor closed when the holder goes.
class Socket
{
public:
    explicit Socket(int fd = -1)
        : m_fd(fd)
    { }
    ~Socket() { reset(); }
    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;
    Socket(Socket &&other) noexcept
        : m_fd(other.m_fd)
    {
        other.m_fd = -1;
    }
    Socket &operator=(Socket &&other) noexcept
    {
        if (this != &other) {
            reset();
            m_fd = other.m_fd;
            other.m_fd = -1;
        }
        return *this;
    }
    int fd() const { return m_fd; }
    bool isValid() const { return m_fd >= 0; }
    void reset()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

// poll() on one descriptor until an event or the deadline; 0 on timeout.
int pollUntil(int fd, short events, Clock::time_point deadline, short *revents)
{
    for (;;) {
        pollfd entry = {fd, events, 0};
        const int ready = ::poll(&entry, 1, remainingMs(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        *revents = entry.revents;
        return ready;
    }
}

// A non-blocking stream socket connected to address before the deadline, or
// an invalid one with *error set.
Socket connectTo(int family, int protocol, const sockaddr *address, socklen_t length,
                 Clock::time_point deadline, int *error)
{
    Socket socket(::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, protocol));
    if (!socket.isValid()) {
        *error = errno;
        return Socket();
    }
    if (::connect(socket.fd(), address, length) == 0)
        return socket;
    // A local socket whose queue is full says EAGAIN and is not connecting;
    // only a connection in progress is worth waiting for.
    if (errno != EINPROGRESS) {
        *error = errno;
        return Socket();
    }
    short revents = 0;
    const int ready = pollUntil(socket.fd(), POLLOUT, deadline, &revents);
    if (ready <= 0) {
        *error = ready == 0 ? ETIMEDOUT : errno;
        return Socket();
    }
    int pending = 0;
    socklen_t size = sizeof pending;
    if (::getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &pending, &size) != 0)
        pending = errno;
    if (pending != 0) {
        *error = pending;
        return Socket();
    }
    return socket;
}

Socket connectLocal(const std::string &path, bool abstract, Clock::time_point deadline, int *error)
{
    sockaddr_un address;
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    const std::size_t offset = abstract ? 1 : 0; // an abstract name starts with a zero byte
    if (path.size() + offset >= sizeof address.sun_path) {
        *error = ENAMETOOLONG;
        return Socket();
    }
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    const socklen_t length =
            socklen_t(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
    return connectTo(AF_UNIX, 0, reinterpret_cast<const sockaddr *>(&address), length, deadline,
                     error);
}

// getaddrinfo() bounded by the deadline. A name that is not a numeric
// address needs the resolver, which may wait on the network for much longer
// than the deadline; glibc's asynchronous lookup lets the probe give up in time.
int resolve(const std::string &host, const std::string &service, const addrinfo &hints,
            Clock::time_point deadline, addrinfo **result)
{
    addrinfo numeric = hints;
    numeric.ai_flags |= AI_NUMERICHOST;
    if (::getaddrinfo(host.c_str(), service.c_str(), &numeric, result) == 0)
        return 0;
    if (hints.ai_flags & AI_NUMERICHOST)
        return EAI_NONAME;
#ifdef __GLIBC__
    // The request and everything it points to stay valid until the lookup is
    // over; a lookup that cannot be cancelled in time keeps them.
    struct Lookup
    {
        std::string host;
        std::string service;
        addrinfo hints;
        gaicb request;
    };
    auto *lookup = new Lookup{host, service, hints, gaicb()};
    lookup->request.ar_name = lookup->host.c_str();
    lookup->request.ar_service = lookup->service.c_str();
    lookup->request.ar_request = &lookup->hints;
    gaicb *list[] = {&lookup->request};
    if (::getaddrinfo_a(GAI_NOWAIT, list, 1, nullptr) != 0) {
        delete lookup;
        return EAI_AGAIN;
    }
    for (;;) {
        const int left = remainingMs(deadline);
        timespec wait = {left / 1000, long(left % 1000) * 1000000L};
        const int state = ::gai_suspend(list, 1, &wait);
        if (state == EAI_INTR)
            continue;
        if (::gai_error(&lookup->request) != EAI_INPROGRESS)
            break;
        if (state == EAI_AGAIN || left == 0) {
            if (::gai_cancel(&lookup->request) == EAI_NOTCANCELED)
                return EAI_AGAIN; // the lookup still runs and owns *lookup
            break;
        }
    }
    const int outcome = ::gai_error(&lookup->request);
    if (outcome == 0)
        *result = lookup->request.ar_result;
    else if (lookup->request.ar_result)
        ::freeaddrinfo(lookup->request.ar_result);
    delete lookup;
    return outcome == EAI_CANCELED ? EAI_AGAIN : outcome;
#else
    (void)deadline;
    return ::getaddrinfo(host.c_str(), service.c_str(), &hints, result);
#endif
}

Socket connectTcp(std::string host, int port, Clock::time_point deadline, std::string *why)
{
    addrinfo hints;
    std::memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    if (host.empty())
        host = "localhost";
    // An IPv6 address may stand in brackets.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
        hints.ai_family = AF_INET6;
        hints.ai_flags |= AI_NUMERICHOST;
    }
    addrinfo *addresses = nullptr;
    const int resolved = resolve(host, std::to_string(port), hints, deadline, &addresses);
    if (resolved != 0) {
        *why = "the host name " + quoted(host) + " cannot be resolved ("
                + (resolved == EAI_AGAIN ? std::string("no answer in time")
                                         : std::string(::gai_strerror(resolved)))
                + ")";
        return Socket();
    }
    int error = ECONNREFUSED;
    Socket socket;
    for (const addrinfo *at = addresses; at && !socket.isValid(); at = at->ai_next)
        socket = connectTo(at->ai_family, at->ai_protocol, at->ai_addr, at->ai_addrlen, deadline,
                           &error);
    ::freeaddrinfo(addresses);
    if (!socket.isValid())
        *why = "cannot be reached (" + errorText(error) + ")";
    return socket;
}

// The length in bytes of the whole answer that starts with the `have` bytes
// at data: 0 while that cannot be told yet, -1 when they cannot start an
// answer of the protocol.
using AnswerLength = long (*)(const unsigned char *data, std::size_t have);

// The connection setup answer of an X server: status 0 (failed), 1 (success)
// or 2 (authenticate), then in bytes 6 and 7 the length of the rest in 4-byte
// units, in the byte order of the request (little-endian).
long x11SetupAnswerLength(const unsigned char *data, std::size_t have)
{
    if (have < 1)
        return 0;
    if (data[0] > 2)
        return -1;
    if (have < 8)
        return 0;
    return 8 + 4L * long(data[6] | (data[7] << 8));
}

// A Wayland event in the host's byte order: the sender's object id, then the
// message size in the upper 16 bits of the second word. Before it has made
// objects of its own, a client hears only from the display (1) and from the
// callback it asked for (2).
long waylandEventLength(const unsigned char *data, std::size_t have)
{
    if (have < 8)
        return 0;
    std::uint32_t words[2];
    std::memcpy(words, data, sizeof words);
    const std::uint32_t size = words[1] >> 16;
    if ((words[0] != 1 && words[0] != 2) || size < 8 || size % 4 != 0)
        return -1;
    return long(size);
}

// Sends request and waits until the peer has sent one whole answer, as
// answerLength tells it, before the deadline.
bool answersRequest(const Socket &socket, const void *request, std::size_t size,
                    AnswerLength answerLength, const char *serverKind, Clock::time_point deadline,
                    int timeoutMs, std::string *why)
{
    const char *bytes = static_cast<const char *>(request);
    std::size_t sent = 0;
    while (sent < size) {
        // MSG_NOSIGNAL: a peer that has gone must not raise SIGPIPE in the host.
        const ssize_t n = ::send(socket.fd(), bytes + sent, size - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += std::size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            short revents = 0;
            if (pollUntil(socket.fd(), POLLOUT, deadline, &revents) > 0)
                continue;
            *why = "did not take the first request within " + std::to_string(timeoutMs) + " ms";
            return false;
        }
        *why = "cannot be written to (" + errorText(errno) + ")";
        return false;
    }

    unsigned char head[8];
    std::size_t received = 0;
    long expected = 0;
    for (;;) {
        short revents = 0;
        const int ready = pollUntil(socket.fd(), POLLIN, deadline, &revents);
        if (ready == 0) {
            *why = received == 0
                    ? "did not answer within " + std::to_string(timeoutMs) + " ms"
                    : "did not finish its answer within " + std::to_string(timeoutMs) + " ms";
            return false;
        }
        if (ready < 0) {
            *why = "cannot be read (" + errorText(errno) + ")";
            return false;
        }
        // The first bytes are kept to be looked at; the rest is only counted.
        unsigned char chunk[512];
        unsigned char *into = received < sizeof head ? head + received : chunk;
        const std::size_t room = received < sizeof head ? sizeof head - received : sizeof chunk;
        const ssize_t n = ::recv(socket.fd(), into, room, MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        if (n <= 0) {
            *why = n < 0            ? "cannot be read (" + errorText(errno) + ")"
                    : received == 0 ? std::string("closed the connection without answering")
                                    : std::string("closed the connection in mid-answer");
            return false;
        }
        received += std::size_t(n);
        if (expected == 0) {
            expected = answerLength(head, received < sizeof head ? received : sizeof head);
            if (expected < 0) {
                *why = std::string("answered, but not as ") + serverKind;
                return false;
            }
        }
        if (expected > 0 && received >= std::size_t(expected))
            return true;
    }
}

// libxcb writes to its socket without MSG_NOSIGNAL: a server that closes the
// connection just before such a write raises SIGPIPE, which ends a host that
// does not handle it. While an object of this class lives, SIGPIPE is blocked
// in this thread; one raised meanwhile is taken back before the old mask
// returns (one that was pending before is left alone).
class SigpipeBlock
{
public:
    SigpipeBlock()
    {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        m_wasPending = isPending();
        m_blocked = ::pthread_sigmask(SIG_BLOCK, &m_pipe, &m_previous) == 0;
    }
    ~SigpipeBlock()
    {
        if (!m_blocked)
            return;
        if (!m_wasPending && isPending()) {
            const timespec noWait = {0, 0};
            while (::sigtimedwait(&m_pipe, nullptr, &noWait) < 0 && errno == EINTR) { }
        }
        ::pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
    }
    SigpipeBlock(const SigpipeBlock &) = delete;
    SigpipeBlock &operator=(const SigpipeBlock &) = delete;

private:
    static bool isPending()
    {
        sigset_t pending;
        sigemptyset(&pending);
        return ::sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
    }

    sigset_t m_pipe;
    sigset_t m_previous;
    bool m_wasPending = false;
    bool m_blocked = false;
};

DisplayProbe::Result failure(std::string reason)
{
    DisplayProbe::Result result;
    result.reason = std::move(reason);
    return result;
}

std::string xcbErrorText(int error, int screen)
{
    switch (error) {
    case XCB_CONN_CLOSED_PARSE_ERR:
        return "the name is not understood";
    case XCB_CONN_CLOSED_INVALID_SCREEN:
        return "the server has no screen " + std::to_string(screen);
    case XCB_CONN_CLOSED_MEM_INSUFFICIENT:
        return "out of memory";
    case XCB_CONN_ERROR:
        return "the server did not accept this client";
    default:
        return "connection error " + std::to_string(error);
    }
}

} // namespace

DisplayProbe::Result DisplayProbe::x11(const char *displayName, int timeoutMs)
{
    if (!displayName || !*displayName)
        return failure("DISPLAY is not set");
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const std::string name(displayName);
    const std::string display = "the X display " + quoted(name);

    // "[protocol/][host]:display[.screen]", read the way libxcb reads it.
    const std::size_t slash = name.rfind('/');
    const bool hasProtocol = slash != std::string::npos;
    const std::string protocol = hasProtocol ? name.substr(0, slash) : std::string();
    const std::string rest = hasProtocol ? name.substr(slash + 1) : name;
    char *parsedHost = nullptr;
    int number = 0;
    int screen = 0;
    if (!xcb_parse_display(rest.c_str(), &parsedHost, &number, &screen))
        return failure(display + ": the name is not understood");
    const std::string host(parsedHost ? parsedHost : "");
    std::free(parsedHost);
    if (number < 0 || number > 65535 - x11TcpPort)
        return failure(display + ": the display number is out of range");
    const int port = x11TcpPort + number;

    Socket socket;
    std::string why;
    const bool local = (hasProtocol && protocol == "unix") || host.empty() || host == "unix";
    if (!local) {
        if (hasProtocol && protocol != "tcp" && protocol != "inet" && protocol != "inet6")
            return failure(display + ": the protocol " + quoted(protocol) + " is not supported");
        socket = connectTcp(host, port, deadline, &why);
    } else {
        const std::string path = x11SocketBase + std::to_string(number);
        int error = 0;
        socket = connectLocal(path, true, deadline, &error);
        if (!socket.isValid() && (error == ENOENT || error == ECONNREFUSED))
            socket = connectLocal(path, false, deadline, &error);
        // Without a protocol or host, a server on the local TCP port is used too.
        if (!socket.isValid() && !hasProtocol && host.empty()) {
            std::string tcpWhy;
            socket = connectTcp(std::string(), port, deadline, &tcpWhy);
        }
        if (!socket.isValid())
            why = "cannot be reached (" + errorText(error) + ")";
    }
    if (!socket.isValid())
        return failure(display + ": " + why);

    // The connection setup request, little-endian, protocol 11.0, no
    // authorisation. Any whole answer (success, failure, authenticate) shows
    // that an X server is there and serving.
    const unsigned char setup[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    if (!answersRequest(socket, setup, sizeof setup, x11SetupAnswerLength, "an X server", deadline,
                        timeoutMs, &why))
        return failure(display + ": " + why);

    // The server answers; now as the toolkit will connect, authorisation
    // included. The first connection is closed only after this one is made:
    // a server whose last client leaves resets, and would drop this one.
    int connectedScreen = 0;
    xcb_connection_t *connection = nullptr;
    {
        const SigpipeBlock noSigpipe;
        connection = xcb_connect(displayName, &connectedScreen);
    }
    const int error = xcb_connection_has_error(connection);
    socket.reset();
    if (error != 0) {
        xcb_disconnect(connection);
        return failure(display + ": " + xcbErrorText(error, screen));
    }
    Result result;
    result.answers = true;
    result.connection = std::shared_ptr<void>(
            connection, [](void *held) { xcb_disconnect(static_cast<xcb_connection_t *>(held)); });
    return result;
}

DisplayProbe::Result DisplayProbe::wayland(const char *waylandSocket, const char *waylandDisplay,
                                           const char *runtimeDir, int timeoutMs)
{
    if (waylandSocket && *waylandSocket) {
        Result result;
        result.answers = true;
        return result;
    }
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const std::string name = waylandDisplay && *waylandDisplay ? waylandDisplay : "wayland-0";
    std::string path;
    if (name.front() == '/') {
        path = name;
    } else {
        if (!runtimeDir || !*runtimeDir)
            return failure("the Wayland display " + quoted(name) + ": XDG_RUNTIME_DIR is not set");
        path = std::string(runtimeDir) + '/' + name;
    }
    const std::string compositor = "the Wayland compositor at " + quoted(path);
    int error = 0;
    Socket socket = connectLocal(path, false, deadline, &error);
    if (!socket.isValid())
        return failure(compositor + ": cannot be reached (" + errorText(error) + ")");

    // wl_display.sync(new callback 2): object 1, opcode 0, 12 bytes, in the
    // host's byte order. The compositor answers with the callback's done event.
    const std::uint32_t sync[3] = {1u, (12u << 16) | 0u, 2u};
    std::string why;
    if (!answersRequest(socket, sync, sizeof sync, waylandEventLength, "a Wayland compositor",
                        deadline, timeoutMs, &why))
        return failure(compositor + ": " + why);
    Result result;
    result.answers = true;
    return result;
}
