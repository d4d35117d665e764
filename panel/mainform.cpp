#include "panel/mainform.h"
#include "ui_mainform.h"

#include "dialogs/caddinfodlg.h"
#include "dialogs/cmymessagedlg.h"
#include "dialogs/stationsel.h"
#include "log/logger.h"
#include "util/buttonstyle.h"
#include "util/messagefilter.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QEvent>
#include <QShowEvent>
#include <QTimer>

#include <algorithm>
#include <cstring>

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

MainForm::Clock &clockOverride()
{
    static MainForm::Clock clock = nullptr;
    return clock;
}

PanelConfig configOf(const StationConfigBlock *stations, const ZoneConfigBlock *zones,
                     const AudioConfigBlock *audio)
{
    if (!stations || !zones || !audio)
        return PanelConfig();
    return PanelConfig(*stations, *zones, *audio);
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

void setRunning(QTimer *timer, bool running)
{
    if (running && !timer->isActive())
        timer->start();
    else if (!running && timer->isActive())
        timer->stop();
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
    , m_session(configOf(stations, zones, audio), hostContext, &MainForm::clockMs)
{
    lastMessageBoxResult = 0;
    lastStationDialogResult = 0;
    logger = new Logger("MXR63", "uidll_mxR63.log", 1);
    // The host calls count as frames of the panel: it is deleted only once
    // none of them is on the stack.
    m_session.channel().setCallHooks([this] { dialogKeeper.enter(); },
                                     [this] { dialogKeeper.leave(); });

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
    uiStateTimer = panelTimer(this, "uiStateTimer", m_session.config().refreshIntervalMs(),
                              TimerRun::Repeating, &MainForm::on_timerUpdateUiState);

    connect(ui->horizSliderVolume, &MySlider::sliderClicked, this, &MainForm::on_slider_clicked);
    forwardShownValues();
}

// What the widgets show and every record carries goes to the session as it
// changes: the play count, the catalogue entries and the message text.
void MainForm::forwardShownValues()
{
    connect(ui->cbxBroadcastNum, &QComboBox::currentTextChanged, this, [this](const QString &text) {
        bool ok = false;
        const int count = text.toInt(&ok, 10);
        m_session.setPlayCount(ok ? count : 0);
    });
    connect(ui->cbxPreRecord, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int index) { m_session.setCatalogueIndex(PanelConfig::PreRecord, index); });
    connect(ui->cbxBGMusic, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int index) { m_session.setCatalogueIndex(PanelConfig::BgMusic, index); });
    connect(ui->teInformationEdit, &QTextEdit::textChanged, this,
            [this] { m_session.setShownText(ui->teInformationEdit->toPlainText()); });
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
    if (m_session.isClosed())
        return;
    countdownTimer->stop();
    buttonCloseTimer->stop();
    uiStateTimer->stop();
    initTimer->stop();
    if (!m_session.shutDown())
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

StationSel *MainForm::currentStationDialog() const
{
    return stationDialog.data();
}

CMyMessageDlg *MainForm::currentMessageDialog() const
{
    return messageDialog.data();
}

CAddInfoDlg *MainForm::currentEditorDialog() const
{
    return editorDialog.data();
}

void MainForm::deleteWhenIdle()
{
    dialogKeeper.deleteOwnerWhenIdle();
}

void MainForm::setStatus(const StatusRecord *record)
{
    if (record)
        m_session.setStatus(*record);
}

QByteArray MainForm::statusBytes() const
{
    const StatusRecord &status = m_session.status();
    return QByteArray(reinterpret_cast<const char *>(&status), int(sizeof status));
}

void MainForm::showEvent(QShowEvent *event)
{
    m_session.setShown(true);
    if (!m_session.isClosed())
        initTimer->start(10);
    QWidget::showEvent(event);
}

void MainForm::hideEvent(QHideEvent *event)
{
    m_session.setShown(false);
    QWidget::hideEvent(event);
}

void MainForm::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange && ui->grpbStaSel) {
        ui->retranslateUi(this);
        // The form's texts in the new language put the zone boxes' defaults
        // back; the configured zones show their own names again. The station
        // names, the volume, the countdown and the message text are not texts
        // of the form's translation, so a language change leaves them as they
        // are.
        setZoneBoxTexts();
    }
}

