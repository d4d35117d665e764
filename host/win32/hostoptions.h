#ifndef PAHOST_WIN32_HOSTOPTIONS_H
#define PAHOST_WIN32_HOSTOPTIONS_H

#include <stdint.h>
#include <wchar.h>

/* Command-line options of pa-host-win32. */
typedef struct HostOptions
{
    const wchar_t *pluginPath; /* NULL: papanel.dll beside the program */
    const wchar_t *language; /* L"en", L"zh" or NULL: PAPANEL_LANG as it is */
    int statusEveryMs; /* 0: no status records */
    int exitAfterMs; /* 0: run until closed */
    int32_t hostContext;
    int x, y, width, height; /* the window's position, its client area's size */
    int help;
} HostOptions;

/* Parses the arguments; on a bad option returns 0 with error (UTF-16) set. */
int hostOptionsParse(HostOptions *options, int argc, wchar_t **argv, wchar_t *error,
                     size_t errorSize);

const char *hostOptionsUsage(void);

#endif /* PAHOST_WIN32_HOSTOPTIONS_H */
