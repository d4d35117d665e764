#include "log/logconfig.h"

#include "log/logfile.h"

#include <QFile>

#include <cwchar>
#include <windows.h>

// Every entry is looked at: the last one that matches wins.
//
// The process's own environment block is read, in UTF-16: the C library's
// copy of it is in the 8-bit code page, which cannot hold every path, and does
// not see a variable that the host sets through the system (or through a C
// library of its own) after the library's start-up.
QByteArray LogConfig::findNativeRoot() const
{
    const wchar_t *prefix = useKyRoot ? L"KYROOT=" : L"FEPROOT=";
    const std::size_t prefixLength = std::wcslen(prefix);
    QString root;
    if (wchar_t *block = GetEnvironmentStringsW()) {
        for (const wchar_t *entry = block; *entry; entry += std::wcslen(entry) + 1) {
            if (std::wcsncmp(entry, prefix, prefixLength) == 0)
                root = QString::fromWCharArray(entry + prefixLength);
        }
        FreeEnvironmentStringsW(block);
    }
    return LogFile::encodeName(root);
}

// Native paths are UTF-8, which the settings reader's text path always holds.
QString LogConfig::settingsName(const QByteArray &path, QFile &)
{
    return LogFile::decodeName(path);
}
