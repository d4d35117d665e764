/*
 * Turns the command line into a HostOptions and supplies the help text. hostOptionsParse sets the
 * defaults, then walks the arguments once, splitting each into name and value before storing it;
 * parseInt and parseGeometry check the numeric values. The first bad option stops the walk with a
 * message in the error buffer, and the options may then be partly filled. Path and language are
 * pointers into argv or its strings, so these must outlive the options.
 */
#include "host/win32/hostoptions.h"

#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int parseInt(const wchar_t *text, size_t length, long min, long max, int *out)
{
    wchar_t digits[32];
    /* Takes 1 to 31 characters; the array needs one more for the terminator. */
    if (length == 0 || length >= sizeof digits / sizeof digits[0])
        return 0;
    /* The number may be a slice of a longer text, such as the 800 in "800x600". Copied out and
       terminated, it can be checked to its very end. */
    wmemcpy(digits, text, length);
    digits[length] = L'\0';
    errno = 0;
    wchar_t *end = NULL;
    const long v = wcstol(digits, &end, 10);
    /* The errno test catches values beyond long, the end test trailing characters and text without
       digits. The output is written only on success, so a refused value leaves the old one. */
    if (errno != 0 || *end != L'\0' || v < min || v > max)
        return 0;
    *out = (int)v;
    return 1;
}

/* WIDTHxHEIGHT, optionally followed by +X+Y. */
static int parseGeometry(const wchar_t *text, HostOptions *o)
{
    const wchar_t *times = wcschr(text, L'x');
    if (!times)
        return 0;
    /* Searching from the "x" on leaves a plus sign in front of the width to the number itself. */
    const wchar_t *plus = wcschr(times, L'+');
    /* Position starts from the current values, so a plain size keeps it. The results stay in
       locals until every part has passed, and a bad geometry changes nothing. */
    int w = 0, h = 0, x = o->x, y = o->y;
    if (!parseInt(text, (size_t)(times - text), 1, 16384, &w))
        return 0;
    const size_t heightLength = plus ? (size_t)(plus - times - 1) : wcslen(times + 1);
    if (!parseInt(times + 1, heightLength, 1, 16384, &h))
        return 0;
    if (plus) {
        /* Both offsets are required once one is given. A negative one follows its plus:
           "800x600+-10+20" gives x = -10 and y = 20. */
        const wchar_t *plus2 = wcschr(plus + 1, L'+');
        if (!plus2)
            return 0;
        if (!parseInt(plus + 1, (size_t)(plus2 - plus - 1), -16384, 16384, &x)
            || !parseInt(plus2 + 1, wcslen(plus2 + 1), -16384, 16384, &y))
            return 0;
    }
    o->width = w;
    o->height = h;
    o->x = x;
    o->y = y;
    return 1;
}

int hostOptionsParse(HostOptions *o, int argc, wchar_t **argv, wchar_t *error, size_t errorSize)
{
    /* Zero is the default of the other fields: no path or language, both timers off, position 0,0. */
    memset(o, 0, sizeof *o);
    o->hostContext = 1;
    o->width = 960;
    o->height = 711;

    for (int i = 1; i < argc; ++i) {
        /* --name=value or --name value */
        wchar_t name[32];
        const wchar_t *arg = argv[i];
        const wchar_t *value = NULL;
        /* Only arguments starting with two dashes are split, and at the first equals sign:
           "--plugin=a=b.dll" has the value "a=b.dll". */
        const wchar_t *eq = wcsncmp(arg, L"--", 2) == 0 ? wcschr(arg, L'=') : NULL;
        const size_t nameLength = eq ? (size_t)(eq - arg) : wcslen(arg);
        /* Guards the copy into the fixed buffer. A name this long matches no option, so refusing
           it loses nothing. */
        if (nameLength >= sizeof name / sizeof name[0]) {
            swprintf(error, errorSize, L"unknown option %ls (see --help)", arg);
            return 0;
        }
        wmemcpy(name, arg, nameLength);
        name[nameLength] = L'\0';
        if (eq)
            value = eq + 1;

        if (wcscmp(name, L"-h") == 0 || wcscmp(name, L"--help") == 0) {
            /* Parsing goes on after the help flag, so a bad option further on still makes the call
               fail. */
            o->help = 1;
            continue;
        }
        /* Names are checked before a value is looked for, so an unknown option is reported as such
           even when it is the last argument. */
        static const wchar_t *const valued[] = {L"--plugin",     L"--lang",    L"--status-every",
                                                L"--exit-after", L"--context", L"--geometry"};
        int known = 0;
        for (size_t k = 0; k < sizeof valued / sizeof valued[0]; ++k)
            known |= wcscmp(name, valued[k]) == 0;
        if (!known) {
            swprintf(error, errorSize, L"unknown option %ls (see --help)", name);
            return 0;
        }
        /* The next argument is taken whatever it looks like: "--plugin --lang" makes "--lang" the
           path. With "--plugin=" the value is empty but not NULL, and no further argument is
           consumed. */
        if (!value) {
            if (i + 1 >= argc) {
                swprintf(error, errorSize, L"option %ls needs a value", name);
                return 0;
            }
            value = argv[++i];
        }

        if (wcscmp(name, L"--plugin") == 0) {
            o->pluginPath = value;
        } else if (wcscmp(name, L"--lang") == 0) {
            if (wcscmp(value, L"en") != 0 && wcscmp(value, L"zh") != 0) {
                swprintf(error, errorSize, L"option --lang: expected en or zh: %ls", value);
                return 0;
            }
            /* Options may repeat; the later one replaces the earlier. */
            o->language = value;
        } else if (wcscmp(name, L"--geometry") == 0) {
            if (!parseGeometry(value, o)) {
                swprintf(error, errorSize,
                         L"option --geometry: expected WIDTHxHEIGHT or WIDTHxHEIGHT+X+Y: %ls",
                         value);
                return 0;
            }
        } else {
            /* The initial target and lower bound are those of --context, the one name left besides
               the two timers. These start at 1, because 0 in their fields means off and is reached
               only by leaving the option out. */
            int *target = &o->hostContext;
            long min = INT_MIN;
            if (wcscmp(name, L"--status-every") == 0) {
                target = &o->statusEveryMs;
                min = 1;
            } else if (wcscmp(name, L"--exit-after") == 0) {
                target = &o->exitAfterMs;
                min = 1;
            }
            if (!parseInt(value, wcslen(value), min, INT_MAX, target)) {
                /* For "--exit-after 0" this reads "option --exit-after: not a number in
                   1..2147483647: 0". */
                swprintf(error, errorSize, L"option %ls: not a number in %ld..%d: %ls", name, min,
                         INT_MAX, value);
                return 0;
            }
        }
    }
    return 1;
}

