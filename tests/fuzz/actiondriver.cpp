/*
 * Plays both operator and host against the exported dialog calls, with its choices drawn from
 * Entropy. A run is startSession, then step for as long as it returns true, then endSession; the
 * list of open panels is the state they share. Calls coming back from a panel land in hostCommand
 * and hostMessage, which give the checker copies of the records and may start more host calls or
 * clicks while the outer call is still on the stack. Modal dialogs are answered through the
 * application's event filter. The depth counter tracks this nesting: it bounds the reactions and
 * holds back deferred deletes.
 */
#include "actiondriver.h"

#include "entropy.h"
#include "hostconfig.h"
#include "hostexports.h"
#include "hostfunctions.h"
#include "invariantchecker.h"
#include "tests/hostoffsets.h"
#include "tests/hostwidgets.h"
#include "virtualclock.h"
#include "widgetchecks.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QInputMethodEvent>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QSlider>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QWheelEvent>

#include <climits>
#include <cstdio>
#include <cstring>

using namespace HostOffsets;
using namespace HostWidgets;

namespace {

// The panel's buttons, each with its weight among the operator's clicks.
struct WeightedButton
{
    // Object name for findChild, so it has to match the panel's widget exactly.
    const char *name;
    // Share of the total, which is 33 for the table below: a weight of 3 is picked 3 times in 33.
    int weight;
};
const WeightedButton panelButtons[] = {
        {"btnSelectStation", 3}, {"btnSelectRegionAll", 2}, {"btnClearSelect", 1},
        {"btnOpenListen", 2},    {"btnCloseListen", 2},     {"btnOpenFAS", 2},
        {"btnCloseFAS", 2},      {"btnOpenMicrophone", 2},  {"btnCloseMicrophone", 2},
        {"btnOpenPreRecord", 2}, {"btnClosePreRecord", 2},  {"btnOpenBGMusic", 2},
        {"btnCloseBGMusic", 2},  {"btnOpenInformation", 2}, {"btnCloseInformation", 2},
        {"btnAddInfo", 1},       {"btnModifyInfo", 1},      {"btnDelectInfo", 1}};

// Extremes for the four geometry fields of a placement: the limits of int32_t, values around zero,
// and both sides of 16777215, Qt's largest widget size.
const int32_t placementEdges[] = {INT_MIN,  -100000,  -1,        0,      1,
                                  16777215, 16777216, 100000000, INT_MAX};

// Counts top-level widgets, hidden ones included, so a window that was merely hidden and not
// destroyed still shows up in endSession's comparison. Desktop widgets are Qt's own and are left
// out.
int windowCount()
{
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->windowType() != Qt::Desktop)
            ++n;
    }
    return n;
}

QPoint centre(const QWidget *w)
{
    return QPoint(w->width() / 2, w->height() / 2);
}

} // namespace

ActionDriver::ActionDriver(HostExports &exports, Entropy &entropy, InvariantChecker &checker,
                           const Options &options)
    : exports(exports)
    , entropy(entropy)
    , checker(checker)
    , options(options)
{
    // The callbacks capture this, so they must be disconnected before the driver goes; the
    // destructor does that last.
    HostFunctions::connect([this](bool start, const unsigned char *mask, const void *record,
                                  int32_t context) { hostCommand(start, mask, record, context); },
                           [this](int report, const void *record, int32_t context) {
                               hostMessage(report, record, context);
                           });
    // Taken before a session opens anything, so windows that the test program already has are not
    // reported as leftovers by endSession.
    baseWindows = windowCount();
    qApp->installEventFilter(this);
#ifdef _WIN32
    // The timers run on real time there: a countdown's timer may come a step
    // of the host's loop late.
    checker.setClock([] { return VirtualClock::timersMs(); }, 1100);
#else
    // Time passes to each countdown's next step: a source is on for its
    // count to within a tenth of a second.
    checker.setClock([] { return VirtualClock::timersMs(); }, 100);
#endif
}

ActionDriver::~ActionDriver()
{
    // Closing the panels can still call back into the host functions or raise dialogs that need an
    // answer, so the session ends while the filter and the callbacks are in place.
    endSession();
    qApp->removeEventFilter(this);
    HostFunctions::disconnect();
}

// The methods here note an action before they carry it out, so the last line names what was under
// way if a check fails or the process dies in it.
void ActionDriver::note(const QString &action)
{
    // The action goes in last: a percent sign and digit in its text, from a dialog's label for
    // instance, is then not taken for a placeholder.
    const QString line = QStringLiteral("#%1 %2").arg(actions).arg(action);
    if (trace)
        std::fprintf(stderr, "%s\n", qPrintable(line));
    // Keeps the latest 40 lines; the 41st pushes out the oldest.
    recent.append(line);
    if (recent.size() > 40)
        recent.removeFirst();
}

QString ActionDriver::recentActions() const
{
    return recent.join(QLatin1Char('\n'));
}

