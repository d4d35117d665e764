#include "plugin/pluginlibrary.h"

#include "platform/qmfcapp.h"

#include <QCoreApplication>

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

} // namespace

void PluginLibrary::load(void *instance)
{
    registerResources();
    applicationFlag() = QMfcApp::pluginInstance(instance);
}

void PluginLibrary::unload()
{
    if (applicationFlag()) {
        QCoreApplication::exit(0);
        // The application object lives in the toolkit, which may be unloaded
        // together with this library; do not leave it behind.
        QMfcApp::releaseInstance();
        applicationFlag() = false;
    }
    unregisterResources();
}

bool PluginLibrary::createdApplication()
{
    return applicationFlag();
}

void PluginLibrary::registerResources()
{
    initPapanelResources();
}

void PluginLibrary::unregisterResources()
{
    cleanupPapanelResources();
}
