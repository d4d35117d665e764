// Memory that stays behind per opening of each of the panel's dialogs, and per
// panel opened and closed through the registry (ShowDialog/CloseDialog).
//
// Each kind runs in the same process, one after the other, against a panel
// with 64 stations, every opening painted before it is answered. The heap in
// use and the resident size are read after the first-th and after the
// last-th cycle, and the difference is printed per cycle in bytes. Like a
// host that uses the toolkit itself, the benchmark keeps a pixmap of its own
// in the toolkit's pixmap cache and looks it up after every opening: the last
// column counts the openings after which it was gone.
//
//   bench_dialogmemory [cycles] [first] [kind...]
//
// cycles defaults to 1000, first to 10; kind is one of station, notice,
// question, editor, showclose (default: all of them).

#include "dialogcycles.h"
#include "panelfixture.h"

#include <QApplication>
#include <QList>
#include <QPixmap>
#include <QPixmapCache>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv)
{
    DialogCycles::prepareBenchmark();
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(papanel);

    const int cycles = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int first = argc > 2 ? std::atoi(argv[2]) : 10;
    if (cycles <= first || first < 1) {
        std::fprintf(stderr, "usage: %s [cycles > first] [first >= 1]\n", argv[0]);
        return 2;
    }

    PanelBlocks blocks;
    DialogCycles::fillBlocks(blocks);
    PanelHost host(blocks);

    std::printf("heap in use: %s; resident size: /proc/self/statm\n", DialogCycles::heapSource());
    std::printf("growth from cycle %d to cycle %d, bytes per cycle\n", first, cycles);
    std::printf("%-32s %14s %14s %12s\n", "", "heap", "resident", "pixmap lost");
    bool ok = true;
    const QList<DialogCycles::Kind> all = {DialogCycles::StationDialog, DialogCycles::NoticeDialog,
                                           DialogCycles::QuestionDialog, DialogCycles::EditorDialog,
                                           DialogCycles::ShowCloseDialog};
    const char *const keys[] = {"station", "notice", "question", "editor", "showclose"};
    QList<DialogCycles::Kind> kinds;
    for (int i = 3; i < argc; ++i) {
        int found = -1;
        for (int k = 0; k < all.size(); ++k) {
            if (std::strcmp(argv[i], keys[k]) == 0)
                found = k;
        }
        if (found < 0) {
            std::fprintf(stderr, "unknown kind %s\n", argv[i]);
            return 2;
        }
        kinds.append(all.at(found));
    }
    if (kinds.isEmpty())
        kinds = all;
    const QString hostKey = QStringLiteral("host-logo");
    QPixmap hostPixmap(48, 48);
    hostPixmap.fill(Qt::darkCyan);
    for (DialogCycles::Kind kind : qAsConst(kinds)) {
        QPixmapCache::insert(hostKey, hostPixmap);
        int lost = 0;
        const auto lookUp = [&] {
            QPixmap found;
            if (!QPixmapCache::find(hostKey, &found) || found.cacheKey() != hostPixmap.cacheKey())
                ++lost;
        };
        const DialogCycles::Growth growth =
                DialogCycles::measure(kind, host, blocks, first, cycles, lookUp);
        std::printf("%-32s %14.1f %14.1f %12d%s\n", qPrintable(DialogCycles::name(kind)),
                    growth.heapPerCycle(), growth.residentPerCycle(), lost,
                    growth.ok ? "" : "  (a cycle failed)");
        std::fflush(stdout);
        ok = ok && growth.ok;
    }
    return ok ? 0 : 1;
}