// Time passes as a host's loop lets it pass: in steps that end at each
// countdown step of the panels that is due meanwhile, each followed by the
// events that are due then.
void ActionDriver::passTime(int64_t ms)
{
    // The body runs at least once, so passTime(0) moves no time but still delivers the events that
    // are due.
    do {
        int64_t step = ms;
        for (const Panel &p : qAsConst(panels)) {
            // With 500 ms to pass and 300 ms left on an active countdown, the first step is 300
            // and the loop goes round with 200. A countdown already due reports 0, which is raised
            // to 1 so that the loop makes progress.
            if (p.countdown && p.countdown->isActive())
                step = std::min<int64_t>(step, std::max(1, p.countdown->remainingTime()));
        }
        VirtualClock::advance(step);
        ms -= step;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    } while (ms > 0);
}

// Passes time and then destroys objects waiting on deleteLater. Explicitly sending those events
// ignores the loop level, so it is held back while a host call or a modal dialog is on the stack:
// an object whose method is still running could be deleted under it.
void ActionDriver::settle(int64_t ms)
{
    passTime(ms);
    if (depth == 0 && !QApplication::activeModalWidget())
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void ActionDriver::startSession()
{
    ++session;
    // Spaces the keys of successive sessions 1000 apart, so a late call with an old key does not
    // hit a new panel. Session 3 has 3007 for its first panel, 3008 to 3010 for panels on new keys
    // and 4006 for the unknown key, and session 4 starts at 4007. The modulo keeps the result
    // within int32_t.
    keyBase = 1000 * (session % 1000000) + 7;
    const bool wild = entropy.oneIn(uint32_t(options.wildOneIn));
    auto config =
            std::make_shared<HostConfig>(entropy, pointerCalls(), wild, HostFunctions::table());
    // Holds the configuration until endSession, even after the panels that were opened with it
    // have left the list.
    configs.append(config);
    note(QStringLiteral("session %1: %2 blocks, %3 stations, lock %4")
                 .arg(session)
                 .arg(wild ? QStringLiteral("wild") : QStringLiteral("plain"))
                 .arg(config->stationCountField())
                 .arg(config->locked()));
    openPanel(keyBase, config);
    settle(20);
}

// Builds the placement record as five int32_t: the key, then x and y from 0 to 39, width from 900
// to 1019 and height from 650 to 769.
QByteArray ActionDriver::placement(int32_t key)
{
    int32_t v[5] = {key, int32_t(entropy.below(40)), int32_t(entropy.below(40)),
                    int32_t(900 + entropy.below(120)), int32_t(650 + entropy.below(120))};
    if (entropy.oneIn(uint32_t(options.wildPlacementOneIn))) {
        // Starts at 1 because the key in v[0] must stay as the caller chose it. Each of the other
        // four fields has an even chance of an edge value, so ordinary and extreme numbers mix in
        // one record.
        for (int i = 1; i < 5; ++i) {
            if (entropy.oneIn(2))
                v[i] = placementEdges[entropy.below(sizeof placementEdges
                                                    / sizeof placementEdges[0])];
        }
    }
    return QByteArray(reinterpret_cast<const char *>(v), PlacementSize);
}

HostPointerCalls ActionDriver::pointerCalls() const
{
    return {exports.registerPointer, exports.unregisterPointer};
}

// Opens a panel through the export and records it. The call returns just a bool, so the new
// container is found by comparing the containers before and after it.
bool ActionDriver::openPanel(int32_t key, const std::shared_ptr<HostConfig> &config)
{
    const QList<QWidget *> before = containers();
    // A context is used for one panel, which lets the checker tell two panels under the same key
    // apart. It must not be 0, since closeDialog takes 0 to mean that no panel was found.
    const int context = nextContext++;
    const QByteArray place = placement(key);
    note(QStringLiteral("ShowDialog key %1 context %2").arg(key).arg(context));
    if (!exports.showDialog(reinterpret_cast<const WindowPlacement *>(place.constData()),
                            reinterpret_cast<const StationConfigBlock *>(config->stations()),
                            reinterpret_cast<const ZoneConfigBlock *>(config->zones()),
                            reinterpret_cast<const AudioConfigBlock *>(config->audio()), context)) {
        checker.violation(QStringLiteral("ShowDialog returned false"));
        return false;
    }
    QWidget *container = nullptr;
    for (QWidget *c : containers()) {
        if (!before.contains(c))
            container = c;
    }
    QWidget *panel = container ? panelOf(container) : nullptr;
    Panel p;
    p.key = key;
    p.context = context;
    p.container = container;
    p.panel = panel;
    p.countdown = panel ? panel->findChild<QTimer *>(QStringLiteral("countdownTimer")) : nullptr;
    p.config = config;
    // A panel whose widgets were not found is listed as well, with null pointers: its key can
    // still be closed, and choosePanel passes over it.
    panels.append(p);
    // The checker keeps the callback below beyond this call, so it holds a QPointer that turns
    // null when the panel is destroyed.
    const QPointer<QWidget> watched(panel);
    checker.panelOpened(context, config.get(), [watched](int type) {
        return WidgetChecks::catalogueIndex(watched, type);
    });
    widgetChecks.panelOpened(context, panel);
    return true;
}

// Takes the panel off the list before the export runs, so that code nested in the closing call
// cannot choose it again. With two panels under one key, the first in the list is taken as the one
// that closes. With an unknown key the export is still called, but the checkers are told nothing.
void ActionDriver::closeDialog(int32_t key)
{
    int context = 0;
    for (int i = 0; i < panels.size(); ++i) {
        if (panels.at(i).key == key) {
            context = panels.takeAt(i).context;
            break;
        }
    }
    note(QStringLiteral("CloseDialog key %1 (context %2)").arg(key).arg(context));
    // Announced before the call and confirmed after it, so commands that arrive during the close
    // fall between the two.
    if (context)
        checker.closing(context);
    exports.closeDialog(key);
    if (context) {
        checker.closed(context);
        widgetChecks.closed(context);
    }
}

// Picks evenly among the panels whose widgets still exist, or returns null if there are none. With
// visibleOnly a panel must also be visible and filled, as an operator could not use it otherwise.
// The pointer leads into the list, so it must not be used after a call that may have closed that
// panel.
ActionDriver::Panel *ActionDriver::choosePanel(bool visibleOnly)
{
    QList<int> usable;
    for (int i = 0; i < panels.size(); ++i) {
        const Panel &p = panels.at(i);
        if (!p.panel || !p.container)
            continue;
        if (visibleOnly && (!p.panel->isVisible() || !HostWidgets::filled(p.panel)))
            continue;
        usable.append(i);
    }
    if (usable.isEmpty())
        return nullptr;
    return &panels[usable.at(int(entropy.below(uint32_t(usable.size()))))];
}

int32_t ActionDriver::chooseKey()
{
    // One draw in eight gives the unknown key, so the exports are also called for a panel that is
    // not there.
    if (panels.isEmpty() || entropy.oneIn(8))
        return keyBase + 999; // a key no panel has
    return panels.at(int(entropy.below(uint32_t(panels.size())))).key;
}

// Climbs from the widget through its parents and returns the first listed panel it meets, or null
// when the widget is in none of them.
ActionDriver::Panel *ActionDriver::ownerOf(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        for (Panel &p : panels) {
            if (p.panel == w)
                return &p;
        }
    }
    return nullptr;
}

