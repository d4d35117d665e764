// The check made before the library creates its application object: which
// platforms the toolkit would try, where their plug-ins are looked for, and
// whether one of them can start.

#include "platform/platformcheck.h"

#include "fakeserver.h"

#include <QLibraryInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <xcb/xcb.h>

namespace {

// The patience given to every run of the check. The text "did not answer within 300 ms" expected
// in waylandNeedsItsCompositor spells this number out, so the two have to change together.
const int probeTimeoutMs = 300;

using Settings = QList<QPair<QString, QString>>;

// Starts from an empty environment, not from that of the test process, so a case sees just the
// variables it lists. A DISPLAY or QT_QPA_PLATFORM set on the machine that runs the tests can't
// alter a result. If a name is listed twice, the later value replaces the earlier one.
QProcessEnvironment environmentOf(const Settings &settings)
{
    QProcessEnvironment environment;
    for (const auto &setting : settings)
        environment.insert(setting.first, setting.second);
    return environment;
}

// The path is joined as plain text and not normalised. Comparisons with what the check returns
// therefore pass it through QDir::cleanPath first.
QString systemPlatformsDir()
{
    return QLibraryInfo::location(QLibraryInfo::PluginsPath) + QLatin1String("/platforms");
}

QString offscreenPlugin()
{
    return systemPlatformsDir() + QLatin1String("/libqoffscreen.so");
}

} // namespace

// QTest::addColumn and QFETCH carry values through QVariant, which needs the type registered. The
// macro has to stand at global scope, outside the unnamed namespace, and the alias spares it a
// type name with a comma, which the preprocessor would split into two arguments.
Q_DECLARE_METATYPE(Settings)

class TestPlatformCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void requestedPlatforms_data();
    void requestedPlatforms();
    void pluginDirectories();
    void pluginFoundByMetadata_data();
    void pluginFoundByMetadata();
    void decision_data();
    void decision();
    void waylandNeedsItsCompositor();
    void xcbKeepsItsDisplayUntilReleased();
};

void TestPlatformCheck::initTestCase()
{
    // Many rows expect the offscreen platform to be found, and one copies its file. If it is not
    // installed, failing here skips all the tests with the path in the message instead of letting
    // each fail for a less obvious reason.
    QVERIFY2(QFile::exists(offscreenPlugin()), qPrintable(offscreenPlugin()));
}

void TestPlatformCheck::requestedPlatforms_data()
{
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("nothing set: the default") << Settings() << QStringList{"xcb"};
    QTest::newRow("one platform") << Settings{{"QT_QPA_PLATFORM", "offscreen"}}
                                  << QStringList{"offscreen"};
    // Options start at the colon and are not part of the name, and the name is compared in lower
    // case: "VNC:size=800x600,depth=32" gives "vnc".
    QTest::newRow("options and letter case")
            << Settings{{"QT_QPA_PLATFORM", "VNC:size=800x600,depth=32"}} << QStringList{"vnc"};
    // Semicolons separate the entries and their order is the order of preference. Options are cut
    // from each entry by itself, so "xcb:nograb" in the middle becomes "xcb" and the entry after
    // it survives.
    QTest::newRow("fallback list")
            << Settings{{"QT_QPA_PLATFORM", "wayland-egl;xcb:nograb;offscreen"}}
            << QStringList{"wayland-egl", "xcb", "offscreen"};
    QTest::newRow("empty entries")
            << Settings{{"QT_QPA_PLATFORM", ";minimal;;"}} << QStringList{"minimal"};
    // Splits into "", ":x" and "", and the middle one has no name before its colon. The result is
    // an empty list, not the default "xcb": a variable that is set but names nothing does not
    // count as unset. The row "a list of nothing" in decision_data covers what the check then
    // reports.
    QTest::newRow("nothing but separators")
            << Settings{{"QT_QPA_PLATFORM", ";:x;"}} << QStringList();
    QTest::newRow("X11 session") << Settings{{"XDG_SESSION_TYPE", "x11"}} << QStringList{"xcb"};
    QTest::newRow("Wayland session")
            << Settings{{"XDG_SESSION_TYPE", "wayland"}, {"XDG_CURRENT_DESKTOP", "KDE"}}
            << QStringList{"wayland", "xcb"};
    // XDG_CURRENT_DESKTOP is itself a list separated by colons. GNOME stands second here, so
    // comparing the whole value, or just its first entry, would give "wayland", "xcb" and fail.
    QTest::newRow("Wayland session on GNOME")
            << Settings{{"XDG_SESSION_TYPE", "wayland"}, {"XDG_CURRENT_DESKTOP", "ubuntu:GNOME"}}
            << QStringList{"xcb"};
    QTest::newRow("Wayland session, GNOME session desktop")
            << Settings{{"XDG_SESSION_TYPE", "wayland"}, {"XDG_SESSION_DESKTOP", "gnome"}}
            << QStringList{"xcb"};
    QTest::newRow("the variable wins over the session")
            << Settings{{"XDG_SESSION_TYPE", "wayland"}, {"QT_QPA_PLATFORM", "offscreen"}}
            << QStringList{"offscreen"};
    // Contrast with ";" above: an empty string leaves the choice to the session type, while
    // separators alone give an empty list.
    QTest::newRow("an empty variable counts as unset")
            << Settings{{"XDG_SESSION_TYPE", "wayland"}, {"QT_QPA_PLATFORM", ""}}
            << QStringList{"wayland", "xcb"};
}

