#include "panel/mainform.h"
#include "ui_mainform.h"

#include "dialogs/caddinfodlg.h"
#include "dialogs/cmymessagedlg.h"
#include "dialogs/stationsel.h"
#include "log/logger.h"
#include "panel/commandfields.h"
#include "plugin/hostpointers.h"
#include "util/buttonstyle.h"
#include "util/hosttext.h"
#include "util/messagefilter.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QEvent>
#include <QShowEvent>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

qint64 steadyMs()
{
    static const QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

qint64 (*&clockOverride())()
{
    static qint64 (*clock)() = nullptr;
    return clock;
}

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

} // namespace

int MainForm::lastMessageBoxResult = 0;
int MainForm::lastStationDialogResult = 0;

void MainForm::setClock(Clock clock)
{
    clockOverride() = clock;
}

qint64 MainForm::clockMs()
{
    const Clock clock = clockOverride();
    return clock ? clock() : steadyMs();
}

MainForm::MainForm(const StationConfigBlock *stations, const ZoneConfigBlock *zones,
                   const AudioConfigBlock *audio, QWidget *parent, int32_t hostContext)
    : QWidget(parent)
    , ui(new Ui::MainForm())
{
    // The three dialog pointers start null.
    lastMessageBoxResult = 0;
    lastStationDialogResult = 0;
    this->hostContext = hostContext;

    logger = new Logger("MXR63", "uidll_mxR63.log", 1);

    broadcasting = false;
    listening = false;

    // The host's blocks are copied whole; the panel never reads them again.
    // Every count of the copies lies between 0 and what exists: a count below 0
    // reads as 0, one above the records of a block as that number of records.
    std::memset(&stationCfg, 0, sizeof stationCfg);
    std::memcpy(&stationCfg, stations, sizeof stationCfg);
    stationCfg.stationCount = qBound(0, stationCfg.stationCount, int(PA_MAX_STATIONS));
    std::memset(&zoneCfg, 0, sizeof zoneCfg);
    std::memcpy(&zoneCfg, zones, sizeof zoneCfg);
    zoneCfg.zoneCount = qBound(0, zoneCfg.zoneCount, int(PA_MAX_ZONES));
    std::memset(&status, 0, sizeof status);
    std::memset(&selectionMask, 0, sizeof selectionMask);
    std::memset(&audioCfg, 0, sizeof audioCfg);
    std::memcpy(&audioCfg, audio, sizeof audioCfg);
    audioCfg.textMessageCount = qBound(0, audioCfg.textMessageCount, int(PA_MAX_TEXT_MESSAGES));
    audioCfg.preRecordCount = std::max(0, audioCfg.preRecordCount);
    audioCfg.bgMusicCount = std::max(0, audioCfg.bgMusicCount);
    std::memset(&command, 0, sizeof command);
    std::memset(&listenCommand, 0, sizeof listenCommand);

    textMessages.clear();
    for (int i = 0; i < audioCfg.textMessageCount; ++i)
        textMessages.append(audioCfg.textMessages[i]);

    ButtonStyle::button(ButtonStyle::normalColour, buttonStyle, sizeof buttonStyle);
    ButtonStyle::button(ButtonStyle::activeColour, activeButtonStyle, sizeof activeButtonStyle);

    {
        // These slots are connected by hand; their names look like those the
        // binding by name takes for itself, and it would warn about each.
        const MessageFilter quiet(
                {MessageFilter::unmatchedSlot("on_timeout_clearSelect()"),
                 MessageFilter::unmatchedSlot("on_staSelected_slot(QByteArray,QStringList)"),
                 MessageFilter::unmatchedSlot("on_slider_clicked(int)"),
                 MessageFilter::unmatchedSlot("on_messagebox_clicked_slot(int)"),
                 MessageFilter::unmatchedSlot("on_stationSel_clicked_slot(int)"),
                 MessageFilter::unmatchedSlot("on_addInfo_slot(PAInfo&)"),
                 MessageFilter::unmatchedSlot("on_modifyInfo_slot(PAInfo&)")});
        ui->setupUi(this);
    }
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);

    countdownTimer =
            panelTimer(this, "countdownTimer", 100, TimerRun::Repeating, &MainForm::on_timeout);
    buttonCloseTimer = panelTimer(this, "buttonCloseTimer", 100, TimerRun::Repeating,
                                  &MainForm::on_timerBtnClose);
    clearSelectTimer = panelTimer(this, "clearSelectTimer", 10000, TimerRun::SingleShot,
                                  &MainForm::on_timeout_clearSelect);
    for (QCheckBox *box : zoneBoxes())
        box->hide();
    // initTimer is started with its delay on every show.
    initTimer = panelTimer(this, "initTimer", 0, TimerRun::SingleShot, &MainForm::on_initUI);
    uiStateTimer = panelTimer(this, "uiStateTimer", std::max(0, stationCfg.uiRefreshMs),
                              TimerRun::Repeating, &MainForm::on_timerUpdateUiState);

    connect(ui->horizSliderVolume, &MySlider::sliderClicked, this, &MainForm::on_slider_clicked);
}

