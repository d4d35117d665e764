#ifndef PAPANEL_BROADCASTSESSION_H
#define PAPANEL_BROADCASTSESSION_H

#include "core/hostchannel.h"
#include "core/panelconfig.h"
#include "core/textmessages.h"

#include <papanel/hostinterface.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

// What one panel does, without its widgets: the chosen stations and zones, the
// one source that is on and monitoring beside it, the countdown, volume and
// play count, the text messages, and every command record it sends. The view
// forwards the operator's actions here, shows the state it finds and turns a
// refusal into the panel's notice; time comes from the clock it is given.
//
// The records go to the host through the session's channel; once the panel is
// closed nothing goes out but its final stops, and every action answers
// Closed.
class BroadcastSession
{
public:
    // Milliseconds of a monotonic clock.
    using Clock = std::function<qint64()>;

    // What an action came to.
    enum class Outcome {
        Done, // acted, and the host was told what it is to hear
        Ignored, // nothing to do in this state
        NoStation, // refused: no station is chosen (the view shows the notice)
        NoZone, // refused: no zone is chosen
        Closed, // the panel is closed, or was closed meanwhile
        Gone, // the panel was deleted meanwhile: nothing of it may be touched
    };
    static bool isRefusal(Outcome outcome)
    {
        return outcome == Outcome::NoStation || outcome == Outcome::NoZone;
    }
    // Whether the panel is still there to show what happened.
    static bool isLive(Outcome outcome)
    {
        return outcome != Outcome::Closed && outcome != Outcome::Gone;
    }

    // How a panel fixed to its station found it, for the view's log.
    enum class OwnStation {
        Free, // the panel is not fixed to a station
        Found,
        NoStations, // there are no stations at all
        NotFound, // no station of the group: the first station's number is taken
        NumberBelowOne, // found with a number below 1: the first station's number is taken
        NumberTooHigh, // found with a number no command can carry: no station bit
    };
    struct OwnStationReport
    {
        OwnStation kind = OwnStation::Free;
        int number = 0; // the number of the station found
        int taken = 0; // the number the selection stands for, 0 for none
        QByteArray logLine; // what the panel's log says of it, if anything
    };

    // The source types, in the order of the panel's rows.
    static constexpr int sourceTypes[5] = {PA_CMD_FIRE_ALARM, PA_CMD_MICROPHONE, PA_CMD_PRE_RECORD,
                                           PA_CMD_BG_MUSIC, PA_CMD_TEXT};
    static bool isSource(int type);

    BroadcastSession(const PanelConfig &config, int32_t hostContext, Clock clock);
    BroadcastSession(const BroadcastSession &) = delete;
    BroadcastSession &operator=(const BroadcastSession &) = delete;

    const PanelConfig &config() const { return m_config; }
    HostChannel &channel() { return m_channel; }
    const HostChannel &channel() const { return m_channel; }
    bool isClosed() const { return m_channel.isClosed(); }

    // ---- Showing the panel
    // The panel is shown (again): its zone boxes, play count and catalogues are
    // back at their start and, unless a source or monitoring is on, the
    // stations with them (a fixed panel's own station). Says how the own
    // station was found.
    OwnStationReport initialise();
    // Whether the panel is on the screen: hidden zone boxes give no zone bits.
    void setShown(bool shown) { m_shown = shown; }
    // Whether zone box k (1 to 8) is shown.
    bool isZoneBoxShown(int box) const;
    bool zonesNumberedFromZero() const { return m_zoneNumbersFromZero; }

    // ---- What the view shows and the records carry
    void setPlayCount(int count) { m_playCount = count; }
    int playCount() const { return m_playCount; }
    // The current index of a catalogue's list, -1 for none.
    void setCatalogueIndex(PanelConfig::Catalogue which, int index);
    int catalogueIndex(PanelConfig::Catalogue which) const;
    // The text the message editor shows, as plain text: every record carries it.
    void setShownText(const QString &text);
    const QString &shownText() const { return m_shownText; }

    // ---- Stations and zones
    // The chosen stations: '0'/'1' for each station number, the highest first;
    // the names as the station dialog gives them.
    void selectStations(const QByteArray &bits, const QStringList &names);
    const QByteArray &stationBits() const { return m_stationBits; }
    const QStringList &selectedStationNames() const { return m_selectedStationNames; }
    // The label text of the chosen stations: their names, lowest number first.
    QString stationLabel() const;
    // Zone box k (1 to 8) checked or not; its zone's bit in the selection mask
    // follows.
    void setZoneChecked(int box, bool checked);
    bool isZoneChecked(int box) const;
    const SelectionMask &selectionMask() const { return m_selectionMask; }
    // NoStation, NoZone or Done: a start needs a station and a zone box that
    // is shown and checked.
    Outcome checkSelection() const;

