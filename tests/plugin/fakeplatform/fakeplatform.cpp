// A file that carries a platform plug-in's metadata and nothing else, for the
// platform check to find. It is never loaded.
#include <QObject>

class FakePlatformPlugin : public QObject
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QPA.QPlatformIntegrationFactoryInterface.5.3" FILE
                          "fakeplatform.json")
};

#include "fakeplatform.moc"