void MainForm::on_initUI()
{
    if (m_session.isClosed())
        return;
    const BroadcastSession::OwnStationReport own = m_session.initialise();
    showZoneBoxes();
    fillPlayCounts();
    fillCatalogues();
    setUpVolumeSlider();
    fillTextMessageList();
    resetButtons();
    showOwnStation(own);
    uiStateTimer->start();
}

// The boxes of the configured zones carry the zones' names.
void MainForm::setZoneBoxTexts()
{
    const std::array<QCheckBox *, PA_MAX_ZONES> boxes = zoneBoxes();
    const QVector<PanelConfig::Zone> &zones = m_session.config().zones();
    for (int k = 0; k < zones.size(); ++k)
        boxes[size_t(k)]->setText(zones.at(k).name);
}

void MainForm::showZoneBoxes()
{
    setZoneBoxTexts();
    const std::array<QCheckBox *, PA_MAX_ZONES> boxes = zoneBoxes();
    for (int k = 0; k < m_session.config().zones().size(); ++k)
        boxes[size_t(k)]->show();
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
    const auto fill = [this](QComboBox *box, PanelConfig::Catalogue which) {
        box->clear();
        const QVector<PanelConfig::CatalogueItem> &items = m_session.config().catalogue(which);
        for (int i = 0; i < items.size(); ++i)
            box->insertItem(i, items.at(i).name);
        box->setCurrentIndex(0);
    };
    fill(ui->cbxPreRecord, PanelConfig::PreRecord);
    fill(ui->cbxBGMusic, PanelConfig::BgMusic);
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
    const TextMessages &messages = m_session.messages();
    ui->lwBroadcastText->clear();
    for (int i = 0; i < messages.size(); ++i)
        ui->lwBroadcastText->addItem(messages.title(i));
    if (!messages.isEmpty())
        ui->teInformationEdit->setText(messages.content(0));
    ui->lwBroadcastText->setCurrentRow(0);
    ui->teInformationEdit->setTextColor(Qt::black);
}

void MainForm::resetButtons()
{
    // Monitoring that is on (a later show) stays on: its start button stays
    // locked and yellow.
    const QString normal = QString::fromLatin1(buttonStyle);
    for (QPushButton *button :
         {ui->btnSelectRegionAll, ui->btnClearSelect, ui->btnSelectStation, ui->btnCloseListen})
        button->setStyleSheet(normal);
    const bool listening = m_session.isListening();
    if (!listening)
        ui->btnOpenListen->setStyleSheet(normal);
    ui->btnOpenListen->setEnabled(!listening);
    ui->btnCloseListen->setEnabled(true);
    shownListening = listening;

    // A source that is on (a later show) keeps its locked buttons, its
    // disabled option widgets and its time label: only its own stop is offered.
    const int running = m_session.runningSource();
    if (!running)
        restoreButtons();
    const QLabel *runningLabel = running ? timeLabel(running) : nullptr;
    ui->lbListenTime->hide();
    for (const Source &row : sources()) {
        if (row.time != runningLabel)
            row.time->hide();
    }
}

void MainForm::showOwnStation(const BroadcastSession::OwnStationReport &own)
{
    using Own = BroadcastSession::OwnStation;
    if (own.kind == Own::Free)
        return;
    const QByteArray &group = m_session.config().groupNo();
    switch (own.kind) {
    case Own::NotFound:
        logger->logTime3("[initUI] The GroupNO:[%s] matching the profile was not found !",
                         group.constData());
        break;
    case Own::NumberBelowOne:
        logger->logTime3("[initUI] The GroupNO:[%s] matching the profile has the station "
                         "number %d, below 1: the first station's number %d is taken !",
                         group.constData(), own.number, own.taken);
        break;
    case Own::NumberTooHigh:
        logger->logTime3("[initUI] The GroupNO:[%s] matching the profile has the station "
                         "number %d, above %d, the highest a command can carry: no station "
                         "is selectable !",
                         group.constData(), own.number, PA_MAX_STATION_NO);
        break;
    default:
        break;
    }
    const QStringList &names = m_session.selectedStationNames();
    ui->lbStationName->setText(names.isEmpty() ? QString() : names.first());
    ui->btnSelectStation->setEnabled(false);
}