void TestPlatformCheck::requestedPlatforms()
{
    QFETCH(Settings, settings);
    QFETCH(QStringList, expected);
    QCOMPARE(PlatformCheck::requestedPlatforms(environmentOf(settings)), expected);
}

void TestPlatformCheck::pluginDirectories()
{
    // The two variables mean different things. The first names a directory that holds platform
    // plug-ins itself and is used as it is; the second lists plug-in roots, and each gets
    // "/platforms" appended. The trailing slash in "/opt/c/" must not leave a double slash in
    // "/opt/c/platforms".
    const QProcessEnvironment environment =
            environmentOf({{"QT_QPA_PLATFORM_PLUGIN_PATH", "/opt/a/platforms"},
                           {"QT_PLUGIN_PATH", "/opt/b:/opt/c/"}});
    const QStringList directories = PlatformCheck::pluginDirectories(environment);
    // Three directories come from the variables, and the toolkit's and the executable's are added.
    // The bound is four and not five because those last two may be the same directory, which is
    // then listed once.
    QVERIFY(directories.size() >= 4);
    QCOMPARE(directories.mid(0, 3),
             (QStringList{"/opt/a/platforms", "/opt/b/platforms", "/opt/c/platforms"}));
    QVERIFY(directories.contains(QDir::cleanPath(systemPlatformsDir())));
    // The executable's directory, as the toolkit adds it once the application exists.
    QVERIFY(directories.contains(QCoreApplication::applicationDirPath()
                                 + QLatin1String("/platforms")));
    // removeDuplicates changes the list it is called on and returns how many entries it took out,
    // so it works on a copy and 0 means that there were none.
    QStringList unique = directories;
    QCOMPARE(unique.removeDuplicates(), 0);

    // Without the variables: the toolkit's own directory first.
    const QStringList plain = PlatformCheck::pluginDirectories(QProcessEnvironment());
    // value(0) yields an empty string for an empty list, so a missing directory shows up as a
    // failed comparison and not as an out-of-range access.
    QCOMPARE(plain.value(0), QDir::cleanPath(systemPlatformsDir()));
}

