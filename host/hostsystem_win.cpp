/*
 * Provides the same services through the wide-character Win32 API. Paths and texts are converted
 * from UTF-8 by toWide on the way in and by fromWide on the way out, and failed file calls are
 * described by lastErrorText.
 */
#include "host/hostsystem.h"

#include <windows.h>

#include <cstdlib>
#include <vector>

// Converts in two passes: the first call only measures, the second fills the string. With an
// explicit length no terminating null is counted, so a two-byte "é" gives n = 1. Empty text is
// handled apart because the system call rejects a length of 0.
std::wstring HostSystem::toWide(const std::string &utf8)
{
    if (utf8.empty())
        return std::wstring();
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring wide(size_t(n > 0 ? n : 0), L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), &wide[0], n);
    return wide;
}

std::string HostSystem::fromWide(const std::wstring &wide)
{
    if (wide.empty())
        return std::string();
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string utf8(size_t(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), &utf8[0], n, nullptr,
                            nullptr);
    return utf8;
}

std::string HostSystem::errorText(unsigned long code)
{
    wchar_t *text = nullptr;
    // The system allocates the buffer and stores its address in text, hence the cast and the
    // LocalFree. Inserts such as %1 are left alone, as no arguments are given for them. For an
    // unknown code text stays null and the result is empty.
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                           | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, DWORD(code), 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    std::string utf8 = fromWide(text ? text : L"");
    LocalFree(text);
    while (!utf8.empty() && (utf8.back() == '\n' || utf8.back() == '\r'))
        utf8.pop_back();
    return utf8;
}

bool HostSystem::readFile(const std::string &path, std::string &text, std::string &error)
{
    const HANDLE file = CreateFileW(toWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = path + ": cannot read the file: " + HostSystem::lastErrorText();
        return false;
    }
    text.clear();
    char buffer[65536];
    DWORD got = 0;
    bool ok = true;
    // Success with 0 bytes means the end of the file; a failed read ends the loop with ok false.
    while ((ok = ReadFile(file, buffer, sizeof buffer, &got, nullptr) != 0) && got > 0)
        text.append(buffer, got);
    // Taken before CloseHandle, which could change the thread's last error.
    if (!ok)
        error = path + ": cannot read the file: " + HostSystem::lastErrorText();
    CloseHandle(file);
    return ok;
}

bool HostSystem::replaceFile(const std::string &path, const std::string &text, std::string &error)
{
    const std::wstring temporary = toWide(path + ".tmp");
    // Share mode 0 keeps other programs from opening the file while it is written, and
    // CREATE_ALWAYS empties a leftover of an earlier run.
    const HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = path + ".tmp: " + HostSystem::lastErrorText();
        return false;
    }
    DWORD written = 0;
    const bool ok = WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr) != 0
            && written == text.size();
    const bool closed = CloseHandle(file) != 0;
    if (!ok || !closed) {
        error = path + ".tmp: write failed: " + HostSystem::lastErrorText();
        DeleteFileW(temporary.c_str());
        return false;
    }
    // Without the replace flag the move fails when the target exists; write-through makes the call
    // wait until the move has reached the disk.
    if (!MoveFileExW(temporary.c_str(), toWide(path).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = path + ": " + HostSystem::lastErrorText();
        DeleteFileW(temporary.c_str());
        return false;
    }
    return true;
}

void HostSystem::setEnvironment(const std::string &name, const std::string &value)
{
    // The system's environment, which GetEnvironmentVariable reads, and the C
    // library's own copy of it, which getenv reads.
    SetEnvironmentVariableW(toWide(name).c_str(), toWide(value).c_str());
    _putenv((name + "=" + value).c_str());
}

std::string HostSystem::executableDirectory()
{
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (n == 0)
            return std::string();
        // A result equal to the buffer size means the path was cut off, so the buffer doubles and
        // the call is repeated: 260, 520, 1040 characters.
        if (n < path.size()) {
            const std::wstring full(path.data(), n);
            const size_t slash = full.find_last_of(L"\\/");
            return slash == std::wstring::npos ? std::string() : fromWide(full.substr(0, slash));
        }
        path.resize(path.size() * 2);
    }
}

std::string HostSystem::lastErrorText()
{
    // Fetched first, since the calls made while building the text may set a new code. Code 2 ends
    // in "(error 2)".
    const DWORD code = GetLastError();
    return errorText(code) + " (error " + std::to_string(code) + ")";
}
