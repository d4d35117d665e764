#include "platform/qmfcapp.h"

#include <QApplication>

namespace {

struct PluginApplication
{
    int argc = 1;
    char name[8] = "papanel";
    char *argv[2] = {name, nullptr};
    QApplication *app = nullptr;
};

PluginApplication &pluginApplication()
{
    static PluginApplication state;
    return state;
}

} // namespace

bool QMfcApp::pluginInstance(void *instance)
{
    (void)instance;
    if (QCoreApplication::instance())
        return false;
    PluginApplication &state = pluginApplication();
    // The application keeps references to argc and argv for its lifetime.
    state.app = new QApplication(state.argc, state.argv);
    // Closing the last panel must not end the host's loop on our behalf.
    state.app->setQuitOnLastWindowClosed(false);
    return true;
}

void QMfcApp::releaseInstance()
{
    PluginApplication &state = pluginApplication();
    delete state.app;
    state.app = nullptr;
}
