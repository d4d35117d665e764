/*
 * A minimal papanel host in C.
 *
 * It opens an X11 window, loads the installed libpapanel with dlopen, shows
 * the broadcast control panel in the window for the given number of seconds
 * (or until the window is closed), closes the panel and unloads the library.
 * Every host function call the panel makes is printed on standard output.
 *
 *   papanel-host-c [SECONDS]          (default 10; $PAPANEL_PLUGIN overrides
 *                                      the library path built in)
 *
 * The library runs the toolkit on GLib's default main context, so the host
 * drives the panel by running a GLib main loop; the window's own X events come
 * in through a GLib source on the display connection.
 */
#include <papanel/hostinterface.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <glib.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifndef PAPANEL_PLUGIN_PATH
#error "PAPANEL_PLUGIN_PATH: the library to load (papanel_PLUGIN, pkg-config --variable=plugin papanel)"
#endif

/* The exports, looked up with dlsym, in pointers of the header's types. */
static struct
{
    void *library;
    PaShowDialogFn showDialog;
    PaCloseDialogFn closeDialog;
    PaMoveDialogFn moveDialog;
    PaRegisterHostPointerFn registerHostPointer;
    PaUnregisterHostPointerFn unregisterHostPointer;
} plugin;

static struct
{
    Display *display;
    Window window;
    Atom protocols;
    Atom deleteWindow;
    int width;
    int height;
    GMainLoop *loop;
} host;

/* Handles of the pointer slots, released after the panel is closed. */
static int32_t handles[7];
static int handleCount;

/* The catalogues stay valid while the panel exists. */
static const AudioItem preRecorded[] = {{11, "Train arriving"}, {12, "Mind the gap"}};
static const AudioItem backgroundMusic[] = {{101, "Light music"}};

static const char *const typeNames[] = {"?",     "pre-recorded", "microphone", "monitoring",
                                        "music", "volume",       "fire alarm", "text"};

static const char *typeName(int32_t type)
{
    return type >= 1 && type <= 7 ? typeNames[type] : typeNames[0];
}

/* The host functions. The records belong to the panel and are valid only
 * during the call; text fields are GB18030. */
static void PA_CDECL onStart(const unsigned char *mask, PaCommand *command, int32_t context)
{
    printf("startCommand %s value %d zones 0x%02x stations %s (context %d)\n",
           typeName(command->type), (int)command->value, mask[PA_SELECTION_MASK_ZONE_BYTE],
           command->stationHex, context);
    fflush(stdout);
}

static void PA_CDECL onStop(const unsigned char *mask, PaCommand *command, int32_t context)
{
    (void)mask;
    printf("stopCommand %s (context %d)\n", typeName(command->type), context);
    fflush(stdout);
}

static void PA_CDECL onTextAdded(PAInfo message, int32_t context)
{
    printf("textMessageAdded %d (context %d)\n", (int)message.id, context);
    fflush(stdout);
}

static void PA_CDECL onTextModified(PAInfo message, int32_t context)
{
    printf("textMessageModified %d (context %d)\n", (int)message.id, context);
    fflush(stdout);
}

static void PA_CDECL onTextDeleted(PAInfo message, int32_t context)
{
    printf("textMessageDeleted %d (context %d)\n", (int)message.id, context);
    fflush(stdout);
}

/* A pointer slot: on 64-bit builds a handle, on 32-bit builds the pointer
 * itself (RegisterHostPointer returns its value); 0 is null. */
static PaHostSlot slotFor(const void *pointer)
{
    PaHostSlot slot;
    memset(&slot, 0, sizeof slot);
    slot.handle = plugin.registerHostPointer(pointer);
    if (slot.handle != 0)
        handles[handleCount++] = slot.handle;
    return slot;
}

static void copyText(char *field, size_t size, const char *text)
{
    strncpy(field, text, size - 1);
    field[size - 1] = '\0';
}

