#include "panel/paneltimers.h"

#include "core/sessionstate.h"

#include <QTimer>

#include <algorithm>

namespace {

enum class TimerRun { Repeating, SingleShot };

// A timer of the panel, stopped, with the object name the panel's interface
// gives it.
QTimer *panelTimer(QObject *panel, const char *name, int intervalMs, TimerRun run,
                   const PanelTimers::Run &slot)
{
    auto *timer = new QTimer(panel);
    timer->setObjectName(QLatin1String(name));
    timer->setInterval(intervalMs);
    timer->setSingleShot(run == TimerRun::SingleShot);
    QObject::connect(timer, &QTimer::timeout, panel, slot);
    return timer;
}

// Starting an active timer begins its interval anew, so calls coming faster than every 100 ms
// would keep the button-close timer from ever firing. A timer already in the wanted state is left
// alone.
void setRunning(QTimer *timer, bool running)
{
    if (running && !timer->isActive())
        timer->start();
    else if (!running && timer->isActive())
        timer->stop();
}

} // namespace

PanelTimers::PanelTimers(QObject *panel, int refreshIntervalMs, const Runs &runs)
    : countdownTimer(panelTimer(panel, "countdownTimer", 100, TimerRun::SingleShot, runs.timeout))
    , buttonCloseTimer(
              panelTimer(panel, "buttonCloseTimer", 100, TimerRun::Repeating, runs.buttonClose))
    , clearSelectTimer(
              panelTimer(panel, "clearSelectTimer", 10000, TimerRun::SingleShot, runs.clearSelect))
    , initTimer(panelTimer(panel, "initTimer", 0, TimerRun::SingleShot, runs.init))
    , uiStateTimer(panelTimer(panel, "uiStateTimer", refreshIntervalMs, TimerRun::Repeating,
                              runs.uiState))
{
    // The countdown's steps are due at whole seconds after the start; its
    // timer is set to the next of them, to the millisecond.
    countdownTimer->setTimerType(Qt::PreciseTimer);
}

void PanelTimers::follow(const SessionState &state)
{
    const qint64 next = state.nextStepInMs;
    if (next < 0)
        countdownTimer->stop();
    else
        countdownTimer->start(int(std::min<qint64>(next, 1000)));
    setRunning(buttonCloseTimer, state.buttonCloseRunning);
}

void PanelTimers::startInit()
{
    // Replaces the interval of 0 set at creation; a second call within the 10 ms restarts the
    // wait, so on_initUI runs once for both.
    initTimer->start(10);
}

void PanelTimers::startUiState()
{
    uiStateTimer->start();
}

void PanelTimers::stopAll()
{
    for (QTimer *timer :
         {countdownTimer, buttonCloseTimer, clearSelectTimer, initTimer, uiStateTimer})
        timer->stop();
}
