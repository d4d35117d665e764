/*
 * A minimal Win32 host of papanel.dll in C, as an MSVC-built host would be.
 * It opens a window, shows the panel in it with one station and two zones,
 * runs its message loop for the given number of seconds (or until the
 * window is closed), then closes the panel. Every start and stop command the
 * panel sends is printed. It builds as a 32-bit and as a 64-bit host: a
 * 32-bit host may put its pointers into the slots, a 64-bit host hands them
 * through RegisterHostPointer.
 *
 * Linked with the import library (the exports are called by name):
 *     cl /W4 /I papanel\include host.c papanel\lib\papanel.lib user32.lib
 * Loaded at run time with LoadLibrary (no import library):
 *     cl /W4 /DHOST_LOADS_LIBRARY /I papanel\include host.c user32.lib
 * papanel.dll, the toolkit's DLLs and the platforms\ and styles\ folders go
 * beside host.exe.
 */
#include <papanel/hostinterface.h>

#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifdef HOST_LOADS_LIBRARY
static PaShowDialogFn ShowDialogFn;
static PaCloseDialogFn CloseDialogFn;
static PaRegisterHostPointerFn RegisterHostPointerFn;
static PaUnregisterHostPointerFn UnregisterHostPointerFn;
#  define SHOW_DIALOG ShowDialogFn
#  define CLOSE_DIALOG CloseDialogFn
#  define REGISTER_HOST_POINTER RegisterHostPointerFn
#  define UNREGISTER_HOST_POINTER UnregisterHostPointerFn
#else
#  define SHOW_DIALOG ShowDialog
#  define CLOSE_DIALOG CloseDialog
#  define REGISTER_HOST_POINTER RegisterHostPointer
#  define UNREGISTER_HOST_POINTER UnregisterHostPointer
#endif

static int32_t key; /* the host window, as the panel's key */
static int done;

static void PA_CDECL onCommand(const unsigned char *mask, PaCommand *command, int32_t context)
{
    printf("command type %d value %d zones 0x%02x stations %s (context %d)\n",
           (int)command->type, (int)command->value, mask[PA_SELECTION_MASK_ZONE_BYTE],
           command->stationHex, (int)context);
    fflush(stdout);
}

/* The command slots. A 64-bit host's pointers do not fit into a slot: it
 * hands each one through RegisterHostPointer and puts the handle there,
 * given back after CloseDialog. A 32-bit host may do the same, or put the
 * pointer itself into the slot, as this one does. */
static int32_t commandHandle;

static void setCommandSlots(StationConfigBlock *stations)
{
#if PAPANEL_POINTERS_IN_SLOTS
    stations->startCommand.command = onCommand;
    stations->stopCommand.command = onCommand;
#else
    void *pointer;
    /* The function's address as a data pointer (the same size on Windows). */
    memcpy(&pointer, &(CommandCallback){onCommand}, sizeof pointer);
    commandHandle = REGISTER_HOST_POINTER(pointer);
    stations->startCommand.handle = commandHandle;
    stations->stopCommand.handle = commandHandle;
#endif
}

static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER || message == WM_CLOSE) {
        /* The panel first: it sends its last stop commands. */
        KillTimer(window, 1);
        CLOSE_DIALOG(key);
        if (commandHandle != 0)
            UNREGISTER_HOST_POINTER(commandHandle);
        printf("panel closed\n");
        DestroyWindow(window);
        return 0;
    }
    if (message == WM_DESTROY) {
        /* A modal dialog of the panel may take the WM_QUIT: the flag ends
         * the loop all the same. */
        done = 1;
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

int main(int argc, char **argv)
{
    static StationConfigBlock stations; /* large: not on the stack */
    static ZoneConfigBlock zones;
    static AudioConfigBlock audio;
    const UINT seconds = argc > 1 ? (UINT)atoi(argv[1]) : 10;
    WNDCLASSW windowClass;
    WindowPlacement placement;
    HWND window;
    MSG message;

#ifdef HOST_LOADS_LIBRARY
    HMODULE library = LoadLibraryW(L"papanel.dll");
    if (!library) {
        fprintf(stderr, "papanel.dll not loaded (error %lu)\n", GetLastError());
        return 1;
    }
    ShowDialogFn = (PaShowDialogFn)(void (*)(void))GetProcAddress(library, "ShowDialog");
    CloseDialogFn = (PaCloseDialogFn)(void (*)(void))GetProcAddress(library, "CloseDialog");
    RegisterHostPointerFn =
            (PaRegisterHostPointerFn)(void (*)(void))GetProcAddress(library, "RegisterHostPointer");
    UnregisterHostPointerFn = (PaUnregisterHostPointerFn)(void (*)(void))GetProcAddress(
            library, "UnregisterHostPointer");
    if (!ShowDialogFn || !CloseDialogFn || !RegisterHostPointerFn || !UnregisterHostPointerFn)
        return 1;
#endif

    memset(&windowClass, 0, sizeof windowClass);
    windowClass.lpfnWndProc = windowProcedure;
    windowClass.hInstance = GetModuleHandleW(NULL);
    windowClass.lpszClassName = L"PapanelExampleHost";
    RegisterClassW(&windowClass);
    window = CreateWindowW(L"PapanelExampleHost", L"papanel", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                           0, 0, 1000, 760, NULL, NULL, windowClass.hInstance, NULL);
    key = (int32_t)(intptr_t)window;

    /* The blocks: zero-filled, texts in GB18030 ("中心站", "站台", "站厅"),
     * the host's own functions in the slots. */
    stations.stationCount = 1;
    stations.buttonCloseSeconds = 5;
    stations.uiRefreshMs = 1000;
    stations.broadcastSeconds = 180;
    strcpy(stations.stations[0].name, "\xd6\xd0\xd0\xc4\xd5\xbe");
    strcpy(stations.stations[0].groupNo, "G01");
    stations.stations[0].stationNo = 1;
    setCommandSlots(&stations);
    zones.zoneCount = 2;
    strcpy(zones.zones[0].name, "\xd5\xbe\xcc\xa8");
    zones.zones[0].zoneNo = 1;
    strcpy(zones.zones[1].name, "\xd5\xbe\xcc\xfc");
    zones.zones[1].zoneNo = 2;
    strcpy(audio.groupNo, "G01");

    memset(&placement, 0, sizeof placement);
    placement.key = key;
    placement.width = 960;
    placement.height = 711;
    if (!SHOW_DIALOG(&placement, &stations, &zones, &audio, 1)) {
        fprintf(stderr, "ShowDialog refused\n");
        return 1;
    }
    printf("panel shown\n");
    fflush(stdout);

    SetTimer(window, 1, seconds * 1000, NULL);
    while (!done && GetMessageW(&message, NULL, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
#ifdef HOST_LOADS_LIBRARY
    FreeLibrary(library);
#endif
    return 0;
}
