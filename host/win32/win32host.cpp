/*
 * Runs the host's single top-level window, its message loop, and everything that reaches the loop:
 * script commands, timers, mouse presses and console signals. Other threads touch the object only
 * through messages posted to the window, so handle does the work on the loop's thread and passes
 * it on to the session. Closing goes through requestClose, which shuts the panels before their
 * window, while the quit command just leaves the loop and the panels are closed in endSession. A
 * null m_window means that the window has been destroyed, and m_loopDone ends the loop whether or
 * not WM_QUIT arrives.
 */
#include "host/win32/win32host.h"

#include "host/hostsession.h"
#include "host/hostsystem.h"
#include "host/win32/hostcommand.h"

using Json = nlohmann::ordered_json;

namespace {

// WM_HOST_SIGNAL lies just past the last command message, so the range test in handle does not
// take it for a command with a heap pointer in lParam.
enum {
    StatusTimer = 1,
    ExitTimer = 2,
    // Ctrl+C and its kin, from the console's handler thread.
    WM_HOST_SIGNAL = WM_APP + HostCommand::KindCount,
};

const wchar_t WindowClass[] = L"PaHostWin32";
const DWORD WindowStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

// The size of a window whose client area is width x height.
SIZE windowSize(int width, int height)
{
    // The rectangle grows outwards from the client area, so left and top can become negative; the
    // size is therefore the difference of the edges.
    RECT r = {0, 0, width, height};
    AdjustWindowRectEx(&r, WindowStyle, FALSE, 0);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

// A screen coordinate in the 0..65535 range of an absolute mouse move that
// lands on it.
LONG absoluteCoordinate(int pixel, int screenSize)
{
    if (screenSize <= 0)
        return 0;
    // Rounds up, because the system's conversion back to pixels rounds down. Pixel 100 of 1920
    // gives 3414, which maps back to 100.02 and so to 100; rounding down would give 3413, or
    // 99.99, and land on 99.
    return LONG((static_cast<long long>(pixel) * 65536 + screenSize - 1) / screenSize);
}

} // namespace

Win32Host *Win32Host::s_current = nullptr;
std::atomic<HWND> Win32Host::s_signalWindow{nullptr};

Win32Host::Win32Host(HostSession &session)
    : HostFrontend(session, PAPANEL_POINTERS_IN_SLOTS ? HostSession::Pointers : HostSession::Handles,
                   GoOnWithoutPanel)
{
    // Set before openWindow runs, since CreateWindowExW already sends messages to windowProcedure,
    // which finds the object through this pointer.
    s_current = this;
}

Win32Host::~Win32Host()
{
    // Must come before s_current is cleared: DestroyWindow sends WM_DESTROY at once, and handle
    // has to see it to reset m_window.
    endSession();
    s_current = nullptr;
}

bool Win32Host::openWindow(std::string &error)
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = windowProcedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = WindowClass;
    if (!RegisterClassExW(&windowClass)) {
        error = "cannot register the window class";
        return false;
    }
    const HostOptions &options = m_session.options();
    const SIZE size = windowSize(options.width, options.height);
    m_window = CreateWindowExW(0, WindowClass, L"pa-host-win32", WindowStyle, options.x, options.y,
                               size.cx, size.cy, nullptr, nullptr, instance, nullptr);
    if (!m_window) {
        error = "cannot create the window: " + HostSystem::errorText(GetLastError());
        return false;
    }
    // The interface's key has 32 bits. A window handle has only 32 significant bits in a 64-bit
    // process too, so the cast loses nothing.
    m_key = int32_t(reinterpret_cast<intptr_t>(m_window));
    s_signalWindow = m_window;
    ShowWindow(m_window, SW_SHOWNORMAL);
    UpdateWindow(m_window);
    return true;
}