// ---------------------------------------------------------------------------
// Command dispatch

void MainForm::fillCommand()
{
    m_session.fillCommand();
}

void MainForm::sendCommand(bool start)
{
    showOutcome(m_session.sendCommand(start));
}

bool MainForm::checkSelection()
{
    const Outcome selection = m_session.checkSelection();
    if (!BroadcastSession::isRefusal(selection))
        return true;
    showOutcome(selection);
    return false;
}

bool MainForm::showOutcome(Outcome outcome)
{
    if (!BroadcastSession::isLive(outcome) || m_session.isClosed())
        return false;
    showSessionState();
    if (outcome == Outcome::NoStation)
        return showNotice(tr("未选择车站！请先选择车站。"));
    if (outcome == Outcome::NoZone)
        return showNotice(tr("未选择区域！请先选择区域。"));
    return true;
}

void MainForm::showSessionState()
{
    // The label of the source shown as on counts down, to the step that
    // stopped it.
    if (shownSource && m_session.remainingSeconds() != shownSeconds) {
        shownSeconds = m_session.remainingSeconds();
        if (QLabel *label = timeLabel(shownSource))
            label->setText(QStringLiteral("%1s").arg(shownSeconds));
    }
    const int running = m_session.runningSource();
    if (running != shownSource) {
        if (shownSource)
            showSourcesIdle();
        if (running)
            showSourceOn(source(running));
        shownSource = running;
    }

    const bool listening = m_session.isListening();
    if (listening != shownListening) {
        ui->btnOpenListen->setStyleSheet(
                QString::fromLatin1(listening ? ButtonStyle::yellowDisabledStyle : buttonStyle));
        ui->btnOpenListen->setEnabled(!listening);
        shownListening = listening;
    }

    setRunning(countdownTimer, m_session.isCountdownRunning());
    setRunning(buttonCloseTimer, m_session.isButtonCloseRunning());
}

void MainForm::showSourceOn(const Source &row)
{
    row.open->setStyleSheet(QString::fromLatin1(ButtonStyle::yellowDisabledStyle));
    row.open->setEnabled(false);
    setOptionWidgetsEnabled(false);
    lockSourceButtons();
    shownSeconds = m_session.remainingSeconds();
    row.time->show();
    row.time->setText(QStringLiteral("%1s").arg(shownSeconds));
}

void MainForm::showSourcesIdle()
{
    for (const Source &row : sources())
        row.time->hide();
    restoreButtons();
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
    if (QPushButton *button = source(m_session.command().type).close)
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
    showOutcome(m_session.tick());
}

void MainForm::on_timerBtnClose()
{
    m_session.tickButtonClose();
    setRunning(buttonCloseTimer, m_session.isButtonCloseRunning());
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
    return dialogKeeper.runModal(dialog, run) && !m_session.isClosed();
}

bool MainForm::showNotice(const QString &text)
{
    if (m_session.isClosed())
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
    if (m_session.isClosed())
        return;
    const QPoint pos = QCursor::pos();
    auto *dialog = new StationSel(m_session.config().stations(), &pos, this);
    dialogKeeper.keep(stationDialog, dialog);
    connect(dialog, &StationSel::btnClickedSignal, this, &MainForm::on_stationSel_clicked_slot,
            Qt::DirectConnection);
    StationSel::Selection chosen;
    bool confirmed = false;
    const QPointer<StationSel> guard(dialog);
    if (!runModal(dialog, [&] {
            confirmed = dialog->exec() == QDialog::Accepted && guard;
            if (confirmed)
                chosen = guard->selection();
        }))
        return;
    if (confirmed)
        on_staSelected_slot(chosen.stationBits, chosen.names);
}