void TestPlatformCheck::pluginFoundByMetadata_data()
{
    // The column "where" holds a label, not a path. pluginFoundByMetadata turns it into a list of
    // directories, since the temporary ones exist only while a row runs.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("where");
    QTest::addColumn<bool>("found");

    QTest::newRow("installed") << QStringLiteral("offscreen") << QStringLiteral("system") << true;
    QTest::newRow("letter case") << QStringLiteral("OffScreen") << QStringLiteral("system") << true;
    QTest::newRow("not installed")
            << QStringLiteral("papanel-no-such-platform") << QStringLiteral("system") << false;
    // "qoffscreen" is part of the file name libqoffscreen.so, but the key in the plug-in's
    // metadata is "offscreen". A lookup that went by file names would find it and fail this row.
    QTest::newRow("a name, not a file name")
            << QStringLiteral("qoffscreen") << QStringLiteral("system") << false;
    QTest::newRow("empty directory")
            << QStringLiteral("offscreen") << QStringLiteral("empty") << false;
    QTest::newRow("missing directory")
            << QStringLiteral("offscreen") << QStringLiteral("missing") << false;
    // Only the metadata counts, not what the file is called.
    QTest::newRow("renamed plug-in")
            << QStringLiteral("offscreen") << QStringLiteral("renamed") << true;
    QTest::newRow("a file with the right name but no plug-in")
            << QStringLiteral("offscreen") << QStringLiteral("impostor") << false;
    QTest::newRow("metadata only")
            << QStringLiteral("papanel-fake") << QStringLiteral("fake") << true;
}

