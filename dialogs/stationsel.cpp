#include "dialogs/stationsel.h"

#include "ui_stationsel.h"

#include "dialogs/mycheckbox.h"
#include "util/buttonstyle.h"
#include "util/focusframe.h"
#include "util/formfont.h"
#include "util/messagefilter.h"

#include <QVBoxLayout>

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

StationSel::StationSel(const QVector<PanelConfig::Station> &stations, const QPoint *cursorPos,
                       QWidget *parent)
    : HookedDialog<StationSel>(parent)
    , ui(new Ui::StationSel)
    , stations(stations.mid(0, PA_MAX_STATIONS))
{
    selectedNames.clear();
    {
        // Connected by hand in buildStationGrid(); the binding by name would
        // warn that no widget has its signal.
        const MessageFilter quiet({MessageFilter::unmatchedSlot("on_clicked_chkStation(int)")});
        ui->setupUi(this);
    }
    setStyleSheet(FocusFrame::surfaceSheet(styleSheet(), FocusFrame::Light));

    setWindowTitle(tr("车站选择"));

    ButtonStyle::button(ButtonStyle::normalColour, buttonStyle, sizeof buttonStyle);

    for (int i = 0; i < PA_MAX_STATIONS; ++i) {
        containers[i] = nullptr;
        checkBoxes[i] = nullptr;
    }

    setUp(cursorPos, watchedButtons());
    buildStationGrid();
}

StationSel::~StationSel()
{
    delete ui;
    ui = nullptr;
}

int StationSel::stationCount() const
{
    return stations.size();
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
    ui->wgtStations->setStyleSheet(
            FocusFrame::appended(QString::fromLatin1(stationGridStyle), FocusFrame::Light));
    for (int i = 0; i < count; ++i) {
        QWidget *holder = new QWidget(ui->wgtStations);
        containers[i] = holder;
        holder->resize(130, 16);
        holder->move(10 + 140 * (i % 5), 20 + 25 * (i / 5));
        QVBoxLayout *layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(6);

        MyCheckBox *box = new MyCheckBox(holder);
        checkBoxes[i] = box;
        box->setFixedHeight(16);
        box->setFixedWidth(130);
        box->setChecked(false);
        box->setText(stations.at(i).name);
        box->setId(i);
        connect(box, &MyCheckBox::chkBoxStaChanged, this, &StationSel::on_clicked_chkStation);
        layout->addWidget(box, 0, Qt::AlignHCenter);
        // Under the grid's style sheet a widget does not inherit the form's
        // font.
        FormFont::apply(holder);
    }
    // The new font has the grid polished anew; here, where it is quiet.
    ui->wgtStations->ensurePolished();
    for (int i = 0; i < count; ++i)
        containers[i]->show();

    const QString style = FocusFrame::appended(QString::fromLatin1(buttonStyle), FocusFrame::Light);
    ui->btnSelectStationAll->setStyleSheet(style);
    ui->btnClearStationSelAll->setStyleSheet(style);
    ui->btnConfirm->setStyleSheet(style);
    ui->btnCancel->setStyleSheet(style);

    // The keyboard goes through the stations first, then the buttons below
    // them; it starts on the first station, and Enter confirms.
    QWidget *previous = nullptr;
    for (int i = 0; i < count; ++i) {
        if (previous)
            setTabOrder(previous, checkBoxes[i]);
        previous = checkBoxes[i];
    }
    for (QWidget *button :
         std::initializer_list<QWidget *>{ui->btnSelectStationAll, ui->btnClearStationSelAll,
                                          ui->btnConfirm, ui->btnCancel}) {
        if (previous)
            setTabOrder(previous, button);
        previous = button;
    }
    if (count > 0)
        checkBoxes[0]->setFocus();
    else
        ui->btnSelectStationAll->setFocus();
    ui->btnConfirm->setDefault(true);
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
    ui->btnSelectStationAll->setStyleSheet(
            FocusFrame::appended(QString::fromLatin1(buttonStyle), FocusFrame::Light));
    releaseHook();
}

QByteArray StationSel::buildSelection()
{
    const StationSelection selection = StationSelection::of(stations, [this](int i) {
        return i < PA_MAX_STATIONS && checkBoxes[i] && checkBoxes[i]->isChecked();
    });
    selectedNames = selection.names;
    return selection.stationBits;
}

void StationSel::on_btnConfirm_clicked()
{
    selectedNames.clear();
    const QByteArray stationBits = buildSelection();
    const QStringList names = selectedNames;
    chosen = {stationBits, names};
    answerAndEnd({[this] { emit btnClickedSignal(1); }}, Ending::Accept);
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
