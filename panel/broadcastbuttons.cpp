#include "panel/broadcastbuttons.h"
#include "ui_mainform.h"

#include "core/sessionstate.h"
#include "util/buttonstyle.h"

namespace {

QString secondsText(int seconds)
{
    return QStringLiteral("%1s").arg(seconds);
}

// The normal style fills the whole button in every state (no border, no
// rounded corners, opaque colours), so the button paints every pixel itself
// and nothing beneath it needs painting first. A press repaints the button at
// once, twice before its click reaches the host: with the panel's widgets
// beneath it painted as well, that cost more than the rest of the click.
// The yellow style leaves an enabled button to the widget style, which may
// not fill its corners.
void setNormalStyle(QPushButton *button, const QString &style)
{
    button->setStyleSheet(style);
    button->setAttribute(Qt::WA_OpaquePaintEvent, true);
}

void setYellowStyle(QPushButton *button)
{
    button->setStyleSheet(QString::fromLatin1(ButtonStyle::yellowDisabledStyle));
    button->setAttribute(Qt::WA_OpaquePaintEvent, false);
}

} // namespace

BroadcastButtons::BroadcastButtons(Ui::MainForm *ui, const QString &normalStyle)
    : ui(ui)
    , normalStyle(normalStyle)
{ }

std::array<BroadcastButtons::Source, BroadcastButtons::count> BroadcastButtons::sources() const
{
    return {{{PA_CMD_FIRE_ALARM, ui->btnOpenFAS, ui->btnCloseFAS, ui->lbFASTime},
             {PA_CMD_MICROPHONE, ui->btnOpenMicrophone, ui->btnCloseMicrophone,
              ui->lbMicrophoneTime},
             {PA_CMD_PRE_RECORD, ui->btnOpenPreRecord, ui->btnClosePreRecord, ui->lbPreRecordTime},
             {PA_CMD_BG_MUSIC, ui->btnOpenBGMusic, ui->btnCloseBGMusic, ui->lbBGMusicTime},
             {PA_CMD_TEXT, ui->btnOpenInformation, ui->btnCloseInformation,
              ui->lbInformationTime}}};
}

BroadcastButtons::Source BroadcastButtons::source(int type) const
{
    for (const Source &row : sources()) {
        if (row.type == type)
            return row;
    }
    return Source();
}

QList<QPushButton *> BroadcastButtons::sourceButtons() const
{
    QList<QPushButton *> buttons;
    const std::array<Source, count> rows = sources();
    for (const Source &row : rows)
        buttons.append(row.open);
    for (const Source &row : rows)
        buttons.append(row.close);
    return buttons;
}

void BroadcastButtons::restoreButtons()
{
    const QList<QPushButton *> buttons = sourceButtons();
    for (QPushButton *button : buttons)
        setNormalStyle(button, normalStyle);
    for (QPushButton *button : {ui->btnAddInfo, ui->btnModifyInfo, ui->btnDelectInfo})
        setNormalStyle(button, normalStyle);
    for (QPushButton *button : buttons)
        button->setEnabled(true);
    setOptionWidgetsEnabled(true);
}

void BroadcastButtons::lockSourceButtons(int type)
{
    for (QPushButton *button : sourceButtons())
        button->setEnabled(false);
    if (QPushButton *button = source(type).close)
        button->setEnabled(true);
}

void BroadcastButtons::setOptionWidgetsEnabled(bool on)
{
    for (QWidget *widget : std::initializer_list<QWidget *>{
                 ui->cbxBroadcastNum, ui->cbxPreRecord, ui->cbxBGMusic, ui->lwBroadcastText,
                 ui->teInformationEdit, ui->btnAddInfo, ui->btnModifyInfo, ui->btnDelectInfo,
                 ui->horizSliderVolume})
        widget->setEnabled(on);
}

void BroadcastButtons::show(const SessionState &state)
{
    // The label of the source shown as on counts down, to the step that
    // stopped it.
    if (shownSource && state.remainingSeconds != shownSeconds) {
        shownSeconds = state.remainingSeconds;
        if (QLabel *label = source(shownSource).time)
            label->setText(secondsText(shownSeconds));
    }
    const int running = state.runningSource;
    if (running != shownSource) {
        if (shownSource)
            showIdle();
        if (running)
            showSourceOn(source(running), state.remainingSeconds);
        shownSource = running;
    }

    const bool listening = state.listening;
    if (listening != shownListening) {
        if (listening)
            setYellowStyle(ui->btnOpenListen);
        else
            setNormalStyle(ui->btnOpenListen, normalStyle);
        ui->btnOpenListen->setEnabled(!listening);
        shownListening = listening;
    }
}

void BroadcastButtons::showSourceOn(const Source &row, int seconds)
{
    setYellowStyle(row.open);
    row.open->setEnabled(false);
    setOptionWidgetsEnabled(false);
    lockSourceButtons(row.type);
    shownSeconds = seconds;
    row.time->show();
    row.time->setText(secondsText(seconds));
}

void BroadcastButtons::showIdle()
{
    for (const Source &row : sources())
        row.time->hide();
    restoreButtons();
}

void BroadcastButtons::reset(const SessionState &state)
{
    // Monitoring that is on stays on: its start button stays locked and
    // yellow.
    for (QPushButton *button :
         {ui->btnSelectRegionAll, ui->btnClearSelect, ui->btnSelectStation, ui->btnCloseListen})
        setNormalStyle(button, normalStyle);
    const bool listening = state.listening;
    if (!listening)
        setNormalStyle(ui->btnOpenListen, normalStyle);
    ui->btnOpenListen->setEnabled(!listening);
    ui->btnCloseListen->setEnabled(true);
    shownListening = listening;

    // A source that is on keeps its locked buttons, its disabled option
    // widgets and its time label: only its own stop is offered. What is
    // shown follows the session also where it changed inside a host call
    // that let this run before the change was shown.
    const int running = state.runningSource;
    if (!running)
        restoreButtons();
    else if (running != shownSource)
        showSourceOn(source(running), state.remainingSeconds);
    shownSource = running;
    const QLabel *runningLabel = running ? source(running).time : nullptr;
    ui->lbListenTime->hide();
    for (const Source &row : sources()) {
        if (row.time != runningLabel)
            row.time->hide();
    }
}