void TestPlatformCheck::pluginFoundByMetadata()
{
    QFETCH(QString, name);
    QFETCH(QString, where);
    QFETCH(bool, found);

    // Each row gets a fresh directory, removed again when the function returns, also when a failed
    // check returns early. The "empty" row relies on nothing having been put there before.
    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    QStringList directories;
    if (where == QLatin1String("system")) {
        directories = PlatformCheck::pluginDirectories(QProcessEnvironment());
    } else if (where == QLatin1String("empty")) {
        directories = QStringList{temporary.path()};
    } else if (where == QLatin1String("missing")) {
        // filePath only composes the name; nothing creates "none", so the lookup is given a
        // directory that does not exist.
        directories = QStringList{temporary.filePath(QStringLiteral("none"))};
    } else if (where == QLatin1String("renamed")) {
        QVERIFY(QFile::copy(offscreenPlugin(), temporary.filePath(QStringLiteral("libzz.so"))));
        directories = QStringList{temporary.path()};
    } else if (where == QLatin1String("impostor")) {
        // Has the file name of the real plug-in and even contains the metadata marker and the key
        // as text, so neither the name nor a plain search for those words may be enough. Closing
        // the file before the lookup writes the buffered text out; otherwise the lookup might see
        // an empty file.
        QFile file(temporary.filePath(QStringLiteral("libqoffscreen.so")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("offscreen QTMETADATA \"Keys\": [\"offscreen\"]\n");
        file.close();
        directories = QStringList{temporary.path()};
    } else if (where == QLatin1String("fake")) {
        directories = QStringList{QStringLiteral(FAKE_PLATFORM_DIR)};
    }
    QCOMPARE(PlatformCheck::pluginInstalled(name, directories), found);
}

void TestPlatformCheck::decision_data()
{
    // An empty "platform" means that the check is expected to refuse, and "reason" is then a part
    // of its message. With a platform given, decision() ignores the column "reason" and requires
    // the check's own reason to be empty.
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("reason");

    QTest::newRow("offscreen") << Settings{{"QT_QPA_PLATFORM", "offscreen"}} << "offscreen"
                               << QString();
    QTest::newRow("minimal, with options")
            << Settings{{"QT_QPA_PLATFORM", "minimal:enable_fonts"}} << "minimal" << QString();
    QTest::newRow("no display") << Settings() << QString()
                                << "platform \"xcb\": DISPLAY is not set";
    // The expected text stops after the first directory because those that follow depend on where
    // the test program lies. That the toolkit's own directory comes first without the variables is
    // tested in pluginDirectories.
    QTest::newRow("not installed")
            << Settings{{"QT_QPA_PLATFORM", "papanel-no-such-platform"}} << QString()
            << "platform \"papanel-no-such-platform\": no plug-in for it is installed (looked in "
                    + QDir::cleanPath(systemPlatformsDir());
    QTest::newRow("fallback after a missing platform")
            << Settings{{"QT_QPA_PLATFORM", "papanel-no-such-platform;offscreen"}} << "offscreen"
            << QString();
    QTest::newRow("fallback after a display that is not there")
            << Settings{{"QT_QPA_PLATFORM", "xcb;offscreen"}} << "offscreen" << QString();
    // The leading "; " is deliberate: it can only match if another reason stands before this one,
    // which shows that the failure of the first platform is reported as well.
    QTest::newRow("every platform fails, each reason given")
            << Settings{{"QT_QPA_PLATFORM", "papanel-no-such-platform;xcb"}} << QString()
            << "; platform \"xcb\": DISPLAY is not set";
    QTest::newRow("a list of nothing") << Settings{{"QT_QPA_PLATFORM", ";"}} << QString()
                                       << "QT_QPA_PLATFORM names no platform";
    QTest::newRow("plug-in path of the environment")
            << Settings{{"QT_QPA_PLATFORM", "papanel-fake"},
                        {"QT_QPA_PLATFORM_PLUGIN_PATH", FAKE_PLATFORM_DIR}}
            << "papanel-fake" << QString();
    // absolutePath drops the last component, so the variable gets the parent of FAKE_PLATFORM_DIR.
    // The check appends "/platforms" to a root, hence this row works only while the fake plug-in's
    // directory is itself called "platforms".
    QTest::newRow("plug-in root of the environment")
            << Settings{{"QT_QPA_PLATFORM", "papanel-fake"},
                        {"QT_PLUGIN_PATH", QFileInfo(FAKE_PLATFORM_DIR).absolutePath()}}
            << "papanel-fake" << QString();
}

void TestPlatformCheck::decision()
{
    QFETCH(Settings, settings);
    QFETCH(QString, platform);
    QFETCH(QString, reason);

    const PlatformCheck check = PlatformCheck::run(environmentOf(settings), probeTimeoutMs);
    QCOMPARE(check.canStart(), !platform.isEmpty());
    QCOMPARE(check.platform(), platform);
    if (platform.isEmpty()) {
        QVERIFY2(check.reason().contains(reason), qPrintable(check.reason()));
        QVERIFY(!check.reason().contains(QLatin1Char('\n')));
    } else {
        QVERIFY(check.reason().isEmpty());
    }
}

// The fake plug-in says "wayland"; the compositor it needs decides.
void TestPlatformCheck::waylandNeedsItsCompositor()
{
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    // The positions matter further down: the first entry is rewritten to change the platform list,
    // and the last, once WAYLAND_DISPLAY has been appended, to change the socket. Without
    // WAYLAND_DISPLAY the check is expected to look for "wayland-0" in the runtime directory,
    // where nothing listens yet.
    Settings settings{{"QT_QPA_PLATFORM", "wayland"},
                      {"QT_QPA_PLATFORM_PLUGIN_PATH", FAKE_PLATFORM_DIR},
                      {"XDG_RUNTIME_DIR", runtime.path()}};

    PlatformCheck check = PlatformCheck::run(environmentOf(settings), probeTimeoutMs);
    QVERIFY(!check.canStart());
    QVERIFY2(check.reason().startsWith(
                     QStringLiteral("platform \"wayland\": the Wayland compositor at \"%1\": ")
                             .arg(runtime.filePath(QStringLiteral("wayland-0")))),
             qPrintable(check.reason()));

    // One Wayland event in the byte order of the machine: the object it is for (2), a word with
    // the size in its upper half and the opcode in the lower, and one argument. 12u << 16 means 12
    // bytes, the three words themselves, and opcode 0. QByteArray copies the bytes, so the local
    // array may end with the lambda.
    const QByteArray done = [] {
        const quint32 words[] = {2, 12u << 16, 1};
        return QByteArray(reinterpret_cast<const char *>(words), int(sizeof words));
    }();
    FakeServer compositor(FakeServer::Answer, done);
    QVERIFY(compositor.listenOnPath(runtime.filePath(QStringLiteral("wayland-1"))));
    settings.append(qMakePair(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-1")));
    check = PlatformCheck::run(environmentOf(settings), probeTimeoutMs);
    compositor.stop();
    QVERIFY2(check.canStart(), qPrintable(check.reason()));
    QCOMPARE(check.platform(), QStringLiteral("wayland"));

    // A silent compositor, with xcb to fall back on and no X display either.
    FakeServer silent(FakeServer::Silent);
    QVERIFY(silent.listenOnPath(runtime.filePath(QStringLiteral("wayland-2"))));
    // Reuses the two entries by position: the last is the socket's name, the first the platform
    // list. The check now has to wait out its timeout on Wayland and then go on to xcb, which
    // fails at once for want of DISPLAY.
    settings.last().second = QStringLiteral("wayland-2");
    settings.first().second = QStringLiteral("wayland;xcb");
    check = PlatformCheck::run(environmentOf(settings), probeTimeoutMs);
    silent.stop();
    QVERIFY(!check.canStart());
    QVERIFY2(
            check.reason().contains(QLatin1String("did not answer within 300 ms; platform \"xcb\": "
                                                  "DISPLAY is not set")),
            qPrintable(check.reason()));
}

// The probe's connection to an X server that resets when its last client
// leaves stays open until released, so that the toolkit's connection made
// meanwhile is served.
void TestPlatformCheck::xcbKeepsItsDisplayUntilReleased()
{
    FakeServer server(FakeServer::Answer, x11SetupSuccess());
    server.resetWhenIdle(60000);
    QVERIFY(server.listenAsX11Display());
    const QString name = QStringLiteral(":%1").arg(server.displayNumber());
    PlatformCheck check = PlatformCheck::run(
            environmentOf({{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", name}}), probeTimeoutMs);
    QVERIFY2(check.canStart(), qPrintable(check.reason()));
    QCOMPARE(check.platform(), QStringLiteral("xcb"));
    QVERIFY(check.holdsDisplay());
    // A copy shares the connection.
    PlatformCheck copy = check;
    // Releasing one object gives up only its own share. The connection has to stay open as long as
    // the copy holds it, which is what the next two checks and the connection made after them
    // depend on.
    check.releaseDisplay();
    QVERIFY(!check.holdsDisplay());
    QVERIFY(copy.holdsDisplay());

    // Plays the toolkit's part, connecting while the copy still holds the first connection.
    // xcb_connect does not return null on failure but an object in an error state, which has to be
    // queried and also passed to xcb_disconnect.
    xcb_connection_t *toolkit = xcb_connect(name.toLatin1().constData(), nullptr);
    const int toolkitError = xcb_connection_has_error(toolkit);
    copy.releaseDisplay();
    // With the copy released, the toolkit's connection is the only one that can be left: one
    // client if it was made, none if it failed. The server notices a closed connection with some
    // delay, so the count is polled. The error itself is compared only after the connection and
    // the server have been shut down.
    QTRY_COMPARE(server.clients(), toolkitError == 0 ? 1 : 0);
    xcb_disconnect(toolkit);
    server.stop();
    QCOMPARE(toolkitError, 0);
    QCOMPARE(server.dropped(), 0);

    // Nothing to hold for a platform that needs no display server.
    const PlatformCheck offscreen =
            PlatformCheck::run(environmentOf({{"QT_QPA_PLATFORM", "offscreen"}}), probeTimeoutMs);
    QVERIFY(offscreen.canStart());
    QVERIFY(!offscreen.holdsDisplay());
}

// Creates a QCoreApplication, so the test itself loads no platform plug-in and runs without a
// display. An application object is still needed, as pluginDirectories asks for the executable's
// directory.
QTEST_GUILESS_MAIN(TestPlatformCheck)
#include "tst_platformcheck.moc"
