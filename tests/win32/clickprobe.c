/*
 * A window of another program, for the tests of the dialogs' mouse hook: a
 * plain top-level window at a given place on the screen that prints one JSON
 * line for every mouse button message it receives, so a test can tell which
 * presses reached it and which were swallowed on their way.
 *
 *   clickprobe.exe X Y WIDTH HEIGHT SECONDS
 *
 * Prints {"event":"ready",...} once the window is on the screen, then
 * {"event":"mouse","button":"left|right|middle","down":true|false,"x":X,"y":Y}
 * (screen coordinates) per message, and ends after SECONDS.
 */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

static void report(const char *button, int down, LPARAM lParam, HWND window)
{
    POINT point;
    point.x = (short)LOWORD(lParam);
    point.y = (short)HIWORD(lParam);
    ClientToScreen(window, &point);
    printf("{\"event\":\"mouse\",\"button\":\"%s\",\"down\":%s,\"x\":%ld,\"y\":%ld}\n", button,
           down ? "true" : "false", (long)point.x, (long)point.y);
    fflush(stdout);
}

static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONDOWN:
        report("left", 1, lParam, window);
        return 0;
    case WM_LBUTTONUP:
        report("left", 0, lParam, window);
        return 0;
    case WM_RBUTTONDOWN:
        report("right", 1, lParam, window);
        return 0;
    case WM_RBUTTONUP:
        report("right", 0, lParam, window);
        return 0;
    case WM_MBUTTONDOWN:
        report("middle", 1, lParam, window);
        return 0;
    case WM_MBUTTONUP:
        report("middle", 0, lParam, window);
        return 0;
    case WM_TIMER:
        DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

int main(int argc, char **argv)
{
    if (argc != 6) {
        fprintf(stderr, "usage: clickprobe X Y WIDTH HEIGHT SECONDS\n");
        return 2;
    }
    const int x = atoi(argv[1]);
    const int y = atoi(argv[2]);
    const int width = atoi(argv[3]);
    const int height = atoi(argv[4]);
    const int seconds = atoi(argv[5]);

    WNDCLASSW windowClass;
    ZeroMemory(&windowClass, sizeof windowClass);
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = GetModuleHandleW(NULL);
    windowClass.hCursor = LoadCursorW(NULL, (LPCWSTR)IDC_ARROW);
    windowClass.hbrBackground = (HBRUSH)GetStockObject(GRAY_BRUSH);
    windowClass.lpszClassName = L"papanelClickProbe";
    if (!RegisterClassW(&windowClass))
        return 1;
    /* A pop-up: its client area is the whole window, at the given place. */
    HWND window = CreateWindowExW(WS_EX_TOPMOST, windowClass.lpszClassName, L"click probe",
                                  WS_POPUP | WS_VISIBLE, x, y, width, height, NULL, NULL,
                                  windowClass.hInstance, NULL);
    if (!window)
        return 1;
    UpdateWindow(window);
    SetTimer(window, 1, (UINT)seconds * 1000u, NULL);
    printf("{\"event\":\"ready\",\"x\":%d,\"y\":%d,\"width\":%d,\"height\":%d}\n", x, y, width,
           height);
    fflush(stdout);

    MSG message;
    while (GetMessageW(&message, NULL, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
