/*
 * A host without the toolkit, in a process where the toolkit's platform may
 * not be able to start: no X display, a display that does not answer, a
 * platform that is not installed. Loading the plug-in must not end the host:
 * the library stays inert (no application object, ShowDialog refuses, the
 * other exports do nothing), says why in one line on standard error and in
 * its log, and unloads cleanly. Where the platform can start (offscreen, a
 * fallback list, a real X display) the library works as before.
 *
 * Each case runs in a child process (this program again, with the case's
 * environment), so that a host that is aborted or hangs is seen from outside:
 * the parent checks the exit status, the time taken and what the child wrote
 * on standard error.
 */
#define _GNU_SOURCE /* nftw() and the other POSIX calls used here */

#include "check.h"
#include "tests/hostlibrary.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <ftw.h>
#include <glib.h>
#include <poll.h>
#include <signal.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

/* A child that has not finished by then counts as a hung host. */
#define CHILD_DEADLINE_MS 30000
/* The library's probe gives up on a silent display after 2 s; anything near
 * the deadline above means it waited for good. */
#define SILENT_DISPLAY_BOUND_MS 10000

static long long nowMs(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

/* ------------------------------------------------------------------------ */
/* The child: one host process.                                             */

/* QCoreApplication::self, as the library sees it. */
static void *applicationOf(void *library)
{
    void **slot = (void **)dlsym(library, "_ZN16QCoreApplication4selfE");
    return slot ? *slot : NULL;
}

/* expectActive: the platform can start, the library made the application. */
static int runHost(const char *path, int expectActive)
{
    HostLibrary host;
    void *library = hostLibraryOpen(&host, path);
    if (!library) {
        fprintf(stderr, "dlopen: %s\n", dlerror());
        return 2;
    }
    CHECK(hostLibraryComplete(&host));
    if (failures)
        return 1;

    CHECK((applicationOf(library) != NULL) == (expectActive != 0));

    StationConfigBlock *stations = calloc(1, sizeof *stations);
    ZoneConfigBlock *zones = calloc(1, sizeof *zones);
    AudioConfigBlock *audio = calloc(1, sizeof *audio);
    StatusRecord *status = calloc(1, sizeof *status);
    stations->uiRefreshMs = 1000;
    /* Key 0: no host window to embed in, the container is a window of its own. */
    WindowPlacement place = {0, 0, 0, 900, 700};
    WindowPlacement moved = {0, 10, 20, 800, 600};

    /* Every export, as a host would call them, twice over. */
    for (int round = 0; round < 2; ++round) {
        const PaBool shown = host.showDialog(&place, stations, zones, audio, 42);
        CHECK((shown != 0) == (expectActive != 0));
        host.moveDialog(&moved);
        memset(status, 0x5a, sizeof *status);
        host.setStatus(0, status);
        host.setStatus(1, status);
        host.closeDialog(0);
        host.closeDialog(0); /* nothing left under that key */
        const int32_t handle = host.registerPointer(stations);
        CHECK(handle != 0);
        host.unregisterPointer(handle);
    }
    /* An inert library made nothing along the way. */
    CHECK((applicationOf(library) != NULL) == (expectActive != 0));
    /* The host's loop lets the toolkit finish deferred deletions. */
    for (int i = 0; i < 20; ++i)
        g_main_context_iteration(NULL, FALSE);

    CHECK(dlclose(library) == 0);
    free(stations);
    free(zones);
    free(audio);
    free(status);
    return failures ? 1 : 0;
}

/* ------------------------------------------------------------------------ */
/* The parent: the cases and what it sees of each child.                    */

typedef struct
{
    const char *name;
    int expectActive;
    /* The text the one line on standard error must hold; NULL: no line. */
    const char *expectLine;
} Case;

typedef struct
{
    int exited; /* normally, with exitCode */
    int exitCode;
    int signal; /* or the signal that ended it */
    int hung; /* killed at the deadline */
    long long elapsedMs;
    char output[16384]; /* its standard error */
} Outcome;

static char workDir[256];
static const char *pluginPath;

/* Clears what could let a case reach a platform it should not. */
static void clearPlatformEnvironment(void)
{
    unsetenv("DISPLAY");
    unsetenv("QT_QPA_PLATFORM");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("WAYLAND_SOCKET");
    unsetenv("XDG_SESSION_TYPE");
    unsetenv("QT_QPA_PLATFORM_PLUGIN_PATH");
    unsetenv("KYROOT");
    unsetenv("FEPROOT");
}

/* Runs this program as the host of one case; environment is a list of
 * NAME=VALUE settings ending with NULL. */
static void runChild(const char *self, const char *caseName, int expectActive,
                     const char *const *environment, Outcome *outcome)
{
    memset(outcome, 0, sizeof *outcome);
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        perror("pipe");
        exit(2);
    }
    fflush(NULL);
    const long long start = nowMs();
    const pid_t pid = fork();
    if (pid < 0) {
        perror("fork");
        exit(2);
    }
    if (pid == 0) {
        dup2(pipeFds[1], STDERR_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        clearPlatformEnvironment();
        for (const char *const *setting = environment; *setting; ++setting)
            putenv((char *)*setting);
        execl(self, self, "--host", expectActive ? "active" : "inert", caseName, (char *)NULL);
        _exit(127);
    }
    close(pipeFds[1]);

    size_t used = 0;
    int open = 1;
    while (open) {
        const long long left = start + CHILD_DEADLINE_MS - nowMs();
        if (left <= 0) {
            outcome->hung = 1;
            kill(pid, SIGKILL);
            break;
        }
        struct pollfd entry = {pipeFds[0], POLLIN, 0};
        const int ready = poll(&entry, 1, (int)left);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            continue;
        char chunk[1024];
        const ssize_t n = read(pipeFds[0], chunk, sizeof chunk);
        if (n <= 0) {
            open = 0;
            break;
        }
        const size_t room = sizeof outcome->output - 1 - used;
        const size_t take = (size_t)n < room ? (size_t)n : room;
        memcpy(outcome->output + used, chunk, take);
        used += take;
    }
    close(pipeFds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    outcome->elapsedMs = nowMs() - start;
    outcome->output[used] = '\0';
    if (WIFEXITED(status)) {
        outcome->exited = 1;
        outcome->exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        outcome->signal = WTERMSIG(status);
    }
}

/* The lines of output that the library wrote ("papanel: ..."). */
static int libraryLines(const char *output, const char **first)
{
    int count = 0;
    *first = NULL;
    for (const char *line = output; *line;) {
        if (strncmp(line, "papanel: ", 9) == 0) {
            if (!*first)
                *first = line;
            ++count;
        }
        const char *end = strchr(line, '\n');
        if (!end)
            break;
        line = end + 1;
    }
    return count;
}

static int lineContains(const char *line, const char *text)
{
    const char *end = strchr(line, '\n');
    const size_t length = end ? (size_t)(end - line) : strlen(line);
    const size_t textLength = strlen(text);
    for (size_t i = 0; i + textLength <= length; ++i) {
        if (memcmp(line + i, text, textLength) == 0)
            return 1;
    }
    return 0;
}

/* Runs one case and checks what the parent can see of it. */
static void check(const char *self, const Case *c, const char *const *environment, Outcome *outcome)
{
    const int before = failures;
    runChild(self, c->name, c->expectActive, environment, outcome);
    CHECK(!outcome->hung);
    CHECK(outcome->exited && outcome->exitCode == 0);
    const char *line = NULL;
    const int lines = libraryLines(outcome->output, &line);
    if (c->expectLine) {
        CHECK(lines == 1);
        CHECK(line && lineContains(line, "no panel will be shown"));
        CHECK(line && lineContains(line, c->expectLine));
    } else {
        CHECK(lines == 0);
    }
    if (failures != before) {
        fprintf(stderr, "case %s: ", c->name);
        if (outcome->hung)
            fprintf(stderr, "hung, killed after %lld ms\n", outcome->elapsedMs);
        else if (outcome->exited)
            fprintf(stderr, "exit status %d after %lld ms\n", outcome->exitCode,
                    outcome->elapsedMs);
        else
            fprintf(stderr, "ended by signal %d (status %d) after %lld ms\n", outcome->signal,
                    128 + outcome->signal, outcome->elapsedMs);
        fprintf(stderr, "--- its standard error:\n%s---\n", outcome->output);
    } else {
        printf("ok   %-22s %5lld ms  %.*s\n", c->name, outcome->elapsedMs,
               line ? (int)(strchr(line, '\n') ? strchr(line, '\n') - line : (long)strlen(line))
                    : 0,
               line ? line : "");
    }
}

/* A local X display number that nobody serves, held for the whole run: its
 * abstract socket name is bound by this process (listening when listen is
 * set) and no socket file exists for it. */
static int holdDisplayNumber(int listening, int *number)
{
    for (int n = 640; n < 1000; ++n) {
        char path[64];
        snprintf(path, sizeof path, "/tmp/.X11-unix/X%d", n);
        struct stat info;
        if (stat(path, &info) == 0)
            continue;
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return -1;
        struct sockaddr_un address;
        memset(&address, 0, sizeof address);
        address.sun_family = AF_UNIX;
        const size_t length = strlen(path);
        memcpy(address.sun_path + 1, path, length);
        const socklen_t size = (socklen_t)(offsetof(struct sockaddr_un, sun_path) + 1 + length);
        if (bind(fd, (struct sockaddr *)&address, size) == 0
            && (!listening || listen(fd, 8) == 0)) {
            *number = n;
            return fd;
        }
        close(fd);
    }
    return -1;
}

/* An Xvfb of its own, on a display number it chooses. */
static pid_t startXvfb(int *number)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        char fdText[16];
        snprintf(fdText, sizeof fdText, "%d", fds[1]);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0)
            dup2(null, STDERR_FILENO);
        execlp("Xvfb", "Xvfb", "-displayfd", fdText, "-screen", "0", "1024x768x24", "-nolisten",
               "tcp", (char *)NULL);
        _exit(127);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return -1;
    }
    char text[32] = {0};
    size_t used = 0;
    const long long deadline = nowMs() + 20000;
    while (used < sizeof text - 1 && !strchr(text, '\n') && nowMs() < deadline) {
        struct pollfd entry = {fds[0], POLLIN, 0};
        if (poll(&entry, 1, 1000) <= 0)
            continue;
        const ssize_t n = read(fds[0], text + used, sizeof text - 1 - used);
        if (n <= 0)
            break;
        used += (size_t)n;
    }
    close(fds[0]);
    if (!strchr(text, '\n')) {
        kill(pid, SIGKILL);
        waitpid(pid, NULL, 0);
        return -1;
    }
    *number = atoi(text);
    return pid;
}

