#ifndef PAPANEL_FILELOCK_H
#define PAPANEL_FILELOCK_H

#include <string>

// An exclusive lock on a file that every process and object that locks the
// same path shares, the file created when it is missing. Plain C++ and the
// operating system only, so that the Windows half (filelock_win.cpp) builds on
// its own.
//
// Elsewhere than on Windows: flock() on the file, opened without following a
// symbolic link; only a regular file serves. The file stays open between
// locks; each lock checks that the path still names the file it holds (the
// file may have been removed or replaced meanwhile) and opens it afresh when
// not. Each object has its own open file description, so two objects in one
// process exclude each other like two processes do. The kernel drops the lock
// when its holder dies.
//
// Windows: LockFileEx() on the file, opened without following a reparse point.
//
// An object is used from one thread.
class FileLock
{
public:
    FileLock() = default;
    ~FileLock();

    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    // path: native (UTF-8 on Windows). Waits without time-out; true when the
    // lock was taken. Every successful lock() must be followed by unlock().
    bool lock(const std::string &path);
    void unlock();

private:
    void release();

#ifdef _WIN32
    void *m_handle = nullptr;
#else
    int m_fd = -1;
    unsigned long long m_device = 0; // identity of the open file
    unsigned long long m_inode = 0;
#endif
    std::string m_path;
};

#endif // PAPANEL_FILELOCK_H