static void fillBlocks(StationConfigBlock *stations, ZoneConfigBlock *zones,
                       AudioConfigBlock *audio)
{
    static const char *const stationNames[] = {"Central", "North Gate", "Airport"};
    static const char *const zoneNames[] = {"Up platform", "Down platform", "Concourse"};
    int i;

    memset(stations, 0, sizeof *stations);
    memset(zones, 0, sizeof *zones);
    memset(audio, 0, sizeof *audio);

    stations->stationCount = 3;
    stations->buttonCloseSeconds = 5;
    stations->uiRefreshMs = 1000;
    stations->broadcastSeconds = 180;
    for (i = 0; i < 3; ++i) {
        copyText(stations->stations[i].groupNo, sizeof stations->stations[i].groupNo, "G01");
        copyText(stations->stations[i].name, sizeof stations->stations[i].name, stationNames[i]);
        stations->stations[i].stationNo = i + 1;
    }
    /* Function pointers pass through RegisterHostPointer as data pointers, as
     * POSIX allows. */
    stations->startCommand = slotFor((const void *)onStart);
    stations->stopCommand = slotFor((const void *)onStop);
    stations->textMessageAdded = slotFor((const void *)onTextAdded);
    stations->textMessageModified = slotFor((const void *)onTextModified);
    stations->textMessageDeleted = slotFor((const void *)onTextDeleted);

    zones->zoneCount = 3;
    for (i = 0; i < 3; ++i) {
        copyText(zones->zones[i].name, sizeof zones->zones[i].name, zoneNames[i]);
        zones->zones[i].zoneNo = i + 1;
    }

    copyText(audio->groupNo, sizeof audio->groupNo, "G01");
    audio->textMessageCount = 1;
    audio->textMessages[0].id = 1;
    copyText(audio->textMessages[0].title, sizeof audio->textMessages[0].title, "Welcome");
    copyText(audio->textMessages[0].content, sizeof audio->textMessages[0].content,
             "Welcome to the station.");
    audio->preRecordCount = (int32_t)(sizeof preRecorded / sizeof preRecorded[0]);
    audio->preRecordItems = slotFor(preRecorded);
    audio->bgMusicCount = (int32_t)(sizeof backgroundMusic / sizeof backgroundMusic[0]);
    audio->bgMusicItems = slotFor(backgroundMusic);
}

static int loadPlugin(const char *path)
{
    plugin.library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!plugin.library) {
        fprintf(stderr, "papanel-host-c: %s\n", dlerror());
        return 0;
    }
    /* The POSIX way of turning dlsym's result into a function pointer. */
    *(void **)&plugin.showDialog = dlsym(plugin.library, "ShowDialog");
    *(void **)&plugin.closeDialog = dlsym(plugin.library, "CloseDialog");
    *(void **)&plugin.moveDialog = dlsym(plugin.library, "MoveDialog");
    *(void **)&plugin.registerHostPointer = dlsym(plugin.library, "RegisterHostPointer");
    *(void **)&plugin.unregisterHostPointer = dlsym(plugin.library, "UnregisterHostPointer");
    if (!plugin.showDialog || !plugin.closeDialog || !plugin.moveDialog
        || !plugin.registerHostPointer || !plugin.unregisterHostPointer) {
        fprintf(stderr, "papanel-host-c: %s lacks an export\n", path);
        dlclose(plugin.library);
        plugin.library = NULL;
        return 0;
    }
    return 1;
}

static void placementFor(WindowPlacement *placement)
{
    placement->key = (int32_t)host.window;
    placement->x = 0;
    placement->y = 0;
    placement->width = host.width;
    placement->height = host.height;
}

static void processXEvents(void)
{
    while (XPending(host.display) > 0) {
        XEvent event;
        XNextEvent(host.display, &event);
        if (event.xany.window != host.window)
            continue;
        if (event.type == ConfigureNotify
            && (event.xconfigure.width != host.width || event.xconfigure.height != host.height)) {
            WindowPlacement placement;
            host.width = event.xconfigure.width;
            host.height = event.xconfigure.height;
            placementFor(&placement);
            plugin.moveDialog(&placement);
        } else if (event.type == ClientMessage && (Atom)event.xclient.message_type == host.protocols
                   && (Atom)event.xclient.data.l[0] == host.deleteWindow) {
            g_main_loop_quit(host.loop);
        }
    }
}

/* Xlib may already hold events it read while waiting for a reply, where the
 * descriptor does not show them: the source looks at its queue as well. */
static gboolean xPrepare(GSource *source, gint *timeout)
{
    (void)source;
    *timeout = -1;
    return XPending(host.display) > 0;
}

static gboolean xCheck(GSource *source)
{
    (void)source;
    return XPending(host.display) > 0;
}

static gboolean xDispatch(GSource *source, GSourceFunc callback, gpointer data)
{
    (void)source;
    (void)callback;
    (void)data;
    processXEvents();
    return G_SOURCE_CONTINUE;
}

