#include "panel/paneltimers.h"

#include "core/broadcastsession.h"
#include "panel/mainform.h"

#include <QTimer>

namespace {

enum class TimerRun { Repeating, SingleShot };

// A timer of the panel, stopped, with the object name the panel's interface
// gives it.
QTimer *panelTimer(MainForm *panel, const char *name, int intervalMs, TimerRun run,
                   void (MainForm::*slot)())
{
    auto *timer = new QTimer(panel);
    timer->setObjectName(QLatin1String(name));
    timer->setInterval(intervalMs);
    timer->setSingleShot(run == TimerRun::SingleShot);
    QObject::connect(timer, &QTimer::timeout, panel, slot);
    return timer;
}

void setRunning(QTimer *timer, bool running)
{
    if (running && !timer->isActive())
        timer->start();
    else if (!running && timer->isActive())
        timer->stop();
}

} // namespace

PanelTimers::PanelTimers(MainForm *panel, int refreshIntervalMs)
    : countdownTimer(
            panelTimer(panel, "countdownTimer", 100, TimerRun::Repeating, &MainForm::on_timeout))
    , buttonCloseTimer(panelTimer(panel, "buttonCloseTimer", 100, TimerRun::Repeating,
                                  &MainForm::on_timerBtnClose))
    , clearSelectTimer(panelTimer(panel, "clearSelectTimer", 10000, TimerRun::SingleShot,
                                  &MainForm::on_timeout_clearSelect))
    , initTimer(panelTimer(panel, "initTimer", 0, TimerRun::SingleShot, &MainForm::on_initUI))
    , uiStateTimer(panelTimer(panel, "uiStateTimer", refreshIntervalMs, TimerRun::Repeating,
                              &MainForm::on_timerUpdateUiState))
{ }

void PanelTimers::follow(const BroadcastSession &session)
{
    setRunning(countdownTimer, session.isCountdownRunning());
    setRunning(buttonCloseTimer, session.isButtonCloseRunning());
}

void PanelTimers::startInit()
{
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
