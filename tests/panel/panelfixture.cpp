/*
 * Sets up what a panel test needs around the panel: zeroed host blocks, a container widget, a
 * settable clock and timers that answer modal dialogs. A report leaves the panel through a
 * registered function slot, reaches one of the recording functions and ends as a HostCall in one
 * shared list. That list, its hook and the clock are function-local statics, so they carry over
 * from test to test until reset. The dialog helpers must be started before the action that opens
 * the dialog, because exec blocks the test's own code.
 */
#include "panelfixture.h"

#include "core/panelclock.h"

#include "core/hostpointers.h"
#include "core/hosttext.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextCodec>
#include <QTimer>

#include <cstring>

namespace {

// Taken by value, so the hook may clear the list without losing the call it was handed. Appending
// comes first: inside the hook, the call is already the last entry.
void record(HostCall call)
{
    HostRecorder::calls().append(call);
    if (HostRecorder::hook())
        HostRecorder::hook()(call);
}

// Copies both mask and command, so what the panel later does with its own buffers leaves the
// record as it was. The explicit length keeps zero bytes within the mask.
HostCall commandCall(HostCall::Kind kind, const unsigned char *mask, const PaCommand *command,
                     int context)
{
    HostCall call;
    call.kind = kind;
    call.mask = QByteArray(reinterpret_cast<const char *>(mask), PA_SELECTION_MASK_SIZE);
    call.command = *command;
    std::memset(&call.message, 0, sizeof call.message);
    call.context = context;
    return call;
}

// The mask stays an empty QByteArray and the command is all zero, so no uninitialised bytes get
// into the list.
HostCall messageCall(HostCall::Kind kind, const PAInfo &message, int context)
{
    HostCall call;
    call.kind = kind;
    std::memset(&call.command, 0, sizeof call.command);
    call.message = message;
    call.context = context;
    return call;
}

// The address is registered as a const void *, so the compiler cannot check this signature or
// calling convention against the slot's; a change to either must be made on both sides.
void PA_CDECL hostStart(const unsigned char *mask, PaCommand *command, int32_t context)
{
    record(commandCall(HostCall::Start, mask, command, context));
}

void PA_CDECL hostStop(const unsigned char *mask, PaCommand *command, int32_t context)
{
    record(commandCall(HostCall::Stop, mask, command, context));
}

void PA_CDECL hostAdded(PAInfo message, int32_t context)
{
    record(messageCall(HostCall::Added, message, context));
}

void PA_CDECL hostModified(PAInfo message, int32_t context)
{
    record(messageCall(HostCall::Modified, message, context));
}

void PA_CDECL hostDeleted(PAInfo message, int32_t context)
{
    record(messageCall(HostCall::Deleted, message, context));
}

qint64 &testNow()
{
    static qint64 now = 0;
    return now;
}

bool &testClockInstalled()
{
    static bool installed = false;
    return installed;
}

// The panels' clock: the test's while it is installed.
qint64 readTestClock()
{
    // The flag is looked at on each reading, so install() and uninstall() also act on a panel that
    // already exists.
    return testClockInstalled() ? testNow() : PanelClock::nowMs();
}

// Zeroes the whole field before copying, so short texts end in NULs. A text that fills the field
// leaves no NUL: "abcde" in a 4-byte field becomes "abcd".
void copyText(char *field, size_t size, const QByteArray &text)
{
    std::memset(field, 0, size);
    std::memcpy(field, text.constData(), std::min(size, size_t(text.size())));
}

} // namespace

QList<HostCall> &HostRecorder::calls()
{
    static QList<HostCall> list;
    return list;
}

// A copy in the order of arrival; clearing calls() afterwards does not change it.
QList<HostCall> HostRecorder::commands()
{
    QList<HostCall> result;
    for (const HostCall &call : calls()) {
        if (call.kind == HostCall::Start || call.kind == HostCall::Stop)
            result.append(call);
    }
    return result;
}

// Empty at first, which record() tests for. A hook stays set until a test assigns an empty
// function again.
std::function<void(const HostCall &)> &HostRecorder::hook()
{
    static std::function<void(const HostCall &)> function;
    return function;
}

PanelBlocks::PanelBlocks()
    : stationBlock(new StationConfigBlock)
    , zoneBlock(new ZoneConfigBlock)
    , audioBlock(new AudioConfigBlock)
{
    // With all counts at zero, the add functions start at the first element.
    std::memset(stationBlock.get(), 0, sizeof(StationConfigBlock));
    std::memset(zoneBlock.get(), 0, sizeof(ZoneConfigBlock));
    std::memset(audioBlock.get(), 0, sizeof(AudioConfigBlock));
    stationBlock->broadcastSeconds = 180;
    stationBlock->buttonCloseSeconds = 5;
    stationBlock->uiRefreshMs = 1000;
    stationBlock->startCommand.handle =
            HostPointers::registerPointer(reinterpret_cast<const void *>(&hostStart));
    stationBlock->stopCommand.handle =
            HostPointers::registerPointer(reinterpret_cast<const void *>(&hostStop));
    stationBlock->textMessageAdded.handle =
            HostPointers::registerPointer(reinterpret_cast<const void *>(&hostAdded));
    stationBlock->textMessageModified.handle =
            HostPointers::registerPointer(reinterpret_cast<const void *>(&hostModified));
    stationBlock->textMessageDeleted.handle =
            HostPointers::registerPointer(reinterpret_cast<const void *>(&hostDeleted));
    copyText(audioBlock->groupNo, sizeof audioBlock->groupNo, "G1");
}