MainForm::~MainForm()
{
    shutDown();
    // The station dialog goes before the rest of the panel.
    dialogKeeper.release(stationDialog.data());
    stationDialog = nullptr;

    delete logger;
    logger = nullptr;
    lastMessageBoxResult = 0;
    lastStationDialogResult = 0;

    delete ui;
}

void MainForm::shutDown()
{
    if (closed)
        return;
    // Closed first: whatever the host does inside the stops below reaches a
    // panel that does nothing any more.
    closed = true;
    countdownTimer->stop();
    buttonCloseTimer->stop();
    uiStateTimer->stop();
    initTimer->stop();
    const bool wasListening = listening;
    const bool wasBroadcasting = broadcasting;
    listening = false;
    broadcasting = false;

    // The host learns first that monitoring and then that the source stopped.
    bool alive = true;
    if (wasListening) {
        listenCommand.type = PA_CMD_MONITOR;
        listenCommand.value = 0;
        alive = invokeCommand(stationCfg.stopCommand, &listenCommand);
    }
    if (alive && wasBroadcasting) {
        command.value = 0;
        alive = invokeCommand(stationCfg.stopCommand, &command);
    }
    if (!alive)
        return;

    // Open dialogs close without an answer; their modal loops end.
    if (!messageDialog.isNull())
        emit closeMessageDlgSignal();
    if (!stationDialog.isNull())
        emit closeStationSelDlgSignal();
    if (!editorDialog.isNull())
        emit closeAddinfoDlgSignal();
    dialogKeeper.rejectRunning();
}

void MainForm::deleteWhenIdle()
{
    dialogKeeper.deleteOwnerWhenIdle();
}

void MainForm::setStatus(const StatusRecord *record)
{
    if (record)
        std::memcpy(&status, record, sizeof status);
}

void MainForm::showEvent(QShowEvent *event)
{
    if (!closed)
        initTimer->start(10);
    QWidget::showEvent(event);
}

void MainForm::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange && ui->grpbStaSel) {
        ui->retranslateUi(this);
        reapplyHostTexts();
    }
}

void MainForm::reapplyHostTexts()
{
    // The form's texts in the new language put the zone boxes' defaults back;
    // the configured zones show their own names again. The station names, the
    // volume, the countdown and the message text are not texts of the form's
    // translation, so a language change leaves them as they are.
    setZoneBoxTexts();
}

void MainForm::on_initUI()
{
    if (closed)
        return;
    showZoneBoxes();
    fillPlayCounts();
    fillCatalogues();
    setUpVolumeSlider();
    fillTextMessageList();
    resetButtons();

    // While a source or monitoring is on, a later show keeps the chosen
    // stations: its stop goes to the stations of its start and is never
    // refused for want of a station.
    if (!broadcasting && !listening)
        selectOwnStation();

    uiStateTimer->start();
    if (!listening)
        std::memset(&listenCommand, 0, sizeof listenCommand);
}

// The boxes of the configured zones (at most eight: the constructor keeps the
// count within them) carry the zones' names.
void MainForm::setZoneBoxTexts()
{
    const std::array<QCheckBox *, PA_MAX_ZONES> boxes = zoneBoxes();
    for (int k = 0; k < zoneCfg.zoneCount; ++k)
        boxes[k]->setText(HostText::decode(zoneCfg.zones[k].name, sizeof zoneCfg.zones[k].name));
}

