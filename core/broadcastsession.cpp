#include "core/broadcastsession.h"

#include "core/commandfields.h"
#include "core/hosttext.h"

#include <algorithm>
#include <cstring>
#include <limits>

bool BroadcastSession::isSource(int type)
{
    static constexpr int sources[] = {PA_CMD_FIRE_ALARM, PA_CMD_MICROPHONE, PA_CMD_PRE_RECORD,
                                      PA_CMD_BG_MUSIC, PA_CMD_TEXT};
    return std::find(std::begin(sources), std::end(sources), type) != std::end(sources);
}

BroadcastSession::BroadcastSession(const PanelConfig &config, int32_t hostContext, Clock clock)
    : m_config(config)
    , m_channel(m_config, hostContext)
    , m_clock(std::move(clock))
    , m_messages(config.textMessages())
{ }

BroadcastSession::Outcome BroadcastSession::fromCall(HostChannel::Call call) const
{
    switch (call) {
    case HostChannel::Call::Done:
        return Outcome::Done;
    case HostChannel::Call::Closed:
        return Outcome::Closed;
    case HostChannel::Call::Gone:
        break;
    }
    return Outcome::Gone;
}

SessionState BroadcastSession::state() const
{
    SessionState state;
    state.closed = isClosed();
    state.shown = m_shown;
    state.stationBits = m_stationBits;
    state.selectedStationNames = m_selectedStationNames;
    state.stationLabel = m_stationLabel;
    state.zonesNumberedFromZero = m_zoneNumbersFromZero;
    std::copy(std::begin(m_zoneChecked), std::end(m_zoneChecked), state.zoneChecked.begin());
    state.selectionMask = m_selectionMask;
    state.runningSource = m_broadcasting ? m_command.type : 0;
    state.broadcasting = m_broadcasting;
    state.listening = m_listening;
    state.commandType = m_command.type;
    state.remainingSeconds = m_remainingSeconds;
    state.nextStepInMs = nextStepInMs();
    state.buttonCloseRunning = m_buttonCloseRunning;
    state.playCount = m_playCount;
    state.preRecordIndex = catalogueIndex(PanelConfig::PreRecord);
    state.bgMusicIndex = catalogueIndex(PanelConfig::BgMusic);
    state.shownText = m_shownText;
    state.messages = m_messages;
    state.selectedMessage = m_selectedMessage;
    state.editorContent = m_editorContent;
    state.editorChanges = m_editorChanges;
    return state;
}

// ---------------------------------------------------------------------------
// Showing the panel

BroadcastSession::OwnStationReport BroadcastSession::initialise()
{
    OwnStationReport report;
    if (isClosed())
        return report;
    const QVector<PanelConfig::Zone> &zones = m_config.zones();
    // The first zone's number decides whether they count from 0.
    m_zoneNumbersFromZero = !zones.isEmpty() && zones.first().number == 0;
    m_zoneBoxesShown = zones.size();

    // While a source or monitoring is on, a later show keeps the chosen
    // stations: its stop goes to the stations of its start.
    if (!m_broadcasting && !m_listening)
        report = selectOwnStation();
    if (!m_listening)
        std::memset(&m_listenCommand, 0, sizeof m_listenCommand);

    // The option widgets at their start.
    m_playCount = 1;
    for (PanelConfig::Catalogue which : {PanelConfig::PreRecord, PanelConfig::BgMusic})
        setCatalogueIndex(which, m_config.catalogue(which).isEmpty() ? -1 : 0);
    showFirstMessage();
    return report;
}

bool BroadcastSession::isZoneBoxShown(int box) const
{
    return m_shown && box >= 1 && box <= m_zoneBoxesShown;
}

