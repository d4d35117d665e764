// What opening the panel's dialogs costs, each figure against a baseline
// measured in the same run.
//
//   bench_dialogs [runs] [kind...]
//
// station: the station dialog with 64 stations, opened from the panel,
// painted and cancelled, against a flat QDialog with 64 QCheckBoxes and the
// same style texts (the dialog's background, the check boxes' indicator
// images and colour, set once on the dialog, and a cancel button with the
// button style), opened, painted and cancelled the same way. The baseline is
// measured twice: with the indicator texts the station dialog had, one
// style sheet per check box (each indicator an image:, which makes the
// toolkit build two icons for every dialog), and with those it has now (the
// images as the indicators' background, 16 x 16). The three alternate, runs
// times each after a few openings of each to warm up; the medians are
// compared.
//
// notice, question: the confirmation dialog in its two forms. Its first
// opening in a fresh process (a panel with 64 stations, then the dialog)
// against the median of its 2nd to 200th openings; runs processes for each
// form, alternating, and the medians of both figures over them.
//
// runs defaults to 40; kind is one of station, notice, question (default: all
// of them). Every opening is painted before it is answered.

#include "dialogcycles.h"
#include "panelfixture.h"

#include "util/buttonstyle.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

double median(QVector<double> values)
{
    if (values.isEmpty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const int n = values.size();
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2.0;
}

// The indicator rules of the station dialog's check boxes, as they were and
// as they are.
const char imageIndicators[] = "QCheckBox::indicator:unchecked{image:url(:/ctrl/checkbox_no.png);}"
                               "QCheckBox::indicator:checked{image:url(:/ctrl/checkbox_yes.png);}";
const char backgroundIndicators[] =
        "QCheckBox::indicator{width:16px;height:16px;}"
        "QCheckBox::indicator:unchecked{background-image:url(:/ctrl/checkbox_no.png);}"
        "QCheckBox::indicator:checked{background-image:url(:/ctrl/checkbox_yes.png);}";

// The floor of the station dialog: the same window, the same 64 check boxes
// in the same places with the same texts, nothing but what a dialog needs.
void runFlatDialog(const char *indicators)
{
    QDialog dialog;
    dialog.resize(730, 390);
    dialog.setStyleSheet(QStringLiteral("*{background-color: rgb(240, 240, 240);}")
                         + QString::fromLatin1(indicators)
                         + QStringLiteral("QCheckBox{color:rgb(0,0,0);}"));
    for (int i = 0; i < 64; ++i) {
        auto *box = new QCheckBox(QStringLiteral("车站%1").arg(i + 1), &dialog);
        box->setGeometry(20 + 140 * (i % 5), 60 + 25 * (i / 5), 130, 16);
    }
    auto *cancel = new QPushButton(QStringLiteral("取消"), &dialog);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    cancel->setGeometry(641, 350, 75, 23);
    cancel->setStyleSheet(ButtonStyle::button(ButtonStyle::normalColour));
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    dialog.exec();
}

// Milliseconds of one station dialog cycle from the panel, or of one flat
// dialog cycle; negative when the dialog did not come up or was not answered.
double timeStation(PanelHost &host, PanelBlocks &blocks)
{
    QElapsedTimer timer;
    timer.start();
    const bool ok = DialogCycles::runCycle(DialogCycles::StationDialog, host, blocks);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    return ok ? ms : -1.0;
}

double timeFlat(const char *indicators)
{
    QElapsedTimer timer;
    timer.start();
    const bool ok = DialogCycles::openAndAnswer([indicators] { runFlatDialog(indicators); },
                                                QStringLiteral("btnCancel"));
    DialogCycles::settle();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    return ok ? ms : -1.0;
}

bool benchStation(int runs)
{
    PanelBlocks blocks;
    DialogCycles::fillBlocks(blocks);
    PanelHost host(blocks);
    for (int i = 0; i < 5; ++i) {
        timeStation(host, blocks);
        timeFlat(imageIndicators);
        timeFlat(backgroundIndicators);
    }
    QVector<double> station;
    QVector<double> flatBefore;
    QVector<double> flatNow;
    bool ok = true;
    for (int i = 0; i < runs; ++i) {
        const double s = timeStation(host, blocks);
        const double before = timeFlat(imageIndicators);
        const double now = timeFlat(backgroundIndicators);
        ok = ok && s >= 0 && before >= 0 && now >= 0;
        station << s;
        flatBefore << before;
        flatNow << now;
    }
    const double s = median(station);
    const double before = median(flatBefore);
    const double now = median(flatNow);
    const char *failed = ok ? "" : "  (a cycle failed)";
    std::printf("%-56s %10.3f ms\n", "station dialog, 64 stations", s);
    std::printf("%-56s %10.3f ms\n", "flat QDialog, 64 QCheckBoxes, image indicators", before);
    std::printf("%-56s %10.2fx%s\n", "ratio (baseline: image indicators)",
                before > 0 ? s / before : 0.0, failed);
    std::printf("%-56s %10.3f ms\n", "flat QDialog, 64 QCheckBoxes, background indicators", now);
    std::printf("%-56s %10.2fx%s\n", "ratio (baseline: background indicators)",
                now > 0 ? s / now : 0.0, failed);
    std::fflush(stdout);
    return ok;
}

// In a fresh process: the first and the later openings of one form of the
// confirmation dialog. Prints "first median-of-later" in milliseconds.
int childConfirmation(DialogCycles::Kind kind)
{
    PanelBlocks blocks;
    DialogCycles::fillBlocks(blocks);
    PanelHost host(blocks);
    QVector<double> later;
    double first = 0.0;
    bool ok = true;
    for (int i = 1; i <= 200; ++i) {
        QElapsedTimer timer;
        timer.start();
        ok = DialogCycles::runCycle(kind, host, blocks) && ok;
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (i == 1)
            first = ms;
        else
            later << ms;
    }
    std::printf("%.6f %.6f\n", first, median(later));
    return ok ? 0 : 1;
}

bool benchConfirmation(int runs, const QStringList &forms)
{
    QVector<QVector<double>> firsts(forms.size());
    QVector<QVector<double>> laters(forms.size());
    bool ok = true;
    for (int run = 0; run < runs; ++run) {
        for (int k = 0; k < forms.size(); ++k) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--child"), forms.at(k)});
            double first = 0.0;
            double later = 0.0;
            if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit
                || child.exitCode() != 0
                || std::sscanf(child.readAllStandardOutput().constData(), "%lf %lf", &first, &later)
                        != 2) {
                ok = false;
                continue;
            }
            firsts[k] << first;
            laters[k] << later;
        }
    }
    for (int k = 0; k < forms.size(); ++k) {
        const double first = median(firsts.at(k));
        const double later = median(laters.at(k));
        const QByteArray name =
                QStringLiteral("confirmation dialog (%1)").arg(forms.at(k)).toLatin1();
        std::printf("%-56s %10.3f ms\n", (name + ", 1st opening (baseline)").constData(), first);
        std::printf("%-56s %10.3f ms\n", (name + ", 2nd to 200th").constData(), later);
        std::printf("%-56s %10.2fx%s\n", "ratio", first > 0 ? later / first : 0.0,
                    ok ? "" : "  (a run failed)");
    }
    std::fflush(stdout);
    return ok;
}