const char *hostOptionsUsage(void)
{
    /* A string literal, which the caller must neither change nor free. It repeats the defaults set
       in hostOptionsParse (context 1, 960x711+0+0), so a change there has to be made here too. */
    return "Usage: pa-host-win32 [OPTIONS]\n"
           "\n"
           "Plays the Win32 host application of the papanel plug-in: opens a window, loads\n"
           "papanel.dll, hands it the station, zone and audio blocks of the sample station\n"
           "(examples/station.json) and shows the broadcast control panel in the window's\n"
           "client area. Its own message loop drives the plug-in's toolkit. Every call the\n"
           "panel makes to the host is printed as one JSON line on standard output.\n"
           "\n"
           "Options:\n"
           "  --plugin PATH        the plug-in library (default: papanel.dll in the\n"
           "                       program's folder); the libraries it needs are looked\n"
           "                       for in its own folder first\n"
           "  --context N          hostContext passed to ShowDialog (default 1)\n"
           "  --geometry WxH[+X+Y] size of the window's client area and position of the\n"
           "                       window (default 960x711+0+0)\n"
           "  --lang en|zh         language of the panel: sets PAPANEL_LANG for the\n"
           "                       plug-in (default: PAPANEL_LANG as it is)\n"
           "  --status-every MS    push a StatusRecord with SetStatus every MS milliseconds\n"
           "  --exit-after MS      close the panel and quit after MS milliseconds\n"
           "  -h, --help           show this text\n"
           "\n"
           "Commands on standard input, one a line (each answered with\n"
           "{\"event\":\"command\",\"name\":NAME,\"done\":true|false}):\n"
           "  close                close the window, as its close button does\n"
           "  move X Y W H         move the window to X,Y with a client area of WxH\n"
           "  status               push one StatusRecord with SetStatus\n"
           "  click X Y BUTTON     move the mouse to the screen point X,Y, then press and\n"
           "                       release BUTTON (left, right or middle)\n"
           "  press X Y BUTTON     ... only press it\n"
           "  release X Y BUTTON   ... only release it\n"
           "  show                 call ShowDialog once more with the same window\n"
           "  messages             print the text messages as the host keeps them\n"
           "  quit                 leave the message loop; the panels are closed after it\n"
           "\n"
           "Closing the window, the close command, Ctrl+C and --exit-after call CloseDialog\n"
           "(the panel reports its final stop commands), destroy the window, then unload\n"
           "the library and exit with status 0. When ShowDialog refuses, the host goes on\n"
           "with an empty window.\n"
           "\n"
           "Output lines: {\"callback\":NAME,...} for each call of a host function,\n"
           "{\"call\":NAME,...} for each export the host calls, and {\"event\":NAME,...}:\n"
           "shown (after each ShowDialog, with the screen position of the client area),\n"
           "command, mouse (a button pressed in the host's own client area), messages and\n"
           "exit.\n"
           "\n"
           "Exit status: 0 on a clean shutdown, 1 when the window or the plug-in cannot\n"
           "be used, 2 for bad options.\n";
}
