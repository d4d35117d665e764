#ifndef PAPANEL_MAINFORM_H
#define PAPANEL_MAINFORM_H

#include "core/broadcastsession.h"
#include "core/panelclock.h"
#include "panel/broadcastbuttons.h"
#include "panel/paneldialogs.h"

#include <papanel/hostinterface.h>

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <array>

class CAddInfoDlg;
class CMyMessageDlg;
class Logger;
class OptionWidgets;
class PanelTimers;
class QCheckBox;
class StationSel;

namespace Ui {
class MainForm;
}

// The broadcast control panel that the host places in one of its windows: the
// view of one BroadcastSession. It shows the session's state and forwards the
// operator's actions to it; what is sent, refused or stopped is the session's
// decision, and a refusal comes back as the panel's notice.
class MainForm : public QWidget
{
    Q_OBJECT

public:
    // clock: the time of the countdown and the button-close timer.
    MainForm(const StationConfigBlock *stations, const ZoneConfigBlock *zones,
             const AudioConfigBlock *audio, QWidget *parent, int32_t hostContext,
             BroadcastSession::Clock clock = &PanelClock::nowMs);
    ~MainForm() override;

    // What the panel shows, as its session has it now.
    SessionState state() const { return m_session.state(); }

    void setStatus(const StatusRecord *record);
    void setAllZonesChecked(bool checked);

    // Closing. shutDown() tells the host that what is on has stopped
    // (monitoring first), closes the dialogs and stops the timers; from then on
    // the panel never calls the host again and its slots do nothing. The
    // destructor does it for a panel that was not shut down before.
    void shutDown();
    // Whether one of the panel's host calls or modal dialogs is on the stack:
    // the toolkit's event handlers below it still use the panel's widgets.
    bool isBusy() const { return dialogs.keeper().isBusy(); }
    // Has the event loop delete the panel once the outermost of its host calls
    // and modal dialogs has returned.
    void deleteWhenIdle();

    // The last dialog of each kind the panel opened, or null.
    StationSel *currentStationDialog() const;
    CMyMessageDlg *currentMessageDialog() const;
    CAddInfoDlg *currentEditorDialog() const;

    // The answers of the last confirmation and station dialogs of any panel.
    static int lastMessageBoxResult;
    static int lastStationDialogResult;

    // Read-only views of the panel's state through its meta-object, for a
    // host's diagnostics: they reach a panel inside the loaded library.
    Q_INVOKABLE int stationCount() const { return m_session.config().stations().size(); }
    Q_INVOKABLE int textMessageCount() const { return m_session.state().messages.size(); }
    Q_INVOKABLE int context() const { return m_session.hostContext(); }
    Q_INVOKABLE QByteArray statusBytes() const;
    // The type of the source that is on, 0 for none.
    Q_INVOKABLE int runningSource() const { return m_session.state().runningSource; }

public slots:
    void on_timeout();
    void on_timeout_clearSelect();
    void on_initUI();
    void on_timerBtnClose();
    void on_timerUpdateUiState();
    void on_staSelected_slot(QByteArray bits, QStringList names);
    void on_slider_clicked(int value);
    void on_messagebox_clicked_slot(int nDlgRet);
    void on_stationSel_clicked_slot(int nDlgRet);
    void on_addInfo_slot(PAInfo &info);
    void on_modifyInfo_slot(PAInfo &info);

private slots:
    void on_btnSelectStation_clicked();
    void on_btnSelectRegionAll_clicked();
    void on_btnClearSelect_clicked();
    void on_btnOpenListen_clicked();
    void on_btnCloseListen_clicked();
    void on_btnOpenFAS_clicked() { startSource(PA_CMD_FIRE_ALARM); }
    void on_btnCloseFAS_clicked() { stopSource(PA_CMD_FIRE_ALARM); }
    void on_btnOpenMicrophone_clicked() { startSource(PA_CMD_MICROPHONE); }
    void on_btnCloseMicrophone_clicked() { stopSource(PA_CMD_MICROPHONE); }
    void on_btnOpenPreRecord_clicked() { startSource(PA_CMD_PRE_RECORD); }
    void on_btnClosePreRecord_clicked() { stopSource(PA_CMD_PRE_RECORD); }
    void on_btnOpenBGMusic_clicked() { startSource(PA_CMD_BG_MUSIC); }
    void on_btnCloseBGMusic_clicked() { stopSource(PA_CMD_BG_MUSIC); }
    void on_btnOpenInformation_clicked() { startSource(PA_CMD_TEXT); }
    void on_btnCloseInformation_clicked() { stopSource(PA_CMD_TEXT); }
    void on_lwBroadcastText_currentRowChanged(int currentRow);
    void on_horizSliderVolume_sliderReleased();
    void on_horizSliderVolume_valueChanged(int value);
    void on_btnAddInfo_clicked();
    void on_btnModifyInfo_clicked();
    void on_btnDelectInfo_clicked();
    void on_chk1_stateChanged([[maybe_unused]] int arg1) { zoneStateChanged(1); }
    void on_chk2_stateChanged([[maybe_unused]] int arg1) { zoneStateChanged(2); }
    void on_chk3_stateChanged([[maybe_unused]] int arg1) { zoneStateChanged(3); }
    void on_chk4_stateChanged([[maybe_unused]] int arg1) { zoneStateChanged(4); }
    void on_chk5_stateChanged([[maybe_unused]] int arg1) { zoneStateChanged(5); }
    void on_chk6_stateChanged([[maybe_unused]] int arg1) { zoneStateChanged(6); }
    void on_chk7_stateChanged([[maybe_unused]] int arg1) { zoneStateChanged(7); }
    void on_chk8_stateChanged([[maybe_unused]] int arg1) { zoneStateChanged(8); }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    using Outcome = BroadcastSession::Outcome;
    using Answer = PanelDialogs::Answer;

    // chk1 to chk8.
    std::array<QCheckBox *, PA_MAX_ZONES> zoneBoxes() const;

    // Initialisation.
    void showZoneBoxes();
    void showOwnStation(const BroadcastSession::OwnStationReport &own);

    // What the view does with the outcome of an action: shows the session's
    // state (the source rows, monitoring, the countdown and its timers) and,
    // for a refusal, the notice. False when the panel is closed or gone: then
    // nothing more of it may be done.
    bool showOutcome(Outcome outcome);

    // Sources and zones.
    void startSource(int type);
    void stopSource(int type);
    void zoneStateChanged(int box);
    void setZoneBoxTexts();
    void sendVolume(int value);

    // Text messages.
    void showMessageChange(Outcome outcome);
    void editMessage(int row);

    // A notice; false when the panel was closed or deleted meanwhile.
    bool showNotice(const QString &text);

    Ui::MainForm *ui = nullptr;
    Logger *logger = nullptr;
    // The dialogs, and the host calls and modal loops of this panel on the stack.
    PanelDialogs dialogs;
    BroadcastSession m_session;
    BroadcastButtons buttons;
    OptionWidgets *options = nullptr;
    char buttonStyle[4096];
    char activeButtonStyle[4096];
    PanelTimers *timers = nullptr;
};

#endif // PAPANEL_MAINFORM_H
