#ifndef PAPANEL_STATIONSEL_H
#define PAPANEL_STATIONSEL_H

#include "core/panelconfig.h"
#include "core/stationselection.h"
#include "dialogs/hookeddialog.h"

#include <papanel/hostinterface.h>

#include <QByteArray>
#include <QStringList>

class MyCheckBox;
class QPoint;

namespace Ui {
class StationSel;
}

// The modal dialog in which the operator picks the stations of a broadcast:
// one check box per station (at most 64) in five columns, select-all,
// clear-all, confirm and cancel. Every dialog starts with nothing checked.
//
// It shows the stations it is given (at most 64, in their order). On confirm
// it keeps the selection as selection(), which the caller reads once exec()
// has returned: a text of '0'/'1' characters, the first for the largest station number and
// the last for station 1, and the names of the checked stations in descending
// order of station number; exec() then returns Accepted. A station numbered
// below 1 or above PA_MAX_STATION_NO is shown but never part of a selection; of
// two stations with one number, the first counts.
class StationSel : public HookedDialog<StationSel>
{
    Q_OBJECT

public:
    static constexpr bool logsHookInstall = true;
    // What a confirmed dialog chose.
    using Selection = StationSelection;

    // stations beyond the 64th are left out; cursorPos may be null.
    StationSel(const QVector<PanelConfig::Station> &stations, const QPoint *cursorPos,
               QWidget *parent);
    ~StationSel() override;

    // The last confirmed selection; empty before the operator confirmed.
    const Selection &selection() const { return chosen; }

signals:
    // 1 when the operator confirms, 0 when they cancel.
    void btnClickedSignal(int);

private slots:
    void on_btnSelectStationAll_clicked();
    void on_btnClearStationSelAll_clicked();
    void on_btnConfirm_clicked();
    void on_btnCancel_clicked();

public slots:
    // Toggles the check box of station index station_id.
    void on_clicked_chkStation(int station_id);
    // Closes the dialog as rejected, without a signal.
    void on_closeDlg();

protected:
    QList<QWidget *> watchedButtons() const override;
    void changeEvent(QEvent *event) override;

private:
    void buildStationGrid();
    // The '0'/'1' text of the checked stations; fills selectedNames.
    QByteArray buildSelection();
    int stationCount() const;

    Ui::StationSel *ui;
    QVector<PanelConfig::Station> stations;
    QWidget *containers[PA_MAX_STATIONS];
    MyCheckBox *checkBoxes[PA_MAX_STATIONS];
    char buttonStyle[1024];
    QStringList selectedNames;
    Selection chosen;
};

#endif // PAPANEL_STATIONSEL_H