void Win32Host::runLoop()
{
    const HostOptions &options = m_session.options();
    if (options.statusEveryMs > 0)
        SetTimer(m_window, StatusTimer, UINT(options.statusEveryMs), nullptr);
    if (options.exitAfterMs > 0)
        SetTimer(m_window, ExitTimer, UINT(options.exitAfterMs), nullptr);
    SetConsoleCtrlHandler(onConsoleControl, TRUE);
    if (!HostCommand::startReader(m_window))
        m_session.fail("cannot start the reader of standard input; commands are off");

    // Checked before each wait: a nested loop may have taken the WM_QUIT.
    MSG message;
    while (!m_loopDone) {
        // The null window filter fetches messages for every window of this thread, which is how
        // the toolkit's windows get theirs. The result is 0 for WM_QUIT and -1 for an error.
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0 || got == -1)
            break;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // From here on onConsoleControl returns FALSE, so Ctrl+C falls to the next handler, by default
    // the one that ends the process.
    s_signalWindow = nullptr;
}

void Win32Host::endSession()
{
    if (m_window) {
        KillTimer(m_window, StatusTimer);
        KillTimer(m_window, ExitTimer);
    }
    // The panels live inside m_window, so they are closed while it still exists.
    m_session.closePanels();
    if (m_window)
        DestroyWindow(m_window);
    m_session.shutdown();
}

RECT Win32Host::clientRect() const
{
    RECT r = {0, 0, 0, 0};
    GetClientRect(m_window, &r);
    return r;
}

bool Win32Host::showPanel()
{
    const RECT r = clientRect();
    const bool shown = m_session.showPanel(m_key, r.right, r.bottom);
    // Where the client area is on the screen, for scripts that click.
    POINT origin = {0, 0};
    ClientToScreen(m_window, &origin);
    m_session.print(Json{{"event", "shown"},
                         {"ok", shown},
                         {"hwnd", m_key},
                         {"clientX", origin.x},
                         {"clientY", origin.y},
                         {"width", r.right},
                         {"height", r.bottom}});
    return shown;
}

void Win32Host::moveDialog(int width, int height)
{
    // Counts only moves that reached a panel; the move command compares the count to learn whether
    // WM_SIZE did the work.
    if (m_session.movePanels(width, height))
        ++m_moveCount;
}

void Win32Host::requestClose(const char *reason)
{
    // Closes the panels now, even when one of their dialogs runs a modal loop
    // inside ours (the plug-in sends its final stop commands and ends that
    // loop), then destroys the window, which ends our loop.
    m_session.quitting(reason);
    m_session.closePanels();
    if (m_window)
        DestroyWindow(m_window);
}

void Win32Host::commandDone(const HostCommand &command, bool done, const char *error)
{
    Json line{{"event", "command"}, {"name", command.name}, {"done", done}};
    if (error)
        line["error"] = error;
    m_session.print(line);
}

bool Win32Host::sendMouse(const HostCommand &c, bool press, bool release)
{
    // Both tables are indexed by HostCommand::Button and must keep its order: left, right, middle.
    static const DWORD downs[] = {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_RIGHTDOWN,
                                  MOUSEEVENTF_MIDDLEDOWN};
    static const DWORD ups[] = {MOUSEEVENTF_LEFTUP, MOUSEEVENTF_RIGHTUP, MOUSEEVENTF_MIDDLEUP};
    INPUT input[3] = {};
    UINT n = 0;
    input[n].type = INPUT_MOUSE;
    input[n].mi.dx = absoluteCoordinate(c.args[0], GetSystemMetrics(SM_CXSCREEN));
    input[n].mi.dy = absoluteCoordinate(c.args[1], GetSystemMetrics(SM_CYSCREEN));
    input[n].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    ++n;
    if (press) {
        input[n].type = INPUT_MOUSE;
        input[n].mi.dwFlags = downs[c.args[2]];
        ++n;
    }
    if (release) {
        input[n].type = INPUT_MOUSE;
        input[n].mi.dwFlags = ups[c.args[2]];
        ++n;
    }
    // One call inserts the move, press and release as a block, so no other input can come between
    // them. A smaller count than n means that some were not inserted.
    return SendInput(n, input, sizeof input[0]) == n;
}

void Win32Host::printMouse(const char *button, LPARAM lParam)
{
    // The casts to short keep the sign: a coordinate of -5 arrives as 65531.
    POINT p = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    ClientToScreen(m_window, &p);
    m_session.print(Json{{"event", "mouse"}, {"button", button}, {"x", p.x}, {"y", p.y}});
}

