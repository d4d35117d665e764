// Test program for the Windows locks of the log writer, NamedMutex and
// FileLock, run under Wine by the lock_*.sh tests. No toolkit.
//
//   lockprobe mutex|file MODE NAME [ARGS...]
//
// NAME is the mutex name (mutex) or the lock file's Windows path (file). It
// may carry bytes as %XX, so that names with UTF-8 characters reach the
// probe unchanged whatever the locale of Wine and of the shell.
//
// Modes (both kinds unless said otherwise):
//   hold NAME MS|-      lock; "held"; wait MS ms, or with "-" until a line (or
//                       the end) on stdin; "releasing"; unlock; "released"
//   lock NAME           "waiting"; lock; "acquired"
//   try NAME MS         as lock, but "busy" and exit code 3 when the lock was
//                       not taken within MS ms
//   die NAME MS|-       lock; "held"; wait as hold does; then end the process
//                       with TerminateProcess while holding
//   threads NAME N ROUNDS own|shared
//                       N threads each increment an unguarded counter ROUNDS
//                       times under the lock, with their own objects or with
//                       one for all (mutex only); "count C of E"
//   wait NAME MS        (mutex) the system's own answer: CreateMutexW and
//                       WaitForSingleObject(MS); "result object0", "result
//                       abandoned", "result timeout" or "result failed"
//   orphan NAME         (mutex) a thread locks and ends without unlocking;
//                       "result ..." as wait gives it for a second handle;
//                       then again, and "acquired" when lock() takes it
//   valid NAME          (mutex) "valid" or "invalid"
//   clash NAME          (mutex) with an event of that name in place (the
//                       system then refuses a mutex of the name): "clash",
//                       "valid" or "invalid", and "lock=" what lock() gave
//   handles NAME N      N rounds of making a lock object, locking, unlocking
//                       and destroying it (file: locking NAME, NAME.2, and
//                       NAME\x, which cannot be opened, in turn, on one
//                       object); "handles before=B after=A", the value of
//                       a new handle after a first round and after the last
//                       (a handle is given the lowest free slot, so a leak
//                       of one handle a round moves it by N slots)
//
// Each line is one step: its word (as quoted above), then "t=MS", the
// performance counter in milliseconds, which all processes share; "acquired"
// and "busy" add "waited=MS". Lines are flushed as they are written. Exit
// code 0, 1 when lock() failed ("failed"), 2 on a usage error, 3 when busy,
// 9 after die.

#include "platform/filelock.h"
#include "platform/namedmutex.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

long long nowMs()
{
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return counter.QuadPart * 1000 / frequency.QuadPart;
}