    // ---- Sources, monitoring and volume
    // Starts are refused without a station or a zone; a stop is never
    // refused and goes to the stations and zones of its start.
    Outcome startSource(int type);
    Outcome stopSource(int type);
    Outcome startMonitoring();
    Outcome stopMonitoring();
    // value is taken within 0 to 100.
    Outcome sendVolume(int value);
    // The command record of the sources and the volume: type and value set by
    // the caller, the rest from the selection and what is shown.
    void fillCommand();
    // A start (type and value set by the caller) goes out as filled, with the
    // countdown of a source; a stop stops the source that is on.
    Outcome sendCommand(bool start);

    bool isBroadcasting() const { return m_broadcasting; }
    bool isListening() const { return m_listening; }
    // The type of the source that is on, 0 for none.
    int runningSource() const { return m_broadcasting ? m_command.type : 0; }
    const PaCommand &command() const { return m_command; }
    const PaCommand &listenCommand() const { return m_listenCommand; }

    // ---- Time
    // A source's countdown (and the button-close time) begins when the host
    // has its start: once the host's startCommand has returned, also for a
    // start that waited for another call of the host to return. Until then the
    // source is on and its count stands at broadcastSeconds.
    // The countdown's steps that are due: step n comes n seconds after the
    // countdown began, however late the tick; the step that reaches 0 stops
    // the source.
    Outcome tick();
    // Milliseconds until the next step is due; -1 while no countdown runs.
    qint64 nextStepInMs() const;
    int remainingSeconds() const { return m_remainingSeconds; }
    // The button-close timer runs for buttonCloseSeconds after each start.
    void tickButtonClose();
    bool isButtonCloseRunning() const { return m_buttonCloseRunning; }

    // ---- Text messages
    const TextMessages &messages() const { return m_messages; }
    // Adds a message (record gets its identifier) and tells the host.
    Outcome addMessage(PAInfo &record);
    Outcome addMessage(const QString &title, const QString &content);
    // Changes the first message with record's identifier and tells the host;
    // Ignored when there is none.
    Outcome modifyMessage(const PAInfo &record);
    Outcome modifyMessage(int32_t id, const QString &title, const QString &content);
    // Tells the host that message index goes, then removes the first message
    // with its identifier.
    Outcome deleteMessage(int index);
    // The three reports, for the message of that index or a record.
    Outcome notifyTextMessageAdded(int index);
    Outcome notifyTextMessageModified(int index);
    Outcome notifyTextMessageDeleted(const PAInfo &record);

    // ---- Status
    void setStatus(const StatusRecord &record) { m_status = record; }
    const StatusRecord &status() const { return m_status; }

    // ---- The view
    // Run when the state changed outside an action the view asked for, or
    // before the host hears of it: when a countdown begins (its start's call
    // has returned), and when a source is stopped, before its stop reaches
    // the host. The view shows the state at once.
    void setStateChanged(std::function<void()> changed) { m_stateChanged = std::move(changed); }

    // ---- Closing
    // Closes the panel: what is on stops (monitoring first, then the source)
    // and nothing else reaches the host from then on. False when the panel was
    // deleted by one of the final stops.
    bool shutDown();

private:
    Outcome fromCall(HostChannel::Call call) const;
    OwnStationReport selectOwnStation();
    bool fillListenCommand(int value, Outcome &refused);
    void beginCountdown(quint64 serial);
    void stateChanged();

    PanelConfig m_config;
    HostChannel m_channel;
    Clock m_clock;
    TextMessages m_messages;

    bool m_shown = false;
    int m_zoneBoxesShown = 0;
    bool m_zoneNumbersFromZero = false;
    bool m_zoneChecked[PA_MAX_ZONES] = {};
    SelectionMask m_selectionMask = {};
    QByteArray m_stationBits;
    QStringList m_selectedStationNames;

    int m_playCount = 0;
    int m_catalogueIndex[2] = {-1, -1};
    QString m_shownText;
    // What the records carry of it: GB18030, cut to the field, NUL-terminated.
    char m_shownTextField[sizeof(PaCommand::text)] = {};

    bool m_broadcasting = false;
    bool m_listening = false;
    PaCommand m_command = {};
    PaCommand m_listenCommand = {};
    // The start of the source that is on, and the mask that went with it and
    // with monitoring's start: their stops go where they went.
    PaCommand m_sourceStart = {};
    SelectionMask m_sourceMask = {};
    SelectionMask m_listenMask = {};

    // The source starts asked for so far: only the last one's countdown may
    // begin when its call returns.
    quint64 m_sourceStarts = 0;
    bool m_countdownRunning = false;
    qint64 m_countdownStart = 0;
    qint64 m_countdownSteps = 0;
    int m_remainingSeconds = 0;
    bool m_buttonCloseRunning = false;
    qint64 m_buttonCloseStart = 0;

    StatusRecord m_status = {};
    std::function<void()> m_stateChanged;
};

#endif // PAPANEL_BROADCASTSESSION_H
