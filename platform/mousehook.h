#ifndef PAPANEL_MOUSEHOOK_H
#define PAPANEL_MOUSEHOOK_H

// A low-level mouse hook over the whole desktop, used by the dialogs to close
// the top band of the screen to mouse clicks and wheel turns while they are
// open. Plain C++ and the operating system only in the declarations, in the
// portable part (mousehook.cpp) and in the Windows half (mousehook_win.cpp),
// so that these build without the toolkit.
//
// Windows: SetWindowsHookExW(WH_MOUSE_LL) with the caller's hook procedure;
// the procedure receives an MSLLHOOKSTRUCT.
//
// Elsewhere: an application-wide event filter that turns every mouse press,
// release and wheel turn delivered to a window or widget of this process into
// the message and record the Windows hook would see (the position in device
// pixels), calls the same hook procedure with them and drops the event when
// the procedure answers non-zero.

#ifdef _WIN32
#include <windows.h>
#define PAPANEL_HOOK_CALL CALLBACK
#else
#include <cstdint>
#define PAPANEL_HOOK_CALL
#endif

class MouseHook
{
public:
#ifdef _WIN32
    typedef WPARAM WParam;
    typedef LPARAM LParam;
    typedef LRESULT LResult;
    typedef HHOOK Handle;
    typedef MSLLHOOKSTRUCT Record;
#else
    typedef std::uintptr_t WParam;
    typedef std::intptr_t LParam;
    typedef std::intptr_t LResult;
    typedef void *Handle;
    // The part of the Windows record that the hook reads: the pointer position
    // in virtual-screen coordinates.
    struct Record
    {
        struct
        {
            long x;
            long y;
        } pt;
    };
#endif
    typedef LResult(PAPANEL_HOOK_CALL *Procedure)(int code, WParam message, LParam data);

    // Window message codes of the low-level mouse hook.
    enum Message : unsigned {
        MouseMove = 0x0200,
        LeftButtonDown = 0x0201,
        LeftButtonUp = 0x0202,
        RightButtonDown = 0x0204,
        RightButtonUp = 0x0205,
        MiddleButtonDown = 0x0207,
        MiddleButtonUp = 0x0208,
        MouseWheel = 0x020A,
        ExtraButtonDown = 0x020B,
        ExtraButtonUp = 0x020C,
        MouseHorizontalWheel = 0x020E
    };

    // Rows of the screen at 96 dpi, counted from virtual-screen y 0
    // downwards, in which clicks and wheel turns are swallowed.
    static const int bandHeight = 120;

    // The band in device rows, which the record's position is in, for a
    // dialog drawn at ratio device pixels to the toolkit's units: 240 at 2.
    static long bandRows(double ratio);

    // The hook's rule: true when an event of this kind at virtual-screen row y
    // is swallowed. Left and right presses and releases and vertical wheel
    // turns with y above the band's end (band rows) are swallowed, except
    // left-button presses and releases while the pointer is over one of the
    // open dialog's buttons. Nothing else is ever swallowed.
    static bool swallows(unsigned message, long y, bool overButton, long band = bandHeight);

    // The whole hook procedure for a hook held in handle with a band of band
    // rows: passes the call on down the hook chain and answers 1 (swallow) or
    // the chain's answer. data points to a Record when code is 0; a null
    // record is passed on.
    static LResult process(Handle handle, bool overButton, long band, int code, WParam message,
                           LParam data);

    // Installs procedure as a low-level mouse hook for all threads of the
    // desktop. Returns null when that fails.
    static Handle install(Procedure procedure);

    // Removes a hook returned by install(). A null handle is ignored.
    static void remove(Handle handle);

    // Passes a hook call on to the next hook in the chain.
    static LResult callNext(Handle handle, int code, WParam message, LParam data);
};

#endif // PAPANEL_MOUSEHOOK_H
