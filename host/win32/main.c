/*
 * pa-host-win32: a Win32 host application for papanel.dll, written as an MFC
 * host's C core would be: one top-level window whose client area holds the
 * panel, a plain GetMessage loop that also drives the plug-in's toolkit, and
 * the host functions the panel reports to. Everything it sees is printed as
 * one JSON line on standard output (the formats of pa-host).
 */
#include <papanel/hostinterface.h>

#include "host/win32/gbtext.h"
#include "host/win32/hostblocks.h"
#include "host/win32/hostcommand.h"
#include "host/win32/hostoptions.h"
#include "host/win32/jsonwriter.h"
#include "host/win32/messagestore.h"
#include "host/win32/recordformat.h"
#include "host/win32/sampledata.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

/* WM_HOST_SIGNAL is the first number after the block WM_APP .. WM_APP + HostCommandKindCount - 1.
   windowProcedure takes lParam as a command to run and free for each message in that block, so a
   further private message must also lie beyond it. */
enum {
    StatusTimer = 1,
    ExitTimer = 2,
    /* Ctrl+C and its kin, from the console's handler thread. */
    WM_HOST_SIGNAL = WM_APP + HostCommandKindCount,
};

/* The host's own content of the status record, which the panel only stores. */
enum { StatusSequenceAt = 0, StatusTimeAt = 4 };

static const wchar_t WindowClass[] = L"PaHostWin32";

/* The one session of the process: the window, the plug-in and its panels. */
static struct
{
    HostOptions options;
    /* NULL again once WM_DESTROY has been handled; requestClose and endSession test it so that the
       window is not destroyed twice. */
    HWND window;
    volatile HWND signalWindow; /* read by the console's handler thread */
    /* The window handle reduced to 32 bits, set in openWindow. It outlives host.window, so
       closePanels can still name the panels after the window has gone. */
    int32_t key;
    HMODULE plugin;
    PaShowDialogFn showDialog;
    PaCloseDialogFn closeDialog;
    PaMoveDialogFn moveDialog;
    PaSetStatusFn setStatus;
    PaRegisterHostPointerFn registerHostPointer;
    PaUnregisterHostPointerFn unregisterHostPointer;
    HostBlocks blocks;
    MessageStore messages;
    int active; /* the host functions report */
    int panels; /* ShowDialog calls not yet matched by CloseDialog */
    /* Set by the first close request or by the quit command; from then on requestClose prints no
       further "quit" line. */
    int closing;
    int loopDone;
    /* Counts the MoveDialog calls, so that runCommand can tell whether WM_SIZE already passed a
       move on. */
    unsigned moveCount;
    uint32_t statusSequence;
} host;

static void fail(const char *message)
{
    fprintf(stderr, "pa-host-win32: %s\n", message);
    fflush(stderr);
}

static void failWide(const wchar_t *message)
{
    char *utf8 = wideToUtf8(message);
    fail(utf8 ? utf8 : "(unprintable message)");
    free(utf8);
}

/* The system's text for an error code, as UTF-8 (the caller frees it). */
static char *errorText(DWORD code)
{
    wchar_t *text = NULL;
    /* With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address
       through the cast pointer, which is why LocalFree releases it. If there is no text for the
       code, the pointer stays NULL and an empty string is converted instead. */
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                           | FORMAT_MESSAGE_IGNORE_INSERTS,
                   NULL, code, 0, (LPWSTR)&text, 0, NULL);
    char *utf8 = wideToUtf8(text ? text : L"");
    LocalFree(text);
    /* System messages end in "\r\n". Cutting from the end takes two rounds for such a text and
       lets callers put it in the middle of a line. A failed conversion gives n = 0, and NULL is
       returned. */
    for (size_t n = utf8 ? strlen(utf8) : 0; n > 0 && (utf8[n - 1] == '\n' || utf8[n - 1] == '\r');
         --n)
        utf8[n - 1] = '\0';
    return utf8;
}

/* ---- Output lines ---- */

static void printCall(const char *call)
{
    JsonWriter w;
    jsonInit(&w);
    jsonBeginObject(&w, NULL);
    jsonString(&w, "call", call);
    jsonEndObject(&w);
    jsonPrintLine(&w);
    jsonFree(&w);
}

