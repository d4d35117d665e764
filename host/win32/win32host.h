#ifndef PAHOST_WIN32_WIN32HOST_H
#define PAHOST_WIN32_WIN32HOST_H

#include "host/hostfrontend.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>

struct HostCommand;

// pa-host-win32's front-end, as an MFC host's would be: one top-level window
// whose client area holds the panel, a plain GetMessage loop that also drives
// the plug-in's toolkit, the blocks with the pointers themselves in their
// slots (a 32-bit build) or RegisterHostPointer's handles (a 64-bit build,
// whose pointers do not fit), and the commands of standard input. One in a
// process.
class Win32Host : public HostFrontend
{
public:
    explicit Win32Host(HostSession &session);
    ~Win32Host() override;

private:
    static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam);
    static BOOL WINAPI onConsoleControl(DWORD type);

    bool openWindow(std::string &error) override;
    bool showPanel() override;
    void runLoop() override;
    void endSession() override;

    LRESULT handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    RECT clientRect() const;
    void moveDialog(int width, int height);
    void runCommand(const HostCommand &command);
    void commandDone(const HostCommand &command, bool done, const char *error);
    bool sendMouse(const HostCommand &command, bool press, bool release);
    void printMouse(const char *button, LPARAM lParam);
    void requestClose(const char *reason);

    static Win32Host *s_current;
    // Read by the console's control handler, which Windows runs on a thread
    // of its own.
    static std::atomic<HWND> s_signalWindow;

    HWND m_window = nullptr;
    int32_t m_key = 0;
    unsigned m_moveCount = 0;
    bool m_loopDone = false;
};

#endif // PAHOST_WIN32_WIN32HOST_H
