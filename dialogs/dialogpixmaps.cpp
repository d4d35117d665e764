#include "dialogs/dialogpixmaps.h"

// flushDetachedPixmaps() is declared only for the toolkit's own tests, but it
// is part of the library's exported interface: it is the one way to make the
// cache forget the keys of entries that clear() removed.
#define Q_TEST_QPIXMAPCACHE
#include <QPixmapCache>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QThread>

void DialogPixmaps::release()
{
    const QCoreApplication *app = QCoreApplication::instance();
    if (!qobject_cast<const QGuiApplication *>(app) || QCoreApplication::closingDown()
        || QThread::currentThread() != app->thread())
        return;
    QPixmapCache::clear();
    QPixmapCache::flushDetachedPixmaps();
}