// No station chosen, or, for a panel fixed to its own station, that station.
BroadcastSession::OwnStationReport BroadcastSession::selectOwnStation()
{
    OwnStationReport report;
    m_selectedStationNames.clear();
    m_stationLabel.clear();
    if (!m_config.stationLocked())
        return report;

    // Fixed to the panel's own station: the last station of its group.
    const QVector<PanelConfig::Station> &stations = m_config.stations();
    int own = 0;
    int ownIndex = -1;
    for (int i = stations.size() - 1; i >= 0; --i) {
        if (stations.at(i).groupNo == m_config.groupNo()) {
            m_selectedStationNames.append(stations.at(i).name);
            m_stationLabel = stations.at(i).name;
            own = stations.at(i).number;
            ownIndex = i;
            break;
        }
    }
    report.kind = OwnStation::Found;
    report.number = own;
    if (ownIndex < 0) {
        report.kind = OwnStation::NoStations;
        if (!stations.isEmpty()) {
            own = stations.first().number;
            report.kind = OwnStation::NotFound;
        }
    } else if (own < 1) {
        // No station number: the first station's number stands in for it.
        own = stations.first().number;
        report.kind = OwnStation::NumberBelowOne;
    } else if (own > PA_MAX_STATION_NO) {
        // Found, but a command cannot address it: it must not turn into
        // another station, so the panel has no station bit at all and refuses
        // every command (checkSelection()).
        own = 0;
        report.kind = OwnStation::NumberTooHigh;
    }
    report.taken = own;
    m_stationBits = CommandFields::ownStationBits(own);

    // The group's bytes as the host wrote them.
    const QByteArray found =
            "[initUI] The GroupNO:[" + m_config.groupNo() + "] matching the profile ";
    switch (report.kind) {
    case OwnStation::NotFound:
        report.logLine = found + "was not found !";
        break;
    case OwnStation::NumberBelowOne:
        report.logLine = found + "has the station number " + QByteArray::number(report.number)
                + ", below 1: the first station's number " + QByteArray::number(report.taken)
                + " is taken !";
        break;
    case OwnStation::NumberTooHigh:
        report.logLine = found + "has the station number " + QByteArray::number(report.number)
                + ", above " + QByteArray::number(PA_MAX_STATION_NO)
                + ", the highest a command can carry: no station is selectable !";
        break;
    default:
        break;
    }
    return report;
}

void BroadcastSession::setCatalogueIndex(PanelConfig::Catalogue which, int index)
{
    m_catalogueIndex[which == PanelConfig::PreRecord ? 0 : 1] = index;
}

int BroadcastSession::catalogueIndex(PanelConfig::Catalogue which) const
{
    return m_catalogueIndex[which == PanelConfig::PreRecord ? 0 : 1];
}

// ---------------------------------------------------------------------------
// Stations and zones

void BroadcastSession::selectStations(const QByteArray &bits, const QStringList &names)
{
    m_stationBits = bits;
    m_selectedStationNames = names;
    // Their names, lowest number first.
    m_stationLabel.clear();
    for (int i = m_selectedStationNames.size() - 1; i >= 0; --i) {
        m_stationLabel += m_selectedStationNames.at(i);
        if (i != 0)
            m_stationLabel += QStringLiteral(", ");
    }
}

void BroadcastSession::setZoneChecked(int box, bool checked)
{
    if (box < 1 || box > PA_MAX_ZONES)
        return;
    m_zoneChecked[box - 1] = checked;
    // A zone number outside the eight bits changes none.
    const int bit =
            CommandFields::zoneBit(m_config.zoneRecordNumber(box - 1), m_zoneNumbersFromZero);
    unsigned char &zones = m_selectionMask.bytes[PA_SELECTION_MASK_ZONE_BYTE];
    zones = CommandFields::withZoneBit(zones, bit, checked);
}

BroadcastSession::Outcome BroadcastSession::checkSelection() const
{
    // A panel fixed to a station that no station bit can stand for has no
    // station to send to, though it shows its name.
    const bool unaddressable = m_config.stationLocked() && !m_stationBits.contains('1');
    if (m_selectedStationNames.isEmpty() || unaddressable)
        return Outcome::NoStation;
    // Only a checked box that is shown gives the record a zone: the boxes of
    // no zone ("all zones" checks them too), a panel not filled yet or one
    // that is hidden give none.
    for (int box = 1; box <= PA_MAX_ZONES; ++box) {
        if (isZoneBoxShown(box) && m_zoneChecked[box - 1])
            return Outcome::Done;
    }
    return Outcome::NoZone;
}

// ---------------------------------------------------------------------------
// Records

void BroadcastSession::selectMessage(int row)
{
    m_selectedMessage = row < 0 ? 0 : row;
    // While a source is on the editor keeps the text it shows.
    if (m_broadcasting)
        return;
    showInEditor(m_messages.contains(m_selectedMessage) ? m_messages.content(m_selectedMessage)
                                                        : QString());
}

void BroadcastSession::showFirstMessage()
{
    if (!m_messages.isEmpty()) {
        m_selectedMessage = 0;
        showInEditor(m_messages.content(0));
    } else {
        selectMessage(0);
    }
}

void BroadcastSession::showInEditor(const QString &content)
{
    m_editorContent = content;
    ++m_editorChanges;
    setShownText(content);
}

void BroadcastSession::setShownText(const QString &text)
{
    if (text == m_shownText)
        return;
    m_shownText = text;
    HostText::write(text, m_shownTextField, int(sizeof m_shownTextField));
}

