/*
 * Finds out whether a Qt application object could start here without making one. run() turns the
 * environment into an ordered list of platform names and a list of plug-in directories, then takes
 * the names in turn. A name passes when a plug-in's metadata matches it and, for X11 and Wayland,
 * a display probe succeeds as well. The first name that passes ends the search and leaves its
 * probe connection in the result; if none does, the collected failures become the reason. On macOS
 * the answer is yes without any check.
 */
#include "platform/platformcheck.h"

#include "platform/displayprobe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibrary>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QVersionNumber>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

// The interface every platform plug-in of Qt 5.3 and later implements.
const char platformPluginIid[] = "org.qt-project.Qt.QPA.QPlatformIntegrationFactoryInterface.5.3";

// The toolkit loads a plug-in built for its own major version and for the same
// or an older minor version.
bool versionFits(const QJsonObject &metaData)
{
    // Packed one byte per part, as in the plug-in metadata, so that versions compare as plain
    // integers: 5.15.2 becomes 0x050F02. Worked out once, since it cannot change while the process
    // runs.
    static const int running = [] {
        const QVersionNumber version = QVersionNumber::fromString(QLatin1String(qVersion()));
        return (version.majorVersion() << 16) | (version.minorVersion() << 8)
                | version.microVersion();
    }();
    const int built = metaData.value(QLatin1String("version")).toInt();
    // With 5.15.2 running, 0x050C00 (5.12.0) fits and 0x060000 fails on the major version.
    // Metadata without a version reads as 0 and fails the same way.
    return (built >> 16) == (running >> 16) && built <= running;
}