// Does one action and then checks the state. It returns false once no panel is left, which tells
// the caller to end the session; a call with no panels does not count as an action.
bool ActionDriver::step()
{
    if (panels.isEmpty())
        return false;
    ++actions;
    // Of 64 draws, 46 are for the operator (0 to 45), 8 for waiting (46 to 53) and 10 for a host
    // call (54 to 63).
    const uint32_t kind = entropy.below(64);
    if (kind < 46) {
        if (Panel *p = choosePanel(true))
            operatorAction(*p);
        else
            settle(20);
    } else if (kind < 54) {
        static const int waits[] = {20, 100, 500, 1000, 1100, 2500};
        if (kind == 53) {
            note(QStringLiteral("wait 200 s"));
            // Waits in 200 steps of 1001 ms instead of one long one, so deferred deletes are
            // carried out on the way and the wait ends early if a host timer closes the last
            // panel.
            for (int i = 0; i < 200 && !panels.isEmpty(); ++i)
                settle(1001);
        } else {
            const int ms = waits[entropy.below(6)];
            note(QStringLiteral("wait %1 ms").arg(ms));
            settle(ms);
        }
    } else {
        hostCall("between actions");
    }
    // Delivers what the action left pending and destroys what it released, so the checks below see
    // a settled state.
    settle(0);
    widgetChecks.checkQuiet();
    // The countdown's timer may come a step of the host's loop late.
    checker.checkCountdowns();
    return !panels.isEmpty();
}

