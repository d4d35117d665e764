#ifndef PAPANEL_PLATFORMCHECK_H
#define PAPANEL_PLATFORMCHECK_H

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>

// Decides, before any application object exists, whether the toolkit's
// platform plug-in can start in this process. Creating a QGuiApplication whose
// platform cannot start ends the process (the toolkit aborts), so a plug-in
// library that makes its own application object asks first.
//
// The platforms tried are those the toolkit would try, in its order:
// QT_QPA_PLATFORM when set and not empty, a ';'-separated list of names each
// with optional ":options"; otherwise the session's platform (XDG_SESSION_TYPE
// "wayland", except on GNOME, tries wayland first) followed by the default
// "xcb". One platform that can start is enough. A platform can start when
//  - a plug-in for it is installed: one whose metadata names it, in
//    QT_QPA_PLATFORM_PLUGIN_PATH, or in "platforms" below an entry of
//    QT_PLUGIN_PATH, the toolkit's plug-in directory or the executable's
//    directory, or linked in statically;
//  - and the display server it needs answers: for "xcb" the X server of
//    DISPLAY (DisplayProbe::x11), for the "wayland" platforms the compositor
//    (DisplayProbe::wayland).
// Every other platform ("offscreen", "minimal", "vnc", "eglfs", "linuxfb", ...)
// is taken on the word of its installed plug-in: these need no display server,
// or need devices that cannot be checked without starting them.
//
// On Windows and macOS the platform is the system's own and always starts.
//
// When the X server answered, the check keeps the probe's connection to it
// open (see DisplayProbe::Result::connection) until releaseDisplay() or until
// the check and its copies are gone: keep it until the application object has
// been made, so that the server still has a client when the toolkit connects.
class PlatformCheck
{
public:
    // Checks the process environment.
    static PlatformCheck run();
    static PlatformCheck run(const QProcessEnvironment &environment, int timeoutMs);

    bool canStart() const { return m_canStart; }
    // The platform found to start, or empty.
    QString platform() const { return m_platform; }
    // When none can start, why not: one line naming each platform tried.
    QString reason() const { return m_reason; }
    // Whether the probe's connection to the X server is still open, and
    // closing it.
    bool holdsDisplay() const { return m_display != nullptr; }
    void releaseDisplay() { m_display.reset(); }

    // The platform names to try, lower case, options removed, in order.
    static QStringList requestedPlatforms(const QProcessEnvironment &environment);
    // The directories searched for platform plug-ins, in order.
    static QStringList pluginDirectories(const QProcessEnvironment &environment);
    // Whether a platform plug-in for name is linked in or lies in one of
    // directories.
    static bool pluginInstalled(const QString &name, const QStringList &directories);

private:
    bool m_canStart = false;
    QString m_platform;
    QString m_reason;
    std::shared_ptr<void> m_display;
};

#endif // PAPANEL_PLATFORMCHECK_H