void MainForm::showZoneBoxes()
{
    // The first zone's number decides whether they count from 0.
    zoneNumbersFromZero = zoneCfg.zoneCount > 0 && zoneCfg.zones[0].zoneNo == 0;
    setZoneBoxTexts();
    const std::array<QCheckBox *, PA_MAX_ZONES> boxes = zoneBoxes();
    for (int k = 0; k < zoneCfg.zoneCount; ++k)
        boxes[k]->show();
}

void MainForm::fillPlayCounts()
{
    ui->cbxBroadcastNum->clear();
    for (int i = 0; i < 20; ++i)
        ui->cbxBroadcastNum->insertItem(i, QString::number(i + 1));
    ui->cbxBroadcastNum->setCurrentIndex(0);
}

void MainForm::fillCatalogues()
{
    const auto fill = [](QComboBox *box, const PaHostSlot &slot, int count) {
        box->clear();
        const AudioItem *items = HostPointers::items(slot);
        for (int i = 0; items && i < count; ++i)
            box->insertItem(i, HostText::decode(items[i].name, sizeof items[i].name));
        box->setCurrentIndex(0);
    };
    fill(ui->cbxPreRecord, audioCfg.preRecordItems, audioCfg.preRecordCount);
    fill(ui->cbxBGMusic, audioCfg.bgMusicItems, audioCfg.bgMusicCount);
}

void MainForm::setUpVolumeSlider()
{
    ui->horizSliderVolume->setOrientation(Qt::Horizontal);
    ui->horizSliderVolume->setMinimum(0);
    ui->horizSliderVolume->setMaximum(100);
    ui->horizSliderVolume->setValue(60);
    ui->horizSliderVolume->setSingleStep(1);
    ui->horizSliderVolume->setFixedHeight(22);
}

void MainForm::fillTextMessageList()
{
    ui->lwBroadcastText->clear();
    for (const PAInfo &info : qAsConst(textMessages))
        ui->lwBroadcastText->addItem(HostText::decode(info.title, sizeof info.title));
    if (!textMessages.isEmpty()) {
        const PAInfo &first = textMessages.first();
        ui->teInformationEdit->setText(HostText::decode(first.content, sizeof first.content));
    }
    ui->lwBroadcastText->setCurrentRow(0);
    ui->teInformationEdit->setTextColor(Qt::black);
}

void MainForm::resetButtons()
{
    // Monitoring that is on (a later show) stays on: its start button stays
    // locked and yellow, and its record is kept for its stop.
    const QString normal = QString::fromLatin1(buttonStyle);
    for (QPushButton *button :
         {ui->btnSelectRegionAll, ui->btnClearSelect, ui->btnSelectStation, ui->btnCloseListen})
        button->setStyleSheet(normal);
    if (!listening)
        ui->btnOpenListen->setStyleSheet(normal);
    ui->btnOpenListen->setEnabled(!listening);
    ui->btnCloseListen->setEnabled(true);

    // A source that is on (a later show) keeps its locked buttons, its
    // disabled option widgets and its time label: only its own stop is offered.
    if (!broadcasting)
        restoreButtons();
    const QLabel *running = broadcasting ? timeLabel(command.type) : nullptr;
    ui->lbListenTime->hide();
    for (const Source &row : sources()) {
        if (row.time != running)
            row.time->hide();
    }
}