// Makes one random call as the host. It is used between actions, while a dialog is modal and
// inside a panel's own callback; where says which in the log. Depth stays raised throughout, so
// settle deletes nothing under a caller that is still running.
void ActionDriver::hostCall(const char *where)
{
    ++depth;
    // 0-1 SetStatus, 2-3 MoveDialog, 4-5 hide and show, 6 hide, 7 show, 8 a timer
    // that closes, 9 close, 10 close and open again, 11 a second panel on a
    // key, 12 a panel on a new key, 13-15 the host runs its event loop.
    static const int kinds[16] = {0, 0, 1, 1, 2, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 10};
    const uint32_t kind = uint32_t(kinds[entropy.below(16)]);
    const QString at = QLatin1String(where);
    switch (kind) {
    case 0: {
        const int32_t key = chooseKey();
        QByteArray status(StatusSize, '\0');
        // One draw gives one of 256 seeds, and a xorshift generator fills the record from it. The
        // added 1 matters because xorshift never leaves zero: draw 0 starts from 1, the first
        // round yields 0x42021, and the first status byte is 0x21.
        uint32_t x = entropy.below(256) * 2654435761u + 1;
        for (int i = 0; i < StatusSize; ++i) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            status[i] = char(x);
        }
        note(QStringLiteral("SetStatus key %1 %2").arg(key).arg(at));
        exports.setStatus(key, reinterpret_cast<const StatusRecord *>(status.constData()));
        break;
    }
    case 1: {
        const QByteArray place = placement(chooseKey());
        // Unpacked just for the log, since the values may have been swapped for edge values.
        int32_t v[5];
        std::memcpy(v, place.constData(), sizeof v);
        note(QStringLiteral("MoveDialog key %1 to %2,%3 %4x%5 %6")
                     .arg(v[0])
                     .arg(v[1])
                     .arg(v[2])
                     .arg(v[3])
                     .arg(v[4])
                     .arg(at));
        exports.moveDialog(reinterpret_cast<const WindowPlacement *>(place.constData()));
        break;
    }
    case 2:
    case 3:
    case 4: {
        Panel *p = choosePanel(false);
        if (!p)
            break;
        // Hiding can run handlers that destroy the container, so it is tested again before it is
        // shown.
        QPointer<QWidget> container = p->container;
        // Kind 2 does both, kind 3 hides without showing and kind 4 shows without hiding.
        const bool hide = kind != 4;
        const bool show = kind != 3;
        note(QStringLiteral("host %1 key %2 %3")
                     .arg(hide && show   ? QStringLiteral("hides and shows")
                                  : hide ? QStringLiteral("hides")
                                         : QStringLiteral("shows"))
                     .arg(p->key)
                     .arg(at));
        if (hide && container)
            container->hide();
        if (show && container)
            container->show();
        break;
    }
    case 5: {
        static const int delays[] = {0, 5, 50, 1000, 3000};
        const int32_t key = chooseKey();
        const int delay = delays[entropy.below(5)];
        note(QStringLiteral("host timer: CloseDialog key %1 in %2 ms %3")
                     .arg(key)
                     .arg(delay)
                     .arg(at));
        // The key is captured by value and looked up when the timer fires, up to 3 seconds later.
        // By then the panel may be gone, or another may be open under the key.
        auto *timer = new QTimer(this);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, [this, key, timer] {
            // The timer can fire within any event processing, also inside a nested loop, so
            // closing from here counts as one more level.
            ++depth;
            note(QStringLiteral("host timer fires"));
            closeDialog(key);
            --depth;
            timer->deleteLater();
        });
        timer->start(delay);
        // endSession deletes the timers that have not fired. The list holds QPointers, so one that
        // has already deleted itself reads as null.
        hostTimers.append(timer);
        break;
    }
    case 6:
    case 7: {
        const int32_t key = chooseKey();
        closeDialog(key);
        // The host opens a panel in the window again.
        if (kind == 7 && panels.size() < options.maxPanels && !configs.isEmpty())
            openPanel(key, configs.last());
        break;
    }
    case 8:
        if (Panel *p = choosePanel(false)) {
            if (panels.size() < options.maxPanels)
                openPanel(p->key, p->config); // a second panel under the same key
        }
        break;
    case 9:
        if (panels.size() < options.maxPanels) {
            const bool wild = entropy.oneIn(uint32_t(options.wildOneIn));
            auto config = std::make_shared<HostConfig>(entropy, pointerCalls(), wild,
                                                       HostFunctions::table());
            configs.append(config);
            // Three possible keys, so this can also land on a key already in use and give two
            // panels under it, this time with different configurations.
            openPanel(keyBase + 1 + int32_t(entropy.below(3)), config);
        }
        break;
    default: {
        static const int waits[] = {1, 20, 1000, 1100};
        const int ms = waits[entropy.below(4)];
        note(QStringLiteral("host runs its loop for %1 ms %2").arg(ms).arg(at));
        // Events run here while the caller is still on the stack, so panels may be closed or
        // opened before this returns.
        passTime(ms);
        break;
    }
    }
    --depth;
}

// The press can close or destroy the widget, and the release must then not be sent to it.
void ActionDriver::pressRelease(QWidget *w, const QPoint &pos, Qt::MouseButton button)
{
    QPointer<QWidget> guard(w);
    QTest::mousePress(w, button, Qt::NoModifier, pos);
    if (!guard)
        return;
    QTest::mouseRelease(w, button, Qt::NoModifier, pos);
}

// Does one thing that an operator could do in the panel: of 16 draws, 11 click a button, 2 a check
// box, 2 use the slider and 1 chooses an item. A widget that is missing or hidden is left alone.
void ActionDriver::operatorAction(Panel &p)
{
    const uint32_t kind = entropy.below(16);
    QPointer<QWidget> panel = p.panel;
    if (kind < 11) {
        clickButton(p);
    } else if (kind < 13) {
        const int box = int(entropy.below(8)) + 1;
        auto *chk = panel->findChild<QCheckBox *>(QStringLiteral("chk%1").arg(box));
        note(QStringLiteral("click chk%1 of key %2").arg(box).arg(p.key));
        if (chk && chk->isVisible())
            pressRelease(chk, QPoint(qMin(8, chk->width() - 1), chk->height() / 2), Qt::LeftButton);
    } else if (kind < 15) {
        useSlider(p);
    } else {
        chooseItem(p);
    }
}

