// The time from an operator's click on a panel's start button to the host's
// startCommand, against the toolkit's floor: the same click on a bare
// QPushButton to its clicked() signal. Alternating rounds in one run; each
// round's figure is the median of its clicks, and the run prints the medians of
// the rounds and their ratio.
//
//   bench_click [rounds] [clicks per round]
//
// rounds defaults to 40, clicks to 40. Between two timed clicks of the panel,
// its stop button (not timed) brings it back to idle.

#include "panelfixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

QElapsedTimer &stopwatch()
{
    static QElapsedTimer timer;
    return timer;
}

qint64 &reached()
{
    static qint64 ns = -1;
    return ns;
}

// Microseconds from the start of a click to the moment reached() was set.
double timeClick(QWidget *button)
{
    reached() = -1;
    const qint64 start = stopwatch().nsecsElapsed();
    QTest::mouseClick(button, Qt::LeftButton);
    return reached() < 0 ? -1 : double(reached() - start) / 1000.0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(papanel);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 40;
    const int clicks = argc > 2 ? std::atoi(argv[2]) : 40;
    if (rounds < 1 || clicks < 1) {
        std::fprintf(stderr, "usage: %s [rounds] [clicks per round]\n", argv[0]);
        return 2;
    }
    stopwatch().start();

    // The floor: a bare button in a window of its own.
    QWidget window;
    window.resize(200, 100);
    auto *bare = new QPushButton(QStringLiteral("Start"), &window);
    bare->setGeometry(10, 10, 120, 40);
    QObject::connect(bare, &QPushButton::clicked, [] { reached() = stopwatch().nsecsElapsed(); });
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;

    // The panel: stations and zones chosen; its host's startCommand records
    // the moment it is called.
    PanelBlocks blocks;
    blocks.addStation(1, "S1");
    blocks.addZone(1, "Z1");
    blocks.addZone(2, "Z2");
    PanelHost host(blocks);
    host.selectStations("1", {QStringLiteral("S1")});
    host.checkZones({1, 2});
    HostRecorder::hook() = [](const HostCall &call) {
        if (call.kind == HostCall::Start && reached() < 0)
            reached() = stopwatch().nsecsElapsed();
    };
    QPushButton *start = host.widget<QPushButton>("btnOpenMicrophone");
    QPushButton *stop = host.widget<QPushButton>("btnCloseMicrophone");
    if (!QTest::qWaitForWindowExposed(host.container()))
        return 1;

    std::vector<double> bareRounds;
    std::vector<double> panelRounds;
    std::vector<double> ratios;
    for (int r = 0; r < rounds; ++r) {
        std::vector<double> bareTimes;
        std::vector<double> panelTimes;
        for (int c = 0; c < clicks; ++c) {
            bareTimes.push_back(timeClick(bare));
            panelTimes.push_back(timeClick(start));
            QTest::mouseClick(stop, Qt::LeftButton);
            HostRecorder::clear();
            QCoreApplication::processEvents();
        }
        if (std::count(panelTimes.begin(), panelTimes.end(), -1.0)
            || std::count(bareTimes.begin(), bareTimes.end(), -1.0)) {
            std::fprintf(stderr, "a click did not reach its slot or the host\n");
            return 1;
        }
        bareRounds.push_back(median(bareTimes));
        panelRounds.push_back(median(panelTimes));
        ratios.push_back(panelRounds.back() / bareRounds.back());
    }
    const double bareUs = median(bareRounds);
    const double panelUs = median(panelRounds);
    std::printf("bare QPushButton click -> clicked(): %.1f us\n", bareUs);
    std::printf("panel start click -> startCommand:   %.1f us\n", panelUs);
    std::printf("ratio: %.2f (median of the rounds' own ratios %.2f; %d rounds of %d clicks)\n",
                panelUs / bareUs, median(ratios), rounds, clicks);
    return 0;
}