// No station chosen, or, for a panel fixed to its own station, that station.
void MainForm::selectOwnStation()
{
    selectedStationNames.clear();

    if (audioCfg.stationLock == 1) {
        // Fixed to the panel's own station: the last station of its group.
        const QByteArray group = HostText::bytes(audioCfg.groupNo, sizeof audioCfg.groupNo);
        int own = 0;
        int ownIndex = -1;
        for (int i = stationCfg.stationCount - 1; i >= 0; --i) {
            const StationRecord &station = stationCfg.stations[i];
            if (HostText::bytes(station.groupNo, sizeof station.groupNo) == group) {
                selectedStationNames.append(HostText::decode(station.name, sizeof station.name));
                own = station.stationNo;
                ownIndex = i;
                break;
            }
        }
        if (ownIndex < 0 && stationCfg.stationCount > 0) {
            own = stationCfg.stations[0].stationNo;
            logger->logTime3("[initUI] The GroupNO:[%s] matching the profile was not found !",
                             group.constData());
        } else if (ownIndex >= 0 && own < 1) {
            // No station number: the first station's number stands in for it.
            const int first = stationCfg.stations[0].stationNo;
            logger->logTime3("[initUI] The GroupNO:[%s] matching the profile has the station "
                             "number %d, below 1: the first station's number %d is taken !",
                             group.constData(), own, first);
            own = first;
        } else if (ownIndex >= 0 && own > PA_MAX_STATION_NO) {
            // Found, but a command cannot address it: it must not turn into
            // another station, so the panel has no station bit at all and
            // refuses every command (checkSelection()).
            logger->logTime3("[initUI] The GroupNO:[%s] matching the profile has the station "
                             "number %d, above %d, the highest a command can carry: no station "
                             "is selectable !",
                             group.constData(), own, PA_MAX_STATION_NO);
            own = 0;
        }
        stationBits = CommandFields::ownStationBits(own);
        ui->lbStationName->setText(selectedStationNames.isEmpty() ? QString()
                                                                  : selectedStationNames.first());
        ui->btnSelectStation->setEnabled(false);
    }
}

// ---------------------------------------------------------------------------
// Command dispatch

void MainForm::fillCommand()
{
    command.marker = 1;
    bool ok = false;
    const int count = ui->cbxBroadcastNum->currentText().toInt(&ok, 10);
    command.playCount = ok ? count : 0;
    command.reserved20 = 0;

    HostText::write(ui->teInformationEdit->toPlainText(), command.text, sizeof command.text);

    const std::array<QCheckBox *, PA_MAX_ZONES> boxes = zoneBoxes();
    int zoneBits = 0;
    for (int k = 0; k < PA_MAX_ZONES; ++k) {
        if (boxes[k]->isVisible() && boxes[k]->isChecked())
            zoneBits |= 1 << k;
    }
    command.zoneBits = zoneBits;

    CommandFields::setStationHex(command, stationBits);
}

bool MainForm::callHost(const PaHostSlot &slot, PaCommand *record)
{
    if (closed)
        return false;
    // The host may close the panel from inside its callback.
    const DialogKeeper::Frame busy(dialogKeeper);
    return invokeCommand(slot, record) && !closed;
}

// Every command the host receives goes through here, the last stops of a
// closing panel too. A function the host left null is skipped. False when the
// host deleted the panel meanwhile.
bool MainForm::invokeCommand(const PaHostSlot &slot, PaCommand *record)
{
    CommandCallback callback = HostPointers::command(slot);
    if (!callback)
        return true;
    QPointer<MainForm> self(this);
    callback(selectionMask.bytes, record, hostContext);
    return !self.isNull();
}

bool MainForm::callTextHost(const PaHostSlot &slot, const PAInfo &record)
{
    if (closed)
        return false;
    TextMessageCallback callback = HostPointers::textMessage(slot);
    if (!callback)
        return true;
    QPointer<MainForm> self(this);
    {
        const DialogKeeper::Frame busy(dialogKeeper);
        callback(record, hostContext);
    }
    return self && !closed;
}

void MainForm::sendCommand(bool start)
{
    fillCommand();
    if (start) {
        if (!callHost(stationCfg.startCommand, &command))
            return;
        remainingSeconds = stationCfg.broadcastSeconds;
        if (QLabel *label = timeLabel(command.type)) {
            label->show();
            label->setText(QStringLiteral("%1s").arg(remainingSeconds));
        }
        if (command.type != PA_CMD_VOLUME) {
            const double now = double(clockMs());
            countdownTick = now;
            countdownTimer->start();
            buttonCloseStart = now;
            buttonCloseTimer->start();
        }
        return;
    }

    countdownTimer->stop();
    lockSourceButtons();
    if (!checkSelection())
        return;
    broadcasting = false;
    for (const Source &row : sources())
        row.time->hide();
    restoreButtons();
    callHost(stationCfg.stopCommand, &command);
}