void ActionDriver::clickButton(Panel &p)
{
    int total = 0;
    for (const WeightedButton &b : panelButtons)
        total += b.weight;
    // Walks the table, subtracting weights until the pick fits. Pick 4 is not below 3, becomes 1,
    // and is below 2, so it gives btnSelectRegionAll; pick 5 ends as 0 at btnClearSelect.
    int pick = int(entropy.below(uint32_t(total)));
    const char *name = panelButtons[0].name;
    for (const WeightedButton &b : panelButtons) {
        if (pick < b.weight) {
            name = b.name;
            break;
        }
        pick -= b.weight;
    }
    auto *button = p.panel->findChild<QAbstractButton *>(QLatin1String(name));
    note(QStringLiteral("click %1 of key %2%3")
                 .arg(QLatin1String(name))
                 .arg(p.key)
                 .arg(button && !button->isEnabled() ? QStringLiteral(" (disabled)") : QString()));
    // A disabled button is clicked all the same and marked so in the log, and one click in 16 uses
    // the right button. Neither counts as asking for a stop further down.
    const Qt::MouseButton mouse = entropy.oneIn(16) ? Qt::RightButton : Qt::LeftButton;
    if (!button || !button->isVisible())
        return;
    // The operator stops the source that is on: the host may hear it before
    // the end of its count.
    static const struct
    {
        // Pairs a closing button with the value that runningSource returns while its source is on.
        const char *button;
        int type;
    } stops[] = {{"btnCloseFAS", 6},
                 {"btnCloseMicrophone", 2},
                 {"btnClosePreRecord", 1},
                 {"btnCloseBGMusic", 4},
                 {"btnCloseInformation", 7}};
    int running = 0;
    for (const auto &stop : stops) {
        // The panel is asked what is running just for the matching button, and a failed invocation
        // counts as no match. The checker has to hear of the stop before the click, as the stop
        // command can arrive during it.
        if (mouse == Qt::LeftButton && button->isEnabled() && !std::strcmp(name, stop.button)
            && QMetaObject::invokeMethod(p.panel, "runningSource", Q_RETURN_ARG(int, running))
            && running == stop.type)
            checker.stopAsked(p.context);
    }
    pressRelease(button, centre(button), mouse);
}

void ActionDriver::useSlider(Panel &p)
{
    auto *slider = p.panel->findChild<QSlider *>(QStringLiteral("horizSliderVolume"));
    if (!slider || !slider->isVisible())
        return;
    QPointer<QSlider> guard(slider);
    // At least 1, so that the draw has a range even for a slider without width.
    const int width = qMax(1, slider->width());
    const QPoint press(int(entropy.below(uint32_t(width))), slider->height() / 2);
    switch (entropy.below(4)) {
    case 0:
        note(QStringLiteral("slider press at %1 of key %2").arg(press.x()).arg(p.key));
        pressRelease(slider, press, Qt::LeftButton);
        // The first click may already have destroyed the slider, so the guard is tested before the
        // double click and again before its release.
        if (guard && entropy.oneIn(4)) {
            // A double click: the second press comes as a double-click event.
            note(QStringLiteral("slider double click"));
            QMouseEvent twice(QEvent::MouseButtonDblClick, press, slider->mapToGlobal(press),
                              Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(slider, &twice);
            if (guard)
                QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, press);
        }
        break;
    case 1:
    case 2: {
        // Grab the handle (the middle button sets it under the pointer), drag, let go.
        const QPoint to(int(entropy.below(uint32_t(width))), press.y());
        note(QStringLiteral("slider drag %1 to %2 of key %3")
                     .arg(press.x())
                     .arg(to.x())
                     .arg(p.key));
        const Qt::MouseButton button = entropy.oneIn(2) ? Qt::MiddleButton : Qt::LeftButton;
        QTest::mousePress(slider, button, Qt::NoModifier, press);
        if (!guard)
            return;
        // A move has no button of its own, so the held one goes into the set of pressed buttons,
        // which is what makes it a drag. The events are sent one by one with a guard test between
        // them, as a value change on the way may destroy the slider.
        QMouseEvent move(QEvent::MouseMove, to, slider->mapToGlobal(to), Qt::NoButton, button,
                         Qt::NoModifier);
        QApplication::sendEvent(slider, &move);
        if (!guard)
            return;
        QTest::mouseRelease(slider, button, Qt::NoModifier, to);
        break;
    }
    default: {
        static const Qt::Key keys[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_PageUp, Qt::Key_Home,
                                       Qt::Key_End};
        const Qt::Key key = keys[entropy.below(5)];
        note(QStringLiteral("slider key %1 of key %2").arg(int(key)).arg(p.key));
        QTest::keyClick(slider, key);
        break;
    }
    }
}

