#ifndef PAPANEL_NAMEDMUTEX_H
#define PAPANEL_NAMEDMUTEX_H

#include <string>
#ifndef _WIN32
#include <mutex>
#endif

// A lock shared by every object, thread and process that opens it under the
// same name. Plain C++ and the operating system only, so that the Windows
// half (namedmutex_win.cpp) builds on its own.
//
// Windows: a named kernel mutex (CreateMutexW), named by the UTF-16 form of the
// name (a backslash made '_'), or by lockFileName() when there is none (an
// empty name, or one that is no UTF-8). An abandoned mutex (its owner died
// while holding it) counts as acquired.
//
// Elsewhere: flock() on a lock file named after the mutex in the user's runtime
// directory ($XDG_RUNTIME_DIR, else papanel-<uid> in $TMPDIR or /tmp, created
// 0700; a directory there that is not this user's own and private is not
// used, and the lock is then invalid). Each
// object holds its own open file description, so two objects in one process
// exclude each other like two processes do; an in-process mutex serialises
// threads that share one object. The kernel drops the lock when its holder
// dies.
class NamedMutex
{
public:
    // name: UTF-8. Creating or opening the lock can fail; isValid() tells.
    explicit NamedMutex(const std::string &name);
    ~NamedMutex();

    NamedMutex(const NamedMutex &) = delete;
    NamedMutex &operator=(const NamedMutex &) = delete;

    // True when the system lock exists.
    bool isValid() const;

    // Waits without time-out. Returns true when the system lock was taken;
    // false when there is no system lock or the wait failed (the caller then
    // goes on unguarded). Every lock() must be followed by one unlock().
    bool lock();
    void unlock();

    // The file that carries the lock (empty on Windows or when it could not be
    // determined). For diagnostics and tests.
    const std::string &lockFilePath() const { return m_lockFilePath; }

    // The lock file name for a mutex name: printable ASCII letters, digits,
    // '-', '_' and '.' kept, every other byte written as %XX, long names cut
    // and completed by a hash. Never contains '/' and never starts with '.'.
    static std::string lockFileName(const std::string &name);

private:
#ifdef _WIN32
    void *m_handle = nullptr;
#else
    int m_fd = -1;
    bool m_held = false; // guarded by m_threadLock
    std::mutex m_threadLock;
#endif
    std::string m_lockFilePath;
};

#endif // PAPANEL_NAMEDMUTEX_H