void say(const char *word, const std::string &extra = std::string())
{
    std::printf("%s%s%s t=%lld\n", word, extra.empty() ? "" : " ", extra.c_str(), nowMs());
    std::fflush(stdout);
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string unescape(const char *text)
{
    std::string out;
    for (const char *p = text; *p; ++p) {
        if (p[0] == '%' && p[1] && p[2] && hexValue(p[1]) >= 0 && hexValue(p[2]) >= 0) {
            out += static_cast<char>(hexValue(p[1]) * 16 + hexValue(p[2]));
            p += 2;
        } else {
            out += *p;
        }
    }
    return out;
}

// A NamedMutex or a FileLock behind one face.
class Lock
{
public:
    virtual ~Lock() = default;
    virtual bool lock() = 0;
    virtual void unlock() = 0;
};

class MutexLock : public Lock
{
public:
    explicit MutexLock(const std::string &name)
        : m_mutex(name)
    { }
    bool lock() override { return m_mutex.lock(); }
    void unlock() override { m_mutex.unlock(); }

private:
    NamedMutex m_mutex;
};

class PathLock : public Lock
{
public:
    explicit PathLock(const std::string &path)
        : m_path(path)
    { }
    bool lock() override { return m_lock.lock(m_path); }
    void unlock() override { m_lock.unlock(); }

private:
    FileLock m_lock;
    std::string m_path;
};

std::unique_ptr<Lock> makeLock(bool isFile, const std::string &name)
{
    if (isFile)
        return std::make_unique<PathLock>(name);
    return std::make_unique<MutexLock>(name);
}

// Waits MS milliseconds, or with "-" until a line or the end of stdin.
void pause(const char *how)
{
    if (std::strcmp(how, "-") == 0) {
        char line[256];
        (void)!std::fgets(line, sizeof line, stdin);
        return;
    }
    Sleep(static_cast<DWORD>(std::strtoul(how, nullptr, 10)));
}

std::string waitedSince(long long start)
{
    return "waited=" + std::to_string(nowMs() - start);
}

const char *waitResultName(DWORD result)
{
    switch (result) {
    case WAIT_OBJECT_0:
        return "object0";
    case WAIT_ABANDONED:
        return "abandoned";
    case WAIT_TIMEOUT:
        return "timeout";
    default:
        return "failed";
    }
}

int hold(Lock &lock, const char *how, bool die)
{
    if (!lock.lock()) {
        say("failed");
        return 1;
    }
    say("held");
    pause(how);
    if (die) {
        say("dying");
        TerminateProcess(GetCurrentProcess(), 9);
    }
    say("releasing");
    lock.unlock();
    say("released");
    return 0;
}

int lockOnce(Lock &lock)
{
    const long long start = nowMs();
    say("waiting");
    if (!lock.lock()) {
        say("failed");
        return 1;
    }
    say("acquired", waitedSince(start));
    lock.unlock();
    return 0;
}

// The lock is taken and given back on a thread of its own (a mutex belongs
// to the thread that took it), so that a lock that never comes can be given
// up: the process then ends with that thread still waiting.
int tryLock(Lock &lock, DWORD timeoutMs)
{
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!done)
        return 2;
    bool taken = false;
    long long takenAt = 0;
    const long long start = nowMs();
    say("waiting");
    std::thread worker([&] {
        taken = lock.lock();
        takenAt = nowMs();
        if (taken)
            lock.unlock();
        SetEvent(done);
    });
    if (WaitForSingleObject(done, timeoutMs) != WAIT_OBJECT_0) {
        say("busy", waitedSince(start));
        TerminateProcess(GetCurrentProcess(), 3);
    }
    worker.join();
    CloseHandle(done);
    if (!taken) {
        say("failed");
        return 1;
    }
    say("acquired", "waited=" + std::to_string(takenAt - start));
    return 0;
}

// An unguarded read-yield-write of a counter loses increments unless the
// lock keeps the threads apart.
int threads(bool isFile, const std::string &name, int threadCount, int rounds, bool shared)
{
    volatile int counter = 0;
    std::atomic<int> failures{0};
    std::unique_ptr<Lock> common = makeLock(isFile, name);
    // The threads start their rounds together, so that they overlap.
    HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!go)
        return 2;
    std::vector<std::thread> workers;
    for (int t = 0; t < threadCount; ++t) {
        workers.emplace_back([&] {
            std::unique_ptr<Lock> own;
            if (!shared)
                own = makeLock(isFile, name);
            Lock &lock = shared ? *common : *own;
            WaitForSingleObject(go, INFINITE);
            for (int i = 0; i < rounds; ++i) {
                if (!lock.lock()) {
                    ++failures;
                    continue;
                }
                const int value = counter;
                SwitchToThread();
                counter = value + 1;
                lock.unlock();
            }
        });
    }
    const long long start = nowMs();
    SetEvent(go);
    for (std::thread &worker : workers)
        worker.join();
    CloseHandle(go);
    say("count",
        std::to_string(counter) + " of " + std::to_string(threadCount * rounds) + " failures="
                + std::to_string(failures) + " ms=" + std::to_string(nowMs() - start));
    return failures ? 1 : 0;
}

std::wstring wideOf(const std::string &utf8)
{
    std::wstring wide;
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    if (size > 0) {
        wide.resize(size_t(size));
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), &wide[0], size);
    }
    return wide;
}