void PanelBlocks::addStation(int stationNo, const QByteArray &name, const QByteArray &groupNo)
{
    // The old count is the index: the first station goes to stations[0] and the count becomes 1.
    // The caller keeps the total within the array.
    StationRecord &station = stationBlock->stations[stationBlock->stationCount++];
    copyText(station.name, sizeof station.name, name);
    copyText(station.groupNo, sizeof station.groupNo, groupNo);
    station.stationNo = stationNo;
}

void PanelBlocks::addZone(int zoneNo, const QByteArray &name)
{
    ZoneRecord &zone = zoneBlock->zones[zoneBlock->zoneCount++];
    copyText(zone.name, sizeof zone.name, name);
    zone.zoneNo = zoneNo;
}

void PanelBlocks::addMessage(int id, const QByteArray &title, const QByteArray &content)
{
    PAInfo &info = audioBlock->textMessages[audioBlock->textMessageCount++];
    info.id = id;
    copyText(info.title, sizeof info.title, title);
    copyText(info.content, sizeof info.content, content);
}

void PanelBlocks::setPreRecord(const QVector<AudioItem> &items)
{
    // The block holds only a handle, so the member vector has to keep the items alive. Assigning
    // may move them, hence the new registration each time; an empty list registers nullptr with a
    // count of 0.
    preRecord.assign(items.begin(), items.end());
    audioBlock->preRecordCount = int(preRecord.size());
    audioBlock->preRecordItems.handle =
            HostPointers::registerPointer(preRecord.empty() ? nullptr : preRecord.data());
}

void PanelBlocks::setBgMusic(const QVector<AudioItem> &items)
{
    bgMusic.assign(items.begin(), items.end());
    audioBlock->bgMusicCount = int(bgMusic.size());
    audioBlock->bgMusicItems.handle =
            HostPointers::registerPointer(bgMusic.empty() ? nullptr : bgMusic.data());
}

void PanelBlocks::clearFunctions()
{
    stationBlock->startCommand.handle = 0;
    stationBlock->stopCommand.handle = 0;
    stationBlock->textMessageAdded.handle = 0;
    stationBlock->textMessageModified.handle = 0;
    stationBlock->textMessageDeleted.handle = 0;
}

AudioItem PanelBlocks::item(int id, const QByteArray &name)
{
    AudioItem result;
    // Clears the fields not set below, which would otherwise hold stack leftovers.
    std::memset(&result, 0, sizeof result);
    result.id = id;
    copyText(result.name, sizeof result.name, name);
    return result;
}

PanelHost::PanelHost(PanelBlocks &blocks, int context, bool show)
{
    window = new QWidget;
    window->resize(960, 711);
    form = new MainForm(&blocks.stations(), &blocks.zones(), &blocks.audio(), window, context,
                        &readTestClock);
    // A failed wait marks the test as failed and returns from this constructor only, so the test
    // body still runs on. With show false nothing is waited for.
    if (show) {
        window->show();
        // on_initUI runs shortly after the show event and fills the play counts.
        QTRY_COMPARE_WITH_TIMEOUT(widget<QComboBox>("cbxBroadcastNum")->count(), 20, 5000);
    }
}

PanelHost::~PanelHost()
{
    close();
}

void PanelHost::close()
{
    // Deletion nulls the QPointer, so the destructor's second call deletes a null pointer, which
    // does nothing.
    delete window.data();
}

void PanelHost::selectStations(const QByteArray &bits, const QStringList &names)
{
    // Calls the slot directly, so no station dialog has to be opened and answered.
    form->on_staSelected_slot(bits, names);
}

void PanelHost::checkZones(const QList<int> &boxes)
{
    for (int box : boxes)
        widget<QCheckBox>(QByteArray("chk" + QByteArray::number(box)).constData())
                ->setChecked(true);
}

void PanelHost::click(const char *buttonName)
{
    QPushButton *button = widget<QPushButton>(buttonName);
    // Returns from click() only; the caller goes on after a missing button.
    QVERIFY2(button, buttonName);
    QTest::mouseClick(button, Qt::LeftButton);
}

void TestClock::install()
{
    // Leaves the time alone: the value from the last set() or advance() is still in force.
    testClockInstalled() = true;
}

void TestClock::uninstall()
{
    testClockInstalled() = false;
}

void TestClock::set(qint64 ms)
{
    testNow() = ms;
}

void TestClock::advance(qint64 ms)
{
    testNow() += ms;
}

QByteArray gb(const QString &text)
{
    return HostText::codec()->fromUnicode(text);
}

// The timer fires inside the dialog's own event loop, which is how a blocked exec gets its answer.
// Until a modal widget is up, each tick returns and the next comes 5 ms later. seenText must stay
// valid until then.
void answerNextDialog(const QString &button, QString *seenText)
{
    auto *poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, button, seenText] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        // Stopped before the click, since the click may open another dialog whose loop would let
        // this timer fire again. deleteLater, because the timer is still emitting the signal being
        // handled.
        poll->stop();
        poll->deleteLater();
        if (seenText) {
            if (auto *label = modal->findChild<QLabel *>(QStringLiteral("labelContent")))
                *seenText = label->text();
        }
        if (button.isEmpty()) {
            modal->close();
            return;
        }
        // Without the named button the dialog is closed all the same, so that exec returns.
        if (auto *target = modal->findChild<QPushButton *>(button))
            target->click();
        else
            modal->close();
    });
    poll->start();
}

ModalWatch::ModalWatch()
    : poll(new QTimer)
{
    poll->setInterval(5);
    // Unlike answerNextDialog, this timer keeps running and takes one dialog after another.
    QObject::connect(poll, &QTimer::timeout, [this] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        auto *label = modal->findChild<QLabel *>(QStringLiteral("labelContent"));
        seen.append(label ? label->text() : modal->windowTitle());
        modal->close();
    });
    poll->start();
}

ModalWatch::~ModalWatch()
{
    // The lambda holds this, so the timer must not outlive the object.
    delete poll;
}