// Three draws in four use one of the combo boxes and the fourth selects a row in the message list.
void ActionDriver::chooseItem(Panel &p)
{
    static const char *const names[] = {"cbxBroadcastNum", "cbxPreRecord", "cbxBGMusic"};
    const uint32_t which = entropy.below(4);
    if (which < 3) {
        auto *box = p.panel->findChild<QComboBox *>(QLatin1String(names[which]));
        if (!box || !box->isVisible())
            return;
        // What an operator can do with the box: choose an item of its list,
        // turn the wheel over it or press a key in it. Each keeps one of its
        // items, and a disabled box takes none of them.
        const uint32_t how = entropy.below(3);
        if (how == 0) {
            // setCurrentIndex works on a disabled box too, so the enabled state is tested here.
            // The wheel and key events below go through Qt's delivery, which keeps them from a
            // disabled widget.
            if (!box->isEnabled() || box->count() == 0)
                return;
            const int index = int(entropy.below(uint32_t(box->count())));
            note(QStringLiteral("%1 item %2 of key %3")
                         .arg(QLatin1String(names[which]))
                         .arg(index)
                         .arg(p.key));
            box->setCurrentIndex(index);
        } else if (how == 1) {
            // 120 is one notch of an ordinary wheel in Qt's units.
            const int delta = entropy.oneIn(2) ? 120 : -120;
            note(QStringLiteral("wheel %1 over %2 of key %3")
                         .arg(delta)
                         .arg(QLatin1String(names[which]))
                         .arg(p.key));
            const QPoint at = centre(box);
            QWheelEvent wheel(at, box->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(box, &wheel);
        } else {
            static const Qt::Key keys[] = {Qt::Key_Up,     Qt::Key_Down, Qt::Key_Home, Qt::Key_End,
                                           Qt::Key_PageUp, Qt::Key_1,    Qt::Key_2,    Qt::Key_9};
            const Qt::Key key = keys[entropy.below(8)];
            note(QStringLiteral("key %1 in %2 of key %3")
                         .arg(int(key))
                         .arg(QLatin1String(names[which]))
                         .arg(p.key));
            QTest::keyClick(box, key);
        }
        return;
    }
    auto *list = p.panel->findChild<QListWidget *>(QStringLiteral("lwBroadcastText"));
    if (!list || !list->isEnabled() || !list->isVisible() || list->count() == 0)
        return;
    const int row = int(entropy.below(uint32_t(list->count())));
    note(QStringLiteral("message row %1 of key %2").arg(row).arg(p.key));
    // Set from code, which a disabled list would accept, hence the enabled test above.
    list->setCurrentRow(row);
}

bool ActionDriver::eventFilter(QObject *watched, QEvent *event)
{
    // An opened dialog runs its own loop inside the click or host call that raised it, so nobody
    // further down the stack can answer it. The filter sees it being shown and queues an answer.
    // The event itself is passed on unchanged.
    if (event->type() == QEvent::Show) {
        auto *dialog = qobject_cast<QDialog *>(watched);
        if (dialog && dialog->isWindow()) {
            QPointer<QDialog> guard(dialog);
            // Runs inside the dialog's modal loop.
            QTimer::singleShot(0, this, [this, guard] { respond(guard); });
        }
    }
    return QObject::eventFilter(watched, event);
}

// Works on an open dialog for a few random steps and then tries to finish it. The QPointer is
// tested again after each step, because a step may close the dialog or a host call may destroy its
// panel.
void ActionDriver::respond(QPointer<QDialog> dialog)
{
    if (!dialog || !dialog->isVisible())
        return;
    ++depth;
    // The count is kept on the dialog itself, so nested dialogs count separately. An unset
    // property reads as 0, which makes the first answer attempt 1.
    const int attempts = dialog->property("driverAttempts").toInt() + 1;
    dialog->setProperty("driverAttempts", attempts);
    const QString kind = QLatin1String(dialog->metaObject()->className());
    if (attempts == 1) {
        const auto *label = dialog->findChild<QLabel *>(QStringLiteral("labelContent"));
        note(QStringLiteral("%1 is up%2")
                     .arg(kind, label ? QStringLiteral(": ") + label->text() : QString()));
    }
    // The station dialog mostly gets a choice before it is confirmed.
    const int steps =
            int(entropy.below(5)) + (kind == QLatin1String("StationSel") && attempts == 1 ? 1 : 0);
    for (int i = 0; i < steps && dialog && dialog->isVisible(); ++i) {
        if (entropy.oneIn(options.hostCallOneIn)) {
            hostCall("while a dialog is modal");
            continue;
        }
        if (entropy.oneIn(12)) {
            note(QStringLiteral("Escape in %1").arg(kind));
            QTest::keyClick(dialog.data(), Qt::Key_Escape);
        } else if (kind == QLatin1String("StationSel")) {
            respondStationDialog(dialog);
        } else if (kind == QLatin1String("CAddInfoDlg")) {
            respondEditor(dialog);
        }
    }
    if (dialog && dialog->isVisible())
        finishDialog(dialog, attempts > 3);
    --depth;
    // A refused OK leaves the editor open: answer it again.
    if (dialog && dialog->isVisible())
        QTimer::singleShot(0, this, [this, dialog] { respond(dialog); });
}

// Of 7 draws, 4 click a single station box, 2 select all and 1 clears the selection.
void ActionDriver::respondStationDialog(QDialog *dialog)
{
    const uint32_t kind = entropy.below(7);
    if (kind < 4) {
        QList<QCheckBox *> boxes;
        for (QCheckBox *box : dialog->findChildren<QCheckBox *>()) {
            // A box scrolled out of its area still counts as visible in Qt, but its visible region
            // is empty and an operator could not reach it.
            if (box->isVisible() && !box->visibleRegion().isEmpty())
                boxes.append(box);
        }
        if (boxes.isEmpty())
            return;
        QCheckBox *box = boxes.at(int(entropy.below(uint32_t(boxes.size()))));
        note(QStringLiteral("station box %1").arg(box->text()));
        pressRelease(box, centre(box), entropy.oneIn(8) ? Qt::RightButton : Qt::LeftButton);
        return;
    }
    const char *name = kind < 6 ? "btnSelectStationAll" : "btnClearStationSelAll";
    note(QStringLiteral("click %1").arg(QLatin1String(name)));
    if (auto *button = dialog->findChild<QAbstractButton *>(QLatin1String(name)))
        pressRelease(button, centre(button), Qt::LeftButton);
}

// Changes the title or the content at random: half the draws type text, one in four clears the
// field and one in four presses a single key.
void ActionDriver::respondEditor(QDialog *dialog)
{
    static const char *const editors[] = {"textEdit_title", "textEdit_content"};
    const char *name = editors[entropy.below(2)];
    auto *edit = dialog->findChild<QTextEdit *>(QLatin1String(name));
    if (!edit)
        return;
    QPointer<QTextEdit> guard(edit);
    switch (entropy.below(4)) {
    case 0:
    case 1:
        typeInto(edit);
        break;
    case 2:
        note(QStringLiteral("clear %1").arg(QLatin1String(name)));
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        break;
    default: {
        static const Qt::Key keys[] = {Qt::Key_Home, Qt::Key_End, Qt::Key_Left, Qt::Key_Backspace,
                                       Qt::Key_Delete};
        const Qt::Key key = keys[entropy.below(5)];
        note(QStringLiteral("key %1 in %2").arg(int(key)).arg(QLatin1String(name)));
        QTest::keyClick(edit, key);
        break;
    }
    }
}

void ActionDriver::typeInto(QWidget *edit)
{
    QString text;
    const uint32_t kind = entropy.below(5);
    // Kind 4 gives 100 to 399 characters and the others 1 to 12, so both short entries and
    // overlong ones reach the editor.
    const int length = kind == 4 ? int(entropy.below(300)) + 100 : int(entropy.below(12)) + 1;
    for (int i = 0; i < length; ++i) {
        switch (kind) {
        case 0:
            text.append(QChar(ushort('a' + entropy.below(26))));
            break;
        case 1:
            // The range runs from U+4E00 to U+9FA5.
            text.append(QChar(ushort(0x4e00 + entropy.below(0x51a6)))); // CJK ideographs
            break;
        case 2:
            text.append(entropy.oneIn(2) ? QChar(' ') : QChar(0x3000)); // blanks only
            break;
        default: {
            // Shared by kinds 3 and 4: ASCII, a line break, CJK, an accented letter and the wide
            // space, so one text mixes character widths and blanks.
            static const ushort mixed[] = {'A', '1', ' ', '\n', 0x4e2d, 0x6587, 0x00e9, 0x3000};
            text.append(QChar(mixed[entropy.below(8)]));
            break;
        }
        }
    }
    note(QStringLiteral("type %1 characters (kind %2) into %3")
                 .arg(text.size())
                 .arg(kind)
                 .arg(edit->objectName()));
    // Plain letters go in as separate key presses, so the editor handles a change after each one;
    // the other kinds arrive as one change.
    if (kind == 0) {
        QTest::keyClicks(edit, text);
        return;
    }
    // Text that an input method or the clipboard delivers, in one piece.
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(edit, &commit);
}

// Ends the dialog by a button, or by the title bar when the draw is 0, the button is missing or
// hidden, or forced is set. It may still be open afterwards if it refuses the answer, and respond
// then tries again.
void ActionDriver::finishDialog(QDialog *dialog, bool forced)
{
    QPointer<QDialog> guard(dialog);
    const QString kind = QLatin1String(dialog->metaObject()->className());
    const char *button = nullptr;
    if (!forced) {
        // Draws 1 and 2 accept and 3 declines. For the station dialog half of the declines turn
        // into a confirmation, so 5 in 8 confirm, 1 in 8 cancels and 2 in 8 use the title bar.
        const uint32_t choice = entropy.below(4);
        if (kind == QLatin1String("CMyMessageDlg"))
            button = choice == 0 ? nullptr : choice == 3 ? "btnNo" : "btnYes";
        else if (kind == QLatin1String("StationSel"))
            button = choice == 0                      ? nullptr
                    : choice == 3 && entropy.oneIn(2) ? "btnCancel"
                                                      : "btnConfirm";
        else if (kind == QLatin1String("CAddInfoDlg"))
            button = choice == 0 ? nullptr : choice == 3 ? "btn_cancle" : "btn_OK";
        else if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
            // A message box has no fixed button names here, so its first button is taken; with
            // none it is closed from the title bar.
            if (choice != 0 && !box->buttons().isEmpty()) {
                note(QStringLiteral("answer message box"));
                QAbstractButton *b = box->buttons().first();
                pressRelease(b, centre(b), Qt::LeftButton);
                return;
            }
        }
    }
    auto *target = button ? dialog->findChild<QAbstractButton *>(QLatin1String(button)) : nullptr;
    if (target && target->isVisible()) {
        note(QStringLiteral("%1: %2").arg(kind, QLatin1String(button)));
        pressRelease(target, centre(target), Qt::LeftButton);
        return;
    }
    note(QStringLiteral("%1: close from the title bar%2")
                 .arg(kind, forced ? QStringLiteral(" (forced)") : QString()));
    dialog->close();
    // A close event can be refused; reject then ends the dialog without asking.
    if (guard && guard->isVisible())
        guard->reject();
}

