/*
 * Turns UTF-8 text into UTF-16 on Windows with two passes of one system call: the first measures
 * the result, the second fills it.
 */
#include "platform/widename.h"

#ifdef _WIN32
#include <windows.h>

std::wstring WideName::fromUtf8(const std::string &utf8)
{
    if (utf8.empty())
        return std::wstring();
    const int size =
            MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    if (size <= 0)
        return std::wstring();
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], size);
    return wide;
}
#endif
