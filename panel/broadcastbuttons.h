#ifndef PAPANEL_BROADCASTBUTTONS_H
#define PAPANEL_BROADCASTBUTTONS_H

#include <QList>
#include <QString>

#include <array>

struct SessionState;
class QLabel;
class QPushButton;

namespace Ui {
class MainForm;
}

// The panel's buttons as the session's state has them: the source rows (a
// start button, a stop button and a time label for each of the five sources,
// and the countdown in it), the monitoring buttons, the styles of the station,
// zone and message buttons, and the option widgets, which are locked while a
// source is on. It changes only what differs from what it showed last, so
// showing the state after every action costs little.
class BroadcastButtons
{
public:
    // A broadcast source: its command type, its two buttons and its time label.
    struct Source
    {
        int type = 0;
        QPushButton *open = nullptr;
        QPushButton *close = nullptr;
        QLabel *time = nullptr;
    };
    static constexpr int count = 5;

    // normalStyle: the style sheet of an idle button.
    BroadcastButtons(Ui::MainForm *ui, const QString &normalStyle);

    // The sources, in the order of their rows.
    std::array<Source, count> sources() const;
    // The source of a command type; all null for a type that is no source.
    Source source(int type) const;
    // The open buttons, then the close buttons.
    QList<QPushButton *> sourceButtons() const;

    // Idle: every source button enabled with the normal style, the option
    // widgets enabled.
    void restoreButtons();
    // Busy: only the stop button of source type is enabled.
    void lockSourceButtons(int type);
    void setOptionWidgetsEnabled(bool on);

    // The rows, the countdown label and monitoring as the session has them.
    void show(const SessionState &state);
    // The panel is shown again: what is on stays as it is, every other row
    // and the monitoring buttons are back at their start.
    void reset(const SessionState &state);

private:
    void showSourceOn(const Source &row, int seconds);
    void showIdle();

    Ui::MainForm *ui;
    QString normalStyle;
    // What the widgets show now: the source that is on (0 for none), its
    // countdown and monitoring.
    int shownSource = 0;
    int shownSeconds = 0;
    bool shownListening = false;
};

#endif // PAPANEL_BROADCASTBUTTONS_H