DialogCycles::Kind confirmationKind(const char *form)
{
    return std::strcmp(form, "question") == 0 ? DialogCycles::QuestionDialog
                                              : DialogCycles::NoticeDialog;
}

} // namespace

int main(int argc, char **argv)
{
    DialogCycles::prepareBenchmark();
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(papanel);

    if (argc == 3 && std::strcmp(argv[1], "--child") == 0)
        return childConfirmation(confirmationKind(argv[2]));

    const int runs = argc > 1 ? std::atoi(argv[1]) : 40;
    if (runs < 1) {
        std::fprintf(stderr, "usage: %s [runs >= 1] [station|notice|question...]\n", argv[0]);
        return 2;
    }
    QStringList kinds;
    for (int i = 2; i < argc; ++i) {
        const QString kind = QString::fromLatin1(argv[i]);
        if (kind != QLatin1String("station") && kind != QLatin1String("notice")
            && kind != QLatin1String("question")) {
            std::fprintf(stderr, "unknown kind %s\n", argv[i]);
            return 2;
        }
        kinds << kind;
    }
    if (kinds.isEmpty())
        kinds = QStringList(
                {QStringLiteral("station"), QStringLiteral("notice"), QStringLiteral("question")});

    std::printf("medians of %d runs\n", runs);
    bool ok = true;
    if (kinds.contains(QLatin1String("station")))
        ok = benchStation(runs) && ok;
    kinds.removeAll(QStringLiteral("station"));
    if (!kinds.isEmpty())
        ok = benchConfirmation(runs, kinds) && ok;
    return ok ? 0 : 1;
}
