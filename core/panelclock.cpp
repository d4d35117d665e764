/*
 * Readings come from the source last set or, without one, from a timer started by its first
 * reading, so only differences between readings matter.
 */
#include "core/panelclock.h"

#include <QElapsedTimer>

namespace {

PanelClock::Source &source()
{
    static PanelClock::Source set = nullptr;
    return set;
}

qint64 steadyMs()
{
    static const QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

} // namespace

qint64 PanelClock::nowMs()
{
    const Source set = source();
    return set ? set() : steadyMs();
}

void PanelClock::setSource(Source set)
{
    source() = set;
}
