/*
 * A Win32 host without the toolkit that watches its own DPI awareness while
 * it uses the plug-in:
 *
 *   papanel_dpiprobe.exe none|unaware|system|permonitor
 *
 * declares the awareness given (none declares nothing, as a legacy host), then
 * prints the process's and the thread's awareness before LoadLibrary, after
 * ShowDialog, after CloseDialog and after FreeLibrary, one JSON line each, and
 * the panel's window against the placement: the panel covers the host's
 * rectangle of round(960 s) x round(711 s) pixels, s the host window's DPI
 * over 96, and is drawn at s (the station button where it lies at s). Exits
 * with 1 when an awareness changed or the panel does not cover its
 * placement at that scale, 2 when something could not be done at all.
 *
 * Awareness values: 0 unaware, 1 system aware, 2 per-monitor aware, -1 when
 * the system cannot say.
 */
#include <papanel/hostinterface.h>

#include <windows.h>

#include <stdio.h>
#include <string.h>

typedef BOOL(WINAPI *SetContextFn)(HANDLE);
typedef HANDLE(WINAPI *GetThreadContextFn)(void);
typedef int(WINAPI *AwarenessFromContextFn)(HANDLE);
typedef HRESULT(WINAPI *GetProcessAwarenessFn)(HANDLE, int *);
typedef HRESULT(WINAPI *SetProcessAwarenessFn)(int);
typedef UINT(WINAPI *GetDpiForWindowFn)(HWND);

/* DPI_AWARENESS_CONTEXT values, as the system defines them. */
#define CONTEXT_UNAWARE ((HANDLE)(LONG_PTR)-1)
#define CONTEXT_SYSTEM_AWARE ((HANDLE)(LONG_PTR)-2)
#define CONTEXT_PER_MONITOR_AWARE ((HANDLE)(LONG_PTR)-3)

static StationConfigBlock stations;
static ZoneConfigBlock zones;
static AudioConfigBlock audio;

static FARPROC user32(const char *name)
{
    return GetProcAddress(GetModuleHandleW(L"user32.dll"), name);
}

static FARPROC shcore(const char *name)
{
    HMODULE module = LoadLibraryW(L"shcore.dll");
    return module ? GetProcAddress(module, name) : NULL;
}

static int processAwareness(void)
{
    GetProcessAwarenessFn get =
            (GetProcessAwarenessFn)(void (*)(void))shcore("GetProcessDpiAwareness");
    int value = -1;
    if (!get || FAILED(get(NULL, &value)))
        return -1;
    return value;
}

static int threadAwareness(void)
{
    GetThreadContextFn context =
            (GetThreadContextFn)(void (*)(void))user32("GetThreadDpiAwarenessContext");
    AwarenessFromContextFn awareness =
            (AwarenessFromContextFn)(void (*)(void))user32("GetAwarenessFromDpiAwarenessContext");
    if (!context || !awareness)
        return -1;
    return awareness(context());
}

/* Declares the awareness as a host does in its manifest or at its start. */
static BOOL declare(const char *mode)
{
    SetContextFn setContext = (SetContextFn)(void (*)(void))user32("SetProcessDpiAwarenessContext");
    SetProcessAwarenessFn setProcess =
            (SetProcessAwarenessFn)(void (*)(void))shcore("SetProcessDpiAwareness");
    HANDLE context;
    int value;
    if (strcmp(mode, "none") == 0)
        return TRUE;
    if (strcmp(mode, "unaware") == 0) {
        context = CONTEXT_UNAWARE;
        value = 0;
    } else if (strcmp(mode, "system") == 0) {
        context = CONTEXT_SYSTEM_AWARE;
        value = 1;
    } else if (strcmp(mode, "permonitor") == 0) {
        context = CONTEXT_PER_MONITOR_AWARE;
        value = 2;
    } else {
        return FALSE;
    }
    /* Refused where the system has decided already (Wine): what counts is
       that the plug-in changes nothing afterwards. */
    if (setContext && setContext(context))
        return TRUE;
    if (setProcess)
        (void)setProcess(value);
    return TRUE;
}

static int firstProcess = -2, firstThread = -2, changed = 0;

static void report(const char *stage)
{
    const int process = processAwareness();
    const int thread = threadAwareness();
    if (firstProcess == -2) {
        firstProcess = process;
        firstThread = thread;
    } else if (process != firstProcess || thread != firstThread) {
        changed = 1;
    }
    printf("{\"stage\":\"%s\",\"process\":%d,\"thread\":%d}\n", stage, process, thread);
    fflush(stdout);
}