bool MainForm::checkSelection()
{
    // A panel fixed to a station that no station bit can stand for has no
    // station to send to, though it shows its name.
    const bool unaddressable = audioCfg.stationLock == 1 && !stationBits.contains('1');
    if (selectedStationNames.isEmpty() || unaddressable) {
        showNotice(tr("未选择车站！请先选择车站。"));
        return false;
    }
    const std::array<QCheckBox *, PA_MAX_ZONES> boxes = zoneBoxes();
    if (std::none_of(boxes.begin(), boxes.end(),
                     [](const QCheckBox *box) { return box->isChecked(); })) {
        showNotice(tr("未选择区域！请先选择区域。"));
        return false;
    }
    return true;
}

std::array<MainForm::Source, MainForm::sourceCount> MainForm::sources() const
{
    return {{{PA_CMD_FIRE_ALARM, ui->btnOpenFAS, ui->btnCloseFAS, ui->lbFASTime},
             {PA_CMD_MICROPHONE, ui->btnOpenMicrophone, ui->btnCloseMicrophone,
              ui->lbMicrophoneTime},
             {PA_CMD_PRE_RECORD, ui->btnOpenPreRecord, ui->btnClosePreRecord, ui->lbPreRecordTime},
             {PA_CMD_BG_MUSIC, ui->btnOpenBGMusic, ui->btnCloseBGMusic, ui->lbBGMusicTime},
             {PA_CMD_TEXT, ui->btnOpenInformation, ui->btnCloseInformation,
              ui->lbInformationTime}}};
}

MainForm::Source MainForm::source(int type) const
{
    for (const Source &row : sources()) {
        if (row.type == type)
            return row;
    }
    return Source();
}

QList<QPushButton *> MainForm::sourceButtons() const
{
    QList<QPushButton *> buttons;
    const std::array<Source, sourceCount> rows = sources();
    for (const Source &row : rows)
        buttons.append(row.open);
    for (const Source &row : rows)
        buttons.append(row.close);
    return buttons;
}

std::array<QCheckBox *, PA_MAX_ZONES> MainForm::zoneBoxes() const
{
    return {ui->chk1, ui->chk2, ui->chk3, ui->chk4, ui->chk5, ui->chk6, ui->chk7, ui->chk8};
}

void MainForm::restoreButtons()
{
    const QString normal = QString::fromLatin1(buttonStyle);
    const QList<QPushButton *> buttons = sourceButtons();
    for (QPushButton *button : buttons)
        button->setStyleSheet(normal);
    for (QPushButton *button : {ui->btnAddInfo, ui->btnModifyInfo, ui->btnDelectInfo})
        button->setStyleSheet(normal);
    for (QPushButton *button : buttons)
        button->setEnabled(true);
    setOptionWidgetsEnabled(true);
}

void MainForm::lockSourceButtons()
{
    for (QPushButton *button : sourceButtons())
        button->setEnabled(false);
    if (QPushButton *button = source(command.type).close)
        button->setEnabled(true);
}

void MainForm::setOptionWidgetsEnabled(bool on)
{
    for (QWidget *widget : std::initializer_list<QWidget *>{
                 ui->cbxBroadcastNum, ui->cbxPreRecord, ui->cbxBGMusic, ui->lwBroadcastText,
                 ui->teInformationEdit, ui->btnAddInfo, ui->btnModifyInfo, ui->btnDelectInfo,
                 ui->horizSliderVolume})
        widget->setEnabled(on);
}

// ---------------------------------------------------------------------------
// Countdown and timers

void MainForm::on_timeout()
{
    if (closed)
        return;
    const double now = double(clockMs());
    if (now - countdownTick < 1000)
        return;
    countdownTick = now;
    // A count that starts at the lowest int stays there rather than wrapping
    // round to the highest; it is below 1 all the same and stops the source.
    if (remainingSeconds > std::numeric_limits<int>::min())
        --remainingSeconds;
    if (QLabel *label = timeLabel(command.type))
        label->setText(QStringLiteral("%1s").arg(remainingSeconds));
    if (remainingSeconds > 0)
        return;
    command.value = 0;
    sendCommand(false);
}

void MainForm::on_timerBtnClose()
{
    const double now = double(clockMs());
    if (now - buttonCloseStart >= double(stationCfg.buttonCloseSeconds) * 1000.0)
        buttonCloseTimer->stop();
}

void MainForm::on_timerUpdateUiState() { }

void MainForm::on_timeout_clearSelect()
{
    setAllZonesChecked(false);
    repaint();
}

