#ifndef PAPANEL_TESTS_DIALOGCYCLES_H
#define PAPANEL_TESTS_DIALOGCYCLES_H

#include <QString>
#include <QtGlobal>

#include <functional>

class PanelBlocks;
class PanelHost;

// Opens and closes the panel's dialogs over and over, and the panel itself,
// and measures the heap in use along the way: the memory test and the
// dialog memory benchmark share it.
class DialogCycles
{
public:
    // What one cycle does.
    enum Kind {
        StationDialog, // btnSelectStation, the dialog cancelled
        NoticeDialog, // a source button without a station: the notice, OK pressed
        QuestionDialog, // btnDelectInfo: the delete question, cancel pressed
        EditorDialog, // btnAddInfo, the editor cancelled
        ShowCloseDialog // a panel created through the registry and closed again
    };

    static QString name(Kind kind);

    // The bytes the process's allocator has handed out and not taken back:
    // mallinfo2's in-use figure with glibc's allocator, the sanitizer's own
    // count under AddressSanitizer (whose allocator mallinfo2 does not see).
    static qint64 heapInUse();
    // The process's resident size in bytes.
    static qint64 residentSize();
    // Where heapInUse() gets its figure from, for messages.
    static const char *heapSource();
    // Whether the process runs under AddressSanitizer.
    static bool underSanitizer();
    // Cycles per kind for the memory test: 1000, fewer under the sanitizer,
    // where a cycle takes many times longer.
    static int defaultCycles();

    // The host blocks every cycle uses: 64 stations, eight zones, one text
    // message (so that the delete question comes up).
    static void fillBlocks(PanelBlocks &blocks);

    // Runs one cycle of kind against host's panel (ShowCloseDialog makes its
    // own panel from blocks). Returns false when a modal dialog did not come
    // up or was not answered.
    static bool runCycle(Kind kind, PanelHost &host, PanelBlocks &blocks);

    // Runs open, which brings up a modal dialog and returns once it has
    // closed, and answers the dialog from inside its modal loop the way every
    // cycle does: once it is up and exposed, paints it (with its first check
    // box checked, if it has one), then presses the button named button.
    // False when no modal dialog came up, it was not painted, or it was not
    // answered.
    static bool openAndAnswer(const std::function<void()> &open, const QString &button);

    // Delivers what the last cycle left to the event loop, deferred deletes
    // too, so that a measurement sees only what stays.
    static void settle();

    // For a benchmark, before its application object is made: the offscreen
    // platform unless QT_QPA_PLATFORM names another, and from now on only
    // critical and fatal messages passed on (to the handler installed
    // before), so that the dialogs' debug lines and style sheet warnings,
    // thousands of them, do not drown the figures.
    static void prepareBenchmark();

    // Heap in use after cycle `first` and after cycle `last` of kind;
    // afterEachCycle, when given, runs after every cycle.
    struct Growth
    {
        qint64 heapAtFirst = 0;
        qint64 heapAtLast = 0;
        qint64 residentAtFirst = 0;
        qint64 residentAtLast = 0;
        int first = 0;
        int last = 0;
        bool ok = true;
        qint64 heapGrowth() const { return heapAtLast - heapAtFirst; }
        qint64 residentGrowth() const { return residentAtLast - residentAtFirst; }
        // Bytes per cycle between the two measurements.
        double heapPerCycle() const;
        double residentPerCycle() const;
    };
    static Growth measure(Kind kind, PanelHost &host, PanelBlocks &blocks, int first, int last,
                          const std::function<void()> &afterEachCycle = nullptr);
};

#endif // PAPANEL_TESTS_DIALOGCYCLES_H
