/*
 * Plays random operator and host activity against broadcast sessions without widgets, on a
 * simulated clock that moves only when this code moves it. Each step draws one operator action, a
 * wait or a host call; what a session then sends to the host comes back through hostCommand or
 * hostMessage, which report it to the checker and may act again from inside that call. Because of
 * this re-entry, panels can be closed or opened under a running action, so they are looked up by
 * context or kept in a second list until their calls return. Starting a session, stepping it and
 * ending it is the expected order, and finished panels are deleted only between steps.
 */
#include "coredriver.h"

#include "entropy.h"
#include "hostconfig.h"
#include "hostfunctions.h"
#include "invariantchecker.h"
#include "tests/hostoffsets.h"

#include "core/broadcastsession.h"
#include "core/hostpointers.h"
#include "core/stationselection.h"

#include <QVarLengthArray>

#include <cstdio>
#include <cstring>

using namespace HostOffsets;

namespace {

// The library's own handle calls: the core resolves the slots through them.
int32_t registerPointer(const void *pointer)
{
    return HostPointers::registerPointer(pointer);
}

void unregisterPointer(int32_t handle)
{
    HostPointers::unregisterPointer(handle);
}

const int sourceTypes[5] = {6, 2, 1, 4, 7};

// What the operator types into the message editor: never blank, sometimes
// longer than the record's fields hold.
QString editorText(Entropy &e, bool title)
{
    // The pieces include text that looks like markup and a character that takes two UTF-16 units,
    // so length limits and cuts are tried on more than plain text.
    static const QString words[] = {QStringLiteral("列车"),      QStringLiteral("进站"),
                                    QStringLiteral("Platform "), QStringLiteral("注意安全"),
                                    QStringLiteral("<b>x</b>"),  QString::fromUcs4(U"\U00020000")};
    // The leading letter keeps the text from being blank when no piece is drawn, which is also the
    // result once byte input is used up.
    QString text = QStringLiteral("T");
    const int pieces = int(e.below(title ? 8 : 24));
    for (int i = 0; i < pieces; ++i)
        text += words[e.below(6)];
    if (e.oneIn(8))
        text += QString(125, QChar(0x5B57));
    return text;
}

} // namespace

CoreDriver::CoreDriver(Entropy &entropy, InvariantChecker &checker, const Options &options)
    : entropy(entropy)
    , checker(checker)
    , options(options)
    , recent(64, Note{nullptr, 0, 0})
{
    // The lambdas hold this object's address, so the connection must not outlive the driver; the
    // destructor ends it.
    HostFunctions::connect([this](bool start, const unsigned char *mask, const void *record,
                                  int32_t context) { hostCommand(start, mask, record, context); },
                           [this](int report, const void *record, int32_t context) {
                               hostMessage(report, record, context);
                           });
    // Time passes to each countdown step exactly: the stops come on time.
    checker.setClock([this] { return now; }, 0);
}

CoreDriver::~CoreDriver()
{
    HostFunctions::disconnect();
}

void CoreDriver::note(const char *what, int a, int b)
{
    if (trace)
        std::fprintf(stderr, "core: %s %d %d\n", what, a, b);
    // Only the pointer is stored, so the text must live as long as the ring: pass string literals.
    // With 64 slots, the 65th note overwrites slot 0 and recentNext becomes 1.
    recent[recentNext] = {what, a, b};
    recentNext = (recentNext + 1) % recent.size();
}

QString CoreDriver::recentActions() const
{
    QStringList lines;
    for (int i = 0; i < recent.size(); ++i) {
        // recentNext is the slot to be overwritten next and so holds the oldest note; reading from
        // there gives oldest first. Slots not yet written have a null text and are skipped.
        const Note &n = recent.at((recentNext + i) % recent.size());
        if (n.what)
            lines.append(QStringLiteral("%1 %2 %3").arg(QLatin1String(n.what)).arg(n.a).arg(n.b));
    }
    return lines.join(QLatin1Char('\n'));
}

std::shared_ptr<HostConfig> CoreDriver::newConfig()
{
    const bool wild = entropy.oneIn(uint32_t(options.wildOneIn));
    auto config = std::make_shared<HostConfig>(
            entropy, HostPointerCalls{&registerPointer, &unregisterPointer}, wild,
            HostFunctions::table(), 8);
    // The newest entry is also what hostCall hands to another panel when it opens one on blocks
    // already in use.
    configs.append(config);
    return config;
}

void CoreDriver::startSession()
{
    openPanel(newConfig());
}

