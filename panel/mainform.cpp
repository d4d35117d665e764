#include "panel/mainform.h"
#include "ui_mainform.h"

#include "log/logger.h"
#include "util/buttonstyle.h"
#include "util/focusframe.h"
#include "util/formfont.h"
#include "util/messagefilter.h"

#include "core/hosttext.h"
#include "panel/optionwidgets.h"
#include "panel/paneltimers.h"
#include "panel/volumekeys.h"

#include <QEvent>
#include <QShowEvent>

namespace {

// All or nothing: a single null block gives the default configuration, so no null pointer is
// dereferenced.
PanelConfig configOf(const StationConfigBlock *stations, const ZoneConfigBlock *zones,
                     const AudioConfigBlock *audio)
{
    if (!stations || !zones || !audio)
        return PanelConfig();
    return PanelConfig(*stations, *zones, *audio);
}

} // namespace

// Static, so one value serves all panels. on_btnDelectInfo_clicked() sets it to 0 before asking
// and reads it once the dialog has returned.
int MainForm::lastMessageBoxResult = 0;
int MainForm::lastStationDialogResult = 0;

MainForm::MainForm(const StationConfigBlock *stations, const ZoneConfigBlock *zones,
                   const AudioConfigBlock *audio, QWidget *parent, int32_t hostContext,
                   BroadcastSession::Clock clock)
    : QWidget(parent)
    , ui(new Ui::MainForm())
    , dialogs(this, [this] { return m_session.isCalling(); })
    , m_session(configOf(stations, zones, audio), hostContext, std::move(clock))
    , buttons(ui,
              FocusFrame::appended(ButtonStyle::button(ButtonStyle::normalColour),
                                   FocusFrame::Dark))
{
    lastMessageBoxResult = 0;
    lastStationDialogResult = 0;
    logger = new Logger("MXR63", "uidll_mxR63.log", 1);
    // The host calls count as frames of the panel: it is deleted only once
    // none of them is on the stack.
    m_session.setCallEnded([this] { dialogs.keeper().callEnded(); });
    // A countdown that begins when its start's call returns runs its timer; a
    // stopped source's row is idle before the host hears the stop.
    m_session.setStateChanged([this] {
        const SessionState state = m_session.state();
        buttons.show(state);
        timers->follow(state);
    });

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
    FormFont::apply(this);
    // The focused control shows its frame; the form's own sheet is kept.
    setStyleSheet(FocusFrame::surfaceSheet(styleSheet(), FocusFrame::Dark));
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);

    timers = new PanelTimers(this, m_session.config().refreshIntervalMs(),
                             {[this] { on_timeout(); }, [this] { on_timerBtnClose(); },
                              [this] { on_timeout_clearSelect(); }, [this] { on_initUI(); },
                              [this] { on_timerUpdateUiState(); }});
    for (QCheckBox *box : zoneBoxes())
        box->hide();

    connect(ui->horizSliderVolume, &MySlider::sliderClicked, this, &MainForm::on_slider_clicked);
    // A change made with the keys is sent when the key is released.
    new VolumeKeys(ui->horizSliderVolume, [this](int value) {
        ui->lbVolume->setText(QStringLiteral("%1%").arg(value));
        sendVolume(value);
    });
    // Enter presses the focused button, as Space does.
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setAutoDefault(true);
    options = new OptionWidgets(ui, m_session, this);
}

// The order matters: shutDown() still uses the timers and dialogs, and options was given ui and
// the session, so it goes before ui. The session is a member and outlives this body.
MainForm::~MainForm()
{
    shutDown();
    dialogs.release();

    delete options;
    delete timers;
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
    timers->stopAll();
    if (!m_session.shutDown())
        return;

    // Open dialogs close without an answer; their modal loops end.
    dialogs.keeper().rejectRunning();
}

StationSel *MainForm::currentStationDialog() const
{
    return dialogs.stationDialog();
}

CMyMessageDlg *MainForm::currentMessageDialog() const
{
    return dialogs.messageDialog();
}

CAddInfoDlg *MainForm::currentEditorDialog() const
{
    return dialogs.editorDialog();
}

// For callers that may be inside a host call or modal loop of this panel, where a plain delete
// would pull it from under its own frames.
void MainForm::deleteWhenIdle()
{
    dialogs.keeper().deleteOwnerWhenIdle();
}

