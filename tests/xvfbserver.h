// An X server of a test's own (Linux).
#ifndef PAPANEL_TESTS_XVFBSERVER_H
#define PAPANEL_TESTS_XVFBSERVER_H

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// An Xvfb with one screen (WxHxD) of dpi dots per inch, on a display number
// it picks itself; its number is in *number. It ends with this process, also
// when the process is killed. Returns its process, or -1.
inline pid_t startXvfb(int *number, const char *screen, int dpi = 96)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(127);
        char fdText[16];
        std::snprintf(fdText, sizeof fdText, "%d", fds[1]);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0)
            dup2(null, STDERR_FILENO);
        char dpiText[16];
        std::snprintf(dpiText, sizeof dpiText, "%d", dpi);
        execlp("Xvfb", "Xvfb", "-displayfd", fdText, "-screen", "0", screen, "-dpi", dpiText,
               "-nolisten", "tcp", static_cast<char *>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return -1;
    }
    char text[32] = {};
    size_t used = 0;
    for (int waited = 0; waited < 20 && used < sizeof text - 1 && !std::strchr(text, '\n');) {
        pollfd entry = {fds[0], POLLIN, 0};
        const int ready = poll(&entry, 1, 1000);
        if (ready <= 0) {
            ++waited;
            continue;
        }
        const ssize_t n = read(fds[0], text + used, sizeof text - 1 - used);
        if (n <= 0)
            break;
        used += size_t(n);
    }
    close(fds[0]);
    if (!std::strchr(text, '\n')) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return -1;
    }
    *number = std::atoi(text);
    return pid;
}

#endif // PAPANEL_TESTS_XVFBSERVER_H
