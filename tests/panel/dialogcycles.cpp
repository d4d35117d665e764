#include "dialogcycles.h"

#include "panelfixture.h"
#include "plugin/panelregistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstddef>
#include <cstdio>
#include <memory>

#if defined(__SANITIZE_ADDRESS__)
#define PAPANEL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PAPANEL_ASAN 1
#endif
#endif

#ifdef PAPANEL_ASAN
#if __has_include(<sanitizer/allocator_interface.h>)
#include <sanitizer/allocator_interface.h>
#else
// GCC ships the sanitizer's run-time without its interface headers; this is
// the declaration from <sanitizer/allocator_interface.h>.
extern "C" size_t __sanitizer_get_current_allocated_bytes(void);
#endif
#else
#include <malloc.h>
#endif

#include <unistd.h>

namespace {

// The key of the panels that ShowCloseDialog opens through the registry.
const int registryKey = 0x5eed;

QtMessageHandler severeMessagesHandler = nullptr;

void passSevereMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtCriticalMsg && type != QtFatalMsg)
        return;
    if (severeMessagesHandler)
        severeMessagesHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// How often the answer looks again for a modal dialog that is up and exposed
// before it gives up; each look is one pass of the dialog's modal loop.
const int answerAttempts = 1000;

// What became of the answer to one opening.
struct Answer
{
    bool pressed = false;
    bool painted = false;
};

// Answers the modal dialog from inside its modal loop, once the dialog is up
// and exposed: paints it the way the window system asks for it (with a check
// box checked first, for the station dialog, so that both indicator images are
// drawn), then presses the named button. Openings that are never painted
// would hide what painting leaves behind.

void answerWhenShown(const std::shared_ptr<Answer> &answer, const QString &button, int attempt)
{
    QTimer::singleShot(0, [answer, button, attempt] {
        QWidget *modal = QApplication::activeModalWidget();
        QWindow *window = modal ? modal->windowHandle() : nullptr;
        if (!window || !window->isExposed()) {
            if (attempt < answerAttempts)
                answerWhenShown(answer, button, attempt + 1);
            else if (modal)
                modal->close();
            return;
        }
        if (QCheckBox *box = modal->findChild<QCheckBox *>())
            box->setChecked(true);
        PaintCounter counter;
        modal->installEventFilter(&counter);
        modal->repaint();
        modal->removeEventFilter(&counter);
        answer->painted = counter.paints > 0;

        auto *target = modal->findChild<QPushButton *>(button);
        if (!target) {
            modal->close();
            return;
        }
        answer->pressed = true;
        target->click();
    });
}

// Presses panelButton and answers the dialog it opens with dialogButton.
bool pressAndAnswer(PanelHost &host, const char *panelButton, const QString &dialogButton)
{
    QPushButton *button = host.widget<QPushButton>(panelButton);
    if (!button)
        return false;
    return DialogCycles::openAndAnswer([button] { button->click(); }, dialogButton);
}

bool showAndClose(PanelBlocks &blocks)
{
    WindowPlacement placement;
    placement.key = registryKey;
    placement.x = 0;
    placement.y = 0;
    placement.width = 960;
    placement.height = 711;
    if (!PanelRegistry::instance().showDialog(&placement, &blocks.stations(), &blocks.zones(),
                                              &blocks.audio(), 77))
        return false;
    MainForm *panel = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->objectName() == QLatin1String("widgetMain") && top->isVisible()) {
            if (auto *form = top->findChild<MainForm *>())
                panel = form;
        }
    }
    bool filled = false;
    if (panel) {
        // What the panel's own start-up timer does 10 ms after the show.
        QMetaObject::invokeMethod(panel, "on_initUI", Qt::DirectConnection);
        auto *counts = panel->findChild<QComboBox *>(QStringLiteral("cbxBroadcastNum"));
        filled = counts && counts->count() == 20;
    }
    PanelRegistry::instance().closeDialog(registryKey);
    return filled;
}

} // namespace

