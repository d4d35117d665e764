#ifndef PAPANEL_QMFCAPP_H
#define PAPANEL_QMFCAPP_H

class QByteArray;

// Runs the toolkit inside a host that has its own event loop.
class QMfcApp
{
public:
    // Creates the application object when the host has none and returns true,
    // with the settings of a plug-in application (see qmfcapp.cpp) and the
    // display scale PAPANEL_SCALE asks for.
    // The host's own main loop then drives the toolkit: on Linux the toolkit's
    // event dispatcher runs on GLib's default main context, which the host's
    // GLib loop iterates. Returns false when an application object exists.
    static bool pluginInstance(void *instance = nullptr);

    // Destroys the application object made by pluginInstance(), if any.
    static void releaseInstance();

    // The scale PAPANEL_SCALE asks for: a number from 0.5 to 4, or 0 for
    // "auto", for no value and for anything else.
    static double requestedScale(const QByteArray &value);
};

#endif // PAPANEL_QMFCAPP_H