static void printPlacementCall(const char *call, const WindowPlacement *p)
{
    JsonWriter w;
    jsonInit(&w);
    jsonBeginObject(&w, NULL);
    jsonString(&w, "call", call);
    jsonInt(&w, "key", p->key);
    jsonInt(&w, "x", p->x);
    jsonInt(&w, "y", p->y);
    jsonInt(&w, "width", p->width);
    jsonInt(&w, "height", p->height);
    jsonEndObject(&w);
    jsonPrintLine(&w);
    jsonFree(&w);
}

static void printKeyCall(const char *call)
{
    JsonWriter w;
    jsonInit(&w);
    jsonBeginObject(&w, NULL);
    jsonString(&w, "call", call);
    jsonInt(&w, "key", host.key);
    jsonEndObject(&w);
    jsonPrintLine(&w);
    jsonFree(&w);
}

static void printCommandDone(const HostCommand *c, int done, const char *error)
{
    JsonWriter w;
    jsonInit(&w);
    jsonBeginObject(&w, NULL);
    jsonString(&w, "event", "command");
    jsonString(&w, "name", c->name);
    jsonBool(&w, "done", done);
    if (error)
        jsonString(&w, "error", error);
    jsonEndObject(&w);
    jsonPrintLine(&w);
    jsonFree(&w);
}

static void printExit(int code)
{
    JsonWriter w;
    jsonInit(&w);
    jsonBeginObject(&w, NULL);
    jsonString(&w, "event", "exit");
    jsonInt(&w, "code", code);
    jsonEndObject(&w);
    jsonPrintLine(&w);
    jsonFree(&w);
}

/* ---- The host functions ---- */

static void reportCommand(const char *callback, const unsigned char *mask, PaCommand *command,
                          int32_t hostContext)
{
    /* Reports are dropped outside a session and when the context is not the number that showPanel
       handed to ShowDialog. */
    if (!host.active || hostContext != host.options.hostContext)
        return;
    JsonWriter w;
    jsonInit(&w);
    recordCommand(&w, callback, mask, command, hostContext);
    jsonPrintLine(&w);
    jsonFree(&w);
}

static void PA_CDECL startCommand(const unsigned char *mask, PaCommand *command,
                                  int32_t hostContext)
{
    reportCommand("startCommand", mask, command, hostContext);
}

static void PA_CDECL stopCommand(const unsigned char *mask, PaCommand *command, int32_t hostContext)
{
    reportCommand("stopCommand", mask, command, hostContext);
}

/* The order matters: reportMessage uses these values as indexes into its table of names. */
enum MessageReport { MessageAdded, MessageModified, MessageDeleted };

/* Prints the report first and then applies it to the message store, so the output line appears
   even when memory runs out for the stored copy. */
static void reportMessage(enum MessageReport report, const PAInfo *message, int32_t hostContext)
{
    static const char *const names[] = {"textMessageAdded", "textMessageModified",
                                        "textMessageDeleted"};
    if (!host.active || hostContext != host.options.hostContext)
        return;
    JsonWriter w;
    jsonInit(&w);
    recordMessage(&w, names[report], message, hostContext);
    jsonPrintLine(&w);
    jsonFree(&w);

    /* The title and content are arrays of fixed size in the GB encoding; recordTextLength gets the
       size of each array to bound the text in it. */
    char *title = gbToUtf8(message->title, recordTextLength(message->title, sizeof message->title));
    char *content =
            gbToUtf8(message->content, recordTextLength(message->content, sizeof message->content));
    /* From here on, kept means that the store reflects the report. A deletion leaves it at 1, but
       it too is skipped when one of the two conversions failed. */
    int kept = title && content;
    if (kept && report == MessageAdded)
        kept = messageStoreAdded(&host.messages, message->id, title, content);
    else if (kept && report == MessageModified)
        kept = messageStoreModified(&host.messages, message->id, title, content);
    else if (kept)
        messageStoreDeleted(&host.messages, message->id);
    if (!kept)
        fail("out of memory: a text message report is not kept");
    free(title);
    free(content);
}

