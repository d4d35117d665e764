#ifndef PAHOST_WIN32_HOSTCOMMAND_H
#define PAHOST_WIN32_HOSTCOMMAND_H

#include <windows.h>

#include <string>

// A command a test script gives the Win32 host on standard input, one a
// line. A reader thread parses them and posts each to the host window as the
// message WM_APP + kind with the command (heap memory, deleted by the
// window) as lParam, so that the window procedure carries them out on the
// user-interface thread, also while the toolkit runs a modal loop of its own.
struct HostCommand
{
    enum Kind {
        Close, // close
        Move, // move X Y W H
        Status, // status
        Click, // click X Y BUTTON
        Press, // press X Y BUTTON
        Release, // release X Y BUTTON
        Show, // show
        Messages, // messages
        Quit, // quit
        Invalid, // anything else: error says why
        KindCount
    };
    enum Button { Left, Right, Middle };

    Kind kind = Invalid;
    std::string name; // the first word, as given
    int args[4] = {}; // move: X Y W H; click, press, release: X Y button
    std::string error;

    // Parses one line (without its line end); false for an empty line.
    static bool parse(const std::string &line, HostCommand &command);

    // Starts the thread that reads standard input and posts each command to
    // the window. It ends at the end of the input or when the window has gone.
    static bool startReader(HWND window);
};

#endif // PAHOST_WIN32_HOSTCOMMAND_H
