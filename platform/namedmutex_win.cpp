#include "platform/namedmutex.h"
#include "platform/widename.h"

#include <windows.h>

namespace {

// The mutex's name as the system takes it. A name that has no wide form (it
// is empty or no UTF-8) is given the ASCII lock file name instead:
// CreateMutexW would make an unnamed mutex of an empty name, which no other
// object shares.
std::wstring kernelObjectName(const std::string &utf8)
{
    std::wstring wide = WideName::fromUtf8(utf8);
    if (wide.empty()) {
        const std::string plain = NamedMutex::lockFileName(utf8);
        wide.assign(plain.begin(), plain.end());
    }
    // A backslash would be read as a namespace separator ("Global\...").
    for (wchar_t &c : wide) {
        if (c == L'\\')
            c = L'_';
    }
    return wide;
}

} // namespace

NamedMutex::NamedMutex(const std::string &name)
{
    const std::wstring wide = kernelObjectName(name);
    m_handle = CreateMutexW(nullptr, FALSE, wide.c_str());
}

NamedMutex::~NamedMutex()
{
    if (m_handle)
        CloseHandle(static_cast<HANDLE>(m_handle));
}

bool NamedMutex::isValid() const
{
    return m_handle != nullptr;
}

bool NamedMutex::lock()
{
    if (!m_handle)
        return false;
    const DWORD result = WaitForSingleObject(static_cast<HANDLE>(m_handle), INFINITE);
    return result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
}

void NamedMutex::unlock()
{
    // Fails harmlessly (not the owner) when the wait in lock() failed.
    if (m_handle)
        ReleaseMutex(static_cast<HANDLE>(m_handle));
}