// Receives a start or stop command while the panel's call is still running. The checker sees the
// command first, then the host may react from inside the call, and the checker is told of the
// return last, so whatever the reaction causes is nested between the two.
void ActionDriver::hostCommand(bool start, const unsigned char *mask, const void *command,
                               int32_t context)
{
    // By value, inside the call: the records belong to the panel.
    const QByteArray maskBytes(reinterpret_cast<const char *>(mask), MaskSize);
    const QByteArray record(static_cast<const char *>(command), CommandSize);
    int32_t type = 0;
    int32_t value = 0;
    // Copied out, since a field at a byte offset need not be aligned for int32_t.
    std::memcpy(&type, record.constData() + CommandTypeAt, 4);
    std::memcpy(&value, record.constData() + CommandValueAt, 4);
    note(QStringLiteral("  -> %1 type %2 value %3 context %4")
                 .arg(start ? QStringLiteral("startCommand") : QStringLiteral("stopCommand"))
                 .arg(type)
                 .arg(value)
                 .arg(context));
    checker.command(start, maskBytes, record, context);
    // Bounds the recursion. A host call from step runs at depth 1; a command inside it may react
    // at depth 2, and a host call made there runs at depth 3, where a further command is recorded
    // without a reaction.
    if (depth < 3 && entropy.oneIn(uint32_t(options.reactOneIn))) {
        ++depth;
        const uint32_t how = entropy.below(4);
        if (how == 0) {
            for (const Panel &p : qAsConst(panels)) {
                if (p.context == context) {
                    closeDialog(p.key);
                    // closeDialog has just taken an entry out of the list being walked, so the
                    // loop must end here.
                    break;
                }
            }
        } else if (how == 1) {
            hostCall("inside a callback");
        } else if (how == 2) {
            hostBlocks();
        } else {
            operatorInsideCall();
        }
        --depth;
    }
    // Gets the caller's own pointers along with the bytes copied on entry, so the two can be
    // compared after the reaction, which may have closed the panel.
    checker.handedRecordKept(start, mask, command, maskBytes, record, context);
    checker.commandReturned(start, record, context);
}