void CoreDriver::openPanel(const std::shared_ptr<HostConfig> &config)
{
    auto owned = std::make_unique<Panel>();
    Panel &p = *owned;
    // Keys are drawn from 1 to 3 and may repeat among open panels. Contexts count up and are not
    // reset between sessions, so lookups go by context.
    p.key = int32_t(entropy.below(3)) + 1;
    p.context = nextContext++;
    p.config = config;
    const PanelConfig panelConfig(*reinterpret_cast<const StationConfigBlock *>(config->stations()),
                                  *reinterpret_cast<const ZoneConfigBlock *>(config->zones()),
                                  *reinterpret_cast<const AudioConfigBlock *>(config->audio()));
    p.session = std::make_unique<BroadcastSession>(panelConfig, p.context, [this] { return now; });
    note("open panel", p.context, p.key);
    // The panel lives on the heap, so this address stays good when the owning pointer moves
    // between the lists. The checker's callback reads startedItem at the time it is called, not a
    // copy made now.
    const Panel *opened = &p;
    checker.panelOpened(p.context, config.get(), [opened](int type) {
        return opened->startedItem[type == PA_CMD_PRE_RECORD ? 0 : 1];
    });
    // The checker and the list must both know the panel before it is shown: a host call made while
    // it initialises looks it up by context.
    panels.push_back(std::move(owned));
    // Shown by ShowDialog.
    show(p);
    // Most operators choose stations and zones first.
    if (!entropy.oneIn(4)) {
        if (!p.session->config().stationLocked())
            chooseStations(p);
        const int zones = p.session->config().zones().size();
        // Box 1 is ticked without a draw, so a panel with zones starts with at least one chosen;
        // each other box has an even chance.
        for (int box = 1; box <= zones; ++box)
            p.session->setZoneChecked(box, box == 1 || entropy.oneIn(2));
    }
}

void CoreDriver::closePanel(int index)
{
    // Takes the panel out of the list before shutting it down. A host call made from the shutdown
    // then finds it in neither list, so callerOf gives null and a nested reaction cannot close it
    // a second time.
    std::unique_ptr<Panel> p = std::move(panels[size_t(index)]);
    panels.erase(panels.begin() + index);
    note("close panel", p->context);
    checker.closing(p->context);
    p->session->shutDown();
    checker.closed(p->context);
    // A count above zero means a host call of this panel is still on the stack and will return
    // into its session, so deletion waits for reap. Otherwise the panel is deleted when this
    // method returns.
    if (p->calls > 0)
        dying.push_back(std::move(p));
}

CoreDriver::Panel *CoreDriver::panelOf(int32_t context)
{
    for (const std::unique_ptr<Panel> &p : panels) {
        if (p->context == context)
            return p.get();
    }
    return nullptr;
}

CoreDriver::Panel *CoreDriver::callerOf(int32_t context)
{
    if (Panel *p = panelOf(context))
        return p;
    for (const std::unique_ptr<Panel> &p : dying) {
        if (p->context == context)
            return p.get();
    }
    return nullptr;
}

CoreDriver::Panel *CoreDriver::choosePanel()
{
    if (panels.empty())
        return nullptr;
    return panels[entropy.below(uint32_t(panels.size()))].get();
}

void CoreDriver::reap()
{
    // Going backwards keeps the indexes still to be visited valid after an erase. Run this only
    // from the outermost level, as step and endSession do: nested actions hold references to
    // panels in this list.
    for (size_t i = dying.size(); i-- > 0;) {
        if (dying[i]->calls == 0)
            dying.erase(dying.begin() + long(i));
    }
}

// What the view does on a show of the panel: the session is initialised.
void CoreDriver::show(Panel &p)
{
    BroadcastSession &s = *p.session;
    s.setShown(true);
    s.initialise();
}

void CoreDriver::chooseStations(Panel &p)
{
    BroadcastSession &s = *p.session;
    const QVector<PanelConfig::Station> &stations = s.config().stations();
    QVector<bool> ticked(stations.size());
    const uint32_t how = entropy.below(6);
    // One case in six ticks nothing and one ticks everything; the other four tick the first
    // station and each further one with a chance of 1 in 3.
    for (int i = 0; i < ticked.size(); ++i)
        ticked[i] = how == 0 ? false : how == 1 ? true : (i == 0 || entropy.oneIn(3));
    const StationSelection chosen =
            StationSelection::of(stations, [&ticked](int i) { return ticked.at(i); });
    note("stations", chosen.names.size());
    s.selectStations(chosen.stationBits, chosen.names);
}