void BroadcastSession::fillCommand()
{
    m_command.marker = 1;
    m_command.playCount = m_playCount;
    m_command.reserved20 = 0;
    std::memcpy(m_command.text, m_shownTextField, sizeof m_command.text);
    int zoneBits = 0;
    for (int k = 0; k < PA_MAX_ZONES; ++k) {
        if (isZoneBoxShown(k + 1) && m_zoneChecked[k])
            zoneBits |= 1 << k;
    }
    m_command.zoneBits = zoneBits;
    CommandFields::setStationHex(m_command, m_stationBits);
}

BroadcastSession::Outcome BroadcastSession::sendStart(int type, int value)
{
    const Outcome selection = checkSelection();
    if (isRefusal(selection))
        return selection;
    m_command.type = type;
    m_command.value = value;
    fillCommand();
    m_remainingSeconds = m_config.broadcastSeconds();
    if (!isSource(type))
        return fromCall(m_channel.command(true, m_selectionMask, m_command));
    // The source is on before the host hears of it: a host that closes the
    // panel from inside its start callback gets the stop for it.
    m_broadcasting = true;
    // The countdown and the button-close time belong to this start; they
    // begin when the host has it, however long it waits for another call of
    // the host or the host keeps its own.
    m_countdownRunning = false;
    m_sourceMask = m_selectionMask;
    m_sourceStart = m_command;
    const quint64 serial = ++m_sourceStarts;
    return fromCall(m_channel.command(true, m_selectionMask, m_command,
                                      [this, serial] { beginCountdown(serial); }));
}

void BroadcastSession::beginCountdown(quint64 serial)
{
    // A start stopped, or followed by another, meanwhile has no countdown.
    if (isClosed() || !m_broadcasting || serial != m_sourceStarts)
        return;
    const qint64 now = m_clock();
    m_countdownStart = now;
    m_countdownSteps = 0;
    m_countdownRunning = true;
    m_buttonCloseStart = now;
    m_buttonCloseRunning = true;
    stateChanged();
}

void BroadcastSession::stateChanged()
{
    if (m_stateChanged)
        m_stateChanged();
}

// ---------------------------------------------------------------------------
// Sources, monitoring and volume

BroadcastSession::Outcome BroadcastSession::startSource(int type)
{
    if (isClosed())
        return Outcome::Closed;
    if (!isSource(type) || m_broadcasting)
        return Outcome::Ignored;
    const Outcome selection = checkSelection();
    if (isRefusal(selection))
        return selection;

    int value = 1;
    if (type == PA_CMD_PRE_RECORD || type == PA_CMD_BG_MUSIC) {
        const PanelConfig::Catalogue which =
                type == PA_CMD_PRE_RECORD ? PanelConfig::PreRecord : PanelConfig::BgMusic;
        const QVector<PanelConfig::CatalogueItem> &items = m_config.catalogue(which);
        const int index = catalogueIndex(which);
        if (index < 0 || index >= items.size())
            return Outcome::Ignored;
        value = items.at(index).id;
    } else if (type == PA_CMD_FIRE_ALARM) {
        value = PA_FIRE_ALARM_VALUE;
    }
    return sendStart(type, value);
}

BroadcastSession::Outcome BroadcastSession::stopSource(int type)
{
    if (isClosed())
        return Outcome::Closed;
    // Only the source that is on can be stopped.
    if (!isSource(type) || !m_broadcasting || m_command.type != type)
        return Outcome::Ignored;
    // A stop is never refused: it goes to the stations and zones of its start,
    // whatever the selection is now.
    m_broadcasting = false;
    m_countdownRunning = false;
    m_command = m_sourceStart;
    m_command.value = 0;
    // The panel is idle again before the host hears the stop: a host that
    // asks its operator something in there finds every source to start.
    stateChanged();
    return fromCall(m_channel.command(false, m_sourceMask, m_command));
}

// The monitoring record for a start (value 1) or a stop (value 0): the record
// of the current selection with the monitoring type. False, with the refusal,
// when the selection check refused it.
bool BroadcastSession::fillListenCommand(int value, Outcome &refused)
{
    refused = checkSelection();
    if (isRefusal(refused))
        return false;
    fillCommand();
    m_listenCommand = m_command;
    m_listenCommand.type = PA_CMD_MONITOR;
    m_listenCommand.value = value;
    return true;
}

BroadcastSession::Outcome BroadcastSession::startMonitoring()
{
    if (isClosed())
        return Outcome::Closed;
    if (m_listening)
        return Outcome::Ignored;
    Outcome refused;
    if (!fillListenCommand(1, refused))
        return refused;
    // On before the host hears of it, as a source is.
    m_listening = true;
    m_listenMask = m_selectionMask;
    return fromCall(m_channel.command(true, m_selectionMask, m_listenCommand));
}

