#ifndef PAPANEL_PANELCLOCK_H
#define PAPANEL_PANELCLOCK_H

#include <QtGlobal>

// The clock of the panels' countdowns and button-close timers: milliseconds of
// a monotonic clock, or of one a test sets for every panel of the process.
class PanelClock
{
public:
    using Source = qint64 (*)();

    static qint64 nowMs();
    // nullptr goes back to the monotonic clock.
    static void setSource(Source source);
};

#endif // PAPANEL_PANELCLOCK_H
