// The language of the panel as a host sets it: PAPANEL_LANG when the library is
// loaded. Every case runs in a child process of its own (this program with the
// argument "--child"), which loads the built library with dlopen, shows a
// panel, reports what it shows, closes it and unloads the library again.

#include <QAbstractButton>
#include <QApplication>
#include <QProcess>
#include <QTranslator>
#include <QtTest>

#include <cstdint>
#include <cstdio>
#include <dlfcn.h>
#include <memory>
#include <vector>

#include "tests/hostbytes.h"
#include "tests/hostlibrary.h"
#include "tests/hostoffsets.h"

namespace {

using namespace HostBytes;
using namespace HostOffsets;

// A translator of the host's own, for a context of its own.
class HostTranslator : public QTranslator
{
public:
    // The null string for any other text tells Qt to go on to the next translator and finally to
    // the source text. Returning an empty but non-null string would blank out the panel's texts.
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        if (qstrcmp(context, "HostWindow") == 0 && qstrcmp(source, "Close") == 0)
            return QStringLiteral("Schließen");
        return QString();
    }
    // No translation file is loaded, so the base class would report the translator as empty, and
    // installTranslator returns false for an empty one.
    bool isEmpty() const override { return false; }
};

// Finds the panel by object name and by class name through the meta-object, so the test needs no
// header of the library. Null if no panel is open.
QWidget *findPanel()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() != QLatin1String("widgetMain"))
            continue;
        for (QWidget *child : window->findChildren<QWidget *>()) {
            if (child->inherits("MainForm"))
                return child;
        }
    }
    return nullptr;
}

// Writes one line that languageAtLoad splits at its first "=". A value may contain "=" but no line
// break, or its rest would be taken for another entry.
void report(const char *key, const QString &value)
{
    std::printf("%s=%s\n", key, value.toUtf8().constData());
}

// The child: "--child host" runs with an application object of its own and a
// translator of its own; "--child bare" leaves the application to the library.
int child(bool ownApplication)
{
    // QApplication keeps a reference to argc and uses argv for as long as it lives. Both are
    // declared before it and so are destroyed after it.
    int argc = 1;
    char name[] = "host";
    char *argv[] = {name, nullptr};
    std::unique_ptr<QApplication> app;
    HostTranslator hostTranslator;
    if (ownApplication) {
        app.reset(new QApplication(argc, argv));
        QCoreApplication::installTranslator(&hostTranslator);
    }

    const QByteArray path = qgetenv("PAPANEL_PLUGIN");
    HostLibrary host;
    void *library = hostLibraryOpen(&host, path.constData());
    if (!library) {
        std::printf("error=%s\n", dlerror());
        return 1;
    }
    // Asked straight after loading and before any panel is shown. In the "bare" mode the child has
    // made no application object, so "yes" means that opening the library created one.
    report("application",
           QCoreApplication::instance() ? QStringLiteral("yes") : QStringLiteral("no"));

    const std::vector<unsigned char> place = placement(5, 0, 0, 960, 711);
    std::vector<unsigned char> stations(StationBlockSize);
    std::vector<unsigned char> zones(ZoneBlockSize);
    std::vector<unsigned char> audio(AudioBlockSize);
    putInt(zones, ZoneCountAt, 1);
    putInt(zones, ZonesAt + ZoneNoAt, 1);
    // The zone's name is "上行" in GB18030, like the form's default text.
    putText(zones, ZonesAt + ZoneNameAt, "\xc9\xcf\xd0\xd0");
    if (!host.showDialog(asRecord<WindowPlacement>(place), asRecord<StationConfigBlock>(stations),
                         asRecord<ZoneConfigBlock>(zones), asRecord<AudioConfigBlock>(audio), 1)) {
        std::printf("error=ShowDialog refused\n");
        return 1;
    }
    QWidget *panel = findPanel();
    auto *zone = panel ? panel->findChild<QAbstractButton *>(QStringLiteral("chk1")) : nullptr;
    // The panel fills its widgets a little after ShowDialog returns; the zone's button becoming
    // visible marks that point. Reading the texts earlier could give those from before the fill.
    if (!zone || !QTest::qWaitFor([zone] { return zone->isVisible(); }, 5000)) {
        std::printf("error=no panel\n");
        return 1;
    }
    report("button",
           panel->findChild<QAbstractButton *>(QStringLiteral("btnSelectStation"))->text());
    report("zone", zone->text());
    host.closeDialog(5);

    if (dlclose(library) != 0) {
        std::printf("error=%s\n", dlerror());
        return 1;
    }
    // RTLD_NOLOAD loads nothing and returns a handle only if the library is still in memory, so
    // null means that it is gone. The success of dlclose alone doesn't show that: it also returns
    // 0 when another reference keeps the library loaded.
    report("unloaded",
           dlopen(path.constData(), RTLD_NOW | RTLD_NOLOAD) ? QStringLiteral("no")
                                                            : QStringLiteral("yes"));
    if (ownApplication) {
        // The library's translator is gone with it; the host's is still there.
        report("after", QCoreApplication::translate("MainForm", "车站选择"));
        report("host", QCoreApplication::translate("HostWindow", "Close"));
    } else {
        // The library ended the application it had made.
        report("after",
               QCoreApplication::instance() ? QStringLiteral("application left")
                                            : QStringLiteral("no application"));
    }
    return 0;
}

} // namespace