BroadcastSession::Outcome BroadcastSession::stopMonitoring()
{
    if (isClosed())
        return Outcome::Closed;
    if (!m_listening)
        return Outcome::Ignored;
    // Never refused: the stop goes to the stations and zones of its start.
    // Off before the host hears of it: a host that closes the panel from
    // inside its stop callback gets no second stop.
    m_listening = false;
    m_listenCommand.value = 0;
    return fromCall(m_channel.command(false, m_listenMask, m_listenCommand));
}

BroadcastSession::Outcome BroadcastSession::sendVolume(int value)
{
    if (isClosed())
        return Outcome::Closed;
    if (m_broadcasting)
        return Outcome::Ignored;
    // A press beside the slider's groove must not become a volume outside it.
    return sendStart(PA_CMD_VOLUME, qBound(0, value, 100));
}

// ---------------------------------------------------------------------------
// Time

BroadcastSession::Outcome BroadcastSession::tick()
{
    if (isClosed())
        return Outcome::Closed;
    if (!m_countdownRunning)
        return Outcome::Ignored;
    // Step n comes n seconds after the start, however late the tick: the
    // countdown does not drift and ends on time.
    const qint64 elapsed = m_clock() - m_countdownStart;
    const qint64 due = elapsed < 0 ? 0 : elapsed / 1000;
    if (due <= m_countdownSteps)
        return Outcome::Ignored;
    const qint64 steps = due - m_countdownSteps;
    m_countdownSteps = due;
    // A count near the lowest int stays there rather than wrapping round to
    // the highest; it is below 1 all the same and stops the source.
    m_remainingSeconds = int(
            std::max<qint64>(qint64(m_remainingSeconds) - steps, std::numeric_limits<int>::min()));
    if (m_remainingSeconds > 0)
        return Outcome::Done;
    return stopSource(m_command.type);
}

qint64 BroadcastSession::nextStepInMs() const
{
    if (!m_countdownRunning)
        return -1;
    const qint64 next = m_countdownStart + (m_countdownSteps + 1) * 1000;
    return std::max<qint64>(0, next - m_clock());
}

void BroadcastSession::tickButtonClose()
{
    if (!m_buttonCloseRunning)
        return;
    const qint64 now = m_clock();
    if (double(now - m_buttonCloseStart) >= double(m_config.buttonCloseSeconds()) * 1000.0)
        m_buttonCloseRunning = false;
}

// ---------------------------------------------------------------------------
// Text messages

BroadcastSession::Outcome BroadcastSession::addMessage(const QString &title, const QString &content)
{
    if (isClosed())
        return Outcome::Closed;
    const Outcome told = report(HostChannel::Added, m_messages.at(m_messages.add(title, content)));
    if (isLive(told))
        showFirstMessage();
    return told;
}

BroadcastSession::Outcome BroadcastSession::modifyMessage(int32_t id, const QString &title,
                                                          const QString &content)
{
    if (isClosed())
        return Outcome::Closed;
    const int index = m_messages.modify(id, title, content);
    if (index < 0)
        return Outcome::Ignored;
    const Outcome told = report(HostChannel::Modified, m_messages.at(index));
    if (isLive(told))
        showFirstMessage();
    return told;
}

BroadcastSession::Outcome BroadcastSession::deleteMessage(int index)
{
    if (isClosed())
        return Outcome::Closed;
    if (!m_messages.contains(index) || m_messages.isMarked(index))
        return Outcome::Ignored;
    const PAInfo copy = m_messages.at(index);
    // The first message with its identifier goes; the host hears of it
    // before it leaves the list.
    if (!m_messages.markForDeletion(copy.id))
        return Outcome::Ignored;
    const Outcome told = report(HostChannel::Deleted, copy);
    if (told == Outcome::Gone)
        return told;
    m_messages.removeMarked();
    if (told == Outcome::Done)
        showFirstMessage();
    return told;
}

BroadcastSession::Outcome BroadcastSession::report(HostChannel::Report report, const PAInfo &record)
{
    return fromCall(m_channel.message(report, record));
}

// ---------------------------------------------------------------------------
// Closing

bool BroadcastSession::shutDown()
{
    if (isClosed())
        return true;
    m_countdownRunning = false;
    m_buttonCloseRunning = false;
    m_listening = false;
    m_broadcasting = false;
    // The channel closes: the host hears the stops of what it heard start,
    // monitoring first, and nothing after them.
    return m_channel.close();
}
