#include "hostexports.h"

#include <QFile>

HostExports::HostExports(const QString &path)
    : HostLibrary()
{
    const QString file = path.isEmpty() ? QString::fromLocal8Bit(qgetenv("PAPANEL_PLUGIN")) : path;
    if (file.isEmpty()) {
        failure = QStringLiteral("no plug-in: set PAPANEL_PLUGIN to the built libpapanel.so");
        return;
    }
    if (!hostLibraryOpen(this, QFile::encodeName(file).constData())) {
        failure = QString::fromLocal8Bit(dlerror());
        return;
    }
    if (!hostLibraryComplete(this))
        failure = QStringLiteral("the library lacks one of the six exports");
}

HostExports::~HostExports()
{
    // The library stays loaded: the toolkit's application object and its
    // widgets may still refer to it until the process ends.
}
