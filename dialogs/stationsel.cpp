#include "dialogs/stationsel.h"

#include "ui_stationsel.h"

#include "dialogs/mycheckbox.h"
#include "util/buttonstyle.h"
#include "util/hosttext.h"
#include "util/messagefilter.h"

#include <QTextCodec>

#include <cstring>

namespace {

// The look of the station grid, one style sheet on wgtStations for all of
// it. The dialog's background colour reaches every widget in it; in the grid
// everything is transparent instead, so that the holders and the check boxes
// show the group box beneath them (wgtStations and the group box themselves
// lie on the dialog's colour, which they showed anyway). The check boxes draw
// their 16 x 16 indicators from the images, as the indicators' background
// rather than their image: the toolkit makes new icons of the images for
// every style sheet it parses, and caches their pixmaps anew for every
// dialog. Their text is black.
const char stationGridStyle[] =
        "*{background-color:rgb(0,0,0,0)}"
        "QCheckBox::indicator{width:16px;height:16px;}"
        "QCheckBox::indicator:unchecked{background-image:url(:/ctrl/checkbox_no.png);}"
        "QCheckBox::indicator:checked{background-image:url(:/ctrl/checkbox_yes.png);}"
        "QCheckBox{color:rgb(0,0,0);}";

} // namespace

StationSel::StationSel(const StationConfigBlock *stationBlock, const QPoint *cursorPos,
                       QWidget *parent)
    : HookedDialog<StationSel>(parent)
    , ui(new Ui::StationSel)
{
    selectedNames.clear();
    {
        // Connected by hand in buildStationGrid(); the binding by name would
        // warn that no widget has its signal.
        const MessageFilter quiet({MessageFilter::unmatchedSlot("on_clicked_chkStation(int)")});
        ui->setupUi(this);
    }

    codec = HostText::codec();
    setWindowTitle(tr("车站选择"));

    std::memset(&stationCfg, 0, sizeof stationCfg);
    if (stationBlock)
        std::memcpy(&stationCfg, stationBlock, sizeof stationCfg);
    if (stationCfg.stationCount > PA_MAX_STATIONS)
        stationCfg.stationCount = PA_MAX_STATIONS;

    ButtonStyle::button(ButtonStyle::normalColour, buttonStyle, sizeof buttonStyle);

    for (int i = 0; i < PA_MAX_STATIONS; ++i) {
        containers[i] = nullptr;
        checkBoxes[i] = nullptr;
    }

    setUp("closeStationSelDlgSignal()", cursorPos, watchedButtons());
    buildStationGrid();
}

StationSel::~StationSel()
{
    delete ui;
    ui = nullptr;
}

int StationSel::stationCount() const
{
    return stationCfg.stationCount > 0 ? stationCfg.stationCount : 0;
}

void StationSel::buildStationGrid()
{
    const int count = stationCount();
    // The transparent background is written as rgb() with four values. The
    // style sheet parser reads it as meant (alpha 0) but warns when it first
    // works out the colour, as the holders are polished.
    const MessageFilter quiet({QStringLiteral(
            "QCssParser::parseColorValue: Specified color without alpha value but alpha given: "
            "'rgb 0,0,0,0'")});
    // Set before the holders are made, so that each widget is polished once,
    // with the grid's one parsed sheet.
    ui->wgtStations->setStyleSheet(QString::fromLatin1(stationGridStyle));
    for (int i = 0; i < count; ++i) {
        QWidget *holder = new QWidget(ui->wgtStations);
        containers[i] = holder;
        holder->setGeometry(10 + 140 * (i % 5), 20 + 25 * (i / 5), 130, 16);

        // The check box fills its holder. It is placed, not laid out: a
        // layout would only put it where it is, at the price of working out
        // its size hint (its text laid out) for every station.
        MyCheckBox *box = new MyCheckBox(holder);
        checkBoxes[i] = box;
        box->setFixedSize(130, 16);
        box->setGeometry(0, 0, 130, 16);
        const StationRecord &station = stationCfg.stations[i];
        box->setText(codec->toUnicode(HostText::bytes(station.name, int(sizeof station.name))));
        box->setId(i);
        connect(box, &MyCheckBox::chkBoxStaChanged, this, &StationSel::on_clicked_chkStation);
    }
    for (int i = 0; i < count; ++i)
        containers[i]->show();

    const QString style = QString::fromLatin1(buttonStyle);
    ui->btnSelectStationAll->setStyleSheet(style);
    ui->btnClearStationSelAll->setStyleSheet(style);
    ui->btnConfirm->setStyleSheet(style);
    ui->btnCancel->setStyleSheet(style);
}