/* The record arrives by value, so the pointer passed on refers to this call's own copy and is
   valid only until the function returns. */
static void PA_CDECL textMessageAdded(PAInfo message, int32_t hostContext)
{
    reportMessage(MessageAdded, &message, hostContext);
}

static void PA_CDECL textMessageModified(PAInfo message, int32_t hostContext)
{
    reportMessage(MessageModified, &message, hostContext);
}

static void PA_CDECL textMessageDeleted(PAInfo message, int32_t hostContext)
{
    reportMessage(MessageDeleted, &message, hostContext);
}

/* ---- The plug-in ---- */

/* Looks an export up; the first that is missing is named in *missing. */
static FARPROC resolve(const char *name, const char **missing)
{
    /* Only the first failed lookup is remembered. loadPlugin can therefore resolve all its exports
       in a row and test a single pointer afterwards. */
    FARPROC function = GetProcAddress(host.plugin, name);
    if (!function && !*missing)
        *missing = name;
    return function;
}

/* The full path of papanel.dll in the program's own folder, or of the path
 * given. */
static int pluginPath(wchar_t *path, DWORD size)
{
    if (host.options.pluginPath) {
        /* When the buffer is too small, the function returns the size it needs, which is at least
           size; a result of 0 is an error. Both end in failure here. The path is made absolute
           because LOAD_WITH_ALTERED_SEARCH_PATH expects that. */
        const DWORD n = GetFullPathNameW(host.options.pluginPath, size, path, NULL);
        return n > 0 && n < size;
    }
    const DWORD n = GetModuleFileNameW(NULL, path, size);
    /* A truncated module path is reported as n == size, so that case counts as a failure too. */
    if (n == 0 || n >= size)
        return 0;
    wchar_t *slash = wcsrchr(path, L'\\');
    wchar_t *name = slash ? slash + 1 : path;
    static const wchar_t fileName[] = L"papanel.dll";
    /* sizeof includes the terminating null, so the name needs 12 places. After the folder
       "C:\host\" with its 8 characters, the buffer must hold at least 20. */
    if ((size_t)(name - path) + sizeof fileName / sizeof fileName[0] > size)
        return 0;
    wcscpy(name, fileName);
    return 1;
}

static int loadPlugin(void)
{
    wchar_t path[MAX_PATH * 4];
    if (!pluginPath(path, sizeof path / sizeof path[0])) {
        fail("the path of the plug-in is too long");
        return 0;
    }
    /* Converted before the load, so that nothing comes between a failed LoadLibraryExW and the
       GetLastError that explains it. */
    char *printable = wideToUtf8(path);
    /* The libraries the plug-in needs (the toolkit's) are looked for in its
     * own folder first. */
    host.plugin = LoadLibraryExW(path, NULL, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!host.plugin) {
        const DWORD code = GetLastError();
        char *why = errorText(code);
        char message[1024];
        snprintf(message, sizeof message, "cannot load %s: %s (error %lu)",
                 printable ? printable : "the plug-in", why ? why : "", (unsigned long)code);
        fail(message);
        free(why);
        free(printable);
        return 0;
    }
    const char *missing = NULL;
    /* The casts go through void (*)(void), the usual neutral function type, because FARPROC has a
       different signature from the exports. */
    host.showDialog = (PaShowDialogFn)(void (*)(void))resolve("ShowDialog", &missing);
    host.closeDialog = (PaCloseDialogFn)(void (*)(void))resolve("CloseDialog", &missing);
    host.moveDialog = (PaMoveDialogFn)(void (*)(void))resolve("MoveDialog", &missing);
    host.setStatus = (PaSetStatusFn)(void (*)(void))resolve("SetStatus", &missing);
    host.registerHostPointer =
            (PaRegisterHostPointerFn)(void (*)(void))resolve("RegisterHostPointer", &missing);
    host.unregisterHostPointer =
            (PaUnregisterHostPointerFn)(void (*)(void))resolve("UnregisterHostPointer", &missing);
    /* A library that lacks one of the exports is released again, so a successful return means that
       all six pointers are set. */
    if (missing) {
        char message[1024];
        snprintf(message, sizeof message, "%s: export %s not found",
                 printable ? printable : "the plug-in", missing);
        fail(message);
        FreeLibrary(host.plugin);
        host.plugin = NULL;
        free(printable);
        return 0;
    }

    JsonWriter w;
    jsonInit(&w);
    jsonBeginObject(&w, NULL);
    jsonString(&w, "call", "load");
    jsonString(&w, "plugin", printable ? printable : "");
    jsonEndObject(&w);
    jsonPrintLine(&w);
    jsonFree(&w);
    free(printable);
    return 1;
}

