#ifndef PAPANEL_PANELCLOCK_H
#define PAPANEL_PANELCLOCK_H

#include <QtGlobal>

// The clock a panel's countdown and button-close timer run on unless it is
// given another: milliseconds of a monotonic clock.
class PanelClock
{
public:
    static qint64 nowMs();
};

#endif // PAPANEL_PANELCLOCK_H
