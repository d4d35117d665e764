#ifndef PAPANEL_TESTS_FUZZ_ACTIONDRIVER_H
#define PAPANEL_TESTS_FUZZ_ACTIONDRIVER_H

#include "widgetchecks.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <memory>

class Entropy;
class HostConfig;
class HostExports;
class QDialog;
class QTimer;

// A random host and operator. It opens panels through the plug-in's exports,
// operates their widgets as an operator would (every button, the zone boxes,
// the slider, the play count and catalogues, the message list, and inside the
// modal dialogs the stations, the editor and the confirmation), and makes host
// calls at any moment: between actions, from its own timers, while a dialog is
// modal and from inside the panel's calls of its functions. Every call of the
// host's functions goes to the invariant checker. All choices come from one
// Entropy, so a run is replayed by its input or seed.
class ActionDriver : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        int wildOneIn = 8; // blocks from the whole range, 1 session in n
        int wildPlacementOneIn = 64; // a placement with edge values, 1 in n
        int reactOneIn = 16; // a host call from inside a callback, 1 in n
        int hostCallOneIn = 16; // a host call while a dialog is modal, 1 in n
        int maxPanels = 4;
    };

    ActionDriver(HostExports &exports, Entropy &entropy, InvariantChecker &checker,
                 const Options &options);
    ~ActionDriver() override;

    // Opens the first panel of a session from new random blocks.
    void startSession();
    // One operator action or host call, then the checks between actions.
    // False when the session has no panel left.
    bool step();
    // Closes every panel, ends the host's timers and checks that nothing of
    // the panels is left.
    void endSession();

    int panelCount() const { return panels.size(); }
    long long actionCount() const { return actions; }
    // The last actions, newest last, for a failure report.
    QString recentActions() const;
    void setTrace(bool on) { trace = on; }

    // Entry points of the host's five functions.
    void hostCommand(bool start, const unsigned char *mask, const void *command, int32_t context);
    void hostMessage(int report, const void *record, int32_t context);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Panel
    {
        int32_t key = 0;
        int context = 0;
        QPointer<QWidget> container;
        QPointer<QWidget> panel;
        QPointer<QTimer> countdown; // the panel's countdownTimer
        std::shared_ptr<HostConfig> config;
    };

    void note(const QString &action);
    void passTime(int64_t ms);
    void settle(int64_t ms);
    Panel *choosePanel(bool visibleOnly);
    int32_t chooseKey();
    QByteArray placement(int32_t key);
    struct HostPointerCalls pointerCalls() const;
    bool openPanel(int32_t key, const std::shared_ptr<HostConfig> &config);
    void closeDialog(int32_t key);
    void hostCall(const char *where);
    void hostBlocks();
    void operatorInsideCall();
    void operatorAction(Panel &p);
    void clickButton(Panel &p);
    void pressRelease(QWidget *w, const QPoint &pos, Qt::MouseButton button);
    void useSlider(Panel &p);
    void chooseItem(Panel &p);
    void respond(QPointer<QDialog> dialog);
    void respondStationDialog(QDialog *dialog);
    void respondEditor(QDialog *dialog);
    void typeInto(QWidget *edit);
    void finishDialog(QDialog *dialog, bool forced);
    Panel *ownerOf(QWidget *widget);

    HostExports &exports;
    Entropy &entropy;
    InvariantChecker &checker;
    WidgetChecks widgetChecks{checker};
    Options options;
    QList<Panel> panels; // in the order of the plug-in's registry
    QList<std::shared_ptr<HostConfig>> configs; // kept while a panel may use them
    QList<QPointer<QTimer>> hostTimers;
    int baseWindows = 0;
    int nextContext = 1;
    int32_t keyBase = 0;
    int session = 0;
    int depth = 0; // host calls nested inside callbacks and dialogs
    long long actions = 0;
    bool trace = false;
    QStringList recent;
};

#endif // PAPANEL_TESTS_FUZZ_ACTIONDRIVER_H
