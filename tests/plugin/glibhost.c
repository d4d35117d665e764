/*
 * A host without the toolkit: plain C, a GLib main loop, the plug-in loaded
 * with dlopen. Checks that loading the library creates the application object
 * and that the host's own loop runs the toolkit's timers.
 *
 * The toolkit is observed only through two of its exported symbols, found with
 * dlsym: the application instance pointer and the static single-shot timer.
 */
#include "check.h"
#include "tests/hostlibrary.h"

#include <dlfcn.h>
#include <glib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef void (*SingleShotFn)(int, const void *, const char *);

/* QCoreApplication::self, in the library's dependencies (or anywhere). */
static void **applicationSlot(void *library)
{
    return (void **)dlsym(library ? library : RTLD_DEFAULT, "_ZN16QCoreApplication4selfE");
}

static gboolean watchdog(gpointer data)
{
    *(gboolean *)data = TRUE;
    return G_SOURCE_REMOVE;
}

int main(void)
{
    const char *path = getenv("PAPANEL_PLUGIN");
    if (!path) {
        fprintf(stderr, "PAPANEL_PLUGIN must name the built libpapanel.so\n");
        return 2;
    }
    CHECK(applicationSlot(NULL) == NULL); /* the toolkit is not loaded yet */

    HostLibrary host;
    void *library = hostLibraryOpen(&host, path);
    if (!library) {
        fprintf(stderr, "dlopen: %s\n", dlerror());
        return 2;
    }
    void **app = applicationSlot(library);
    CHECK(app != NULL && *app != NULL); /* the library created the application */

    SingleShotFn singleShot =
            (SingleShotFn)dlsym(library, "_ZN6QTimer10singleShotEiPK7QObjectPKc");
    CHECK(host.showDialog && host.closeDialog && singleShot);
    if (failures)
        return 1;

    StationConfigBlock *stations = calloc(1, sizeof *stations);
    ZoneConfigBlock *zones = calloc(1, sizeof *zones);
    AudioConfigBlock *audio = calloc(1, sizeof *audio);
    stations->uiRefreshMs = 1000;
    WindowPlacement place = {0, 0, 0, 900, 700};
    CHECK(host.showDialog(&place, stations, zones, audio, 42));

    /*
     * A toolkit timer due in 50 ms. Nothing else is attached to GLib's default
     * context but a 10 s watchdog, so a blocking iteration of the host's loop
     * returns early only if the toolkit's timers run on that loop.
     */
    gboolean watchdogFired = FALSE;
    g_timeout_add(10000, watchdog, &watchdogFired);
    singleShot(50, *app, "1quit()");
    gint64 start = g_get_monotonic_time();
    gint64 elapsedMs = 0;
    int iterations = 0;
    /* The container's show may post a few events first; they are over in a
     * handful of iterations, long before the timer is due. */
    while (!watchdogFired && elapsedMs < 45) {
        g_main_context_iteration(NULL, TRUE);
        ++iterations;
        elapsedMs = (g_get_monotonic_time() - start) / 1000;
    }
    CHECK(!watchdogFired);
    CHECK(elapsedMs >= 45 && elapsedMs < 5000);
    CHECK(iterations < 50); /* woken by the timer, not by a busy loop */

    host.closeDialog(0);
    /* Let the toolkit finish deferred deletions before unloading. */
    for (int i = 0; i < 20; ++i)
        g_main_context_iteration(NULL, FALSE);
    CHECK(dlclose(library) == 0);

    free(stations);
    free(zones);
    free(audio);
    if (failures) {
        fprintf(stderr, "0 passed, 1 failed\n");
        return 1;
    }
    printf("glibhost: library created the application; host loop ran the toolkit timer\n");
    return 0;
}
