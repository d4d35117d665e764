#ifndef PAPANEL_TESTS_FAKESERVER_H
#define PAPANEL_TESTS_FAKESERVER_H

// A display server stand-in on a local socket, served by a thread of its own:
// it takes every connection, reads what the client sends and then stays
// silent, hangs up, or sends a fixed answer and stays connected.
//
// An answering stand-in can also reset the way an X server does when its last
// client leaves: when no answered client is left, it drops every connection
// it has not answered yet and every one that comes in during the reset.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <poll.h>
#include <set>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

// An X server's acceptance of a connection that libxcb takes: status 1,
// protocol 11.0, the length of the rest in 4-byte units, then the fixed part
// (client id base and mask, one screen, no pixmap formats, no vendor) and one
// screen with no depths; little-endian.
inline QByteArray x11SetupSuccess()
{
    QByteArray answer;
    auto put = [&answer](quint32 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            answer.append(char((value >> (8 * i)) & 0xff));
    };
    put(1, 1); // success
    put(0, 1);
    put(11, 2); // protocol 11.0
    put(0, 2);
    put(18, 2); // 72 more bytes
    put(0, 4); // release number
    put(0x00200000, 4); // resource id base
    put(0x001fffff, 4); // resource id mask
    put(0, 4); // motion buffer size
    put(0, 2); // vendor length
    put(0xffff, 2); // maximum request length
    put(1, 1); // screens
    put(0, 1); // pixmap formats
    put(0, 1); // image byte order
    put(0, 1); // bitmap bit order
    put(32, 1); // bitmap scanline unit
    put(32, 1); // bitmap scanline pad
    put(8, 1); // min keycode
    put(255, 1); // max keycode
    put(0, 4);
    // The screen: root, colormap, white, black, input masks, 1024x768 pixels,
    // 270x203 mm, colormaps 1 and 1, root visual, backing stores, save
    // unders, depth 24, no depths listed.
    for (quint32 word : {0x100u, 0x20u, 0xffffffu, 0u, 0u})
        put(word, 4);
    for (quint32 half : {1024u, 768u, 270u, 203u, 1u, 1u})
        put(half, 2);
    put(0x21, 4);
    for (quint32 byte : {0u, 0u, 24u, 0u})
        put(byte, 1);
    return answer;
}

class FakeServer
{
public:
    enum Behaviour { Silent, HangUp, Answer };

    FakeServer(Behaviour behaviour, const QByteArray &answer = QByteArray())
        : m_behaviour(behaviour)
        , m_answer(answer)
    { }
    ~FakeServer() { stop(); }

    // Listens on the abstract socket of a free local X display number.
    bool listenAsX11Display() { return takeX11Display(true); }
    // Takes the abstract socket name of a free local X display number without
    // listening on it, until stopped: nobody serves that display meanwhile,
    // and a connection to it is refused at once.
    bool reserveX11Display() { return takeX11Display(false); }

    // Before listening: reset for resetMs whenever the last answered client
    // has gone.
    void resetWhenIdle(int resetMs) { m_resetMs = resetMs; }
    // Before listening: from the n-th connection on (counting from 1), each
    // one is closed as soon as it has been taken.
    void dropFrom(int n) { m_dropFrom = n; }
    // Connections dropped by a reset or by dropFrom().
    int dropped() const { return m_dropped.load(); }
    // Connections open now.
    int clients() const { return m_clients.load(); }

    // Listens on a socket file at path.
    bool listenOnPath(const QString &path) { return listenOn(path.toStdString(), false); }

    int displayNumber() const { return m_display; }
    int connections() const { return m_connections.load(); }
    // The first bytes a client sent; read once stopped.
    QByteArray firstRequest() const { return m_stopped ? m_firstRequest : QByteArray(); }

    void stop()
    {
        if (m_thread.joinable()) {
            const char wake = 'x';
            (void)!::write(m_wake[1], &wake, 1);
            m_thread.join();
        }
        for (int fd : {m_listener, m_wake[0], m_wake[1]}) {
            if (fd >= 0)
                ::close(fd);
        }
        m_listener = m_wake[0] = m_wake[1] = -1;
        m_stopped = true;
    }

private:
    bool takeX11Display(bool listening)
    {
        for (int n = 700; n < 1000; ++n) {
            const std::string path = "/tmp/.X11-unix/X" + std::to_string(n);
            struct stat info;
            if (::stat(path.c_str(), &info) == 0)
                continue;
            if (listenOn(path, true, listening)) {
                m_display = n;
                return true;
            }
        }
        return false;
    }

