#ifndef PAPANEL_TESTS_FAKESERVER_H
#define PAPANEL_TESTS_FAKESERVER_H

// A display server stand-in on a local socket, served by a thread of its own:
// it takes every connection, reads what the client sends and then stays
// silent, hangs up, or sends a fixed answer and stays connected.

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <atomic>
#include <cerrno>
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
    bool listenAsX11Display()
    {
        for (int n = 700; n < 1000; ++n) {
            const std::string path = "/tmp/.X11-unix/X" + std::to_string(n);
            struct stat info;
            if (::stat(path.c_str(), &info) == 0)
                continue;
            if (listenOn(path, true)) {
                m_display = n;
                return true;
            }
        }
        return false;
    }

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
    bool listenOn(const std::string &path, bool abstract)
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
        if (::bind(fd, reinterpret_cast<sockaddr *>(&address), length) != 0 || ::listen(fd, 8) != 0
            || ::pipe(m_wake) != 0) {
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
                    clients.push_back(client);
                    ++m_connections;
                }
            }
            for (std::size_t i = 2; i < watched.size(); ++i) {
                if (!watched[i].revents)
                    continue;
                const int client = watched[i].fd;
                char request[4096];
                const ssize_t n = ::recv(client, request, sizeof request, 0);
                if (n > 0 && m_firstRequest.isEmpty())
                    m_firstRequest = QByteArray(request, int(n));
                if (n <= 0 || m_behaviour == HangUp) {
                    ::close(client);
                    clients.erase(std::find(clients.begin(), clients.end(), client));
                    m_answered.erase(client);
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
};

#endif // PAPANEL_TESTS_FAKESERVER_H
