#ifndef PAHOST_WIN32_HOSTCOMMAND_H
#define PAHOST_WIN32_HOSTCOMMAND_H

#include <windows.h>

/*
 * The commands a test script gives the host on standard input, one a line.
 * A reader thread parses them and posts each to the host window as the
 * message WM_APP + kind with the command (heap memory, freed by the window)
 * as lParam, so that the window procedure carries them out on the
 * user-interface thread, also while the toolkit runs a modal loop of its own.
 */
typedef enum HostCommandKind {
    HostCommandClose, /* close */
    HostCommandMove, /* move X Y W H */
    HostCommandStatus, /* status */
    HostCommandClick, /* click X Y BUTTON */
    HostCommandPress, /* press X Y BUTTON */
    HostCommandRelease, /* release X Y BUTTON */
    HostCommandShow, /* show */
    HostCommandMessages, /* messages */
    HostCommandQuit, /* quit */
    HostCommandInvalid, /* anything else: error says why */
    HostCommandKindCount
} HostCommandKind;

typedef enum HostMouseButton { HostButtonLeft, HostButtonRight, HostButtonMiddle } HostMouseButton;

typedef struct HostCommand
{
    HostCommandKind kind;
    char name[16]; /* the first word, as given (cut to fit) */
    int args[4]; /* move: X Y W H; click, press, release: X Y button */
    char error[96];
} HostCommand;

/* Parses one line (without its line end). Returns 0 for an empty line. */
int hostCommandParse(const char *line, HostCommand *command);

/* Starts the thread that reads standard input and posts each command to the
 * window. It ends at the end of the input or when the window has gone. */
int hostCommandReaderStart(HWND window);

#endif /* PAHOST_WIN32_HOSTCOMMAND_H */
