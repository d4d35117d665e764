/*
 * Reads text commands from standard input on a thread of its own and hands each one to the window
 * as a posted message. readCommands gathers bytes into lines, postLine has hostCommandParse turn a
 * line into a HostCommand, and a heap copy travels in the message's lParam. A malformed line is
 * posted too, as an invalid command with its reason, while a blank one is dropped. The reader
 * stops at the end of the input or once the window is gone.
 */
#include "host/win32/hostcommand.h"

#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const struct
{
    const char *name;
    HostCommandKind kind;
    int argCount; /* numbers; the mouse commands take a button after them */
} commandTable[] = {
        {"close", HostCommandClose, 0},   {"move", HostCommandMove, 4},
        {"status", HostCommandStatus, 0}, {"click", HostCommandClick, 2},
        {"press", HostCommandPress, 2},   {"release", HostCommandRelease, 2},
        {"show", HostCommandShow, 0},     {"messages", HostCommandMessages, 0},
        {"quit", HostCommandQuit, 0},
};

static int isSpace(char c)
{
    /* The carriage return counts as space, so lines ending in CR LF parse like those ending in LF. */
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

/* Copies the next word of *line into word (cut to size) and moves past it;
 * returns its length, 0 at the end of the line. */
static size_t nextWord(const char **line, char *word, size_t size)
{
    const char *s = *line;
    while (*s && isSpace(*s))
        ++s;
    const char *start = s;
    while (*s && !isSpace(*s))
        ++s;
    const size_t length = (size_t)(s - start);
    /* The size must be at least 1. An overlong word is cut but skipped whole, and its full length
       is returned: 40 characters in a buffer of 32 keep 31 and return 40. */
    const size_t kept = length < size - 1 ? length : size - 1;
    memcpy(word, start, kept);
    word[kept] = '\0';
    *line = s;
    return length;
}

static int parseNumber(const char *word, int *out)
{
    /* strtol reports overflow only through errno, which it does not clear on success, so it is
       reset first. */
    errno = 0;
    char *end = NULL;
    const long v = strtol(word, &end, 10);
    /* The whole word has to be a number: "12a" leaves end at the "a" and is refused. */
    if (!*word || *end || errno || v < INT_MIN || v > INT_MAX)
        return 0;
    *out = (int)v;
    return 1;
}

static int invalid(HostCommand *c, const char *why)
{
    /* Returns 1, not 0, so that the parser passes the faulty command on instead of treating it as
       a blank line. */
    c->kind = HostCommandInvalid;
    snprintf(c->error, sizeof c->error, "%s", why);
    return 1;
}

int hostCommandParse(const char *line, HostCommand *c)
{
    char word[32];
    /* Returns 0 only for a blank line. "click 5 6 right" gives the arguments 5, 6 and
       HostButtonRight; "move 10 20 300 200" fills all four. */
    memset(c, 0, sizeof *c);
    if (nextWord(&line, c->name, sizeof c->name) == 0)
        return 0;
    size_t entry = 0;
    while (entry < sizeof commandTable / sizeof commandTable[0]
           && strcmp(commandTable[entry].name, c->name) != 0)
        ++entry;
    if (entry == sizeof commandTable / sizeof commandTable[0])
        return invalid(c, "unknown command");
    c->kind = commandTable[entry].kind;

    const int argCount = commandTable[entry].argCount;
    for (int i = 0; i < argCount; ++i) {
        if (nextWord(&line, word, sizeof word) == 0 || !parseNumber(word, &c->args[i]))
            return invalid(c,
                           argCount == 4 ? "expected: move X Y WIDTH HEIGHT"
                                         : "expected: X Y left|right|middle");
    }
    if (c->kind == HostCommandMove
        && (c->args[2] < 1 || c->args[3] < 1 || c->args[2] > 16384 || c->args[3] > 16384))
        return invalid(c, "width and height must be in 1..16384");
    if (c->kind == HostCommandClick || c->kind == HostCommandPress
        || c->kind == HostCommandRelease) {
        /* The result needs no check: at the end of the line nextWord stores an empty word, which
           matches no button and ends in the error. */
        nextWord(&line, word, sizeof word);
        if (strcmp(word, "left") == 0)
            c->args[2] = HostButtonLeft;
        else if (strcmp(word, "right") == 0)
            c->args[2] = HostButtonRight;
        else if (strcmp(word, "middle") == 0)
            c->args[2] = HostButtonMiddle;
        else
            return invalid(c, "expected: X Y left|right|middle");
    }
    if (nextWord(&line, word, sizeof word) != 0)
        return invalid(c, "too many arguments");
    return 1;
}

/* Posts one line; returns 0 once the window is gone. */
static int postLine(HWND window, const char *line, int overlong)
{
    HostCommand parsed;
    if (!hostCommandParse(line, &parsed))
        return 1;
    if (overlong)
        invalid(&parsed, "line too long");
    /* The window handles the message after this function has returned, so the command cannot live
       on this stack. */
    HostCommand *command = malloc(sizeof *command);
    if (!command)
        return 1;
    *command = parsed;
    /* A successful post passes ownership to the window. After a failed one the copy is still ours;
       if the window exists, only this command is lost and reading goes on. */
    if (!PostMessageW(window, WM_APP + (UINT)command->kind, 0, (LPARAM)command)) {
        free(command);
        return IsWindow(window) ? 1 : 0;
    }
    return 1;
}

static DWORD WINAPI readCommands(LPVOID parameter)
{
    HWND window = (HWND)parameter;
    /* The raw handle, not the C library's stream: a thread blocked in a read
     * of a stream holds its lock, which the library's exit would wait for. */
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    /* Line, length and flag live outside the read loop, as a line may span several reads and one
       read may hold several lines. At most 511 characters are kept, the last byte being for the
       NUL. */
    char line[512];
    size_t length = 0;
    int overlong = 0;
    if (input == NULL || input == INVALID_HANDLE_VALUE)
        return 0;
    for (;;) {
        char buffer[256];
        DWORD got = 0;
        if (!ReadFile(input, buffer, sizeof buffer, &got, NULL) || got == 0)
            break;
        for (DWORD i = 0; i < got; ++i) {
            if (buffer[i] != '\n') {
                if (length < sizeof line - 1)
                    line[length++] = buffer[i];
                else
                    overlong = 1;
                continue;
            }
            line[length] = '\0';
            if (!postLine(window, line, overlong))
                return 0;
            length = 0;
            overlong = 0;
        }
    }
    /* The last line may lack its line end and is posted all the same. */
    if (length > 0) {
        line[length] = '\0';
        postLine(window, line, overlong);
    }
    return 0;
}

int hostCommandReaderStart(HWND window)
{
    HANDLE thread = CreateThread(NULL, 0, readCommands, window, 0, NULL);
    if (!thread)
        return 0;
    /* Closing the handle does not stop the thread; it only gives up a reference nobody waits on. */
    CloseHandle(thread);
    return 1;
}