void MainForm::setAllZonesChecked(bool checked)
{
    for (QCheckBox *box : zoneBoxes())
        box->setChecked(checked);
}

// ---------------------------------------------------------------------------
// Dialogs

bool MainForm::runModal(QDialog *dialog, const std::function<void()> &run)
{
    // Nothing of a panel deleted while the dialog ran may be read.
    return dialogKeeper.runModal(dialog, run) && !closed;
}

bool MainForm::showNotice(const QString &text)
{
    if (closed)
        return false;
    const QPoint pos = QCursor::pos();
    auto *dialog = new CMyMessageDlg(&pos, this, QStringLiteral("PA"), text);
    dialogKeeper.keep(messageDialog, dialog);
    connect(dialog, &CMyMessageDlg::btnClickedSignal, this, &MainForm::on_messagebox_clicked_slot,
            Qt::DirectConnection);
    return runModal(dialog, [dialog] { dialog->showInformation(); });
}

void MainForm::on_messagebox_clicked_slot(int nDlgRet)
{
    lastMessageBoxResult = nDlgRet;
}

void MainForm::on_stationSel_clicked_slot(int nDlgRet)
{
    lastStationDialogResult = nDlgRet;
}

// ---------------------------------------------------------------------------
// Stations and zones

void MainForm::on_btnSelectStation_clicked()
{
    if (closed)
        return;
    const QPoint pos = QCursor::pos();
    auto *dialog = new StationSel(&stationCfg, &pos, this);
    dialogKeeper.keep(stationDialog, dialog);
    connect(dialog, &StationSel::staSelected, this, &MainForm::on_staSelected_slot,
            Qt::DirectConnection);
    connect(dialog, &StationSel::btnClickedSignal, this, &MainForm::on_stationSel_clicked_slot,
            Qt::DirectConnection);
    runModal(dialog, [dialog] { dialog->exec(); });
}

void MainForm::on_staSelected_slot(QByteArray bits, QStringList names)
{
    stationBits = bits;
    selectedStationNames = names;
    QString text;
    for (int i = names.size() - 1; i >= 0; --i) {
        text += names.at(i);
        if (i != 0)
            text += QStringLiteral(", ");
    }
    ui->lbStationName->setText(names.isEmpty() ? QString() : text);
}

void MainForm::on_btnSelectRegionAll_clicked()
{
    ui->btnSelectRegionAll->setStyleSheet(QString::fromLatin1(activeButtonStyle));
    setAllZonesChecked(true);
}

void MainForm::on_btnClearSelect_clicked()
{
    ui->btnSelectRegionAll->setStyleSheet(QString::fromLatin1(buttonStyle));
    setAllZonesChecked(false);
}

void MainForm::zoneStateChanged(int box)
{
    // Box 1 to 8; a zone number outside the eight bits changes none.
    const int bit = CommandFields::zoneBit(zoneCfg.zones[box - 1].zoneNo, zoneNumbersFromZero);
    unsigned char &zones = selectionMask.bytes[PA_SELECTION_MASK_ZONE_BYTE];
    zones = CommandFields::withZoneBit(zones, bit, zoneBoxes()[size_t(box - 1)]->isChecked());
}

// ---------------------------------------------------------------------------
// Sources and monitoring

void MainForm::startSource(int type)
{
    const Source row = source(type);
    if (closed || !row.open)
        return;
    if (broadcasting)
        return;
    if (!checkSelection())
        return;

    int value = 1;
    if (type == PA_CMD_PRE_RECORD || type == PA_CMD_BG_MUSIC) {
        const bool pre = type == PA_CMD_PRE_RECORD;
        const int count = pre ? audioCfg.preRecordCount : audioCfg.bgMusicCount;
        const AudioItem *items =
                HostPointers::items(pre ? audioCfg.preRecordItems : audioCfg.bgMusicItems);
        const int index = (pre ? ui->cbxPreRecord : ui->cbxBGMusic)->currentIndex();
        if (count <= 0 || !items || index < 0 || index >= count)
            return;
        value = items[index].id;
    } else if (type == PA_CMD_FIRE_ALARM) {
        value = PA_FIRE_ALARM_VALUE;
    }

    command.type = type;
    command.value = value;
    // The source is on before the host hears of it: a host that closes the
    // panel from inside its start callback gets the stop for it.
    row.open->setStyleSheet(QString::fromLatin1(ButtonStyle::yellowDisabledStyle));
    broadcasting = true;
    row.open->setEnabled(false);
    setOptionWidgetsEnabled(false);
    for (QPushButton *button : sourceButtons()) {
        if (button != row.open && button != row.close)
            button->setEnabled(false);
    }
    sendCommand(true);
}

