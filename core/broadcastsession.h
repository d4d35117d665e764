#ifndef PAPANEL_BROADCASTSESSION_H
#define PAPANEL_BROADCASTSESSION_H

#include "core/hostchannel.h"
#include "core/panelconfig.h"
#include "core/sessionstate.h"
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

    BroadcastSession(const PanelConfig &config, int32_t hostContext, Clock clock);
    BroadcastSession(const BroadcastSession &) = delete;
    BroadcastSession &operator=(const BroadcastSession &) = delete;

    const PanelConfig &config() const { return m_config; }
    int32_t hostContext() const { return m_channel.hostContext(); }
    bool isClosed() const { return m_channel.isClosed(); }
    // What the view shows, as it is now.
    SessionState state() const;

    // ---- Showing the panel
    // The panel is shown (again): its zone boxes, the play count (1), the
    // catalogues (their first items) and the message list (its first message
    // selected and in the editor) are back at their start and, unless a source
    // or monitoring is on, the stations with them (a fixed panel's own
    // station). Says how the own station was found.
    OwnStationReport initialise();
    // Whether the panel is on the screen: hidden zone boxes give no zone bits.
    void setShown(bool shown) { m_shown = shown; }

    // ---- What the records carry
    void setPlayCount(int count) { m_playCount = count; }
    // The current index of a catalogue's list, -1 for none.
    void setCatalogueIndex(PanelConfig::Catalogue which, int index);
    // The operator selects a message of the list (below 0: the first): the
    // editor shows its content, unless a source is on, when it keeps the text
    // it shows.
    void selectMessage(int row);
    // The text the message editor shows, as plain text, when it differs from
    // the content the session put there (markup shown formatted): every
    // record carries it.
    void setShownText(const QString &text);

    // ---- Stations and zones
    // The chosen stations: '0'/'1' for each station number, the highest first;
    // the names as the station dialog gives them.
    void selectStations(const QByteArray &bits, const QStringList &names);
    // Zone box k (1 to 8) checked or not; its zone's bit in the selection mask
    // follows.
    void setZoneChecked(int box, bool checked);

    // ---- Sources, monitoring and volume
    // Starts are refused without a station or a zone box that is shown and
    // checked; a stop is never refused and goes to the stations and zones of
    // its start.
    Outcome startSource(int type);
    Outcome stopSource(int type);
    Outcome startMonitoring();
    Outcome stopMonitoring();
    // value is taken within 0 to 100.
    Outcome sendVolume(int value);

    // ---- Time
    // A source's countdown (and the button-close time) begins when the host
    // has its start: once the host's startCommand has returned, also for a
    // start that waited for another call of the host to return. Until then the
    // source is on and its count stands at broadcastSeconds.
    // The countdown's steps that are due: step n comes n seconds after the
    // countdown began, however late the tick; the step that reaches 0 stops
    // the source.
    Outcome tick();
    // The button-close timer runs for buttonCloseSeconds after each start.
    void tickButtonClose();

    // ---- Text messages
    // Adds a message from the editor's texts and tells the host.
    Outcome addMessage(const QString &title, const QString &content);
    // Changes the first message with identifier id and tells the host;
    // Ignored when there is none.
    Outcome modifyMessage(int32_t id, const QString &title, const QString &content);
    // Tells the host that message index goes, then removes the first message
    // with its identifier.
    Outcome deleteMessage(int index);
    // After each change of the list that the panel lives to show, the first
    // message is selected and shown, as after a show.

    // ---- Status
    void setStatus(const StatusRecord &record) { m_status = record; }
    const StatusRecord &status() const { return m_status; }

    // ---- The view
    // Run when the state changed outside an action the view asked for, or
    // before the host hears of it: when a countdown begins (its start's call
    // has returned), and when a source is stopped, before its stop reaches
    // the host. The view shows the state at once.
    void setStateChanged(std::function<void()> changed) { m_stateChanged = std::move(changed); }
    // Whether one of the panel's host calls is on the stack, and what runs
    // after each of them unless the panel was deleted meanwhile.
    bool isCalling() const { return m_channel.isCalling(); }
    void setCallEnded(std::function<void()> ended) { m_channel.setCallEnded(std::move(ended)); }

    // ---- Closing
    // Closes the panel: what is on stops (monitoring first, then the source)
    // and nothing else reaches the host from then on. False when the panel was
    // deleted by one of the final stops.
    bool shutDown();

private:
    static bool isRefusal(Outcome outcome)
    {
        return outcome == Outcome::NoStation || outcome == Outcome::NoZone;
    }
    static bool isSource(int type);

    Outcome fromCall(HostChannel::Call call) const;
    OwnStationReport selectOwnStation();
    bool isZoneBoxShown(int box) const;
    int catalogueIndex(PanelConfig::Catalogue which) const;
    // NoStation, NoZone or Done: a start needs a station and a zone box that
    // is shown and checked.
    Outcome checkSelection() const;
    // The command record of the sources and the volume: type and value set by
    // the caller, the rest from the selection and what is shown.
    void fillCommand();
    // Every start of a source or the volume: refused without a selection; a
    // source is on from here, before the host hears of it, with the countdown
    // that begins once the host has it.
    Outcome sendStart(int type, int value);
    bool fillListenCommand(int value, Outcome &refused);
    Outcome report(HostChannel::Report report, const PAInfo &record);
    // The first message selected; the editor shows its content, or, with no
    // message, nothing unless a source is on.
    void showFirstMessage();
    void showInEditor(const QString &content);
    void beginCountdown(quint64 serial);
    qint64 nextStepInMs() const;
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
    QString m_stationLabel;

    int m_playCount = 0;
    int m_catalogueIndex[2] = {-1, -1};
    int m_selectedMessage = 0;
    QString m_editorContent;
    int m_editorChanges = 0;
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