    bool listenOn(const std::string &path, bool abstract, bool listening = true)
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        sockaddr_un address;
        std::memset(&address, 0, sizeof address);
        address.sun_family = AF_UNIX;
        const std::size_t offset = abstract ? 1 : 0;
        if (path.size() + offset >= sizeof address.sun_path) {
            ::close(fd);
            return false;
        }
        std::memcpy(address.sun_path + offset, path.data(), path.size());
        const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + offset + path.size()
                                           + (abstract ? 0 : 1));
        if (::bind(fd, reinterpret_cast<sockaddr *>(&address), length) != 0) {
            ::close(fd);
            return false;
        }
        if (!listening) {
            m_listener = fd;
            return true;
        }
        if (::listen(fd, 8) != 0 || ::pipe(m_wake) != 0) {
            ::close(fd);
            return false;
        }
        m_listener = fd;
        m_thread = std::thread([this] { serve(); });
        return true;
    }

    void serve()
    {
        std::vector<int> clients;
        for (;;) {
            m_clients = int(clients.size());
            std::vector<pollfd> watched = {{m_wake[0], POLLIN, 0}, {m_listener, POLLIN, 0}};
            for (int client : clients)
                watched.push_back({client, POLLIN, 0});
            if (::poll(watched.data(), watched.size(), -1) < 0) {
                if (errno == EINTR)
                    continue;
                break;
            }
            if (watched[0].revents)
                break;
            if (watched[1].revents & POLLIN) {
                const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
                if (client >= 0) {
                    ++m_connections;
                    if (std::chrono::steady_clock::now() < m_resetEnd
                        || (m_dropFrom > 0 && m_connections.load() >= m_dropFrom)) {
                        ::close(client);
                        ++m_dropped;
                    } else {
                        clients.push_back(client);
                    }
                }
            }
            for (std::size_t i = 2; i < watched.size(); ++i) {
                if (!watched[i].revents)
                    continue;
                const int client = watched[i].fd;
                if (std::find(clients.begin(), clients.end(), client) == clients.end())
                    continue; // dropped by a reset in this round
                char request[4096];
                const ssize_t n = ::recv(client, request, sizeof request, 0);
                if (n > 0 && m_firstRequest.isEmpty())
                    m_firstRequest = QByteArray(request, int(n));
                if (n <= 0 || m_behaviour == HangUp) {
                    ::close(client);
                    clients.erase(std::find(clients.begin(), clients.end(), client));
                    const bool wasAnswered = m_answered.erase(client) > 0;
                    if (wasAnswered && m_answered.empty() && m_resetMs > 0)
                        reset(clients);
                    continue;
                }
                if (m_behaviour == Answer && !m_answered.count(client)) {
                    (void)!::send(client, m_answer.constData(), std::size_t(m_answer.size()),
                                  MSG_NOSIGNAL);
                    m_answered.insert(client);
                }
            }
        }
        for (int client : clients)
            ::close(client);
        m_clients = 0;
    }

    // The last answered client has gone: every other one is dropped, and so
    // is every connection until the reset is over.
    void reset(std::vector<int> &clients)
    {
        for (int client : clients) {
            ::close(client);
            ++m_dropped;
        }
        clients.clear();
        m_resetEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_resetMs);
    }

    Behaviour m_behaviour;
    QByteArray m_answer;
    int m_listener = -1;
    int m_wake[2] = {-1, -1};
    int m_display = -1;
    std::thread m_thread;
    std::atomic<int> m_connections{0};
    QByteArray m_firstRequest;
    std::set<int> m_answered;
    bool m_stopped = false;
    int m_resetMs = 0;
    int m_dropFrom = 0;
    std::chrono::steady_clock::time_point m_resetEnd;
    std::atomic<int> m_dropped{0};
    std::atomic<int> m_clients{0};
};

#endif // PAPANEL_TESTS_FAKESERVER_H