void MainForm::stopSource(int type)
{
    // Only the source that is on can be stopped.
    QPushButton *const openButton = source(type).open;
    if (closed || !broadcasting || command.type != type || !openButton)
        return;
    QPointer<MainForm> self(this);
    if (!checkSelection())
        return;
    command.type = type;
    command.value = 0;
    sendCommand(false);
    if (!self || closed || broadcasting)
        return;

    openButton->setStyleSheet(QString::fromLatin1(buttonStyle));
    broadcasting = false;
    openButton->setEnabled(true);
    restoreButtons();
    for (QPushButton *button : sourceButtons())
        button->setEnabled(true);
}

// The monitoring record for a start (value 1) or a stop (value 0): the record of
// the current selection with the monitoring type. False when the selection
// check refused it.
bool MainForm::fillListenCommand(int value)
{
    if (!checkSelection())
        return false;
    fillCommand();
    listenCommand = command;
    listenCommand.type = PA_CMD_MONITOR;
    listenCommand.value = value;
    return true;
}

void MainForm::on_btnOpenListen_clicked()
{
    if (closed)
        return;
    if (!fillListenCommand(1))
        return;
    // On before the host hears of it, as a source is.
    ui->btnOpenListen->setStyleSheet(QString::fromLatin1(ButtonStyle::yellowDisabledStyle));
    listening = true;
    ui->btnOpenListen->setEnabled(false);
    callHost(stationCfg.startCommand, &listenCommand);
}

void MainForm::on_btnCloseListen_clicked()
{
    if (closed)
        return;
    if (!listening)
        return;
    if (!fillListenCommand(0))
        return;
    // Off before the host hears of it: a host that closes the panel from
    // inside its stop callback gets no second stop.
    ui->btnOpenListen->setStyleSheet(QString::fromLatin1(buttonStyle));
    listening = false;
    ui->btnOpenListen->setEnabled(true);
    callHost(stationCfg.stopCommand, &listenCommand);
}

// ---------------------------------------------------------------------------
// Volume

void MainForm::on_horizSliderVolume_valueChanged(int value)
{
    ui->lbVolume->setText(QStringLiteral("%1%").arg(value));
}

void MainForm::on_horizSliderVolume_sliderReleased()
{
    const int value = ui->horizSliderVolume->value();
    ui->lbVolume->setText(QStringLiteral("%1%").arg(value));
    sendVolume(value);
}

void MainForm::on_slider_clicked(int value)
{
    sendVolume(value);
}

void MainForm::sendVolume(int value)
{
    if (closed)
        return;
    if (broadcasting)
        return;
    if (!checkSelection())
        return;
    command.type = PA_CMD_VOLUME;
    command.value = value;
    sendCommand(true);
}

// ---------------------------------------------------------------------------
// Text messages

void MainForm::refreshTextMessageList()
{
    ui->lwBroadcastText->clear();
    QStringList titles;
    for (int i = 0; i < textMessages.size(); ++i) {
        const PAInfo &info = textMessages.at(i);
        titles.append(HostText::decode(info.title, sizeof info.title));
        if (i == 0)
            ui->teInformationEdit->setText(HostText::decode(info.content, sizeof info.content));
    }
    ui->lwBroadcastText->addItems(titles);
    ui->lwBroadcastText->setCurrentRow(0);
}

void MainForm::on_lwBroadcastText_currentRowChanged(int currentRow)
{
    if (broadcasting)
        return;
    if (currentRow < 0)
        currentRow = 0;
    ui->teInformationEdit->clear();
    if (textMessages.isEmpty() || currentRow >= textMessages.size())
        return;
    const PAInfo &info = textMessages.at(currentRow);
    ui->teInformationEdit->setText(HostText::decode(info.content, sizeof info.content));
}

