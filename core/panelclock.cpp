#include "core/panelclock.h"

#include <QElapsedTimer>

qint64 PanelClock::nowMs()
{
    static const QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}