static void unloadPlugin(void)
{
    if (!host.plugin)
        return;
    /* Cleared before the library goes, since its code may no longer be mapped afterwards.
       closePanels, moveDialog and pushStatus test their pointers and then do nothing. */
    host.showDialog = NULL;
    host.closeDialog = NULL;
    host.moveDialog = NULL;
    host.setStatus = NULL;
    host.registerHostPointer = NULL;
    host.unregisterHostPointer = NULL;
    if (FreeLibrary(host.plugin)) {
        printCall("unload");
    } else {
        char *why = errorText(GetLastError());
        char message[512];
        snprintf(message, sizeof message, "cannot unload the plug-in: %s", why ? why : "");
        fail(message);
        free(why);
    }
    host.plugin = NULL;
}

/* ---- The panel ---- */

static RECT clientRect(void)
{
    /* Stays all zero if the call fails. The left and top of a client area are always 0, so callers
       use right and bottom as its width and height. */
    RECT r = {0, 0, 0, 0};
    GetClientRect(host.window, &r);
    return r;
}

/* Shows one more panel under the window's key; the show command may do so repeatedly. The
   "ShowDialog" line is printed after the call because it carries the result, so reports made
   during the call come out ahead of it. */
static int showPanel(void)
{
    const RECT r = clientRect();
    const WindowPlacement placement = hostPlacement(host.key, 0, 0, r.right, r.bottom);
    const PaBool shown = host.showDialog(&placement, &host.blocks.stations, &host.blocks.zones,
                                         &host.blocks.audio, host.options.hostContext);
    /* Only a panel that was really created is counted, which keeps closePanels from closing more
       than there are. */
    if (shown)
        ++host.panels;

    JsonWriter w;
    jsonInit(&w);
    jsonBeginObject(&w, NULL);
    jsonString(&w, "call", "ShowDialog");
    jsonInt(&w, "key", host.key);
    jsonInt(&w, "x", 0);
    jsonInt(&w, "y", 0);
    jsonInt(&w, "width", r.right);
    jsonInt(&w, "height", r.bottom);
    jsonInt(&w, "hostContext", host.options.hostContext);
    jsonInt(&w, "stations", sampleConfig.stationCount);
    jsonInt(&w, "zones", sampleConfig.zoneCount);
    jsonInt(&w, "textMessages", sampleConfig.textMessageCount);
    jsonBool(&w, "result", shown);
    jsonEndObject(&w);
    jsonPrintLine(&w);

    /* Where the client area is on the screen, for scripts that click. */
    POINT origin = {0, 0};
    ClientToScreen(host.window, &origin);
    /* The same writer serves for the second line, as jsonPrintLine has emptied it. */
    jsonBeginObject(&w, NULL);
    jsonString(&w, "event", "shown");
    jsonBool(&w, "ok", shown);
    jsonInt(&w, "hwnd", host.key);
    jsonInt(&w, "clientX", origin.x);
    jsonInt(&w, "clientY", origin.y);
    jsonInt(&w, "width", r.right);
    jsonInt(&w, "height", r.bottom);
    jsonEndObject(&w);
    jsonPrintLine(&w);
    jsonFree(&w);
    return shown;
}

/* Closes every panel the host showed: CloseDialog removes the oldest panel of
 * the key each time. */
static void closePanels(void)
{
    while (host.panels > 0 && host.closeDialog) {
        /* Counted down before the call: if CloseDialog handles window messages and one of them
           leads back here, the inner call sees only the panels that are left. With two panels
           open, the inner loop would close just the second. */
        --host.panels;
        printKeyCall("CloseDialog");
        host.closeDialog(host.key);
    }
}