void MainForm::on_staSelected_slot(QByteArray bits, QStringList names)
{
    m_session.selectStations(bits, names);
    ui->lbStationName->setText(m_session.stationLabel());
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
    m_session.setZoneChecked(box, zoneBoxes()[size_t(box - 1)]->isChecked());
}

// ---------------------------------------------------------------------------
// Sources, monitoring and volume

void MainForm::startSource(int type)
{
    showOutcome(m_session.startSource(type));
}

void MainForm::stopSource(int type)
{
    showOutcome(m_session.stopSource(type));
}

void MainForm::on_btnOpenListen_clicked()
{
    showOutcome(m_session.startMonitoring());
}

void MainForm::on_btnCloseListen_clicked()
{
    showOutcome(m_session.stopMonitoring());
}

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
    showOutcome(m_session.sendVolume(value));
}

// ---------------------------------------------------------------------------
// Text messages

void MainForm::refreshTextMessageList()
{
    const TextMessages &messages = m_session.messages();
    ui->lwBroadcastText->clear();
    QStringList titles;
    for (int i = 0; i < messages.size(); ++i) {
        titles.append(messages.title(i));
        if (i == 0)
            ui->teInformationEdit->setText(messages.content(0));
    }
    ui->lwBroadcastText->addItems(titles);
    ui->lwBroadcastText->setCurrentRow(0);
}

void MainForm::on_lwBroadcastText_currentRowChanged(int currentRow)
{
    if (m_session.isBroadcasting())
        return;
    if (currentRow < 0)
        currentRow = 0;
    ui->teInformationEdit->clear();
    if (!m_session.messages().contains(currentRow))
        return;
    ui->teInformationEdit->setText(m_session.messages().content(currentRow));
}

bool MainForm::isIdFree(int candidate, const QList<int> &sortedIds)
{
    return TextMessages::isIdFree(candidate, sortedIds);
}

// The list as the session has it after a change, unless the panel closed
// meanwhile.
void MainForm::showMessageChange(Outcome outcome)
{
    if (BroadcastSession::isLive(outcome) && !m_session.isClosed())
        refreshTextMessageList();
}

void MainForm::on_btnAddInfo_clicked()
{
    if (m_session.isClosed())
        return;
    const QPoint pos = QCursor::pos();
    auto *dialog = new CAddInfoDlg(QString(), QString(), &pos, 0, this);
    dialogKeeper.keep(editorDialog, dialog);
    CAddInfoDlg::Texts texts;
    const QPointer<CAddInfoDlg> guard(dialog);
    if (!runModal(dialog, [&] {
            dialog->exec();
            if (guard)
                texts = guard->texts();
        }))
        return;
    if (texts.confirmed)
        showMessageChange(m_session.addMessage(texts.title, texts.content));
}

void MainForm::on_addInfo_slot(PAInfo &info)
{
    showMessageChange(m_session.addMessage(info));
}

void MainForm::on_btnModifyInfo_clicked()
{
    if (m_session.isClosed())
        return;
    const TextMessages &messages = m_session.messages();
    const int row = ui->lwBroadcastText->currentRow();
    if (!messages.contains(row))
        return;
    const int32_t id = messages.at(row).id;
    const QPoint pos = QCursor::pos();
    auto *dialog = new CAddInfoDlg(messages.title(row), messages.content(row), &pos, 1, this);
    dialogKeeper.keep(editorDialog, dialog);
    CAddInfoDlg::Texts texts;
    const QPointer<CAddInfoDlg> guard(dialog);
    if (!runModal(dialog, [&] {
            dialog->exec();
            if (guard)
                texts = guard->texts();
        }))
        return;
    if (texts.confirmed)
        showMessageChange(m_session.modifyMessage(id, texts.title, texts.content));
}

void MainForm::on_modifyInfo_slot(PAInfo &info)
{
    showMessageChange(m_session.modifyMessage(info));
}

void MainForm::on_btnDelectInfo_clicked()
{
    if (m_session.isClosed() || m_session.messages().isEmpty())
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
    if (m_session.deleteMessage(ui->lwBroadcastText->currentRow()) == Outcome::Done)
        refreshTextMessageList();
}