bool providesPlatform(const QJsonObject &metaData, const QString &name)
{
    // A file that is no Qt plug-in yields empty metadata and drops out here, as do plug-ins of
    // other kinds.
    if (metaData.value(QLatin1String("IID")).toString() != QLatin1String(platformPluginIid))
        return false;
    if (!versionFits(metaData))
        return false;
    const QJsonArray keys = metaData.value(QLatin1String("MetaData"))
                                    .toObject()
                                    .value(QLatin1String("Keys"))
                                    .toArray();
    for (const QJsonValue &key : keys) {
        if (key.toString().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void appendDirectory(QStringList &directories, const QString &path)
{
    if (path.isEmpty())
        return;
    // Made absolute and cleaned before the comparison, so that two spellings of one path are
    // searched once, at the place of the first.
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    if (!directories.contains(clean))
        directories.append(clean);
}

bool isWaylandPlatform(const QString &name)
{
    return name == QLatin1String("wayland") || name.startsWith(QLatin1String("wayland-"));
}

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

QStringList PlatformCheck::requestedPlatforms(const QProcessEnvironment &environment)
{
    QString list = environment.value(QStringLiteral("QT_QPA_PLATFORM"));
    if (list.isEmpty()) {
#ifdef Q_OS_WIN
        list = QStringLiteral("windows");
#else
        // The session's own platform first, the default one as the fallback.
        list = QStringLiteral("xcb");
        if (environment.value(QStringLiteral("XDG_SESSION_TYPE")) == QLatin1String("wayland")) {
            const QString desktops =
                    (environment.value(QStringLiteral("XDG_CURRENT_DESKTOP")) + QLatin1Char(' ')
                     + environment.value(QStringLiteral("XDG_SESSION_DESKTOP")))
                            .toLower();
            // The desktop variable can hold several names, such as ubuntu:GNOME, hence a search in
            // the lower-cased text instead of an exact match.
            if (!desktops.contains(QLatin1String("gnome")))
                list = QStringLiteral("wayland;xcb");
        }
#endif
    }
    QStringList names;
    for (const QString &entry : list.split(QLatin1Char(';'))) {
        // For example "Wayland;xcb:opt=1" gives wayland and xcb. A value of separators only, such
        // as ";", is not empty, so it gets no default above and yields an empty list, which run()
        // reports.
        const QString name = entry.section(QLatin1Char(':'), 0, 0).toLower();
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

QStringList PlatformCheck::pluginDirectories(const QProcessEnvironment &environment)
{
    QStringList directories;
    // This path is searched as it stands, while the roots below get "/platforms" added.
    appendDirectory(directories, environment.value(QStringLiteral("QT_QPA_PLATFORM_PLUGIN_PATH")));

    QStringList roots = environment.value(QStringLiteral("QT_PLUGIN_PATH"))
                                .split(QDir::listSeparator(), Qt::SkipEmptyParts);
    roots.append(QLibraryInfo::location(QLibraryInfo::PluginsPath));
    // Once the application object exists, the executable's directory is a
    // plug-in root too.
#if defined(Q_OS_LINUX)
    const QString executable = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
#elif defined(Q_OS_WIN)
    QString executable;
    wchar_t path[32768];
    // A path too long for the buffer is cut and the returned length equals the buffer size; such a
    // result is not used, and the executable's directory is then left out.
    const DWORD length = GetModuleFileNameW(nullptr, path, DWORD(sizeof path / sizeof path[0]));
    if (length > 0 && length < sizeof path / sizeof path[0])
        executable = QDir::fromNativeSeparators(QString::fromWCharArray(path, int(length)));
#else
    const QString executable;
#endif
    if (!executable.isEmpty())
        roots.append(QFileInfo(executable).absolutePath());
    for (const QString &root : qAsConst(roots)) {
        if (!root.isEmpty())
            appendDirectory(directories, root + QLatin1String("/platforms"));
    }
    return directories;
}

bool PlatformCheck::pluginInstalled(const QString &name, const QStringList &directories)
{
    // Plug-ins linked into the process are asked first, as they need no directory and no file
    // access.
    const QVector<QStaticPlugin> linkedIn = QPluginLoader::staticPlugins();
    for (const QStaticPlugin &plugin : linkedIn) {
        if (providesPlatform(plugin.metaData(), name))
            return true;
    }
    for (const QString &path : directories) {
        const QDir directory(path);
        const QStringList files = directory.entryList(QDir::Files | QDir::Readable);
        for (const QString &file : files) {
            // Judged by the file name alone, so other files are skipped without being opened.
            if (!QLibrary::isLibrary(file))
                continue;
            // Reads the metadata from the file; the plug-in is not loaded.
            const QPluginLoader loader(directory.absoluteFilePath(file));
            if (providesPlatform(loader.metaData(), name))
                return true;
        }
    }
    return false;
}

PlatformCheck PlatformCheck::run()
{
    return run(QProcessEnvironment::systemEnvironment(), DisplayProbe::defaultTimeoutMs);
}

PlatformCheck PlatformCheck::run(const QProcessEnvironment &environment, int timeoutMs)
{
    PlatformCheck check;
#if defined(Q_OS_DARWIN)
    (void)environment;
    (void)timeoutMs;
    check.m_canStart = true;
#else
    const QStringList names = requestedPlatforms(environment);
    // Without this the loop would not run and the check would fail with an empty reason.
    if (names.isEmpty()) {
        check.m_reason = QStringLiteral("QT_QPA_PLATFORM names no platform");
        return check;
    }
    const QStringList directories = pluginDirectories(environment);
    QStringList failures;
    for (const QString &name : names) {
        if (!pluginInstalled(name, directories)) {
            failures.append(
                    QStringLiteral("platform %1: no plug-in for it is installed (looked in %2)")
                            .arg(quoted(name), directories.join(QLatin1String(", "))));
            continue;
        }
        DisplayProbe::Result probe;
        // Stays true for platforms that have no probe below, such as offscreen, so their installed
        // plug-in alone decides.
        probe.answers = true;
        if (name == QLatin1String("xcb")) {
            // An unset DISPLAY reaches the probe as an empty string, not as null.
            const QByteArray display = environment.value(QStringLiteral("DISPLAY")).toLocal8Bit();
            probe = DisplayProbe::x11(display.constData(), timeoutMs);
        } else if (isWaylandPlatform(name)) {
            auto value = [&environment](const char *variable) {
                const QString key = QLatin1String(variable);
                return environment.contains(key) ? environment.value(key).toLocal8Bit()
                                                 : QByteArray();
            };
            // The three byte arrays are named locals because the probe gets pointers into them,
            // which must stay valid during the call. Empty and unset variables both become null.
            const QByteArray socket = value("WAYLAND_SOCKET");
            const QByteArray display = value("WAYLAND_DISPLAY");
            const QByteArray runtimeDir = value("XDG_RUNTIME_DIR");
            probe = DisplayProbe::wayland(socket.isEmpty() ? nullptr : socket.constData(),
                                          display.isEmpty() ? nullptr : display.constData(),
                                          runtimeDir.isEmpty() ? nullptr : runtimeDir.constData(),
                                          timeoutMs);
        }
        if (probe.answers) {
            // Later names are not tried, and failures of earlier ones are dropped: the reason
            // stays empty on success.
            check.m_canStart = true;
            check.m_platform = name;
            check.m_display = probe.connection;
            return check;
        }
        failures.append(QStringLiteral("platform %1: %2")
                                .arg(quoted(name), QString::fromLocal8Bit(probe.reason.c_str())));
    }
    // Reached only when every name failed, so there is one entry for each, in the order tried.
    check.m_reason = failures.join(QLatin1String("; "));
#endif
    return check;
}