void Win32Host::runCommand(const HostCommand &c)
{
    switch (c.kind) {
    case HostCommand::Close:
        // Sent, not posted, so the window has been closed by the time the command is reported as
        // done.
        SendMessageW(m_window, WM_CLOSE, 0, 0);
        commandDone(c, true, nullptr);
        break;
    case HostCommand::Move: {
        const SIZE size = windowSize(c.args[2], c.args[3]);
        const unsigned moves = m_moveCount;
        // MoveWindow delivers WM_SIZE before it returns, so m_moveCount is already up to date in
        // the test below.
        const bool moved = MoveWindow(m_window, c.args[0], c.args[1], size.cx, size.cy, TRUE);
        // WM_SIZE moves the panel; when the size stayed, move it here.
        if (moved && m_moveCount == moves) {
            const RECT r = clientRect();
            moveDialog(r.right, r.bottom);
        }
        commandDone(c, moved, moved ? nullptr : "MoveWindow failed");
        break;
    }
    case HostCommand::Status: {
        const bool pushed = m_session.pushStatus();
        commandDone(c, pushed, pushed ? nullptr : "no panel is open");
        break;
    }
    case HostCommand::Click:
    case HostCommand::Press:
    case HostCommand::Release: {
        // A click passes true for both flags, a press only the first, a release only the second.
        const bool sent =
                sendMouse(c, c.kind != HostCommand::Release, c.kind != HostCommand::Press);
        commandDone(c, sent, sent ? nullptr : "SendInput failed");
        break;
    }
    case HostCommand::Show:
        commandDone(c, showPanel(), nullptr);
        break;
    case HostCommand::Messages:
        m_session.print(
                Json{{"event", "messages"}, {"textMessages", m_session.messages().toJson()}});
        commandDone(c, true, nullptr);
        break;
    case HostCommand::Quit:
        // Leave the loop as a host application that quits does; the panels
        // are closed after it.
        m_session.quitting("command");
        m_loopDone = true;
        PostQuitMessage(0);
        commandDone(c, true, nullptr);
        break;
    case HostCommand::Invalid:
    case HostCommand::KindCount:
        commandDone(c, false, c.error.c_str());
        break;
    }
}

LRESULT Win32Host::handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message >= WM_APP && message < WM_APP + HostCommand::KindCount) {
        const HostCommand *command = reinterpret_cast<const HostCommand *>(lParam);
        if (command)
            runCommand(*command);
        // The window owns the command once it is posted; it is freed here after runCommand, even
        // if that destroyed the window.
        delete command;
        return 0;
    }
    switch (message) {
    case WM_SIZE:
        // A minimized window reports a client area of 0 x 0; the panel keeps its last size
        // instead.
        if (wParam != SIZE_MINIMIZED)
            moveDialog(LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_CLOSE:
        requestClose("window");
        return 0;
    case WM_DESTROY:
        // A modal loop of the toolkit may take the WM_QUIT: the flag ends
        // ours all the same.
        m_loopDone = true;
        m_window = nullptr;
        s_signalWindow = nullptr;
        PostQuitMessage(0);
        return 0;
    case WM_TIMER:
        if (wParam == StatusTimer) {
            m_session.pushStatus();
        } else if (wParam == ExitTimer) {
            // A timer repeats until killed, and a modal loop during the close could deliver it
            // again.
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

LRESULT CALLBACK Win32Host::windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!s_current)
        return DefWindowProcW(window, message, wParam, lParam);
    return s_current->handle(window, message, wParam, lParam);
}

BOOL WINAPI Win32Host::onConsoleControl(DWORD type)
{
    if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT && type != CTRL_CLOSE_EVENT)
        return FALSE;
    const HWND window = s_signalWindow.load();
    // Runs on the console's thread, so it only posts a message. TRUE tells Windows that the event
    // is handled, and is returned only if the post succeeded.
    return window && PostMessageW(window, WM_HOST_SIGNAL, 0, 0);
}