int rawWait(const std::string &name, DWORD timeoutMs)
{
    HANDLE handle = CreateMutexW(nullptr, FALSE, wideOf(name).c_str());
    if (!handle) {
        say("result", "failed");
        return 1;
    }
    say("waiting");
    const DWORD result = WaitForSingleObject(handle, timeoutMs);
    say("result", waitResultName(result));
    if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED)
        ReleaseMutex(handle);
    CloseHandle(handle);
    return 0;
}

// A thread that ends while it holds the mutex leaves it abandoned; the
// system's own answer first, then lock()'s.
int orphan(const std::string &name)
{
    NamedMutex mutex(name);
    HANDLE raw = CreateMutexW(nullptr, FALSE, wideOf(name).c_str());
    if (!mutex.isValid() || !raw) {
        say("failed");
        return 1;
    }
    auto abandon = [&] {
        std::thread([&] {
            NamedMutex own(name);
            if (own.lock())
                say("held");
        }).join();
    };

    abandon();
    const DWORD result = WaitForSingleObject(raw, 10000);
    say("result", waitResultName(result));
    if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED)
        ReleaseMutex(raw);
    CloseHandle(raw);

    abandon();
    MutexLock lock(name);
    return tryLock(lock, 10000);
}

int handles(bool isFile, const std::string &name, int rounds)
{
    auto round = [&] {
        if (isFile) {
            FileLock lock;
            for (const std::string &path : {name, name + ".2", name + "\\x"}) {
                if (lock.lock(path))
                    lock.unlock();
            }
        } else {
            NamedMutex mutex(name);
            if (mutex.lock())
                mutex.unlock();
        }
    };
    auto nextHandle = [] {
        HANDLE handle = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        CloseHandle(handle);
        return reinterpret_cast<std::uintptr_t>(handle);
    };
    round();
    const std::uintptr_t before = nextHandle();
    for (int i = 0; i < rounds; ++i)
        round();
    const std::uintptr_t after = nextHandle();
    if (!before || !after) {
        say("failed");
        return 1;
    }
    say("handles", "before=" + std::to_string(before) + " after=" + std::to_string(after));
    return 0;
}

int usage()
{
    std::fprintf(stderr, "usage: lockprobe mutex|file MODE NAME [ARGS...]\n");
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 4)
        return usage();
    const std::string kind = argv[1];
    const std::string mode = argv[2];
    const std::string name = unescape(argv[3]);
    if (kind != "mutex" && kind != "file")
        return usage();
    const bool isFile = kind == "file";

    if (mode == "hold" || mode == "die") {
        if (argc != 5)
            return usage();
        return hold(*makeLock(isFile, name), argv[4], mode == "die");
    }
    if (mode == "lock" && argc == 4)
        return lockOnce(*makeLock(isFile, name));
    if (mode == "try" && argc == 5)
        return tryLock(*makeLock(isFile, name), DWORD(std::strtoul(argv[4], nullptr, 10)));
    if (mode == "threads" && argc == 7) {
        const bool shared = std::strcmp(argv[6], "shared") == 0;
        if (isFile && shared)
            return usage(); // a FileLock is used from one thread
        return threads(isFile, name, std::atoi(argv[4]), std::atoi(argv[5]), shared);
    }
    if (mode == "handles" && argc == 5)
        return handles(isFile, name, std::atoi(argv[4]));
    if (isFile)
        return usage();
    if (mode == "wait" && argc == 5)
        return rawWait(name, DWORD(std::strtoul(argv[4], nullptr, 10)));
    if (mode == "orphan" && argc == 4)
        return orphan(name);
    if (mode == "clash" && argc == 4) {
        HANDLE event = CreateEventW(nullptr, TRUE, FALSE, wideOf(name).c_str());
        if (!event)
            return 2;
        NamedMutex mutex(name);
        const bool valid = mutex.isValid();
        const bool locked = mutex.lock();
        mutex.unlock();
        say("clash", std::string(valid ? "valid" : "invalid") + " lock=" + (locked ? "1" : "0"));
        CloseHandle(event);
        return 0;
    }
    if (mode == "valid" && argc == 4) {
        say(NamedMutex(name).isValid() ? "valid" : "invalid");
        return 0;
    }
    return usage();
}
