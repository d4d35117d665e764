#ifndef PAPANEL_TESTS_FUZZ_INVARIANTCHECKER_H
#define PAPANEL_TESTS_FUZZ_INVARIANTCHECKER_H

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class HostConfig;

// What the host must see from every panel, checked on every call of its five
// functions and, between the operator's actions, against the panel's widgets.
// Records are read as raw bytes at the interface offsets.
class InvariantChecker
{
public:
    using FailHandler = std::function<void(const QString &)>;

    explicit InvariantChecker(FailHandler onFailure);

    // A panel was created with hostContext context from config.
    void panelOpened(int context, const HostConfig *config, QWidget *panel);
    // CloseDialog is about to destroy, and has destroyed, the panel of context.
    void closing(int context);
    void closed(int context);
    bool isOpen(int context) const;
    // Drops the models of panels that are closed.
    void forgetClosed();

    // The host's functions, as they are called. record is the 548-byte command
    // or the 1,552-byte message, already copied by the caller.
    void command(bool start, const QByteArray &mask, const QByteArray &record, int context);
    enum MessageReport { Added, Modified, Deleted };
    void message(MessageReport report, const QByteArray &record, int context);

    // A failure the host found by other means.
    void violation(const QString &message) { fail(message); }

    // Between operator actions: no dialog is left open, every panel's list
    // shows the host's messages, its buttons agree with what is on.
    void checkQuiet();

    // Counts, for the run's summary.
    int commandCount() const { return commands; }
    int messageCount() const { return messages; }

    // The identifier a panel gives a new message, from the identifiers in use.
    static int expectedNewId(const QList<QByteArray> &records);

private:
    struct PanelModel
    {
        const HostConfig *config = nullptr;
        QPointer<QWidget> panel;
        enum Phase { Open, Closing, Closed } phase = Open;
        int source = 0; // the type of the source that is on, 0 for none
        bool monitoring = false;
        bool closeStoppedSource = false;
        QList<QByteArray> messages;
    };

    PanelModel *model(int context, const char *what);
    void checkRecordFields(const PanelModel &m, const QByteArray &mask, const QByteArray &record,
                           const QString &what);
    void checkStartValue(const PanelModel &m, int type, int value, const QString &what);
    void checkMessageText(const QByteArray &record, int at, int size, const QString &what,
                          bool zeroTail);
    void checkPanel(const PanelModel &m, int context);
    void fail(const QString &message);

    FailHandler onFailure;
    QHash<int, PanelModel> panels;
    int commands = 0;
    int messages = 0;
};

#endif // PAPANEL_TESTS_FUZZ_INVARIANTCHECKER_H