void CoreDriver::operatorAction(Panel &p)
{
    // The panel may be closed from inside any host call the session makes below. It stays in
    // memory then, because its call count is above zero at that moment.
    BroadcastSession &s = *p.session;
    const int32_t context = p.context;
    BroadcastSession::Outcome outcome = BroadcastSession::Outcome::Done;
    // The ranges below are weights out of 40: for example 11 to 15 start a source and 16 to 20
    // stop one, 5 in 40 each. Changing a range changes what a recorded input replays.
    const uint32_t kind = entropy.below(40);
    if (kind < 4) {
        if (!s.config().stationLocked())
            chooseStations(p);
    } else if (kind < 9) {
        const int zones = s.config().zones().size();
        if (zones > 0) {
            const int box = int(entropy.below(uint32_t(zones))) + 1;
            note("zone box", box);
            // Boxes are numbered from 1 and the state array from 0, so box 3 toggles the value at
            // index 2.
            s.setZoneChecked(box, !s.state().zoneChecked[size_t(box - 1)]);
        }
    } else if (kind < 11) {
        const bool all = kind == 9;
        note(all ? "select all zones" : "clear zones");
        // Runs to the fixed maximum, so the session is also given box numbers above its configured
        // zone count when that is lower.
        for (int box = 1; box <= PA_MAX_ZONES; ++box)
            s.setZoneChecked(box, all);
    } else if (kind < 21) {
        const int type = sourceTypes[entropy.below(5)];
        const bool start = kind < 16;
        note(start ? "start source" : "stop source", type);
        // The item a start plays is the one chosen when it is asked for, also
        // when the host hears of it only after the call it is inside returns
        // and the panel was shown again meanwhile.
        const SessionState state = s.state();
        // Recorded before startSource, since the host may be called from within it. While a source
        // is already on, the entry is left alone so that it still describes the start that was
        // accepted.
        if (start && !state.broadcasting && (type == PA_CMD_PRE_RECORD || type == PA_CMD_BG_MUSIC))
            p.startedItem[type == PA_CMD_PRE_RECORD ? 0 : 1] =
                    type == PA_CMD_PRE_RECORD ? state.preRecordIndex : state.bgMusicIndex;
        // The host may hear the operator's stop at once.
        if (!start && !state.closed && state.runningSource == type)
            checker.stopAsked(context);
        outcome = start ? s.startSource(type) : s.stopSource(type);
    } else if (kind < 24) {
        const bool start = kind < 23;
        note(start ? "start monitoring" : "stop monitoring");
        outcome = start ? s.startMonitoring() : s.stopMonitoring();
    } else if (kind < 26) {
        const int value = int(entropy.below(101));
        note("volume", value);
        outcome = s.sendVolume(value);
    } else if (kind < 28) {
        if (!s.state().broadcasting) {
            const int count = int(entropy.below(20)) + 1;
            note("play count", count);
            s.setPlayCount(count);
        }
    } else if (kind < 30) {
        const PanelConfig::Catalogue which =
                kind == 28 ? PanelConfig::PreRecord : PanelConfig::BgMusic;
        const int items = s.config().catalogue(which).size();
        if (!s.state().broadcasting && items > 0) {
            const int index = int(entropy.below(uint32_t(items)));
            note("catalogue item", which, index);
            s.setCatalogueIndex(which, index);
        }
    } else if (kind < 32) {
        // The range includes one row past the end: with three messages the rows are 0 to 3, and an
        // empty list gives row 0.
        const int row = int(entropy.below(uint32_t(s.state().messages.size() + 1)));
        note("message row", row);
        s.selectMessage(row);
    } else if (kind < 37) {
        const SessionState state = s.state();
        if (state.broadcasting)
            return;
        const int rows = state.messages.size();
        if (kind < 34) {
            note("add message");
            outcome = s.addMessage(editorText(entropy, true), editorText(entropy, false));
        } else if (kind < 36 && rows > 0) {
            // Kinds 34 and 35 modify and 36 deletes; with no messages, all three do nothing.
            // Modifying names the message by its id, deleting by its row.
            const int row = int(entropy.below(uint32_t(rows)));
            note("modify message", row);
            outcome = s.modifyMessage(state.messages.at(row).id, editorText(entropy, true),
                                      editorText(entropy, false));
        } else if (rows > 0) {
            const int row = int(entropy.below(uint32_t(rows)));
            note("delete message", row);
            outcome = s.deleteMessage(row);
        }
    } else if (kind < 38) {
        StatusRecord status;
        // Every byte of the record gets the same random value, so its fields are not limited to
        // sensible contents.
        std::memset(&status, int(entropy.below(256)), sizeof status);
        note("status", context);
        s.setStatus(status);
    } else {
        note("show again", context);
        s.setShown(false);
        show(p);
    }
    // A refusal is the panel's modal notice: the host's timers and calls go on
    // while it is up.
    const bool refused = outcome == BroadcastSession::Outcome::NoStation
            || outcome == BroadcastSession::Outcome::NoZone;
    if (refused && entropy.oneIn(3)) {
        note("notice up");
        // The notice stays up for 0, 500 or 1000 ms. The host call after it may close and delete
        // this very panel, so nothing below may use the panel or its session.
        passTime(int(entropy.below(3)) * 500);
        if (entropy.oneIn(3))
            hostCall();
    }
}