static void moveDialog(int width, int height)
{
    /* WM_SIZE already arrives while openWindow shows the window, before the plug-in is loaded;
       with no panel open there is nothing to move. */
    if (host.panels <= 0 || !host.moveDialog)
        return;
    const WindowPlacement placement = hostPlacement(host.key, 0, 0, width, height);
    printPlacementCall("MoveDialog", &placement);
    /* Counted before the call, so the move shows in moveCount even while MoveDialog is still
       running. */
    ++host.moveCount;
    host.moveDialog(&placement);
}

static int pushStatus(void)
{
    if (host.panels <= 0 || !host.setStatus)
        return 0;
    /* A sequence number and the time, so that a stored record can be told
     * apart. */
    StatusRecord status;
    /* Every byte beyond the sequence number and the time stays zero. */
    memset(&status, 0, sizeof status);
    /* Incremented before use, so the first record carries 1. */
    const int32_t sequence = (int32_t)++host.statusSequence;
    const int32_t now = (int32_t)time(NULL);
    /* The sequence number fills bytes 0 to 3 and the time bytes 4 to 7, in the machine's byte
       order. memcpy is used because the byte array need not be aligned for an int32_t. */
    memcpy(status.bytes + StatusSequenceAt, &sequence, sizeof sequence);
    memcpy(status.bytes + StatusTimeAt, &now, sizeof now);

    JsonWriter w;
    jsonInit(&w);
    jsonBeginObject(&w, NULL);
    jsonString(&w, "call", "SetStatus");
    jsonInt(&w, "key", host.key);
    jsonInt(&w, "sequence", host.statusSequence);
    jsonEndObject(&w);
    jsonPrintLine(&w);
    jsonFree(&w);
    host.setStatus(host.key, &status);
    return 1;
}

static void quitLine(const char *reason)
{
    JsonWriter w;
    jsonInit(&w);
    jsonBeginObject(&w, NULL);
    jsonString(&w, "call", "quit");
    jsonString(&w, "reason", reason);
    jsonEndObject(&w);
    jsonPrintLine(&w);
    jsonFree(&w);
}

/* Closes the panels now, even when one of their dialogs runs a modal loop
 * inside ours (the plug-in sends its final stop commands and ends that loop),
 * then destroys the window, which ends our loop. */
static void requestClose(const char *reason)
{
    /* Only the first request names its reason. If a signal arrives while a timeout is closing the
       panels, the output still has the one line with "timeout". */
    if (!host.closing)
        quitLine(reason);
    /* Set before closePanels, which may handle messages and so enter this function again. */
    host.closing = 1;
    closePanels();
    /* Tested only now, because a nested request during closePanels may already have destroyed the
       window. */
    if (host.window)
        DestroyWindow(host.window);
}

/* ---- Window size and the mouse ---- */

static const DWORD WindowStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

/* The size of a window whose client area is width x height. */
static SIZE windowSize(int width, int height)
{
    /* The rectangle grows outwards from the client area, so left and top become negative. With
       borders of 8 pixels and 31 above, 800 x 600 becomes (-8, -31, 808, 608), a window of 816 x
       639. The FALSE stands for no menu, as in openWindow. */
    RECT r = {0, 0, width, height};
    AdjustWindowRectEx(&r, WindowStyle, FALSE, 0);
    const SIZE size = {r.right - r.left, r.bottom - r.top};
    return size;
}

/* A screen coordinate in the 0..65535 range of an absolute mouse move that
 * lands on it. */
static LONG absoluteCoordinate(int pixel, int screenSize)
{
    if (screenSize <= 0)
        return 0;
    /* Rounded up, so that the system's conversion back to pixels, which rounds down, gives the
       same pixel. Pixel 100 of 1920 becomes 3414, and 3414 * 1920 / 65536 is 100; rounding down
       would give 3413 and land on pixel 99. The product is formed in 64 bits because 65536 times a
       pixel above 32767 overflows an int. */
    return (LONG)(((long long)pixel * 65536 + screenSize - 1) / screenSize);
}

/* Builds up to three events: the move to args[0], args[1], then the press, then the release.
   args[2] picks the button in both tables and must be 0 (left), 1 (right) or 2 (middle). */
