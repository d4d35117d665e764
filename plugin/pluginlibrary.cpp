#include "plugin/pluginlibrary.h"

#include "log/logger.h"
#include "platform/platformcheck.h"
#include "platform/qmfcapp.h"
#include "plugin/panellanguage.h"
#include "plugin/panelregistry.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

static void initPapanelResources()
{
    Q_INIT_RESOURCE(papanel);
}

static void cleanupPapanelResources()
{
    Q_CLEANUP_RESOURCE(papanel);
}

namespace {

bool &applicationFlag()
{
    static bool created = false;
    return created;
}

// Destroys the application object the library created. Registered with
// atexit() from within the library, so it runs when the library is unloaded,
// or at process exit before the toolkit's own static objects that the
// application's construction set up are destroyed.
void releaseApplication()
{
    if (applicationFlag()) {
        QMfcApp::releaseInstance();
        applicationFlag() = false;
    }
}

// Says once, on standard error and in the panel's log when that is switched
// on, why the library stays inert. Written directly: the toolkit's message
// handler may be set to end the process on a warning.
void reportCannotStart(const QString &reason)
{
    const QString line =
            QStringLiteral("papanel: the user interface cannot start, no panel will be shown: ")
            + reason;
    const QByteArray text = line.toLocal8Bit();
    std::fprintf(stderr, "%s\n", text.constData());
    std::fflush(stderr);
    Logger logger("MXR63", "uidll_mxR63.log", 1);
    if (logger.isEnabled())
        logger.logTime0("%s", text.constData());
}

} // namespace

void PluginLibrary::load(void *instance)
{
    initPapanelResources();
    // Making the application object on a platform that cannot start would end
    // the host. Without it the library stays inert: ShowDialog refuses and
    // the other exports find no panel. The check keeps its connection to the
    // display until the toolkit has made its own.
    PlatformCheck platform;
    if (!QCoreApplication::instance()) {
        platform = PlatformCheck::run();
        if (!platform.canStart()) {
            reportCannotStart(platform.reason());
            return;
        }
    }
    applicationFlag() = QMfcApp::pluginInstance(instance);
    platform.releaseDisplay();
    // The toolkit may be unloaded together with this library (a host that does
    // not use it itself), so the application must not be left behind.
    if (applicationFlag())
        std::atexit(releaseApplication);
    PanelLanguage::install(PanelLanguage::requested());
}

void PluginLibrary::unload()
{
    // A host that unloads the library with panels open still gets their
    // stops, and is left with nothing of them that could run afterwards.
    PanelRegistry::closeAll();
    PanelLanguage::remove();
    if (applicationFlag())
        QCoreApplication::exit(0);
    cleanupPapanelResources();
}