// A null record leaves the present status as it is.
void MainForm::setStatus(const StatusRecord *record)
{
    if (record)
        m_session.setStatus(*record);
}

QByteArray MainForm::statusBytes() const
{
    // The bytes are copied, so the result is a snapshot in the record's memory layout and does not
    // follow later changes.
    const StatusRecord &status = m_session.status();
    return QByteArray(reinterpret_cast<const char *>(&status), int(sizeof status));
}

void MainForm::showEvent(QShowEvent *event)
{
    m_session.setShown(true);
    // A closed panel that is shown again must not get its timers back.
    if (!m_session.isClosed())
        timers->startInit();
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
    // The form's pointers are zeroed by new Ui::MainForm() and stay null until setupUi(), so an
    // event that comes earlier finds no texts to translate.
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
    const SessionState state = m_session.state();
    options->fill(state);
    buttons.reset(state);
    showOwnStation(own);
    timers->startUiState();
}

// The boxes of the configured zones carry the zones' names.
void MainForm::setZoneBoxTexts()
{
    // Zone k belongs to box k, with no bounds check: the configuration must not hold more zones
    // than there are boxes.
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

void MainForm::showOwnStation(const BroadcastSession::OwnStationReport &own)
{
    if (own.kind == BroadcastSession::OwnStation::Free)
        return;
    if (!own.logLine.isEmpty())
        logger->logTime3("%s", own.logLine.constData());
    const QStringList names = m_session.state().selectedStationNames;
    ui->lbStationName->setText(names.isEmpty() ? QString() : names.first());
    ui->btnSelectStation->setEnabled(false);
}

// ---------------------------------------------------------------------------
// What the view does with an outcome

bool MainForm::showOutcome(Outcome outcome)
{
    if (!BroadcastSession::isLive(outcome) || m_session.isClosed())
        return false;
    const SessionState state = m_session.state();
    buttons.show(state);
    timers->follow(state);
    if (outcome == Outcome::NoStation)
        return showNotice(tr("未选择车站！请先选择车站。"));
    if (outcome == Outcome::NoZone)
        return showNotice(tr("未选择区域！请先选择区域。"));
    return true;
}

// The order is the zone numbering: index 0 is chk1 and index 7 is chk8. setZoneBoxTexts() and
// zoneStateChanged() rely on it.
std::array<QCheckBox *, PA_MAX_ZONES> MainForm::zoneBoxes() const
{
    return {ui->chk1, ui->chk2, ui->chk3, ui->chk4, ui->chk5, ui->chk6, ui->chk7, ui->chk8};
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
    timers->follow(m_session.state());
}

void MainForm::on_timerUpdateUiState() { }

void MainForm::on_timeout_clearSelect()
{
    setAllZonesChecked(false);
    // Paints at once instead of waiting for the event loop.
    repaint();
}

void MainForm::setAllZonesChecked(bool checked)
{
    // Hidden boxes are set too. A box already in the wanted state emits no signal.
    for (QCheckBox *box : zoneBoxes())
        box->setChecked(checked);
}

// ---------------------------------------------------------------------------
// Dialogs

bool MainForm::showNotice(const QString &text)
{
    if (m_session.isClosed())
        return false;
    const Answer answer = dialogs.showNotice(text);
    // Nothing of a panel deleted while the notice ran may be read.
    if (answer == Answer::Gone || m_session.isClosed())
        return false;
    on_messagebox_clicked_slot(answer == Answer::Yes ? 1 : 0);
    return true;
}

void MainForm::on_messagebox_clicked_slot(int nDlgRet)
{
    lastMessageBoxResult = nDlgRet;
}

void MainForm::on_stationSel_clicked_slot(int nDlgRet)
{
    // on_btnSelectStation_clicked() goes by its own confirmed flag, not by this value.
    lastStationDialogResult = nDlgRet;
}

// ---------------------------------------------------------------------------
// Stations and zones

void MainForm::on_btnSelectStation_clicked()
{
    if (m_session.isClosed())
        return;
    StationSel::Selection chosen;
    const Answer answer = dialogs.chooseStations(m_session.config().stations(), &chosen);
    if (answer == Answer::Gone || m_session.isClosed())
        return;
    on_stationSel_clicked_slot(answer == Answer::Yes ? 1 : 0);
    if (answer == Answer::Yes)
        on_staSelected_slot(chosen.stationBits, chosen.names);
}

void MainForm::on_staSelected_slot(QByteArray bits, QStringList names)
{
    m_session.selectStations(bits, names);
    ui->lbStationName->setText(m_session.state().stationLabel);
}

void MainForm::on_btnSelectRegionAll_clicked()
{
    ui->btnSelectRegionAll->setStyleSheet(
            FocusFrame::appended(QString::fromLatin1(activeButtonStyle), FocusFrame::Dark));
    setAllZonesChecked(true);
}

void MainForm::on_btnClearSelect_clicked()
{
    ui->btnSelectRegionAll->setStyleSheet(
            FocusFrame::appended(QString::fromLatin1(buttonStyle), FocusFrame::Dark));
    setAllZonesChecked(false);
}

void MainForm::zoneStateChanged(int box)
{
    // box counts from 1 and the array from 0: box 3 reads index 2, which is chk3. A box of 0 would
    // index outside the array.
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
    // The second % has no digit after it and stays as text: 40 gives "40%". Nothing is sent here,
    // so a drag does not issue a command for each step.
    ui->lbVolume->setText(QStringLiteral("%1%").arg(value));
}

void MainForm::on_horizSliderVolume_sliderReleased()
{
    const int value = ui->horizSliderVolume->value();
    ui->lbVolume->setText(QStringLiteral("%1%").arg(value));
    // A drag from 20 to 60 sends one command, with 60.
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

void MainForm::on_lwBroadcastText_currentRowChanged(int currentRow)
{
    m_session.selectMessage(currentRow);
    options->showEditor(m_session.state());
}

// The list as the session has it after a change, unless the panel closed
// meanwhile.
void MainForm::showMessageChange(Outcome outcome)
{
    if (BroadcastSession::isLive(outcome) && !m_session.isClosed())
        options->showMessages(m_session.state());
}

void MainForm::on_btnAddInfo_clicked()
{
    editMessage(-1);
}

void MainForm::on_btnModifyInfo_clicked()
{
    const SessionState state = m_session.state();
    if (state.messages.contains(state.selectedMessage))
        editMessage(state.selectedMessage);
}

// The editor for a new message (row -1) or for the message of a row.
void MainForm::editMessage(int row)
{
    const TextMessages messages = m_session.state().messages;
    const bool modifying = row >= 0;
    if (m_session.isClosed() || (modifying && !messages.contains(row)))
        return;
    const int32_t id = modifying ? messages.at(row).id : 0;
    CAddInfoDlg::Texts texts;
    const Answer answer = dialogs.editMessage(modifying ? messages.title(row) : QString(),
                                              modifying ? messages.content(row) : QString(),
                                              modifying ? 1 : 0, &texts);
    // Nothing of a panel deleted while the dialog ran may be touched, not
    // even through a call of its own.
    if (answer != Answer::Yes || m_session.isClosed())
        return;
    showMessageChange(modifying ? m_session.modifyMessage(id, texts.title, texts.content)
                                : m_session.addMessage(texts.title, texts.content));
}

void MainForm::on_addInfo_slot(PAInfo &info)
{
    showMessageChange(
            m_session.addMessage(HostText::decode(info.title, int(sizeof info.title)),
                                 HostText::decode(info.content, int(sizeof info.content))));
}

void MainForm::on_modifyInfo_slot(PAInfo &info)
{
    showMessageChange(
            m_session.modifyMessage(info.id, HostText::decode(info.title, int(sizeof info.title)),
                                    HostText::decode(info.content, int(sizeof info.content))));
}

void MainForm::on_btnDelectInfo_clicked()
{
    if (m_session.isClosed() || m_session.state().messages.isEmpty())
        return;
    const Answer answer = dialogs.ask(tr("是否确定删除此文本播报信息?"));
    if (answer == Answer::Gone || m_session.isClosed())
        return;
    on_messagebox_clicked_slot(answer == Answer::Yes ? 1 : 0);
    if (answer != Answer::Yes)
        return;
    if (m_session.deleteMessage(m_session.state().selectedMessage) == Outcome::Done)
        options->showMessages(m_session.state());
}