static int removeEntry(const char *path, const struct stat *info, int type, struct FTW *where)
{
    (void)info;
    (void)type;
    (void)where;
    return remove(path);
}

static int readFile(const char *path, char *buffer, size_t size)
{
    FILE *file = fopen(path, "rb");
    if (!file)
        return 0;
    const size_t n = fread(buffer, 1, size - 1, file);
    buffer[n] = '\0';
    fclose(file);
    return 1;
}

int main(int argc, char **argv)
{
    pluginPath = getenv("PAPANEL_PLUGIN");
    if (!pluginPath) {
        fprintf(stderr, "PAPANEL_PLUGIN must name the built libpapanel.so\n");
        return 2;
    }
    if (argc == 4 && strcmp(argv[1], "--host") == 0)
        return runHost(pluginPath, strcmp(argv[2], "active") == 0);

    /* The host's own program, whatever directory ctest runs it from. */
    char self[4096];
    const ssize_t selfLength = readlink("/proc/self/exe", self, sizeof self - 1);
    if (selfLength <= 0) {
        perror("readlink /proc/self/exe");
        return 2;
    }
    self[selfLength] = '\0';

    snprintf(workDir, sizeof workDir, "/tmp/papanel-nodisplay-XXXXXX");
    if (!mkdtemp(workDir)) {
        perror("mkdtemp");
        return 2;
    }

    Outcome outcome;
    static char display[64];

    /* No display and no platform named: the default platform, xcb, has
     * nothing to connect to. */
    {
        const Case c = {"no-display", 0, "platform \"xcb\": DISPLAY is not set"};
        const char *env[] = {NULL};
        check(self, &c, env, &outcome);
    }

    /* A display number with nobody behind it. */
    {
        int number = 0;
        const int held = holdDisplayNumber(0, &number);
        CHECK(held >= 0);
        snprintf(display, sizeof display, "DISPLAY=:%d", number);
        const Case c = {"refusing-display", 0, "cannot be reached"};
        const char *env[] = {display, NULL};
        check(self, &c, env, &outcome);
        close(held);
    }

    /* A display whose socket takes the connection and then says nothing. */
    {
        int number = 0;
        const int held = holdDisplayNumber(1, &number);
        CHECK(held >= 0);
        snprintf(display, sizeof display, "DISPLAY=:%d", number);
        const Case c = {"silent-display", 0, "did not answer within 2000 ms"};
        const char *env[] = {display, NULL};
        check(self, &c, env, &outcome);
        CHECK(outcome.elapsedMs < SILENT_DISPLAY_BOUND_MS);
        close(held);
    }

    /* A platform that is not installed. */
    {
        const Case c = {"missing-platform", 0,
                        "platform \"papanel-no-such-platform\": no plug-in for it is installed"};
        const char *env[] = {"QT_QPA_PLATFORM=papanel-no-such-platform", NULL};
        check(self, &c, env, &outcome);
    }

    /* With logging switched on, the same line goes into the panel's log. */
    {
        static char kyroot[300];
        char path[400];
        snprintf(kyroot, sizeof kyroot, "KYROOT=%s", workDir);
        snprintf(path, sizeof path, "%s/cfg", workDir);
        CHECK(mkdir(path, 0700) == 0);
        snprintf(path, sizeof path, "%s/cfg/debug.ini", workDir);
        FILE *ini = fopen(path, "w");
        CHECK(ini != NULL);
        if (ini) {
            fputs("[MXR63]\nDebugFlag=1\nDebugLevel=3\n", ini);
            fclose(ini);
        }
        const Case c = {"no-display-logged", 0, "DISPLAY is not set"};
        const char *env[] = {kyroot, NULL};
        check(self, &c, env, &outcome);
        static char log[8192];
        snprintf(path, sizeof path, "%s/log/MXR63/uidll_mxR63.log", workDir);
        CHECK(readFile(path, log, sizeof log));
        CHECK(strstr(log, "no panel will be shown") != NULL);
        CHECK(strstr(log, "platform \"xcb\": DISPLAY is not set") != NULL);
    }

    /* Where the platform can start, nothing changes. */
    {
        const Case c = {"offscreen", 1, NULL};
        const char *env[] = {"QT_QPA_PLATFORM=offscreen", NULL};
        check(self, &c, env, &outcome);
    }
    {
        const Case c = {"fallback-list", 1, NULL};
        const char *env[] = {"QT_QPA_PLATFORM=papanel-no-such-platform;offscreen", NULL};
        check(self, &c, env, &outcome);
    }
    {
        int number = 0;
        const pid_t xvfb = startXvfb(&number);
        CHECK(xvfb > 0);
        if (xvfb > 0) {
            snprintf(display, sizeof display, "DISPLAY=:%d", number);
            /* The xcb platform keeps some allocations to the end. */
            const char *lsan = getenv("PAPANEL_LSAN_XCB");
            const Case c = {"real-display", 1, NULL};
            const char *env[] = {display, lsan ? lsan : "PAPANEL_UNUSED=1", NULL};
            check(self, &c, env, &outcome);
            kill(xvfb, SIGTERM);
            waitpid(xvfb, NULL, 0);
        }
    }

    if (nftw(workDir, removeEntry, 8, FTW_DEPTH | FTW_PHYS) != 0)
        fprintf(stderr, "could not remove %s\n", workDir);

    if (failures) {
        fprintf(stderr, "nodisplayhost: %d check(s) failed\n", failures);
        return 1;
    }
    printf("nodisplayhost: every host survived; the library explained itself where it could "
           "not start\n");
    return 0;
}