// The host blocks inside one of the panel's calls (a sleep, a synchronous
// request): time passes, and nothing of the panels runs meanwhile.
void ActionDriver::hostBlocks()
{
    // From 0 to 3000 ms in steps of 100.
    const int64_t ms = int64_t(entropy.below(31)) * 100;
    note(QStringLiteral("host blocks for %1 ms inside a call").arg(ms));
    const int64_t from = VirtualClock::timersMs();
    // Moves the clock without processing events, unlike passTime, so countdown timers fall behind.
    // The checker gets the interval in order to account for that.
    VirtualClock::advance(ms);
    checker.hostBlocked(from, VirtualClock::timersMs());
}

// The host runs an event loop of its own inside one of the panel's calls (a
// message box, a progress loop), for up to seconds: the operator goes on
// working, and time passes.
void ActionDriver::operatorInsideCall()
{
    // One to 6 steps, of which about a third pass up to 3 seconds and the rest are operator
    // actions, skipped when no panel is usable. Depth is already raised, so settle leaves deferred
    // deletes pending.
    const int steps = int(entropy.below(6)) + 1;
    note(QStringLiteral("host's own loop inside a call, %1 steps").arg(steps));
    for (int i = 0; i < steps; ++i) {
        if (entropy.oneIn(3)) {
            settle(int64_t(entropy.below(31)) * 100);
        } else if (Panel *p = choosePanel(true)) {
            // A copy: the panel may go from the list meanwhile.
            Panel panel = *p;
            operatorAction(panel);
        }
    }
}

// Counterpart of hostCommand for text messages: the record is copied on entry and reported to the
// checker, and the host may react with a further host call under the same depth limit.
void ActionDriver::hostMessage(int report, const void *record, int32_t context)
{
    const QByteArray bytes(static_cast<const char *>(record), PAInfoSize);
    int32_t id = 0;
    std::memcpy(&id, bytes.constData(), 4);
    note(QStringLiteral("  -> text message report %1 id %2 context %3")
                 .arg(report)
                 .arg(id)
                 .arg(context));
    checker.message(InvariantChecker::MessageReport(report), bytes, context);
    if (depth < 3 && entropy.oneIn(uint32_t(options.reactOneIn))) {
        ++depth;
        hostCall("inside a text message report");
        --depth;
    }
    checker.messageReturned(context);
}

// Closes what is open, lets everything pending finish, and then checks that nothing is left. It
// can be called with no session running, as the destructor does after a session has already ended.
void ActionDriver::endSession()
{
    ++depth;
    // closeDialog takes one entry off the list per round. The loop tests the list afresh because a
    // callback during a close may close or open other panels.
    while (!panels.isEmpty())
        closeDialog(panels.first().key);
    // Timers still pending would otherwise fire in a later session; deleting through a null
    // QPointer does nothing.
    for (const QPointer<QTimer> &timer : qAsConst(hostTimers))
        delete timer.data();
    hostTimers.clear();
    // Lowered before settle, which destroys deferred objects just at depth 0. The windows have to
    // be really gone before they are counted.
    --depth;
    settle(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    widgetChecks.checkQuiet();
    // Compares counts and not the windows themselves; the class names in the report are of all
    // top-level windows, including those that were there from the start.
    if (windowCount() != baseWindows) {
        QStringList left;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->windowType() != Qt::Desktop)
                left.append(QLatin1String(w->metaObject()->className()));
        }
        checker.violation(QStringLiteral("windows left after every panel was closed: %1")
                                  .arg(left.join(QStringLiteral(", "))));
    }
    // The configurations are released after the panels and their deferred deletes are done, so the
    // blocks outlive the widgets that were opened with them.
    configs.clear();
    checker.forgetClosed();
    widgetChecks.forgetClosed();
}
