#include "plugin/pluginlibrary.h"

#include "platform/qmfcapp.h"
#include "plugin/panellanguage.h"

#include <QCoreApplication>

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

} // namespace

void PluginLibrary::load(void *instance)
{
    initPapanelResources();
    applicationFlag() = QMfcApp::pluginInstance(instance);
    // The toolkit may be unloaded together with this library (a host that does
    // not use it itself), so the application must not be left behind.
    if (applicationFlag())
        std::atexit(releaseApplication);
    PanelLanguage::install(PanelLanguage::requested());
}

void PluginLibrary::unload()
{
    PanelLanguage::remove();
    if (applicationFlag())
        QCoreApplication::exit(0);
    cleanupPapanelResources();
}
