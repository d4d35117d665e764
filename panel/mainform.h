#ifndef PAPANEL_MAINFORM_H
#define PAPANEL_MAINFORM_H

#include "panel/dialogkeeper.h"
#include <papanel/hostinterface.h>

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>

class CAddInfoDlg;
class CMyMessageDlg;
class Logger;
class QCheckBox;
class QDialog;
class QLabel;
class QPushButton;
class QTimer;
class StationSel;

namespace Ui {
class MainForm;
}

// The broadcast control panel that the host places in one of its windows.
class MainForm : public QWidget
{
    Q_OBJECT

public:
    MainForm(const StationConfigBlock *stations, const ZoneConfigBlock *zones,
             const AudioConfigBlock *audio, QWidget *parent, int32_t hostContext);
    ~MainForm() override;

    void setStatus(const StatusRecord *record);
    void setAllZonesChecked(bool checked);

    // Closing. shutDown() tells the host that what is on has stopped
    // (monitoring first), closes the dialogs and stops the timers; from then on
    // the panel never calls the host again and its slots do nothing. The
    // destructor does it for a panel that was not shut down before.
    void shutDown();
    // Whether one of the panel's host calls or modal dialogs is on the stack:
    // the toolkit's event handlers below it still use the panel's widgets.
    bool isBusy() const { return dialogKeeper.isBusy(); }
    // Has the event loop delete the panel once the outermost of its host calls
    // and modal dialogs has returned.
    void deleteWhenIdle();

    // The answers of the last confirmation and station dialogs of any panel.
    static int lastMessageBoxResult;
    static int lastStationDialogResult;

    // Read-only views of the panel's state through its meta-object, for a
    // host's diagnostics: they reach a panel inside the loaded library.
    Q_INVOKABLE int stationCount() const { return stationCfg.stationCount; }
    Q_INVOKABLE int textMessageCount() const { return textMessages.size(); }
    Q_INVOKABLE int context() const { return hostContext; }
    Q_INVOKABLE QByteArray statusBytes() const
    {
        return QByteArray(reinterpret_cast<const char *>(&status), int(sizeof status));
    }

    // The identifier test of a new text message against the sorted identifiers
    // in use.
    static bool isIdFree(int candidate, const QList<int> &sortedIds);

signals:
    void closeMessageDlgSignal();
    void closeAddinfoDlgSignal();
    void closeStationSelDlgSignal();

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
    void changeEvent(QEvent *event) override;

private:
    friend class MainFormProbe; // the panel tests' view of its state

    // Milliseconds of a monotonic clock; drives the countdown and the
    // button-close timer. setClock(nullptr) goes back to the steady clock.
    using Clock = qint64 (*)();
    static void setClock(Clock clock);
    static qint64 clockMs();

    // A broadcast source: its command type, its two buttons and its time label.
    struct Source
    {
        int type = 0;
        QPushButton *open = nullptr;
        QPushButton *close = nullptr;
        QLabel *time = nullptr;
    };
    // The sources, in the order of their rows.
    static constexpr int sourceCount = 5;
    std::array<Source, sourceCount> sources() const;
    // The source of a command type; all null for a type that is no source.
    Source source(int type) const;
    // The open buttons, then the close buttons.
    QList<QPushButton *> sourceButtons() const;
    QLabel *timeLabel(int type) const { return source(type).time; }
    // chk1 to chk8.
    std::array<QCheckBox *, PA_MAX_ZONES> zoneBoxes() const;

    // Initialisation, in the order on_initUI() takes the steps.
    void showZoneBoxes();
    void fillPlayCounts();
    void fillCatalogues();
    void setUpVolumeSlider();
    void fillTextMessageList();
    void resetButtons();
    void selectOwnStation();

    // Command dispatch.
    void fillCommand();
    void sendCommand(bool start);
    bool checkSelection();
    void restoreButtons();
    void lockSourceButtons();
    void setOptionWidgetsEnabled(bool on);
    // callHost() and callTextHost() skip a closed panel and return false when the
    // host closed the panel meanwhile; invokeCommand() is the call itself.
    bool callHost(const PaHostSlot &slot, PaCommand *record);
    bool callTextHost(const PaHostSlot &slot, const PAInfo &record);
    bool invokeCommand(const PaHostSlot &slot, PaCommand *record);

    // Sources and zones.
    void startSource(int type);
    void stopSource(int type);
    bool fillListenCommand(int value);
    void zoneStateChanged(int box);
    void setZoneBoxTexts();
    void sendVolume(int value);
    void reapplyHostTexts();

    // Text messages.
    void refreshTextMessageList();
    // Each returns false when the host closed the panel meanwhile.
    bool notifyTextMessageAdded(int index);
    bool notifyTextMessageModified(int index);
    bool notifyTextMessageDeleted(PAInfo record);

    // Dialogs. runModal() returns false when the panel was closed meanwhile.
    bool showNotice(const QString &text);
    bool runModal(QDialog *dialog, const std::function<void()> &run);

    bool broadcasting = false;
    Ui::MainForm *ui = nullptr;
    Logger *logger = nullptr;
    bool closed = false; // shut down; waiting only to be deleted
    // The dialogs, and the host calls and modal loops of this panel on the stack.
    DialogKeeper dialogKeeper{this};
    StationConfigBlock stationCfg;
    ZoneConfigBlock zoneCfg;
    char buttonStyle[4096];
    char activeButtonStyle[4096];
    StatusRecord status;
    SelectionMask selectionMask;
    QTimer *countdownTimer = nullptr;
    double countdownTick = 0;
    int remainingSeconds = 0;
    QTimer *clearSelectTimer = nullptr;
    bool zoneNumbersFromZero = false;
    QTimer *initTimer = nullptr;
    QTimer *buttonCloseTimer = nullptr;
    double buttonCloseStart = 0;
    int32_t hostContext;
    QTimer *uiStateTimer = nullptr;
    QPointer<StationSel> stationDialog;
    AudioConfigBlock audioCfg;
    PaCommand command;
    QByteArray stationBits;
    QStringList selectedStationNames;
    QPointer<CMyMessageDlg> messageDialog;
    QPointer<CAddInfoDlg> editorDialog;
    QList<PAInfo> textMessages;
    bool listening = false;
    PaCommand listenCommand;
};

#endif // PAPANEL_MAINFORM_H