bool MainForm::isIdFree(int candidate, const QList<int> &sortedIds)
{
    for (int i = 0; i < sortedIds.size(); ++i) {
        const int value = sortedIds.at(i);
        if (candidate < value)
            return true;
        if (i + 1 >= candidate)
            return false;
    }
    return true;
}

void MainForm::on_btnAddInfo_clicked()
{
    if (closed)
        return;
    const QPoint pos = QCursor::pos();
    PAInfo record;
    std::memset(&record, 0, sizeof record);
    auto *dialog = new CAddInfoDlg(record, &pos, 0, this);
    dialogKeeper.keep(editorDialog, dialog);
    connect(dialog, &CAddInfoDlg::addInfo, this, &MainForm::on_addInfo_slot, Qt::DirectConnection);
    runModal(dialog, [dialog] { dialog->exec(); });
}

void MainForm::on_addInfo_slot(PAInfo &info)
{
    if (closed)
        return;
    QList<int> ids;
    for (const PAInfo &entry : qAsConst(textMessages))
        ids.append(entry.id);
    if (ids.size() > 1)
        std::sort(ids.begin(), ids.end());
    int id = 0;
    for (int candidate = 1; candidate <= 999; ++candidate) {
        if (isIdFree(candidate, ids)) {
            id = candidate;
            break;
        }
    }
    info.id = id;
    textMessages.append(info);
    refreshTextMessageList();
    notifyTextMessageAdded(textMessages.size() - 1);
}

void MainForm::on_btnModifyInfo_clicked()
{
    if (closed)
        return;
    if (textMessages.isEmpty())
        return;
    const int row = ui->lwBroadcastText->currentRow();
    if (row < 0 || row >= textMessages.size())
        return;
    const QPoint pos = QCursor::pos();
    const PAInfo record = textMessages.at(row);
    auto *dialog = new CAddInfoDlg(record, &pos, 1, this);
    dialogKeeper.keep(editorDialog, dialog);
    connect(dialog, &CAddInfoDlg::modifyInfo, this, &MainForm::on_modifyInfo_slot,
            Qt::DirectConnection);
    runModal(dialog, [dialog] { dialog->exec(); });
}

void MainForm::on_modifyInfo_slot(PAInfo &info)
{
    if (closed)
        return;
    for (int i = 0; i < textMessages.size(); ++i) {
        PAInfo &entry = textMessages[i];
        if (entry.id != info.id)
            continue;
        CommandFields::copyTextField(entry.title, info.title, int(sizeof entry.title));
        CommandFields::copyTextField(entry.content, info.content, int(sizeof entry.content));
        if (!notifyTextMessageModified(i))
            return;
        break;
    }
    refreshTextMessageList();
}

void MainForm::on_btnDelectInfo_clicked()
{
    if (closed)
        return;
    if (textMessages.isEmpty())
        return;
    const QPoint pos = QCursor::pos();
    auto *dialog =
            new CMyMessageDlg(&pos, this, QStringLiteral("PA"), tr("是否确定删除此文本播报信息?"));
    dialogKeeper.keep(messageDialog, dialog);
    connect(dialog, &CMyMessageDlg::btnClickedSignal, this, &MainForm::on_messagebox_clicked_slot,
            Qt::DirectConnection);
    // Only an answer of this dialog counts, not one left over from an earlier one.
    lastMessageBoxResult = 0;
    if (!runModal(dialog, [dialog] { dialog->showQuestion(); }))
        return;
    if (lastMessageBoxResult == 0)
        return;

    const int row = ui->lwBroadcastText->currentRow();
    if (row < 0 || row >= textMessages.size())
        return;
    const PAInfo copy = textMessages.at(row);
    if (!notifyTextMessageDeleted(copy))
        return;
    for (int i = 0; i < textMessages.size(); ++i) {
        if (textMessages.at(i).id == copy.id) {
            textMessages.removeAt(i);
            break;
        }
    }
    refreshTextMessageList();
}

bool MainForm::notifyTextMessageAdded(int index)
{
    return callTextHost(stationCfg.textMessageAdded, textMessages.at(index));
}

bool MainForm::notifyTextMessageModified(int index)
{
    return callTextHost(stationCfg.textMessageModified, textMessages.at(index));
}

bool MainForm::notifyTextMessageDeleted(PAInfo record)
{
    return callTextHost(stationCfg.textMessageDeleted, record);
}
