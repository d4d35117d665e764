#ifndef PAPANEL_TESTS_FUZZ_COREDRIVER_H
#define PAPANEL_TESTS_FUZZ_COREDRIVER_H

#include <papanel/hostinterface.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVector>

#include <cstdint>
#include <memory>
#include <vector>

class BroadcastSession;
class Entropy;
class HostConfig;
class InvariantChecker;

// A random host and operator of the panel's core, without widgets. It opens
// panels as sessions from random blocks, forwards to them what an operator
// does with a panel's widgets (stations, zones, every source, monitoring,
// volume, play count, catalogues, messages, a new show of the panel), lets
// time pass through their clock, and makes the host's calls at any moment:
// between actions and from inside the session's calls of its functions
// (close, status, new panels, and the host's own event loop in which the
// operator acts and time passes). Closing follows the library's rule: a panel
// whose host call is on the stack is shut at once and deleted once that call
// has returned. Every call of the host's functions goes to the invariant
// checker; all choices come from one Entropy.
class CoreDriver
{
public:
    struct Options
    {
        int wildOneIn = 2; // blocks from the whole range, 1 session in n
        int reactOneIn = 6; // the host acts inside a callback, 1 in n
        int maxPanels = 3;
        int maxDepth = 3; // host calls nested inside callbacks
    };

    CoreDriver(Entropy &entropy, InvariantChecker &checker, const Options &options);
    ~CoreDriver();
    CoreDriver(const CoreDriver &) = delete;
    CoreDriver &operator=(const CoreDriver &) = delete;

    void startSession();
    // One operator action, wait or host call; a new panel when none is left.
    bool step();
    // Closes every panel.
    void endSession();

    QString recentActions() const;
    void setTrace(bool on) { trace = on; }

    // The host's functions.
    void hostCommand(bool start, const unsigned char *mask, const void *command, int32_t context);
    void hostMessage(int report, const void *record, int32_t context);

private:
    struct Panel
    {
        int32_t key = 0;
        int32_t context = 0;
        std::shared_ptr<HostConfig> config;
        std::unique_ptr<BroadcastSession> session;
        // The catalogue item chosen when the operator last asked for a
        // pre-recorded message (0) or background music (1) while no source
        // was on: what the host is to hear started.
        int startedItem[2] = {-1, -1};
        // The host's calls of this panel on the stack.
        int calls = 0;
    };

    void note(const char *what, int a = 0, int b = 0);
    std::shared_ptr<HostConfig> newConfig();
    void openPanel(const std::shared_ptr<HostConfig> &config);
    void closePanel(int index);
    Panel *panelOf(int32_t context);
    // The open or closing panel of context, or null.
    Panel *callerOf(int32_t context);
    Panel *choosePanel();
    void reap();

    void show(Panel &p);
    void operatorAction(Panel &p);
    void chooseStations(Panel &p);
    void passTime(qint64 ms);
    void hostCall();
    void react(int32_t context);

    Entropy &entropy;
    InvariantChecker &checker;
    Options options;
    std::vector<std::unique_ptr<Panel>> panels; // in the order of the library's registry
    // Panels closed from inside one of their calls, kept until that call has
    // returned: the operator may still press their buttons meanwhile.
    std::vector<std::unique_ptr<Panel>> dying;
    QList<std::shared_ptr<HostConfig>> configs; // kept while a panel may use them
    qint64 now = 0;
    int32_t nextContext = 1;
    int depth = 0;
    bool trace = false;

    struct Note
    {
        const char *what;
        int a;
        int b;
    };
    QVector<Note> recent; // a ring of the last notes
    int recentNext = 0;
};

#endif // PAPANEL_TESTS_FUZZ_COREDRIVER_H
