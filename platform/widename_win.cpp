#include "platform/widename.h"

#include <windows.h>

#include <climits>

std::wstring WideName::fromUtf8(const std::string &utf8)
{
    if (utf8.empty() || utf8.size() > static_cast<std::size_t>(INT_MAX))
        return std::wstring();
    // Without MB_ERR_INVALID_CHARS a byte that is no UTF-8 would become
    // U+FFFD, and the text would name another file or object.
    const int length = static_cast<int>(utf8.size());
    const int size =
            MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, nullptr, 0);
    if (size <= 0)
        return std::wstring();
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, &wide[0], size)
        != size)
        return std::wstring();
    return wide;
}
