#ifndef PAPANEL_PANELTIMERS_H
#define PAPANEL_PANELTIMERS_H

#include <functional>

class QObject;
class QTimer;
struct SessionState;

// The timers of one panel, children of it under the object names the panel
// is known by, each driving what the panel gives it for them (its slots of
// the same names): countdownTimer (on_timeout) at the next step of the
// session's countdown, to the millisecond, while it runs; buttonCloseTimer
// (on_timerBtnClose) every 100 ms while the session has it running;
// initTimer (on_initUI) 10 ms after each show; uiStateTimer
// (on_timerUpdateUiState) at the refresh interval; and clearSelectTimer
// (on_timeout_clearSelect), which nothing starts.
class PanelTimers
{
public:
    using Run = std::function<void()>;
    struct Runs
    {
        Run timeout;
        Run buttonClose;
        Run clearSelect;
        Run init;
        Run uiState;
    };

    // panel: the timers' parent and the context of what they run.
    PanelTimers(QObject *panel, int refreshIntervalMs, const Runs &runs);

    // countdownTimer and buttonCloseTimer run while the session's countdown and
    // button-close time do.
    void follow(const SessionState &state);
    void startInit();
    void startUiState();
    void stopAll();

private:
    QTimer *countdownTimer;
    QTimer *buttonCloseTimer;
    QTimer *clearSelectTimer;
    QTimer *initTimer;
    QTimer *uiStateTimer;
};

#endif // PAPANEL_PANELTIMERS_H
