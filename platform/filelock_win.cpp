/*
 * Keeps one handle open between locks and takes an exclusive lock on the file's first byte; lock()
 * reopens only when the path changes or a failure has released the handle.
 */
#include "platform/filelock.h"
#include "platform/widename.h"

#include <windows.h>

void FileLock::release()
{
    if (m_handle)
        CloseHandle(static_cast<HANDLE>(m_handle));
    m_handle = nullptr;
    m_path.clear();
}

// The file cannot be removed while it is open (no FILE_SHARE_DELETE), so the
// handle stays good for its path.
bool FileLock::lock(const std::string &path)
{
    if (path.empty())
        return false;
    if (!m_handle || path != m_path) {
        release();
        const std::wstring wide = WideName::fromUtf8(path);
        if (wide.empty())
            return false;
        HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        // CreateFileW() reports failure as INVALID_HANDLE_VALUE, not null, so it must not reach
        // m_handle, where null means closed.
        if (handle == INVALID_HANDLE_VALUE)
            return false;
        BY_HANDLE_FILE_INFORMATION info;
        // A link was opened as itself, so its own attributes show here and it is refused.
        if (!GetFileInformationByHandle(handle, &info)
            || (info.dwFileAttributes
                & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY))) {
            CloseHandle(handle);
            return false;
        }
        m_handle = handle;
        m_path = path;
    }
    // Zeroed means offset 0, the range unlock() must name again. Without LOCKFILE_FAIL_IMMEDIATELY
    // the call waits.
    OVERLAPPED overlapped = {};
    if (!LockFileEx(static_cast<HANDLE>(m_handle), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &overlapped)) {
        release();
        return false;
    }
    return true;
}

void FileLock::unlock()
{
    if (m_handle) {
        OVERLAPPED overlapped = {};
        UnlockFileEx(static_cast<HANDLE>(m_handle), 0, 1, 0, &overlapped);
    }
}