static void pump(DWORD milliseconds)
{
    const DWORD end = GetTickCount() + milliseconds;
    MSG message;
    while ((LONG)(end - GetTickCount()) > 0) {
        while (PeekMessageW(&message, NULL, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(10);
    }
}

static BOOL CALLBACK firstChild(HWND window, LPARAM found)
{
    *(HWND *)found = window;
    return FALSE;
}

static UINT windowDpi(HWND window)
{
    GetDpiForWindowFn get = (GetDpiForWindowFn)(void (*)(void))user32("GetDpiForWindow");
    HDC dc;
    UINT dpi;
    if (get)
        return get(window);
    dc = GetDC(window);
    dpi = (UINT)GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(window, dc);
    return dpi;
}

int main(int argc, char **argv)
{
    HMODULE library;
    PaShowDialogFn showDialog;
    PaCloseDialogFn closeDialog;
    HWND host, panel = NULL;
    WindowPlacement placement;
    RECT own;
    UINT dpi;
    int covers, light;
    POINT button;
    HDC screen;
    COLORREF colour;

    if (argc != 2 || !declare(argv[1])) {
        fprintf(stderr, "usage: papanel_dpiprobe none|unaware|system|permonitor\n");
        return 2;
    }
    report("before LoadLibrary");
    host = CreateWindowExW(0, L"STATIC", L"dpiprobe", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 1600,
                           1200, NULL, NULL, GetModuleHandleW(NULL), NULL);
    library = LoadLibraryW(L"papanel.dll");
    if (!host || !library) {
        fprintf(stderr, "papanel_dpiprobe: no window or no papanel.dll (%lu)\n",
                (unsigned long)GetLastError());
        return 2;
    }
    showDialog = (PaShowDialogFn)(void (*)(void))GetProcAddress(library, "ShowDialog");
    closeDialog = (PaCloseDialogFn)(void (*)(void))GetProcAddress(library, "CloseDialog");
    if (!showDialog || !closeDialog)
        return 2;

    dpi = windowDpi(host);
    placement.key = (int32_t)(intptr_t)host;
    placement.x = 0;
    placement.y = 0;
    placement.width = (int32_t)((960 * dpi + 48) / 96);
    placement.height = (int32_t)((711 * dpi + 48) / 96);
    if (!showDialog(&placement, &stations, &zones, &audio, 1)) {
        fprintf(stderr, "papanel_dpiprobe: ShowDialog failed\n");
        return 2;
    }
    pump(500);
    report("after ShowDialog");

    EnumChildWindows(host, firstChild, (LPARAM)&panel);
    memset(&own, 0, sizeof own);
    if (panel) {
        GetWindowRect(panel, &own);
        MapWindowPoints(HWND_DESKTOP, host, (POINT *)&own, 2);
    }
    /* The middle of the station button (20, 50, 80 x 30 in its group box at
       15, 14), which is light on the panel's dark blue: the panel is drawn at
       the scale. */
    button.x = (LONG)((75 * dpi + 48) / 96);
    button.y = (LONG)((79 * dpi + 48) / 96);
    screen = GetDC(panel);
    colour = panel ? GetPixel(screen, button.x - own.left, button.y - own.top) : CLR_INVALID;
    ReleaseDC(panel, screen);
    light = colour != CLR_INVALID && GetRValue(colour) > 150 && GetGValue(colour) > 150
            && GetBValue(colour) > 150;
    covers = panel && own.left == placement.x && own.top == placement.y
            && own.right - own.left == placement.width && own.bottom - own.top == placement.height;
    printf("{\"stage\":\"panel\",\"dpi\":%u,\"placement\":[%d,%d,%d,%d],"
           "\"window\":[%ld,%ld,%ld,%ld],\"button\":\"%06lx\"}\n",
           dpi, (int)placement.x, (int)placement.y, (int)placement.width, (int)placement.height,
           (long)own.left, (long)own.top, (long)(own.right - own.left),
           (long)(own.bottom - own.top), (unsigned long)colour);

    closeDialog(placement.key);
    pump(200);
    report("after CloseDialog");
    FreeLibrary(library);
    report("after FreeLibrary");
    DestroyWindow(host);

    if (changed)
        fprintf(stderr, "papanel_dpiprobe: the host's DPI awareness changed\n");
    if (!covers)
        fprintf(stderr, "papanel_dpiprobe: the panel does not cover its placement\n");
    if (!light)
        fprintf(stderr, "papanel_dpiprobe: the panel is not drawn at the host window's scale\n");
    return changed || !covers || !light ? 1 : 0;
}
