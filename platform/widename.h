#ifndef PAPANEL_WIDENAME_H
#define PAPANEL_WIDENAME_H

#ifdef _WIN32
#include <string>

// UTF-8 text as the UTF-16 text the wide Windows functions take; empty when
// the text is empty or not UTF-8.
class WideName
{
public:
    static std::wstring fromUtf8(const std::string &utf8);
};
#endif

#endif // PAPANEL_WIDENAME_H
