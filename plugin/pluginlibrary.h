#ifndef PAPANEL_PLUGINLIBRARY_H
#define PAPANEL_PLUGINLIBRARY_H

// What happens when the plug-in library is loaded into and unloaded from a host.
class PluginLibrary
{
public:
    // Registers the embedded resources and makes sure the toolkit runs inside
    // the host; remembers whether the library created the application object.
    // When the host has no application object and the toolkit's platform
    // cannot start here (no display, say), creates none, reports why in one
    // line and leaves the library inert. Otherwise puts the translator of the
    // language PAPANEL_LANG asks for on the application (none for Chinese).
    static void load(void *instance);
    // Closes the panels still open (their stops go out), takes the library's
    // translator off the application, ends the application object the
    // library created, if any, and unregisters the resources.
    static void unload();
};

#endif // PAPANEL_PLUGINLIBRARY_H