QString DialogCycles::name(Kind kind)
{
    switch (kind) {
    case StationDialog:
        return QStringLiteral("station dialog");
    case NoticeDialog:
        return QStringLiteral("confirmation dialog (notice)");
    case QuestionDialog:
        return QStringLiteral("confirmation dialog (question)");
    case EditorDialog:
        return QStringLiteral("editor dialog");
    case ShowCloseDialog:
        return QStringLiteral("ShowDialog/CloseDialog");
    }
    return QString();
}

bool DialogCycles::underSanitizer()
{
#ifdef PAPANEL_ASAN
    return true;
#else
    return false;
#endif
}

int DialogCycles::defaultCycles()
{
    return underSanitizer() ? 150 : 1000;
}

const char *DialogCycles::heapSource()
{
#ifdef PAPANEL_ASAN
    return "__sanitizer_get_current_allocated_bytes";
#else
    return "mallinfo2 (uordblks + hblkhd)";
#endif
}

qint64 DialogCycles::heapInUse()
{
#ifdef PAPANEL_ASAN
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks) + qint64(info.hblkhd);
#endif
}

qint64 DialogCycles::residentSize()
{
    long pages = 0;
    long resident = 0;
    if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return qint64(resident) * qint64(sysconf(_SC_PAGESIZE));
}

void DialogCycles::fillBlocks(PanelBlocks &blocks)
{
    for (int i = 1; i <= PA_MAX_STATIONS; ++i)
        blocks.addStation(i, gb(QStringLiteral("车站%1").arg(i)));
    for (int i = 1; i <= PA_MAX_ZONES; ++i)
        blocks.addZone(i, gb(QStringLiteral("区域%1").arg(i)));
    blocks.addMessage(1, gb(QStringLiteral("标题")), gb(QStringLiteral("内容")));
}

bool DialogCycles::runCycle(Kind kind, PanelHost &host, PanelBlocks &blocks)
{
    bool ok = false;
    switch (kind) {
    case StationDialog:
        ok = pressAndAnswer(host, "btnSelectStation", QStringLiteral("btnCancel"));
        break;
    case NoticeDialog:
        // No station chosen: the panel refuses with its notice.
        ok = pressAndAnswer(host, "btnOpenFAS", QStringLiteral("btnYes"));
        break;
    case QuestionDialog:
        ok = pressAndAnswer(host, "btnDelectInfo", QStringLiteral("btnNo"));
        break;
    case EditorDialog:
        ok = pressAndAnswer(host, "btnAddInfo", QStringLiteral("btn_cancle"));
        break;
    case ShowCloseDialog:
        ok = showAndClose(blocks);
        break;
    }
    settle();
    return ok;
}

void DialogCycles::settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

void DialogCycles::prepareBenchmark()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    severeMessagesHandler = qInstallMessageHandler(passSevereMessages);
}

bool DialogCycles::openAndAnswer(const std::function<void()> &open, const QString &button)
{
    auto answer = std::make_shared<Answer>();
    answerWhenShown(answer, button, 0);
    open();
    // A dialog that never came up leaves the answer's timer behind: let it run out.
    for (int i = 0; i <= answerAttempts && !answer->pressed && answer.use_count() > 1; ++i)
        QCoreApplication::processEvents();
    return answer->pressed && answer->painted && !QApplication::activeModalWidget();
}

double DialogCycles::Growth::heapPerCycle() const
{
    return last > first ? double(heapGrowth()) / double(last - first) : 0.0;
}

double DialogCycles::Growth::residentPerCycle() const
{
    return last > first ? double(residentGrowth()) / double(last - first) : 0.0;
}

DialogCycles::Growth DialogCycles::measure(Kind kind, PanelHost &host, PanelBlocks &blocks,
                                           int first, int last,
                                           const std::function<void()> &afterEachCycle)
{
    Growth growth;
    growth.first = first;
    growth.last = last;
    for (int cycle = 1; cycle <= last; ++cycle) {
        if (!runCycle(kind, host, blocks))
            growth.ok = false;
        if (afterEachCycle)
            afterEachCycle();
        if (cycle == first) {
            growth.heapAtFirst = heapInUse();
            growth.residentAtFirst = residentSize();
        }
        if (cycle == last) {
            growth.heapAtLast = heapInUse();
            growth.residentAtLast = residentSize();
        }
    }
    return growth;
}