class TestPluginLanguage : public QObject
{
    Q_OBJECT

private slots:
    void languageAtLoad_data();
    void languageAtLoad();
};

void TestPluginLanguage::languageAtLoad_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("environment"); // NAME=VALUE to set, NAME to unset
    QTest::addColumn<QString>("button");

    const QString chinese = QStringLiteral("车站选择");
    const QString english = QStringLiteral("Stations");
    // These would select English if the library went by the locale. The rows that use them still
    // expect Chinese, since only PAPANEL_LANG may decide.
    const QStringList englishLocale = {QStringLiteral("LANG=en_US.UTF-8"),
                                       QStringLiteral("LC_ALL=en_US.UTF-8"),
                                       QStringLiteral("LANGUAGE=en_US:en")};
    // Without "=" the variable is removed from the child's environment, in case the test was
    // itself started with it. The row "empty" has "PAPANEL_LANG=" instead, which sets it to an
    // empty string; both must give Chinese.
    QTest::newRow("not set") << "host" << QStringList{"PAPANEL_LANG"} << chinese;
    QTest::newRow("not set, English locale")
            << "host" << (QStringList{"PAPANEL_LANG"} + englishLocale) << chinese;
    QTest::newRow("zh") << "host" << QStringList{"PAPANEL_LANG=zh"} << chinese;
    QTest::newRow("zh, English locale")
            << "host" << (QStringList{"PAPANEL_LANG=zh"} + englishLocale) << chinese;
    QTest::newRow("unknown") << "host" << QStringList{"PAPANEL_LANG=de"} << chinese;
    QTest::newRow("empty") << "host" << QStringList{"PAPANEL_LANG="} << chinese;
    QTest::newRow("en") << "host" << QStringList{"PAPANEL_LANG=en"} << english;
    QTest::newRow("en, library's own application")
            << "bare" << QStringList{"PAPANEL_LANG=en"} << english;
    QTest::newRow("not set, library's own application")
            << "bare" << QStringList{"PAPANEL_LANG"} << chinese;
}

void TestPluginLanguage::languageAtLoad()
{
    QFETCH(QString, mode);
    QFETCH(QStringList, environment);
    QFETCH(QString, button);

    // The child inherits the environment of the test because it needs PAPANEL_PLUGIN from it; the
    // row's entries are laid over that.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &entry : environment) {
        // "PAPANEL_LANG=en" has its "=" at 12: left(12) is the name and mid(13) the value "en".
        // For "PAPANEL_LANG=" mid(13) is empty, so the variable is set but empty.
        const int eq = entry.indexOf(QLatin1Char('='));
        if (eq < 0)
            env.remove(entry);
        else
            env.insert(entry.left(eq), entry.mid(eq + 1));
    }
    QProcess process;
    process.setProcessEnvironment(env);
    // Starts this same program again. With the program name these are three arguments, the count
    // main() tests for before it branches to child().
    process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), mode});
    QVERIFY(process.waitForFinished(60000));
    const QString output = QString::fromUtf8(process.readAllStandardOutput());
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    // The child prints its "error=" lines to standard output and Qt's warnings normally go to
    // standard error, so a failure shows both.
    QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
             qPrintable(output + errors));

    QMap<QString, QString> reported;
    for (const QString &line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Lines without "=" or with nothing before it are passed over, so stray output does no
        // harm. A key the child did not report reads as an empty string below and fails its
        // comparison.
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq > 0)
            reported.insert(line.left(eq), line.mid(eq + 1));
    }
    QCOMPARE(reported.value("application"), QStringLiteral("yes"));
    QCOMPARE(reported.value("button"), button);
    // The zone is the host's: its name is never translated.
    QCOMPARE(reported.value("zone"), QStringLiteral("上行"));
    QCOMPARE(reported.value("unloaded"), QStringLiteral("yes"));
    if (mode == QLatin1String("host")) {
        QCOMPARE(reported.value("after"), QStringLiteral("车站选择"));
        QCOMPARE(reported.value("host"), QStringLiteral("Schließen"));
    } else {
        QCOMPARE(reported.value("after"), QStringLiteral("no application"));
    }
}

int main(int argc, char **argv)
{
    // Has to come before the QApplication below: in the "bare" mode the library must find no
    // application object in the process.
    if (argc == 3 && qstrcmp(argv[1], "--child") == 0)
        return child(qstrcmp(argv[2], "host") == 0);
    QApplication app(argc, argv);
    TestPluginLanguage test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pluginlanguage.moc"
