#ifndef PAPANEL_PANELTIMERS_H
#define PAPANEL_PANELTIMERS_H

struct SessionState;
class MainForm;
class QTimer;

// The timers of one panel, children of it under the object names the panel
// is known by, each driving its slot: countdownTimer (on_timeout) at the next
// step of the session's countdown, to the millisecond, while it runs;
// buttonCloseTimer (on_timerBtnClose) every 100 ms while the session has it
// running; initTimer (on_initUI) 10 ms after each show; uiStateTimer
// (on_timerUpdateUiState) at the refresh interval; and clearSelectTimer
// (on_timeout_clearSelect), which nothing starts.
class PanelTimers
{
public:
    PanelTimers(MainForm *panel, int refreshIntervalMs);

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