void StationSel::on_clicked_chkStation(int station_id)
{
    if (station_id < 0 || station_id >= PA_MAX_STATIONS)
        return;
    if (MyCheckBox *box = checkBoxes[station_id])
        box->setChecked(!box->isChecked());
}

void StationSel::on_btnSelectStationAll_clicked()
{
    const int count = stationCount();
    for (int i = 0; i < count; ++i) {
        if (!checkBoxes[i])
            return;
        checkBoxes[i]->setChecked(true);
    }
    ui->btnSelectStationAll->setStyleSheet(ButtonStyle::gradient(ButtonStyle::activeColour));
    releaseHook();
}

void StationSel::on_btnClearStationSelAll_clicked()
{
    const int count = stationCount();
    for (int i = 0; i < count; ++i) {
        if (!checkBoxes[i])
            return;
        checkBoxes[i]->setChecked(false);
    }
    ui->btnSelectStationAll->setStyleSheet(QString::fromLatin1(buttonStyle));
    releaseHook();
}

QByteArray StationSel::buildSelection()
{
    selectedNames.clear();
    QByteArray bits;

    // The lowest station index for each number that a selection can carry.
    int firstIndex[maxStationNo + 1];
    for (int &index : firstIndex)
        index = -1;
    int largest = 0;
    const int count = stationCount();
    for (int i = 0; i < count; ++i) {
        const int no = stationCfg.stations[i].stationNo;
        if (no < 1 || no > maxStationNo)
            continue;
        if (firstIndex[no] < 0)
            firstIndex[no] = i;
        if (no > largest)
            largest = no;
    }

    bits.reserve(largest);
    for (int no = largest; no >= 1; --no) {
        const int j = firstIndex[no];
        if (j >= 0 && checkBoxes[j] && checkBoxes[j]->isChecked()) {
            bits.append('1');
            const StationRecord &station = stationCfg.stations[j];
            selectedNames.append(
                    codec->toUnicode(HostText::bytes(station.name, int(sizeof station.name))));
        } else {
            bits.append('0');
        }
    }
    return bits;
}

void StationSel::on_btnConfirm_clicked()
{
    selectedNames.clear();
    const QByteArray stationBits = buildSelection();
    const QStringList names = selectedNames;
    const Answer selection = [&] { emit staSelected(stationBits, names); };
    const Answer confirmed = [this] { emit btnClickedSignal(1); };
    answerAndEnd({selection, confirmed}, Ending::Accept);
}

void StationSel::on_btnCancel_clicked()
{
    answerAndEnd({[this] { emit btnClickedSignal(0); }}, Ending::Reject, FlagClearing::Always);
}

void StationSel::on_closeDlg()
{
    end(Ending::Reject);
}

QList<QWidget *> StationSel::watchedButtons() const
{
    return {ui->btnConfirm, ui->btnSelectStationAll, ui->btnClearStationSelAll, ui->btnCancel};
}

void StationSel::changeEvent(QEvent *event)
{
    HookedDialog<StationSel>::changeEvent(event);
    // The form's texts in the new language; the station boxes (the host's
    // names) and the checked states are not the form's and stay.
    if (event->type() == QEvent::LanguageChange && ui) {
        ui->retranslateUi(this);
        setWindowTitle(tr("车站选择"));
    }
}