// Time passes as the view's timers see it: each panel's countdown is ticked
// at its next step, to the millisecond, and the button-close time with it.
void CoreDriver::passTime(qint64 ms)
{
    const qint64 end = now + ms;
    for (;;) {
        qint64 next = end;
        for (const std::unique_ptr<Panel> &p : panels) {
            const qint64 step = p->session->state().nextStepInMs;
            // A negative step means no countdown is due. With the clock at 1000 and a wait of
            // 2500, a step due in 400 ms stops the clock at 1400 for a tick before it goes on
            // towards 3500.
            if (step >= 0 && now + step < next)
                next = now + step;
        }
        now = next;
        // A panel may go, and others come, inside the stop a countdown sends.
        QVarLengthArray<int32_t, 16> contexts;
        for (const std::unique_ptr<Panel> &p : panels)
            contexts.append(p->context);
        for (int32_t context : contexts) {
            Panel *p = panelOf(context);
            if (p && p->session->state().nextStepInMs == 0)
                p->session->tick();
            // Looked up again because the tick above may have closed the panel, leaving the
            // earlier pointer unusable.
            if ((p = panelOf(context)) && p->session->state().buttonCloseRunning)
                p->session->tickButtonClose();
        }
        // Checked after the ticks, so a step due exactly at the end is still served. Nested calls
        // may have moved the clock past the end; returning then keeps it from being set back.
        if (now >= end)
            return;
    }
}

void CoreDriver::hostCall()
{
    const uint32_t kind = entropy.below(8);
    if (kind < 2) {
        if (Panel *p = choosePanel()) {
            StatusRecord status;
            // The draw that chose this branch is also the fill: every byte of the record is 0 or
            // 1.
            std::memset(&status, int(kind), sizeof status);
            note("SetStatus", p->context);
            p->session->setStatus(status);
        }
    } else if (kind < 3) {
        if (!panels.empty())
            closePanel(int(entropy.below(uint32_t(panels.size()))));
    } else if (kind < 5) {
        // The limit holds for nested calls too. Half of the new panels share the latest blocks
        // with an earlier one, if there are any.
        if (int(panels.size()) < options.maxPanels)
            openPanel(entropy.oneIn(2) || configs.isEmpty() ? newConfig() : configs.last());
    } else if (kind < 6) {
        if (Panel *p = choosePanel()) {
            note("host shows again", p->context);
            p->session->setShown(false);
            show(*p);
        }
    } else {
        const qint64 ms = qint64(entropy.below(4)) * 400;
        note("host waits", int(ms));
        passTime(ms);
    }
}

void CoreDriver::react(int32_t context)
{
    // The depth test comes first, so no choice is used up at the limit. It also ends the
    // recursion, since the actions below can make the session call the host again.
    if (depth >= options.maxDepth || !entropy.oneIn(uint32_t(options.reactOneIn)))
        return;
    ++depth;
    const uint32_t kind = entropy.below(4);
    if (kind == 0) {
        // Finds nothing when the panel is already closed or is being shut down, and then this
        // reaction has no effect.
        for (size_t i = 0; i < panels.size(); ++i) {
            if (panels[i]->context == context) {
                note("close inside its call", context);
                closePanel(int(i));
                break;
            }
        }
    } else if (kind == 1) {
        hostCall();
    } else if (kind == 2) {
        // The host blocks inside the call (a sleep, a synchronous request):
        // time passes and nothing of the panels runs meanwhile.
        const qint64 ms = qint64(entropy.below(31)) * 100;
        note("host blocks inside a call", context, int(ms));
        const qint64 from = now;
        // The clock jumps without any tick, so a countdown step inside the interval is served
        // late. The checker, set up to expect stops on time, is therefore told of the interval.
        now += ms;
        checker.hostBlocked(from, now);
    } else {
        // The host runs an event loop of its own inside the call (a message
        // box, a progress loop) for up to seconds: the operator goes on
        // working and time passes.
        note("host's loop inside a call", context);
        // Up to six rounds, each a wait of at most 3000 ms, an action on a closed panel or one on
        // an open panel. The list is searched afresh each round because the last one may have
        // changed it.
        const int actions = int(entropy.below(6)) + 1;
        for (int i = 0; i < actions; ++i) {
            if (entropy.oneIn(3)) {
                passTime(qint64(entropy.below(31)) * 100);
            } else if (!dying.empty() && entropy.oneIn(3)) {
                // A panel closed inside a call still on the stack: nothing
                // the operator does there reaches the host.
                Panel &closed = *dying[entropy.below(uint32_t(dying.size()))];
                note("operator on a closed panel", closed.context);
                operatorAction(closed);
            } else if (Panel *p = choosePanel()) {
                operatorAction(*p);
            }
        }
    }
    --depth;
}

