/*
 * The plug-in as the tests' hosts load it: the built library opened with
 * dlopen and its six exports looked up by name, with the interface header's
 * function types. Plain C and C++, for the hosts written in
 * either. On Windows only the table and hostLibraryComplete() are here; the
 * host fills the table with LoadLibrary and GetProcAddress itself.
 */
#ifndef PAPANEL_TESTS_HOSTLIBRARY_H
#define PAPANEL_TESTS_HOSTLIBRARY_H

#include <papanel/hostinterface.h>

#include <stddef.h>

typedef struct HostLibrary {
    void *library; /* the dlopen() handle (HMODULE); null when the library did not load */
    PaShowDialogFn showDialog;
    PaCloseDialogFn closeDialog;
    PaMoveDialogFn moveDialog;
    PaSetStatusFn setStatus;
    PaRegisterHostPointerFn registerPointer;
    PaUnregisterHostPointerFn unregisterPointer;
} HostLibrary;

#ifndef _WIN32
#include <dlfcn.h>

/* The export of that name, or null; null for a library that did not load. */
static inline void *hostLibrarySymbol(void *library, const char *name)
{
    return library ? dlsym(library, name) : NULL;
}

/*
 * Opens the library at path (RTLD_NOW | RTLD_LOCAL) and looks up the six
 * exports; one the library lacks stays null. Returns the dlopen() handle, null
 * when the library did not load (dlerror() says why): then every export is null.
 */
static inline void *hostLibraryOpen(HostLibrary *host, const char *path)
{
    void *library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    host->library = library;
    host->showDialog = (PaShowDialogFn)hostLibrarySymbol(library, "ShowDialog");
    host->closeDialog = (PaCloseDialogFn)hostLibrarySymbol(library, "CloseDialog");
    host->moveDialog = (PaMoveDialogFn)hostLibrarySymbol(library, "MoveDialog");
    host->setStatus = (PaSetStatusFn)hostLibrarySymbol(library, "SetStatus");
    host->registerPointer =
            (PaRegisterHostPointerFn)hostLibrarySymbol(library, "RegisterHostPointer");
    host->unregisterPointer =
            (PaUnregisterHostPointerFn)hostLibrarySymbol(library, "UnregisterHostPointer");
    return library;
}

#endif /* _WIN32 */

/* Nonzero when all six exports were found. */
static inline int hostLibraryComplete(const HostLibrary *host)
{
    return host->showDialog && host->closeDialog && host->moveDialog && host->setStatus
            && host->registerPointer && host->unregisterPointer;
}

#endif /* PAPANEL_TESTS_HOSTLIBRARY_H */