static int sendMouse(const HostCommand *c, int press, int release)
{
    static const DWORD downs[] = {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_RIGHTDOWN,
                                  MOUSEEVENTF_MIDDLEDOWN};
    static const DWORD ups[] = {MOUSEEVENTF_LEFTUP, MOUSEEVENTF_RIGHTUP, MOUSEEVENTF_MIDDLEUP};
    INPUT input[3];
    UINT n = 0;
    memset(input, 0, sizeof input);
    input[n].type = INPUT_MOUSE;
    input[n].mi.dx = absoluteCoordinate(c->args[0], GetSystemMetrics(SM_CXSCREEN));
    input[n].mi.dy = absoluteCoordinate(c->args[1], GetSystemMetrics(SM_CYSCREEN));
    /* Without the virtual desktop flag, absolute coordinates span the primary screen, which is
       also what SM_CXSCREEN and SM_CYSCREEN measure. */
    input[n].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    ++n;
    if (press) {
        input[n].type = INPUT_MOUSE;
        input[n].mi.dwFlags = downs[c->args[2]];
        ++n;
    }
    if (release) {
        input[n].type = INPUT_MOUSE;
        input[n].mi.dwFlags = ups[c->args[2]];
        ++n;
    }
    /* All events go in one call, so other input cannot slip in between press and release.
       SendInput returns how many it inserted, and fewer than n counts as a failure. */
    return SendInput(n, input, sizeof input[0]) == n;
}

static void printMouse(const char *button, LPARAM lParam)
{
    /* The halves of lParam are signed coordinates: 65535 has to be read as -1, which the cast to
       short does. They are then turned into screen coordinates, the same system the click command
       uses. */
    POINT p = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
    ClientToScreen(host.window, &p);
    JsonWriter w;
    jsonInit(&w);
    jsonBeginObject(&w, NULL);
    jsonString(&w, "event", "mouse");
    jsonString(&w, "button", button);
    jsonInt(&w, "x", p.x);
    jsonInt(&w, "y", p.y);
    jsonEndObject(&w);
    jsonPrintLine(&w);
    jsonFree(&w);
}

/* ---- Commands ---- */

static void printMessages(void)
{
    JsonWriter w;
    jsonInit(&w);
    jsonBeginObject(&w, NULL);
    jsonString(&w, "event", "messages");
    messageStoreWrite(&host.messages, &w, "textMessages");
    jsonEndObject(&w);
    jsonPrintLine(&w);
    jsonFree(&w);
}

static void runCommand(const HostCommand *c)
{
    switch (c->kind) {
    case HostCommandClose:
        /* Sent, not posted: requestClose has finished when this returns, so the "command" line
           follows the "quit" and "CloseDialog" lines. */
        SendMessageW(host.window, WM_CLOSE, 0, 0);
        printCommandDone(c, 1, NULL);
        break;
    case HostCommandMove: {
        /* args[2] and args[3] are the size of the client area, so the frame is added before
           MoveWindow. */
        const SIZE size = windowSize(c->args[2], c->args[3]);
        /* MoveWindow delivers WM_SIZE before it returns. If moveCount goes from 4 to 5 meanwhile,
           the panel has been told; if it is still 4, the test below sends the move. */
        const unsigned moves = host.moveCount;
        const int moved = MoveWindow(host.window, c->args[0], c->args[1], size.cx, size.cy, TRUE);
        /* WM_SIZE moves the panel; when the size stayed, move it here. */
        if (moved && host.moveCount == moves) {
            const RECT r = clientRect();
            moveDialog(r.right, r.bottom);
        }
        printCommandDone(c, moved, moved ? NULL : "MoveWindow failed");
        break;
    }
    case HostCommandStatus: {
        const int pushed = pushStatus();
        printCommandDone(c, pushed, pushed ? NULL : "no panel is open");
        break;
    }
    case HostCommandClick:
    case HostCommandPress:
    case HostCommandRelease: {
        /* A click is both halves: press is left out only for a release, and release only for a
           press. */
        const int sent = sendMouse(c, c->kind != HostCommandRelease, c->kind != HostCommandPress);
        printCommandDone(c, sent, sent ? NULL : "SendInput failed");
        break;
    }
    case HostCommandShow:
        printCommandDone(c, showPanel(), NULL);
        break;
    case HostCommandMessages:
        printMessages();
        printCommandDone(c, 1, NULL);
        break;
    case HostCommandQuit:
        /* Leave the loop as a host application that quits does; the panels
         * are closed after it. */
        quitLine("command");
        /* Keeps a close request that arrives during the shutdown from printing a second "quit"
           line. */
        host.closing = 1;
        /* The flag ends the loop even if a nested loop takes the WM_QUIT, which is posted as well
           so that a waiting GetMessageW returns. */
        host.loopDone = 1;
        PostQuitMessage(0);
        printCommandDone(c, 1, NULL);
        break;
    case HostCommandInvalid:
    case HostCommandKindCount:
        printCommandDone(c, 0, c->error);
        break;
    }
}

