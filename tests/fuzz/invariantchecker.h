#ifndef PAPANEL_TESTS_FUZZ_INVARIANTCHECKER_H
#define PAPANEL_TESTS_FUZZ_INVARIANTCHECKER_H

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>

class HostConfig;

// What the host must see from every panel, checked on every call of its five
// functions. Records are read as raw bytes at the interface offsets. It needs
// nothing of the toolkit but its core: the random host of the library and the
// fuzzer of the panel's core share it.
class InvariantChecker
{
public:
    using FailHandler = std::function<void(const QString &)>;
    // The index in a panel's catalogue list of the item a start of type 1 or
    // 4 is to play (the item chosen when the operator asked for it), -1 when
    // the list has none.
    using CatalogueIndex = std::function<int(int type)>;

    // What the host knows of one panel from the calls it received.
    struct PanelState
    {
        const HostConfig *config = nullptr;
        enum Phase { Open, Closing, Closed } phase = Open;
        int source = 0; // the type of the source that is on, 0 for none
        // By the clock, when the host's call of its start returned: the source
        // is on for its count from then. -1 while that call is on the stack.
        qint64 sourceOnAt = -1;
        // When its countdown is to stop it: the end of its count, or the end
        // of a call of the panel or of a block of the host that covered it
        // (the stop waits for them).
        qint64 sourceDue = 0;
        // Stops the operator asked for that the host has not heard yet.
        int stopsAsked = 0;
        int callsOnStack = 0; // the panel's calls of the host's functions
        qint64 callsSince = 0; // when the outermost of them began
        bool monitoring = false;
        // The mask and record of the start of the source and of monitoring
        // that are on: their stops go with the same bytes, value 0.
        QByteArray sourceStart[2];
        QByteArray monitoringStart[2];
        bool closeStoppedSource = false;
        bool closeStopped = false; // a stop came during CloseDialog
        QList<QByteArray> messages;
        CatalogueIndex catalogueIndex;
    };

    explicit InvariantChecker(FailHandler onFailure);

    // Milliseconds of the clock the panels count down by, and how far from
    // its end by that clock a countdown may stop its source; set, it lets
    // the countdowns be checked.
    using Clock = std::function<qint64()>;
    void setClock(Clock clock, qint64 slackMs)
    {
        this->clock = std::move(clock);
        slack = slackMs;
    }
    // Once nothing of the host is on the stack: every source the host has
    // had the start of has had its stop by the end of its countdown, counted
    // from the return of its start's call. (Checked on every stop: one that
    // nobody asked for never comes before that end.)
    void checkCountdowns();
    // The operator pressed the stop of the source a panel shows on.
    void stopAsked(int context);
    // The host blocked (a sleep, no events) from fromMs to toMs by the clock:
    // a countdown that ended meanwhile stops its source at toMs.
    void hostBlocked(qint64 fromMs, qint64 toMs);

    // A panel was created with hostContext context from config.
    void panelOpened(int context, const HostConfig *config, CatalogueIndex catalogueIndex);
    // CloseDialog is about to destroy, and has destroyed, the panel of context.
    void closing(int context);
    void closed(int context);
    bool isOpen(int context) const;
    // Drops the models of panels that are closed.
    void forgetClosed();

    // The host's functions, as they are called. record is the 548-byte command
    // or the 1,552-byte message, already copied by the caller.
    void command(bool start, const QByteArray &mask, const QByteArray &record, int context);
    // When the call returns: what the host was handed (mask, record) is as it
    // was when the call came (maskBefore, recordBefore).
    void handedRecordKept(bool start, const unsigned char *mask, const void *record,
                          const QByteArray &maskBefore, const QByteArray &recordBefore,
                          int context);
    // The host's call of a command with this record, or of a message report,
    // has returned.
    void commandReturned(bool start, const QByteArray &record, int context);
    void messageReturned(int context);
    enum MessageReport { Added, Modified, Deleted };
    void message(MessageReport report, const QByteArray &record, int context);

    // A failure the host found by other means.
    void violation(const QString &message) { fail(message); }

    // The panels the host knows, closed ones included until forgetClosed().
    const QHash<int, PanelState> &panelStates() const { return panels; }

    // Counts, for the run's summary.
    int commandCount() const { return commands; }
    int messageCount() const { return messages; }

    // The identifier a panel gives a new message, from the identifiers in use.
    static int expectedNewId(const QList<QByteArray> &records);

private:
    using PanelModel = PanelState;
    struct What;

    PanelModel *model(int context, const char *what);
    void checkRecordFields(const PanelModel &m, const QByteArray &mask, const QByteArray &record,
                           const What &what);
    void checkStartValue(const PanelModel &m, int type, int value, const What &what);
    void checkStopMatchesStart(const QByteArray (&started)[2], const QByteArray &mask,
                               const QByteArray &record, const What &what);
    void checkMessageText(const QByteArray &record, int at, int size, const What &what,
                          bool zeroTail);
    void fail(const QString &message);
    void callEntered(PanelModel &m);
    void callReturned(int context);
    void checkCountdownStop(PanelModel &m, const What &what);

    FailHandler onFailure;
    Clock clock;
    qint64 slack = 0;
    QHash<int, PanelModel> panels;
    int commands = 0;
    int messages = 0;
};

#endif // PAPANEL_TESTS_FUZZ_INVARIANTCHECKER_H