void CoreDriver::hostCommand(bool start, const unsigned char *mask, const void *command,
                             int32_t context)
{
    // Copies of what the host was handed, to see that it stays as it was.
    char maskCopy[MaskSize];
    char recordCopy[CommandSize];
    std::memcpy(maskCopy, mask, sizeof maskCopy);
    std::memcpy(recordCopy, command, sizeof recordCopy);
    // These byte arrays only wrap the stack buffers without copying, so they are valid only until
    // this method returns.
    const QByteArray maskBytes = QByteArray::fromRawData(maskCopy, MaskSize);
    const QByteArray record = QByteArray::fromRawData(recordCopy, CommandSize);
    int32_t type = 0;
    int32_t value = 0;
    // Copied out rather than read through a cast pointer, because the field's place in a byte
    // buffer need not be aligned for an int32_t.
    std::memcpy(&type, recordCopy + CommandTypeAt, 4);
    std::memcpy(&value, recordCopy + CommandValueAt, 4);
    note(start ? "  -> startCommand" : "  -> stopCommand", type, value);
    checker.command(start, maskBytes, record, context);
    Panel *caller = callerOf(context);
    // Raised before the reaction, as closePanel uses the count to decide between deleting the
    // panel and keeping it. The pointer therefore stays good for the decrement even if the panel
    // was closed meanwhile.
    if (caller)
        ++caller->calls;
    react(context);
    // Kept while its call is on the stack.
    if (caller)
        --caller->calls;
    // Compares after the reaction, when panels may have been changed or closed, so it covers the
    // whole time the host held the mask and the record.
    checker.handedRecordKept(start, mask, command, maskBytes, record, context);
    checker.commandReturned(start, record, context);
}

void CoreDriver::hostMessage(int report, const void *record, int32_t context)
{
    // This constructor makes a full copy, so the checker and the note work on the contents as they
    // were on entry.
    const QByteArray bytes(static_cast<const char *>(record), PAInfoSize);
    int32_t id = 0;
    std::memcpy(&id, bytes.constData(), 4);
    note("  -> text message report", report, id);
    checker.message(InvariantChecker::MessageReport(report), bytes, context);
    Panel *caller = callerOf(context);
    if (caller)
        ++caller->calls;
    react(context);
    if (caller)
        --caller->calls;
    checker.messageReturned(context);
}

bool CoreDriver::step()
{
    if (panels.empty()) {
        openPanel(newConfig());
        return true;
    }
    // Of 64 values, 46 give an operator action, 9 an ordinary wait, one the long wait and 8 a host
    // call. Used-up byte input draws 0 throughout, which means the first panel with no station
    // ticked, unless its stations are locked.
    const uint32_t kind = entropy.below(64);
    if (kind < 46) {
        if (Panel *p = choosePanel())
            operatorAction(*p);
    } else if (kind < 56) {
        static const int waits[] = {100, 500, 1000, 1100, 2500, 10000};
        if (kind == 55) {
            note("wait 200 s");
            passTime(200000);
        } else {
            const int ms = waits[entropy.below(6)];
            note("wait", ms);
            passTime(ms);
        }
    } else {
        hostCall();
    }
    // No host call is on the stack here, so panels closed during the step can now be deleted.
    reap();
    checker.checkCountdowns();
    return true;
}

void CoreDriver::endSession()
{
    // Loops until the list is empty instead of counting, because a host call made during a
    // shutdown can open further panels.
    while (!panels.empty())
        closePanel(0);
    reap();
    // With every call returned, reap must have emptied this list; a panel left here has a call
    // count that never came back to zero.
    if (!dying.empty())
        checker.violation(QStringLiteral("a closed panel is still in a host call at the end"));
    dying.clear();
    configs.clear();
    checker.forgetClosed();
}