/* ---- The window ---- */

static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    /* A command message hands over a heap block in lParam, and this procedure owns it from then
       on: it is freed after it has run. What is run depends on the command's own kind, not on the
       message number. */
    if (message >= WM_APP && message < WM_APP + HostCommandKindCount) {
        HostCommand *command = (HostCommand *)lParam;
        if (command)
            runCommand(command);
        free(command);
        return 0;
    }
    switch (message) {
    case WM_SIZE:
        /* Minimizing reports a size of 0 x 0; skipping it leaves the panel at its last real size. */
        if (wParam != SIZE_MINIMIZED)
            moveDialog(LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_CLOSE:
        requestClose("window");
        return 0;
    case WM_DESTROY:
        /* A modal loop of the toolkit may take the WM_QUIT: the flag ends
         * ours all the same. */
        host.loopDone = 1;
        host.window = NULL;
        host.signalWindow = NULL;
        PostQuitMessage(0);
        return 0;
    case WM_TIMER:
        if (wParam == StatusTimer) {
            pushStatus();
        } else if (wParam == ExitTimer) {
            /* Window timers repeat. Without this the timer could fire again while requestClose is
               still closing panels. */
            KillTimer(window, ExitTimer);
            requestClose("timeout");
        }
        return 0;
    case WM_LBUTTONDOWN:
        printMouse("left", lParam);
        return 0;
    case WM_RBUTTONDOWN:
        printMouse("right", lParam);
        return 0;
    case WM_MBUTTONDOWN:
        printMouse("middle", lParam);
        return 0;
    case WM_HOST_SIGNAL:
        requestClose("signal");
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

static BOOL WINAPI onConsoleControl(DWORD type)
{
    if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT && type != CTRL_CLOSE_EVENT)
        return FALSE;
    /* Read once into a local, since the window's thread may clear the field between the test and
       the post. */
    const HWND window = host.signalWindow;
    /* This runs on a thread of its own, so it only posts, and the closing happens on the window's
       thread. When there is no window or the post fails, FALSE passes the event to the next
       handler, by default the one that ends the process. */
    return window && PostMessageW(window, WM_HOST_SIGNAL, 0, 0);
}

static int openWindow(void)
{
    HINSTANCE instance = GetModuleHandleW(NULL);
    WNDCLASSEXW windowClass;
    memset(&windowClass, 0, sizeof windowClass);
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = windowProcedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(NULL, (LPCWSTR)IDC_ARROW);
    windowClass.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    windowClass.lpszClassName = WindowClass;
    if (!RegisterClassExW(&windowClass)) {
        fail("cannot register the window class");
        return 0;
    }
    const SIZE size = windowSize(host.options.width, host.options.height);
    host.window = CreateWindowExW(0, WindowClass, L"pa-host-win32", WindowStyle, host.options.x,
                                  host.options.y, size.cx, size.cy, NULL, NULL, instance, NULL);
    if (!host.window) {
        char *why = errorText(GetLastError());
        char message[512];
        snprintf(message, sizeof message, "cannot create the window: %s", why ? why : "");
        fail(message);
        free(why);
        return 0;
    }
    /* Both are set before the window is shown and before any panel exists, as every call into the
       plug-in passes the key. */
    host.key = (int32_t)(intptr_t)host.window;
    host.signalWindow = host.window;
    ShowWindow(host.window, SW_SHOWNORMAL);
    UpdateWindow(host.window);
    return 1;
}

/* Sets PAPANEL_LANG for the plug-in, which reads it when it is loaded: in
 * the process environment and in the C library's own copy of it. */
static void exportLanguage(void)
{
    /* With no language option, a PAPANEL_LANG inherited from the parent process stays in force. */
    if (!host.options.language)
        return;
    SetEnvironmentVariableW(L"PAPANEL_LANG", host.options.language);
    char setting[32];
    snprintf(setting, sizeof setting, "PAPANEL_LANG=%ls", host.options.language);
    _putenv(setting);
}

/* Tears down whatever is still there, both after the loop and after a failed start. The order
   counts: panels close while their window and code exist, and the blocks whose addresses
   ShowDialog received are freed only after the plug-in is unloaded. */
static void endSession(void)
{
    if (host.window) {
        KillTimer(host.window, StatusTimer);
        KillTimer(host.window, ExitTimer);
    }
    closePanels();
    if (host.window)
        DestroyWindow(host.window);
    unloadPlugin();
    /* Cleared only after the unload, so that commands the plug-in reports while closing or
       unloading are still printed. */
    host.active = 0;
    hostBlocksFree(&host.blocks);
    messageStoreFree(&host.messages);
}

static int run(void)
{
    exportLanguage();
    if (!openWindow())
        return 1;
    if (!loadPlugin()) {
        /* Only the window has to be undone here: no panel is open yet, and the blocks and the
           message store are still untouched. */
        DestroyWindow(host.window);
        return 1;
    }
    const HostFunctions functions = {startCommand, stopCommand, textMessageAdded,
                                     textMessageModified, textMessageDeleted};
    /* Either step may fail; endSession then frees both, and the one not reached is still zeroed
       because host has static storage. */
    if (!hostBlocksBuild(&host.blocks, &sampleConfig, &functions)
        || !messageStoreReset(&host.messages, &sampleConfig)) {
        fail("out of memory");
        endSession();
        return 1;
    }
    /* Set before showPanel, otherwise reports made during ShowDialog would be dropped. */
    host.active = 1;
    /* A host application goes on without the panel. */
    if (!showPanel())
        fail("ShowDialog refused to create the panel; the window stays empty");

    /* Zero or a negative interval leaves the timer off; the same holds for the exit timer. */
    if (host.options.statusEveryMs > 0)
        SetTimer(host.window, StatusTimer, (UINT)host.options.statusEveryMs, NULL);
    if (host.options.exitAfterMs > 0)
        SetTimer(host.window, ExitTimer, (UINT)host.options.exitAfterMs, NULL);
    SetConsoleCtrlHandler(onConsoleControl, TRUE);
    if (!hostCommandReaderStart(host.window))
        fail("cannot start the reader of standard input; commands are off");

    /* Checked before each wait: a nested loop may have taken the WM_QUIT. */
    MSG message;
    while (!host.loopDone) {
        const BOOL got = GetMessageW(&message, NULL, 0, 0);
        /* GetMessageW returns 0 for WM_QUIT and -1 for an error; going on after an error would
           dispatch a message that was never filled in. */
        if (got == 0 || got == -1)
            break;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }

    /* After the quit command the window still exists at this point; clearing the field stops the
       console handler from posting to it during the teardown. */
    host.signalWindow = NULL;
    endSession();
    return 0;
}

int wmain(int argc, wchar_t **argv)
{
    /* Lines end in "\n" alone, also on a pipe. */
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);

    wchar_t error[512];
    /* Exit code 2 means bad options, 1 a failed start in run, and 0 a normal end or the help text. */
    if (!hostOptionsParse(&host.options, argc, argv, error, sizeof error / sizeof error[0])) {
        failWide(error);
        return 2;
    }
    if (host.options.help) {
        fputs(hostOptionsUsage(), stdout);
        fflush(stdout);
        return 0;
    }
    const int code = run();
    /* Printed after run has torn everything down, so this is the last JSON line. The returns for
       bad options and for help above print none. */
    printExit(code);
    return code;
}