static gboolean onTimeUp(gpointer data)
{
    (void)data;
    g_main_loop_quit(host.loop);
    return G_SOURCE_CONTINUE; /* removed by main() */
}

static int openWindow(void)
{
    int screen;
    XClassHint classHint;
    char resName[] = "papanel-host-c";
    char resClass[] = "PapanelHostC";

    host.display = XOpenDisplay(NULL);
    if (!host.display) {
        fprintf(stderr, "papanel-host-c: cannot open the X display\n");
        return 0;
    }
    screen = DefaultScreen(host.display);
    host.width = 960;
    host.height = 711;
    host.window =
            XCreateSimpleWindow(host.display, RootWindow(host.display, screen), 0, 0,
                                (unsigned)host.width, (unsigned)host.height, 0,
                                BlackPixel(host.display, screen), BlackPixel(host.display, screen));
    XSelectInput(host.display, host.window, StructureNotifyMask);
    classHint.res_name = resName;
    classHint.res_class = resClass;
    XSetClassHint(host.display, host.window, &classHint);
    XStoreName(host.display, host.window, "papanel host (C)");
    host.protocols = XInternAtom(host.display, "WM_PROTOCOLS", False);
    host.deleteWindow = XInternAtom(host.display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(host.display, host.window, &host.deleteWindow, 1);
    XMapWindow(host.display, host.window);
    /* The window must exist on the server before the panel adopts it. */
    XSync(host.display, False);
    return 1;
}

/* Whether the panel's container is on the screen as a native child of our
 * window. */
static int panelIsInWindow(void)
{
    Window root, parent, *children = NULL;
    unsigned int count = 0, i;
    int viewable = 0;
    if (!XQueryTree(host.display, host.window, &root, &parent, &children, &count))
        return 0;
    for (i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(host.display, children[i], &attributes)
            && attributes.map_state == IsViewable)
            viewable = 1;
    }
    if (children)
        XFree(children);
    return viewable;
}

int main(int argc, char **argv)
{
    static StationConfigBlock stations;
    static ZoneConfigBlock zones;
    static AudioConfigBlock audio;
    static GSourceFuncs xFuncs = {xPrepare, xCheck, xDispatch, NULL, NULL, NULL};
    const char *path = getenv("PAPANEL_PLUGIN");
    const int seconds = argc > 1 ? atoi(argv[1]) : 10;
    WindowPlacement placement;
    GSource *xSource;
    guint timer;
    int shown, ok = 1, i;

    if (!path || !*path)
        path = PAPANEL_PLUGIN_PATH;
    if (!openWindow())
        return 1;
    /* Loading the library creates the toolkit's application object, which
     * opens its own connection to $DISPLAY. */
    if (!loadPlugin(path)) {
        XCloseDisplay(host.display);
        return 1;
    }
    printf("loaded %s\n", path);

    fillBlocks(&stations, &zones, &audio);
    placementFor(&placement);
    shown = plugin.showDialog(&placement, &stations, &zones, &audio, 7);
    printf("ShowDialog: %s\n", shown ? "true" : "false");
    fflush(stdout);

    if (shown) {
        host.loop = g_main_loop_new(NULL, FALSE);
        xSource = g_source_new(&xFuncs, sizeof(GSource));
        g_source_add_unix_fd(xSource, ConnectionNumber(host.display), G_IO_IN);
        g_source_attach(xSource, NULL);
        timer = g_timeout_add_seconds((guint)(seconds > 0 ? seconds : 1), onTimeUp, NULL);
        g_main_loop_run(host.loop);
        g_source_remove(timer);

        ok = panelIsInWindow();
        printf("the panel %s in window 0x%lx\n", ok ? "was" : "was NOT",
               (unsigned long)host.window);
        /* The panel sends its last stop commands from inside CloseDialog. */
        plugin.closeDialog(placement.key);
        printf("CloseDialog\n");
        g_source_destroy(xSource);
        g_source_unref(xSource);
        g_main_loop_unref(host.loop);
    } else {
        ok = 0;
    }

    /* The handles live in the library: release them before it goes. */
    for (i = 0; i < handleCount; ++i)
        plugin.unregisterHostPointer(handles[i]);
    if (dlclose(plugin.library) != 0) {
        fprintf(stderr, "papanel-host-c: %s\n", dlerror());
        ok = 0;
    } else {
        printf("unloaded\n");
    }
    XDestroyWindow(host.display, host.window);
    XCloseDisplay(host.display);
    return ok ? 0 : 1;
}
